#pragma once

#include "settings/clw_data.h"

#include <algorithm>

// TotalLevelsOfDetail + 1, kept within the 32 levels the settings hold: the
// value comes from the scene file and is not checked when it is read.
inline int detailLevelCount(const CLWData& data) {
    return std::clamp(data.TotalLevelsOfDetail + 1, 1, kMaxDetailLevels);
}
