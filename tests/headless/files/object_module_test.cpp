// The module on objects loaded from files: their polygons exported as
// triangles, and the material attributes an object carries found again.
#include "files_fixture.h"

#include "build/shape_builder.h"
#include "headless/files/object_writer.h"
#include "headless/lwo2/lwo2_writer.h"
#include "host/progress.h"
#include "host/services.h"
#include "plugins/material_attributes.h"
#include "plugins/material_shader.h"
#include "settings/node_list.h"
#include "settings/object_list.h"
#include "settings/preferences.h"
#include "support/module_session.h"

namespace {

using namespace files_test;

int activateMaterialAttributes(void* handler) {
    setMaterialAttributesCallbacks(*static_cast<LWShaderHandler*>(handler));
    return AFUNC_OK;
}

std::int64_t fixedClock() {
    return 1'700'000'000;
}

class ObjectModuleTest : public FilesTest {
protected:
    kestrel_test::ModuleSession module; // after the fixture's host, whose services it acquires

    ObjectModuleTest() { setMaterialKeyClock(fixedClock); }

    // The shape of the one object, exported as "Mesh or Node".
    KSH::Shape exportObject(LWItemID object) {
        CLWData data;
        refreshObjects(data);
        objectRecord(data, object)->ExportType = kExportMeshOrNode;
        openProgress("test", 10, 1000, "Starting...");
        CLWShapeBuilder builder(data, modulePreferences());
        EXPECT_TRUE(builder.build()) << builder.refusalLine1();
        closeProgress();
        return builder.shape();
    }
};

// The tests of this fixture that read the shared sample files.
class ObjectModuleSamples : public ObjectModuleTest {
protected:
    void SetUp() override {
        KESTREL_SKIP_WITHOUT_SAMPLES();
        ObjectModuleTest::SetUp();
    }
};

TEST_F(ObjectModuleSamples, PolygonsOfTheSampleObjectsExportAsTriangles) {
    struct Case {
        const char* file;
        size_t triangles;
    };
    const Case cases[] = {
        {"objects/boxuv.lwo", 12},                 // six quadrangles
        {"objects/Subdivision.lwo", 48},           // the cage's 24 quadrangles
        {"objects/concave_polygon.lwo", 64},       // one polygon of 66 corners
        {"objects/nonplanar_polygon.lwo", 16},     // one of 18
        {"objects/sphere_with_gradient.lwo", 528}, // 48 triangles and 240 quadrangles
    };
    for (const Case& c : cases) {
        headless::Host fresh;
        resetHostServices();
        acquireHostServices(headless::Host::global());
        const KSH::Shape shape = exportObject(loadObject(sample(c.file)));
        ASSERT_EQ(shape.meshes.size(), 1u) << c.file;
        EXPECT_EQ(shape.meshes[0].primitives.size(), c.triangles) << c.file;
        EXPECT_EQ(shape.meshes[0].indices.size(), 3 * c.triangles) << c.file;
        const std::vector<std::string> lines = fresh.monitors().back().lines();
        const std::string polys = "---- Mesh has " +
                                  std::to_string(objects().numPolygons(fresh.scene().items[0].id)) +
                                  " physical polys, " + std::to_string(c.triangles) + " polys exported";
        EXPECT_NE(std::find(lines.begin(), lines.end(), polys), lines.end()) << c.file;
    }
}

TEST_F(ObjectModuleTest, MaterialAttributesTravelWithTheObjectFile) {
    host.registerShader(kMaterialAttributesServer, activateMaterialAttributes);
    const LWItemID box = scene.addObject("Box", "objects/Box.lwo");
    scene.addPolygon(
        box, {scene.addPoint(box, 0, 0, 0), scene.addPoint(box, 1, 0, 0), scene.addPoint(box, 0, 1, 0)},
        "Skin");
    const LWSurfaceID skin = scene.addSurface("Skin", "objects/Box.lwo");
    ASSERT_TRUE(host.applySurfaceShader(skin, kMaterialAttributesServer));
    auto& attributes = *static_cast<CLWESData*>(host.surfaceShader(skin, 0)->instance);
    attributes.TransparencyType = 2;
    attributes.IsIFL = 1;
    attributes.DetailScale = 2.5f;
    const MaterialKey key = attributes.MaterialKey;
    const headless::files::SavedObject saved = headless::files::objectOf(host, box);
    ASSERT_TRUE(saved.ok()) << saved.error;
    const fs::path file = folder / "Box.lwo";
    ASSERT_EQ(headless::lwo2::writeLwo2File(saved.object, file.string()), "");
    host.removeSurfaceShader(skin, 0);
    ASSERT_EQ(attributesOfSurface(skin), nullptr);

    for (bool registered : {true, false}) {
        headless::Host fresh;
        if (registered)
            fresh.registerShader(kMaterialAttributesServer, activateMaterialAttributes);
        const LWItemID loaded = loadObject(file);
        const LWSurfaceID surface = surfacesOf(loaded).at(0);
        const CLWESData* found = attributesOfSurface(surface);
        if (!registered) {
            EXPECT_EQ(found, nullptr);
            EXPECT_TRUE(noted("shader \"KestrelKSH_MaterialAttributes\" is not registered"))
                << ::testing::PrintToString(notes);
            continue;
        }
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->TransparencyType, 2);
        EXPECT_EQ(found->IsIFL, 1);
        EXPECT_EQ(found->DetailScale, 2.5f);
        EXPECT_TRUE(found->MaterialKey == key);
        EXPECT_TRUE(notes.empty()) << ::testing::PrintToString(notes);
    }
}

} // namespace
