// Shape model.
#include "shape/shape.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace KSH;

namespace {

constexpr float kHalfPi = 1.57079637f;

void expectNear(const Point& a, const Point& b, float eps = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// Appends to nodes, restTranslations and restRotations together, because a node's index also
// selects its rest entries. The returned index can serve as the parent of a later node. Child and
// sibling links keep their defaults.
int32_t addNode(Shape& shape, const char* name, int32_t parent, Point t, Quaternion r) {
    Node node;
    node.nameIndex = shape.addName(name);
    node.parentIndex = parent;
    shape.nodes.push_back(node);
    shape.restTranslations.push_back(t);
    shape.restRotations.push_back(r);
    return static_cast<int32_t>(shape.nodes.size() - 1);
}

// Sets nothing but the vertices. The mesh's own bounds and radius are not computed, so shape
// bounds that come out right must have been taken from the vertices.
Mesh meshWith(std::initializer_list<Point> vertices) {
    Mesh mesh;
    mesh.vertices = vertices;
    return mesh;
}

// The object covers meshes firstMesh up to, but not including, firstMesh + meshCount. The range is
// not checked here, which lets a test pass one that lies outside the list.
void addObject(Shape& shape, int32_t node, int32_t firstMesh, int32_t meshCount) {
    Object object;
    object.nodeIndex = node;
    object.firstMesh = firstMesh;
    object.meshCount = meshCount;
    shape.objects.push_back(object);
}

} // namespace

TEST(ShapeModel, CreatedEmpty) {
    const Shape shape;
    EXPECT_TRUE(shape.nodes.empty());
    EXPECT_TRUE(shape.meshes.empty());
    EXPECT_TRUE(shape.names.empty());
    EXPECT_EQ(shape.smallestSize, 0.0f);
    EXPECT_EQ(shape.smallestDetailLevel, 0);
    EXPECT_EQ(shape.radius, 0.0f);
    EXPECT_EQ(shape.bounds, Box{});
    const Node node;
    // Links start at -1 because 0 is a valid index; a zero default would tie each new node to the
    // first one.
    EXPECT_EQ(node.parentIndex, -1);
    EXPECT_EQ(node.firstObject, -1);
    EXPECT_EQ(node.firstChild, -1);
    EXPECT_EQ(node.nextSibling, -1);
    const Sequence sequence;
    EXPECT_EQ(sequence.duration, 1.0f);
    EXPECT_EQ(sequence.priority, 1);
    EXPECT_EQ(sequence.keyframeCount, 0);
    EXPECT_TRUE(sequence.rotationNodes.empty());
    const Detail detail;
    EXPECT_EQ(detail.reserved1, -1.0f);
    EXPECT_EQ(detail.reserved2, -1.0f);
}

// addName returns the index of a matching name or appends a new one, so indices handed out earlier
// stay valid.
TEST(ShapeModel, AddNameIgnoresLetterCaseAndKeepsTheFirstForm) {
    Shape shape;
    EXPECT_EQ(shape.addName("Root"), 0);
    EXPECT_EQ(shape.addName("Arm"), 1);
    EXPECT_EQ(shape.addName("ROOT"), 0);
    EXPECT_EQ(shape.addName("arm"), 1);
    // The whole name has to match; sharing the beginning "Arm" is not enough.
    EXPECT_EQ(shape.addName("Arm2"), 2);
    EXPECT_EQ(shape.addName(""), 3);
    // An empty string is stored once and found again like other names.
    EXPECT_EQ(shape.addName(""), 3);
    ASSERT_EQ(shape.names.size(), 4u);
    EXPECT_EQ(shape.names[0], "Root");
    EXPECT_EQ(shape.names[1], "Arm");
    // Only ASCII letters fold: bytes above 127 compare exactly.
    EXPECT_EQ(shape.addName("\xC3\xA4"), 4);
    // The two strings differ in their second byte alone, so each gets its own entry.
    EXPECT_EQ(shape.addName("\xC3\x84"), 5);
}

// Three rotations about different axes are used because quaternion products depend on their order;
// with a single shared axis, a swapped product would go unnoticed.
TEST(ShapeModel, NodeWorldTransformComposesRootFirst) {
    Shape shape;
    const Quaternion turn = fromAxisAngle({0, 0, 1}, kHalfPi); // rotate() takes x to -y
    const Quaternion tilt = fromAxisAngle({1, 0, 0}, 0.3f);
    const Quaternion spin = fromAxisAngle({0, 1, 0}, -0.8f);
    const int32_t root = addNode(shape, "Root", -1, {1, 2, 3}, turn);
    const int32_t child = addNode(shape, "Child", root, {1, 0, 0}, tilt);
    const int32_t grandchild = addNode(shape, "Grandchild", child, {0, 0, 2}, spin);

    const WorldTransform r = shape.nodeWorldTransform(root);
    EXPECT_EQ(r.translation, (Point{1, 2, 3})); // the root's translation is not rotated
    // The node's own rotation is the first factor and the one accumulated from its ancestors the
    // second. The root starts from identity, and the test repeats that product to get the same
    // floats.
    EXPECT_EQ(r.rotation, multiply(turn, kIdentityQuaternion));

    const WorldTransform c = shape.nodeWorldTransform(child);
    // The child's translation is rotated by the root's rotation only.
    EXPECT_EQ(c.translation, (Point{1, 2, 3}) + rotate(r.rotation, {1, 0, 0}));
    // The root's turn takes (1, 0, 0) to (0, -1, 0), and adding (1, 2, 3) gives (1, 1, 3).
    expectNear(c.translation, {1, 1, 3});
    EXPECT_EQ(c.rotation, multiply(tilt, r.rotation));

    const WorldTransform g = shape.nodeWorldTransform(grandchild);
    // The offset is turned by everything above the node but not by the node's own spin, which
    // affects just its rotation and whatever hangs below it.
    EXPECT_EQ(g.translation, c.translation + rotate(c.rotation, {0, 0, 2}));
    EXPECT_EQ(g.rotation, multiply(spin, c.rotation));
}

TEST(ShapeModel, NodeWorldTransformNeverReadsOutOfTheLists) {
    Shape shape;
    addNode(shape, "A", 5, {1, 0, 0}, kIdentityQuaternion); // parent outside the list ends the chain
    addNode(shape, "B", 2, {0, 1, 0}, kIdentityQuaternion);
    addNode(shape, "C", 1, {0, 0, 1}, kIdentityQuaternion); // B and C form a cycle
    EXPECT_EQ(shape.nodeWorldTransform(0).translation, (Point{1, 0, 0}));
    // An index outside the list gives no translation and the identity rotation instead of an
    // error.
    EXPECT_EQ(shape.nodeWorldTransform(-1).translation, (Point{0, 0, 0}));
    EXPECT_EQ(shape.nodeWorldTransform(7).rotation, kIdentityQuaternion);
    // Node 1 has parent 2 and node 2 has parent 1, so following parents without a limit would
    // never end. The translation of a cycle is left unchecked.
    const WorldTransform cycle = shape.nodeWorldTransform(1); // terminates
    EXPECT_EQ(cycle.rotation, kIdentityQuaternion);
    shape.restRotations.clear(); // missing rest entries count as identity
    // Just node 0 keeps its translation. It must still be applied although its rotation entry is
    // gone, so the two lists are checked separately.
    shape.restTranslations.resize(1);
    EXPECT_EQ(shape.nodeWorldTransform(0).translation, (Point{1, 0, 0}));
}

TEST(ShapeModel, NoObjects) {
    Shape shape;
    shape.bounds = {{1, 2, 3}, {4, 5, 6}};
    EXPECT_EQ(shape.computeBounds(), 0);
    EXPECT_EQ(shape.bounds, (Box{{1, 2, 3}, {4, 5, 6}})); // left as it was
    shape.computeCenter();
    // The centre is the midpoint of the bounds already stored, (1 + 4) / 2 = 2.5 in x, even
    // without objects.
    EXPECT_EQ(shape.center, (Point{2.5f, 3.5f, 4.5f}));
    // The sevens show that the functions really store zero and don't just return early with the
    // old values in place.
    shape.radius = 7;
    shape.cylinderRadius = 7;
    shape.computeRadius();
    shape.computeCylinderRadius();
    EXPECT_EQ(shape.radius, 0.0f);
    EXPECT_EQ(shape.cylinderRadius, 0.0f);
}

// The single vertex of the moved object lands at (10, 0, 4), and together with the cube this gives
// the expected bounds. Forgetting the node's translation would leave max x at 1.
TEST(ShapeModel, BoundsRadiusAndCylinderRadiusInShapeSpace) {
    Shape shape;
    const int32_t root = addNode(shape, "Root", -1, {0, 0, 0}, kIdentityQuaternion);
    const int32_t moved = addNode(shape, "Moved", root, {10, 0, 0}, kIdentityQuaternion);
    shape.meshes.push_back(meshWith({{-1, -1, -1}, {1, 1, 1}}));
    shape.meshes.push_back(Mesh(Mesh::NullType)); // adds nothing
    shape.meshes.push_back(meshWith({{0, 0, 4}}));
    addObject(shape, root, 0, 2);
    addObject(shape, moved, 2, 1);
    // The result matches the number of objects, not the three meshes they refer to.
    EXPECT_EQ(shape.computeBounds(), 2);
    EXPECT_EQ(shape.bounds, (Box{{-1, -1, -1}, {10, 1, 4}}));
    // The order matters: the centre is taken from the bounds, and both radii are measured from the
    // centre, so running them earlier would use old values.
    shape.computeCenter();
    EXPECT_EQ(shape.center, (Point{4.5f, 0, 1.5f}));
    shape.computeRadius();
    shape.computeCylinderRadius();
    // Farthest in 3D: (-1, -1, -1) - (4.5, 0, 1.5) = (-5.5, -1, -2.5).
    EXPECT_EQ(shape.radius, length(Point{-5.5f, -1, -2.5f}));
    // Farthest over x and y: (-1, -1) - (4.5, 0) = (-5.5, -1).
    EXPECT_EQ(shape.cylinderRadius, length(Point{-5.5f, -1, 0}, 2));
}

// The vertex (2, 0, 0) is turned to (0, -2, 0) and then lifted by 5, giving (0, -2, 5). With one
// vertex, min and max coincide. The tolerance covers the cosine of a rounded half pi, which is not
// exactly zero.
TEST(ShapeModel, BoundsFollowTheNodeRotation) {
    Shape shape;
    addNode(shape, "Root", -1, {0, 0, 5}, fromAxisAngle({0, 0, 1}, kHalfPi));
    shape.meshes.push_back(meshWith({{2, 0, 0}}));
    addObject(shape, 0, 0, 1);
    shape.computeBounds();
    expectNear(shape.bounds.min, {0, -2, 5});
    expectNear(shape.bounds.max, {0, -2, 5});
}

// Objects that enclose no vertex get the bounds of a shape without objects,
// not the empty box, whose centre and radius would be of no use.
TEST(ShapeModel, ObjectsWithOnlyNullMeshesHaveZeroBoundsCentreAndRadius) {
    Shape shape;
    addNode(shape, "Root", -1, {0, 0, 5}, kIdentityQuaternion);
    shape.meshes.push_back(Mesh(Mesh::NullType));
    shape.meshes.push_back(Mesh(Mesh::StandardType)); // empty geometry
    addObject(shape, 0, 0, 2);
    addObject(shape, 0, 5, 3); // a range outside meshes is skipped
    // Both objects are counted, even the one whose mesh range is skipped, so a result above zero
    // does not mean that a vertex was found.
    EXPECT_EQ(shape.computeBounds(), 2);
    shape.computeCenter();
    shape.computeRadius();
    shape.computeCylinderRadius();
    // The node sits at z = 5, but without vertices its position must not reach the bounds.
    EXPECT_EQ(shape.bounds, Box{});
    expectNear(shape.center, {0, 0, 0});
    EXPECT_EQ(shape.radius, 0.0f);
    EXPECT_EQ(shape.cylinderRadius, 0.0f);
}

// The pixel size is raised to at least 1, and the level is the index of the first detail whose
// size is below it. If none is, the level equals the number of details, which is one past the last
// valid index.
TEST(ShapeModel, SetSmallestSize) {
    struct Case {
        std::vector<float> sizes;
        int32_t pixels;
        float smallestSize;
        int32_t level;
    };
    // With sizes 64, 32, -1 and 40 pixels, 64 is not below 40 but 32 is, so the level is 1. The
    // comparison is strict: with 64, 32 and 32 pixels nothing is below, so the level is 2. An
    // empty list gives 0.
    const Case cases[] = {
        {{64, 32, -1}, 40, 40.0f, 1},   {{64, 32, -1}, 10, 10.0f, 2},
        {{64, 32, -1}, 100, 100.0f, 0}, {{64, 32}, 32, 32.0f, 2},
        {{64, 32}, 1, 1.0f, 2},         {{64, 32, -1}, 0, 1.0f, 2},
        {{64, 32, -1}, -5, 1.0f, 2},    {{}, 0, 1.0f, 0},
        {{0.5f}, -5, 1.0f, 0},
    };
    for (const Case& c : cases) {
        // A new shape for each case keeps details and results from carrying over.
        Shape shape;
        for (float size : c.sizes) {
            Detail d;
            d.size = size;
            shape.details.push_back(d);
        }
        shape.setSmallestSize(c.pixels);
        EXPECT_EQ(shape.smallestSize, c.smallestSize) << "pixels " << c.pixels;
        EXPECT_EQ(shape.smallestDetailLevel, c.level)
            << "pixels " << c.pixels << ", " << c.sizes.size() << " details";
    }
}
