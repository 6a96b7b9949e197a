/* Object replacement: servers of the class "ObjReplacementHandler", applied
 * to an object. Before the host reads the object's geometry it evaluates
 * the object's replacement handlers; one that names a new file makes the
 * host load that file's geometry for the object, which then shows it until a
 * handler names another file. */
#ifndef KESTREL_SDK_LW_OBJREP_H
#define KESTREL_SDK_LW_OBJREP_H

#include "lw_handler.h"
#include "lw_io.h"

#ifdef __cplusplus
extern "C" {
#endif

#define LWCLASS_OBJ_REPLACEMENT_HANDLER "ObjReplacementHandler"
#define LWOBJREPLACEMENT_VERSION 4

typedef struct LWObjReplacementAccess {
    LWItemID objectID;
    LWFrame frame; /* the geometry is wanted for this frame */
    LWTime time;
    const char* curFilename; /* the file the object shows now */
    /* Set by the handler: the file to show, or NULL to keep the current
     * one. The text must stay valid until the host has read it. */
    const char* newFilename;
} LWObjReplacementAccess;

typedef struct LWObjReplacementHandler {
    void* priv; /* the server's own data, handed to create */

    /* `context` is the object the handler is applied to. */
    void* (*create)(void* priv, LWItemID context, LWError* error);
    void (*destroy)(void* instance);
    LWError (*copy)(void* to, void* from);
    LWError (*load)(void* instance, const LWLoadState* state);
    LWError (*save)(void* instance, const LWSaveState* state);
    const char* (*describe)(void* instance);

    void (*evaluate)(void* instance, LWObjReplacementAccess* access);
} LWObjReplacementHandler;

#ifdef __cplusplus
}
#endif

#endif
