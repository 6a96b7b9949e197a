// kshexport as a user runs it: the demo scene exported to a file that the
// independent inspector reads back whole, and the failures that must leave
// a previous file alone.
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status = -1; // exit status, -1 when the process did not exit normally
    std::string out;
    std::string err;
};

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string quoted(const fs::path& path) {
    return "'" + path.string() + "'";
}

class KshexportTest : public ::testing::Test {
protected:
    KshexportTest() {
        folder = fs::path(KESTREL_TEST_TMP) / ("kshexport_e2e_" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    ~KshexportTest() override { fs::remove_all(folder); }

    // `shell` runs before the command in the same shell (limits, traps, cd).
    Outcome run(const std::string& program, const std::string& args, const std::string& shell = "") {
        const fs::path out = folder / "run.out", err = folder / "run.err";
        const std::string command = "(" + (shell.empty() ? "" : shell + "; ") + "\"" + program + "\" " +
                                    args + ") >" + quoted(out) + " 2>" + quoted(err) + " </dev/null";
        const int raw = std::system(command.c_str());
        Outcome result;
        result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        result.out = slurp(out);
        result.err = slurp(err);
        fs::remove(out);
        fs::remove(err);
        return result;
    }
    Outcome kshexport(const std::string& args, const std::string& shell = "") {
        return run(KSHEXPORT_EXE, args, shell);
    }
    Outcome kshinfo(const std::string& args) { return run(KSHINFO_EXE, args); }

    fs::path folder;
};

TEST_F(KshexportTest, TheDemoShapeReadsBackWhole) {
    const fs::path file = folder / "demo.ksh";
    Outcome exported = kshexport("-o " + quoted(file));
    ASSERT_EQ(exported.status, 0) << exported.err;
    // The monitor goes to standard error, nothing to standard output.
    EXPECT_NE(exported.err.find("Building nodes"), std::string::npos) << exported.err;
    EXPECT_NE(exported.err.find("Saving KSH file..."), std::string::npos);
    EXPECT_EQ(exported.err.find("error"), std::string::npos) << exported.err;
    EXPECT_EQ(exported.out, "");

    Outcome info = kshinfo(quoted(file) + " --json");
    ASSERT_EQ(info.status, 0) << info.out << info.err;
    const nlohmann::json shape = nlohmann::json::parse(info.out);
    EXPECT_EQ(shape["kind"], "ksh");
    EXPECT_EQ(shape["counts"]["nodes"], 5);
    EXPECT_EQ(shape["counts"]["objects"], 2);
    EXPECT_EQ(shape["counts"]["meshes"], 6);
    EXPECT_EQ(shape["counts"]["details"], 3);
    EXPECT_EQ(shape["counts"]["objectStates"], 2);
    EXPECT_EQ(shape["counts"]["subShapes"], 1);
    EXPECT_EQ(shape["details"][2]["subShapeIndex"], -1);
    EXPECT_EQ(shape["objectStates"][1]["visibility"], 0.75);
    // The hull, its replacement level and its billboard level; the arm skinned twice.
    ASSERT_EQ(shape["meshes"].size(), 6u);
    const char* types[] = {"standard", "standard", "null", "skin", "skin", "null"};
    for (std::size_t m = 0; m < 6; ++m)
        EXPECT_EQ(shape["meshes"][m]["type"], types[m]) << m;
    EXPECT_EQ(shape["meshes"][3]["boneNodes"], nlohmann::json::array({3, 4}));
}

TEST_F(KshexportTest, TwoExportsInARowGiveIdenticalFiles) {
    const fs::path first = folder / "first.ksh", second = folder / "second.ksh";
    ASSERT_EQ(kshexport("--quiet -o " + quoted(first)).status, 0);
    ASSERT_EQ(kshexport("--quiet -o " + quoted(second)).status, 0);
    EXPECT_FALSE(slurp(first).empty());
    EXPECT_EQ(slurp(first), slurp(second));
}

TEST_F(KshexportTest, WithoutAnOutputItWritesDemoKshHereAndQuietSaysNothing) {
    Outcome exported = kshexport("--quiet", "cd " + quoted(folder));
    ASSERT_EQ(exported.status, 0) << exported.err;
    EXPECT_EQ(exported.err, "");
    EXPECT_EQ(kshinfo(quoted(folder / "demo.ksh")).status, 0);
}

TEST_F(KshexportTest, AnUnwritablePathFailsWithTheHostsMessage) {
    const fs::path missing = folder / "no-such-folder" / "demo.ksh";
    for (const char* quiet : {"", "--quiet "}) {
        Outcome exported = kshexport(std::string(quiet) + "-o " + quoted(missing));
        EXPECT_EQ(exported.status, 1) << quiet;
        EXPECT_NE(exported.err.find("Error openning KSH file for writing."), std::string::npos)
            << exported.err;
        EXPECT_NE(exported.err.find(missing.string()), std::string::npos) << exported.err;
        EXPECT_FALSE(fs::exists(missing.parent_path()));
    }
}

TEST_F(KshexportTest, AnEmptyOutputNameFailsTheSettingsCheck) {
    Outcome exported = kshexport("--quiet -o ''");
    EXPECT_EQ(exported.status, 1);
    EXPECT_EQ(exported.err, "error: You must provide a KSH filename.\n");
}

// A file size limit stops the write half way (the signal it raises is
// ignored, so the write fails as on a full disk).
TEST_F(KshexportTest, AFailedExportLeavesThePreviousFileAsItWas) {
    const fs::path file = folder / "demo.ksh";
    std::ofstream(file, std::ios::binary) << "the previous export";
    Outcome exported = kshexport("-o " + quoted(file), "trap '' XFSZ; ulimit -f 2");
    EXPECT_EQ(exported.status, 1) << exported.err;
    EXPECT_NE(exported.err.find("Error writing KSH file."), std::string::npos) << exported.err;
    EXPECT_EQ(slurp(file), "the previous export");
    EXPECT_FALSE(fs::exists(file.string() + ".part"));
}

TEST_F(KshexportTest, UsageErrorsAndHelp) {
    for (const char* args : {"--bogus", "-o", "extra.ksh"}) {
        Outcome r = kshexport(args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_NE(r.err.find("usage: kshexport"), std::string::npos) << args;
    }
    Outcome help = kshexport("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("usage: kshexport [-o OUT.ksh] [--quiet]"), std::string::npos);
}

} // namespace
