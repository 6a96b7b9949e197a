/*
 * Stores map values as rows beside sorted keys, finds them by handle, and packs polygons into
 * shared corner and tag arrays. Values arrive one at a time through `set`, which keeps the order
 * itself, or through `append`, after which `sort` must run before any `find` or `set`. Sorting
 * also builds the handle table that `find` prefers; an insertion or an append drops it, and `find`
 * falls back to binary search.
 */
#include "headless/geometry.h"

#include <algorithm>
#include <numeric>

namespace headless {

namespace {

// Sorts keys (and their rows of `stride` values) stably, keeping the last of
// equal keys, unless they are in strictly ascending order already, which is
// how a file's records usually come.
template <typename Key> void sortRows(std::vector<Key>& keys, std::vector<float>& values, size_t stride) {
    // Looks for a neighbour pair that does not ascend; equal keys count as one, so duplicates are
    // also sent through the sort.
    if (std::adjacent_find(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return !(a < b); }) ==
        keys.end())
        return;
    // Positions are sorted instead of keys so that each row can follow its key. Stability leaves
    // equal keys in the order given, which makes the last of them the latest.
    std::vector<uint32_t> order(keys.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return keys[a] < keys[b]; });
    std::vector<Key> sortedKeys;
    std::vector<float> sortedValues;
    sortedKeys.reserve(keys.size());
    sortedValues.reserve(values.size());
    for (size_t i = 0; i < order.size(); ++i) {
        // Keys 7, 3, 7 give the order 1, 0, 2: position 0 is skipped, and 7 keeps the row of
        // position 2.
        if (i + 1 < order.size() && !(keys[order[i]] < keys[order[i + 1]]))
            continue; // a later one replaces it
        sortedKeys.push_back(keys[order[i]]);
        const auto row = values.begin() + static_cast<std::ptrdiff_t>(order[i] * stride);
        sortedValues.insert(sortedValues.end(), row, row + static_cast<std::ptrdiff_t>(stride));
    }
    keys = std::move(sortedKeys);
    values = std::move(sortedValues);
}

// Replaces the row of `key`, or inserts key and row in order; true when
// inserted (the positions after it moved).
template <typename Key>
bool replaceOrInsert(std::vector<Key>& keys, std::vector<float>& values, const Key& key,
                     const std::vector<float>& row) {
    const auto it = std::lower_bound(keys.begin(), keys.end(), key);
    // Rows lie in key order, so key position 2 with rows of 3 floats starts at 6. The row must
    // have the map's full stride, which `put` sees to.
    const auto at =
        values.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(it - keys.begin()) * row.size());
    if (it != keys.end() && *it == key) {
        std::copy(row.begin(), row.end(), at);
        return false;
    }
    keys.insert(it, key);
    values.insert(at, row.begin(), row.end());
    return true;
}

} // namespace

size_t VMap::find(LWPntID point) const {
    if (indexed_) {
        // A handle below the first wraps round to a huge slot and fails the size check. The table
        // is empty when the map has corner values only.
        const size_t slot = static_cast<uint32_t>(point - indexFirst_);
        return slot < slotOf_.size() && slotOf_[slot] != 0 ? slotOf_[slot] - 1 : npos;
    }
    const auto it = std::lower_bound(points_.begin(), points_.end(), point);
    return it != points_.end() && *it == point ? static_cast<size_t>(it - points_.begin()) : npos;
}

size_t VMap::find(LWPntID point, LWPolID polygon) const {
    if (indexed_) {
        const size_t slot = static_cast<uint32_t>(point - indexFirst_);
        // A run needs the next slot's start as well, hence the + 1; this also covers an empty
        // table.
        if (slot + 1 >= cornerStart_.size())
            return npos;
        for (uint32_t i = cornerStart_[slot]; i < cornerStart_[slot + 1]; ++i)
            if (corners_[i].polygon == polygon)
                return i;
        return npos;
    }
    const Corner key{point, polygon};
    const auto it = std::lower_bound(corners_.begin(), corners_.end(), key);
    return it != corners_.end() && *it == key ? static_cast<size_t>(it - corners_.begin()) : npos;
}

// Needs both lists sorted, as it takes the lowest and highest handles from their ends.
void VMap::index() {
    dropIndex();
    if (points_.empty() && corners_.empty())
        return;
    uint32_t first = UINT32_MAX, last = 0;
    if (!points_.empty()) {
        first = points_.front();
        last = points_.back();
    }
    if (!corners_.empty()) {
        first = std::min(first, corners_.front().point);
        last = std::max(last, corners_.back().point);
    }
    const size_t span = size_t{last} - first + 1;
    // Bounds the table's size by the number of values: 100 points and no corners allow a span of
    // up to 464.
    if (span > 4 * (points_.size() + corners_.size()) + 64)
        return; // handles spread too widely: binary search
    indexed_ = true;
    indexFirst_ = first;
    if (!points_.empty()) {
        slotOf_.assign(span, 0);
        for (size_t i = 0; i < points_.size(); ++i)
            slotOf_[points_[i] - first] = static_cast<uint32_t>(i + 1);
    }
    if (!corners_.empty()) {
        // Counts go one slot up so that the running sum turns them into starts. Corners in slots
        // 0, 0 and 2 of a span of 3 count as 0, 2, 0, 1 and become 0, 2, 2, 3; slot 1 has the
        // empty run [2, 2).
        cornerStart_.assign(span + 1, 0);
        for (const Corner& c : corners_)
            ++cornerStart_[c.point - first + 1];
        for (size_t slot = 1; slot <= span; ++slot)
            cornerStart_[slot] += cornerStart_[slot - 1];
    }
}

void VMap::put(std::vector<float>& to, const float* values, size_t count) const {
    const size_t d = stride();
    const size_t given = std::min(count, d);
    to.insert(to.end(), values, values + given);
    to.insert(to.end(), d - given, 0.0f);
}

void VMap::set(LWPntID point, const float* values, size_t count) {
    std::vector<float> row;
    put(row, values, count);
    // Replacing a row moves nothing, so the table stays valid; only an insertion drops it, and it
    // is not rebuilt until the next `sort`.
    if (replaceOrInsert(points_, values_, point, row))
        dropIndex();
}

void VMap::set(LWPntID point, LWPolID polygon, const float* values, size_t count) {
    std::vector<float> row;
    put(row, values, count);
    if (replaceOrInsert(corners_, cornerValues_, Corner{point, polygon}, row))
        dropIndex();
}

void VMap::append(LWPntID point, const float* values, size_t count) {
    dropIndex();
    points_.push_back(point);
    put(values_, values, count);
}

void VMap::append(LWPntID point, LWPolID polygon, const float* values, size_t count) {
    dropIndex();
    corners_.push_back(Corner{point, polygon});
    put(cornerValues_, values, count);
}

void VMap::sort() {
    sortRows(points_, values_, stride());
    sortRows(corners_, cornerValues_, stride());
    index();
}

// The counts are values still to come, on top of those already held.
void VMap::reserve(size_t points, size_t corners) {
    points_.reserve(points_.size() + points);
    values_.reserve(values_.size() + points * stride());
    corners_.reserve(corners_.size() + corners);
    cornerValues_.reserve(cornerValues_.size() + corners * stride());
}

// New tags go at the end, so the indices polygons already hold stay right.
uint32_t Geometry::tagIndex(const std::string& text) {
    const auto it = std::find(tags.begin(), tags.end(), text);
    if (it != tags.end())
        return static_cast<uint32_t>(it - tags.begin());
    tags.push_back(text);
    return static_cast<uint32_t>(tags.size() - 1);
}

void Geometry::addPolygon(LWPolID id, std::span<const LWPntID> points, const std::string& surface,
                          const std::string& part) {
    const uint32_t surfaceTag = tagIndex(surface);
    const uint32_t partTag = tagIndex(part);
    // The corner count is taken before the new corners go in: with 7 stored, a four-sided polygon
    // gets the run 7 to 10.
    polygons.push_back(Polygon{id, static_cast<uint32_t>(corners.size()),
                               static_cast<uint32_t>(points.size()), surfaceTag, partTag});
    corners.insert(corners.end(), points.begin(), points.end());
}

} // namespace headless
