// Cutting a polygon into the triangles the shape's primitives are made of.
#pragma once

#include <array>
#include <vector>

using Corner3f = std::array<float, 3>;
using CornerTriangle = std::array<int, 3>; // three corner positions of the polygon

// The triangles covering a polygon given by its corners in order, as corner
// positions (0 to size - 1) in the polygon's own winding; a polygon of n >= 3
// corners always gives n - 2 triangles, and fewer than three corners none.
//
// A triangle is kept as it is and a convex polygon becomes a fan from its
// first corner. Any other is cut ear by ear in its plane; a polygon that is
// not planar is first projected onto the plane its Newell normal stands on.
// Corners that coincide (the two sides of a keyhole's cut) do not block each
// other's ears. A polygon without area is a fan. One that crosses itself in
// its plane cannot be covered without overlaps: where no ear is left, the
// corner whose triangle holds the fewest others is cut, and once a bounded
// amount of searching is spent, simply the next corner that turns left.
std::vector<CornerTriangle> triangulatePolygon(const std::vector<Corner3f>& corners);
