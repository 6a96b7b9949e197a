// Exported vertices and faces: discontinuous texture coordinates and the
// reversed copies of double-sided polygons.
#include "scene_fixture.h"

namespace {

using UVVerticesTest = SceneFixture;

// Lists the vertex index of every corner, polygon after polygon, so one flat vector checks both
// numbering and corner order.
std::vector<int> cornerUVs(const CLWObjectDB& db) {
    std::vector<int> all;
    for (const PolygonRecord& p : db.polygons()) {
        const std::span<const int> uvs = db.cornerUVs(p);
        all.insert(all.end(), uvs.begin(), uvs.end());
    }
    return all;
}

// Every front face's corner k uses a vertex of the polygon's corner k point.
void expectFrontFacesFollowTheirPolygons(const CLWObjectDB& db) {
    for (const FaceEntry& f : db.faces()) {
        if (f.backSide) {
            continue;
        }
        const PolygonRecord& p = db.polygons()[f.polygon];
        // The corner lists are compared first, so a difference in length ends the helper before
        // the loop indexes one by the other's corner count. A failed ASSERT leaves only this
        // helper; the calling test goes on.
        ASSERT_EQ(listOf(db.faceCorners(f)), listOf(db.cornerUVs(p)));
        for (int k = 0; k < p.cornerCount(); ++k) {
            EXPECT_EQ(db.uvVertices()[db.faceCorners(f)[k]].point, db.corners(p)[k].point);
        }
    }
}

TEST_F(UVVerticesTest, DiscontinuousCoordinatesSplitPointsAndReuseTheFirstEqualVertex) {
    uvMappedSurface("Skin", "uv");
    const LWPntID a = point(0, 0, 0), b = point(1, 0, 0), c = point(0, 1, 0), d = point(1, 1, 0);
    const LWPntID e = point(2, 0, 0); // no value of its own in the map
    setUV(a, 0.1f, 0.1f);
    setUV(b, 0.2f, 0.2f);
    setUV(c, 0.3f, 0.3f);
    setUV(d, 0.4f, 0.4f);
    polygon({a, b, c}, "Skin");
    const LWPolID second = polygon({b, d, a}, "Skin");
    const LWPolID third = polygon({a, d, e}, "Skin");
    const LWPolID fourth = polygon({e, d, a}, "Skin");
    // Vertices 0 to 4 belong to the points a to e. A polygon's own coordinate that differs from
    // its point's adds a vertex behind them: 0.9 on a becomes 5 and 0.5 on e becomes 6, seven in
    // all.
    setUV(a, second, 0.9f, 0.9f);
    setUV(a, third, 0.9f, 0.9f);  // the same as on the second: shares its vertex
    setUV(a, fourth, 0.1f, 0.1f); // the point's own coordinate: its own vertex
    setUV(e, third, 0.5f, 0.5f);

    const CLWObjectDB on = build(0, true, true);
    ASSERT_TRUE(on.isValid());
    ASSERT_EQ(on.uvVertices().size(), 7u);
    expectUV(on.uvVertices()[0], 0, 0.1f, 0.1f);
    expectUV(on.uvVertices()[3], 3, 0.4f, 0.4f);
    expectUV(on.uvVertices()[4], 4, 0.0f, 0.0f);
    expectUV(on.uvVertices()[5], 0, 0.9f, 0.9f);
    expectUV(on.uvVertices()[6], 4, 0.5f, 0.5f);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(on.uvVertices()[i].index, i);
    }
    // The second polygon {b, d, a} reads 1, 3, 5 and the third {a, d, e} reads 5, 3, 6. The fourth
    // returns to 4, 3, 0 because its own 0.1 on a equals the point's value.
    EXPECT_EQ(cornerUVs(on), (std::vector<int>{0, 1, 2, 1, 3, 5, 5, 3, 6, 4, 3, 0}));
    EXPECT_EQ(on.faces().size(), 4u);
    expectFrontFacesFollowTheirPolygons(on);

    // With the second argument off the polygons' own values are ignored: a is 0 and e is 4 at each
    // corner.
    const CLWObjectDB off = build(0, false, true);
    ASSERT_TRUE(off.isValid());
    ASSERT_EQ(off.uvVertices().size(), 5u);
    EXPECT_EQ(cornerUVs(off), (std::vector<int>{0, 1, 2, 1, 3, 0, 0, 3, 4, 4, 3, 0}));
    expectFrontFacesFollowTheirPolygons(off);
}

class DoubleSidedTest : public SceneFixture {
protected:
    void SetUp() override {
        scene.surface(uvMappedSurface("Cloth", "uv")).ints["Sidedness"] = SurfaceRecord::kDoubleSided;
        uvMappedSurface("Plain", "uv");
        setUV(p, 0.1f, 0.1f);
        setUV(q, 0.2f, 0.2f);
        setUV(r, 0.3f, 0.3f);
        setUV(s, 0.4f, 0.4f);
    }
    // Member initialisers run before SetUp(), so the points exist when it maps them, numbered p 0,
    // q 1, r 2, s 3.
    LWPntID p = point(0, 0, 0), q = point(1, 0, 0), r = point(0, 1, 0), s = point(1, -1, 0);
};

// The three front faces come first, then one back face for each Cloth polygon. Copies are numbered
// along the front corners, p' 4, q' 5, r' 6 and then s' 7, while the second polygon reuses 4 and
// 5. Reversing {p, q, r} therefore gives 6, 5, 4.
TEST_F(DoubleSidedTest, BackFacesRunBackwardsAndShareTheCopyOfASharedFrontVertex) {
    polygon({p, q, r}, "Cloth");
    polygon({q, p, s}, "Cloth");
    polygon({r, q, s}, "Plain");

    const CLWObjectDB db = build(0, true, true);
    ASSERT_TRUE(db.isValid());
    ASSERT_EQ(db.faces().size(), 5u);
    ASSERT_EQ(db.uvVertices().size(), 8u);
    const FaceEntry& back1 = db.faces()[3];
    const FaceEntry& back2 = db.faces()[4];
    EXPECT_TRUE(back1.backSide);
    EXPECT_EQ(back1.polygon, 0);
    EXPECT_EQ(listOf(db.faceCorners(back1)), (std::vector<int>{6, 5, 4})); // r', q', p'
    EXPECT_EQ(back2.polygon, 1);
    EXPECT_EQ(listOf(db.faceCorners(back2)), (std::vector<int>{7, 4, 5})); // s', p', q'
    const int sources[] = {0, 1, 2, 3};
    for (int i = 4; i < 8; ++i) {
        const UVVertex& copy = db.uvVertices()[i];
        const UVVertex& front = db.uvVertices()[sources[i - 4]];
        EXPECT_EQ(copy.index, i);
        EXPECT_EQ(copy.source, front.index);
        EXPECT_EQ(copy.point, front.point);
        EXPECT_EQ(copy.u, front.u);
        EXPECT_EQ(copy.v, front.v);
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(db.faces()[i].backSide);
    }
    expectFrontFacesFollowTheirPolygons(db);

    const CLWObjectDB single = build(0, true, false);
    EXPECT_EQ(single.faces().size(), 3u);
    EXPECT_EQ(single.uvVertices().size(), 4u);
}

// Back copies belong to front vertices, not to points: a point split by a
// discontinuous coordinate gets one back copy per front vertex.
TEST_F(DoubleSidedTest, EachFrontVertexOfAPointGetsItsOwnBackCopy) {
    polygon({p, q, r}, "Cloth");
    const LWPolID second = polygon({q, p, s}, "Cloth");
    // This splits p into vertices 0 and 4, so back copies start at 5. The second polygon's front
    // corners are 1, 4, 3: q already has copy 6, vertex 4 gets copy 8 and s gets copy 9, which
    // backwards reads 9, 8, 6.
    setUV(p, second, 0.8f, 0.8f);

    const CLWObjectDB db = build(0, true, true);
    ASSERT_TRUE(db.isValid());
    ASSERT_EQ(db.uvVertices().size(), 10u);
    EXPECT_EQ(listOf(db.faceCorners(db.faces()[2])), (std::vector<int>{7, 6, 5}));
    EXPECT_EQ(listOf(db.faceCorners(db.faces()[3])), (std::vector<int>{9, 8, 6}));
    EXPECT_EQ(db.uvVertices()[8].source, 4);
    expectUV(db.uvVertices()[8], 0, 0.8f, 0.8f);
    EXPECT_EQ(db.uvVertices()[5].source, 0);
    expectUV(db.uvVertices()[5], 0, 0.1f, 0.1f);
}

} // namespace
