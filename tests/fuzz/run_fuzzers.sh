#!/usr/bin/env bash
# Runs the fuzz targets of a fuzz build, each from its seed folder and its
# working corpus, for a bounded time, a few at a time:
#
#   tests/fuzz/run_fuzzers.sh [-t SECONDS] [-j PARALLEL] [-b BUILD_DIR] [TARGET...]
#
# Defaults: 60 seconds each, two at a time, build-fuzz beside this folder's
# project, every target. New inputs go to BUILD_DIR/fuzz/corpus/<target>
# (kept between runs), findings to BUILD_DIR/fuzz/artifacts/<target>/ and
# each run's output to BUILD_DIR/fuzz/logs/<target>.log. Exit 0 when no
# target found anything.
set -uo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
seconds=60
parallel=2
build="$here/../../build-fuzz"
while getopts "t:j:b:" opt; do
  case "$opt" in
    t) seconds="$OPTARG" ;;
    j) parallel="$OPTARG" ;;
    b) build="$OPTARG" ;;
    *) echo "usage: $0 [-t SECONDS] [-j PARALLEL] [-b BUILD_DIR] [TARGET...]" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
build="$(cd "$build" && pwd)" || { echo "no fuzz build at $build: run cmake --workflow --preset fuzz" >&2; exit 2; }

# Largest input each target is given. The file readers' costs grow with
# their input, so they get a megabyte (a few times their largest, structured
# seeds): a cost that outgrows the input then meets the limits below. The
# module's saved data is small, and a few times its largest seed is enough.
declare -A max_len=(
  [lwo2]=1048576 [lws]=1048576 [settings]=65536 [material_attributes]=4096
  [sequence_display]=4096 [kshinfo_shape]=1048576 [kshinfo_sequence]=1048576 [kshinfo_values]=1048576)
all_targets=(lwo2 lws settings material_attributes sequence_display kshinfo_shape kshinfo_sequence kshinfo_values)
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=("${all_targets[@]}")

fuzz_dir="$build/fuzz"
mkdir -p "$fuzz_dir/logs"

run_one() {
  local target="$1"
  local exe="$build/tests/fuzz/fuzz_$target"
  local corpus="$fuzz_dir/corpus/$target" seeds="$fuzz_dir/seeds/$target"
  local artifacts="$fuzz_dir/artifacts/$target" log="$fuzz_dir/logs/$target.log"
  mkdir -p "$corpus" "$artifacts" "$seeds"
  # A reader may take at most 5 s of a core's time for one input of at most
  # a megabyte (a linear reader needs well under one, even unoptimised); the
  # limit is wall time, so it grows with the targets sharing each core. No single
  # allocation may exceed 256 MB and the process 1 GB (the sanitizer's own
  # memory included): beyond that it is a finding, a blow-up or a cost that
  # outgrows the input.
  ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=0}" \
  UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}" \
    "$exe" -max_total_time="$seconds" -timeout="$timeout" -rss_limit_mb=1024 -malloc_limit_mb=256 \
      -max_len="${max_len[$target]:-16384}" -print_final_stats=1 \
      -artifact_prefix="$artifacts/" "$corpus" "$seeds" >"$log" 2>&1
}

# One line per target from its log: executions, coverage and corpus size.
summary() {
  local target="$1" status="$2" log="$fuzz_dir/logs/$1.log"
  local execs cov ft units
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*')
  ft=$(grep -o 'ft: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*')
  units=$(find "$fuzz_dir/corpus/$target" -type f | wc -l)
  printf '%-22s %-6s executions %-10s coverage %-6s features %-7s corpus %s\n' \
    "$target" "$status" "${execs:-?}" "${cov:-?}" "${ft:-?}" "$units"
}

declare -A pid_of
for target in "${targets[@]}"; do
  if [ ! -x "$build/tests/fuzz/fuzz_$target" ]; then
    echo "no fuzz target fuzz_$target in $build" >&2
    exit 2
  fi
done
# Targets that share a core run slower by as much: the per-input limit
# follows (nproc counts the cores this process may use).
cores=$(nproc)
timeout=$(( 5 * ((parallel + cores - 1) / cores) ))
echo "Fuzzing ${#targets[@]} targets for ${seconds} s each, ${parallel} at a time, ${timeout} s per input"
declare -A rc_of
running=()
for target in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do
    wait -n
  done
  run_one "$target" &
  pid_of[$target]=$!
done
passed=0 failed=0
for target in "${targets[@]}"; do
  wait "${pid_of[$target]}"
  rc_of[$target]=$?
done
for target in "${targets[@]}"; do
  if [ "${rc_of[$target]}" -eq 0 ]; then
    summary "$target" ok
    passed=$((passed + 1))
  else
    summary "$target" FOUND
    failed=$((failed + 1))
  fi
done
for target in "${targets[@]}"; do
  if [ "${rc_of[$target]}" -ne 0 ]; then
    echo "--- fuzz_$target (exit ${rc_of[$target]}), $fuzz_dir/logs/$target.log:"
    grep -E 'ERROR|SUMMARY|WARNING|==[0-9]+==|#[0-9]+ +0x|Test unit written|abort|does not|different' \
      "$fuzz_dir/logs/$target.log" | head -40
    ls "$fuzz_dir/artifacts/$target"
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
