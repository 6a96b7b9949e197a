// Mesh record.
#include "shape/mesh.h"
#include "shape/shape_stream.h"

#include "test_bytes.h"

#include <gtest/gtest.h>
#include <sstream>

using namespace KSH;
using ShapeTest::bitsOf;

namespace {

// Checks the values a mesh computes about itself, its editing methods, and the exact order in
// which write spreads it over the stream's 32-bit, 16-bit and 8-bit areas. A guard puts the same
// running number into all three areas, so an extra or lost value shows up as a shifted guard.
// Expected words are listed by hand, with floats turned into their bits so that comparison is
// exact. The layout tests with content start from one shared triangle.
std::vector<uint32_t> floatsAsWords(std::initializer_list<float> values) {
    std::vector<uint32_t> words;
    for (float v : values) {
        words.push_back(bitsOf(v));
    }
    return words;
}

// A small standard mesh: one triangle with a material.
Mesh triangleMesh() {
    Mesh mesh;
    mesh.vertices = {{0, 0, 0}, {2, 0, 0}, {0, 1, 0}};
    mesh.texCoords = {{0, 0}, {1, 0}, {0, 1}};
    mesh.normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    // 108 is the table index that encodeNormal gives for (0, 0, 1).
    mesh.encodedNormals = {108, 108, 108};
    mesh.indices = {0, 1, 2};
    mesh.primitives.push_back({0, 3, 0x60000002u});
    mesh.verticesPerFrame = 3;
    mesh.flags = 0x10000000u;
    // The order matters: the centre comes from the bounds and the radius is measured from the
    // centre. Here they are (0, 0, 0) to (2, 1, 0), then (1, 0.5, 0), then sqrt(1.25).
    mesh.computeBounds();
    mesh.computeCenter();
    mesh.computeRadius();
    return mesh;
}

} // namespace

TEST(ShapeMesh, CreatedEmpty) {
    const Mesh mesh(Mesh::SkinType);
    EXPECT_EQ(mesh.type, 1);
    EXPECT_EQ(mesh.frameCount, 1);
    EXPECT_EQ(mesh.materialFrameCount, 1);
    EXPECT_EQ(mesh.parentMesh, -1);
    // A new mesh has all-zero bounds, not the inside-out emptyBox() that computeBounds leaves when
    // there are no vertices.
    EXPECT_EQ(mesh.bounds, Box{});
    EXPECT_EQ(mesh.center, Point{});
    EXPECT_EQ(mesh.radius, 0.0f);
    EXPECT_EQ(mesh.verticesPerFrame, 0);
    EXPECT_EQ(mesh.flags, 0u);
    EXPECT_TRUE(mesh.vertices.empty());
    EXPECT_EQ(Mesh().type, 0);
}

TEST(ShapeMesh, BoundsCentreRadius) {
    Mesh mesh;
    mesh.computeBounds();
    EXPECT_EQ(mesh.bounds, emptyBox()); // no vertices: the reset value stays
    mesh.computeRadius();
    EXPECT_EQ(mesh.radius, 0.0f);

    mesh.vertices = {{1, 2, 3}, {-1, 0, 7}, {0, 4, 5}};
    mesh.computeBounds();
    EXPECT_EQ(mesh.bounds, (Box{{-1, 0, 3}, {1, 4, 7}}));
    mesh.computeCenter();
    EXPECT_EQ(mesh.center, boxCenterFromMax(mesh.bounds));
    EXPECT_EQ(mesh.center, (Point{0, 2, 5}));
    mesh.computeRadius();
    // This is the farthest vertex; the other two lie sqrt(5) and 2 from the centre.
    EXPECT_EQ(mesh.radius, 3.0f); // (-1, 0, 7) - (0, 2, 5) = (-1, -2, 2)
}

TEST(ShapeMesh, TranslateAndRotateRecomputeButKeepNormals) {
    Mesh mesh;
    mesh.vertices = {{1, 0, 0}, {3, 0, 0}};
    mesh.normals = {{1, 0, 0}, {1, 0, 0}};
    mesh.translateVertices(0, 0, 2);
    EXPECT_EQ(mesh.vertices[1], (Point{3, 0, 2}));
    EXPECT_EQ(mesh.bounds, (Box{{1, 0, 2}, {3, 0, 2}}));
    EXPECT_EQ(mesh.center, (Point{2, 0, 2}));
    EXPECT_EQ(mesh.radius, 1.0f);
    const Quaternion q = fromAxisAngle({0, 0, 1}, 1.57079637f);
    mesh.rotateVertices(q);
    EXPECT_EQ(mesh.vertices[0], rotate(q, {1, 0, 2}));
    // The quarter turn takes +x to -y, so (3, 0, 2) lands near (0, -3, 2) and supplies the new
    // lower bound in y.
    EXPECT_NEAR(mesh.vertices[1].y, -3.0f, 1e-5f);
    EXPECT_EQ(mesh.bounds.min.y, mesh.vertices[1].y);
    // A caller that wants the normals turned as well has to do so itself.
    EXPECT_EQ(mesh.normals[0], (Point{1, 0, 0}));
}

TEST(ShapeMesh, TriangleCount) {
    Mesh mesh;
    EXPECT_EQ(mesh.triangleCount(), 0);
    mesh.primitives.push_back({0, 10, Primitive::Indexed | Primitive::Strip});
    mesh.primitives.push_back({10, 6, Primitive::Indexed});
    // A strip of n indices makes n - 2 triangles, a plain list n / 3.
    EXPECT_EQ(mesh.triangleCount(), 10);                    // 8 + 2
    mesh.primitives.push_back({16, 7, Primitive::Indexed}); // 7 / 3 = 2
    EXPECT_EQ(mesh.triangleCount(), 12);
}

TEST(ShapeMesh, SetMaterial) {
    Mesh mesh;
    mesh.primitives.push_back({0, 3, 0x70000000u});
    mesh.primitives.push_back({3, 3, 0x20000007u});
    mesh.setMaterial(5);
    // The old material is replaced, not merged, and bit 28 is cleared too: the top digit 7 becomes
    // 6, while the 2 of the next primitive has no such bit and stays.
    EXPECT_EQ(mesh.primitives[0].type, 0x60000000u | 5u);
    EXPECT_EQ(mesh.primitives[1].type, 0x20000005u);
    mesh.setMaterial(0xF2345678u); // only the low 28 bits count
    EXPECT_EQ(mesh.primitives[0].type, 0x62345678u);
}

TEST(ShapeMesh, AddBoneNodeAndBindTransform) {
    Mesh mesh(Mesh::SkinType);
    EXPECT_EQ(mesh.addBoneNode(7), 0);
    EXPECT_EQ(mesh.addBoneNode(3), 1);
    // A node already in the list returns its existing slot and adds nothing.
    EXPECT_EQ(mesh.addBoneNode(7), 0);
    ASSERT_EQ(mesh.nodeIndices, (std::vector<int32_t>{7, 3}));
    // Each new slot also gets an identity transform, which keeps both lists the same length.
    // setBindTransform takes the slot, not the node number.
    ASSERT_EQ(mesh.bindTransforms.size(), 2u);
    EXPECT_EQ(mesh.bindTransforms[0], identityMatrix());

    mesh.setBindTransform(1, {1, 2, 3}, kIdentityQuaternion);
    Matrix expected = identityMatrix();
    expected.m[3] = -1;
    expected.m[7] = -2;
    expected.m[11] = -3;
    EXPECT_EQ(mesh.bindTransforms[1], expected);

    const Point t = {0.5f, 1.5f, -2};
    const Quaternion q = fromEuler(0.1f, 0.2f, 0.3f);
    mesh.setBindTransform(0, t, q);
    // The bind transform is the inverse of the node's placement: toMatrix(q) with the rotated -t
    // in the fourth column.
    Matrix rotated = toMatrix(q);
    const Point c = rotate(inverse(q), -t);
    rotated.m[3] = c.x;
    rotated.m[7] = c.y;
    rotated.m[11] = c.z;
    EXPECT_EQ(mesh.bindTransforms[0], rotated);
}

TEST(ShapeMesh, NullMeshWritesOneWord) {
    std::ostringstream out;
    ShapeStream stream(out);
    Mesh(Mesh::NullType).write(stream);
    // The type word is all there is: no guard is written, so the running guard number does not
    // advance.
    EXPECT_EQ(stream.words32(), (std::vector<uint32_t>{4}));
    EXPECT_TRUE(stream.words16().empty());
    EXPECT_TRUE(stream.bytes8().empty());
    EXPECT_EQ(stream.guardCount(), 0);
}

TEST(ShapeMesh, EmptyStandardMesh) {
    std::ostringstream out;
    ShapeStream stream(out);
    Mesh mesh;
    mesh.radius = 0.9f; // stored as 0
    mesh.write(stream);
    // After the type and guard come the frame count, the material frame count and the parent,
    // whose -1 is stored as 0xFFFFFFFF.
    std::vector<uint32_t> expected = {0, 0 /* guard */, 1, 1, 0xFFFFFFFFu};
    expected.insert(expected.end(), 9, 0u);           // bounds min, max, center
    expected.push_back(0);                            // radius 0.9 -> 0
    expected.insert(expected.end(), {0, 0, 0, 0, 0}); // vertex, texcoord, primitive, index, secondary counts
    // Vertices per frame and flags, then the closing guard.
    expected.insert(expected.end(), {0, 0, 1 /* guard */});
    EXPECT_EQ(stream.words32(), expected);
    EXPECT_EQ(stream.words16(), (std::vector<uint16_t>{0, 1}));
    EXPECT_EQ(stream.bytes8(), (std::vector<uint8_t>{0, 1}));
}

TEST(ShapeMesh, StandardMeshLayout) {
    std::ostringstream out;
    ShapeStream stream(out);
    stream.putGuard(); // guards continue the running count
    Mesh mesh = triangleMesh();
    mesh.radius = 3.7f; // stored as 3
    mesh.secondaryIndices = {9};
    mesh.write(stream);

    std::vector<uint32_t> expected = {0 /* earlier guard */, 0 /* type */, 1 /* guard */, 1, 1, 0xFFFFFFFFu};
    for (uint32_t w : floatsAsWords({0, 0, 0, 2, 1, 0, 1, 0.5f, 0})) {
        expected.push_back(w);
    }
    // First the radius, 3.7 cut to 3, then the vertex count, which happens to be 3 as well.
    expected.push_back(3);
    expected.push_back(3);
    for (uint32_t w : floatsAsWords({0, 0, 0, 2, 0, 0, 0, 1, 0})) {
        expected.push_back(w);
    }
    expected.push_back(3);
    for (uint32_t w : floatsAsWords({0, 0, 1, 0, 0, 1})) {
        expected.push_back(w);
    }
    // The normals follow the texture coordinates with no count of their own in front.
    for (uint32_t w : floatsAsWords({0, 0, 1, 0, 0, 1, 0, 0, 1})) {
        expected.push_back(w);
    }
    // One primitive with its type word, the index count, the secondary index count, vertices per
    // frame, flags and the guard. Primitive ranges and index values go to the 16-bit area instead.
    expected.insert(expected.end(), {1, 0x60000002u, 3, 1, 3, 0x10000000u, 2 /* guard */});
    EXPECT_EQ(stream.words32(), expected);
    // 16-bit area: guard 0, guard 1, primitive (0, 3), indices 0 1 2, secondary 9, guard 2.
    EXPECT_EQ(stream.words16(), (std::vector<uint16_t>{0, 1, 0, 3, 0, 1, 2, 9, 2}));
    EXPECT_EQ(stream.bytes8(), (std::vector<uint8_t>{0, 1, 108, 108, 108, 2}));
}

TEST(ShapeMesh, SkinMeshLayout) {
    Mesh mesh = triangleMesh();
    mesh.type = Mesh::SkinType;
    const int32_t slot = mesh.addBoneNode(4);
    mesh.setBindTransform(slot, {0, 0, 1}, kIdentityQuaternion);
    mesh.vertexIndices = {0, 1, 2};
    // These are slots returned by addBoneNode, not node numbers: slot 0 stands for node 4.
    mesh.boneIndices = {0, 0, 0};
    mesh.weights = {1.0f, 0.5f, 0.25f};

    std::ostringstream out;
    ShapeStream standard(out);
    // Writing a copy as a standard mesh yields the expected common part, closing guard included,
    // without listing it again.
    Mesh asStandard = mesh;
    asStandard.type = Mesh::StandardType;
    asStandard.write(standard);

    ShapeStream skin(out);
    mesh.write(skin);
    const std::vector<uint32_t>& w = skin.words32();
    const std::size_t common = standard.words32().size();
    // The iterator arithmetic below needs at least this many words, so a shorter output must stop
    // the test here.
    ASSERT_GT(w.size(), common);
    EXPECT_EQ(w[0], 1u);
    // Word 0 is left out because it holds the type, the one word of the common part that differs.
    EXPECT_TRUE(std::equal(w.begin() + 1, w.begin() + static_cast<std::ptrdiff_t>(common),
                           standard.words32().begin() + 1));

    // The skin part repeats the vertex count, the vertices and the normals.
    std::vector<uint32_t> tail = {3};
    for (uint32_t v : floatsAsWords({0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1, 0, 0, 1})) {
        tail.push_back(v);
    }
    tail.push_back(1); // bone slots
    for (float f : mesh.bindTransforms[0].m) {
        tail.push_back(bitsOf(f));
    }
    // A single count of 3 covers three parallel lists, vertex indices, bone slots and weights, so
    // they must have equal lengths.
    tail.insert(tail.end(), {3, 0, 1, 2, 0, 0, 0});
    for (uint32_t v : floatsAsWords({1.0f, 0.5f, 0.25f})) {
        tail.push_back(v);
    }
    // The node list closes the record: one entry, node 4, then guard 2.
    tail.insert(tail.end(), {1, 4, 2 /* guard */});
    EXPECT_EQ(std::vector<uint32_t>(w.begin() + static_cast<std::ptrdiff_t>(common), w.end()), tail);
    // The encoded normals appear twice, once in the common part and once in the skin part, with
    // guard 1 between them.
    EXPECT_EQ(skin.bytes8(), (std::vector<uint8_t>{0, 108, 108, 108, 1, 108, 108, 108, 2}));
    EXPECT_EQ(skin.words16().size(), standard.words16().size() + 1); // the last guard
    EXPECT_EQ(bitsOf(mesh.bindTransforms[0].m[11]), bitsOf(-1.0f));
}
