// kshexport --depfile: the rule's escapes, the files an export of the demo
// and of a sample object read, nothing written when the export fails, and a
// Ninja build of examples/asset-build that converts again exactly the scenes
// whose files changed.
#include "depfile.h"
#include "process.h"
#include "support/samples.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using e2e::Outcome;
using e2e::quoted;
using e2e::slurp;

// Tests that touch these files, or could overwrite them if they failed, work on copies in their
// own folder.
const fs::path kExamples = KESTREL_EXAMPLES_DIR;

// A rule read back as Make and Ninja read it: escapes undone, continuation
// lines joined.
struct Rule {
    std::vector<std::string> targets;
    std::vector<std::string> prerequisites;
};

// Reads one rule character by character. `list` points at the targets until the separating colon
// and at the prerequisites from then on; `finish` captures it by reference, so a finished word
// goes to whichever list is current.
Rule parseRule(const std::string& text) {
    Rule rule;
    std::vector<std::string>* list = &rule.targets;
    std::string word;
    bool inWord = false;
    const auto finish = [&] {
        // Runs of spaces, the indent after a continuation and the final call all arrive here
        // between words and must not add empty names.
        if (inWord) {
            list->push_back(word);
        }
        word.clear();
        inWord = false;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A continuation separates words just as a space does, so the word before it is closed and
        // the line break skipped.
        if (c == '\\' && i + 1 < text.size() && text[i + 1] == '\n') {
            finish();
            ++i;
        } else if (c == '\\' && i + 1 < text.size() && (text[i + 1] == ' ' || text[i + 1] == '#')) {
            word += text[++i];
            inWord = true;
        } else if (c == '$' && i + 1 < text.size() && text[i + 1] == '$') {
            word += '$';
            ++i;
            inWord = true;
        } else if (c == ':' && list == &rule.targets && (i + 1 == text.size() || text[i + 1] == ' ')) {
            finish();
            list = &rule.prerequisites;
        } else if (c == ' ' || c == '\n') {
            finish();
        } else {
            word += c;
            inWord = true;
        }
    }
    finish();
    return rule;
}

TEST(DependencyRule, NamesAreEscapedAsMakeAndNinjaReadThem) {
    struct Case {
        std::string name;
        std::string written;
    };
    const Case cases[] = {
        {"plain/file.lwo", "plain/file.lwo"},
        {"my objects/Hull.lwo", "my\\ objects/Hull.lwo"},
        {"two  spaces", "two\\ \\ spaces"},
        {"hash#1.lwo", "hash\\#1.lwo"},
        {"cost$.lwo", "cost$$.lwo"},
        {"back\\ slash", "back\\\\\\ slash"}, // a backslash before a space is doubled
    };
    for (const Case& c : cases) {
        std::string problem;
        const std::string rule = dependencyRule({"out.ksh"}, {c.name}, problem);
        // Pins the layout as well as the escapes: each prerequisite stands on a continuation line
        // of its own, indented by two spaces.
        EXPECT_EQ(rule, "out.ksh: \\\n  " + c.written + "\n") << c.name;
        EXPECT_EQ(problem, "");
        if (c.name.find('\\') == std::string::npos) {
            EXPECT_EQ(parseRule(rule).prerequisites, std::vector<std::string>{c.name}) << c.name;
        }
    }
}

// Covers a line feed in a prerequisite and a carriage return in a target. A refusal is an empty
// rule together with a filled `problem`.
TEST(DependencyRule, ANameWithALineBreakIsRefused) {
    std::string problem;
    EXPECT_EQ(dependencyRule({"out.ksh"}, {"bad\nname.lwo"}, problem), "");
    EXPECT_NE(problem.find("line break"), std::string::npos) << problem;
    // Without this the second check could pass on the message left by the first.
    problem.clear();
    EXPECT_EQ(dependencyRule({"out\r.ksh"}, {}, problem), "");
    EXPECT_NE(problem, "");
}

class DepfileTest : public ::testing::Test {
protected:
    // The tests pass relative names in `args` and then look for the results under `folder`.
    Outcome kshexport(const std::string& args) {
        return e2e::run(folder, KSHEXPORT_EXE, args, e2e::inFolder(folder));
    }
    // Makes relative and absolute spellings of a file comparable: joining an absolute path to
    // `base` gives that path alone. The weak form accepts a file that doesn't exist, so a wrong
    // entry shows up as a set difference instead of an exception. As a set, the result ignores
    // order and repeats.
    static std::set<fs::path> canonical(const std::vector<std::string>& paths, const fs::path& base) {
        std::set<fs::path> out;
        for (const std::string& p : paths) {
            out.insert(fs::weakly_canonical(base / p));
        }
        return out;
    }

    // `folder` refers into `scratch`, so `scratch` has to stay declared first: members are
    // initialised in the order of their declaration.
    e2e::TestFolder scratch{"depfile_e2e"};
    const fs::path& folder = scratch.path;
};

TEST_F(DepfileTest, TheDemoDependsOnItsSceneItsFourObjectsAndThePlugInFile) {
    // The whole `sail=my sail.kam` is quoted as one argument; its space then has to be escaped in
    // the rule, which the check of the targets below covers.
    const Outcome exported = kshexport(quoted(kExamples / "demo.lws") + " -o demo.ksh --kam " +
                                       quoted("sail=my sail.kam") + " --depfile demo.d --quiet");
    ASSERT_EQ(exported.status, 0) << exported.err;
    const Rule rule = parseRule(slurp(folder / "demo.d"));
    EXPECT_EQ(rule.targets, (std::vector<std::string>{"demo.ksh", "my sail.kam"}));
    // An assertion rather than an expectation, because the lines below index into the list. The
    // six are the plug-in file, the scene and four objects.
    ASSERT_EQ(rule.prerequisites.size(), 6u) << slurp(folder / "demo.d");
    EXPECT_EQ(fs::path(rule.prerequisites[0]).filename(), "KestrelKSHExporter.p");
    EXPECT_TRUE(fs::exists(rule.prerequisites[0]));
    // The plug-in file comes first and is checked by name and existence alone; the rest are
    // compared as full paths.
    const std::vector<std::string> read(rule.prerequisites.begin() + 1, rule.prerequisites.end());
    const fs::path objects = kExamples / "objects";
    EXPECT_EQ(canonical(read, folder),
              (std::set<fs::path>{fs::canonical(kExamples / "demo.lws"), fs::canonical(objects / "Hull.lwo"),
                                  fs::canonical(objects / "Arm.lwo"), fs::canonical(objects / "Hull-low.lwo"),
                                  fs::canonical(objects / "Keel.lwo")}));
}

class DepfileSamples : public DepfileTest {
protected:
    void SetUp() override { KESTREL_SKIP_WITHOUT_SAMPLES(); }
};

TEST_F(DepfileSamples, AnImageASurfaceNamesIsAPrerequisiteWhenItIsThere) {
    const fs::path kSampleObjects = kestrel_test::samplePath("objects");
    // The cube's surface names boxuv.png beside it; the folder's space must
    // survive the escapes.
    const fs::path objects = folder / "sample objects";
    fs::create_directories(objects);
    for (const char* name : {"boxuv.lwo", "boxuv.png"}) {
        fs::copy_file(kSampleObjects / name, objects / name);
        // The samples are read-only, and Windows removes no read-only file.
        fs::permissions(objects / name, fs::perms::owner_write, fs::perm_options::add);
    }
    // The temporary stream is closed at the end of this statement, so the scene is complete on
    // disk before the export starts.
    std::ofstream(folder / "box.lws") << "LWSC\n5\n\nFirstFrame 0\nLastFrame 10\nFramesPerSecond 30\n\n"
                                         "LoadObjectLayer 1 10000000 sample objects/boxuv.lwo\n";
    const Outcome exported = kshexport("box.lws --export-all -o box.ksh --depfile box.d --quiet");
    ASSERT_EQ(exported.status, 0) << exported.err;
    const std::string text = slurp(folder / "box.d");
    // Looks at the raw text too, since the parsed names below no longer show how the space was
    // written.
    EXPECT_NE(text.find("sample\\ objects/boxuv.png"), std::string::npos) << text;
    const Rule rule = parseRule(text);
    std::vector<std::string> read(rule.prerequisites.begin() + 1, rule.prerequisites.end());
    EXPECT_EQ(canonical(read, folder),
              (std::set<fs::path>{fs::canonical(folder / "box.lws"), fs::canonical(objects / "boxuv.lwo"),
                                  fs::canonical(objects / "boxuv.png")}));

    // Without the image the export still runs, and does not depend on it.
    fs::remove(objects / "boxuv.png");
    // Writes to the same box.d on purpose: if the file weren't rewritten, the image's entry from
    // the first run would still be there and the next check would fail.
    ASSERT_EQ(kshexport("box.lws --export-all -o box.ksh --depfile box.d --quiet").status, 0);
    EXPECT_EQ(slurp(folder / "box.d").find("boxuv.png"), std::string::npos) << slurp(folder / "box.d");
}

TEST_F(DepfileTest, AFailedExportWritesNoDependencyFile) {
    // The scene is well formed but names an object that isn't in the folder, so it is the loading
    // that fails.
    std::ofstream(folder / "broken.lws") << "LWSC\n5\n\nLoadObjectLayer 1 10000000 objects/Missing.lwo\n";
    Outcome failed = kshexport("broken.lws -o broken.ksh --depfile broken.d --quiet");
    EXPECT_EQ(failed.status, 1) << failed.err;
    EXPECT_FALSE(fs::exists(folder / "broken.d"));

    // One there from an earlier run stays as it was: the build sees the
    // shape as out of date and tries again.
    std::ofstream(folder / "broken.d", std::ios::binary) << "earlier\n";
    failed = kshexport("broken.lws -o broken.ksh --depfile broken.d --quiet");
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(slurp(folder / "broken.d"), "earlier\n");
}

TEST_F(DepfileTest, ADependencyFileNamingAnInputOrAnotherOutputIsRefused) {
    fs::copy(kExamples / "demo.lws", folder / "demo.lws");
    fs::copy(kExamples / "objects", folder / "objects", fs::copy_options::recursive);
    // Kept from before the runs, to prove afterwards that a refused run left the scene unchanged.
    const std::string scene = e2e::slurp(folder / "demo.lws");
    // Two inputs, the scene and an object it loads, then the two outputs of the same command, the
    // shape and the sequence file.
    for (const char* depfile : {"demo.lws", "objects/Keel.lwo", "demo.ksh", "sail.kam"}) {
        const Outcome refused =
            kshexport(std::string("demo.lws -o demo.ksh --kam sail=sail.kam --quiet --depfile ") + depfile);
        EXPECT_NE(refused.status, 0) << depfile;
        // The message has to name the option, so that a run refused for some other reason doesn't
        // pass.
        EXPECT_NE(refused.err.find("--depfile"), std::string::npos) << depfile << ": " << refused.err;
    }
    EXPECT_EQ(e2e::slurp(folder / "demo.lws"), scene);
    EXPECT_EQ(e2e::slurp(folder / "objects/Keel.lwo"), e2e::slurp(kExamples / "objects/Keel.lwo"));
}

TEST_F(DepfileTest, ADependencyFileThatCannotBeWrittenFailsTheRun) {
    // The test never creates the parent folder, so the file can't be opened. The error must name
    // the file, and the status must be 1 for a build to notice.
    const Outcome exported = kshexport("-o demo.ksh --depfile no/such/folder/demo.d --quiet");
    EXPECT_EQ(exported.status, 1);
    EXPECT_NE(exported.err.find("demo.d"), std::string::npos) << exported.err;
}

// The example build in a folder of its own: its scenes and the demo's
// objects copied, so that touching them changes nothing of the project's.
class AssetBuildTest : public DepfileTest {
protected:
    void SetUp() override {
#ifdef _WIN32
        // Returns from SetUp, so on Windows the lines below are compiled but not run, and the test
        // body is skipped.
        GTEST_SKIP() << "the example build runs this machine's CMake and Ninja, not Windows programs";
#endif
        fs::copy(kExamples / "asset-build", folder / "src", fs::copy_options::recursive);
        fs::copy(kExamples / "objects", folder / "src/objects", fs::copy_options::recursive);
        // Configures into `out`, beside the copied sources, and hands the build the kshexport
        // under test. If this fails, the assertion below keeps the test body from running.
        const Outcome configured =
            e2e::run(folder, "cmake",
                     "-G Ninja -S " + quoted(folder / "src") + " -B " + quoted(folder / "out") +
                         " -DKSHEXPORT=" + quoted(KSHEXPORT_EXE));
        ASSERT_EQ(configured.status, 0) << configured.out << configured.err;
    }

    // The scenes ninja converted, by the COMMENT of their commands.
    std::set<std::string> build() {
        const Outcome built = e2e::run(folder, "ninja", "-C " + quoted(folder / "out"));
        // An expectation, so a failed build is reported and whatever it did convert is still
        // returned to the caller.
        EXPECT_EQ(built.status, 0) << built.out << built.err;
        std::set<std::string> converted;
        for (std::size_t at = built.out.find("Converting "); at != std::string::npos;
             at = built.out.find("Converting ", at + 1)) {
            const std::size_t end = built.out.find('\n', at);
            // 11 is the length of "Converting ", so the line `Converting hull.lws` yields
            // `hull.lws`. If the last line has no line break, `end` is npos and substr() stops at
            // the end of the output.
            converted.insert(built.out.substr(at + 11, end - at - 11));
        }
        return converted;
    }

    // Changes the time and not the content, which is enough because Ninja compares modification
    // times.
    void touch(const fs::path& file) {
        fs::last_write_time(file, fs::file_time_type::clock::now());
    }
};

// The steps build on one another: each build() brings the outputs up to date, so the next one
// shows the effect of the touches since then and nothing older.
TEST_F(AssetBuildTest, OnlyTheShapesThatReadAChangedFileAreConvertedAgain) {
    EXPECT_EQ(build(), (std::set<std::string>{"boat.lws", "hull.lws", "keel.lws"}));
    EXPECT_TRUE(fs::exists(folder / "out/boat.ksh"));
    // With nothing changed, a second build must convert nothing; otherwise the narrower sets below
    // would prove little.
    EXPECT_EQ(build(), std::set<std::string>{});

    touch(folder / "src/objects/Keel.lwo");
    EXPECT_EQ(build(), (std::set<std::string>{"boat.lws", "keel.lws"}));

    // No scene loads the arm, and the build's own files are not inputs.
    touch(folder / "src/objects/Arm.lwo");
    touch(folder / "src/README.md");
    EXPECT_EQ(build(), std::set<std::string>{});

    // A scene is an input of its own shape, so touching it converts that one and leaves the other
    // two alone.
    touch(folder / "src/scenes/hull.lws");
    EXPECT_EQ(build(), std::set<std::string>{"hull.lws"});
}

} // namespace
