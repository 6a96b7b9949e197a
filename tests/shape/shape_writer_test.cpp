// Shape file writer: exact files, the stream collector, refusals and
// write errors.
#include "shape/primitives.h"
#include "shape/sequence_record.h"
#include "shape/shape_stream.h"
#include "shape/shape_writer.h"

#include "shape_file_reader.h"
#include "test_bytes.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <streambuf>

using namespace KSH;
using namespace ShapeTest;

namespace {

// The file of a data block given its three areas (already padded) and the tail.
Bytes fileOf(const std::vector<uint32_t>& w32, const std::vector<uint16_t>& w16,
             const std::vector<uint8_t>& b8, const Bytes& tail) {
    // The three areas follow the header in the order 32-bit, 16-bit, 8-bit, and the tail comes
    // after them as it is. Padding is the caller's job: the divisions below drop a remainder, so
    // w16 needs an even length and b8 a multiple of four.
    Expected e;
    const uint32_t w = static_cast<uint32_t>(w32.size()), h = static_cast<uint32_t>(w16.size()),
                   b = static_cast<uint32_t>(b8.size());
    // After the leading 24 come the length of the data block and the starts of the 16-bit and
    // 8-bit areas, in 32-bit words counted from the end of the 16-byte header. Lengths of 47, 18
    // and 20 give 47 + 9 + 5 = 61, then 47 and 56.
    e.u32(24).u32(w + h / 2 + b / 4).u32(w).u32(w + h / 2);
    for (uint32_t v : w32) {
        e.u32(v);
    }
    for (uint16_t v : w16) {
        e.u16(v);
    }
    for (uint8_t v : b8) {
        e.u8(v);
    }
    Bytes bytes = e.bytes();
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return bytes;
}

// Writes a shape that must be accepted. A failure is recorded but does not stop the test, so the
// caller still gets whatever bytes arrived.
Bytes write(const Shape& shape) {
    std::ostringstream out;
    const WriteResult result = writeShape(shape, out);
    EXPECT_TRUE(result.ok) << result.message;
    EXPECT_TRUE(result.message.empty());
    return bytesOf(out.str());
}

// Writes a shape that must be refused; returns the message and checks that
// not one byte reached the stream.
std::string refusal(const Shape& shape) {
    std::ostringstream out;
    const WriteResult result = writeShape(shape, out);
    EXPECT_FALSE(result.ok);
    // The conversion to bool has to agree with the ok field.
    EXPECT_FALSE(static_cast<bool>(result));
    EXPECT_TRUE(out.str().empty()) << "a refused shape wrote " << out.str().size() << " bytes";
    return result.message;
}

// A standard mesh with n vertices whose per-vertex lists agree.
Mesh meshOfVertices(std::size_t n) {
    // Tests start from this valid mesh and then change one list, so that a refusal has a single
    // cause.
    Mesh mesh;
    mesh.vertices.assign(n, Point{});
    mesh.texCoords.assign(n, Point2D{});
    mesh.normals.assign(n, Point{});
    mesh.encodedNormals.assign(n, 0);
    mesh.verticesPerFrame = static_cast<int32_t>(n);
    return mesh;
}

// Nodes, objects and key lists enough for every member and key range of the
// shape's sequences, so that a file built to show a layout also reads back
// as a consistent shape.
void addWhatTheSequencesUse(Shape& shape) {
    // Counts the true entries, not the length: a set of 33 with two of them true has two members,
    // and each member owns one key per keyframe.
    const auto members = [](const IntegerSet& set) {
        return static_cast<std::size_t>(std::count(set.begin(), set.end(), true));
    };
    // Only lengthens a list, so several sequences can share it and the one reaching furthest
    // decides its size.
    const auto grow = [](auto& list, std::size_t size) {
        if (list.size() < size) {
            list.resize(size);
        }
    };
    const int32_t name = shape.addName("n");
    for (const Sequence& s : shape.sequences) {
        const auto k = static_cast<std::size_t>(s.keyframeCount);
        // Here the length of the sets counts, not their members, because an entry's position is
        // the node's index: a set with only entry 32 true still needs 33 nodes.
        const std::size_t nodes =
            std::max({s.rotationNodes.size(), s.translationNodes.size(), s.scaleNodes.size()});
        while (shape.nodes.size() < nodes) {
            shape.nodes.push_back(Node{name, -1, -1, -1, -1});
        }
        const std::size_t objects =
            std::max({s.visibilityObjects.size(), s.frameObjects.size(), s.materialFrameObjects.size()});
        while (shape.objects.size() < objects) {
            shape.objects.push_back(Object{name, 0, 0, 0, -1, -1}); // on the first node
        }
        // Keys lie in one run from the sequence's first key, k for each member. A first key of 5
        // with 4 keyframes and 2 members needs 5 + 4 * 2 = 13 rotations.
        grow(shape.nodeRotations,
             static_cast<std::size_t>(s.firstRotationKey) + k * members(s.rotationNodes));
        grow(shape.nodeTranslations,
             static_cast<std::size_t>(s.firstTranslationKey) + k * members(s.translationNodes));
        // Uses the longest set length in place of a member count, which is enough whichever
        // entries of the three object sets are true.
        grow(shape.objectStates, static_cast<std::size_t>(s.firstObjectStateKey) + k * objects);
        grow(shape.decalStates,
             static_cast<std::size_t>(s.firstDecalStateKey) + k * members(s.animatedDecals));
        // The ground lists are grown to the same length, since the writer refuses rotations and
        // translations that do not pair up.
        grow(shape.groundTranslations, static_cast<std::size_t>(s.firstGroundKey + s.groundKeyCount));
        grow(shape.groundRotations, shape.groundTranslations.size());
        grow(shape.triggers, static_cast<std::size_t>(s.firstTrigger + s.triggerCount));
    }
    // Done after the loop, when the number of nodes is final; a node without a rest rotation or
    // translation would get the shape refused.
    shape.restRotations.resize(shape.nodes.size(), kIdentityQuaternion);
    shape.restTranslations.resize(shape.nodes.size());
}

Shape oneNodeShape() {
    Shape shape;
    shape.nodes.push_back(Node{shape.addName("Abcd"), -1, -1, -1, -1});
    shape.restRotations.push_back(kIdentityQuaternion);
    shape.restTranslations.push_back(Point{});
    return shape;
}

// A stream buffer that accepts a fixed number of bytes and then fails, like a full disk.
class LimitedBuffer : public std::streambuf {
public:
    explicit LimitedBuffer(std::size_t limit) : m_limit(limit) {}
    std::size_t written() const { return m_written; }

protected:
    // No put area is ever set, so single characters arrive here one at a time. An eof argument
    // carries no character and is answered with success without using up any of the limit.
    int_type overflow(int_type ch) override {
        if (traits_type::eq_int_type(ch, traits_type::eof())) {
            return traits_type::not_eof(ch);
        }
        if (m_written >= m_limit) {
            return traits_type::eof();
        }
        ++m_written;
        return ch;
    }
    // Takes what still fits and reports that count; a count below n is how the stream learns of
    // the failure. The subtraction cannot wrap, because neither function lets m_written pass
    // m_limit.
    std::streamsize xsputn(const char*, std::streamsize n) override {
        const std::streamsize room = static_cast<std::streamsize>(m_limit - m_written);
        const std::streamsize taken = n < room ? n : room;
        m_written += static_cast<std::size_t>(taken);
        return taken;
    }

private:
    std::size_t m_limit;
    std::size_t m_written = 0;
};

} // namespace

// The size adds up as 16 header bytes, 61 words of data block (244 bytes) and a tail of 9 bytes.
TEST(ShapeWriter, EmptyShapeIs269Bytes) {
    // The 32-bit area is 19 leading words, guard 0, 11 words of bounds and guards 1 to 16, so 19 +
    // 1 + 11 + 16 = 47 words. With nothing between them the later guards stand side by side.
    std::vector<uint32_t> w32(19, 0u);
    w32.push_back(0); // guard 0
    w32.insert(w32.end(), 11, 0u);
    for (uint32_t g = 1; g <= 16; ++g) {
        w32.push_back(g);
    }
    std::vector<uint16_t> w16;
    std::vector<uint8_t> b8;
    // Each guard puts its number into all three areas, so these two hold nothing but the 17 guards
    // before they are padded.
    for (uint32_t g = 0; g <= 16; ++g) {
        w16.push_back(static_cast<uint16_t>(g));
        b8.push_back(static_cast<uint8_t>(g));
    }
    w16.push_back(0);          // 17 values padded to 18
    b8.insert(b8.end(), 3, 0); // 17 bytes padded to 20
    // No sequences, one byte of 1, no materials: 4 + 1 + 4 bytes that follow the data block and
    // are not padded.
    const Bytes tail = Expected().u32(0).u8(1).u32(0).bytes();

    const Bytes file = write(Shape{});
    ASSERT_EQ(file.size(), 269u);
    // The header is also checked field by field, so that a wrong offset is named before the
    // comparison of the whole file fails.
    EXPECT_EQ(u32At(file, 0), 24u);
    EXPECT_EQ(u32At(file, 4), 61u);
    EXPECT_EQ(u32At(file, 8), 47u);
    EXPECT_EQ(u32At(file, 12), 56u);
    EXPECT_EQ(file, fileOf(w32, w16, b8, tail));
}

TEST(ShapeWriter, OneNodeShape) {
    // The one node and its one name show up as a 1 in words 0 and 16; the rest of the first 19
    // words stay zero.
    std::vector<uint32_t> w32 = {1};
    w32.insert(w32.end(), 15, 0u);
    w32.insert(w32.end(), {1, 0, 0, 0 /* guard */});
    w32.insert(w32.end(), 11, 0u);
    // Guard 1, the node's five words (name index 0 and four times -1), guards 2 to 7, then the
    // three zero words of the rest translation. Guard 8 follows in the loop.
    w32.insert(w32.end(),
               {1, 0, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 2, 3, 4, 5, 6, 7, 0, 0, 0});
    for (uint32_t g = 8; g <= 16; ++g) {
        w32.push_back(g);
    }
    ASSERT_EQ(w32.size(), 55u);
    // The rest rotation sits between guards 7 and 8, its last component 1 stored as 32767. That
    // makes 8 + 4 + 9 = 21 values, and a closing zero pads them to 22.
    std::vector<uint16_t> w16 = {0, 1, 2, 3, 4, 5, 6, 7, 0, 0, 0, 32767, 8, 9, 10, 11, 12, 13, 14, 15, 16, 0};
    std::vector<uint8_t> b8;
    for (uint8_t g = 0; g <= 15; ++g) {
        b8.push_back(g);
    }
    // The name and its ending zero lie between guards 15 and 16. 16 + 5 + 1 = 22 bytes are padded
    // to 24, or 6 words, which gives the total of 55 + 11 + 6 = 72.
    b8.insert(b8.end(), {'A', 'b', 'c', 'd', 0, 16, 0, 0});
    const Bytes tail = Expected().u32(0).u8(1).u32(0).bytes();

    const Bytes file = write(oneNodeShape());
    EXPECT_EQ(u32At(file, 0), 24u);
    EXPECT_EQ(u32At(file, 4), 72u);
    EXPECT_EQ(u32At(file, 8), 55u);
    EXPECT_EQ(u32At(file, 12), 66u);
    EXPECT_EQ(file, fileOf(w32, w16, b8, tail));
}

// Surplus rest transforms are left out of the file rather than refused: three nodes with four
// rotations and five translations give three of each. Lists that are too short are a refusal,
// tested further down.
TEST(ShapeWriter, ExactlyOneRestTransformPerNode) {
    Shape shape;
    for (int i = 0; i < 3; ++i) {
        shape.nodes.push_back(Node{});
    }
    shape.names.push_back("n");
    shape.restRotations.assign(4, kIdentityQuaternion);
    shape.restTranslations.assign(5, Point{1, 2, 3});
    const Bytes file = write(shape);
    const std::size_t a16 = u32At(file, 8);
    // 16-bit area: guards 0..7, then three rest rotations, then guard 8.
    const std::size_t restStart = 16 + 4 * a16 + 2 * 8;
    for (int i = 0; i < 3; ++i) {
        // A rotation takes four 16-bit values, 8 bytes, and its last component lies 6 bytes in.
        EXPECT_EQ(u16At(file, restStart + 8u * i + 6), 32767);
    }
    EXPECT_EQ(u16At(file, restStart + 24), 8); // the next guard, not a fourth rotation
    // 32-bit area: 20 + 12 + 15 node words + 6 guards, then 3 x 3 translation words, then guard 8.
    const std::size_t translations = 16 + 4 * (20 + 12 + 15 + 1 + 5);
    EXPECT_EQ(floatOf(u32At(file, translations)), 1.0f);
    // Three translations of three floats take 36 bytes, so a fourth one would stand where guard 8
    // is expected.
    EXPECT_EQ(u32At(file, translations + 36), 8u);
    EXPECT_EQ(kshinfo::readShapeFile(file).error, "");
}

// Null meshes lie before, between and after the others to show that they write no guard and do not
// disturb the numbering.
TEST(ShapeWriter, GuardsRunOnAcrossMeshes) {
    Shape shape;
    shape.meshes.push_back(Mesh(Mesh::NullType));
    shape.meshes.push_back(BoxMesh({{0, 0, 0}, {1, 1, 1}}));
    Mesh skin = meshOfVertices(2);
    skin.type = Mesh::SkinType;
    // Adds the bone's node index together with its bind transform, which keeps those two lists
    // equally long.
    skin.addBoneNode(0);
    // Two influences, one for each vertex; the three lists run in parallel and must have the same
    // length.
    skin.vertexIndices = {0, 1};
    skin.boneIndices = {0, 0};
    skin.weights = {1, 1};
    shape.meshes.push_back(skin);
    shape.meshes.push_back(Mesh(Mesh::NullType));
    shape.meshes.push_back(meshOfVertices(3));
    shape.nodes.push_back(Node{shape.addName("bone"), -1, -1, -1, -1}); // the skin's bone
    shape.restRotations = {kIdentityQuaternion};
    shape.restTranslations = {Point{}};
    // The reader requires every guard to hold its running number.
    const auto read = kshinfo::readShapeFile(write(shape));
    // Stops the test on an error, since the lines below use read.file.
    ASSERT_EQ(read.error, "");
    // 17 section guards, 2 per standard mesh, 3 for the skin mesh.
    EXPECT_EQ(read.file->guardCount, 17u + 2 + 3 + 2);
    std::vector<int32_t> meshTypes;
    for (const kshinfo::Mesh& mesh : read.file->meshes) {
        meshTypes.push_back(mesh.type);
    }
    // The types stored are 4 for null, 0 for standard and 1 for skin, in the order the meshes were
    // added.
    EXPECT_EQ(meshTypes, (std::vector<int32_t>{4, 0, 1, 4, 0}));
}

// The two values are words 17 and 18 of the data block, the last before guard 0. The fraction is
// cut off, so 2.9 is stored as 2 and not rounded to 3.
TEST(ShapeWriter, SmallestSizeIsTruncated) {
    Shape shape;
    shape.smallestSize = 2.9f;
    shape.smallestDetailLevel = 3;
    const Bytes file = write(shape);
    EXPECT_EQ(u32At(file, 16 + 4 * 17), 2u);
    EXPECT_EQ(u32At(file, 16 + 4 * 18), 3u);
}

TEST(ShapeWriter, BoundsSection) {
    Shape shape;
    shape.radius = 1.5f;
    shape.cylinderRadius = 2.5f;
    shape.center = {1, 2, 3};
    shape.bounds = {{-1, -2, -3}, {4, 5, 6}};
    const Bytes file = write(shape);
    // Eleven floats starting at word 20, just behind guard 0: radius, cylinder radius, center,
    // then the low and high corner of the bounds. All differ, so a swapped pair would show.
    const float expected[] = {1.5f, 2.5f, 1, 2, 3, -1, -2, -3, 4, 5, 6};
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(floatOf(u32At(file, 16 + 4 * (20 + i))), expected[i]);
    }
}

TEST(ShapeWriter, ShapeStreamPadding) {
    for (int values = 0; values <= 3; ++values) {
        std::ostringstream out;
        ShapeStream stream(out);
        for (int i = 0; i < values; ++i) {
            // The values are never zero, so the zero expected at the end can only be padding.
            stream.put16(static_cast<uint16_t>(0xAA00 + i));
        }
        ASSERT_TRUE(stream.flush());
        const Bytes file = bytesOf(out.str());
        // Rounds up to an even count: 1 becomes 2, 2 stays 2 and 3 becomes 4. Flushing pads the
        // collected area itself, which is why words16() already has the padded size.
        const std::size_t padded = static_cast<std::size_t>((values + 1) / 2 * 2);
        EXPECT_EQ(stream.words16().size(), padded) << values << " values";
        ASSERT_EQ(file.size(), 16 + 2 * padded);
        EXPECT_EQ(u32At(file, 4), padded / 2);
        if (values % 2 == 1) {
            EXPECT_EQ(u16At(file, file.size() - 2), 0);
        }
    }
    for (int bytes = 0; bytes <= 5; ++bytes) {
        std::ostringstream out;
        ShapeStream stream(out);
        for (int i = 0; i < bytes; ++i) {
            stream.put8(static_cast<uint8_t>(0xF0 + i));
        }
        stream.flush();
        EXPECT_EQ(stream.bytes8().size() % 4, 0u);
        // Padding adds three bytes at most, as from 5 to 8. The subtraction is unsigned, so an
        // area that had lost bytes would wrap to a huge number and fail too.
        EXPECT_LT(stream.bytes8().size() - static_cast<std::size_t>(bytes), 4u);
    }
}

TEST(ShapeWriter, ShapeStreamHeaderAndGuards) {
    std::ostringstream out;
    ShapeStream stream(out, 24);
    // More than 256 guards, to show that the number wraps in the 8-bit area only: guard 299 reads
    // 299 in the wider areas and 43 in the bytes.
    for (int i = 0; i < 300; ++i) {
        stream.putGuard();
    }
    EXPECT_EQ(stream.guardCount(), 300);
    EXPECT_EQ(stream.words32().back(), 299u);
    EXPECT_EQ(stream.words16().back(), 299);
    EXPECT_EQ(stream.bytes8().back(), 299 % 256);
    stream.put32(1.0f);
    EXPECT_EQ(stream.words32().back(), 0x3F800000u);
    stream.putQuat16({0.5f, 0, 0, 1});
    // The rotation begins behind the 300 guards. 0.5 * 32767 is 16383.5, and the half is cut off.
    EXPECT_EQ(stream.words16()[300], 16383);
    EXPECT_EQ(stream.words16()[303], 32767);
    stream.putMatrix(identityMatrix());
    EXPECT_EQ(stream.words32().size(), 300u + 1 + 16);
    EXPECT_GE(stream.words32().capacity(), stream.words32().size());
    stream.flush();
    const Bytes file = bytesOf(out.str());
    EXPECT_EQ(u32At(file, 0), 24u);
    EXPECT_EQ(u32At(file, 8), 317u);
    EXPECT_EQ(u32At(file, 12), 317u + 152);
    // The areas hold 317 words, 304 16-bit values (152 words) and 300 bytes (75 words); neither of
    // the narrow areas needs padding here.
    EXPECT_EQ(u32At(file, 4), 317u + 152 + 75);
}

// The writer sends each area in a pass of its own after a counting pass;
// the bytes must be those the collecting stream writes, padding included,
// and also for areas larger than what a pass buffers.
TEST(ShapeWriter, ShapeStreamPassesGiveTheCollectedBytes) {
    // Makes the same calls on every stream it is given. Each pass keeps only its own area, so the
    // passes fit together only if all of them see the same values in the same order.
    const auto fill = [](ShapeStream& s, int extra16, int extra8, std::size_t bulk) {
        for (int i = 0; i < 5; ++i) {
            s.putGuard();
        }
        s.put32(-7);
        s.put32(2.5f);
        s.putPoints(std::vector<Point>{{1, 2, 3}, {-4, 5, -6}});
        s.putPoints(std::vector<Point2D>{{0.25f, 0.75f}});
        s.putQuat16({0.5f, 0, 0, 1});
        s.putMatrix(identityMatrix());
        // With a bulk of 40000 the 32-bit area grows to 40031 words and the other two gain 10000
        // values each; with 0 only the small mixed calls remain.
        const std::vector<uint32_t> many(bulk, 0xDEADBEEFu);
        s.put32(many.data(), many.size());
        for (std::size_t i = 0; i < bulk / 4; ++i) {
            s.put16(static_cast<uint16_t>(i));
            s.put8(static_cast<uint8_t>(i));
        }
        for (int i = 0; i < extra16; ++i) {
            s.put16(static_cast<int16_t>(-1 - i));
        }
        for (int i = 0; i < extra8; ++i) {
            s.put8(static_cast<uint8_t>(0x80 + i));
        }
    };
    for (std::size_t bulk : {std::size_t{0}, std::size_t{40000}}) {
        for (int extra16 = 0; extra16 <= 1; ++extra16) {
            // The fixed calls leave 9 values in the 16-bit area and 5 bytes in the 8-bit area. The
            // extras turn these into 9 or 10 values and 5 to 8 bytes, which covers every possible
            // amount of padding.
            for (int extra8 = 0; extra8 <= 3; ++extra8) {
                SCOPED_TRACE(testing::Message() << bulk << " bulk, " << extra16 << " + " << extra8);
                std::ostringstream collected;
                ShapeStream whole(collected);
                fill(whole, extra16, extra8, bulk);
                // Taken before flush(), which pads the areas; the counting pass reports sizes
                // without padding.
                const std::size_t w = whole.words32().size(), h = whole.words16().size(),
                                  b = whole.bytes8().size();
                ASSERT_TRUE(whole.flush());

                std::ostringstream passes;
                ShapeStream counts(passes, kShapeFileVersion, ShapeStream::Mode::CountOnly);
                fill(counts, extra16, extra8, bulk);
                EXPECT_EQ(counts.count32(), w);
                EXPECT_EQ(counts.count16(), h);
                EXPECT_EQ(counts.count8(), b);
                EXPECT_TRUE(passes.str().empty());
                // The header gets the unpadded counts, yet its offsets have to include the
                // padding: 9 values in the 16-bit area take up 5 words.
                ShapeStream::writeHeader(passes, kShapeFileVersion, w, h, b);
                // The passes append to one stream, so they must run in the order of the areas in
                // the file.
                for (ShapeStream::Mode mode :
                     {ShapeStream::Mode::Write32, ShapeStream::Mode::Write16, ShapeStream::Mode::Write8}) {
                    ShapeStream pass(passes, kShapeFileVersion, mode);
                    fill(pass, extra16, extra8, bulk);
                    EXPECT_TRUE(pass.words32().empty() && pass.words16().empty() && pass.bytes8().empty());
                    // Ends the pass; the padding of its area has to be in the stream before the
                    // next area begins.
                    ASSERT_TRUE(pass.finish());
                }
                EXPECT_EQ(bytesOf(passes.str()), bytesOf(collected.str()));
            }
        }
    }
}

// In these cases an encoded set is its number of 32-bit words, given twice, and then the words.
// Member i is bit i % 32 of word i / 32, so member 32 is the lowest bit of the second word.
TEST(ShapeWriter, IntegerSets) {
    std::vector<uint32_t> words;
    IntegerSet set(33, false);
    set[0] = true;
    set[32] = true;
    encodeIntegerSet(set, words);
    EXPECT_EQ(words, (std::vector<uint32_t>{2, 2, 0x00000001u, 0x00000001u}));

    words.clear();
    // An empty set is two zeros without any word of bits.
    encodeIntegerSet(IntegerSet{}, words);
    EXPECT_EQ(words, (std::vector<uint32_t>{0, 0}));

    words.clear();
    IntegerSet full(32, true);
    encodeIntegerSet(full, words);
    EXPECT_EQ(words, (std::vector<uint32_t>{1, 1, 0xFFFFFFFFu}));

    words.clear();
    IntegerSet some(40, false);
    // Members 5 and 31 give 0x20 and 0x80000000 in the first word; member 39 is bit 7 of the
    // second, 0x80.
    some[5] = some[31] = some[39] = true;
    encodeIntegerSet(some, words);
    EXPECT_EQ(words, (std::vector<uint32_t>{2, 2, 0x80000020u, 0x80u}));
}

TEST(ShapeWriter, SequencesAndMaterialsAfterTheDataBlock) {
    Shape shape;
    Sequence s;
    s.nameIndex = shape.addName("Run");
    s.flags = 0x30;
    s.keyframeCount = 4;
    s.duration = 0.5f;
    s.priority = 2;
    // From here to the trigger count the numbers rise from 3 to 11 in the order the file stores
    // them, so a field written out of place is easy to spot.
    s.firstGroundKey = 3;
    s.groundKeyCount = 4;
    s.firstRotationKey = 5;
    s.firstTranslationKey = 6;
    s.firstScaleKey = 7;
    s.firstObjectStateKey = 8;
    s.firstDecalStateKey = 9;
    s.firstTrigger = 10;
    s.triggerCount = 11;
    s.reservedTime = 0.25f;
    s.rotationNodes.assign(33, false);
    s.rotationNodes[0] = s.rotationNodes[32] = true;
    s.visibilityObjects.assign(1, true);
    shape.sequences.push_back(s);

    // The two materials set different fields, so most columns below show one chosen value beside
    // one default, such as -1 for a material index that was not set.
    Material a;
    a.name = "wood";
    a.flags = 0x43;
    a.reflectanceMaterial = 0;
    a.detailMaterial = 1;
    a.detailScale = 2.0f;
    Material b;
    b.name = "";
    b.flags = 0x80000003u;
    b.bumpMaterial = 0;
    b.reflectionStrength = 0.5f;
    shape.materials = {a, b};
    // Called once the sequence is complete, because it reads the key ranges and sets. Its own name
    // is added after "Run", which therefore keeps index 0.
    addWhatTheSequencesUse(shape);

    const Bytes file = write(shape);
    // The word at offset 4 is the length of the data block, so this is the first byte behind it.
    const std::size_t start = 16 + 4 * u32At(file, 4);
    Expected tail;
    tail.u32(1).i32(0).u32(0x30).i32(4).f32(0.5f).i32(2).i32(3).i32(4).i32(5).i32(6).i32(7).i32(8).i32(9);
    tail.i32(10).i32(11).f32(0.25f);
    tail.u32(2).u32(2).u32(1).u32(1);                             // rotationNodes
    tail.u32(0).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0); // translation, scale, decals, IFL
    tail.u32(1).u32(1).u32(1);                                    // visibilityObjects
    tail.u32(0).u32(0).u32(0).u32(0);                             // frame, material frame
    // Names have a length byte and no ending zero. What follows is stored column by column: the
    // flags of all materials, then all reflectance indices, and so on.
    tail.u8(1).u32(2).u8(4).text("wood").u8(0);
    tail.u32(0x43).u32(0x80000003u); // flags
    tail.i32(0).i32(-1);             // reflectance
    tail.i32(-1).i32(0);             // bump
    tail.i32(1).i32(-1);             // detail
    tail.f32(2.0f).f32(1.0f);        // detail scale
    tail.f32(0.0f).f32(0.5f);        // reflection strength
    EXPECT_EQ(Bytes(file.begin() + static_cast<std::ptrdiff_t>(start), file.end()), tail.bytes());
    EXPECT_EQ(kshinfo::readShapeFile(file).error, "");
}

// Each limit is met exactly: 255 bytes in a name, 1024 entries in a set and 65535 vertices. The
// tests after this one go past them.
TEST(ShapeWriter, LongestNamesThatFit) {
    Shape shape;
    Material m;
    m.name.assign(255, 'm');
    shape.materials.push_back(m);
    Sequence s;
    s.rotationNodes.assign(1024, true);
    shape.sequences.push_back(s);
    shape.meshes.push_back(meshOfVertices(65535));
    // The full set of 1024 entries calls for 1024 nodes, all with rest transforms, before the
    // reader accepts the file.
    addWhatTheSequencesUse(shape);
    EXPECT_TRUE(checkShape(shape).empty());
    const Bytes file = write(shape);
    const auto read = kshinfo::readShapeFile(file);
    ASSERT_EQ(read.error, "");
    ASSERT_EQ(read.file->materials.size(), 1u);
    EXPECT_EQ(read.file->materials[0].name, m.name);
}

TEST(ShapeWriter, RefusesMaterialNamesOf256BytesOrMore) {
    Shape shape;
    // The bad name is put last of three, so that the index in the message is seen to be the
    // material's own.
    shape.materials.resize(3);
    shape.materials[2].name.assign(300, 'x');
    EXPECT_EQ(refusal(shape), "material 2: name of 300 bytes, longer than 255");
    shape.materials[2].name.assign(256, 'x');
    EXPECT_EQ(refusal(shape), "material 2: name of 256 bytes, longer than 255");
}

TEST(ShapeWriter, RefusesMeshesBeyondSixteenBits) {
    Shape shape;
    // Null meshes count in the numbering, so the mesh with the problem is reported as mesh 3.
    for (int i = 0; i < 3; ++i) {
        shape.meshes.push_back(Mesh(Mesh::NullType));
    }
    shape.meshes.push_back(meshOfVertices(70000));
    EXPECT_EQ(refusal(shape), "mesh 3: 70000 vertices, more than 65535 a 16-bit index can address");

    // The earlier problem is removed before the next is made; otherwise the message would end with
    // a count of further problems.
    shape.meshes[3] = meshOfVertices(3);
    shape.meshes[3].indices.assign(65536, 0);
    EXPECT_EQ(refusal(shape), "mesh 3: 65536 indices, more than 65535 a 16-bit primitive start can address");

    shape.meshes[3].indices.assign(6, 0);
    shape.meshes[3].primitives.push_back({0, 3, 0x60000000u});
    // The start also lies far beyond the mesh's six indices, but just the one problem about the
    // 16-bit field is reported.
    shape.meshes[3].primitives.push_back({70000, 3, 0x60000000u});
    EXPECT_EQ(refusal(shape),
              "mesh 3: primitive 1 starts at index 70000, beyond the 16-bit start field (at most 65535)");

    shape.meshes[3].primitives[1] = {3, 65536, 0x60000000u};
    EXPECT_EQ(refusal(shape),
              "mesh 3: primitive 1 has 65536 indices, beyond the 16-bit count field (at most 65535)");

    // A null mesh writes only its type, whatever it holds.
    shape.meshes[3].primitives.pop_back();
    shape.meshes[0].vertices.assign(70000, Point{});
    EXPECT_TRUE(checkShape(shape).empty());
}

TEST(ShapeWriter, RefusesPerVertexListsOfOtherLengths) {
    Shape shape;
    shape.meshes.push_back(meshOfVertices(8));
    shape.meshes[0].texCoords.resize(5);
    EXPECT_EQ(refusal(shape), "mesh 0: 5 texture coordinates for 8 vertices; the file needs one per vertex");
    shape.meshes[0] = meshOfVertices(8);
    shape.meshes[0].normals.resize(9);
    EXPECT_EQ(refusal(shape), "mesh 0: 9 normals for 8 vertices; the file needs one per vertex");
    // A single vertex checks the singular in the message, and an emptied list counts as a wrong
    // length like any other.
    shape.meshes[0] = meshOfVertices(1);
    shape.meshes[0].encodedNormals.clear();
    EXPECT_EQ(refusal(shape), "mesh 0: 0 encoded normals for 1 vertex; the file needs one per vertex");
}

TEST(ShapeWriter, RefusesBrokenSkinLists) {
    Shape shape;
    Mesh skin = meshOfVertices(2);
    skin.type = Mesh::SkinType;
    skin.addBoneNode(0);
    skin.vertexIndices = {0, 1};
    // One bone index for two influences. The message gives the lengths of both lists, although
    // only this one is wrong.
    skin.boneIndices = {0};
    skin.weights = {1, 1};
    shape.meshes.push_back(skin);
    EXPECT_EQ(refusal(shape), "mesh 0: 1 bone indices and 2 weights for 2 influences (vertexIndices); the "
                              "file needs one of each per "
                              "influence");
    shape.meshes[0].boneIndices = {0, 0};
    // Pushed directly rather than through addBoneNode(), so the new bone slot has no bind
    // transform.
    shape.meshes[0].nodeIndices.push_back(1);
    EXPECT_EQ(refusal(shape),
              "mesh 0: 1 bind transforms for 2 bone slots (nodeIndices); the file needs one per bone slot");
    shape.meshes[0].bindTransforms.push_back(identityMatrix());
    EXPECT_TRUE(checkShape(shape).empty());
    // The same lists in a standard mesh are not written, so they are not checked.
    shape.meshes[0].type = Mesh::StandardType;
    shape.meshes[0].weights.clear();
    EXPECT_TRUE(checkShape(shape).empty());
}

TEST(ShapeWriter, RefusesShortRestListsAndUnpairedKeys) {
    Shape shape = oneNodeShape();
    // The second node lacks both its rest rotation and its rest translation. That is two problems:
    // the first is spelled out and the other only counted.
    shape.nodes.push_back(Node{});
    EXPECT_EQ(
        refusal(shape),
        "node transforms: 1 rest rotation for 2 nodes; the file needs one per node (and 1 more problem)");
    shape.restRotations.push_back(kIdentityQuaternion);
    EXPECT_EQ(refusal(shape), "node transforms: 1 rest translation for 2 nodes; the file needs one per node");
    shape.restTranslations.push_back(Point{});
    EXPECT_TRUE(checkShape(shape).empty());

    shape.nodeOrientedScaleFactors.push_back({1, 1, 1});
    EXPECT_EQ(
        refusal(shape),
        "scales: 0 oriented scale rotations for 1 oriented scale factors; the file needs one per factor");
    shape.nodeOrientedScaleRotations.push_back(kIdentityQuaternion);

    // Here the rotations are the longer list; the translations set the number that is needed.
    shape.groundRotations.push_back(kIdentityQuaternion);
    EXPECT_EQ(refusal(shape),
              "ground: 1 ground rotations for 0 ground translations; the file needs one per translation");
    shape.groundTranslations.push_back(Point{});
    EXPECT_TRUE(checkShape(shape).empty());
}

TEST(ShapeWriter, RefusesOversizedSetsAndZeroBytesInNames) {
    Shape shape;
    shape.sequences.resize(2);
    // All entries are false, so it is the length of the set that is limited, not the number of its
    // members.
    shape.sequences[1].visibilityObjects.assign(1025, false);
    EXPECT_EQ(refusal(shape),
              "sequence 1: visibilityObjects has 1025 members, more than the 1024 an integer set can hold");
    // 1024 entries are allowed again, which leaves the name as the only problem.
    shape.sequences[1].visibilityObjects.resize(1024);

    shape.names.push_back("ok");
    // The length is passed because a string built from the literal alone would end at the zero
    // byte.
    shape.names.push_back(std::string("a\0b", 3));
    EXPECT_EQ(refusal(shape), "name 1: contains a zero byte, which ends a name in the file's name table");
}

// The problems come in the order meshes, then materials by index, not in the order they were made
// here. A refusal quotes the first and counts the others.
TEST(ShapeWriter, CheckShapeListsEveryProblem) {
    Shape shape;
    shape.materials.resize(2);
    shape.materials[0].name.assign(256, 'a');
    shape.materials[1].name.assign(257, 'b');
    shape.meshes.push_back(meshOfVertices(70000));
    const std::vector<std::string> problems = checkShape(shape);
    ASSERT_EQ(problems.size(), 3u);
    EXPECT_EQ(problems[0], "mesh 0: 70000 vertices, more than 65535 a 16-bit index can address");
    EXPECT_EQ(problems[1], "material 0: name of 256 bytes, longer than 255");
    EXPECT_EQ(problems[2], "material 1: name of 257 bytes, longer than 255");
    EXPECT_EQ(refusal(shape), problems[0] + " (and 2 more problems)");
}

TEST(ShapeWriter, ReportsAFailedStream) {
    std::ostringstream out;
    // The stream is bad before the call, which gives a different message from one that breaks
    // midway: here nothing was written at all.
    out.setstate(std::ios::badbit);
    const WriteResult result = writeShape(Shape{}, out);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message,
              "the output stream is not usable (it is in a failed state); nothing was written");
}

TEST(ShapeWriter, ReportsAStreamThatFailsWhileWriting) {
    // The limits stop the writer at the very first byte, inside the 16-byte header, right after
    // the data block (16 + 244 = 260) and one byte before the end.
    for (std::size_t limit : {std::size_t{0}, std::size_t{10}, std::size_t{260}, std::size_t{268}}) {
        LimitedBuffer buffer(limit);
        std::ostream out(&buffer);
        const WriteResult result = writeShape(Shape{}, out);
        EXPECT_FALSE(result.ok) << "limit " << limit;
        EXPECT_EQ(result.message,
                  "writing the shape file failed (disk full or stream error); the file is incomplete");
    }
    // The exact size must succeed, so the writer may not try to send even one byte more.
    LimitedBuffer enough(269);
    std::ostream out(&enough);
    EXPECT_TRUE(writeShape(Shape{}, out).ok);
    EXPECT_EQ(enough.written(), 269u);
}

TEST(ShapeWriter, ReportsAFullDisk) {
    if (!std::filesystem::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full";
    }
    // This device can be opened like a file, but writing to it fails for lack of space. So short a
    // file may sit whole in the stream's buffer, and the error must be reported even if it appears
    // only on flushing.
    std::ofstream out("/dev/full", std::ios::binary);
    ASSERT_TRUE(out.is_open());
    const WriteResult result = writeShape(oneNodeShape(), out);
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.message.find("failed"), std::string::npos);
}

TEST(ShapeWriter, WritesToAFile) {
    const std::filesystem::path path = tmpFile("shape_writer_one_node.ksh");
    {
        // Binary mode keeps bytes equal to a line feed from being changed on platforms that
        // translate line ends.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        ASSERT_TRUE(out.is_open());
        EXPECT_TRUE(writeShape(oneNodeShape(), out).ok);
    }
    const Bytes file = readFile(path.string());
    EXPECT_EQ(file, write(oneNodeShape()));
    // Header, 72 words of data block and the 9-byte tail: 313 bytes.
    EXPECT_EQ(file.size(), 16u + 4 * 72 + 4 + 1 + 4);
}
