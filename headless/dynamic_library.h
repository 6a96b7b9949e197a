// The system's dynamic loader, as plug-in files need it: open a library
// file, find a symbol in it, close it. One implementation per platform
// (dynamic_library_posix.cpp, dynamic_library_windows.cpp).
#pragma once

#include <string>

namespace headless {

// The opened library, or null with the system's reason in `error`. Symbols
// of one library never answer for another's. `path` is UTF-8.
void* openLibrary(const std::string& path, std::string& error);
// The address of the exported `name`, or null.
void* librarySymbol(void* library, const char* name);
void closeLibrary(void* library);

} // namespace headless
