// An object's geometry in the headless host's scene: points, polygons and
// vertex maps in flat arrays, built once when an object is read and asked
// once per point or corner by the mesh services. Polygons keep their corners
// as a run of one index array and their tags as indices into a per-object
// table; a map keeps its values by point in one array sorted by point handle,
// and its values on single polygons apart, sorted by (point, polygon), so
// that a lookup is a binary search, or a table look-up for values given in
// bulk, and costs no allocation.
#pragma once

#include "lw_types.h"

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace headless {

using FVec3 = std::array<float, 3>;

struct Point {
    LWPntID id = 0;
    FVec3 base{};     // position before deformation
    FVec3 deformed{}; // position after deformation ("other" position)
};

struct Polygon {
    LWPolID id = 0;
    uint32_t firstCorner = 0; // its corners: Geometry::corners[firstCorner, firstCorner + cornerCount)
    uint32_t cornerCount = 0;
    uint32_t surface = 0; // index into Geometry::tags of its "SURF" tag
    uint32_t part = 0;    // of its "PART" tag, whose text is "" for none
};

// A point's own value on one polygon.
struct Corner {
    LWPntID point = 0;
    LWPolID polygon = 0;
    auto operator<=>(const Corner&) const = default;
};

// One vertex map of one object. The same (type, name) on several objects
// shares the scene-wide handle `Scene::vmapId`. Every value has `dimension`
// floats (the dimension of the map's first values; others are cut or padded
// with 0).
class VMap {
public:
    LWID type = 0;
    std::string name;
    int dimension = 0;

    VMap() = default;
    VMap(LWID mapType, std::string mapName, int mapDimension)
        : type(mapType), name(std::move(mapName)), dimension(mapDimension) {}

    static constexpr size_t npos = SIZE_MAX;
    // The position of the value at a point (in `points` and `valuesAt`), and
    // of the value at a point on one polygon (in `corners` and
    // `cornerValuesAt`); npos for none.
    size_t find(LWPntID point) const;
    size_t find(LWPntID point, LWPolID polygon) const;
    // Sets or replaces a value; `count` floats are given.
    void set(LWPntID point, const float* values, size_t count);
    void set(LWPntID point, LWPolID polygon, const float* values, size_t count);

    // Values in bulk: appended in any order, then `sort` makes the lists what
    // `set` one by one would have made (a later value for a point, or
    // corner, replaces an earlier one).
    void append(LWPntID point, const float* values, size_t count);
    void append(LWPntID point, LWPolID polygon, const float* values, size_t count);
    void sort();
    void reserve(size_t points, size_t corners);

    // Ascending point handle, and the values in that order.
    const std::vector<LWPntID>& points() const { return points_; }
    const std::vector<float>& values() const { return values_; }
    // Ascending (point, polygon), and the values in that order.
    const std::vector<Corner>& corners() const { return corners_; }
    const std::vector<float>& cornerValues() const { return cornerValues_; }
    std::span<const float> valuesAt(size_t index) const { return row(values_, index); }
    std::span<const float> cornerValuesAt(size_t index) const { return row(cornerValues_, index); }

private:
    std::span<const float> row(const std::vector<float>& values, size_t index) const {
        const size_t d = stride();
        return {values.data() + index * d, d};
    }
    size_t stride() const { return dimension > 0 ? static_cast<size_t>(dimension) : 0; }
    void put(std::vector<float>& to, const float* values, size_t count) const;
    // After a sort: where each point's value and corner values are, by
    // handle, when the handles lie close enough together for a table.
    void index();
    void dropIndex() {
        if (!indexed_)
            return;
        indexed_ = false;
        slotOf_.clear();
        cornerStart_.clear();
    }

    std::vector<LWPntID> points_;
    std::vector<float> values_;
    std::vector<Corner> corners_;
    std::vector<float> cornerValues_;
    bool indexed_ = false;
    uint32_t indexFirst_ = 0;           // the handle of slot 0
    std::vector<uint32_t> slotOf_;      // a slot's position in points_ + 1, 0 for none
    std::vector<uint32_t> cornerStart_; // a slot's run of corners_: [start, next start)
};

struct Geometry {
    std::vector<Point> points; // in scan order
    std::vector<Polygon> polygons;
    std::vector<LWPntID> corners; // every polygon's corners, runs in polygon order
    std::vector<std::string> tags;
    std::vector<VMap> vmaps;

    std::span<const LWPntID> cornersOf(const Polygon& p) const {
        return {corners.data() + p.firstCorner, p.cornerCount};
    }
    std::span<LWPntID> cornersOf(const Polygon& p) { return {corners.data() + p.firstCorner, p.cornerCount}; }
    const std::string& surfaceOf(const Polygon& p) const { return tags[p.surface]; }
    const std::string& partOf(const Polygon& p) const { return tags[p.part]; }
    // The tag's index, added when new.
    uint32_t tagIndex(const std::string& text);
    void addPolygon(LWPolID id, std::span<const LWPntID> points, const std::string& surface,
                    const std::string& part = "");
};

// The position of the element with handle `id` in a list of points or
// polygons, or SIZE_MAX. Objects read from a file hold consecutive handles,
// so the first guess (the offset from the first handle) is the answer;
// `fallback` searches otherwise.
template <typename T, typename Search>
size_t positionOf(const std::vector<T>& list, uint32_t id, Search fallback) {
    if (!list.empty()) {
        const size_t guess = static_cast<uint32_t>(id - list.front().id);
        if (guess < list.size() && list[guess].id == id)
            return guess;
    }
    return fallback();
}

} // namespace headless
