// A small plug-in file for the loader's tests: a master, a custom object and
// a master whose activation always fails. Compile definitions make the ways a
// file can be wrong: FAKE_SYNC and FAKE_VERSION replace the descriptor's
// values, FAKE_NO_DESCRIPTOR exports it under another name, FAKE_NO_START
// makes startup fail. What the module does is told through the host's
// messages and lookups, which the host records.
#include "lw_custobj.h"
#include "lw_master.h"
#include "lw_module.h"
#include "lw_services.h"

#ifndef FAKE_SYNC
#define FAKE_SYNC LWMODULE_SYNC
#endif
#ifndef FAKE_VERSION
#define FAKE_VERSION LWMODULE_VERSION
#endif

namespace {

GlobalFunc* g_global = nullptr;
int g_serverData = 0;

void tell(const char* what) {
    const auto* messages =
        g_global ? static_cast<const LWMessageFuncs*>(g_global(LWSVC_MESSAGES, 0)) : nullptr;
    if (messages != nullptr) {
        messages->info("fake module", what);
    }
}

void* startup() {
#ifdef FAKE_NO_START
    return nullptr;
#else
    return &g_serverData;
#endif
}

void shutdown(void*) {
    if (g_global != nullptr) {
        g_global("fake module shutdown", LW_USE_TRANSIENT);
    }
}

int activateMaster(int version, GlobalFunc* global, void* local, void* serverData) {
    g_global = global;
    if (version != LWMASTER_VERSION) {
        return AFUNC_BADVERSION;
    }
    if (serverData != &g_serverData) {
        return AFUNC_BADGLOBAL;
    }
    auto& h = *static_cast<LWMasterHandler*>(local);
    h.create = [](void*, void*, LWError*) -> void* {
        tell("master created");
        return &g_serverData;
    };
    h.destroy = [](void*) { tell("master destroyed"); };
    return AFUNC_OK;
}

int activateObject(int version, GlobalFunc* global, void* local, void*) {
    g_global = global;
    if (version != LWCUSTOMOBJ_VERSION) {
        return AFUNC_BADVERSION;
    }
    auto& h = *static_cast<LWCustomObjHandler*>(local);
    h.create = [](void*, LWItemID, LWError*) -> void* {
        tell("object created");
        return &g_serverData;
    };
    return AFUNC_OK;
}

int activateBroken(int, GlobalFunc*, void*, void*) {
    return AFUNC_BADGLOBAL;
}

const LWServerRecord kServers[] = {
    {LWCLASS_MASTER_HANDLER, "FakeMaster", activateMaster, nullptr},
    {LWCLASS_CUSTOM_OBJ_HANDLER, "FakeObject", activateObject, nullptr},
    {LWCLASS_MASTER_HANDLER, "FakeBroken", activateBroken, nullptr},
    {"FakeRenderHandler", "FakeOther", activateBroken, nullptr},
    {nullptr, nullptr, nullptr, nullptr},
};

} // namespace

#ifdef FAKE_NO_DESCRIPTOR
#define FAKE_DESCRIPTOR fake_descriptor
#else
#define FAKE_DESCRIPTOR _mod_descrip
#endif

extern "C" LWMODULE_EXPORT const LWModuleDescriptor FAKE_DESCRIPTOR = {
    FAKE_SYNC, FAKE_VERSION, LWMODULE_MACHINE, startup, shutdown, kServers,
};
