# Dependency provider of the presets: a find_package() that fails for a
# library Debian packages installs that package when the build runs as root
# on a machine with apt-get (as on a fresh build machine or CI), and otherwise
# stops with the exact command that would install it. So a plain clone builds
# with the two workflow commands alone. KESTREL_INSTALL_PACKAGES=OFF keeps the
# build from installing anything.

# The Debian package of each library the project's tools and tests find.
set(KESTREL_DEBIAN_PACKAGE_nlohmann_json nlohmann-json3-dev)
set(KESTREL_DEBIAN_PACKAGE_PNG libpng-dev)
set(KESTREL_DEBIAN_PACKAGE_GTest "libgtest-dev libgmock-dev")
set(KESTREL_DEBIAN_PACKAGE_benchmark libbenchmark-dev)
set(KESTREL_DEBIAN_PACKAGE_TinyGLTF libtinygltf-dev)

include(${CMAKE_CURRENT_LIST_DIR}/debian_install.cmake)

# A macro, so that what find_package() sets reaches the caller.
macro(kestrel_provide_dependency method package)
  set(_kestrel_args ${ARGN})
  list(REMOVE_ITEM _kestrel_args REQUIRED)
  find_package(${package} ${_kestrel_args} QUIET BYPASS_PROVIDER)
  if(NOT ${package}_FOUND AND DEFINED KESTREL_DEBIAN_PACKAGE_${package})
    kestrel_install_debian_packages("${KESTREL_DEBIAN_PACKAGE_${package}}")
  endif()
  # Again as asked, so that a package still missing fails as find_package would.
  find_package(${package} ${ARGN} BYPASS_PROVIDER)
endmacro()

cmake_language(SET_DEPENDENCY_PROVIDER kestrel_provide_dependency SUPPORTED_METHODS FIND_PACKAGE)
