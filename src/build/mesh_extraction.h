// Mesh extraction: the geometry of one object, read through the object
// database, as one standard or skinned KSH::Mesh.
#pragma once

#include "lw_types.h"
#include "settings/clw_data.h"
#include "settings/preferences.h"
#include "shape/mesh.h"

#include <memory>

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

// extractMesh in three steps, for a caller that runs the middle one of several
// objects on other threads. The constructor reads everything the mesh needs
// from the host; compute() builds the mesh from that alone (smoothing,
// triangulation, normal splitting and encoding, bounds) and may run on any
// thread; finish() shows the host errors and monitor lines extractMesh would
// have shown, on the calling thread, and answers the mesh. Each step once, in
// this order.
class MeshExtraction {
public:
    MeshExtraction(const CLWData& data, const Preferences& prefs, const MeshSource& source);
    ~MeshExtraction();
    MeshExtraction(const MeshExtraction&) = delete;
    MeshExtraction& operator=(const MeshExtraction&) = delete;

    void compute();
    KSH::Mesh finish();

private:
    struct Work;
    std::unique_ptr<Work> m_Work;
};
