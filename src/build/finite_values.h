// The file format stores single-precision numbers that the engine computes
// with: an infinity or a NaN in a vertex, a transform or a key, or a bound
// that overflows, would be written as if it were a position. These checks
// find such a value before the shape is written and name where it is.
#pragma once

#include "shape/shape.h"

#include <string>

// What was found: `what` names the value, `where` the node, object or
// sequence it belongs to. Both empty when every value is finite.
struct NonFinite {
    std::string what;
    std::string where;

    bool found() const { return !what.empty(); }
};

// Rest transforms of every node.
NonFinite checkNodeTransforms(const KSH::Shape& shape);
// Sets the shape's bounds, centre, radius and cylinder radius from every
// object's vertices where its node places them (as Shape::computeBounds,
// computeCenter, computeRadius and computeCylinderRadius in turn would), and
// checks those vertices, the meshes' normals and bounds and the shape's new
// bounds, centre and radii. An overflowing bound names the object that
// reaches farthest.
NonFinite placeObjectGeometry(KSH::Shape& shape);
// Every sequence's duration and its node, scale and ground keys.
NonFinite checkSequenceKeys(const KSH::Shape& shape);
