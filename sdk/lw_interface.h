/* Interfaces: the servers of the classes "MasterInterface",
 * "ShaderInterface", "CustomObjInterface", "ItemMotionInterface" and
 * "ObjReplacementInterface" give the user a way to edit one instance of the
 * handler of the same name. The host puts the instance into `inst` and
 * activates the interface, which fills in the rest: a panel the host shows
 * itself (a view made with "LWXPanel"), an options callback that runs a
 * panel of the module's own, or both left empty. */
#ifndef KESTREL_SDK_LW_INTERFACE_H
#define KESTREL_SDK_LW_INTERFACE_H

#include "lw_handler.h"
#include "lw_xpanel.h"

#ifdef __cplusplus
extern "C" {
#endif

#define LWCLASS_MASTER_INTERFACE "MasterInterface"
#define LWCLASS_SHADER_INTERFACE "ShaderInterface"
#define LWCLASS_CUSTOM_OBJ_INTERFACE "CustomObjInterface"
#define LWCLASS_ITEM_MOTION_INTERFACE "ItemMotionInterface"
#define LWCLASS_OBJ_REPLACEMENT_INTERFACE "ObjReplacementInterface"
/* The version of the record every interface class is handed. */
#define LWINTERFACE_VERSION 4

typedef struct LWInterface {
    void* inst;
    LWXPanelID panel; /* 0 for none; the host destroys it when it is done */
    LWError (*options)(void* instance);
    LWError (*command)(void* instance, const char* command);
} LWInterface;

#ifdef __cplusplus
}
#endif

#endif
