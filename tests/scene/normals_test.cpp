// Polygon normals and smoothed corner normals.
#include "scene_fixture.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr float kDegree = std::numbers::pi_v<float> / 180.0f;

void expectNear(const Vec3f& actual, const Vec3f& expected) {
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(actual[k], expected[k], 1e-6f) << "component " << k;
    }
}

class NormalsTest : public SceneFixture {
protected:
    LWSurfaceID skin = surface("Skin");
    void setSmoothing(float radians) { scene.surface(skin).floats["SmoothingAngle"] = {radians, 0, 0}; }
};

TEST_F(NormalsTest, PolygonNormalsComeFromTheFirstSecondAndLastCornerOfEachPositionSet) {
    const LWPntID a = point(0, 0, 0), b = point(2, 0, 0), c = point(2, 2, 0), d = point(0, 2, 0);
    scene.setDeformed(object, d, 0, 0, 2); // the quad folds up into the x-z plane for the other set
    polygon({a, b, c, d}, "Skin");
    polygon({a, b}, "Skin");
    polygon({a, b, b}, "Skin"); // degenerate: no direction to normalise

    const CLWObjectDB db = build();
    ASSERT_TRUE(db.isValid());
    expectNear(db.polygons()[0].baseNormal, {0, 0, 1});
    expectNear(db.polygons()[0].otherNormal, {0, -1, 0});
    EXPECT_EQ(db.polygons()[1].baseNormal, (Vec3f{0, 0, 0}));
    EXPECT_EQ(db.polygons()[2].baseNormal, (Vec3f{0, 0, 0}));
}

// Three faces of a cube meet at (1, 1, 1); below 90 degrees none of them
// smooths into another.
TEST_F(NormalsTest, ACubeCornerKeepsEachFacesNormalBelowARightAngle) {
    const LWPntID corner = point(1, 1, 1);
    const LWPntID x1 = point(1, 0, 1), x2 = point(1, 0, 0), x3 = point(1, 1, 0);
    const LWPntID y1 = point(0, 1, 1), y2 = point(0, 1, 0);
    const LWPntID z1 = point(0, 0, 1);
    polygon({corner, x1, x2, x3}, "Skin"); // +x
    polygon({corner, x3, y2, y1}, "Skin"); // +y
    polygon({corner, y1, z1, x1}, "Skin"); // +z
    const Vec3f faces[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

    setSmoothing(89.0f * kDegree);
    const CLWObjectDB kept = build();
    ASSERT_TRUE(kept.isValid());
    for (int i = 0; i < 3; ++i) {
        expectNear(kept.polygons()[i].baseNormal, faces[i]);
        expectNear(kept.corners(kept.polygons()[i])[0].baseNormal, faces[i]);
    }

    setSmoothing(91.0f * kDegree);
    const CLWObjectDB smoothed = build();
    const float third = 1.0f / std::sqrt(3.0f), half = 1.0f / std::sqrt(2.0f);
    for (int i = 0; i < 3; ++i) {
        expectNear(smoothed.corners(smoothed.polygons()[i])[0].baseNormal, {third, third, third});
    }
    // (1, 1, 0) lies on the +x and +y faces only.
    expectNear(smoothed.corners(smoothed.polygons()[0])[3].baseNormal, {half, half, 0});
    expectNear(smoothed.corners(smoothed.polygons()[1])[1].baseNormal, {half, half, 0});
}

// Two triangles hinged along the y axis, 10 degrees apart.
TEST_F(NormalsTest, AGentlyBentPairSmoothsItsSharedCornersWithinTheAngle) {
    const float c = std::cos(10 * kDegree), s = std::sin(10 * kDegree);
    const LWPntID hinge0 = point(0, 0, 0), hinge1 = point(0, 1, 0);
    const LWPntID flat = point(1, 0, 0), bent = point(-c, 0, s);
    scene.setDeformed(object, bent, -1, 0, 0); // flattened in the other set
    polygon({hinge0, flat, hinge1}, "Skin");
    polygon({hinge0, hinge1, bent}, "Skin");
    const Vec3f up = {0, 0, 1}, tilted = {s, 0, c};
    const Vec3f between = {std::sin(5 * kDegree), 0, std::cos(5 * kDegree)};

    struct Case {
        float degrees;
        Vec3f shared0, shared1; // the hinge corners of the first and second triangle
    };
    const Case cases[] = {{0, up, tilted}, {-30, up, tilted}, {5, up, tilted}, {30, between, between}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.degrees);
        setSmoothing(k.degrees * kDegree);
        const CLWObjectDB db = build();
        ASSERT_TRUE(db.isValid());
        const PolygonRecord& first = db.polygons()[0];
        const PolygonRecord& second = db.polygons()[1];
        expectNear(first.baseNormal, up);
        expectNear(second.baseNormal, tilted);
        expectNear(db.corners(first)[0].baseNormal, k.shared0);
        expectNear(db.corners(first)[2].baseNormal, k.shared0);
        expectNear(db.corners(second)[0].baseNormal, k.shared1);
        expectNear(db.corners(second)[1].baseNormal, k.shared1);
        // Corners whose point has no other polygon keep the polygon's normal.
        expectNear(db.corners(first)[1].baseNormal, up);
        expectNear(db.corners(second)[2].baseNormal, tilted);
        // Flattened, both triangles face up in the other set.
        expectNear(second.otherNormal, up);
        expectNear(db.corners(second)[0].otherNormal, up);
    }
}

// The angle test at its boundary, where the comparison of cosines cannot
// decide: a neighbour counts exactly when the arc cosine of the normals' dot
// product is not above the smoothing angle, for the smoothing angles just
// below, at and above that arc cosine; and for angles past 3 radians, where
// the cosine no longer falls with the angle (a fold of 178 degrees smooths
// with an angle of 4 radians, not with one of 3.05).
TEST_F(NormalsTest, ANeighbourCountsExactlyWhenItsAngleIsNotAboveTheSmoothingAngle) {
    const float c = std::cos(37 * kDegree), s = std::sin(37 * kDegree);
    const float fc = std::cos(178 * kDegree), fs = std::sin(178 * kDegree);
    const LWPntID hinge0 = point(0, 0, 0), hinge1 = point(0, 1, 0);
    const LWPntID flat = point(1, 0, 0), bent = point(-c, 0, s);
    scene.setDeformed(object, bent, -fc, 0, fs); // folded almost flat onto the first one in the other set
    polygon({hinge0, flat, hinge1}, "Skin");
    polygon({hinge0, hinge1, bent}, "Skin");

    setSmoothing(0.0f);
    const CLWObjectDB plain = build();
    ASSERT_TRUE(plain.isValid());
    const auto dot = [](const Vec3f& a, const Vec3f& b) {
        return static_cast<double>(a[0]) * b[0] + static_cast<double>(a[1]) * b[1] +
               static_cast<double>(a[2]) * b[2];
    };
    const double bend = std::acos(dot(plain.polygons()[0].baseNormal, plain.polygons()[1].baseNormal));
    const double fold =
        std::acos(std::max(-1.0, dot(plain.polygons()[0].otherNormal, plain.polygons()[1].otherNormal)));
    ASSERT_GT(fold, 3.05);

    const float atBend = static_cast<float>(bend);
    const float angles[] = {std::nextafter(atBend, 0.0f), atBend, std::nextafter(atBend, 4.0f), 3.05f, 4.0f};
    for (float angle : angles) {
        SCOPED_TRACE(angle);
        setSmoothing(angle);
        const CLWObjectDB db = build();
        ASSERT_TRUE(db.isValid());
        const PolygonRecord& first = db.polygons()[0];
        EXPECT_EQ(db.corners(first)[0].baseNormal != first.baseNormal, bend <= angle);
        EXPECT_EQ(db.corners(first)[0].otherNormal != first.otherNormal, fold <= angle);
    }
}

} // namespace
