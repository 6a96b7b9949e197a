// Builders of the main panel's own pages; each places its controls relative
// to the main tab control (m_iTabX, m_iTabY, m_iTabH).
#pragma once

#include "ui/mesh_selector.h"

// The save-set band, then the rest of the "Global" tab.
void buildGlobalPage(CGUIMeshSelector& panel);
void buildPreferencesPage(CGUIMeshSelector& panel);
void buildNodesPage(CGUIMeshSelector& panel);
