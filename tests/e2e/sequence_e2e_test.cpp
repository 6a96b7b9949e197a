// kshexport's sequences as a user runs them: the demo's "sail" sequence in
// the shape and in its own sequence file, sequences added on the command
// line, and the failures, each read back by the independent inspector.
#include "process.h"
#include "support/process_folder.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using e2e::Outcome;
using e2e::quoted;
using nlohmann::json;

// Drives kshexport through the shell and reads its output back with kshinfo --json, so the checks
// rest on what a second tool finds in the files and not on what the exporter says. A test names
// its output files under the fixture's folder, runs the export, checks the exit status and the
// messages, then compares the JSON of the shape with that of the sequence file. No scene is named
// on the command lines, so the tool's own demo is what gets exported. The expected key counts are
// products of set members and keyframes, so they change together with the demo.
class KshexportSequenceTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so the folder is made before the test
    // body and removed with everything in it afterwards.
    KshexportSequenceTest() { folder = test_support::freshProcessFolder("kshexport_sequences_"); }
    ~KshexportSequenceTest() override { fs::remove_all(folder); }

    // No prefix is passed, so the tool starts in the test process's own working directory; tests
    // therefore give output paths under the folder in full. Both tools are caught in the same
    // run.out and run.err, so runs must follow one another.
    Outcome kshexport(const std::string& args) { return e2e::run(folder, KSHEXPORT_EXE, args); }
    Outcome kshinfo(const std::string& args) { return e2e::run(folder, KSHINFO_EXE, args); }

    // The file as kshinfo reads it, which must be without a problem.
    json inspect(const fs::path& file) {
        Outcome info = kshinfo(quoted(file) + " --json");
        EXPECT_EQ(info.status, 0) << info.out << info.err;
        // A failed run gives an empty object, because json::parse throws on text that is not JSON.
        return info.status == 0 ? json::parse(info.out) : json::object();
    }

    fs::path folder;
};

// The sequence is const, so a missing key is not added on lookup: the set must be one that kshinfo
// lists.
std::size_t members(const json& sequence, const char* set) {
    return sequence["sets"][set]["members"].size();
}

// Each node track holds K keys per member of its set.
void expectKeysPerMember(const json& sequence, const json& counts, const std::string& where) {
    // The counts cover the whole file, so this holds for a file with a single sequence. In the
    // demo's shape 4 rotation members by 12 keys make 48 rotations, and 1 translation member makes
    // 12.
    const std::size_t keys = sequence["keyframeCount"].get<std::size_t>();
    EXPECT_EQ(counts["nodeRotations"].get<std::size_t>(), members(sequence, "rotationNodes") * keys) << where;
    EXPECT_EQ(counts["nodeTranslations"].get<std::size_t>(), members(sequence, "translationNodes") * keys)
        << where;
}

TEST_F(KshexportSequenceTest, TheDemoSequenceReadsBackWholeFromTheShapeAndItsSequenceFile) {
    const fs::path shapeFile = folder / "demo.ksh", kamFile = folder / "sail.kam";
    // Run without --quiet, since the progress messages are checked too.
    Outcome exported = kshexport("-o " + quoted(shapeFile) + " --kam sail=" + quoted(kamFile));
    ASSERT_EQ(exported.status, 0) << exported.err;
    EXPECT_NE(exported.err.find("Building each frame for IK"), std::string::npos) << exported.err;
    EXPECT_NE(exported.err.find("Exporting KAM File"), std::string::npos) << exported.err;
    EXPECT_NE(exported.err.find("KAM file saved."), std::string::npos) << exported.err;

    const json shape = inspect(shapeFile);
    ASSERT_EQ(shape["sequences"].size(), 1u);
    const json& inShape = shape["sequences"][0];
    EXPECT_EQ(inShape["name"], "sail");
    EXPECT_EQ(inShape["keyframeCount"], 12);
    EXPECT_EQ(inShape["flagNames"], json::array({"cyclic", "triggers"}));
    EXPECT_EQ(members(inShape, "rotationNodes"), 4u);
    EXPECT_EQ(members(inShape, "translationNodes"), 1u);
    expectKeysPerMember(inShape, shape["counts"], "shape");
    // One state per object, then the arm's fading over the sequence.
    EXPECT_EQ(inShape["sets"]["visibilityObjects"]["members"], json::array({1}));
    // Three default states, then one for each of the 12 keys of the single fading object, 15 in
    // all. Index 3 below is therefore the first key of the fading.
    EXPECT_EQ(shape["counts"]["objectStates"], 3 + 12);
    EXPECT_EQ(shape["objectStates"][3]["visibility"], 0.75);
    EXPECT_EQ(inShape["sets"]["animatedIflMaterials"]["members"], json::array({0}));
    EXPECT_EQ(shape["counts"]["groundFrames"], 1);
    ASSERT_EQ(shape["triggers"].size(), 1u);
    EXPECT_EQ(shape["triggers"][0]["state"], 0x80000001u);
    EXPECT_EQ(shape["triggers"][0]["position"], 0.5);

    const json kam = inspect(kamFile);
    EXPECT_EQ(kam["kind"], "kam");
    // The sets below are compared index by index, which needs both files to number the same nodes.
    EXPECT_EQ(kam["counts"]["nodeNames"], shape["counts"]["nodes"]);
    ASSERT_EQ(kam["sequences"].size(), 1u);
    const json& inKam = kam["sequences"][0];
    EXPECT_EQ(inKam["name"], "sail");
    EXPECT_EQ(inKam["keyframeCount"], 12);
    EXPECT_EQ(inKam["flags"], inShape["flags"]);
    EXPECT_EQ(inKam["sets"]["rotationNodes"], inShape["sets"]["rotationNodes"]);
    EXPECT_EQ(inKam["sets"]["translationNodes"], inShape["sets"]["translationNodes"]);
    expectKeysPerMember(inKam, kam["counts"], "sequence file");
    EXPECT_EQ(kam["counts"]["groundFrames"], 1);
    EXPECT_EQ(kam["triggers"], shape["triggers"]);
}

TEST_F(KshexportSequenceTest, ASequenceFromTheCommandLineAnimatesEveryNode) {
    const fs::path shapeFile = folder / "demo.ksh", kamFile = folder / "turn.kam";
    // The name holds a colon itself, so the frame numbers are the last two fields: turn:around, 5
    // and 25, which gives 25 - 5 = 20 keys.
    Outcome exported = kshexport("--quiet -o " + quoted(shapeFile) +
                                 " --sequence turn:around:5:25 --kam turn:around=" + quoted(kamFile));
    ASSERT_EQ(exported.status, 0) << exported.err;
    EXPECT_EQ(exported.err, "");

    const json shape = inspect(shapeFile);
    ASSERT_EQ(shape["sequences"].size(), 2u);
    const json& turn = shape["sequences"][1];
    EXPECT_EQ(turn["name"], "turn:around");
    EXPECT_EQ(turn["keyframeCount"], 20);
    // The demo's own sequence comes first in the shared rotation list with 4 nodes by 12 keys, so
    // this one starts at 48.
    EXPECT_EQ(turn["firstRotationKey"], 4 * 12);
    const json everyNode = json::array({0, 1, 2, 3, 4, 5});
    EXPECT_EQ(turn["sets"]["rotationNodes"]["members"], everyNode);
    EXPECT_EQ(turn["sets"]["translationNodes"]["members"], everyNode);
    // 48 rotations of the demo's sequence and 6 nodes by 20 keys of the new one, 168 together.
    EXPECT_EQ(shape["counts"]["nodeRotations"], 4 * 12 + 6 * 20);

    const json kam = inspect(kamFile);
    // The shape has two sequences, but the sequence file holds just the one named by --kam, so the
    // per-member check fits its counts.
    ASSERT_EQ(kam["sequences"].size(), 1u);
    EXPECT_EQ(kam["sequences"][0]["name"], "turn:around");
    EXPECT_EQ(kam["sequences"][0]["sets"]["rotationNodes"]["members"], everyNode);
    expectKeysPerMember(kam["sequences"][0], kam["counts"], "sequence file");
}

TEST_F(KshexportSequenceTest, BadSequenceArgumentsAreUsageErrorsAndWriteNothing) {
    const fs::path shapeFile = folder / "demo.ksh";
    struct Case {
        std::string args;
        // Looked for right after "kshexport: ", so each text must be the beginning of the tool's
        // message.
        std::string message;
    } cases[] = {
        {"--kam walk=" + quoted(folder / "walk.kam"), "there is no sequence named walk"},
        {"--kam sail", "--kam needs NAME=OUT.kam"},
        {"--kam", "--kam needs a value"},
        {"--sequence walk:10", "--sequence needs NAME:START:END"},
        {"--sequence walk:a:10", "--sequence needs whole frame numbers"},
        {"--sequence walk:10:10", "the sequence walk must end after its start frame"},
        {"--sequence :0:10", "a sequence name needs 1 to 255 characters"},
    };
    for (const Case& c : cases) {
        Outcome r = kshexport("-o " + quoted(shapeFile) + " " + c.args);
        // Status 2 marks a wrong command line; a run that fails while writing ends with 1, as in
        // the next test.
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_NE(r.err.find("kshexport: " + c.message), std::string::npos) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find("try 'kshexport --help'"), std::string::npos) << c.args;
        EXPECT_FALSE(fs::exists(shapeFile)) << c.args;
    }
}

TEST_F(KshexportSequenceTest, ASequenceFileThatCannotBeWrittenFailsTheRun) {
    // The parent folder is left out on purpose of the setup, so opening the sequence file fails
    // while the shape's path beside it is good.
    const fs::path shapeFile = folder / "demo.ksh", missing = folder / "no-such-folder" / "sail.kam";
    // The error has to show with --quiet as well.
    for (const char* quiet : {"", "--quiet "}) {
        Outcome r =
            kshexport(std::string(quiet) + "-o " + quoted(shapeFile) + " --kam sail=" + quoted(missing));
        EXPECT_EQ(r.status, 1) << quiet;
        EXPECT_NE(r.err.find("error: ERROR SAVING KAM FILE!"), std::string::npos) << quiet << r.err;
        EXPECT_NE(r.err.find("The sequence sail was not saved: cannot open " + missing.string()),
                  std::string::npos)
            << quiet << r.err;
        EXPECT_EQ(r.err.find("KAM file saved."), std::string::npos) << quiet << r.err;
        // The shape came first and was written.
        EXPECT_EQ(kshinfo(quoted(shapeFile)).status, 0) << quiet;
        EXPECT_FALSE(fs::exists(missing.parent_path())) << quiet;
        // Removed so that the second pass reads a shape it wrote itself and not the one left by
        // the first.
        fs::remove(shapeFile);
    }
}

} // namespace
