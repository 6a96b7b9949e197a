// kshexport's outputs as a careless user or a hostile neighbour meets them:
// links planted beside the outputs or at them, devices and pipes, outputs
// that name an input or each other, names with terminal escapes, and
// signals during an export.
#include "../headless/lwo2/lwo2_objects.h"
#include "headless/lwo2/lwo2_writer.h"
#include "process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using e2e::Outcome;
using e2e::quoted;
using e2e::slurp;

const fs::path kExamples = KESTREL_EXAMPLES_DIR;

// Every file under `folder` with its bytes, links as "-> target".
std::map<std::string, std::string> snapshot(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(e.path(), folder).string();
        if (e.is_symlink())
            files[name] = "-> " + fs::read_symlink(e.path()).string();
        else if (e.is_regular_file())
            files[name] = slurp(e.path());
    }
    return files;
}

bool hasTemporary(const fs::path& folder) {
    for (const fs::directory_entry& e : fs::directory_iterator(folder))
        if (e.path().filename().string().front() == '.')
            return true;
    return false;
}

class OutputSafetyTest : public ::testing::Test {
protected:
    // The demo's scene and objects, copied so that the test may aim at them.
    void SetUp() override {
        fs::copy_file(kExamples / "demo.lws", folder / "demo.lws");
        fs::copy(kExamples / "objects", folder / "objects");
    }
    Outcome kshexport(const std::string& args, const std::string& prefix = "") {
        return e2e::run(folder, KSHEXPORT_EXE, args,
                        e2e::inFolder(folder) + (prefix.empty() ? "" : "; " + prefix));
    }

    e2e::TestFolder scratch{"output_safety_e2e"};
    const fs::path& folder = scratch.path;
};

// Links at the names a fixed-name writer would use lead nowhere: the victim
// stays as it was and every output is a regular file of its own.
TEST_F(OutputSafetyTest, LinksPlantedBesideTheOutputsAreNotFollowed) {
    std::ofstream(folder / "victim") << "precious";
    for (const char* name : {"demo.ksh.part", "sail.kam.part", "back.lws.writing", "panel.png.part"})
        fs::create_symlink("victim", folder / name);
    const Outcome r = kshexport(
        "demo.lws --quiet -o demo.ksh --kam sail=sail.kam --scene-out back.lws --panel-png panel.png");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(slurp(folder / "victim"), "precious");
    for (const char* name : {"demo.ksh", "sail.kam", "back.lws", "panel.png"}) {
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder / name))) << name;
        EXPECT_GT(fs::file_size(folder / name), 0u) << name;
    }
    EXPECT_FALSE(hasTemporary(folder));
}

// An output that is a link writes the file the link names, existing or not,
// and the link stays; a device or pipe is written in place.
TEST_F(OutputSafetyTest, OutputsThroughLinksKeepTheLinkAndDevicesAreWrittenInPlace) {
    fs::create_directory(folder / "real");
    std::ofstream(folder / "real/old.ksh") << "old";
    std::ofstream(folder / "real/old.lws") << "old";
    fs::create_symlink("real/old.ksh", folder / "shape-link.ksh");
    fs::create_symlink("real/old.lws", folder / "scene-link.lws");
    fs::create_symlink("real/new.kam", folder / "dangling.kam");
    Outcome r =
        kshexport("demo.lws --quiet -o shape-link.ksh --kam sail=dangling.kam --scene-out scene-link.lws");
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* link : {"shape-link.ksh", "scene-link.lws", "dangling.kam"})
        EXPECT_TRUE(fs::is_symlink(folder / link)) << link;
    EXPECT_EQ(slurp(folder / "real/old.ksh").substr(0, 1), "\x18");
    EXPECT_EQ(slurp(folder / "real/old.lws").substr(0, 5), "LWSC\n");
    EXPECT_TRUE(fs::is_regular_file(folder / "real/new.kam"));

    ASSERT_EQ(::mkfifo((folder / "pipe.lws").c_str(), 0600), 0);
    r = kshexport("demo.lws --quiet -o /dev/null --scene-out pipe.lws", "(cat pipe.lws > received.lws &)");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    EXPECT_TRUE(fs::is_fifo(folder / "pipe.lws"));
    for (int wait = 0; wait < 100 && slurp(folder / "received.lws").empty(); ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(slurp(folder / "received.lws").substr(0, 5), "LWSC\n");
}

// An output that is an input or another output is a usage error, through
// any path to the file, and nothing is written.
TEST_F(OutputSafetyTest, OutputsThatAreInputsOrEachOtherAreUsageErrors) {
    fs::create_symlink("demo.lws", folder / "scene-link.lws");
    fs::create_symlink("objects/Hull.lwo", folder / "hull-link.ksh");
    const std::string here = "../" + folder.filename().string();
    const struct {
        std::string args;
        const char* problem;
    } cases[] = {
        {"-o demo.lws", "-o demo.lws is the same file as the scene demo.lws"},
        {"-o ./demo.lws", "is the same file as the scene"},
        {"-o " + here + "/demo.lws", "is the same file as the scene"},
        {"-o scene-link.lws", "is the same file as the scene"},
        {"--scene-out demo.lws", "--scene-out demo.lws is the same file as the scene"},
        {"-o objects/Hull.lwo", "-o objects/Hull.lwo is the same file as the object file"},
        {"--panel-png ./objects/Arm.lwo", "is the same file as the object file"},
        {"-o hull-link.ksh", "is the same file as the object file"},
        {"--kam sail=x.ksh -o x.ksh", "--kam x.ksh and -o x.ksh name the same file"},
        {"--scene-out y.ksh -o ./y.ksh", "name the same file"},
        {"--kam sail=a.kam --kam sail=" + here + "/a.kam", "name the same file"},
    };
    const auto before = snapshot(folder);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const Outcome r = kshexport("demo.lws " + c.args);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find(c.problem), std::string::npos) << r.err;
        EXPECT_EQ(snapshot(folder), before);
    }
    // The default output, the scene's name with .ksh, counts as well.
    fs::create_symlink("objects/Keel.lwo", folder / "demo.ksh");
    const Outcome r = kshexport("demo.lws");
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("the shape file demo.ksh is the same file as the object file"), std::string::npos)
        << r.err;
    EXPECT_EQ(slurp(folder / "objects/Keel.lwo"), slurp(kExamples / "objects/Keel.lwo"));
}

// Names from the scene reach the terminal with their control bytes escaped.
TEST_F(OutputSafetyTest, NamesWithTerminalEscapesAreShownEscaped) {
    std::string scene = slurp(folder / "demo.lws");
    const std::string hull = "LoadObjectLayer 1 10000001 objects/Hull.lwo";
    const size_t at = scene.find(hull);
    ASSERT_NE(at, std::string::npos);
    // A scene line whose object file cannot be found: the message quotes it.
    scene.replace(at, hull.size(), "LoadObjectLayer 1 10000001 objects/\x1b]0;owned\x07.lwo");
    std::ofstream(folder / "evil.lws", std::ios::binary) << scene;
    const Outcome r = kshexport("evil.lws");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("objects/\\x1B]0;owned\\x07.lwo"), std::string::npos) << r.err;
}

// The demo's objects many times over, so the export runs long enough to be
// interrupted while its temporary lives.
void writeLongScene(const fs::path& folder) {
    const headless::lwo2::Object object = lwo2test::gridObject(20002, 20000, 3);
    ASSERT_EQ(headless::lwo2::writeLwo2File(object, (folder / "Strip.lwo").string()), "");
    std::string scene = "LWSC\n5\n\nFirstFrame 0\nLastFrame 10\nFrameStep 1\nPreviewFirstFrame 0\n"
                        "PreviewLastFrame 2\nFramesPerSecond 30\n\n";
    for (int i = 0; i < 40; ++i)
        scene += "LoadObjectLayer 1 1000" + std::to_string(1000 + i) + " Strip.lwo\n";
    std::ofstream(folder / "long.lws", std::ios::binary) << scene;
}

// SIGINT, SIGTERM and SIGHUP while the shape's temporary lives: the process
// ends with 128 + the signal, the temporary is gone and no target appears.
TEST_F(OutputSafetyTest, ASignalDuringTheExportLeavesNoTemporaryAndNoTarget) {
    writeLongScene(folder);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (::chdir(folder.c_str()) != 0)
                ::_exit(127);
            std::freopen("/dev/null", "w", stderr);
            ::execl(KSHEXPORT_EXE, KSHEXPORT_EXE, "long.lws", "--export-all", "-o", "long.ksh",
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        bool seen = false;
        int status = 0;
        bool ended = false;
        // Up to two minutes for the plug-in and the scene to load (under
        // valgrind they are slow); the wait ends when the export does.
        for (int wait = 0; wait < 240000 && !seen && !ended; ++wait) {
            seen = hasTemporary(folder);
            if (!seen) {
                ended = ::waitpid(child, &status, WNOHANG) == child;
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
        }
        ASSERT_TRUE(seen) << "the export ended before its temporary was seen";
        ::kill(child, signal);
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
        EXPECT_FALSE(hasTemporary(folder));
        EXPECT_FALSE(fs::exists(fs::symlink_status(folder / "long.ksh")));
    }
}

} // namespace
