// The instance callbacks of an item handler whose instance is only the item
// it is applied to: nothing is allocated, so there is nothing to free, copy,
// load or save.
#pragma once

#include "lw_handler.h"
#include "lw_io.h"
#include "lw_types.h"

namespace item_instance {

void* create(void* priv, LWItemID context, LWError* error);
void destroy(void* instance);
LWError copy(void* to, void* from);
LWError load(void* instance, const LWLoadState* state);
LWError save(void* instance, const LWSaveState* state);

// The item an instance made by create stands for.
LWItemID itemOf(void* instance);

} // namespace item_instance
