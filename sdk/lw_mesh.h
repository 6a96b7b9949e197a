/* Mesh information of one object (LWObjectInfo::meshInfo): points, polygons,
 * polygon tags and vertex maps. The host allocates the record; the caller
 * gives it back with `release` when it is done. */
#ifndef KESTREL_SDK_LW_MESH_H
#define KESTREL_SDK_LW_MESH_H

#include "lw_types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct LWMeshInfo LWMeshInfo;

/* Scan callbacks: a non-zero result stops the scan, and the scan returns it. */
typedef int LWPntScanFunc(void* userData, LWPntID point);
typedef int LWPolScanFunc(void* userData, LWPolID polygon);

struct LWMeshInfo {
    void* priv; /* the host's own data */

    void (*release)(LWMeshInfo* mesh);

    int (*numPoints)(LWMeshInfo* mesh);
    int (*numPolygons)(LWMeshInfo* mesh);
    /* 0 after a complete scan, else the callback's first non-zero result. */
    int (*scanPoints)(LWMeshInfo* mesh, LWPntScanFunc* func, void* userData);
    int (*scanPolys)(LWMeshInfo* mesh, LWPolScanFunc* func, void* userData);

    /* Base position, and the position after deformation. */
    void (*pntBasePos)(LWMeshInfo* mesh, LWPntID point, LWFVector position);
    void (*pntOtherPos)(LWMeshInfo* mesh, LWPntID point, LWFVector position);

    int (*polSize)(LWMeshInfo* mesh, LWPolID polygon);
    LWPntID (*polVertex)(LWMeshInfo* mesh, LWPolID polygon, int corner);
    /* The polygon's tag of a type (LWPTAG_SURF: its surface name), NULL when none. */
    const char* (*polTag)(LWMeshInfo* mesh, LWPolID polygon, LWID tagType);

    /* Vertex maps: look one up on this mesh by type and name (0 when the mesh
     * has none such), select it for the value queries, and read the values of a
     * point (for a polygon: its own value at that corner, when the map is
     * discontinuous there). The value queries fill `dimension` floats and
     * answer 1, or answer 0 and leave `values` untouched when there is none. */
    LWVMapID (*pntVLookup)(LWMeshInfo* mesh, LWID type, const char* name);
    int (*pntVSelect)(LWMeshInfo* mesh, LWVMapID vmap); /* the map's dimension, or -1 */
    int (*pntVGet)(LWMeshInfo* mesh, LWPntID point, float* values);
    int (*pntVPGet)(LWMeshInfo* mesh, LWPntID point, LWPolID polygon, float* values);
};

#ifdef __cplusplus
}
#endif

#endif
