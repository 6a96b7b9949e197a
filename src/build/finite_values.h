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
// Every object's vertices and normals, where its node places them, and the
// shape's bounds, centre and radii computed from them. An overflowing bound
// names the object that reaches farthest.
NonFinite checkObjectGeometry(const KSH::Shape& shape);
// Every sequence's duration and its node, scale and ground keys.
NonFinite checkSequenceKeys(const KSH::Shape& shape);
