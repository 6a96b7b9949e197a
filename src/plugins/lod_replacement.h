// The level-of-detail object replacement: an object replacement handler that
// makes the object it is applied to show the file its record in the active
// save set names for the detail level being exported, so that the export
// reads that level's geometry.
#pragma once

#include "lw_objrep.h"
#include "lw_types.h"

inline constexpr char kLODReplacementServer[] = "KestrelKSH_LODObjectReplacement";
inline constexpr char kLODReplacementDescription[] = "KSH Exporter LOD Object Replacement";
inline constexpr int kLODReplacementVersion = 4;

// The file the object should show instead of `current`, or null when
// `current` is right or the object is not the handler's to change. Only
// while a shape is exported, and only for an object with a record in the
// active save set: the file of the level being exported
// (`CurrentDetailLevel`) when the record names one, and otherwise the
// object's own file, so that a level without a file of its own never reads
// a file another level left loaded. The text stays valid while the save set
// lives.
const char* lodReplacementFile(LWItemID object, const char* current);

// Server activations: the handler fills an LWObjReplacementHandler, the
// interface an LWInterface; both speak version 4 only.
int activateLODReplacement(int version, GlobalFunc* global, void* local, void* serverData);
int activateLODReplacementInterface(int version, GlobalFunc* global, void* local, void* serverData);
