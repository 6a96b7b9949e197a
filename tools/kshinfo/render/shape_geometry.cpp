/*
 * Turns one detail level of a shape into triangle meshes in shape space. The lookup goes from
 * detail to subshape, to its run of objects, to one mesh per object, and an index out of range on
 * the way drops that item instead of failing. Each mesh has its vertices transformed first and its
 * primitives expanded second, because a triangle is accepted only if its corners index positions
 * already stored.
 */
#include "render/shape_geometry.h"

namespace kshinfo::render {
namespace {

void addTriangle(PlacedMesh& out, std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint32_t type) {
    const std::size_t n = out.positions.size();
    if (a != b && b != c && a != c && a < n && b < n && c < n) {
        out.triangles.push_back({{a, b, c}, type});
    }
}

void addPrimitives(const Mesh& mesh, PlacedMesh& out) {
    for (const Primitive& primitive : mesh.primitives) {
        const std::size_t first = primitive.firstIndex;
        const std::size_t count = primitive.indexCount;
        if (first + count > mesh.indices.size()) {
            continue;
        }
        const std::uint16_t* index = mesh.indices.data() + first;
        if (primitive.type & kPrimitiveStrip) {
            // The indices 0 1 2 3 give (0, 1, 2) and (2, 1, 3). Writing the test as i + 2 < count
            // avoids unsigned wraparound when count is below 2.
            for (std::size_t i = 0; i + 2 < count; ++i) {
                // Every other triangle of a strip turns the other way round.
                if (i % 2 == 0) {
                    addTriangle(out, index[i], index[i + 1], index[i + 2], primitive.type);
                } else {
                    addTriangle(out, index[i + 1], index[i], index[i + 2], primitive.type);
                }
            }
        } else {
            // One or two indices left over at the end are ignored.
            for (std::size_t i = 0; i + 2 < count; i += 3) {
                addTriangle(out, index[i], index[i + 1], index[i + 2], primitive.type);
            }
        }
    }
}

} // namespace

std::vector<PlacedMesh> placedMeshes(const ShapeFileInfo& shape, const Pose& pose, std::size_t detail) {
    std::vector<PlacedMesh> placed;
    if (detail >= shape.details.size()) {
        return placed;
    }
    const Detail& d = shape.details[detail];
    if (d.subShapeIndex < 0 || static_cast<std::size_t>(d.subShapeIndex) >= shape.subShapes.size()) {
        return placed;
    }
    const SubShape& sub = shape.subShapes[static_cast<std::size_t>(d.subShapeIndex)];
    for (std::int32_t k = sub.firstObject; k < sub.firstObject + sub.objectCount; ++k) {
        const std::size_t objectIndex = static_cast<std::size_t>(k);
        // A negative k becomes a huge value in the cast and fails the size test, which must come
        // before visibility is indexed.
        if (objectIndex >= shape.objects.size() || pose.visibility[objectIndex] <= 0) {
            continue;
        }
        const Object& object = shape.objects[objectIndex];
        if (d.objectDetailIndex < 0 || d.objectDetailIndex >= object.meshCount) {
            continue;
        }
        const std::size_t meshIndex = static_cast<std::size_t>(object.firstMesh + d.objectDetailIndex);
        if (meshIndex >= shape.meshes.size()) {
            continue;
        }
        const Mesh& mesh = shape.meshes[meshIndex];
        if (mesh.type == kMeshNull || mesh.vertices.empty()) {
            continue;
        }
        // Starts as the identity, which stays in force for skin meshes and for objects without a
        // valid node.
        NodeTransform place;
        if (mesh.type != kMeshSkin && object.nodeIndex >= 0 &&
            static_cast<std::size_t>(object.nodeIndex) < pose.nodes.size()) {
            place = pose.nodes[static_cast<std::size_t>(object.nodeIndex)];
        }
        PlacedMesh out;
        out.positions.reserve(mesh.vertices.size());
        out.normals.reserve(mesh.vertices.size());
        for (std::size_t v = 0; v < mesh.vertices.size(); ++v) {
            out.positions.push_back(render::place(place, toVec3(mesh.vertices[v])));
            // A missing normal becomes zero, so normals stay parallel to positions; the renderer
            // then uses the face normal instead.
            const Vec3 n = v < mesh.normals.size() ? toVec3(mesh.normals[v]) : Vec3{};
            // Normals are directions, so they take the rotation but not the translation.
            out.normals.push_back(rotate(place.rotation, n));
        }
        addPrimitives(mesh, out);
        placed.push_back(std::move(out));
    }
    return placed;
}

} // namespace kshinfo::render
