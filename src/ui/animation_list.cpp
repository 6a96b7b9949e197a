/*
 * Answers the list control's questions about row count, cell text and column width straight from
 * the panel's settings, keeping no copy of the sequences, so a changed sequence shows once the
 * list is redrawn.
 */
#include "ui/animation_list.h"

#include "ui/mesh_selector.h"

namespace {

const char* cellText(CGUIMeshSelector& panel, const std::string& text) {
    // The panel's single buffer holds the text, so a returned pointer is good until the next call
    // overwrites it.
    panel.m_CellText = text;
    return panel.m_CellText.c_str();
}

} // namespace

int animationListCount(void* data) {
    const CGUIMeshSelector& panel = *meshSelector(data);
    return panel.m_pSettings ? sequenceCount(panel.m_pSettings->SequenceList) : 0;
}

const char* animationListCell(void* data, int row, int column) {
    static const char* const titles[] = {"Name", "Start", "End", "FPS", "Cyclic", "Priority"};
    CGUIMeshSelector& panel = *meshSelector(data);
    // Row -1 asks for the column titles, which exist even without settings.
    if (row == -1)
        return column >= 0 && column < 6 ? titles[column] : nullptr;
    const SequenceInfo* seq = panel.m_pSettings ? sequenceAt(panel.m_pSettings->SequenceList, row) : nullptr;
    if (seq == nullptr)
        return nullptr;
    switch (column) {
    case 0:
        return cellText(panel, seq->Name);
    case 1:
        return cellText(panel, seq->StartFrameText);
    case 2:
        return cellText(panel, seq->EndFrameText);
    case 3:
        return cellText(panel, seq->FPSText);
    case 4:
        // The export treats only 1 as cyclic.
        return seq->Cyclic == 1 ? "Yes" : "No";
    case 5:
        return cellText(panel, seq->PriorityText);
    default:
        return nullptr;
    }
}

int animationListColumnWidth(void*, int column) {
    // One width per title, in the same order; together they take 350.
    static const int widths[] = {100, 50, 50, 50, 50, 50};
    return column >= 0 && column < 6 ? widths[column] : 0;
}
