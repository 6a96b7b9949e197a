/*
 * Gates a server activation: version first, then the named services, then the module's own
 * services and the record, leaving at the first failure. activateOptionsInterface() writes to the
 * record only after all of these have passed.
 */
#include "host/activation.h"

#include "host/services.h"
#include "lw_panels.h"
#include "lw_services.h"

int checkActivation(int version, int expected, GlobalFunc* global, void* local,
                    std::initializer_list<const char*> needed) {
    if (version != expected)
        return AFUNC_BADVERSION;
    for (const char* name : needed)
        if (global == nullptr || global(name, LW_USE_TRANSIENT) == nullptr)
            return AFUNC_BADGLOBAL;
    if (acquireHostServices(global) != AFUNC_OK || local == nullptr)
        return AFUNC_BADGLOBAL;
    return AFUNC_OK;
}

int activateOptionsInterface(int version, int expected, GlobalFunc* global, void* local,
                             LWError (*options)(void*)) {
    if (int result = checkActivation(version, expected, global, local); result != AFUNC_OK)
        return result;
    // A missing panel service is no failure here; the interface is still filled in.
    if (auto* panels = static_cast<LWPanelFuncs*>(global(LWSVC_PANELS, LW_USE_TRANSIENT)))
        panels->globalFun = global;
    setOptionsInterface<LWInterface>(local, options);
    return AFUNC_OK;
}
