/*
 * Sets up the demo in steps that stop at the first error: the scene's items, the sail's shader
 * with its stored attributes, then the exporter's master with settings from the built-in scene
 * text. The items come first because the shader needs the sail's surface and the settings refer to
 * item numbers. A failure leaves the work of the earlier steps in the host.
 */
#include "demo_exporter.h"

#include "headless/files/plugin_data.h"
#include "headless/lws/lws_reader.h"
#include "headless/state.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace KestrelDemo {

// examples/demo.lws, built into the program (demo_scene_text.cpp).
extern const std::string_view kDemoSceneText;

// The sail's material attributes as examples/objects/Hull.lwo stores them,
// saved by the shader itself at build time (sail_attributes_data.cpp).
extern const unsigned char kSailAttributes[];
extern const std::size_t kSailAttributesSize;

namespace {

constexpr char kMasterHandlerClass[] = "MasterHandler";

} // namespace

std::string setUpDemoForExporter(headless::Host& host, DemoItems& items) {
    items = buildDemoItems(host.scene());

    if (!host.applySurfaceShader(items.sail, kMaterialAttributesServer))
        return std::string("the demo's sail does not take the shader ") + kMaterialAttributesServer;
    // The explicit length matters: the data is binary, and a string built from the pointer alone
    // would end at the first zero byte.
    headless::LoadStream stored(
        headless::Encoding::Binary,
        std::string(reinterpret_cast<const char*>(kSailAttributes), kSailAttributesSize));
    // Takes the shader just applied to be the last in the surface's list; with one shader the
    // index is 0.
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
    // Held in a local so the stream outlives the loadMaster call that reads from its state.
    const std::unique_ptr<headless::LoadStream> settings = headless::files::loadStateOf(*block);
    if (!host.loadMaster(kExporterServer, settings->state()))
        return std::string("the master handler ") + kExporterServer + " could not be added";
    return {};
}

} // namespace KestrelDemo
