// The meshes a detail level shows, placed in shape space for one pose.
#pragma once

#include "file_info.h"
#include "render/shape_pose.h"

#include <array>
#include <cstdint>
#include <vector>

namespace kshinfo::render {

struct Triangle {
    std::array<std::uint16_t, 3> corners{};
    std::uint32_t primitiveType = 0; // material bits and flags of its primitive
};

struct PlacedMesh {
    std::vector<Vec3> positions; // shape space
    std::vector<Vec3> normals;   // shape space, one per position (zero when the file has none)
    std::vector<Triangle> triangles;
};

// Detail `detail` selects, for every object of its subshape that is
// visible in the pose, the mesh at its objectDetailIndex within the
// object's meshes. Standard meshes are placed by their object's node; skin
// meshes keep their vertices, which are in shape space already. Null
// meshes, billboard details (no subshape) and degenerate triangles give
// nothing. Strips and triangle lists both become triangles.
std::vector<PlacedMesh> placedMeshes(const ShapeFileInfo& shape, const Pose& pose, std::size_t detail);

} // namespace kshinfo::render
