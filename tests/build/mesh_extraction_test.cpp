// Mesh extraction on the headless host's geometry: vertices, texture
// coordinates, normals, primitives and skin influences.
#include "build/mesh_extraction.h"
#include "build_fixture.h"

#include <cmath>
#include <utility>

namespace {

using Influences = std::vector<std::pair<int32_t, float>>; // (node, weight) of one vertex

class ExtractionTest : public BuildTest {
protected:
    // Extracts `geometry` (the object itself by default) for `object` on the
    // object's node, with the node list held as during a build.
    KSH::Mesh extract(LWItemID object, LWItemID geometry = 0) {
        refreshObjects(data);
        while (data.NodeListUsers > 0)
            releaseNodeList(data);
        acquireNodeList(data);
        int node = nodeIndexOf(data, object);
        MeshSource source{object, hostServices().objects->boneSource(object), geometry ? geometry : object,
                          node >= 0 ? node : data.RootNodeIndex};
        openProgress("test", 10, 10, "Starting...");
        KSH::Mesh mesh = extractMesh(data, prefs, source);
        closeProgress();
        return mesh;
    }

    int node(const std::string& name) const {
        for (const NodeInfo& n : data.NodeList)
            if (n.Name == name)
                return n.Index;
        ADD_FAILURE() << "no node " << name;
        return -1;
    }

    static Influences influences(const KSH::Mesh& mesh, int vertex) {
        Influences found;
        for (std::size_t i = 0; i < mesh.vertexIndices.size(); ++i)
            if (mesh.vertexIndices[i] == vertex)
                found.emplace_back(mesh.nodeIndices[mesh.boneIndices[i]], mesh.weights[i]);
        return found;
    }

    static std::vector<uint16_t> indices(const KSH::Mesh& mesh) { return mesh.indices; }

    // A surface coloured by an image through the UV map `map`.
    LWSurfaceID uvSurface(const std::string& name, const std::string& objectFile, const std::string& map) {
        LWSurfaceID surface = scene.addSurface(name, objectFile);
        LWTLayerID layer = scene.addTextureLayer(scene.addTexture(surface, "BaseColor"), LWTLT_IMAGE);
        headless::TextureLayer& colour = scene.textureLayer(layer);
        colour.projection = LWTXPROJ_UV;
        colour.uvMap = map;
        colour.image = scene.addImage("skin.png");
        return surface;
    }

    // Two triangles over the unit square of the z = 0 plane: (p0, p1, p2) and (p1, p3, p2).
    LWItemID square(const std::string& surface) {
        LWItemID object = scene.addObject("Square", "Square.lwo");
        p = {scene.addPoint(object, 0, 0, 0), scene.addPoint(object, 1, 0, 0),
             scene.addPoint(object, 0, 1, 0), scene.addPoint(object, 1, 1, 0)};
        first = scene.addPolygon(object, {p[0], p[1], p[2]}, surface);
        second = scene.addPolygon(object, {p[1], p[3], p[2]}, surface);
        exportAs(object, kExportMeshOrNode);
        return object;
    }

    std::vector<LWPntID> p;
    LWPolID first = 0, second = 0;
};

TEST_F(ExtractionTest, DiscontinuousUVsSplitAPointOnlyWhenAllowed) {
    uvSurface("Skin", "Square.lwo", "uv");
    LWItemID object = square("Skin");
    const float uv[4][2] = {{0, 0}, {1, 0}, {0, 0.25f}, {1, 1}};
    for (int i = 0; i < 4; ++i)
        scene.setVMapValue(object, LWVMAP_TXUV, "uv", p[i], {uv[i][0], uv[i][1]});
    scene.setVMapPolygonValue(object, LWVMAP_TXUV, "uv", p[2], second, {0.5f, 0.25f});

    struct Case {
        std::int32_t allow;
        std::size_t vertices;
        std::vector<uint16_t> indices;
    };
    for (const Case& c : {Case{1, 5, {0, 1, 2, 1, 3, 4}}, Case{0, 4, {0, 1, 2, 1, 3, 2}}}) {
        prefs.AllowDiscontinuousUVs = c.allow;
        KSH::Mesh mesh = extract(object);
        ASSERT_EQ(mesh.vertices.size(), c.vertices) << "allow " << c.allow;
        EXPECT_EQ(indices(mesh), c.indices) << "allow " << c.allow;
        ASSERT_EQ(mesh.texCoords.size(), c.vertices);
        // v is stored flipped.
        EXPECT_EQ(mesh.texCoords[2], (KSH::Point2D{0.0f, 0.75f}));
        EXPECT_EQ(mesh.texCoords[3], (KSH::Point2D{1.0f, 0.0f}));
        if (c.allow) {
            EXPECT_EQ(mesh.texCoords[4], (KSH::Point2D{0.5f, 0.75f}));
            EXPECT_TRUE(near(mesh.vertices[4], mesh.vertices[2]));
        }
    }
}

TEST_F(ExtractionTest, DoubleSidedFacesShareBackVerticesInReversedOrder) {
    LWSurfaceID sail = scene.addSurface("Sail", "Square.lwo");
    scene.surface(sail).ints["Sidedness"] = 3;
    LWItemID object = square("Sail");

    prefs.ExportDoubleSided = 1;
    KSH::Mesh mesh = extract(object);
    // Back copies 4, 5, 6 of points 0, 1, 2 for the first triangle; the second
    // reuses those of 1 and 2 and adds 7 for point 3.
    ASSERT_EQ(mesh.vertices.size(), 8u);
    EXPECT_EQ(indices(mesh), (std::vector<uint16_t>{0, 1, 2, 1, 3, 2, 6, 5, 4, 6, 7, 5}));
    EXPECT_EQ(mesh.primitives.size(), 4u);
    const int copyOf[] = {0, 1, 2, 3, 0, 1, 2, 3};
    for (int v = 0; v < 8; ++v) {
        EXPECT_TRUE(near(mesh.vertices[v], mesh.vertices[copyOf[v]])) << v;
        // The square faces the host's +z, the shape's +y; its back the other way.
        EXPECT_TRUE(near(mesh.normals[v], {0, v < 4 ? 1.0f : -1.0f, 0})) << v;
        EXPECT_EQ(mesh.encodedNormals[v], KSH::Mesh::encodeNormal(mesh.normals[v])) << v;
    }

    prefs.ExportDoubleSided = 0;
    mesh = extract(object);
    EXPECT_EQ(mesh.vertices.size(), 4u);
    EXPECT_EQ(indices(mesh), (std::vector<uint16_t>{0, 1, 2, 1, 3, 2}));
}

// Each vertex has one normal: below the smoothing angle the edge's corners
// carry each face's own normal and so split into a vertex per face; above it
// they share one smoothed normal and one vertex.
TEST_F(ExtractionTest, TheSmoothingAngleDecidesWhetherFoldedFacesShareVertices) {
    LWSurfaceID folded = scene.addSurface("Folded", "Fold.lwo");
    LWItemID object = scene.addObject("Fold", "Fold.lwo");
    LWPntID a = scene.addPoint(object, 0, 0, 0), b = scene.addPoint(object, 1, 0, 0);
    LWPntID c = scene.addPoint(object, 0, 1, 0), d = scene.addPoint(object, 0, 0, 1);
    scene.addPolygon(object, {a, b, c}, "Folded"); // faces the host's +z
    scene.addPolygon(object, {b, a, d}, "Folded"); // faces the host's +y, 90 degrees away
    exportAs(object, kExportMeshOrNode);

    const float h = static_cast<float>(1.0 / std::sqrt(2.0));
    const KSH::Point first{0, 1, 0}, second{0, 0, 1}, edge{0, h, h};
    struct Case {
        double degrees;
        std::size_t vertices;
        std::vector<uint16_t> indices;
        std::array<KSH::Point, 6> normals; // of the two triangles' corners
    };
    const Case cases[] = {
        {0, 6, {0, 2, 4, 3, 1, 5}, {first, first, first, second, second, second}},
        {80, 6, {0, 2, 4, 3, 1, 5}, {first, first, first, second, second, second}},
        {100, 4, {0, 1, 2, 1, 0, 3}, {edge, edge, first, edge, edge, second}},
    };
    for (const Case& k : cases) {
        scene.surface(folded).floats["SmoothingAngle"] = {k.degrees * M_PI / 180.0, 0, 0};
        KSH::Mesh mesh = extract(object);
        ASSERT_EQ(mesh.vertices.size(), k.vertices) << k.degrees;
        ASSERT_EQ(mesh.normals.size(), k.vertices);
        EXPECT_EQ(indices(mesh), k.indices) << k.degrees;
        for (std::size_t i = 0; i < mesh.indices.size(); ++i)
            EXPECT_TRUE(near(mesh.normals[mesh.indices[i]], k.normals[i])) << k.degrees << " corner " << i;
        for (std::size_t v = 0; v < mesh.vertices.size(); ++v)
            EXPECT_EQ(mesh.encodedNormals[v], KSH::Mesh::encodeNormal(mesh.normals[v]));
        // The split vertices keep their point's position and influence.
        EXPECT_EQ(mesh.vertexIndices.size(), k.vertices);
    }
}

TEST_F(ExtractionTest, PolygonsOfMoreCornersBecomeTrianglesOfTheirOwnCorners) {
    // Host positions in the z = 0 plane; every case also has a line, which makes nothing.
    struct Case {
        const char* name;
        std::vector<std::array<float, 2>> corners;
        std::vector<uint16_t> indices;
    };
    const Case cases[] = {
        {"triangle", {{0, 0}, {1, 0}, {0, 1}}, {0, 1, 2}},
        {"convex quadrangle: a fan", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {0, 1, 2, 0, 2, 3}},
        // A fan from the first corner would cover the dent at the last one.
        {"concave quadrangle: ears", {{0, 0}, {2, 1}, {0, 2}, {1, 1}}, {3, 0, 1, 1, 2, 3}},
        {"concave hexagon",
         {{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {0, 1}},
         {5, 0, 1, 4, 5, 1, 3, 4, 1, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        LWItemID object = scene.addObject(c.name, "Shapes.lwo");
        std::vector<LWPntID> points;
        for (const auto& xy : c.corners)
            points.push_back(scene.addPoint(object, xy[0], xy[1], 0));
        scene.addPolygon(object, points, "Default");
        scene.addPolygon(object, {points[0], points[1]}, "Default");
        exportAs(object, kExportMeshOrNode);

        KSH::Mesh mesh = extract(object);
        EXPECT_EQ(indices(mesh), c.indices) << c.name;
        ASSERT_EQ(mesh.primitives.size(), c.corners.size() - 2) << c.name;
        for (std::size_t t = 0; t < mesh.primitives.size(); ++t) {
            EXPECT_EQ(mesh.primitives[t].firstIndex, 3 * t) << c.name;
            EXPECT_EQ(mesh.primitives[t].indexCount, 3u) << c.name;
        }
        for (const KSH::Point& n : mesh.normals)
            EXPECT_TRUE(near(n, {0, 1, 0})) << c.name;
        EXPECT_TRUE(monitorShows("---- Mesh has 2 physical polys, " + std::to_string(c.corners.size() - 2) +
                                 " polys exported"))
            << c.name;
        EXPECT_EQ(mesh.frameCount, 1);
        EXPECT_EQ(mesh.verticesPerFrame, static_cast<int32_t>(c.corners.size()));
    }
}

TEST_F(ExtractionTest, TrianglesOfAQuadrangleKeepTheCornersUVsAndNormalsOnBothSides) {
    // A double-sided quadrangle folded along its edge b-c onto a triangle,
    // smoothed so that b and c lean towards the fold; c has its own UV on
    // the quadrangle.
    LWSurfaceID sail = uvSurface("Sail", "Sail.lwo", "uv");
    scene.surface(sail).ints["Sidedness"] = 3;
    scene.surface(sail).floats["SmoothingAngle"] = {M_PI / 2.0, 0, 0};
    LWItemID object = scene.addObject("Sail", "Sail.lwo");
    LWPntID a = scene.addPoint(object, 0, 0, 0), b = scene.addPoint(object, 1, 0, 0);
    LWPntID c = scene.addPoint(object, 1, 1, 0), d = scene.addPoint(object, 0, 1, 0);
    LWPntID e = scene.addPoint(object, 1.5f, 0.5f, 1);
    for (LWPntID pt : {a, b, c, d, e})
        scene.setVMapValue(object, LWVMAP_TXUV, "uv", pt, {0.5f, 0.5f});
    LWPolID quad = scene.addPolygon(object, {a, b, c, d}, "Sail");
    scene.addPolygon(object, {b, e, c}, "Sail");
    scene.setVMapPolygonValue(object, LWVMAP_TXUV, "uv", c, quad, {1, 1});
    exportAs(object, kExportMeshOrNode);
    prefs.AllowDiscontinuousUVs = 1;
    prefs.ExportDoubleSided = 1;

    KSH::Mesh mesh = extract(object);
    // Vertices: the points 0-4, c on the quadrangle 5, then the back copies
    // of a, b, c (as on the quadrangle), d, then of e and c (as on the triangle).
    ASSERT_EQ(mesh.vertices.size(), 12u);
    EXPECT_EQ(indices(mesh), (std::vector<uint16_t>{0, 1, 5, 0, 5, 3, 1, 4, 2, 8, 7, 6, 9, 8, 6, 11, 10, 7}));
    EXPECT_EQ(mesh.texCoords[5], (KSH::Point2D{1, 0}));
    EXPECT_EQ(mesh.texCoords[8], (KSH::Point2D{1, 0}));
    const KSH::Point flat{0, 1, 0};
    EXPECT_TRUE(near(mesh.normals[0], flat));
    EXPECT_TRUE(near(mesh.normals[3], flat));
    EXPECT_FALSE(near(mesh.normals[1], flat));
    EXPECT_TRUE(near(mesh.normals[5], mesh.normals[1]));
    const int backOf[][2] = {{0, 6}, {1, 7}, {5, 8}, {3, 9}};
    for (const auto& [front, back] : backOf) {
        const KSH::Point& n = mesh.normals[front];
        EXPECT_TRUE(near(mesh.normals[back], {-n.x, -n.y, -n.z})) << front;
    }
    EXPECT_TRUE(monitorShows("---- Mesh has 2 physical polys, 6 polys exported"));
}

TEST_F(ExtractionTest, ThePositionSetChoosesBaseOrDeformedPoints) {
    LWItemID object = addTriangle("Body");
    exportAs(object, kExportMeshOrNode);
    scene.setDeformed(object, scene.item(object).geometry.points[1].id, 3, 4, 5);
    prefs.PolyPointType = 0;
    EXPECT_TRUE(near(extract(object).vertices[1], {1, 0, 0}));
    prefs.PolyPointType = 1;
    EXPECT_TRUE(near(extract(object).vertices[1], {3, 5, 4}));
}

TEST_F(ExtractionTest, ExportTypeDecidesSpaceAndMaterialOfThePrimitives) {
    data.ExportMeshesAsNodes = 0; // the object hangs on "Root"
    LWSurfaceID skin = scene.addSurface("Skin", "Body.lwo");
    LWItemID object = addTriangle("Body", {0, 0, 0, 1, 0, 0, 0, 1, 0}, "Skin");
    scene.setPosition(object, 0, 0, 5);
    data.MaterialSurfaces = {777, skin};

    struct Case {
        std::int32_t exportType, materials;
        KSH::Point second;
        std::uint32_t type;
    };
    // On "Root" collision geometry too lies where the object stands.
    const KSH::Point world{1, 5, 0};
    const Case cases[] = {
        {kExportMeshOrNode, 1, world, 0x60000001u},
        {kExportMeshOrNode, 0, world, 0x70000000u},
        {kExportCollisionMesh, 1, world, 0x70000000u},
        {kExportLOSCollisionMesh, 1, world, 0x60000001u},
    };
    for (const Case& c : cases) {
        exportAs(object, c.exportType);
        data.ExportMaterials = c.materials;
        KSH::Mesh mesh = extract(object);
        ASSERT_EQ(mesh.vertices.size(), 3u);
        EXPECT_TRUE(near(mesh.vertices[1], c.second)) << "export type " << c.exportType;
        ASSERT_EQ(mesh.primitives.size(), 1u);
        EXPECT_EQ(mesh.primitives[0].type, c.type) << "export type " << c.exportType;
    }
    // A surface the materials phase did not enter has no material.
    data.MaterialSurfaces = {777};
    exportAs(object, kExportMeshOrNode);
    EXPECT_EQ(extract(object).primitives[0].type, 0x70000000u);
}

TEST_F(ExtractionTest, UnreadableGeometryGivesAnEmptyMeshAndAnError) {
    LWItemID object = addTriangle("Body");
    LWItemID lamp = scene.addLight("Lamp");
    KSH::Mesh mesh = extract(object, lamp);
    EXPECT_EQ(mesh.type, KSH::Mesh::StandardType);
    EXPECT_TRUE(mesh.vertices.empty());
    EXPECT_TRUE(mesh.primitives.empty());
    EXPECT_TRUE(mesh.nodeIndices.empty());
    EXPECT_EQ(mesh.frameCount, 1);
    EXPECT_EQ(mesh.verticesPerFrame, 0);
    ASSERT_FALSE(host.messages().empty());
    EXPECT_EQ(host.messages().back().kind, headless::Message::Kind::Error);
    EXPECT_EQ(host.messages().back().line1, "Couldn't allocate object database for");
    EXPECT_EQ(host.messages().back().line2, "Lamp");
}

// A body at (0, 0, 5) with bones A ("a") and B ("b"), and another object
// whose bone C has the map "c".
class WeightTest : public ExtractionTest {
protected:
    void SetUp() override {
        body = scene.addObject("Body", "Body.lwo");
        scene.setPosition(body, 0, 0, 5);
        LWItemID a = scene.addBone(body, "A");
        scene.item(a).weightMap = "a";
        LWItemID b = scene.addBone(body, "B");
        scene.item(b).weightMap = "b";
        LWItemID other = scene.addObject("Other");
        LWItemID c = scene.addBone(other, "C");
        scene.item(c).weightMap = "c";
        exportAs(other, kExportNodeOnly);
    }

    // A point at object position (i, 0, 0) with the given weights, and a
    // triangle so that the body has polygons.
    void addPoint(std::vector<std::pair<std::string, float>> weights) {
        LWPntID point = scene.addPoint(body, static_cast<float>(points.size()), 0, 0);
        for (auto& [map, weight] : weights)
            scene.setVMapValue(body, LWVMAP_WGHT, map, point, {weight});
        points.push_back(point);
    }
    KSH::Mesh extractBody() {
        while (points.size() < 3)
            addPoint({});
        scene.addPolygon(body, {points[0], points[1], points[2]}, "Default");
        exportAs(body, kExportMeshOrNode);
        return extract(body);
    }

    LWItemID body = 0;
    std::vector<LWPntID> points;
};

TEST_F(WeightTest, WeightsAreNormalisedOverTheMapsThatHaveABone) {
    addPoint({{"a", 0.6f}, {"b", 0.2f}});
    addPoint({{"a", 0.6f}, {"nobody", 0.3f}});
    addPoint({{"b", 0.005f}, {"a", 0.5f}}); // below the default threshold of 0.01
    KSH::Mesh mesh = extractBody();
    const int a = node("A"), b = node("B");
    ASSERT_EQ(influences(mesh, 0).size(), 2u);
    EXPECT_EQ(influences(mesh, 0)[0].first, a);
    EXPECT_FLOAT_EQ(influences(mesh, 0)[0].second, 0.75f);
    EXPECT_EQ(influences(mesh, 0)[1].first, b);
    EXPECT_FLOAT_EQ(influences(mesh, 0)[1].second, 0.25f);
    EXPECT_EQ(influences(mesh, 1), (Influences{{a, 1.0f}}));
    EXPECT_EQ(influences(mesh, 2), (Influences{{a, 1.0f}}));
    EXPECT_EQ(mesh.type, KSH::Mesh::SkinType);
    EXPECT_EQ(mesh.nodeIndices, (std::vector<int32_t>{a, b}));
    // Points that follow bones stay in object space.
    EXPECT_TRUE(near(mesh.vertices[1], {1, 0, 0}));
}

TEST_F(WeightTest, AWeightMustExceedTheThreshold) {
    prefs.BoneWeightThreshold = 0.3f;
    addPoint({{"a", 0.5f}, {"b", 0.3f}});
    addPoint({{"a", 0.5f}, {"b", 0.31f}});
    addPoint({{"b", 0.3f}});
    KSH::Mesh mesh = extractBody();
    const int a = node("A"), b = node("B"), own = node("Body-node");
    EXPECT_EQ(influences(mesh, 0), (Influences{{a, 1.0f}}));
    ASSERT_EQ(influences(mesh, 1).size(), 2u);
    EXPECT_EQ(influences(mesh, 1)[1].first, b);
    EXPECT_FLOAT_EQ(influences(mesh, 1)[1].second, 0.31f / 0.81f);
    // Nothing above the threshold: the point follows the object.
    EXPECT_EQ(influences(mesh, 2), (Influences{{own, 1.0f}}));
}

TEST_F(WeightTest, AMapNoBoneOfTheBoneSourceUsesBindsToTheObjectInWorldSpace) {
    addPoint({{"a", 0.9f}});
    addPoint({{"nobody", 0.9f}});
    addPoint({{"c", 0.9f}}); // a bone of another object
    addPoint({{"A", 0.9f}}); // names match with letter case
    addPoint({});
    KSH::Mesh mesh = extractBody();
    const int own = node("Body-node");
    EXPECT_EQ(influences(mesh, 0), (Influences{{node("A"), 1.0f}}));
    for (int v = 1; v < 5; ++v) {
        EXPECT_EQ(influences(mesh, v), (Influences{{own, 1.0f}})) << v;
        // Object (v, 0, 0) of a body standing at (0, 0, 5).
        EXPECT_TRUE(near(mesh.vertices[v], {static_cast<float>(v), 5, 0})) << v;
    }
    EXPECT_TRUE(near(mesh.vertices[0], {0, 0, 0}));
    EXPECT_EQ(mesh.nodeIndices, (std::vector<int32_t>{node("A"), own}));
}

TEST_F(WeightTest, OnTheRootNodeEveryPointIsPlacedInTheWorld) {
    data.ExportMeshesAsNodes = 0; // Body is no node and hangs on "Root"
    addPoint({{"a", 1.0f}});
    KSH::Mesh mesh = extractBody();
    EXPECT_EQ(influences(mesh, 0), (Influences{{node("A"), 1.0f}}));
    EXPECT_TRUE(near(mesh.vertices[0], {0, 5, 0}));
    EXPECT_EQ(influences(mesh, 1), (Influences{{data.RootNodeIndex, 1.0f}}));
    EXPECT_TRUE(near(mesh.vertices[1], {1, 5, 0}));
}

} // namespace
