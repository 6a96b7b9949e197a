/* The host's service tables, obtained by name through GlobalFunc. Every table
 * is owned by the host and stays valid while the host lives; strings it
 * returns are the host's and stay valid at least until the next call that
 * changes the scene. Queries about a handle the host does not know answer 0,
 * NULL or LWI_NONE and write nothing. */
#ifndef KESTREL_SDK_LW_SERVICES_H
#define KESTREL_SDK_LW_SERVICES_H

#include "lw_mesh.h"
#include "lw_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Service names. */
#define LWSVC_MESSAGES "Info Messages 2"
#define LWSVC_SURFACES "Surface Functions 2"
#define LWSVC_TEXTURES "Texture Functions 3"
#define LWSVC_IMAGES "LW Image List 3"
#define LWSVC_RASTER "RasterServices"
#define LWSVC_INSTANCE_UPDATE "Instance Update"
#define LWSVC_SYSTEM_ID "System ID"
#define LWSVC_ITEM_INFO "LW Item Info 3"
#define LWSVC_SCENE_INFO "LW Scene Info 3"
#define LWSVC_OBJECT_INFO "LW Object Info 4"
#define LWSVC_BONE_INFO "LW Bone Info 3"
#define LWSVC_INTERFACE_INFO "LW Interface Info 3"
#define LWSVC_MONITOR "LWLMonFuncs"
#define LWSVC_TIME_INFO "LW Time Info"
#define LWSVC_CHANNEL_INFO "Channel Info 2"
#define LWSVC_VIEWPORT_INFO "LW Viewport Info"
#define LWSVC_ENVELOPES "Animation Envelopes"
#define LWSVC_COMMAND "LW Command Interface"
#define LWSVC_SCENE_OBJECTS "Scene Objects 4"
/* Panel toolkits; their tables are declared with the panel layer. */
#define LWSVC_PANELS "LWPanelServices"
#define LWSVC_XPANELS "LWXPanel"

/* "Info Messages 2": message boxes with a first and a second line. */
typedef struct LWMessageFuncs {
    void (*info)(const char* line1, const char* line2);
    void (*error)(const char* line1, const char* line2);
    /* 1 when the user answers OK, 0 for Cancel. */
    int (*okCancel)(const char* title, const char* line1, const char* line2);
} LWMessageFuncs;

/* "LW Item Info 3". Items of a type are in the host's order; bones are listed
 * per owning object. Children are in the host's order and include bones. */
typedef struct LWItemInfo {
    /* The first item of a type; for LWI_BONE the first bone of `boneOwner`. */
    LWItemID (*first)(LWItemType type, LWItemID boneOwner);
    /* The next item of the same type (for a bone: of the same owner). */
    LWItemID (*next)(LWItemID item);
    LWItemID (*firstChild)(LWItemID parent);
    LWItemID (*nextChild)(LWItemID parent, LWItemID child);
    LWItemID (*parent)(LWItemID item);
    LWItemID (*goal)(LWItemID item);
    LWItemType (*type)(LWItemID item);
    const char* (*name)(LWItemID item);
    void (*param)(LWItemID item, LWItemParam param, LWTime time, LWDVector value);
    LWChanGroupID (*chanGroup)(LWItemID item);
    /* Name of the item's index-th server of a class, counting from 1; NULL
     * past the last. */
    const char* (*server)(LWItemID item, const char* className, int index);
    /* Controller type (LWMC_*) of each of the three channels of a parameter. */
    void (*controller)(LWItemID item, LWItemParam param, int types[3]);
    unsigned int (*flags)(LWItemID item);
} LWItemInfo;

/* "LW Object Info 4". */
typedef struct LWObjectInfo {
    /* The file the object was loaded from; an object replacement (lw_objrep.h)
     * changes the geometry shown, not this. */
    const char* (*filename)(LWItemID object);
    int (*numPoints)(LWItemID object);
    int (*numPolygons)(LWItemID object);
    double (*dissolve)(LWItemID object, LWTime time);
    /* NULL for an item that is not an object. `frozen` asks for the geometry
     * as the host shows it. */
    LWMeshInfo* (*meshInfo)(LWItemID object, int frozen);
    /* The object whose bones deform this one. */
    LWItemID (*boneSource)(LWItemID object);
} LWObjectInfo;

/* "LW Bone Info 3". */
typedef struct LWBoneInfo {
    /* LWIP_POSITION or LWIP_ROTATION of the bone's rest pose. */
    void (*restParam)(LWItemID bone, LWItemParam param, LWDVector value);
    double (*restLength)(LWItemID bone);
    /* NULL when the bone has no weight map. */
    const char* (*weightMap)(LWItemID bone);
} LWBoneInfo;

/* "LW Scene Info 3". */
typedef struct LWSceneInfo {
    const char* (*name)(void);
    const char* (*filename)(void);
    double (*framesPerSecond)(void);
    LWFrame (*frameStart)(void);
    LWFrame (*frameEnd)(void);
} LWSceneInfo;

/* "LW Interface Info 3". */
typedef struct LWInterfaceInfo {
    LWFrame (*previewStart)(void);
    LWFrame (*previewEnd)(void);
    LWFrame (*previewStep)(void);
} LWInterfaceInfo;

/* "LW Time Info": the host's current time. */
typedef struct LWTimeInfo {
    LWTime (*time)(void);
    LWFrame (*frame)(void);
} LWTimeInfo;

/* "Channel Info 2". */
typedef struct LWChannelInfo {
    /* The channel after `previous` in a group (the first for 0). */
    LWChannelID (*nextChannel)(LWChanGroupID group, LWChannelID previous);
    const char* (*channelName)(LWChannelID channel);
    LWChanGroupID (*channelParent)(LWChannelID channel);
    int (*channelType)(LWChannelID channel);
    double (*channelEvaluate)(LWChannelID channel, LWTime time);
    LWEnvelopeID (*channelEnvelope)(LWChannelID channel);
} LWChannelInfo;

/* "Animation Envelopes". An envelope created in a group is a channel of it. */
typedef struct LWEnvelopeFuncs {
    LWEnvelopeID (*create)(LWChanGroupID group, const char* name, int type);
    /* Also removes the envelope's channel from its group. */
    void (*destroy)(LWEnvelopeID envelope);
    double (*evaluate)(LWEnvelopeID envelope, LWTime time);
    /* A key at a time replaces the key already there. */
    LWEnvKeyID (*createKey)(LWEnvelopeID envelope, LWTime time, double value);
    /* A new key is TCB with tension, continuity and bias 0, and a new
     * envelope holds its end keys' values (LWENVBEH_CONSTANT) outside them.
     * The setters answer 1, or 0 for an unknown handle or code (nothing
     * changes). `params` are p1 to p6 as a scene file's key line has them;
     * NULL sets them all to 0. */
    int (*setKeyShape)(LWEnvKeyID key, int shape, const double params[6]);
    int (*setBehaviors)(LWEnvelopeID envelope, int pre, int post);
} LWEnvelopeFuncs;

/* "LW Command Interface": runs one command line such as "GoToFrame 12";
 * answers 1 when the command was carried out, 0 when it failed. */
typedef int LWCommandFunc(const char* command);

/* "LWLMonFuncs": the host's progress monitor. */
typedef struct LWLMonFuncs {
    LWMonitorID (*create)(void); /* 0 when none can be made */
    void (*setup)(LWMonitorID monitor, const char* title, unsigned int flags, const char* historyFile);
    void (*init)(LWMonitorID monitor, unsigned int total, const char* text);
    /* Advances by `increment` and shows `text`; answers 1 when the user asked
     * to stop. */
    int (*step)(LWMonitorID monitor, unsigned int increment, const char* text);
    void (*done)(LWMonitorID monitor);
    void (*destroy)(LWMonitorID monitor);
} LWLMonFuncs;

/* "Surface Functions 2". Channel names are the host's ("BaseColor",
 * "Luminosity", "SmoothingAngle", "Sidedness", ...). */
typedef struct LWSurfaceFuncs {
    LWSurfaceID (*first)(void);
    LWSurfaceID (*next)(LWSurfaceID surface);
    /* The surfaces of an object file, a list ended by 0. */
    const LWSurfaceID* (*byObject)(const char* objectFile);
    const char* (*name)(LWSurfaceID surface);
    const char* (*sceneObject)(LWSurfaceID surface);
    int (*getInt)(LWSurfaceID surface, const char* channel);
    /* Fills three values (a colour; a scalar channel fills the first and
     * zeroes the others) and answers how many are meaningful: 3 or 1, or 0
     * when the surface has no such channel (`values` untouched). */
    int (*getFlt)(LWSurfaceID surface, const char* channel, double values[3]);
    LWTextureID (*getTex)(LWSurfaceID surface, const char* channel);
    LWImageID (*getImg)(LWSurfaceID surface, const char* channel);
} LWSurfaceFuncs;

/* "Texture Functions 3". */
typedef struct LWTextureFuncs {
    LWTLayerID (*firstLayer)(LWTextureID texture);
    LWTLayerID (*nextLayer)(LWTextureID texture, LWTLayerID layer);
    int (*layerType)(LWTLayerID layer); /* LWTLT_*, -1 for none */
    /* Fills `data` with the parameter of a tag (LWTXTAG_*; the tag names the
     * value's type) and answers 1, or answers 0 and leaves it untouched. */
    int (*getParam)(LWTLayerID layer, int tag, void* data);
    /* The texture coordinate (u, v) of a projected layer at a position, v
     * running up the image as in a UV map; answers 1 when `uv` was filled.
     * The axis arguments (0 x, 1 y, 2 z) are the dominant axes of the textured
     * face's normal in world and object coordinates, which a cubic projection
     * uses to choose its plane. */
    int (*evaluateUV)(LWTLayerID layer, int worldAxis, int objectAxis, const double objectPos[3],
                      const double worldPos[3], double uv[2]);
} LWTextureFuncs;

/* "LW Image List 3". */
typedef struct LWImageList {
    LWImageID (*first)(void);
    LWImageID (*next)(LWImageID image);
    const char* (*name)(LWImageID image);
    const char* (*filename)(LWImageID image, LWFrame frame);
} LWImageList;

/* "Scene Objects 4": the vertex maps of the scene, by type (LWVMAP_ANY for
 * the list of every type) and index. */
typedef struct LWSceneObjects {
    int (*numVMaps)(LWID type);
    const char* (*vmapName)(LWID type, int index);
    int (*vmapDim)(LWID type, int index);
    LWID (*vmapType)(LWID type, int index);
} LWSceneObjects;

/* "RasterServices": off-screen pictures that can be copied onto a panel. */
typedef struct LWRasterFuncs {
    LWRasterID (*create)(int width, int height, int flags); /* 0 on failure */
    void (*destroy)(LWRasterID raster);
    void (*drawRGBPixel)(LWRasterID raster, int x, int y, int red, int green, int blue);
    void (*blitPanel)(LWRasterID raster, int srcX, int srcY, LWPanelID panel, int dstX, int dstY, int width,
                      int height);
} LWRasterFuncs;

/* "Instance Update": tells the host that a handler instance of a class
 * changed, so that it redraws or re-evaluates it. */
typedef int LWInstUpdate(const char* className, void* instance);

/* "System ID" answers a pointer to the host's 32-bit system id value. */
typedef uint32_t LWSystemID;

/* "LW Viewport Info". */
typedef struct LWViewportInfo {
    int (*numViewports)(void);
    int (*viewType)(int viewport);
} LWViewportInfo;

#ifdef __cplusplus
}
#endif

#endif
