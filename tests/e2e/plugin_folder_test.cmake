# The Windows install as an artist gets it: the plug-in folder alone (its
# component) holds the plug-in file and the note on adding it to the host,
# written with Windows' line ends.
file(REMOVE_RECURSE "${WORK}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${WORK}" --component plugin
                RESULT_VARIABLE failed OUTPUT_QUIET)
if(failed)
  message(FATAL_ERROR "cmake --install failed")
endif()
file(GLOB_RECURSE installed RELATIVE "${WORK}" "${WORK}/*")
list(SORT installed)
if(NOT installed STREQUAL "KestrelKSHExporter/KestrelKSHExporter.p;KestrelKSHExporter/README.txt")
  message(FATAL_ERROR "the plug-in folder holds: ${installed}")
endif()
# Byte by byte, in hexadecimal: CMake's strings and expressions cannot tell
# a carriage return from a line feed reliably.
file(READ "${WORK}/KestrelKSHExporter/README.txt" note HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\1 " bytes "${note}")
string(REPLACE "0d 0a " "" without_line_ends "${bytes}")
if(NOT bytes MATCHES "0d 0a " OR without_line_ends MATCHES "(^| )0a ")
  message(FATAL_ERROR "README.txt does not end its lines with CR LF")
endif()
file(READ "${WORK}/KestrelKSHExporter/KestrelKSHExporter.p" head LIMIT 2 HEX)
if(NOT head STREQUAL "4d5a")
  message(FATAL_ERROR "KestrelKSHExporter.p is no Windows executable file")
endif()
