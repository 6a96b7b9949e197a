/*
 * Manages the export records of the scene's objects and answers look-ups on them. Look-ups by item
 * go through objectRecord(), while the exported meshes are numbered by counting through the list,
 * so their positions shift when a record, an export type or a polygon count changes. The two
 * functions for host events keep records, sequences and detail levels tied to the right items.
 */
#include "settings/object_list.h"

#include "host/services.h"
#include "settings/host_queries.h"
#include "settings/text.h"

#include <algorithm>

void refreshObjects(CLWData& data) {
    const LWItemInfo* items = hostServices().items;
    if (!items)
        return;
    for (LWItemID item = items->first(LWI_OBJECT, 0); item; item = items->next(item)) {
        if (isListed(data, item))
            continue;
        auto record = std::make_unique<ObjectInfo>();
        record->LWItemID = item;
        setName(record->LWName, itemName(item));
        // Each detail level starts out showing the object itself; the default of 0 would name no
        // item.
        record->DetailObject.fill(item);
        data.ObjectInfoList.push_back(std::move(record));
    }
}

void refreshNames(CLWData& data) {
    // Without item services every name would come back empty and wipe out the stored ones.
    if (!hostServices().items)
        return;
    for (auto& record : data.ObjectInfoList)
        setName(record->LWName, itemName(record->LWItemID));
}

// The record is writable even though the set is const, because the list holds pointers to its
// records.
ObjectInfo* objectRecord(const CLWData& data, LWItemID item) {
    for (const auto& record : data.ObjectInfoList)
        if (record->LWItemID == item)
            return record.get();
    return nullptr;
}

bool isListed(const CLWData& data, LWItemID item) {
    return objectRecord(data, item) != nullptr;
}

std::int32_t exportTypeOf(const CLWData& data, LWItemID item) {
    const ObjectInfo* record = objectRecord(data, item);
    return record ? record->ExportType : kDoNotExport;
}

const std::string* exportName(const CLWData& data, LWItemID item) {
    const ObjectInfo* record = objectRecord(data, item);
    if (!record)
        return nullptr;
    // The pointer leads into the record and must not be kept once the record is removed.
    return record->KSHName.empty() ? &record->LWName : &record->KSHName;
}

LWItemID firstCollisionObject(const CLWData& data) {
    for (const auto& record : data.ObjectInfoList)
        if (record->ExportType == kExportCollisionMesh)
            return record->LWItemID;
    return 0;
}

bool isCollisionMesh(const CLWData& data, LWItemID item) {
    return exportTypeOf(data, item) == kExportCollisionMesh;
}

bool isLOSCollisionMesh(const CLWData& data, LWItemID item) {
    return exportTypeOf(data, item) == kExportLOSCollisionMesh;
}

bool isExportedMesh(const CLWData& data, LWItemID item) {
    return exportTypeOf(data, item) == kExportMeshOrNode && hasPolygons(item);
}

namespace {

const ObjectInfo* exportedMeshRecord(const CLWData& data, int i) {
    if (i < 0)
        return nullptr;
    // The countdown runs only for records that pass both tests. With i = 1 the first mesh lowers
    // it to 0 and the second mesh is returned.
    for (const auto& record : data.ObjectInfoList)
        if (record->ExportType == kExportMeshOrNode && hasPolygons(record->LWItemID) && i-- == 0)
            return record.get();
    return nullptr;
}

} // namespace

int exportedMeshCount(const CLWData& data) {
    // Uses the same test as exportedMeshRecord(), so that exactly the positions from 0 to count -
    // 1 find a mesh. A change to one test has to be made in the other, and in
    // exportedMeshPosition() too.
    return static_cast<int>(
        std::count_if(data.ObjectInfoList.begin(), data.ObjectInfoList.end(), [&](const auto& record) {
            return record->ExportType == kExportMeshOrNode && hasPolygons(record->LWItemID);
        }));
}

const std::string* exportedMeshName(const CLWData& data, int i) {
    const ObjectInfo* record = exportedMeshRecord(data, i);
    return record ? exportName(data, record->LWItemID) : nullptr;
}

LWItemID exportedMeshItem(const CLWData& data, int i) {
    const ObjectInfo* record = exportedMeshRecord(data, i);
    return record ? record->LWItemID : 0;
}

int exportedMeshPosition(const CLWData& data, LWItemID item) {
    int position = 0;
    for (const auto& record : data.ObjectInfoList) {
        if (record->ExportType != kExportMeshOrNode || !hasPolygons(record->LWItemID))
            continue;
        if (record->LWItemID == item)
            return position;
        // Only exported meshes that are passed over count, which makes the result fit
        // exportedMeshItem().
        ++position;
    }
    return 0;
}

void itemRemoved(CLWData& data, LWItemID item) {
    // A sequence's node list holds bones as well as objects: an entry left
    // for a removed bone would name whichever item the host gives its
    // number to next.
    for (auto& seq : data.SequenceList)
        removeNode(*seq, item);
    // The record goes last and may be absent: for a bone, the sequence entries above are all there
    // is to remove.
    auto found = std::find_if(data.ObjectInfoList.begin(), data.ObjectInfoList.end(),
                              [item](const auto& record) { return record->LWItemID == item; });
    if (found != data.ObjectInfoList.end())
        data.ObjectInfoList.erase(found);
}

void itemIDChanged(CLWData& data, LWItemID oldID, LWItemID newID) {
    // Node entries follow their item, bone or object, to its new number.
    for (auto& seq : data.SequenceList) {
        if (hasNode(*seq, oldID)) {
            // The flags have to be read before the entry that holds them is removed.
            std::int32_t flags = nodeFlags(*seq, oldID);
            removeNode(*seq, oldID);
            addNode(*seq, newID, flags);
        }
    }
    ObjectInfo* record = objectRecord(data, oldID);
    // An item without a record, such as a bone, is done once its node entries have moved.
    if (!record)
        return;
    for (auto& seq : data.SequenceList) {
        // The visibility choice belongs to the item, not to its old number,
        // which the host may hand to another item later.
        if (hasObject(*seq, oldID)) {
            std::int32_t flags = objectFlags(*seq, oldID);
            removeObject(*seq, oldID);
            addObject(*seq, newID, flags);
        }
    }
    // Detail levels name their geometry by item; keep them on the same item
    // or the export would read a level from a number that no longer exists.
    for (auto& other : data.ObjectInfoList)
        std::replace(other->DetailObject.begin(), other->DetailObject.end(), oldID, newID);
    // From here on look-ups find the record under the new number only.
    record->LWItemID = newID;
}
