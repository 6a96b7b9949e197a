#include "build/triangulate.h"

#include <cmath>
#include <cstddef>
#include <numeric>

namespace {

constexpr double kTwoPi = 6.283185307179586476925;

struct Point2 {
    double x = 0.0;
    double y = 0.0;
    bool operator==(const Point2&) const = default;
};

// Twice the signed area of (o, a, b): positive when they turn counter-clockwise.
double turn(const Point2& o, const Point2& a, const Point2& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// The corners in the plane the polygon's Newell normal stands on, with axes
// chosen so that the polygon winds counter-clockwise there. Empty when the
// polygon has no area to orient it by.
std::vector<Point2> inItsPlane(const std::vector<Corner3f>& corners) {
    const std::size_t n = corners.size();
    double normal[3] = {0.0, 0.0, 0.0};
    for (std::size_t i = 0; i < n; ++i) {
        const Corner3f& a = corners[i];
        const Corner3f& b = corners[(i + 1) % n];
        normal[0] += (double{a[1]} - b[1]) * (double{a[2]} + b[2]);
        normal[1] += (double{a[2]} - b[2]) * (double{a[0]} + b[0]);
        normal[2] += (double{a[0]} - b[0]) * (double{a[1]} + b[1]);
    }
    const double length = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
    if (!(length > 0.0) || !std::isfinite(length))
        return {};
    for (double& c : normal)
        c /= length;

    // u across the axis the normal leans on least, v = normal x u, so that
    // (u, v, normal) is right-handed like the Newell normal's winding.
    int least = 0;
    for (int axis = 1; axis < 3; ++axis)
        if (std::fabs(normal[axis]) < std::fabs(normal[least]))
            least = axis;
    double e[3] = {0.0, 0.0, 0.0};
    e[least] = 1.0;
    double u[3] = {e[1] * normal[2] - e[2] * normal[1], e[2] * normal[0] - e[0] * normal[2],
                   e[0] * normal[1] - e[1] * normal[0]};
    const double uLength = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    for (double& c : u)
        c /= uLength;
    const double v[3] = {normal[1] * u[2] - normal[2] * u[1], normal[2] * u[0] - normal[0] * u[2],
                         normal[0] * u[1] - normal[1] * u[0]};

    std::vector<Point2> points;
    points.reserve(n);
    const Corner3f& origin = corners[0];
    for (const Corner3f& c : corners) {
        const double d[3] = {double{c[0]} - origin[0], double{c[1]} - origin[1], double{c[2]} - origin[2]};
        points.push_back({d[0] * u[0] + d[1] * u[1] + d[2] * u[2], d[0] * v[0] + d[1] * v[1] + d[2] * v[2]});
    }
    return points;
}

// Every corner turns the same way and the outline goes round exactly once.
bool isConvex(const std::vector<Point2>& points) {
    // Corners repeated one after the other make no turn.
    std::vector<Point2> distinct;
    for (const Point2& p : points)
        if (distinct.empty() || !(distinct.back() == p))
            distinct.push_back(p);
    while (distinct.size() > 1 && distinct.back() == distinct.front())
        distinct.pop_back();
    const std::size_t n = distinct.size();
    if (n < 3)
        return false;
    double turning = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const Point2& a = distinct[(i + n - 1) % n];
        const Point2& b = distinct[i];
        const Point2& c = distinct[(i + 1) % n];
        const double ex = b.x - a.x, ey = b.y - a.y, fx = c.x - b.x, fy = c.y - b.y;
        const double cross = ex * fy - ey * fx;
        const double dot = ex * fx + ey * fy;
        if (cross < -1e-12 * std::sqrt((ex * ex + ey * ey) * (fx * fx + fy * fy)))
            return false;
        turning += std::atan2(cross, dot);
    }
    return std::fabs(turning - kTwoPi) < 1e-6;
}

std::vector<CornerTriangle> fan(int corners) {
    std::vector<CornerTriangle> triangles;
    for (int i = 1; i + 1 < corners; ++i)
        triangles.push_back({0, i, i + 1});
    return triangles;
}

// Ear clipping of a counter-clockwise outline. Only corners that do not
// turn left can lie inside an ear of a simple outline, so only they are
// tested against a candidate. An outline that crosses itself may leave no
// ear to find; the work spent looking is bounded, after which the corners
// are cut in order.
class EarClipper {
public:
    explicit EarClipper(const std::vector<Point2>& points)
        : m_Points(points), m_Left(points.size()), m_Budget(4 * points.size() * points.size() + 4096) {
        std::iota(m_Left.begin(), m_Left.end(), 0);
    }

    std::vector<CornerTriangle> run() {
        std::size_t start = 0;
        while (m_Left.size() > 3) {
            const std::size_t m = m_Left.size();
            std::size_t chosen = m;
            for (std::size_t t = 0; t < m && chosen == m; ++t)
                if (isEar((start + t) % m))
                    chosen = (start + t) % m;
            if (chosen == m)
                chosen = leastBad(start);
            clip(chosen);
            start = chosen == 0 ? m_Left.size() - 1 : chosen - 1;
        }
        m_Triangles.push_back({m_Left[0], m_Left[1], m_Left[2]});
        return std::move(m_Triangles);
    }

private:
    const Point2& at(std::size_t k) const { return m_Points[m_Left[k]]; }
    std::size_t previous(std::size_t k) const { return (k + m_Left.size() - 1) % m_Left.size(); }
    std::size_t next(std::size_t k) const { return (k + 1) % m_Left.size(); }
    double turnAt(std::size_t k) const { return turn(at(previous(k)), at(k), at(next(k))); }

    bool isEar(std::size_t k) { return m_Budget > 0 && turnAt(k) > 0.0 && cornersInside(k, 1) == 0; }

    // No ear: the corner turning left whose triangle holds the fewest
    // others, or once the budget is spent the first one from `start`; any
    // corner when none turns left.
    std::size_t leastBad(std::size_t start) {
        const std::size_t m = m_Left.size();
        std::size_t chosen = start % m, fewest = static_cast<std::size_t>(-1);
        for (std::size_t t = 0; t < m && fewest > 0; ++t) {
            const std::size_t k = (start + t) % m;
            if (!(turnAt(k) > 0.0))
                continue;
            if (m_Budget == 0)
                return k;
            if (const std::size_t inside = cornersInside(k); inside < fewest) {
                fewest = inside;
                chosen = k;
            }
        }
        return chosen;
    }

    // The corners not turning left that lie in or on the triangle cut at k,
    // counted up to `enough`; corners on its own corners do not count.
    std::size_t cornersInside(std::size_t k, std::size_t enough = static_cast<std::size_t>(-1)) {
        const std::size_t ka = previous(k), kc = next(k);
        const Point2 &a = at(ka), &b = at(k), &c = at(kc);
        std::size_t inside = 0;
        for (std::size_t j = 0; j < m_Left.size() && inside < enough && m_Budget > 0; ++j, --m_Budget) {
            if (j == ka || j == k || j == kc || turnAt(j) > 0.0)
                continue;
            const Point2& q = at(j);
            if (q == a || q == b || q == c)
                continue;
            if (turn(a, b, q) >= 0.0 && turn(b, c, q) >= 0.0 && turn(c, a, q) >= 0.0)
                ++inside;
        }
        return inside;
    }

    void clip(std::size_t k) {
        m_Triangles.push_back({m_Left[previous(k)], m_Left[k], m_Left[next(k)]});
        m_Left.erase(m_Left.begin() + static_cast<std::ptrdiff_t>(k));
    }

    const std::vector<Point2>& m_Points;
    std::vector<int> m_Left; // corners not yet cut off, in order
    std::size_t m_Budget;    // corner tests left
    std::vector<CornerTriangle> m_Triangles;
};

} // namespace

std::vector<CornerTriangle> triangulatePolygon(const std::vector<Corner3f>& corners) {
    const int n = static_cast<int>(corners.size());
    if (n < 3)
        return {};
    if (n == 3)
        return {{0, 1, 2}};
    const std::vector<Point2> points = inItsPlane(corners);
    if (points.empty() || isConvex(points))
        return fan(n);
    return EarClipper(points).run();
}
