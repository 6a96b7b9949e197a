// kshinfo --json --full on the hand-built demo shape, written by the shape
// library and read back: every value the file holds, in lists as long as the
// file's counts, the keys of each member of each set, and billboard words
// decoded; and the command line's rules for --full.
#include "billboard_word.h"
#include "full_json.h"
#include "gltf/gltf_export.h"
#include "report.h"
#include "run_kshinfo.h"
#include "shape/shape_writer.h"
#include "shape_file_reader.h"
#include "support/format_sample.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <tiny_gltf.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

using nlohmann::json;
using ::testing::HasSubstr;

// Serialises a shape in memory through the shape library, so the tests need no file on disk.
// EXPECT is used because the ASSERT macros return without a value and do not compile in a function
// that returns one. Copying char to uint8_t keeps the bits: a char of -1 becomes 255.
std::vector<std::uint8_t> bytesOf(const KSH::Shape& shape) {
    std::ostringstream out(std::ios::binary);
    const KSH::WriteResult written = KSH::writeShape(shape, out);
    EXPECT_TRUE(written.ok) << written.message;
    const std::string text = out.str();
    return {text.begin(), text.end()};
}

// Sends a shape through the library's writer and the inspector's own reader, so the two must agree
// on the format. A failed read is recorded with its message and yields a default ShapeFileInfo, so
// the caller goes on with empty lists.
kshinfo::ShapeFileInfo readBack(const KSH::Shape& shape) {
    const kshinfo::ReadResult<kshinfo::ShapeFileInfo> read = kshinfo::readShapeFile(bytesOf(shape));
    EXPECT_TRUE(read.file.has_value()) << read.error;
    return read.file.value_or(kshinfo::ShapeFileInfo{});
}

constexpr std::uint32_t kUniformScale = 0x01;

// The demo with what it lacks for these tests: a uniform scale track on
// node 1 and a billboard detail after the visible ones.
KSH::Shape demoWithScalesAndBillboard(std::uint32_t billboardWord) {
    KSH::Shape shape = kestrel_test::buildFormatSample();
    KSH::Sequence& wave = shape.sequences.at(0);
    wave.flags |= kUniformScale;
    // The set holds one flag per node. With node 1 as its single member, the scale track needs
    // exactly keyframeCount values.
    wave.scaleNodes.assign(shape.nodes.size(), false);
    wave.scaleNodes[1] = true;
    // Taken before the keys are appended, so it is the index of the first new one. Any scale keys
    // already in the shape keep their places.
    wave.firstScaleKey = static_cast<std::int32_t>(shape.nodeUniformScales.size());
    for (std::int32_t k = 0; k < wave.keyframeCount; ++k) {
        // With the demo's four keyframes this appends 1.0, 1.5, 2.0 and 2.5, the values that the
        // JSON and glTF tests look for.
        shape.nodeUniformScales.push_back(1.0f + 0.5f * static_cast<float>(k));
    }
    KSH::Detail billboard;
    billboard.nameIndex = shape.addName("Billboard-1");
    // A detail with no subshape is the billboard case; its objectDetailIndex then holds the packed
    // word instead of an index.
    billboard.subShapeIndex = -1;
    // The field is signed, and a word with its top bit set, such as 0xA000010A, turns negative
    // here. The bits are unchanged, so the reader can recover the word.
    billboard.objectDetailIndex = static_cast<std::int32_t>(billboardWord);
    billboard.size = 4.0f;
    // Inserting at position 2 makes this details[2], the index that the billboard test uses. Later
    // details move up by one.
    shape.details.insert(shape.details.begin() + 2, billboard);
    return shape;
}

TEST(KshinfoFullJson, EveryMeshListHoldsAsManyValuesAsTheFileCounts) {
    const kshinfo::ShapeFileInfo info = readBack(kestrel_test::buildFormatSample());
    const json doc = kshinfo::shapeJsonFull(info);
    // Must stop the test on a mismatch, since the loop below uses one index for both lists.
    ASSERT_EQ(doc["meshes"].size(), info.meshes.size());
    int skins = 0;
    for (std::size_t m = 0; m < info.meshes.size(); ++m) {
        const kshinfo::Mesh& mesh = info.meshes[m];
        const json& record = doc["meshes"][m];
        // A null mesh has no geometry, so its record must leave the lists out altogether. It still
        // takes a slot, which keeps mesh indices the same in the file and the JSON.
        if (mesh.type == kshinfo::kMeshNull) {
            EXPECT_FALSE(record.contains("vertices")) << m;
            continue;
        }
        // Guards the subtraction below: with a count of 0 the unsigned index would wrap to a huge
        // value.
        ASSERT_GT(mesh.vertexCount, 0) << m;
        EXPECT_EQ(record["vertexCount"], mesh.vertexCount);
        EXPECT_EQ(record["vertices"].size(), static_cast<std::size_t>(mesh.vertexCount)) << m;
        EXPECT_EQ(record["normals"].size(), static_cast<std::size_t>(mesh.vertexCount)) << m;
        EXPECT_EQ(record["encodedNormals"].size(), static_cast<std::size_t>(mesh.vertexCount)) << m;
        EXPECT_EQ(record["texCoords"].size(), static_cast<std::size_t>(mesh.texCoordCount)) << m;
        EXPECT_EQ(record["indices"].size(), static_cast<std::size_t>(mesh.indexCount)) << m;
        const std::size_t last = static_cast<std::size_t>(mesh.vertexCount) - 1;
        // Sizes alone would not show shifted or repeated values, so the last vertex is compared as
        // well. The floats widen to double without loss, which allows an exact comparison.
        EXPECT_EQ(record["vertices"][last],
                  json::array({mesh.vertices[last].x, mesh.vertices[last].y, mesh.vertices[last].z}));
        EXPECT_EQ(record["indices"], json(mesh.indices));
        for (const json& primitive : record["primitives"]) {
            EXPECT_TRUE(primitive["kind"] == "strip" || primitive["kind"] == "triangles");
            // A primitive without a material has null here, and get would throw on it. Otherwise
            // the number indexes the material list, and the name beside it must be the one at that
            // index.
            if (!primitive["material"].is_null()) {
                EXPECT_EQ(primitive["materialName"],
                          info.materials.at(primitive["material"].get<std::size_t>()).name);
            }
        }
        if (mesh.type == kshinfo::kMeshSkin) {
            ++skins;
            EXPECT_EQ(record["influences"].size(), static_cast<std::size_t>(mesh.influenceCount));
            EXPECT_EQ(record["bindTransforms"].size(), mesh.boneNodes.size());
            ASSERT_FALSE(record["influences"].empty());
            const json& first = record["influences"][0];
            // An influence gives its bone twice: as a position in the mesh's own bone list and as
            // the shape node that this position stands for. Here the second is worked out from the
            // first through boneNodes.
            EXPECT_EQ(first["node"], mesh.boneNodes.at(first["bone"].get<std::size_t>()));
            EXPECT_EQ(first["weight"], mesh.influenceWeights.at(0));
            // A bind transform is written as one flat list of 16 numbers, a 4 by 4 matrix.
            EXPECT_EQ(record["bindTransforms"][0].size(), 16u);
        }
    }
    // Without this the test would pass even if the demo had no skin and the influence checks never
    // ran.
    EXPECT_GT(skins, 0);
    // Nodes carry their rest transforms, as unit quaternions and points.
    ASSERT_EQ(doc["nodes"].size(), info.nodes.size());
    for (const json& node : doc["nodes"]) {
        const json& q = node["restRotation"];
        // Length of the four component quaternion. The tolerance leaves room for rounding in the
        // components.
        const double norm =
            std::sqrt(q[0].get<double>() * q[0].get<double>() + q[1].get<double>() * q[1].get<double>() +
                      q[2].get<double>() * q[2].get<double>() + q[3].get<double>() * q[3].get<double>());
        EXPECT_NEAR(norm, 1.0, 1e-3) << node["name"];
        EXPECT_EQ(node["restTranslation"].size(), 3u);
    }
}

TEST(KshinfoFullJson, ASequenceListsTheKeysOfEachMemberAtItsKeyTimes) {
    const kshinfo::ShapeFileInfo info = readBack(demoWithScalesAndBillboard(0));
    const json wave = kshinfo::shapeJsonFull(info)["sequences"][0];
    const kshinfo::Sequence& s = info.sequences[0];
    // The key indices below, up to 3, rely on this count, so a different demo stops the test here.
    ASSERT_EQ(s.keyframeCount, 4);
    // Four keys at 30 frames per second: one every 1/30 s, the last before the end.
    ASSERT_EQ(wave["keyTimes"].size(), 4u);
    // Key k lies at k * duration / 4, so the times start at 0 and the last key falls at three
    // quarters of the duration, not at its end.
    EXPECT_FLOAT_EQ(wave["keyTimes"][1].get<float>(), s.duration / 4);
    EXPECT_FLOAT_EQ(wave["keyTimes"][3].get<float>(), s.duration * 3 / 4);

    const json& values = wave["keyValues"];
    ASSERT_EQ(values["rotations"].size(), s.sets[kshinfo::RotationNodes].members.size());
    const json& arm = values["rotations"][0];
    EXPECT_EQ(arm["node"], s.sets[kshinfo::RotationNodes].members[0]);
    ASSERT_EQ(arm["keys"].size(), 4u);
    // Keys are stored member by member. The first member's run starts at firstRotationKey, so
    // adding 2 gives its third key. In the JSON the first 2 is that key and the second 2 is the z
    // component. A stored 32767 stands for 1.0.
    const kshinfo::Quat16& stored = info.nodeRotations.at(static_cast<std::size_t>(s.firstRotationKey) + 2);
    EXPECT_FLOAT_EQ(arm["keys"][2][2].get<float>(), stored.z / 32767.0f);
    EXPECT_EQ(values["translations"][0]["keys"][3], json::array({0.0f, 0.0f, 1.3f}));
    // A uniform scale key is a plain number, where a translation key is a list of three.
    EXPECT_EQ(values["uniformScales"][0]["keys"], json::array({1.0f, 1.5f, 2.0f, 2.5f}));
    // A kind of key that the sequence does not have is left out, not written as an empty list.
    EXPECT_FALSE(values.contains("alignedScales"));
    EXPECT_EQ(values["objectStates"][0]["keys"][1]["visibility"], 0.75f);
    // nlohmann turns a braced list of pairs that start with strings into an object, so this is an
    // array with one object, the single ground frame.
    EXPECT_EQ(values["groundFrames"],
              json::array({{{"translation", {0.0f, 1.0f, 0.0f}}, {"rotation", {0.0f, 0.0f, 0.0f, 1.0f}}}}));
    ASSERT_EQ(values["triggers"].size(), 1u);
    EXPECT_EQ(values["triggers"][0]["position"], 0.5f);
    EXPECT_EQ(values["triggers"][0]["stateNames"], json::array({"trigger 1", "on"}));
    EXPECT_EQ(wave["memberNames"]["scaleNodes"].size(), 1u);
    // The member's name is reached in two steps: the node index gives the node, and its nameIndex
    // gives the entry in the name table.
    EXPECT_EQ(
        wave["memberNames"]["rotationNodes"][0],
        info.names.at(static_cast<std::size_t>(info.nodes.at(arm["node"].get<std::size_t>()).nameIndex)));
}

// The cases fix the layout from the low end: 7 bits of equator steps, 6 of polar steps, 6 of polar
// angle in 64ths, 4 of detail level, 8 of dimension and 1 for the poles, 32 in total. For
// 0xA000010A the low 7 bits give 10, the next 6 give 2, bit 29 is worth 64 in the field that
// starts at bit 23, and bit 31 sets the poles.
TEST(KshinfoBillboardWord, EachFieldIsReadFromItsBits) {
    struct Case {
        std::uint32_t word;
        kshinfo::BillboardWord expected;
    };
    // The word with every bit set shows the width of each field through its largest value, and the
    // single field cases show that no field leaks into its neighbours.
    const Case cases[] = {
        // The demo's: 10 equator steps, 2 polar steps, 64 pixels, poles.
        {0xA000010Au, {10, 2, 0.0f, 0, 64, true}},
        {0u, {0, 0, 0.0f, 0, 0, false}},
        {0xFFFFFFFFu, {127, 63, 63.0f / 64.0f, 15, 255, true}},
        // One field at a time.
        {7u << 7, {0, 7, 0.0f, 0, 0, false}},
        {32u << 13, {0, 0, 0.5f, 0, 0, false}},
        {5u << 19, {0, 0, 0.0f, 5, 0, false}},
        {128u << 23, {0, 0, 0.0f, 0, 128, false}},
    };
    for (const Case& c : cases) {
        const kshinfo::BillboardWord b = kshinfo::decodeBillboardWord(c.word);
        EXPECT_EQ(b.equatorSteps, c.expected.equatorSteps) << std::hex << c.word;
        EXPECT_EQ(b.polarSteps, c.expected.polarSteps) << std::hex << c.word;
        EXPECT_FLOAT_EQ(b.polarAngle, c.expected.polarAngle) << std::hex << c.word;
        EXPECT_EQ(b.detailLevel, c.expected.detailLevel) << std::hex << c.word;
        EXPECT_EQ(b.dimension, c.expected.dimension) << std::hex << c.word;
        EXPECT_EQ(b.includePoles, c.expected.includePoles) << std::hex << c.word;
    }
}

TEST(KshinfoBillboardWord, TheSummaryAndTheJsonDecodeABillboardDetail) {
    // The demo word has zeros in bits 19 to 22, so the OR sets detail level 3 and leaves the other
    // fields alone. 3 << 19 is 0x00180000, which makes the word 0xA018010A.
    const kshinfo::ShapeFileInfo info = readBack(demoWithScalesAndBillboard(0xA000010Au | (3u << 19)));
    const std::string text = kshinfo::shapeSummary(info);
    EXPECT_THAT(text, HasSubstr("\"Billboard-1\": size 4, billboard (10 equator steps, 2 polar steps, polar "
                                "angle 0, poles, rendered from detail 3 at 64 pixels, word 0xA018010A)"));
    // The plain JSON decodes it too; other details have no billboard.
    const json details = kshinfo::shapeJson(info)["details"];
    EXPECT_EQ(details[2]["billboard"]["dimension"], 64);
    EXPECT_EQ(details[2]["billboard"]["detailLevel"], 3);
    EXPECT_EQ(details[2]["billboard"]["includePoles"], true);
    EXPECT_FALSE(details[0].contains("billboard"));
}

// Exports the shape to a GLB in memory and loads it with tinygltf, an independent reader, so the
// tests see what another program would see. An empty result means that the export failed, with the
// reason in error.
tinygltf::Model glbOf(const kshinfo::ShapeFileInfo& info) {
    std::string error;
    const std::vector<std::uint8_t> glb = kshinfo::gltf::glbBytes(info, error);
    EXPECT_FALSE(glb.empty()) << error;
    tinygltf::Model model;
    tinygltf::TinyGLTF loader;
    std::string warning;
    EXPECT_TRUE(loader.LoadBinaryFromMemory(&model, &error, &warning, glb.data(),
                                            static_cast<unsigned int>(glb.size())))
        << error << warning;
    return model;
}

TEST(KshinfoGltf, UniformScaleKeysScaleTheNodeAlongEveryAxis) {
    const kshinfo::ShapeFileInfo info = readBack(demoWithScalesAndBillboard(0));
    const tinygltf::Model model = glbOf(info);
    ASSERT_EQ(model.animations.size(), 1u);
    const std::string scaled = info.names.at(static_cast<std::size_t>(info.nodes.at(1).nameIndex));
    int channels = 0;
    // The animation can hold channels for other paths too; these are passed over.
    for (const tinygltf::AnimationChannel& channel : model.animations[0].channels) {
        if (channel.target_path != "scale") {
            continue;
        }
        ++channels;
        // Compared by name because glTF node indices are not the shape's: node 0 of the shape
        // comes out as model node 1.
        EXPECT_EQ(model.nodes.at(static_cast<std::size_t>(channel.target_node)).name, scaled);
        // The values are reached through a chain: the channel names a sampler, its output is an
        // accessor, the accessor points into a buffer view, and the view into the buffer.
        const tinygltf::Accessor& output = model.accessors.at(
            static_cast<std::size_t>(model.animations[0].samplers.at(channel.sampler).output));
        ASSERT_EQ(output.count, 4u);
        const tinygltf::BufferView& view = model.bufferViews.at(static_cast<std::size_t>(output.bufferView));
        // glTF scales are vectors, so four keys of three floats make 12 floats or 48 bytes. Both
        // byte offsets add up to the start of the data.
        std::vector<float> keys(12);
        std::memcpy(keys.data(), model.buffers[0].data.data() + view.byteOffset + output.byteOffset, 48);
        // Each single scale is repeated for x, y and z, so the second key, 1.5, becomes three
        // values of 1.5.
        EXPECT_EQ(keys, (std::vector<float>{1, 1, 1, 1.5f, 1.5f, 1.5f, 2, 2, 2, 2.5f, 2.5f, 2.5f}));
    }
    // One channel for the one member of the scale set; this also fails if the loop found none.
    EXPECT_EQ(channels, 1);
}

TEST(KshinfoGltf, NamesThatAreNotUtf8AreWrittenWithQuestionMarks) {
    KSH::Shape shape = kestrel_test::buildFormatSample();
    // 0xFF can never occur in UTF-8, and 0xC3 opens a two byte sequence that the end of the string
    // cuts off. Each bad byte becomes one question mark, and the good letters between them stay.
    shape.names.at(static_cast<std::size_t>(shape.nodes.at(0).nameIndex)) = "Ro\xFFot\xC3";
    const tinygltf::Model model = glbOf(readBack(shape));
    ASSERT_GT(model.nodes.size(), 1u);
    // The exporter puts one node ahead of the shape's own, so the shape's node 0 is found at index
    // 1.
    EXPECT_EQ(model.nodes[1].name, "Ro?ot?");
}

TEST(KshinfoFullJson, TheCommandTakesFullWithJsonAndGltfForShapeFilesOnly) {
    const std::string shape = kshinfo_test::tmpPath("full.ksh");
    const std::vector<std::uint8_t> bytes = bytesOf(kestrel_test::buildFormatSample());
    std::ofstream(shape, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    const kshinfo_test::CommandResult full =
        kshinfo_test::runKshinfo(kshinfo_test::quoted(shape) + " --json --full");
    ASSERT_EQ(full.status, 0) << full.err;
    // The list must be as long as the vertexCount printed in the same record, so the check needs
    // no number from the demo.
    EXPECT_EQ(json::parse(full.out)["meshes"][0]["vertices"].size(),
              json::parse(full.out)["meshes"][0]["vertexCount"].get<std::size_t>());

    const kshinfo_test::CommandResult alone =
        kshinfo_test::runKshinfo(kshinfo_test::quoted(shape) + " --full");
    EXPECT_EQ(alone.status, 2);
    EXPECT_THAT(alone.err, HasSubstr("--full goes with --json"));
    // The glTF file may not replace the shape it is made from.
    const kshinfo_test::CommandResult over =
        kshinfo_test::runKshinfo(kshinfo_test::quoted(shape) + " --gltf " + kshinfo_test::quoted(shape));
    EXPECT_EQ(over.status, 2);
    EXPECT_THAT(over.err, HasSubstr("names the file being read"));
    // Status 2 alone would not show that the file was left alone, so its content is compared byte
    // for byte with what was written.
    EXPECT_EQ(kshinfo_test::slurp(shape), std::string(bytes.begin(), bytes.end()));
    // The explicit kind wins over the .ksh extension, so the export is refused although the file
    // itself is a shape.
    const kshinfo_test::CommandResult gltf =
        kshinfo_test::runKshinfo(kshinfo_test::quoted(shape) + " --kind kam --gltf out.glb");
    EXPECT_EQ(gltf.status, 2);
    EXPECT_THAT(gltf.err, HasSubstr("shape files only"));
}

} // namespace
