#include "scene/object_db.h"

#include "scene/service_lookup.h"

#include <algorithm>

namespace {

// The records a scan of points or polygons fills, and how many the host
// counted.
template <typename Record> struct Scan {
    std::vector<Record>* records;
    size_t expected;
};

// A host that scans more elements than it counted is inconsistent; the scan
// is stopped rather than trusted.
template <typename Record, typename Id> int addScanned(void* data, Id id) {
    auto* scan = static_cast<Scan<Record>*>(data);
    if (scan->records->size() >= scan->expected) {
        return 1;
    }
    scan->records->emplace_back().id = id;
    return 0;
}

} // namespace

CLWObjectDB::CLWObjectDB(LWItemID item, GlobalFunc* hostGlobals, int positionSet, bool allowDiscontinuousUVs,
                         bool exportDoubleSided, Build build)
    : m_Item(item), m_HostGlobals(hostGlobals), m_PositionSet(positionSet),
      m_AllowDiscontinuousUVs(allowDiscontinuousUVs), m_ExportDoubleSided(exportDoubleSided),
      m_KeepFailure(build == Build::kLeaveSnapshotWork) {
    m_pObjects = lookupService<LWObjectInfo>(hostGlobals, LWSVC_OBJECT_INFO);
    if (m_pObjects == nullptr) {
        fail("Couldn't obtain object info global", false);
        return;
    }
    m_pMesh = m_pObjects->meshInfo(item, 1);
    if (m_pMesh == nullptr) {
        fail("Couldn't obtain mesh info for");
        return;
    }
    m_Valid = this->build();
    m_pMesh->release(m_pMesh);
    m_pMesh = nullptr;
    m_SelectedVMap = 0;
    if (m_Valid && !m_KeepFailure) {
        smoothCorners();
    }
}

bool CLWObjectDB::build() {
    const char* file = m_pObjects->filename(m_Item);
    if (file == nullptr) {
        return fail("Couldn't obtain file name for");
    }
    m_FileName = file;
    if (!scanPoints()) {
        return fail("Couldn't scan points for");
    }
    if (!scanPolygons()) {
        return fail("Couldn't scan polygons for");
    }
    // A corner naming a point the scan did not give means the host's mesh
    // is inconsistent; nothing sound can be exported from it.
    if (!resolveCorners()) {
        return fail("Couldn't match polygon vertices to points for");
    }
    listPointPolygons();
    readPositions();
    computePolygonNormals();
    readVMaps();
    if (!readSurfaces()) {
        return fail("Couldn't obtain surfaces for");
    }
    // The corner normals need nothing the texture look-ups below read, so
    // they may be left for later.
    buildUVVertices();
    buildFaces();
    return true;
}

bool CLWObjectDB::scanPoints() {
    const size_t count = static_cast<size_t>(std::max(0, m_pMesh->numPoints(m_pMesh)));
    m_Points.reserve(count);
    Scan<PointRecord> scan{&m_Points, count};
    if (m_pMesh->scanPoints(m_pMesh, addScanned<PointRecord, LWPntID>, &scan) != 0 ||
        m_Points.size() != count) {
        return false;
    }
    std::sort(m_Points.begin(), m_Points.end(),
              [](const PointRecord& a, const PointRecord& b) { return a.id < b.id; });
    return true;
}

bool CLWObjectDB::scanPolygons() {
    const size_t count = static_cast<size_t>(std::max(0, m_pMesh->numPolygons(m_pMesh)));
    m_Polygons.reserve(count);
    Scan<PolygonRecord> scan{&m_Polygons, count};
    return m_pMesh->scanPolys(m_pMesh, addScanned<PolygonRecord, LWPolID>, &scan) == 0 &&
           m_Polygons.size() == count;
}

bool CLWObjectDB::resolveCorners() {
    std::size_t total = 0;
    std::vector<int> sizes(m_Polygons.size());
    for (std::size_t i = 0; i < m_Polygons.size(); ++i) {
        sizes[i] = std::max(0, m_pMesh->polSize(m_pMesh, m_Polygons[i].id));
        total += static_cast<std::size_t>(sizes[i]);
    }
    m_Corners.resize(total);
    m_FaceCorners.resize(total);
    int first = 0;
    for (std::size_t i = 0; i < m_Polygons.size(); ++i) {
        PolygonRecord& polygon = m_Polygons[i];
        polygon.corners = ListRange{first, sizes[i]};
        for (int k = 0; k < sizes[i]; ++k) {
            const int point = findPoint(m_pMesh->polVertex(m_pMesh, polygon.id, k));
            if (point < 0) {
                return false;
            }
            m_Corners[static_cast<std::size_t>(first + k)].point = point;
        }
        first += sizes[i];
    }
    return true;
}

std::size_t CLWObjectDB::layOutRuns(std::vector<PointRecord>& points, ListRange PointRecord::*range) {
    int first = 0;
    for (PointRecord& point : points) {
        ListRange& run = point.*range;
        run.first = first;
        first += run.count;
        run.count = 0;
    }
    return static_cast<std::size_t>(first);
}

void CLWObjectDB::listPointPolygons() {
    // Counted first, so that each point's share is one run of the list.
    for (const CornerRecord& corner : m_Corners) {
        ++m_Points[corner.point].polygons.count;
    }
    m_PointPolygons.resize(layOutRuns(m_Points, &PointRecord::polygons));
    for (std::size_t i = 0; i < m_Polygons.size(); ++i) {
        for (const CornerRecord& corner : corners(m_Polygons[i])) {
            ListRange& range = m_Points[corner.point].polygons;
            m_PointPolygons[static_cast<std::size_t>(range.first + range.count++)] = static_cast<int>(i);
        }
    }
}

void CLWObjectDB::readPositions() {
    for (PointRecord& point : m_Points) {
        m_pMesh->pntBasePos(m_pMesh, point.id, point.basePosition.data());
        m_pMesh->pntOtherPos(m_pMesh, point.id, point.otherPosition.data());
    }
}

int CLWObjectDB::findPoint(LWPntID id) const {
    // Hosts tend to number an object's points consecutively; then the ID
    // tells the position, which is taken when it is the first of that ID,
    // as the search would find it.
    if (!m_Points.empty()) {
        const std::uint32_t guess =
            static_cast<std::uint32_t>(id) - static_cast<std::uint32_t>(m_Points.front().id);
        if (guess < m_Points.size() && m_Points[guess].id == id &&
            (guess == 0 || m_Points[guess - 1].id != id)) {
            return static_cast<int>(guess);
        }
    }
    auto it = std::lower_bound(m_Points.begin(), m_Points.end(), id,
                               [](const PointRecord& p, LWPntID wanted) { return p.id < wanted; });
    return it != m_Points.end() && it->id == id ? static_cast<int>(it - m_Points.begin()) : -1;
}

int CLWObjectDB::findSurface(std::string_view name) const {
    for (size_t i = 0; i < m_Surfaces.size(); ++i) {
        if (m_Surfaces[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::optional<PointWeight> CLWObjectDB::nextWeight(int point, int start, float threshold,
                                                   bool normalise) const {
    if (point < 0 || point >= static_cast<int>(m_Points.size())) {
        return std::nullopt;
    }
    const PointRecord& p = m_Points[point];
    if (start < 0 || start > p.vmapCount()) {
        return std::nullopt;
    }
    for (int i = start; i < p.vmapCount(); ++i) {
        // A map lists each point once, so the reference's position is where
        // a search of the map's points would find it.
        const VMapRef& ref = m_VMapRefs[static_cast<std::size_t>(p.vmapRefs.first + i)];
        const VMapRecord& map = m_VMaps[ref.vmap];
        if (map.type != LWVMAP_WGHT || map.dimension <= 0) {
            continue;
        }
        const float value = vmapValue(map, ref.position, 0);
        if (value > threshold) {
            // Weights may be negative, so the total can be 0 while a value is
            // not; such a value is left as it is rather than made infinite.
            const bool divide = normalise && p.totalWeight != 0.0f;
            return PointWeight{i + 1, map.name, divide ? value / p.totalWeight : value};
        }
    }
    return std::nullopt;
}

const char* CLWObjectDB::itemName() const {
    const auto* items = lookupService<LWItemInfo>(m_HostGlobals, LWSVC_ITEM_INFO);
    const char* name = items ? items->name(m_Item) : nullptr;
    return name ? name : "";
}

void CLWObjectDB::showError(const char* line1, const char* line2) const {
    if (const auto* messages = lookupService<LWMessageFuncs>(m_HostGlobals, LWSVC_MESSAGES)) {
        messages->error(line1, line2);
    }
}

void CLWObjectDB::showFailure() {
    if (!m_FailureLine1.empty()) {
        showError(m_FailureLine1.c_str(), m_FailureLine2.c_str());
    }
    m_FailureLine1.clear();
    m_FailureLine2.clear();
}

bool CLWObjectDB::fail(const char* message, bool nameItem) {
    if (m_KeepFailure) {
        m_FailureLine1 = message;
        m_FailureLine2 = nameItem ? itemName() : "";
    } else {
        showError(message, nameItem ? itemName() : "");
    }
    m_FileName.clear();
    m_Points.clear();
    m_Polygons.clear();
    m_VMaps.clear();
    m_VMapIds.clear();
    m_Surfaces.clear();
    m_SurfaceUVMaps.clear();
    m_SurfaceUVRecords.clear();
    m_UVVertices.clear();
    m_Faces.clear();
    m_PointPolygons.clear();
    m_VMapRefs.clear();
    m_Corners.clear();
    m_FaceCorners.clear();
    m_VMapPoints.clear();
    m_VMapValues.clear();
    return false;
}
