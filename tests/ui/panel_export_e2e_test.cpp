// The whole road through the exporter's panel: a scene made on the headless
// host, every choice made through the panel as the user makes it (export
// types, two detail levels with a lower-detail object, a sequence with its
// nodes, objects and a trigger, the file name), "Export KSH File", and the
// file read back by the independent reader.
#include "panel_user_fixture.h"

#include "shape_file_reader.h"
#include "support/process_folder.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace headless::act;

constexpr int kKeyframes = 4; // frames 0 to 3 of the sequence 0 to 4
constexpr std::uint32_t kTriggerOnBit = 0x80000000u;
constexpr std::uint32_t kSequenceHasTriggers = 0x20u;

class PanelExportE2ETest : public PanelUserTest {
protected:
    PanelExportE2ETest() {
        folder = test_support::freshProcessFolder("panel_export_e2e_");
        target = (folder / "walker.ksh").string();

        // The body: one quad, which the export cuts into two triangles.
        body = scene.addObject("Body", "objects/body.lwo");
        scene.addSurface("Skin", "objects/body.lwo");
        LWPntID a = scene.addPoint(body, -1, 0, 0);
        LWPntID b = scene.addPoint(body, 1, 0, 0);
        LWPntID c = scene.addPoint(body, 1, 2, 0);
        LWPntID d = scene.addPoint(body, -1, 2, 0);
        scene.addPolygon(body, {a, b, c, d}, "Skin");

        // Its lower-detail stand-in: one triangle, hung below the body and
        // not exported itself.
        low = scene.addObject("Low", "objects/body_low.lwo");
        scene.addSurface("Skin", "objects/body_low.lwo");
        LWPntID e = scene.addPoint(low, -1, 0, 0);
        LWPntID f = scene.addPoint(low, 1, 0, 0);
        LWPntID g = scene.addPoint(low, 0, 2, 0);
        scene.addPolygon(low, {e, f, g}, "Skin");
        scene.setParent(low, body);

        // A bone of the body and a null beside it.
        thigh = scene.addBone(body, "Thigh");
        scene.setRest(thigh, {0, 0.5, 0}, {0, 0, 0});
        pivot = scene.addObject("Pivot");

        // Motion over the sequence's frames.
        scene.keyRotation(body, scene.timeOf(0), 0, 0, 0);
        scene.keyRotation(body, scene.timeOf(4), 0.8, 0, 0);
        scene.keyRotation(thigh, scene.timeOf(0), 0, 0, 0);
        scene.keyRotation(thigh, scene.timeOf(4), 0, 0.6, 0);
        scene.keyPosition(pivot, scene.timeOf(0), 0, 0, 0);
        scene.keyPosition(pivot, scene.timeOf(4), 1, 0, 0);
    }
    ~PanelExportE2ETest() override { fs::remove_all(folder); }

    static std::vector<std::uint8_t> slurp(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    fs::path folder;
    std::string target;
    LWItemID body = 0, low = 0, thigh = 0, pivot = 0;
};

TEST_F(PanelExportE2ETest, ChoicesMadeOnThePanelReachTheExportedFile) {
    run({// Global: the file, and two levels of detail with their pixel sizes.
         set("Save As:", target), choose("Total Levels of Detail:", "2"), select("Global LOD List", 0),
         set("LOD Pixel Size:", 64), select("Global LOD List", 1), set("LOD Pixel Size:", 16),
         // Objects: what each object is, and the body's second level drawn by "Low".
         tab("Objects"), select("Mesh List", 1), choose("Export As:", "Do not export"),
         select("Mesh List", 2), choose("Export As:", "Node Only"), select("Mesh List", 0),
         choose("Export As:", "Mesh or Node"), select("LOD List", 1), choose("Obj:", "Low"),
         // Animation: one sequence, every node's rotation, the null's position,
         // the body's visibility and one trigger.
         tab("Animation"), set("Export animation sequences", 1), click("New Seq"), set("Seq Name:", "walk"),
         set("Start Frame:", 0), set("End Frame:", 4), tab("Nodes", 1), click("Add All Nodes"),
         set("Rotation Channel", 1), ok(), select("Animation Node List", 2), set("Export node position", 1),
         tab("Objects", 1), click("Add All Objects"), tab("Triggers"), click("Add Trigger"),
         choose("Trigger Num:", "3"), set("Frame:", 2), click("Export KSH File"), click("Close")});

    // The user could do every action, and the export answered with no message.
    std::string refusals;
    for (const std::string& e : host.panels().errors())
        refusals += "\n  " + e;
    EXPECT_TRUE(host.panels().errors().empty()) << refusals;
    for (const headless::Message& m : host.messages())
        ADD_FAILURE() << "message: " << m.line1 << " / " << m.line2;
    ASSERT_FALSE(host.monitors().empty());
    EXPECT_EQ(host.monitors().back().title, "KSH file export");
    EXPECT_TRUE(host.monitors().back().done);

    // The last sub-page as the user left it.
    EXPECT_EQ(rows("Trigger List"), (headless::Table{{"3", "2", "On", "No"}}));

    ASSERT_TRUE(fs::exists(target));
    const std::vector<std::uint8_t> bytes = slurp(target);
    const kshinfo::ReadResult<kshinfo::ShapeFileInfo> read = kshinfo::readShapeFile(bytes);
    ASSERT_TRUE(read.file) << read.error;
    EXPECT_EQ(read.error, "");
    const kshinfo::ShapeFileInfo& ksh = *read.file;
    auto name = [&](std::int32_t index) {
        return index >= 0 && static_cast<std::size_t>(index) < ksh.names.size()
                   ? ksh.names[static_cast<std::size_t>(index)]
                   : std::string("<bad name ") + std::to_string(index) + ">";
    };
    EXPECT_EQ(ksh.header.version, kshinfo::kFormatVersion);

    // The nodes: the body's, its bone and the null; "Low" is not one.
    std::vector<std::string> nodeNames;
    for (const kshinfo::Node& node : ksh.nodes)
        nodeNames.push_back(name(node.nameIndex));
    EXPECT_EQ(nodeNames, (std::vector<std::string>{"Body-node", "Thigh", "Pivot"}));

    // One object, the body, with a mesh per level: its own quad, then the
    // triangle of "Low".
    ASSERT_EQ(ksh.objects.size(), 1u);
    const kshinfo::Object& object = ksh.objects[0];
    EXPECT_EQ(name(object.nameIndex), "Body");
    EXPECT_EQ(object.nodeIndex, 0);
    ASSERT_EQ(object.meshCount, 2);
    ASSERT_GE(object.firstMesh, 0);
    ASSERT_LE(static_cast<std::size_t>(object.firstMesh + object.meshCount), ksh.meshes.size());
    const kshinfo::Mesh& high = ksh.meshes[static_cast<std::size_t>(object.firstMesh)];
    const kshinfo::Mesh& lower = ksh.meshes[static_cast<std::size_t>(object.firstMesh) + 1];
    EXPECT_EQ(high.type, kshinfo::kMeshStandard);
    EXPECT_EQ(high.triangleCount, 2);
    EXPECT_EQ(high.vertexCount, 4);
    EXPECT_EQ(lower.type, kshinfo::kMeshStandard);
    EXPECT_EQ(lower.triangleCount, 1);
    EXPECT_EQ(lower.vertexCount, 3);

    // Two visible details, largest first, each drawing the one subshape.
    ASSERT_EQ(ksh.details.size(), 2u);
    EXPECT_EQ(ksh.counts.details, 2);
    const float sizes[] = {64.0f, 16.0f};
    for (std::size_t d = 0; d < ksh.details.size(); ++d) {
        SCOPED_TRACE(d);
        const kshinfo::Detail& detail = ksh.details[d];
        EXPECT_EQ(name(detail.nameIndex), "Detail-" + std::to_string(d + 1));
        EXPECT_EQ(detail.subShapeIndex, 0);
        EXPECT_EQ(detail.objectDetailIndex, static_cast<std::int32_t>(d));
        EXPECT_FLOAT_EQ(detail.size, sizes[d]);
    }

    // The sequence, with its members, keys and trigger.
    ASSERT_EQ(ksh.sequences.size(), 1u);
    const kshinfo::Sequence& walk = ksh.sequences[0];
    EXPECT_EQ(walk.name, "walk");
    EXPECT_EQ(walk.keyframeCount, kKeyframes);
    EXPECT_NE(walk.flags & kSequenceHasTriggers, 0u);
    EXPECT_EQ(walk.sets[kshinfo::RotationNodes].members, (std::vector<std::int32_t>{0, 1, 2}));
    EXPECT_EQ(walk.sets[kshinfo::TranslationNodes].members, std::vector<std::int32_t>{2});
    EXPECT_TRUE(walk.sets[kshinfo::ScaleNodes].members.empty());
    EXPECT_EQ(walk.sets[kshinfo::VisibilityObjects].members, std::vector<std::int32_t>{0});
    EXPECT_EQ(walk.keys.rotations, 3 * kKeyframes);
    EXPECT_EQ(walk.keys.translations, 1 * kKeyframes);
    EXPECT_EQ(walk.keys.scales, 0);
    EXPECT_EQ(walk.keys.objectStates, 1 * kKeyframes);
    EXPECT_EQ(ksh.counts.nodeRotations, 3 * kKeyframes);
    EXPECT_EQ(ksh.counts.nodeTranslations, 1 * kKeyframes);
    EXPECT_EQ(ksh.nodeRotations.size(), static_cast<std::size_t>(3 * kKeyframes));
    EXPECT_EQ(ksh.nodeTranslations.size(), static_cast<std::size_t>(kKeyframes));
    // One state per object at rest, then the sequence's.
    EXPECT_EQ(ksh.counts.objectStates, 1 + kKeyframes);

    // The null's keys follow its motion: x is a quarter per frame.
    ASSERT_GE(walk.firstTranslationKey, 0);
    for (int j = 0; j < kKeyframes; ++j) {
        const std::size_t key = static_cast<std::size_t>(walk.firstTranslationKey + j);
        ASSERT_LT(key, ksh.nodeTranslations.size());
        EXPECT_NEAR(ksh.nodeTranslations[key].x, 0.25 * j, 1e-5) << j;
    }

    ASSERT_EQ(walk.triggerCount, 1);
    ASSERT_EQ(ksh.triggers.size(), 1u);
    const kshinfo::Trigger& trigger = ksh.triggers[static_cast<std::size_t>(walk.firstTrigger)];
    EXPECT_EQ(trigger.state, kTriggerOnBit | 3u);
    EXPECT_FLOAT_EQ(trigger.position, 2.0f / kKeyframes);
}

} // namespace
