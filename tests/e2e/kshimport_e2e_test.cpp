// kshimport end to end: a shape imported into the host's files and exported
// again gives the same shape, field by field, as kshinfo's reader reads both:
// the demo (and its sequence file) and the export of every sample scene.
// Also the command line's own behaviour.
#include "process.h"
#include "sequence_file_reader.h"
#include "shape/shape.h"
#include "shape/shape_writer.h"
#include "shape_file_reader.h"
#include "support/samples.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <span>
#include <string>
#include <tuple>
#include <vector>

namespace {

namespace fs = std::filesystem;
using e2e::Outcome;
using e2e::quoted;
using kshinfo::Quat16;
using kshinfo::SequenceFileInfo;
using kshinfo::ShapeFileInfo;

const fs::path kExamples = KESTREL_EXAMPLES_DIR;

// A stored quaternion component is truncated to 1/32767; turning it into
// angles and back may move it by a few steps.
constexpr int kQuatSteps = 4;

// An unreadable file fails the test here, with its path and the reader's error, but still yields
// an empty ShapeFileInfo. The caller can go on without checking, and a later count of zero is then
// a consequence of this failure.
ShapeFileInfo readShape(const fs::path& path) {
    const std::string bytes = e2e::slurp(path);
    auto read =
        kshinfo::readShapeFile(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    EXPECT_TRUE(read.file) << path << ": " << read.error;
    return read.file ? *read.file : ShapeFileInfo{};
}

SequenceFileInfo readSequences(const fs::path& path) {
    const std::string bytes = e2e::slurp(path);
    auto read = kshinfo::readSequenceFile(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    EXPECT_TRUE(read.file) << path << ": " << read.error;
    return read.file ? *read.file : SequenceFileInfo{};
}

// q and -q are the same rotation.
void expectSameRotation(const Quat16& a, const Quat16& b, const std::string& what) {
    // Each component may differ by up to kQuatSteps, with b taken as it is (sign 1) or negated
    // (sign -1). For example 32767 against -32765 fails with sign 1, but with sign -1 the
    // difference is 2 and passes. The int sign keeps the sums from being cut to the width of the
    // stored components.
    const auto near = [](const Quat16& p, const Quat16& q, int sign) {
        return std::abs(p.x - sign * q.x) <= kQuatSteps && std::abs(p.y - sign * q.y) <= kQuatSteps &&
               std::abs(p.z - sign * q.z) <= kQuatSteps && std::abs(p.w - sign * q.w) <= kQuatSteps;
    };
    // One sign has to fit all four components at once; a mix of signs would be a different
    // rotation.
    EXPECT_TRUE(near(a, b, 1) || near(a, b, -1))
        << what << ": (" << a.x << ", " << a.y << ", " << a.z << ", " << a.w << ") against (" << b.x << ", "
        << b.y << ", " << b.z << ", " << b.w << ")";
}

void expectNear(const kshinfo::Point& a, const kshinfo::Point& b, float tolerance, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

float span(const ShapeFileInfo& shape) {
    const kshinfo::Bounds& b = shape.bounds;
    return std::max({b.max.x - b.min.x, b.max.y - b.min.y, b.max.z - b.min.z, 1.0f});
}

// A mesh's triangles as the positions of their corners on a fine grid,
// each turned to start at its smallest corner (so the winding counts but
// not the corner it starts at), sorted: the same faces whatever vertices the
// exporter splits or shares.
using Corner = std::array<long long, 3>;
std::vector<std::array<Corner, 3>> faces(const kshinfo::Mesh& mesh) {
    const auto corner = [&](std::uint16_t index) {
        const kshinfo::Point& p = mesh.vertices[index];
        // Rounding to whole thousandths makes corners exact integers, which can be ordered and
        // compared with ==; 1.2344 becomes 1234. This grid is fixed and does not grow with the
        // shape as the tolerance for points does.
        return Corner{std::llround(p.x * 1e3), std::llround(p.y * 1e3), std::llround(p.z * 1e3)};
    };
    std::vector<std::array<Corner, 3>> out;
    for (const kshinfo::Primitive& primitive : mesh.primitives) {
        // Reads each primitive as a list of separate triangles, three indices apiece from
        // firstIndex on. One or two indices left at the end make no face: a count of 7 gives the
        // faces at 0 and 3, and an empty primitive gives none.
        for (std::size_t k = 0; k + 2 < primitive.indexCount; k += 3) {
            std::array<Corner, 3> face;
            for (std::size_t c = 0; c < 3; ++c)
                face[c] = corner(mesh.indices[primitive.firstIndex + k + c]);
            // A rotation keeps the cyclic order, where a sort would lose the winding. With A the
            // smallest, B C A becomes A B C, while the reversed face B A C becomes A C B and so
            // stays different.
            std::rotate(face.begin(), std::min_element(face.begin(), face.end()), face.end());
            out.push_back(face);
        }
    }
    // Sorting drops the order in which primitives list their faces, but repeated faces stay
    // repeated, so a face doubled in one mesh and single in the other is still a difference.
    std::sort(out.begin(), out.end());
    return out;
}

// The keys of one sequence, compared member by member.
template <typename File>
void expectSameSequence(const kshinfo::Sequence& a, const File& fa, const kshinfo::Sequence& b,
                        const File& fb, const std::vector<kshinfo::Trigger>& ta,
                        const std::vector<kshinfo::Trigger>& tb, float tolerance, const std::string& what) {
    // File is whatever type holds the key lists under the member names used below; the callers
    // pass Keys. The first-key and first-trigger indexes of a and b are not compared with each
    // other, since each counts into the lists of its own file.
    EXPECT_EQ(a.name, b.name) << what;
    EXPECT_EQ(a.flags, b.flags) << what;
    EXPECT_EQ(a.keyframeCount, b.keyframeCount) << what;
    EXPECT_FLOAT_EQ(a.duration, b.duration) << what;
    EXPECT_EQ(a.priority, b.priority) << what;
    EXPECT_EQ(a.groundKeyCount, b.groundKeyCount) << what;
    for (kshinfo::SetKind set : {kshinfo::RotationNodes, kshinfo::TranslationNodes, kshinfo::ScaleNodes,
                                 kshinfo::VisibilityObjects, kshinfo::AnimatedIflMaterials})
        EXPECT_EQ(a.sets[set].members, b.sets[set].members) << what << " " << kshinfo::kSetNames[set];
    // The loop below indexes both trigger lists by a's count, so a mismatch has to end the
    // comparison here. ASSERT leaves this function alone; the caller carries on with its next
    // check.
    ASSERT_EQ(a.triggerCount, b.triggerCount) << what;
    for (std::int32_t t = 0; t < a.triggerCount; ++t) {
        const kshinfo::Trigger& x = ta[static_cast<std::size_t>(a.firstTrigger + t)];
        const kshinfo::Trigger& y = tb[static_cast<std::size_t>(b.firstTrigger + t)];
        EXPECT_EQ(x.state, y.state) << what << " trigger " << t;
        EXPECT_FLOAT_EQ(x.position, y.position) << what << " trigger " << t;
    }
    const std::int64_t k = a.keyframeCount;
    const std::size_t rotations = a.sets[kshinfo::RotationNodes].members.size();
    const std::size_t translations = a.sets[kshinfo::TranslationNodes].members.size();
    // The checks above only record a mismatch and go on. Without this return the loops below would
    // pair keys of different nodes or frames, or index past the end of b's keys.
    if (k != b.keyframeCount || rotations != b.sets[kshinfo::RotationNodes].members.size() ||
        translations != b.sets[kshinfo::TranslationNodes].members.size())
        return;
    // A sequence has one rotation key for each member of its rotation set at each keyframe, stored
    // in one run from its first key. Two nodes over 10 keyframes make 20 keys, so j goes from 0 to
    // 19 on both sides.
    for (std::int64_t j = 0; j < static_cast<std::int64_t>(rotations) * k; ++j)
        expectSameRotation(fa.rotations[static_cast<std::size_t>(a.firstRotationKey + j)],
                           fb.rotations[static_cast<std::size_t>(b.firstRotationKey + j)],
                           what + " rotation key " + std::to_string(j));
    for (std::int64_t j = 0; j < static_cast<std::int64_t>(translations) * k; ++j)
        expectNear(fa.translations[static_cast<std::size_t>(a.firstTranslationKey + j)],
                   fb.translations[static_cast<std::size_t>(b.firstTranslationKey + j)], tolerance,
                   what + " translation key " + std::to_string(j));
    const std::size_t scales = a.sets[kshinfo::ScaleNodes].members.size();
    for (std::int64_t j = 0; j < static_cast<std::int64_t>(scales) * k; ++j) {
        const auto x = static_cast<std::size_t>(a.firstScaleKey + j),
                   y = static_cast<std::size_t>(b.firstScaleKey + j);
        // Flag 0x01 says which table firstScaleKey counts into: the uniform scales, one float a
        // key, or the aligned scales, one value for each axis. The flags of both sequences were
        // compared above, so a's flag decides for both.
        if (a.flags & 0x01)
            EXPECT_NEAR(fa.uniformScales[x], fb.uniformScales[y], tolerance) << what << " scale key " << j;
        else
            expectNear(fa.alignedScales[x], fb.alignedScales[y], tolerance,
                       what + " scale key " + std::to_string(j));
    }
    // The number of ground keys is compared above; of their values, the first is compared, and
    // just when both sides have one to index.
    if (a.groundKeyCount > 0 && b.groundKeyCount > 0)
        expectNear(fa.ground[static_cast<std::size_t>(a.firstGroundKey)],
                   fb.ground[static_cast<std::size_t>(b.firstGroundKey)], tolerance, what + " ground");
}

// The key lists of a shape or a sequence file under one set of names.
struct Keys {
    // The members are references, so nothing is copied and the file info they come from has to
    // outlive the Keys. That holds for the callers here, which bind them to locals or to their own
    // parameters.
    const std::vector<Quat16>& rotations;
    const std::vector<kshinfo::Point>& translations;
    const std::vector<kshinfo::Point>& ground;
    const std::vector<float>& uniformScales;
    const std::vector<kshinfo::Point>& alignedScales;
};

void expectSameShape(const ShapeFileInfo& a, const ShapeFileInfo& b, const std::string& what) {
    // Positions are held to one ten-thousandth of the shape's longest side. A shape 20 units long
    // gets 0.002, and one of a unit or less gets 0.0001.
    const float tolerance = 1e-4f * span(a);
    // Looks a name up in the table of the shape it belongs to. The two files may number their
    // names differently, so the texts are compared and not the indexes.
    const auto names = [](const ShapeFileInfo& s, auto index) {
        return s.names[static_cast<std::size_t>(index)];
    };

    // Nodes are matched by position, so their order counts too. This is also what gives meaning to
    // comparing parentIndex, nodeIndex and the node sets of the sequences as plain numbers further
    // down.
    ASSERT_EQ(a.nodes.size(), b.nodes.size()) << what;
    for (std::size_t n = 0; n < a.nodes.size(); ++n) {
        const std::string node = what + " node " + names(a, a.nodes[n].nameIndex);
        EXPECT_EQ(names(a, a.nodes[n].nameIndex), names(b, b.nodes[n].nameIndex)) << node;
        EXPECT_EQ(a.nodes[n].parentIndex, b.nodes[n].parentIndex) << node;
        expectNear(a.restTranslations[n], b.restTranslations[n], tolerance, node);
        expectSameRotation(a.restRotations[n], b.restRotations[n], node);
    }

    ASSERT_EQ(a.objects.size(), b.objects.size()) << what;
    for (std::size_t o = 0; o < a.objects.size(); ++o) {
        const kshinfo::Object& x = a.objects[o];
        const kshinfo::Object& y = b.objects[o];
        const std::string object = what + " object " + names(a, x.nameIndex);
        EXPECT_EQ(names(a, x.nameIndex), names(b, y.nameIndex)) << object;
        EXPECT_EQ(x.nodeIndex, y.nodeIndex) << object;
        // The mesh loop runs to x's count on both sides, so a different count ends the whole shape
        // comparison here, before y's meshes are indexed beyond its own.
        ASSERT_EQ(x.meshCount, y.meshCount) << object;
        for (std::int32_t m = 0; m < x.meshCount; ++m) {
            // Each object's meshes lie in one run from its firstMesh. Where that run starts is not
            // compared, so the m-th mesh of one object is set against the m-th mesh of the other.
            const kshinfo::Mesh& p = a.meshes[static_cast<std::size_t>(x.firstMesh + m)];
            const kshinfo::Mesh& q = b.meshes[static_cast<std::size_t>(y.firstMesh + m)];
            EXPECT_EQ(p.type, q.type) << object << " mesh " << m;
            EXPECT_EQ(p.triangleCount, q.triangleCount) << object << " mesh " << m;
            EXPECT_EQ(p.flags, q.flags) << object << " mesh " << m;
            EXPECT_EQ(p.boneNodes, q.boneNodes) << object << " mesh " << m;
            // Vertices and indices are not compared directly, since the exporter may split or
            // share them differently; the corner positions and the winding are what has to agree.
            EXPECT_EQ(faces(p), faces(q)) << object << " mesh " << m;
        }
    }

    ASSERT_EQ(a.details.size(), b.details.size()) << what;
    for (std::size_t d = 0; d < a.details.size(); ++d) {
        EXPECT_EQ(names(a, a.details[d].nameIndex), names(b, b.details[d].nameIndex))
            << what << " detail " << d;
        EXPECT_EQ(a.details[d].size, b.details[d].size) << what << " detail " << d;
        EXPECT_EQ(a.details[d].subShapeIndex, b.details[d].subShapeIndex) << what << " detail " << d;
        EXPECT_EQ(a.details[d].objectDetailIndex, b.details[d].objectDetailIndex) << what << " detail " << d;
        EXPECT_EQ(a.details[d].polygonCount, b.details[d].polygonCount) << what << " detail " << d;
    }

    expectNear(a.bounds.min, b.bounds.min, tolerance, what + " bounds min");
    expectNear(a.bounds.max, b.bounds.max, tolerance, what + " bounds max");
    EXPECT_NEAR(a.bounds.radius, b.bounds.radius, tolerance) << what;

    // Materials by name, flags and values; the surfaces of the objects
    // that stand for further detail levels may repeat one.
    const auto materials = [](const ShapeFileInfo& s) {
        // A set ignores order and folds equal entries into one, so a material listed twice on one
        // side and once on the other still matches. The two floats are part of the key and have to
        // be exactly equal.
        std::set<std::tuple<std::string, std::uint32_t, float, float>> set;
        for (const kshinfo::Material& m : s.materials)
            set.insert({m.name, m.flags, m.reflectionStrength, m.detailScale});
        return set;
    };
    EXPECT_EQ(materials(a), materials(b)) << what;
    const auto iflNames = [&](const ShapeFileInfo& s) {
        std::set<std::string> set;
        for (const kshinfo::IflMaterial& ifl : s.iflMaterials)
            set.insert(names(s, ifl.nameIndex));
        return set;
    };
    EXPECT_EQ(iflNames(a), iflNames(b)) << what;

    // Sequences are paired by position, and the loop below indexes b by a's count, so the counts
    // have to agree first.
    ASSERT_EQ(a.sequences.size(), b.sequences.size()) << what;
    const Keys ka{a.nodeRotations, a.nodeTranslations, a.groundTranslations, a.uniformScales,
                  a.alignedScales};
    const Keys kb{b.nodeRotations, b.nodeTranslations, b.groundTranslations, b.uniformScales,
                  b.alignedScales};
    for (std::size_t s = 0; s < a.sequences.size(); ++s) {
        const kshinfo::Sequence& x = a.sequences[s];
        expectSameSequence(x, ka, b.sequences[s], kb, a.triggers, b.triggers, tolerance,
                           what + " sequence " + x.name);
        // Visibility keys.
        const std::int64_t states =
            static_cast<std::int64_t>(x.sets[kshinfo::VisibilityObjects].members.size()) * x.keyframeCount;
        // There is one state for each animated object at each keyframe, so 3 objects over 20
        // keyframes make 60. The tolerance is a plain 1e-5 because visibility is not a length and
        // does not scale with the shape.
        for (std::int64_t j = 0; j < states; ++j)
            EXPECT_NEAR(
                a.objectStates[static_cast<std::size_t>(x.firstObjectStateKey + j)].visibility,
                b.objectStates[static_cast<std::size_t>(b.sequences[s].firstObjectStateKey + j)].visibility,
                1e-5)
                << what << " visibility key " << j;
    }
}

class KshimportTest : public ::testing::Test {
protected:
    // Relative names in args are files in the test's own folder, which is why the tests can pass
    // demo.ksh to a program and then look for folder / "demo.ksh".
    Outcome run(const std::string& program, const std::string& args) {
        return e2e::run(folder, program, args, e2e::inFolder(folder));
    }
    Outcome kshexport(const std::string& args) { return run(KSHEXPORT_EXE, args); }
    Outcome kshimport(const std::string& args) { return run(KSHIMPORT_EXE, args); }

    // Imports `shape` into DIR/NAME.lws and exports that scene to
    // DIR/NAME.ksh (with `exportArgs` added), expecting both to succeed.
    fs::path roundTrip(const fs::path& shape, const std::string& name, const std::string& exportArgs = "") {
        // The import gets a folder of its own because the second export has the same file name as
        // the first. For demo, demo.ksh stays in the scratch folder and the new one becomes
        // demo-import/demo.ksh, so both are there to compare.
        const fs::path dir = folder / (name + "-import");
        fs::create_directories(dir);
        const Outcome imported = kshimport(quoted(shape) + " -o " + quoted(dir / (name + ".lws")));
        // A failed step is recorded with the program's error text, and the path is returned all
        // the same: ASSERT works only in functions that return void. The caller then also fails
        // when it reads the file that was not made.
        EXPECT_EQ(imported.status, 0) << name << "\n" << imported.err;
        const fs::path again = dir / (name + ".ksh");
        // exportArgs is put straight after the quoted output path, so a caller that passes any has
        // to begin it with a space.
        const Outcome exported =
            kshexport(quoted(dir / (name + ".lws")) + " --quiet -o " + quoted(again) + exportArgs);
        EXPECT_EQ(exported.status, 0) << name << "\n" << exported.err;
        return again;
    }

    // A refused import: exit status 1, `message` in what it printed, and
    // neither the scene STEM.lws nor its folder of objects written.
    void expectRefusedWritingNothing(const Outcome& refused, const std::string& message,
                                     const std::string& stem) {
        EXPECT_EQ(refused.status, 1);
        EXPECT_NE(refused.err.find(message), std::string::npos) << refused.err;
        // The stem is the name the output would have had: the one given with -o, or the shape's
        // own when there is no -o. No earlier step of the test may have written files under it.
        EXPECT_FALSE(fs::exists(folder / (stem + ".lws")));
        EXPECT_FALSE(fs::exists(folder / (stem + "-objects")));
    }

    // Exports `scene` as NAME.ksh, imports that and exports it again: the
    // two shapes are the same.
    void expectSceneRoundTrip(const fs::path& scene, const std::string& name, const std::string& exportArgs) {
        const fs::path first = folder / (name + ".ksh");
        const Outcome exported = kshexport(quoted(scene) + exportArgs + " --quiet -o " + quoted(first));
        ASSERT_EQ(exported.status, 0) << name << "\n" << exported.err;
        // The second export is run without exportArgs, so whatever they set in the first one has
        // to come back through the imported scene alone for the shapes to match.
        expectSameShape(readShape(first), readShape(roundTrip(first, name)), name);
    }

    e2e::TestFolder scratch{"kshimport_e2e"};
    // Bound to a member of scratch, so it has to be declared after it: members are initialised in
    // the order of their declaration.
    const fs::path& folder = scratch.path;
};

TEST_F(KshimportTest, TheDemoImportedAndExportedAgainIsTheSameShapeAndSequenceFile) {
    ASSERT_EQ(kshexport(quoted(kExamples / "demo.lws") + " --quiet -o demo.ksh --kam sail=sail.kam").status,
              0);
    const fs::path again =
        roundTrip(folder / "demo.ksh", "demo", " --kam sail=" + quoted(folder / "again.kam"));
    expectSameShape(readShape(folder / "demo.ksh"), readShape(again), "demo");

    const SequenceFileInfo a = readSequences(folder / "sail.kam");
    const SequenceFileInfo b = readSequences(folder / "again.kam");
    // The sets of a sequence hold positions in this list, so the same names in the same order are
    // needed before equal members mean equal nodes.
    EXPECT_EQ(a.nodeNames, b.nodeNames);
    ASSERT_EQ(a.sequences.size(), b.sequences.size());
    const Keys ka{a.rotations, a.translations, a.groundTranslations, a.uniformScales, a.alignedScales};
    const Keys kb{b.rotations, b.translations, b.groundTranslations, b.uniformScales, b.alignedScales};
    for (std::size_t s = 0; s < a.sequences.size(); ++s)
        expectSameSequence(a.sequences[s], ka, b.sequences[s], kb, a.triggers, b.triggers, 1e-4f, "sail.kam");
}

// What the demo does not have: uniform and aligned scale keys and a blend
// sequence, in a shape written by the shape library.
TEST_F(KshimportTest, ScaleKeysAndBlendSequencesComeBackThroughTheExporter) {
    KSH::Shape shape;
    // One node without a parent (-1), with one rest rotation and one rest translation pushed
    // beside it; the three lists are read in parallel.
    shape.nodes.push_back({shape.addName("Body-node"), -1});
    shape.restRotations.push_back(KSH::fromEuler(0.2f, 0.0f, 0.5f));
    shape.restTranslations.push_back({1, 2, 3});
    KSH::Detail detail;
    detail.nameIndex = shape.addName("Detail-1");
    detail.size = 64;
    detail.reserved1 = detail.reserved2 = -1;
    detail.polygonCount = 2;
    shape.details.push_back(detail);
    KSH::Object object;
    object.nameIndex = shape.addName("Body");
    object.meshCount = 1;
    object.nodeIndex = 0;
    shape.objects.push_back(object);
    shape.objectStates.push_back({1.0f, 0, 0});
    KSH::Mesh mesh(KSH::Mesh::StandardType);
    // A unit square of four vertices. The two triangles 0 1 2 and 0 2 3 share the diagonal from 0
    // to 2, and each is a primitive of three indices, starting at 0 and at 3, which agrees with
    // the detail's polygonCount of 2.
    mesh.vertices = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}};
    mesh.texCoords = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    mesh.normals.assign(4, {0, 0, 1});
    mesh.encodedNormals.assign(4, 0);
    mesh.indices = {0, 1, 2, 0, 2, 3};
    mesh.primitives = {{0, 3, KSH::Primitive::Indexed | 0}, {3, 3, KSH::Primitive::Indexed | 0}};
    mesh.verticesPerFrame = 4;
    mesh.computeBounds();
    mesh.computeCenter();
    mesh.computeRadius();
    shape.meshes.push_back(mesh);
    shape.subShapes.push_back({0, 0, 0, 1, 1, 0});
    shape.materials.push_back({"wood", 0x43, 0, -1, -1, 1.0f, 0.0f});
    // Makes a sequence of two keyframes and appends its two rotation keys to the shape as it does
    // so. The order of the calls therefore fixes where the keys lie: grow starts at 0, stretch at
    // 2 and nod at 4.
    const auto sequence = [&](const char* name, std::uint32_t flags) {
        KSH::Sequence s;
        s.nameIndex = shape.addName(name);
        s.flags = flags;
        s.keyframeCount = 2;
        s.duration = 2 / 30.0f;
        s.priority = 3;
        s.rotationNodes = KSH::IntegerSet(1, true);
        s.translationNodes = KSH::IntegerSet(1, false);
        s.scaleNodes = KSH::IntegerSet(1, true);
        s.visibilityObjects = KSH::IntegerSet(1, false);
        // Has to be taken before the pushes below, while the size of the list is still the index
        // of this sequence's first key.
        s.firstRotationKey = static_cast<std::int32_t>(shape.nodeRotations.size());
        shape.nodeRotations.push_back(KSH::fromEuler(0.1f, 0.0f, 0.0f));
        shape.nodeRotations.push_back(KSH::fromEuler(0.0f, 0.3f, -0.4f));
        return s;
    };
    KSH::Sequence grow = sequence("grow", 0x01);
    // One scaled node over two keyframes needs two keys. The flag 0x01 of grow sends its keys to
    // this table; the other two sequences lack that flag and use the aligned one.
    shape.nodeUniformScales = {1.5f, 2.0f};
    KSH::Sequence stretch = sequence("stretch", 0x02 | 0x10);
    shape.nodeAlignedScales = {{1, 2, 3}, {0.5f, 1, 1}};
    KSH::Sequence nod = sequence("nod", 0x02 | 0x08);
    // The aligned table already holds the two keys of stretch at 0 and 1, so those of nod, pushed
    // next, begin at 2.
    nod.firstScaleKey = 2;
    shape.nodeAlignedScales.push_back({0, 0.5f, 0});
    shape.nodeAlignedScales.push_back({0.25f, 0, 0});
    shape.sequences = {grow, stretch, nod};
    shape.computeBounds();
    shape.computeCenter();
    shape.computeRadius();
    shape.computeCylinderRadius();
    {
        // The block closes the stream, so that the whole file is on disk before kshimport opens it
        // below.
        std::ofstream out(folder / "made.ksh", std::ios::binary);
        ASSERT_TRUE(KSH::writeShape(shape, out));
    }
    expectSameShape(readShape(folder / "made.ksh"), readShape(roundTrip(folder / "made.ksh", "made")),
                    "made");
}

// The samples, where the build has them.
class KshimportSamples : public KshimportTest {
protected:
    // Stands in SetUp, ahead of each test body, because the bodies open the sample folders
    // straight away.
    void SetUp() override { KESTREL_SKIP_WITHOUT_SAMPLES(); }
};

TEST_F(KshimportSamples, EverySampleSceneExportedImportedAndExportedAgainIsTheSameShape) {
    int scenes = 0;
    for (const auto& entry : fs::directory_iterator(kestrel_test::samplePath("scenes"))) {
        if (entry.path().extension() != ".lws")
            continue;
        ++scenes;
        const std::string name = entry.path().stem().string();
        expectSceneRoundTrip(entry.path(), name, " --export-all --sequence move:0:40");
    }
    // A folder without a single scene would otherwise pass with nothing compared.
    EXPECT_GT(scenes, 0);
}

// Each sample object alone in a scene of its own, exported whole.
TEST_F(KshimportSamples, EverySampleObjectExportedImportedAndExportedAgainIsTheSameShape) {
    int count = 0;
    for (const auto& entry : fs::recursive_directory_iterator(kestrel_test::samplePath("objects"))) {
        if (entry.path().extension() != ".lwo")
            continue;
        ++count;
        const std::string name = entry.path().stem().string();
        // The stream is a temporary that is closed at the end of the statement, so the scene is
        // complete before the exporter reads it.
        std::ofstream(folder / (name + ".lws"))
            << "LWSC\n5\n\nFirstFrame 1\nLastFrame 60\nFramesPerSecond 30\n\n"
            << "LoadObjectLayer 1 10000000 " << entry.path().string() << "\n";
        expectSceneRoundTrip(folder / (name + ".lws"), name, " --export-all");
    }
    EXPECT_GT(count, 0);
}

TEST_F(KshimportTest, AKamFileAddsItsSequencesOnTheNodesOfTheSameNames) {
    ASSERT_EQ(kshexport(quoted(kExamples / "demo.lws") + " --quiet -o demo.ksh --kam sail=sail.kam").status,
              0);
    ASSERT_EQ(kshimport("demo.ksh -o both.lws --kam sail.kam --quiet").status, 0);
    ASSERT_EQ(kshexport("both.lws --quiet -o both.ksh").status, 0);
    const ShapeFileInfo demo = readShape(folder / "demo.ksh");
    const ShapeFileInfo both = readShape(folder / "both.ksh");
    // The first sequence is the one demo.ksh holds itself, the second the one added from sail.kam;
    // the second is looked at below.
    ASSERT_EQ(both.sequences.size(), 2u);
    const Keys kd{demo.nodeRotations, demo.nodeTranslations, demo.groundTranslations, demo.uniformScales,
                  demo.alignedScales};
    const Keys kb{both.nodeRotations, both.nodeTranslations, both.groundTranslations, both.uniformScales,
                  both.alignedScales};
    // The sequence file holds no visibility, so the second copy animates
    // the nodes alone.
    kshinfo::Sequence expected = demo.sequences[0];
    // These two sets are copied from the result, so their comparison below cannot fail and the
    // rest of the sequence is what is tested. The key indexes in expected still count into the
    // demo's lists, which is why it goes with kd.
    expected.sets[kshinfo::VisibilityObjects] = both.sequences[1].sets[kshinfo::VisibilityObjects];
    expected.sets[kshinfo::AnimatedIflMaterials] = both.sequences[1].sets[kshinfo::AnimatedIflMaterials];
    expectSameSequence(expected, kd, both.sequences[1], kb, demo.triggers, both.triggers, 1e-4f,
                       "sail from kam");
}

TEST_F(KshimportTest, WhatTheHostsFilesCannotHoldIsToldAsInfoLines) {
    ASSERT_EQ(kshexport(quoted(kExamples / "demo.lws") + " --quiet -o demo.ksh").status, 0);
    const Outcome imported = kshimport("demo.ksh");
    ASSERT_EQ(imported.status, 0) << imported.err;
    // The demo's flag material is an IFL material, whose frame list is a
    // file the shape only names.
    EXPECT_NE(imported.err.find("info: material flag01 is an IFL material; its frame list (flag01.ifl)"),
              std::string::npos)
        << imported.err;
    // Without -o the scene takes the shape's name, and its objects go into a folder named after
    // it.
    EXPECT_TRUE(fs::exists(folder / "demo.lws"));
    EXPECT_TRUE(fs::exists(folder / "demo-objects/hull.lwo"));
    // With --quiet the same import prints none of the info lines.
    EXPECT_EQ(kshimport("demo.ksh -o quiet.lws --quiet").err, "");
}

TEST_F(KshimportTest, CommandLine) {
    const Outcome help = kshimport("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("usage: kshimport SHAPE.ksh"), std::string::npos);
    const Outcome version = kshimport("--version");
    EXPECT_EQ(version.status, 0);
    // rfind from position 0 can match at the very start only, so this asks whether the output
    // begins with the program's name.
    EXPECT_EQ(version.out.rfind("kshimport ", 0), 0u) << version.out;
    // Mistakes in the command itself exit with 2: no shape, two shapes, an option without its
    // value, an unknown option. A proper command whose file cannot be read exits with 1, as the
    // last check shows.
    for (const char* args :
         {"", "a.ksh b.ksh", "a.ksh -o", "a.ksh --kam", "a.ksh --plugin", "a.ksh --nonsense"})
        EXPECT_EQ(kshimport(args).status, 2) << args;
    EXPECT_EQ(kshimport("missing.ksh").status, 1);
}

TEST_F(KshimportTest, AHostileOrDamagedShapeIsRefusedAndNothingIsWritten) {
    ASSERT_EQ(kshexport(quoted(kExamples / "demo.lws") + " --quiet -o demo.ksh").status, 0);
    std::string bytes = e2e::slurp(folder / "demo.ksh");
    bytes[4] = '\x7F'; // the data block's size
    std::ofstream(folder / "bad.ksh", std::ios::binary) << bytes;
    expectRefusedWritingNothing(kshimport("bad.ksh -o bad.lws"), "error: bad.ksh:", "bad");
}

// A name is text the shape file may hold anything in; in a scene file a
// line break would start an item of its own.
TEST_F(KshimportTest, ANameWithALineBreakStaysOneNameInTheScene) {
    ASSERT_EQ(kshexport(quoted(kExamples / "demo.lws") + " --quiet -o demo.ksh").status, 0);
    std::string bytes = e2e::slurp(folder / "demo.ksh");
    // The length is given because a string made from the literal alone would stop before the zero
    // byte. With that byte in the search, a longer name that merely begins with Ship does not
    // match.
    const std::size_t ship = bytes.find(std::string("Ship\0", 5));
    ASSERT_NE(ship, std::string::npos);
    // Keeping the length leaves every later byte of the file where it was, and the zero that ends
    // the name stays in place.
    bytes.replace(ship, 4, "S\nLW"); // as long as "Ship"
    std::ofstream(folder / "odd.ksh", std::ios::binary) << bytes;
    const Outcome imported = kshimport("odd.ksh");
    ASSERT_EQ(imported.status, 0) << imported.err;
    EXPECT_NE(imported.err.find("info: the name \"S_LW\" held control characters"), std::string::npos)
        << imported.err;
    ASSERT_EQ(kshexport("odd.lws --quiet -o again.ksh").status, 0);
    const ShapeFileInfo again = readShape(folder / "again.ksh");
    ASSERT_FALSE(again.nodes.empty());
    EXPECT_EQ(again.names[static_cast<std::size_t>(again.nodes[0].nameIndex)], "S_LW");
    // Had the line break started an item in the scene, the number of nodes would differ from the
    // demo's.
    EXPECT_EQ(again.nodes.size(), readShape(folder / "demo.ksh").nodes.size());
}

// A shape of more nodes than a scene holds items is refused before any
// object file is written.
TEST_F(KshimportTest, AShapeOfMoreNodesThanASceneHoldsWritesNothing) {
    KSH::Shape shape;
    for (int n = 0; n < 5000; ++n) {
        shape.nodes.push_back({shape.addName("n" + std::to_string(n)), -1});
        shape.restRotations.push_back({0, 0, 0, 1});
        shape.restTranslations.push_back({0, 0, 0});
    }
    // The subshape takes in all 5000 nodes and no objects, so the nodes by themselves go over the
    // limit of 4096.
    shape.subShapes.push_back({0, 0, 0, 5000, 0, 0});
    {
        std::ofstream out(folder / "crowd.ksh", std::ios::binary);
        ASSERT_TRUE(KSH::writeShape(shape, out));
    }
    expectRefusedWritingNothing(kshimport("crowd.ksh"), "makes 5000 items; a scene holds at most 4096",
                                "crowd");
}

// The exporter's plug-in file saves the settings: without it nothing is
// written, not even the object files.
TEST_F(KshimportTest, WithoutTheExportersPlugInFileNothingIsWritten) {
    ASSERT_EQ(kshexport(quoted(kExamples / "demo.lws") + " --quiet -o demo.ksh").status, 0);
    // The demo's own scene is in the examples folder, so a demo.lws in the scratch folder could
    // only have come from this import.
    expectRefusedWritingNothing(kshimport("demo.ksh --plugin missing.p"), "missing.p", "demo");
}

TEST_F(KshimportTest, TheShapeBeingReadIsNeverOverwritten) {
    ASSERT_EQ(kshexport(quoted(kExamples / "demo.lws") + " --quiet -o demo.ksh").status, 0);
    const std::string before = e2e::slurp(folder / "demo.ksh");
    const Outcome refused = kshimport("demo.ksh -o demo.ksh");
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("is the same file as the shape"), std::string::npos) << refused.err;
    // The full contents are compared, since an exit status of 1 alone would not show that the file
    // was left as it was.
    EXPECT_EQ(e2e::slurp(folder / "demo.ksh"), before);
}

} // namespace
