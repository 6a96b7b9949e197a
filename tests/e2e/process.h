// Running the command-line tools from the end-to-end tests: a command line
// through the shell, with what it printed and how it ended.
#pragma once

#include <gtest/gtest.h>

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

namespace e2e {

// A fresh folder of its own for each test (and each process running tests
// in parallel) under the tests' temporary folder, removed afterwards.
struct TestFolder {
    explicit TestFolder(const std::string& prefix)
        : path(std::filesystem::path(KESTREL_TEST_TMP) /
               (prefix + "_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TestFolder() { std::filesystem::remove_all(path); }
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    const std::filesystem::path path;
};

struct Outcome {
    int status = -1; // exit status, -1 when the process did not exit normally
    std::string out;
    std::string err;
};

inline std::string slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

#ifdef _WIN32
inline std::string quoted(const std::filesystem::path& path) {
    return test_support::windowsQuoted(path);
}

// On Windows the one prefix run() takes: the program starts in `folder`.
inline std::string inFolder(const std::filesystem::path& folder) {
    return "cd " + folder.string();
}

// The program started directly, in the prefix's folder; a prefix of other
// shell commands is a test for POSIX shells only.
inline Outcome run(const std::filesystem::path& folder, const std::string& program, const std::string& args,
                   const std::string& prefix = "") {
    const std::filesystem::path out = folder / "run.out", err = folder / "run.err";
    const bool inOtherFolder = prefix.rfind("cd ", 0) == 0;
    if (!prefix.empty() && !inOtherFolder) {
        ADD_FAILURE() << "no shell on Windows for: " << prefix;
        return {};
    }
    Outcome result;
    result.status = test_support::runWindowsChild(program, args, out, err,
                                                  inOtherFolder ? std::filesystem::path(prefix.substr(3))
                                                                : std::filesystem::path());
    result.out = test_support::withUnixLineEnds(slurp(out));
    result.err = test_support::withUnixLineEnds(slurp(err));
    std::filesystem::remove(out);
    std::filesystem::remove(err);
    return result;
}
#else
inline std::string quoted(const std::filesystem::path& path) {
    return "'" + path.string() + "'";
}

// A prefix for run() that starts the program in `folder`, and runs nothing
// when the folder cannot be entered: a file name the program is given, or
// writes by default, must not land somewhere else.
inline std::string inFolder(const std::filesystem::path& folder) {
    return "cd " + quoted(folder) + " || exit";
}

// Runs `prefix` (shell commands, may be empty) and then the program with its
// arguments, with standard output and error caught in files of `folder`.
inline Outcome run(const std::filesystem::path& folder, const std::string& program, const std::string& args,
                   const std::string& prefix = "") {
    const std::filesystem::path out = folder / "run.out", err = folder / "run.err";
    const std::string command = (prefix.empty() ? "" : prefix + "; ") + "\"" + program + "\" " + args + " >" +
                                quoted(out) + " 2>" + quoted(err) + " </dev/null";
    const int raw = std::system(command.c_str());
    Outcome result;
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.out = slurp(out);
    result.err = slurp(err);
    std::filesystem::remove(out);
    std::filesystem::remove(err);
    return result;
}
#endif

} // namespace e2e
