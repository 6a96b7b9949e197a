// Hostile inputs against the readers' costs: each is built here, in memory
// or as a sparse file, and the work and memory it takes are read from
// counters (the readers' own step and look-up counts, the kernel's peak
// resident memory of a child process), never from a clock. The budget they
// are held to: reading or refusing an input peaks below twice its size plus
// 192 MB (a scene's lines cost up to 96 bytes each on top; these scenes'
// lines are long enough to stay within it), and the work grows with the
// input, no faster.
#include "../../e2e/process.h"
#include "../lwo2/lwo2_test_util.h"
#include "headless/lwo2/lwo2_reader.h"
#include "headless/lwo2/lwo2_writer.h"
#include "headless/lws/lws_paths.h"
#include "headless/lws/lws_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
namespace lwo2 = headless::lwo2;
namespace lws = headless::lws;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

constexpr size_t kMB = size_t{1} << 20;

size_t budget(size_t inputBytes) {
    return 2 * inputBytes + 192 * kMB;
}

// The peak resident memory of a child process that runs `work`, less that of
// one that runs nothing: what the work added at its peak, from the kernel's
// count. -1 when the child failed.
long long addedPeak(const std::function<void()>& work) {
    const auto peakOf = [](const std::function<void()>& run) -> long long {
        int channel[2];
        if (::pipe(channel) != 0)
            return -1;
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(channel[0]);
            run();
            struct rusage usage {};
            ::getrusage(RUSAGE_SELF, &usage);
            const long long bytes = static_cast<long long>(usage.ru_maxrss) * 1024;
            ::_exit(::write(channel[1], &bytes, sizeof bytes) == sizeof bytes ? 0 : 1);
        }
        ::close(channel[1]);
        long long bytes = -1;
        if (::read(channel[0], &bytes, sizeof bytes) != sizeof bytes)
            bytes = -1;
        ::close(channel[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? bytes : -1;
    };
    const long long idle = peakOf([] {});
    const long long busy = peakOf(work);
    return idle < 0 || busy < 0 ? -1 : busy - idle;
}

void expectWithinBudget(const std::function<void()>& work, size_t inputBytes) {
    if (kSanitized)
        return; // the sanitizer's shadow memory would be counted
    const long long added = addedPeak(work);
    ASSERT_GE(added, 0);
    EXPECT_LT(static_cast<size_t>(added), budget(inputBytes))
        << added / kMB << " MB for an input of " << inputBytes / kMB << " MB";
}

class ReaderCostsTest : public ::testing::Test {
protected:
    e2e::TestFolder scratch{"reader_costs"};
    const fs::path& folder = scratch.path;
};

// Each layer the child of the one before: the parents are followed once in
// all, not once per layer, and a cycle among many layers is still found.
TEST_F(ReaderCostsTest, ChainedLayersAreLinkedInLinearSteps) {
    lwo2::Object object;
    const int layers = 8000;
    for (int i = 0; i < layers; ++i) {
        lwo2::Layer layer;
        layer.number = static_cast<uint16_t>(i);
        layer.parent = static_cast<int16_t>(i - 1);
        layer.points = {{0, 0, 0}};
        object.layers.push_back(layer);
    }
    const lwo2::WriteResult file = lwo2::writeLwo2(object);
    ASSERT_TRUE(file.ok()) << file.error;
    const lwo2::ReadResult read = lwo2::readLwo2(file.bytes, "chain.lwo");
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_LE(read.linkSteps, size_t{2} * layers);

    // The chain closed on itself, as a file the writer would refuse to write.
    std::vector<lwo2test::Bytes> chunks;
    for (int i = 0; i < layers; ++i)
        chunks.push_back(
            lwo2test::chunk("LAYR", lwo2test::B()
                                        .u2(static_cast<uint16_t>(i))
                                        .u2(0)
                                        .vec(0, 0, 0)
                                        .s0("")
                                        .u2(static_cast<uint16_t>(i == 0 ? layers - 1 : i - 1))));
    const lwo2::ReadResult looped = lwo2::readLwo2(lwo2test::form(chunks), "loop.lwo");
    EXPECT_NE(looped.error.find("the parents of layer 0 form a cycle"), std::string::npos) << looped.error;
    EXPECT_LE(looped.linkSteps, size_t{2} * layers);
}

// The longest object path, of two thousand components: each distinct
// candidate is looked up a bounded number of times, and the error names a
// few of them and counts the rest.
TEST_F(ReaderCostsTest, ALongObjectPathCostsItsCandidatesAndAShortMessage) {
    std::string path;
    while (path.size() + 8 < 4095)
        path += "a/";
    path += "x.lwo";
    const size_t components = path.size() / 2;
    const lws::ResolvedPath found = lws::resolveObjectPath(path, folder / "scenes", folder);
    EXPECT_FALSE(found.ok());
    EXPECT_LE(found.candidates, 4 * components + 1);
    EXPECT_LE(found.lookups, 3 * found.candidates + 8);
    EXPECT_LE(found.tried.size(), 5u);
    EXPECT_LT(found.error.size(), 7 * path.size() + 200);
    EXPECT_NE(found.error.find(" more (and the same names in any case)"), std::string::npos);
    expectWithinBudget([&] { lws::resolveObjectPath(path, folder / "scenes", folder); }, path.size());
}

// A million null objects: the reader stops at the item past the cap, the
// line it is on, before it has read the rest.
TEST_F(ReaderCostsTest, AMillionNullsAreRefusedAtTheFirstItemPastTheCap) {
    std::string scene = "LWSC\n5\n\n";
    const int headerLines = 3;
    char line[64];
    for (int i = 0; i < 1000000; ++i) {
        std::snprintf(line, sizeof line, "AddNullObject 1%07x Null\nShowObject 6 2\n", i);
        scene += line;
    }
    const lws::ReadResult read = lws::readLws(scene, "nulls.lws");
    EXPECT_EQ(read.error, "nulls.lws:" + std::to_string(headerLines + 2 * lws::kMaxItems + 1) +
                              ": AddNullObject: a scene holds at most 4096 items");
    expectWithinBudget([&] { lws::readLws(scene, "nulls.lws"); }, scene.size());
}

// Sixteen million one-corner polygons: refused by the geometry cap as the
// polygons are counted, before their array grows.
TEST_F(ReaderCostsTest, SixteenMillionPolygonsAreRefusedBeforeTheyAreKept) {
    lwo2test::B polygons;
    polygons.id("FACE");
    polygons.bytes.reserve(64 * kMB + 8);
    for (size_t i = 0; i < (size_t{16} << 20); ++i)
        polygons.u2(1).u2(0);
    const lwo2test::Bytes file = lwo2test::form(
        {lwo2test::chunk("LAYR", lwo2test::B().u2(0).u2(0).vec(0, 0, 0).s0("").u2(0xFFFF)),
         lwo2test::chunk("PNTS", lwo2test::B().vec(0, 0, 0)), lwo2test::chunk("POLS", polygons)});
    const lwo2::ReadResult read = lwo2::readLwo2(file, "points.lwo");
    EXPECT_NE(read.error.find("the file holds more than 16777216 points, polygons, corners and map values"),
              std::string::npos)
        << read.error;
    expectWithinBudget([&] { lwo2::readLwo2(file, "points.lwo"); }, file.size());
}

// Three gigabytes named as an object (a sparse file, so the test is cheap):
// its first bytes refuse it before it is read. One that starts like an
// object is refused by its size, unread too.
TEST_F(ReaderCostsTest, AHugeFileIsRefusedByItsFirstBytesOrItsSizeUnread) {
    const fs::path zeros = folder / "zeros.lwo", form3g = folder / "form.lwo";
    const uint64_t size = uint64_t{3} << 30;
    for (const fs::path& p : {zeros, form3g}) {
        const lwo2test::Bytes start = p == form3g ? lwo2test::form({}) : lwo2test::Bytes();
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(start.data()), static_cast<std::streamsize>(start.size()));
        fs::resize_file(p, size);
    }
    const lwo2::ReadResult notAnObject = lwo2::readLwo2File(zeros.string());
    EXPECT_NE(notAnObject.error.find("not an IFF form: the file starts with 0x00000000"), std::string::npos)
        << notAnObject.error;
    const lwo2::ReadResult tooLarge = lwo2::readLwo2File(form3g.string());
    EXPECT_NE(tooLarge.error.find("3221225472 bytes is too large for an object file"), std::string::npos)
        << tooLarge.error;
    expectWithinBudget([&] { lwo2::readLwo2File(zeros.string()); }, 0);
    expectWithinBudget([&] { lwo2::readLwo2File(form3g.string()); }, 0);
}

// A scene file is read whole only once its first line says it is one: 200 MB
// of zeros (sparse) are refused unread, and a real scene still reads.
TEST_F(ReaderCostsTest, AFileThatIsNoSceneIsRefusedByItsFirstLineUnread) {
    const fs::path zeros = folder / "zeros.lws";
    std::ofstream(zeros, std::ios::binary) << "LWXX\n5\n";
    fs::resize_file(zeros, uint64_t{200} << 20);
    EXPECT_EQ(lws::readLwsFile(zeros).error,
              zeros.string() + ":1: not a scene file: expected 'LWSC', found 'LWXX'");
    expectWithinBudget([&] { lws::readLwsFile(zeros); }, 0);

    const fs::path blank = folder / "blank.lws", real = folder / "real.lws";
    std::ofstream(blank, std::ios::binary) << std::string(5000, ' ') + "LWSC\n5\n";
    std::ofstream(real, std::ios::binary) << "  LWSC\r\n5\r\n";
    EXPECT_TRUE(lws::readLwsFile(blank).ok()) << lws::readLwsFile(blank).error;
    EXPECT_TRUE(lws::readLwsFile(real).ok()) << lws::readLwsFile(real).error;
}

} // namespace
