// The node and detail phases: the shape's hierarchy from the node list, and
// one detail per level with the packed billboard word.
#include "build/phases.h"
#include "build_fixture.h"

#include <cmath>

namespace {

class NodePhaseTest : public BuildTest {};

TEST_F(NodePhaseTest, NodesCarryRestTransformsInShapeAxesAndUnits) {
    data.ExportMeshesAsNodes = 0; // "Root" first
    // A factor other than 1 makes a missing or doubled scaling show up in the translations checked
    // below.
    data.ScaleFactor = 2.0f;
    LWItemID moved = scene.addObject("Moved");
    scene.setPosition(moved, 1, 2, 3);
    LWItemID turned = scene.addObject("Turned");
    scene.setRotation(turned, M_PI / 2, 0, 0);
    scene.setParent(turned, moved);
    exportAs(moved, kExportNodeOnly);
    exportAs(turned, kExportNodeOnly);

    KSH::Shape shape = build();
    // The three arrays run in parallel, one entry per node. The sizes are asserted rather than
    // expected because the indexing that follows would run past the end of a shorter array.
    ASSERT_EQ(shape.nodes.size(), 3u);
    ASSERT_EQ(shape.restTranslations.size(), 3u);
    ASSERT_EQ(shape.restRotations.size(), 3u);
    EXPECT_EQ(shape.names[shape.nodes[0].nameIndex], "Root");
    EXPECT_EQ(shape.names[shape.nodes[1].nameIndex], "Moved");
    EXPECT_EQ(shape.names[shape.nodes[2].nameIndex], "Turned");
    EXPECT_EQ(shape.nodes[0].parentIndex, -1);
    EXPECT_EQ(shape.nodes[1].parentIndex, -1); // a top-level item hangs in the world, not from Root
    // Index 1 is "Moved": the host's parent link arrives as a position in the node list, where the
    // parent precedes its child.
    EXPECT_EQ(shape.nodes[2].parentIndex, 1);
    EXPECT_TRUE(near(shape.restTranslations[0], {0, 0, 0}));
    EXPECT_EQ(shape.restRotations[0], KSH::kIdentityQuaternion);
    // Host (1, 2, 3) swaps y and z to become (1, 3, 2), and the factor of 2 then gives (2, 6, 4).
    EXPECT_TRUE(near(shape.restTranslations[1], {2, 6, 4}));

    const KSH::Quaternion& q = shape.restRotations[2];
    // A turn of 90 degrees has a half angle of 45 degrees, whose sine and cosine are equal, so z
    // and w share this value. The host's heading axis, y, is the shape's z.
    const float s45 = static_cast<float>(std::sin(M_PI / 4));
    EXPECT_NEAR(q.x, 0.0f, 1e-6f);
    EXPECT_NEAR(q.y, 0.0f, 1e-6f);
    EXPECT_NEAR(q.z, s45, 1e-6f);
    EXPECT_NEAR(q.w, s45, 1e-6f);
    // The links stay at -1 even for "Moved", which has a child, so after a build the hierarchy can
    // be read from parentIndex alone.
    for (const KSH::Node& node : shape.nodes) {
        EXPECT_EQ(node.firstObject, -1);
        EXPECT_EQ(node.firstChild, -1);
        EXPECT_EQ(node.nextSibling, -1);
    }
}

TEST_F(NodePhaseTest, NamesDifferingOnlyInCaseShareOneEntry) {
    exportAs(scene.addObject("Mast"), kExportNodeOnly);
    exportAs(scene.addObject("MAST"), kExportNodeOnly);
    KSH::Shape shape = build();
    ASSERT_EQ(shape.nodes.size(), 2u);
    EXPECT_EQ(shape.nodes[0].nameIndex, shape.nodes[1].nameIndex);
    // The spelling met first is the one stored; the second node only reuses its index.
    EXPECT_EQ(shape.names[shape.nodes[0].nameIndex], "Mast");
}

TEST_F(NodePhaseTest, TheBuildReleasesTheNodeListItAcquired) {
    exportAs(scene.addObject("Mast"), kExportNodeOnly);
    acquireNodeList(data); // held by a panel page meanwhile
    build();
    // The build adds its own user and removes it again, so the count returns to 1 and the list
    // survives for the remaining holder.
    EXPECT_EQ(data.NodeListUsers, 1);
    EXPECT_EQ(data.NodeList.size(), 1u);
    releaseNodeList(data);
    build();
    // With no other holder the build's own release is the last one, which empties the list and
    // resets the root index.
    EXPECT_EQ(data.NodeListUsers, 0);
    EXPECT_TRUE(data.NodeList.empty());
    EXPECT_EQ(data.RootNodeIndex, -1);
}

TEST(BillboardWord, PacksEachSettingIntoItsBits) {
    struct Case {
        const char* what;
        int equator, polar;
        float angle;
        int level, texture, poles;
        std::uint32_t word;
    };
    // The equator steps fill bits 0-6, the polar steps 7-12, the angle 13-18, the level 19-22 and
    // the texture size 23-30, with the poles flag at bit 31. An angle of 0.999 times 64 is 63.9,
    // cut to 63. Oversized values keep their low bits: 200 & 127 = 72, 70 & 63 = 6, 17 & 15 = 1.
    const Case cases[] = {
        {"defaults", 10, 2, 0.0f, 0, 64, 1, 0x80000000u | (64u << 23) | (2u << 7) | 10u},
        {"texture 256 adds nothing", 10, 2, 0.0f, 0, 256, 1, 0x80000000u | (2u << 7) | 10u},
        {"texture 512 adds nothing", 10, 2, 0.0f, 0, 512, 0, (2u << 7) | 10u},
        {"texture 128", 10, 2, 0.0f, 0, 128, 0, (128u << 23) | (2u << 7) | 10u},
        {"angle 0.5 is 32", 0, 0, 0.5f, 0, 4, 0, (32u << 13) | (4u << 23)},
        {"angle truncates", 0, 0, 0.999f, 0, 4, 0, (63u << 13) | (4u << 23)},
        {"detail level", 0, 0, 0.0f, 7, 4, 0, (7u << 19) | (4u << 23)},
        {"fields are masked", 200, 70, 0.0f, 17, 4, 0, 72u | (6u << 7) | (1u << 19) | (4u << 23)},
    };
    for (const Case& c : cases) {
        // Fresh data for each case keeps settings from carrying over, and using index 3 shows that
        // the level argument selects the array element.
        CLWData data;
        data.BillboardEquatorSteps[3] = c.equator;
        data.BillboardPolarSteps[3] = c.polar;
        data.BillboardPolarAngle[3] = c.angle;
        data.BillboardDetailLevel[3] = c.level;
        data.BillboardTextureSize[3] = c.texture;
        data.BillboardIncludePoles[3] = c.poles;
        EXPECT_EQ(billboardWord(data, 3), c.word) << c.what;
    }
}

class DetailPhaseTest : public BuildTest {};

TEST_F(DetailPhaseTest, OneDetailPerLevelWithTheShapesTriangleTotal) {
    LWItemID body = addTriangle("Body");
    exportAs(body, kExportMeshOrNode);
    // This is the highest level index, not a count, so 2 gives three details.
    data.TotalLevelsOfDetail = 2;
    setDetailPixelSize(data, 0, 100);
    setDetailPixelSize(data, 1, 50);
    setDetailPixelSize(data, 2, 10);
    data.DetailIsBillboard[1] = 1;

    KSH::Shape shape = build();
    ASSERT_EQ(shape.details.size(), 3u);
    const float sizes[] = {100.0f, 50.0f, 10.0f};
    // Each detail reports the triangles of the whole shape: one from level 0, none from level 1
    // and one from level 2.
    for (int d = 0; d < 3; ++d) {
        const KSH::Detail& detail = shape.details[d];
        EXPECT_EQ(shape.names[detail.nameIndex], "Detail-" + std::to_string(d + 1));
        EXPECT_EQ(detail.size, sizes[d]);
        EXPECT_EQ(detail.reserved1, -1.0f);
        EXPECT_EQ(detail.reserved2, -1.0f);
        // Levels 0 and 2 use the object's own geometry, the billboard level a null mesh.
        EXPECT_EQ(detail.polygonCount, 2);
    }
    EXPECT_EQ(shape.details[0].subShapeIndex, 0);
    EXPECT_EQ(shape.details[0].objectDetailIndex, 0);
    EXPECT_EQ(shape.details[1].subShapeIndex, -1);
    // On a billboard detail this signed field holds the packed word instead of a mesh index. The
    // cast lets it compare equal when the poles flag sets the top bit.
    EXPECT_EQ(static_cast<std::uint32_t>(shape.details[1].objectDetailIndex), billboardWord(data, 1));
    EXPECT_EQ(shape.details[2].subShapeIndex, 0);
    // The billboard level still occupies a mesh slot, so level 2 keeps index 2 instead of moving
    // up to 1.
    EXPECT_EQ(shape.details[2].objectDetailIndex, 2);
    EXPECT_EQ(shape.meshes[1].type, KSH::Mesh::NullType);
}

TEST_F(DetailPhaseTest, ASingleLevelHonoursTheBillboardFlagOnlyInTheDetail) {
    exportAs(addTriangle("Body"), kExportMeshOrNode);
    data.DetailIsBillboard[0] = 1;
    KSH::Shape shape = build();
    ASSERT_EQ(shape.details.size(), 1u);
    EXPECT_EQ(shape.names[shape.details[0].nameIndex], "Detail-1");
    EXPECT_EQ(shape.details[0].subShapeIndex, -1);
    ASSERT_EQ(shape.meshes.size(), 1u);
    // Unlike a billboard level among several, the only level keeps its real mesh although its
    // detail is marked as a billboard.
    EXPECT_EQ(shape.meshes[0].type, KSH::Mesh::StandardType);
    EXPECT_EQ(data.CurrentDetailLevel, -1);

    data.DetailIsBillboard[0] = 0;
    // Building again from the same data shows that the cleared flag takes effect and nothing of
    // the first build lingers.
    shape = build();
    EXPECT_EQ(shape.details[0].subShapeIndex, 0);
    EXPECT_EQ(shape.details[0].objectDetailIndex, 0);
}

// The level count comes from the scene file unchecked.
TEST_F(DetailPhaseTest, ALevelCountBeyondTheSettingsArraysIsCut) {
    exportAs(addTriangle("Body"), kExportMeshOrNode);
    data.TotalLevelsOfDetail = 500;
    KSH::Shape shape = build();
    EXPECT_EQ(shape.details.size(), static_cast<std::size_t>(kMaxDetailLevels));
    ASSERT_EQ(shape.objects.size(), 1u);
    // The object's meshes obey the same limit as the details, so each detail index has a mesh.
    EXPECT_EQ(shape.objects[0].meshCount, kMaxDetailLevels);

    // A negative value acts like 0 and still yields one level.
    data.TotalLevelsOfDetail = -3;
    shape = build();
    EXPECT_EQ(shape.details.size(), 1u);
}

} // namespace
