// The five sub-pages of the "Animation" tab and what they share. Each
// sub-page acts on the selected sequence; its controls live in
// `panel.m_Animation`.
#pragma once

#include "settings/sequence_info.h"
#include "ui/control_helpers.h"
#include "ui/mesh_selector.h"

#include <initializer_list>

// Sub-tabs in the order of the sub-tab strip.
enum AnimationSubTab { kSubNodes = 0, kSubObjects, kSubTriggers, kSubMaterials, kSubGround, kSubTabCount };

// The selected sequence of the active save set, nullptr when none.
SequenceInfo* selectedSequence(const CGUIMeshSelector& panel);

// Builders, in this order, below the sub-tab strip.
void buildSequenceNodesPage(CGUIMeshSelector& panel);
void buildSequenceObjectsPage(CGUIMeshSelector& panel);
void buildSequenceTriggersPage(CGUIMeshSelector& panel);
void buildSequenceMaterialsPage(CGUIMeshSelector& panel);
void buildSequenceGroundPage(CGUIMeshSelector& panel);

// kPageShow draws one sub-page, kPageHide erases it.
void showSequenceNodesPage(CGUIMeshSelector& panel, int mode);
void showSequenceObjectsPage(CGUIMeshSelector& panel, int mode);
void showSequenceTriggersPage(CGUIMeshSelector& panel, int mode);
void showSequenceMaterialsPage(CGUIMeshSelector& panel, int mode);
void showSequenceGroundPage(CGUIMeshSelector& panel, int mode);

// kPageShow hides the four others and shows `index`; kPageHide hides all.
void showSubPage(CGUIMeshSelector& panel, int index, int mode);
// Shows the current sub-page again without touching the others.
void redrawCurrentSubPage(CGUIMeshSelector& panel);

// Layout shared by the sub-pages: the left edge of their controls and the
// top of their first row.
int subPageLeft(const CGUIMeshSelector& panel);
int subPageTop(const CGUIMeshSelector& panel);

// Draws a sub-page's controls with `mode` and, when showing, ghosts what
// cannot be used: everything but the list without a sequence, and the
// controls that act on a row while no row of the list is selected.
void drawSubPage(const CGUIMeshSelector& panel, int mode, std::initializer_list<LWControl*> buttons,
                 LWControl* list, std::initializer_list<LWControl*> rowControls, bool haveRow);

// The row of a sub-list, -1 when `row` names none of its `rows`.
inline int validRow(int row, int rows) {
    return row >= 0 && row < rows ? row : -1;
}

// The event of a sub-list: the clicked row (or none) becomes the sub-page's
// selection `Selected`, and the sub-page is shown again.
template <int CGUIMeshSelector::*Selected, int (*Rows)(const CGUIMeshSelector&),
          void (*Show)(CGUIMeshSelector&, int)>
void selectRowEvent(LWControl* control, void* data) {
    CGUIMeshSelector& panel = *meshSelector(data);
    panel.*Selected = validRow(ctl::getInt(panel.m_pPanelFuncs, control), Rows(panel));
    Show(panel, kPageShow);
}

// The columns the node, object and material lists share: the name and
// whether the selected sequence uses the row, then (nodes only) what it
// exports. The title and width of `column` of a list of `columns` (2 or 3);
// nullptr and 0 outside them.
const char* entryListTitle(int column, int columns);
int entryListColumnWidth(int column, int columns);

// A sub-list's description with the panel object as its data.
LWControlDesc subListDesc(CGUIMeshSelector& panel, int (*count)(void*), const char* (*cell)(void*, int, int),
                          int (*columnWidth)(void*, int));

// The head of a sub-page: two buttons side by side at the sub-page's top
// left, and its list below them.
struct SubPageHead {
    LWControl* first = nullptr;
    LWControl* second = nullptr;
    LWControl* list = nullptr;
};
SubPageHead addSubPageHead(CGUIMeshSelector& panel, const char* first, LWCtlEvent* firstEvent,
                           const char* second, LWCtlEvent* secondEvent, const char* list,
                           const LWControlDesc& listDesc, LWCtlEvent* listEvent);
// Adds an editor of a sub-page at its left edge, below the control before it.
LWControl* addSubPageControl(CGUIMeshSelector& panel, LWControlKind kind, const char* label,
                             const LWControlDesc* desc, LWCtlEvent* event);
