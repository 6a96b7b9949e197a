/*
 * Measures the bare cost of reading a scene's files and of writing a given number of bytes, with
 * no export work in between. Each run function repeats one helper inside the benchmark loop, then
 * reports throughput from the bytes of a single pass times the iterations.
 */
#include "baselines.h"

#include "bench_support.h"

#include <fstream>
#include <vector>

namespace KestrelBench {

std::uintmax_t readInputFiles(const SceneFiles& files) {
    std::uintmax_t total = 0;
    // Shared by the files of one pass, so a smaller file after a larger one reuses the memory
    // instead of allocating again.
    std::vector<char> buffer;
    auto readOne = [&](const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        buffer.resize(std::filesystem::file_size(path));
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        // Counts what the stream delivered, so a short read lowers the total.
        total += static_cast<std::uintmax_t>(in.gcount());
        benchmark::DoNotOptimize(buffer.data());
    };
    readOne(files.scene);
    for (const std::filesystem::path& object : files.objects)
        readOne(object);
    return total;
}

void copyToFile(const std::vector<char>& bytes, const std::filesystem::path& path) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void runReadInputs(benchmark::State& state, const SceneFiles& files) {
    std::uintmax_t bytes = 0;
    for (auto _ : state)
        bytes = readInputFiles(files);
    // The variable holds the last pass alone: 3000 bytes over 10 iterations report 30000.
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
    state.counters["input_bytes"] = static_cast<double>(bytes);
}

void runCopyOutput(benchmark::State& state, std::uintmax_t outputBytes) {
    // Filled before the loop, which keeps this work out of the measured time.
    const std::vector<char> bytes(outputBytes, '\x5a');
    const std::filesystem::path path = benchFolder() / "copy-baseline.bin";
    for (auto _ : state)
        copyToFile(bytes, path);
    state.SetBytesProcessed(static_cast<std::int64_t>(outputBytes) * state.iterations());
    state.counters["output_bytes"] = static_cast<double>(outputBytes);
}

} // namespace KestrelBench
