// The shape's values as glTF wants them: points and rotations in glTF's
// axes, names in UTF-8, triangles wound counter-clockwise and grouped by
// material, at most four bones a vertex, bind transforms as inverse bind
// matrices, key times that increase. Plain functions on the reader's
// records; gltf_export.cpp puts the results into the model.
#pragma once

#include "file_info.h"
#include "render/render_math.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kshinfo::gltf {

// Shape axes to glTF axes: (x, y, z) -> (-x, z, y), a turn, not a mirror.
std::array<double, 3> axes(render::Vec3 v);

// The stored rotation q moves v to conj(q) v q, so the rotation in the
// usual sense is conj(q): that, turned into glTF axes and made unit length
// (the identity when q has no length).
std::array<double, 4> rotationOf(render::Quat q);

// Names are the file's bytes: bytes that are not UTF-8, and control bytes,
// become '?'.
std::string utf8(const std::string& text);

// A mesh's triangles as lists of three indices, by material (-1: none).
// Strips and lists alike; degenerate triangles and ranges past the indices
// are left out. The shape's triangles wind clockwise seen from the side
// their normals point to, glTF's counter-clockwise, so two corners swap.
struct MeshTriangles {
    std::map<std::int64_t, std::vector<std::uint32_t>> byMaterial;
};
MeshTriangles trianglesOf(const Mesh& mesh, std::size_t materials);

inline constexpr std::size_t kJointsPerVertex = 4;

// Four bones and weights per vertex: its strongest influences, the weights
// scaled to add up to 1; a vertex no bone moves follows the first bone.
struct VertexWeights {
    std::vector<std::uint16_t> joints;
    std::vector<float> weights;
};
VertexWeights strongestBones(const Mesh& mesh);

// A bind transform B (row-major, shape axes) maps shape space into its
// bone's space; in glTF axes it is A B A^-1, A the turn of the axes. The
// result is stored column by column, as glTF stores matrices.
std::array<float, 16> inverseBindMatrix(const Matrix& b);

// The key times of a sequence, strictly increasing as glTF requires: a
// sequence without a positive duration plays one key a second.
std::vector<float> playTimes(const Sequence& s);

} // namespace kshinfo::gltf
