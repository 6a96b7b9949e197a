#!/usr/bin/env bash
# Runs the end-to-end tests (ctest label e2e) of a build under valgrind's
# memcheck, following the tools they start (kshexport, kshinfo, through the
# shell), so an invalid access, a use of an uninitialised value or a definite
# leak in any of them fails the run:
#
#   tests/valgrind/run_e2e.sh [-j PARALLEL] [BUILD_DIR]
#
# BUILD_DIR defaults to build (the default preset's); each test program's
# output goes to BUILD_DIR/valgrind/<program>.log. Programs named *_large_*
# (the benchmark scenes of 100 000 triangles and 500 objects, which take many
# minutes under memcheck) are left out; their small versions run.
set -uo pipefail

parallel=4
while getopts "j:" opt; do
  case "$opt" in
    j) parallel="$OPTARG" ;;
    *) echo "usage: $0 [-j PARALLEL] [BUILD_DIR]" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-$here/../../build}" && pwd)" || { echo "no build folder" >&2; exit 2; }
logs="$build/valgrind"
mkdir -p "$logs"

# The programs holding e2e tests, from ctest's own list.
mapfile -t programs < <(ctest --test-dir "$build" -L e2e --show-only=json-v1 |
  python3 -c 'import json, sys
for exe in sorted({t["command"][0] for t in json.load(sys.stdin)["tests"]}):
    if "_large_" not in exe.rsplit("/", 1)[-1]: print(exe)')
[ ${#programs[@]} -gt 0 ] || { echo "no e2e tests in $build" >&2; exit 2; }

run_one() {
  local program="$1" logs="$2" log
  log="$logs/$(basename "$program").log"
  if (cd "$(dirname "$program")" &&
      valgrind -q --error-exitcode=99 --trace-children=yes --leak-check=full \
        --errors-for-leak-kinds=definite --show-leak-kinds=definite \
        "$program" >"$log" 2>&1); then
    echo "clean   $(basename "$program")"
  else
    echo "FAILED  $(basename "$program") (see $log)"
    return 1
  fi
}
export -f run_one

echo "valgrind over ${#programs[@]} e2e test programs, $parallel at a time"
printf '%s\n' "${programs[@]}" | xargs -P "$parallel" -I{} bash -c 'run_one "$1" "$2"' _ {} "$logs"
