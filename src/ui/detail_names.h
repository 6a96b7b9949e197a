// Names of the detail levels as the lists and popups show them. The table
// has room for sixteen levels; the panel offers only the first eight.
#pragma once

inline constexpr const char* kDetailNames[] = {
    "Detail-1", "Detail-2",  "Detail-3",  "Detail-4",  "Detail-5",  "Detail-6",  "Detail-7",  "Detail-8",
    "Detail-9", "Detail-10", "Detail-11", "Detail-12", "Detail-13", "Detail-14", "Detail-15", "Detail-16",
};
inline constexpr int kDetailNameCount = 16;
// The levels the panel offers.
inline constexpr int kPanelDetailLevels = 8;

// nullptr for a level the table does not name.
inline const char* detailName(int level) {
    return level >= 0 && level < kDetailNameCount ? kDetailNames[level] : nullptr;
}
