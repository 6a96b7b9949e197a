// Triangulating polygons: the triangles cover each polygon exactly, without
// overlapping each other, in its plane, for hand-made outlines and the
// concave and non-planar polygons of real object files.
#include "build/triangulate.h"
#include "headless/lwo2/lwo2_reader.h"
#include "support/samples.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using Outline = std::vector<Corner3f>;

struct Flat {
    double x = 0.0, y = 0.0;
};

double cross(const Flat& o, const Flat& a, const Flat& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

double area(const std::vector<Flat>& polygon) {
    double twice = 0.0;
    for (std::size_t i = 0; i < polygon.size(); ++i)
        twice += cross({}, polygon[i], polygon[(i + 1) % polygon.size()]);
    return twice / 2.0;
}

// The part of `subject` on the left of every edge of the counter-clockwise `clip`.
std::vector<Flat> clipped(std::vector<Flat> subject, const std::vector<Flat>& clip) {
    for (std::size_t e = 0; e < clip.size() && !subject.empty(); ++e) {
        const Flat& a = clip[e];
        const Flat& b = clip[(e + 1) % clip.size()];
        std::vector<Flat> kept;
        for (std::size_t i = 0; i < subject.size(); ++i) {
            const Flat& p = subject[i];
            const Flat& q = subject[(i + 1) % subject.size()];
            const double sp = cross(a, b, p), sq = cross(a, b, q);
            if (sp >= 0)
                kept.push_back(p);
            if ((sp >= 0) != (sq >= 0)) {
                const double t = sp / (sp - sq);
                kept.push_back({p.x + t * (q.x - p.x), p.y + t * (q.y - p.y)});
            }
        }
        subject = std::move(kept);
    }
    return subject;
}

// The outline in the plane of its Newell normal, worked out here on its
// own, turning counter-clockwise; empty when it has no area.
std::vector<Flat> inItsPlane(const Outline& outline) {
    const std::size_t n = outline.size();
    double normal[3] = {};
    for (std::size_t i = 0; i < n; ++i) {
        const Corner3f &a = outline[i], &b = outline[(i + 1) % n];
        normal[0] += (double{a[1]} - b[1]) * (double{a[2]} + b[2]);
        normal[1] += (double{a[2]} - b[2]) * (double{a[0]} + b[0]);
        normal[2] += (double{a[0]} - b[0]) * (double{a[1]} + b[1]);
    }
    const double length = std::hypot(normal[0], normal[1], normal[2]);
    if (length == 0.0)
        return {};
    for (double& c : normal)
        c /= length;
    double u[3] = {normal[1], -normal[0], 0.0};
    if (std::hypot(u[0], u[1]) < 0.5)
        u[0] = 0.0, u[1] = normal[2], u[2] = -normal[1];
    const double ul = std::hypot(u[0], u[1], u[2]);
    for (double& c : u)
        c /= ul;
    const double v[3] = {normal[1] * u[2] - normal[2] * u[1], normal[2] * u[0] - normal[0] * u[2],
                         normal[0] * u[1] - normal[1] * u[0]};
    std::vector<Flat> flat;
    for (const Corner3f& c : outline)
        flat.push_back({c[0] * u[0] + c[1] * u[1] + c[2] * u[2], c[0] * v[0] + c[1] * v[1] + c[2] * v[2]});
    return flat;
}

// Edges of the outline that cross each other (not merely touch).
int crossings(const std::vector<Flat>& outline) {
    const std::size_t n = outline.size();
    int found = 0;
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1)
                continue;
            const Flat &a = outline[i], &b = outline[(i + 1) % n], &c = outline[j], &d = outline[(j + 1) % n];
            if (cross(a, b, c) * cross(a, b, d) < 0 && cross(c, d, a) * cross(c, d, b) < 0)
                ++found;
        }
    }
    return found;
}

// Checks the triangles against the outline in its plane: n - 2 of them,
// every corner used, their areas summing to the outline's. A simple outline
// must also be covered without any two triangles overlapping or any turning over.
void expectCover(const Outline& outline, const std::vector<CornerTriangle>& triangles,
                 const std::string& what, bool simple = true) {
    const std::size_t n = outline.size();
    ASSERT_EQ(triangles.size(), n - 2) << what;
    const std::vector<Flat> flat = inItsPlane(outline);
    ASSERT_FALSE(flat.empty()) << what;
    const double whole = area(flat);
    ASSERT_GT(whole, 0.0) << what;

    std::vector<std::vector<Flat>> pieces;
    std::vector<bool> used(n, false);
    double sum = 0.0;
    for (const CornerTriangle& t : triangles) {
        for (int k : t) {
            ASSERT_TRUE(k >= 0 && k < static_cast<int>(n)) << what;
            used[k] = true;
        }
        pieces.push_back({flat[t[0]], flat[t[1]], flat[t[2]]});
        const double a = area(pieces.back());
        if (simple) {
            EXPECT_GE(a, -1e-9 * whole) << what << ": a triangle turned over";
        }
        sum += a;
    }
    EXPECT_NEAR(sum, whole, 1e-6 * whole) << what;
    for (std::size_t k = 0; k < n; ++k)
        EXPECT_TRUE(used[k]) << what << ": corner " << k << " is in no triangle";
    if (!simple)
        return;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        for (std::size_t j = i + 1; j < pieces.size(); ++j) {
            if (area(pieces[i]) > 0 && area(pieces[j]) > 0) {
                EXPECT_LT(area(clipped(pieces[i], pieces[j])), 1e-6 * whole)
                    << what << ": triangles " << i << " and " << j << " overlap";
            }
        }
    }
}

Outline outlineOf(const std::string& file) {
    const auto read =
        headless::lwo2::readLwo2File(kestrel_test::samplePath("objects/" + file).string());
    EXPECT_TRUE(read.ok()) << read.error;
    if (!read.ok() || read.object.layers.empty() || read.object.layers[0].polygons.empty())
        return {};
    const auto& layer = read.object.layers[0];
    Outline outline;
    for (uint32_t p : layer.polygons[0].points)
        outline.push_back(layer.points[p]);
    return outline;
}

TEST(Triangulate, TrianglesAndConvexPolygonsAreFansFromTheFirstCorner) {
    EXPECT_TRUE(triangulatePolygon({}).empty());
    EXPECT_TRUE(triangulatePolygon({{0, 0, 0}, {1, 0, 0}}).empty());
    EXPECT_EQ(triangulatePolygon({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}),
              (std::vector<CornerTriangle>{{0, 1, 2}}));
    // Either winding, any plane.
    const Outline pentagon = {{0, 0, 0}, {0, 0, 2}, {0, 1, 3}, {0, 2, 2}, {0, 2, 0}};
    const std::vector<CornerTriangle> fan = {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}};
    EXPECT_EQ(triangulatePolygon(pentagon), fan);
    EXPECT_EQ(triangulatePolygon(Outline(pentagon.rbegin(), pentagon.rend())), fan);
    // No area at all: still a fan, so every corner is kept.
    EXPECT_EQ(triangulatePolygon({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}),
              (std::vector<CornerTriangle>{{0, 1, 2}, {0, 2, 3}}));
}

TEST(Triangulate, OtherPolygonsAreCoveredExactlyWithoutOverlaps) {
    struct Case {
        const char* what;
        Outline outline;
    };
    // A five-pointed star in a plane tilted away from every axis.
    Outline star;
    for (int k = 0; k < 10; ++k) {
        const double r = k % 2 ? 0.8 : 2.0, a = k * M_PI / 5.0;
        const double x = r * std::cos(a), y = r * std::sin(a);
        star.push_back({static_cast<float>(0.8 * x + 0.36 * y), static_cast<float>(0.6 * x - 0.48 * y),
                        static_cast<float>(0.8 * y)});
    }
    const Case cases[] = {
        {"dart", {{0, 0, 0}, {2, 1, 0}, {0, 2, 0}, {1, 1, 0}}},
        {"comb",
         {{0, 0, 0},
          {5, 0, 0},
          {5, 3, 0},
          {4, 3, 0},
          {4, 1, 0},
          {3, 1, 0},
          {3, 3, 0},
          {2, 3, 0},
          {2, 1, 0},
          {1, 1, 0},
          {1, 3, 0},
          {0, 3, 0}}},
        {"collinear corners on a concave outline",
         {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 2, 0}, {1, 1, 0}, {0, 2, 0}, {0, 1, 0}}},
        {"tilted star", star},
        // A square with a square hole, joined by a cut whose two sides coincide.
        {"keyhole",
         {{0, 0, 0},
          {4, 0, 0},
          {4, 4, 0},
          {0, 4, 0},
          {0, 2, 0},
          {1, 2, 0},
          {1, 3, 0},
          {3, 3, 0},
          {3, 1, 0},
          {1, 1, 0},
          {1, 2, 0},
          {0, 2, 0}}},
        {"bent out of its plane",
         {{0, 0, 0}, {3, 0, 0.3f}, {3, 3, 0}, {2, 3, -0.2f}, {2, 1, 0.1f}, {0, 1, 0}}},
    };
    for (const Case& c : cases)
        expectCover(c.outline, triangulatePolygon(c.outline), c.what);
}

using TriangulateSamples = kestrel_test::SamplesTest;

TEST_F(TriangulateSamples, TheSampleConcavePolygonIsCoveredExactly) {
    // 66 corners round a hole, two of them used twice along the cut.
    const Outline outline = outlineOf("concave_polygon.lwo");
    ASSERT_EQ(outline.size(), 66u);
    ASSERT_EQ(crossings(inItsPlane(outline)), 0);
    expectCover(outline, triangulatePolygon(outline), "concave_polygon.lwo");
}

// Thirteen of its corners lie in one plane, five in another across it: its
// outline crosses itself in the plane of its Newell normal (as in any
// other), so overlaps cannot all be avoided there.
TEST_F(TriangulateSamples, TheSampleNonPlanarPolygonIsCoveredInThePlaneOfItsNewellNormal) {
    const Outline outline = outlineOf("nonplanar_polygon.lwo");
    ASSERT_EQ(outline.size(), 18u);
    EXPECT_GT(crossings(inItsPlane(outline)), 0);
    expectCover(outline, triangulatePolygon(outline), "nonplanar_polygon.lwo", false);
}

} // namespace
