#pragma once

#include "lw_types.h"
#include "settings/clw_data.h"

#include <string>

// Appends a default record for every scene object not listed yet; records
// are never removed here.
void refreshObjects(CLWData& data);
// Takes every record's LWName afresh from the host.
void refreshNames(CLWData& data);

ObjectInfo* objectRecord(const CLWData& data, LWItemID item);
bool isListed(const CLWData& data, LWItemID item);
// 0 ("Do not export") for an item without a record.
std::int32_t exportTypeOf(const CLWData& data, LWItemID item);
// KSHName when set, else LWName; nullptr for an item without a record.
const std::string* exportName(const CLWData& data, LWItemID item);

// First listed item exported as a collision mesh, 0 when none.
LWItemID firstCollisionObject(const CLWData& data);
bool isCollisionMesh(const CLWData& data, LWItemID item);
bool isLOSCollisionMesh(const CLWData& data, LWItemID item);

// "Mesh or Node" objects that have polygons, in list order.
bool isExportedMesh(const CLWData& data, LWItemID item);
int exportedMeshCount(const CLWData& data);
const std::string* exportedMeshName(const CLWData& data, int i);
LWItemID exportedMeshItem(const CLWData& data, int i);
// Position among the exported meshes; 0 for an item that is not one of them.
int exportedMeshPosition(const CLWData& data, LWItemID item);

// Scene changes reported by the host. Sequence node entries follow every
// item (bones too); records, object entries and detail levels only objects.
void itemRemoved(CLWData& data, LWItemID item);
void itemIDChanged(CLWData& data, LWItemID oldID, LWItemID newID);
