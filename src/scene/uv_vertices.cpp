// The exported vertices (a point with one texture coordinate) and the faces
// that use them, with reversed copies of double-sided polygons.
#include "scene/object_db.h"

void CLWObjectDB::buildUVVertices() {
    const int pointCount = static_cast<int>(m_Points.size());
    m_UVVertices.reserve(pointCount);
    for (int p = 0; p < pointCount; ++p) {
        const UVLookup uv = lookupUV(p, m_PositionSet, -1);
        m_UVVertices.push_back(UVVertex{p, p, -1, uv.u, uv.v});
    }
    if (!m_AllowDiscontinuousUVs) {
        for (std::size_t c = 0; c < m_Corners.size(); ++c) {
            m_FaceCorners[c] = m_Corners[c].point;
        }
        return;
    }

    // Each point's UV vertices, chained in creation order from its own first
    // one, so that finding the first vertex of a point with a coordinate
    // looks at that point's vertices only.
    std::vector<int> next(pointCount, -1);
    std::vector<int> last(pointCount);
    for (int p = 0; p < pointCount; ++p) {
        last[p] = p;
    }
    for (size_t i = 0; i < m_Polygons.size(); ++i) {
        const PolygonRecord& polygon = m_Polygons[i];
        for (int k = 0; k < polygon.cornerCount(); ++k) {
            const int corner = polygon.corners.first + k;
            const int p = m_Corners[corner].point;
            const UVLookup uv = lookupUV(p, m_PositionSet, static_cast<int>(i));
            int chosen = p;
            if (uv.polygonSpecific) {
                chosen = -1;
                for (int at = p; at >= 0; at = next[at]) {
                    if (m_UVVertices[at].u == uv.u && m_UVVertices[at].v == uv.v) {
                        chosen = at;
                        break;
                    }
                }
                if (chosen < 0) {
                    chosen = static_cast<int>(m_UVVertices.size());
                    m_UVVertices.push_back(UVVertex{p, chosen, -1, uv.u, uv.v});
                    next.push_back(-1);
                    next[last[p]] = chosen;
                    last[p] = chosen;
                }
            }
            m_FaceCorners[corner] = chosen;
        }
    }
}

void CLWObjectDB::buildFaces() {
    m_Faces.reserve(m_Polygons.size());
    for (size_t i = 0; i < m_Polygons.size(); ++i) {
        m_Faces.push_back(FaceEntry{static_cast<int>(i), m_Polygons[i].corners, false});
    }
    if (!m_ExportDoubleSided) {
        return;
    }
    // Every front vertex has at most one back copy, made the first time a
    // double-sided polygon uses it; the back face runs the corners backwards.
    std::vector<int> backOf(m_UVVertices.size(), -1);
    for (size_t i = 0; i < m_Polygons.size(); ++i) {
        const PolygonRecord& polygon = m_Polygons[i];
        if (polygon.surface < 0 || m_Surfaces[polygon.surface].sidedness != SurfaceRecord::kDoubleSided) {
            continue;
        }
        const int count = polygon.cornerCount();
        const int first = static_cast<int>(m_FaceCorners.size());
        m_FaceCorners.resize(m_FaceCorners.size() + static_cast<std::size_t>(count));
        for (int d = 0; d < count; ++d) {
            const int front = m_FaceCorners[polygon.corners.first + d];
            if (backOf[front] < 0) {
                const UVVertex& f = m_UVVertices[front];
                const UVVertex copy{m_Corners[polygon.corners.first + d].point,
                                    static_cast<int>(m_UVVertices.size()), front, f.u, f.v};
                backOf[front] = copy.index;
                m_UVVertices.push_back(copy);
            }
            m_FaceCorners[first + count - 1 - d] = backOf[front];
        }
        m_Faces.push_back(FaceEntry{static_cast<int>(i), ListRange{first, count}, true});
    }
}
