/*
 * Builds, fills and draws the controls that edit one scene object and its detail levels. Selecting
 * a mesh row loads that object's values into the editors; an editor event goes the other way,
 * writing into the record found through `selectedMeshEntry` and redrawing what shows it. The
 * handlers share the two selection indices kept in the panel, and they look the record up afresh
 * on each event instead of holding a pointer. `buildObjectsPage` must run before the page is
 * shown, since showing works on the controls it stored in `m_Objects`.
 */
#include "ui/objects_page.h"

#include "exporter_texts.h"
#include "settings/text.h"
#include "ui/control_helpers.h"
#include "ui/object_lists.h"
#include "ui/page_controls.h"

#include <algorithm>
#include <initializer_list>
#include <type_traits>

namespace {

// The position of a text is the value stored in the record, so reordering these lists changes the
// meaning of existing settings. The cell texts in object_lists.cpp follow the same order. The
// nullptr ends each list.
const char* const kExportTypes[] = {"Do not export",      kestrel_texts::kExportAsMeshOrNode,
                                    "Collision Mesh",     "Node Only",
                                    "LOS Collision Mesh", nullptr};
const char* const kRotations[] = {"Normal", "Billboard", "BillboardZ", nullptr};
const char* const kNormals[] = {"Standard", "Encoded", nullptr};
const char* const kDetailRotations[] = {"From Object", "Normal", "Billboard", "BillboardZ", nullptr};

void refreshMeshList(const CGUIMeshSelector& panel) {
    ctl::draw(panel.m_pPanelFuncs, panel.m_Objects.meshList, DR_REFRESH);
}

// `d` indexes the per-level arrays directly, so callers pass only a level that
// `selectedObjectDetail` has accepted.
void loadDetailEditors(const CGUIMeshSelector& panel, const ObjectInfo& entry, int d) {
    const LWPanelFuncs* pf = panel.m_pPanelFuncs;
    ctl::setInt(pf, panel.m_Objects.detailObject, static_cast<int>(entry.DetailObject[d]));
    ctl::setInt(pf, panel.m_Objects.detailRotation, entry.DetailRotation[d]);
}

void meshListEvent(LWControl* control, void* data) {
    CGUIMeshSelector& panel = *meshSelector(data);
    const LWPanelFuncs* pf = panel.m_pPanelFuncs;
    const int s = ctl::getInt(pf, control);
    // Stored unchecked at first, because `selectedMeshEntry` reads the row from the panel. If no
    // record answers to it, the selection falls back to -1 and the editors keep their contents.
    panel.m_iSelectedMesh = s;
    const ObjectInfo* entry = selectedMeshEntry(panel);
    if (entry == nullptr) {
        panel.m_iSelectedMesh = -1;
        return;
    }
    // Set before the detail level is checked below, as that check counts the LOD rows from these
    // same settings.
    panel.m_pSettings->SelectedObject = s;
    const ObjectsControls& o = panel.m_Objects;
    ctl::setText(pf, o.lwName, entry->LWName);
    ctl::setText(pf, o.kshName, entry->KSHName);
    ctl::setInt(pf, o.exportAs, entry->ExportType);
    ctl::setInt(pf, o.rotateAs, entry->GlobalRotation);
    ctl::setInt(pf, o.polygonNormals, entry->EncodedNormals);
    // The level chosen for the previous mesh carries over when it is still a valid row; otherwise
    // the two detail editors are left as they were.
    const int d = selectedObjectDetail(panel);
    if (d >= 0)
        loadDetailEditors(panel, *entry, d);
    // The "LOD List" depends on the selected mesh, so the whole page is drawn again and not just
    // the editors.
    showObjectsPage(panel, kPageShow);
}

// "LW Name:" only shows the host's name.
void lwNameEvent(LWControl*, void*) {}

void kshNameEvent(LWControl* control, void* data) {
    CGUIMeshSelector& panel = *meshSelector(data);
    if (ObjectInfo* entry = selectedMeshEntry(panel)) {
        setName(entry->KSHName, ctl::getText(panel.m_pPanelFuncs, control, kNameChars + 1));
        // The name is also a column of the "Mesh List", which would otherwise go on showing the
        // old one.
        refreshMeshList(panel);
    }
}

// The popups of the selected object write their index into one field.
template <std::int32_t ObjectInfo::*Field> void objectPopupEvent(LWControl* control, void* data) {
    CGUIMeshSelector& panel = *meshSelector(data);
    if (ObjectInfo* entry = selectedMeshEntry(panel)) {
        // The popup index is stored unchanged. Choosing "Node Only" stores 3 in `ExportType`, and
        // the refreshed list then shows "N" for the row.
        entry->*Field = ctl::getInt(panel.m_pPanelFuncs, control);
        refreshMeshList(panel);
    }
}

void lodListEvent(LWControl* control, void* data) {
    CGUIMeshSelector& panel = *meshSelector(data);
    panel.m_iSelectedObjectDetail = ctl::getInt(panel.m_pPanelFuncs, control);
    const int d = selectedObjectDetail(panel);
    // The raw row had to be in the panel for the check to read it; now the checked result replaces
    // it. With three levels, row 2 stays 2 while row 3 becomes -1.
    panel.m_iSelectedObjectDetail = d;
    const ObjectInfo* entry = selectedMeshEntry(panel);
    if (d >= 0 && entry != nullptr)
        loadDetailEditors(panel, *entry, d);
}

// Stores the control's value in one per-level field of the selected mesh,
// at the selected level, and shows the page again.
template <auto Field> void detailFieldEvent(LWControl* control, void* data) {
    CGUIMeshSelector& panel = *meshSelector(data);
    ObjectInfo* entry = selectedMeshEntry(panel);
    const int d = selectedObjectDetail(panel);
    if (entry == nullptr || d < 0)
        return;
    auto& field = (entry->*Field)[d];
    // The cast takes the element type of whichever array `Field` names, so one handler serves both
    // the object and the rotation of a level.
    field = static_cast<std::remove_reference_t<decltype(field)>>(ctl::getInt(panel.m_pPanelFuncs, control));
    showObjectsPage(panel, kPageShow);
}

constexpr LWCtlEvent* detailObjectEvent = detailFieldEvent<&ObjectInfo::DetailObject>;
constexpr LWCtlEvent* detailRotationEvent = detailFieldEvent<&ObjectInfo::DetailRotation>;

// Lines up the right edges of `others` on that of `anchor`. A control too
// wide to end there without reaching left of `left` moves the common edge
// (the anchor included) further right instead.
void alignRightEdges(const LWPanelFuncs* pf, LWControl* anchor, std::initializer_list<LWControl*> others,
                     int left) {
    // The edge is settled over all the controls before any is moved. With the anchor ending at 200
    // and `left` at 16, a control 150 wide needs only 166, so the edge stays at 200; one 250 wide
    // needs 266, and all of them, the anchor too, then end at 266.
    int edge = ctl::right(pf, anchor);
    for (LWControl* c : others)
        edge = std::max(edge, left + ctl::w(pf, c));
    ctl::alignRight(pf, anchor, edge);
    for (LWControl* c : others)
        ctl::alignRight(pf, c, edge);
}

} // namespace

void buildObjectsPage(CGUIMeshSelector& panel) {
    const LWPanelFuncs* pf = panel.m_pPanelFuncs;
    const LWPanelID id = panel.m_Panel;
    ObjectsControls& o = panel.m_Objects;
    const int left = panel.m_iTabX + 8;
    // Only x is set here; y stays where the panel put the control, so the order of the calls below
    // decides the order of the rows. Each control gets the panel object as its data, which the
    // handlers get back through `meshSelector`.
    auto add = [&](LWControlKind kind, const char* label, const LWControlDesc& desc, LWCtlEvent* event) {
        LWControl* c = ctl::add(pf, id, kind, label, &desc, &panel, event);
        ctl::moveX(pf, c, left);
        return c;
    };
    // The dividers run across the panel as wide as the tab's rows make it,
    // with three pixels to spare each side; the width is taken once so that
    // the first divider does not widen the second.
    int panelWidth = 0;
    auto divider = [&]() {
        if (panelWidth == 0)
            panelWidth = lwPanInt(pf, id, PAN_W);
        LWControlDesc d{};
        // A panel 500 wide gives a line of 494 starting at x 3 and ending at 497.
        d.width = panelWidth - 6;
        LWControl* c = pf->addControl(id, BorderControl, "", &d);
        ctl::moveX(pf, c, 3);
        return c;
    };

    o.meshList =
        add(MultiListBoxControl, kestrel_texts::kMeshList,
            page::listDesc(panel, panel.m_iWidth, 10, meshListCount, meshListCell, meshListColumnWidth),
            meshListEvent);
    ctl::moveTo(pf, o.meshList, left, panel.m_iTabY + panel.m_iTabH + 4);

    o.lwName = add(InfoControl, "LW Name:", ctl::charsDesc(32), lwNameEvent);
    o.kshName = add(EditControl, "KSH Name:", ctl::charsDesc(32), kshNameEvent);
    // Puts both names on one row, the editable one ten pixels right of the host's.
    ctl::moveTo(pf, o.kshName, ctl::right(pf, o.lwName) + 10, ctl::y(pf, o.lwName));
    o.divider1 = divider();

    o.exportAs = add(PopupControl, kestrel_texts::kExportAsPopup, ctl::itemsDesc(kExportTypes),
                     objectPopupEvent<&ObjectInfo::ExportType>);
    o.rotateAs = add(PopupControl, "Rotate As:", ctl::itemsDesc(kRotations),
                     objectPopupEvent<&ObjectInfo::GlobalRotation>);
    o.polygonNormals = add(PopupControl, "Polygon Normals:", ctl::itemsDesc(kNormals),
                           objectPopupEvent<&ObjectInfo::EncodedNormals>);
    // This shift must come before the alignment, which takes the right edge of this popup as its
    // starting point.
    ctl::moveX(pf, o.polygonNormals, left + 6);
    alignRightEdges(pf, o.polygonNormals, {o.exportAs, o.rotateAs}, left);
    o.divider2 = divider();

    // The three columns take 100 + 200 + 100 = 400 of the 418 pixels.
    o.lodList =
        add(MultiListBoxControl, "LOD List",
            page::listDesc(panel, 418, 4, lodListCount, lodListCell, lodListColumnWidth), lodListEvent);
    LWControlDesc items{};
    items.listType = LWT_LWITEM;
    items.itemType = LWI_OBJECT;
    o.detailObject = add(LWListControl, "Obj:", items, detailObjectEvent);
    o.detailRotation = add(PopupControl, "Rotate As:", ctl::itemsDesc(kDetailRotations), detailRotationEvent);
    alignRightEdges(pf, o.detailRotation, {o.detailObject}, left);
}

// Any mode other than `kPageShow` erases. The handlers above also call this with `kPageShow` to
// redraw a page that is already up, so it only draws and changes no state.
void showObjectsPage(CGUIMeshSelector& panel, int mode) {
    const ObjectsControls& o = panel.m_Objects;
    const int drawMode = mode == kPageShow ? DR_RENDER : DR_ERASE;
    for (LWControl* c : {o.meshList, o.lwName, o.kshName, o.divider1, o.exportAs, o.rotateAs,
                         o.polygonNormals, o.divider2, o.lodList, o.detailObject, o.detailRotation})
        ctl::draw(panel.m_pPanelFuncs, c, drawMode);
}
