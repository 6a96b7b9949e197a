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
uint8_t encodeNormal(const Point& n);

} // namespace KSH
