// Collision primitives.
#include "shape/primitives.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace KSH;

// Fixes the exact vertex and index order, so a change that still draws the same box fails here.
// Bit 0 of a vertex number picks max x, bit 1 max y and bit 2 max z: vertex 5 is binary 101, which
// gives (1, -2, 3).
TEST(ShapeBoxMesh, LayoutIsFixed) {
    const Box box = {{-1, -2, -3}, {1, 2, 3}};
    const BoxMesh mesh(box);
    EXPECT_EQ(mesh.type, Mesh::StandardType);
    ASSERT_EQ(mesh.vertices.size(), 8u);
    EXPECT_EQ(mesh.vertices[0], (Point{-1, -2, -3}));
    EXPECT_EQ(mesh.vertices[1], (Point{1, -2, -3}));
    EXPECT_EQ(mesh.vertices[2], (Point{-1, 2, -3}));
    EXPECT_EQ(mesh.vertices[3], (Point{1, 2, -3}));
    EXPECT_EQ(mesh.vertices[4], (Point{-1, -2, 3}));
    EXPECT_EQ(mesh.vertices[5], (Point{1, -2, 3}));
    EXPECT_EQ(mesh.vertices[6], (Point{-1, 2, 3}));
    EXPECT_EQ(mesh.vertices[7], (Point{1, 2, 3}));
    // The first ten indices wind once round the four sides and end on 0, 4 again to close the
    // loop. The next four cover the max z face and the last four the min z face.
    EXPECT_EQ(mesh.indices, (std::vector<uint16_t>{0, 4, 1, 5, 3, 7, 2, 6, 0, 4, 6, 7, 4, 5, 0, 1, 2, 3}));
    ASSERT_EQ(mesh.primitives.size(), 3u);
    // Each primitive starts where the one before it ends: 0 + 10 = 10, 10 + 4 = 14, and 14 + 4
    // gives all 18 indices.
    const uint32_t starts[] = {0, 10, 14}, counts[] = {10, 4, 4};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(mesh.primitives[i].firstIndex, starts[i]);
        EXPECT_EQ(mesh.primitives[i].indexCount, counts[i]);
        EXPECT_EQ(mesh.primitives[i].type, 0x70000000u);
    }
    for (const Point2D& t : mesh.texCoords) {
        EXPECT_EQ(t, (Point2D{0, 0}));
    }
    EXPECT_EQ(mesh.texCoords.size(), 8u);
    EXPECT_EQ(mesh.normals.size(), 8u);
    EXPECT_EQ(mesh.encodedNormals.size(), 8u);
    EXPECT_EQ(mesh.frameCount, 1);
    EXPECT_EQ(mesh.verticesPerFrame, 8);
    EXPECT_EQ(mesh.parentMesh, -1);
    EXPECT_EQ(mesh.bounds, box); // stays the given box
    EXPECT_EQ(mesh.center, (Point{0, 0, 0}));
    // The radius is half the diagonal, measured from the centre at the origin to the corner (1, 2,
    // 3).
    EXPECT_EQ(mesh.radius, length(Point{1, 2, 3}));
    // A strip of n indices makes n - 2 triangles, so 10, 4 and 4 indices give 8 + 2 + 2 = 12.
    EXPECT_EQ(mesh.triangleCount(), 12);
}

TEST(ShapeBoxMesh, NormalsPointFromTheCentre) {
    // The cube lies away from the origin, with its centre at (3, 3, 3). Vertex 0 is (2, 2, 2), so
    // its normal must point to (-1, -1, -1); a normal taken from the origin would point the
    // opposite way.
    const BoxMesh cube({{2, 2, 2}, {4, 4, 4}});
    EXPECT_EQ(cube.normals[0], normalize(Point{-1, -1, -1}));
    EXPECT_EQ(cube.normals[7], normalize(Point{1, 1, 1}));
    EXPECT_EQ(cube.normals[1], normalize(Point{1, -1, -1}));
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(cube.encodedNormals[i], encodeNormal(cube.normals[i]));
    }
    EXPECT_EQ(cube.encodedNormals[7], encodeNormal(normalize(Point{1, 1, 1})));

    // Every vertex coincides with the centre, so there is no direction to normalize. The mesh
    // keeps its full layout, and a NaN from dividing by a zero length would fail the comparisons
    // below.
    const BoxMesh flat({{1, 1, 1}, {1, 1, 1}}); // zero size: all normals zero
    EXPECT_EQ(flat.vertices.size(), 8u);
    EXPECT_EQ(flat.indices.size(), 18u);
    EXPECT_EQ(flat.primitives.size(), 3u);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(flat.normals[i], (Point{0, 0, 0}));
        EXPECT_EQ(flat.encodedNormals[i], 0);
    }
    EXPECT_EQ(flat.radius, 0.0f);
}

// The table fits 64 * complexity, rounded down to an even number and kept within 4 to 64. For
// example 0.11 gives 7.04 and so 6, 0.99 gives 63.36 and so 62, and 0.05 gives 3.2, which is
// raised to 4. NaN takes the minimum too.
TEST(ShapeCylinderMesh, SegmentCounts) {
    const struct {
        float complexity;
        int segments;
    } cases[] = {{0.0f, 4},   {0.05f, 4}, {0.07f, 4}, {0.1f, 6}, {0.11f, 6}, {0.125f, 8},       {0.5f, 32},
                 {0.99f, 62}, {1.0f, 64}, {1.5f, 64}, {100, 64}, {-1.0f, 4}, {std::nanf(""), 4}};
    for (const auto& c : cases) {
        EXPECT_EQ(CylinderMesh::segmentCount(c.complexity), c.segments) << "complexity " << c.complexity;
        // For NaN just the segment count is checked; no mesh is built from it.
        if (std::isnan(c.complexity)) {
            continue;
        }
        const CylinderMesh mesh({{-1, -1, 0}, {1, 1, 2}}, 1.0f, c.complexity);
        const std::size_t n = static_cast<std::size_t>(c.segments);
        // Each end has one centre vertex and a ring of n, hence 2n + 2.
        EXPECT_EQ(mesh.vertices.size(), 2 * n + 2) << "complexity " << c.complexity;
        EXPECT_EQ(mesh.primitives.size(), 3 * n);
        // Two caps of n triangles take 3n indices each and the n sides take 4n, so 10n in all; 64
        // segments need 640.
        EXPECT_EQ(mesh.indices.size(), 10 * n);
        EXPECT_EQ(mesh.texCoords.size(), mesh.vertices.size());
        EXPECT_EQ(mesh.normals.size(), mesh.vertices.size());
        EXPECT_EQ(mesh.encodedNormals.size(), mesh.vertices.size());
        EXPECT_EQ(mesh.verticesPerFrame, static_cast<int32_t>(mesh.vertices.size()));
    }
}

// Complexity 0 gives the minimum of four segments. Vertex 0 is the bottom centre, 1 to 4 the
// bottom ring, 5 the top centre and 6 to 9 the top ring. The axis runs through the middle of the
// box in x and y, and the box's z range sets the two ends.
TEST(ShapeCylinderMesh, FourSegmentLayout) {
    const Box box = {{0, 0, -1}, {4, 2, 3}};
    const CylinderMesh mesh(box, 2.0f, 0.0f);
    ASSERT_EQ(mesh.vertices.size(), 10u);
    const float cx = 2, cy = 1;
    EXPECT_EQ(mesh.vertices[0], (Point{cx, cy, -1}));
    EXPECT_EQ(mesh.vertices[5], (Point{cx, cy, 3}));
    // The ring angles accumulate in single precision from a double step.
    const double step = static_cast<double>(6.2831855f) / 4.0;
    // The sum is narrowed to float after each step, and the test repeats that rounding because it
    // compares exactly. Using k * step instead could differ in the last bits.
    float theta = 0;
    for (int k = 1; k <= 4; ++k) {
        const Point bottom = {cx + 2.0f * std::cos(theta), cy + 2.0f * std::sin(theta), -1};
        EXPECT_EQ(mesh.vertices[static_cast<std::size_t>(k)], bottom) << "k " << k;
        EXPECT_EQ(mesh.vertices[static_cast<std::size_t>(5 + k)], (Point{bottom.x, bottom.y, 3}));
        theta = static_cast<float>(theta + step);
    }
    // A side takes bottom k, top k, bottom k + 1, top k + 1. The last side wraps to the first ring
    // vertices, 1 and 6, instead of running on to 5 and 10.
    const std::vector<uint16_t> expected = {
        0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1,             // bottom cap
        5, 7, 6, 5, 8, 7, 5, 9, 8, 5, 6, 9,             // top cap, reverse winding
        1, 6, 2, 7, 2, 7, 3, 8, 3, 8, 4, 9, 4, 9, 1, 6, // sides, then the closing side
    };
    EXPECT_EQ(mesh.indices, expected);
    uint32_t start = 0;
    for (std::size_t i = 0; i < mesh.primitives.size(); ++i) {
        // The eight cap triangles come first, so they start at 0, 3, up to 21, and the four sides
        // start at 24, 28, 32 and 36.
        const uint32_t count = i < 8 ? 3 : 4;
        EXPECT_EQ(mesh.primitives[i].firstIndex, start);
        EXPECT_EQ(mesh.primitives[i].indexCount, count);
        EXPECT_EQ(mesh.primitives[i].type, 0x70000000u);
        start += count;
    }
    // Texture coordinates (x + z, y + z).
    for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
        const Point& v = mesh.vertices[i];
        EXPECT_EQ(mesh.texCoords[i], (Point2D{v.x + v.z, v.y + v.z}));
    }
    // Normals from the construction-time centre (2, 1, 1).
    EXPECT_EQ(mesh.normals[0], normalize(Point{0, 0, -2}));
    EXPECT_EQ(mesh.normals[5], normalize(Point{0, 0, 2}));
    // Ring normals point away from the centre of the solid, not straight out from the axis: vertex
    // 6 is (4, 1, 3), so its direction is (2, 0, 2).
    EXPECT_EQ(mesh.normals[6], normalize(mesh.vertices[6] - Point{2, 1, 1}));
    EXPECT_EQ(mesh.encodedNormals[6], encodeNormal(mesh.normals[6]));
}

TEST(ShapeCylinderMesh, BoundsAndRadiusAreRecomputed) {
    const float r = 3.0f, h = 8.0f;
    // The box is 20 wide but the radius is 3, so bounds copied from the box would show 10 instead
    // of 3.
    const CylinderMesh mesh({{-10, -10, 0}, {10, 10, h}}, r, 0.5f);
    // Bounds come from the vertices, not from the given box.
    EXPECT_NEAR(mesh.bounds.max.x, 3.0f, 1e-6f);
    // The x limits come from sine and cosine and get a tolerance; the z limits are taken over
    // unchanged and compare exactly.
    EXPECT_NEAR(mesh.bounds.min.x, -3.0f, 1e-6f);
    EXPECT_EQ(mesh.bounds.min.z, 0.0f);
    EXPECT_EQ(mesh.bounds.max.z, h);
    EXPECT_EQ(mesh.center, boxCenterFromMax(mesh.bounds));
    // The radius is the distance to a ring vertex, not the given radius.
    EXPECT_NEAR(mesh.radius, std::sqrt(r * r + (h / 2) * (h / 2)), 1e-5f);
    float largest = 0;
    for (const Point& v : mesh.vertices) {
        largest = std::max(largest, length(v - mesh.center));
    }
    EXPECT_EQ(mesh.radius, largest);
    // Complexity 0.5 gives 32 segments: 32 triangles in each cap and two for each side.
    EXPECT_EQ(mesh.triangleCount(), 32 + 32 + 64);
}

TEST(ShapeBrushMesh, CopiesIntoAPlainMesh) {
    const BoxMesh box({{0, 0, 0}, {1, 1, 1}});
    // Copying to the base type keeps just the Mesh part, which must therefore hold all the
    // generated geometry.
    const Mesh copy = box;
    EXPECT_EQ(copy.vertices.size(), 8u);
    EXPECT_EQ(copy.indices, box.indices);
    BoxMesh regenerated = box;
    regenerated.generate(); // generating again gives the same mesh, not a doubled one
    EXPECT_EQ(regenerated.vertices.size(), 8u);
    EXPECT_EQ(regenerated.indices.size(), 18u);
}
