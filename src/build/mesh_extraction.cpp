#include "build/mesh_extraction.h"

#include "build/triangulate.h"
#include "build/vertex_normals.h"
#include "host/progress.h"
#include "host/services.h"
#include "scene/object_db.h"
#include "settings/host_queries.h"
#include "settings/node_list.h"
#include "settings/object_list.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::uint32_t kMaterialPrimitive = KSH::Primitive::Indexed | KSH::Primitive::Strip;
constexpr std::uint32_t kNoMaterialPrimitive = kMaterialPrimitive | KSH::Primitive::NoMaterial;
// A triangle within about a quarter of a degree of its polygon's plane lies in it.
constexpr double kPlanar = 1e-5;

// Where the object stands at the initial time: moves an object-space point
// into world space, and turns a direction with it.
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

    // The same turn without the move; kept unit length when the axes are
    // scaled.
    Vec3f directionToWorld(const Vec3f& n) const {
        double w[3];
        for (int axis = 0; axis < 3; ++axis)
            w[axis] = n[0] * right[axis] + n[1] * up[axis] + n[2] * forward[axis];
        const double length = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
        const double scale = length > 0.0 ? 1.0 / length : 1.0;
        return {static_cast<float>(w[0] * scale), static_cast<float>(w[1] * scale),
                static_cast<float>(w[2] * scale)};
    }
};

struct MapWeight {
    int boneNode = -1;
    float weight = 0.0f;
};

// One UV vertex as it is placed: its position in shape axes and units, and
// the influences its vertices get (a bone node of -1 binds to the object's node).
struct PlacedVertex {
    KSH::Point position;
    bool inWorld = false; // moved out of object space: its normals turn with it
    int firstInfluence = 0;
    int influenceCount = 0;
};

// One triangle corner: the UV vertex and the variant whose normal it carries.
struct TriangleCorner {
    int uv = 0;
    int variant = 0;
};

struct Triangle {
    std::array<TriangleCorner, 3> corners;
    std::uint32_t type = 0;
};

Vec3f triangleNormal(const Vec3f& a, const Vec3f& b, const Vec3f& c) {
    const double u[3] = {double(b[0]) - a[0], double(b[1]) - a[1], double(b[2]) - a[2]};
    const double v[3] = {double(c[0]) - a[0], double(c[1]) - a[1], double(c[2]) - a[2]};
    const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (!(length > 0.0))
        return {0.0f, 0.0f, 0.0f};
    return {static_cast<float>(n[0] / length), static_cast<float>(n[1] / length),
            static_cast<float>(n[2] / length)};
}

double dot(const Vec3f& a, const Vec3f& b) {
    return double(a[0]) * b[0] + double(a[1]) * b[1] + double(a[2]) * b[2];
}

class MeshExtractor {
public:
    MeshExtractor(const CLWData& data, const Preferences& prefs, const MeshSource& source,
                  const CLWObjectDB& db)
        : m_Data(data), m_Prefs(prefs), m_Source(source), m_DB(db), m_Frame(source.object, prefs.InitialTime),
          m_Normals(db.uvVertices().size()) {
        std::int32_t type = exportTypeOf(data, source.object);
        m_bCollision = type == kExportCollisionMesh || type == kExportLOSCollisionMesh;
        findMaterials();
    }

    void fill(KSH::Mesh& mesh);

private:
    const Vec3f& position(const PointRecord& point) const {
        return m_Prefs.PolyPointType == 1 ? point.otherPosition : point.basePosition;
    }
    void placeVertex(const UVVertex& uv);
    bool findInfluences(int point);
    int boneNodeOf(std::string_view weightMap);
    void addFace(const FaceEntry& face);
    void addTriangle(const FaceEntry& face, const PolygonRecord& polygon, const CornerTriangle& faceCorners,
                     const CornerTriangle& normalCorners, const Vec3f* faceNormal);
    void emit(KSH::Mesh& mesh) const;
    void findMaterials();
    std::uint32_t primitiveType(const PolygonRecord& polygon) const;

    const CLWData& m_Data;
    const Preferences& m_Prefs;
    const MeshSource& m_Source;
    const CLWObjectDB& m_DB;
    ObjectFrame m_Frame;
    // Bone node of each weight map seen, so that each name is looked up once.
    std::map<std::string_view, int> m_BoneNodes;
    std::vector<MapWeight> m_Weights;    // of the point being placed
    std::vector<MapWeight> m_Influences; // of every UV vertex, in order
    std::vector<PlacedVertex> m_Placed;  // one per UV vertex
    std::vector<Triangle> m_Triangles;
    VertexNormals m_Normals;
    // The primitive type word of each of the database's surfaces.
    std::vector<std::uint32_t> m_SurfaceTypes;
    bool m_bCollision = false;
    // Working lists of the polygon being cut, kept to spare an allocation a face.
    std::vector<Corner3f> m_CornerPositions;
    std::vector<Vec3f> m_TriangleNormals;
};

void MeshExtractor::fill(KSH::Mesh& mesh) {
    m_Placed.reserve(m_DB.uvVertices().size());
    for (const UVVertex& uv : m_DB.uvVertices())
        placeVertex(uv);
    m_Triangles.reserve(m_DB.faces().size());
    for (const FaceEntry& face : m_DB.faces())
        addFace(face);
    m_Normals.number();
    emit(mesh);
    // Points that all follow one node make a standard mesh in that node's space.
    if (mesh.nodeIndices.size() >= 2)
        mesh.type = KSH::Mesh::SkinType;
}

void MeshExtractor::placeVertex(const UVVertex& uv) {
    PlacedVertex placed;
    placed.firstInfluence = static_cast<int>(m_Influences.size());
    const bool bound = findInfluences(uv.point);
    placed.influenceCount = static_cast<int>(m_Influences.size()) - placed.firstInfluence;

    Vec3f p = position(m_DB.points()[uv.point]);
    // Unbound points follow the object, which the engine does not carry for
    // them, so they are placed where the object stands. So is everything of
    // an object hung on "Root", collision geometry too, so that it lies where
    // the object is drawn; a collision object that is a node keeps its own space.
    placed.inWorld = m_Source.node == m_Data.RootNodeIndex || (bound && !m_bCollision);
    if (placed.inWorld)
        p = m_Frame.toWorld(p);

    const float s = m_Data.ScaleFactor;
    placed.position = {p[0] * s, p[2] * s, p[1] * s};
    m_Placed.push_back(placed);
}

// Answers true when the point follows the object's node rather than a bone.
bool MeshExtractor::findInfluences(int point) {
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
        m_Influences.push_back(MapWeight{w.boneNode, w.weight / total});
        influenced = true;
    }
    if (influenced)
        return false;
    m_Influences.push_back(MapWeight{-1, 1.0f});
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

void MeshExtractor::addFace(const FaceEntry& face) {
    const PolygonRecord& polygon = m_DB.polygons()[face.polygon];
    const int count = polygon.cornerCount();
    if (count < 3 || face.corners.count != count)
        return;
    if (count == 3) {
        // Normals by the polygon's corner order, on a back side too.
        addTriangle(face, polygon, {0, 1, 2}, {0, 1, 2}, nullptr);
        return;
    }

    std::vector<Corner3f>& corners = m_CornerPositions;
    corners.clear();
    for (const CornerRecord& corner : m_DB.corners(polygon))
        corners.push_back(position(m_DB.points()[corner.point]));
    // A flat polygon is drawn with one normal per triangle once it is cut.
    // In its plane that is the polygon's normal; a polygon that is not
    // planar shows each triangle's own face. A smoothed polygon keeps its
    // corners' smoothed normals.
    const std::vector<CornerTriangle> triangles = triangulatePolygon(corners);
    const bool flat = polygon.surface < 0 || !(m_DB.surfaces()[polygon.surface].smoothingAngle > 0.0);
    std::vector<Vec3f>& own = m_TriangleNormals;
    own.clear();
    if (flat) {
        const Vec3f& polygonNormal = m_Prefs.PolyPointType == 1 ? polygon.otherNormal : polygon.baseNormal;
        bool planar = true;
        for (const CornerTriangle& t : triangles) {
            own.push_back(triangleNormal(corners[t[0]], corners[t[1]], corners[t[2]]));
            if (dot(own.back(), own.back()) > 0.0 && std::abs(dot(own.back(), polygonNormal)) < 1.0 - kPlanar)
                planar = false;
        }
        if (planar)
            own.clear();
    }
    // A back side runs the other way: its face corner d is polygon corner
    // count - 1 - d, and each of its triangles is reversed.
    for (std::size_t i = 0; i < triangles.size(); ++i) {
        const CornerTriangle& t = triangles[i];
        const Vec3f* faceNormal = i < own.size() && dot(own[i], own[i]) > 0.0 ? &own[i] : nullptr;
        if (face.backSide)
            addTriangle(face, polygon, {count - 1 - t[2], count - 1 - t[1], count - 1 - t[0]},
                        {t[2], t[1], t[0]}, faceNormal);
        else
            addTriangle(face, polygon, t, t, faceNormal);
    }
}

// One triangle: the face's corners `faceCorners`, each with the normal of
// the polygon corner in `normalCorners`, or all with `faceNormal` when given.
void MeshExtractor::addTriangle(const FaceEntry& face, const PolygonRecord& polygon,
                                const CornerTriangle& faceCorners, const CornerTriangle& normalCorners,
                                const Vec3f* faceNormal) {
    const float sign = face.backSide ? -1.0f : 1.0f;
    Triangle triangle;
    triangle.type = primitiveType(polygon);
    for (int k = 0; k < 3; ++k) {
        const CornerRecord& corner = m_DB.corners(polygon)[normalCorners[k]];
        Vec3f n = faceNormal                   ? *faceNormal
                  : m_Prefs.PolyPointType == 1 ? corner.otherNormal
                                               : corner.baseNormal;
        const int uv = m_DB.faceCorners(face)[faceCorners[k]];
        if (m_Placed[uv].inWorld)
            n = m_Frame.directionToWorld(n);
        const KSH::Point normal{sign * n[0], sign * n[2], sign * n[1]};
        triangle.corners[k] = TriangleCorner{uv, m_Normals.variantOf(uv, normal)};
    }
    m_Triangles.push_back(triangle);
}

void MeshExtractor::emit(KSH::Mesh& mesh) const {
    const std::size_t count = m_Normals.vertexCount();
    mesh.vertices.reserve(count);
    mesh.texCoords.reserve(count);
    mesh.normals.reserve(count);
    mesh.encodedNormals.reserve(count);
    const std::vector<UVVertex>& uvs = m_DB.uvVertices();
    for (std::size_t i = 0; i < uvs.size(); ++i) {
        const int uv = static_cast<int>(i);
        const PlacedVertex& placed = m_Placed[i];
        for (int variant = 0; variant < m_Normals.variantCount(uv); ++variant) {
            const int vertex = static_cast<int>(mesh.vertices.size());
            mesh.vertices.push_back(placed.position);
            mesh.texCoords.push_back({static_cast<float>(uvs[i].u), static_cast<float>(1.0 - uvs[i].v)});
            // A vertex no exported face uses keeps a zero normal and encoded normal 0.
            mesh.normals.push_back(m_Normals.normal(uv, variant));
            mesh.encodedNormals.push_back(m_Normals.encodedNormal(uv, variant));
            for (int j = 0; j < placed.influenceCount; ++j) {
                const MapWeight& w = m_Influences[static_cast<std::size_t>(placed.firstInfluence + j)];
                mesh.vertexIndices.push_back(vertex);
                mesh.boneIndices.push_back(mesh.addBoneNode(w.boneNode >= 0 ? w.boneNode : m_Source.node));
                mesh.weights.push_back(w.weight);
            }
        }
    }
    mesh.primitives.reserve(m_Triangles.size());
    mesh.indices.reserve(m_Triangles.size() * 3);
    for (const Triangle& triangle : m_Triangles) {
        KSH::Primitive primitive;
        primitive.firstIndex = static_cast<std::uint32_t>(mesh.indices.size());
        primitive.indexCount = 3;
        primitive.type = triangle.type;
        mesh.primitives.push_back(primitive);
        for (const TriangleCorner& corner : triangle.corners)
            mesh.indices.push_back(static_cast<std::uint16_t>(m_Normals.vertexOf(corner.uv, corner.variant)));
    }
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

struct MeshExtraction::Work {
    Work(const CLWData& data, const Preferences& prefs, const MeshSource& from) : source(from) {
        db.emplace(source.geometry, hostServices().global, prefs.PolyPointType,
                   prefs.AllowDiscontinuousUVs != 0, prefs.ExportDoubleSided != 0,
                   CLWObjectDB::Build::kLeaveSnapshotWork);
        valid = db->isValid();
        if (valid)
            extractor.emplace(data, prefs, source, *db);
    }

    MeshSource source;
    std::optional<CLWObjectDB> db;
    std::optional<MeshExtractor> extractor; // over db, while it is valid
    bool valid = false;
    KSH::Mesh mesh{KSH::Mesh::StandardType};
    int polygonCount = 0;
    int pointCount = 0;
};

MeshExtraction::MeshExtraction(const CLWData& data, const Preferences& prefs, const MeshSource& source)
    : m_Work(std::make_unique<Work>(data, prefs, source)) {}

MeshExtraction::~MeshExtraction() = default;

void MeshExtraction::compute() {
    Work& work = *m_Work;
    if (!work.valid)
        return;
    work.db->smoothCorners();
    KSH::Mesh& mesh = work.mesh;
    work.extractor->fill(mesh);
    mesh.frameCount = 1;
    mesh.verticesPerFrame = static_cast<std::int32_t>(mesh.vertices.size());
    mesh.parentMesh = -1;
    mesh.computeBounds();
    mesh.computeCenter();
    mesh.computeRadius();
    // Only the counts are left to show: the snapshot is given back now, by
    // the thread that used it, rather than held until the mesh is taken.
    work.polygonCount = static_cast<int>(work.db->polygons().size());
    work.pointCount = static_cast<int>(work.db->points().size());
    work.extractor.reset();
    work.db.reset();
}

KSH::Mesh MeshExtraction::finish() {
    Work& work = *m_Work;
    if (!work.valid) {
        work.db->showFailure();
        if (const LWMessageFuncs* messages = hostServices().messages)
            messages->error("Couldn't allocate object database for",
                            std::string(itemName(work.source.geometry)).c_str());
        return KSH::Mesh(KSH::Mesh::StandardType);
    }
    monitorLine("---- Mesh has %i physical polys, %i polys exported", work.polygonCount,
                static_cast<int>(work.mesh.primitives.size()));
    monitorLine("---- Mesh has %i physical points, %i points exported ", work.pointCount,
                static_cast<int>(work.mesh.vertices.size()));
    return std::move(work.mesh);
}

KSH::Mesh extractMesh(const CLWData& data, const Preferences& prefs, const MeshSource& source) {
    MeshExtraction extraction(data, prefs, source);
    extraction.compute();
    return extraction.finish();
}
