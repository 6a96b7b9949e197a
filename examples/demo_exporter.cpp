#include "demo_exporter.h"

#include "demo_files.h"
#include "headless/files/plugin_data.h"
#include "headless/lws/lws_reader.h"
#include "headless/state.h"

#include <memory>
#include <string_view>

namespace KestrelDemo {

// examples/demo.lws, built into the program (demo_scene_text.cpp).
extern const std::string_view kDemoSceneText;

namespace {

constexpr char kMasterHandlerClass[] = "MasterHandler";

// The sail's material attributes as examples/objects/Hull.lwo stores them:
// data version 4, the key they were made with (this host's system, the
// files' fixed time), additive transparency, mip-maps on with borders, an
// image-file list, detail scale 1 and no environment-mapped detail.
void storedSailAttributes(const headless::Host& host, headless::SaveStream& out) {
    out.i4(4);
    out.i4({static_cast<std::int32_t>(host.systemId()), static_cast<std::int32_t>(kFilesKeyTime)});
    out.i4(1); // additive
    out.i4(0);
    out.i4(0);
    out.i4(1); // IFL
    out.fp(1.0f);
    out.i4(0);
}

} // namespace

std::string setUpDemoForExporter(headless::Host& host, DemoItems& items) {
    items = buildDemoItems(host.scene());

    if (!host.applySurfaceShader(items.sail, kMaterialAttributesServer))
        return std::string("the demo's sail does not take the shader ") + kMaterialAttributesServer;
    headless::SaveStream attributes(headless::Encoding::Binary);
    storedSailAttributes(host, attributes);
    headless::LoadStream stored(headless::Encoding::Binary, attributes.bytes());
    const int index = static_cast<int>(host.scene().surface(items.sail).shaders.size()) - 1;
    if (!host.loadSurfaceShader(items.sail, index, stored.state()))
        return std::string("the shader ") + kMaterialAttributesServer + " refused the sail's data";

    const headless::lws::ReadResult read = headless::lws::readLws(kDemoSceneText, "demo.lws");
    if (!read.ok())
        return "the built-in demo scene: " + read.error;
    const headless::lws::PluginBlock* block =
        headless::files::findPluginBlock(*read.scene, kMasterHandlerClass, kExporterServer);
    if (block == nullptr)
        return std::string("the built-in demo scene has no data for ") + kExporterServer;
    const std::unique_ptr<headless::LoadStream> settings = headless::files::loadStateOf(*block);
    if (!host.loadMaster(kExporterServer, settings->state()))
        return std::string("the master handler ") + kExporterServer + " could not be added";
    return {};
}

} // namespace KestrelDemo
