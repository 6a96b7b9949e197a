/* Item motion handlers: servers of the class "ItemMotionHandler", applied to
 * an item ("ApplyServer ItemMotionHandler <name>" with the item selected).
 * Each application is one instance; whenever the host evaluates the item's
 * motion for a frame it runs the item's handlers in the order they were
 * applied, and each may read and change the item's position, rotation and
 * scaling for that evaluation. */
#ifndef KESTREL_SDK_LW_MOTION_H
#define KESTREL_SDK_LW_MOTION_H

#include "lw_io.h"
#include "lw_types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define LWCLASS_ITEM_MOTION_HANDLER "ItemMotionHandler"
/* The version of LWItemMotionHandler the host hands the class's activations. */
#define LWITEMMOTION_VERSION 4

/* Handler flags (LWItemMotionHandler::flags). Without LWIMF_AFTERIK a
 * handler runs before inverse kinematics is solved and sees the keyframed
 * motion; with it, after, and sees the solved rotation. */
#define LWIMF_AFTERIK 1

/* NULL for success, otherwise a message for the user. */
typedef const char* LWError;

/* One evaluation of one item's motion. */
typedef struct LWItemMotionAccess LWItemMotionAccess;
struct LWItemMotionAccess {
    LWItemID item;
    LWFrame frame;
    LWTime time; /* seconds */
    void* priv;  /* the host's own data */

    /* LWIP_POSITION, LWIP_ROTATION or LWIP_SCALING. At the access time, the
     * value as this evaluation has it so far; at any other time, the
     * keyframed value. Other parameters fill zeros. */
    void (*getParam)(const LWItemMotionAccess* access, LWItemParam param, LWTime time, LWDVector value);
    /* Sets LWIP_POSITION, LWIP_ROTATION or LWIP_SCALING for the rest of this
     * evaluation (the handlers after this one see it); other parameters are
     * ignored. */
    void (*setParam)(const LWItemMotionAccess* access, LWItemParam param, const LWDVector value);
};

/* The handler's callbacks, filled by the server's activation. Any of them may
 * be NULL: the host then skips the call (and a missing create makes the
 * instance NULL). */
typedef struct LWItemMotionHandler {
    void* priv; /* the server's own data, handed to create */

    /* `context` is the item the handler is applied to. Setting *error refuses
     * the application; the answer is then not an instance. */
    void* (*create)(void* priv, LWItemID context, LWError* error);
    void (*destroy)(void* instance);
    LWError (*copy)(void* to, void* from);
    LWError (*load)(void* instance, const LWLoadState* state);
    LWError (*save)(void* instance, const LWSaveState* state);
    const char* (*describe)(void* instance);

    void (*evaluate)(void* instance, const LWItemMotionAccess* access);
    unsigned int (*flags)(void* instance); /* LWIMF_* */
} LWItemMotionHandler;

#ifdef __cplusplus
}
#endif

#endif
