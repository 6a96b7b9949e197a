/*
 * Answers the list callbacks of the mesh and detail lists from the panel's active settings. Both
 * lists hang on `m_iSelectedMesh`: `selectedMeshEntry` turns it into a record, and the detail rows
 * exist only while that record does. Selections are checked again on each call rather than
 * trusted, because the object list can change under them. Both lists also share one text buffer in
 * the panel for cells taken from strings.
 */
#include "ui/object_lists.h"

#include "settings/host_queries.h"
#include "ui/detail_names.h"

#include <string>

namespace {

int lodRows(const CGUIMeshSelector& panel) {
    return selectedMeshEntry(panel) == nullptr ? 0 : detailListRows(*panel.m_pSettings);
}

// The panel keeps the text so that the returned pointer outlives this call. The next call
// overwrites it, so a caller can count on only one such cell at a time.
const char* cellText(CGUIMeshSelector& panel, const std::string& text) {
    panel.m_CellText = text;
    return panel.m_CellText.c_str();
}

// The array's own size is the bound, so adding a text needs no other change. With three texts, 2
// gives the last one, while 3 and -1 give nullptr.
template <std::size_t N> const char* pick(const char* const (&texts)[N], int value) {
    return value >= 0 && value < static_cast<int>(N) ? texts[value] : nullptr;
}

} // namespace

// The record still belongs to the settings' list; the pointer is borrowed and must not be kept
// across a change of that list.
ObjectInfo* selectedMeshEntry(const CGUIMeshSelector& panel) {
    const int row = panel.m_iSelectedMesh;
    if (panel.m_pSettings == nullptr || row < 0 ||
        row >= static_cast<int>(panel.m_pSettings->ObjectInfoList.size()))
        return nullptr;
    return panel.m_pSettings->ObjectInfoList[row].get();
}

int selectedObjectDetail(const CGUIMeshSelector& panel) {
    const int d = panel.m_iSelectedObjectDetail;
    return d >= 0 && d < lodRows(panel) ? d : -1;
}

int meshListCount(void* data) {
    const CGUIMeshSelector& panel = *meshSelector(data);
    return panel.m_pSettings ? static_cast<int>(panel.m_pSettings->ObjectInfoList.size()) : 0;
}

const char* meshListCell(void* data, int row, int column) {
    static const char* const titles[] = {"Ex", "LW Name", "KSH Name", "Rotation", "Normals"};
    // Indexed by the stored `ExportType`, so the letters must keep the order of the "Export As"
    // choices in objects_page.cpp.
    static const char* const exportLetters[] = {"-", "M", "C", "N", "L"};
    static const char* const rotations[] = {"Normal", "Billboard", "BillboardZ"};
    static const char* const normals[] = {"Standard", "Encoded"};
    CGUIMeshSelector& panel = *meshSelector(data);
    if (row == -1)
        return pick(titles, column);
    if (row < 0 || row >= meshListCount(data))
        return nullptr;
    const ObjectInfo& entry = *panel.m_pSettings->ObjectInfoList[row];
    switch (column) {
    case 0:
        return pick(exportLetters, entry.ExportType);
    case 1:
        return cellText(panel, entry.LWName);
    case 2:
        // An object without a KSH name of its own is listed under its LW name.
        return cellText(panel, entry.KSHName.empty() ? entry.LWName : entry.KSHName);
    case 3:
        return pick(rotations, entry.GlobalRotation);
    case 4:
        return pick(normals, entry.EncodedNormals);
    default:
        return nullptr;
    }
}

int meshListColumnWidth(void*, int column) {
    static const int widths[] = {20, 150, 150, 50, 50};
    return column >= 0 && column < 5 ? widths[column] : 0;
}

int lodListCount(void* data) {
    return lodRows(*meshSelector(data));
}

const char* lodListCell(void* data, int row, int column) {
    static const char* const titles[] = {"Detail No.", "LOD Object", "Rotation"};
    // "From Object" takes index 0 here, so "Normal" is 1 in this list but 0 in the mesh list.
    static const char* const rotations[] = {"From Object", "Normal", "Billboard", "BillboardZ"};
    CGUIMeshSelector& panel = *meshSelector(data);
    if (row == -1)
        return pick(titles, column);
    // A row below `lodRows` implies a selected record, which makes the dereference below valid.
    // The second limit keeps the row inside the per-level arrays.
    if (row < 0 || row >= lodRows(panel) || row >= kMaxDetailLevels)
        return nullptr;
    const ObjectInfo& entry = *selectedMeshEntry(panel);
    switch (column) {
    case 0:
        return detailName(row);
    case 1:
        // A file set for the level takes precedence over a scene object.
        if (!entry.DetailObjectFile[row].empty())
            return cellText(panel, entry.DetailObjectFile[row]);
        return cellText(panel, std::string(itemName(entry.DetailObject[row])));
    case 2:
        return pick(rotations, entry.DetailRotation[row]);
    default:
        return nullptr;
    }
}

int lodListColumnWidth(void*, int column) {
    static const int widths[] = {100, 200, 100};
    return column >= 0 && column < 3 ? widths[column] : 0;
}
