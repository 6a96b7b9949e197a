// The level-of-detail object replacement through the plug-in file: which
// file it names for the detail level being exported.
#include "module_fixture.h"

#include "lw_interface.h"
#include "lw_objrep.h"

#include <optional>

namespace {

constexpr char kReplacement[] = "KestrelKSH_LODObjectReplacement";

class LODReplacementTest : public ModuleTest {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        hull = addMesh("Hull", "hull.lwo", 4);
        loadExporter(exporterData([&](SaveSetList& sets) {
            CLWData& data = *sets.active();
            data.TotalLevelsOfDetail = 2;
            refreshObjects(data);
            objectRecord(data, hull)->DetailObjectFile[1] = "hull_lod1.lwo";
            objectRecord(data, hull)->DetailObjectFile[2] = "hull_lod2.lwo";
        }));
        rock = addMesh("Rock", "rock.lwo"); // after the data: no record
        for (LWItemID object : {hull, rock}) {
            ASSERT_TRUE(host.runCommand("SelectItem " + hex(object)));
            ASSERT_TRUE(host.runCommand(std::string("ApplyServer ObjReplacementHandler ") + kReplacement));
        }
    }

    static std::string hex(LWItemID item) {
        char text[16];
        std::snprintf(text, sizeof text, "%x", item);
        return text;
    }

    // The exporter's settings, as the builder sets the level it is building.
    CLWData& settings() { return *static_cast<CLWData*>(host.master(0)->instance); }

    // What the handler asks for when the object shows `current`.
    std::optional<std::string> wanted(LWItemID object, const char* current) {
        const headless::ReplacementInstance& r =
            *host.itemServer(object, "ObjReplacementHandler", 0)->replacement;
        LWObjReplacementAccess access{object, 0, 0.0, current, nullptr};
        r.handler.evaluate(r.instance, &access);
        last = access.newFilename;
        return last ? std::optional<std::string>(last) : std::nullopt;
    }

    LWItemID hull = 0, rock = 0;
    const char* last = nullptr;
};

TEST_F(LODReplacementTest, TheFileOfTheLevelBeingExported) {
    struct Case {
        const char* what;
        int level;
        LWItemID object;
        const char* current;
        std::optional<std::string> expected;
    };
    settings().ExportingShape = true;
    const Case cases[] = {
        {"before any export", -1, hull, "hull.lwo", std::nullopt},
        {"a level without a file", 0, hull, "hull.lwo", std::nullopt},
        {"a level's file", 1, hull, "hull.lwo", "hull_lod1.lwo"},
        {"the next level's", 2, hull, "hull_lod1.lwo", "hull_lod2.lwo"},
        {"the file shown already", 2, hull, "hull_lod2.lwo", std::nullopt},
        {"a level past the last", 5, hull, "hull.lwo", std::nullopt},
        // A level without a file of its own reads the object's own geometry,
        // not what the last export left loaded; so does a single level.
        {"back to the own file", 0, hull, "hull_lod2.lwo", "hull.lwo"},
        {"a single level", -1, hull, "hull_lod2.lwo", "hull.lwo"},
        {"an object without a record", 1, rock, "rock.lwo", std::nullopt},
        {"an object without a record showing another file", -1, rock, "boulder.lwo", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        settings().CurrentDetailLevel = c.level;
        EXPECT_EQ(wanted(c.object, c.current), c.expected);
    }
    // The record's own text, which lives as long as the save set.
    settings().CurrentDetailLevel = 1;
    wanted(hull, "hull.lwo");
    EXPECT_EQ(last, objectRecord(settings(), hull)->DetailObjectFile[1].c_str());
}

// Outside an export the handler changes nothing: an object stays on the
// file the last export left it on, and one without a record keeps its own.
TEST_F(LODReplacementTest, OutsideAnExportNothingIsReplaced) {
    for (int level : {-1, 0, 1, 2}) {
        SCOPED_TRACE(level);
        settings().CurrentDetailLevel = level;
        EXPECT_EQ(wanted(hull, "hull_lod2.lwo"), std::nullopt);
        EXPECT_EQ(wanted(hull, "hull.lwo"), std::nullopt);
        EXPECT_EQ(wanted(rock, "boulder.lwo"), std::nullopt);
    }
}

TEST_F(LODReplacementTest, WithoutTheExporterNothingIsReplaced) {
    settings().ExportingShape = true;
    settings().CurrentDetailLevel = 1;
    ASSERT_TRUE(host.removeMaster(0));
    EXPECT_EQ(wanted(hull, "hull.lwo"), std::nullopt);
}

TEST_F(LODReplacementTest, TheObjectFollowsTheLevelWhenTheHostReadsItsGeometry) {
    headless::Geometry& lod1 = scene.objectFile("hull_lod1.lwo");
    std::vector<LWPntID> points;
    for (int i = 0; i < 3; ++i)
        points.push_back(scene.addPoint(lod1, static_cast<float>(i), 1, 0));
    scene.addPolygon(lod1, points, "Default");
    const auto* objects = static_cast<const LWObjectInfo*>(headless::Host::global()(LWSVC_OBJECT_INFO, 0));
    auto pointsRead = [&] {
        LWMeshInfo* mesh = objects->meshInfo(hull, 1);
        const int n = mesh->numPoints(mesh);
        mesh->release(mesh);
        return n;
    };
    settings().ExportingShape = true;
    settings().CurrentDetailLevel = 1;
    EXPECT_EQ(pointsRead(), 3);
    EXPECT_EQ(host.evaluateReplacements(hull), "hull_lod1.lwo");
    settings().CurrentDetailLevel = 0;
    EXPECT_EQ(pointsRead(), 4);
    EXPECT_EQ(host.evaluateReplacements(hull), "hull.lwo");
}

TEST_F(LODReplacementTest, TheInterfaceOnlyTellsWhatTheReplacementIsFor) {
    LWInterface ui{};
    ASSERT_EQ(host.activateInterface("ObjReplacementHandler", kReplacement, nullptr, ui), AFUNC_OK);
    EXPECT_EQ(ui.panel, 0u);
    EXPECT_EQ(ui.command, nullptr);
    ASSERT_NE(ui.options, nullptr);
    EXPECT_EQ(ui.options(nullptr), nullptr);
    ASSERT_EQ(host.messages().size(), 1u);
    EXPECT_EQ(host.messages()[0].kind, headless::Message::Kind::Info);
    EXPECT_EQ(host.messages()[0].line1, "KSH Exporter LOD Object Replacement");
    EXPECT_EQ(host.messages()[0].line2,
              "This plug-in is automatically added as needed for Level of Detail object replacement.");
    const headless::Server& server = *host.itemServer(hull, "ObjReplacementHandler", 0);
    EXPECT_STREQ(server.replacement->handler.describe(server.replacement->instance),
                 "KSH Exporter LOD Object Replacement");
}

} // namespace
