// Building the object database: failures, points, polygons, vertex maps and
// the weights listed from them.
#include "scene_fixture.h"

#include <optional>

namespace {

using ObjectDBTest = SceneFixture;

// Every row breaks one thing in the shared scene or host, builds, and undoes the break before any
// check runs, so the next row starts from the same working scene. The checks then expect a
// database with no partial results, whichever stage of the build failed.
TEST_F(ObjectDBTest, EachFailureShowsOneErrorAndLeavesAnEmptyInvalidDatabase) {
    struct Case {
        // Null leaves every service on offer.
        const char* hidden; // a service the host does not offer
        bool light;         // build from a light instead of the object
        bool strayVertex;   // a polygon names a point the scan does not give
        std::string error;
    };
    // The expected text is in the form errors() gives, the message's two lines joined by " / ".
    // The first row ends right after the separator because its second line is empty. Hiding the
    // texture service gives the same message as hiding the surface service.
    const Case cases[] = {
        {LWSVC_OBJECT_INFO, false, false, "Couldn't obtain object info global / "},
        {nullptr, true, false, "Couldn't obtain mesh info for / Sun"},
        {nullptr, false, true, "Couldn't match polygon vertices to points for / Body"},
        {LWSVC_SURFACES, false, false, "Couldn't obtain surfaces for / Body"},
        {LWSVC_TEXTURES, false, false, "Couldn't obtain surfaces for / Body"},
    };
    const LWItemID light = scene.addLight("Sun");
    const LWPntID a = point(0, 0, 0), b = point(1, 0, 0), c = point(0, 1, 0);
    polygon({a, b, c}, "Skin");
    // Returns a reference to the second corner of the first polygon, which holds b, so one lambda
    // serves both to break the corner and to repair it.
    const auto strayCorner = [&]() -> LWPntID& {
        headless::Geometry& g = scene.item(object).geometry;
        return g.cornersOf(g.polygons[0])[1];
    };
    // The surface and the weight give the object something to list. Without them the checks for
    // empty surfaces and maps would pass even if a failed build kept its results.
    surface("Skin");
    scene.setVMapValue(object, LWVMAP_WGHT, "thigh", a, {1.0f});
    for (const Case& k : cases) {
        SCOPED_TRACE(k.error);
        // Drops the messages of the previous row, since errors() is compared with exactly one
        // entry.
        host.clearRecords();
        if (k.hidden) {
            host.hideService(k.hidden);
        }
        if (k.strayVertex) {
            strayCorner() = 0x7FFFFFF0u;
        }
        // build() is tied to the object, so the constructor is called directly to let the light
        // take its place.
        const CLWObjectDB db(k.light ? light : object, headless::Host::global(), 0, true, true);
        if (k.hidden) {
            host.showService(k.hidden);
        }
        // Runs on every row; where the corner was not changed it writes back the value already
        // there.
        strayCorner() = b;

        EXPECT_FALSE(db.isValid());
        EXPECT_EQ(errors(), std::vector<std::string>{k.error});
        EXPECT_TRUE(db.points().empty());
        EXPECT_TRUE(db.polygons().empty());
        EXPECT_TRUE(db.vmaps().empty());
        EXPECT_TRUE(db.surfaces().empty());
        EXPECT_TRUE(db.uvVertices().empty());
        EXPECT_TRUE(db.faces().empty());
        // A mesh info obtained before the failure must still be given back.
        EXPECT_EQ(host.openMeshInfos(), 0);
    }
}

TEST_F(ObjectDBTest, WithoutAMessageServiceAFailureIsSilent) {
    host.hideService(LWSVC_MESSAGES);
    // The missing surface service makes the build fail, and the missing message service leaves no
    // way to report it.
    host.hideService(LWSVC_SURFACES);
    point(0, 0, 0);
    EXPECT_FALSE(build().isValid());
    EXPECT_TRUE(host.messages().empty());
}

TEST_F(ObjectDBTest, PointsAreSortedByUnsignedIdWhateverTheScanOrder) {
    // Ids with the top bit set would sort first if compared as signed.
    const LWPntID ids[] = {0x90000000u, 0x7FFFFFFFu, 0x80000001u};
    // The scene picks its own ids in point(), so each is overwritten once its point exists. This
    // has to come before setDeformed and polygon, which name the points by the new ids. The x
    // coordinate keeps the scan position, 0, 1 or 2.
    headless::Geometry& g = scene.item(object).geometry;
    for (int i = 0; i < 3; ++i) {
        point(static_cast<float>(i), 0, 0);
        g.points.back().id = ids[i];
    }
    scene.setDeformed(object, ids[0], 5, 6, 7);
    polygon({ids[0], ids[1], ids[2]}, "Skin");

    const CLWObjectDB db = build();
    ASSERT_TRUE(db.isValid());
    ASSERT_EQ(db.points().size(), 3u);
    EXPECT_EQ(db.points()[0].id, 0x7FFFFFFFu);
    EXPECT_EQ(db.points()[1].id, 0x80000001u);
    EXPECT_EQ(db.points()[2].id, 0x90000000u);
    // findPoint gives the index in the sorted list, not the scan position: 0x90000000 was scanned
    // first but sits at 2.
    EXPECT_EQ(db.findPoint(0x90000000u), 2);
    EXPECT_EQ(db.findPoint(0x7FFFFFFFu), 0);
    // One absent id falls in a gap between the first two points and the other lies above the last;
    // both must give -1.
    EXPECT_EQ(db.findPoint(0x80000000u), -1);
    EXPECT_EQ(db.findPoint(0xFFFFFFFFu), -1);
    EXPECT_EQ(db.points()[2].basePosition, (Vec3f{0, 0, 0}));
    EXPECT_EQ(db.points()[2].otherPosition, (Vec3f{5, 6, 7}));
    // The lowest id was scanned second, so x = 1 shows that positions moved along with their ids
    // in the sort.
    EXPECT_EQ(db.points()[0].basePosition, (Vec3f{1, 0, 0}));

    // Corners name points by index; the pass-1 vertices follow point order.
    const PolygonRecord& p = db.polygons()[0];
    // The polygon names 0x90000000, 0x7FFFFFFF, 0x80000001 in that order, which are the sorted
    // indices 2, 0, 1.
    EXPECT_EQ(db.corners(p)[0].point, 2);
    EXPECT_EQ(db.corners(p)[1].point, 0);
    EXPECT_EQ(db.corners(p)[2].point, 1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(db.uvVertices()[i].point, i);
        EXPECT_EQ(db.uvVertices()[i].index, i);
    }
}

TEST_F(ObjectDBTest, EveryPointListsItsPolygonsInOrderOncePerUse) {
    const LWPntID a = point(0, 0, 0), b = point(1, 0, 0), c = point(0, 1, 0), d = point(1, 1, 0);
    const LWPolID first = polygon({a, b, c}, "Skin");
    // b is a corner twice here, so point 1 must list polygon 1 twice, after polygon 0: {0, 1, 1}.
    const LWPolID twice = polygon({b, d, b, c}, "Skin");
    polygon({d, a}, "Skin");

    const CLWObjectDB db = build();
    ASSERT_TRUE(db.isValid());
    ASSERT_EQ(db.polygons().size(), 3u);
    EXPECT_EQ(db.polygons()[0].id, first);
    EXPECT_EQ(db.polygons()[1].id, twice);
    EXPECT_EQ(db.polygons()[1].cornerCount(), 4);
    EXPECT_EQ(listOf(db.pointPolygons(db.points()[0])), (std::vector<int>{0, 2}));
    EXPECT_EQ(listOf(db.pointPolygons(db.points()[1])), (std::vector<int>{0, 1, 1}));
    EXPECT_EQ(listOf(db.pointPolygons(db.points()[2])), (std::vector<int>{0, 1}));
    EXPECT_EQ(listOf(db.pointPolygons(db.points()[3])), (std::vector<int>{1, 2}));
}

TEST_F(ObjectDBTest, AnObjectWithoutPolygonsHasPointsAndOneUVVertexEachButNoFaces) {
    point(0, 0, 0);
    point(1, 2, 3);
    point(4, 5, 6);
    const CLWObjectDB db = build();
    ASSERT_TRUE(db.isValid());
    EXPECT_EQ(db.points().size(), 3u);
    EXPECT_TRUE(db.polygons().empty());
    EXPECT_TRUE(db.faces().empty());
    ASSERT_EQ(db.uvVertices().size(), 3u);
    // With no polygon there is no surface to take a coordinate from, so each vertex keeps (1, 1).
    for (const UVVertex& v : db.uvVertices()) {
        EXPECT_EQ(v.u, 1.0);
        EXPECT_EQ(v.v, 1.0);
    }
    EXPECT_EQ(host.openMeshInfos(), 0);
}

TEST_F(ObjectDBTest, KeepsTheMapsThisObjectCarriesWithEachPointsReferences) {
    const LWPntID a = point(0, 0, 0), b = point(1, 0, 0), c = point(0, 1, 0);
    polygon({a, b, c}, "Skin");
    // The second object puts a map of its own between "thigh" and "shin". It must be left out
    // without a gap, so "shin" gets index 1 and "uv" index 2.
    const LWItemID other = scene.addObject("Other", "other.lwo");
    const LWPntID elsewhere = scene.addPoint(other, 0, 0, 0);
    scene.setVMapValue(object, LWVMAP_WGHT, "thigh", a, {0.25f});
    scene.setVMapValue(other, LWVMAP_WGHT, "tail", elsewhere, {1.0f});
    scene.setVMapValue(object, LWVMAP_WGHT, "thigh", b, {0.5f});
    scene.setVMapValue(object, LWVMAP_WGHT, "shin", b, {0.125f});
    // c gets its value before b, yet the map's points and values are expected in point order, b
    // first.
    scene.setVMapValue(object, LWVMAP_TXUV, "uv", c, {0.75f, 0.5f});
    scene.setVMapValue(object, LWVMAP_TXUV, "uv", b, {0.25f, 1.0f});

    const CLWObjectDB db = build();
    ASSERT_TRUE(db.isValid());
    ASSERT_EQ(db.vmaps().size(), 3u);
    const VMapRecord& thigh = db.vmaps()[0];
    EXPECT_EQ(thigh.name, "thigh");
    EXPECT_EQ(thigh.type, LWVMAP_WGHT);
    EXPECT_EQ(thigh.dimension, 1);
    EXPECT_EQ(listOf(db.vmapPoints(thigh)), (std::vector<int>{0, 1}));
    EXPECT_EQ(listOf(db.vmapValues(thigh)), (std::vector<float>{0.25f, 0.5f}));
    EXPECT_EQ(db.vmaps()[1].name, "shin");
    const VMapRecord& uv = db.vmaps()[2];
    EXPECT_EQ(uv.type, LWVMAP_TXUV);
    EXPECT_EQ(listOf(db.vmapPoints(uv)), (std::vector<int>{1, 2}));
    // Point by point: b = (0.25, 1), c = (0.75, 0.5).
    EXPECT_EQ(listOf(db.vmapValues(uv)), (std::vector<float>{0.25f, 1.0f, 0.75f, 0.5f}));
    // The arguments are the position in the map's own point list and the component: position 1 is
    // c, whose first component is 0.75.
    EXPECT_EQ(db.vmapValue(uv, 1, 0), 0.75f);

    const PointRecord& pb = db.points()[1];
    ASSERT_EQ(pb.vmapCount(), 3);
    // A reference pairs a map's index with the point's position in that map. b is second in
    // "thigh" after a, but first in "shin" and "uv".
    EXPECT_EQ(db.vmapRefs(pb)[0].vmap, 0);
    EXPECT_EQ(db.vmapRefs(pb)[0].position, 1);
    EXPECT_EQ(db.vmapRefs(pb)[1].vmap, 1);
    EXPECT_EQ(db.vmapRefs(pb)[1].position, 0);
    EXPECT_EQ(db.vmapRefs(pb)[2].vmap, 2);
    EXPECT_EQ(db.vmapRefs(pb)[2].position, 0);
    // Only weight maps count: 0.5 + 0.125 = 0.625, without the texture values. c has only a
    // texture value, so its total is 0. These fractions are exact in binary, which permits the
    // exact comparison.
    EXPECT_EQ(pb.totalWeight, 0.625f);
    EXPECT_EQ(db.points()[2].totalWeight, 0.0f);

    // Unlike the services in the failure test, this one is optional: the build stays valid, shows
    // no error and just has no maps.
    host.hideService(LWSVC_SCENE_OBJECTS);
    const CLWObjectDB without = build();
    EXPECT_TRUE(without.isValid());
    EXPECT_TRUE(without.vmaps().empty());
    EXPECT_EQ(without.points()[1].vmapCount(), 0);
    EXPECT_TRUE(errors().empty());
}

TEST_F(ObjectDBTest, NextWeightWalksTheWeightMapsAboveTheThreshold) {
    const LWPntID p = point(0, 0, 0), q = point(1, 0, 0);
    // The order of these calls sets the order of p's references: "thigh" 0, "uv" 1, "shin" 2. q
    // has no texture value, so its references are "thigh" 0 and "shin" 1.
    scene.setVMapValue(object, LWVMAP_WGHT, "thigh", p, {0.4f});
    scene.setVMapValue(object, LWVMAP_TXUV, "uv", p, {0.9f, 0.9f});
    scene.setVMapValue(object, LWVMAP_WGHT, "shin", p, {0.4f});
    // Weights may cancel out: a total of 0 is not divided by.
    scene.setVMapValue(object, LWVMAP_WGHT, "thigh", q, {0.5f});
    scene.setVMapValue(object, LWVMAP_WGHT, "shin", q, {-0.5f});
    const CLWObjectDB db = build();
    ASSERT_TRUE(db.isValid());
    ASSERT_EQ(db.points()[0].totalWeight, 0.8f);

    struct Case {
        // start is an index into the point's references, and the next of a result is one past the
        // map found, ready to be passed as the following start.
        int point, start;
        float threshold;
        bool normalise;
        std::optional<PointWeight> expected;
    };
    // For p the total is 0.8, so a normalised 0.4 becomes 0.5. Starting at 1 skips "uv", finds
    // "shin" at 2 and returns next = 3, from where nothing is left. Starts of 4 and -1, and point
    // 2 where only 0 and 1 exist, also find nothing. For q the weights sum to 0, so they come back
    // undivided even when normalising is asked for; the threshold of -1 lets the negative one
    // through.
    const Case cases[] = {
        {0, 0, 0.5f, true, std::nullopt},
        {0, 0, 0.4f, false, std::nullopt}, // strictly above
        {0, 0, 0.3f, true, PointWeight{1, "thigh", 0.5f}},
        {0, 0, 0.3f, false, PointWeight{1, "thigh", 0.4f}},
        {0, 1, 0.3f, true, PointWeight{3, "shin", 0.5f}}, // the texture map is passed over
        {0, 3, 0.3f, true, std::nullopt},
        {0, 4, 0.0f, true, std::nullopt},
        {0, -1, 0.0f, true, std::nullopt},
        {1, 0, 0.0f, true, PointWeight{1, "thigh", 0.5f}},
        {1, 1, -1.0f, true, PointWeight{2, "shin", -0.5f}},
        {2, 0, 0.0f, true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "point " << c.point << " start " << c.start << " threshold " << c.threshold);
        const std::optional<PointWeight> found = db.nextWeight(c.point, c.start, c.threshold, c.normalise);
        // Has to be an ASSERT: it ends the test on a mismatch, before an empty expected value
        // could be dereferenced below.
        ASSERT_EQ(found.has_value(), c.expected.has_value());
        if (found) {
            EXPECT_EQ(found->next, c.expected->next);
            EXPECT_EQ(found->mapName, c.expected->mapName);
            EXPECT_FLOAT_EQ(found->weight, c.expected->weight);
        }
    }
}

} // namespace
