// The lists of the "Objects" tab: the "Mesh List" of scene objects and the
// "LOD List" of the selected object's detail levels. Every function receives
// the panel object as its data.
#pragma once

#include "settings/clw_data.h"
#include "ui/mesh_selector.h"

int meshListCount(void* data);
const char* meshListCell(void* data, int row, int column);
int meshListColumnWidth(void* data, int column);

int lodListCount(void* data);
const char* lodListCell(void* data, int row, int column);
int lodListColumnWidth(void* data, int column);

// The record of the selected "Mesh List" row; nullptr when no row is
// selected or the active save set has no such row.
ObjectInfo* selectedMeshEntry(const CGUIMeshSelector& panel);
// The selected "LOD List" row, -1 when none or when the list no longer has it.
int selectedObjectDetail(const CGUIMeshSelector& panel);
