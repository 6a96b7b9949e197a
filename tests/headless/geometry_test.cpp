// Vertex maps and polygons in the flat geometry: values given in bulk, in
// any order, end as values set one by one would, and lookups find exactly
// what is there.
#include "headless/geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using headless::Corner;
using headless::VMap;

struct Record {
    LWPntID point;
    LWPolID polygon; // 0: a value at the point itself
    float value;
};

std::vector<float> valuesOf(const VMap& map, const Record& r) {
    const size_t at = r.polygon ? map.find(r.point, r.polygon) : map.find(r.point);
    if (at == VMap::npos)
        return {};
    const auto values = r.polygon ? map.cornerValuesAt(at) : map.valuesAt(at);
    return {values.begin(), values.end()};
}

TEST(GeometryTest, ValuesGivenInBulkEndAsValuesSetOneByOne) {
    const std::vector<std::vector<Record>> cases = {
        {{10, 0, 1}, {11, 0, 2}, {12, 0, 3}},                            // point order, as files come
        {{12, 0, 3}, {10, 0, 1}, {30, 0, 4}, {11, 0, 2}},                // any order, with a gap
        {{10, 0, 1}, {11, 0, 2}, {10, 0, 5}, {10, 0, 6}},                // the last value of a point wins
        {{10, 20, 1}, {10, 21, 2}, {10, 20, 3}, {9, 21, 4}},             // the same on polygons
        {{11, 0, 1}, {11, 20, 2}, {10, 20, 3}, {11, 0, 4}, {12, 20, 5}}, // both kinds at once
    };
    for (size_t c = 0; c < cases.size(); ++c) {
        SCOPED_TRACE(c);
        VMap bulk(LWVMAP_TXUV, "uv", 2), single(LWVMAP_TXUV, "uv", 2);
        for (const Record& r : cases[c]) {
            const float v[2] = {r.value, -r.value};
            r.polygon ? bulk.append(r.point, r.polygon, v, 2) : bulk.append(r.point, v, 2);
            r.polygon ? single.set(r.point, r.polygon, v, 2) : single.set(r.point, v, 2);
        }
        bulk.sort();
        EXPECT_EQ(bulk.points(), single.points());
        EXPECT_EQ(bulk.values(), single.values());
        EXPECT_EQ(bulk.corners(), single.corners());
        EXPECT_EQ(bulk.cornerValues(), single.cornerValues());
        EXPECT_TRUE(std::is_sorted(bulk.points().begin(), bulk.points().end()));
        EXPECT_TRUE(std::is_sorted(bulk.corners().begin(), bulk.corners().end()));
        // Every record's point answers the value that came last for it.
        for (const Record& r : cases[c]) {
            float last = 0;
            for (const Record& s : cases[c])
                if (s.point == r.point && s.polygon == r.polygon)
                    last = s.value;
            EXPECT_EQ(valuesOf(bulk, r), (std::vector<float>{last, -last}));
        }
    }
}

// Values set one by one are searched for, values given in bulk looked up
// in a table unless their handles spread too widely: every way answers
// exactly the values there are.
TEST(GeometryTest, LookupsAnswerNothingForValuesThatAreNotThere) {
    for (const bool bulk : {false, true}) {
        for (const LWPntID far : {7u, 0x80000000u}) {
            SCOPED_TRACE(testing::Message() << "bulk " << bulk << " far " << far);
            VMap map(LWVMAP_TXUV, "uv", 1);
            EXPECT_EQ(map.find(5), VMap::npos);
            EXPECT_EQ(map.find(5, 7), VMap::npos);
            const float v[1] = {1};
            for (const Record& r : {Record{far, 0, 1}, Record{5, 0, 1}, Record{6, 9, 1}, Record{6, 3, 1}}) {
                if (bulk)
                    r.polygon ? map.append(r.point, r.polygon, v, 1) : map.append(r.point, v, 1);
                else
                    r.polygon ? map.set(r.point, r.polygon, v, 1) : map.set(r.point, v, 1);
            }
            if (bulk)
                map.sort();
            for (LWPntID missing : {0u, 4u, 6u, 8u, far + 1, far - 1, 0xFFFFFFFFu})
                EXPECT_EQ(map.find(missing), VMap::npos) << missing;
            EXPECT_EQ(map.find(6, 8), VMap::npos);
            EXPECT_EQ(map.find(5, 9), VMap::npos);
            EXPECT_EQ(map.find(far, 9), VMap::npos);
            EXPECT_EQ(map.find(7, 9), VMap::npos);
            EXPECT_EQ(map.find(5), 0u);
            EXPECT_EQ(map.find(far), 1u);
            EXPECT_EQ(map.find(6, 3), 0u);
            EXPECT_EQ(map.find(6, 9), 1u);
            // A value added after a bulk load is found as well.
            map.set(4, v, 1);
            map.set(8, 1, v, 1);
            EXPECT_EQ(map.find(4), 0u);
            EXPECT_EQ(map.find(far), 2u);
            EXPECT_EQ(map.find(8, 1), 2u);
        }
    }
}

// A value has the map's dimension whatever was given: cut, or padded with
// 0; a map without values per point still knows its points.
TEST(GeometryTest, ValuesTakeTheMapsDimension) {
    VMap color(LWVMAP_RGB, "paint", 3);
    const float four[] = {1, 2, 3, 4};
    color.append(2, four, 4);
    color.append(1, four, 1);
    color.sort();
    EXPECT_EQ(color.values(), (std::vector<float>{1, 0, 0, 1, 2, 3}));

    VMap pick(LWVMAP_PICK, "chosen", 0);
    pick.append(3, four, 2);
    pick.sort();
    ASSERT_NE(pick.find(3), VMap::npos);
    EXPECT_TRUE(pick.valuesAt(pick.find(3)).empty());
    EXPECT_EQ(pick.find(2), VMap::npos);
}

// Handles that run consecutively answer by offset; others by search.
TEST(GeometryTest, PositionsByHandleFollowTheList) {
    std::vector<headless::Point> points = {{100, {}, {}}, {101, {}, {}}, {102, {}, {}}};
    int searches = 0;
    const auto search = [&] { return ++searches, SIZE_MAX; };
    EXPECT_EQ(headless::positionOf(points, 101, search), 1u);
    EXPECT_EQ(searches, 0);
    EXPECT_EQ(headless::positionOf(points, 103, search), SIZE_MAX);
    EXPECT_EQ(headless::positionOf(points, 99, search), SIZE_MAX);
    points[1].id = 500;
    EXPECT_EQ(headless::positionOf(points, 102, search), 2u);
    EXPECT_EQ(headless::positionOf(points, 101, search), SIZE_MAX);
    EXPECT_EQ(searches, 3);
}

TEST(GeometryTest, PolygonsKeepTheirCornersAndTags) {
    headless::Geometry g;
    const LWPntID square[] = {1, 2, 3, 4}, triangle[] = {4, 3, 5};
    g.addPolygon(10, square, "Skin");
    g.addPolygon(11, triangle, "Bone", "Arm");
    g.addPolygon(12, triangle, "Skin", "Arm");
    ASSERT_EQ(g.polygons.size(), 3u);
    EXPECT_EQ(std::vector<LWPntID>(g.cornersOf(g.polygons[1]).begin(), g.cornersOf(g.polygons[1]).end()),
              (std::vector<LWPntID>{4, 3, 5}));
    EXPECT_EQ(g.cornersOf(g.polygons[2]).size(), 3u);
    EXPECT_EQ(g.surfaceOf(g.polygons[0]), "Skin");
    EXPECT_EQ(g.partOf(g.polygons[0]), "");
    EXPECT_EQ(g.surfaceOf(g.polygons[1]), "Bone");
    EXPECT_EQ(g.partOf(g.polygons[2]), "Arm");
    EXPECT_EQ(g.tags.size(), 4u); // each text once: "Skin", "", "Bone", "Arm"
    EXPECT_EQ(g.corners.size(), 10u);
}

} // namespace
