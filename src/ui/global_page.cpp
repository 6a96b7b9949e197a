/*
 * Builds and shows the global page: a band with the save set popup and its buttons, and below it
 * the export, collision and detail level settings. The builders place controls relative to ones
 * added earlier and read positions back from the toolkit, so the order of the calls is part of the
 * layout. The events defined here write straight into the save set being edited, m_pSettings, and
 * do nothing while it is null. Showing first applies a pending vertical shift, then draws, then
 * ghosts the editors of a single detail level when there is none to edit.
 */
#include "exporter_texts.h"
#include "settings/preferences.h"
#include "settings/text.h"
#include "ui/lists.h"
#include "ui/main_pages.h"
#include "ui/page_controls.h"
#include "ui/save_set_dialogs.h"

namespace {

constexpr int kDividerWidth = 450;

// The popup's value is the index of the choice and is stored as it is: 0 for "None", 3 for "Use
// Mesh". Reordering the entries would change what existing settings mean.
const char* const kCollisionChoices[] = {"None", "Bounding Box", "Bounding Cylinder", "Use Mesh", nullptr};
// Index and label differ here: "2" is index 1, so choosing it passes 1 to limitedTotalLevels.
const char* const kLevelChoices[] = {"None", "2", "3", "4", "5", "6", "7", "8", nullptr};
const char* const kTextureChoices[] = {"4x4",     "8x8",     "16x16",   "32x32", "64x64",
                                       "128x128", "256x256", "512x512", nullptr};
const char* const kDetailChoices[] = {"Detail-1", "Detail-2", "Detail-3", "Detail-4", "Detail-5",
                                      "Detail-6", "Detail-7", "Detail-8", nullptr};

void saveAsEvent(LWControl* c, void* data) {
    CGUIMeshSelector* p = meshSelector(data);
    if (p->m_pSettings) {
        // The extra byte is for the terminator, which getText counts in its size, so a path of
        // kPathChars characters still fits.
        setPath(p->m_pSettings->KSHFileName, ctl::getText(p->m_pPanelFuncs, c, kPathChars + 1));
    }
}

// Stores the control's value in one field of the edited save set; nothing
// while the panel edits none.
template <auto Field> void saveSetFieldEvent(LWControl* c, void* data) {
    CGUIMeshSelector* p = meshSelector(data);
    if (p->m_pSettings) {
        ctl::storeSetting(p->m_pSettings->*Field, p->m_pPanelFuncs, c);
    }
}

// Each event is the same template with another field. storeSetting reads a float or a whole number
// according to the field's type, and a field that is neither float nor std::int32_t does not
// compile.
constexpr LWCtlEvent* exportMaterialsEvent = saveSetFieldEvent<&CLWData::ExportMaterials>;
constexpr LWCtlEvent* scaleFactorEvent = saveSetFieldEvent<&CLWData::ScaleFactor>;
constexpr LWCtlEvent* collisionMeshEvent = saveSetFieldEvent<&CLWData::CollisionType>;
constexpr LWCtlEvent* collisionVisibleEvent = saveSetFieldEvent<&CLWData::CollisionVisible>;
constexpr LWCtlEvent* collisionComplexityEvent = saveSetFieldEvent<&CLWData::CollisionComplexity>;

void totalLevelsEvent(LWControl* c, void* data) {
    CGUIMeshSelector* p = meshSelector(data);
    if (p->m_pSettings) {
        p->m_pSettings->TotalLevelsOfDetail = limitedTotalLevels(ctl::getInt(p->m_pPanelFuncs, c));
        // Draws the list again at once, so that it does not keep showing the state from before the
        // new total.
        ctl::draw(p->m_pPanelFuncs, p->m_Global.globalLodList, DR_RENDER);
    }
}

void buildSaveSetBand(CGUIMeshSelector& panel) {
    const LWPanelFuncs* f = panel.m_pPanelFuncs;
    GlobalControls& g = panel.m_Global;
    const int left = panel.m_iTabX + 8;

    LWControlDesc popup{};
    popup.width = 100;
    popup.data = &panel;
    popup.count = saveSetCount;
    popup.itemName = saveSetName;
    g.saveSet = page::add(panel, CustomPopupControl, "Save Set:", popup, saveSetEvent);
    ctl::moveTo(f, g.saveSet, left, panel.m_iTabY + panel.m_iTabH);

    g.newSet = page::add(panel, ButtonControl, "New", {}, newSaveSetEvent);
    ctl::moveX(f, g.newSet, left);
    // Only x was set for "New", so its y is still the one the toolkit gave it below the popup.
    // Reading it back gives the row for the two buttons that follow.
    const int row = ctl::y(f, g.newSet);
    g.renameSet = page::add(panel, ButtonControl, "Rename", {}, renameSaveSetEvent);
    ctl::moveTo(f, g.renameSet, ctl::x(f, g.newSet) + ctl::w(f, g.newSet) + 16, row);
    g.deleteSet = page::add(panel, ButtonControl, "Delete", {}, deleteSaveSetEvent);
    ctl::moveTo(f, g.deleteSet, ctl::x(f, g.renameSet) + ctl::w(f, g.renameSet) + 16, row);

    g.bandDivider = page::divider(panel, kDividerWidth);
    ctl::moveTo(f, g.bandDivider, left, row + ctl::h(f, g.newSet) + 4);

    // Measured from the top of the popup to the bottom of the divider: a popup at y 40 and a
    // divider at y 96 with height 2 make a band of 58. It is the distance the rest of the page has
    // to start further down.
    panel.m_iSaveSetBandHeight = ctl::y(f, g.bandDivider) + ctl::h(f, g.bandDivider) - ctl::y(f, g.saveSet);
}

// A row below the previous control at the page's left edge.
LWControl* row(CGUIMeshSelector& panel, LWControl* c, int indent = 8) {
    ctl::moveX(panel.m_pPanelFuncs, c, panel.m_iTabX + indent);
    return c;
}

// A control on the row of `left`, `gap` pixels right of it.
LWControl* besides(CGUIMeshSelector& panel, LWControl* c, LWControl* left, int gap) {
    const LWPanelFuncs* f = panel.m_pPanelFuncs;
    // Sets y as well, which lifts the control from its own row up to the row of `left`.
    ctl::moveTo(f, c, ctl::x(f, left) + ctl::w(f, left) + gap, ctl::y(f, left));
    return c;
}

// A control below the previous one whose right edge lines up with `above`'s.
LWControl* rightAligned(CGUIMeshSelector& panel, LWControl* c, LWControl* above) {
    const LWPanelFuncs* f = panel.m_pPanelFuncs;
    // For example, a control 180 wide under one at x 24 with width 200 goes to x 44, and both end
    // at 224.
    ctl::moveX(f, c, ctl::x(f, above) + ctl::w(f, above) - ctl::w(f, c));
    return c;
}

} // namespace

void buildGlobalPage(CGUIMeshSelector& panel) {
    const LWPanelFuncs* f = panel.m_pPanelFuncs;
    GlobalControls& g = panel.m_Global;

    // Has to run first, because it sets the band height that `top` uses. The band is built even
    // when save sets are switched off; the page then starts at the band's own y, and
    // showGlobalPage keeps the band erased.
    buildSaveSetBand(panel);

    const int top = panel.m_iTabY + panel.m_iTabH +
                    (modulePreferences().ActivateSaveSets ? panel.m_iSaveSetBandHeight : 0);
    g.saveAs = page::add(panel, SaveControl, kestrel_texts::kSaveAsField, ctl::charsDesc(50), saveAsEvent);
    ctl::moveTo(f, g.saveAs, panel.m_iTabX + 8, top);
    g.exportMaterials =
        row(panel, page::add(panel, BoolControl, "Export material information", {}, exportMaterialsEvent));
    g.divider1 = row(panel, page::divider(panel, kDividerWidth));
    g.scaleFactor = row(panel, page::add(panel, FloatControl, "Global Scale Factor:", {}, scaleFactorEvent));
    g.divider2 = row(panel, page::divider(panel, kDividerWidth));
    g.collisionMesh =
        row(panel, page::add(panel, PopupControl, "Collision Mesh:", ctl::itemsDesc(kCollisionChoices),
                             collisionMeshEvent));
    g.collisionVisible = besides(
        panel, page::add(panel, BoolControl, "Create a visible collision mesh", {}, collisionVisibleEvent),
        g.collisionMesh, 10);
    g.collisionComplexity =
        row(panel, page::add(panel, FloatControl, "Collision Complexity:", {}, collisionComplexityEvent));
    g.divider3 = row(panel, page::divider(panel, kDividerWidth));
    g.totalLevels =
        row(panel, page::add(panel, PopupControl, "Total Levels of Detail:", ctl::itemsDesc(kLevelChoices),
                             totalLevelsEvent));

    const LWControlDesc list =
        page::listDesc(panel, 418, 4, globalLodListCount, globalLodListCell, globalLodListColumnWidth);
    g.globalLodList =
        row(panel, page::add(panel, MultiListBoxControl, "Global LOD List", list, globalLodListEvent));

    g.lodPixelSize = row(panel, page::add(panel, NumControl, "LOD Pixel Size:", {}, lodPixelSizeEvent));
    g.billboard = row(panel, page::add(panel, BoolControl, "This is a billboard detail (ksLastDetail)", {},
                                       billboardDetailEvent));
    g.equatorSteps =
        row(panel, page::add(panel, NumControl, "No. of Equator Steps:", {}, equatorStepsEvent), 16);
    // The equator steps control must already be at its indent of 16, since its right edge decides
    // where this one goes.
    g.polarSteps = rightAligned(
        panel, page::add(panel, NumControl, "No. of Polar Steps:", {}, polarStepsEvent), g.equatorSteps);
    LWControlDesc angle{};
    angle.min = 0.0;
    angle.max = 360.0;
    g.polarAngle = besides(panel, page::add(panel, AngleControl, "Polar Angle:", angle, polarAngleEvent),
                           g.polarSteps, 10);
    g.textureSize = row(panel,
                        page::add(panel, PopupControl, "Render textures at this dimension:",
                                  ctl::itemsDesc(kTextureChoices), textureSizeEvent),
                        16);
    g.includePoles = besides(panel, page::add(panel, BoolControl, "Include poles", {}, includePolesEvent),
                             g.textureSize, 10);
    g.detailLevel = rightAligned(panel,
                                 page::add(panel, PopupControl, "Render using this detail level:",
                                           ctl::itemsDesc(kDetailChoices), detailLevelEvent),
                                 g.textureSize);
}

void CGUIMeshSelector::showGlobalPage(int mode) {
    const LWPanelFuncs* f = m_pPanelFuncs;
    GlobalControls& g = m_Global;
    // With save sets switched off, the band is erased even while the page is shown, as the
    // controls below take up its space.
    const int bandMode = modulePreferences().ActivateSaveSets ? mode : DR_ERASE;
    page::draw(f, {g.saveSet, g.newSet, g.renameSet, g.deleteSet, g.bandDivider}, bandMode);

    const std::initializer_list<LWControl*> below = {
        g.saveAs,      g.exportMaterials, g.divider1,         g.scaleFactor,
        g.divider2,    g.collisionMesh,   g.collisionVisible, g.collisionComplexity,
        g.divider3,    g.totalLevels,     g.globalLodList,    g.lodPixelSize,
        g.billboard,   g.equatorSteps,    g.polarSteps,       g.polarAngle,
        g.textureSize, g.includePoles,    g.detailLevel};
    // Moves everything below the band by the same amount, so the distances between the controls
    // stay as built: a shift of 58 takes a control from y 100 to 158.
    if (m_iPendingGlobalShift != 0) {
        for (LWControl* c : below) {
            ctl::moveTo(f, c, ctl::x(f, c), ctl::y(f, c) + m_iPendingGlobalShift);
        }
        // Cleared once applied; otherwise each later call would move the controls again.
        m_iPendingGlobalShift = 0;
    }

    const int drawMode = mode == kPageShow ? DR_RENDER : DR_ERASE;
    page::draw(f,
               {g.saveAs, g.scaleFactor, g.collisionMesh, g.collisionVisible, g.collisionComplexity,
                g.exportMaterials, g.divider1, g.divider2, g.divider3, g.totalLevels, g.globalLodList},
               drawMode);
    const std::initializer_list<LWControl*> editors = {g.lodPixelSize, g.billboard,  g.equatorSteps,
                                                       g.polarSteps,   g.polarAngle, g.includePoles,
                                                       g.textureSize,  g.detailLevel};
    page::draw(f, editors, drawMode);
    // The null test comes first because the next one reads through the pointer. A selected detail
    // is not enough on its own: with a total of 0 the editors stay ghosted.
    const bool noDetail =
        m_pSettings == nullptr || m_pSettings->TotalLevelsOfDetail == 0 || m_iSelectedGlobalDetail < 0;
    if (mode == kPageShow && noDetail) {
        // Ghosting goes on top of the normal draw above, and only when showing, so that a hidden
        // page is left erased.
        page::draw(f, editors, DR_GHOST);
    }
}
