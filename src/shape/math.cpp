/*
 * Implements the arithmetic on points, quaternions, boxes and matrices behind the shape records.
 * The functions share no changing state and return new values, except the two merges, which widen
 * a box in place. Bounds start from emptyBox, grow through the merges and then give a centre.
 * Rotations come from fromAxisAngle or fromEuler, act on points through rotate, and become a
 * matrix in toMatrix or 16-bit values in toQuat16.
 */
#include "shape/math.h"

#include "numeric/trig.h"

#include <cassert>
#include <cmath>
#include <limits>

namespace KSH {

const Quaternion kIdentityQuaternion = {0.0f, 0.0f, 0.0f, 1.0f};

// Min starts above max, so the first merged point sets both: (2, 3, 4) gives min = max = (2, 3,
// 4). With nothing merged, either centre function still yields 0.
Box emptyBox() {
    Box box;
    box.min = {kEmptyBoxValue, kEmptyBoxValue, kEmptyBoxValue};
    box.max = {-kEmptyBoxValue, -kEmptyBoxValue, -kEmptyBoxValue};
    return box;
}

Point operator+(const Point& a, const Point& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Point operator-(const Point& a, const Point& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Point operator-(const Point& a) {
    return {-a.x, -a.y, -a.z};
}
Point operator*(const Point& a, float s) {
    return {a.x * s, a.y * s, a.z * s};
}

bool operator==(const Point& a, const Point& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
bool operator==(const Point2D& a, const Point2D& b) {
    return a.x == b.x && a.y == b.y;
}
// Compares components, not rotations: q and -q turn points alike but are unequal here.
bool operator==(const Quaternion& a, const Quaternion& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}
bool operator==(const Quat16& a, const Quat16& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}
bool operator==(const Matrix& a, const Matrix& b) {
    for (int i = 0; i < 16; ++i) {
        if (a.m[i] != b.m[i]) {
            return false;
        }
    }
    return true;
}
bool operator==(const Box& a, const Box& b) {
    return a.min == b.min && a.max == b.max;
}

float length(const float* v, int n) {
    assert(v != nullptr && n >= 1 && n <= 4);
    float sum = 0.0f;
    for (int i = 0; i < n; ++i) {
        sum = sum + v[i] * v[i];
    }
    return std::sqrt(sum);
}

float length(const Point& v, int n) {
    assert(n == 2 || n == 3);
    const float components[3] = {v.x, v.y, v.z};
    return length(components, n == 2 ? 2 : 3);
}

Point normalize(const Point& v) {
    const float l = length(v, 3);
    // Guards against 0 / 0. Components around 1e-23 also land here, since their squares underflow
    // to 0.
    if (l == 0.0f) {
        return v;
    }
    return {v.x / l, v.y / l, v.z / l};
}

float dot(const Point& a, const Point& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Quaternion multiply(const Quaternion& a, const Quaternion& b) {
    Quaternion r;
    r.x = a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y;
    r.y = a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x;
    r.z = a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w;
    r.w = a.w * b.w - (a.x * b.x + a.y * b.y + a.z * b.z);
    return r;
}

Quaternion operator*(const Quaternion& a, const Quaternion& b) {
    return multiply(a, b);
}

Quaternion inverse(const Quaternion& q) {
    // q must not be zero: e would be infinite and the result NaN.
    const float e = 1.0f / (q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return {-q.x * e, -q.y * e, -q.z * e, q.w * e};
}

Quaternion conjugate(const Quaternion& q) {
    return {-q.x, -q.y, -q.z, q.w};
}

Point rotate(const Quaternion& q, const Point& v) {
    const Quaternion p = {v.x, v.y, v.z, 0.0f};
    // With the conjugate on the left this turns the opposite way to q * v * conj(q): 90 degrees
    // about z takes (1, 0, 0) to (0, -1, 0). A q that is not unit length also scales the point by
    // its squared length.
    const Quaternion r = multiply(multiply(conjugate(q), p), q);
    return {r.x, r.y, r.z};
}

Quaternion fromAxisAngle(const Point& axis, float angle) {
    Point a = axis;
    const float l = length(a, 3);
    // A zero axis stays zero, leaving only w = cos(angle / 2).
    if (l != 0.0f) {
        a = {a.x / l, a.y / l, a.z / l};
    }
    const float h = angle * 0.5f;
    const float s = static_cast<float>(numeric::sin(static_cast<double>(h)));
    const float c = static_cast<float>(numeric::cos(static_cast<double>(h)));
    return {a.x * s, a.y * s, a.z * s, c};
}

Quaternion fromEuler(float ax, float ay, float az) {
    const Quaternion qx = fromAxisAngle({1.0f, 0.0f, 0.0f}, ax);
    const Quaternion qy = fromAxisAngle({0.0f, 1.0f, 0.0f}, ay);
    const Quaternion qz = fromAxisAngle({0.0f, 0.0f, 1.0f}, az);
    // Under rotate the leftmost factor acts first, so points turn about y, then x, then z.
    return multiply(multiply(qy, qx), qz);
}

// For a unit q, this matrix times a column vector undoes rotate(q, v): 90 degrees about z takes
// (1, 0, 0) to (0, 1, 0) here. inverseTransformMatrix relies on that.
Matrix toMatrix(const Quaternion& q) {
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float xw = q.x * q.w, yw = q.y * q.w, zw = q.z * q.w;
    Matrix m;
    m(0, 0) = 1.0f - 2.0f * (yy + zz);
    m(0, 1) = 2.0f * (xy - zw);
    m(0, 2) = 2.0f * (xz + yw);
    m(1, 0) = 2.0f * (xy + zw);
    m(1, 1) = 1.0f - 2.0f * (xx + zz);
    m(1, 2) = 2.0f * (yz - xw);
    m(2, 0) = 2.0f * (xz - yw);
    m(2, 1) = 2.0f * (yz + xw);
    m(2, 2) = 1.0f - 2.0f * (xx + yy);
    m(3, 3) = 1.0f;
    return m;
}

Matrix identityMatrix() {
    Matrix m;
    for (int i = 0; i < 4; ++i) {
        m(i, i) = 1.0f;
    }
    return m;
}

namespace {

int16_t quatComponentTo16(float c) {
    // 0.5 gives 16383.5 and is stored as 16383. Components beyond 1 wrap: 1.5 gives 49150, stored
    // as -16386.
    const double d = static_cast<double>(c) * 32767.0;
    // Truncation toward zero; the low 16 bits of the 32-bit result equal those of
    // the 64-bit one, which also covers products beyond the 32-bit range.
    if (!(std::fabs(d) < 9.2e18)) {
        return 0; // NaN or far outside any rotation: no defined value
    }
    const int64_t t = static_cast<int64_t>(d);
    const uint16_t low = static_cast<uint16_t>(static_cast<uint64_t>(t) & 0xFFFFu);
    return static_cast<int16_t>(low);
}

} // namespace

Quat16 toQuat16(const Quaternion& q) {
    return {quatComponentTo16(q.x), quatComponentTo16(q.y), quatComponentTo16(q.z), quatComponentTo16(q.w)};
}

Point boxCenter(const Box& box) {
    return {box.min.x + (box.max.x - box.min.x) * 0.5f, box.min.y + (box.max.y - box.min.y) * 0.5f,
            box.min.z + (box.max.z - box.min.z) * 0.5f};
}

// Equal to boxCenter on paper, but rounding can differ in the last bits, so the two are not
// interchangeable.
Point boxCenterFromMax(const Box& box) {
    return {box.max.x + (box.min.x - box.max.x) * 0.5f, box.max.y + (box.min.y - box.max.y) * 0.5f,
            box.max.z + (box.min.z - box.max.z) * 0.5f};
}

void mergePoint(Box& box, const Point& p) {
    if (p.x < box.min.x) {
        box.min.x = p.x;
    }
    if (p.y < box.min.y) {
        box.min.y = p.y;
    }
    if (p.z < box.min.z) {
        box.min.z = p.z;
    }
    // Tested separately from the minimum, not as an else, because the first point in an empty box
    // must set both bounds.
    if (p.x > box.max.x) {
        box.max.x = p.x;
    }
    if (p.y > box.max.y) {
        box.max.y = p.y;
    }
    if (p.z > box.max.z) {
        box.max.z = p.z;
    }
}

void mergeBox(Box& box, const Box& other) {
    if (other.min.x < box.min.x) {
        box.min.x = other.min.x;
    }
    if (other.min.y < box.min.y) {
        box.min.y = other.min.y;
    }
    if (other.min.z < box.min.z) {
        box.min.z = other.min.z;
    }
    if (other.max.x > box.max.x) {
        box.max.x = other.max.x;
    }
    if (other.max.y > box.max.y) {
        box.max.y = other.max.y;
    }
    if (other.max.z > box.max.z) {
        box.max.z = other.max.z;
    }
}

Point transformPoint(const Point& t, const Quaternion& q, const Point& p) {
    return rotate(q, p) + t;
}

Matrix inverseTransformMatrix(const Point& t, const Quaternion& q) {
    // q goes in uninverted because toMatrix already turns against rotate. The translation needs
    // the explicit inverse: with the identity rotation and t = (1, 2, 3) it is (-1, -2, -3).
    Matrix m = toMatrix(q);
    const Point c = rotate(inverse(q), -t);
    m.m[3] = c.x;
    m.m[7] = c.y;
    m.m[11] = c.z;
    m.m[15] = 1.0f;
    return m;
}

int32_t truncateToInt32(float value) {
    // NaN fails both range tests below, so it must be caught before the cast, which is undefined
    // for it.
    if (std::isnan(value)) {
        return 0;
    }
    // 2147483648 is 2^31, exact as a float, while the largest int32_t is not; hence >= against the
    // first value that no longer fits.
    if (value >= 2147483648.0f) {
        return std::numeric_limits<int32_t>::max();
    }
    if (value <= -2147483648.0f) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(value);
}

} // namespace KSH
