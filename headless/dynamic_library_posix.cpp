#include "headless/dynamic_library.h"

#include <dlfcn.h>

namespace headless {

void* openLibrary(const std::string& path, std::string& error) {
    // Local binding keeps one file's symbols from answering for another's.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* reason = dlerror();
        error = reason ? reason : "unknown reason";
    }
    return library;
}

void* librarySymbol(void* library, const char* name) {
    return dlsym(library, name);
}

void closeLibrary(void* library) {
    dlclose(library);
}

} // namespace headless
