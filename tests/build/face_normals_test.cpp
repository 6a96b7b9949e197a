// Stored normals against the faces they shade: every exported triangle is
// checked against its own face normal, computed from its vertices the way
// the engine winds them, in the space the mesh is stored in.
#include "build_fixture.h"
#include "headless/files/object_loader.h"

#include <cmath>
#include <filesystem>
#include <ostream>

namespace {

constexpr double kPi = 3.14159265358979323846;

KSH::Point cross(const KSH::Point& a, const KSH::Point& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The normal the engine sees on a triangle of the shape: its winding runs
// the other way round from the host's, whose axes the export mirrors.
KSH::Point faceNormal(const KSH::Mesh& mesh, std::size_t triangle) {
    const KSH::Point& a = mesh.vertices[mesh.indices[triangle * 3]];
    const KSH::Point& b = mesh.vertices[mesh.indices[triangle * 3 + 1]];
    const KSH::Point& c = mesh.vertices[mesh.indices[triangle * 3 + 2]];
    return KSH::normalize(cross(c - a, b - a));
}

// Triangles whose corners' normals stray from the face: `each` counts a
// triangle when any corner is more than `degrees` away, otherwise when the
// mean of its corners is.
int strayTriangles(const KSH::Mesh& mesh, double degrees, bool each) {
    const float limit = static_cast<float>(std::cos(degrees * kPi / 180.0));
    int stray = 0;
    for (std::size_t t = 0; t < mesh.indices.size() / 3; ++t) {
        const KSH::Point face = faceNormal(mesh, t);
        KSH::Point sum;
        bool off = false;
        for (int k = 0; k < 3; ++k) {
            const KSH::Point& n = mesh.normals[mesh.indices[t * 3 + k]];
            off = off || KSH::dot(n, face) < limit;
            sum = sum + n;
        }
        if (each ? off : KSH::dot(KSH::normalize(sum), face) < limit)
            ++stray;
    }
    return stray;
}

class FaceNormalsTest : public BuildTest {
protected:
    FaceNormalsTest() { setSmoothing(0.0); }

    void setSmoothing(double degrees) {
        scene.surface(surface).floats["SmoothingAngle"] = {degrees * kPi / 180.0, 0, 0};
    }

    // A unit cube of six quadrangles, each wound to face outwards.
    LWItemID cube(const std::string& name) {
        LWItemID object = scene.addObject(name, "Shapes.lwo");
        std::vector<LWPntID> p;
        for (int i = 0; i < 8; ++i)
            p.push_back(scene.addPoint(object, i & 1, (i >> 1) & 1, (i >> 2) & 1));
        for (auto face : {std::array<int, 4>{0, 2, 3, 1},
                          {4, 5, 7, 6},
                          {0, 1, 5, 4},
                          {2, 6, 7, 3},
                          std::array<int, 4>{0, 4, 6, 2},
                          {1, 3, 7, 5}})
            scene.addPolygon(object, {p[face[0]], p[face[1]], p[face[2]], p[face[3]]}, "Shape");
        return object;
    }

    // A ring of `around` x `across` quadrangles: radius 2, tube radius 0.5.
    LWItemID torus(const std::string& name, int around, int across) {
        LWItemID object = scene.addObject(name, "Shapes.lwo");
        std::vector<LWPntID> p;
        for (int i = 0; i < around; ++i) {
            for (int j = 0; j < across; ++j) {
                const double u = 2 * kPi * i / around, v = 2 * kPi * j / across;
                const double r = 2 + 0.5 * std::cos(v);
                p.push_back(scene.addPoint(object, static_cast<float>(r * std::cos(u)),
                                           static_cast<float>(0.5 * std::sin(v)),
                                           static_cast<float>(r * std::sin(u))));
            }
        }
        auto at = [&](int i, int j) {
            return p[static_cast<std::size_t>((i % around) * across + j % across)];
        };
        for (int i = 0; i < around; ++i)
            for (int j = 0; j < across; ++j)
                scene.addPolygon(object, {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)}, "Shape");
        return object;
    }

    static const KSH::Mesh& onlyMesh(const KSH::Shape& shape) {
        EXPECT_EQ(shape.objects.size(), 1u);
        return shape.meshes.at(static_cast<std::size_t>(shape.objects.at(0).firstMesh));
    }

    LWSurfaceID surface = scene.addSurface("Shape", "Shapes.lwo");
};

struct Placement {
    const char* name;
    std::int32_t meshesAsNodes;
    bool turned;
};

std::ostream& operator<<(std::ostream& out, const Placement& p) {
    return out << p.name;
}

class PlacedFaceNormalsTest : public FaceNormalsTest, public ::testing::WithParamInterface<Placement> {
protected:
    void place(LWItemID object) {
        data.ExportMeshesAsNodes = GetParam().meshesAsNodes;
        if (GetParam().turned) {
            scene.setPosition(object, 1, 4, -2);
            scene.setRotation(object, kPi / 2, kPi / 5, kPi / 7);
        }
        exportAs(object, kExportMeshOrNode);
    }
};

// A flat cube keeps four vertices per face, each with the face's normal,
// wherever its points are stored: in its node's space, or in world space on
// "Root".
TEST_P(PlacedFaceNormalsTest, AFlatCubeShadesEveryTriangleWithItsFaceNormal) {
    place(cube("Cube"));
    const KSH::Shape shape = build();
    const KSH::Mesh& mesh = onlyMesh(shape);
    EXPECT_EQ(mesh.vertices.size(), 24u);
    ASSERT_EQ(mesh.indices.size(), 36u);
    EXPECT_EQ(strayTriangles(mesh, 0.1, true), 0);
    for (std::size_t v = 0; v < mesh.normals.size(); ++v) {
        EXPECT_NEAR(KSH::length(mesh.normals[v]), 1.0f, 1e-5f) << v;
        EXPECT_EQ(mesh.encodedNormals[v], KSH::Mesh::encodeNormal(mesh.normals[v])) << v;
    }
    EXPECT_TRUE(monitorShows("---- Mesh has 8 physical points, 24 points exported "));
}

// A smoothed ring keeps one vertex per point: the corners of a point carry
// the same smoothed normal, which still faces the way of every triangle.
TEST_P(PlacedFaceNormalsTest, ASmoothedTorusKeepsItsSharedVertices) {
    setSmoothing(89.0);
    place(torus("Ring", 12, 8));
    const KSH::Shape shape = build();
    const KSH::Mesh& mesh = onlyMesh(shape);
    EXPECT_EQ(mesh.vertices.size(), 96u);
    ASSERT_EQ(mesh.indices.size(), 96u * 6);
    EXPECT_EQ(strayTriangles(mesh, 30.0, false), 0);
}

// A quadrangle with one corner lifted out of its plane, not smoothed: each
// of its two triangles shows its own face, as the host draws it once cut.
TEST_P(PlacedFaceNormalsTest, TrianglesOfAFlatPolygonOutOfPlaneShowTheirOwnFaces) {
    LWItemID object = scene.addObject("Sail", "Shapes.lwo");
    LWPntID a = scene.addPoint(object, 0, 0, 0), b = scene.addPoint(object, 0, 0, 1);
    LWPntID c = scene.addPoint(object, 1, 0.6f, 1), d = scene.addPoint(object, 1, 0, 0);
    scene.addPolygon(object, {a, b, c, d}, "Shape");
    place(object);
    const KSH::Shape shape = build();
    const KSH::Mesh& mesh = onlyMesh(shape);
    ASSERT_EQ(mesh.indices.size(), 6u);
    EXPECT_EQ(strayTriangles(mesh, 0.1, true), 0);
    // The two faces differ, so the corners they share are split.
    EXPECT_EQ(mesh.vertices.size(), 6u);
}

INSTANTIATE_TEST_SUITE_P(Placements, PlacedFaceNormalsTest,
                         ::testing::Values(Placement{"AsNode", 1, false}, Placement{"AsNodeTurned", 1, true},
                                           Placement{"OnRoot", 0, false}, Placement{"OnRootTurned", 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Points that all follow one turned bone are stored in the bone's space; the
// normals turn with them.
TEST_F(FaceNormalsTest, ACubeOnATurnedBoneKeepsItsFacesInTheBonesSpace) {
    LWItemID body = cube("Body");
    LWItemID bone = scene.addBone(body, "Spine");
    scene.setRest(bone, {0.5, 0, 0}, {kPi / 3, kPi / 4, 0});
    scene.item(bone).weightMap = "spine";
    for (const auto& point : scene.item(body).geometry.points)
        scene.setVMapValue(body, LWVMAP_WGHT, "spine", point.id, {1.0f});
    exportAs(body, kExportMeshOrNode);
    KSH::Shape shape = build();
    ASSERT_EQ(shape.objects.size(), 1u);
    EXPECT_EQ(shape.objects[0].nodeIndex, nodeIndexOfName(shape, "Spine"));
    const KSH::Mesh& mesh = onlyMesh(shape);
    EXPECT_EQ(mesh.vertices.size(), 24u);
    EXPECT_EQ(strayTriangles(mesh, 0.1, true), 0);
}

// Without smoothing the two sides of a double-sided cube are flat too, the
// back side facing inwards.
TEST_F(FaceNormalsTest, BothSidesOfADoubleSidedFlatCubeFaceTheirWay) {
    scene.surface(surface).ints["Sidedness"] = 3;
    prefs.ExportDoubleSided = 1;
    exportAs(cube("Box"), kExportMeshOrNode);
    const KSH::Shape shape = build();
    const KSH::Mesh& mesh = onlyMesh(shape);
    EXPECT_EQ(mesh.vertices.size(), 48u);
    ASSERT_EQ(mesh.indices.size(), 72u);
    EXPECT_EQ(strayTriangles(mesh, 0.1, true), 0);
    // The back triangles' normals point to the cube's middle.
    const KSH::Point middle{0.5f, 0.5f, 0.5f};
    for (std::size_t t = 12; t < 24; ++t) {
        const KSH::Point& corner = mesh.vertices[mesh.indices[t * 3]];
        EXPECT_LT(KSH::dot(mesh.normals[mesh.indices[t * 3]], corner - middle), 0.0f) << t;
    }
}

// Real objects: the host's sample files and the demo's, each exported alone
// with every layer as an object of its own.
class ObjectFileNormalsTest : public FaceNormalsTest {
protected:
    // Every .lwo file under `folder`, in name order.
    static std::vector<std::filesystem::path> objectFiles(const std::filesystem::path& folder) {
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
            if (entry.path().extension() == ".lwo")
                files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        return files;
    }

    // Triangles of the file's exported meshes whose corners' mean normal is
    // more than 60 degrees from their face.
    int strayTrianglesOf(const std::filesystem::path& file) {
        // The files before it stay in the scene, left out of the export.
        for (LWItemID earlier : m_Loaded)
            exportAs(earlier, 0);
        headless::files::ObjectLoader loader(host);
        std::string error;
        for (int layer = 0;; ++layer) {
            LWItemID item = loader.load({file, layer, "", 0}, error);
            if (item == 0)
                break;
            exportAs(item, kExportMeshOrNode);
            m_Loaded.push_back(item);
        }
        EXPECT_FALSE(m_Loaded.empty()) << error;
        const KSH::Shape shape = build();
        int stray = 0;
        for (const KSH::Mesh& mesh : shape.meshes)
            stray += strayTriangles(mesh, 60.0, false);
        return stray;
    }

    std::vector<LWItemID> m_Loaded;
};

TEST_F(ObjectFileNormalsTest, SampleAndExampleObjectsFaceTheirTriangles) {
    const std::filesystem::path samples = std::filesystem::path(KESTREL_SHARED_DIR) / "samples/lightwave";
    std::vector<std::filesystem::path> files = objectFiles(KESTREL_EXAMPLES_DIR "/objects");
    if (std::filesystem::is_directory(samples)) {
        for (const auto& file : objectFiles(samples))
            files.push_back(file);
    }
    ASSERT_FALSE(files.empty());
    for (const auto& file : files) {
        SCOPED_TRACE(file.string());
        EXPECT_EQ(strayTrianglesOf(file), 0);
    }
}

} // namespace
