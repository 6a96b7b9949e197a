// The real object files: what each holds, as worked out from their bytes by
// hand, against what the reader makes of them.
#include "headless/lwo2/lwo2_reader.h"

#include "lwo2_test_util.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace headless::lwo2;
using lwo2test::samplePath;

// Checks the reader against the sample object files, with the expected values written down as
// tables and literals. kSamples holds what can be counted or measured in a file, such as points,
// polygons, maps, clips and the bounding box, and sphere and earth fill in the entries that share
// a shape. The first test walks that whole table; the later ones load chosen files for details
// such as image placement, surface channels, per-polygon values and notes. The numbers belong to
// the files, so changing a sample means changing what is expected of it here.
struct MapFact {
    const char* type;
    const char* name;
    // Counts records, not numbers: a map of 24 records with two values each has 24 here.
    size_t records;
};

// Entries are filled by position, and several neighbours are size_t, so a swapped pair compiles
// and shows up only as a failed test. triangles and quads need not add up to polygons: the concave
// and nonplanar samples have one polygon and 0 of both. surfaces needs at least one name, because
// the polygons are checked against its first.
struct SampleFact {
    const char* file;
    const char* layerName;
    size_t points;
    Id polygonType;
    size_t polygons;
    size_t triangles; // polygons of 3 corners
    size_t quads;     // polygons of 4 corners
    std::vector<const char*> surfaces;
    // Both map lists are compared index by index, so they have to be in the order in which the
    // reader returns the maps.
    std::vector<MapFact> vertexMaps;
    std::vector<MapFact> polygonMaps;
    // Clips 1, 2, ...: the file name, or for an absolute name its end (it is
    // "device:node/.../file", no separator after the colon).
    std::vector<std::string> clipFiles;
    size_t envelopes;
    Vec3f min, max;
};

// Several samples hold the same sphere (24 segments of 12 bands: triangles at
// the poles, quads between), placed and dressed differently.
SampleFact sphere(const char* file, Vec3f min, Vec3f max, size_t envelopes,
                  std::vector<std::string> clipFiles = {}, std::vector<MapFact> vertexMaps = {},
                  std::vector<MapFact> polygonMaps = {}) {
    // The counts follow from the grid: 11 rings of 24 points between the bands plus 2 poles make
    // 266 points. The two pole bands give 2 * 24 = 48 triangles and the other 10 give 240 quads,
    // 288 polygons in all.
    return {file,
            "",
            266,
            ids::FACE,
            288,
            48,
            240,
            {"Default"},
            std::move(vertexMaps),
            std::move(polygonMaps),
            std::move(clipFiles),
            envelopes,
            min,
            max};
}

// The mapping-mode objects: the sphere in one place, each with its own image
// and maps.
SampleFact earth(const char* file, const char* image, std::vector<MapFact> vertexMaps = {},
                 std::vector<MapFact> polygonMaps = {}) {
    return sphere(file, {-3.4f, -2.45f, -2.85f}, {2.3f, 2.85f, 2.85f}, 0, {image}, std::move(vertexMaps),
                  std::move(polygonMaps));
}

// The test compares the length of this table with sampleFiles(), so a sample added without an
// entry fails it. A clip name that starts with '/' is matched against the end of the stored name,
// and one without it against the whole name.
const SampleFact kSamples[] = {
    {"objects/Subdivision.lwo",
     "",
     26,
     ids::PTCH,
     24,
     0,
     24,
     {"Default"},
     {},
     {{"APSL", "APS.Level", 24}},
     {},
     0,
     {-0.95f, 0.0f, -1.15f},
     {0.9f, 1.55f, 0.65f}},
    {"objects/box_2uv_1unused.lwo",
     "",
     8,
     ids::FACE,
     6,
     0,
     6,
     {"Default"},
     {{"TXUV", "testUV0", 8}, {"TXUV", "testUV1", 8}},
     {{"TXUV", "testUV0", 2}, {"TXUV", "testUV1", 2}},
     {"any_texture"},
     0,
     {-1.95f, 0.0f, -1.65f},
     {1.7f, 1.75f, 1.6f}},
    {"objects/boxuv.lwo",
     "",
     24,
     ids::FACE,
     6,
     0,
     6,
     {"boxSurface"},
     {{"TXUV", "Texture", 24}},
     {},
     {"boxuv.png"},
     0,
     {-0.5f, -0.5f, -0.5f},
     {0.5f, 0.5f, 0.5f}},
    {"objects/concave_polygon.lwo",
     "concave_polygon",
     64,
     ids::FACE,
     1,
     0,
     0,
     {"test_Smoothing"},
     {},
     {{"NORM", "concave_polygon_normal", 66}},
     {},
     0,
     {-1.146f, 1.6575f, -3.0905f},
     {-1.146f, 3.1425f, -1.6055f}},
    {"objects/nonplanar_polygon.lwo",
     "",
     18,
     ids::FACE,
     1,
     0,
     0,
     {"Default"},
     {},
     {},
     {},
     0,
     {-4.85f, -3.8f, -4.0f},
     {4.65f, 2.7f, 3.5f}},
    sphere("objects/sphere_with_gradient.lwo", {-2.15f, -2.1f, -2.6f}, {2.15f, 2.1f, 2.5f}, 2),
    sphere("objects/sphere_with_mat_gloss_10pc.lwo", {-2.15f, -2.1f, -2.6f}, {2.15f, 2.1f, 2.5f}, 0),
    {"objects/transparency.lwo",
     "",
     274,
     ids::FACE,
     294,
     48,
     246,
     {"Default"},
     {},
     {},
     {},
     1,
     {-4.2f, -4.65f, -2.95f},
     {4.5f, 4.65f, 3.35f}},
    earth("objects/MappingModes/earth_planar_x.lwo", "/MappingModes/earthSpherical.jpg"),
    earth("objects/MappingModes/earth_planar_y.lwo", "/MappingModes/earthSpherical.jpg"),
    earth("objects/MappingModes/earth_planar_z.lwo", "/MappingModes/earthSpherical.jpg"),
    earth("objects/MappingModes/earth_uv_cylindrical_y.lwo", "/MappingModes/earthCylindric.jpg",
          {{"TXUV", "TextureUVMap", 266}}, {{"TXUV", "TextureUVMap", 20}}),
    {"scenes/simple_cube.lwo",
     "",
     8,
     ids::FACE,
     6,
     0,
     6,
     {"Default"},
     {},
     {},
     {},
     0,
     {-1.45f, 0.0f, -1.2f},
     {1.25f, 1.9f, 0.9f}},
};

// Packs four characters with the first in the top byte, the order in which they stand in the file:
// "APSL" becomes 0x4150534C. The text must have four characters, since text[3] is read without a
// length check.
Id id4(const char* text) {
    return static_cast<Id>(text[0]) << 24 | static_cast<Id>(text[1]) << 16 | static_cast<Id>(text[2]) << 8 |
           static_cast<Id>(text[3]);
}

// The tolerance is absolute and suits the small coordinates here: near 5.7 neighbouring floats are
// about 4.8e-7 apart, so 1e-6 allows roughly two steps. Much larger values would need a wider one.
void expectNear(const Vec3f& actual, const Vec3f& expected) {
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-6) << "component " << i;
}

// EXPECT_TRUE rather than ASSERT_TRUE, because the ASSERT macros return without a value and cannot
// be used in a function that returns an Object. After a failed read the test therefore goes on
// with whatever object the result holds, and the error is already reported.
Object load(const std::string& file) {
    const ReadResult read = readLwo2File(samplePath(file));
    EXPECT_TRUE(read.ok()) << read.error;
    return read.object;
}

using Lwo2Samples = kestrel_test::SamplesTest;

TEST_F(Lwo2Samples, EachHoldsWhatItsBytesSay) {
    ASSERT_EQ(std::size(kSamples), lwo2test::sampleFiles().size());
    // A failed ASSERT leaves the whole test, so the files after the first such failure go
    // unchecked. The trace adds the file name to the messages.
    for (const SampleFact& fact : kSamples) {
        SCOPED_TRACE(fact.file);
        const ReadResult read = readLwo2File(samplePath(fact.file));
        ASSERT_TRUE(read.ok()) << read.error;
        const Object& o = read.object;

        ASSERT_EQ(o.layers.size(), 1u);
        // findLayer goes by layer number, not by position, so this also checks that the only layer
        // is number 0.
        const Layer* layer = findLayer(o, 0);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->name, fact.layerName);
        EXPECT_EQ(layer->parent, -1);
        EXPECT_EQ(layer->points.size(), fact.points);
        ASSERT_EQ(layer->polygons.size(), fact.polygons);
        size_t triangles = 0, quads = 0;
        for (const Polygon& p : layer->polygons) {
            EXPECT_EQ(p.type, fact.polygonType);
            triangles += p.points.size() == 3;
            quads += p.points.size() == 4;
            // Every polygon of the samples carries its surface.
            ASSERT_TRUE(p.surface.has_value());
            // A polygon's surface is an index into the tags, not into the surfaces; the tag's text
            // is what ties it to a Surface by name. at() throws if the index is beyond the tag
            // list.
            EXPECT_EQ(o.tags.at(*p.surface), fact.surfaces.front());
        }
        EXPECT_EQ(triangles, fact.triangles);
        EXPECT_EQ(quads, fact.quads);

        ASSERT_TRUE(layer->bbox.has_value());
        expectNear(layer->bbox->min, fact.min);
        expectNear(layer->bbox->max, fact.max);
        // No tolerance here: the box stored in the file has to equal the one computed from the
        // points that were read, so a misread point at the edge of the shape shows up.
        EXPECT_EQ(layer->bbox, bounds(*layer));

        ASSERT_EQ(o.surfaces.size(), fact.surfaces.size());
        for (size_t i = 0; i < fact.surfaces.size(); ++i)
            EXPECT_EQ(o.surfaces[i].name, fact.surfaces[i]);

        ASSERT_EQ(layer->vertexMaps.size(), fact.vertexMaps.size());
        for (size_t i = 0; i < fact.vertexMaps.size(); ++i) {
            const VertexMap& map = layer->vertexMaps[i];
            EXPECT_EQ(map.type, id4(fact.vertexMaps[i].type));
            EXPECT_EQ(map.name, fact.vertexMaps[i].name);
            EXPECT_EQ(map.points.size(), fact.vertexMaps[i].records);
            // The values are one flat list with dimension numbers per record, so 24 records of a
            // two-value map need 48. Finding a record's values by index * dimension relies on
            // this.
            EXPECT_EQ(map.values.size(), map.points.size() * map.dimension);
        }
        ASSERT_EQ(layer->polygonMaps.size(), fact.polygonMaps.size());
        for (size_t i = 0; i < fact.polygonMaps.size(); ++i) {
            const PolygonMap& map = layer->polygonMaps[i];
            EXPECT_EQ(map.type, id4(fact.polygonMaps[i].type));
            EXPECT_EQ(map.name, fact.polygonMaps[i].name);
            EXPECT_EQ(map.points.size(), fact.polygonMaps[i].records);
            // points and polygons are parallel lists: entry i of both together names one corner.
            EXPECT_EQ(map.polygons.size(), map.points.size());
        }

        ASSERT_EQ(o.clips.size(), fact.clipFiles.size());
        for (size_t i = 0; i < fact.clipFiles.size(); ++i) {
            // Clips are looked up by the index stored in the file, which starts at 1, while the
            // expected names count from 0.
            const Clip* clip = findClip(o, static_cast<uint32_t>(i + 1));
            ASSERT_NE(clip, nullptr);
            EXPECT_TRUE(clip->still);
            const std::string& expected = fact.clipFiles[i];
            if (expected.front() == '/') {
                EXPECT_EQ(clip->fileName.substr(0, 2), "Q:");
                EXPECT_NE(clip->fileName[2], '/');
                // Without this check the subtraction below would wrap around for a stored name
                // shorter than the expected end. "/MappingModes/earthSpherical.jpg" has 32
                // characters, so the last 32 of the stored name are compared.
                ASSERT_GE(clip->fileName.size(), expected.size());
                EXPECT_EQ(clip->fileName.substr(clip->fileName.size() - expected.size()), expected);
            } else {
                EXPECT_EQ(clip->fileName, expected);
            }
        }
        EXPECT_EQ(o.envelopes.size(), fact.envelopes);
    }
}

// repeats is expected of both the width and the height. uvMap is empty for the planar entries,
// which are placed by center, size and axis instead.
struct ImageLayerFact {
    const char* file;
    uint16_t projection;
    uint16_t axis;
    const char* uvMap;
    Vec3f center, size;
    float repeats;
    const char* referenceObject;
};

// The mapping-mode objects place their image alike; they differ in how it is
// projected and repeated.
ImageLayerFact earthImage(const char* file, uint16_t projection, uint16_t axis, const char* uvMap,
                          float repeats) {
    // Center and size match the sphere's box in earth: x runs from -3.4 to 2.3, which is 5.7 wide
    // around -0.55, y from -2.45 to 2.85, which is 5.3 around 0.2, and z is 5.7 around 0. The
    // image thus spans the object once before the repeats apply.
    return {file, projection, axis, uvMap, {-0.55f, 0.2f, 0}, {5.7f, 5.3f, 5.7f}, repeats, "(none)"};
}

TEST_F(Lwo2Samples, ImageLayersGiveProjectionPlacementAndImage) {
    // In this table projection 5 goes with a named UV map and projection 0 with an empty name. For
    // the planar files the axis runs 0, 1, 2 for x, y, z.
    const ImageLayerFact facts[] = {
        {"objects/box_2uv_1unused.lwo", 5, 2, "testUV0", {0, 0, 0}, {1, 1, 1}, 1.0f, ""},
        {"objects/boxuv.lwo", 5, 2, "Texture", {0, 0, 0}, {1, 1, 1}, 1.0f, ""},
        earthImage("objects/MappingModes/earth_planar_x.lwo", 0, 0, "", 2.0f),
        earthImage("objects/MappingModes/earth_planar_y.lwo", 0, 1, "", 2.0f),
        earthImage("objects/MappingModes/earth_planar_z.lwo", 0, 2, "", 2.0f),
        earthImage("objects/MappingModes/earth_uv_cylindrical_y.lwo", 5, 1, "TextureUVMap", 1.0f),
    };
    for (const ImageLayerFact& fact : facts) {
        SCOPED_TRACE(fact.file);
        const Object o = load(fact.file);
        ASSERT_EQ(o.surfaces.size(), 1u);
        const auto layers = textureLayers(o.surfaces[0], ids::COLR);
        // box_2uv_1unused has two UV maps but a single colour layer, which names testUV0.
        ASSERT_EQ(layers.size(), 1u);
        const Block& b = *layers.front();
        EXPECT_EQ(b.kind, ids::IMAP);
        EXPECT_EQ(b.ordinal, "\x80");
        EXPECT_EQ(b.enabled, 1);
        EXPECT_EQ(b.opacityType, 0);
        EXPECT_EQ(b.opacity.value, 1.0f);
        EXPECT_EQ(b.projection, fact.projection);
        EXPECT_EQ(b.axis, fact.axis);
        EXPECT_EQ(b.uvMap, fact.uvMap);
        // This is a clip index as in the file, not a position in clips, so it has to go through
        // findClip.
        EXPECT_EQ(b.image, 1u);
        ASSERT_NE(findClip(o, b.image), nullptr);
        EXPECT_EQ(b.wrapWidth, 1);
        EXPECT_EQ(b.wrapHeight, 1);
        EXPECT_EQ(b.widthRepeats.value, fact.repeats);
        EXPECT_EQ(b.heightRepeats.value, fact.repeats);
        expectNear(b.textureMap.center.value, fact.center);
        expectNear(b.textureMap.size.value, fact.size);
        expectNear(b.textureMap.rotation.value, {0, 0, 0});
        EXPECT_EQ(b.textureMap.referenceObject, fact.referenceObject);
        // AAST and PIXB are kept as they are.
        ASSERT_EQ(b.extra.size(), 2u);
        EXPECT_EQ(b.extra[0].id, toId("AAST"));
        EXPECT_EQ(b.extra[1].id, toId("PIXB"));
        // A channel without blocks gives an empty list rather than an error.
        EXPECT_TRUE(textureLayers(o.surfaces[0], ids::DIFF).empty());
    }
}

TEST_F(Lwo2Samples, SurfaceChannelsKeepTheirValues) {
    {
        const Object o = load("objects/sphere_with_mat_gloss_10pc.lwo");
        const Surface& s = o.surfaces.at(0);
        // The green and blue values are 128 / 255 and 192 / 255, rounded to six places.
        expectNear(baseColor(s), {1.0f, 0.501961f, 0.752941f});
        // 0.2 has no exact float form, so it is compared with a tolerance; 1.0 and 0.0 below are
        // exact and need none.
        EXPECT_NEAR(channelValue(s, ids::GLOS), 0.2f, 1e-6);
        EXPECT_EQ(channelValue(s, ids::SPEC), 1.0f);
        EXPECT_EQ(channelValue(s, ids::REFL), 0.0f);
        EXPECT_EQ(channelValue(s, ids::RIND), 1.0f);
        EXPECT_NEAR(*s.smoothingAngle, 1.5625932f, 1e-6);
        EXPECT_EQ(s.reflectionOptions, 1);
        EXPECT_EQ(s.refractionOptions, 1);
        EXPECT_EQ(s.sidedness, 1);
        ASSERT_TRUE(s.alpha.has_value());
        EXPECT_EQ(s.alpha->mode, 2);
        EXPECT_EQ(s.alpha->value, 1.0f);
        EXPECT_TRUE(s.blocks.empty());
    }
    {
        const Object o = load("objects/transparency.lwo");
        const Surface& s = o.surfaces.at(0);
        EXPECT_EQ(channelValue(s, ids::TRAN), 0.5f);
        EXPECT_NEAR(channelValue(s, ids::TRNL), 0.3f, 1e-6);
        EXPECT_NEAR(channelValue(s, ids::GLOS), 0.6f, 1e-6);
        EXPECT_EQ(channelValue(s, ids::ADTR), 0.0f);
        EXPECT_EQ(s.sidedness, 3);
        EXPECT_EQ(s.alpha->mode, 0);
        // Looks for a sub-chunk by id among those kept raw in extra. Its contents are not checked,
        // only that it was not lost.
        const auto hasExtra = [&](const char* id) {
            return std::any_of(s.extra.begin(), s.extra.end(),
                               [&](const RawChunk& r) { return r.id == id4(id); });
        };
        EXPECT_TRUE(hasExtra("NVSK"));
        EXPECT_TRUE(hasExtra("VERS"));
        EXPECT_TRUE(hasExtra("NODS"));
    }
    {
        const Object o = load("objects/concave_polygon.lwo");
        const Surface& s = o.surfaces.at(0);
        EXPECT_EQ(s.source, "test");
        // These are 36, 47 and 105 out of 255.
        expectNear(baseColor(s), {0.141176f, 0.184314f, 0.411765f});
        EXPECT_NEAR(channelValue(s, ids::GLOS), 0.4f, 1e-6);
        EXPECT_NEAR(channelValue(s, ids::RBLR), 0.06f, 1e-6);
        EXPECT_EQ(channelValue(s, ids::CLRF), 0.0f);
        // 1.5625 is 25 / 16 and so exact in a float, unlike the angle of the gloss sample above.
        EXPECT_EQ(*s.smoothingAngle, 1.5625f);
    }
    {
        // Channels the file leaves out read as their defaults.
        const Object o = load("scenes/simple_cube.lwo");
        const Surface& s = o.surfaces.at(0);
        expectNear(baseColor(s), {200.0f / 255, 200.0f / 255, 200.0f / 255});
        EXPECT_EQ(channelValue(s, ids::DIFF), 1.0f);
        EXPECT_EQ(channelValue(s, ids::LUMI), 0.0f);
        EXPECT_NEAR(channelValue(s, ids::GLOS), 0.4f, 1e-6);
        // The defaults come from baseColor and channelValue. The surface itself keeps a missing
        // field unset, so a caller can tell a file without SIDE from one that stores a value.
        EXPECT_FALSE(s.sidedness.has_value());
    }
}

TEST_F(Lwo2Samples, PerPolygonValuesOverrideAtTheSeam) {
    // The cylindrical seam: point 13 is at u = 1 in the map but u = 0 on polygon 36.
    const Object o = load("objects/MappingModes/earth_uv_cylindrical_y.lwo");
    const Layer& layer = o.layers.at(0);
    const VertexMap* map = findVertexMap(layer, ids::TXUV, "TextureUVMap");
    const PolygonMap* seam = findPolygonMap(layer, ids::TXUV, "TextureUVMap");
    ASSERT_NE(map, nullptr);
    ASSERT_NE(seam, nullptr);
    // The position of point 13's record in the map, which need not be 13, since records keep file
    // order. With two values per record, u is at at * 2 and v right after it.
    const auto at = std::find(map->points.begin(), map->points.end(), 13u) - map->points.begin();
    EXPECT_EQ(map->values[at * 2], 1.0f);
    EXPECT_NEAR(map->values[at * 2 + 1], 0.017037f, 1e-6);
    EXPECT_EQ(seam->points.front(), 13u);
    EXPECT_EQ(seam->polygons.front(), 36u);
    // Only u differs from the map's value for this point, 0 instead of 1; v is the same in both. A
    // reader that ignored the per-polygon record would stretch the image back across polygon 36.
    EXPECT_EQ(seam->values[0], 0.0f);
    EXPECT_NEAR(seam->values[1], 0.017037f, 1e-6);
}

TEST_F(Lwo2Samples, RepeatedCornersKeepOneRecordEach) {
    // The keyhole polygon visits points 30 and 31 twice; so do its normals.
    const Object o = load("objects/concave_polygon.lwo");
    const Layer& layer = o.layers.at(0);
    const Polygon& keyhole = layer.polygons.at(0);
    // The 64 points of the layer plus the two second visits make 66 corners.
    EXPECT_EQ(keyhole.points.size(), 66u);
    EXPECT_EQ(std::count(keyhole.points.begin(), keyhole.points.end(), 30u), 2);
    const PolygonMap& normals = layer.polygonMaps.at(0);
    EXPECT_EQ(normals.dimension, 3);
    // Both records name the same point and the same polygon, and both have to stay. Merging them
    // by point, as is done for vertex maps, would leave 64 normals for 66 corners.
    EXPECT_EQ(std::count(normals.points.begin(), normals.points.end(), 30u), 2);
    EXPECT_EQ(std::count(normals.polygons.begin(), normals.polygons.end(), 0u), 66);
    EXPECT_EQ(normals.options, (MapOptions{0, 6}));
}

TEST_F(Lwo2Samples, SketchColourTagsAreLeftOutWithANote) {
    const ReadResult read = readLwo2File(samplePath("scenes/simple_cube.lwo"));
    ASSERT_TRUE(read.ok());
    // A note begins with the path handed to the reader, so the expected text has to be built with
    // samplePath too.
    EXPECT_EQ(read.notes, std::vector<std::string>{samplePath("scenes/simple_cube.lwo") +
                                                   ": FORM.PTAG at byte 268: skipped PTAG COLR"});
    // The tag strings stay, so tag indices keep their meaning.
    EXPECT_EQ(read.object.tags, (std::vector<std::string>{"DkBlu", "Default"}));
    // "Default" is tag 1. Had the unused "DkBlu" been removed from the list, this index would
    // point past its end.
    EXPECT_EQ(read.object.layers[0].polygons[0].surface, 1u);
}

TEST_F(Lwo2Samples, SubdivisionCageKeepsItsLevels) {
    const Object o = load("objects/Subdivision.lwo");
    const PolygonMap& levels = o.layers.at(0).polygonMaps.at(0);
    EXPECT_EQ(levels.dimension, 1);
    // all_of is also true for an empty list; that there are 24 records is checked through
    // kSamples.
    EXPECT_TRUE(std::all_of(levels.values.begin(), levels.values.end(), [](float v) { return v == 3.0f; }));
    EXPECT_EQ(levels.points.front(), 8u);
    // 23 is the last of the 24 polygons, counted from 0.
    EXPECT_EQ(levels.polygons.back(), 23u);
}

} // namespace
