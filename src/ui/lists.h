// Callbacks of the lists and list editors that sit on the "Global" and
// "Nodes" tabs. The main panel adds these controls and registers the
// functions; every function receives the panel object as its data.
#pragma once

#include "lw_panels.h"

// "Global LOD List": the detail levels of the save set.
int globalLodListCount(void* data);
const char* globalLodListCell(void* data, int row, int column);
int globalLodListColumnWidth(void* data, int column);
void globalLodListEvent(LWControl* control, void* data);

// Editors of the selected "Global LOD List" row.
void lodPixelSizeEvent(LWControl* control, void* data);
void billboardDetailEvent(LWControl* control, void* data);
void equatorStepsEvent(LWControl* control, void* data);
void polarStepsEvent(LWControl* control, void* data);
void polarAngleEvent(LWControl* control, void* data);
void textureSizeEvent(LWControl* control, void* data);
void includePolesEvent(LWControl* control, void* data);
void detailLevelEvent(LWControl* control, void* data);

// "Node List": a read-only view of the node list; selecting does nothing.
int nodeListRowCount(void* data);
const char* nodeListCell(void* data, int row, int column);
int nodeListColumnWidth(void* data, int column);
void nodeListEvent(LWControl* control, void* data);
