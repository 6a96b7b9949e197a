/* Custom objects: servers of the class "CustomObjHandler", applied to an
 * item. Whenever the host draws a viewport it evaluates every custom object
 * of every item, which draws through the access: points, lines and text, in
 * world coordinates or in those of the item it belongs to. */
#ifndef KESTREL_SDK_LW_CUSTOBJ_H
#define KESTREL_SDK_LW_CUSTOBJ_H

#include "lw_handler.h"
#include "lw_io.h"

#ifdef __cplusplus
extern "C" {
#endif

#define LWCLASS_CUSTOM_OBJ_HANDLER "CustomObjHandler"
#define LWCUSTOMOBJ_VERSION 5

/* Views (LWCustomObjAccess::view), with the screen's right and up axes. */
#define LWVIEW_FRONT 0       /* x right, y up */
#define LWVIEW_TOP 1         /* looking down: x right, z up */
#define LWVIEW_SIDE 2        /* z right, y up */
#define LWVIEW_PERSPECTIVE 3 /* through a camera or the user's eye */

/* Coordinate systems of a drawing call. */
#define LWCSYS_WORLD 0
#define LWCSYS_OBJECT 1

/* Justification of a text about its position. */
#define LWJUST_LEFT 0
#define LWJUST_CENTER 1
#define LWJUST_RIGHT 2

/* Handler flags (LWCustomObjHandler::flags). */
#define LWCOF_OVERLAY 4 /* drawn over the scene, never hidden by it */

/* Render modes (LWCustomObjHandler::init). */
#define LWINIT_PREVIEW 0
#define LWINIT_RENDER 1

typedef struct LWCustomObjAccess {
    int view; /* LWVIEW_* */
    void* dispData;
    /* Red, green, blue and alpha from 0 to 1, for the calls that follow. */
    void (*setColor)(void* dispData, const float rgba[4]);
    void (*point)(void* dispData, const double position[3], int csys);
    void (*line)(void* dispData, const double from[3], const double to[3], int csys);
    void (*text)(void* dispData, const double position[3], const char* text, int justification, int csys);
} LWCustomObjAccess;

typedef struct LWCustomObjHandler {
    void* priv; /* the server's own data, handed to create */

    /* `context` is the item the object is applied to. Setting *error
     * refuses the application. */
    void* (*create)(void* priv, LWItemID context, LWError* error);
    void (*destroy)(void* instance);
    LWError (*copy)(void* to, void* from);
    LWError (*load)(void* instance, const LWLoadState* state);
    LWError (*save)(void* instance, const LWSaveState* state);
    const char* (*describe)(void* instance);

    LWUseItemsFunc* useItems;
    LWChangeIDFunc* changeID;

    /* Around every drawing: init (LWINIT_*), newTime for the frame drawn,
     * evaluate, cleanup. */
    LWError (*init)(void* instance, int mode);
    void (*cleanup)(void* instance);
    LWError (*newTime)(void* instance, LWFrame frame, LWTime time);
    void (*evaluate)(void* instance, const LWCustomObjAccess* access);
    unsigned int (*flags)(void* instance); /* LWCOF_* */
} LWCustomObjHandler;

#ifdef __cplusplus
}
#endif

#endif
