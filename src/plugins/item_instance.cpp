/*
 * Keeps the item ID in the instance pointer itself: create widens it to a pointer and itemOf
 * narrows it back, so the pointer must never be dereferenced.
 */
#include "plugins/item_instance.h"

#include <cstdint>

namespace item_instance {

void* create(void*, LWItemID context, LWError*) {
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(context));
}

void destroy(void*) {}

LWError copy(void*, void*) {
    return nullptr;
}

LWError load(void*, const LWLoadState*) {
    return nullptr;
}

LWError save(void*, const LWSaveState*) {
    return nullptr;
}

LWItemID itemOf(void* instance) {
    return static_cast<LWItemID>(reinterpret_cast<std::uintptr_t>(instance));
}

} // namespace item_instance
