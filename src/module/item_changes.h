// The host's reports of items that were renumbered or removed, applied to
// the settings of every save set.
#pragma once

#include "lw_types.h"
#include "settings/save_set_list.h"

#include <vector>

struct ItemChange {
    LWItemID OldID = 0;
    LWItemID NewID = 0; // 0: the item was removed
};

// The pairs of the host's list up to its ending old ID of 0, without the
// pairs that change nothing and without later pairs for an old ID already
// listed.
std::vector<ItemChange> readItemChanges(const LWItemID* ids);

// Applies every change to every save set as one mapping from old to new IDs:
// removals first, then renumbering through IDs no save set uses, so that a
// chain (A to B, B to C) or a swap never merges two items.
void applyItemChanges(SaveSetList& saveSets, const std::vector<ItemChange>& changes);
