// The demo's real files in examples/ are current and read back exactly:
// each object file is what our writer makes of the demo's object today, the
// reader and writer turn it into the same bytes again, and it loads into the
// same object; demo.lws holds the demo's save set as the exporter's block.
#include "files_fixture.h"
#include "plain_object.h"

#include "demo_files.h"
#include "headless/files/object_writer.h"
#include "headless/files/plugin_data.h"
#include "headless/lwo2/lwo2_reader.h"
#include "headless/lwo2/lwo2_writer.h"
#include "headless/lws/lws_reader.h"
#include "host/services.h"
#include "module/master_handler.h"
#include "plugins/material_attributes.h"
#include "plugins/material_shader.h"
#include "settings/object_list.h"
#include "settings/persistence.h"
#include "settings/save_set_list.h"
#include "support/demo_scene.h"
#include "support/module_session.h"

namespace {

using namespace files_test;

const fs::path kExamples = KESTREL_EXAMPLES_DIR;

class ExampleFilesTest : public FilesTest {
protected:
    ExampleFilesTest() {
        setMaterialKeyClock(KestrelDemo::filesKeyClock);
        items = KestrelDemo::buildDemoScene(scene);
    }

    kestrel_test::ModuleSession module; // after the fixture's host, whose services it acquires
    KestrelDemo::DemoItems items;
};

TEST_F(ExampleFilesTest, TheObjectFilesAreTheDemosObjectsAndReadBackExactly) {
    int files = 0;
    for (const headless::Item& item : scene.items) {
        if (item.type != LWI_OBJECT || item.fileName.empty())
            continue;
        ++files;
        const fs::path file = kExamples / item.fileName;
        const std::string committed = readText(file);
        ASSERT_FALSE(committed.empty()) << file << " is missing: run kestrel_demo_files";

        const headless::files::SavedObject saved = headless::files::objectOf(host, item.id);
        ASSERT_TRUE(saved.ok()) << saved.error;
        const auto fresh = headless::lwo2::writeLwo2(saved.object);
        EXPECT_EQ(std::string(fresh.bytes.begin(), fresh.bytes.end()), committed)
            << file << " is not the demo's any more: run kestrel_demo_files";

        const headless::lwo2::ReadResult read = headless::lwo2::readLwo2File(file.string());
        ASSERT_TRUE(read.ok()) << read.error;
        EXPECT_TRUE(read.notes.empty()) << ::testing::PrintToString(read.notes);
        const auto again = headless::lwo2::writeLwo2(read.object);
        EXPECT_EQ(std::string(again.bytes.begin(), again.bytes.end()), committed) << file;

        const Plain demo = plain(scene, item.id);
        headless::Host other;
        other.registerShader(kMaterialAttributesServer, [](void* handler) {
            setMaterialAttributesCallbacks(*static_cast<LWShaderHandler*>(handler));
            return AFUNC_OK;
        });
        headless::files::ObjectLoader loader(other);
        std::string error;
        const LWItemID loaded = loader.load(read.object, item.fileName, {file, -1, "", 0}, error);
        ASSERT_NE(loaded, 0u) << error;
        // The keel's polygons have no surface in the demo either.
        for (const std::string& note : loader.notes())
            EXPECT_NE(note.find("polygons have no surface"), std::string::npos) << note;
        EXPECT_EQ(plain(other.scene(), loaded), demo) << file;
        host.makeCurrent();
    }
    EXPECT_GE(files, 3);
}

TEST_F(ExampleFilesTest, TheScenesExporterBlockIsTheDemosSaveSet) {
    CLWData* data = moduleSaveSets().create();
    refreshObjects(*data);
    KestrelDemo::configureDemoSaveSet(*data, items, "demo.ksh");
    headless::SaveStream settings(headless::Encoding::Text);
    saveSettings(settings.state());

    const auto read = headless::lws::readLwsFile(kExamples / "demo.lws");
    ASSERT_TRUE(read.ok()) << read.error;
    const headless::lws::PluginBlock* block =
        headless::files::findPluginBlock(*read.scene, "MasterHandler", kExporterServer);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(headless::lws::stateText(*block), settings.bytes()) << "run kestrel_demo_files";
}

} // namespace
