# The installed tools work from any folder: installs the build into a fresh
# prefix, then exports the embedded demo from a folder of its own and reads
# it back with the installed kshinfo, and imports it with the installed kshimport.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/elsewhere")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${WORK}/prefix"
                RESULT_VARIABLE failed OUTPUT_QUIET)
if(failed)
  message(FATAL_ERROR "cmake --install failed")
endif()
foreach(file bin/kshexport bin/kshinfo bin/kshimport lib/kestrel/KestrelKSHExporter.p)
  if(NOT EXISTS "${WORK}/prefix/${file}")
    message(FATAL_ERROR "the install has no ${file}")
  endif()
endforeach()
# `man kshexport` finds the installed page with MANPATH pointing into the
# prefix (checked with man itself where it is installed).
if(MAN_PAGES)
  foreach(tool kshexport kshinfo kshimport)
    if(NOT EXISTS "${WORK}/prefix/share/man/man1/${tool}.1")
      message(FATAL_ERROR "the install has no manual page share/man/man1/${tool}.1")
    endif()
  endforeach()
  find_program(MAN man)
  if(MAN)
    set(ENV{MANPATH} "${WORK}/prefix/share/man")
    set(ENV{MANPAGER} cat)
    set(ENV{MANWIDTH} 80)
    execute_process(COMMAND "${MAN}" kshexport RESULT_VARIABLE failed OUTPUT_VARIABLE page ERROR_VARIABLE err)
    if(failed OR NOT page MATCHES "kshexport - export" OR NOT page MATCHES "--panel-png")
      message(FATAL_ERROR "man kshexport does not show the installed page: ${err}")
    endif()
  endif()
endif()
execute_process(COMMAND "${WORK}/prefix/bin/kshexport" --quiet
                WORKING_DIRECTORY "${WORK}/elsewhere" RESULT_VARIABLE failed ERROR_VARIABLE err)
if(failed OR NOT EXISTS "${WORK}/elsewhere/demo.ksh")
  message(FATAL_ERROR "the installed kshexport did not export the demo: ${err}")
endif()
execute_process(COMMAND "${WORK}/prefix/bin/kshexport" --version
                WORKING_DIRECTORY "${WORK}/elsewhere" OUTPUT_VARIABLE version)
if(NOT version MATCHES "prefix/lib/kestrel/KestrelKSHExporter.p")
  message(FATAL_ERROR "the installed kshexport runs another plug-in file: ${version}")
endif()
execute_process(COMMAND "${WORK}/prefix/bin/kshinfo" demo.ksh
                WORKING_DIRECTORY "${WORK}/elsewhere" RESULT_VARIABLE failed OUTPUT_QUIET)
if(failed)
  message(FATAL_ERROR "the installed kshinfo did not read the demo")
endif()
# The installed kshimport finds the installed plug-in file too: the demo
# imported and exported again.
execute_process(COMMAND "${WORK}/prefix/bin/kshimport" demo.ksh -o back.lws --quiet
                WORKING_DIRECTORY "${WORK}/elsewhere" RESULT_VARIABLE failed ERROR_VARIABLE err)
if(failed OR NOT EXISTS "${WORK}/elsewhere/back-objects/hull.lwo")
  message(FATAL_ERROR "the installed kshimport did not import the demo: ${err}")
endif()
execute_process(COMMAND "${WORK}/prefix/bin/kshexport" back.lws --quiet -o back.ksh
                WORKING_DIRECTORY "${WORK}/elsewhere" RESULT_VARIABLE failed ERROR_VARIABLE err)
if(failed OR NOT EXISTS "${WORK}/elsewhere/back.ksh")
  message(FATAL_ERROR "the installed kshexport did not export the imported demo: ${err}")
endif()
file(REMOVE_RECURSE "${WORK}")
