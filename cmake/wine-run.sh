#!/bin/sh
# Runs a Windows program of the cross build under Wine (the build's
# CMAKE_CROSSCOMPILING_EMULATOR; the toolchain file sets the variables).
#
# Left to itself the Wine server ends three seconds after its last program,
# and a program that starts just then fails to reach it: the server is
# started first, to stay up a minute after its last program. Wine's
# background programs (services, devices) live as long as the server; started
# by the program under test they would keep its standard error, and so the
# pipe a test reads, open for that minute: wineboot starts them instead,
# with nothing of anyone's to hold. One at a time, under a lock in the prefix
# (which neither may keep: 9>&-).
(
  flock 9
  if "$KESTREL_WINESERVER" -p60 </dev/null >/dev/null 2>&1 9>&-; then
    "$KESTREL_WINE" wineboot </dev/null >/dev/null 2>&1 9>&-
  fi
) 9>"$WINEPREFIX/.kestrel-server.lock"
exec "$KESTREL_WINE" "$@"
