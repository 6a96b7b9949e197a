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

# The glTF library is packaged as a Linux shared library: the cross build
# compiles the packaged header's implementation into a static library of its
# own (without the image codecs, which the project's glTF files do not use).
if(NOT TARGET TinyGLTF::TinyGLTF AND EXISTS /usr/include/tiny_gltf.h)
  set(gltf_root ${PROJECT_BINARY_DIR}/cross-packages/tinygltf)
  file(MAKE_DIRECTORY ${gltf_root}/include)
  file(CREATE_LINK /usr/include/tiny_gltf.h ${gltf_root}/include/tiny_gltf.h SYMBOLIC)
  file(WRITE ${gltf_root}/tiny_gltf.cpp
       "#define TINYGLTF_IMPLEMENTATION\n#define NOMINMAX\n#include <tiny_gltf.h>\n")
  add_library(kestrel_cross_tinygltf STATIC ${gltf_root}/tiny_gltf.cpp)
  target_include_directories(kestrel_cross_tinygltf SYSTEM PUBLIC ${gltf_root}/include)
  target_include_directories(kestrel_cross_tinygltf SYSTEM PUBLIC ${PROJECT_BINARY_DIR}/cross-packages/include)
  # For its users too: without the codecs the header names no image callbacks.
  target_compile_definitions(kestrel_cross_tinygltf PUBLIC TINYGLTF_NO_STB_IMAGE TINYGLTF_NO_STB_IMAGE_WRITE)
  add_library(TinyGLTF::TinyGLTF ALIAS kestrel_cross_tinygltf)
  file(WRITE ${gltf_root}/TinyGLTFConfig.cmake "# The target is made by cmake/windows_cross.cmake.\n")
  set(TinyGLTF_DIR ${gltf_root} CACHE PATH "" FORCE)
endif()

if(KESTREL_WINEPREFIX)
  include(${CMAKE_CURRENT_LIST_DIR}/wine_prefix.cmake)
endif()
