// Polygon normals and the smoothed normals of their corners, for both
// position sets.
#include "scene/object_db.h"

#include <algorithm>
#include <cmath>

namespace {

using Vec3d = std::array<double, 3>;

Vec3d widen(const Vec3f& v) {
    return {v[0], v[1], v[2]};
}

Vec3f normalised(const Vec3d& v) {
    const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    const double scale = length > 0.0 ? 1.0 / length : 1.0;
    return {static_cast<float>(v[0] * scale), static_cast<float>(v[1] * scale),
            static_cast<float>(v[2] * scale)};
}

// (S - F) x (L - F) for the first, second and last corner.
Vec3f faceNormal(const Vec3f& first, const Vec3f& second, const Vec3f& last) {
    const Vec3d f = widen(first), s = widen(second), l = widen(last);
    const Vec3d a = {s[0] - f[0], s[1] - f[1], s[2] - f[2]};
    const Vec3d b = {l[0] - f[0], l[1] - f[1], l[2] - f[2]};
    return normalised({a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]});
}

double dot(const Vec3f& a, const Vec3f& b) {
    return static_cast<double>(a[0]) * b[0] + static_cast<double>(a[1]) * b[1] +
           static_cast<double>(a[2]) * b[2];
}

// arccos(d) <= angle, with `cosine` the cosine of the angle. Away from the
// boundary the comparison of d with the cosine decides, which saves the arc
// cosine for nearly every pair; within a margin far wider than the rounding
// of either function the arc cosine decides, so the answer is the same as
// computing it always.
// Only below 3 radians, where the cosine still falls with the angle.
bool withinAngle(double d, double angle, double cosine) {
    constexpr double kMargin = 1e-9;
    if (angle < 3.0) {
        if (d > cosine + kMargin) {
            return true;
        }
        if (d < cosine - kMargin) {
            return false;
        }
    }
    // Rounding can push the dot of two equal unit normals past 1.
    return std::acos(std::clamp(d, -1.0, 1.0)) <= angle;
}

} // namespace

void CLWObjectDB::computePolygonNormals() {
    for (PolygonRecord& polygon : m_Polygons) {
        if (polygon.cornerCount() < 3) {
            continue;
        }
        const std::span<const CornerRecord> c = corners(polygon);
        const PointRecord& f = m_Points[c.front().point];
        const PointRecord& s = m_Points[c[1].point];
        const PointRecord& l = m_Points[c.back().point];
        polygon.baseNormal = faceNormal(f.basePosition, s.basePosition, l.basePosition);
        polygon.otherNormal = faceNormal(f.otherPosition, s.otherPosition, l.otherPosition);
    }
}

void CLWObjectDB::smoothCorners() {
    // The polygon's normal plus those of the point's other polygons that lie
    // within the smoothing angle of it; each of them once per use of the point.
    auto smoothed = [this](int self, const PointRecord& point, double angle, double cosine,
                           Vec3f PolygonRecord::*normal) {
        const Vec3f& n = m_Polygons[self].*normal;
        if (!(angle > 0.0)) {
            return n;
        }
        Vec3d sum = widen(n);
        for (int other : pointPolygons(point)) {
            if (other == self) {
                continue;
            }
            const Vec3f& q = m_Polygons[other].*normal;
            if (withinAngle(dot(n, q), angle, cosine)) {
                sum = {sum[0] + q[0], sum[1] + q[1], sum[2] + q[2]};
            }
        }
        return normalised(sum);
    };
    for (size_t i = 0; i < m_Polygons.size(); ++i) {
        PolygonRecord& polygon = m_Polygons[i];
        // A polygon whose surface is unknown is not smoothed.
        const double angle = polygon.surface >= 0 ? m_Surfaces[polygon.surface].smoothingAngle : 0.0;
        const double cosine = std::cos(angle);
        const std::span<CornerRecord> own(m_Corners.data() + polygon.corners.first,
                                          static_cast<std::size_t>(polygon.cornerCount()));
        for (CornerRecord& corner : own) {
            const PointRecord& point = m_Points[corner.point];
            const int self = static_cast<int>(i);
            corner.baseNormal = smoothed(self, point, angle, cosine, &PolygonRecord::baseNormal);
            corner.otherNormal = smoothed(self, point, angle, cosine, &PolygonRecord::otherNormal);
        }
    }
}
