// The corners of one polygon of an LWO2 layer: point indices, held in the
// polygon itself for the triangles and quads a mesh is made of, so that
// reading a layer of a million polygons does not allocate for each; longer
// polygons keep theirs on the heap.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <vector>

namespace headless::lwo2 {

class CornerList {
public:
    CornerList() = default;
    CornerList(std::initializer_list<uint32_t> corners) { copy(corners.begin(), corners.end()); }
    CornerList(const std::vector<uint32_t>& corners) { copy(corners.begin(), corners.end()); }

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    uint32_t* data() { return size_ <= kInPlace ? inPlace_.data() : heap_.data(); }
    const uint32_t* data() const { return size_ <= kInPlace ? inPlace_.data() : heap_.data(); }
    uint32_t* begin() { return data(); }
    uint32_t* end() { return data() + size_; }
    const uint32_t* begin() const { return data(); }
    const uint32_t* end() const { return data() + size_; }
    uint32_t& operator[](size_t i) { return data()[i]; }
    const uint32_t& operator[](size_t i) const { return data()[i]; }

    void reserve(size_t corners) {
        if (corners > kInPlace)
            heap_.reserve(corners);
    }
    void push_back(uint32_t corner) {
        if (size_ < kInPlace) {
            inPlace_[size_++] = corner;
            return;
        }
        if (size_ == kInPlace)
            heap_.assign(inPlace_.begin(), inPlace_.end());
        heap_.push_back(corner);
        ++size_;
    }
    void clear() {
        size_ = 0;
        heap_.clear();
    }
    void assign(size_t count, uint32_t corner) {
        clear();
        reserve(count);
        for (size_t i = 0; i < count; ++i)
            push_back(corner);
    }

    friend bool operator==(const CornerList& a, const CornerList& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }
    friend bool operator==(const CornerList& a, const std::vector<uint32_t>& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    template <typename It> void copy(It first, It last) {
        clear();
        reserve(static_cast<size_t>(std::distance(first, last)));
        for (; first != last; ++first)
            push_back(*first);
    }

    static constexpr size_t kInPlace = 4;
    std::array<uint32_t, kInPlace> inPlace_{};
    uint32_t size_ = 0;
    std::vector<uint32_t> heap_; // every corner, once there are more than kInPlace
};

} // namespace headless::lwo2
