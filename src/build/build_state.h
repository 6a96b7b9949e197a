// What the phases of one shape build share: the settings, the shape being
// filled and the few running values that cross phases.
#pragma once

#include "lw_types.h"
#include "settings/clw_data.h"
#include "settings/node_list.h"
#include "settings/preferences.h"
#include "shape/shape.h"

#include <string>
#include <vector>

struct BuildState {
    BuildState(CLWData& settings, const Preferences& preferences) : data(settings), prefs(preferences) {}

    CLWData& data;
    const Preferences& prefs;
    KSH::Shape shape;
    // The node phase's hold on data.NodeList, kept until the build cleans up.
    NodeListHold nodeList;
    // The host surface of each IFL material, parallel to shape.iflMaterials.
    std::vector<LWSurfaceID> iflSurfaces;
    // The "Root" node, where objects without a node of their own are hung, is
    // data.RootNodeIndex: the node list the node phase holds owns it.
    // Meshes the exported objects have added so far: the next object's first mesh.
    int startMesh = 0;
    // The objects the object phase made, in object-list order; collision
    // objects follow them.
    int visibleObjectCount = 0;
    // The scene object of each of those shape objects, in the same order.
    std::vector<LWItemID> objectItems;
    // Set when the shape must not be written; names what was refused.
    std::string refusedLine1;
    std::string refusedLine2;

    bool refused() const { return !refusedLine1.empty(); }
};
