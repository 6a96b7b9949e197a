// A shape and a sequence file written by the shape library read back by the
// kshinfo binary: every count and name it reports is the one put in.
#include "run_kshinfo.h"

#include "shape/primitives.h"
#include "shape/sequence_file.h"
#include "shape/shape.h"
#include "shape/shape_writer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

// Writes a shape and a sequence file with the library, runs the kshinfo binary on each with JSON
// output, and compares the reply with the in-memory source. fullShape builds the shape by hand, so
// its key lists, first-key offsets and index sets must agree with one another; the sequence file
// test sets up its own smaller data the same way. readBack runs the tool and parses its output,
// and expectSequence checks one sequence record for both tests. setOf, membersOf and countOf
// convert between index sets and plain member lists, so that expected key counts are worked out
// from the sets themselves.
KSH::IntegerSet setOf(std::size_t size, std::initializer_list<std::size_t> members) {
    KSH::IntegerSet set(size, false);
    for (std::size_t m : members) {
        // Members are not range-checked here, so each one must be below size.
        set[m] = true;
    }
    return set;
}

// Walks the set from index 0 upwards, so the result is in rising order and can be compared
// directly with a JSON array: setOf(3, {1, 2}) gives 1, 2. An empty set gives an empty vector,
// which compares equal to an empty JSON array and not to null.
std::vector<int> membersOf(const KSH::IntegerSet& set) {
    std::vector<int> members;
    for (std::size_t i = 0; i < set.size(); ++i) {
        if (set[i]) {
            members.push_back(static_cast<int>(i));
        }
    }
    return members;
}

std::size_t countOf(const KSH::IntegerSet& set) {
    return membersOf(set).size();
}

KSH::Mesh standardMesh() {
    KSH::Mesh mesh(KSH::Mesh::StandardType);
    mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    mesh.texCoords.resize(4);
    mesh.normals.assign(4, {0, 0, 1});
    mesh.encodedNormals.assign(4, KSH::Mesh::encodeNormal({0, 0, 1}));
    // Two triangles, 0-1-2 and 0-2-3, share the diagonal of the unit square. The primitive below
    // covers these six indices, so its length has to change with this list.
    mesh.indices = {0, 1, 2, 0, 2, 3};
    mesh.primitives = {{0, 6, KSH::Primitive::Indexed | 0}};
    mesh.verticesPerFrame = 4;
    mesh.flags = KSH::Mesh::EncodedNormalsFlag | KSH::Mesh::BillboardFlag;
    mesh.computeBounds();
    mesh.computeCenter();
    mesh.computeRadius();
    return mesh;
}

// A three-vertex mesh bound to two bones. The bone list holds nodes 1 and 2 of the shape, which
// the test later expects back as boneNodes.
KSH::Mesh skinMesh() {
    KSH::Mesh mesh(KSH::Mesh::SkinType);
    mesh.vertices = {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}};
    mesh.texCoords.resize(3);
    mesh.normals.assign(3, {1, 0, 0});
    mesh.encodedNormals.assign(3, 0);
    mesh.indices = {0, 1, 2};
    mesh.primitives = {{0, 3, KSH::Primitive::Indexed | KSH::Primitive::Strip | 1}};
    mesh.verticesPerFrame = 3;
    mesh.addBoneNode(1);
    mesh.addBoneNode(2);
    // These three lists run in parallel, one entry per influence, and must stay the same length.
    // Vertices 0 and 1 each have one influence of weight 1. Vertex 2 appears twice, at 0.5 for
    // bone 1 and 0.5 for bone 0, so there are four influences for three vertices.
    mesh.vertexIndices = {0, 1, 2, 2};
    mesh.boneIndices = {0, 0, 1, 0};
    mesh.weights = {1.0f, 1.0f, 0.5f, 0.5f};
    return mesh;
}

// Every list of the shape holds something.
KSH::Shape fullShape() {
    KSH::Shape shape;
    const int root = shape.addName("Root");
    // The second field is the parent's index, -1 for the root. The nodes form a chain, Root to
    // Body to Bone, with each parent placed before its child.
    shape.nodes.push_back({root, -1});
    shape.nodes.push_back({shape.addName("Body"), 0});
    shape.nodes.push_back({shape.addName("Bone"), 1});
    // One rest rotation and one rest translation per node, so both lists have three entries.
    shape.restRotations.resize(3);
    shape.restTranslations = {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}};

    const char* detailNames[] = {"Detail-1", "Detail-2", "Collision-1"};
    const float detailSizes[] = {64.0f, 32.0f, -1.0f};
    for (int d = 0; d < 3; ++d) {
        KSH::Detail detail;
        detail.nameIndex = shape.addName(detailNames[d]);
        detail.objectDetailIndex = d;
        detail.size = detailSizes[d];
        detail.polygonCount = 10 + d;
        shape.details.push_back(detail);
    }

    const KSH::Box box{{-1, -1, 0}, {1, 1, 2}};
    // One row per object, in the order of objectNames, and one column per detail. Null meshes fill
    // the unused slots so that each object owns exactly three consecutive meshes. The box lands at
    // 2 * 3 + 2 = 8 and the cylinder at 3 * 3 + 2 = 11, the indices the test looks them up by.
    const KSH::Mesh meshes[][3] = {
        {standardMesh(), KSH::Mesh(KSH::Mesh::NullType), KSH::Mesh(KSH::Mesh::NullType)},
        {skinMesh(), KSH::Mesh(KSH::Mesh::NullType), KSH::Mesh(KSH::Mesh::NullType)},
        {KSH::Mesh(KSH::Mesh::NullType), KSH::Mesh(KSH::Mesh::NullType), KSH::BoxMesh(box)},
        {KSH::Mesh(KSH::Mesh::NullType), KSH::Mesh(KSH::Mesh::NullType), KSH::CylinderMesh(box, 1.0f, 0.1f)},
    };
    const char* objectNames[] = {"Body", "Skin", "Col", "ColCylinder"};
    const int objectNodes[] = {1, 0, 0, 0};
    for (int o = 0; o < 4; ++o) {
        KSH::Object object;
        object.nameIndex = shape.addName(objectNames[o]);
        object.meshCount = 3;
        // Taken before the object's meshes are appended, so the four objects start at 0, 3, 6 and
        // 9. Reading it after the insert would point past the object's own meshes.
        object.firstMesh = static_cast<int32_t>(shape.meshes.size());
        object.nodeIndex = objectNodes[o];
        shape.objects.push_back(object);
        // One default state per object comes first, filling entries 0 to 3. The states of the
        // sequences follow from entry 4.
        shape.objectStates.push_back({});
        shape.meshes.insert(shape.meshes.end(), std::begin(meshes[o]), std::end(meshes[o]));
    }
    shape.decals.push_back({});
    // The last three numbers match the sizes of the node, object and decal lists: 3, 4 and 1.
    shape.subShapes.push_back({0, 0, 0, 3, 4, 1});

    shape.materials.push_back({"wood", 0x43, 0, -1, -1, 1.0f, 0.0f});
    shape.materials.push_back({"fire", 0x08000003, 1, -1, 0, 2.0f, 0.5f});
    shape.materials.push_back({"Collision_Mesh", 0x60, 2, -1, -1, 1.0f, 1.0f});
    // The 1 is the index of the "fire" material above, and the test expects it back as
    // materialIndex.
    shape.iflMaterials.push_back({shape.addName("fire.ifl"), 1});

    // No sequence here uses oriented scales; one entry in each of the two parallel lists is enough
    // to make the reported count non-zero.
    shape.nodeOrientedScaleRotations.resize(1);
    shape.nodeOrientedScaleFactors.resize(1);

    // "walk": two keyframes, uniform scale, every set non-empty.
    KSH::Sequence walk;
    walk.nameIndex = shape.addName("walk");
    walk.flags = 0x01 | 0x10 | 0x20;
    walk.keyframeCount = 2;
    walk.groundKeyCount = 1;
    walk.firstObjectStateKey = 4;
    walk.triggerCount = 2;
    // The size given to setOf is the length of the list the set indexes: 3 nodes, 4 objects, 1
    // decal or 1 IFL material.
    walk.rotationNodes = setOf(3, {1, 2});
    walk.translationNodes = setOf(3, {1});
    walk.scaleNodes = setOf(3, {2});
    walk.animatedDecals = setOf(1, {0});
    walk.animatedIflMaterials = setOf(1, {0});
    walk.visibilityObjects = setOf(4, {0});
    walk.frameObjects = setOf(4, {1});
    // Object 0 is also in visibilityObjects. It still takes up one run of object states, so the
    // three object sets together name two objects, 0 and 1.
    walk.materialFrameObjects = setOf(4, {0});
    shape.sequences.push_back(walk);
    // The keys needed are keyframes times set members. With two keyframes, two rotation nodes need
    // 4 rotations, while one translation node, one scale node and one decal need 2 entries each.
    shape.nodeRotations.resize(4);
    shape.nodeTranslations.resize(2);
    shape.nodeUniformScales.assign(2, 1.0f);
    shape.decalStates.assign(2, 0);
    // Two animated objects times two keyframes add 4 states after the 4 defaults, making 8.
    shape.objectStates.resize(shape.objectStates.size() + 4);
    shape.triggers.push_back({0x80000001, 0.0f});
    shape.triggers.push_back({0x40000002, 0.5f});
    shape.groundTranslations.push_back({1, 3, 2});
    shape.groundRotations.push_back({});

    // "wave": aligned scale, keys after those of "walk".
    KSH::Sequence wave;
    wave.nameIndex = shape.addName("wave");
    wave.flags = 0x02 | 0x08 | 0x20;
    wave.keyframeCount = 3;
    wave.firstGroundKey = 1;
    wave.groundKeyCount = 1;
    // Each offset is the length its list had after "walk": 4 rotations, 2 translations, 8 object
    // states and 2 triggers. The scale offset is 0 because aligned scales have a list of their
    // own, which "walk" does not use.
    wave.firstRotationKey = 4;
    wave.firstTranslationKey = 2;
    wave.firstScaleKey = 0;
    wave.firstObjectStateKey = 8;
    wave.firstTrigger = 2;
    wave.triggerCount = 1;
    wave.rotationNodes = setOf(3, {2});
    wave.translationNodes = setOf(3, {0, 2});
    wave.scaleNodes = setOf(3, {1});
    wave.visibilityObjects = setOf(4, {3});
    shape.sequences.push_back(wave);
    // Three keyframes add 3 rotations for one node and 6 translations for two. One scaled node and
    // one visible object add 3 aligned scales and 3 object states, which brings the object states
    // to 11.
    shape.nodeRotations.resize(4 + 3);
    shape.nodeTranslations.resize(2 + 6);
    shape.nodeAlignedScales.resize(3);
    shape.objectStates.resize(shape.objectStates.size() + 3);
    shape.triggers.push_back({3, 1.0f});
    shape.groundTranslations.push_back({0, 0, 0});
    shape.groundRotations.push_back({});

    shape.computeBounds();
    shape.computeCenter();
    shape.computeRadius();
    shape.computeCylinderRadius();
    shape.setSmallestSize(2);
    return shape;
}

// Uses EXPECT because gtest's ASSERT macros cannot return from a function that yields a value.
// When the tool fails, the result is an empty object, and callers must test for that before
// looking anything up.
json readBack(const std::string& path) {
    const kshinfo_test::CommandResult run = kshinfo_test::runKshinfo("--json " + kshinfo_test::quoted(path));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.err.empty()) << run.err;
    return run.status == 0 ? json::parse(run.out) : json::object();
}

// The name is a separate argument because a shape's sequence holds only an index into the name
// list, while a sequence file's entry holds the text.
void expectSequence(const json& record, const KSH::Sequence& s, const std::string& name) {
    SCOPED_TRACE(name);
    EXPECT_EQ(record["name"], name);
    EXPECT_EQ(record["flags"], s.flags);
    EXPECT_EQ(record["keyframeCount"], s.keyframeCount);
    EXPECT_EQ(record["priority"], s.priority);
    EXPECT_EQ(record["firstGroundKey"], s.firstGroundKey);
    EXPECT_EQ(record["groundKeyCount"], s.groundKeyCount);
    EXPECT_EQ(record["firstRotationKey"], s.firstRotationKey);
    EXPECT_EQ(record["firstTranslationKey"], s.firstTranslationKey);
    EXPECT_EQ(record["firstScaleKey"], s.firstScaleKey);
    EXPECT_EQ(record["firstObjectStateKey"], s.firstObjectStateKey);
    EXPECT_EQ(record["firstTrigger"], s.firstTrigger);
    EXPECT_EQ(record["triggerCount"], s.triggerCount);
    const std::pair<const char*, const KSH::IntegerSet*> sets[] = {
        {"rotationNodes", &s.rotationNodes},
        {"translationNodes", &s.translationNodes},
        {"scaleNodes", &s.scaleNodes},
        {"animatedDecals", &s.animatedDecals},
        {"animatedIflMaterials", &s.animatedIflMaterials},
        {"visibilityObjects", &s.visibilityObjects},
        {"frameObjects", &s.frameObjects},
        {"materialFrameObjects", &s.materialFrameObjects}};
    for (const auto& [key, set] : sets) {
        EXPECT_EQ(record["sets"][key]["members"], membersOf(*set)) << key;
        // Rounds up to whole 32-bit words: a set of size 3 gives (3 + 31) / 32 = 1, and one of
        // size 0 gives 0.
        EXPECT_EQ(record["sets"][key]["words"], (set->size() + 31) / 32) << key;
    }
    const json& keys = record["keys"];
    // One key per keyframe and member, so "walk" with two keyframes and rotation nodes 1 and 2
    // should report 4.
    EXPECT_EQ(keys["rotations"], s.keyframeCount * countOf(s.rotationNodes));
    EXPECT_EQ(keys["translations"], s.keyframeCount * countOf(s.translationNodes));
    EXPECT_EQ(keys["scales"], s.keyframeCount * countOf(s.scaleNodes));
    EXPECT_EQ(keys["ground"], s.groundKeyCount);
    EXPECT_EQ(keys["triggers"], s.triggerCount);
}

TEST(KshinfoRoundTrip, ReportsEveryRecordOfAWrittenShape) {
    const KSH::Shape shape = fullShape();
    const std::string path = kshinfo_test::tmpPath("roundtrip.ksh");
    {
        // The enclosing block closes the stream before the tool runs, so the whole file has been
        // written out by then. Binary mode keeps Windows from altering the bytes.
        std::ofstream out(path, std::ios::binary);
        const KSH::WriteResult written = KSH::writeShape(shape, out);
        ASSERT_TRUE(written.ok) << written.message;
    }
    const json doc = readBack(path);
    // Stops here on an empty result, since looking up a missing key in a const json object is not
    // allowed.
    ASSERT_FALSE(doc.empty());

    const json& counts = doc["counts"];
    EXPECT_EQ(counts["nodes"], shape.nodes.size());
    EXPECT_EQ(counts["objects"], shape.objects.size());
    EXPECT_EQ(counts["decals"], shape.decals.size());
    EXPECT_EQ(counts["subShapes"], shape.subShapes.size());
    EXPECT_EQ(counts["iflMaterials"], shape.iflMaterials.size());
    EXPECT_EQ(counts["nodeRotations"], shape.nodeRotations.size());
    EXPECT_EQ(counts["nodeTranslations"], shape.nodeTranslations.size());
    EXPECT_EQ(counts["nodeUniformScales"], shape.nodeUniformScales.size());
    EXPECT_EQ(counts["nodeAlignedScales"], shape.nodeAlignedScales.size());
    EXPECT_EQ(counts["nodeOrientedScales"], shape.nodeOrientedScaleFactors.size());
    EXPECT_EQ(counts["groundFrames"], shape.groundTranslations.size());
    EXPECT_EQ(counts["objectStates"], shape.objectStates.size());
    EXPECT_EQ(counts["decalStates"], shape.decalStates.size());
    EXPECT_EQ(counts["triggers"], shape.triggers.size());
    EXPECT_EQ(counts["details"], shape.details.size());
    EXPECT_EQ(counts["meshes"], shape.meshes.size());
    EXPECT_EQ(counts["names"], shape.names.size());
    EXPECT_EQ(counts["sequences"], shape.sequences.size());
    EXPECT_EQ(counts["materials"], shape.materials.size());
    // Compares the texts and their order, as the name indices depend on position.
    EXPECT_EQ(doc["names"], shape.names);
    EXPECT_EQ(doc["smallestSize"], 2);
    EXPECT_EQ(doc["smallestDetailLevel"], shape.smallestDetailLevel);

    for (std::size_t i = 0; i < shape.nodes.size(); ++i) {
        EXPECT_EQ(doc["nodes"][i]["name"], shape.names[shape.nodes[i].nameIndex]);
        EXPECT_EQ(doc["nodes"][i]["parentIndex"], shape.nodes[i].parentIndex);
    }
    for (std::size_t i = 0; i < shape.objects.size(); ++i) {
        const json& object = doc["objects"][i];
        EXPECT_EQ(object["name"], shape.names[shape.objects[i].nameIndex]);
        EXPECT_EQ(object["nodeIndex"], shape.objects[i].nodeIndex);
        EXPECT_EQ(object["firstMesh"], shape.objects[i].firstMesh);
        EXPECT_EQ(object["meshCount"], shape.objects[i].meshCount);
    }
    for (std::size_t i = 0; i < shape.meshes.size(); ++i) {
        SCOPED_TRACE("mesh " + std::to_string(i));
        const KSH::Mesh& mesh = shape.meshes[i];
        const json& record = doc["meshes"][i];
        EXPECT_EQ(record["typeCode"], mesh.type);
        // For null meshes only the type code is compared. That leaves the meshes at 0, 3, 8 and 11
        // for the checks below.
        if (mesh.type == KSH::Mesh::NullType) {
            continue;
        }
        EXPECT_EQ(record["vertices"], mesh.vertices.size());
        EXPECT_EQ(record["texCoords"], mesh.texCoords.size());
        // The tool lists primitives as an array, so its size is compared, whereas vertices and
        // indices are reported as plain numbers.
        EXPECT_EQ(record["primitives"].size(), mesh.primitives.size());
        EXPECT_EQ(record["indices"], mesh.indices.size());
        EXPECT_EQ(record["triangles"], mesh.triangleCount());
        EXPECT_EQ(record["flags"], mesh.flags);
        EXPECT_EQ(record["verticesPerFrame"], mesh.verticesPerFrame);
        if (mesh.type == KSH::Mesh::SkinType) {
            EXPECT_EQ(record["boneNodes"], mesh.nodeIndices);
            EXPECT_EQ(record["influences"], mesh.vertexIndices.size());
        }
    }
    // The box and the cylinder are recognisable by their sizes.
    EXPECT_EQ(doc["meshes"][8]["vertices"], 8);
    EXPECT_EQ(doc["meshes"][8]["indices"], 18);
    EXPECT_EQ(doc["meshes"][11]["primitives"].size(), 3u * 6u);
    for (std::size_t i = 0; i < shape.details.size(); ++i) {
        EXPECT_EQ(doc["details"][i]["name"], shape.names[shape.details[i].nameIndex]);
        EXPECT_EQ(doc["details"][i]["size"], shape.details[i].size);
        EXPECT_EQ(doc["details"][i]["polygonCount"], shape.details[i].polygonCount);
    }
    for (std::size_t i = 0; i < shape.materials.size(); ++i) {
        const json& material = doc["materials"][i];
        EXPECT_EQ(material["name"], shape.materials[i].name);
        EXPECT_EQ(material["flags"], shape.materials[i].flags);
        EXPECT_EQ(material["reflectanceMaterial"], shape.materials[i].reflectanceMaterial);
        EXPECT_EQ(material["detailMaterial"], shape.materials[i].detailMaterial);
    }
    EXPECT_EQ(doc["iflMaterials"][0]["name"], "fire.ifl");
    EXPECT_EQ(doc["iflMaterials"][0]["materialIndex"], 1);
    for (std::size_t i = 0; i < shape.triggers.size(); ++i) {
        EXPECT_EQ(doc["triggers"][i]["state"], shape.triggers[i].state);
    }
    expectSequence(doc["sequences"][0], shape.sequences[0], "walk");
    expectSequence(doc["sequences"][1], shape.sequences[1], "wave");
    // Checked here and not in expectSequence because the count depends on the union of three sets:
    // object 0 is in two of them but counts once.
    EXPECT_EQ(doc["sequences"][0]["keys"]["objectStates"], 2 * 2); // objects 0 and 1
    EXPECT_EQ(doc["sequences"][0]["keys"]["decalStates"], 2);
    EXPECT_EQ(doc["sequences"][1]["keys"]["scaleList"], "aligned");
}

TEST(KshinfoRoundTrip, ReportsEveryRecordOfAWrittenSequenceFile) {
    const std::string path = kshinfo_test::tmpPath("roundtrip.kam");
    KSH::SequenceFile file(path);
    for (const char* name : {"Root", "Hips", "Spine"}) {
        file.addNodeName(name);
    }
    KSH::SequenceEntry run;
    run.name = "run";
    run.sequence.flags = 0x01 | 0x10 | 0x20;
    run.sequence.keyframeCount = 4;
    run.sequence.groundKeyCount = 1;
    run.sequence.triggerCount = 2;
    run.sequence.rotationNodes = setOf(3, {1, 2});
    run.sequence.translationNodes = setOf(3, {1});
    run.sequence.scaleNodes = setOf(3, {2});
    file.addSequence(run);
    KSH::SequenceEntry turn;
    turn.name = "turn";
    turn.sequence.flags = 0x02;
    turn.sequence.keyframeCount = 1;
    // "run" uses 4 keyframes times 2 rotation nodes = 8 rotations and 4 times 1 = 4 translations,
    // so the keys of "turn" start at 8 and 4. The resizes below add its single key to each.
    turn.sequence.firstRotationKey = 8;
    turn.sequence.firstTranslationKey = 4;
    turn.sequence.rotationNodes = setOf(3, {0});
    turn.sequence.translationNodes = setOf(3, {0});
    turn.sequence.scaleNodes = setOf(3, {0});
    file.addSequence(turn);
    file.nodeRotations.resize(8 + 1);
    file.nodeTranslations.resize(4 + 1);
    // "run" has four uniform scales and "turn" one aligned scale, kept in separate lists, so
    // "turn" needs no scale offset.
    file.nodeUniformScales.assign(4, 1.0f);
    file.nodeAlignedScales.resize(1);
    file.addGroundTranslation(1, 2, 3);
    file.addGroundRotation(0, 0, 0, 1);
    file.triggers = {{0x80000001, 0.0f}, {2, 0.75f}};
    // Writes to the path given to the constructor, the same one readBack opens.
    ASSERT_EQ(file.writeSequenceFile(), KSH::SequenceFile::Written) << file.lastError();

    const json doc = readBack(path);
    ASSERT_FALSE(doc.empty());
    EXPECT_EQ(doc["kind"], "kam");
    EXPECT_EQ(doc["nodeNames"], file.nodeNames);
    const json& counts = doc["counts"];
    EXPECT_EQ(counts["nodeRotations"], file.nodeRotations.size());
    EXPECT_EQ(counts["nodeTranslations"], file.nodeTranslations.size());
    EXPECT_EQ(counts["nodeUniformScales"], file.nodeUniformScales.size());
    EXPECT_EQ(counts["nodeAlignedScales"], file.nodeAlignedScales.size());
    EXPECT_EQ(counts["groundFrames"], file.groundTranslations.size());
    EXPECT_EQ(counts["sequences"], file.sequences.size());
    EXPECT_EQ(counts["triggers"], file.triggers.size());
    expectSequence(doc["sequences"][0], run.sequence, "run");
    expectSequence(doc["sequences"][1], turn.sequence, "turn");
    // 0.75 is exact in binary floating point, so the comparison needs no tolerance after the trip
    // through JSON text.
    EXPECT_EQ(doc["triggers"][1]["position"], 0.75f);
}

} // namespace
