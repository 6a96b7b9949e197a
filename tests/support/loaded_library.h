// Whether the system's loader has a library file loaded in this process,
// without loading it.
#pragma once

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// Old macros of Windows' headers that would take these names from the tests.
#undef near
#undef far
#undef small
#undef interface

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
