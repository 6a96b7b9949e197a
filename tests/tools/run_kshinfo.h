#pragma once

// Runs the kshinfo binary (its path comes from the build as KSHINFO_EXE) and
// captures its exit status and output.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#ifdef _WIN32
#include "../support/windows_child.h"

#include <process.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace kshinfo_test {

struct CommandResult {
    int status = -1; // exit status, -1 when the process did not exit normally
    std::string out;
    std::string err;
};

// A path in the test folder, which is made when missing: the build makes the
// folder of the top test directory only.
inline std::string tmpPath(const std::string& name) {
    std::filesystem::create_directories(KESTREL_TEST_TMP);
    return std::string(KESTREL_TEST_TMP) + "/kshinfo_" + name;
}

inline std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// `args` is passed to the shell as it is; quote paths in it.
inline CommandResult runKshinfo(const std::string& args) {
    // Per process: ctest may run several test processes at once.
    const std::string stem = tmpPath("run_" + std::to_string(::getpid()));
    const std::string out = stem + ".out";
    const std::string err = stem + ".err";
    CommandResult result;
#ifdef _WIN32
    result.status = test_support::runWindowsChild(KSHINFO_EXE, args, out, err);
    result.out = test_support::withUnixLineEnds(slurp(out));
    result.err = test_support::withUnixLineEnds(slurp(err));
#else
    const std::string command = "\"" KSHINFO_EXE "\" " + args + " >\"" + out + "\" 2>\"" + err + "\"";
    const int raw = std::system(command.c_str());
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.out = slurp(out);
    result.err = slurp(err);
#endif
    return result;
}

inline std::string quoted(const std::string& path) {
    return "\"" + path + "\"";
}

} // namespace kshinfo_test
