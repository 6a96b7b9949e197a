// A hand-built format sample for the shape file tests, not the demo's shape:
// a small, self-contained shape that uses every kind of record the exporter
// produces, with all indices consistent. It follows the builder's
// conventions without a scene: materials with a detail map and an IFL
// material, a four-node hierarchy, a box-based standard mesh and a two-bone
// skin mesh with null meshes at the second detail level, a collision box in
// a detail of negative size, and one cyclic sequence with rotation,
// translation, visibility, trigger, ground and IFL keys.
#pragma once

#include "shape/shape.h"

namespace kestrel_test {

KSH::Shape buildFormatSample();

} // namespace kestrel_test
