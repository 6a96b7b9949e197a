// Texture coordinates of projected texture layers: what the texture
// service's UV evaluation answers for a position.
#pragma once

#include "headless/scene.h"

#include <array>
#include <optional>

namespace headless {

// The (u, v) of an object-space position under a layer's planar,
// cylindrical, spherical or cubic projection, with u across the image from
// its left edge and v up from its bottom edge, as a UV map holds them.
// `cubicAxis` (0 x, 1 y, 2 z) is the planar row a cubic projection uses: the
// dominant axis of the face being textured, which only the caller knows.
// Nothing for projections that need more than a position (front, UV).
std::optional<std::array<double, 2>> projectUV(const TextureLayer& layer, int cubicAxis,
                                               const Vec3& position);

} // namespace headless
