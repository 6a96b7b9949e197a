// The plug-in file's one export: the module descriptor with its ten servers.
#include "lw_custobj.h"
#include "lw_interface.h"
#include "lw_master.h"
#include "lw_module.h"
#include "lw_motion.h"
#include "lw_objrep.h"
#include "lw_shader.h"
#include "module/master_handler.h"
#include "plugins/ik_channel_creator.h"
#include "plugins/lod_replacement.h"
#include "plugins/material_shader.h"
#include "plugins/material_shader_servers.h"
#include "plugins/sequence_display.h"

#include <cstdint>

#if defined(__GLIBCXX__)
namespace __gnu_cxx {
// The runtime's own release of what it reserves for itself.
void __freeres();
} // namespace __gnu_cxx
#endif

namespace {

// Nothing is set up at load time; any non-null answer tells the host the
// module started.
void* startup() {
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(4));
}

// The C++ runtime linked into this file reserves a pool for exceptions when
// the file is loaded. The host unloads the file after this call, so the pool
// is given back here; otherwise every load and unload would lose it.
void shutdown(void*) {
#if defined(__GLIBCXX__)
    __gnu_cxx::__freeres();
#endif
}

#ifndef KESTREL_VERSION
#define KESTREL_VERSION "unknown"
#endif

// Tools that load the file show which build of the exporter they run.
const LWServerTagInfo kExporterTags[] = {
    {"Kestrel KSH Exporter", LWSRVTAG_TITLE},
    {KESTREL_VERSION, LWSRVTAG_VERSION},
    {nullptr, 0},
};

const LWServerRecord kServers[] = {
    {LWCLASS_MASTER_HANDLER, kExporterServer, activateExporter, kExporterTags},
    {LWCLASS_MASTER_INTERFACE, kExporterServer, activateExporterInterface, nullptr},
    {LWCLASS_SHADER_HANDLER, kMaterialAttributesServer, activateMaterialAttributes, nullptr},
    {LWCLASS_SHADER_INTERFACE, kMaterialAttributesServer, activateMaterialAttributesInterface, nullptr},
    {LWCLASS_CUSTOM_OBJ_HANDLER, kSequenceDisplayServer, activateSequenceDisplay, nullptr},
    {LWCLASS_CUSTOM_OBJ_INTERFACE, kSequenceDisplayServer, activateSequenceDisplayInterface, nullptr},
    {LWCLASS_ITEM_MOTION_HANDLER, kIKChannelCreatorServer, activateIKChannelCreator, nullptr},
    {LWCLASS_ITEM_MOTION_INTERFACE, kIKChannelCreatorServer, activateIKChannelCreatorInterface, nullptr},
    {LWCLASS_OBJ_REPLACEMENT_HANDLER, kLODReplacementServer, activateLODReplacement, nullptr},
    {LWCLASS_OBJ_REPLACEMENT_INTERFACE, kLODReplacementServer, activateLODReplacementInterface, nullptr},
    {nullptr, nullptr, nullptr, nullptr},
};

} // namespace

extern "C" LWMODULE_EXPORT const LWModuleDescriptor _mod_descrip = {
    LWMODULE_SYNC, LWMODULE_VERSION, LWMODULE_MACHINE, startup, shutdown, kServers,
};
