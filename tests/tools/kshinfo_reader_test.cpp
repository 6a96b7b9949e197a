// The inspector's readers on hand-made files: clean files read whole, and
// every kind of damage is refused with a message that says where.
#include "file_bytes.h"

#include "report.h"
#include "sequence_file_reader.h"
#include "shape_file_reader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace {

using kshinfo_test::Bytes;
using kshinfo_test::TestSequenceFile;
using kshinfo_test::TestShape;
using ::testing::HasSubstr;

// The size adds up from the header: 16 bytes of header, 61 words or 244 bytes of data block, and 9
// bytes of tail. The 32-bit area takes the first 47 words, the 16-bit area the next 9 and the
// 8-bit area the last 5.
TEST(ShapeFileReader, ReadsTheEmptyShape) {
    const Bytes bytes = kshinfo_test::emptyShapeFile();
    ASSERT_EQ(bytes.size(), 269u);
    const auto result = kshinfo::readShapeFile(bytes);
    // The result holds either a file or an error text. Reading the header of an absent file would
    // be undefined, so the check is fatal.
    ASSERT_TRUE(result.file) << result.error;
    const kshinfo::Header& h = result.file->header;
    EXPECT_EQ(h.version, 24u);
    EXPECT_EQ(h.size, 61u);
    EXPECT_EQ(h.start16, 47u);
    EXPECT_EQ(h.start8, 56u);
    EXPECT_TRUE(result.file->nodes.empty());
    EXPECT_TRUE(result.file->sequences.empty());
    EXPECT_TRUE(result.file->materials.empty());
}

// Reads the unmodified TestShape. The refusal tests change a field or two of this same shape, so
// this test also shows that their failures come from the change and not from the base file.
TEST(ShapeFileReader, ReadsEveryListOfTheTestShape) {
    const auto result = kshinfo::readShapeFile(TestShape{}.build());
    ASSERT_TRUE(result.file) << result.error;
    // A reference into result, which has to outlive it.
    const kshinfo::ShapeFileInfo& shape = *result.file;

    ASSERT_EQ(shape.names.size(), 7u);
    EXPECT_EQ(shape.names[4], "Collision-1");
    ASSERT_EQ(shape.nodes.size(), 2u);
    EXPECT_EQ(shape.nodes[1].parentIndex, 0);
    ASSERT_EQ(shape.meshes.size(), 4u);
    EXPECT_EQ(shape.meshes[0].type, kshinfo::kMeshStandard);
    EXPECT_EQ(shape.meshes[0].vertexCount, 3);
    EXPECT_EQ(shape.meshes[0].triangleCount, 1);
    EXPECT_EQ(shape.meshes[1].type, kshinfo::kMeshNull);
    EXPECT_EQ(shape.meshes[2].type, kshinfo::kMeshSkin);
    EXPECT_EQ(shape.meshes[2].triangleCount, 1); // a strip of three indices
    // All three influences belong to the mesh's one bone, which is node 1.
    EXPECT_EQ(shape.meshes[2].influenceCount, 3);
    EXPECT_EQ(shape.meshes[2].boneNodes, std::vector<std::int32_t>{1});
    ASSERT_EQ(shape.details.size(), 2u);
    EXPECT_EQ(shape.details[1].size, -1.0f);
    ASSERT_EQ(shape.materials.size(), 1u);
    EXPECT_EQ(shape.materials[0].name, "wood");
    EXPECT_EQ(shape.iflMaterials.size(), 1u);
    EXPECT_EQ(shape.triggers.size(), 1u);
    EXPECT_EQ(shape.objectStates.size(), 4u);

    ASSERT_EQ(shape.sequences.size(), 1u);
    const kshinfo::Sequence& walk = shape.sequences[0];
    EXPECT_EQ(walk.name, "walk");
    // A set is stored as bits in words and read into a list of indices, so a set with bit 1 on
    // gives the single member 1. These are node numbers here and object numbers in the visibility
    // set.
    EXPECT_EQ(walk.sets[kshinfo::RotationNodes].members, std::vector<std::int32_t>{1});
    EXPECT_EQ(walk.sets[kshinfo::VisibilityObjects].members, std::vector<std::int32_t>{0});
    // Key counts are keyframes times members: 2 keyframes and 1 member make 2 keys. The object
    // states work the same way, so the walk uses 2 of the shape's 4.
    EXPECT_EQ(walk.keys.rotations, 2);
    EXPECT_EQ(walk.keys.translations, 2);
    EXPECT_EQ(walk.keys.objectStates, 2);
}

TEST(ShapeFileReader, SummaryShowsTheTreeAndMeshesPerDetail) {
    const auto result = kshinfo::readShapeFile(TestShape{}.build());
    ASSERT_TRUE(result.file) << result.error;
    const std::string text = kshinfo::shapeSummary(*result.file);
    // A child is indented two spaces more than its parent, and the line breaks in the expected
    // text pin both depth and order.
    EXPECT_THAT(text, HasSubstr("  0 \"Root\"\n    1 \"Body\"\n"));
    // The wording follows the count, with "3 vertices" but "1 triangle", so a change to the plural
    // rule shows up here.
    EXPECT_THAT(text, HasSubstr("detail 0 \"Detail-1\": mesh 0, standard, 3 vertices, 1 triangle"));
    EXPECT_THAT(text, HasSubstr("detail 1 \"Collision-1\": mesh 3, null"));
    EXPECT_THAT(text, HasSubstr("mesh 2, skin, 3 vertices, 1 triangle, 1 primitive, 1 bone, 3 influences"));
    EXPECT_THAT(text, HasSubstr("rotationNodes (1 word): 1 \"Body\""));
    // The top bit of a trigger state means on and the low bits give the trigger's number, so
    // 0x80000002 reads as trigger 2, on.
    EXPECT_THAT(text, HasSubstr("state 0x80000002 (trigger 2, on)"));
}

// The guard number of a section is its position among the sections; the
// guards of meshes are counted in between.
TEST(ShapeFileReader, RefusesAWrongGuardInAnyArea) {
    struct Case {
        std::int64_t guard;
        int area;
        const char* section;
    };
    // At least one guard from each area, as each area is read with its own position. With four
    // meshes counted in between, the guard of the meshes section is already 16 and that of the
    // names 21.
    const Case cases[] = {{3, 32, "objects"}, {16, 16, "meshes"}, {21, 8, "names"}, {0, 32, "counts"}};
    for (const Case& c : cases) {
        TestShape shape;
        shape.badGuard = c.guard;
        shape.badGuardArea = c.area;
        const auto result = kshinfo::readShapeFile(shape.build());
        ASSERT_FALSE(result.file) << c.section;
        EXPECT_THAT(result.error, HasSubstr("guard " + std::to_string(c.guard) + " expected in the " +
                                            c.section + " section at byte"));
        EXPECT_THAT(result.error, HasSubstr("of the " + std::to_string(c.area) + "-bit area"));
        // The builder spoils a guard by flipping bit 0x40. The guards used here are below 64, so
        // the value found is the right one plus 64: 67 for guard 3, and 64 for guard 0.
        EXPECT_THAT(result.error, HasSubstr("found " + std::to_string(c.guard ^ 0x40)));
    }
}

TEST(ShapeFileReader, NamesTheByteOfAWrongGuard) {
    TestShape shape;
    // That is 19 + 11 + 10 + 12 + 3 = 55 words, and 55 * 4 = 220. The file byte adds the 16 byte
    // header, which gives 236.
    shape.badGuard = 3; // objects: after 19 counts, 11 bounds, 10 node words, 12 object words and 3 guards
    const auto result = kshinfo::readShapeFile(shape.build());
    ASSERT_FALSE(result.file);
    EXPECT_EQ(result.error, "guard 3 expected in the objects section at byte 220 of the 32-bit area "
                            "(file byte 236), found 67");
}

TEST(ShapeFileReader, RefusesTheFileCutShortAnywhere) {
    const Bytes whole = TestShape{}.build();
    // Tries every shorter length, from no bytes at all to one byte missing, so the cuts fall
    // inside the header, the data block and the tail. The full length is left out because that
    // file is valid.
    for (std::size_t length = 0; length < whole.size(); ++length) {
        const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
        const auto result = kshinfo::readShapeFile(cut);
        ASSERT_FALSE(result.file) << "cut at " << length;
        // The failing section depends on the cut, so only the common form of the message is
        // checked: it must name a section and a byte.
        EXPECT_THAT(result.error, HasSubstr(" section, byte ")) << "cut at " << length;
    }
}

TEST(ShapeFileReader, RefusesBytesAfterTheMaterialList) {
    Bytes bytes = TestShape{}.build();
    // The old size is also the zero based offset of the added byte, which is the place the message
    // has to name.
    const std::size_t end = bytes.size();
    bytes.push_back(0);
    const auto result = kshinfo::readShapeFile(bytes);
    ASSERT_FALSE(result.file);
    EXPECT_THAT(result.error, HasSubstr("material list section"));
    EXPECT_THAT(result.error, HasSubstr("(file byte " + std::to_string(end) +
                                        "): 1 byte left over after the "
                                        "material list"));
}

// One kind of damage. The text in what also becomes the test's name, so it must stay unique after
// its other characters are turned into underscores.
struct BrokenShape {
    const char* what;
    std::function<void(TestShape&)> breakIt;
    std::vector<std::string> expected; // substrings of the message
};

// Holds no state of its own. It exists so that each BrokenShape runs and is reported as a separate
// test.
class ShapeFileReaderRefuses : public ::testing::TestWithParam<BrokenShape> {};

TEST_P(ShapeFileReaderRefuses, WithAMessageThatNamesThePlace) {
    TestShape shape;
    // The change is made to the fields before build, so the bytes are laid out around the bad
    // value and the guards still fit. The reader has to notice the value itself.
    GetParam().breakIt(shape);
    const auto result = kshinfo::readShapeFile(shape.build());
    ASSERT_FALSE(result.file);
    // Every substring must occur, so a case checks the place and the reason together without
    // fixing the whole message.
    for (const std::string& part : GetParam().expected) {
        EXPECT_THAT(result.error, HasSubstr(part));
    }
}

// The byte positions follow from the layout. The 19 counts and a guard fill 80 bytes, so the
// radius, first of the bounds, is at 80 and the upper bound y, nine words on, at 116. The 11
// bounds and a guard end at 128, where node 0 starts; at 20 bytes a node, node 1 is at 148. Ranges
// are checked by their end: rotation keys from 1 with 2 keyframes x 1 member end at 3, but there
// are 2.
INSTANTIATE_TEST_SUITE_P(
    BrokenFiles, ShapeFileReaderRefuses,
    ::testing::Values(
        BrokenShape{"node parent",
                    [](TestShape& s) { s.bodyParent = 2; },
                    {"nodes section, byte 148 of the 32-bit area (file byte 164)",
                     "node 1: parent 2 is out of range, there are 2 nodes"}},
        BrokenShape{"parent loop",
                    [](TestShape& s) { s.rootParent = 1; },
                    {"nodes section", "node 0 is its own ancestor"}},
        BrokenShape{"object node",
                    [](TestShape& s) { s.objectNode = 7; },
                    {"objects section", "object 0: node 7 is out of range"}},
        BrokenShape{"object without node",
                    [](TestShape& s) { s.objectNode = -1; },
                    {"objects section", "object 0: it has no node"}},
        BrokenShape{"object mesh range",
                    [](TestShape& s) { s.objectFirstMesh = 3; },
                    {"objects section", "object 0: meshes 3 to 4 are out of range, there are 4 meshes"}},
        BrokenShape{"node name",
                    [](TestShape& s) { s.rootName = 7; },
                    {"nodes section, byte 128 of the 32-bit area",
                     "node 0: name index 7 is past the name table of 7 names"}},
        BrokenShape{
            "mesh index",
            [](TestShape& s) { s.meshIndex2 = 3; },
            {"meshes section", "of the 16-bit area", "index 2 of mesh 0 is vertex 3, past its 3 vertices"}},
        BrokenShape{"primitive range",
                    [](TestShape& s) { s.primitiveCount = 4; },
                    {"meshes section", "16-bit area",
                     "primitive 0 of mesh 0 uses indices 0 to 3, past its 3 indices"}},
        BrokenShape{"primitive material",
                    [](TestShape& s) { s.primitiveType = 0x20000001; },
                    {"meshes section", "32-bit area",
                     "primitive 0 of mesh 0 uses material 1, past the material list of 1 material"}},
        BrokenShape{"IFL material",
                    [](TestShape& s) { s.iflMaterial = 1; },
                    {"IFL materials section", "IFL material 0 uses material 1"}},
        BrokenShape{"skin influence",
                    [](TestShape& s) { s.influenceVertex = 3; },
                    {"meshes section", "influence 2 of mesh 2 moves vertex 3, past its 3 vertices"}},
        BrokenShape{"skin bone node",
                    [](TestShape& s) { s.boneNode = 2; },
                    {"meshes section", "bone 0 of mesh 2: node 2 is out of range"}},
        BrokenShape{"skin bone copy",
                    [](TestShape& s) { s.boneCopy = 2; },
                    {"meshes section", "mesh 2 gives 1 bind transform", "but 2 bone nodes"}},
        BrokenShape{"sequence name",
                    [](TestShape& s) { s.sequenceName = 7; },
                    {"sequences section, byte 4 of the tail after the data block",
                     "sequence 0: name index 7 is past the name table"}},
        BrokenShape{"triggers",
                    [](TestShape& s) { s.triggerCount = 2; },
                    {"sequences section",
                     "sequence 0 (\"walk\"): its triggers from 0 (2 triggers) end at 2, past the 1 trigger"}},
        BrokenShape{"ground keys",
                    [](TestShape& s) { s.firstGroundKey = 1; },
                    {"sequences section", "its ground keys from 1", "past the 1 ground frame"}},
        BrokenShape{
            "rotation keys",
            [](TestShape& s) { s.firstRotationKey = 1; },
            {"sequences section",
             "its rotation keys from 1 (2 keyframes x 1 rotationNodes) end at 3, past the 2 node rotations"}},
        BrokenShape{"set copy",
                    [](TestShape& s) { s.visibilityCopy = 2; },
                    {"sequences section", "the visibilityObjects set gives 1 word, its copy 2"}},
        BrokenShape{"material marker",
                    [](TestShape& s) { s.materialMarker = 2; },
                    {"material list section", "starts with the byte 2, expected 1"}},
        BrokenShape{"material reference",
                    [](TestShape& s) { s.reflectanceMaterial = 1; },
                    {"material list section", "material 0: reflectance material 1 is out of range"}},
        BrokenShape{"count past the end",
                    [](TestShape& s) { s.nodeCount = 100000; },
                    {"nodes section", "100000 nodes of 20 bytes each do not fit"}},
        BrokenShape{"negative count",
                    [](TestShape& s) { s.nodeCount = -1; },
                    {"counts section, byte 0 of the 32-bit area", "the count of nodes is negative (-1)"}},
        // Numbers the engine would compute with must be finite.
        BrokenShape{"NaN radius",
                    [](TestShape& s) { s.radius = std::nanf(""); },
                    {"bounds section, byte 80 of the 32-bit area (file byte 96)",
                     "the shape: its radius nan is not finite"}},
        BrokenShape{"infinite bound",
                    [](TestShape& s) { s.upperBoundY = -INFINITY; },
                    {"bounds section, byte 116 of the 32-bit area", "the shape: its upper bound y -inf"}},
        BrokenShape{"infinite rest translation",
                    [](TestShape& s) { s.bodyRestX = INFINITY; },
                    {"node transforms section", "node 1: its rest translation x inf is not finite"}},
        BrokenShape{"NaN mesh centre",
                    [](TestShape& s) { s.meshCenterX = std::nanf(""); },
                    {"meshes section", "mesh 0: its centre x nan is not finite"}},
        BrokenShape{"infinite vertex",
                    [](TestShape& s) { s.meshVertexZ = INFINITY; },
                    {"meshes section", "mesh 0: its vertex 0 z inf is not finite"}},
        BrokenShape{"NaN duration",
                    [](TestShape& s) { s.duration = std::nanf(""); },
                    {"sequences section, byte 16 of the tail after the data block",
                     "sequence 0: its duration nan is not a finite number of seconds above 0"}},
        BrokenShape{"zero duration",
                    [](TestShape& s) { s.duration = 0.0f; },
                    {"sequences section, byte 16 of the tail", "sequence 0: its duration 0 is not"}},
        BrokenShape{"negative duration",
                    [](TestShape& s) { s.duration = -0.5f; },
                    {"sequences section", "sequence 0: its duration -0.5 is not"}},
        BrokenShape{"area start",
                    [](TestShape& s) { s.extra16 = 2; },
                    {"end of the data block section", "16-bit area",
                     "4 bytes follow the last guard where 0 of padding belong"}}),
    [](const ::testing::TestParamInfo<BrokenShape>& info) {
        std::string name = info.param.what;
        // googletest accepts only ASCII letters, digits and underscores in parameter names, so
        // "IFL material" becomes "IFL_material". The cast matters because isalnum is undefined for
        // a negative char.
        for (char& c : name) {
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        }
        return name;
    });

TEST(ShapeFileReader, AcceptsAnyMaterialIndexWhenTheNoMaterialBitIsSet) {
    TestShape shape;
    // The bit 0x10000000 marks a primitive without a material. The index in the low 28 bits is at
    // its maximum, far past the list of one, and must be ignored. The "primitive material" case
    // above has that bit clear, and there index 1 is refused.
    shape.primitiveType = 0x30000000 | 0x0FFFFFFF;
    const auto result = kshinfo::readShapeFile(shape.build());
    EXPECT_TRUE(result.file) << result.error;
}

TEST(ShapeFileReader, RefusesAHeaderThatDisagreesWithTheFile) {
    struct Case {
        std::size_t at;
        std::uint32_t value;
        const char* expected;
    };
    // The header is four words: version, size, start of the 16-bit area and start of the 8-bit
    // area. The areas must come in order inside the block, so 57 fails against the 8-bit start at
    // 56 and 62 against the size of 61. A size of 1000 words asks for 4000 bytes from a 269 byte
    // file.
    const Case cases[] = {
        {0, 23, "header section, byte 0 of the file: version 23, expected 24"},
        {4, 1000, "header section, byte 4 of the file: the data block of 1000 words"},
        {8, 57, "the 16-bit area starts at word 57, after the 8-bit area at word 56"},
        {12, 62, "the 8-bit area starts at word 62, past the end of the 61 word data block"},
    };
    for (const Case& c : cases) {
        Bytes bytes = kshinfo_test::emptyShapeFile();
        // Overwrites one header word, low byte first as the format stores it: 1000, or 0x3E8, is
        // written as E8 03 00 00.
        for (int i = 0; i < 4; ++i) {
            bytes[c.at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(c.value >> (8 * i));
        }
        const auto result = kshinfo::readShapeFile(bytes);
        ASSERT_FALSE(result.file) << c.expected;
        EXPECT_THAT(result.error, HasSubstr(c.expected));
    }
}

// The smallest sequence file still has 52 bytes, as its counts and version are written even when
// the lists are empty.
TEST(SequenceFileReader, ReadsTheEmptySequenceFile) {
    const Bytes bytes = kshinfo_test::emptySequenceFile();
    ASSERT_EQ(bytes.size(), 52u);
    const auto result = kshinfo::readSequenceFile(bytes);
    ASSERT_TRUE(result.file) << result.error;
    EXPECT_EQ(result.file->version, 24u);
    EXPECT_TRUE(result.file->sequences.empty());
}

// The base file for the refusal tests below. It must read without error, or their failures would
// say nothing about the field they change.
TEST(SequenceFileReader, ReadsTheTestFile) {
    const auto result = kshinfo::readSequenceFile(TestSequenceFile{}.build());
    ASSERT_TRUE(result.file) << result.error;
    const kshinfo::SequenceFileInfo& file = *result.file;
    EXPECT_EQ(file.nodeNames, (std::vector<std::string>{"Root", "Bone"}));
    // The counts match the one sequence: 2 keyframes times 1 member gives 2 rotations and 2
    // translations.
    EXPECT_EQ(file.nodeRotations, 2);
    EXPECT_EQ(file.nodeTranslations, 2);
    EXPECT_EQ(file.groundFrames, 1);
    ASSERT_EQ(file.sequences.size(), 1u);
    EXPECT_EQ(file.sequences[0].name, "walk");
    EXPECT_EQ(file.sequences[0].keys.rotations, 2);
    // Members are indices into the file's own node names, so member 1 is "Bone".
    EXPECT_EQ(file.sequences[0].sets[kshinfo::TranslationNodes].members, std::vector<std::int32_t>{1});
    ASSERT_EQ(file.triggers.size(), 1u);
    EXPECT_EQ(file.triggers[0].position, 0.5f);
}

TEST(SequenceFileReader, RefusesTheFileCutShortOrWithBytesBehind) {
    const Bytes whole = TestSequenceFile{}.build();
    // As for shapes, every cut must be refused with a section and a byte, including the empty file
    // at length 0.
    for (std::size_t length = 0; length < whole.size(); ++length) {
        const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
        const auto result = kshinfo::readSequenceFile(cut);
        ASSERT_FALSE(result.file) << "cut at " << length;
        EXPECT_THAT(result.error, HasSubstr(" section, byte ")) << "cut at " << length;
    }
    Bytes longer = whole;
    // Two bytes, so that the plural of the message is covered; the shape test adds one. The
    // message gives the offset of the first of them, which equals the old size.
    longer.insert(longer.end(), {0, 0});
    const auto result = kshinfo::readSequenceFile(longer);
    ASSERT_FALSE(result.file);
    EXPECT_THAT(result.error, HasSubstr("byte " + std::to_string(whole.size()) +
                                        " of the file: 2 bytes left over after the trigger list"));
}

TEST(SequenceFileReader, RefusesBrokenSequences) {
    struct Case {
        const char* what;
        std::function<void(TestSequenceFile&)> breakIt;
        const char* expected;
    };
    // Each case spoils one field of the valid file. The bits 0b100 select member 2, while the two
    // nodes are 0 and 1. A copy of 0 words disagrees with the set's 1 word. The name length of
    // 100000 is checked against the bytes that are left, so a huge count gives an error message
    // and not a read past the end.
    const Case cases[] = {
        {"triggers", [](TestSequenceFile& f) { f.triggerCount = 2; },
         "its triggers from 0 (2 triggers) end at 2, past the 1 trigger"},
        {"ground", [](TestSequenceFile& f) { f.firstGroundKey = 1; }, "its ground keys from 1"},
        {"rotation keys", [](TestSequenceFile& f) { f.firstRotationKey = 1; },
         "its rotation keys from 1 (2 keyframes x 1 rotationNodes) end at 3, past the 2 node rotations"},
        {"set copy", [](TestSequenceFile& f) { f.rotationCopy = 0; },
         "the rotationNodes set gives 1 word, its copy 0"},
        {"member", [](TestSequenceFile& f) { f.rotationBits = 0b100; },
         "member 2 of rotationNodes is past the 2 nodes"},
        {"reserved", [](TestSequenceFile& f) { f.reserved = 5; },
         "node names section, byte 28 of the file: found 5 where this format version always has 0"},
        {"name length", [](TestSequenceFile& f) { f.nameLength = 100000; },
         "100000 bytes of the name of sequence 0 of 1 byte each do not fit"},
    };
    for (const Case& c : cases) {
        TestSequenceFile file;
        c.breakIt(file);
        const auto result = kshinfo::readSequenceFile(file.build());
        ASSERT_FALSE(result.file) << c.what;
        EXPECT_THAT(result.error, HasSubstr(c.expected)) << c.what;
        // Whatever the reason, the message must also carry the place.
        EXPECT_THAT(result.error, HasSubstr("section, byte ")) << c.what;
    }
}

TEST(SequenceFileReader, RefusesAnotherVersion) {
    Bytes bytes = kshinfo_test::emptySequenceFile();
    // Byte 0 is the low byte of the version word. The other three are zero for version 24, so this
    // one change makes it 25.
    bytes[0] = 25;
    const auto result = kshinfo::readSequenceFile(bytes);
    ASSERT_FALSE(result.file);
    EXPECT_EQ(result.error, "header section, byte 0 of the file: version 25, expected 24");
}

TEST(Report, DecodesFlagWordsAndKeepsUnknownBits) {
    // Three bits of the word have names: 0x08000000, 0x40 and 0x04. The rest, 0x02 + 0x01, is
    // reported as one hex value, so no set bit disappears from the report.
    EXPECT_EQ(kshinfo::materialFlagNames(0x08000047),
              (std::vector<std::string>{"translucent", "no-environment-map", "ifl", "other 0x00000003"}));
    // Three bits are set but two names come out, because "billboard-z" replaces the plain
    // "billboard" when its extra bit is there too. The next check has the top bit alone and gets
    // the plain name.
    EXPECT_EQ(kshinfo::meshFlagNames(0xB0000000),
              (std::vector<std::string>{"billboard-z", "encoded-normals"}));
    EXPECT_EQ(kshinfo::meshFlagNames(0x80000000), std::vector<std::string>{"billboard"});
    // 0x32 is 0x20 + 0x10 + 0x02, three known bits, so no "other" entry follows.
    EXPECT_EQ(kshinfo::sequenceFlagNames(0x32),
              (std::vector<std::string>{"aligned-scale", "cyclic", "triggers"}));
    // The two top bits are the on and invert-on-reverse marks. They must be masked off before the
    // number is read, which leaves 7.
    EXPECT_EQ(kshinfo::triggerStateNames(0xC0000007),
              (std::vector<std::string>{"trigger 7", "on", "invert-on-reverse"}));
}

} // namespace
