// A folder of the test process's own under the tests' temporary folder, made
// afresh: test programs may run side by side, each in a process of its own,
// and a folder left by an earlier run must not change what a test sees.
#pragma once

#include <filesystem>
#include <string>
#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace test_support {

// `prefix` and this process's id; the folder is empty when this returns.
inline std::filesystem::path freshProcessFolder(const std::string& prefix) {
    const std::filesystem::path folder =
        std::filesystem::path(KESTREL_TEST_TMP) / (prefix + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

} // namespace test_support
