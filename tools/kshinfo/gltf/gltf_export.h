// A shape file as binary glTF 2.0, to look at what the engine receives in
// any glTF viewer.
//
// Axes: the shape's z is up, glTF's y. A shape point (x, y, z) becomes
// (-x, z, y): the shape's y (the host's depth axis) becomes glTF's z, the
// axis a glTF model faces along, and the whole is turned, not mirrored.
// Rotations are turned the same way, and a stored rotation q, which moves a
// point by conj(q) * v * q, is written as the glTF rotation conj(q). A blend
// sequence's keys are written added to the rest transforms.
//
// What is written: every node with its rest transform, under one root node
// "shape" (so that the joints of every skin share a root); per object,
// a node holding its mesh at the first visible detail level, and its
// meshes at the other visible levels as further nodes named by level
// ("hull (Detail-2)") and scaled to nothing, so that viewers hide them (a
// skin's, which no transform moves, is kept out of the scene instead);
// triangles wound counter-clockwise, as glTF wants; materials by name; skin
// meshes as glTF skins (the four strongest bones of each vertex, weights
// scaled to add up to 1) with their bind transforms as inverse bind
// matrices; each sequence as an animation of node rotations, translations
// and scales at its key times. Collision details and billboard details
// (which have no geometry) are left out, and so are visibility keys, which
// glTF cannot animate.
#pragma once

#include "file_info.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kshinfo::gltf {

// The bytes of the GLB file; empty with `error` set when the library cannot
// serialise the model.
std::vector<std::uint8_t> glbBytes(const ShapeFileInfo& shape, std::string& error);

// Writes the GLB file through the one safe writer. False with `error` set
// when it cannot.
bool writeGlb(const ShapeFileInfo& shape, const std::string& path, std::string& error);

} // namespace kshinfo::gltf
