#!/bin/sh
# run_benchmarks.sh RESULTS BENCHMARK...: runs every benchmark binary with
# JSON output into RESULTS/<binary>.json (the console shows the usual table)
# and prints the goals table computed from them. Every benchmark runs three
# times and the table takes the medians; KESTREL_BENCH_ARGS replaces those
# options (e.g. KESTREL_BENCH_ARGS=--benchmark_filter=/10000/ for one
# quick run of the small sizes).
# Exits 1 when a benchmark failed (an export that failed, say), not when a
# goal is missed: the table says so.
set -eu
results=$1
shift
mkdir -p "$results"
here=$(cd "$(dirname "$0")" && pwd)
# The peer converter the export is compared with.
"$here/setup" || true
for bench in "$@"; do
    name=$(basename "$bench")
    # shellcheck disable=SC2086
    "$bench" --benchmark_out="$results/$name.json" --benchmark_out_format=json ${KESTREL_BENCH_ARGS:---benchmark_repetitions=3 --benchmark_report_aggregates_only=true}
done
python3 "$here/goals.py" "$results"/*.json
