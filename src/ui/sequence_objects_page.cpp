// The "Objects" sub-page: whose visibility a sequence exports, chosen among
// the exported meshes.
#include "settings/object_list.h"
#include "ui/animation_subpages.h"
#include "ui/control_helpers.h"

namespace {

// Chooses which exported meshes have their visibility exported with the selected sequence. Rows
// count the exported meshes in the settings, and a row is turned into its LWItemID before the
// sequence is asked or changed. The checkbox edits the selected object and the head buttons edit
// them all; both end by bringing the list up to date from the sequence. An item of 0 means that
// nothing is selected, and the list is empty without a sequence.
int rows(const CGUIMeshSelector& panel) {
    return selectedSequence(panel) ? exportedMeshCount(*panel.m_pSettings) : 0;
}

// The item of the selected row, 0 when none.
LWItemID selectedObject(const CGUIMeshSelector& panel) {
    const int r = validRow(panel.m_iSelectedSequenceObject, rows(panel));
    return r < 0 ? 0 : exportedMeshItem(*panel.m_pSettings, r);
}

int listCount(void* data) {
    return rows(*meshSelector(data));
}

const char* listCell(void* data, int row, int column) {
    CGUIMeshSelector& panel = *meshSelector(data);
    if (row == -1)
        return entryListTitle(column, 2);
    const SequenceInfo* seq = selectedSequence(panel);
    // Rows are checked before the settings are asked for a name or an item, as the list may ask
    // for a row that has just gone.
    if (seq == nullptr || validRow(row, rows(panel)) < 0)
        return nullptr;
    switch (column) {
    case 0: {
        const std::string* name = exportedMeshName(*panel.m_pSettings, row);
        // A missing name becomes an empty cell. The text is held in the panel so that the returned
        // pointer stays valid after this call.
        panel.m_CellText = name ? *name : std::string();
        return panel.m_CellText.c_str();
    }
    case 1:
        // "Yes" tells that the sequence has an entry for the object; the checkbox below the list
        // tests the visibility bit as well.
        return hasObject(*seq, exportedMeshItem(*panel.m_pSettings, row)) ? "Yes" : "No";
    default:
        return nullptr;
    }
}

int listColumnWidth(void*, int column) {
    return entryListColumnWidth(column, 2);
}

constexpr LWCtlEvent* listEvent =
    selectRowEvent<&CGUIMeshSelector::m_iSelectedSequenceObject, rows, showSequenceObjectsPage>;

void visibilityEvent(LWControl* control, void* data) {
    CGUIMeshSelector& panel = *meshSelector(data);
    SequenceInfo* seq = selectedSequence(panel);
    const LWItemID item = selectedObject(panel);
    // Item 0 is the answer for no valid row, so it must not reach the sequence as if it were an
    // object.
    if (seq == nullptr || item == 0)
        return;
    if (ctl::getInt(panel.m_pPanelFuncs, control))
        setObjectBits(*seq, item, kObjectVisibility);
    else
        clearObjectBits(*seq, item, kObjectVisibility);
    ctl::draw(panel.m_pPanelFuncs, panel.m_Animation.objectList, DR_REFRESH);
}

void editAllObjects(CGUIMeshSelector& panel, bool adding) {
    if (SequenceInfo* seq = selectedSequence(panel)) {
        // Goes through the meshes exported now, so an entry for an object that is no longer among
        // them is not touched.
        for (int i = 0, n = exportedMeshCount(*panel.m_pSettings); i < n; ++i) {
            const LWItemID item = exportedMeshItem(*panel.m_pSettings, i);
            if (adding)
                setObjectBits(*seq, item, kObjectVisibility);
            else
                clearObjectBits(*seq, item, kObjectVisibility);
        }
    }
    // Refreshes the checkbox along with the list, as the selected object may be one of those just
    // edited.
    showSequenceObjectsPage(panel, kPageShow);
}

void addAllEvent(LWControl*, void* data) {
    editAllObjects(*meshSelector(data), true);
}

void removeAllEvent(LWControl*, void* data) {
    editAllObjects(*meshSelector(data), false);
}

} // namespace

void buildSequenceObjectsPage(CGUIMeshSelector& panel) {
    AnimationControls& a = panel.m_Animation;
    const SubPageHead head = addSubPageHead(
        panel, "Add All Objects", addAllEvent, "Remove All Objects", removeAllEvent, "Animation Object List",
        subListDesc(panel, listCount, listCell, listColumnWidth), listEvent);
    a.addAllObjects = head.first;
    a.removeAllObjects = head.second;
    a.objectList = head.list;
    a.objectVisibility =
        addSubPageControl(panel, BoolControl, "Export object visibility", nullptr, visibilityEvent);
}

void showSequenceObjectsPage(CGUIMeshSelector& panel, int mode) {
    const AnimationControls& a = panel.m_Animation;
    const SequenceInfo* seq = selectedSequence(panel);
    const LWItemID item = selectedObject(panel);
    // The tests run from left to right: a sequence, then an item, then an entry, and last its
    // flags. Any failure clears the checkbox.
    const bool visible =
        seq && item && hasObject(*seq, item) && (objectFlags(*seq, item) & kObjectVisibility);
    ctl::setInt(panel.m_pPanelFuncs, a.objectVisibility, visible ? 1 : 0);
    // The last argument tells whether a row is selected, which is what the visibility checkbox
    // depends on.
    drawSubPage(panel, mode, {a.addAllObjects, a.removeAllObjects}, a.objectList, {a.objectVisibility},
                item != 0);
}
