// The "Animation" tab: the sequence list with the selected sequence's fields,
// and the five sub-pages "Nodes", "Objects", "Triggers", "Materials" and
// "Ground".
#pragma once

#include "ui/mesh_selector.h"

// Adds the tab's six groups in order (sequence controls, then the five
// sub-pages) into `panel.m_Animation`, relative to the main tab control.
void buildAnimationPage(CGUIMeshSelector& panel);
// kPageShow shows the tab, acquiring the node list when it does not hold it
// yet (m_AnimationPageHold); kPageHide hides it and releases that acquisition.
void showAnimationPage(CGUIMeshSelector& panel, int mode);
