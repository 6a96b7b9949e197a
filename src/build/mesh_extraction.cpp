#include "build/mesh_extraction.h"

#include "build/triangulate.h"
#include "host/progress.h"
#include "host/services.h"
#include "scene/object_db.h"
#include "settings/host_queries.h"
#include "settings/node_list.h"
#include "settings/object_list.h"

#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::uint32_t kMaterialPrimitive = KSH::Primitive::Indexed | KSH::Primitive::Strip;
constexpr std::uint32_t kNoMaterialPrimitive = kMaterialPrimitive | KSH::Primitive::NoMaterial;

// Where the object stands at the initial time: moves an object-space point
// into world space.
struct ObjectFrame {
    LWDVector position{};
    LWDVector right{};
    LWDVector up{};
    LWDVector forward{};
    LWDVector pivot{};

    ObjectFrame(LWItemID object, LWTime time) {
        if (const LWItemInfo* items = hostServices().items) {
            items->param(object, LWIP_W_POSITION, time, position);
            items->param(object, LWIP_RIGHT, time, right);
            items->param(object, LWIP_UP, time, up);
            items->param(object, LWIP_FORWARD, time, forward);
            items->param(object, LWIP_PIVOT, time, pivot);
        }
    }

    Vec3f toWorld(const Vec3f& p) const {
        double d[3] = {p[0] - pivot[0], p[1] - pivot[1], p[2] - pivot[2]};
        Vec3f world;
        for (int axis = 0; axis < 3; ++axis)
            world[axis] = static_cast<float>(position[axis] + d[0] * right[axis] + d[1] * up[axis] +
                                             d[2] * forward[axis]);
        return world;
    }
};

struct MapWeight {
    int boneNode = -1;
    float weight = 0.0f;
};

class MeshExtractor {
public:
    MeshExtractor(const CLWData& data, const Preferences& prefs, const MeshSource& source,
                  const CLWObjectDB& db)
        : m_Data(data), m_Prefs(prefs), m_Source(source), m_DB(db),
          m_Frame(source.object, prefs.InitialTime) {
        std::int32_t type = exportTypeOf(data, source.object);
        m_bCollision = type == kExportCollisionMesh || type == kExportLOSCollisionMesh;
        findMaterials();
    }

    void fill(KSH::Mesh& mesh);

private:
    void addVertex(KSH::Mesh& mesh, const UVVertex& uv);
    bool addInfluences(KSH::Mesh& mesh, int vertex, int point);
    int boneNodeOf(std::string_view weightMap);
    void addFace(KSH::Mesh& mesh, const FaceEntry& face);
    void addTriangle(KSH::Mesh& mesh, const FaceEntry& face, const PolygonRecord& polygon,
                     const CornerTriangle& faceCorners, const CornerTriangle& normalCorners);
    void findMaterials();
    std::uint32_t primitiveType(const PolygonRecord& polygon) const;

    const CLWData& m_Data;
    const Preferences& m_Prefs;
    const MeshSource& m_Source;
    const CLWObjectDB& m_DB;
    ObjectFrame m_Frame;
    // Bone node of each weight map seen, so that each name is looked up once.
    std::map<std::string_view, int> m_BoneNodes;
    std::vector<MapWeight> m_Weights; // of the point being added
    // The primitive type word of each of the database's surfaces.
    std::vector<std::uint32_t> m_SurfaceTypes;
    bool m_bCollision = false;
};

void MeshExtractor::fill(KSH::Mesh& mesh) {
    for (const UVVertex& uv : m_DB.uvVertices())
        addVertex(mesh, uv);
    // Points that all follow one node make a standard mesh in that node's space.
    if (mesh.nodeIndices.size() >= 2)
        mesh.type = KSH::Mesh::SkinType;

    // A vertex no exported face uses keeps a zero normal and encoded normal 0.
    mesh.normals.assign(mesh.vertices.size(), KSH::Point{});
    mesh.encodedNormals.assign(mesh.vertices.size(), 0);
    for (const FaceEntry& face : m_DB.faces())
        addFace(mesh, face);
}

void MeshExtractor::addVertex(KSH::Mesh& mesh, const UVVertex& uv) {
    const int vertex = static_cast<int>(mesh.vertices.size());
    const PointRecord& point = m_DB.points()[uv.point];
    const bool bound = addInfluences(mesh, vertex, uv.point);

    Vec3f p = m_Prefs.PolyPointType == 1 ? point.otherPosition : point.basePosition;
    // Unbound points follow the object, which the engine does not carry for
    // them, so they are placed where the object stands. Collision geometry
    // stays in object space.
    if ((m_Source.node == m_Data.RootNodeIndex || bound) && !m_bCollision)
        p = m_Frame.toWorld(p);

    const float s = m_Data.ScaleFactor;
    mesh.vertices.push_back({p[0] * s, p[2] * s, p[1] * s});
    mesh.texCoords.push_back({static_cast<float>(uv.u), static_cast<float>(1.0 - uv.v)});
}

// Answers true when the point follows the object's node rather than a bone.
bool MeshExtractor::addInfluences(KSH::Mesh& mesh, int vertex, int point) {
    m_Weights.clear();
    float total = 0.0f;
    bool anyBone = false;
    int start = 0;
    while (auto found = m_DB.nextWeight(point, start, m_Prefs.BoneWeightThreshold, false)) {
        MapWeight w{boneNodeOf(found->mapName), found->weight};
        if (w.boneNode >= 0) {
            total += w.weight;
            anyBone = true;
        }
        m_Weights.push_back(w);
        start = found->next;
    }
    if (!anyBone)
        total = 1.0f;

    bool influenced = false;
    for (const MapWeight& w : m_Weights) {
        if (w.boneNode < 0)
            continue;
        mesh.vertexIndices.push_back(vertex);
        mesh.boneIndices.push_back(mesh.addBoneNode(w.boneNode));
        mesh.weights.push_back(w.weight / total);
        influenced = true;
    }
    if (influenced)
        return false;
    mesh.vertexIndices.push_back(vertex);
    mesh.boneIndices.push_back(mesh.addBoneNode(m_Source.node));
    mesh.weights.push_back(1.0f);
    return true;
}

int MeshExtractor::boneNodeOf(std::string_view weightMap) {
    auto known = m_BoneNodes.find(weightMap);
    if (known != m_BoneNodes.end())
        return known->second;
    int node = boneNodeIndex(m_Data, m_Source.boneSource, weightMap);
    m_BoneNodes.emplace(weightMap, node);
    return node;
}

void MeshExtractor::addFace(KSH::Mesh& mesh, const FaceEntry& face) {
    const PolygonRecord& polygon = m_DB.polygons()[face.polygon];
    const int count = polygon.cornerCount();
    if (count < 3 || static_cast<int>(face.corners.size()) != count)
        return;
    if (count == 3) {
        // Normals by the polygon's corner order, on a back side too.
        addTriangle(mesh, face, polygon, {0, 1, 2}, {0, 1, 2});
        return;
    }

    std::vector<Corner3f> corners;
    corners.reserve(polygon.corners.size());
    for (const CornerRecord& corner : polygon.corners) {
        const PointRecord& point = m_DB.points()[corner.point];
        corners.push_back(m_Prefs.PolyPointType == 1 ? point.otherPosition : point.basePosition);
    }
    // A back side runs the other way: its face corner d is polygon corner
    // count - 1 - d, and each of its triangles is reversed.
    for (const CornerTriangle& t : triangulatePolygon(corners)) {
        if (face.backSide)
            addTriangle(mesh, face, polygon, {count - 1 - t[2], count - 1 - t[1], count - 1 - t[0]},
                        {t[2], t[1], t[0]});
        else
            addTriangle(mesh, face, polygon, t, t);
    }
}

// One primitive: the face's corners `faceCorners`, each with the normal of
// the polygon corner in `normalCorners` beside it.
void MeshExtractor::addTriangle(KSH::Mesh& mesh, const FaceEntry& face, const PolygonRecord& polygon,
                                const CornerTriangle& faceCorners, const CornerTriangle& normalCorners) {
    const float sign = face.backSide ? -1.0f : 1.0f;
    for (int k = 0; k < 3; ++k) {
        const CornerRecord& corner = polygon.corners[normalCorners[k]];
        const Vec3f& n = m_Prefs.PolyPointType == 1 ? corner.otherNormal : corner.baseNormal;
        KSH::Point normal{sign * n[0], sign * n[2], sign * n[1]};
        const int vertex = face.corners[faceCorners[k]];
        mesh.normals[vertex] = normal;
        mesh.encodedNormals[vertex] = KSH::Mesh::encodeNormal(normal);
    }
    KSH::Primitive primitive;
    primitive.firstIndex = static_cast<std::uint32_t>(mesh.indices.size());
    primitive.indexCount = 3;
    primitive.type = primitiveType(polygon);
    mesh.primitives.push_back(primitive);
    for (int k = 0; k < 3; ++k)
        mesh.indices.push_back(static_cast<std::uint16_t>(face.corners[faceCorners[k]]));
}

void MeshExtractor::findMaterials() {
    const bool materials =
        m_Data.ExportMaterials == 1 && exportTypeOf(m_Data, m_Source.geometry) != kExportCollisionMesh;
    for (const SurfaceRecord& surface : m_DB.surfaces()) {
        int material = materials ? materialSurfaceIndex(m_Data, surface.id) : -1;
        m_SurfaceTypes.push_back(material < 0 ? kNoMaterialPrimitive
                                              : kMaterialPrimitive | static_cast<std::uint32_t>(material));
    }
}

std::uint32_t MeshExtractor::primitiveType(const PolygonRecord& polygon) const {
    if (polygon.surface < 0 || static_cast<std::size_t>(polygon.surface) >= m_SurfaceTypes.size())
        return kNoMaterialPrimitive;
    return m_SurfaceTypes[polygon.surface];
}

void monitorLine(const char* format, int a, int b) {
    char text[128];
    std::snprintf(text, sizeof text, format, a, b);
    stepProgress(0, text);
}

} // namespace

KSH::Mesh extractMesh(const CLWData& data, const Preferences& prefs, const MeshSource& source) {
    KSH::Mesh mesh(KSH::Mesh::StandardType);
    CLWObjectDB db(source.geometry, hostServices().global, prefs.PolyPointType,
                   prefs.AllowDiscontinuousUVs != 0, prefs.ExportDoubleSided != 0);
    if (!db.isValid()) {
        if (const LWMessageFuncs* messages = hostServices().messages)
            messages->error("Couldn't allocate object database for",
                            std::string(itemName(source.geometry)).c_str());
        return mesh;
    }

    MeshExtractor(data, prefs, source, db).fill(mesh);
    monitorLine("---- Mesh has %i physical polys, %i polys exported", static_cast<int>(db.polygons().size()),
                static_cast<int>(mesh.primitives.size()));
    monitorLine("---- Mesh has %i physical points, %i points exported ", static_cast<int>(db.points().size()),
                static_cast<int>(db.uvVertices().size()));

    mesh.frameCount = 1;
    mesh.verticesPerFrame = static_cast<std::int32_t>(mesh.vertices.size());
    mesh.parentMesh = -1;
    mesh.computeBounds();
    mesh.computeCenter();
    mesh.computeRadius();
    return mesh;
}
