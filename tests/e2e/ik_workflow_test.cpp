// The artist's road through an IK rig on the headless host, in process:
// "Setup for IK", "Export KSH File", then "Export KAM File" for the
// sequence, with the files read back by the independent reader.
#include "build/export_command.h"
#include "build/sequence_file_export.h"
#include "build/shape_builder.h"
#include "headless/host.h"
#include "host/progress.h"
#include "host/services.h"
#include "plugins/ik_setup.h"
#include "sequence_file_reader.h"
#include "settings/object_list.h"
#include "settings/preferences.h"
#include "settings/sequence_info.h"
#include "shape/math.h"
#include "shape_file_reader.h"
#include "support/ik_channel_creator_server.h"
#include "support/module_session.h"
#include "support/process_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Reads the whole file in binary mode, so no byte is translated on the way. A file that cannot be
// opened gives an empty vector instead of an error, which leaves the complaint to the reader that
// gets the bytes.
std::vector<std::uint8_t> bytesOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(IKWorkflow, SetupThenExportRecordsTheSolvedRotationsInBothFiles) {
    const fs::path folder = test_support::freshProcessFolder("ik_workflow_");
    {
        // The host, the scene reference and the module session live only in this block. They are
        // destroyed, session before host, before the files are read back, so the checks at the end
        // rest on what is on disk alone.
        headless::Host host;
        headless::Scene& scene = host.scene();
        const kestrel_test::ModuleSession module;
        ASSERT_EQ(module.acquired(), AFUNC_OK);
        registerIKChannelCreatorServer(host);

        const LWItemID rig = scene.addObject("Rig");
        const LWItemID arm = scene.addBone(rig, "Arm");
        // Only the first rotation channel is driven by IK; the other two stay on keyframes.
        scene.setControllers(arm, LWIP_ROTATION, LWMC_IK, LWMC_KEYFRAMES, LWMC_KEYFRAMES);
        scene.timing.previewStart = 0;
        scene.timing.previewEnd = 8;
        // Each frame gets its own heading, from 0.0 at frame 0 to 0.8 at frame 8, so a key sampled
        // at the wrong frame cannot match the expected rotation.
        for (LWFrame f = 0; f <= 8; ++f)
            scene.setSolvedRotation(arm, f, {0.1 * f, 0.0, 0.0});

        CLWData data;
        refreshObjects(data);
        objectRecord(data, rig)->ExportType = kExportMeshOrNode;
        data.KSHFileName = (folder / "rig.ksh").string();
        data.ExportSequences = 1;
        SequenceInfo& seq = *sequenceAt(data.SequenceList, newSequence(data.SequenceList));
        seq.Name = "reach";
        setStartFrame(seq, 2);
        // The end frame gets no key of its own: 2 to 6 gives 6 - 2 = 4 keys, at frames 2, 3, 4 and
        // 5. Both files must report that count.
        setEndFrame(seq, 6);
        addNode(seq, arm, kNodeRotation);
        seq.KAMFileName = (folder / "reach.kam").string();

        // Setup has to come before the exports, and must leave exactly one server on the arm.
        runIKSetup();
        ASSERT_EQ(scene.item(arm).servers.size(), 1u);
        ASSERT_EQ(exportShapeFile(data), ExportResult::Written);
        openProgress("Exporting KAM File", 10, 5, "Starting...");
        std::string problem;
        ASSERT_TRUE(exportSequenceFile(data, 0, problem)) << problem;
        closeProgress();

        // The keys hold the headings IK solved at frames 2 to 5.
        openProgress("test", 10, 100, "Starting...");
        // The files are checked only for counts and names below, so the rotation values are
        // compared on a shape built in memory from the same settings.
        CLWShapeBuilder builder(data, modulePreferences());
        ASSERT_TRUE(builder.build());
        closeProgress();
        const std::vector<KSH::Quaternion>& keys = builder.shape().nodeRotations;
        ASSERT_EQ(keys.size(), 4u);
        for (int j = 0; j < 4; ++j) {
            // The heading goes in as the third Euler angle. For j = 1 the key is frame 3, so the
            // angle is 0.1 * 3 = 0.3. Components are compared one by one, so a negated quaternion
            // would fail although it stands for the same rotation.
            const KSH::Quaternion expected = KSH::fromEuler(0.0f, 0.0f, 0.1f * (2 + j));
            EXPECT_NEAR(keys[j].x, expected.x, 1e-5f) << j;
            EXPECT_NEAR(keys[j].y, expected.y, 1e-5f) << j;
            EXPECT_NEAR(keys[j].z, expected.z, 1e-5f) << j;
            EXPECT_NEAR(keys[j].w, expected.w, 1e-5f) << j;
        }
    }

    const auto shape = kshinfo::readShapeFile(bytesOf(folder / "rig.ksh"));
    ASSERT_TRUE(shape.file) << shape.error;
    EXPECT_EQ(shape.file->counts.nodeRotations, 4);
    const auto kam = kshinfo::readSequenceFile(bytesOf(folder / "reach.kam"));
    ASSERT_TRUE(kam.file) << kam.error;
    EXPECT_EQ(kam.file->nodeRotations, 4);
    ASSERT_EQ(kam.file->sequences.size(), 1u);
    EXPECT_EQ(kam.file->sequences[0].name, "reach");
    fs::remove_all(folder);
}

} // namespace
