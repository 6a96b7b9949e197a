#!/bin/sh
# Runs a Windows program of the cross build under Wine (the build's
# CMAKE_CROSSCOMPILING_EMULATOR; the toolchain file sets the variables).
# Left to itself the Wine server ends three seconds after its last program,
# and a program that starts just then fails to reach it: the server is
# started first to stay up a minute after its last program (when one is
# running already, that one serves).
"$KESTREL_WINESERVER" -p60 >/dev/null 2>&1
exec "$KESTREL_WINE" "$@"
