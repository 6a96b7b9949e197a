/*
 * Runs the exporter's main window from start to finish. It needs an active save set and the panel
 * service, brings the set's objects and names up to date, then builds, opens and destroys the
 * panel within one call.
 */
#include "ui/exporter_panel.h"

#include "host/services.h"
#include "settings/object_list.h"
#include "settings/save_set_list.h"
#include "ui/credits.h"
#include "ui/mesh_selector.h"

#include <memory>
#include <string>

namespace {

constexpr int kOpenFlags = PANF_BLOCKING | PANF_FRAME | PANF_NOBUTT;

void showInfo(const std::string& line1, const std::string& line2) {
    if (const LWMessageFuncs* m = hostServices().messages) {
        m->info(line1.c_str(), line2.c_str());
    }
}

template <typename T> const T* service(const char* name) {
    GlobalFunc* global = hostServices().global;
    return global ? static_cast<const T*>(global(name, LW_USE_TRANSIENT)) : nullptr;
}

} // namespace

void openExporterPanel() {
    // Declared first so that it outlives the panel, whose controls carry its address as their user
    // data.
    auto selector = std::make_unique<CGUIMeshSelector>();
    CLWData* settings = moduleSaveSets().active();
    if (settings == nullptr) {
        showInfo("Cannot open the user interface!",
                 std::string("There is no data to display.  Please contact ") + credits::kWebSite);
        return;
    }
    const LWPanelFuncs* panelFuncs = service<LWPanelFuncs>(LWSVC_PANELS);
    const LWXPanelFuncs* xpanelFuncs = service<LWXPanelFuncs>(LWSVC_XPANELS);
    const LWPanelID panel = panelFuncs ? panelFuncs->create(credits::kPanelTitle) : 0;
    if (panel == 0) {
        showInfo("Cannot open the user interface!", "");
        return;
    }
    refreshObjects(*settings);
    refreshNames(*settings);
    selector->build(settings, panelFuncs, xpanelFuncs, panel, 0, 0, 450, 200);
    // The blocking flag keeps this call from returning until the user closes the panel; without
    // it, destroy would follow at once.
    panelFuncs->open(panel, kOpenFlags);
    panelFuncs->destroy(panel);
}

const char* exporterOptions(void*) {
    openExporterPanel();
    return nullptr;
}
