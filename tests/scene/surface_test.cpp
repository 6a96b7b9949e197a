// Surface records and the texture coordinates found through them.
#include "scene_fixture.h"

namespace {

class SurfaceTest : public SceneFixture {
protected:
    // Two triangles sharing the edge a-b.
    LWPntID a = point(0.5f, 0.5f, 0), b = point(-0.5f, 0.5f, 0), c = point(0, -0.5f, 0);
    LWPntID d = point(0, 1.5f, 0);
};

TEST_F(SurfaceTest, RecordsHoldTheChannelsOfTheObjectsSurfacesInListOrder) {
    const LWSurfaceID skin = surface("Skin");
    scene.addSurface("Elsewhere", "other.lwo");
    const LWSurfaceID cloth = surface("Cloth");
    headless::Surface& s = scene.surface(cloth);
    s.floats["BaseColor"] = {0.25, 0.5, 0.75};
    s.floats["LineColor"] = {1, 0.5, 0};
    s.floats["SmoothingAngle"] = {1.5, 0, 0};
    s.floats["Transparency"] = {0.125, 0, 0};
    s.ints["Sidedness"] = 3;
    s.ints["RenderOutlines"] = 1;
    const LWImageID mirror = scene.addImage("/maps/mirror.png");
    s.images["ReflectionImage"] = mirror;
    headless::TextureLayer& layer = colorLayer(cloth, LWTXPROJ_CYLINDRICAL);
    polygon({a, b, c}, "Cloth");

    const CLWObjectDB db = build();
    ASSERT_TRUE(db.isValid());
    ASSERT_EQ(db.surfaces().size(), 2u);
    EXPECT_EQ(db.surfaces()[0].id, skin);
    EXPECT_EQ(db.surfaces()[0].name, "Skin");
    EXPECT_EQ(db.surfaces()[0].sidedness, 1);
    EXPECT_EQ(db.surfaces()[0].glossiness, 0.4f);
    const SurfaceRecord& r = db.surfaces()[1];
    EXPECT_EQ(r.id, cloth);
    EXPECT_EQ(r.baseColor, (std::array<float, 3>{0.25f, 0.5f, 0.75f}));
    EXPECT_EQ(r.lineColor, (std::array<float, 3>{1.0f, 0.5f, 0.0f}));
    EXPECT_EQ(r.lineSize, 1.0f);
    EXPECT_EQ(r.smoothingAngle, 1.5f);
    EXPECT_EQ(r.transparency, 0.125f);
    EXPECT_EQ(r.ior, 1.0f);
    EXPECT_EQ(r.sidedness, 3);
    EXPECT_EQ(r.renderOutlines, 1);
    EXPECT_EQ(r.reflectionImage, mirror);
    EXPECT_EQ(r.refractionImage, 0u);
    EXPECT_EQ(r.colorLayer, layer.id);
    EXPECT_EQ(r.projection, LWTXPROJ_CYLINDRICAL);
    EXPECT_EQ(db.polygons()[0].surface, 1);
}

TEST_F(SurfaceTest, NamesDifferingInLetterCaseAreDistinctSurfaces) {
    surface("Skin");
    scene.surface(surface("skin")).ints["Sidedness"] = SurfaceRecord::kDoubleSided;
    polygon({a, b, c}, "Skin");
    polygon({b, a, d}, "skin");
    polygon({a, c, d}, "SKIN");

    const CLWObjectDB db = build();
    ASSERT_TRUE(db.isValid());
    EXPECT_EQ(db.findSurface("Skin"), 0);
    EXPECT_EQ(db.findSurface("skin"), 1);
    EXPECT_EQ(db.findSurface("SKIN"), -1);
    EXPECT_EQ(db.polygons()[0].surface, 0);
    EXPECT_EQ(db.polygons()[1].surface, 1);
    EXPECT_EQ(db.polygons()[2].surface, -1);
    // Only the double-sided "skin" polygon gets a back face.
    ASSERT_EQ(db.faces().size(), 4u);
    EXPECT_EQ(db.faces()[3].polygon, 1);
}

// A polygon whose surface is not found is not smoothed, has one side and
// takes the (1, 1) coordinate.
TEST_F(SurfaceTest, APolygonOfAnUnknownSurfaceIsPlain) {
    const LWSurfaceID known = surface("Skin");
    scene.surface(known).floats["SmoothingAngle"] = {3.0, 0, 0};
    scene.surface(known).ints["Sidedness"] = SurfaceRecord::kDoubleSided;
    headless::TextureLayer& planar = colorLayer(known, LWTXPROJ_PLANAR);
    planar.axis = 2;
    planar.size = {2, 2, 2};
    const LWPntID bent = point(0, 0.5f, 1);
    polygon({b, a, d}, "Missing");
    polygon({a, b, bent}, "Skin");

    const CLWObjectDB db = build();
    ASSERT_TRUE(db.isValid());
    const PolygonRecord& unknown = db.polygons()[0];
    EXPECT_EQ(unknown.surface, -1);
    EXPECT_EQ(db.corners(unknown)[0].baseNormal, unknown.baseNormal); // b, shared with the smoothed one
    EXPECT_NE(db.corners(db.polygons()[1])[1].baseNormal, db.polygons()[1].baseNormal);
    ASSERT_EQ(db.faces().size(), 3u);
    EXPECT_EQ(db.faces()[2].polygon, 1);
    // d lies on the unknown polygon only; a and b are first used by it too.
    for (int p : {0, 1, 3}) {
        EXPECT_EQ(db.uvVertices()[p].u, 1.0);
        EXPECT_EQ(db.uvVertices()[p].v, 1.0);
    }
    const UVLookup onKnown = db.lookupUV(0, 0, 1); // a on the planar-mapped polygon
    EXPECT_DOUBLE_EQ(onKnown.u, 0.75);
    EXPECT_DOUBLE_EQ(onKnown.v, 0.75);
}

TEST_F(SurfaceTest, WithoutAnImageColourLayerEveryCoordinateIsOneOne) {
    struct Case {
        const char* what;
        void (*prepare)(headless::Scene&, LWSurfaceID);
    };
    const Case cases[] = {
        {"no BaseColor texture", [](headless::Scene&, LWSurfaceID) {}},
        {"a texture without layers",
         [](headless::Scene& s, LWSurfaceID id) { s.addTexture(id, "BaseColor"); }},
        {"a procedural first layer",
         [](headless::Scene& s, LWSurfaceID id) {
             const LWTextureID t = s.addTexture(id, "BaseColor");
             s.addTextureLayer(t, LWTLT_PROCEDURAL);
             s.addTextureLayer(t, LWTLT_IMAGE);
         }},
        {"an image on another channel",
         [](headless::Scene& s, LWSurfaceID id) {
             s.addTextureLayer(s.addTexture(id, "Diffuse"), LWTLT_IMAGE);
         }},
    };
    polygon({a, b, c}, "Skin");
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        scene.surfaces.clear();
        k.prepare(scene, surface("Skin"));
        const CLWObjectDB db = build();
        ASSERT_TRUE(db.isValid());
        EXPECT_EQ(db.surfaces()[0].projection, -1);
        EXPECT_EQ(db.surfaces()[0].colorLayer, 0u);
        for (const UVVertex& v : db.uvVertices()) {
            EXPECT_EQ(v.u, 1.0);
            EXPECT_EQ(v.v, 1.0);
        }
    }
}

// Planar along z, 2 units wide, centred on the origin: u = x / 2 + 0.5,
// v = y / 2 + 0.5.
TEST_F(SurfaceTest, APlanarImageFollowsTheChosenPositionSet) {
    headless::TextureLayer& layer = colorLayer(surface("Skin"), LWTXPROJ_PLANAR);
    layer.axis = 2;
    layer.size = {2, 2, 2};
    headless::TextureLayer& other = colorLayer(surface("Other"), LWTXPROJ_PLANAR);
    other.axis = 0;
    polygon({a, b, c}, "Skin");
    polygon({b, a, d}, "Other");
    scene.setDeformed(object, a, -0.5f, -0.5f, 0);

    const CLWObjectDB normal = build(CLWObjectDB::kNormalPositions);
    const CLWObjectDB moved = build(CLWObjectDB::kTransformedPositions);
    ASSERT_TRUE(normal.isValid());
    EXPECT_DOUBLE_EQ(normal.uvVertices()[0].u, 0.75);
    EXPECT_DOUBLE_EQ(normal.uvVertices()[0].v, 0.75);
    EXPECT_DOUBLE_EQ(moved.uvVertices()[0].u, 0.25);
    EXPECT_DOUBLE_EQ(moved.uvVertices()[0].v, 0.25);
    EXPECT_DOUBLE_EQ(moved.uvVertices()[1].u, 0.25); // b is not deformed
    EXPECT_DOUBLE_EQ(moved.uvVertices()[1].v, 0.75);
    // A projected coordinate is the point's own: the second polygon's other
    // projection does not split a or b.
    EXPECT_EQ(normal.uvVertices().size(), 4u);
    EXPECT_EQ(listOf(normal.cornerUVs(normal.polygons()[1])), (std::vector<int>{1, 0, 3}));
}

// A cubic image takes the planar row of each face's dominant axis, so a
// point on faces of different axes gets one coordinate per face.
TEST_F(SurfaceTest, ACubicImageProjectsEachFaceAlongItsOwnAxis) {
    colorLayer(surface("Box"), LWTXPROJ_CUBIC).size = {2, 4, 8};
    const LWPntID o = point(1, 1, 1), x1 = point(1, 0, 1), x2 = point(1, 0, 0), y1 = point(0, 1, 1);
    const LWPntID y2 = point(0, 1, 0), x3 = point(1, 1, 0);
    polygon({o, x1, x2, x3}, "Box"); // faces +x: u = z / 8 + 0.5, v = y / 4 + 0.5
    polygon({o, x3, y2, y1}, "Box"); // faces +y: u = x / 2 + 0.5, v = z / 8 + 0.5
    struct Expected {
        LWPntID point;
        double onX[2], onY[2];
    };
    const Expected shared[] = {{o, {0.625, 0.75}, {1.0, 0.625}}, {x3, {0.5, 0.75}, {1.0, 0.5}}};

    const CLWObjectDB split = build(0, true, false);
    ASSERT_TRUE(split.isValid());
    EXPECT_EQ(split.uvVertices().size(), 12u);
    const PolygonRecord& xFace = split.polygons()[0];
    const PolygonRecord& yFace = split.polygons()[1];
    for (const Expected& e : shared) {
        const int p = split.findPoint(e.point);
        const int kx = e.point == o ? 0 : 3, ky = e.point == o ? 0 : 1;
        EXPECT_EQ(split.cornerUVs(xFace)[kx], p); // the first face gave the point's own vertex
        const UVVertex& x = split.uvVertices()[split.cornerUVs(xFace)[kx]];
        const UVVertex& y = split.uvVertices()[split.cornerUVs(yFace)[ky]];
        EXPECT_DOUBLE_EQ(x.u, e.onX[0]);
        EXPECT_DOUBLE_EQ(x.v, e.onX[1]);
        EXPECT_EQ(y.point, p);
        EXPECT_DOUBLE_EQ(y.u, e.onY[0]);
        EXPECT_DOUBLE_EQ(y.v, e.onY[1]);
    }
    const UVVertex& onlyY = split.uvVertices()[split.findPoint(y2)];
    EXPECT_DOUBLE_EQ(onlyY.u, 0.5);
    EXPECT_DOUBLE_EQ(onlyY.v, 0.5);

    // Without discontinuous coordinates a point keeps its first face's.
    const CLWObjectDB joined = build(0, false, false);
    EXPECT_EQ(joined.uvVertices().size(), 10u);
    EXPECT_EQ(joined.cornerUVs(joined.polygons()[1])[0], joined.findPoint(o));
    EXPECT_DOUBLE_EQ(joined.uvVertices()[joined.findPoint(o)].u, 0.625);
}

TEST_F(SurfaceTest, UVMapLookupsCoverMissingValuesAndMissingMaps) {
    uvMappedSurface("Mapped", "uv");
    uvMappedSurface("Foreign", "other"); // a map only another object has
    uvMappedSurface("Unnamed", "");
    const LWItemID other = scene.addObject("Other", "other.lwo");
    scene.setVMapValue(other, LWVMAP_TXUV, "other", scene.addPoint(other, 0, 0, 0), {0.5f, 0.5f});
    const LWPntID e = point(3, 0, 0), f = point(4, 0, 0), g = point(5, 0, 0);
    setUV(a, 0.25f, 0.75f);
    polygon({a, b, c}, "Mapped"); // b and c have no value in the map
    polygon({d, e, f}, "Foreign");
    polygon({g, e, f}, "Unnamed");

    const CLWObjectDB db = build();
    ASSERT_TRUE(db.isValid());
    expectUV(db.uvVertices()[0], 0, 0.25f, 0.75f);
    expectUV(db.uvVertices()[1], 1, 0.0f, 0.0f);
    expectUV(db.uvVertices()[3], 3, 1.0f, 1.0f);
    expectUV(db.uvVertices()[6], 6, 1.0f, 1.0f);

    // After the build a lookup takes and gives back a mesh of its own.
    const UVLookup later = db.lookupUV(0, 0, 0);
    EXPECT_EQ(later.u, 0.25);
    EXPECT_EQ(later.v, 0.75);
    EXPECT_TRUE(later.polygonSpecific); // a carries a texture map
    EXPECT_FALSE(db.lookupUV(1, 0, 0).polygonSpecific);
    EXPECT_EQ(host.openMeshInfos(), 0);
}

TEST_F(SurfaceTest, ALookupWithoutTextureServiceSaysSoAndGivesOneOne) {
    host.hideService(LWSVC_TEXTURES);
    polygon({a, b, c}, "Skin");
    const CLWObjectDB db = build();
    host.clearRecords();
    const UVLookup uv = db.lookupUV(0, 0, -1);
    EXPECT_EQ(uv.u, 1.0);
    EXPECT_EQ(uv.v, 1.0);
    ASSERT_EQ(host.messages().size(), 1u);
    EXPECT_EQ(host.messages()[0].kind, headless::Message::Kind::Info);
    EXPECT_EQ(host.messages()[0].line1, "Could not initialize Texture Functions!");
    EXPECT_EQ(host.messages()[0].line2, "");
}

} // namespace
