#include "plugins/material_shader_servers.h"

#include "host/services.h"
#include "lw_interface.h"
#include "lw_panels.h"
#include "lw_shader.h"
#include "plugins/material_shader.h"
#include "plugins/material_shader_panel.h"

namespace {

LWPanelFuncs* panelServices(GlobalFunc* global) {
    return global ? static_cast<LWPanelFuncs*>(global(LWSVC_PANELS, LW_USE_TRANSIENT)) : nullptr;
}

} // namespace

int activateMaterialAttributes(int version, GlobalFunc* global, void* local, void*) {
    if (version != kMaterialShaderVersion)
        return AFUNC_BADVERSION;
    if (panelServices(global) == nullptr || acquireHostServices(global) != AFUNC_OK || local == nullptr)
        return AFUNC_BADGLOBAL;
    setMaterialAttributesCallbacks(*static_cast<LWShaderHandler*>(local));
    return AFUNC_OK;
}

int activateMaterialAttributesInterface(int version, GlobalFunc* global, void* local, void*) {
    if (version != kMaterialShaderVersion)
        return AFUNC_BADVERSION;
    if (acquireHostServices(global) != AFUNC_OK || local == nullptr)
        return AFUNC_BADGLOBAL;
    if (LWPanelFuncs* panels = panelServices(global))
        panels->globalFun = global;
    auto& ui = *static_cast<LWInterface*>(local);
    ui.panel = 0;
    ui.options = materialAttributesOptions;
    ui.command = nullptr;
    return AFUNC_OK;
}
