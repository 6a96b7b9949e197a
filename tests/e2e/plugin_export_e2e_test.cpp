// The exporter as the host runs it from its plug-in file: the artist opens
// the exporter and exports a shape whose object is replaced per detail level
// by the level-of-detail replacement, and the independent inspector reads
// the file back.
#include "../plugins/module_fixture.h"
#include "process.h"

#include "headless/panels/panels.h"
#include "support/process_folder.h"
#include "ui/credits.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace headless::act;

class PluginExportTest : public ModuleTest {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        // Test cases may run side by side, each in a process of its own.
        folder = test_support::freshProcessFolder("plugin_export_e2e_");
        shape = folder / "hull.ksh";

        hull = addMesh("Hull", "hull.lwo", 4);
        polygon(scene.objectFile("hull_lod1.lwo"), 3);
        polygon(scene.objectFile("hull_lod2.lwo"), 6);
        loadExporter(exporterData([&](SaveSetList& sets) {
            CLWData& data = *sets.active();
            data.KSHFileName = shape.string();
            data.TotalLevelsOfDetail = 2;
            for (int level = 0; level < 3; ++level)
                setDetailPixelSize(data, level, 64 >> level);
            refreshObjects(data);
            ObjectInfo& record = *objectRecord(data, hull);
            record.ExportType = kExportMeshOrNode;
            record.DetailObject.fill(hull);
            record.DetailObjectFile[1] = "hull_lod1.lwo";
            record.DetailObjectFile[2] = "hull_lod2.lwo";
        }));
        ASSERT_TRUE(host.runCommand("SelectItem 10000000"));
        ASSERT_TRUE(host.runCommand("ApplyServer ObjReplacementHandler KestrelKSH_LODObjectReplacement"));
    }
    void TearDown() override { fs::remove_all(folder); }

    // A flat polygon of `corners` points in a file's geometry.
    void polygon(headless::Geometry& geometry, int corners) {
        std::vector<LWPntID> points;
        for (int i = 0; i < corners; ++i)
            points.push_back(scene.addPoint(geometry, static_cast<float>(i % 2), static_cast<float>(i), 0));
        scene.addPolygon(geometry, points, "Default");
    }

    // The artist opens the exporter, does `first` and exports.
    void exportShape(std::vector<headless::Action> first = {}) {
        first.push_back(click("Export KSH File"));
        first.push_back(click("Close"));
        host.panels().script(first);
        ASSERT_TRUE(host.openMasterOptions(0));
        ASSERT_TRUE(host.panels().errors().empty()) << host.panels().errors().front();
    }

    // The vertex count of each mesh of the shape's one object, as the
    // inspector reads the file.
    std::vector<int> objectMeshes() {
        const e2e::Outcome info = e2e::run(folder, KSHINFO_EXE, e2e::quoted(shape) + " --json");
        EXPECT_EQ(info.status, 0) << info.err;
        const nlohmann::json file = nlohmann::json::parse(info.out);
        std::vector<int> vertices;
        const nlohmann::json& object = file["objects"].at(0);
        for (int m = 0; m < object["meshCount"].get<int>(); ++m)
            vertices.push_back(file["meshes"].at(object["firstMesh"].get<int>() + m)["vertices"].get<int>());
        return vertices;
    }

    fs::path folder, shape;
    LWItemID hull = 0;
};

TEST_F(PluginExportTest, EachDetailLevelIsReadFromItsOwnFile) {
    exportShape();
    EXPECT_EQ(objectMeshes(), (std::vector<int>{4, 3, 6}));
    // The last level's file stays until the next export changes it.
    EXPECT_EQ(host.evaluateReplacements(hull), "hull_lod2.lwo");

    // The next export starts again from the object's own file for the
    // level that names none.
    fs::remove(shape);
    exportShape();
    EXPECT_EQ(objectMeshes(), (std::vector<int>{4, 3, 6}));

    // With one level, the object is exported as it is, not as the last
    // export left it.
    exportShape({choose("Total Levels of Detail:", "None")});
    EXPECT_EQ(objectMeshes(), (std::vector<int>{4}));
    EXPECT_EQ(host.evaluateReplacements(hull), "hull.lwo");
}

TEST_F(PluginExportTest, TheSceneKeepsTheExporterAcrossSavingAndReading) {
    exportShape({choose("Total Levels of Detail:", "None")});
    const std::string saved = savedExporter();
    ASSERT_TRUE(host.removeMaster(0));
    loadExporter(saved);
    fs::remove(shape);
    exportShape();
    EXPECT_EQ(objectMeshes(), (std::vector<int>{4}));
    EXPECT_EQ(savedExporter(), saved);
}

} // namespace
