/*
 * Reads the host's ID pairs into a list of changes and rewrites the item IDs stored in the save
 * sets. Renumbering takes two passes over each save set, with every moved item resting on an
 * otherwise unused parking ID in between.
 */
#include "module/item_changes.h"

#include "settings/object_list.h"

#include <algorithm>
#include <set>

namespace {

// An ID missed here could be handed out for parking, and the second pass would then rename that
// item too.
void collectIDs(const CLWData& data, std::set<LWItemID>& used) {
    for (const auto& record : data.ObjectInfoList) {
        used.insert(record->LWItemID);
        used.insert(record->DetailObject.begin(), record->DetailObject.end());
    }
    for (const auto& seq : data.SequenceList) {
        used.insert(seq->NodeIDs.begin(), seq->NodeIDs.end());
        used.insert(seq->ObjectIDs.begin(), seq->ObjectIDs.end());
    }
}

// `count` IDs that neither the save sets nor the changes use. They are taken
// from the top of the range, where the host numbers no items; the very top
// is the all-items marker.
std::vector<LWItemID> parkingIDs(const SaveSetList& saveSets, const std::vector<ItemChange>& changes,
                                 size_t count) {
    std::set<LWItemID> used;
    for (int i = 0; i < saveSets.count(); ++i)
        collectIDs(*saveSets.at(i), used);
    // New IDs count as used even when no save set holds them yet: parking one item on another's
    // new ID would let the second pass move an already settled item again.
    for (const ItemChange& c : changes) {
        used.insert(c.OldID);
        used.insert(c.NewID);
    }
    std::vector<LWItemID> ids;
    // With none of these in use, two moves get 0xFFFFFFFE and 0xFFFFFFFD. The result is shorter
    // than `count` if the range runs out.
    for (LWItemID id = 0xFFFFFFFEu; ids.size() < count && id != 0; --id) {
        if (used.count(id) == 0)
            ids.push_back(id);
    }
    return ids;
}

} // namespace

std::vector<ItemChange> readItemChanges(const LWItemID* ids) {
    std::vector<ItemChange> changes;
    for (const LWItemID* pair = ids; pair != nullptr && pair[0] != 0; pair += 2) {
        // The first effective pair wins: 5 to 6 followed by 5 to 7 keeps only 5 to 6.
        const bool listed = std::any_of(changes.begin(), changes.end(),
                                        [pair](const ItemChange& c) { return c.OldID == pair[0]; });
        if (pair[1] != pair[0] && !listed)
            changes.push_back({pair[0], pair[1]});
    }
    return changes;
}

void applyItemChanges(SaveSetList& saveSets, const std::vector<ItemChange>& changes) {
    std::vector<ItemChange> moves;
    for (const ItemChange& c : changes) {
        if (c.NewID != 0) {
            moves.push_back(c);
            continue;
        }
        for (int i = 0; i < saveSets.count(); ++i)
            itemRemoved(*saveSets.at(i), c.OldID);
    }
    const std::vector<LWItemID> parked = parkingIDs(saveSets, moves, moves.size());
    // Renumbering is all or nothing; the removals above stay applied.
    if (parked.size() < moves.size())
        return;
    for (int i = 0; i < saveSets.count(); ++i) {
        CLWData& data = *saveSets.at(i);
        // For the swap 5 to 6 and 6 to 5, both items are parked before either gets its new ID.
        // Renaming directly would make both 6, then both 5.
        for (size_t m = 0; m < moves.size(); ++m)
            itemIDChanged(data, moves[m].OldID, parked[m]);
        for (size_t m = 0; m < moves.size(); ++m)
            itemIDChanged(data, parked[m], moves[m].NewID);
    }
}
