// The "Objects" tab: the "Mesh List" of scene objects, the options of the
// selected object and its "LOD List" of detail levels.
#pragma once

#include "ui/mesh_selector.h"

// Adds the tab's controls, the "Mesh List" at (T.x + 8, T.y + T.h + 4) of the
// main tab control, into `panel.m_Objects`.
void buildObjectsPage(CGUIMeshSelector& panel);
// kPageShow draws the tab's controls, kPageHide erases them.
void showObjectsPage(CGUIMeshSelector& panel, int mode);
