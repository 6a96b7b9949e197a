// The object phase: one object, one mesh per detail level and one object
// state per exported mesh object, each mesh placed for its node.
#include "build_fixture.h"

#include "shape/math.h"

#include <cmath>

namespace {

// Builds small headless scenes and checks how exported mesh objects become objects, detail-level
// meshes and object states of a shape. A test fills the scene, changes the record that exportAs
// returns and the shared data, then calls build() and compares the shape and the monitor lines;
// settings have to be in place before that call. The later tests follow geometry from host axes
// into shape axes, where y and z change places, and into the space of the node that carries the
// mesh.
class ObjectPhaseTest : public BuildTest {};

// TotalLevelsOfDetail is the highest level index, so 3 gives four meshes. Level 0 is the object's
// own triangle and level 1 the replacement's two polygons; levels 2 and 3 name no object and
// become null meshes that still take their place in the block.
TEST_F(ObjectPhaseTest, DetailLevelsTakeOwnReplacementOrNullMeshes) {
    LWItemID body = addTriangle("Body");
    LWItemID low = scene.addObject("Low", "Low.lwo");
    LWPntID a = scene.addPoint(low, 0, 0, 0);
    LWPntID b = scene.addPoint(low, 1, 0, 0);
    LWPntID c = scene.addPoint(low, 0, 1, 0);
    LWPntID d = scene.addPoint(low, 1, 1, 0);
    scene.addPolygon(low, {a, b, c}, "Default");
    // Shares the points b and c and the surface with the first triangle, so the mesh ends with
    // four vertices instead of six.
    scene.addPolygon(low, {b, d, c}, "Default");
    ObjectInfo& info = exportAs(body, kExportMeshOrNode);
    exportAs(low, kDoNotExport);
    data.TotalLevelsOfDetail = 3; // four levels
    info.DetailObject[1] = low;
    info.DetailObject[2] = 0;
    info.DetailRotation[2] = 2; // null meshes carry the flags too
    data.DetailIsBillboard[3] = 1;

    KSH::Shape shape = build();
    ASSERT_EQ(shape.objects.size(), 1u);
    EXPECT_EQ(shape.objects[0].meshCount, 4);
    EXPECT_EQ(shape.objects[0].firstMesh, 0);
    EXPECT_EQ(shape.names[shape.objects[0].nameIndex], "Body");
    ASSERT_EQ(shape.meshes.size(), 4u);
    EXPECT_EQ(shape.meshes[0].primitives.size(), 1u);
    EXPECT_EQ(shape.meshes[1].primitives.size(), 2u);
    EXPECT_EQ(shape.meshes[1].vertices.size(), 4u);
    EXPECT_EQ(shape.meshes[2].type, KSH::Mesh::NullType);
    EXPECT_EQ(shape.meshes[2].flags, KSH::Mesh::BillboardFlag);
    EXPECT_EQ(shape.meshes[3].type, KSH::Mesh::NullType);
    EXPECT_EQ(data.CurrentDetailLevel, 3);
}

// A detail type of 0 falls back on the global type; any other value in the table overrides it and
// counts one higher, so detail 1 means global 0. With global 2 and detail 2 the mesh gets the
// flags of global 1, 0x80000000. Encoded normals add 0x10000000 to what the rotation gives:
// 0xA0000000 becomes 0xB0000000.
TEST_F(ObjectPhaseTest, MeshFlagsFollowTheRotationTypeAndNormalsOption) {
    struct Case {
        std::int32_t global, detail, encoded;
        std::uint32_t flags;
    };
    const Case cases[] = {
        {0, 0, 0, 0u},          {1, 0, 0, 0x80000000u}, {2, 0, 0, 0xA0000000u}, {0, 3, 0, 0xA0000000u},
        {2, 2, 0, 0x80000000u}, {1, 1, 0, 0u},          {0, 0, 1, 0x10000000u}, {2, 0, 1, 0xB0000000u},
    };
    ObjectInfo& info = exportAs(addTriangle("Body"), kExportMeshOrNode);
    for (const Case& c : cases) {
        info.GlobalRotation = c.global;
        info.DetailRotation[0] = c.detail;
        info.EncodedNormals = c.encoded;
        KSH::Shape shape = build();
        ASSERT_EQ(shape.meshes.size(), 1u);
        EXPECT_EQ(shape.meshes[0].flags, c.flags)
            << "global " << c.global << ", detail " << c.detail << ", encoded " << c.encoded;
    }
}

// Three of the four items fail for one reason each: Hidden has a polygon but is not exported, Null
// is exported but has no polygon, and NodeOnly asks for a node without its mesh.
TEST_F(ObjectPhaseTest, OnlyMeshObjectsWithPolygonsBecomeObjects) {
    LWItemID hidden = addTriangle("Hidden");
    LWItemID null = scene.addObject("Null");
    LWItemID nodeOnly = addTriangle("NodeOnly");
    LWItemID body = addTriangle("Body");
    exportAs(hidden, kDoNotExport);
    exportAs(null, kExportMeshOrNode);
    exportAs(nodeOnly, kExportNodeOnly);
    exportAs(body, kExportMeshOrNode);
    // Visibility is one minus the dissolve: 0.25 gives 0.75.
    scene.setDissolve(body, 0.25);

    KSH::Shape shape = build();
    ASSERT_EQ(shape.objects.size(), 1u);
    EXPECT_EQ(shape.names[shape.objects[0].nameIndex], "Body");
    EXPECT_EQ(shape.meshes.size(), 1u);
    ASSERT_EQ(shape.objectStates.size(), 1u);
    EXPECT_FLOAT_EQ(shape.objectStates[0].visibility, 0.75f);
    EXPECT_EQ(shape.objectStates[0].frameIndex, 0);
    EXPECT_EQ(shape.objectStates[0].materialFrameIndex, 0);
    // Every entry is announced, exported or not.
    EXPECT_TRUE(monitorShows("Working on object 0 (Hidden)"));
    EXPECT_TRUE(monitorShows("Working on object 1 (Null)"));
    EXPECT_TRUE(monitorShows("Working on object 2 (NodeOnly)"));
    EXPECT_TRUE(monitorShows("Working on object 3 (Body)"));
}

// Highest level 1 gives each object two meshes, so First holds meshes 0 and 1 and Second starts at
// 2. Levels without a replacement count too, which makes four meshes for two triangles. KSHName,
// once set, takes the place of the scene name.
TEST_F(ObjectPhaseTest, ObjectsFillConsecutiveMeshBlocksUnderTheirNames) {
    ObjectInfo& first = exportAs(addTriangle("First"), kExportMeshOrNode);
    exportAs(addTriangle("Second"), kExportMeshOrNode);
    first.KSHName = "renamed";
    data.TotalLevelsOfDetail = 1;
    KSH::Shape shape = build();
    ASSERT_EQ(shape.objects.size(), 2u);
    EXPECT_EQ(shape.names[shape.objects[0].nameIndex], "renamed");
    EXPECT_EQ(shape.names[shape.objects[1].nameIndex], "Second");
    EXPECT_EQ(shape.objects[0].firstMesh, 0);
    EXPECT_EQ(shape.objects[1].firstMesh, 2);
    EXPECT_EQ(shape.meshes.size(), 4u);
    EXPECT_EQ(shape.objects[1].nextSibling, -1);
    EXPECT_EQ(shape.objects[1].firstDecal, -1);
}

// The engine places an object by its node: one without a node is left out
// whole, and the monitor says so.
TEST_F(ObjectPhaseTest, AnObjectWithoutANodeIsLeftOut) {
    // Meshes carry the hierarchy, so there is no "Root"; a child of an object
    // that is not exported is no node.
    LWItemID hidden = scene.addObject("Hidden");
    LWItemID orphan = addTriangle("Orphan");
    scene.setParent(orphan, hidden);
    exportAs(hidden, kDoNotExport);
    exportAs(orphan, kExportMeshOrNode);
    exportAs(addTriangle("Kept"), kExportMeshOrNode);

    KSH::Shape shape = build();
    ASSERT_EQ(shape.objects.size(), 1u);
    EXPECT_EQ(shape.names[shape.objects[0].nameIndex], "Kept");
    // One mesh and one state show that Orphan leaves nothing behind; a stray entry would shift the
    // indices of objects built after it.
    EXPECT_EQ(shape.meshes.size(), 1u);
    EXPECT_EQ(shape.objectStates.size(), 1u);
    EXPECT_GE(shape.objects[0].nodeIndex, 0);
    EXPECT_TRUE(monitorShows("-- Object Orphan is not exported: it has no node"));
}

// A level whose geometry cannot be read, or holds no polygon, is an empty
// mesh of the object; its other levels and its node stay, and the monitor
// names the object and the level.
TEST_F(ObjectPhaseTest, ABadDetailLevelCostsOnlyThatLevel) {
    LWItemID body = addTriangle("Body");
    ObjectInfo& info = exportAs(body, kExportMeshOrNode);
    data.TotalLevelsOfDetail = 3;
    info.DetailObject[1] = scene.addLight("Lamp");   // no geometry to read
    info.DetailObject[2] = scene.addObject("Empty"); // nothing in it
    // The object may serve as its own replacement, so level 3 repeats the triangle of level 0 and
    // shows that building goes on after the two bad levels.
    info.DetailObject[3] = body;
    info.EncodedNormals = 1;

    KSH::Shape shape = build();
    ASSERT_EQ(shape.objects.size(), 1u);
    const KSH::Object& object = shape.objects[0];
    EXPECT_EQ(object.nodeIndex, nodeIndexOfName(shape, "Body-node"));
    ASSERT_EQ(object.meshCount, 4);
    ASSERT_EQ(shape.meshes.size(), 4u);
    for (int d : {0, 3}) {
        EXPECT_EQ(shape.meshes[d].type, KSH::Mesh::StandardType) << d;
        EXPECT_EQ(shape.meshes[d].vertices.size(), 3u) << d;
    }
    // A level that names an unusable object is a standard mesh with nothing in it, unlike a level
    // that names no object, which is a null mesh.
    for (int d : {1, 2}) {
        const KSH::Mesh& empty = shape.meshes[d];
        EXPECT_EQ(empty.type, KSH::Mesh::StandardType) << d;
        EXPECT_TRUE(empty.vertices.empty()) << d;
        EXPECT_TRUE(empty.primitives.empty()) << d;
        EXPECT_TRUE(empty.nodeIndices.empty()) << d;
        EXPECT_EQ(empty.flags, KSH::Mesh::EncodedNormalsFlag) << d;
        EXPECT_EQ(empty.bounds, KSH::Box{}) << d;
    }
    EXPECT_EQ(shape.objectStates.size(), 1u);
    ASSERT_FALSE(host.messages().empty());
    EXPECT_EQ(host.messages().back().line1, "Couldn't allocate object database for");
    EXPECT_EQ(host.messages().back().line2, "Lamp");
    // The monitor counts levels from 1, so 2 and 3 are the array indices 1 and 2, and the level 1
    // ruled out below is the sound index 0.
    for (int level : {2, 3})
        EXPECT_TRUE(monitorShows("-- Object Body, detail level " + std::to_string(level) +
                                 " is left out: its geometry is unreadable or has no polygon"))
            << level;
    EXPECT_FALSE(monitorShows(
        "-- Object Body, detail level 1 is left out: its geometry is unreadable or has no polygon"));
    // The details count what is there.
    ASSERT_EQ(shape.details.size(), 4u);
    EXPECT_EQ(shape.details[0].polygonCount, 2);
}

// Unbound points are placed in the world, then the standard mesh is moved
// into its node's space: what comes out is the object's own geometry.
TEST_F(ObjectPhaseTest, AStandardMeshIsExpressedInItsNodesSpace) {
    // The third point lies at 2 on the host's y axis, so it must come out at 2 on the shape's z
    // axis. The move and quarter turn set below have to cancel out of the mesh and reappear in the
    // shape's bounds.
    LWItemID body = addTriangle("Body", {0, 0, 0, 1, 0, 0, 0, 2, 0});
    scene.setPosition(body, 1, 2, 3);
    scene.setRotation(body, M_PI / 2, 0, 0);
    exportAs(body, kExportMeshOrNode);

    KSH::Shape shape = build();
    ASSERT_EQ(shape.objects.size(), 1u);
    ASSERT_EQ(shape.nodes.size(), 1u);
    EXPECT_EQ(shape.names[shape.nodes[0].nameIndex], "Body-node");
    EXPECT_EQ(shape.objects[0].nodeIndex, 0);
    const KSH::Mesh& mesh = shape.meshes[0];
    EXPECT_EQ(mesh.type, KSH::Mesh::StandardType);
    EXPECT_EQ(mesh.nodeIndices, std::vector<int32_t>{0});
    ASSERT_EQ(mesh.vertices.size(), 3u);
    EXPECT_TRUE(near(mesh.vertices[0], {0, 0, 0}));
    EXPECT_TRUE(near(mesh.vertices[1], {1, 0, 0}));
    EXPECT_TRUE(near(mesh.vertices[2], {0, 0, 2}));
    EXPECT_TRUE(monitorShows("-- This is a Standard Mesh"));
    // Placed back by the node, the mesh stands where the host shows the object.
    std::array<headless::Vec3, 4> frame = scene.worldFrame(body, 0.0);
    KSH::Box world = KSH::emptyBox();
    for (const headless::Point& p : scene.item(body).geometry.points) {
        double w[3];
        for (int axis = 0; axis < 3; ++axis)
            w[axis] = frame[3][axis] + p.base[0] * frame[0][axis] + p.base[1] * frame[1][axis] +
                      p.base[2] * frame[2][axis];
        // The exchange of y and z comes after the placing, because the frame and the points are
        // both in host axes.
        KSH::mergePoint(world,
                        {static_cast<float>(w[0]), static_cast<float>(w[2]), static_cast<float>(w[1])});
    }
    EXPECT_TRUE(near(shape.bounds.min, world.min));
    EXPECT_TRUE(near(shape.bounds.max, world.max));
}

// With ExportMeshesAsNodes off the mesh hangs on Root, so its position has to go into the
// vertices: host (0, 1, 0) moved by (0, 0, 5) is (0, 1, 5), in shape axes (0, 5, 1).
TEST_F(ObjectPhaseTest, OnRootTheMeshStaysInWorldSpace) {
    data.ExportMeshesAsNodes = 0;
    LWItemID body = addTriangle("Body");
    scene.setPosition(body, 0, 0, 5);
    exportAs(body, kExportMeshOrNode);

    KSH::Shape shape = build();
    ASSERT_EQ(shape.objects.size(), 1u);
    EXPECT_EQ(shape.objects[0].nodeIndex, 0);
    EXPECT_EQ(shape.names[shape.nodes[0].nameIndex], "Root");
    const KSH::Mesh& mesh = shape.meshes[0];
    EXPECT_TRUE(near(mesh.vertices[0], {0, 5, 0}));
    EXPECT_TRUE(near(mesh.vertices[1], {1, 5, 0}));
    EXPECT_TRUE(near(mesh.vertices[2], {0, 5, 1}));
}

// A body whose points follow bones of its own.
class SkinnedObjectTest : public ObjectPhaseTest {
protected:
    // Sets no weights: the bones just name the maps they follow, and each test calls weigh before
    // build() to decide whether the points share one bone. The rest values of Lower are relative
    // to Upper, its parent.
    void SetUp() override {
        body = scene.addObject("Body", "Body.lwo");
        points = {scene.addPoint(body, 0, 1, 0), scene.addPoint(body, 1, 1, 0),
                  scene.addPoint(body, 0, 2, 0)};
        scene.addPolygon(body, points, "Default");
        upper = scene.addBone(body, "Upper");
        scene.setRest(upper, {0, 1, 0}, {0, 0, 0});
        scene.item(upper).weightMap = "upper";
        lower = scene.addBone(body, "Lower");
        scene.setParent(lower, upper);
        scene.setRest(lower, {0, 0, 1}, {M_PI / 2, 0, 0});
        scene.item(lower).weightMap = "lower";
        exportAs(body, kExportMeshOrNode);
    }

    // The map name has to equal a bone's weightMap, here "upper" or "lower", since that name ties
    // the point to the bone; point is an index into points.
    void weigh(int point, const std::string& map, float weight) {
        scene.setVMapValue(body, LWVMAP_WGHT, map, points[point], {weight});
    }

    LWItemID body = 0, upper = 0, lower = 0;
    std::vector<LWPntID> points;
};

TEST_F(SkinnedObjectTest, PointsAllOnOneBoneMakeAStandardMeshInTheBonesSpace) {
    for (int p = 0; p < 3; ++p)
        weigh(p, "upper", 1.0f);
    KSH::Shape shape = build();
    ASSERT_EQ(shape.nodes.size(), 3u); // Body-node, Upper, Lower
    const int upperNode = nodeIndexOfName(shape, "Upper");
    ASSERT_EQ(shape.objects.size(), 1u);
    EXPECT_EQ(shape.objects[0].nodeIndex, upperNode);
    const KSH::Mesh& mesh = shape.meshes[0];
    EXPECT_EQ(mesh.type, KSH::Mesh::StandardType);
    EXPECT_EQ(mesh.nodeIndices, std::vector<int32_t>{upperNode});
    // Object space (0, 1, 0) is the bone's origin.
    EXPECT_TRUE(near(mesh.vertices[0], {0, 0, 0}));
    EXPECT_TRUE(near(mesh.vertices[1], {1, 0, 0}));
    // Host (0, 2, 0) less the bone's rest position (0, 1, 0) leaves (0, 1, 0), which is (0, 0, 1)
    // in shape axes.
    EXPECT_TRUE(near(mesh.vertices[2], {0, 0, 1}));
}

// Point 1 is split evenly between the bones and point 2 follows Lower, so no single node can carry
// the mesh and it has to be a skin.
TEST_F(SkinnedObjectTest, ASkinMeshBindsEveryBoneSlotToItsNodesWorldTransform) {
    weigh(0, "upper", 1.0f);
    weigh(1, "upper", 0.5f);
    weigh(1, "lower", 0.5f);
    weigh(2, "lower", 1.0f);
    KSH::Shape shape = build();
    ASSERT_EQ(shape.objects.size(), 1u);
    const KSH::Mesh& mesh = shape.meshes[0];
    EXPECT_EQ(mesh.type, KSH::Mesh::SkinType);
    EXPECT_TRUE(monitorShows("-- This is a Skin Mesh"));
    const std::vector<int32_t> slots = {nodeIndexOfName(shape, "Upper"), nodeIndexOfName(shape, "Lower")};
    EXPECT_EQ(mesh.nodeIndices, slots);
    ASSERT_EQ(mesh.bindTransforms.size(), 2u);
    for (std::size_t slot = 0; slot < slots.size(); ++slot) {
        KSH::WorldTransform world = shape.nodeWorldTransform(slots[slot]);
        // Compared exactly, so the bind transforms must come from the same world transform and the
        // same inverse function, with no rounding of their own.
        EXPECT_EQ(mesh.bindTransforms[slot], KSH::inverseTransformMatrix(world.translation, world.rotation));
    }
    // The lower bone hangs from the upper one: its bind transform is not its
    // rest transform alone.
    EXPECT_NE(mesh.bindTransforms[1],
              KSH::inverseTransformMatrix(shape.restTranslations[slots[1]], shape.restRotations[slots[1]]));
    // A skin mesh leaves the object on its own node and its points in object space.
    EXPECT_EQ(shape.objects[0].nodeIndex, nodeIndexOfName(shape, "Body-node"));
    // Nothing of the bone's rest is taken off here: host (0, 2, 0) gives (0, 0, 2), where the
    // standard mesh above had (0, 0, 1).
    EXPECT_TRUE(near(mesh.vertices[2], {0, 0, 2}));
}

} // namespace
