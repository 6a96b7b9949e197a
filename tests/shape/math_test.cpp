// Math types.
#include "shape/math.h"

#include "test_bytes.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace KSH;
using ShapeTest::bitsOf;
using ShapeTest::floatOf;

namespace {

// Pins down the results of the quaternion, matrix, box and conversion functions, mostly to the
// last bit. Exact comparisons repeat the expected grouping of operations, because float sums and
// products round differently when regrouped; tolerances are kept for results that pass through
// several rounded steps. Some expected values are built from other functions tested here, such as
// fromEuler from fromAxisAngle and multiply, so a change in a basic function can fail several
// tests at once.
constexpr float kHalfPi = 1.57079637f;

// The tolerance is absolute, so it does not grow with the coordinates; longer chains of operations
// need a wider eps.
void expectNear(const Point& a, const Point& b, float eps = 1e-6f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

} // namespace

TEST(ShapeMath, DefaultsAndConstants) {
    EXPECT_EQ(Quaternion{}, (Quaternion{0, 0, 0, 1}));
    EXPECT_EQ(kIdentityQuaternion, (Quaternion{0, 0, 0, 1}));
    const Box empty = emptyBox();
    // The two patterns differ only in the sign bit: min is about 1e31 and max about -1e31. The box
    // is inside out, so an ordinary point replaces both corners.
    EXPECT_EQ(bitsOf(empty.min.x), 0x72FC6F7Cu);
    EXPECT_EQ(bitsOf(empty.min.y), 0x72FC6F7Cu);
    EXPECT_EQ(bitsOf(empty.min.z), 0x72FC6F7Cu);
    EXPECT_EQ(bitsOf(empty.max.x), 0xF2FC6F7Cu);
    EXPECT_EQ(bitsOf(empty.max.y), 0xF2FC6F7Cu);
    EXPECT_EQ(bitsOf(empty.max.z), 0xF2FC6F7Cu);
}

TEST(ShapeMath, ToQuat16TruncatesWithoutRoundingOrClamping) {
    EXPECT_EQ(toQuat16(kIdentityQuaternion), (Quat16{0, 0, 0, 32767}));
    EXPECT_EQ(toQuat16({0.5f, -0.5f, 1.0f, -1.0f}), (Quat16{16383, -16383, 32767, -32767}));
    // 0.99999 * 32767 is about 32766.67, which rounding would turn into 32767.
    EXPECT_EQ(toQuat16({0.99999f, -0.99999f, 0.0f, 0.0f}).x, 32766);
    EXPECT_EQ(toQuat16({0.99999f, -0.99999f, 0.0f, 0.0f}).y, -32766);
    // Outside [-1, 1] the low 16 bits wrap: 1.5 * 32767 = 49150.5 -> 49150 -> -16386.
    EXPECT_EQ(toQuat16({1.5f, 0, 0, 0}).x, -16386);
    // 2 * 32767 = 65534, whose low 16 bits read as a signed value are -2.
    EXPECT_EQ(toQuat16({2.0f, 0, 0, 0}).x, static_cast<int16_t>(65534 & 0xFFFF));
    // 0.7f * 32767 = 22936.899..., truncated toward zero.
    EXPECT_EQ(toQuat16({0.7f, 0, 0, 0}).x, 22936);
    EXPECT_EQ(toQuat16({std::nanf(""), 0, 0, 0}).x, 0);
}

TEST(ShapeMath, LengthAndNormalize) {
    // The squares add up to 9, 25, 169 and 7225, so every prefix has a whole-number length that
    // can be compared exactly.
    const float v[4] = {3.0f, 4.0f, 12.0f, 84.0f};
    EXPECT_EQ(length(v, 1), 3.0f);
    EXPECT_EQ(length(v, 2), 5.0f);
    EXPECT_EQ(length(v, 3), 13.0f);
    EXPECT_EQ(length(v, 4), 85.0f);
    EXPECT_EQ(length(Point{3, 4, 12}), 13.0f);
    EXPECT_EQ(length(Point{3, 4, 12}, 2), 5.0f);
    // A zero vector comes back unchanged; dividing by its length would give NaN.
    EXPECT_EQ(normalize(Point{0, 0, 0}), (Point{0, 0, 0}));
    EXPECT_EQ(normalize(Point{0, 0, -2}), (Point{0, 0, -1}));
    const Point n = normalize(Point{3, 4, 12});
    // One division per component is expected; multiplying by a rounded 1/13 could differ in the
    // last bit.
    EXPECT_EQ(n, (Point{3.0f / 13.0f, 4.0f / 13.0f, 12.0f / 13.0f}));
}

TEST(ShapeMath, HamiltonProduct) {
    const Quaternion i = {1, 0, 0, 0}, j = {0, 1, 0, 0}, k = {0, 0, 1, 0};
    EXPECT_EQ(multiply(i, j), (Quaternion{0, 0, 1, 0}));
    // Swapping the operands flips the sign, so this pair of checks catches a reversed product.
    EXPECT_EQ(multiply(j, i), (Quaternion{0, 0, -1, 0}));
    EXPECT_EQ(multiply(j, k), (Quaternion{1, 0, 0, 0}));
    EXPECT_EQ(multiply(i, i), (Quaternion{0, 0, 0, -1}));
    const Quaternion a = {0.1f, 0.2f, 0.3f, 0.9f}, b = {-0.4f, 0.5f, 0.6f, 0.7f};
    const Quaternion r = a * b;
    EXPECT_EQ(r.x, a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y);
    EXPECT_EQ(r.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x);
    EXPECT_EQ(r.z, a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w);
    EXPECT_EQ(r.w, a.w * b.w - (a.x * b.x + a.y * b.y + a.z * b.z));
}

TEST(ShapeMath, Inverse) {
    // The inverse is the conjugate divided by the squared length: 2 / 4 = 0.5 here, and 1 / 2 in
    // the next check.
    EXPECT_EQ(inverse({0, 0, 0, 2}), (Quaternion{-0.0f, -0.0f, -0.0f, 0.5f}));
    EXPECT_EQ(inverse({1, 0, 0, 1}), (Quaternion{-0.5f, -0.0f, -0.0f, 0.5f}));
    const Quaternion q = fromEuler(0.3f, -1.1f, 2.0f);
    const Quaternion p = q * inverse(q);
    EXPECT_NEAR(p.x, 0, 1e-6);
    EXPECT_NEAR(p.y, 0, 1e-6);
    EXPECT_NEAR(p.z, 0, 1e-6);
    EXPECT_NEAR(p.w, 1, 1e-6);
}

TEST(ShapeMath, RotateIsConjugateOnTheLeft) {
    // conj(q) * v * q turns the point by the inverse of the usual q * v * conj(q):
    // a quarter turn about +z takes x to -y.
    const Quaternion q = fromAxisAngle({0, 0, 1}, kHalfPi);
    expectNear(rotate(q, {1, 0, 0}), {0, -1, 0});
    expectNear(rotate(q, {0, 1, 0}), {1, 0, 0});
    expectNear(rotate(q, {0, 0, 5}), {0, 0, 5});
    EXPECT_EQ(rotate(kIdentityQuaternion, {1.5f, -2, 3}), (Point{1.5f, -2, 3}));
    // Exactly the two Hamilton products of fromEuler.
    const Point v = {0.3f, -0.7f, 1.9f};
    // The point travels as a quaternion with w = 0. The left product comes first; the other
    // grouping is equal in theory but may round differently.
    const Quaternion w = multiply(multiply(conjugate(q), {v.x, v.y, v.z, 0}), q);
    EXPECT_EQ(rotate(q, v), (Point{w.x, w.y, w.z}));
}

TEST(ShapeMath, FromAxisAngle) {
    // Zero axis: (0, 0, 0, cos h), the cosine evaluated in double precision.
    EXPECT_EQ(fromAxisAngle({0, 0, 0}, 1.0f), (Quaternion{0, 0, 0, static_cast<float>(std::cos(0.5))}));
    // The axis is normalised first.
    const Quaternion q = fromAxisAngle({0, 0, 2}, kHalfPi);
    // Sine and cosine are taken in double and narrowed once at the end; the float overloads could
    // differ in the last bit.
    const float s = static_cast<float>(std::sin(static_cast<double>(kHalfPi * 0.5f)));
    const float c = static_cast<float>(std::cos(static_cast<double>(kHalfPi * 0.5f)));
    EXPECT_EQ(q, (Quaternion{0, 0, s, c}));
    EXPECT_EQ(fromAxisAngle({1, 0, 0}, 0.0f), (Quaternion{0, 0, 0, 1}));
}

TEST(ShapeMath, FromEulerIsYThenXThenZ) {
    const float ax = 0.4f, ay = -0.9f, az = 1.3f;
    const Quaternion qx = fromAxisAngle({1, 0, 0}, ax);
    const Quaternion qy = fromAxisAngle({0, 1, 0}, ay);
    const Quaternion qz = fromAxisAngle({0, 0, 1}, az);
    // Because rotate puts the conjugate on the left, the leftmost factor acts on a point first: y,
    // then x, then z.
    EXPECT_EQ(fromEuler(ax, ay, az), multiply(multiply(qy, qx), qz));
    EXPECT_EQ(fromEuler(0, 0, 0), kIdentityQuaternion);
}

TEST(ShapeMath, ToMatrix) {
    EXPECT_EQ(toMatrix(kIdentityQuaternion), identityMatrix());
    const Matrix id = identityMatrix();
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            EXPECT_EQ(id(i, j), i == j ? 1.0f : 0.0f);
        }
    }
    // The toMatrix table for an arbitrary (not normalised) quaternion.
    const Quaternion q = {0.1f, 0.2f, 0.3f, 0.8f};
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z, xy = q.x * q.y, xz = q.x * q.z,
                yz = q.y * q.z, xw = q.x * q.w, yw = q.y * q.w, zw = q.z * q.w;
    const Matrix m = toMatrix(q);
    // The squared length of q is 0.78, so this also fixes which formula is used: it gives 0.74,
    // while ww + xx - yy - zz would give 0.52.
    EXPECT_EQ(m.m[0], 1 - 2 * (yy + zz));
    EXPECT_EQ(m.m[1], 2 * (xy - zw));
    EXPECT_EQ(m.m[2], 2 * (xz + yw));
    EXPECT_EQ(m.m[3], 0.0f);
    EXPECT_EQ(m.m[4], 2 * (xy + zw));
    EXPECT_EQ(m.m[5], 1 - 2 * (xx + zz));
    EXPECT_EQ(m.m[6], 2 * (yz - xw));
    EXPECT_EQ(m.m[8], 2 * (xz - yw));
    EXPECT_EQ(m.m[9], 2 * (yz + xw));
    EXPECT_EQ(m.m[10], 1 - 2 * (xx + yy));
    EXPECT_EQ(m.m[12], 0.0f);
    EXPECT_EQ(m.m[15], 1.0f);
}

TEST(ShapeMath, BoxCentreForms) {
    // The two forms differ in the last bit for these corners.
    Box box;
    box.min = {floatOf(0xC09CC17Eu), 0, 0};
    box.max = {floatOf(0x40A8D0D5u), 2, 4};
    const Point fromMin = boxCenter(box);
    const Point fromMax = boxCenterFromMax(box);
    // One form starts at min and adds half the extent, the other starts at max and adds half the
    // negated extent, so their roundings fall in different places.
    EXPECT_EQ(fromMin.x, box.min.x + (box.max.x - box.min.x) * 0.5f);
    EXPECT_EQ(fromMax.x, box.max.x + (box.min.x - box.max.x) * 0.5f);
    EXPECT_NE(fromMin.x, fromMax.x);
    EXPECT_EQ(fromMin.y, 1.0f);
    EXPECT_EQ(fromMax.z, 2.0f);
}

TEST(ShapeMath, MergePoint) {
    Box box = emptyBox();
    const Point p = {1.5f, -2.0f, 3.0f};
    mergePoint(box, p);
    EXPECT_EQ(box.min, p);
    EXPECT_EQ(box.max, p);
    // Each axis moves on its own: x = 0 lowers min.x but leaves max.x at 1.5, y = 0 raises only
    // max.y, and z = 4 raises only max.z.
    mergePoint(box, {0, 0, 4});
    EXPECT_EQ(box.min, (Point{0, -2, 3}));
    EXPECT_EQ(box.max, (Point{1.5f, 0, 4}));

    Box merged = emptyBox();
    mergeBox(merged, box);
    EXPECT_EQ(merged, box);
    mergeBox(merged, emptyBox()); // an empty box changes nothing
    EXPECT_EQ(merged, box);
}

TEST(ShapeMath, InverseTransformAndTruncation) {
    const Matrix m = inverseTransformMatrix({1, 2, 3}, kIdentityQuaternion);
    Matrix expected = identityMatrix();
    // With no rotation, only the negated translation remains, in the fourth entry of each of the
    // first three rows.
    expected.m[3] = -1;
    expected.m[7] = -2;
    expected.m[11] = -3;
    EXPECT_EQ(m, expected);

    // The inverse transform brings a moved point back.
    const Point t = {0.5f, -1.0f, 2.0f};
    const Quaternion q = fromEuler(0.2f, 0.7f, -1.2f);
    const Matrix inv = inverseTransformMatrix(t, q);
    const Point p = {0.3f, 0.1f, -0.8f};
    const Point world = transformPoint(t, q, p);
    // Undoing the transform reverses its order: first the translation is taken away, then the
    // rotation is inverted.
    expectNear(rotate(inverse(q), world - t), p, 1e-5f);
    // toMatrix(q) applied to a column vector is the usual q * v * conj(q), the opposite turn to
    // rotate(q, v), so the inverse transform uses it without transposing.
    EXPECT_EQ(inv.m[0], toMatrix(q).m[0]);
    EXPECT_EQ((Point{inv.m[3], inv.m[7], inv.m[11]}), rotate(inverse(q), -t));
    EXPECT_EQ(inv.m[15], 1.0f);

    EXPECT_EQ(truncateToInt32(3.7f), 3);
    EXPECT_EQ(truncateToInt32(0.9f), 0);
    // Truncation goes toward zero; a floor would give -3.
    EXPECT_EQ(truncateToInt32(-2.9f), -2);
    EXPECT_EQ(truncateToInt32(std::nanf("")), 0);
    EXPECT_EQ(truncateToInt32(1e20f), 2147483647);
    // Values out of range stop at the int32 limits. The minimum is spelled as a subtraction
    // because 2147483648 does not fit a 32-bit int.
    EXPECT_EQ(truncateToInt32(-1e20f), -2147483647 - 1);
}
