# What the Windows cross build needs beyond its toolchain file.

# MinGW's <cmath> names M_PI and its kin only when asked to, as Windows'
# own compiler does.
add_compile_definitions(_USE_MATH_DEFINES)

# zlib (the headless host's pictures) linked in, as everything else is.
set(ZLIB_USE_STATIC_LIBS ON)

# The JSON library is headers only: the machine's own serves the cross build,
# through a folder that holds its headers alone (the machine's include folder
# would bring the machine's C library in).
if(NOT TARGET nlohmann_json::nlohmann_json AND EXISTS /usr/include/nlohmann/json.hpp)
  set(json_root ${PROJECT_BINARY_DIR}/cross-packages)
  file(MAKE_DIRECTORY ${json_root}/include)
  file(CREATE_LINK /usr/include/nlohmann ${json_root}/include/nlohmann SYMBOLIC)
  file(WRITE ${json_root}/nlohmann_jsonConfig.cmake
       "if(NOT TARGET nlohmann_json::nlohmann_json)\n"
       "  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)\n"
       "  set_target_properties(nlohmann_json::nlohmann_json PROPERTIES\n"
       "    INTERFACE_INCLUDE_DIRECTORIES ${json_root}/include)\n"
       "endif()\n")
  file(WRITE ${json_root}/nlohmann_jsonConfigVersion.cmake
       "set(PACKAGE_VERSION 3)\nset(PACKAGE_VERSION_COMPATIBLE TRUE)\n")
  set(nlohmann_json_DIR ${json_root} CACHE PATH "" FORCE)
endif()

if(KESTREL_WINEPREFIX)
  include(${CMAKE_CURRENT_LIST_DIR}/wine_prefix.cmake)
endif()
