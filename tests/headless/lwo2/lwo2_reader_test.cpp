// The reader on files made by hand: index rules across several PNTS, POLS
// and TAGS chunks, the container walk (padding, unknown and empty chunks),
// what is left out with a note, and block order.
#include "headless/lwo2/lwo2_reader.h"

#include "lwo2_test_util.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace headless::lwo2;
using lwo2test::B;
using lwo2test::Bytes;
using lwo2test::chunk;
using lwo2test::form;
using lwo2test::join;
using lwo2test::sub;

// Builds small LWO2 files in memory and checks the model and the notes that the reader makes of
// them. The helpers up to blok write a chunk or sub-chunk body with a B and wrap it through chunk
// or sub; form joins the chunks into a file, and read hands that to readLwo2. Helpers take indices
// as they stand in the file, relative to the latest PNTS, POLS or TAGS chunk, while the
// expectations count through the whole layer or tag list. The tests share no state, but the order
// of chunks inside one form call decides what an index refers to.
Bytes tags(std::initializer_list<std::string> strings) {
    B b;
    for (const std::string& s : strings)
        b.s0(s);
    return chunk("TAGS", b);
}

// -2 marks a LAYR that ends right after its name. It cannot be -1, because that is a value a file
// can hold, written as 0xFFFF. The two bytes after the number are the flags and the vector is the
// pivot.
Bytes layr(uint16_t number, const std::string& name = "", int parent = -2) {
    B b;
    b.u2(number).u2(0).vec(0, 0, 0).s0(name);
    if (parent != -2)
        b.u2(static_cast<uint16_t>(parent));
    return chunk("LAYR", b);
}

// Points run along x from base, so a test can tell which chunk a point came from: pnts(3, 10)
// gives x = 10, 11 and 12.
Bytes pnts(size_t count, float base = 0) {
    B b;
    for (size_t i = 0; i < count; ++i)
        b.vec(base + static_cast<float>(i), 0, 0);
    return chunk("PNTS", b);
}

// A polygon is a two-byte corner count and then its corners as variable-length indices. The
// indices are written just as the caller gives them, with no shift for earlier PNTS chunks.
Bytes pols(const char* type, std::initializer_list<std::vector<uint32_t>> polygons) {
    B b;
    b.id(type);
    for (const auto& p : polygons) {
        b.u2(static_cast<uint16_t>(p.size()));
        for (uint32_t v : p)
            b.vx(v);
    }
    return chunk("POLS", b);
}

// A record pairs a polygon with a tag, both counted within the latest POLS and TAGS chunk: {1, 0}
// gives the second polygon of that POLS the first tag of that TAGS.
Bytes ptag(const char* type, std::initializer_list<std::pair<uint32_t, uint16_t>> records) {
    B b;
    b.id(type);
    for (const auto& [polygon, tag] : records)
        b.vx(polygon).u2(tag);
    return chunk("PTAG", b);
}

// The one value is repeated for all dim components of a record. With dim 0 a record is the point
// alone and its value is not written, which is how the PICK map below is made.
Bytes vmap(const char* type, const std::string& name,
           std::initializer_list<std::pair<uint32_t, float>> records, uint16_t dim = 1) {
    B b;
    b.id(type).u2(dim).s0(name);
    for (const auto& [point, value] : records) {
        b.vx(point);
        for (uint16_t d = 0; d < dim; ++d)
            b.f4(value);
    }
    return chunk("VMAP", b);
}

// One VMAD record, a value for a point as one polygon sees it. The point comes first: {3, 0, 0.2f}
// is point 3 on polygon 0.
struct Corner {
    uint32_t point, polygon;
    float value;
};

Bytes vmad(const char* type, const std::string& name, std::initializer_list<Corner> records,
           uint16_t dim = 2) {
    B b;
    b.id(type).u2(dim).s0(name);
    for (const Corner& c : records) {
        b.vx(c.point).vx(c.polygon);
        for (uint16_t d = 0; d < dim; ++d)
            b.f4(c.value);
    }
    return chunk("VMAD", b);
}

// The second string is the name of the source surface. It has to be there even when unused, or the
// first sub-chunk would be read in its place.
Bytes surf(const std::string& name, const std::vector<Bytes>& subs) {
    B b;
    b.s0(name).s0("");
    for (const Bytes& s : subs)
        b.raw(s);
    return chunk("SURF", b);
}

// The header is itself a sub-chunk, named by the block's kind, and has to come first in the BLOK.
// It holds the ordinal and then CHAN; a null channel leaves CHAN out, as the SHDR blocks do. The
// body follows the header as its sibling, not inside it.
Bytes blok(const char* kind, const std::string& ordinal, const char* channel,
           const std::vector<Bytes>& body = {}) {
    B header;
    header.s0(ordinal);
    if (channel != nullptr)
        header.raw(sub("CHAN", B().id(channel)));
    B b;
    b.raw(sub(kind, header));
    for (const Bytes& s : body)
        b.raw(s);
    return sub("BLOK", b);
}

// The name given here starts the notes, so the expected note texts depend on it.
ReadResult read(const Bytes& bytes) {
    return readLwo2(bytes, "made.lwo");
}

TEST(Lwo2Reader, IndicesAreRelativeToTheLatestChunks) {
    const Bytes file = form({
        tags({"First", "Second"}),
        layr(0, "A"),
        pnts(3, 0),
        pols("FACE", {{0, 1, 2}}),
        ptag("SURF", {{0, 1}}),
        pnts(3, 10), // points 3-5 of the layer
        vmap("WGHT", "w", {{0, 0.5f}}),
        pols("PTCH", {{0, 1, 2}, {2, 1, 0}}), // polygons 1-2, on points 3-5
        ptag("SURF", {{1, 0}}),
        ptag("PART", {{0, 1}}),
        vmad("TXUV", "uv", {{1, 1, 0.25f}}),
        tags({"Third"}), // tag 0 of this chunk is tag 2 of the file
        layr(1, "B", 0),
        pnts(2),
        pols("FACE", {{1, 0}}),
        ptag("SURF", {{0, 0}}),
    });
    const ReadResult r = read(file);
    ASSERT_TRUE(r.ok()) << r.error;
    const Object& o = r.object;
    EXPECT_EQ(o.tags, (std::vector<std::string>{"First", "Second", "Third"}));
    ASSERT_EQ(o.layers.size(), 2u);

    const Layer& a = o.layers[0];
    EXPECT_EQ(a.points.size(), 6u);
    EXPECT_EQ(a.points[3][0], 10.0f);
    ASSERT_EQ(a.polygons.size(), 3u);
    EXPECT_EQ(a.polygons[0].type, ids::FACE);
    EXPECT_EQ(a.polygons[0].surface, 1u);
    EXPECT_EQ(a.polygons[1].type, ids::PTCH);
    EXPECT_EQ(a.polygons[1].points, (std::vector<uint32_t>{3, 4, 5}));
    EXPECT_EQ(a.polygons[1].part, 1u);
    // This polygon got only a PART tag. Its surface has to stay unset rather than become 0, since
    // 0 is a valid tag index.
    EXPECT_FALSE(a.polygons[1].surface.has_value());
    EXPECT_EQ(a.polygons[2].surface, 0u);
    EXPECT_EQ(a.vertexMaps.at(0).points, (std::vector<uint32_t>{3}));
    const PolygonMap& uv = a.polygonMaps.at(0);
    // The record {1, 1} is shifted by both bases: point 1 + 3 = 4 and polygon 1 + 1 = 2. Polygon 2
    // is {5, 4, 3}, so point 4 really is one of its corners; otherwise the record would be
    // dropped.
    EXPECT_EQ(uv.points, (std::vector<uint32_t>{4}));
    EXPECT_EQ(uv.polygons, (std::vector<uint32_t>{2}));
    EXPECT_EQ(uv.values, (std::vector<float>{0.25f, 0.25f}));

    const Layer* b = findLayer(o, 1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->name, "B");
    EXPECT_EQ(b->parent, 0);
    // Points and polygons count from 0 again in a new layer, so the six points of layer A do not
    // shift {1, 0}. Tags belong to the whole file and keep counting, which makes the surface below
    // 2.
    EXPECT_EQ(b->polygons.at(0).points, (std::vector<uint32_t>{1, 0}));
    EXPECT_EQ(b->polygons.at(0).surface, 2u);
    EXPECT_EQ(findLayer(o, 7), nullptr);
}

TEST(Lwo2Reader, WalksOddEmptyUnknownAndNestedChunks) {
    const Bytes file = form({
        chunk("ODD ", {1, 2, 3}), // padded to 4
        chunk("NONE", {}),
        chunk("FORM", B().id("ILBM").raw(chunk("BMHD", {0, 0}))),
        // No LAYR: this is layer 0.
        pnts(3),
        pols("FACE", {{0, 1, 2}}),
        tags({"S"}),
        ptag("SURF", {{0, 0}}),
        surf("S", {sub("ZZZZ", {9, 8, 7}), sub("DIFF", B().f4(0.5f).vx(0x012345)), sub("SIDE", B().u2(3))}),
    });
    const ReadResult r = read(file);
    ASSERT_TRUE(r.ok()) << r.error;
    ASSERT_EQ(r.object.layers.size(), 1u);
    EXPECT_EQ(r.object.layers[0].number, 0);
    EXPECT_EQ(r.object.layers[0].name, "");
    EXPECT_EQ(r.object.layers[0].polygons.at(0).surface, 0u);
    const Surface& s = r.object.surfaces.at(0);
    // The odd unknown sub-chunk is kept without its pad; the 4-byte envelope
    // index does not throw the next field off.
    ASSERT_EQ(s.extra.size(), 1u);
    EXPECT_EQ(s.extra[0].data, (std::vector<uint8_t>{9, 8, 7}));
    EXPECT_EQ(s.values.at(ids::DIFF), (Scalar{0.5f, 0x012345}));
    EXPECT_EQ(s.sidedness, 3);
    // The first chunk starts at byte 12, after FORM, the size and the form type. ODD takes 8
    // header bytes, 3 of data and 1 of padding, so NONE is at 24; NONE is a bare header, so the
    // nested FORM is at 32.
    EXPECT_EQ(r.notes, (std::vector<std::string>{"made.lwo: FORM.ODD  at byte 12: skipped chunk ODD ",
                                                 "made.lwo: FORM.NONE at byte 24: skipped chunk NONE",
                                                 "made.lwo: FORM.FORM at byte 32: skipped chunk FORM"}));
}

// Leaving something out is not an error: ok() still holds and the rest is read. The notes are
// compared as a whole list, so an extra or reordered one fails, and resizing a chunk moves the
// offsets of the notes after it.
TEST(Lwo2Reader, LeavesOutWhatTheModelDoesNotHoldWithANote) {
    const Bytes file = form({
        tags({"S", "bone"}),
        layr(0),
        pnts(4),
        pols("FACE", {{0, 1, 2}}),
        vmad("TXUV", "uv", {{0, 0, 0.1f}, {3, 0, 0.2f}}), // point 3 is not on polygon 0
        pols("BONE", {{0, 1}, {1, 2}, {2, 3}, {3, 0}}),
        ptag("BONE", {{0, 1}}),
        ptag("SURF", {{0, 0}}),
        vmap("TXUV", "flat", {{0, 1.0f}}, 1), // a UV map needs two values
        chunk("CLIP", B().u4(2).raw(sub("ISEQ", B().u1(3).u1(0).u2(0).u2(0).u2(1).u2(9).s0("f").s0(".tga")))),
        chunk("CLIP", B().u4(3).raw(sub("FLAG", {0, 0}))),
        surf("S", {sub("RFOP", B().u2(9)), sub("SIDE", B().u2(2)),
                   sub("BLOK", join({sub("XXXX", B().s0("\x80"))})),
                   blok("IMAP", "\x80", "COLR",
                        {sub("PROJ", B().u2(7)), sub("IMAG", B().vx(4)), sub("AXIS", B().u2(1))})}),
    });
    const ReadResult r = read(file);
    ASSERT_TRUE(r.ok()) << r.error;
    const Layer& layer = r.object.layers.at(0);
    EXPECT_EQ(layer.polygons.size(), 1u);
    EXPECT_EQ(layer.polygonMaps.at(0).points, (std::vector<uint32_t>{0}));
    EXPECT_TRUE(layer.vertexMaps.empty());
    ASSERT_EQ(r.object.clips.size(), 2u);
    EXPECT_FALSE(r.object.clips[0].still);
    EXPECT_EQ(r.object.clips[0].subChunks.at(0).id, toId("ISEQ"));
    const Surface& s = r.object.surfaces.at(0);
    EXPECT_EQ(s.reflectionOptions, 0);
    EXPECT_EQ(s.sidedness, 1);
    ASSERT_EQ(s.blocks.size(), 1u);
    EXPECT_EQ(s.blocks[0].projection, 0);
    // AXIS follows the bad PROJ in the same block, so a value out of range costs only itself and
    // the walk goes on.
    EXPECT_EQ(s.blocks[0].axis, 1);

    // For a value out of range the offset is that of the value, not of its header. SURF starts at
    // 322; 8 header bytes and two 2-byte strings put the RFOP header at 334, and its value 6 bytes
    // on at 340. The note on clip 4 carries the offset of the SURF chunk and comes after those on
    // its sub-chunks.
    const std::vector<std::string> expected = {
        "made.lwo: FORM.VMAD at byte 130: dropped 1 records of VMAD TXUV \"uv\" whose point is not a vertex "
        "of their "
        "polygon",
        "made.lwo: FORM.POLS at byte 172: skipped 4 polygons of type BONE",
        "made.lwo: FORM.PTAG at byte 208: skipped PTAG BONE of the BONE polygons",
        "made.lwo: FORM.PTAG at byte 224: skipped PTAG SURF of the BONE polygons",
        "made.lwo: FORM.VMAP at byte 240: skipped VMAP TXUV \"flat\": dimension 1, needs at least 2",
        "made.lwo: FORM.CLIP.ISEQ at byte 278: clip 2 is an ISEQ clip, kept as a non-still",
        "made.lwo: FORM.CLIP.FLAG at byte 314: clip 3 starts with FLAG instead of its source",
        "made.lwo: FORM.SURF.RFOP at byte 340: reflection option 9 is out of range; using 0",
        "made.lwo: FORM.SURF.SIDE at byte 348: sidedness 2 is out of range; using 1",
        "made.lwo: FORM.SURF.BLOK at byte 356: skipped a block whose header is XXXX",
        "made.lwo: FORM.SURF.BLOK.PROJ at byte 394: projection 7 is out of range; using 0",
        "made.lwo: FORM.SURF at byte 322: surface \"S\": an image layer names clip 4, which the file does "
        "not have",
    };
    EXPECT_EQ(r.notes, expected);
}

TEST(Lwo2Reader, MergesVertexMapChunksOfOneNameWithTheLaterValueWinning) {
    const Bytes file = form({
        layr(0),
        chunk("VMPA", B().u4(1).u4(6)),
        pnts(3),
        vmap("WGHT", "w", {{0, 0.1f}, {1, 0.2f}}),
        vmap("WGHT", "w", {{1, 0.9f}, {2, 0.3f}}),
        chunk("VMPA", B().u4(0).u4(6)),
        vmap("PICK", "sel", {{2, 0}}, 0),
        // Out of point order within one chunk, a point repeated.
        vmap("WGHT", "mixed", {{1, 0.5f}, {2, 0.6f}, {0, 0.1f}, {2, 0.7f}, {1, 0.2f}}),
    });
    const ReadResult r = read(file);
    ASSERT_TRUE(r.ok()) << r.error;
    const Layer& layer = r.object.layers.at(0);
    // Four VMAP chunks make three maps, in the order in which their names first appear.
    ASSERT_EQ(layer.vertexMaps.size(), 3u);
    // A repeated point keeps the place of its first record and takes the value of its last: point
    // 1 goes from 0.5 to 0.2 and point 2 from 0.6 to 0.7.
    EXPECT_EQ(layer.vertexMaps[2].points, (std::vector<uint32_t>{1, 2, 0}));
    EXPECT_EQ(layer.vertexMaps[2].values, (std::vector<float>{0.2f, 0.7f, 0.1f}));
    const VertexMap& w = layer.vertexMaps[0];
    EXPECT_EQ(w.points, (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(w.values, (std::vector<float>{0.1f, 0.9f, 0.3f}));
    // The options go to the next map only.
    EXPECT_EQ(w.options, (MapOptions{1, 6}));
    const VertexMap& pick = layer.vertexMaps[1];
    EXPECT_EQ(pick.dimension, 0);
    EXPECT_EQ(pick.points, (std::vector<uint32_t>{2}));
    EXPECT_TRUE(pick.values.empty());
    EXPECT_EQ(pick.options, (MapOptions{0, 6}));
}

TEST(Lwo2Reader, OrdersTextureLayersByOrdinalPerChannel) {
    // File order is not evaluation order; ordinals compare as unsigned bytes,
    // a prefix first, and equal ordinals keep file order.
    const Bytes file =
        form({surf("S", {
                            blok("IMAP", "\x90", "COLR"),
                            blok("SHDR", "\x80", nullptr, {sub("FUNC", B().s0("Late").raw({1, 2, 3}))}),
                            blok("PROC", "\x7F", "COLR", {sub("FUNC", B().s0("Turbulence"))}),
                            blok("GRAD", "\x80\x40", "COLR"),
                            blok("IMAP", "\x80", "DIFF"),
                            blok("GRAD", "\x80", "COLR"),
                            blok("IMAP", "\x80", "COLR"),
                            blok("SHDR", "\x40", nullptr, {sub("FUNC", B().s0("AB"))}),
                        })});
    const ReadResult r = read(file);
    ASSERT_TRUE(r.ok()) << r.error;
    const Surface& s = r.object.surfaces.at(0);
    const auto color = textureLayers(s, ids::COLR);
    // Five of the eight blocks are on COLR; the DIFF block and the two shaders do not belong in
    // this list.
    ASSERT_EQ(color.size(), 5u);
    // As unsigned bytes 0x7F is 127 and 0x80 is 128. Compared as signed chars, 0x80 would be -128
    // and this block would come last.
    EXPECT_EQ(color[0]->kind, ids::PROC);
    EXPECT_EQ(color[0]->server, "Turbulence");
    EXPECT_EQ(color[1]->kind, ids::GRAD); // "\x80", first in the file
    EXPECT_EQ(color[2]->kind, ids::IMAP); // "\x80", later in the file
    EXPECT_EQ(color[3]->kind, ids::GRAD); // "\x80\x40"
    EXPECT_EQ(color[4]->kind, ids::IMAP); // "\x90"
    EXPECT_EQ(textureLayers(s, ids::DIFF).size(), 1u);
    const auto run = shaders(s);
    ASSERT_EQ(run.size(), 2u);
    EXPECT_EQ(run[0]->server, "AB");
    // "AB" and its terminator take 3 bytes, so the name has a pad byte, which must not turn up as
    // instance data.
    EXPECT_TRUE(run[0]->serverData.empty());
    EXPECT_EQ(run[1]->server, "Late");
    // Odd-sized instance data, without the FUNC pad byte.
    EXPECT_EQ(run[1]->serverData, (std::vector<uint8_t>{1, 2, 3}));
}

} // namespace
