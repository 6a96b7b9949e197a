// The host services the module uses, acquired once and kept for the module's
// whole life. Every call into the host goes through these tables.
#pragma once

#include "lw_services.h"

struct HostServices {
    GlobalFunc* global = nullptr;

    // Present in every host once acquisition has succeeded.
    const LWMessageFuncs* messages = nullptr;
    const LWSurfaceFuncs* surfaces = nullptr;
    const LWTextureFuncs* textures = nullptr;
    const LWImageList* images = nullptr;
    const LWRasterFuncs* raster = nullptr;
    LWInstUpdate* instanceUpdate = nullptr;
    LWSystemID systemId = 0; // 0 when the host gave no "System ID"

    // Layout only: all set when `layout` is true, all null otherwise.
    bool layout = false;
    const LWItemInfo* items = nullptr;
    const LWSceneInfo* scene = nullptr;
    const LWObjectInfo* objects = nullptr;
    const LWBoneInfo* bones = nullptr;
    const LWInterfaceInfo* interfaceInfo = nullptr;
    const LWLMonFuncs* monitor = nullptr;
    const LWTimeInfo* time = nullptr;
    const LWChannelInfo* channels = nullptr;
    const LWViewportInfo* viewports = nullptr;
    const LWEnvelopeFuncs* envelopes = nullptr;
    LWCommandFunc* command = nullptr;
};

// Runs the one-time acquisition for a server activation: AFUNC_OK, or
// AFUNC_BADGLOBAL when a required service is missing. Only the first call
// asks the host; every later call answers the first call's result. After a
// failure no table is published.
int acquireHostServices(GlobalFunc* global);

// The acquired tables (all null before a successful acquisition).
const HostServices& hostServices();

// Forgets the acquired tables, the remembered result and any open progress
// monitor, so that the next acquisition asks the host again. For module
// shutdown and for tests that run several hosts in one process.
void resetHostServices();
