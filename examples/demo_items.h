// The demo scene that `kshexport` exports, as the host's scene alone: built
// in code on the headless host's scene, it shows what the exporter does with
// a small ship:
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
// detail map, the sail an image-file-list (IFL) material once the exporter's
// material attributes are attached to it, the arm's metal a reflectance map.
// Over frames 0 to 12 the ship glides forward, the hull rocks and the arm
// waves and fades out.
//
// The scene is made with the same item numbers as examples/demo.lws, so
// that exporter data written for one fits the other.
#pragma once

#include "headless/scene.h"

namespace KestrelDemo {

struct DemoItems {
    LWItemID ship = 0;
    LWItemID hull = 0;
    LWItemID hullLow = 0;
    LWItemID arm = 0;
    LWItemID upper = 0;
    LWItemID lower = 0;
    LWItemID keel = 0;
    LWSurfaceID sail = 0; // the surface the material attributes go on
};

DemoItems buildDemoItems(headless::Scene& scene);

} // namespace KestrelDemo
