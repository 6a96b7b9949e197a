// kshinfo --gltf on the demo as kshexport writes it, read back with the glTF
// library: nodes standing where the shape puts them in glTF's y-up axes,
// the first visible detail's meshes facing their normals, the arm's skin,
// the "sail" animation at its key times; and the reference validator on the
// demo's and the samples' files.
#include "process.h"
#include "support/samples.h"

#include <nlohmann/json.hpp>
#include <tiny_gltf.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using e2e::Outcome;
using e2e::quoted;
using nlohmann::json;

// Both folders are set by the build. The validator's may lack its package, which
// GltfValidation::available() looks for before a test relies on it.
const fs::path kExamples = KESTREL_EXAMPLES_DIR;
const fs::path kValidator = KESTREL_GLTF_VALIDATOR_DIR;

using Vec = std::array<double, 3>;
using Quat = std::array<double, 4>; // x, y, z, w
using Mat = std::array<double, 16>; // column-major, as glTF stores matrices

// Shape up, z, becomes glTF up, y: (1, 2, 3) goes to (-1, 3, 2). The mapping is a pure rotation,
// its determinant being 1, so triangles keep their winding. Applied twice it gives back the input.
Vec axes(const Vec& v) { // shape (x, y, z) in glTF's axes
    return {-v[0], v[2], v[1]};
}

// The Hamilton product, with w last. Which factor acts first depends on the convention: under
// rotateGltf it is b, under rotateShape it is a.
Quat multiply(const Quat& a, const Quat& b) {
    return {a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1],
            a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0],
            a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3],
            a[3] * b[3] - (a[0] * b[0] + a[1] * b[1] + a[2] * b[2])};
}

// The shape's rotation: v to conj(q) v q.
Vec rotateShape(const Quat& q, const Vec& v) {
    // The vector goes in as a quaternion with w 0. With q a quarter turn about z, (0, 0, 0.7071,
    // 0.7071), this takes (1, 0, 0) to (0, -1, 0), where rotateGltf takes it to (0, 1, 0). Nothing
    // is normalised, so a q slightly off unit length scales the result slightly.
    const Quat r = multiply(multiply({-q[0], -q[1], -q[2], q[3]}, {v[0], v[1], v[2], 0}), q);
    return {r[0], r[1], r[2]};
}

// glTF's: v to q v conj(q).
Vec rotateGltf(const Quat& q, const Vec& v) {
    const Quat r = multiply(multiply(q, {v[0], v[1], v[2], 0}), {-q[0], -q[1], -q[2], q[3]});
    return {r[0], r[1], r[2]};
}

Mat identity() {
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

// The matrix product a b, which applies b first. Row r of column c is at c * 4 + r.
Mat times(const Mat& a, const Mat& b) {
    // Has to start from zeros, since the loop adds to each element.
    Mat m{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 4; ++k)
                m[c * 4 + r] += a[k * 4 + r] * b[c * 4 + k];
    return m;
}

// Treats p as a point, so the translation in elements 12 to 14 applies. The bottom row is taken to
// be 0, 0, 0, 1.
Vec transform(const Mat& m, const Vec& p) {
    return {m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12], m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13],
            m[2] * p[0] + m[6] * p[1] + m[10] * p[2] + m[14]};
}

// Builds translation times rotation times scale, the order glTF prescribes. Only these three
// properties are read, so a node given by a matrix would come out as the identity.
Mat localMatrix(const tinygltf::Node& node) {
    Mat m = identity();
    // The loader leaves the vector of an absent property empty; glTF's defaults are no rotation
    // and a scale of 1.
    const Quat q = node.rotation.size() == 4
                       ? Quat{node.rotation[0], node.rotation[1], node.rotation[2], node.rotation[3]}
                       : Quat{0, 0, 0, 1};
    const Vec s = node.scale.size() == 3 ? Vec{node.scale[0], node.scale[1], node.scale[2]} : Vec{1, 1, 1};
    // Column c is where the scaled axis c ends up after the rotation. A scale of 0 therefore
    // leaves a column of zeros, which is how a hidden level collapses.
    for (int c = 0; c < 3; ++c) {
        Vec axis{};
        axis[c] = s[c];
        const Vec turned = rotateGltf(q, axis);
        for (int r = 0; r < 3; ++r)
            m[c * 4 + r] = turned[r];
    }
    // The size check in the loop's condition skips an absent translation and leaves the identity's
    // zeros.
    for (int r = 0; r < 3 && node.translation.size() == 3; ++r)
        m[12 + r] = node.translation[r];
    return m;
}

// Stored rotations are a little off unit length; glTF's are unit, so the
// two agree to a part in 10 000 of the distance.
void expectNear(const Vec& actual, const Vec& expected, const std::string& what) {
    // The allowed error grows with the distance: 0.0001 around 0, and 0.0006 for an expected 5.
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-4 * (1 + std::fabs(expected[i])))
            << what << " component " << i;
}

Vec jsonVec(const json& j) {
    return {j[0].get<double>(), j[1].get<double>(), j[2].get<double>()};
}

// Keeps the order of the JSON, so the source has to list w last, as Quat does.
Quat jsonQuat(const json& j) {
    return {j[0].get<double>(), j[1].get<double>(), j[2].get<double>(), j[3].get<double>()};
}

// A loaded GLB file with what the tests ask of it: nodes by name, world matrices and the contents
// of accessors. glTF nodes list only their children, so the constructor turns those lists round
// into `parent`.
class Glb {
public:
    explicit Glb(const fs::path& file) {
        tinygltf::TinyGLTF loader;
        std::string error, warning;
        // A failed load is not thrown but kept in `loaded` and `problem`, for SetUp to report.
        loaded = loader.LoadBinaryFromFile(&model, &error, &warning, file.string());
        problem = error + warning;
        // Nodes that no other node lists as a child keep -1, which ends the walk in world().
        parent.assign(model.nodes.size(), -1);
        for (std::size_t n = 0; n < model.nodes.size(); ++n)
            for (int child : model.nodes[n].children)
                parent[static_cast<std::size_t>(child)] = static_cast<int>(n);
    }

    // The first node of that name, or -1. Some tests rely on the -1 to show that a node was left
    // out.
    int node(const std::string& name) const {
        for (std::size_t n = 0; n < model.nodes.size(); ++n)
            if (model.nodes[n].name == name)
                return static_cast<int>(n);
        return -1;
    }
    // Climbs from the node to its root and multiplies each parent on the left, so a point goes
    // through the node's own matrix first and the root's last.
    Mat world(int n) const {
        Mat m = identity();
        for (; n >= 0; n = parent[static_cast<std::size_t>(n)])
            m = times(localMatrix(model.nodes[static_cast<std::size_t>(n)]), m);
        return m;
    }
    // Copies an accessor out as a flat list: four VEC3 elements give twelve values. T has to be
    // the stored component type. Elements are read as tightly packed and from buffer 0, where a
    // GLB keeps its binary chunk.
    template <typename T> std::vector<T> values(int accessor) const {
        const tinygltf::Accessor& a = model.accessors.at(static_cast<std::size_t>(accessor));
        const tinygltf::BufferView& view = model.bufferViews.at(static_cast<std::size_t>(a.bufferView));
        const std::size_t count =
            a.count * static_cast<std::size_t>(tinygltf::GetNumComponentsInType(a.type));
        std::vector<T> out(count);
        // Compares sizes only: it catches 16-bit indices read as 32-bit, but does not tell a float
        // from a 32-bit integer.
        EXPECT_EQ(static_cast<std::size_t>(tinygltf::GetComponentSizeInBytes(a.componentType)), sizeof(T));
        std::memcpy(out.data(), model.buffers[0].data.data() + view.byteOffset + a.byteOffset,
                    count * sizeof(T));
        return out;
    }

    tinygltf::Model model;
    std::vector<int> parent;
    bool loaded = false;
    std::string problem;
};

// The demo exported, described with every value and written as GLB, once
// for all the tests of this file.
class DemoExportTest : public ::testing::Test {
protected:
    // The steps depend on each other: kshexport writes demo.ksh and sail.kam, then kshinfo reads
    // them. A failed ASSERT returns at once and leaves the later pointers null.
    static void SetUpTestSuite() {
        // One folder for the suite, made before any test runs.
        folder = new fs::path(fs::path(KESTREL_TEST_TMP) / ("gltf_e2e_" + std::to_string(::getpid())));
        // Clears what an earlier run with the same process id may have left behind.
        fs::remove_all(*folder);
        fs::create_directories(*folder);
        const fs::path& f = *folder;
        const Outcome exported = e2e::run(
            f, KSHEXPORT_EXE, quoted(kExamples / "demo.lws") + " -o demo.ksh --kam sail=sail.kam --quiet",
            e2e::inFolder(f));
        ASSERT_EQ(exported.status, 0) << exported.err;
        const Outcome written = e2e::run(f, KSHINFO_EXE, "demo.ksh --gltf demo.glb", e2e::inFolder(f));
        ASSERT_EQ(written.status, 0) << written.err;
        const Outcome full = e2e::run(f, KSHINFO_EXE, "demo.ksh --json --full", e2e::inFolder(f));
        ASSERT_EQ(full.status, 0) << full.err;
        shape = new json(json::parse(full.out));
        const Outcome sequenceFile = e2e::run(f, KSHINFO_EXE, "sail.kam --json --full", e2e::inFolder(f));
        ASSERT_EQ(sequenceFile.status, 0) << sequenceFile.err;
        kam = new json(json::parse(sequenceFile.out));
        // Set last, so a non-null `glb` tells SetUp that every step before it succeeded.
        glb = new Glb(f / "demo.glb");
    }
    // Also works after a set-up that stopped half way, since deleting a null pointer does nothing.
    // The files have to go before `folder`, which holds their path.
    static void TearDownTestSuite() {
        delete glb;
        delete shape;
        delete kam;
        fs::remove_all(*folder);
        delete folder;
    }
    // A fatal failure here keeps the test's body from running, so the tests can use the shared
    // pointers without checking them.
    void SetUp() override {
        ASSERT_NE(glb, nullptr);
        ASSERT_TRUE(glb->loaded) << glb->problem;
    }

    // Shape-space world transforms of the shape's nodes at rest: p goes to
    // rotate(Q, p) + T.
    static std::vector<std::pair<Vec, Quat>> shapeWorld() {
        const json& nodes = (*shape)["nodes"];
        std::vector<std::pair<Vec, Quat>> world(nodes.size());
        for (std::size_t n = 0; n < nodes.size(); ++n) {
            // Collected from the node up to the root, then walked backwards, because a node's
            // translation is given in the axes of its parent.
            std::vector<std::size_t> chain;
            for (int k = static_cast<int>(n); k >= 0; k = nodes[static_cast<std::size_t>(k)]["parentIndex"])
                chain.push_back(static_cast<std::size_t>(k));
            Vec t{0, 0, 0};
            Quat q{0, 0, 0, 1};
            for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
                // Has to come before q is updated: the translation is turned by the rotations
                // above this node, not by the node's own.
                const Vec local = rotateShape(q, jsonVec(nodes[*it]["restTranslation"]));
                t = {t[0] + local[0], t[1] + local[1], t[2] + local[2]};
                // In the shape's convention the left factor acts first, so a point is turned by
                // the node's own rotation and then by its parents'.
                q = multiply(jsonQuat(nodes[*it]["restRotation"]), q);
            }
            world[n] = {t, q};
        }
        return world;
    }

    // Static, because the suite's set-up runs before any test object exists. The tests share these
    // and only read them.
    static fs::path* folder;
    static json* shape;
    static json* kam;
    static Glb* glb;
};

// Null until the set-up succeeds, which SetUp depends on.
fs::path* DemoExportTest::folder = nullptr;
json* DemoExportTest::shape = nullptr;
json* DemoExportTest::kam = nullptr;
Glb* DemoExportTest::glb = nullptr;

TEST_F(DemoExportTest, EveryNodeStandsWhereTheShapePutsItInYUpAxes) {
    const json& nodes = (*shape)["nodes"];
    ASSERT_EQ(nodes.size(), 6u);
    const auto world = shapeWorld();
    // The origin and the three unit points determine an affine transform completely; the last
    // point checks a mixed position on top.
    const Vec points[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.3, -2, 5}};
    for (std::size_t n = 0; n < nodes.size(); ++n) {
        const std::string name = nodes[n]["name"];
        const int node = glb->node(name);
        ASSERT_GE(node, 0) << name;
        const int parentIndex = nodes[n]["parentIndex"];
        const int parent = glb->parent[static_cast<std::size_t>(node)];
        // Even a root of the shape has a parent in glTF: the added node called "shape".
        ASSERT_GE(parent, 0) << name;
        EXPECT_EQ(glb->model.nodes[static_cast<std::size_t>(parent)].name,
                  parentIndex >= 0 ? nodes[static_cast<std::size_t>(parentIndex)]["name"].get<std::string>()
                                   : "shape")
            << name;
        for (const Vec& p : points) {
            const Vec inShape = rotateShape(world[n].second, p);
            const Vec expected = axes({inShape[0] + world[n].first[0], inShape[1] + world[n].first[1],
                                       inShape[2] + world[n].first[2]});
            // Two routes to the same place: convert the point and apply glTF's matrix, or apply
            // the shape's transform and convert the result. Agreement shows that the node's
            // rotation and translation were both converted.
            expectNear(transform(glb->world(node), axes(p)), expected, name);
        }
    }
    // The demo's mast points up the shape's z: up in glTF.
    const Vec up = transform(glb->world(glb->node("Ship")), {0, 1, 0});
    EXPECT_GT(up[1], 0.5);
}

TEST_F(DemoExportTest, ObjectsShowTheirFirstVisibleDetailFacingTheirNormals) {
    const json& hullMesh = (*shape)["meshes"][0];
    const int hull = glb->node("hull");
    ASSERT_GE(hull, 0);
    EXPECT_EQ(glb->model.nodes[static_cast<std::size_t>(glb->parent[static_cast<std::size_t>(hull)])].name,
              "hull-node");
    const tinygltf::Mesh& mesh = glb->model.meshes.at(static_cast<std::size_t>(glb->model.nodes[hull].mesh));
    std::size_t triangles = 0;
    for (const tinygltf::Primitive& primitive : mesh.primitives) {
        const std::vector<float> positions = glb->values<float>(primitive.attributes.at("POSITION"));
        const std::vector<float> normals = glb->values<float>(primitive.attributes.at("NORMAL"));
        const std::vector<std::uint32_t> indices = glb->values<std::uint32_t>(primitive.indices);
        // Every primitive refers to the mesh's full list of vertices, so the vertices can be
        // compared index by index and only the indices differ between primitives.
        ASSERT_EQ(positions.size(), 3 * hullMesh["vertexCount"].get<std::size_t>());
        for (std::size_t v = 0; v < hullMesh["vertices"].size(); ++v)
            expectNear({positions[3 * v], positions[3 * v + 1], positions[3 * v + 2]},
                       axes(jsonVec(hullMesh["vertices"][v])), "hull vertex " + std::to_string(v));
        // `t` steps through index triples and starts again for each primitive, while `triangles`
        // runs on over all of them for the total checked below.
        for (std::size_t t = 0; t + 2 < indices.size(); t += 3, ++triangles) {
            const auto at = [&](std::size_t corner) {
                const std::size_t i = indices[t + corner] * 3;
                return Vec{positions[i], positions[i + 1], positions[i + 2]};
            };
            const Vec a = at(0), b = at(1), c = at(2);
            const Vec e1{b[0] - a[0], b[1] - a[1], b[2] - a[2]}, e2{c[0] - a[0], c[1] - a[1], c[2] - a[2]};
            // The cross product of two edges points to the side from which the corners run
            // counter-clockwise, glTF's front: (0, 0, 0), (1, 0, 0), (0, 1, 0) gives (0, 0, 1). A
            // positive dot product with the first corner's normal means both point to the same
            // side.
            const Vec face{e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                           e1[0] * e2[1] - e1[1] * e2[0]};
            const std::size_t n = indices[t] * 3;
            EXPECT_GT(face[0] * normals[n] + face[1] * normals[n + 1] + face[2] * normals[n + 2], 0)
                << "triangle " << t / 3 << " faces away from its normal";
        }
    }
    EXPECT_EQ(triangles, hullMesh["triangles"].get<std::size_t>());

    // The lower level is there by name and hidden; the collision mesh and
    // the billboard level are not.
    const int lower = glb->node("hull (Detail-2)");
    ASSERT_GE(lower, 0);
    // Hidden by scale: the level keeps its node and name but shrinks to a point.
    EXPECT_EQ(glb->model.nodes[lower].scale, (std::vector<double>{0, 0, 0}));
    EXPECT_LT(glb->node("Col-1"), 0);
    EXPECT_LT(glb->node("hull (Detail-3)"), 0);
    // Compared as ordered lists, so a material's index means the same in both files.
    std::vector<std::string> materials;
    for (const tinygltf::Material& m : glb->model.materials)
        materials.push_back(m.name);
    std::vector<std::string> expected;
    for (const json& m : (*shape)["materials"])
        expected.push_back(m["name"]);
    EXPECT_EQ(materials, expected);
}

TEST_F(DemoExportTest, TheArmIsASkinWhoseBonesHoldItInPlaceAtRest) {
    const json& arm = (*shape)["meshes"][3];
    ASSERT_EQ(arm["type"], "skin");
    const int node = glb->node("Arm");
    ASSERT_GE(node, 0);
    const tinygltf::Node& holder = glb->model.nodes[static_cast<std::size_t>(node)];
    ASSERT_GE(holder.skin, 0);
    const tinygltf::Skin& skin = glb->model.skins[static_cast<std::size_t>(holder.skin)];
    ASSERT_EQ(skin.joints.size(), arm["boneNodes"].size());
    // One matrix of 16 floats per joint, in the order of the skin's joints, which the loop below
    // also expects to be the order of the shape's bone nodes.
    const std::vector<float> inverseBind = glb->values<float>(skin.inverseBindMatrices);
    ASSERT_EQ(inverseBind.size(), 16 * skin.joints.size());
    for (std::size_t j = 0; j < skin.joints.size(); ++j) {
        const std::string bone = (*shape)["nodes"][arm["boneNodes"][j].get<std::size_t>()]["name"];
        EXPECT_EQ(glb->model.nodes[static_cast<std::size_t>(skin.joints[j])].name, bone);
        // The bind transform read in glTF's axes, and the joint at rest:
        // together they leave every point where it is.
        Mat bind;
        std::copy(inverseBind.begin() + static_cast<std::ptrdiff_t>(16 * j),
                  inverseBind.begin() + static_cast<std::ptrdiff_t>(16 * j + 16), bind.begin());
        // The shape's bind transform is stored by rows, with the translation in elements 3, 7 and
        // 11; glTF's matrix is by columns, with it in 12 to 14.
        const json& b = arm["bindTransforms"][j];
        const Vec p{0.25, -1, 2};
        const Vec inShape{b[0].get<double>() * p[0] + b[1].get<double>() * p[1] + b[2].get<double>() * p[2] +
                              b[3].get<double>(),
                          b[4].get<double>() * p[0] + b[5].get<double>() * p[1] + b[6].get<double>() * p[2] +
                              b[7].get<double>(),
                          b[8].get<double>() * p[0] + b[9].get<double>() * p[1] + b[10].get<double>() * p[2] +
                              b[11].get<double>()};
        expectNear(transform(bind, axes(p)), axes(inShape), "bind transform of " + bone);
        // The inverse bind matrix acts first and takes a point into the bone's space; the joint's
        // world matrix brings it back. At rest the two cancel, so the skin is not deformed.
        const Mat atRest = times(glb->world(skin.joints[j]), bind);
        expectNear(transform(atRest, {0.5, 1.5, -2}), {0.5, 1.5, -2}, "joint " + bone + " at rest");
    }
    const tinygltf::Primitive& primitive =
        glb->model.meshes.at(static_cast<std::size_t>(holder.mesh)).primitives.at(0);
    const std::vector<float> weights = glb->values<float>(primitive.attributes.at("WEIGHTS_0"));
    const std::vector<std::uint16_t> joints = glb->values<std::uint16_t>(primitive.attributes.at("JOINTS_0"));
    ASSERT_EQ(weights.size(), 4 * arm["vertexCount"].get<std::size_t>());
    // The influences are gathered as sets of bones per vertex, because their order in the shape
    // need not be the order of glTF's four slots.
    std::map<std::size_t, std::set<int>> bonesOf;
    for (const json& influence : arm["influences"])
        bonesOf[influence["vertex"].get<std::size_t>()].insert(influence["bone"].get<int>());
    for (std::size_t v = 0; v < weights.size() / 4; ++v) {
        EXPECT_NEAR(weights[4 * v] + weights[4 * v + 1] + weights[4 * v + 2] + weights[4 * v + 3], 1.0, 1e-6);
        std::set<int> used;
        for (int k = 0; k < 4; ++k)
            if (weights[4 * v + k] > 0)
                used.insert(joints[4 * v + k]);
        EXPECT_EQ(used, bonesOf[v]) << "vertex " << v;
    }
}

TEST_F(DemoExportTest, TheSailSequenceIsAnAnimationOfItsNodesAtItsKeyTimes) {
    ASSERT_EQ(glb->model.animations.size(), 1u);
    const tinygltf::Animation& sail = glb->model.animations[0];
    EXPECT_EQ(sail.name, "sail");
    const json& sequence = (*shape)["sequences"][0];
    std::set<std::string> rotated, moved;
    for (const tinygltf::AnimationChannel& channel : sail.channels) {
        const std::string node = glb->model.nodes[static_cast<std::size_t>(channel.target_node)].name;
        const tinygltf::AnimationSampler& sampler = sail.samplers[static_cast<std::size_t>(channel.sampler)];
        const std::vector<float> times = glb->values<float>(sampler.input);
        // Key times have to agree exactly; only the key values below are given a tolerance.
        EXPECT_EQ(json(times), sequence["keyTimes"]) << node;
        const std::vector<float> keys = glb->values<float>(sampler.output);
        if (channel.target_path == "rotation") {
            rotated.insert(node);
            // Members are found by name. A channel whose node has no member here would compare no
            // keys; the set of names at the end of the test rules that out.
            for (const json& member : sequence["keyValues"]["rotations"]) {
                if (member["name"] != node)
                    continue;
                ASSERT_EQ(keys.size(), 4 * member["keys"].size());
                for (std::size_t k = 0; k < member["keys"].size(); ++k) {
                    const Quat q{keys[4 * k], keys[4 * k + 1], keys[4 * k + 2], keys[4 * k + 3]};
                    // Compares what the rotations do to the three axes rather than their
                    // components, since q and -q are the same rotation.
                    for (const Vec& v : {Vec{1, 0, 0}, Vec{0, 1, 0}, Vec{0, 0, 1}})
                        expectNear(rotateGltf(q, axes(v)), axes(rotateShape(jsonQuat(member["keys"][k]), v)),
                                   node + " key " + std::to_string(k));
                }
            }
        } else if (channel.target_path == "translation") {
            moved.insert(node);
            // The first member is enough: only Ship is moved, as the last check of the test
            // confirms.
            const json& member = sequence["keyValues"]["translations"][0];
            ASSERT_EQ(keys.size(), 3 * member["keys"].size());
            for (std::size_t k = 0; k < member["keys"].size(); ++k)
                expectNear({keys[3 * k], keys[3 * k + 1], keys[3 * k + 2]}, axes(jsonVec(member["keys"][k])),
                           node + " key " + std::to_string(k));
        }
    }
    EXPECT_EQ(rotated, (std::set<std::string>{"Ship", "hull-node", "Upper", "Lower"}));
    EXPECT_EQ(moved, std::set<std::string>{"Ship"});
}

// The sequence file of "sail" holds the keys of the shape's sequence, by
// node name.
TEST_F(DemoExportTest, TheSequenceFileListsTheKeysTheShapeHolds) {
    ASSERT_NE(kam, nullptr);
    const json& inShape = (*shape)["sequences"][0];
    const json& inFile = (*kam)["sequences"][0];
    EXPECT_EQ(inFile["name"], "sail");
    EXPECT_EQ(inFile["keyTimes"], inShape["keyTimes"]);
    for (const char* list : {"rotations", "translations"}) {
        const json& fileKeys = inFile["keyValues"][list];
        // Has to be an ASSERT, as the loop indexes both lists with the same m. The check after it
        // makes sure the loop compares something.
        ASSERT_EQ(fileKeys.size(), inShape["keyValues"][list].size()) << list;
        ASSERT_FALSE(fileKeys.empty()) << list;
        for (std::size_t m = 0; m < fileKeys.size(); ++m) {
            EXPECT_EQ(fileKeys[m]["name"], inShape["keyValues"][list][m]["name"]) << list;
            EXPECT_EQ(fileKeys[m]["keys"], inShape["keyValues"][list][m]["keys"])
                << list << " " << fileKeys[m]["name"];
        }
    }
    // Ground frames are compared by count only: the sequence file keeps the
    // ground translation in the host's axes (y up), where the shape file
    // exchanges y and z.
    EXPECT_EQ(inFile["keyValues"]["groundFrames"].size(), inShape["keyValues"]["groundFrames"].size());
    EXPECT_EQ(inFile["keyValues"]["triggers"], inShape["keyValues"]["triggers"]);
    EXPECT_FALSE(inFile["keyValues"].contains("objectStates"));
    EXPECT_EQ(inFile["memberNames"]["rotationNodes"], inShape["memberNames"]["rotationNodes"]);
}

// The reference validator, run by node on GLB files: the demo's, and one
// from every sample (the scenes exported with a sequence, each object in a
// scene of its own).
class GltfValidation {
public:
    explicit GltfValidation(const fs::path& folder) : m_Folder(folder) {}

    // Looks for the package first, so node is not started where the validator is missing. The
    // shell discards node's output; only its exit status counts.
    static bool available() {
        return fs::exists(kValidator / "node_modules/gltf-validator") &&
               std::system("node --version >/dev/null 2>&1") == 0;
    }
    static std::string unavailable() {
        return "the reference glTF validator is not installed in " + kValidator.string() +
               " (.ci/install installs it where npm can)";
    }

    // Exports `scene` and writes its GLB, failing the test when either fails.
    void convert(const fs::path& scene, const std::string& name, const std::string& options) {
        const Outcome exported =
            e2e::run(m_Folder, KSHEXPORT_EXE,
                     quoted(scene) + " " + options + " --quiet -o " + quoted(fs::path(name + ".ksh")),
                     e2e::inFolder(m_Folder));
        // Leaves only convert(): the test is marked as failed but continues, and the file is not
        // added to the validator's list.
        ASSERT_EQ(exported.status, 0) << name << "\n" << exported.err;
        const Outcome written =
            e2e::run(m_Folder, KSHINFO_EXE,
                     quoted(fs::path(name + ".ksh")) + " --gltf " + quoted(fs::path(name + ".glb")),
                     e2e::inFolder(m_Folder));
        ASSERT_EQ(written.status, 0) << name << "\n" << written.err;
        // Each path is quoted and led by a space, so the list can be put straight behind the
        // script's name in validate().
        m_Files += " " + quoted(m_Folder / (name + ".glb"));
    }

    // The validator's findings; exit status 0 when no file has an error.
    Outcome validate() const {
        // One run of node covers every file converted so far, so this is called after the last
        // convert().
        return e2e::run(m_Folder, "node", quoted(kValidator / "validate.js") + m_Files);
    }

private:
    fs::path m_Folder;
    std::string m_Files;
};

TEST(GltfValidator, TheDemoPassesWithoutAnError) {
    if (!GltfValidation::available()) {
        GTEST_SKIP() << GltfValidation::unavailable();
    }
    e2e::TestFolder scratch("gltf_validator");
    GltfValidation validation(scratch.path);
    validation.convert(kExamples / "demo.lws", "demo", "");
    const Outcome validated = validation.validate();
    EXPECT_EQ(validated.status, 0) << validated.out << validated.err;
    // The status alone would not show that the file was looked at; this line names it.
    EXPECT_NE(validated.out.find("demo.glb: 0 errors"), std::string::npos) << validated.out;
}

TEST(GltfValidatorSamples, EverySampleExportPassesWithoutAnError) {
    KESTREL_SKIP_WITHOUT_SAMPLES();
    if (!GltfValidation::available()) {
        GTEST_SKIP() << GltfValidation::unavailable();
    }
    e2e::TestFolder scratch("gltf_validator");
    GltfValidation validation(scratch.path);
    int samples = 0;
    for (const auto& entry : fs::recursive_directory_iterator(kestrel_test::samplesDir())) {
        const fs::path& path = entry.path();
        fs::path scene = path;
        if (path.extension() == ".lwo") {
            // An object is not exported directly, but through a small scene of its own that loads
            // its first layer, so it takes the same options as the scenes.
            scene = scratch.path / (path.stem().string() + "_object.lws");
            // The stream is a temporary, closed at the end of this statement, so the scene is
            // complete on disk before convert() reads it.
            std::ofstream(scene) << "LWSC\n5\n\nFirstFrame 0\nLastFrame 10\nFramesPerSecond 30\n\n"
                                    "LoadObjectLayer 1 10000000 "
                                 << path.string() << "\n";
        } else if (path.extension() != ".lws") {
            continue;
        }
        // Numbered names keep samples with the same stem in different folders from overwriting
        // each other's files.
        validation.convert(scene, "sample_" + std::to_string(++samples), "--export-all --sequence move:0:20");
    }
    // A lower bound, so that an empty or incomplete samples folder fails instead of passing with
    // little to validate.
    EXPECT_GE(samples, 26); // 13 scenes and 13 objects
    const Outcome validated = validation.validate();
    EXPECT_EQ(validated.status, 0) << validated.out << validated.err;
}

} // namespace
