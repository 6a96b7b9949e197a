// The whole `kshexport` run on the generated scene files, as a child
// process: its time per triangle (or per sequence key) and its peak
// resident memory beside the size of the shape file it wrote; and in the
// same run the two baselines for the same scenes, reading the input files'
// bytes and copying the output's byte count from memory to a file; and the
// general converter a pipeline would otherwise run, on the same scene, on
// all cores and pinned to two.
#include "baselines.h"
#include "bench_support.h"
#include "counters.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace KestrelBench;
namespace fs = std::filesystem;

struct ChildRun {
    bool ok = false;
    long peakKiB = 0;
};

// A child's peak resident memory counts what its parent held when it was
// forked (Linux keeps the high-water mark across exec), and this process
// holds whole scenes. So the exports are started by a spawner forked at
// start-up, while this process is still small: it reads an argument list
// from a pipe, runs it, waits for it and answers with its outcome.
class Spawner {
public:
    void start() {
        int requests[2], answers[2];
        if (pipe(requests) != 0 || pipe(answers) != 0)
            return;
        m_Pid = fork();
        if (m_Pid == 0) {
            close(requests[1]);
            close(answers[0]);
            serve(requests[0], answers[1]);
            _exit(0);
        }
        close(requests[0]);
        close(answers[1]);
        m_Requests = requests[1];
        m_Answers = answers[0];
    }

    void stop() {
        if (m_Pid <= 0)
            return;
        close(m_Requests);
        close(m_Answers);
        waitpid(m_Pid, nullptr, 0);
        m_Pid = -1;
    }

    ChildRun run(const std::vector<std::string>& args) {
        std::string request;
        for (const std::string& a : args)
            request += a + '\0';
        const std::uint32_t size = static_cast<std::uint32_t>(request.size());
        ChildRun run;
        if (m_Pid <= 0 || !writeAll(m_Requests, &size, sizeof size) ||
            !writeAll(m_Requests, request.data(), request.size()) || !readAll(m_Answers, &run, sizeof run))
            return {};
        return run;
    }

private:
    // All n bytes through read or write, however the pipe splits them.
    template <typename Call, typename Bytes> static bool whole(Call call, int fd, Bytes* p, std::size_t n) {
        while (n > 0) {
            const ssize_t done = call(fd, p, n);
            if (done <= 0)
                return false;
            p += done;
            n -= static_cast<std::size_t>(done);
        }
        return true;
    }
    static bool writeAll(int fd, const void* data, std::size_t n) {
        return whole(::write, fd, static_cast<const char*>(data), n);
    }
    static bool readAll(int fd, void* data, std::size_t n) {
        return whole(::read, fd, static_cast<char*>(data), n);
    }

    static void serve(int requests, int answers) {
        std::uint32_t size = 0;
        while (readAll(requests, &size, sizeof size)) {
            std::string request(size, '\0');
            if (!readAll(requests, request.data(), size))
                return;
            std::vector<char*> argv;
            for (std::size_t at = 0; at < request.size(); at = request.find('\0', at) + 1)
                argv.push_back(request.data() + at);
            argv.push_back(nullptr);
            ChildRun run;
            const pid_t child = fork();
            if (child == 0) {
                // The peer reports its progress on standard output.
                if (const int quiet = ::open("/dev/null", O_WRONLY); quiet >= 0)
                    ::dup2(quiet, STDOUT_FILENO);
                execv(argv[0], argv.data());
                _exit(127);
            }
            int status = 0;
            rusage usage{};
            if (child > 0 && wait4(child, &status, 0, &usage) == child) {
                run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
                run.peakKiB = usage.ru_maxrss;
            }
            if (!writeAll(answers, &run, sizeof run))
                return;
        }
    }

    pid_t m_Pid = -1;
    int m_Requests = -1;
    int m_Answers = -1;
};

Spawner& spawner() {
    static Spawner one;
    return one;
}

// kshexport SCENE -o OUT --quiet [extra...], waited for with its resources.
ChildRun runExport(const fs::path& scene, const fs::path& output, const std::vector<std::string>& extra) {
    std::vector<std::string> args = {KSHEXPORT_EXE, scene.string(), "-o", output.string(), "--quiet"};
    args.insert(args.end(), extra.begin(), extra.end());
    return spawner().run(args);
}

// The size of the shape file each scene's export writes, known after its
// first run.
std::map<std::string, std::uintmax_t>& outputSizes() {
    static std::map<std::string, std::uintmax_t> sizes;
    return sizes;
}

void exportScene(benchmark::State& state, const SceneFiles& files, const std::string& unit, double units,
                 const std::vector<std::string>& extra) {
    const fs::path output = files.scene.parent_path() / (files.scene.stem().string() + "-bench.ksh");
    long peakKiB = 0;
    for (auto _ : state) {
        // The previous run's output is still being written back; that is
        // the machine's time, not this run's (the race with the peer below
        // syncs the same way).
        state.PauseTiming();
        ::sync();
        state.ResumeTiming();
        const ChildRun run = runExport(files.scene, output, extra);
        if (!run.ok) {
            state.SkipWithError("kshexport failed");
            return;
        }
        peakKiB = std::max(peakKiB, run.peakKiB);
    }
    const auto shapeBytes = static_cast<double>(fs::file_size(output));
    outputSizes()[files.scene.stem().string()] = fs::file_size(output);
    timePer(state, unit, units);
    bytes(state, "peak_rss", peakKiB * 1024.0);
    bytes(state, "shape_bytes", shapeBytes);
    state.counters["rss_per_shape_byte"] = peakKiB * 1024.0 / shapeBytes;
    state.counters["input_bytes"] = static_cast<double>(files.inputBytes());
}

void BM_WholeExport(benchmark::State& state) {
    const int triangles = static_cast<int>(state.range(0));
    exportScene(state, cachedMeshScene(triangles), "triangle", triangles, {});
}

void BM_WholeExportSequence(benchmark::State& state) {
    const int objects = static_cast<int>(state.range(0));
    const SceneFiles& files = cachedSequenceScene(objects);
    const fs::path kam = files.scene.parent_path() / (files.scene.stem().string() + "-bench.kam");
    // One rotation and one translation key a node and sampled frame.
    exportScene(state, files, "key", static_cast<double>(objects) * kSequenceFrames,
                {"--kam", std::string(kSequenceName) + "=" + kam.string()});
}

void BM_ReadInputs(benchmark::State& state) {
    runReadInputs(state, cachedMeshScene(static_cast<int>(state.range(0))));
}

// The byte count of the export's shape file; an export of the scene runs
// first when this run has not made one.
void BM_CopyOutput(benchmark::State& state) {
    const int triangles = static_cast<int>(state.range(0));
    const SceneFiles& files = cachedMeshScene(triangles);
    const std::string name = files.scene.stem().string();
    if (outputSizes().count(name) == 0) {
        const fs::path output = benchFolder() / "copy-output.ksh";
        if (!runExport(files.scene, output, {}).ok) {
            state.SkipWithError("kshexport failed");
            return;
        }
        outputSizes()[name] = fs::file_size(output);
    }
    runCopyOutput(state, outputSizes()[name]);
}

// The peer converter, as Debian's assimp-utils installs it (bench/setup).
constexpr char kPeerExe[] = "/usr/bin/assimp";
constexpr char kTaskset[] = "/usr/bin/taskset";
constexpr int kBestOf = 5;

// Whole runs of `args`, best of five, each after a `sync`: the peer writes
// some 80 MB whose writeback would otherwise slow whichever run comes next.
// Reports the best time and the highest peak resident memory.
void bestOfFive(benchmark::State& state, std::vector<std::string> args, bool twoCores, double triangles) {
    if (twoCores)
        args.insert(args.begin(), {kTaskset, "-c", "0,1"});
    if (!fs::exists(args.front())) {
        state.SkipWithError((args.front() + " is missing: run bench/setup").c_str());
        return;
    }
    double best = 0.0;
    long peakKiB = 0;
    for (auto _ : state) {
        for (int run = 0; run < kBestOf; ++run) {
            state.PauseTiming();
            ::sync();
            state.ResumeTiming();
            const auto start = std::chrono::steady_clock::now();
            const ChildRun child = spawner().run(args);
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (!child.ok) {
                state.SkipWithError((args.front() + " failed").c_str());
                return;
            }
            best = run == 0 ? seconds : std::min(best, seconds);
            peakKiB = std::max(peakKiB, child.peakKiB);
        }
    }
    state.counters["best_seconds"] = best;
    state.counters["s_per_triangle"] = best / triangles;
    bytes(state, "peak_rss", peakKiB * 1024.0);
}

// Arguments: triangles, and 1 to pin the run to cores 0 and 1.
void BM_VersusPeerOurs(benchmark::State& state) {
    const int triangles = static_cast<int>(state.range(0));
    const SceneFiles& files = cachedMeshScene(triangles);
    const fs::path output = files.scene.parent_path() / (files.scene.stem().string() + "-versus.ksh");
    bestOfFive(state, {KSHEXPORT_EXE, files.scene.string(), "-o", output.string(), "--quiet"},
               state.range(1) == 1, triangles);
}

void BM_VersusPeerPeer(benchmark::State& state) {
    const int triangles = static_cast<int>(state.range(0));
    const SceneFiles& files = cachedMeshScene(triangles);
    const fs::path output = files.scene.parent_path() / (files.scene.stem().string() + "-peer.assbin");
    bestOfFive(state, {kPeerExe, "export", files.scene.string(), output.string()}, state.range(1) == 1,
               triangles);
}

void versusPeer(benchmark::internal::Benchmark* b) {
    b->Args({1000000, 0})->Args({1000000, 1})->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_VersusPeerOurs)->Apply(versusPeer);
BENCHMARK(BM_VersusPeerPeer)->Apply(versusPeer);

void sizes(benchmark::internal::Benchmark* b) {
    b->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_WholeExport)->Apply(sizes);
BENCHMARK(BM_WholeExportSequence)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadInputs)->Apply(sizes);
BENCHMARK(BM_CopyOutput)->Apply(sizes);

} // namespace

int main(int argc, char** argv) {
    spawner().start();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    spawner().stop();
    return 0;
}
