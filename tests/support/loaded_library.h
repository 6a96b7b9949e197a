// Whether the system's loader has a library file loaded in this process,
// without loading it.
#pragma once

#ifdef _WIN32
#include "windows_api.h"

#include <filesystem>
#else
#include <dlfcn.h>
#endif

namespace test_support {

inline bool libraryLoaded(const char* path) {
#ifdef _WIN32
    return GetModuleHandleW(std::filesystem::path(path).make_preferred().c_str()) != nullptr;
#else
    void* handle = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
    if (handle != nullptr)
        dlclose(handle); // the check's own reference
    return handle != nullptr;
#endif
}

} // namespace test_support
