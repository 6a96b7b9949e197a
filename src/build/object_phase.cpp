#include "build/phases.h"

#include "build/detail_levels.h"
#include "build/mesh_extraction.h"
#include "build/meshes_ahead.h"
#include "exporter_texts.h"
#include "host/progress.h"
#include "host/services.h"
#include "settings/host_queries.h"
#include "settings/text.h"
#include "shape/math.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>

namespace {

// What one 16-bit index can address: the file format's limit for one mesh.
constexpr std::size_t kMaxMeshVertices = 0xFFFF;
constexpr std::size_t kMaxMeshIndices = 0xFFFF;

void monitorLine(const std::string& text) {
    stepProgress(0, text.c_str());
}

// Empty when the file format can hold the mesh.
std::string meshLimitProblem(const KSH::Mesh& mesh, int level) {
    std::string where = "detail level " + std::to_string(level + 1) + ": ";
    if (mesh.vertices.size() > kMaxMeshVertices)
        return where + std::to_string(mesh.vertices.size()) + " vertices, more than 65535";
    if (mesh.indices.size() > kMaxMeshIndices)
        return where + std::to_string(mesh.indices.size() / 3) + " triangles, more than 21845";
    return {};
}

class ObjectBuilder {
public:
    ObjectBuilder(BuildState& state, const ObjectInfo& info, std::unique_ptr<MeshExtraction> ahead)
        : m_State(state), m_Info(info), m_Ahead(std::move(ahead)) {}

    void build();

private:
    KSH::Mesh makeMesh(int level, int levels);
    void setFlags(KSH::Mesh& mesh, int level) const;
    void place(KSH::Mesh& mesh);
    void leaveOut(const std::string& why);
    void leaveOutLevel(int level);

    BuildState& m_State;
    const ObjectInfo& m_Info;
    std::unique_ptr<MeshExtraction> m_Ahead; // the first level's mesh, when extracted ahead
    std::string m_Name;
    LWItemID m_BoneSource = 0;
    int m_Node = -1;
};

void ObjectBuilder::build() {
    KSH::Shape& shape = m_State.shape;
    setName(m_Name, m_Info.KSHName.empty() ? m_Info.LWName : m_Info.KSHName);
    const LWObjectInfo* objects = hostServices().objects;
    m_BoneSource = objects ? objects->boneSource(m_Info.LWItemID) : m_Info.LWItemID;
    m_Node = nodeOfItem(m_State, m_Info.LWItemID);
    // The engine places an object by its node; without one it cannot be drawn.
    if (m_Node < 0)
        return leaveOut("it has no node");

    KSH::Object object;
    object.meshCount = detailLevelCount(m_State.data);
    object.firstMesh = static_cast<int32_t>(shape.meshes.size());
    for (int d = 0; d < object.meshCount; ++d) {
        m_State.data.CurrentDetailLevel = object.meshCount == 1 ? -1 : d;
        KSH::Mesh mesh = makeMesh(d, object.meshCount);
        if (std::string problem = meshLimitProblem(mesh, d); !problem.empty()) {
            m_State.refusedLine1 = "The mesh of object " + m_Name + " is too large for a KSH file.";
            m_State.refusedLine2 = problem;
            return;
        }
        // Geometry that cannot be read or holds no face costs only its own
        // level: it stays an empty mesh of the object, and the object keeps
        // its node and its other levels.
        if (mesh.type != KSH::Mesh::NullType && mesh.primitives.empty()) {
            mesh = KSH::Mesh(KSH::Mesh::StandardType);
            leaveOutLevel(d);
        } else {
            place(mesh);
        }
        setFlags(mesh, d);
        shape.meshes.push_back(std::move(mesh));
    }
    object.nameIndex = shape.addName(m_Name);
    object.nodeIndex = m_Node;
    shape.objects.push_back(object);
    m_State.objectItems.push_back(m_Info.LWItemID);
    m_State.startMesh += object.meshCount;

    KSH::ObjectState objectState;
    double dissolve = objects ? objects->dissolve(m_Info.LWItemID, m_State.prefs.InitialTime) : 0.0;
    objectState.visibility = static_cast<float>(1.0 - dissolve);
    shape.objectStates.push_back(objectState);
}

KSH::Mesh ObjectBuilder::makeMesh(int level, int levels) {
    MeshSource source{m_Info.LWItemID, m_BoneSource, m_Info.LWItemID, m_Node};
    if (levels == 1 && m_Ahead)
        return std::exchange(m_Ahead, nullptr)->finish();
    if (levels == 1)
        return extractMesh(m_State.data, m_State.prefs, source);
    source.geometry = m_Info.DetailObject[level];
    if (source.geometry != 0 && m_State.data.DetailIsBillboard[level] != 1)
        return extractMesh(m_State.data, m_State.prefs, source);
    return KSH::Mesh(KSH::Mesh::NullType);
}

void ObjectBuilder::setFlags(KSH::Mesh& mesh, int level) const {
    std::int32_t detailRotation = m_Info.DetailRotation[level];
    std::int32_t rotation = detailRotation != 0 ? detailRotation - 1 : m_Info.GlobalRotation;
    if (rotation == 1)
        mesh.flags |= KSH::Mesh::BillboardFlag;
    else if (rotation == 2)
        mesh.flags |= KSH::Mesh::BillboardZFlags;
    if (m_Info.EncodedNormals == 1)
        mesh.flags |= KSH::Mesh::EncodedNormalsFlag;
}

// A standard mesh lives in the space of its one node, which then carries the
// object (it is the bone when all points follow one bone); a skin mesh keeps
// shape space and binds each bone slot instead.
void ObjectBuilder::place(KSH::Mesh& mesh) {
    const KSH::Shape& shape = m_State.shape;
    if (mesh.type == KSH::Mesh::StandardType) {
        monitorLine("-- This is a Standard Mesh");
        m_Node = mesh.nodeIndices.empty() ? -1 : mesh.nodeIndices.front();
        if (m_Node >= 0 && m_Node != m_State.data.RootNodeIndex) {
            KSH::WorldTransform world = shape.nodeWorldTransform(m_Node);
            mesh.translateVertices(-world.translation.x, -world.translation.y, -world.translation.z);
            mesh.rotateVertices(KSH::inverse(world.rotation));
            mesh.rotateNormals(KSH::inverse(world.rotation));
        }
    } else if (mesh.type == KSH::Mesh::SkinType) {
        monitorLine("-- This is a Skin Mesh");
        for (std::size_t slot = 0; slot < mesh.nodeIndices.size(); ++slot) {
            KSH::WorldTransform world = shape.nodeWorldTransform(mesh.nodeIndices[slot]);
            mesh.setBindTransform(static_cast<int32_t>(slot), world.translation, world.rotation);
        }
    }
}

void ObjectBuilder::leaveOut(const std::string& why) {
    monitorLine("-- Object " + m_Name + " is not exported: " + why);
}

void ObjectBuilder::leaveOutLevel(int level) {
    monitorLine(leftOutLevelLine(m_Name, level));
}

} // namespace

std::string leftOutLevelLine(const std::string& object, int level) {
    return "-- Object " + object + ", detail level " + std::to_string(level + 1) +
           " is left out: its geometry is unreadable or has no polygon";
}

void objectPhase(BuildState& state) {
    MeshesAhead ahead(state);
    const auto& records = state.data.ObjectInfoList;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const ObjectInfo& record = *records[i];
        char text[300];
        std::snprintf(text, sizeof text, "Working on object %i (%s)", static_cast<int>(i),
                      record.LWName.c_str());
        stepProgress(1, text);
        // Collision and line-of-sight objects are the collision phase's; node-only
        // objects and objects without polygons are only nodes.
        if (!buildsMesh(record))
            continue;
        ObjectBuilder(state, record, ahead.take(i)).build();
        if (state.refused())
            return;
    }
    // A shape without a single mesh exports "successfully"; a pipeline needs
    // to be told why it is empty.
    const auto& meshes = state.shape.meshes;
    if (std::none_of(meshes.begin(), meshes.end(), [](const KSH::Mesh& m) { return !m.indices.empty(); })) {
        const auto& objects = state.data.ObjectInfoList;
        const bool anyMarked = std::any_of(objects.begin(), objects.end(),
                                           [](const auto& record) { return buildsMesh(*record); });
        monitorLine(std::string(kestrel_texts::kNoMeshPrefix) +
                    (anyMarked ? kestrel_texts::kEveryObjectLeftOut : kestrel_texts::kNoObjectMarked));
    }
}
