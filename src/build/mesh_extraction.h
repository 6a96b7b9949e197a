// Mesh extraction: the geometry of one object, read through the object
// database, as one standard or skinned KSH::Mesh.
#pragma once

#include "lw_types.h"
#include "settings/clw_data.h"
#include "settings/preferences.h"
#include "shape/mesh.h"

struct MeshSource {
    LWItemID object = 0;     // the exported object: its transform places unbound points
    LWItemID boneSource = 0; // the object whose bones deform the geometry
    LWItemID geometry = 0;   // the object whose points and polygons are read
    int node = -1;           // the object's node in the shape
};

// Always answers a mesh. When the geometry cannot be read the host has been
// shown an error and the mesh is an empty standard mesh without node entries.
// Vertex positions are in shape axes and units, in world space for points
// bound to the object's node (except for collision objects) and in object
// space otherwise; placing the mesh in its node's space is the caller's.
KSH::Mesh extractMesh(const CLWData& data, const Preferences& prefs, const MeshSource& source);
