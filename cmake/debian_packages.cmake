# Dependency provider of the presets: a find_package() that fails for a
# library Debian packages installs that package when the build runs as root
# on a machine with apt-get (as on a fresh build machine or CI), and otherwise
# stops with the exact command that would install it. So a plain clone builds
# with the two workflow commands alone. KESTREL_INSTALL_PACKAGES=OFF keeps the
# build from installing anything.
option(KESTREL_INSTALL_PACKAGES "Install missing Debian packages when the build runs as root" ON)

# The Debian package of each library the project's tools and tests find.
set(KESTREL_DEBIAN_PACKAGE_nlohmann_json nlohmann-json3-dev)
set(KESTREL_DEBIAN_PACKAGE_PNG libpng-dev)
set(KESTREL_DEBIAN_PACKAGE_GTest "libgtest-dev libgmock-dev")
set(KESTREL_DEBIAN_PACKAGE_benchmark libbenchmark-dev)

function(kestrel_install_debian_packages packages)
  find_program(KESTREL_APT_GET apt-get)
  execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
  string(REPLACE " " ";" package_list "${packages}")
  if(NOT KESTREL_INSTALL_PACKAGES OR NOT KESTREL_APT_GET OR NOT uid STREQUAL "0")
    message(FATAL_ERROR "The build needs the Debian package(s) ${packages}; install them with\n"
                        "  sudo apt-get install -y ${packages}")
  endif()
  message(STATUS "Installing the Debian package(s) ${packages} (the build runs as root)")
  set(ENV{DEBIAN_FRONTEND} noninteractive)
  execute_process(COMMAND ${KESTREL_APT_GET} install -y -qq ${package_list} RESULT_VARIABLE failed
                  OUTPUT_QUIET)
  if(failed)
    # A fresh machine may have no package lists yet.
    execute_process(COMMAND ${KESTREL_APT_GET} update -qq OUTPUT_QUIET)
    execute_process(COMMAND ${KESTREL_APT_GET} install -y -qq ${package_list} RESULT_VARIABLE failed
                    OUTPUT_QUIET)
  endif()
  if(failed)
    message(FATAL_ERROR "Installing ${packages} failed; install them with\n"
                        "  sudo apt-get install -y ${packages}")
  endif()
endfunction()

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
