// Sine, cosine, arc sine, arc cosine and arc tangent whose results are the
// same bits on every platform: each is evaluated in double-double arithmetic
// (about 106 bits) with additions, multiplications, divisions and square
// roots alone, which IEEE 754 rounds the same everywhere, and rounded once
// to double. That is the correctly rounded result but for arguments within
// about 2^-100 of a rounding boundary. The C libraries differ: one rounds
// these functions correctly, another is off by up to dozens of units in the
// last place, and the shape and sequence files carry what they compute.
//
//     numeric::sin(0.5);          // == std::sin(0.5) where that is correctly rounded
//     numeric::atan2(1.0, -1.0);  // 3π/4
//
// Needs nothing but the standard library; the module and the headless host
// both use it.
#pragma once

namespace numeric {

// Radians. Beyond ±2^30 radians the reduction loses its precision and the C
// library's function answers instead.
double sin(double x);
double cos(double x);
// In [-π/2, π/2]; NaN outside [-1, 1].
double asin(double x);
// In [0, π]; NaN outside [-1, 1].
double acos(double x);
// In [-π, π], with the C library's signs for zeros and its infinities.
double atan2(double y, double x);

} // namespace numeric
