/* Master handlers: servers of the class "MasterHandler", added to a scene
 * rather than to one of its items. The host keeps each instance with the
 * scene, saves and loads it with the scene file, tells it about item ID
 * changes and destroys it when the scene is cleared. */
#ifndef KESTREL_SDK_LW_MASTER_H
#define KESTREL_SDK_LW_MASTER_H

#include "lw_handler.h"
#include "lw_io.h"
#include "lw_services.h"

#ifdef __cplusplus
extern "C" {
#endif

#define LWCLASS_MASTER_HANDLER "MasterHandler"
#define LWMASTER_VERSION 4

/* What a master is attached to (LWMasterHandler::type), set by the host
 * before activation. */
#define LWMAST_SCENE 0
#define LWMAST_LAYOUT 1

/* Events (LWMasterAccess::eventCode). */
#define LWEVNT_NOTHING 0
#define LWEVNT_COMMAND 1 /* eventData: the command line the host ran */
#define LWEVNT_TIME 2    /* the current frame changed */

typedef struct LWMasterAccess {
    int eventCode;
    const void* eventData;
    void* data;              /* the host's own data */
    LWCommandFunc* evaluate; /* runs a command line */
} LWMasterAccess;

typedef struct LWMasterHandler {
    void* priv; /* the server's own data, handed to create */
    int type;   /* LWMAST_*, the host's */

    /* `context` is the host's and may be NULL. Setting *error refuses the
     * instance; the host shows the error and adds no master. */
    void* (*create)(void* priv, void* context, LWError* error);
    void (*destroy)(void* instance);
    LWError (*copy)(void* to, void* from);
    LWError (*load)(void* instance, const LWLoadState* state);
    LWError (*save)(void* instance, const LWSaveState* state);
    const char* (*describe)(void* instance);

    LWUseItemsFunc* useItems;
    LWChangeIDFunc* changeID;

    /* An event of the scene; the answer is reserved and should be 0. */
    double (*event)(void* instance, const LWMasterAccess* access);
    unsigned int (*flags)(void* instance); /* none are defined: 0 */
} LWMasterHandler;

#ifdef __cplusplus
}
#endif

#endif
