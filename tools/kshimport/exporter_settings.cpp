/*
 * Passes a scene through the exporter's own master and returns the scene text with the block that
 * master saves. load has to come first, since save asks the host for the exporter's server by
 * name. save then loads the scene, creates the master from the given settings, has it save them
 * and puts the result into the text, stopping at the first error.
 */
#include "exporter_settings.h"

#include "headless/files/plugin_data.h"
#include "headless/files/scene_loader.h"

namespace kshimport {
namespace {

constexpr char kExporterServer[] = "KestrelKSHExporter";
constexpr char kMasterHandlerClass[] = "MasterHandler";

// The host's error messages since `from`, one line each.
std::string errorsSince(const headless::Host& host, std::size_t from) {
    std::string errors;
    for (std::size_t m = from; m < host.messages().size(); ++m) {
        const headless::Message& message = host.messages()[m];
        if (message.kind != headless::Message::Kind::Error)
            continue;
        errors +=
            (errors.empty() ? "" : "; ") + message.line1 + (message.line2.empty() ? "" : " " + message.line2);
    }
    return errors;
}

} // namespace

std::string ExporterHost::load(const std::string& pluginFile) {
    if (m_Host.loadPlugin(pluginFile))
        return {};
    return m_Host.messages().empty() ? "cannot load the plug-in file " + pluginFile
                                     : m_Host.messages().back().line1;
}

SavedScene ExporterHost::save(const headless::lws::Scene& scene, const std::filesystem::path& scenePath,
                              const headless::SaveStream& settings) {
    SavedScene saved;
    const std::filesystem::path folder = scenePath.has_parent_path() ? scenePath.parent_path() : ".";
    saved.error =
        headless::files::loadScene(m_Host, scene, scenePath.filename().string(), folder, {}, saved.notes);
    if (!saved.ok())
        return saved;
    // Counted after the scene has loaded, so the errors gathered from here on belong to the master
    // and not to the scene.
    const std::size_t before = m_Host.messages().size();
    headless::LoadStream stored(headless::Encoding::Text, settings.bytes());
    if (!m_Host.loadMaster(kExporterServer, stored.state())) {
        saved.error = "the exporter's master could not be added: " + errorsSince(m_Host, before);
        return saved;
    }
    headless::SaveStream block(headless::Encoding::Text);
    // Index 0 is the master just loaded because the host held none before.
    if (!m_Host.saveMaster(0, block.state())) {
        saved.error = "the exporter's master saved nothing";
        return saved;
    }
    // Loading and saving can both succeed while the master still reports an error, so the messages
    // are checked as well.
    if (std::string errors = errorsSince(m_Host, before); !errors.empty()) {
        saved.error = "the exporter refused its settings: " + errors;
        return saved;
    }
    const headless::lws::WriteResult written =
        headless::files::withPluginData(scene, kMasterHandlerClass, kExporterServer, block);
    if (!written.ok())
        saved.error = written.error;
    // Set even when the write failed, so the text counts only when ok() holds.
    saved.text = written.text;
    return saved;
}

} // namespace kshimport
