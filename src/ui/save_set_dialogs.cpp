/*
 * Handles the save set popup and the commands that create, rename and delete save sets. The sets
 * live in the list behind `moduleSaveSets()`, while the panel only points at the one it edits, so
 * each command that changes the active set goes through `makeActive` to bring the panel along. The
 * popup is redrawn last, because it looks up its index from the panel's current set. Failures are
 * reported through the host's message functions.
 */
#include "ui/save_set_dialogs.h"

#include "host/services.h"
#include "settings/node_list.h"
#include "settings/object_list.h"
#include "settings/save_set_list.h"
#include "ui/mesh_selector.h"
#include "ui/page_controls.h"

#include <string>

namespace {

constexpr unsigned int kNameField = 0x8001;

// Does nothing when the host offers no message functions, so callers must still return or recover
// by themselves.
void showError(const std::string& line1, const std::string& line2 = std::string()) {
    if (const LWMessageFuncs* m = hostServices().messages) {
        m->error(line1.c_str(), line2.c_str());
    }
}

// `NoDialog` is kept apart from `Cancelled` because the commands differ on it: creating goes on
// without a typed name, renaming stops.
enum class Asked { Ok, Cancelled, NoDialog };

// A form with one text field; on OK `name` holds what the user left there.
Asked askName(const LWXPanelFuncs* xp, const char* title, const char* label, const std::string& initial,
              std::string& name) {
    if (xp == nullptr) {
        return Asked::NoDialog;
    }
    // The same id ties the field together in the control list, the data description and the calls
    // that set and read it. An entry with id 0 ends each list.
    const LWXPanelControl controls[] = {{kNameField, label, "string"}, {0, nullptr, nullptr}};
    const LWXPanelDataDesc dataDesc[] = {{kNameField, "", "string"}, {0, nullptr, nullptr}};
    const LWXPanelHint hints[] = {{LWXPH_LABEL, 0, title, nullptr, 0},
                                  {LWXPH_DIALOG, 0, nullptr, nullptr, LWXPDLG_OKCANCEL},
                                  {LWXPH_END, 0, nullptr, nullptr, 0}};
    const LWXPanelID form = xp->create(LWXP_FORM, controls);
    if (form == 0) {
        return Asked::NoDialog;
    }
    xp->hint(form, hints);
    xp->describe(form, dataDesc, nullptr, nullptr);
    xp->formSet(form, kNameField, initial.c_str());
    Asked asked = Asked::Cancelled;
    if (xp->post(form)) {
        // The text is copied into `name` while the form still exists, since `destroy` below ends
        // the form that supplied it. A null text becomes an empty name, and on cancel `name` is
        // left untouched.
        const char* text = static_cast<const char*>(xp->formGet(form, kNameField));
        name = text ? text : "";
        asked = Asked::Ok;
    }
    xp->destroy(form);
    return asked;
}

// "Save Set:" shows the active set again.
void redrawSaveSetPopup(CGUIMeshSelector& p, bool eraseFirst) {
    const LWPanelFuncs* f = p.m_pPanelFuncs;
    ctl::setInt(f, p.m_Global.saveSet, moduleSaveSets().indexOf(p.m_pSettings));
    if (eraseFirst) {
        ctl::draw(f, p.m_Global.saveSet, DR_ERASE);
        ctl::draw(f, p.m_Global.saveSet, DR_RENDER);
    } else {
        ctl::draw(f, p.m_Global.saveSet, DR_REFRESH);
    }
}

} // namespace

int saveSetCount(void*) {
    return moduleSaveSets().count();
}

// The pointer leads into the set's own string, so it holds only until that set is renamed or
// destroyed. An index without a set gives an empty text.
const char* saveSetName(void*, int index) {
    const CLWData* set = moduleSaveSets().at(index);
    return set ? set->SaveSetName.c_str() : "";
}

void saveSetEvent(LWControl* c, void* data) {
    CGUIMeshSelector* p = meshSelector(data);
    const int index = ctl::getInt(p->m_pPanelFuncs, c);
    CLWData* set = moduleSaveSets().at(index);
    // With no set at this index, the panel stays on the set it has.
    if (set == nullptr) {
        showError("Error selecting save set #" + std::to_string(index) + ".", "Save set is not valid.");
        return;
    }
    p->makeActive(set);
}

void newSaveSetEvent(LWControl*, void* data) {
    CGUIMeshSelector* p = meshSelector(data);
    std::string name;
    switch (askName(p->m_pXPanelFuncs, "KSH Exporter Save Set Name", "Save Set Name", "Default", name)) {
    case Asked::Cancelled:
        return;
    case Asked::NoDialog:
        showError("Error opening the save set name xpanel");
        // A missing form does not stop the command: the set is still created, and `renameSaveSet`
        // gets an empty name.
        name.clear();
        break;
    case Asked::Ok:
        break;
    }

    SaveSetList& sets = moduleSaveSets();
    CLWData* set = sets.create();
    if (set == nullptr) {
        showError("Error creating new save set.");
        return;
    }
    renameSaveSet(*set, name);
    // A set that cannot be found in the list could not be picked in the popup, so it is destroyed
    // again before the panel ever points at it.
    if (sets.indexOf(set) < 0) {
        showError("Error creating new save set.");
        sets.destroy(set);
        return;
    }
    // The popup redraw below looks up `m_pSettings`, so the new set has to be made active first.
    p->makeActive(set);
    refreshObjects(*set);
    refreshNames(*set);
    redrawSaveSetPopup(*p, false);
}

void renameSaveSetEvent(LWControl*, void* data) {
    CGUIMeshSelector* p = meshSelector(data);
    if (p->m_pSettings == nullptr) {
        return;
    }
    std::string name;
    switch (askName(p->m_pXPanelFuncs, "KSH Exporter Rename Save Set", "Rename Save Set To",
                    p->m_pSettings->SaveSetName, name)) {
    case Asked::Cancelled:
        return;
    case Asked::NoDialog:
        // Without the form there is no new name: the set keeps its own.
        showError("Error opening the save set rename xpanel");
        return;
    case Asked::Ok:
        break;
    }
    renameSaveSet(*p->m_pSettings, name);
    redrawSaveSetPopup(*p, true);
}

void deleteSaveSetEvent(LWControl*, void* data) {
    CGUIMeshSelector* p = meshSelector(data);
    const LWMessageFuncs* m = hostServices().messages;
    // Without message functions the user cannot be asked, and nothing is deleted unasked.
    if (m == nullptr || p->m_pSettings == nullptr) {
        return;
    }
    if (!m->okCancel("Delete Save Set", "Are you sure you want to delete this save set?", "")) {
        return;
    }
    SaveSetList& sets = moduleSaveSets();
    // One set must remain for the panel to move to: with two sets the deletion goes ahead, with
    // one it is refused.
    if (sets.count() <= 1) {
        showError("You may not delete the last save set.");
        return;
    }
    // The list's active set is the one to go; the panel's own set stands in only when the list has
    // none active.
    CLWData* doomed = sets.active();
    if (doomed == nullptr) {
        doomed = p->m_pSettings;
    }
    // The panel must not point at the set, nor hold its node list, once it
    // is gone; make active takes the holds over to the new set.
    if (doomed == p->m_pSettings) {
        p->m_NodesPageHold.release();
        p->m_AnimationPageHold.release();
        p->m_pSettings = nullptr;
    }
    sets.destroy(doomed);
    // The active set is asked for again after the deletion, because the earlier answer may be the
    // set just destroyed.
    p->makeActive(sets.active());
    redrawSaveSetPopup(*p, true);
}
