/*
 * Connects the host's master handler callbacks to the module's shared save set list. Activation
 * fills the callback table once the version and services are accepted. The callbacks then ignore
 * the instance pointer they are given and work on the whole list, so loading, saving and ID
 * changes are not tied to one save set.
 */
#include "module/master_handler.h"

#include "host/activation.h"
#include "host/services.h"
#include "lw_interface.h"
#include "lw_master.h"
#include "lw_panels.h"
#include "module/item_changes.h"
#include "settings/persistence.h"
#include "settings/save_set_list.h"
#include "ui/exporter_panel.h"

namespace {

// The instance is the save set made with it; the others are found through
// the module's list, which the instance stands for.
void* create(void*, void*, LWError* error) {
    // An active save set means the scene already has its instance, so a second one is refused with
    // null, whether or not the host passed a place for the error text.
    SaveSetList& saveSets = moduleSaveSets();
    if (saveSets.active() != nullptr) {
        if (error != nullptr)
            *error = kSingleInstanceError;
        return nullptr;
    }
    return saveSets.create();
}

// Empties the whole list, not just the save set whose pointer the host passes.
void destroy(void*) {
    moduleSaveSets().destroyAll();
}

// Null reports success; there is nothing to transfer because the settings live in the shared list.
LWError copy(void*, void*) {
    return nullptr;
}

LWError load(void*, const LWLoadState* state) {
    if (state != nullptr)
        loadSettings(state);
    return nullptr;
}

LWError save(void*, const LWSaveState* state) {
    if (state != nullptr)
        saveSettings(state);
    return nullptr;
}

const char* describe(void*) {
    return kExporterDescription;
}

// Save sets can refer to any item, so no narrower list is given.
const LWItemID* useItems(void*) {
    return LWITEM_ALL;
}

void changeID(void*, const LWItemID* ids) {
    applyItemChanges(moduleSaveSets(), readItemChanges(ids));
}

double event(void*, const LWMasterAccess*) {
    return 0.0;
}

unsigned int flags(void*) {
    return 0;
}

} // namespace

int activateExporter(int version, GlobalFunc* global, void* local, void*) {
    // The check comes before `local` is touched, because the cast below verifies nothing itself.
    if (int result = checkActivation(version, kExporterVersion, global, local, {LWSVC_PANELS, LWSVC_XPANELS});
        result != AFUNC_OK)
        return result;
    auto& handler = *static_cast<LWMasterHandler*>(local);
    handler.create = create;
    handler.destroy = destroy;
    handler.copy = copy;
    handler.load = load;
    handler.save = save;
    handler.describe = describe;
    handler.useItems = useItems;
    handler.changeID = changeID;
    handler.event = event;
    handler.flags = flags;
    return AFUNC_OK;
}

int activateExporterInterface(int version, GlobalFunc* global, void* local, void*) {
    return activateOptionsInterface(version, kExporterVersion, global, local, exporterOptions);
}
