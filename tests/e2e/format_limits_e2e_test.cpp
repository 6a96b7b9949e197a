// What the file formats cannot hold, as a user meets it from kshexport: the
// export stops with a message naming the object, sequence or name and the
// limit, writes nothing, and a file from an earlier export stays as it was.
#include "../headless/lwo2/lwo2_objects.h"
#include "headless/lwo2/lwo2_writer.h"
#include "process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using e2e::Outcome;
using e2e::quoted;
using e2e::slurp;
namespace lwo2 = headless::lwo2;

constexpr const char* kPrevious = "an earlier export";

// A strip of `triangles` triangles (i, i + 1, i + 2) over the first of
// `points` points.
lwo2::Object stripObject(int points, int triangles) {
    return lwo2test::gridObject(points, triangles, 3);
}

const char* kSceneHeader = "LWSC\n5\n\nFirstFrame 0\nLastFrame 10\nFrameStep 1\nPreviewFirstFrame 0\n"
                           "PreviewLastFrame 2\nFramesPerSecond 30\n\n";

class FormatLimitsTest : public ::testing::Test {
protected:
    Outcome kshexport(const std::string& args, const std::string& prefix = "") {
        return e2e::run(folder, KSHEXPORT_EXE, args,
                        e2e::inFolder(folder) + (prefix.empty() ? "" : "; " + prefix));
    }

    void writeFile(const fs::path& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }

    // An earlier export's file, which a refused export must leave alone.
    fs::path previous(const std::string& name) {
        const fs::path path = folder / name;
        writeFile(path, kPrevious);
        return path;
    }

    void expectKept(const fs::path& path) {
        EXPECT_EQ(slurp(path), kPrevious) << path;
        EXPECT_FALSE(fs::exists(path.string() + ".part")) << path;
    }

    e2e::TestFolder scratch{"limits_e2e"};
    const fs::path& folder = scratch.path;
};

// A mesh's vertices and primitive starts are 16-bit values in the file: one
// vertex or triangle more and the object is named with its count.
TEST_F(FormatLimitsTest, AMeshTooLargeForTheFileStopsTheExportByTheObjectsName) {
    const struct {
        int points, triangles;
        const char* limit;
    } cases[] = {
        {65536, 1, "detail level 1: 65536 vertices, more than 65535"},
        {21848, 21846, "detail level 1: 21846 triangles, more than 21845"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(lwo2::writeLwo2File(stripObject(c.points, c.triangles), (folder / "Big.lwo").string()), "");
        writeFile(folder / "big.lws", std::string(kSceneHeader) + "LoadObjectLayer 1 10000000 Big.lwo\n");
        const fs::path shape = previous("big.ksh");
        const Outcome exported = kshexport("big.lws --export-all --quiet -o big.ksh");
        EXPECT_EQ(exported.status, 1) << exported.err;
        EXPECT_NE(exported.err.find("The mesh of object Big is too large for a KSH file."), std::string::npos)
            << exported.err;
        EXPECT_NE(exported.err.find(c.limit), std::string::npos) << exported.err;
        expectKept(shape);
    }

    // One below both limits is written.
    ASSERT_EQ(lwo2::writeLwo2File(stripObject(21847, 21845), (folder / "Big.lwo").string()), "");
    const Outcome fits = kshexport("big.lws --export-all --quiet -o big.ksh");
    EXPECT_EQ(fits.status, 0) << fits.err;
    EXPECT_NE(slurp(folder / "big.ksh"), kPrevious);
}

// A sequence's member sets hold at most 1024 members; a shape of 1025 nodes
// cannot be animated and the sequence is named.
TEST_F(FormatLimitsTest, MoreNodesThanASequenceCanAnimateStopsTheExportByTheSequencesName) {
    std::string scene = kSceneHeader;
    for (int i = 0; i < 1025; ++i)
        scene += "AddNullObject " + std::to_string(10000000 + i) + " N" + std::to_string(i) + "\n";
    writeFile(folder / "crowd.lws", scene);
    const fs::path shape = previous("crowd.ksh");
    const Outcome exported = kshexport("crowd.lws --export-all --quiet --sequence crowd:0:2 -o crowd.ksh");
    EXPECT_EQ(exported.status, 1) << exported.err;
    EXPECT_NE(exported.err.find("The sequence crowd cannot be written to a KSH file."), std::string::npos)
        << exported.err;
    EXPECT_NE(exported.err.find("the shape has 1025 nodes, more than the 1024 a sequence can animate"),
              std::string::npos)
        << exported.err;
    expectKept(shape);
}

// Names go into fixed fields: a sequence name holds 255 bytes, a file name
// 1023. A longer one is refused before anything is exported (the command
// line is the only way to give one: the exporter's own settings keep to the
// fields when they are loaded or typed).
TEST_F(FormatLimitsTest, NamesLongerThanTheirFieldsAreRefusedBeforeTheExport) {
    const std::string longName(256, 's');
    std::string longPath;
    while (longPath.size() < 1024)
        longPath += std::string(200, 'd') + "/";
    const struct {
        std::string args;
        const char* problem;
    } cases[] = {
        {"--sequence " + longName + ":0:10", "a sequence name needs 1 to 255 characters"},
        {"--kam sail=" + longPath + "sail.kam", "the sequence file name is longer than 1023 characters"},
        {"-o " + longPath + "demo.ksh", "the output file name is longer than 1023 characters"},
    };
    for (const auto& c : cases) {
        const fs::path shape = previous("demo.ksh"), sequence = previous("sail.kam");
        const Outcome r = kshexport("--quiet -o demo.ksh " + c.args);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_NE(r.err.find(c.problem), std::string::npos) << r.err;
        expectKept(shape);
        expectKept(sequence);
    }
    EXPECT_FALSE(fs::exists(folder / std::string(200, 'd')));
}

// A sequence file that cannot be written whole (a file size limit stops it
// half way, as a full disk would) is reported and the earlier one stays; the
// shape goes to a device the limit does not apply to.
TEST_F(FormatLimitsTest, ASequenceFileThatFailsHalfWayLeavesThePreviousOne) {
#ifdef _WIN32
    GTEST_SKIP() << "file size limits are set through a POSIX shell";
#endif
    const fs::path sequence = previous("sail.kam");
    // Quiet, so that the limit meets the sequence file and not the
    // monitor's lines.
    const Outcome exported =
        kshexport("--quiet -o /dev/null --kam sail=sail.kam", "trap '' XFSZ; ulimit -f 1");
    EXPECT_EQ(exported.status, 1) << exported.err;
    EXPECT_NE(exported.err.find("ERROR SAVING KAM FILE!"), std::string::npos) << exported.err;
    expectKept(sequence);

    const Outcome again = kshexport("--quiet -o /dev/null --kam sail=sail.kam");
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_NE(slurp(sequence), kPrevious);
}

} // namespace
