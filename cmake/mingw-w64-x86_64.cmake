# Cross-builds the project for Windows x64 with MinGW-w64 (POSIX threads) and
# runs what the build and the tests run under 64-bit Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(KESTREL_MINGW_TRIPLET x86_64-w64-mingw32)

# What the cross build needs from Debian, installed when missing as the other
# presets install theirs (or the command to install it named): the cross
# compiler with POSIX threads, 64-bit Wine, zlib for Windows, GoogleTest's
# sources and the JSON headers.
set(KESTREL_WINDOWS_PACKAGES
    "g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine64 libz-mingw-w64-dev googletest nlohmann-json3-dev")
foreach(needed IN ITEMS /usr/bin/${KESTREL_MINGW_TRIPLET}-g++-posix /usr/lib/wine/wine64
                        /usr/${KESTREL_MINGW_TRIPLET}/lib/libz.a /usr/src/googletest/CMakeLists.txt
                        /usr/include/nlohmann/json.hpp)
  if(NOT EXISTS ${needed})
    include(${CMAKE_CURRENT_LIST_DIR}/debian_install.cmake)
    kestrel_install_debian_packages("${KESTREL_WINDOWS_PACKAGES}")
    break()
  endif()
endforeach()
set(CMAKE_C_COMPILER ${KESTREL_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KESTREL_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${KESTREL_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${KESTREL_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Everything links the C++ runtime, libgcc and winpthread in, so that the
# programs and the plug-in file need no DLL beside them, on a Windows machine
# with nothing else installed or under Wine.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

# Wine with a prefix of the build's own, quiet and without a display; the
# top-level list makes the prefix at configure time, before anything runs.
find_program(KESTREL_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
find_program(KESTREL_WINESERVER NAMES wineserver64 wineserver PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(KESTREL_WINE AND KESTREL_WINESERVER)
  set(KESTREL_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
  set(KESTREL_WINE_ENVIRONMENT
      WINEPREFIX=${KESTREL_WINEPREFIX} WINEDEBUG=-all DISPLAY= WINEDLLOVERRIDES=mscoree,mshtml=)
  set(CMAKE_CROSSCOMPILING_EMULATOR
      /usr/bin/env ${KESTREL_WINE_ENVIRONMENT} KESTREL_WINE=${KESTREL_WINE} KESTREL_WINESERVER=${KESTREL_WINESERVER}
      /bin/sh ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh)
endif()

