# The Windows plug-in file as the host's loader sees it: a 64-bit DLL whose
# export table holds the module descriptor alone, and which imports nothing
# but libraries every Windows machine has, so that it loads with nothing else
# installed (no C++ runtime, libgcc or winpthread DLL beside it).
#   cmake -DOBJDUMP=<objdump> -DFILE=<plug-in file> -P pe_tables_check.cmake
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${OBJDUMP} -p ${FILE} OUTPUT_VARIABLE tables RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} cannot read ${FILE}")
endif()

set(problems "")
if(NOT tables MATCHES "file format pei-x86-64")
  list(APPEND problems "not a 64-bit Windows DLL")
endif()
if(NOT tables MATCHES "\n[ \t]+DLL\n")
  list(APPEND problems "not marked as a DLL")
endif()

# "[   0] name" lines of the export name table, which ends at a blank line.
set(names_heading "[Ordinal/Name Pointer] Table")
string(FIND "${tables}" "${names_heading}" at)
set(name_table "")
if(at GREATER -1)
  string(SUBSTRING "${tables}" ${at} -1 name_table)
  string(FIND "${name_table}" "\n\n" end)
  string(SUBSTRING "${name_table}" 0 ${end} name_table)
endif()
string(REGEX MATCHALL "\n\t\\[ *[0-9]+\\] [^\n]+" export_lines "${name_table}")
set(exports "")
foreach(line IN LISTS export_lines)
  string(REGEX REPLACE "^\n\t\\[ *[0-9]+\\] " "" name "${line}")
  list(APPEND exports "${name}")
endforeach()
if(NOT exports STREQUAL "_mod_descrip")
  list(APPEND problems "exports [${exports}] instead of _mod_descrip alone")
endif()

# Windows' own libraries: the kernel and its API sets, the C runtime every
# version ships, and the user-interface and system services.
set(system_libraries kernel32.dll msvcrt.dll ntdll.dll user32.dll gdi32.dll advapi32.dll shell32.dll
    ole32.dll ws2_32.dll)
string(REGEX MATCHALL "DLL Name: [^\n]+" import_lines "${tables}")
set(imports "")
foreach(line IN LISTS import_lines)
  string(REGEX REPLACE "^DLL Name: " "" name "${line}")
  string(STRIP "${name}" name)
  string(TOLOWER "${name}" lower)
  list(APPEND imports "${name}")
  if(NOT lower IN_LIST system_libraries AND NOT lower MATCHES "^api-ms-win-")
    list(APPEND problems "imports ${name}, which is no Windows system library")
  endif()
endforeach()
if(NOT imports)
  list(APPEND problems "imports nothing: the import table was not read")
endif()

if(problems)
  list(JOIN problems "\n  " text)
  message(FATAL_ERROR "${FILE}:\n  ${text}")
endif()
message(STATUS "${FILE}: exports ${exports}; imports ${imports}")
