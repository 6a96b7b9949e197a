// kshexport on scene files as a user runs it: every sample scene exported
// whole with a sequence, the demo's own files giving the embedded demo's
// bytes, a scene written back and exported again giving the same bytes, and
// scenes that cannot be loaded.
#include "process.h"
#include "support/samples.h"

#include "headless/lwo2/lwo2_writer.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using e2e::Outcome;
using e2e::quoted;
using e2e::slurp;

const fs::path kScenes = kestrel_test::samplePath("scenes");
const fs::path kExamples = KESTREL_EXAMPLES_DIR;

class SceneExportTest : public ::testing::Test {
protected:
    // Both tools run in the test's folder: the names the tests give them, and
    // the files written by default, are taken there.
    Outcome run(const std::string& program, const std::string& args) {
        return e2e::run(folder, program, args, e2e::inFolder(folder));
    }
    Outcome kshexport(const std::string& args) { return run(KSHEXPORT_EXE, args); }
    // The shape file as the independent inspector reads it, failing the test
    // when it does not read whole.
    nlohmann::json inspect(const fs::path& file) {
        Outcome info = run(KSHINFO_EXE, quoted(file) + " --json");
        EXPECT_EQ(info.status, 0) << info.out << info.err;
        return info.status == 0 ? nlohmann::json::parse(info.out) : nlohmann::json{};
    }

    e2e::TestFolder scratch{"scene_e2e"};
    const fs::path& folder = scratch.path;
};

// The tests of this fixture that read the shared sample files.
class SceneExportSamples : public SceneExportTest {
protected:
    void SetUp() override {
        KESTREL_SKIP_WITHOUT_SAMPLES();
        SceneExportTest::SetUp();
    }
};

TEST_F(SceneExportSamples, EverySampleSceneExportsWithASequenceAndReadsBackWhole) {
    int scenes = 0;
    for (const auto& entry : fs::directory_iterator(kScenes)) {
        if (entry.path().extension() != ".lws")
            continue;
        ++scenes;
        const std::string name = entry.path().stem().string();
        const fs::path file = folder / (name + ".ksh");
        Outcome exported =
            kshexport(quoted(entry.path()) + " --export-all --sequence move:0:40 --quiet -o " + quoted(file));
        ASSERT_EQ(exported.status, 0) << name << "\n" << exported.err;
        EXPECT_EQ(exported.err, "") << name;
        const nlohmann::json shape = inspect(file);
        ASSERT_TRUE(shape.is_object()) << name;
        EXPECT_EQ(shape["counts"]["objects"], 1) << name;
        EXPECT_EQ(shape["counts"]["sequences"], 1) << name;
        EXPECT_EQ(shape["sequences"][0]["keys"]["translations"], 40) << name;
        ASSERT_EQ(shape["meshes"].size(), 1u) << name;
        // The cube's six flat quadrangles: each corner keeps its face's normal.
        EXPECT_EQ(shape["meshes"][0]["primitives"].size(), 12u) << name;
        EXPECT_EQ(shape["meshes"][0]["verticesPerFrame"], 24) << name;
    }
    EXPECT_EQ(scenes, 13);
}

TEST_F(SceneExportSamples, WithoutOptionsAPlainSceneExportsEveryObjectUnderItsOwnName) {
    Outcome exported = kshexport(quoted(kScenes / "move_x.lws"));
    ASSERT_EQ(exported.status, 0) << exported.err;
    // The cube's sketch-colour tags are noted, then the monitor runs.
    EXPECT_NE(exported.err.find("info: "), std::string::npos) << exported.err;
    EXPECT_NE(exported.err.find("Saving KSH file..."), std::string::npos) << exported.err;
    // Without the exporter's settings in it, every object of the scene goes in.
    const nlohmann::json shape = inspect(folder / "move_x.ksh");
    EXPECT_EQ(shape["counts"]["objects"], 1);
}

TEST_F(SceneExportTest, TheDemosFilesExportTheEmbeddedDemosBytes) {
    ASSERT_EQ(kshexport("--quiet -o embedded.ksh --kam sail=embedded.kam").status, 0);
    Outcome fromFiles = kshexport(quoted(kExamples / "demo.lws") + " --quiet --kam sail=files.kam");
    ASSERT_EQ(fromFiles.status, 0) << fromFiles.err;
    EXPECT_FALSE(slurp(folder / "embedded.ksh").empty());
    EXPECT_EQ(slurp(folder / "demo.ksh"), slurp(folder / "embedded.ksh"));
    EXPECT_EQ(slurp(folder / "files.kam"), slurp(folder / "embedded.kam"));
}

// A detail level whose object file holds no polygon costs only that level:
// the shape is written with the object's other levels, and the run ends
// with a warning that says what was left out.
TEST_F(SceneExportTest, ADetailLevelWithoutPolygonsIsLeftOutWithAWarning) {
    fs::copy(kExamples / "objects", folder / "objects");
    fs::copy_file(kExamples / "demo.lws", folder / "demo.lws");
    headless::lwo2::Object points;
    headless::lwo2::Layer layer;
    layer.points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    points.layers.push_back(layer);
    fs::remove(folder / "objects/Hull-low.lwo");
    ASSERT_EQ(headless::lwo2::writeLwo2File(points, (folder / "objects/Hull-low.lwo").string()), "");

    for (const char* quiet : {"", " --quiet"}) {
        Outcome exported = kshexport("demo.lws -o demo.ksh" + std::string(quiet));
        ASSERT_EQ(exported.status, 0) << exported.err;
        const std::string warning = "warning: object hull, detail level 2 is left out: its geometry is "
                                    "unreadable or has no polygon\n";
        EXPECT_NE(exported.err.find(warning), std::string::npos) << exported.err;
        EXPECT_EQ(exported.err.substr(exported.err.size() - warning.size()), warning)
            << "the run ends with it";
        const nlohmann::json shape = inspect(folder / "demo.ksh");
        const nlohmann::json& hull = shape["objects"].at(0);
        EXPECT_EQ(shape["names"].at(hull["nameIndex"].get<int>()), "hull");
        ASSERT_EQ(hull["meshCount"], 3);
        const int first = hull["firstMesh"].get<int>();
        EXPECT_GT(shape["meshes"].at(first)["vertices"].get<int>(), 0);
        EXPECT_EQ(shape["meshes"].at(first + 1)["vertices"], 0);
    }
}

TEST_F(SceneExportSamples, ASceneWrittenBackKeepsItsSettingsAndExportsTheSameBytes) {
    // The first export marks every object, adds a sequence and writes the
    // scene back; the scene written back exports alone (its object found
    // through the content folder) the same file, and writes itself back
    // unchanged.
    Outcome first =
        kshexport(quoted(kScenes / "move_xz_bezier.lws") +
                  " --export-all --sequence swing:0:40 --quiet -o shape.ksh --scene-out back.lws");
    ASSERT_EQ(first.status, 0) << first.err;
    const std::string shape = slurp(folder / "shape.ksh");
    fs::rename(folder / "shape.ksh", folder / "first.ksh");
    const std::string original = slurp(kScenes / "move_xz_bezier.lws");
    const std::string back = slurp(folder / "back.lws");
    EXPECT_NE(back.find("Plugin MasterHandler 1 KestrelKSHExporter"), std::string::npos);
    EXPECT_GT(back.size(), original.size());

    Outcome second =
        kshexport("back.lws --content " + quoted(kScenes) + " --quiet -o shape.ksh --scene-out again.lws");
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(slurp(folder / "shape.ksh"), shape);
    EXPECT_EQ(slurp(folder / "again.lws"), back);
    EXPECT_EQ(inspect(folder / "shape.ksh")["counts"]["sequences"], 1);
}

TEST_F(SceneExportSamples, ScenesThatCannotBeLoadedFailWithTheirPlace) {
    const std::string text = slurp(kScenes / "move_x.lws");
    std::ofstream(folder / "alone.lws", std::ios::binary) << text;
    std::ofstream(folder / "cut.lws", std::ios::binary) << text.substr(0, text.find("Behaviors"));
    struct Case {
        const char* args;
        std::string says;
    };
    const Case cases[] = {
        {"alone.lws", "alone.lws:17: cannot find object file 'simple_cube.lwo'"},
        {"cut.lws", "cut.lws:"},
        {"none.lws", "cannot open none.lws: No such file or directory"},
    };
    for (const Case& c : cases) {
        for (const char* quiet : {"", " --quiet"}) {
            Outcome r = kshexport(std::string(c.args) + quiet + " -o out.ksh");
            EXPECT_EQ(r.status, 1) << c.args;
            EXPECT_NE(r.err.find("error: "), std::string::npos) << r.err;
            EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
            EXPECT_FALSE(fs::exists(folder / "out.ksh")) << c.args;
        }
    }
    for (const char* args :
         {"--export-all", "--content x", "--scene-out x.lws", "move_x.lws --content", "a.lws b.lws"}) {
        Outcome r = kshexport(args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_NE(r.err.find("try 'kshexport --help'"), std::string::npos) << args;
    }
}

} // namespace
