/*
 * Activates the two material attributes servers: the handler activation fills the host's record
 * with the instance callbacks, and the interface activation passes on the function that runs the
 * options panel.
 */
#include "plugins/material_shader_servers.h"

#include "host/activation.h"
#include "lw_services.h"
#include "lw_shader.h"
#include "plugins/material_shader.h"
#include "plugins/material_shader_panel.h"

int activateMaterialAttributes(int version, GlobalFunc* global, void* local, void*) {
    // The record is cast and filled only after this check, which also covers the panels service
    // the options need.
    if (int result = checkActivation(version, kMaterialShaderVersion, global, local, {LWSVC_PANELS});
        result != AFUNC_OK)
        return result;
    setMaterialAttributesCallbacks(*static_cast<LWShaderHandler*>(local));
    return AFUNC_OK;
}

int activateMaterialAttributesInterface(int version, GlobalFunc* global, void* local, void*) {
    return activateOptionsInterface(version, kMaterialShaderVersion, global, local,
                                    materialAttributesOptions);
}
