#include "../e2e/process.h"
#include "base/safe_output.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void put(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::vector<std::string> entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool write(const fs::path& target, const std::string& text, std::string& problem) {
    return base::writeFileSafely(target.string(), text, problem);
}

class SafeOutputTest : public ::testing::Test {
protected:
    e2e::TestFolder scratch{"safe_output"};
    const fs::path& folder = scratch.path;
};

// Links planted at the names a fixed-name scheme would use, and at the target
// itself in every form, never lead the bytes anywhere but the file the
// target names.
TEST_F(SafeOutputTest, PlantedLinksAreNeverWrittenThrough) {
    const fs::path victim = folder / "victim";
    const fs::path target = folder / "out.ksh";
    put(victim, "precious");
    for (const char* suffix : {".part", ".writing", ".tmp", "~", ".new"})
        fs::create_symlink(victim, target.string() + suffix);
    fs::create_symlink(victim, folder / ".out.ksh.tmp");

    std::string problem;
    ASSERT_TRUE(write(target, "shape", problem)) << problem;
    EXPECT_EQ(slurp(victim), "precious");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target)));
    EXPECT_EQ(slurp(target), "shape");
    // Nothing but the target was added.
    EXPECT_EQ(entries(folder).size(), 8u);
}

TEST_F(SafeOutputTest, TheTemporaryIsHiddenBesideTheTargetUnguessableAndNewlyCreated) {
    const fs::path target = folder / "out.ksh";
    base::SafeOutput first(target.string()), second(target.string());
    ASSERT_TRUE(first.open()) << first.error();
    ASSERT_TRUE(second.open()) << second.error();
    const fs::path a = first.temporary(), b = second.temporary();
    EXPECT_EQ(a.parent_path(), folder);
    EXPECT_EQ(a.filename().string().rfind(".out.ksh.", 0), 0u) << a;
    EXPECT_NE(a, b);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(a)));
    // Nothing at the target until the commit.
    EXPECT_FALSE(fs::exists(fs::symlink_status(target)));
    first.abandon();
    second.abandon();
    EXPECT_TRUE(entries(folder).empty());
}

// A link at the target is written through: the link stays and the file it
// names, existing or not, near or through a chain, gets the bytes.
TEST_F(SafeOutputTest, ALinkAtTheTargetIsWrittenThroughAndStays) {
    fs::create_directories(folder / "real");
    struct Case {
        const char* name;
        const char* linkText; // relative to the link's folder
        const char* named;    // what it finally names, from `folder`
        bool exists;
    };
    const Case cases[] = {
        {"to-file.ksh", "real/file.ksh", "real/file.ksh", true},
        {"dangling.ksh", "real/new.ksh", "real/new.ksh", false},
        {"chain.ksh", "to-file2.ksh", "real/file2.ksh", true},
    };
    put(folder / "real/file.ksh", "old");
    put(folder / "real/file2.ksh", "old");
    fs::create_symlink("real/file2.ksh", folder / "to-file2.ksh");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path link = folder / c.name;
        fs::create_symlink(c.linkText, link);
        std::string problem;
        ASSERT_TRUE(write(link, "new", problem)) << problem;
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(fs::read_symlink(link), c.linkText);
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder / c.named)));
        EXPECT_EQ(slurp(folder / c.named), "new");
    }
    EXPECT_EQ(entries(folder / "real"), (std::vector<std::string>{"file.ksh", "file2.ksh", "new.ksh"}));
}

TEST_F(SafeOutputTest, LinksThatLoopAreRefused) {
    fs::create_symlink("b", folder / "a");
    fs::create_symlink("a", folder / "b");
    base::SafeOutput file((folder / "a").string());
    EXPECT_FALSE(file.open());
    EXPECT_NE(file.error().find("too many levels of symbolic links"), std::string::npos) << file.error();
}

// A device or a pipe is written in place: it cannot be replaced by a file.
TEST_F(SafeOutputTest, DevicesAndPipesAreWrittenInPlace) {
    std::string problem;
    if (fs::exists("/dev/null")) {
        EXPECT_TRUE(write("/dev/null", "x", problem)) << problem;
        EXPECT_TRUE(fs::is_character_file("/dev/null"));
    }
    if (fs::exists("/dev/full")) {
        EXPECT_FALSE(write("/dev/full", std::string(100000, 'x'), problem));
        EXPECT_NE(problem.find("No space left on device"), std::string::npos) << problem;
        EXPECT_TRUE(fs::is_character_file("/dev/full"));
    }
    const fs::path pipe = folder / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    fs::create_symlink("pipe", folder / "to-pipe");
    std::string received;
    std::thread reader([&] { received = slurp(pipe); });
    const bool written = write(folder / "to-pipe", "through the pipe", problem);
    reader.join();
    EXPECT_TRUE(written) << problem;
    EXPECT_EQ(received, "through the pipe");
    EXPECT_TRUE(fs::is_fifo(pipe));
    EXPECT_EQ(entries(folder), (std::vector<std::string>{"pipe", "to-pipe"}));
}

TEST_F(SafeOutputTest, AReplacedFileKeepsItsPermissionsAndANewOneFollowsTheUmask) {
    const fs::path old = folder / "old.ksh";
    put(old, "old");
    ::chmod(old.c_str(), 0640);
    std::string problem;
    ASSERT_TRUE(write(old, "new", problem)) << problem;
    struct stat st {};
    ASSERT_EQ(::stat(old.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    const mode_t previous = ::umask(022);
    ASSERT_TRUE(write(folder / "fresh.ksh", "new", problem)) << problem;
    ::umask(previous);
    ASSERT_EQ(::stat((folder / "fresh.ksh").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
}

// Whatever goes wrong before the commit, the target is as it was and no
// temporary is left.
TEST_F(SafeOutputTest, AnAbandonedOrFailedFileLeavesTheTargetAsItWas) {
    const fs::path target = folder / "out.ksh";
    put(target, "previous");
    {
        base::SafeOutput file(target.string());
        ASSERT_TRUE(file.open());
        file.stream() << "half";
    } // dropped without a commit
    EXPECT_EQ(slurp(target), "previous");
    {
        base::SafeOutput file(target.string());
        ASSERT_TRUE(file.open());
        file.stream() << "half";
        file.abandon();
        std::string problem;
        EXPECT_FALSE(file.commit(problem));
    }
    EXPECT_EQ(slurp(target), "previous");
    EXPECT_EQ(entries(folder), std::vector<std::string>{"out.ksh"});

    std::string problem;
    EXPECT_FALSE(write(folder / "no-such-folder" / "x.ksh", "x", problem));
    EXPECT_NE(problem.find("No such file or directory"), std::string::npos) << problem;
    EXPECT_FALSE(write(folder, "x", problem));
    EXPECT_NE(problem.find("it is a folder"), std::string::npos) << problem;
}

// SIGINT, SIGTERM and SIGHUP while a temporary lives: it is removed and the
// process ends with 128 + the signal; no target appears.
TEST_F(SafeOutputTest, ASignalRemovesTheLiveTemporary) {
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            base::SafeOutput file((folder / "out.ksh").string());
            if (!file.open())
                ::_exit(1);
            file.stream() << std::string(100000, 'x') << std::flush;
            if (::write(ready[1], "r", 1) != 1)
                ::_exit(1);
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        char byte = 0;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        ::close(ready[0]);
        EXPECT_EQ(entries(folder).size(), 1u); // the temporary, while it lives
        ::kill(child, signal);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
        EXPECT_TRUE(entries(folder).empty());
    }
}

// The handlers are there only while a temporary lives; what the program had
// before is put back, and a signal it ignores stays ignored.
TEST_F(SafeOutputTest, TheProgramsOwnSignalHandlingIsPutBack) {
    const auto current = [](int signal) {
        struct sigaction now {};
        ::sigaction(signal, nullptr, &now);
        return now;
    };
    const auto ignoredBefore = ::signal(SIGHUP, SIG_IGN);
    {
        base::SafeOutput file((folder / "out.ksh").string());
        ASSERT_TRUE(file.open());
        EXPECT_TRUE(current(SIGTERM).sa_flags & SA_SIGINFO);
        EXPECT_EQ(current(SIGHUP).sa_handler, SIG_IGN);
        std::string problem;
        EXPECT_TRUE(file.commit(problem)) << problem;
    }
    EXPECT_EQ(current(SIGTERM).sa_handler, SIG_DFL);
    EXPECT_EQ(current(SIGINT).sa_handler, SIG_DFL);
    EXPECT_EQ(current(SIGHUP).sa_handler, SIG_IGN);
    ::signal(SIGHUP, ignoredBefore);
}

} // namespace
