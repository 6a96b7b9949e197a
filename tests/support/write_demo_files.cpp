// kestrel_demo_files EXAMPLES: writes the demo scene as real files into the
// examples folder, for `kshexport EXAMPLES/demo.lws`:
//
//   EXAMPLES/objects/*.lwo   every object of the demo that has a file, written
//                            with our own LWO2 writer
//   EXAMPLES/demo.lws        its exporter's block set to the demo's save set;
//                            every other line of the file is written by hand
//
// New material attributes take their key from a fixed time, so that the
// files come out the same from run to run.
#include "demo_files.h"
#include "headless/files/object_writer.h"
#include "headless/files/plugin_data.h"
#include "headless/host.h"
#include "headless/lwo2/lwo2_writer.h"
#include "headless/lws/lws_reader.h"
#include "headless/lws/lws_writer.h"
#include "host/services.h"
#include "module/master_handler.h"
#include "plugins/material_attributes.h"
#include "settings/object_list.h"
#include "settings/persistence.h"
#include "settings/save_set_list.h"
#include "support/demo_scene.h"

#include <filesystem>
#include <iostream>
#include <string>

namespace {

namespace fs = std::filesystem;

int fail(const std::string& problem) {
    std::cerr << "kestrel_demo_files: " << problem << '\n';
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: kestrel_demo_files EXAMPLES\n";
        return 2;
    }
    const fs::path examples = argv[1];
    setMaterialKeyClock(KestrelDemo::filesKeyClock);
    headless::Host host;
    if (acquireHostServices(headless::Host::global()) != AFUNC_OK)
        return fail("the module could not obtain the host's services");
    const KestrelDemo::DemoItems items = KestrelDemo::buildDemoScene(host.scene());

    for (const headless::Item& item : host.scene().items) {
        if (item.type != LWI_OBJECT || item.fileName.empty())
            continue;
        const headless::files::SavedObject saved = headless::files::objectOf(host, item.id);
        if (!saved.ok())
            return fail(saved.error);
        const fs::path file = examples / item.fileName;
        fs::create_directories(file.parent_path());
        if (std::string error = headless::lwo2::writeLwo2File(saved.object, file.string()); !error.empty())
            return fail(error);
        std::cout << "wrote " << file.string() << '\n';
    }

    CLWData* data = moduleSaveSets().create();
    refreshObjects(*data);
    KestrelDemo::configureDemoSaveSet(*data, items, "demo.ksh");
    headless::SaveStream settings(headless::Encoding::Text);
    saveSettings(settings.state());

    const fs::path scene = examples / "demo.lws";
    const headless::lws::ReadResult read = headless::lws::readLwsFile(scene);
    if (!read.ok())
        return fail(read.error);
    const headless::lws::WriteResult written =
        headless::files::withPluginData(*read.scene, "MasterHandler", kExporterServer, settings);
    if (!written.ok())
        return fail(scene.string() + ": " + written.error);
    if (std::string error = headless::lws::writeLwsFile(scene, written.text); !error.empty())
        return fail(error);
    std::cout << "wrote the exporter's block of " << scene.string() << '\n';

    moduleSaveSets().destroyAll();
    resetHostServices();
    setMaterialKeyClock(nullptr);
    return 0;
}
