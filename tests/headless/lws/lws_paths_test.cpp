// Finding object files from the paths scenes write, on a folder tree made
// for the test.
#include "headless/lws/lws_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// <root>/content/{Objects/body.lwo, Objects/Mixed/Case.LWO, Scenes/local.lwo, Scenes/sub/}
fs::path tree() {
    // Each test calls this first, and calling it again does no harm: existing folders are accepted
    // and the files are written anew. kAbsolute below repeats the folder name 'lws_paths', so the
    // two must change together.
    const fs::path root = fs::path(KESTREL_TEST_TMP) / "lws_paths";
    for (const char* file :
         {"content/Objects/body.lwo", "content/Objects/Mixed/Case.LWO", "content/Scenes/local.lwo"}) {
        fs::create_directories((root / file).parent_path());
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before tree returns.
        std::ofstream(root / file) << "x";
    }
    // Stays empty; it serves as a scene folder two levels below content.
    fs::create_directories(root / "content/Scenes/sub");
    return root;
}

// An empty contentFolder stands for a call without a content folder. written is a std::string
// because one case is put together at run time.
struct PathCase {
    const char* name;
    std::string written;
    const char* sceneFolder; // below the root
    const char* contentFolder;
    const char* found; // below the root
};

// The cases are registered as Cases/ObjectPath, which is why the plain tests below can use the
// suite name ObjectPath too.
class ObjectPath : public ::testing::TestWithParam<PathCase> {};

TEST_P(ObjectPath, IsFound) {
    const PathCase& c = GetParam();
    const fs::path root = tree();
    // Joining root with an empty string would give root itself, and the case would then search a
    // content folder it did not ask for.
    const fs::path content = *c.contentFolder ? root / c.contentFolder : fs::path();
    const auto r = headless::lws::resolveObjectPath(c.written, root / c.sceneFolder, content);
    ASSERT_TRUE(r.ok()) << r.error;
    // Compares the files, not the spelling, since the path found may differ from the expected one
    // in separators, dots or letter case.
    EXPECT_TRUE(fs::equivalent(r.path, root / c.found)) << r.path;
}

const std::string kAbsolute = (fs::path(KESTREL_TEST_TMP) / "lws_paths/content/Objects/body.lwo").string();

// WindowsAbsolute shows the search at work: the drive is dropped, then leading folders, until
// 'Objects/body.lwo' fits below content. SceneFoldersGrandparent starts in content/Scenes/sub and
// gets to the file only two levels up.
INSTANTIATE_TEST_SUITE_P(
    Cases, ObjectPath,
    ::testing::Values(
        PathCase{"BesideTheScene", "local.lwo", "content/Scenes", "", "content/Scenes/local.lwo"},
        PathCase{"ContentFolder", "Objects/body.lwo", "content/Scenes", "content",
                 "content/Objects/body.lwo"},
        PathCase{"SceneFoldersParent", "Objects/body.lwo", "content/Scenes", "", "content/Objects/body.lwo"},
        PathCase{"SceneFoldersGrandparent", "Objects/body.lwo", "content/Scenes/sub", "",
                 "content/Objects/body.lwo"},
        PathCase{"BackslashesAndDots", "..\\Objects\\body.lwo", "content/Scenes", "",
                 "content/Objects/body.lwo"},
        PathCase{"WindowsAbsolute", "C:\\Art\\Project\\Objects\\body.lwo", "content/Scenes", "content",
                 "content/Objects/body.lwo"},
        PathCase{"DriveWithoutSeparator", "G:body.lwo", "content/Scenes", "content/Objects",
                 "content/Objects/body.lwo"},
        PathCase{"VolumePrefix", "HD1:atm/local.lwo", "content/Scenes", "", "content/Scenes/local.lwo"},
        PathCase{"DoubledSeparators", "Objects//Mixed\\\\Case.LWO", "content/Scenes", "content",
                 "content/Objects/Mixed/Case.LWO"},
        PathCase{"OtherCase", "objects/mixed/case.lwo", "content/Scenes", "content",
                 "content/Objects/Mixed/Case.LWO"},
        PathCase{"TrailingBlanks", "local.lwo  \r", "content/Scenes", "", "content/Scenes/local.lwo"},
        PathCase{"HostAbsolute", kAbsolute, "content/Scenes/sub", "", "content/Objects/body.lwo"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ObjectPath, MissingFileNamesThePathAndTheCandidates) {
    const fs::path root = tree();
    const auto r = headless::lws::resolveObjectPath("C:\\Art\\Objects\\none.lwo", root / "content/Scenes",
                                                    root / "content");
    EXPECT_FALSE(r.ok());
#ifdef _WIN32
    // There the drive may be this machine's: the path itself comes first.
    ASSERT_GE(r.tried.size(), 2u);
    EXPECT_EQ(r.tried.front(), fs::path("C:/Art/Objects/none.lwo"));
    EXPECT_EQ(r.tried[1], (root / "content/Art/Objects/none.lwo").lexically_normal());
#else
    ASSERT_FALSE(r.tried.empty());
    // The expected paths are normalised because the candidates are compared element by element,
    // and a '..' in the test folder's path would make equal places differ.
    EXPECT_EQ(r.tried.front(), (root / "content/Art/Objects/none.lwo").lexically_normal());
#endif
    // The same path with its leading folder 'Art' dropped. Only its presence is checked, not its
    // place in the list.
    EXPECT_NE(
        std::find(r.tried.begin(), r.tried.end(), (root / "content/Objects/none.lwo").lexically_normal()),
        r.tried.end());
    EXPECT_EQ(r.error.rfind("cannot find object file 'C:\\Art\\Objects\\none.lwo'; tried " +
                                r.tried.front().string(),
                            0),
              0u)
        << r.error;
    // Nothing is left after the drive, so there is no name to search for and the message lists no
    // candidates.
    EXPECT_EQ(headless::lws::resolveObjectPath("C:\\", root, {}).error, "object path 'C:\\' names no file");
}

// The host on Windows opens a path with this machine's drive letter as it
// is written, backslashes and all, before looking anywhere else.
TEST(ObjectPath, ADriveOfThisMachineIsTriedAsItIsOnWindows) {
#ifndef _WIN32
    GTEST_SKIP() << "drive letters name this machine's disks on Windows only";
#endif
    const fs::path root = tree();
    // The test folder may be given as a relative path, so it is made absolute to get a drive
    // letter; make_preferred turns the slashes into backslashes.
    const std::string written = fs::absolute(root / "content/Objects/body.lwo").make_preferred().string();
    ASSERT_EQ(written[1], ':') << written;
    const auto r = headless::lws::resolveObjectPath(written, root / "content/Scenes/sub", {});
    ASSERT_TRUE(r.ok()) << r.error;
    // A single candidate proves that the path was opened as written, not found by a search.
    EXPECT_EQ(r.tried.size(), 1u);
    EXPECT_TRUE(fs::equivalent(r.path, root / "content/Objects/body.lwo")) << r.path;
}

} // namespace
