/* Basic types of the host's plug-in interface: handles, times, the global
 * lookup function, activation results and the constants shared by the service
 * tables. Plain C so that every table can be filled from either language. */
#ifndef KESTREL_SDK_LW_TYPES_H
#define KESTREL_SDK_LW_TYPES_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Opaque handles given by the host, compared for equality only; 0 is none. */
typedef uint32_t LWItemID;
typedef uint32_t LWSurfaceID;
typedef uint32_t LWChannelID;
typedef uint32_t LWChanGroupID;
typedef uint32_t LWEnvelopeID;
typedef uint32_t LWEnvKeyID;
typedef uint32_t LWTextureID;
typedef uint32_t LWTLayerID;
typedef uint32_t LWImageID;
typedef uint32_t LWRasterID;
typedef uint32_t LWPanelID;
typedef uint32_t LWMonitorID;
typedef uint32_t LWPntID;
typedef uint32_t LWPolID;
typedef uint32_t LWVMapID;

typedef double LWTime; /* seconds */
typedef int LWFrame;

typedef double LWDVector[3];
typedef float LWFVector[3];

/* Four-character codes (block identifiers, vertex map and polygon tag types). */
typedef uint32_t LWID;
#define LW_FOURCC(a, b, c, d)                                                                                \
    (((uint32_t)(unsigned char)(a) << 24) | ((uint32_t)(unsigned char)(b) << 16) |                           \
     ((uint32_t)(unsigned char)(c) << 8) | (uint32_t)(unsigned char)(d))

/* The host's service lookup: a table for a service name, or NULL when the
 * host does not offer it. Declared as a function type, so a GlobalFunc* is the
 * pointer the host hands to every activation. */
typedef void* GlobalFunc(const char* serviceName, int useMode);

/* Use modes of a lookup. Transient tables stay valid while the host lives. */
#define LW_USE_TRANSIENT 0
#define LW_USE_ACQUIRE 1
#define LW_USE_RELEASE 2

/* Results of a server activation. */
#define AFUNC_OK 0
#define AFUNC_BADVERSION 1
#define AFUNC_BADGLOBAL 2

/* Item types. */
typedef int LWItemType;
#define LWI_NONE (-1)
#define LWI_OBJECT 0
#define LWI_LIGHT 1
#define LWI_CAMERA 2
#define LWI_BONE 3

/* Item parameters (LWItemInfo::param, LWBoneInfo::restParam). Position,
 * rotation (heading, pitch, bank in radians), scaling, pivot point and pivot
 * rotation are the item's own values relative to its parent; the world values
 * place the item in the scene: the world position of its pivot point and its
 * right, up and forward axes (scaled as the item is). */
typedef int LWItemParam;
#define LWIP_POSITION 1
#define LWIP_RIGHT 2
#define LWIP_UP 3
#define LWIP_FORWARD 4
#define LWIP_ROTATION 5
#define LWIP_SCALING 6
#define LWIP_PIVOT 7
#define LWIP_W_POSITION 8
#define LWIP_PIVOT_ROT 9

/* Controller types of a motion channel (LWItemInfo::controller). */
#define LWMC_KEYFRAMES 0
#define LWMC_TARGETING 1
#define LWMC_ALIGN_TO_PATH 2
#define LWMC_IK 3

/* Item flags (LWItemInfo::flags). */
#define LWITEMF_GOAL_ORIENT 8

/* Envelope types (LWEnvelopeFuncs::create). */
#define LWET_FLOAT 1
#define LWET_DISTANCE 2
#define LWET_PERCENT 3
#define LWET_TIME 4
#define LWET_ANGLE 5

/* Key shapes (LWEnvelopeFuncs::setKeyShape): the interpolation of the span
 * that ends at the key. The one-dimensional Bezier is evaluated as Hermite. */
#define LWENVSHAPE_TCB 0
#define LWENVSHAPE_HERMITE 1
#define LWENVSHAPE_BEZIER 2
#define LWENVSHAPE_LINEAR 3
#define LWENVSHAPE_STEPPED 4
#define LWENVSHAPE_BEZIER2D 5

/* Envelope behaviours before the first and after the last key
 * (LWEnvelopeFuncs::setBehaviors). */
#define LWENVBEH_RESET 0
#define LWENVBEH_CONSTANT 1
#define LWENVBEH_REPEAT 2
#define LWENVBEH_OSCILLATE 3
#define LWENVBEH_OFFSET_REPEAT 4
#define LWENVBEH_LINEAR 5

/* Vertex map and polygon tag types. */
#define LWVMAP_ANY 0u
#define LWVMAP_PICK LW_FOURCC('P', 'I', 'C', 'K')
#define LWVMAP_WGHT LW_FOURCC('W', 'G', 'H', 'T')
#define LWVMAP_MNVW LW_FOURCC('M', 'N', 'V', 'W')
#define LWVMAP_TXUV LW_FOURCC('T', 'X', 'U', 'V')
#define LWVMAP_MORF LW_FOURCC('M', 'O', 'R', 'F')
#define LWVMAP_SPOT LW_FOURCC('S', 'P', 'O', 'T')
#define LWVMAP_RGB LW_FOURCC('R', 'G', 'B', ' ')
#define LWVMAP_RGBA LW_FOURCC('R', 'G', 'B', 'A')
#define LWPTAG_SURF LW_FOURCC('S', 'U', 'R', 'F')
#define LWPTAG_PART LW_FOURCC('P', 'A', 'R', 'T')

/* Progress monitor flags (LWLMonFuncs::setup): 10 asks for both. */
#define LWLMON_IMMEDIATE 2
#define LWLMON_REVIEW 8

/* Texture layer types (LWTextureFuncs::layerType). */
#define LWTLT_IMAGE 0
#define LWTLT_PROCEDURAL 1
#define LWTLT_GRADIENT 2

/* Texture layer parameter tags (LWTextureFuncs::getParam) and the type of the
 * value each one fills. */
#define LWTXTAG_CENTER 1     /* double[3] */
#define LWTXTAG_SIZE 2       /* double[3] */
#define LWTXTAG_AXIS 3       /* int: 0 x, 1 y, 2 z */
#define LWTXTAG_PROJECTION 4 /* int: one of LWTXPROJ_* */
#define LWTXTAG_IMAGE 7      /* LWImageID */
#define LWTXTAG_VMAP 10      /* LWVMapID */

#define LWTXPROJ_PLANAR 0
#define LWTXPROJ_CYLINDRICAL 1
#define LWTXPROJ_SPHERICAL 2
#define LWTXPROJ_CUBIC 3
#define LWTXPROJ_FRONT 4
#define LWTXPROJ_UV 5

/* Value of the "System ID" service: the top four bits are the product type,
 * 0 for Layout. */
#define LWSYS_PRODUCT_MASK 0xF0000000u
#define LWSYS_LAYOUT_LIMIT 0x0FFFFFFFu

#ifdef __cplusplus
}
#endif

#endif
