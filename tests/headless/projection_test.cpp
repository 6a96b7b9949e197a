// Projected texture coordinates as the texture service evaluates them.
#include "headless/host.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using headless::Host;
using headless::Vec3;

constexpr double kPi = std::numbers::pi;

// One row sets the layer fields, one sample position and the uv expected there. WorkedCoordinates
// copies a row into a single shared layer, so a new field here also needs an assignment in that
// loop, or it has no effect.
struct Case {
    // Appended to the assertions of its row, since the loop would otherwise not tell which case
    // failed.
    const char* what;
    int projection;
    int axis;
    Vec3 center;
    Vec3 size;
    // Heading, pitch and bank in radians, the order in which the rotation rows fill it.
    Vec3 rotation;
    double widthRepeats;
    double heightRepeats;
    // Passed with the sample and not stored on the layer. It matters to the cubic rows, which set
    // it against a different layer axis to show that the face decides; the other rows leave it 0.
    int cubicAxis;
    Vec3 position;
    // For "planar x" the sample is (1.1, 1.4, 2.2), so u = (2.2 - 1) / 4 + 0.5 = 0.8 from z and v
    // = (1.4 - 1) / 2 + 0.5 = 0.7 from y.
    double u, v;
};

// Worked by hand from the projection formulas; v = 1 - t, t measured down.
const Case kCases[] = {
    // Planar: the two components across the axis, centred and sized.
    {"planar x", LWTXPROJ_PLANAR, 0, {1, 1, 1}, {1, 2, 4}, {}, 1, 1, 0, {1.1, 1.4, 2.2}, 0.8, 0.7},
    {"planar y", LWTXPROJ_PLANAR, 1, {1, 1, 1}, {1, 2, 4}, {}, 1, 1, 0, {1.1, 1.4, 2.2}, 0.6, 0.8},
    {"planar z", LWTXPROJ_PLANAR, 2, {1, 1, 1}, {1, 2, 4}, {}, 1, 1, 0, {1.1, 1.4, 2.2}, 0.6, 0.7},
    {"planar ignores repeats", LWTXPROJ_PLANAR, 2, {}, {1, 1, 1}, {}, 3, 3, 0, {0.2, 0.1, 0}, 0.7, 0.6},
    // Cubic: the planar row of the face's axis, whatever the layer's axis.
    {"cubic y face", LWTXPROJ_CUBIC, 0, {1, 1, 1}, {1, 2, 4}, {}, 1, 1, 1, {1.1, 1.4, 2.2}, 0.6, 0.8},
    {"cubic z face", LWTXPROJ_CUBIC, 0, {1, 1, 1}, {1, 2, 4}, {}, 1, 1, 2, {1.1, 1.4, 2.2}, 0.6, 0.7},
    {"cubic x face", LWTXPROJ_CUBIC, 2, {1, 1, 1}, {1, 2, 4}, {}, 1, 1, 0, {1.1, 1.4, 2.2}, 0.8, 0.7},
    // Cylindrical: u = 1 - angle / 2pi around the axis, t along it.
    {"cylinder y, +x", LWTXPROJ_CYLINDRICAL, 1, {}, {1, 2, 1}, {}, 1, 1, 0, {1, 0.5, 0}, 0.75, 0.75},
    {"cylinder y, -z", LWTXPROJ_CYLINDRICAL, 1, {}, {1, 2, 1}, {}, 1, 1, 0, {0, 0, -1}, 0.5, 0.5},
    {"cylinder y, -x", LWTXPROJ_CYLINDRICAL, 1, {}, {1, 2, 1}, {}, 1, 1, 0, {-1, 0, 0}, 0.25, 0.5},
    {"cylinder y, seam at +z", LWTXPROJ_CYLINDRICAL, 1, {}, {1, 2, 1}, {}, 1, 1, 0, {0, 0, 1}, 1.0, 0.5},
    {"cylinder y, on the axis",
     LWTXPROJ_CYLINDRICAL,
     1,
     {},
     {1, 2, 1},
     {},
     1,
     1,
     0,
     {0, 0.5, -0.0},
     1.0,
     0.75},
    {"cylinder x, +z", LWTXPROJ_CYLINDRICAL, 0, {}, {2, 1, 1}, {}, 1, 1, 0, {0.5, 0, 1}, 0.25, 0.75},
    {"cylinder x, -z", LWTXPROJ_CYLINDRICAL, 0, {}, {2, 1, 1}, {}, 1, 1, 0, {0, 0, -1}, 0.75, 0.5},
    {"cylinder z, +x", LWTXPROJ_CYLINDRICAL, 2, {}, {1, 1, 2}, {}, 1, 1, 0, {1, 0, 0.5}, 0.75, 0.75},
    {"cylinder z, +y", LWTXPROJ_CYLINDRICAL, 2, {}, {1, 1, 2}, {}, 1, 1, 0, {0, 1, 0}, 0.5, 0.5},
    {"cylinder width repeats", LWTXPROJ_CYLINDRICAL, 1, {}, {1, 1, 1}, {}, 2, 1, 0, {1, 0, 0}, 0.5, 0.5},
    {"cylinder above the top wraps",
     LWTXPROJ_CYLINDRICAL,
     1,
     {},
     {1, 1, 1},
     {},
     1,
     1,
     0,
     {1, 1.2, 0},
     0.75,
     0.7},
    {"cylinder below the bottom stays",
     LWTXPROJ_CYLINDRICAL,
     1,
     {},
     {1, 1, 1},
     {},
     1,
     1,
     0,
     {1, -0.8, 0},
     0.75,
     -0.3},
    // Spherical: u as for the cylinder, t = 0.5 - latitude / pi; no size.
    {"sphere y, equator", LWTXPROJ_SPHERICAL, 1, {}, {5, 5, 5}, {}, 1, 1, 0, {1, 0, 0}, 0.75, 0.5},
    {"sphere y, 45 degrees up", LWTXPROJ_SPHERICAL, 1, {}, {5, 5, 5}, {}, 1, 1, 0, {0, 1, 1}, 1.0, 0.75},
    {"sphere y, north pole", LWTXPROJ_SPHERICAL, 1, {}, {5, 5, 5}, {}, 1, 1, 0, {0, 2, 0}, 1.0, 1.0},
    {"sphere y, south pole", LWTXPROJ_SPHERICAL, 1, {}, {5, 5, 5}, {}, 1, 1, 0, {0, -2, 0}, 1.0, 0.0},
    {"sphere y, centre", LWTXPROJ_SPHERICAL, 1, {2, 2, 2}, {5, 5, 5}, {}, 1, 1, 0, {2, 2, 2}, 1.0, 0.5},
    {"sphere x", LWTXPROJ_SPHERICAL, 0, {}, {1, 1, 1}, {}, 1, 1, 0, {1, -1, 0}, 1.0, 0.75},
    {"sphere z", LWTXPROJ_SPHERICAL, 2, {}, {1, 1, 1}, {}, 1, 1, 0, {0, -1, -1}, 1.0, 0.25},
    {"sphere repeats",
     LWTXPROJ_SPHERICAL,
     1,
     {},
     {1, 1, 1},
     {},
     2,
     2,
     0,
     {1, 1 / std::sqrt(3.0), 0},
     0.5,
     1.0 / 3.0},
    // Rotation: heading, then pitch, then bank are undone.
    {"heading", LWTXPROJ_PLANAR, 2, {}, {4, 4, 4}, {kPi / 2, 0, 0}, 1, 1, 0, {0, 0, 2}, 0.0, 0.5},
    {"pitch", LWTXPROJ_PLANAR, 1, {}, {4, 4, 4}, {0, kPi / 2, 0}, 1, 1, 0, {0, 2, 0}, 0.5, 0.0},
    {"bank", LWTXPROJ_PLANAR, 2, {}, {4, 4, 4}, {0, 0, kPi / 2}, 1, 1, 0, {2, 0, 0}, 0.5, 0.0},
    {"heading before pitch",
     LWTXPROJ_PLANAR,
     2,
     {},
     {4, 4, 4},
     {kPi / 2, kPi / 2, 0},
     1,
     1,
     0,
     {2, 0, 0},
     0.5,
     1.0},
};

// Google Test builds a new fixture for each test, so layer settings made by one test do not reach
// the next. Within a test the layer is shared, and values set on it stay until they are
// overwritten.
class ProjectionTest : public ::testing::Test {
protected:
    // Must stay the first member: members are initialised in declaration order, and both the scene
    // reference and the texture service lookup below run while the fixture is being constructed.
    Host host;
    headless::Scene& scene = host.scene();
    const LWTextureFuncs* textures =
        static_cast<const LWTextureFuncs*>(Host::global()(LWSVC_TEXTURES, LW_USE_TRANSIENT));
    LWTLayerID layer = 0;

    // The layer hangs on a texture channel of a surface, so the surface has to be added first,
    // then its texture, then the layer whose id the tests use.
    void SetUp() override {
        const LWSurfaceID surface = scene.addSurface("Skin", "body.lwo");
        layer = scene.addTextureLayer(scene.addTexture(surface, "BaseColor"), LWTLT_IMAGE);
    }

    // Answers whether the service filled uv.
    bool evaluate(int cubicAxis, const Vec3& position, double uv[2]) {
        // The face axis and the position are each handed over twice, so the paired arguments never
        // differ in these tests. Comparing with 1 turns the service's integer result into the bool
        // the tests assert on.
        return textures->evaluateUV(layer, cubicAxis, cubicAxis, position.data(), position.data(), uv) == 1;
    }
};

TEST_F(ProjectionTest, WorkedCoordinates) {
    for (const Case& c : kCases) {
        // Each row overwrites all seven layer fields, so nothing carries over from the row before;
        // a rotation left behind by an earlier row would shift the next result.
        headless::TextureLayer& l = scene.textureLayer(layer);
        l.projection = c.projection;
        l.axis = c.axis;
        l.center = c.center;
        l.size = c.size;
        l.rotation = c.rotation;
        l.widthRepeats = c.widthRepeats;
        l.heightRepeats = c.heightRepeats;
        // No row expects -9, the expected values lying between -0.3 and 1, so a call that reports
        // success without writing uv still fails the comparisons below.
        double uv[2] = {-9, -9};
        // An unfilled uv ends the whole test at this row, while a wrong coordinate below is
        // reported and the loop goes on to the next row.
        ASSERT_TRUE(evaluate(c.cubicAxis, c.position, uv)) << c.what;
        EXPECT_NEAR(uv[0], c.u, 1e-12) << c.what;
        EXPECT_NEAR(uv[1], c.v, 1e-12) << c.what;
    }
}

// A layer turned like an item sees the item's own axes: a point placed at
// local (x, y, z) by the item's rotation projects as local x and y.
TEST_F(ProjectionTest, RotationUndoesAnItemRotationOfTheSameAngles) {
    // Three different non-zero angles, one of them negative, so that a swapped order or a flipped
    // sign in either rotation would show up in the result.
    const Vec3 hpb = {0.3, -0.7, 1.1};
    const LWItemID turned = scene.addObject("Turned");
    scene.setRotation(turned, hpb[0], hpb[1], hpb[2]);
    const auto frame = scene.worldFrame(turned, 0.0);
    // Centre and size are not set here: the expected local + 0.5 relies on a new layer being
    // centred on the origin with size 1.
    headless::TextureLayer& l = scene.textureLayer(layer);
    l.projection = LWTXPROJ_PLANAR;
    l.axis = 2;
    l.rotation = hpb;
    const Vec3 local = {0.2, -0.15, 0.4};
    Vec3 world{};
    for (int k = 0; k < 3; ++k) {
        // Row i of the frame is the item's axis i in world space, so the sum of the rows weighted
        // by local gives the world point. Reading the frame by columns would apply the inverse
        // rotation.
        world[k] = local[0] * frame[0][k] + local[1] * frame[1][k] + local[2] * frame[2][k];
    }
    double uv[2] = {};
    ASSERT_TRUE(evaluate(0, world, uv));
    // With axis 2 the planar projection keeps x and y, so local (0.2, -0.15, 0.4) must come back
    // as u = 0.7 and v = 0.35, and the depth 0.4 drops out.
    EXPECT_NEAR(uv[0], local[0] + 0.5, 1e-12);
    EXPECT_NEAR(uv[1], local[1] + 0.5, 1e-12);
}

TEST_F(ProjectionTest, FrontAndUVProjectionsAndUnknownLayersAreNotEvaluated) {
    for (int projection : {LWTXPROJ_FRONT, LWTXPROJ_UV}) {
        scene.textureLayer(layer).projection = projection;
        double uv[2] = {-9, -9};
        EXPECT_FALSE(evaluate(0, {0.1, 0.2, 0.3}, uv)) << projection;
        // A refused evaluation must also leave the caller's buffer alone, so the starting -9 has
        // to survive.
        EXPECT_EQ(uv[0], -9.0);
    }
    const Vec3 p = {0, 0, 0};
    double uv[2] = {};
    // Calls the service directly because evaluate() always passes the fixture's own layer. The
    // fixture adds a single layer, and the id 1000 above it stands for one that was never handed
    // out.
    EXPECT_EQ(textures->evaluateUV(layer + 1000, 0, 0, p.data(), p.data(), uv), 0);
}

} // namespace
