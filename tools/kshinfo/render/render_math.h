// Vectors and quaternions for pictures of a shape, in the shape's
// conventions: z is up, and a rotation q moves a point v to the vector part
// of conj(q) * v * q, so that "first a, then b" is the product a * b.
#pragma once

#include "file_info.h"

#include <cmath>

namespace kshinfo::render {

struct Vec3 {
    float x = 0, y = 0, z = 0;
};

inline Vec3 operator+(Vec3 a, Vec3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vec3 operator-(Vec3 a, Vec3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vec3 operator-(Vec3 a) {
    return {-a.x, -a.y, -a.z};
}
inline Vec3 operator*(Vec3 a, float s) {
    return {a.x * s, a.y * s, a.z * s};
}
inline float dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float length(Vec3 a) {
    return std::sqrt(dot(a, a));
}
// Unchanged when the length is 0.
inline Vec3 normalized(Vec3 a) {
    const float l = length(a);
    return l > 0 ? a * (1.0f / l) : a;
}
inline Vec3 toVec3(const Point& p) {
    return {p.x, p.y, p.z};
}

struct Quat {
    float x = 0, y = 0, z = 0, w = 1;
};

// The Hamilton product, a on the left.
inline Quat operator*(Quat a, Quat b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - (a.x * b.x + a.y * b.y + a.z * b.z)};
}

inline Vec3 rotate(Quat q, Vec3 v) {
    const Quat conj{-q.x, -q.y, -q.z, q.w};
    const Quat r = conj * Quat{v.x, v.y, v.z, 0} * q;
    return {r.x, r.y, r.z};
}

inline Quat toQuat(const Quat16& q) {
    constexpr float kScale = 1.0f / 32767.0f;
    return {q.x * kScale, q.y * kScale, q.z * kScale, q.w * kScale};
}

} // namespace kshinfo::render
