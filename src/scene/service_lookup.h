// Host services reached by name through the global lookup the database was
// given; null when the host offers no such service.
#pragma once

#include "lw_types.h"

template <typename Table> const Table* lookupService(GlobalFunc* global, const char* name) {
    return global ? static_cast<const Table*>(global(name, LW_USE_TRANSIENT)) : nullptr;
}
