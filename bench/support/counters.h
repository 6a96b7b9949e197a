// Counters the benchmarks report in the same way: time per unit of work
// (seconds per triangle, per key, per byte), sizes in bytes.
#pragma once

#include <benchmark/benchmark.h>

#include <string>

namespace KestrelBench {

// Seconds per `units` of work done by one iteration, as "s_per_<unit>".
inline void timePer(benchmark::State& state, const std::string& unit, double units) {
    state.counters["s_per_" + unit] = benchmark::Counter(
        units, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters[unit + "s"] = units;
}

inline void bytes(benchmark::State& state, const std::string& name, double value) {
    state.counters[name] =
        benchmark::Counter(value, benchmark::Counter::kDefaults, benchmark::Counter::kIs1024);
}

} // namespace KestrelBench
