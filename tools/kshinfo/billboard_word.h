// The word a billboard detail keeps where other details keep their object
// detail index: how the engine renders the billboard's pictures.
#pragma once

#include <cstdint>

namespace kshinfo {

struct BillboardWord {
    int equatorSteps = 0;
    int polarSteps = 0;
    float polarAngle = 0; // radians, in steps of 1/64
    int detailLevel = 0;  // the detail the pictures are rendered from
    int dimension = 0;    // pixels; 256 and 512 do not fit the field and read 0
    bool includePoles = false;
};

inline BillboardWord decodeBillboardWord(std::uint32_t word) {
    BillboardWord b;
    b.equatorSteps = static_cast<int>(word & 0x7Fu);
    b.polarSteps = static_cast<int>((word >> 7) & 0x3Fu);
    b.polarAngle = static_cast<float>((word >> 13) & 0x3Fu) / 64.0f;
    b.detailLevel = static_cast<int>((word >> 19) & 0xFu);
    b.dimension = static_cast<int>((word >> 23) & 0xFFu);
    b.includePoles = (word & 0x80000000u) != 0;
    return b;
}

// A billboard detail has no subshape.
inline bool isBillboardDetail(std::int32_t subShapeIndex) {
    return subShapeIndex == -1;
}

} // namespace kshinfo
