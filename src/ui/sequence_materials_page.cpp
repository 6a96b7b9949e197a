// The "Materials" sub-page: which IFL materials a sequence animates. The
// rows are the material attributes instances marked as IFL; a sequence keeps
// their keys, so the choice survives reloading the scene.
#include "host/services.h"
#include "plugins/material_attributes.h"
#include "ui/animation_subpages.h"
#include "ui/control_helpers.h"

namespace {

// Chooses, by row or all at once, which IFL material keys the selected sequence holds. The edits
// and the display both start from the panel, look up the sequence and check the stored row against
// the present row count, so a row left over from a longer list counts as no selection. While no
// sequence is selected the list has no rows. Changes go into the sequence by key, and the list and
// checkbox are then filled from it again.
int rows(const CGUIMeshSelector& panel) {
    return selectedSequence(panel) ? iflMaterialAttributesCount() : 0;
}

// Null covers both an invalid row and a row whose instance cannot be had, so callers need a single
// test.
const CLWESData* selectedMaterial(const CGUIMeshSelector& panel) {
    const int r = validRow(panel.m_iSelectedMaterial, rows(panel));
    return r < 0 ? nullptr : iflMaterialAttributesAt(r);
}

int listCount(void* data) {
    return rows(*meshSelector(data));
}

// Row -1 asks for the column title. The surface name is copied into the panel's m_CellText because
// the returned pointer has to outlive this call; the next name cell overwrites it.
const char* listCell(void* data, int row, int column) {
    CGUIMeshSelector& panel = *meshSelector(data);
    if (row == -1)
        return entryListTitle(column, 2);
    const SequenceInfo* seq = selectedSequence(panel);
    if (seq == nullptr || validRow(row, rows(panel)) < 0)
        return nullptr;
    const CLWESData* material = iflMaterialAttributesAt(row);
    switch (column) {
    case 0: {
        const LWSurfaceFuncs* surfaces = hostServices().surfaces;
        const char* name = material && surfaces ? surfaces->name(material->Surface) : nullptr;
        // A missing instance reads "ERROR", while an instance without a surface name, or a host
        // without surface functions, gives an empty cell.
        panel.m_CellText = material == nullptr ? "ERROR" : name ? name : "";
        return panel.m_CellText.c_str();
    }
    case 1:
        return material && hasIflMaterial(*seq, material->MaterialKey) ? "Yes" : "No";
    default:
        return nullptr;
    }
}

int listColumnWidth(void*, int column) {
    return entryListColumnWidth(column, 2);
}

// Binds the shared row handler to this page's row member, row count and show function at compile
// time, which leaves a plain function pointer for the list.
constexpr LWCtlEvent* listEvent =
    selectRowEvent<&CGUIMeshSelector::m_iSelectedMaterial, rows, showSequenceMaterialsPage>;

void attachEvent(LWControl* control, void* data) {
    CGUIMeshSelector& panel = *meshSelector(data);
    SequenceInfo* seq = selectedSequence(panel);
    const CLWESData* material = selectedMaterial(panel);
    if (seq == nullptr || material == nullptr)
        return;
    if (ctl::getInt(panel.m_pPanelFuncs, control))
        addIflMaterial(*seq, material->MaterialKey);
    else
        removeIflMaterial(*seq, material->MaterialKey);
    // The checkbox already shows what the user set, but the Yes/No column of that row is now out
    // of date, so a redraw of the list is enough.
    ctl::draw(panel.m_pPanelFuncs, panel.m_Animation.materialList, DR_REFRESH);
}

// Walks the present material instances, not the sequence's own keys. Removing all therefore leaves
// alone a key whose material is not in the scene at the moment.
void editAllSurfaces(CGUIMeshSelector& panel, bool adding) {
    if (SequenceInfo* seq = selectedSequence(panel)) {
        for (int i = 0, n = iflMaterialAttributesCount(); i < n; ++i) {
            const CLWESData* material = iflMaterialAttributesAt(i);
            if (material == nullptr)
                continue;
            if (adding)
                addIflMaterial(*seq, material->MaterialKey);
            else
                removeIflMaterial(*seq, material->MaterialKey);
        }
    }
    // A full refresh, not just a list redraw, because the selected row's material may have been
    // among those changed and the checkbox must follow.
    showSequenceMaterialsPage(panel, kPageShow);
}

void addAllEvent(LWControl*, void* data) {
    editAllSurfaces(*meshSelector(data), true);
}

void removeAllEvent(LWControl*, void* data) {
    editAllSurfaces(*meshSelector(data), false);
}

} // namespace

void buildSequenceMaterialsPage(CGUIMeshSelector& panel) {
    AnimationControls& a = panel.m_Animation;
    const SubPageHead head = addSubPageHead(
        panel, "Add All Surfaces", addAllEvent, "Remove All Surfaces", removeAllEvent,
        "Animation Material List", subListDesc(panel, listCount, listCell, listColumnWidth), listEvent);
    a.addAllSurfaces = head.first;
    a.removeAllSurfaces = head.second;
    a.materialList = head.list;
    a.attachIFL =
        addSubPageControl(panel, BoolControl, "Attach IFL surface to sequence", nullptr, attachEvent);
}

void showSequenceMaterialsPage(CGUIMeshSelector& panel, int mode) {
    const AnimationControls& a = panel.m_Animation;
    const SequenceInfo* seq = selectedSequence(panel);
    const CLWESData* material = selectedMaterial(panel);
    // Without a sequence or a valid row the checkbox is cleared, so it does not keep the state of
    // the row selected before.
    const bool attached = seq && material && hasIflMaterial(*seq, material->MaterialKey);
    ctl::setInt(panel.m_pPanelFuncs, a.attachIFL, attached ? 1 : 0);
    drawSubPage(panel, mode, {a.addAllSurfaces, a.removeAllSurfaces}, a.materialList, {a.attachIFL},
                material != nullptr);
}
