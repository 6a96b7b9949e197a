// The embedded demo as the host has it with the exporter's plug-in file
// loaded: the scene of demo_items.h built on the host's scene, the
// exporter's material attributes applied to the sail by server name and
// handed their stored data, and the exporter's master added to the scene
// with the demo's save sets, read from the exporter's block of
// examples/demo.lws (built into the program) as the host reads a scene's
// master data.
#pragma once

#include "demo_items.h"
#include "exporter_servers.h"
#include "headless/host.h"

#include <string>

namespace KestrelDemo {

// The exporter's server names, as the host knows them from its plug-in file.
inline constexpr auto& kExporterServer = kestrel_servers::kExporter;
inline constexpr auto& kMaterialAttributesServer = kestrel_servers::kMaterialAttributes;

// Sets up the demo on a host with an empty scene that has loaded the
// exporter's plug-in file. Answers the error, "" when the demo is ready:
// the exporter is master 0 and its save set holds the demo's choices, with
// "demo.ksh" as the file to write.
std::string setUpDemoForExporter(headless::Host& host, DemoItems& items);

} // namespace KestrelDemo
