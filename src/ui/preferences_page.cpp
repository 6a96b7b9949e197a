/*
 * Builds and draws the page that edits the module-wide preferences. Its handlers write to
 * `modulePreferences()` and not to the active save set; the panel object only supplies the panel
 * functions, so switching save sets leaves these values alone. The save set switch is the
 * exception: it also leaves a pending shift in the panel for the "Global" tab to apply later.
 */
#include "settings/preferences.h"
#include "ui/main_pages.h"
#include "ui/page_controls.h"

namespace {

// The order gives the popup's index, "Normal" 0 and "Transformed" 1; the nullptr ends the list.
const char* const kPolyPointChoices[] = {"Normal", "Transformed", nullptr};

// Stores the control's value in one field of the module's preferences.
template <auto Field> void preferenceFieldEvent(LWControl* c, void* data) {
    // The field is passed along with the control, so this one handler serves the popup, the check
    // boxes and the number fields alike.
    ctl::storeSetting(modulePreferences().*Field, meshSelector(data)->m_pPanelFuncs, c);
}

constexpr LWCtlEvent* polyPointTypeEvent = preferenceFieldEvent<&Preferences::PolyPointType>;
constexpr LWCtlEvent* initialTimeEvent = preferenceFieldEvent<&Preferences::InitialTime>;
constexpr LWCtlEvent* allowDiscontinuousUVsEvent = preferenceFieldEvent<&Preferences::AllowDiscontinuousUVs>;
constexpr LWCtlEvent* exportDoubleSidedEvent = preferenceFieldEvent<&Preferences::ExportDoubleSided>;
constexpr LWCtlEvent* boneWeightThresholdEvent = preferenceFieldEvent<&Preferences::BoneWeightThreshold>;
constexpr LWCtlEvent* useBoneRestEvent = preferenceFieldEvent<&Preferences::UseBoneRest>;
constexpr LWCtlEvent* combineCollisionMeshesEvent =
    preferenceFieldEvent<&Preferences::CombineCollisionMeshes>;

// The band sits on the "Global" tab while this switch sits here, so the move
// is only recorded now and made when the "Global" tab is next drawn. Only a
// real change counts: setting the switch to the state it has must not move
// the controls a second time.
void activateSaveSetsEvent(LWControl* c, void* data) {
    CGUIMeshSelector* p = meshSelector(data);
    // Both the new and the stored state are reduced to 0 or 1, so that two different nonzero
    // values do not count as a change.
    const int on = ctl::getInt(p->m_pPanelFuncs, c) != 0 ? 1 : 0;
    Preferences& prefs = modulePreferences();
    const int was = prefs.ActivateSaveSets != 0 ? 1 : 0;
    prefs.ActivateSaveSets = on;
    if (on != was) {
        // The shift is added to what is already pending rather than replacing it. With a band 30
        // high, switching on and off again before the "Global" tab is drawn gives 30 - 30 = 0, and
        // nothing moves.
        p->m_iPendingGlobalShift += on ? p->m_iSaveSetBandHeight : -p->m_iSaveSetBandHeight;
    }
}

} // namespace

void buildPreferencesPage(CGUIMeshSelector& panel) {
    const LWPanelFuncs* f = panel.m_pPanelFuncs;
    PreferencesControls& c = panel.m_Preferences;
    const int left = panel.m_iTabX + 8;

    LWControlDesc popup{};
    popup.items = kPolyPointChoices;
    c.polyPointType = page::add(panel, PopupControl, "Point and Poly Type:", popup, polyPointTypeEvent);
    // Only the first control gets a full position, just below the tabs. The others keep the y the
    // panel gave them and are moved sideways in the loop at the end.
    ctl::moveTo(f, c.polyPointType, left, panel.m_iTabY + panel.m_iTabH + 4);
    c.initialTime =
        page::add(panel, FloatControl, "Initial transforms based on time (sec):", {}, initialTimeEvent);
    c.allowDiscontinuousUVs = page::add(panel, BoolControl, "Allow discontinuous UV texture coordinates", {},
                                        allowDiscontinuousUVsEvent);
    c.exportDoubleSided =
        page::add(panel, BoolControl, "Export double-sided surfaces", {}, exportDoubleSidedEvent);
    c.boneWeightThreshold =
        page::add(panel, FloatControl, "Bone belongs to weight map above this threshold:", {},
                  boneWeightThresholdEvent);
    c.useBoneRest =
        page::add(panel, BoolControl, "Use bone rest transformation as base frame", {}, useBoneRestEvent);
    c.combineCollisionMeshes =
        page::add(panel, BoolControl, "Combine collision meshes into single detail level", {},
                  combineCollisionMeshesEvent);
    c.activateSaveSets = page::add(panel, BoolControl, "Activate save sets", {}, activateSaveSetsEvent);
    // A control added to this page has to join this list to line up with the rest, and the one in
    // `showPreferencesPage` to be drawn and erased with them.
    for (LWControl* each :
         {c.initialTime, c.allowDiscontinuousUVs, c.exportDoubleSided, c.boneWeightThreshold, c.useBoneRest,
          c.combineCollisionMeshes, c.activateSaveSets}) {
        ctl::moveX(f, each, left);
    }
}

void CGUIMeshSelector::showPreferencesPage(int mode) {
    const PreferencesControls& c = m_Preferences;
    page::draw(m_pPanelFuncs,
               {c.polyPointType, c.initialTime, c.allowDiscontinuousUVs, c.exportDoubleSided,
                c.boneWeightThreshold, c.useBoneRest, c.combineCollisionMeshes, c.activateSaveSets},
               mode == kPageShow ? DR_RENDER : DR_ERASE);
}
