// The demo scene with the exporter's code linked in, for the module's own
// tests and for kestrel_demo_files: the scene of demo_items.h with the
// material attributes attached to the sail through the module's shader
// callbacks, and the demo's export choices set on a save set directly.
//
// The save set has three detail levels: the objects' own geometry, the
// replacement level and a billboard detail; the keel adds a collision detail.
// Its "sail" sequence (frames 0 to 12) cycles, fires a trigger half way and
// carries the ship forward as ground motion.
#pragma once

#include "demo_items.h"
#include "settings/clw_data.h"

#include <string>

namespace KestrelDemo {

// The demo's scene, the sail's material attributes additive and IFL.
DemoItems buildDemoScene(headless::Scene& scene);

// Sets the export choices of the demo on a save set whose object records
// have been refreshed from the scene, with `output` as its KSHFileName.
void configureDemoSaveSet(CLWData& data, const DemoItems& items, const std::string& output);

} // namespace KestrelDemo
