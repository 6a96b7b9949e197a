/*
 * Feeds two panel lists and handles the editors of one of them. The host asks for row counts,
 * column widths and cell texts, and the callbacks answer from the current settings, so the lists
 * keep no copy of their own. Selecting a detail row stores its index in the panel and loads that
 * level's values into the editors. Each editor then writes back through editSelectedDetail, which
 * checks the stored index again, so a change with no valid row is dropped.
 */
#include "ui/lists.h"

#include "settings/node_list.h"
#include "ui/control_helpers.h"
#include "ui/detail_names.h"
#include "ui/mesh_selector.h"

#include <array>

namespace {

// Texture dimensions offered by "Render textures at this dimension:".
constexpr std::array<int, 8> kTextureSizes = {4, 8, 16, 32, 64, 128, 256, 512};

// The one source of the row count: the list callback, the cell callback and the selection check
// all use it, so they agree on which rows exist.
int globalLodRows(const CLWData& data) {
    return detailListRows(data);
}

// The row the detail editors act on, -1 when no row of the list is selected.
// A selection left over from a larger level count names no level in use.
int selectedGlobalDetail(const CGUIMeshSelector& panel) {
    // With three rows, 0 to 2 pass; 3 or a leftover 5 answers -1. The stored selection itself is
    // not changed here.
    const int r = panel.m_iSelectedGlobalDetail;
    if (panel.m_pSettings == nullptr || r < 0 || r >= globalLodRows(*panel.m_pSettings))
        return -1;
    return r;
}

// The editors that are ghosted or enabled together when the selection changes. A new per-level
// editor has to be added here, and the array size raised, to follow the selection.
std::array<LWControl*, 8> detailEditors(const CGUIMeshSelector& panel) {
    const GlobalControls& g = panel.m_Global;
    return {g.lodPixelSize, g.billboard,   g.equatorSteps, g.polarSteps,
            g.polarAngle,   g.textureSize, g.includePoles, g.detailLevel};
}

// Turns a stored size into its row in the popup: 64 is the fifth entry and answers 4. A size that
// is not in the table answers 0, the same as size 4 does.
int textureSizeIndex(int pixels) {
    for (std::size_t i = 0; i < kTextureSizes.size(); ++i)
        if (kTextureSizes[i] == pixels)
            return static_cast<int>(i);
    return 0;
}

void redrawGlobalLodList(const CGUIMeshSelector& panel) {
    ctl::draw(panel.m_pPanelFuncs, panel.m_Global.globalLodList, DR_RENDER);
}

// Runs `write` on the selected level; edits without one change nothing.
template <typename Write> void editSelectedDetail(void* data, Write write) {
    // Every editor callback goes through this check, so `write` can use the settings pointer and
    // the index without testing them.
    CGUIMeshSelector& panel = *meshSelector(data);
    const int r = selectedGlobalDetail(panel);
    if (r >= 0)
        write(panel, *panel.m_pSettings, r);
}

// Stores the control's value in one per-level field, at the selected level.
template <auto Field> void storeDetailField(LWControl* control, void* data) {
    editSelectedDetail(data, [control](CGUIMeshSelector& panel, CLWData& s, int r) {
        ctl::storeSetting((s.*Field)[r], panel.m_pPanelFuncs, control);
    });
}

} // namespace

int globalLodListCount(void* data) {
    const CGUIMeshSelector& panel = *meshSelector(data);
    return panel.m_pSettings ? globalLodRows(*panel.m_pSettings) : 0;
}

const char* globalLodListCell(void* data, int row, int column) {
    CGUIMeshSelector& panel = *meshSelector(data);
    // Row -1 asks for the column title and is answered before the settings are looked at, so
    // titles appear even without settings.
    if (row == -1) {
        static const char* const titles[] = {"Detail No.", "Pixel Size", "Billboard"};
        return column >= 0 && column < 3 ? titles[column] : nullptr;
    }
    // Rows from kPanelDetailLevels on stay blank, whatever the row count says.
    if (panel.m_pSettings == nullptr || row < 0 || row >= globalLodRows(*panel.m_pSettings) ||
        row >= kPanelDetailLevels)
        return nullptr;
    const CLWData& settings = *panel.m_pSettings;
    switch (column) {
    case 0:
        return detailName(row);
    case 1:
        // The text is copied into the panel because the returned pointer must outlive this call.
        // The next cell that uses m_CellText overwrites it.
        panel.m_CellText = settings.DetailPixelSizeText[row];
        return panel.m_CellText.c_str();
    case 2:
        return settings.DetailIsBillboard[row] ? "Yes" : "No";
    default:
        return nullptr;
    }
}

int globalLodListColumnWidth(void*, int column) {
    static const int widths[] = {100, 200, 100};
    return column >= 0 && column < 3 ? widths[column] : 0;
}

void globalLodListEvent(LWControl* control, void* data) {
    CGUIMeshSelector& panel = *meshSelector(data);
    const LWPanelFuncs* pf = panel.m_pPanelFuncs;
    // The raw row is stored first because selectedGlobalDetail reads it from the panel. The
    // checked result is then written back, so an invalid row is kept as -1.
    panel.m_iSelectedGlobalDetail = ctl::getInt(pf, control);
    const int r = selectedGlobalDetail(panel);
    panel.m_iSelectedGlobalDetail = r;
    const GlobalControls& g = panel.m_Global;
    // Without a valid row the editors keep their last values and are only ghosted below.
    if (r >= 0) {
        const CLWData& s = *panel.m_pSettings;
        ctl::setInt(pf, g.lodPixelSize, s.DetailPixelSize[r]);
        ctl::setInt(pf, g.billboard, s.DetailIsBillboard[r]);
        ctl::setInt(pf, g.equatorSteps, s.BillboardEquatorSteps[r]);
        ctl::setInt(pf, g.polarSteps, s.BillboardPolarSteps[r]);
        ctl::setFloat(pf, g.polarAngle, s.BillboardPolarAngle[r]);
        ctl::setInt(pf, g.includePoles, s.BillboardIncludePoles[r]);
        ctl::setInt(pf, g.detailLevel, s.BillboardDetailLevel[r]);
        // The popup works with table positions, not pixels: a stored 256 selects entry 6.
        // textureSizeEvent makes the reverse conversion.
        ctl::setInt(pf, g.textureSize, textureSizeIndex(s.BillboardTextureSize[r]));
    }
    const bool ghost = panel.m_pSettings == nullptr || panel.m_pSettings->TotalLevelsOfDetail == 0 || r < 0;
    // Drawn after the values are set, so that the editors appear with the new level's values.
    for (LWControl* editor : detailEditors(panel))
        ctl::drawGhosted(pf, editor, DR_RENDER, ghost);
}

void lodPixelSizeEvent(LWControl* control, void* data) {
    editSelectedDetail(data, [control](CGUIMeshSelector& panel, CLWData& s, int r) {
        // Goes through setDetailPixelSize instead of a plain store. The list is redrawn because
        // its "Pixel Size" column shows a text of this level.
        setDetailPixelSize(s, r, ctl::getInt(panel.m_pPanelFuncs, control));
        redrawGlobalLodList(panel);
    });
}

void billboardDetailEvent(LWControl* control, void* data) {
    editSelectedDetail(data, [control](CGUIMeshSelector& panel, CLWData& s, int r) {
        // Stored by hand rather than with storeDetailField, since the "Billboard" column must be
        // redrawn to show the new "Yes" or "No".
        s.DetailIsBillboard[r] = ctl::getInt(panel.m_pPanelFuncs, control);
        redrawGlobalLodList(panel);
    });
}

void equatorStepsEvent(LWControl* control, void* data) {
    storeDetailField<&CLWData::BillboardEquatorSteps>(control, data);
}

void polarStepsEvent(LWControl* control, void* data) {
    storeDetailField<&CLWData::BillboardPolarSteps>(control, data);
}

void polarAngleEvent(LWControl* control, void* data) {
    storeDetailField<&CLWData::BillboardPolarAngle>(control, data);
}

void textureSizeEvent(LWControl* control, void* data) {
    editSelectedDetail(data, [control](CGUIMeshSelector& panel, CLWData& s, int r) {
        const int i = ctl::getInt(panel.m_pPanelFuncs, control);
        // Entry 3 stores 32; an index outside the table stores 0.
        s.BillboardTextureSize[r] =
            i >= 0 && i < static_cast<int>(kTextureSizes.size()) ? kTextureSizes[i] : 0;
    });
}

void includePolesEvent(LWControl* control, void* data) {
    storeDetailField<&CLWData::BillboardIncludePoles>(control, data);
}

void detailLevelEvent(LWControl* control, void* data) {
    storeDetailField<&CLWData::BillboardDetailLevel>(control, data);
}

int nodeListRowCount(void* data) {
    const CGUIMeshSelector& panel = *meshSelector(data);
    return panel.m_pSettings ? nodeListCount(*panel.m_pSettings) : 0;
}

const char* nodeListCell(void* data, int row, int column) {
    CGUIMeshSelector& panel = *meshSelector(data);
    if (row == -1) {
        static const char* const titles[] = {"Num", "Node Name", "Parent", "Node Type"};
        return column >= 0 && column < 4 ? titles[column] : nullptr;
    }
    // Covers both missing settings and a row for which nodeAt finds no node; either leaves the
    // cell blank.
    const NodeInfo* node = panel.m_pSettings ? nodeAt(*panel.m_pSettings, row) : nullptr;
    if (node == nullptr)
        return nullptr;
    switch (column) {
    case 0:
        panel.m_CellText = node->IndexText;
        return panel.m_CellText.c_str();
    case 1:
        panel.m_CellText = node->Name;
        return panel.m_CellText.c_str();
    case 2:
        panel.m_CellText = node->ParentName;
        return panel.m_CellText.c_str();
    case 3: {
        // The position is the NodeType value: 0 is "Null", 1 "Bone" and 2 "Mesh". Any other value
        // leaves the cell blank.
        static const char* const types[] = {"Null", "Bone", "Mesh"};
        return node->NodeType >= 0 && node->NodeType < 3 ? types[node->NodeType] : nullptr;
    }
    default:
        return nullptr;
    }
}

int nodeListColumnWidth(void*, int column) {
    // One width for each title in nodeListCell, in the same order; a new column needs an entry in
    // both and a higher limit in the two range checks.
    static const int widths[] = {30, 150, 150, 70};
    return column >= 0 && column < 4 ? widths[column] : 0;
}

// The list only shows the hierarchy; a selection has no meaning.
void nodeListEvent(LWControl*, void*) {}
