// placeObjectGeometry places every object vertex once for the bounds and the
// finite check: its bounds, centre and radii must be bit for bit those of the
// shape's own computeBounds, computeCenter, computeRadius and
// computeCylinderRadius, and its finding that of a walk stopping at the first
// problem.
#include "build/finite_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kHuge = 3.0e38f;

KSH::Mesh meshOf(std::vector<KSH::Point> vertices) {
    KSH::Mesh mesh(KSH::Mesh::StandardType);
    mesh.vertices = std::move(vertices);
    mesh.normals.assign(mesh.vertices.size(), KSH::Point{0, 0, 1});
    return mesh;
}

// Two nodes, the second a turned and moved child of the first; objects
// "A" on the root and "B" on the child, of two meshes each (B's second a
// null mesh), and "C" whose mesh range runs past the list.
KSH::Shape twoObjects() {
    KSH::Shape shape;
    shape.names = {"root", "child", "A", "B", "C"};
    shape.nodes = {KSH::Node{0, -1}, KSH::Node{1, 0}};
    shape.restTranslations = {KSH::Point{1, 2, 3}, KSH::Point{-4, 0.5f, 7}};
    shape.restRotations = {KSH::Quaternion{}, KSH::Quaternion{0, 0, 0.6f, 0.8f}};
    shape.meshes.push_back(meshOf({{0, 0, 0}, {1, 2, 3}, {-3, 1, 0.25f}}));
    shape.meshes.push_back(meshOf({{5, 5, 5}}));
    shape.meshes.push_back(meshOf({{2, -1, 4}, {0.5f, 0.5f, -9}}));
    shape.meshes.push_back(KSH::Mesh(KSH::Mesh::NullType));
    shape.meshes.push_back(meshOf({{-7, 3, 1}}));
    shape.objects = {KSH::Object{2, 2, 0, 0}, KSH::Object{3, 2, 2, 1}, KSH::Object{4, 3, 4, 1}};
    for (KSH::Mesh& mesh : shape.meshes)
        mesh.computeBounds();
    return shape;
}

bool sameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

void expectSameBits(const KSH::Point& a, const KSH::Point& b, const char* what) {
    EXPECT_TRUE(sameBits(a.x, b.x) && sameBits(a.y, b.y) && sameBits(a.z, b.z))
        << what << ": (" << a.x << ", " << a.y << ", " << a.z << ") against (" << b.x << ", " << b.y << ", "
        << b.z << ")";
}

struct Case {
    const char* name;
    std::function<void(KSH::Shape&)> change;
    const char* what; // nullptr when every value is finite
    const char* where;
};

TEST(ObjectGeometryTest, GivesTheShapesOwnBoundsAndRadiiAndTheFirstProblem) {
    const Case cases[] = {
        {"finite objects", [](KSH::Shape&) {}, nullptr, ""},
        {"no objects, bounds kept",
         [](KSH::Shape& s) {
             s.objects.clear();
             s.bounds = KSH::Box{{1, 1, 1}, {2, 3, 4}};
         },
         nullptr, ""},
        {"null meshes only",
         [](KSH::Shape& s) {
             s.objects = {KSH::Object{3, 1, 3, 1}};
             s.bounds = KSH::Box{{1, 1, 1}, {2, 3, 4}};
         },
         nullptr, ""},
        {"a NaN vertex, then a NaN normal after it",
         [](KSH::Shape& s) {
             s.meshes[2].vertices[1].y = kNaN;
             s.meshes[4].normals[0].x = kNaN;
         },
         "a vertex is not finite", "object B"},
        {"a NaN normal before a NaN vertex",
         [](KSH::Shape& s) {
             s.meshes[1].normals[0].z = kNaN;
             s.meshes[2].vertices[0].x = kNaN;
         },
         "a normal is not finite", "object A"},
        {"a vertex placed past the largest float",
         [](KSH::Shape& s) {
             s.restTranslations[1].x = kHuge;
             s.meshes[2].vertices[0].x = kHuge;
         },
         "a vertex placed by its node is not finite", "object B"},
        {"an overflowing mesh radius", [](KSH::Shape& s) { s.meshes[4].radius = INFINITY; },
         "its mesh bounds or radius overflow", "object C"},
        {"bounds that overflow, named by the farthest object",
         [](KSH::Shape& s) {
             // Along the child's turning axis; their span is past the largest float.
             s.meshes[0].vertices[0] = {0, 0, -2.9e38f};
             s.meshes[4].vertices[0] = {0, 0, kHuge};
             s.restTranslations = {KSH::Point{}, KSH::Point{}};
             for (KSH::Mesh& mesh : s.meshes)
                 mesh.computeBounds();
         },
         "the shape's bounds, centre or radius overflow", "object C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KSH::Shape expected = twoObjects();
        c.change(expected);
        KSH::Shape placed = expected;
        expected.computeBounds();
        expected.computeCenter();
        expected.computeRadius();
        expected.computeCylinderRadius();

        const NonFinite found = placeObjectGeometry(placed);
        expectSameBits(placed.bounds.min, expected.bounds.min, "bounds min");
        expectSameBits(placed.bounds.max, expected.bounds.max, "bounds max");
        expectSameBits(placed.center, expected.center, "centre");
        EXPECT_TRUE(sameBits(placed.radius, expected.radius)) << placed.radius << " " << expected.radius;
        EXPECT_TRUE(sameBits(placed.cylinderRadius, expected.cylinderRadius))
            << placed.cylinderRadius << " " << expected.cylinderRadius;
        EXPECT_EQ(found.what, c.what ? c.what : "");
        EXPECT_EQ(found.where, c.where);
    }
}

} // namespace
