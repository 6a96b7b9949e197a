// Running a program from a Windows test as the POSIX tests do through the
// shell: its standard input empty, its output and errors caught in files,
// in a folder of choice. Windows' shell parses chained commands and quotes
// differently (and Wine's does not agree with it), so the process is started
// directly; the command line is the program's quoted path and `args`, with
// arguments quoted for the C runtime's command-line parser.
#pragma once

#ifdef _WIN32

#include "windows_api.h"

#include <filesystem>
#include <string>

namespace test_support {

// `"path"`, for the C runtime's command-line parser.
inline std::string windowsQuoted(const std::filesystem::path& path) {
    return "\"" + path.string() + "\"";
}

// What a program wrote in text mode, with Windows' line ends made "\n".
inline std::string withUnixLineEnds(std::string text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
            out += text[i];
        }
    }
    return out;
}

// The program's exit status, -1 when it could not be started.
inline int runWindowsChild(const std::filesystem::path& program, const std::string& args,
                           const std::filesystem::path& out, const std::filesystem::path& err,
                           const std::filesystem::path& folder = {}) {
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const auto create = [&](const std::filesystem::path& path, DWORD access, DWORD disposition) {
        return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited, disposition,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    };
    HANDLE input = create(L"NUL", GENERIC_READ, OPEN_EXISTING);
    HANDLE output = create(out, GENERIC_WRITE, CREATE_ALWAYS);
    HANDLE errors = create(err, GENERIC_WRITE, CREATE_ALWAYS);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = output;
    startup.hStdError = errors;
    std::filesystem::path executable = program;
    std::wstring commandLine =
        std::filesystem::path(windowsQuoted(executable.make_preferred()) + " " + args).wstring();
    PROCESS_INFORMATION process{};
    const bool started = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        folder.empty() ? nullptr : folder.c_str(), &startup, &process);
    DWORD status = static_cast<DWORD>(-1);
    if (started) {
        WaitForSingleObject(process.hProcess, INFINITE);
        GetExitCodeProcess(process.hProcess, &status);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    for (HANDLE h : {input, output, errors}) {
        if (h != INVALID_HANDLE_VALUE) {
            CloseHandle(h);
        }
    }
    return started ? static_cast<int>(status) : -1;
}

} // namespace test_support

#endif
