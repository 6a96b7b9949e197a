// When the keys of a sequence play: the keys are sampled once per frame
// from the sequence's start, and the duration covers them all, so key k
// plays at k / keyframeCount of the duration (the last key before the end).
#pragma once

#include "file_info.h"

#include <vector>

namespace kshinfo {

inline std::vector<float> keyTimes(const Sequence& s) {
    std::vector<float> times;
    for (std::int32_t k = 0; k < s.keyframeCount; ++k) {
        times.push_back(s.duration * static_cast<float>(k) / static_cast<float>(s.keyframeCount));
    }
    return times;
}

} // namespace kshinfo
