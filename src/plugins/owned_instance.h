// The instance callbacks of a handler whose instance is one object of type
// `Data` it owns: made from the host's context, freed with the instance,
// copied through `Data`'s own copy call, and loading and saving itself.
// Calls without an instance or a state do nothing.
#pragma once

#include "lw_handler.h"
#include "lw_io.h"

#include <new>

namespace owned_instance {

template <typename Data> Data* of(void* instance) {
    return static_cast<Data*>(instance);
}

template <typename Data, typename Context> void* create(void*, Context context, LWError*) {
    return new (std::nothrow) Data(context);
}

template <typename Data> void destroy(void* instance) {
    delete of<Data>(instance);
}

template <typename Data, void (Data::*Copy)(const Data&)> LWError copy(void* to, void* from) {
    if (to != nullptr && from != nullptr)
        (of<Data>(to)->*Copy)(*of<Data>(from));
    return nullptr;
}

template <typename Data> LWError load(void* instance, const LWLoadState* state) {
    if (instance != nullptr && state != nullptr)
        of<Data>(instance)->load(*state);
    return nullptr;
}

template <typename Data> LWError save(void* instance, const LWSaveState* state) {
    if (instance != nullptr && state != nullptr)
        of<Data>(instance)->save(*state);
    return nullptr;
}

} // namespace owned_instance
