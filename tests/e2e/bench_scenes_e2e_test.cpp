// The benchmarks' generated scenes exported by kshexport give the same bytes
// as they did before the exporter and the headless host were tuned for
// speed: the hash of every shape and sequence file is pinned, beside the
// hash of the input files, so that a failure tells a changed export from a
// changed scene. The large scenes make a program of their own
// (bench_scenes_large_e2e_test, built with KESTREL_LARGE_SCENES), for runs
// that cannot afford them, such as under valgrind, to leave out.
#include "bench_scenes.h"
#include "file_hash.h"
#include "process.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using e2e::fileHash;

constexpr std::uint32_t kSeed = 20261225;
constexpr int kFrames = 120;

// The scene file and every object file, in order.
std::string inputHash(const KestrelBench::SceneFiles& files) {
    e2e::Fnv1a hash;
    hash.add(e2e::slurp(files.scene));
    for (const fs::path& object : files.objects)
        hash.add(e2e::slurp(object));
    return e2e::hex(hash.value());
}

struct Case {
    const char* name;
    bool sequence; // a sequence scene of `size` objects, else a mesh scene of `size` triangles
    int size;
    const char* inputs; // hash of the generated files
    const char* shape;  // hash of the shape file
    const char* kam;    // hash of the sequence file (sequence scenes)
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class BenchSceneExport : public ::testing::TestWithParam<Case> {
protected:
    BenchSceneExport() {
        folder = fs::path(KESTREL_TEST_TMP) /
                 ("bench_scenes_" + std::to_string(::getpid()) + "_" + GetParam().name);
        fs::remove_all(folder);
    }
    ~BenchSceneExport() override { fs::remove_all(folder); }

    void check() {
        const Case& c = GetParam();
        const KestrelBench::SceneFiles files =
            c.sequence ? KestrelBench::writeSequenceScene(folder, c.name, c.size, kFrames, kSeed)
                       : KestrelBench::writeMeshScene(folder, c.name, c.size, kSeed);
        ASSERT_TRUE(files.ok()) << files.error;
        EXPECT_EQ(inputHash(files), c.inputs) << "the generated scene changed";

        const fs::path shape = folder / "out.ksh", kam = folder / "out.kam";
        std::string args = e2e::quoted(files.scene) + " -o " + e2e::quoted(shape) + " --quiet";
        if (c.sequence)
            args += std::string(" --kam ") + KestrelBench::kSequenceName + "=" + e2e::quoted(kam);
        const e2e::Outcome exported = e2e::run(folder, KSHEXPORT_EXE, args);
        ASSERT_EQ(exported.status, 0) << exported.err;

        EXPECT_EQ(fileHash(shape), c.shape) << "the shape file changed";
        if (c.sequence) {
            EXPECT_EQ(fileHash(kam), c.kam) << "the sequence file changed";
        }
    }

    fs::path folder;
};

TEST_P(BenchSceneExport, GivesThePinnedBytes) {
    check();
}

std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

// Recorded before any tuning; the sequence scenes' outputs again when the
// trigonometric functions became the correctly rounded ones of every
// platform. The Windows build checks the same values.
#ifndef KESTREL_LARGE_SCENES
INSTANTIATE_TEST_SUITE_P(Scenes, BenchSceneExport,
                         ::testing::Values(Case{"mesh10k", false, 10000, "0x62DFAD09D6626AB6",
                                                "0x198262351A48FFAD", nullptr},
                                           Case{"sequence50", true, 50, "0xACAFAFC057B5DED3",
                                                "0xF70474FFCE6E959D", "0xB35EE12557CD3287"}),
                         caseName);
#else
INSTANTIATE_TEST_SUITE_P(LargeScenes, BenchSceneExport,
                         ::testing::Values(Case{"mesh100k", false, 100000, "0x177D20FEAA3E7F9D",
                                                "0x9A170BDE79835CA8", nullptr},
                                           Case{"sequence500", true, 500, "0x5606CD1899F1013E",
                                                "0x57B42D48107A4BAE", "0x8EBED99352DBDC61"}),
                         caseName);
#endif

} // namespace
