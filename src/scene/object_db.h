// A read-only snapshot of one object's geometry, taken through the host's
// mesh services in one go so that the mesh builder can walk it freely: the
// points and polygons with their normals, the vertex maps, the surfaces, and
// on top of them the exported vertices (a point with one texture coordinate)
// and the faces to export, with reversed copies of double-sided polygons.
#pragma once

#include "lw_mesh.h"
#include "lw_services.h"
#include "scene/surface.h"

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

using Vec3f = std::array<float, 3>;

// One vertex map that has a value at a point: the map, and where the point
// is in that map's lists.
struct VMapRef {
    int vmap = 0;
    int position = 0;
};

// A record's share of one of the database's flat lists: `count` entries
// from `first`.
struct ListRange {
    int first = 0;
    int count = 0;
};

struct PointRecord {
    LWPntID id = 0;
    Vec3f basePosition{};
    Vec3f otherPosition{}; // after deformation
    ListRange polygons; // in pointPolygons(): every polygon using the point, in polygon order, once per use
    ListRange vmapRefs; // in vmapRefs(): in map order
    float totalWeight = 0.0f; // sum of the point's values in all weight maps

    int polygonCount() const { return polygons.count; }
    int vmapCount() const { return vmapRefs.count; }
};

struct CornerRecord {
    int point = 0;
    Vec3f baseNormal{}; // smoothed vertex normals of this corner
    Vec3f otherNormal{};
};

struct PolygonRecord {
    LWPolID id = 0;
    int surface = -1; // index into the surfaces, -1 when not found
    Vec3f baseNormal{};
    Vec3f otherNormal{};
    // In corners(), and the UV vertex of each corner at the same place in
    // cornerUVs().
    ListRange corners;

    int cornerCount() const { return corners.count; }
};

struct VMapRecord {
    std::string name;
    LWID type = 0;
    int dimension = 0;
    ListRange points;   // in vmapPoints(): the points that carry a value, in point order
    int firstValue = 0; // in vmapValues(): `dimension` values a carrying point, in the same order

    int pointCount() const { return points.count; }
};

struct UVVertex {
    int point = 0;
    int index = 0;   // its position in the UV vertex list
    int source = -1; // a back-side copy: the front vertex it copies
    double u = 0.0;
    double v = 0.0;
};

struct FaceEntry {
    int polygon = 0;
    ListRange corners; // in faceCorners(): UV vertices in export order
    bool backSide = false;
};

// One weight of a point as `nextWeight` lists them; `next` resumes the walk.
// The name is the database's own and lives as long as the database.
struct PointWeight {
    int next = 0;
    std::string_view mapName;
    float weight = 0.0f;
};

class CLWObjectDB {
public:
    // Position sets: the base positions, or those after deformation.
    static constexpr int kNormalPositions = 0;
    static constexpr int kTransformedPositions = 1;

    // What the constructor leaves undone. kEverything: nothing. kLeaveSnapshotWork:
    // the corner normals wait for smoothCorners(), which asks nothing of the
    // host and so may run on another thread, and a failure's host error waits
    // for showFailure(), so that it can be shown in the order of the export.
    enum class Build { kEverything, kLeaveSnapshotWork };

    // Builds everything; a failure shows one host error naming the item and
    // leaves an empty, invalid database.
    CLWObjectDB(LWItemID item, GlobalFunc* hostGlobals, int positionSet, bool allowDiscontinuousUVs,
                bool exportDoubleSided, Build build = Build::kEverything);

    // The smoothed normals of every corner (from the polygons' own normals,
    // the points' polygons and the surfaces' smoothing angles).
    void smoothCorners();
    // The host error of a failed build that was kept for later; once.
    void showFailure();

    bool isValid() const { return m_Valid; }

    LWItemID item() const { return m_Item; }
    const std::string& fileName() const { return m_FileName; }
    int positionSet() const { return m_PositionSet; }
    const std::vector<PointRecord>& points() const { return m_Points; }
    const std::vector<PolygonRecord>& polygons() const { return m_Polygons; }
    const std::vector<VMapRecord>& vmaps() const { return m_VMaps; }
    const std::vector<SurfaceRecord>& surfaces() const { return m_Surfaces; }
    // The first point-count entries are the points' own, in point order.
    const std::vector<UVVertex>& uvVertices() const { return m_UVVertices; }
    const std::vector<FaceEntry>& faces() const { return m_Faces; }

    // The flat lists the records' ranges index.
    std::span<const int> pointPolygons(const PointRecord& point) const {
        return slice(m_PointPolygons, point.polygons);
    }
    std::span<const VMapRef> vmapRefs(const PointRecord& point) const {
        return slice(m_VMapRefs, point.vmapRefs);
    }
    std::span<const CornerRecord> corners(const PolygonRecord& polygon) const {
        return slice(m_Corners, polygon.corners);
    }
    // A front face's corners are its polygon's: the same list.
    std::span<const int> cornerUVs(const PolygonRecord& polygon) const {
        return slice(m_FaceCorners, polygon.corners);
    }
    std::span<const int> faceCorners(const FaceEntry& face) const {
        return slice(m_FaceCorners, face.corners);
    }
    std::span<const int> vmapPoints(const VMapRecord& map) const { return slice(m_VMapPoints, map.points); }
    // Every value of the map, `dimension` a carrying point.
    std::span<const float> vmapValues(const VMapRecord& map) const {
        return slice(m_VMapValues, {map.firstValue, map.pointCount() * map.dimension});
    }
    // The value of coordinate `d` of the map's carrying point at `position`.
    float vmapValue(const VMapRecord& map, int position, int d) const {
        return m_VMapValues[static_cast<std::size_t>(map.firstValue + position * map.dimension + d)];
    }

    // -1 when the host ID is not among the points.
    int findPoint(LWPntID id) const;
    // The first surface of exactly that name, or -1.
    int findSurface(std::string_view name) const;
    // The point's next weight-map value strictly above `threshold`, walking
    // its map references from `start`; divided by the point's total weight
    // when `normalise` is set. Nothing when no such map is left.
    std::optional<PointWeight> nextWeight(int point, int start, float threshold, bool normalise) const;
    // The texture coordinate of a point in a position set, on one polygon or
    // (polygon -1) in general. Never fails: without a service, a surface, an
    // image colour layer or its map the answer is (1, 1); a point the map has
    // no value for gets (0, 0).
    UVLookup lookupUV(int point, int positionSet, int polygon) const;

private:
    template <typename T> static std::span<const T> slice(const std::vector<T>& list, ListRange range) {
        return {list.data() + range.first, static_cast<std::size_t>(range.count)};
    }

    // Each point's `range` holds a count: the ranges become consecutive runs
    // from 0, in point order, with their counts back at 0 for filling.
    // Answers the length of all runs.
    static std::size_t layOutRuns(std::vector<PointRecord>& points, ListRange PointRecord::*range);

    bool scanPoints();
    bool scanPolygons();
    bool resolveCorners();
    void listPointPolygons();
    void readPositions();
    void computePolygonNormals();
    void readVMaps();
    bool readSurfaces();
    void buildUVVertices();
    void buildFaces();

    bool build();
    // Shows the host error (second line: the item's name) and empties the
    // database; answers false for the caller to pass on.
    bool fail(const char* message, bool nameItem = true);
    void showError(const char* line1, const char* line2) const;
    const char* itemName() const;

    LWItemID m_Item = 0;
    GlobalFunc* m_HostGlobals = nullptr;
    std::string m_FileName;
    int m_PositionSet = kNormalPositions;
    bool m_AllowDiscontinuousUVs = false;
    bool m_ExportDoubleSided = false;
    bool m_Valid = false;
    bool m_KeepFailure = false;
    // The host error of a failed build until showFailure() (kLeaveSnapshotWork).
    std::string m_FailureLine1;
    std::string m_FailureLine2;

    std::vector<PointRecord> m_Points;     // sorted by host ID
    std::vector<PolygonRecord> m_Polygons; // in the host's scan order
    std::vector<VMapRecord> m_VMaps;
    std::vector<SurfaceRecord> m_Surfaces;
    std::vector<UVVertex> m_UVVertices;
    std::vector<FaceEntry> m_Faces;
    // The lists behind the records' ranges, each filled once in record order.
    std::vector<int> m_PointPolygons;
    std::vector<VMapRef> m_VMapRefs;
    std::vector<CornerRecord> m_Corners;
    std::vector<int> m_FaceCorners; // the polygons' corner UVs first, then the back faces'
    std::vector<int> m_VMapPoints;
    std::vector<float> m_VMapValues;

    // Held while the database is built; texture lookups during the build
    // reuse the mesh instead of asking the host for one per corner.
    const LWObjectInfo* m_pObjects = nullptr;
    const LWTextureFuncs* m_pTextures = nullptr;
    LWMeshInfo* m_pMesh = nullptr;
    // The host's ID of each of m_VMaps.
    std::vector<LWVMapID> m_VMapIds;
    // While the database is built: the UV map of each surface's colour layer
    // (0 for none), asked of the host once instead of once per corner, and
    // the entry of m_VMaps that holds its values (-1 when none holds both
    // coordinates), so that a point's own coordinate is not asked again.
    std::vector<LWVMapID> m_SurfaceUVMaps;
    std::vector<int> m_SurfaceUVRecords;
    // While the database is built: the map last selected on the mesh and the
    // dimension the host answered, so that the corners of one UV map select
    // it once rather than once each (0 when no selection is known).
    mutable LWVMapID m_SelectedVMap = 0;
    mutable int m_SelectedDimension = -1;
};
