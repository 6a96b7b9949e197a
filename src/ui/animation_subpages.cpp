/*
 * Switches between the Animation tab's five sub-pages and gives them a common layout, list columns
 * and ghosting. Showing goes through one table of functions indexed by the sub-tab number, so the
 * switching code handles every sub-page alike. Positions are read back from the controls of the
 * sub-tab strip, so that strip has to be added and placed before a builder asks for them.
 */
#include "ui/animation_subpages.h"

#include "ui/control_helpers.h"
#include "ui/page_controls.h"

#include <algorithm>

namespace {

using ShowFunction = void (*)(CGUIMeshSelector&, int);

// The order must follow AnimationSubTab, because the sub-tab number is used directly as the index.
constexpr ShowFunction kSubPages[kSubTabCount] = {showSequenceNodesPage, showSequenceObjectsPage,
                                                  showSequenceTriggersPage, showSequenceMaterialsPage,
                                                  showSequenceGroundPage};

constexpr int kEntryListColumns = 3;
const char* const kEntryListTitles[kEntryListColumns] = {"Name", "Used in Sequence", "Exports"};
const int kEntryListWidths[kEntryListColumns] = {200, 100, 100};

// Checks the list's own column count as well as the size of the tables. With `columns` 2, column 2
// is refused even though the tables hold an entry for it.
bool entryListColumn(int column, int columns) {
    return column >= 0 && column < columns && column < kEntryListColumns;
}

} // namespace

SequenceInfo* selectedSequence(const CGUIMeshSelector& panel) {
    return panel.m_pSettings ? sequenceAt(panel.m_pSettings->SequenceList, panel.m_iSelectedSequence)
                             : nullptr;
}

void showSubPage(CGUIMeshSelector& panel, int index, int mode) {
    // Hiding comes before showing, so that erasing one sub-page cannot wipe what another has just
    // drawn. Showing index 2 first hides 0, 1, 3 and 4; an index out of range hides all five and
    // shows none.
    for (int i = 0; i < kSubTabCount; ++i)
        if (mode != kPageShow || i != index)
            kSubPages[i](panel, kPageHide);
    if (mode == kPageShow && index >= 0 && index < kSubTabCount)
        kSubPages[index](panel, kPageShow);
}

void redrawCurrentSubPage(CGUIMeshSelector& panel) {
    const int index = panel.m_iAnimationSubTab;
    if (index >= 0 && index < kSubTabCount)
        kSubPages[index](panel, kPageShow);
}

int subPageLeft(const CGUIMeshSelector& panel) {
    return ctl::x(panel.m_pPanelFuncs, panel.m_Animation.subTabs) + 8;
}

int subPageTop(const CGUIMeshSelector& panel) {
    const LWPanelFuncs* pf = panel.m_pPanelFuncs;
    const AnimationControls& a = panel.m_Animation;
    // The lower of the two bottoms counts: with 120 for the strip and 118 for the divider, the
    // first row starts at 124.
    return std::max(ctl::bottom(pf, a.subTabs), ctl::bottom(pf, a.subDivider)) + 4;
}

void drawSubPage(const CGUIMeshSelector& panel, int mode, std::initializer_list<LWControl*> buttons,
                 LWControl* list, std::initializer_list<LWControl*> rowControls, bool haveRow) {
    const LWPanelFuncs* pf = panel.m_pPanelFuncs;
    const int drawMode = mode == kPageShow ? DR_RENDER : DR_ERASE;
    const bool haveSequence = selectedSequence(panel) != nullptr;
    for (LWControl* c : buttons)
        ctl::drawGhosted(pf, c, drawMode, !haveSequence);
    ctl::draw(pf, list, drawMode);
    // A selected row does not help without a sequence, so either one missing ghosts these
    // controls.
    for (LWControl* c : rowControls)
        ctl::drawGhosted(pf, c, drawMode, !haveSequence || !haveRow);
}

const char* entryListTitle(int column, int columns) {
    return entryListColumn(column, columns) ? kEntryListTitles[column] : nullptr;
}

int entryListColumnWidth(int column, int columns) {
    return entryListColumn(column, columns) ? kEntryListWidths[column] : 0;
}

LWControlDesc subListDesc(CGUIMeshSelector& panel, int (*count)(void*), const char* (*cell)(void*, int, int),
                          int (*columnWidth)(void*, int)) {
    return page::listDesc(panel, 418, 4, count, cell, columnWidth);
}

SubPageHead addSubPageHead(CGUIMeshSelector& panel, const char* first, LWCtlEvent* firstEvent,
                           const char* second, LWCtlEvent* secondEvent, const char* list,
                           const LWControlDesc& listDesc, LWCtlEvent* listEvent) {
    const LWPanelFuncs* pf = panel.m_pPanelFuncs;
    const int left = subPageLeft(panel);
    const int top = subPageTop(panel);
    SubPageHead head;
    head.first = ctl::add(pf, panel.m_Panel, ButtonControl, first, nullptr, &panel, firstEvent);
    ctl::moveTo(pf, head.first, left, top);
    head.second = ctl::add(pf, panel.m_Panel, ButtonControl, second, nullptr, &panel, secondEvent);
    // The first button must already be in place, as its right edge is read back from the control:
    // x 12 and width 60 put the second button at 80.
    ctl::moveTo(pf, head.second, ctl::right(pf, head.first) + 8, top);
    head.list = addSubPageControl(panel, MultiListBoxControl, list, &listDesc, listEvent);
    return head;
}

LWControl* addSubPageControl(CGUIMeshSelector& panel, LWControlKind kind, const char* label,
                             const LWControlDesc* desc, LWCtlEvent* event) {
    LWControl* c = ctl::add(panel.m_pPanelFuncs, panel.m_Panel, kind, label, desc, &panel, event);
    ctl::moveX(panel.m_pPanelFuncs, c, subPageLeft(panel));
    return c;
}
