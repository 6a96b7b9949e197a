// Math types: the value types of the shape format and their arithmetic.
//
// All arithmetic is single precision; every listed step stores its result back
// to a 32-bit float, and double precision is used only where the format fixes it
// (the sine and cosine of fromAxisAngle, the product in toQuat16). The
// implementations live in math.cpp, which is compiled without floating-point
// contraction, so the results are the same bit for bit on every build.
#pragma once

#include <cstdint>

namespace KSH {

struct Point {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

struct Point2D {
    float x = 0.0f;
    float y = 0.0f;
};

// w is the scalar part; a default-constructed quaternion is the identity.
struct Quaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;
};

// The stored form of a rotation (see toQuat16).
struct Quat16 {
    int16_t x = 0;
    int16_t y = 0;
    int16_t z = 0;
    int16_t w = 0;
};

// Row-major: element (row i, column j) is m[4 * i + j]. Rotation in the upper
// left 3x3, translation in column 3 (m[3], m[7], m[11]), m[15] = 1.
// A default-constructed matrix is all zeros; use identityMatrix() for the identity.
struct Matrix {
    float m[16] = {};

    float& operator()(int row, int column) { return m[4 * row + column]; }
    float operator()(int row, int column) const { return m[4 * row + column]; }
};

// Axis-aligned bounds. A default-constructed box is all zeros; emptyBox() gives
// the reset value into which points are merged.
struct Box {
    Point min;
    Point max;
};

// The empty-box value: min = (1e31, 1e31, 1e31), max = -min
// (bit patterns 0x72FC6F7C and 0xF2FC6F7C).
inline constexpr float kEmptyBoxValue = 1e31f;
Box emptyBox();

// The identity quaternion (0, 0, 0, 1), one shared constant.
extern const Quaternion kIdentityQuaternion;

// Component-wise single-precision operations on points.
Point operator+(const Point& a, const Point& b);
Point operator-(const Point& a, const Point& b);
Point operator-(const Point& a);
Point operator*(const Point& a, float s);
bool operator==(const Point& a, const Point& b);
bool operator==(const Point2D& a, const Point2D& b);
bool operator==(const Quaternion& a, const Quaternion& b);
bool operator==(const Quat16& a, const Quat16& b);
bool operator==(const Matrix& a, const Matrix& b);
bool operator==(const Box& a, const Box& b);

// Square root of the sum of the squares of the first n components of v,
// accumulated in single precision in component order. n must be 1 to 4.
float length(const float* v, int n);
// length of the first n (2 or 3) components of a point: 3 gives the 3D length,
// 2 the length of the (x, y) part.
float length(const Point& v, int n = 3);

// Divides each component by the 3D length when that length is not exactly 0;
// a zero vector comes back unchanged.
Point normalize(const Point& v);

// Single-precision dot product x*x' + y*y' + z*z', summed in that order.
float dot(const Point& a, const Point& b);

// Hamilton product a * b, with a on the left.
Quaternion multiply(const Quaternion& a, const Quaternion& b);
Quaternion operator*(const Quaternion& a, const Quaternion& b);

// (-x*e, -y*e, -z*e, w*e) with e = 1 / (x^2 + y^2 + z^2 + w^2).
Quaternion inverse(const Quaternion& q);

// (-x, -y, -z, w).
Quaternion conjugate(const Quaternion& q);

// The vector part of conj(q) * (v, 0) * q. q is not normalised first.
Point rotate(const Quaternion& q, const Point& v);

// Unit axis (divided by its length when that is not 0) times sin(angle / 2),
// w = cos(angle / 2); sin and cos in double precision. Radians.
Quaternion fromAxisAngle(const Point& axis, float angle);

// (qy * qx) * qz with qx, qy, qz the rotations about the x, y and z axes.
Quaternion fromEuler(float ax, float ay, float az);

// The rotation matrix of q (no normalisation), translation 0, m[15] = 1.
Matrix toMatrix(const Quaternion& q);

Matrix identityMatrix();

// Each component times 32767.0 in double precision, truncated toward zero to a
// 32-bit integer, low 16 bits kept. No rounding, clamping or normalisation.
// (A component so large that the product does not fit a 64-bit integer, or
// NaN, gives 0 instead of undefined behaviour.)
Quat16 toQuat16(const Quaternion& q);

// Box centre as the shape record and the cylinder primitive compute it:
// min + (max - min) * 0.5 per axis.
Point boxCenter(const Box& box);
// Box centre as the mesh record computes it: max + (min - max) * 0.5 per axis.
Point boxCenterFromMax(const Box& box);

// Per axis: min takes p when p < min, max takes p when p > max (strict).
void mergePoint(Box& box, const Point& p);
// Merges other into box: per axis the minimum of the minima and
// the maximum of the maxima (strict comparisons, as mergePoint).
void mergeBox(Box& box, const Box& other);

// p' = rotate(q, p) + t: the point p moved by a node transform (t, q).
Point transformPoint(const Point& t, const Quaternion& q, const Point& p);

// The inverse of the world transform (t, q) as a matrix: toMatrix(q) with the
// translation column rotate(inverse(q), -t) and m[15] = 1.
Matrix inverseTransformMatrix(const Point& t, const Quaternion& q);

// Truncation toward zero to a 32-bit integer as the file formats store floats
// (3.7 -> 3, -2.9 -> -2). NaN gives 0; values beyond the 32-bit range saturate.
int32_t truncateToInt32(float value);

} // namespace KSH
