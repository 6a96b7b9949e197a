// The vertex maps this object carries, with each point's references into
// them and its total weight.
#include "scene/object_db.h"

#include "scene/service_lookup.h"

#include <algorithm>

void CLWObjectDB::readVMaps() {
    // Without the scene's list the object simply has no vertex maps.
    const auto* sceneObjects = lookupService<LWSceneObjects>(m_HostGlobals, LWSVC_SCENE_OBJECTS);
    const int listed = sceneObjects ? sceneObjects->numVMaps(LWVMAP_ANY) : 0;
    std::vector<float> values;
    for (int i = 0; i < listed; ++i) {
        const char* name = sceneObjects->vmapName(LWVMAP_ANY, i);
        const LWID type = sceneObjects->vmapType(LWVMAP_ANY, i);
        const int dimension = std::max(0, sceneObjects->vmapDim(LWVMAP_ANY, i));
        const LWVMapID id = name ? m_pMesh->pntVLookup(m_pMesh, type, name) : 0;
        if (id == 0) {
            continue;
        }
        // The host fills as many values as the map has; the buffer takes
        // them even if the list gave a smaller dimension.
        const int selected = m_pMesh->pntVSelect(m_pMesh, id);
        if (selected < 0) {
            continue;
        }
        VMapRecord map{name,
                       type,
                       dimension,
                       {static_cast<int>(m_VMapPoints.size()), 0},
                       static_cast<int>(m_VMapValues.size())};
        for (size_t p = 0; p < m_Points.size(); ++p) {
            values.assign(std::max({dimension, selected, 1}), 0.0f);
            if (m_pMesh->pntVGet(m_pMesh, m_Points[p].id, values.data()) == 0) {
                continue;
            }
            m_VMapPoints.push_back(static_cast<int>(p));
            m_VMapValues.insert(m_VMapValues.end(), values.begin(), values.begin() + dimension);
        }
        map.points.count = static_cast<int>(m_VMapPoints.size()) - map.points.first;
        if (map.points.count > 0) {
            m_VMaps.push_back(std::move(map));
            m_VMapIds.push_back(id);
        }
    }
    // The maps' selections above leave none the texture look-ups know of.
    m_SelectedVMap = 0;

    // Each point's references counted first, so that its share is one run
    // of the list.
    for (const VMapRecord& map : m_VMaps) {
        for (int p : vmapPoints(map)) {
            ++m_Points[p].vmapRefs.count;
        }
    }
    m_VMapRefs.resize(layOutRuns(m_Points, &PointRecord::vmapRefs));
    for (size_t m = 0; m < m_VMaps.size(); ++m) {
        const VMapRecord& map = m_VMaps[m];
        const bool weight = map.type == LWVMAP_WGHT && map.dimension > 0;
        const std::span<const int> points = vmapPoints(map);
        for (int position = 0; position < map.pointCount(); ++position) {
            PointRecord& point = m_Points[points[position]];
            m_VMapRefs[static_cast<std::size_t>(point.vmapRefs.first + point.vmapRefs.count++)] =
                VMapRef{static_cast<int>(m), position};
            if (weight) {
                point.totalWeight += vmapValue(map, position, 0);
            }
        }
    }
}
