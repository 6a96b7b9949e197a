/* What the handler classes share: the error answer of their callbacks and
 * the item callbacks through which the host tells an instance about item IDs
 * that changed. */
#ifndef KESTREL_SDK_LW_HANDLER_H
#define KESTREL_SDK_LW_HANDLER_H

#include "lw_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* NULL for success, otherwise a message for the user. */
typedef const char* LWError;

/* The answer of a use-items callback that asks to be told about every item.
 * Otherwise the callback answers a list of the items the instance depends
 * on, ending with 0, or NULL for none. */
#define LWITEM_ALL ((const LWItemID*)~(uintptr_t)0)

/* Item callbacks of an instance (any of them may be NULL).
 *
 * useItems: the items whose ID changes the instance wants to hear about. An
 * instance without it hears about the item it is applied to only.
 *
 * changeID: after items were renumbered or removed, the host hands the
 * instance one list of pairs (old ID, new ID), ending with an old ID of 0. A
 * new ID of 0 means the item is gone; the host may list pairs whose IDs are
 * equal. All pairs of one list happened at once: a list (A, B), (B, C) moves
 * A to B and B to C. */
typedef const LWItemID* LWUseItemsFunc(void* instance);
typedef void LWChangeIDFunc(void* instance, const LWItemID* ids);

#ifdef __cplusplus
}
#endif

#endif
