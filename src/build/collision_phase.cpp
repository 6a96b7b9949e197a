#include "build/phases.h"

#include "build/mesh_extraction.h"
#include "host/progress.h"
#include "shape/primitives.h"

#include <cstdint>
#include <cstdio>
#include <string>

// Collision geometry lives in details of its own whose sizes are negative, so
// the engine never draws them. Each collision object has one mesh per detail
// that exists when it is made: its collision mesh at its own detail, and at
// every other one a null mesh or, with CollisionVisible, a drawable copy at
// the visible details.

namespace {

// Luminous (0x20) and without environment map (0x40), so that the visible
// copies of collision geometry show unlit and without reflections.
constexpr std::uint32_t kCollisionMaterialFlags = 0x60;
const std::string kCollisionMaterialName = "Collision_Mesh";
constexpr int kFirstLineOfSightNumber = 9;

void monitorLine(const std::string& text) {
    stepProgress(0, text.c_str());
}

std::string numbered(const char* format, int number) {
    char text[32];
    std::snprintf(text, sizeof text, format, number);
    return text;
}

std::int32_t addCollisionMaterial(KSH::Shape& shape) {
    KSH::Material material;
    material.name = kCollisionMaterialName;
    material.flags = kCollisionMaterialFlags;
    material.reflectanceMaterial = static_cast<std::int32_t>(shape.materials.size());
    material.bumpMaterial = -1;
    material.detailMaterial = -1;
    material.detailScale = 1.0f;
    material.reflectionStrength = 1.0f;
    shape.materials.push_back(material);
    return material.reflectanceMaterial;
}

std::int32_t addCollisionDetail(KSH::Shape& shape, const std::string& name, int number,
                                std::int32_t polygons) {
    KSH::Detail detail;
    detail.nameIndex = shape.addName(name);
    detail.subShapeIndex = 0;
    detail.objectDetailIndex = static_cast<std::int32_t>(shape.details.size());
    detail.size = -static_cast<float>(number);
    detail.reserved1 = -1.0f;
    detail.reserved2 = -1.0f;
    detail.polygonCount = polygons;
    shape.details.push_back(detail);
    return detail.objectDetailIndex;
}

// The object record over every detail there is now, and its object state.
void addCollisionObject(KSH::Shape& shape, const std::string& name, std::int32_t node) {
    KSH::Object object;
    object.nameIndex = shape.addName(name);
    object.meshCount = static_cast<std::int32_t>(shape.details.size());
    object.firstMesh = static_cast<std::int32_t>(shape.meshes.size());
    object.nodeIndex = node;
    object.nextSibling = -1;
    object.firstDecal = -1;
    shape.objects.push_back(object);
    shape.objectStates.push_back(KSH::ObjectState{1.0f, 0, 0});
}

// The collision and line-of-sight objects of CollisionType Use Mesh. Each is
// numbered when it is made: collision objects from 1, line-of-sight objects
// from 9.
class CollisionMeshBuilder {
public:
    CollisionMeshBuilder(BuildState& state, std::int32_t visibleMaterial)
        : m_State(state), m_VisibleMaterial(visibleMaterial),
          m_bCombined(state.prefs.CombineCollisionMeshes != 0) {}

    void add(const ObjectInfo& info);

private:
    std::int32_t detailFor(bool lineOfSight, int number, const KSH::Mesh& mesh);
    void addMeshes(const KSH::Mesh& mesh, std::int32_t detail);

    BuildState& m_State;
    std::int32_t m_VisibleMaterial; // -1 without visible copies
    bool m_bCombined;
    int m_Collision = 1;
    int m_LineOfSight = kFirstLineOfSightNumber;
    // With combined collision meshes: the one detail each kind shares.
    std::int32_t m_SharedCollisionDetail = -1;
    std::int32_t m_SharedLineOfSightDetail = -1;
};

void CollisionMeshBuilder::add(const ObjectInfo& info) {
    const bool lineOfSight = info.ExportType == kExportLOSCollisionMesh;
    const std::int32_t node = nodeOfItem(m_State, info.LWItemID);
    // Without a node the engine cannot place the object; it is left out
    // without taking a number.
    if (node < 0) {
        monitorLine(std::string(lineOfSight ? "-- Line-of-sight object " : "-- Collision object ") +
                    info.LWName + " is not exported: it has no node");
        return;
    }

    // Mesh extraction places the geometry: in world space on "Root", like the
    // drawn objects there, else in the object's own space, which is its node's.
    KSH::Mesh mesh = extractMesh(m_State.data, m_State.prefs,
                                 MeshSource{info.LWItemID, info.LWItemID, info.LWItemID, node});
    const KSH::Shape& shape = m_State.shape;
    for (std::size_t slot = 0; slot < mesh.nodeIndices.size(); ++slot) {
        KSH::WorldTransform world = shape.nodeWorldTransform(mesh.nodeIndices[slot]);
        mesh.setBindTransform(static_cast<std::int32_t>(slot), world.translation, world.rotation);
    }

    int& number = lineOfSight ? m_LineOfSight : m_Collision;
    const std::int32_t detail = detailFor(lineOfSight, number, mesh);
    addCollisionObject(m_State.shape, numbered(lineOfSight ? "LOSCol-%d" : "Col-%d", number), node);
    ++number;
    addMeshes(mesh, detail);
}

// A detail of the object's own, or with combined meshes the one its kind
// shares, made by the first object of that kind. A shared detail counts the
// polygons of every mesh it holds.
std::int32_t CollisionMeshBuilder::detailFor(bool lineOfSight, int number, const KSH::Mesh& mesh) {
    KSH::Shape& shape = m_State.shape;
    const std::string name = numbered(lineOfSight ? "LOS-%d" : "Collision-%d", number);
    if (!m_bCombined)
        return addCollisionDetail(shape, name, number, mesh.triangleCount());
    std::int32_t& shared = lineOfSight ? m_SharedLineOfSightDetail : m_SharedCollisionDetail;
    if (shared < 0)
        shared = addCollisionDetail(shape, name, number, mesh.triangleCount());
    else
        shape.details[static_cast<std::size_t>(shared)].polygonCount += mesh.triangleCount();
    return shared;
}

void CollisionMeshBuilder::addMeshes(const KSH::Mesh& mesh, std::int32_t detail) {
    KSH::Shape& shape = m_State.shape;
    const std::size_t details = shape.details.size();
    for (std::size_t p = 0; p < details; ++p) {
        if (static_cast<std::int32_t>(p) == detail) {
            shape.meshes.push_back(mesh);
        } else if (m_VisibleMaterial >= 0 && shape.details[p].size >= 0.0f) {
            KSH::Mesh copy = mesh;
            copy.setMaterial(static_cast<std::uint32_t>(m_VisibleMaterial));
            shape.meshes.push_back(std::move(copy));
        } else {
            shape.meshes.push_back(KSH::Mesh(KSH::Mesh::NullType));
        }
    }
}

bool shapeHasVertices(const KSH::Shape& shape) {
    for (const KSH::Mesh& mesh : shape.meshes)
        if (!mesh.vertices.empty())
            return true;
    return false;
}

// A box or cylinder around the whole shape as it stands, hung on "Root".
void addBoundingPrimitive(BuildState& state, bool visible) {
    KSH::Shape& shape = state.shape;
    if (state.data.RootNodeIndex < 0) {
        monitorLine("-- Collision object Col is not exported: it has no node");
        return;
    }
    // Around no vertex there is no box: the shape's bounds are only zeros.
    if (!shapeHasVertices(shape)) {
        state.refusedLine1 = std::string("A bounding ") +
                             (state.data.CollisionType == kCollisionBoundingBox ? "box" : "cylinder") +
                             " collision cannot be built for this shape.";
        state.refusedLine2 = "No exported mesh has a vertex to enclose.";
        return;
    }
    const KSH::Mesh primitive = state.data.CollisionType == kCollisionBoundingBox
                                    ? KSH::Mesh(KSH::BoxMesh(shape.bounds))
                                    : KSH::Mesh(KSH::CylinderMesh(shape.bounds, shape.cylinderRadius,
                                                                  state.data.CollisionComplexity));

    addCollisionDetail(shape, "Collision-1", 1, primitive.triangleCount());
    const std::size_t details = shape.details.size();
    addCollisionObject(shape, "Col", state.data.RootNodeIndex);
    if (visible) {
        // The copies use a material of their own, added after them.
        const auto material = static_cast<std::uint32_t>(shape.materials.size());
        for (std::size_t p = 0; p + 1 < details; ++p) {
            KSH::Mesh copy = primitive;
            copy.setMaterial(material);
            shape.meshes.push_back(std::move(copy));
        }
        addCollisionMaterial(shape);
    } else {
        for (std::size_t p = 0; p + 1 < details; ++p)
            shape.meshes.push_back(KSH::Mesh(KSH::Mesh::NullType));
    }
    shape.meshes.push_back(primitive);
}

} // namespace

void collisionPhase(BuildState& state) {
    if (state.data.CollisionType == kCollisionNone) {
        stepProgress(1, "Collision objects not built");
        return;
    }
    stepProgress(1, "Building collision objects");
    const bool visible = state.data.CollisionVisible == 1;
    const std::int32_t visibleMaterial = visible ? addCollisionMaterial(state.shape) : -1;

    switch (state.data.CollisionType) {
    case kCollisionUseMesh: {
        CollisionMeshBuilder builder(state, visibleMaterial);
        for (const auto& record : state.data.ObjectInfoList)
            if (record->ExportType == kExportCollisionMesh || record->ExportType == kExportLOSCollisionMesh)
                builder.add(*record);
        break;
    }
    case kCollisionBoundingBox:
    case kCollisionBoundingCylinder:
        addBoundingPrimitive(state, visible);
        break;
    default:
        break;
    }
}
