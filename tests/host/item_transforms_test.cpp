// Item matrices and heading-pitch-bank conversions, with the items read from
// the headless host.
#include "headless/host.h"
#include "host/item_transforms.h"
#include "host/services.h"
#include "support/module_session.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Checks the matrix helpers on hand-built matrices first, then the item functions on items placed
// in a headless scene. A matrix is sixteen floats in row order with the translation in elements 12
// to 14, and points multiply it from the left. The scene tests set positions, angles, pivots and
// parents through scene, ask for a matrix or angles, and compare them with values worked out by
// hand or with the scene's own frames. The world matrix is multiplied onto whatever the caller
// passes in, so a plain result needs an identity matrix as the start.
float& at(ItemMatrix& m, int row, int col) {
    return m[row * 4 + col];
}

// The values 1 to 16 are all different and exact in float, so an element that was left alone can
// be recognised by exact comparison.
ItemMatrix filled() {
    ItemMatrix m;
    for (int i = 0; i < 16; ++i) {
        m[i] = static_cast<float>(i + 1);
    }
    return m;
}

// The angles are compared as plain numbers without wrapping at a full turn: headings of 3.1 and
// 3.1 - 2π would count as different. A tolerance of 0.0 demands equal values.
void expectHpbNear(const Hpb& a, const Hpb& b, double tolerance) {
    EXPECT_NEAR(a.heading, b.heading, tolerance);
    EXPECT_NEAR(a.pitch, b.pitch, tolerance);
    EXPECT_NEAR(a.bank, b.bank, tolerance);
}

TEST(MatrixTest, RotationAndHpbAreInverses) {
    // The pitches stay within ±π/2, the range of the arc sine, so the same triple can come back. A
    // steeper pitch would return as another triple for the same rotation.
    const Hpb cases[] = {{0.3, -0.2, 0.1}, {0.0, 0.0, 0.0}, {-2.5, 1.2, 3.0}, {3.1, -1.5, -0.7}};
    for (const Hpb& hpb : cases) {
        ItemMatrix m = identityMatrix();
        rotationFromHpb(hpb, m);
        expectHpbNear(hpbFromMatrix(m), hpb, 1e-5);
    }
}

TEST(MatrixTest, PitchIsClampedWhenRoundingPushesTheSineOutOfRange) {
    ItemMatrix m = identityMatrix();
    // Element (2, 1) holds the negated sine of the pitch. The literal becomes the next float above
    // 1, whose arc sine would be NaN without the clamp, and NaN fails every equality.
    at(m, 2, 1) = 1.0000001f;
    EXPECT_EQ(hpbFromMatrix(m).pitch, std::asin(-1.0));
    at(m, 2, 1) = -1.0000001f;
    EXPECT_EQ(hpbFromMatrix(m).pitch, std::asin(1.0));
}

TEST(MatrixTest, RotationWritesOnlyTheUpperThreeByThree) {
    ItemMatrix m = filled();
    rotationFromHpb({0.3, -0.2, 0.1}, m);
    ItemMatrix pure = identityMatrix();
    rotationFromHpb({0.3, -0.2, 0.1}, pure);
    for (int i = 0; i < 16; ++i) {
        // Element 6 is row 1, column 2 and must be rotated, while 7 (last column) and 13 (last
        // row) must still hold 8 and 14.
        const bool upper = i % 4 < 3 && i < 12;
        EXPECT_EQ(m[i], upper ? pure[i] : static_cast<float>(i + 1)) << "element " << i;
    }
}

TEST(MatrixTest, ProductSumsInIndexOrderAndComposesLeftToRight) {
    ItemMatrix a = identityMatrix();
    a[0] = 1e8f;
    a[1] = 1.0f;
    a[2] = -1e8f;
    ItemMatrix ones{};
    // Element 0 of the product is 1e8 + 1 - 1e8. Summing in another order, or in double, would
    // give 1, so the expected zero pins both the order and the precision.
    ones[0] = ones[4] = ones[8] = 1.0f;
    // (1e8 + 1) rounds back to 1e8 in float32 before -1e8 is added.
    EXPECT_EQ(matrixProduct(a, ones)[0], 0.0f);

    // With points on the left, the left factor acts first. The move's 5 is untouched when it comes
    // second, but is doubled to 10 when the scale follows it.
    ItemMatrix scale = identityMatrix();
    at(scale, 0, 0) = 2.0f;
    ItemMatrix move = identityMatrix();
    at(move, 3, 0) = 5.0f;
    EXPECT_EQ(matrixProduct(scale, move)[12], 5.0f) << "scale, then move";
    EXPECT_EQ(matrixProduct(move, scale)[12], 10.0f) << "move, then scale";
}

TEST(MatrixTest, InverseUndoesAMatrixAndLeavesNearSingularOnesAlone) {
    ItemMatrix m = identityMatrix();
    rotationFromHpb({0.4, 0.3, -0.2}, m);
    // Doubling one element spoils the pure rotation, so merely transposing the upper block would
    // not pass for an inverse.
    at(m, 0, 0) *= 2.0f;
    at(m, 3, 0) = 1.0f;
    at(m, 3, 1) = -2.0f;
    at(m, 3, 2) = 3.0f;
    ItemMatrix inverse{};
    ASSERT_TRUE(matrixInverse(m, inverse));
    const ItemMatrix product = matrixProduct(m, inverse);
    const ItemMatrix identity = identityMatrix();
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(product[i], identity[i], 1e-5) << "element " << i;
    }

    // The limit lies between 1e-7 and 2e-6, and a tiny determinant of either sign is refused.
    const struct {
        float scale;
        bool inverted;
    } cases[] = {{1e-7f, false}, {-1e-7f, false}, {2e-6f, true}};
    for (const auto& c : cases) {
        ItemMatrix thin = identityMatrix();
        at(thin, 1, 1) = c.scale; // determinant = scale
        ItemMatrix out = filled();
        EXPECT_EQ(matrixInverse(thin, out), c.inverted) << c.scale;
        // A refused inversion must leave every element of the output as it was, and a successful
        // one must change it.
        EXPECT_EQ(out == filled(), !c.inverted) << c.scale;
    }
}

class ItemTransformTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running without services.
    void SetUp() override { ASSERT_EQ(module.acquired(), AFUNC_OK); }

    headless::Host host;
    kestrel_test::ModuleSession module; // after the host, whose services it acquires
    headless::Scene& scene = host.scene();
};

TEST_F(ItemTransformTest, RotationMatrixAddsThePivotAndThePivotRotation) {
    const LWItemID item = scene.addObject("Door");
    scene.setPivot(item, 1, 2, 3);
    scene.setPivotRotation(item, 0.2, 0, 0);

    ItemMatrix m = identityMatrix();
    itemRotationMatrix(item, 0.0, {0.3, 0.0, 0.0}, m);
    // Two headings in a row are one heading of their sum.
    expectHpbNear(hpbFromMatrix(m), {0.5, 0.0, 0.0}, 1e-6);
    // The fourth row is the negated pivot turned by the whole rotation.
    const double h = 0.5;
    // With h = 0.5 the pivot (1, 2, 3) gives about -2.316, -2 and -2.153. A heading turns about
    // the vertical axis, so the second value is only negated.
    EXPECT_NEAR(m[12], -1.0 * std::cos(h) - 3.0 * std::sin(h), 1e-5);
    EXPECT_NEAR(m[13], -2.0, 1e-5);
    EXPECT_NEAR(m[14], 1.0 * std::sin(h) - 3.0 * std::cos(h), 1e-5);
}

TEST_F(ItemTransformTest, WorldMatrixMatchesTheHostThroughAParentChain) {
    const LWItemID root = scene.addObject("Root");
    const LWItemID arm = scene.addObject("Arm");
    const LWItemID hand = scene.addBone(arm, "Hand");
    scene.setParent(arm, root);
    scene.setPosition(root, 4, 0, -1);
    scene.setRotation(root, 0.7, 0, 0);
    scene.setScale(root, 2, 2, 2);
    scene.setPivot(root, 0, 1, 0);
    // Two keys with t halfway between them make the result depend on the time passed in.
    scene.keyPosition(arm, 0.0, 0, 0, 0);
    scene.keyPosition(arm, 1.0, 0, 4, 2);
    scene.setRotation(arm, 0.1, -0.4, 0.2);
    scene.setPivotRotation(arm, 0, 0.3, 0);
    scene.setScale(arm, 1, 0.5, 1);
    scene.setPosition(hand, 0, 0, 1.5);
    scene.setRotation(hand, -0.3, 0.2, 0.9);
    scene.setPivot(hand, 0.2, 0, 0);

    const double t = 0.5;
    ItemMatrix m = identityMatrix();
    const Hpb hpb = itemWorldMatrix(hand, t, m);
    expectHpbNear(hpb, hpbFromMatrix(m), 0.0);

    // The host places the hand's pivot point and axes in double precision.
    const auto world = scene.worldFrame(hand, t);
    const auto& pivot = scene.item(hand).pivot;
    for (int c = 0; c < 3; ++c) {
        // The matrix already includes the shift by the negated pivot, so its fourth row is not
        // where the item stands. Sending the pivot (0.2, 0, 0) through the matrix cancels that
        // shift and gives the point the host reports.
        const double placed = pivot[0] * m[c] + pivot[1] * m[4 + c] + pivot[2] * m[8 + c] + m[12 + c];
        EXPECT_NEAR(placed, world[3][c], 1e-4) << "position " << c;
        for (int row = 0; row < 3; ++row) {
            EXPECT_NEAR(m[row * 4 + c], world[row][c], 1e-5) << "axis " << row << ", " << c;
        }
    }
}

TEST_F(ItemTransformTest, WorldMatrixIsAppendedToTheGivenMatrix) {
    const LWItemID item = scene.addObject("Item");
    scene.setPosition(item, 1, 2, 3);
    ItemMatrix m = identityMatrix();
    at(m, 3, 0) = 10.0f;
    // The x offset becomes 1 + 10 = 11. Overwriting the matrix instead of multiplying onto it
    // would give 1.
    itemWorldMatrix(item, 0.0, m);
    EXPECT_EQ(m[12], 11.0f);
    EXPECT_EQ(m[13], 2.0f);
}

TEST_F(ItemTransformTest, GoalRotationIsTheGoalsWorldRotationRelativeToTheParent) {
    const LWItemID holder = scene.addObject("Holder");
    const LWItemID goal = scene.addObject("Goal");
    const LWItemID free = scene.addObject("Free");
    const LWItemID child = scene.addObject("Child");
    scene.setParent(goal, holder);
    scene.setRotation(holder, 0.6, 0, 0);
    scene.setRotation(goal, 0.2, 0.1, 0.3);
    scene.setParent(child, holder);

    ItemMatrix goalWorld = identityMatrix();
    // The holder's heading adds to the goal's, so the world angles are about (0.8, 0.1, 0.3). The
    // item without a parent must get exactly these.
    itemWorldMatrix(goal, 0.0, goalWorld);
    expectHpbNear(goalRotation(goal, free, 0.0), hpbFromMatrix(goalWorld), 0.0);
    // Under the goal's own parent, the goal's own rotation remains.
    expectHpbNear(goalRotation(goal, child, 0.0), {0.2, 0.1, 0.3}, 1e-5);
}

} // namespace
