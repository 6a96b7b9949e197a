# The Windows build runs its programs under Wine in a prefix of its own. Wine
# makes a prefix on first use, which takes a while and must not happen in many
# test processes at once: it is made here, at configure time, once.
if(NOT EXISTS ${KESTREL_WINEPREFIX}/system.reg)
  message(STATUS "Making the Wine prefix ${KESTREL_WINEPREFIX}")
  # Wine's own server here, which ends soon after wineboot.
  execute_process(COMMAND /usr/bin/env ${KESTREL_WINE_ENVIRONMENT} ${KESTREL_WINE} wineboot --init
                  RESULT_VARIABLE wineboot_result OUTPUT_QUIET ERROR_QUIET TIMEOUT 300)
  # wineboot returns before the prefix is written; the server ends when it is.
  execute_process(COMMAND /usr/bin/env ${KESTREL_WINE_ENVIRONMENT} ${KESTREL_WINESERVER} -w TIMEOUT 300)
  if(NOT wineboot_result EQUAL 0 OR NOT EXISTS ${KESTREL_WINEPREFIX}/system.reg)
    message(FATAL_ERROR "Wine could not make the prefix ${KESTREL_WINEPREFIX} (${wineboot_result})")
  endif()
endif()
