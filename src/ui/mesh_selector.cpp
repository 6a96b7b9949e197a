/*
 * Assembles the main panel and steers what it shows. build() adds the tab control first, lets each
 * page place its controls relative to it, loads the values, and leaves one page visible. After
 * that, tab clicks reach switchToTab, which hides the other pages before showing the chosen one.
 * makeActive points the panel at another save set and reloads the controls. All callbacks share
 * the one panel object, whose settings pointer decides which set is read and written.
 */
#include "ui/mesh_selector.h"

#include "build/export_command.h"
#include "exporter_texts.h"
#include "settings/node_list.h"
#include "settings/preferences.h"
#include "settings/save_set_list.h"
#include "ui/about_window.h"
#include "ui/animation_page.h"
#include "ui/main_pages.h"
#include "ui/objects_page.h"
#include "ui/page_controls.h"

namespace {

// The order must match MainTab, because tabEvent passes the control's index on as the tab number.
// The closing nullptr ends the list.
const char* const kTabs[] = {kestrel_texts::kGlobalTab,      kestrel_texts::kObjectsTab,
                             kestrel_texts::kNodesTab,       kestrel_texts::kAnimationTab,
                             kestrel_texts::kPreferencesTab, nullptr};

// Distance of the button row below the tab row; the pages are laid out for it.
constexpr int kButtonRowOffset = 515;
constexpr int kDividerStyle = LW_PALETTE_BASE + 0x2B;

void tabEvent(LWControl* c, void* data) {
    CGUIMeshSelector* p = meshSelector(data);
    p->switchToTab(ctl::getInt(p->m_pPanelFuncs, c));
}

void exportEvent(LWControl*, void* data) {
    CGUIMeshSelector* p = meshSelector(data);
    if (p->m_pSettings) {
        exportShapeFile(*p->m_pSettings);
    }
}

void aboutEvent(LWControl*, void* data) {
    openAboutWindow(meshSelector(data)->m_pSettings);
}

// Only asks for the close; the selection is stored and the node list holds are released in
// panelClose.
void closeEvent(LWControl*, void* data) {
    CGUIMeshSelector* p = meshSelector(data);
    p->m_pPanelFuncs->close(p->m_Panel);
}

void panelOpen(LWPanelID, void*) {}

// Runs however the panel closes, by "Close" or by the window's own close.
void panelClose(LWPanelID, void* data) {
    CGUIMeshSelector* p = meshSelector(data);
    if (p->m_pSettings == nullptr) {
        return;
    }
    // The selected mesh row is read from the control at closing time and kept in the settings,
    // where it outlives the panel.
    if (p->m_Objects.meshList != nullptr) {
        p->m_pSettings->SelectedObject = ctl::getInt(p->m_pPanelFuncs, p->m_Objects.meshList);
    }
    // Each hold is released together with its shown flag. makeActive takes a hold for any page
    // still flagged as shown, so a flag left set would take the node list again for a closed
    // panel.
    p->m_NodesPageHold.release();
    p->m_bNodesPageShown = false;
    p->m_AnimationPageHold.release();
    p->m_bAnimationPageShown = false;
}

void panelDraw(LWPanelID panel, void* data, int) {
    CGUIMeshSelector* p = meshSelector(data);
    const LWDrawFuncs* d = p->m_pPanelFuncs->drawFuncs;
    if (d == nullptr) {
        return;
    }
    // Draws one line just above the pages and a pair above the buttons. With a tab row at 10 and
    // 20 high, `below` is 30, the lines lie at 24, 537 and 541, and the buttons start at 545.
    const int below = p->m_iTabY + p->m_iTabH;
    for (int y : {below - 6, below + kButtonRowOffset - 8, below + kButtonRowOffset - 4}) {
        d->drawBorder(panel, kDividerStyle, 0, y, 0, 0);
    }
}

// Must run after the pages are built, since the panel width read here has to allow for their
// controls too.
void buildButtonRow(CGUIMeshSelector& panel) {
    const LWPanelFuncs* f = panel.m_pPanelFuncs;
    MainControls& m = panel.m_Main;
    const int y = panel.m_iTabY + panel.m_iTabH + kButtonRowOffset;

    m.exportKSH = page::add(panel, ButtonControl, kestrel_texts::kExportShapeButton, {}, exportEvent);
    ctl::moveTo(f, m.exportKSH, ctl::x(f, m.exportKSH), y);
    m.about = page::add(panel, ButtonControl, "About", {}, aboutEvent);
    ctl::moveTo(f, m.about, ctl::x(f, m.about), y);
    m.close = page::add(panel, ButtonControl, kestrel_texts::kCloseButton, {}, closeEvent);
    ctl::moveTo(f, m.close, ctl::x(f, m.close), y);

    // The width the controls need, fixed before "Close" moves to the right
    // edge, so that the move does not widen the panel again.
    const int width = lwPanInt(f, panel.m_Panel, PAN_W);
    lwPanSetInt(f, panel.m_Panel, PAN_W, width);
    // Places the buttons from the right edge inwards. For a width of 500, a "Close" of 80 and an
    // "About" of 60, "Close" starts at 420 and "About" at 340, which leaves a gap of 20.
    const int closeX = width - ctl::w(f, m.close);
    ctl::moveTo(f, m.close, closeX, y);
    ctl::moveTo(f, m.about, closeX - 20 - ctl::w(f, m.about), y);
}

} // namespace

void CGUIMeshSelector::build(CLWData* settings, const LWPanelFuncs* panelFuncs,
                             const LWXPanelFuncs* xpanelFuncs, LWPanelID panel, int x, int y, int width,
                             int height) {
    if (settings == nullptr || panelFuncs == nullptr) {
        return;
    }
    m_pSettings = settings;
    m_pPanelFuncs = panelFuncs;
    m_pXPanelFuncs = xpanelFuncs;
    m_Panel = panel;
    m_iX = x;
    m_iY = y;
    m_iWidth = width;
    m_iHeight = height;
    // Done before any control is built or loaded, so that the pages and reloadValues see the
    // upgraded settings.
    upgradeOldSceneData(*settings);

    const LWPanelFuncs* f = panelFuncs;
    ctl::setPanelHooks(f, panel, this, panelOpen, panelClose);

    LWControlDesc tabs{};
    tabs.items = kTabs;
    m_Main.tabs = page::add(*this, TabChoiceControl, "", tabs, tabEvent);
    ctl::moveX(f, m_Main.tabs, 10);
    // Read back after the move, because the page builders and the button row take their positions
    // from these three values.
    m_iTabX = ctl::x(f, m_Main.tabs);
    m_iTabY = ctl::y(f, m_Main.tabs);
    m_iTabH = ctl::h(f, m_Main.tabs);

    buildObjectsPage(*this);
    buildAnimationPage(*this);
    buildGlobalPage(*this);
    buildPreferencesPage(*this);
    buildNodesPage(*this);
    buildButtonRow(*this);

    LWCtlValue drawHook = lwValueDrawHook(panelDraw);
    f->set(panel, PAN_USERDRAW, &drawHook);
    // Needs the control handles that the builders above have stored. The save set popup is set
    // separately, as reloadValues does not touch it.
    reloadValues();
    ctl::setInt(f, m_Global.saveSet, moduleSaveSets().indexOf(m_pSettings));
    // Every page's controls now exist on the same panel, so the other four are hidden before
    // "Global" is shown.
    showAnimationPage(*this, kPageHide);
    showPreferencesPage(kPageHide);
    showObjectsPage(*this, kPageHide);
    showNodesPage(kPageHide);
    showGlobalPage(kPageShow);
    m_iCurrentTab = kTabGlobal;
}

void CGUIMeshSelector::reloadValues() {
    if (m_pSettings == nullptr) {
        return;
    }
    const LWPanelFuncs* f = m_pPanelFuncs;
    const CLWData& s = *m_pSettings;
    const Preferences& prefs = modulePreferences();

    // The two name fields are blanked and the detail object is set to 0 instead of being loaded
    // from the set. The row selections kept in the panel are not changed here.
    ctl::setText(f, m_Objects.lwName, "");
    ctl::setText(f, m_Objects.kshName, "");
    ctl::setText(f, m_Global.saveAs, s.KSHFileName);
    ctl::setInt(f, m_Global.exportMaterials, s.ExportMaterials);
    ctl::setInt(f, m_Global.collisionMesh, s.CollisionType);
    ctl::setInt(f, m_Global.collisionVisible, s.CollisionVisible);
    ctl::setFloat(f, m_Global.scaleFactor, s.ScaleFactor);
    ctl::setFloat(f, m_Global.collisionComplexity, s.CollisionComplexity);
    ctl::setInt(f, m_Global.totalLevels, s.TotalLevelsOfDetail);
    ctl::setInt(f, m_Objects.detailObject, 0);
    ctl::setInt(f, m_Animation.exportSequences, s.ExportSequences);

    // These values come from modulePreferences(), not from the save set being edited.
    ctl::setInt(f, m_Preferences.polyPointType, prefs.PolyPointType);
    ctl::setFloat(f, m_Preferences.initialTime, prefs.InitialTime);
    ctl::setInt(f, m_Preferences.allowDiscontinuousUVs, prefs.AllowDiscontinuousUVs);
    ctl::setInt(f, m_Preferences.exportDoubleSided, prefs.ExportDoubleSided);
    ctl::setFloat(f, m_Preferences.boneWeightThreshold, prefs.BoneWeightThreshold);
    ctl::setInt(f, m_Preferences.useBoneRest, prefs.UseBoneRest);
    ctl::setInt(f, m_Preferences.combineCollisionMeshes, prefs.CombineCollisionMeshes);
    ctl::setInt(f, m_Preferences.activateSaveSets, prefs.ActivateSaveSets);

    ctl::setInt(f, m_Nodes.exportMeshesAsNodes, s.ExportMeshesAsNodes);
    ctl::setText(f, m_Nodes.meshNodeExtension, s.MeshNodeExtension);
}

void CGUIMeshSelector::makeActive(CLWData* set) {
    if (set == nullptr) {
        return;
    }
    // Compared before m_pSettings is replaced. Passing the set already being edited leaves the
    // holds alone but still selects it and reloads the controls.
    if (set != m_pSettings) {
        // A page that holds the node list keeps holding it, now of the new set.
        if (m_bNodesPageShown) {
            m_NodesPageHold.take(*set);
        }
        if (m_bAnimationPageShown) {
            m_AnimationPageHold.take(*set);
        }
    }
    // The pointer has to change before reloadValues and showGlobalPage run, as both work on the
    // panel's current settings.
    m_pSettings = set;
    moduleSaveSets().select(set);
    reloadValues();
    // The save-set band sits on the "Global" tab: show the new set's levels
    // of detail there at once.
    if (m_iCurrentTab == kTabGlobal) {
        showGlobalPage(kPageShow);
    }
}

// Does not update m_iCurrentTab or hide other pages; switchToTab does both. An unknown tab is
// ignored.
void CGUIMeshSelector::showTab(int tab, int mode) {
    switch (tab) {
    case kTabGlobal:
        showGlobalPage(mode);
        break;
    case kTabObjects:
        showObjectsPage(*this, mode);
        break;
    case kTabNodes:
        showNodesPage(mode);
        break;
    case kTabAnimation:
        showAnimationPage(*this, mode);
        break;
    case kTabPreferences:
        showPreferencesPage(mode);
        break;
    default:
        break;
    }
}

void CGUIMeshSelector::switchToTab(int tab) {
    // Relies on "Global" being the first and "Preferences" the last MainTab value: 0 to 4 pass,
    // while -1 or 5 leaves the current page as it is.
    if (tab < kTabGlobal || tab > kTabPreferences) {
        return;
    }
    // The pages are hidden in this order whichever tab is chosen.
    for (int page : {kTabGlobal, kTabObjects, kTabAnimation, kTabPreferences, kTabNodes}) {
        // The chosen page is skipped, so picking the tab already shown draws it again without
        // erasing it first.
        if (page != tab) {
            showTab(page, kPageHide);
        }
    }
    showTab(tab, kPageShow);
    // makeActive reads this to decide whether the "Global" page has to be drawn again for a new
    // set.
    m_iCurrentTab = tab;
}
