// The phases of a shape build, in the order CLWShapeBuilder runs them.
#pragma once

#include "build/build_state.h"

#include <cstdint>
#include <string>

// Materials from every surface of the scene, the IFL materials with
// state.iflSurfaces, and MaterialSurfaces.
void materialPhase(BuildState& state);

// One shape node per entry of the node list, with its rest transform.
// Acquires the node list; the builder releases it at the end.
void nodePhase(BuildState& state);

// One object, one mesh per detail level and one object state per exported
// mesh object. Stops early, leaving state.refused() set, at a mesh the file
// format cannot hold. A level whose geometry is unreadable or has no face is
// an empty mesh, shown on the monitor with leftOutLevelLine.
void objectPhase(BuildState& state);

// The monitor line of a detail level left out of an object: "-- Object
// NAME, detail level N is left out: ..." (N from 1).
std::string leftOutLevelLine(const std::string& object, int level);

// One detail per detail level.
void detailPhase(BuildState& state);

// Collision objects, meshes and details after CollisionType: a box or
// cylinder around the shape, or the collision and line-of-sight objects.
void collisionPhase(BuildState& state);

// Animation sequences, after an IK pass over the preview range. Stops,
// leaving state.refused() set, at a sequence the file format cannot hold.
void sequencePhase(BuildState& state);

// The shape node that carries an item: its own node, else the "Root" node
// (-1 when there is none).
int nodeOfItem(const BuildState& state, LWItemID item);

// The objectDetailIndex of a billboard detail: its render settings packed
// into one word.
std::uint32_t billboardWord(const CLWData& data, int level);
