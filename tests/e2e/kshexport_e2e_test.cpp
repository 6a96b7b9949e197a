// kshexport as a user runs it: the demo scene exported to a file that the
// independent inspector reads back whole, and the failures that must leave
// a previous file alone.
#include "process.h"
#include "support/process_folder.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

using e2e::Outcome;
using e2e::quoted;
using e2e::slurp;

class KshexportTest : public ::testing::Test {
protected:
    KshexportTest() { folder = test_support::freshProcessFolder("kshexport_e2e_"); }
    ~KshexportTest() override { fs::remove_all(folder); }

    // `shell` runs before the command in the same shell (limits, traps, cd).
    Outcome kshexport(const std::string& args, const std::string& shell = "") {
        return e2e::run(folder, KSHEXPORT_EXE, args, shell);
    }
    Outcome kshinfo(const std::string& args) { return e2e::run(folder, KSHINFO_EXE, args); }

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
    EXPECT_EQ(shape["counts"]["nodes"], 6);
    EXPECT_EQ(shape["counts"]["objects"], 3);
    EXPECT_EQ(shape["counts"]["meshes"], 10);
    EXPECT_EQ(shape["counts"]["details"], 4);
    // One state per object, then the "sail" sequence's twelve keys.
    EXPECT_EQ(shape["counts"]["objectStates"], 3 + 12);
    EXPECT_EQ(shape["counts"]["subShapes"], 1);
    EXPECT_EQ(shape["details"][2]["subShapeIndex"], -1);
    EXPECT_EQ(shape["objectStates"][1]["visibility"], 0.75);
    // The hull, its replacement level and its billboard level; the arm skinned
    // twice; the keel's collision mesh at the collision detail only.
    ASSERT_EQ(shape["meshes"].size(), 10u);
    const char* types[] = {"standard", "standard", "null", "skin", "skin",
                           "null",     "null",     "null", "null", "standard"};
    for (std::size_t m = 0; m < 10; ++m)
        EXPECT_EQ(shape["meshes"][m]["type"], types[m]) << m;
    EXPECT_EQ(shape["meshes"][3]["boneNodes"], nlohmann::json::array({3, 4}));
}

TEST_F(KshexportTest, TheDemoShapeHasItsMaterialsAndACollisionDetail) {
    const fs::path file = folder / "demo.ksh";
    ASSERT_EQ(kshexport("--quiet -o " + quoted(file)).status, 0);
    Outcome info = kshinfo(quoted(file) + " --json");
    ASSERT_EQ(info.status, 0) << info.out << info.err;
    const nlohmann::json shape = nlohmann::json::parse(info.out);

    // Each surface's maps come before its own material.
    std::vector<std::string> names;
    for (const auto& material : shape["materials"])
        names.push_back(material["name"]);
    EXPECT_EQ(names, (std::vector<std::string>{"planks", "hull", "flag01", "chrome", "Unnamed", "planks",
                                               "hull", "Unnamed"}));
    EXPECT_EQ(shape["materials"][1]["detailMaterial"], 0);
    EXPECT_EQ(shape["materials"][4]["reflectanceMaterial"], 3);
    ASSERT_EQ(shape["iflMaterials"].size(), 1u);
    EXPECT_EQ(shape["iflMaterials"][0]["name"], "flag01.ifl");
    EXPECT_EQ(shape["iflMaterials"][0]["materialIndex"], 2);
    EXPECT_EQ(shape["materials"][2]["flags"], 0x0800004F); // additive, transparent, IFL

    const std::size_t materialCount = shape["materials"].size();
    for (const auto& mesh : shape["meshes"]) {
        if (!mesh.contains("primitives"))
            continue;
        for (const auto& primitive : mesh["primitives"]) {
            if (!primitive["material"].is_null()) {
                EXPECT_LT(primitive["material"].get<std::size_t>(), materialCount);
            }
        }
    }

    // Sizes never select the collision detail: it follows the visible ones.
    std::vector<std::string> details;
    bool collisionSeen = false;
    for (const auto& detail : shape["details"]) {
        details.push_back(detail["name"]);
        const bool collision = detail["size"].get<double>() < 0;
        EXPECT_TRUE(collision || !collisionSeen) << detail["name"];
        collisionSeen = collisionSeen || collision;
    }
    EXPECT_EQ(details, (std::vector<std::string>{"Detail-1", "Detail-2", "Detail-3", "Collision-1"}));
    EXPECT_EQ(shape["details"][3]["size"], -1.0);
    EXPECT_EQ(shape["details"][3]["polygonCount"], 12);

    const nlohmann::json& col = shape["objects"][2];
    EXPECT_EQ(col["name"], "Col-1");
    EXPECT_EQ(col["meshCount"], 4);
    EXPECT_EQ(shape["nodes"][col["nodeIndex"].get<std::size_t>()]["name"], "Keel-node");
    for (const auto& primitive : shape["meshes"][9]["primitives"])
        EXPECT_TRUE(primitive["material"].is_null());
}

TEST_F(KshexportTest, TwoExportsInARowGiveIdenticalFiles) {
    const fs::path first = folder / "first.ksh", second = folder / "second.ksh";
    ASSERT_EQ(kshexport("--quiet -o " + quoted(first)).status, 0);
    ASSERT_EQ(kshexport("--quiet -o " + quoted(second)).status, 0);
    EXPECT_FALSE(slurp(first).empty());
    EXPECT_EQ(slurp(first), slurp(second));
}

TEST_F(KshexportTest, WithoutAnOutputItWritesDemoKshHereAndQuietSaysNothing) {
    Outcome exported = kshexport("--quiet", e2e::inFolder(folder));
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
    Outcome exported = kshexport("--quiet -o " + quoted(fs::path()));
    EXPECT_EQ(exported.status, 1);
    EXPECT_EQ(exported.err, "error: You must provide a KSH filename.\n");
}

// A file size limit stops the write half way (the signal it raises is
// ignored, so the write fails as on a full disk). Quiet, so that the limit
// meets the shape file and not the monitor's lines on standard error.
TEST_F(KshexportTest, AFailedExportLeavesThePreviousFileAsItWas) {
#ifdef _WIN32
    GTEST_SKIP() << "file size limits are set through a POSIX shell";
#endif
    const fs::path file = folder / "demo.ksh";
    std::ofstream(file, std::ios::binary) << "the previous export";
    Outcome exported = kshexport("--quiet -o " + quoted(file), "trap '' XFSZ; ulimit -f 2");
    EXPECT_EQ(exported.status, 1) << exported.err;
    EXPECT_NE(exported.err.find("Error writing KSH file."), std::string::npos) << exported.err;
    EXPECT_EQ(slurp(file), "the previous export");
    EXPECT_FALSE(fs::exists(file.string() + ".part"));
}

// kshexport runs the exporter's plug-in file: the one installed beside it,
// or the one --plugin names.
TEST_F(KshexportTest, TheExportRunsThePluginFileItIsGiven) {
    const fs::path installed = fs::path(KSHEXPORT_EXE).parent_path() / "KestrelKSHExporter.p";
    ASSERT_TRUE(fs::exists(installed));
    const fs::path other = folder / "other.p";
    fs::copy_file(installed, other);
    const fs::path beside = folder / "beside.ksh", chosen = folder / "chosen.ksh";
    ASSERT_EQ(kshexport("--quiet -o " + quoted(beside)).status, 0);
    Outcome exported = kshexport("--quiet --plugin " + quoted(other) + " -o " + quoted(chosen));
    ASSERT_EQ(exported.status, 0) << exported.err;
    EXPECT_FALSE(slurp(chosen).empty());
    EXPECT_EQ(slurp(chosen), slurp(beside));
}

TEST_F(KshexportTest, AMissingOrBadPluginFileFailsTheRun) {
    const fs::path file = folder / "demo.ksh";
    const fs::path missing = folder / "missing.p", bad = folder / "bad.p";
    std::ofstream(bad, std::ios::binary) << "not a plug-in file";
    for (const fs::path& plugin : {missing, bad}) {
        Outcome r = kshexport("--plugin " + quoted(plugin) + " -o " + quoted(file));
        EXPECT_EQ(r.status, 1) << plugin;
        EXPECT_NE(r.err.find("kshexport: cannot load the plug-in file " + plugin.string()), std::string::npos)
            << r.err;
        EXPECT_FALSE(fs::exists(file)) << plugin;
    }
    Outcome r = kshexport("--plugin");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("try 'kshexport --help'"), std::string::npos);
}

TEST_F(KshexportTest, UsageErrorsAndHelp) {
    // A usage error is what is wrong and where to read more: two lines.
    for (const char* args : {"--bogus", "-o", "a.lws b.lws", "--content no-such-folder x.lws"}) {
        Outcome r = kshexport(args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_NE(r.err.find("try 'kshexport --help'"), std::string::npos) << args;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2) << args << "\n" << r.err;
    }
    Outcome help = kshexport("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("usage: kshexport [-o OUT.ksh] [--quiet]"), std::string::npos);
}

} // namespace
