// The exporter's master handler: its one instance in a scene stands for the
// module's save sets, travels with the scene file and follows the scene's
// item ID changes; its interface opens the exporter's panel.
#pragma once

#include "exporter_servers.h"
#include "lw_types.h"

inline constexpr auto& kExporterServer = kestrel_servers::kExporter;
inline constexpr char kExporterDescription[] = "LW to KSH Exporter";
inline constexpr int kExporterVersion = 4;
inline constexpr char kSingleInstanceError[] =
    "Only a single instance of the Kestrel KSH Exporter may be included in a scene.";

// The handler fills an LWMasterHandler, the interface an LWInterface.
int activateExporter(int version, GlobalFunc* global, void* local, void* serverData);
int activateExporterInterface(int version, GlobalFunc* global, void* local, void* serverData);
