// Damaged files: cut short, sizes changed, absurd counts and indices out of
// range are refused with the file, chunk path and byte offset of the fault,
// and nothing a file holds makes the reader read past its end.
#include "headless/lwo2/lwo2_reader.h"

#include "lwo2_test_util.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using namespace headless::lwo2;
using lwo2test::B;
using lwo2test::Bytes;
using lwo2test::chunk;
using lwo2test::form;
using lwo2test::Place;
using lwo2test::sub;

// The opening of every located message, such as "bad.lwo: FORM.PNTS at byte 60: ". The file name
// must be the one read() passes to the reader.
std::string at(const std::string& path, size_t offset) {
    return "bad.lwo: " + path + " at byte " + std::to_string(offset) + ": ";
}

ReadResult read(const Bytes& bytes) {
    return readLwo2(bytes, "bad.lwo");
}

// The top-level chunk that holds byte `offset`, if any.
const Place* topChunkHolding(const std::vector<Place>& places, size_t offset) {
    // Sub-chunks are passed over because their bytes also lie inside a top-level chunk. The range
    // is half open, so an offset at a chunk's end belongs to the next one. Offsets inside the
    // form's own 12-byte header give null.
    for (const Place& p : places)
        if (!p.sub && p.offset <= offset && offset < p.end())
            return &p;
    return nullptr;
}

using Lwo2MalformedSamples = kestrel_test::SamplesTest;

TEST_F(Lwo2MalformedSamples, TruncatedFilesAreRefusedWhereTheyEnd) {
    // A fixed seed, so a failing cut comes back on the next run.
    std::mt19937 random(20240611);
    for (const std::string& name : lwo2test::sampleFiles()) {
        SCOPED_TRACE(name);
        const Bytes whole = lwo2test::readBytes(lwo2test::samplePath(name));
        const std::vector<Place> places = lwo2test::places(whole);
        // An empty file, one with only the FORM ID, one a byte short of the 12-byte form header,
        // and one with nothing but that header.
        std::vector<size_t> cuts = {0, 4, 11, 12};
        // For each chunk and sub-chunk: before it, inside its ID, just before its data, and one
        // byte short of its end.
        for (const Place& p : places) {
            cuts.push_back(p.offset);
            cuts.push_back(p.offset + 3);
            cuts.push_back(p.dataBegin());
            cuts.push_back(p.end() - 1);
        }
        for (int i = 0; i < 40; ++i)
            cuts.push_back(std::uniform_int_distribution<size_t>(0, whole.size() - 1)(random));
        for (size_t cut : cuts) {
            // A cut here would leave the file whole, and it would read without an error.
            if (cut >= whole.size())
                continue;
            SCOPED_TRACE("cut at " + std::to_string(cut));
            const Bytes part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
            const ReadResult r = read(part);
            ASSERT_FALSE(r.ok());
            // Less than a full form header is left, so there is no form size to compare with and
            // only the refusal is checked.
            if (cut < 12)
                continue;
            // The form size still claims the whole file: the message names
            // the chunk the file ends in, or the form when it ends between chunks.
            const Place* holder = topChunkHolding(places, cut);
            // A chunk can be named only once its 8-byte header is complete. A cut inside the
            // header is reported against the form, like one between chunks.
            if (holder != nullptr && cut >= holder->offset + 8)
                EXPECT_EQ(r.error.rfind(at(holder->path, holder->offset), 0), 0u) << r.error;
            else
                EXPECT_EQ(r.error.rfind("bad.lwo: FORM at byte ", 0), 0u) << r.error;
            EXPECT_NE(r.error.find("(truncated)"), std::string::npos) << r.error;

            // With the form size made to fit, a cut inside a chunk's data is
            // that chunk running past the form.
            Bytes fitted = part;
            // The size at byte 4 counts what follows the first 8 bytes, so a file cut at 100 gets
            // 92. The form then looks complete, and the fault moves to the chunk that was cut.
            lwo2test::putU4(fitted, 4, static_cast<uint32_t>(cut - 8));
            const ReadResult f = read(fitted);
            // Cuts between chunks are left out, since what remains may be a valid shorter file. So
            // are cuts that take only a pad byte, because the chunk's data is then still whole.
            if (holder != nullptr && cut >= holder->offset + 8 && cut < holder->dataBegin() + holder->size) {
                ASSERT_FALSE(f.ok());
                // A chunk at byte 60 with 96 bytes of data, cut at 100, has 100 - 60 - 8 = 32
                // bytes left, and the message gives both 96 and 32.
                EXPECT_EQ(f.error, at(holder->path, holder->offset) + "size " + std::to_string(holder->size) +
                                       " runs past the end of its parent (" +
                                       std::to_string(cut - holder->offset - 8) + " bytes remain)");
            }
        }
    }
}

TEST_F(Lwo2MalformedSamples, ChunksLargerThanTheirParentAreRefused) {
    for (const std::string& name : lwo2test::sampleFiles()) {
        SCOPED_TRACE(name);
        const Bytes whole = lwo2test::readBytes(lwo2test::samplePath(name));
        for (const Place& p : lwo2test::places(whole)) {
            SCOPED_TRACE(p.path);
            // The parent's end is the limit, not the end of the file: a sub-chunk must be refused
            // even when the bytes after its parent exist.
            const size_t room = p.parentEnd - p.dataBegin();
            const size_t size = room + 2;
            // A sub-chunk's size field has two bytes. A larger value would wrap in the cast,
            // 0x10001 becoming 1, and the chunk would fit after all.
            if (p.sub && size > 0xFFFF)
                continue;
            // A new copy each time, so exactly one size is wrong in each read.
            Bytes spoiled = whole;
            if (p.sub)
                lwo2test::putU2(spoiled, p.offset + 4, static_cast<uint16_t>(size));
            else
                lwo2test::putU4(spoiled, p.offset + 4, static_cast<uint32_t>(size));
            const ReadResult r = read(spoiled);
            ASSERT_FALSE(r.ok());
            EXPECT_EQ(r.error, at(p.path, p.offset) + "size " + std::to_string(size) +
                                   " runs past the end of its parent (" + std::to_string(room) +
                                   " bytes remain)");
        }
    }
}

TEST_F(Lwo2MalformedSamples, ChangedSizesAreCaughtByTheFieldsThatNoLongerFit) {
    struct Case {
        const char* file;
        const char* path; // the chunk whose size is changed: the first of that path
        int delta;
        std::string error; // after "bad.lwo: ", "" when the file still reads
    };
    // The offsets follow from the layout. In simple_cube, PNTS starts at 60 with 96 bytes of data,
    // so BBOX data starts at 172 and its sixth float at 192. POLS polygons start at 208 and take
    // 10 bytes each, which puts polygon 5 at 258. Taking one byte off an even size leaves the next
    // chunk in place, because the lost byte is then skipped as padding.
    const Case cases[] = {
        {"scenes/simple_cube.lwo", "FORM.PNTS", -1, "FORM.PNTS at byte 60: size 95 is not a multiple of 12"},
        {"scenes/simple_cube.lwo", "FORM.TAGS", -1,
         "FORM.TAGS at byte 26: tag 1: a string has no terminator in the 7 bytes that remain"},
        {"scenes/simple_cube.lwo", "FORM.BBOX", -1, "FORM.BBOX at byte 192: an F4 needs 4 bytes, 3 remain"},
        {"scenes/simple_cube.lwo", "FORM.POLS", -1,
         "FORM.POLS at byte 258: polygon 5 has 4 vertices, but only 7 bytes remain"},
        {"scenes/simple_cube.lwo", "FORM.SURF.COLR", -1,
         "FORM.SURF.COLR at byte 376: a VX index needs 2 bytes, 1 remain"},
        {"objects/box_2uv_1unused.lwo", "FORM.VMAD", -1,
         "FORM.VMAD at byte 626: record 1 needs at least 12 bytes, 11 remain"},
        {"objects/box_2uv_1unused.lwo", "FORM.SURF.BLOK.IMAP", -1,
         "FORM.SURF.BLOK.IMAP.NEGA at byte 862: size 2 runs past the end of its parent (1 bytes remain)"},
        {"objects/box_2uv_1unused.lwo", "FORM.SURF.BLOK.TMAP.SIZE", -1,
         "FORM.SURF.BLOK.TMAP.SIZE at byte 914: a VX index needs 2 bytes, 1 remain"},
        // An odd size whose lost byte was padding reads as before.
        {"scenes/simple_cube.lwo", "FORM.LAYR", -1, ""},
        {"objects/box_2uv_1unused.lwo", "FORM.CLIP.STIL", -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.path + " " + std::to_string(c.delta));
        Bytes spoiled = lwo2test::readBytes(lwo2test::samplePath(c.file));
        bool found = false;
        for (const Place& p : lwo2test::places(spoiled)) {
            if (p.path != c.path)
                continue;
            if (p.sub)
                lwo2test::putU2(spoiled, p.offset + 4, static_cast<uint16_t>(p.size + c.delta));
            else
                lwo2test::putU4(spoiled, p.offset + 4, static_cast<uint32_t>(p.size + c.delta));
            found = true;
            // The places were worked out before the damage, and a path can occur more than once,
            // so only the first match is changed.
            break;
        }
        // Without this, a path the sample does not have would leave the file undamaged and the
        // case would test nothing.
        ASSERT_TRUE(found);
        const ReadResult r = read(spoiled);
        if (c.error.empty()) {
            EXPECT_TRUE(r.ok()) << r.error;
            EXPECT_TRUE(r.object == readLwo2File(lwo2test::samplePath(c.file)).object);
        } else {
            ASSERT_FALSE(r.ok());
            // Searching backwards from position 0 can match only at the start, so this asks
            // whether the message begins with the expected text.
            EXPECT_EQ(r.error.rfind("bad.lwo: " + c.error, 0), 0u) << r.error;
        }
    }
}

// A small valid object, as chunks, for spoiling one field at a time.
std::vector<Bytes> smallObject() {
    // One triangle on three points with one tag, so the first indices out of range are point 3,
    // polygon 1 and tag 1. The order matters: PTAG and VMAD refer to the polygons, tags and points
    // read before them. The cases pick chunks by position, so a chunk added in the middle would
    // shift their numbers.
    return {
        chunk("TAGS", B().s0("S")),
        chunk("LAYR", B().u2(0).u2(0).vec(0, 0, 0).s0("")),
        chunk("PNTS", B().vec(0, 0, 0).vec(1, 0, 0).vec(0, 1, 0)),
        chunk("POLS", B().id("FACE").u2(3).vx(0).vx(1).vx(2)),
        chunk("PTAG", B().id("SURF").vx(0).u2(0)),
        chunk("VMAD", B().id("TXUV").u2(2).s0("uv").vx(1).vx(0).f4(0.5f).f4(0.5f)),
        chunk("SURF", B().s0("S").s0("").raw(sub("DIFF", B().f4(1.0f).vx(0)))),
    };
}

TEST(Lwo2Malformed, AbsurdCountsAndIndicesOutOfRangeAreRefused) {
    struct Case {
        const char* name;
        size_t chunk; // which chunk of smallObject() is replaced
        Bytes replacement;
        // Counted from the chunk's ID. In POLS, 8 bytes of header, 4 of type, 2 of count and two
        // 2-byte indices put the third vertex at 18.
        size_t within; // offset of the fault from the start of that chunk
        std::string path, reason;
    };
    // The vertex count is the low ten bits of its word, so 0xFC00 is all flags and no vertices,
    // and 0x03FF asks for 1023. A map record of dimension 0xFFFF needs two 2-byte indices and
    // 65535 floats, 4 + 262140 = 262144 bytes. In the last case the size is close to the 32-bit
    // limit, so a sum of offset and size kept in 32 bits would wrap and seem to fit.
    const Case cases[] = {
        {"vertex past the points", 3, chunk("POLS", B().id("FACE").u2(3).vx(0).vx(1).vx(3)), 18, "FORM.POLS",
         "polygon 0 vertex 2 is point 3, past the 3 points of the latest PNTS"},
        {"vertex count with no room", 3, chunk("POLS", B().id("FACE").u2(0x03FF).vx(0).vx(1).vx(2)), 12,
         "FORM.POLS", "polygon 0 has 1023 vertices, but only 6 bytes remain"},
        {"no vertices", 3, chunk("POLS", B().id("FACE").u2(0xFC00)), 12, "FORM.POLS",
         "polygon 0 has no vertices"},
        {"long index cut short", 3, chunk("POLS", B().id("FACE").u2(1).u2(0xFF00)), 14, "FORM.POLS",
         "polygon 0 vertex 0: a 4-byte VX index needs 4 bytes, 2 remain"},
        {"tag past the tags", 4, chunk("PTAG", B().id("SURF").vx(0).u2(1)), 14, "FORM.PTAG",
         "record 0: tag 1 is past the 1 strings of the latest TAGS"},
        {"tagged polygon past the polygons", 4, chunk("PTAG", B().id("SURF").vx(1).u2(0)), 12, "FORM.PTAG",
         "record 0: polygon 1 is past the 1 polygons of the latest POLS"},
        {"corner polygon past the polygons", 5,
         chunk("VMAD", B().id("TXUV").u2(2).s0("uv").vx(1).vx(1).f4(0).f4(0)), 20, "FORM.VMAD",
         "record 0: polygon 1 is past the 1 polygons of the latest POLS"},
        {"corner point past the points", 5,
         chunk("VMAD", B().id("TXUV").u2(2).s0("uv").vx(0x012345).vx(0).f4(0).f4(0)), 18, "FORM.VMAD",
         "record 0: point 74565 is past the 3 points of the latest PNTS"},
        {"map dimension past the bytes", 5,
         chunk("VMAD", B().id("TXUV").u2(0xFFFF).s0("uv").vx(1).vx(0).f4(0)), 18, "FORM.VMAD",
         "record 0 needs at least 262144 bytes, 8 remain"},
        {"map before any points", 2, chunk("VMAP", B().id("WGHT").u2(1).s0("w")), 0, "FORM.VMAP",
         "VMAP before any PNTS in this layer"},
        {"tags before any polygons", 3, chunk("PTAG", B().id("SURF")), 0, "FORM.PTAG",
         "PTAG before any POLS in this layer"},
        {"points not whole", 2, chunk("PNTS", B().vec(0, 0, 0).u4(0)), 0, "FORM.PNTS",
         "size 16 is not a multiple of 12"},
        {"point not a number", 2, chunk("PNTS", B().vec(0, 0, 0).vec(1, 0, 0).f4(0).u4(0x7FC00000).f4(0)), 36,
         "FORM.PNTS", "an F4 is not a finite number"},
        {"short layer", 1, chunk("LAYR", B().u2(0).u2(0).vec(0, 0, 0)), 24, "FORM.LAYR",
         "a string has no terminator in the 0 bytes that remain"},
        {"unterminated surface name", 6, chunk("SURF", B().id("SSSS")), 8, "FORM.SURF",
         "a string has no terminator in the 4 bytes that remain"},
        {"huge sub-chunk", 6, chunk("SURF", B().s0("S").s0("").id("DIFF").u2(0xFFFF).f4(1)), 12,
         "FORM.SURF.DIFF", "size 65535 runs past the end of its parent (4 bytes remain)"},
        {"empty block", 6, chunk("SURF", B().s0("S").s0("").raw(sub("BLOK", {}))), 18, "FORM.SURF.BLOK",
         "a block needs a header sub-chunk, 0 bytes remain"},
        {"huge chunk", 6, B().id("SURF").u4(0xFFFFFFF0).s0("S"), 0, "FORM.SURF",
         "size 4294967280 runs past the end of its parent (2 bytes remain)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Bytes> chunks = smallObject();
        // The unspoiled object has to read first; otherwise the refusal below could have some
        // other cause than the replaced chunk.
        ASSERT_TRUE(read(form(chunks)).ok());
        chunks[c.chunk] = c.replacement;
        const ReadResult r = read(form(chunks));
        ASSERT_FALSE(r.ok());
        // The whole message is compared. The chunk's offset is taken from the list being read, so
        // replacements of another length are allowed for.
        EXPECT_EQ(r.error, at(c.path, lwo2test::chunkOffset(chunks, c.chunk) + c.within) + c.reason);
        // A refused file gives back an empty object, not the layers read before the fault.
        EXPECT_TRUE(r.object == Object{});
    }
}

// Found by fuzzing: polygons whose type is the ID 0 are left out like those
// of any other type the model has no place for, and so are their tags and
// corner values, which must not be looked for among the kept polygons.
TEST(Lwo2Malformed, PolygonsOfTypeZeroAreSkippedWithTheirTagsAndCorners) {
    std::vector<Bytes> chunks = smallObject();
    // The triangle is unchanged except for its type. The PTAG and VMAD chunks still refer to
    // polygon 0, which the file has but the layer does not keep.
    chunks[3] = chunk("POLS", B().u4(0).u2(3).vx(0).vx(1).vx(2));
    const ReadResult r = read(form(chunks));
    ASSERT_TRUE(r.ok()) << r.error;
    // The layer itself stays, with its polygons left out.
    ASSERT_EQ(r.object.layers.size(), 1u);
    EXPECT_TRUE(r.object.layers[0].polygons.empty());
    EXPECT_TRUE(r.object.layers[0].polygonMaps.empty());
    const std::string zero = idText(0);
    // Skipping is not an error, but each chunk affected leaves one note, in file order and with
    // its own offset.
    EXPECT_EQ(r.notes,
              (std::vector<std::string>{
                  at("FORM.POLS", lwo2test::chunkOffset(chunks, 3)) + "skipped 1 polygons of type " + zero,
                  at("FORM.PTAG", lwo2test::chunkOffset(chunks, 4)) + "skipped PTAG SURF of the " + zero +
                      " polygons",
                  at("FORM.VMAD", lwo2test::chunkOffset(chunks, 5)) + "skipped VMAD TXUV \"uv\" of the " +
                      zero + " polygons",
              }));
}

TEST(Lwo2Malformed, HeadersAndLayerLinksThatCannotBeRead) {
    struct Case {
        const char* name;
        Bytes bytes;
        std::string error;
    };
    // The last number is the layer's parent, which smallObject() leaves out because it is
    // optional. Here layer 0 names layer 1 and layer 1 names layer 0, so following the parents
    // would never end.
    const Bytes layerA = chunk("LAYR", B().u2(0).u2(0).vec(0, 0, 0).s0("").u2(1));
    const Bytes layerB = chunk("LAYR", B().u2(1).u2(0).vec(0, 0, 0).s0("").u2(0));
    // A form of size 2 cannot hold its own 4-byte type. A form of size 40 ends at byte 48, and a
    // file of 12 bytes stops 36 short of that.
    const Case cases[] = {
        {"empty", {}, "bad.lwo: FORM at byte 0: a file of 0 bytes is too short for an IFF form"},
        {"not a form", B().id("RIFF").u4(4).id("WAVE"),
         "bad.lwo: FORM at byte 0: not an IFF form: the file starts with RIFF"},
        {"older form type", B().id("FORM").u4(4).id("LWOB"),
         "bad.lwo: FORM at byte 8: the form type is LWOB, not LWO2"},
        {"form size too small", B().id("FORM").u4(2).id("LWO2"),
         "bad.lwo: FORM at byte 4: form size 2 does not cover the form type"},
        {"form larger than the file", B().id("FORM").u4(40).id("LWO2"),
         "bad.lwo: FORM at byte 12: the file ends here, 36 bytes before the end of the form (truncated)"},
        {"parents in a cycle", form({layerA, layerB}),
         "bad.lwo: FORM.LAYR at byte 12: the parents of layer 0 form a cycle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ReadResult r = read(c.bytes);
        EXPECT_EQ(r.error, c.error);
    }
    const ReadResult missingFile = readLwo2File(std::string(KESTREL_TEST_TMP) + "/no-such-object.lwo");
    // A file that cannot be opened has no chunk or byte to point at, so the message holds only the
    // path and the reason.
    EXPECT_EQ(missingFile.error, std::string(KESTREL_TEST_TMP) + "/no-such-object.lwo: cannot open the file");
}

TEST_F(Lwo2MalformedSamples, RandomDamageNeverReadsPastTheEnd) {
    // Run under the address sanitizer this is the check that matters; here it
    // also asks that every refusal says where.
    std::mt19937 random(7);
    // One generator runs through all the samples, so the damage done to a later file depends on
    // the files before it.
    for (const std::string& name : lwo2test::sampleFiles()) {
        const Bytes whole = lwo2test::readBytes(lwo2test::samplePath(name));
        for (int round = 0; round < 200; ++round) {
            Bytes spoiled = whole;
            // One to four bytes are changed, so small faults and combinations of them both occur.
            const int flips = 1 + round % 4;
            for (int i = 0; i < flips; ++i) {
                // Starting at byte 8 keeps the FORM ID and size intact, so the damage falls past
                // the first header checks. The upper bound is inclusive, hence the - 1.
                const size_t where = std::uniform_int_distribution<size_t>(8, spoiled.size() - 1)(random);
                // The new byte may equal the old one, or only change a value such as a coordinate,
                // so the file may still be valid.
                spoiled[where] = static_cast<uint8_t>(random());
            }
            const ReadResult r = read(spoiled);
            // Both outcomes are accepted for that reason. Only a refusal is checked further, and
            // it must give a byte offset.
            if (!r.ok()) {
                EXPECT_NE(r.error.find(" at byte "), std::string::npos) << r.error;
            }
        }
    }
}

} // namespace
