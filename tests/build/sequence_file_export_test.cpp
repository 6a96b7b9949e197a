// The sequence file export: one sequence with every node's name, its keys
// sampled as the shape's sequence phase samples them, and the monitor texts
// that report success or failure.
#include "sequence_fixture.h"

#include "build/sequence_file_export.h"
#include "sequence_file_reader.h"
#include "shape/math.h"
#include "support/process_folder.h"
#include "whole_file.h"

#include <filesystem>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Exports one sequence to a file of its own, reads the file back with the kshinfo reader and
// compares it with hand-worked values and with the keys that build() samples for the same scene.
// exportKam stands in for the dialog: it brings the object list up to date, opens the progress
// window, exports and closes the window again, handing back the result and the problem text. Each
// test writes into a folder that the fixture's constructor makes and its destructor removes.
class SequenceFileExportTest : public SequenceTest {
protected:
    SequenceFileExportTest() { folder = test_support::freshProcessFolder("sequence_file_export_"); }
    ~SequenceFileExportTest() override { fs::remove_all(folder); }

    // As the sequence file dialog runs it.
    bool exportKam(int index, std::string& problem) {
        refreshObjects(data);
        host.clearRecords();
        openProgress("Exporting KAM File", 10, 5, "Starting...");
        // The result is held until the progress window is closed, which has to happen after a
        // failure too.
        const bool written = exportSequenceFile(data, index, problem);
        closeProgress();
        return written;
    }

    // Brings a shape rotation to the 16-bit form the file holds, so that keys can be compared
    // exactly instead of within a tolerance.
    static kshinfo::Quat16 stored(const KSH::Quaternion& q) {
        const KSH::Quat16 s = KSH::toQuat16(q);
        return {s.x, s.y, s.z, s.w};
    }

    // The file as kshinfo reads it, with every count and set checked.
    static kshinfo::ReadResult<kshinfo::SequenceFileInfo> readKam(const std::string& file) {
        std::vector<std::uint8_t> bytes;
        std::string error;
        // An unreadable file comes back in the same form as a parse failure, an empty result with
        // its text, so callers check one thing.
        if (!kshinfo::readWholeFile(file, bytes, error))
            return {std::nullopt, error};
        return kshinfo::readSequenceFile(bytes);
    }

    fs::path folder;
};

TEST_F(SequenceFileExportTest, WritesEveryNodeNameAndTheKeysTheShapeHasForTheSequence) {
    const LWItemID a = addNodeItem("A");
    const LWItemID b = addNodeItem("B");
    const LWItemID c = addNodeItem("C");
    // D is in no sequence list: its name must still be in the file, but it may not appear in a
    // member set.
    addNodeItem("D");
    scene.keyPosition(a, 0.0, 0.0, 1.0, 2.0);
    scene.keyPosition(a, 1.0, 3.0, 1.0, 2.0);
    scene.keyRotation(b, 0.0, 0.0, 0.0, 0.0);
    scene.keyRotation(b, 1.0, 0.0, 0.0, 1.5);
    scene.setScale(c, 1.5, 1.0, 1.0);
    data.ScaleFactor = 2.0f;
    // The IK pass steps through the preview range with both ends, 0 to 4, and not through the
    // sequence's own frames 4 to 10.
    scene.timing.previewStart = 0;
    scene.timing.previewEnd = 4;
    SequenceInfo& seq = addSequence("swim", 4, 10, 30);
    setPriority(seq, 3);
    seq.Cyclic = 1;
    seq.Blend = 1;
    // The reference frame lies before the sequence starts. At the first key, frame 4, A has moved
    // 3 * 4 / 30 = 0.4 since frame 0, doubled by ScaleFactor to 0.8.
    seq.BlendReferenceFrame = 0;
    seq.ScaleType = 0;
    seq.UseGroundTransform = 1;
    seq.GroundTranslation = {1.0f, 2.0f, 3.0f};
    // Frame 7 is halfway from 4 to 10, hence position 0.5; number 2 with the state on gives the
    // word 0x80000002.
    addTrigger(seq, 2, 7, 1, 0);
    addNode(seq, a, kNodePosition | kNodeRotation);
    addNode(seq, b, kNodeRotation);
    addNode(seq, c, kNodeScale);
    seq.KAMFileName = (folder / "swim.kam").string();

    std::string problem = "stale";
    ASSERT_TRUE(exportKam(0, problem));
    EXPECT_EQ(problem, "");
    EXPECT_EQ(data.NodeListUsers, 0);
    EXPECT_EQ(goToFrameCommands(), (std::vector<std::string>{"GoToFrame 0", "GoToFrame 1", "GoToFrame 2",
                                                             "GoToFrame 3", "GoToFrame 4"}));
    EXPECT_EQ(monitorLines(), (std::vector<std::string>{
                                  "Starting...", "Building nodes", "Building each frame for IK",
                                  "Building KAM sequence", "-- Sequence is cyclic", "-- Sequence is blended",
                                  "-- Sequence has a simple ground transform", "-- Sequence requires pathing",
                                  "3 nodes are animated in this sequence", "Saving KAM file...",
                                  seq.KAMFileName, "KAM file saved."}));

    const auto read = readKam(seq.KAMFileName);
    ASSERT_TRUE(read.file) << read.error;
    const kshinfo::SequenceFileInfo& kam = *read.file;
    EXPECT_EQ(kam.version, 24u);
    EXPECT_EQ(kam.nodeNames, (std::vector<std::string>{"A", "B", "C", "D"}));
    ASSERT_EQ(kam.sequences.size(), 1u);
    const kshinfo::Sequence& s = kam.sequences[0];
    EXPECT_EQ(s.name, "swim");
    EXPECT_EQ(s.flags, 0x01u | 0x08u | 0x10u | 0x20u);
    // The end frame is not sampled: 10 - 4 = 6 keys, and 6 / 30 gives the duration of 0.2.
    EXPECT_EQ(s.keyframeCount, 6);
    EXPECT_EQ(s.duration, 0.2f);
    EXPECT_EQ(s.priority, 3);
    EXPECT_EQ(s.firstGroundKey, 0);
    EXPECT_EQ(s.groundKeyCount, 1);
    EXPECT_EQ(s.firstRotationKey + s.firstTranslationKey + s.firstScaleKey + s.firstObjectStateKey, 0);
    EXPECT_EQ(s.firstTrigger, 0);
    EXPECT_EQ(s.triggerCount, 1);
    // Rotation: A and B; translation: A; scale: C. One word for four nodes.
    const std::vector<std::int32_t> expectedMembers[8] = {{0, 1}, {0}, {2}, {}, {}, {}, {}, {}};
    for (int k = 0; k < 8; ++k) {
        // The first three sets are rotation, translation and scale; the other five, with nothing
        // to list, take no words.
        const bool nodeSet = k < 3;
        EXPECT_EQ(s.sets[k].words, nodeSet ? 1 : 0) << k;
        EXPECT_EQ(s.sets[k].members, expectedMembers[k]) << k;
    }
    ASSERT_EQ(kam.triggers.size(), 1u);
    EXPECT_EQ(kam.triggers[0].state, 0x80000002u);
    EXPECT_EQ(kam.triggers[0].position, 0.5f);
    EXPECT_EQ(kam.groundTranslations, (std::vector<kshinfo::Point>{{1.0f, 2.0f, 3.0f}}))
        << "host axes, not scaled";
    EXPECT_EQ(kam.groundRotations, (std::vector<kshinfo::Quat16>{{0, 0, 0, 32767}}));

    // The shape's sequence phase samples the same keys.
    KSH::Shape shape = build();
    ASSERT_EQ(shape.groundTranslations.size(), 1u);
    // The same setting ends in shape axes here, with y and z exchanged, while the file keeps host
    // order; neither is doubled by ScaleFactor.
    EXPECT_EQ(shape.groundTranslations[0], (KSH::Point{1.0f, 3.0f, 2.0f}));
    ASSERT_EQ(kam.rotations.size(), 12u);
    ASSERT_EQ(shape.nodeRotations.size(), 12u);
    for (std::size_t k = 0; k < 12; ++k)
        EXPECT_EQ(kam.rotations[k], stored(shape.nodeRotations[k])) << k;
    ASSERT_EQ(kam.translations.size(), 6u);
    ASSERT_EQ(kam.uniformScales.size(), 6u);
    EXPECT_TRUE(kam.alignedScales.empty());
    for (std::size_t k = 0; k < 6; ++k) {
        const KSH::Point& t = shape.nodeTranslations[k];
        EXPECT_EQ(kam.translations[k], (kshinfo::Point{t.x, t.y, t.z})) << k;
        EXPECT_EQ(kam.uniformScales[k], shape.nodeUniformScales[k]) << k;
    }
    // Relative to frame 0: A has moved 3 units along x per second, times 2.
    EXPECT_NEAR(kam.translations[0].x, 2.0f * 3.0f * 4.0f / 30.0f, 1e-5f);
    EXPECT_NEAR(kam.translations[0].y, 0.0f, 1e-6f);
    EXPECT_NEAR(kam.uniformScales[0], 0.0f, 1e-6f) << "a blend scale is relative too";
}

TEST_F(SequenceFileExportTest, ASequenceNoNodeAnimatesStillListsEveryNodeAndItsKeyCount) {
    addNodeItem("A");
    addNodeItem("B");
    SequenceInfo& seq = addSequence("idle", 0, 5);
    seq.KAMFileName = (folder / "idle.kam").string();

    std::string problem;
    ASSERT_TRUE(exportKam(0, problem));
    EXPECT_TRUE(monitorShows("0 nodes are animated in this sequence"));
    const auto read = readKam(seq.KAMFileName);
    ASSERT_TRUE(read.file) << read.error;
    const kshinfo::SequenceFileInfo& kam = *read.file;
    EXPECT_EQ(kam.nodeNames, (std::vector<std::string>{"A", "B"}));
    ASSERT_EQ(kam.sequences.size(), 1u);
    EXPECT_EQ(kam.sequences[0].flags, 0u);
    EXPECT_EQ(kam.sequences[0].keyframeCount, 5);
    for (int k : {0, 1}) { // a word of no member each
        // Rotation and translation keep a word for the two nodes even with no member, while the
        // scale set below has none.
        EXPECT_EQ(kam.sequences[0].sets[k].words, 1) << k;
        EXPECT_TRUE(kam.sequences[0].sets[k].members.empty()) << k;
    }
    EXPECT_EQ(kam.sequences[0].sets[2].words, 0);
    EXPECT_TRUE(kam.rotations.empty());
    EXPECT_TRUE(kam.translations.empty());
    EXPECT_TRUE(kam.groundTranslations.empty());
    EXPECT_TRUE(kam.triggers.empty());
}

// Whatever keeps the file from being written whole is reported as the
// failure it is, with the sequence and the reason.
TEST_F(SequenceFileExportTest, AFileNotWrittenWholeIsReportedAsNotSaved) {
    // The index picks the sequence, so the order of the additions below must match: 0 is walk, 1
    // has equal start and end frames, 2 has no FPS and 3 does not exist. The first three cases
    // fail through the path instead; /dev/full opens but refuses each write for want of space.
    struct Case {
        const char* what;
        std::string file;
        int index;
        const char* reason;
    } cases[] = {
        {"cannot be opened", (folder / "missing" / "walk.kam").string(), 0,
         "The sequence walk was not saved: cannot open"},
        {"refused", std::string(1100, 'w') + ".kam", 0,
         "The sequence walk was not saved: file name of 1104 bytes"},
        {"write fails", "/dev/full", 0, "The sequence walk was not saved: writing /dev/full failed"},
        {"no frame", (folder / "walk.kam").string(), 1,
         "The sequence still doesn't have at least one frame."},
        {"no FPS", (folder / "walk.kam").string(), 2, "The sequence slow has less than 1 FPS."},
        {"no such sequence", (folder / "walk.kam").string(), 3, "there is no sequence 3"},
    };
    addNode(addSequence("walk", 0, 4), addNodeItem("A"), kNodeRotation);
    addSequence("still", 4, 4);
    addSequence("slow", 0, 4, 0);
    for (const Case& c : cases) {
        for (const auto& seq : data.SequenceList)
            seq->KAMFileName = c.file;
        std::string problem;
        EXPECT_FALSE(exportKam(c.index, problem)) << c.what;
        EXPECT_EQ(problem.rfind(c.reason, 0), 0u) << c.what << ": " << problem;
        const std::vector<std::string> lines = monitorLines();
        // Guards the index below, where size() - 2 on a shorter list would wrap round.
        ASSERT_GE(lines.size(), 2u) << c.what;
        EXPECT_EQ(lines[lines.size() - 2], "ERROR SAVING KAM FILE!") << c.what;
        EXPECT_EQ(lines.back(), problem) << c.what;
        EXPECT_FALSE(monitorShows("KAM file saved.")) << c.what;
        // The node list's user count has to return to 0 on the failing ways out too.
        EXPECT_EQ(data.NodeListUsers, 0) << c.what;
    }
    EXPECT_FALSE(fs::exists(folder / "missing"));
    // The path walk.kam could be written, so a refused sequence must be caught before the file is
    // made or leave none behind.
    EXPECT_FALSE(fs::exists(folder / "walk.kam"));
}

} // namespace
