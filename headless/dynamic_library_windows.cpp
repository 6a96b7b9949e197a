/*
 * Opens plug-in libraries through the Win32 loader and finds their exports. Paths arrive as UTF-8
 * and are widened for the wide-character call, and a failed load has its error code turned into
 * readable text for the caller.
 */
#include "headless/dynamic_library.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>

namespace headless {
namespace {

// The first call only measures and the second fills. The length is passed explicitly, so no
// terminator is counted; the wide string supplies its own.
std::wstring widened(const std::string& utf8) {
    const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
    return wide;
}

// With ALLOCATE_BUFFER the system stores a pointer to its own buffer in `text`, hence the cast and
// the `LocalFree`. On failure `text` stays null, which `LocalFree` accepts, and the bare code is
// reported.
std::string systemMessage(DWORD code) {
    char* text = nullptr;
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message = length ? std::string(text, length) : "error " + std::to_string(code);
    LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' ')) {
        message.pop_back();
    }
    return message;
}

} // namespace

void* openLibrary(const std::string& path, std::string& error) {
    // Searching the library's own folder for what it imports, as the host
    // does for the plug-in files it loads; no error box on a bad file.
    const UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    HMODULE library = LoadLibraryExW(widened(path).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    // Read before the error mode is restored, since a further system call may overwrite the code.
    const DWORD code = GetLastError();
    SetErrorMode(previous);
    if (library == nullptr) {
        error = systemMessage(code);
    }
    return reinterpret_cast<void*>(library);
}

void* librarySymbol(void* library, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void closeLibrary(void* library) {
    FreeLibrary(static_cast<HMODULE>(library));
}

} // namespace headless
