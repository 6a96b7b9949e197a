// normal table: the 256 unit directions the engine decodes an encoded
// normal byte with, and the encoder that picks the nearest one.
#pragma once

#include "shape/math.h"

#include <cstdint>

namespace KSH {

inline constexpr int kNormalTableSize = 256;

// Entry i is the direction of the encoded byte i; the same values, in the same
// order, as the engine's decoding table (generated into normal_table.cpp).
extern const Point kNormalTable[kNormalTableSize];

// The index of the table entry with the greatest single-precision dot product
// with n; the first such entry wins on ties, so a zero vector (or NaN) gives 0.
// Gives exactly encodeNormalBruteForce(n) for every n, through a cube-map index
// of candidate entries (built once, thread-safe, at first use; no allocation
// per call). Inputs the index does not cover (zero, tiny, huge, infinite, NaN)
// go to the brute force.
uint8_t encodeNormal(const Point& n);

// The reference for encodeNormal: dot(n, entry) (KSH::dot, x*x' + y*y' + z*z'
// in single precision, in that order) for all 256 entries in index order,
// keeping the first greatest (strict '>'). For tests and benchmarks.
uint8_t encodeNormalBruteForce(const Point& n);

// Cells per cube-face edge of encodeNormal's index: face coordinates
// u = n_p / max|n_k| in [-1, 1] are cut at -1 + 2k / kNormalIndexGrid
// (tests probe these boundaries).
inline constexpr int kNormalIndexGrid = 16;

} // namespace KSH
