// The collision phase: collision and line-of-sight objects in details of
// their own with negative sizes, or a box or cylinder around the shape, with
// null meshes or visible copies at the other details.
#include "build_fixture.h"

#include "shape/primitives.h"

#include <ostream>

namespace {

constexpr std::uint32_t kNoMaterial = 0x70000000u;

class CollisionPhaseTest : public BuildTest {
protected:
    CollisionPhaseTest() {
        scene.addSurface("Paint", "Hull.lwo"); // material 0, so the collision material is not the first
        data.CollisionType = kCollisionUseMesh;
        setDetailPixelSize(data, 0, 64);
    }

    // An object of `triangles` triangles side by side, standing at x.
    LWItemID addObject(const std::string& name, int triangles, double x = 0.0,
                       const std::string& surface = "Default") {
        LWItemID object = scene.addObject(name, name + ".lwo");
        for (int t = 0; t < triangles; ++t) {
            const auto left = static_cast<float>(t);
            LWPntID a = scene.addPoint(object, left, 0, 0);
            LWPntID b = scene.addPoint(object, left + 1, 0, 0);
            LWPntID c = scene.addPoint(object, left, 1, 0);
            scene.addPolygon(object, {a, b, c}, surface);
        }
        scene.setPosition(object, x, 0, 0);
        return object;
    }

    std::string nameOf(std::int32_t nameIndex, const KSH::Shape& shape) const {
        return shape.names[static_cast<std::size_t>(nameIndex)];
    }

    // What each mesh of an object is: N a null mesh, V a copy drawn with the
    // material, C the collision mesh itself.
    std::string meshKinds(const KSH::Shape& shape, const KSH::Object& object, std::uint32_t material) const {
        std::string kinds;
        for (std::int32_t k = 0; k < object.meshCount; ++k) {
            const KSH::Mesh& mesh = shape.meshes[static_cast<std::size_t>(object.firstMesh + k)];
            const std::uint32_t type = mesh.primitives.empty() ? 0 : mesh.primitives[0].type;
            if (mesh.type == KSH::Mesh::NullType)
                kinds += 'N';
            else if (type == (0x60000000u | material))
                kinds += 'V';
            else if (type == kNoMaterial)
                kinds += 'C';
            else
                kinds += '?';
        }
        return kinds;
    }
};

// --- Use Mesh ------------------------------------------------------------------

struct DetailRow {
    std::string name;
    float size;
    std::int32_t polygons;
    friend bool operator==(const DetailRow&, const DetailRow&) = default;
    friend std::ostream& operator<<(std::ostream& out, const DetailRow& d) {
        return out << "{" << d.name << ", " << d.size << ", " << d.polygons << "}";
    }
};

struct ObjectRow {
    std::string name;
    std::string meshes;
    friend bool operator==(const ObjectRow&, const ObjectRow&) = default;
    friend std::ostream& operator<<(std::ostream& out, const ObjectRow& o) {
        return out << "{" << o.name << ", " << o.meshes << "}";
    }
};

struct UseMeshCase {
    const char* what;
    std::vector<std::int32_t> exportTypes; // object i has i + 1 triangles
    bool combined;
    bool visible;
    std::vector<DetailRow> collisionDetails;
    std::vector<ObjectRow> collisionObjects;
};

std::ostream& operator<<(std::ostream& out, const UseMeshCase& c) {
    return out << c.what;
}

constexpr std::int32_t C = kExportCollisionMesh;
constexpr std::int32_t L = kExportLOSCollisionMesh;

class UseMeshTest : public CollisionPhaseTest, public ::testing::WithParamInterface<UseMeshCase> {};

TEST_P(UseMeshTest, DetailsObjectsAndMeshesFollowTheNumbering) {
    const UseMeshCase& c = GetParam();
    exportAs(addObject("Hull", 1, 0.0, "Paint"), kExportMeshOrNode);
    std::vector<LWItemID> items;
    for (std::size_t i = 0; i < c.exportTypes.size(); ++i) {
        items.push_back(addObject("Block" + std::to_string(i), static_cast<int>(i) + 1, 10.0 * (i + 1)));
        exportAs(items.back(), c.exportTypes[i]);
    }
    prefs.CombineCollisionMeshes = c.combined ? 1 : 0;
    data.CollisionVisible = c.visible ? 1 : 0;

    KSH::Shape shape = build();
    EXPECT_TRUE(monitorShows("Building collision objects"));

    std::vector<DetailRow> details;
    for (std::size_t d = 0; d < shape.details.size(); ++d) {
        const KSH::Detail& detail = shape.details[d];
        details.push_back({nameOf(detail.nameIndex, shape), detail.size, detail.polygonCount});
        EXPECT_EQ(detail.subShapeIndex, 0);
        EXPECT_EQ(detail.objectDetailIndex, static_cast<std::int32_t>(d));
        EXPECT_EQ(detail.reserved1, -1.0f);
        EXPECT_EQ(detail.reserved2, -1.0f);
    }
    std::vector<DetailRow> expectedDetails = {{"Detail-1", 64.0f, 1}};
    expectedDetails.insert(expectedDetails.end(), c.collisionDetails.begin(), c.collisionDetails.end());
    EXPECT_EQ(details, expectedDetails);

    // The collision material follows the surfaces' materials.
    const std::uint32_t k = 1;
    if (c.visible) {
        ASSERT_EQ(shape.materials.size(), 2u);
        const KSH::Material& m = shape.materials[k];
        EXPECT_EQ(m.name, "Collision_Mesh");
        EXPECT_EQ(m.flags, 0x60u);
        EXPECT_EQ(m.reflectanceMaterial, 1);
        EXPECT_EQ(m.bumpMaterial, -1);
        EXPECT_EQ(m.detailMaterial, -1);
        EXPECT_EQ(m.detailScale, 1.0f);
        EXPECT_EQ(m.reflectionStrength, 1.0f);
    } else {
        EXPECT_EQ(shape.materials.size(), 1u);
    }

    ASSERT_EQ(shape.objects.size(), items.size() + 1);
    ASSERT_EQ(shape.objectStates.size(), shape.objects.size());
    std::vector<ObjectRow> objects;
    std::int32_t nextMesh = 1; // after the hull's
    for (std::size_t i = 0; i < items.size(); ++i) {
        const KSH::Object& object = shape.objects[i + 1];
        objects.push_back({nameOf(object.nameIndex, shape), meshKinds(shape, object, k)});
        EXPECT_EQ(object.firstMesh, nextMesh);
        nextMesh += object.meshCount;
        EXPECT_EQ(object.nodeIndex, nodeIndexOfName(shape, "Block" + std::to_string(i) + "-node"));
        EXPECT_EQ(object.nextSibling, -1);
        EXPECT_EQ(object.firstDecal, -1);
        const KSH::ObjectState& state = shape.objectStates[i + 1];
        EXPECT_EQ(state.visibility, 1.0f);
        EXPECT_EQ(state.frameIndex, 0);
        EXPECT_EQ(state.materialFrameIndex, 0);
        // Every copy is the collision mesh, drawn with the collision material.
        for (std::int32_t m = 0; m < object.meshCount; ++m) {
            const KSH::Mesh& mesh = shape.meshes[static_cast<std::size_t>(object.firstMesh + m)];
            if (mesh.type != KSH::Mesh::NullType) {
                EXPECT_EQ(mesh.triangleCount(), static_cast<std::int32_t>(i) + 1);
            }
        }
    }
    EXPECT_EQ(objects, c.collisionObjects);
    EXPECT_EQ(shape.meshes.size(), static_cast<std::size_t>(nextMesh));
}

INSTANTIATE_TEST_SUITE_P(
    CollisionPhase, UseMeshTest,
    ::testing::Values(UseMeshCase{"separate details, visible copies",
                                  {C, C},
                                  false,
                                  true,
                                  {{"Collision-1", -1.0f, 1}, {"Collision-2", -2.0f, 2}},
                                  {{"Col-1", "VC"}, {"Col-2", "VNC"}}},
                      UseMeshCase{"combined, visible copies",
                                  {C, C},
                                  true,
                                  true,
                                  {{"Collision-1", -1.0f, 3}},
                                  {{"Col-1", "VC"}, {"Col-2", "VC"}}},
                      UseMeshCase{"separate with line of sight, no copies",
                                  {C, L, C},
                                  false,
                                  false,
                                  {{"Collision-1", -1.0f, 1}, {"LOS-9", -9.0f, 2}, {"Collision-2", -2.0f, 3}},
                                  {{"Col-1", "NC"}, {"LOSCol-9", "NNC"}, {"Col-2", "NNNC"}}},
                      UseMeshCase{"combined with line of sight, visible copies",
                                  {C, L, C},
                                  true,
                                  true,
                                  {{"Collision-1", -1.0f, 4}, {"LOS-9", -9.0f, 2}},
                                  {{"Col-1", "VC"}, {"LOSCol-9", "VNC"}, {"Col-2", "VCN"}}},
                      UseMeshCase{"combined, line of sight first, no copies",
                                  {L, L, C},
                                  true,
                                  false,
                                  {{"LOS-9", -9.0f, 3}, {"Collision-1", -1.0f, 3}},
                                  {{"LOSCol-9", "NC"}, {"LOSCol-10", "NC"}, {"Col-1", "NNC"}}}));

// A collision mesh must lie where the engine draws the object it stands for:
// a turned and lifted object exported twice, once drawn and once as its
// collision mesh, gives the same world positions and normals, whether both
// hang on "Root" (world space) or on nodes of their own (their node's space).
TEST_F(CollisionPhaseTest, ACollisionMeshLiesWhereItsObjectIsDrawn) {
    LWItemID drawn = addObject("Hull", 2);
    LWItemID collision = addObject("HullCol", 2);
    for (LWItemID item : {drawn, collision}) {
        scene.setPosition(item, 1, 3, -2);
        scene.setRotation(item, M_PI / 2, M_PI / 6, 0);
    }
    exportAs(drawn, kExportMeshOrNode);
    exportAs(collision, kExportCollisionMesh);
    for (std::int32_t meshesAsNodes : {0, 1}) {
        data.ExportMeshesAsNodes = meshesAsNodes;
        KSH::Shape shape = build();
        ASSERT_EQ(shape.objects.size(), 2u) << meshesAsNodes;
        const KSH::Object& hull = shape.objects[0];
        const KSH::Object& col = shape.objects[1];
        EXPECT_EQ(col.nodeIndex, nodeIndexOfName(shape, meshesAsNodes ? "HullCol-node" : "Root"));
        const KSH::Mesh& seen = shape.meshes[static_cast<std::size_t>(hull.firstMesh)];
        const KSH::Mesh& hit = shape.meshes[static_cast<std::size_t>(col.firstMesh + col.meshCount - 1)];
        ASSERT_EQ(seen.vertices.size(), hit.vertices.size());
        ASSERT_EQ(seen.indices, hit.indices);
        const KSH::WorldTransform a = shape.nodeWorldTransform(hull.nodeIndex);
        const KSH::WorldTransform b = shape.nodeWorldTransform(col.nodeIndex);
        for (std::size_t v = 0; v < seen.vertices.size(); ++v) {
            EXPECT_TRUE(near(KSH::transformPoint(a.translation, a.rotation, seen.vertices[v]),
                             KSH::transformPoint(b.translation, b.rotation, hit.vertices[v]), 1e-4f))
                << meshesAsNodes << " vertex " << v;
            EXPECT_TRUE(near(KSH::rotate(a.rotation, seen.normals[v]),
                             KSH::rotate(b.rotation, hit.normals[v]), 1e-4f))
                << meshesAsNodes << " normal " << v;
        }
        // One bone slot, bound to the object's node.
        ASSERT_EQ(hit.nodeIndices, std::vector<std::int32_t>{col.nodeIndex});
        EXPECT_EQ(hit.bindTransforms[0], KSH::inverseTransformMatrix(b.translation, b.rotation));
    }
}

// The engine cannot place an object without a node: such a collision or
// line-of-sight object is left out, says so and takes no number.
TEST_F(CollisionPhaseTest, AnObjectWithoutANodeIsLeftOutAndTakesNoNumber) {
    // Meshes carry the hierarchy, so there is no "Root"; children of an
    // object that is not exported are no nodes.
    LWItemID hidden = scene.addObject("Hidden");
    exportAs(hidden, kDoNotExport);
    for (auto [name, type] : {std::pair{"Orphan", C}, std::pair{"LostSight", L}}) {
        LWItemID orphan = addObject(name, 1);
        scene.setParent(orphan, hidden);
        exportAs(orphan, type);
    }
    exportAs(addObject("Kept", 1), kExportCollisionMesh);
    exportAs(addObject("Sight", 1), kExportLOSCollisionMesh);

    KSH::Shape shape = build();
    EXPECT_TRUE(monitorShows("-- Collision object Orphan is not exported: it has no node"));
    EXPECT_TRUE(monitorShows("-- Line-of-sight object LostSight is not exported: it has no node"));
    ASSERT_EQ(shape.objects.size(), 2u);
    EXPECT_EQ(nameOf(shape.objects[0].nameIndex, shape), "Col-1");
    EXPECT_EQ(nameOf(shape.objects[1].nameIndex, shape), "LOSCol-9");
    for (const KSH::Object& object : shape.objects)
        EXPECT_GE(object.nodeIndex, 0);
    ASSERT_EQ(shape.details.size(), 3u);
    EXPECT_EQ(nameOf(shape.details[1].nameIndex, shape), "Collision-1");
    EXPECT_EQ(nameOf(shape.details[2].nameIndex, shape), "LOS-9");
    EXPECT_EQ(shape.meshes.size(), 5u);
    EXPECT_EQ(shape.objectStates.size(), 2u);
}

// --- Bounding box and cylinder ---------------------------------------------------

TEST_F(CollisionPhaseTest, ABoxOrCylinderAroundTheShapeOnRoot) {
    LWItemID hull = addObject("Hull", 2, 0.0, "Paint");
    scene.setPosition(hull, 1, 2, 3);
    exportAs(hull, kExportMeshOrNode);
    data.ExportMeshesAsNodes = 0;
    data.TotalLevelsOfDetail = 1; // two visible details, the second a null mesh
    setDetailPixelSize(data, 1, 16);
    data.CollisionComplexity = 0.2f;

    const struct {
        std::int32_t type;
        std::int32_t visible;
        std::size_t vertices;
        const char* meshes;
    } cases[] = {
        {kCollisionBoundingBox, 1, 8, "VVC"},
        {kCollisionBoundingBox, 0, 8, "NNC"},
        {kCollisionBoundingCylinder, 1, 26, "VVC"}, // 12 segments
        {kCollisionBoundingCylinder, 0, 26, "NNC"},
    };
    for (const auto& c : cases) {
        data.CollisionType = c.type;
        data.CollisionVisible = c.visible;
        KSH::Shape shape = build();
        const std::string what = std::to_string(c.type) + "/" + std::to_string(c.visible);

        ASSERT_EQ(shape.details.size(), 3u) << what;
        const KSH::Detail& detail = shape.details[2];
        EXPECT_EQ(nameOf(detail.nameIndex, shape), "Collision-1");
        EXPECT_EQ(detail.size, -1.0f);
        EXPECT_EQ(detail.objectDetailIndex, 2);
        EXPECT_EQ(detail.subShapeIndex, 0);

        ASSERT_EQ(shape.objects.size(), 2u) << what;
        const KSH::Object& col = shape.objects[1];
        EXPECT_EQ(nameOf(col.nameIndex, shape), "Col");
        EXPECT_EQ(col.nodeIndex, nodeIndexOfName(shape, "Root"));
        EXPECT_EQ(col.firstMesh, 2);
        ASSERT_EQ(col.meshCount, 3);
        EXPECT_EQ(shape.objectStates.size(), 2u);
        EXPECT_EQ(shape.meshes.size(), 5u);

        // Visible copies use the second "Collision_Mesh" material, the one
        // added after them.
        EXPECT_EQ(meshKinds(shape, col, 2), c.meshes) << what;
        std::vector<std::string> materials;
        for (const KSH::Material& m : shape.materials)
            materials.push_back(m.name);
        const std::vector<std::string> expectedMaterials =
            c.visible ? std::vector<std::string>{"Unnamed", "Collision_Mesh", "Collision_Mesh"}
                      : std::vector<std::string>{"Unnamed"};
        EXPECT_EQ(materials, expectedMaterials) << what;
        if (c.visible) {
            EXPECT_EQ(shape.materials[2].reflectanceMaterial, 2);
        }

        // The primitive stands around the visible objects as they were.
        const KSH::Mesh& primitive = shape.meshes[4];
        ASSERT_EQ(primitive.vertices.size(), c.vertices) << what;
        EXPECT_EQ(detail.polygonCount, primitive.triangleCount());
        // On "Root" the hull's mesh is in shape space: its box is the shape's.
        const KSH::Box& visible = shape.meshes[0].bounds;
        if (c.type == kCollisionBoundingBox) {
            EXPECT_EQ(detail.polygonCount, 12);
            EXPECT_TRUE(near(primitive.vertices[0], visible.min)) << what;
            EXPECT_TRUE(near(primitive.vertices[7], visible.max)) << what;
        } else {
            EXPECT_EQ(detail.polygonCount, 48); // 2n caps and n sides of two
            const KSH::Point centre{(visible.min.x + visible.max.x) / 2, (visible.min.y + visible.max.y) / 2,
                                    visible.min.z};
            EXPECT_TRUE(near(primitive.vertices[0], centre)) << what;
            EXPECT_NEAR(primitive.vertices[13].z, visible.max.z, 1e-5f) << what;
        }
    }
}

// A node list another holder built for meshes as nodes has no "Root", so
// the box has nowhere to hang: it is left out rather than written on no node.
TEST_F(CollisionPhaseTest, ABoxWithoutRootIsLeftOut) {
    exportAs(addObject("Hull", 1, 0.0, "Paint"), kExportMeshOrNode);
    refreshObjects(data);
    acquireNodeList(data); // built for Use Mesh: meshes carry the hierarchy
    data.CollisionType = kCollisionBoundingBox;
    data.CollisionVisible = 1;

    KSH::Shape shape = build();
    EXPECT_TRUE(monitorShows("-- Collision object Col is not exported: it has no node"));
    ASSERT_EQ(shape.objects.size(), 1u);
    EXPECT_EQ(shape.details.size(), 1u);
    EXPECT_EQ(shape.meshes.size(), 1u);
    EXPECT_EQ(shape.objectStates.size(), 1u);
}

} // namespace
