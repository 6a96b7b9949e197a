#include "module/master_handler.h"

#include "host/services.h"
#include "lw_interface.h"
#include "lw_master.h"
#include "lw_panels.h"
#include "module/item_changes.h"
#include "settings/persistence.h"
#include "settings/save_set_list.h"
#include "ui/exporter_panel.h"

namespace {

template <typename T> const T* service(GlobalFunc* global, const char* name) {
    return global ? static_cast<const T*>(global(name, LW_USE_TRANSIENT)) : nullptr;
}

// The instance is the save set made with it; the others are found through
// the module's list, which the instance stands for.
void* create(void*, void*, LWError* error) {
    SaveSetList& saveSets = moduleSaveSets();
    if (saveSets.active() != nullptr) {
        if (error != nullptr)
            *error = kSingleInstanceError;
        return nullptr;
    }
    return saveSets.create();
}

void destroy(void*) {
    moduleSaveSets().destroyAll();
}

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
    if (version != kExporterVersion)
        return AFUNC_BADVERSION;
    if (service<LWPanelFuncs>(global, LWSVC_PANELS) == nullptr ||
        service<LWXPanelFuncs>(global, LWSVC_XPANELS) == nullptr || acquireHostServices(global) != AFUNC_OK ||
        local == nullptr)
        return AFUNC_BADGLOBAL;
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
    if (version != kExporterVersion)
        return AFUNC_BADVERSION;
    if (acquireHostServices(global) != AFUNC_OK || local == nullptr)
        return AFUNC_BADGLOBAL;
    // The panels and dialogs find the host through the toolkit.
    if (auto* panels = const_cast<LWPanelFuncs*>(service<LWPanelFuncs>(global, LWSVC_PANELS)))
        panels->globalFun = global;
    auto& ui = *static_cast<LWInterface*>(local);
    ui.panel = 0;
    ui.options = exporterOptions;
    ui.command = nullptr;
    return AFUNC_OK;
}
