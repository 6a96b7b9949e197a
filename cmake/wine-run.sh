#!/bin/sh
# Runs a Windows program of the cross build under Wine (the build's
# CMAKE_CROSSCOMPILING_EMULATOR; the toolchain file sets the variables).
#
# Left to itself the Wine server ends three seconds after its last program,
# and a program that starts just then fails to reach it: the server is
# started first, to stay up a minute after its last program. Wine's own
# background programs start with the first program a server serves and live
# as long as the server; started by the program under test they would hold
# its output open for that minute, so a program of nothing starts them, with
# nothing to hold. One at a time, under a lock in the prefix.
(
  flock 9
  # (Neither may keep the lock: 9>&-.)
  if "$KESTREL_WINESERVER" -p60 </dev/null >/dev/null 2>&1 9>&-; then
    "$KESTREL_WINE" cmd /c exit </dev/null >/dev/null 2>&1 9>&-
  fi
) 9>"$WINEPREFIX/.kestrel-server.lock"
exec "$KESTREL_WINE" "$@"
