// The demo scene that `kshexport` exports: built in code on the headless
// host's scene, it shows what the exporter does with a small ship:
//
//   Ship        a null carrying the rest
//   +- Hull     a mesh with an image-mapped UV surface (with a UV seam) and a
//   |           double-sided sail; its second detail level comes from the
//   |           replacement object Hull-low
//   +- Arm      a skinned part: two bones, Upper and Lower, with weight maps
//   +- Keel     a box around the hull, exported as its collision mesh
//   Hull-low    the replacement geometry (not exported itself)
//
// The surfaces make every kind of material: the hull's skin an image with a
// detail map, the sail an additive image-file-list (IFL) material through
// the material attributes shader, the arm's metal a reflectance map.
//
// The save set has three detail levels: the objects' own geometry, the
// replacement level and a billboard detail; the keel adds a collision detail.
#pragma once

#include "headless/scene.h"
#include "settings/clw_data.h"

#include <string>

namespace KestrelDemo {

struct DemoItems {
    LWItemID ship = 0;
    LWItemID hull = 0;
    LWItemID hullLow = 0;
    LWItemID arm = 0;
    LWItemID upper = 0;
    LWItemID lower = 0;
    LWItemID keel = 0;
};

DemoItems buildDemoScene(headless::Scene& scene);

// Sets the export choices of the demo on a save set whose object records
// have been refreshed from the scene, with `output` as its KSHFileName.
void configureDemoSaveSet(CLWData& data, const DemoItems& items, const std::string& output);

} // namespace KestrelDemo
