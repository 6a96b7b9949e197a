// The two baselines that bound what the machine can do for an export:
// reading the input files' bytes, and copying a byte count from memory to
// a file.
#pragma once

#include "bench_scenes.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>

namespace KestrelBench {

// Reads every input file of the scene into memory; answers the bytes read.
std::uintmax_t readInputFiles(const SceneFiles& files);
// Writes `bytes` bytes held in memory to `path` in one go.
void copyToFile(const std::vector<char>& bytes, const std::filesystem::path& path);

// The benchmarks of both baselines for one scene, with the output byte count
// `outputBytes`; named BM_ReadInputs/<size> and BM_CopyOutput/<size>.
void runReadInputs(benchmark::State& state, const SceneFiles& files);
void runCopyOutput(benchmark::State& state, std::uintmax_t outputBytes);

} // namespace KestrelBench
