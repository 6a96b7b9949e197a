#include "scene_export.h"

#include "headless/files/plugin_data.h"
#include "headless/files/scene_loader.h"
#include "headless/lws/lws_writer.h"
#include "headless/state.h"

#include <filesystem>

namespace {

constexpr char kMasterHandlerClass[] = "MasterHandler";

// The reason of the host's last error message, or `otherwise`.
std::string lastError(const headless::Host& host, const std::string& otherwise) {
    for (auto m = host.messages().rbegin(); m != host.messages().rend(); ++m)
        if (m->kind == headless::Message::Kind::Error)
            return m->line2.empty() ? m->line1 : m->line1 + " " + m->line2;
    return otherwise;
}

} // namespace

std::string SceneFile::load(headless::Host& host, const std::string& server, const std::string& path,
                            const std::string& contentFolder, std::vector<std::string>& notes) {
    headless::files::SceneLoad loaded = headless::files::loadSceneFile(host, path, contentFolder);
    notes = loaded.notes;
    if (!loaded.ok())
        return loaded.error;
    m_Path = path;
    m_Server = server;
    m_File = std::move(*loaded.file);

    // What the host does for the scene's master handler: it adds the
    // master, then hands it the stored data.
    const headless::lws::PluginBlock* block =
        headless::files::findPluginBlock(m_File, kMasterHandlerClass, server);
    m_HadExporterData = block != nullptr;
    const bool added = block != nullptr
                           ? host.loadMaster(server, headless::files::loadStateOf(*block)->state())
                           : host.addMaster(server);
    if (!added)
        return path + ": " + lastError(host, "the master handler " + server + " could not be added");
    return {};
}

std::string SceneFile::defaultOutput() const {
    return std::filesystem::path(m_Path).stem().string() + ".ksh";
}

std::string SceneFile::writeWithSettings(headless::Host& host, const std::string& path) const {
    headless::SaveStream settings(headless::Encoding::Text);
    if (!host.saveMaster(0, settings.state()))
        return path + ": " + lastError(host, "the master handler " + m_Server + " saved nothing");
    const headless::lws::WriteResult written =
        headless::files::withPluginData(m_File, kMasterHandlerClass, m_Server, settings);
    if (!written.ok())
        return path + ": " + written.error;
    return headless::lws::writeLwsFile(path, written.text);
}
