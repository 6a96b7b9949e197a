// The writer: every sample and a model using every part of the subset read
// back equal; the files are sized and padded right; models a file cannot
// hold are refused with the part named.
#include "headless/lwo2/lwo2_reader.h"
#include "headless/lwo2/lwo2_writer.h"

#include "lwo2_test_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

using namespace headless::lwo2;
using lwo2test::Bytes;

// The written file as the test's own walker sees it: the form size is the
// file's, and every chunk starts even and ends inside its parent.
void expectWellFormed(const Bytes& file) {
    // The ASSERT returns from this helper only, so the calling test goes on. It still has to come
    // first: getU4 and places() index the bytes unchecked and need the 12 bytes of FORM, its size
    // and LWO2.
    ASSERT_GE(file.size(), 12u);
    // The form size counts what follows the ID and the size field themselves, which is the file
    // less 8 bytes. The walk below takes its end from this field.
    EXPECT_EQ(lwo2test::getU4(file, 4), file.size() - 8);
    for (const lwo2test::Place& p : lwo2test::places(file)) {
        SCOPED_TRACE(p.path + " at " + std::to_string(p.offset));
        EXPECT_EQ(p.offset % 2, 0u);
        // Only the data has to fit in the parent here. The pad byte is not counted in a chunk's
        // own size, but it is counted in the size of the container around it.
        EXPECT_LE(p.dataBegin() + p.size, p.parentEnd);
        if (p.size & 1) {
            // at() throws past the end, so a pad byte left off the last chunk fails the test
            // instead of reading outside the vector.
            EXPECT_EQ(file.at(p.dataBegin() + p.size), 0) << "pad byte";
        }
    }
}

using Lwo2WriterSamples = kestrel_test::SamplesTest;

// Each sample goes from disk to model to bytes and back to a model. The samples share one test
// body, so a failed ASSERT_TRUE also ends the run for the samples after it.
TEST_F(Lwo2WriterSamples, EverySampleReadsBackEqual) {
    for (const std::string& name : lwo2test::sampleFiles()) {
        SCOPED_TRACE(name);
        const ReadResult first = readLwo2File(lwo2test::samplePath(name));
        ASSERT_TRUE(first.ok()) << first.error;
        const WriteResult written = writeLwo2(first.object);
        ASSERT_TRUE(written.ok()) << written.error;
        expectWellFormed(written.bytes);
        // The second read works on the bytes in memory; the name given here stands in for a path.
        const ReadResult again = readLwo2(written.bytes, "written.lwo");
        ASSERT_TRUE(again.ok()) << again.error;
        // The model read from the sample is the reference, so this shows that nothing the reader
        // keeps is lost. Whatever the reader itself drops from a sample goes unnoticed here.
        EXPECT_TRUE(again.object == first.object);
        // Writing is stable: the same model gives the same bytes.
        EXPECT_EQ(writeLwo2(again.object).bytes, written.bytes);
        // The plug-in data of the node graph survives byte for byte.
        EXPECT_EQ(again.object.surfaces.at(0).extra, first.object.surfaces.at(0).extra);
    }
}

// A model that uses every part of the subset, with long indices, odd sizes
// and several polygon runs.
Object richObject() {
    Object o;
    // Polygons name their surface by position in this list: 0 is Skin, 1 is Metal. The refusal
    // tests count on exactly four tags, with 4 as the first index past the end.
    o.tags = {"Skin", "Metal", "arm", "group1"};

    Layer big;
    // The number differs from the position in o.layers. Parents and error messages go by number,
    // so layers[0] is reported as "layer 3" and layers[1] as "layer 1".
    big.number = 3;
    big.flags = 1;
    big.pivot = {1, 2, 3};
    big.name = "Big";
    // Past 0xFF00 points, indices need the 4-byte form.
    for (uint32_t i = 0; i < 0xFF10; ++i)
        big.points.push_back({static_cast<float>(i % 97), static_cast<float>(i / 97), -0.5f});
    Polygon face;
    // The corners straddle the limit of the short index form: 0 takes two bytes, 0xFF00 is the
    // smallest index that takes four, and 0xFF0F is the last of the 0xFF10 points.
    face.points = {0, 0xFF0F, 0xFF00};
    face.surface = 0;
    face.part = 2;
    Polygon patch;
    patch.type = ids::PTCH;
    patch.points = {1, 2, 3, 4};
    patch.surface = 1;
    patch.smoothingGroup = 3;
    Polygon flagged = face;
    // LWO2 keeps the vertex count in the low ten bits of a 16-bit word and the flags in the upper
    // six. 0x21 sets the lowest and the highest of those six, so a shift or mask that is off by
    // one shows up.
    flagged.flags = 0x21;
    flagged.part.reset();
    // The order makes three runs: polygon 0 is a FACE, 1 and 2 are PTCH, 3 is a FACE again.
    // Polygon maps refer to these positions, so the two FACE runs cannot be merged without
    // renumbering.
    big.polygons = {face, patch, patch, flagged};
    VertexMap uv;
    uv.type = ids::TXUV;
    uv.name = "uv";
    uv.dimension = 2;
    uv.options = MapOptions{0, 6};
    uv.points = {0xFF0F, 1};
    // Values lie record after record, dimension values each: point 0xFF0F gets (0.25, 0.75) and
    // point 1 gets (1, 0). The count must be records times dimension, here 2 * 2 = 4.
    uv.values = {0.25f, 0.75f, 1.0f, 0.0f};
    VertexMap pick;
    pick.type = ids::PICK;
    pick.name = "selection";
    // A selection has records but no values, which covers maps whose records are a bare point
    // index.
    pick.points = {4, 2};
    VertexMap color;
    // An ID is four characters, so the trailing space belongs to it. It also explains the double
    // space in the expected error for this map.
    color.type = toId("RGB ");
    color.name = "paint";
    color.dimension = 3;
    color.points = {3};
    color.values = {0.1f, 0.2f, 0.3f};
    big.vertexMaps = {uv, pick, color};
    // Records on polygons of the second run, and a map only on the last one.
    PolygonMap seam;
    seam.type = ids::TXUV;
    seam.name = "uv";
    seam.dimension = 2;
    // Points and polygons pair up by position: point 0xFF0F on polygon 0, point 2 on polygon 1,
    // point 1 on polygon 2. Each point must be a vertex of its polygon, and the records span the
    // first FACE run and the PTCH run.
    seam.points = {0xFF0F, 2, 1};
    seam.polygons = {0, 1, 2};
    seam.values = {0.0f, 0.5f, 0.1f, 0.2f, 0.3f, 0.4f};
    PolygonMap weight;
    weight.type = ids::WGHT;
    weight.name = "late";
    weight.dimension = 1;
    weight.options = MapOptions{1, 6};
    weight.points = {0xFF00};
    // Polygon numbers count through the whole layer, not within a run. Polygon 3 is the flagged
    // FACE, which has 0xFF00 among its copied corners.
    weight.polygons = {3};
    weight.values = {0.5f};
    big.polygonMaps = {seam, weight};

    Layer child;
    child.number = 1;
    // This is the number of the first layer, not its position. Giving that layer parent 1 in turn
    // closes the loop 3, 1, 3 that the cycle case expects to be refused.
    child.parent = 3;
    child.points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    // The box is wider than the points, which span 0 to 1, so a writer that recomputed it would be
    // caught.
    child.bbox = Box{{-1, -1, -1}, {1, 1, 1}}; // kept as given
    Polygon triangle;
    triangle.points = {0, 1, 2};
    triangle.surface = 1;
    child.polygons = {triangle};
    Layer empty;
    empty.number = 7;
    empty.parent = 12; // names no layer: a root
    o.layers = {big, child, empty};

    o.envelopes = {Envelope{1, {'T', 'Y', 'P', 'E', 0, 2, 4, 0}}};

    Clip still;
    still.index = 1;
    still.still = true;
    still.fileName = "Images/skin.tga";
    still.subChunks = {RawChunk{toId("FLAG"), {8, 0, 0, 0x80}}};
    Clip sequence;
    // 0x012345 is 74565, past the short index form but within the 24 bits of the long one, where
    // it becomes FF 01 23 45. The clip error quotes it in decimal.
    sequence.index = 0x012345;
    sequence.subChunks = {
        RawChunk{toId("ISEQ"), {3, 0, 0, 0, 0, 0, 0, 1, 0, 9, 'f', 0, '.', 't', 'g', 'a', 0}}};
    o.clips = {still, sequence};

    Surface skin;
    skin.name = "Skin";
    skin.color = Vector{{0.8f, 0.6f, 0.4f}, 1};
    // Each value comes from the channel's ID, between 0 and 0.99, so repeated calls build equal
    // models that tests can compare.
    for (Id channel :
         {ids::LUMI, ids::DIFF, ids::SPEC, ids::REFL, ids::TRAN, ids::TRNL, ids::GLOS, ids::SHRP, ids::BUMP,
          ids::RIND, ids::RSAN, ids::RBLR, ids::TBLR, ids::CLRH, ids::CLRF, ids::ADTR, ids::GVAL})
        skin.values[channel] = Scalar{static_cast<float>(channel % 100) / 100.0f, 0};
    // This must follow the loop, which assigns whole scalars and would clear it. The index needs
    // the long form, and no envelope in the model has it, yet the model is expected to be written.
    skin.values[ids::DIFF].envelope = 0xFF00;
    skin.smoothingAngle = 1.5625f;
    skin.sidedness = 3;
    skin.reflectionOptions = 3;
    skin.refractionOptions = 2;
    skin.reflectionImage = 1;
    // The two image fields name clips by index, not by position: 1 is the still and 0x012345 the
    // sequence.
    skin.refractionImage = 0x012345;
    skin.glow = Glow{1, {0.5f, 0}, {2.0f, 0}};
    skin.outline = Outline{1, Scalar{1.5f, 0}, Vector{{1, 0, 0}, 0}};
    skin.alpha = Alpha{1, 0.25f};
    skin.vertexColoring = VertexColoring{{1.0f, 0}, toId("RGB "), "paint"};

    Block image;
    image.ordinal = "\x80";
    image.channel = ids::COLR;
    image.opacityType = 5;
    image.opacity = {0.5f, 0};
    image.negative = 1;
    image.textureMap.center = {{-0.55f, 0.2f, 0}, 0};
    image.textureMap.size = {{5.7f, 5.3f, 5.7f}, 0};
    image.textureMap.rotation = {{0.1f, 0.2f, 0.3f}, 0};
    image.textureMap.referenceObject = "(none)";
    image.textureMap.falloffType = 2;
    image.textureMap.coordinateSystem = 1;
    image.projection = 2;
    image.axis = 1;
    image.image = 1;
    image.wrapWidth = 3;
    image.wrapHeight = 0;
    image.widthRepeats = {2.0f, 0};
    image.heightRepeats = {3.0f, 0};
    // One byte of data makes an odd sub-chunk inside the block header, so padding is exercised at
    // that depth too. headerExtra and extra must come back in their own lists.
    image.headerExtra = {RawChunk{toId("XTRA"), {1}}};
    image.extra = {RawChunk{toId("AAST"), {0, 1, 0x3F, 0x80, 0, 0}}, RawChunk{toId("PIXB"), {0, 1}}};
    // The copy takes over all fields set so far, so it has to stay below the last change to image.
    // Only the fields assigned next differ.
    Block uvImage = image;
    uvImage.ordinal = "\x80\x40";
    uvImage.projection = 5;
    uvImage.uvMap = "uv";
    uvImage.channel = ids::DIFF;
    Block procedural;
    procedural.kind = ids::PROC;
    procedural.ordinal = "\x90";
    procedural.channel = ids::COLR;
    procedural.axis = 2;
    procedural.server = "Turbulence";
    procedural.serverData = {0, 0, 0, 3, 0, 0, 0, 0, 0x3F, 0};
    procedural.extra = {RawChunk{toId("VALU"), {0x3F, 0x80, 0, 0}}};
    Block gradient;
    gradient.kind = ids::GRAD;
    gradient.ordinal = "\xA0";
    gradient.channel = ids::REFL;
    gradient.extra = {RawChunk{toId("PNAM"), {'S', 'l', 'o', 'p', 'e', 0}}};
    Block shader;
    shader.kind = ids::SHDR;
    shader.ordinal = "\x80";
    shader.enabled = 0;
    shader.server = "Demo_Rim";
    // The name takes 8 characters and a NUL, padded to 10 bytes; with these 11 the FUNC holds 21.
    shader.serverData = {0, 0, 0, 1, 0x3F, 0, 0, 0, 0x3F, 0, 0}; // odd: the FUNC gets a pad byte
    // The shader repeats the ordinal of the first block and stands after a higher one. The tests
    // expect this order back, so sorting the list by ordinal would fail them.
    skin.blocks = {image, uvImage, procedural, gradient, shader};
    skin.extra = {RawChunk{toId("VERS"), {0, 0, 3, 0xC0}}, RawChunk{toId("NVSK"), {0}}};

    Surface metal;
    metal.name = "Metal";
    metal.source = "Skin";
    o.surfaces = {skin, metal};
    return o;
}

TEST(Lwo2Writer, ModelUsingTheWholeSubsetReadsBackEqual) {
    const Object o = richObject();
    const WriteResult written = writeLwo2(o);
    ASSERT_TRUE(written.ok()) << written.error;
    expectWellFormed(written.bytes);
    const ReadResult back = readLwo2(written.bytes, "rich.lwo");
    ASSERT_TRUE(back.ok()) << back.error;
    // A layer with points but no BBOX of its own gets its bounds written; a
    // given BBOX is kept, and a layer without points has none.
    Object withBounds = o;
    // Only the first layer needs this. Its x runs from 0 to 96, y from 0 to 673 (65295 / 97
    // rounded down), and z is -0.5 throughout.
    withBounds.layers[0].bbox = bounds(o.layers[0]);
    EXPECT_TRUE(back.object == withBounds);
    EXPECT_EQ(back.object.layers[1].bbox, o.layers[1].bbox);
    EXPECT_FALSE(back.object.layers[2].bbox.has_value());

    // One POLS per run of a type, each followed by its own tags and maps.
    std::vector<std::string> order;
    // Top-level paths are "FORM." plus four characters, 9 in all; a sub-chunk's path has at least
    // 14 and is skipped.
    for (const lwo2test::Place& p : lwo2test::places(written.bytes))
        if (p.path.rfind("FORM.", 0) == 0 && p.path.size() == 9)
            order.push_back(p.path.substr(5));
    // A VMPA precedes its map each time a map with options is written. The first run carries a
    // VMAD for both polygon maps, although "late" has records on polygon 3 only; later runs carry
    // just the maps with records there. The layer without points still gets a PNTS.
    const std::vector<std::string> expected = {
        "TAGS", "LAYR", "PNTS", "BBOX", "VMPA", "VMAP", "VMAP", "VMAP", // layer 3
        "POLS", "PTAG", "PTAG", "VMAD", "VMPA", "VMAD",                 // its FACE run
        "POLS", "PTAG", "PTAG", "VMAD",                                 // its PTCH run
        "POLS", "PTAG", "VMPA", "VMAD",                                 // the last FACE
        "LAYR", "PNTS", "BBOX", "POLS", "PTAG", "LAYR", "PNTS", "ENVL", "CLIP", "CLIP", "SURF", "SURF"};
    EXPECT_EQ(order, expected);
    // This is index 0xFF0F in its long form: the marker byte FF, then the index in 24 bits.
    const Bytes wide = {0xFF, 0x00, 0xFF, 0x0F};
    EXPECT_NE(std::search(written.bytes.begin(), written.bytes.end(), wide.begin(), wide.end()),
              written.bytes.end());
}

TEST(Lwo2Writer, WritesAFileThatReadsBack) {
    const std::string path = std::string(KESTREL_TEST_TMP) + "/lwo2_writer_rich.lwo";
    ASSERT_EQ(writeLwo2File(richObject(), path), "");
    const ReadResult back = readLwo2File(path);
    ASSERT_TRUE(back.ok()) << back.error;
    // The whole models would not compare equal, because layer 3 comes back with the bounds the
    // writer added. Surfaces and the layer that has its own box can be compared directly.
    EXPECT_EQ(back.object.surfaces, richObject().surfaces);
    EXPECT_EQ(back.object.layers.at(1), richObject().layers.at(1));
    // The folder must not exist: the call is expected to fail with the system's reason in the
    // text, not to create the path.
    EXPECT_EQ(writeLwo2File(richObject(), std::string(KESTREL_TEST_TMP) + "/no/such/folder/x.lwo"),
              "cannot open " + std::string(KESTREL_TEST_TMP) +
                  "/no/such/folder/x.lwo for writing: No such file or directory");
}

TEST(Lwo2Writer, RefusesWhatAFileCannotHold) {
    struct Case {
        const char* name;
        std::function<void(Object&)> spoil;
        std::string error;
    };
    // The positions used below are those richObject() sets up, such as blocks[4] for the shader
    // and clips[1] for the sequence, so reordering that model breaks these cases. Several values
    // sit just past a limit: 1024 vertices against 1023, index 0x1000000 against 24 bits, point 3
    // of 3.
    const Case cases[] = {
        {"vertex past the points", [](Object& o) { o.layers[1].polygons[0].points[2] = 3; },
         "layer 1: polygon 0: vertex point 3 is past the 3 points"},
        {"no vertices", [](Object& o) { o.layers[1].polygons[0].points.clear(); },
         "layer 1: polygon 0: 0 vertices; a polygon has 1 to 1023"},
        {"too many vertices", [](Object& o) { o.layers[1].polygons[0].points.assign(1024, 0); },
         "layer 1: polygon 0: 1024 vertices; a polygon has 1 to 1023"},
        {"tag past the tags", [](Object& o) { o.layers[1].polygons[0].surface = 4; },
         "layer 1: polygon 0: tag 4 is past the 4 tags"},
        {"other polygon type", [](Object& o) { o.layers[1].polygons[0].type = toId("BONE"); },
         "layer 1: polygon 0: type BONE is neither FACE nor PTCH"},
        {"corner off its polygon", [](Object& o) { o.layers[0].polygonMaps[0].points[1] = 9; },
         "layer 3: polygon map TXUV \"uv\": point 9 is not a vertex of polygon 1"},
        {"polygon past the polygons", [](Object& o) { o.layers[0].polygonMaps[1].polygons[0] = 4; },
         "layer 3: polygon map WGHT \"late\": polygon 4 is past the 4 polygons"},
        {"point twice in a map",
         [](Object& o) {
             o.layers[0].vertexMaps[1].points = {4, 4};
         },
         "layer 3: vertex map PICK \"selection\": point 4 has two records"},
        {"values not matching records", [](Object& o) { o.layers[0].vertexMaps[0].values.pop_back(); },
         "layer 3: vertex map TXUV \"uv\": 3 values for 2 records of dimension 2"},
        {"dimension too small", [](Object& o) { o.layers[0].vertexMaps[2].dimension = 1; },
         "layer 3: vertex map RGB  \"paint\": dimension 1 is below the 3 the type needs"},
        {"two maps of one name",
         [](Object& o) {
             o.layers[0].vertexMaps[2] = o.layers[0].vertexMaps[1];
             // The copy gets a different point, so the two maps share no record and only the
             // repeated type and name can be refused.
             o.layers[0].vertexMaps[2].points = {0};
         },
         "layer 3: vertex map PICK \"selection\": a second map of that type and name"},
        {"not finite", [](Object& o) { o.layers[1].points[1][0] = std::numeric_limits<float>::infinity(); },
         "layer 1: a value is not a finite number"},
        {"NUL in a name", [](Object& o) { o.tags[2] = std::string("a\0b", 3); },
         "tags: a string holds a NUL byte"},
        {"sub-chunk too large",
         [](Object& o) {
             // A sub-chunk's size field has 16 bits and ends at 65535; 70000 cut down to it would
             // read as 4464.
             o.surfaces[1].extra = {RawChunk{toId("HUGE"), Bytes(70000)}};
         },
         "surface \"Metal\": HUGE of 70000 bytes is larger than its size field can hold"},
        {"index too large", [](Object& o) { o.surfaces[0].refractionImage = 0x1000000; },
         "surface \"Skin\": index 16777216 is larger than an LWO2 index can hold"},
        {"sidedness", [](Object& o) { o.surfaces[0].sidedness = 2; },
         "surface \"Skin\": sidedness 2 is neither 1 nor 3"},
        {"projection", [](Object& o) { o.surfaces[0].blocks[0].projection = 6; },
         "surface \"Skin\": block 0: projection 6 is out of range (0-5)"},
        {"image field on a shader", [](Object& o) { o.surfaces[0].blocks[4].uvMap = "uv"; },
         "surface \"Skin\": block 4: only image layers have a projection, image, wrap or UV map"},
        {"parent cycle", [](Object& o) { o.layers[0].parent = 1; }, "the parents of layer 3 form a cycle"},
        {"non-still with STIL", [](Object& o) { o.clips[1].subChunks[0].id = ids::STIL; },
         "clip 74565: a clip that is not a still starts with STIL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case spoils a fresh model, so the expected message can only come from its own
        // change.
        Object o = richObject();
        c.spoil(o);
        const WriteResult written = writeLwo2(o);
        EXPECT_FALSE(written.ok());
        EXPECT_EQ(written.error, c.error);
        // A refusal must leave no partial output that a caller could save by mistake.
        EXPECT_TRUE(written.bytes.empty());
    }
}

} // namespace
