/*
 * Looks up the host's service tables once and keeps the outcome, good or bad, until
 * resetHostServices(). The lookups fill a local record that replaces the shared one only on
 * success, so hostServices() shows either a blank record or one that passed the checks.
 */
#include "host/services.h"

#include "host/progress.h"

namespace {

HostServices g_services;
bool g_acquired = false;
int g_result = AFUNC_BADGLOBAL;

template <typename Table> const Table* lookup(GlobalFunc* global, const char* name) {
    return static_cast<const Table*>(global(name, LW_USE_TRANSIENT));
}

// The command and instance-update services are functions, handed over as the
// lookup's pointer.
template <typename Function> Function* lookupFunction(GlobalFunc* global, const char* name) {
    // static_cast cannot turn an object pointer into a function pointer, hence the different cast.
    return reinterpret_cast<Function*>(global(name, LW_USE_TRANSIENT));
}

int acquire(GlobalFunc* global, HostServices& s) {
    if (global == nullptr) {
        return AFUNC_BADGLOBAL;
    }
    s.global = global;
    s.messages = lookup<LWMessageFuncs>(global, LWSVC_MESSAGES);
    s.surfaces = lookup<LWSurfaceFuncs>(global, LWSVC_SURFACES);
    s.textures = lookup<LWTextureFuncs>(global, LWSVC_TEXTURES);
    s.images = lookup<LWImageList>(global, LWSVC_IMAGES);
    s.raster = lookup<LWRasterFuncs>(global, LWSVC_RASTER);
    s.instanceUpdate = lookupFunction<LWInstUpdate>(global, LWSVC_INSTANCE_UPDATE);
    const auto* systemId = lookup<LWSystemID>(global, LWSVC_SYSTEM_ID);
    // The system id is not among the required services; its absence is handled below.
    if (!s.messages || !s.surfaces || !s.textures || !s.images || !s.raster || !s.instanceUpdate) {
        return AFUNC_BADGLOBAL;
    }
    // A host without a system id is taken for Layout, so it must then offer
    // everything Layout offers.
    s.systemId = systemId ? *systemId : 0;
    // Such a host succeeds with the common services alone. The Layout tables are not looked up,
    // which is why the item and progress code tests its table for null before use.
    if (s.systemId > LWSYS_LAYOUT_LIMIT) {
        return AFUNC_OK;
    }

    s.items = lookup<LWItemInfo>(global, LWSVC_ITEM_INFO);
    s.scene = lookup<LWSceneInfo>(global, LWSVC_SCENE_INFO);
    s.objects = lookup<LWObjectInfo>(global, LWSVC_OBJECT_INFO);
    s.bones = lookup<LWBoneInfo>(global, LWSVC_BONE_INFO);
    s.interfaceInfo = lookup<LWInterfaceInfo>(global, LWSVC_INTERFACE_INFO);
    s.monitor = lookup<LWLMonFuncs>(global, LWSVC_MONITOR);
    s.time = lookup<LWTimeInfo>(global, LWSVC_TIME_INFO);
    s.channels = lookup<LWChannelInfo>(global, LWSVC_CHANNEL_INFO);
    s.viewports = lookup<LWViewportInfo>(global, LWSVC_VIEWPORT_INFO);
    s.envelopes = lookup<LWEnvelopeFuncs>(global, LWSVC_ENVELOPES);
    s.command = lookupFunction<LWCommandFunc>(global, LWSVC_COMMAND);
    if (!s.items || !s.scene || !s.objects || !s.bones || !s.interfaceInfo || !s.monitor || !s.time ||
        !s.channels || !s.viewports || !s.envelopes || !s.command) {
        return AFUNC_BADGLOBAL;
    }
    // Set last, so true means that every table tested above was found.
    s.layout = true;
    return AFUNC_OK;
}

} // namespace

int acquireHostServices(GlobalFunc* global) {
    if (g_acquired) {
        return g_result;
    }
    // Set before the attempt, so a failure is remembered too: later calls get the same result, and
    // their `global` is not looked at until a reset.
    g_acquired = true;
    HostServices found;
    g_result = acquire(global, found);
    if (g_result == AFUNC_OK) {
        g_services = found;
    }
    return g_result;
}

// Refers to the module's one record, whose contents change under the holder at a reset or a
// successful acquisition.
const HostServices& hostServices() {
    return g_services;
}

void resetHostServices() {
    // The progress code keeps its own copy of the monitor table pointer, which clearing g_services
    // would not reach.
    forgetProgressMonitor();
    g_services = HostServices{};
    g_acquired = false;
    g_result = AFUNC_BADGLOBAL;
}
