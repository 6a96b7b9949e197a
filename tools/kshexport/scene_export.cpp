/*
 * Loads a scene or a single object into the headless host, gives the host the exporter's master,
 * and writes the scene back with the settings that master saves. load and loadObject both keep the
 * parsed scene, its folders and the server name in members and end in addMaster. writeWithSettings
 * works from those members and from master 0, so one of the two must have succeeded first.
 */
#include "scene_export.h"

#include "headless/files/object_scene.h"
#include "headless/files/plugin_data.h"
#include "headless/files/scene_loader.h"
#include "headless/lwo2/lwo2_reader.h"
#include "headless/lws/lws_paths.h"
#include "headless/lws/lws_reader.h"
#include "headless/lws/lws_writer.h"
#include "headless/state.h"

#include <filesystem>
#include <system_error>

namespace {

constexpr char kMasterHandlerClass[] = "MasterHandler";

// The reason of the host's last error message, or `otherwise`.
std::string lastError(const headless::Host& host, const std::string& otherwise) {
    // Searches from the newest message back, so the latest error is the one reported even when
    // other messages followed it.
    for (auto m = host.messages().rbegin(); m != host.messages().rend(); ++m)
        if (m->kind == headless::Message::Kind::Error)
            return m->line2.empty() ? m->line1 : m->line1 + " " + m->line2;
    return otherwise;
}

namespace fs = std::filesystem;

// How a scene written into `folder` names `object`: relative where the
// object lies in that folder or below it, else absolute, so that the scene
// loads from where it is written.
std::string pathFrom(const fs::path& folder, const fs::path& object) {
    std::error_code error;
    // weakly_canonical resolves links and dots in the part of a path that exists, so both sides
    // compare in the same form even when the folder is not there yet.
    const fs::path base = fs::weakly_canonical(fs::absolute(folder, error), error);
    const fs::path target = fs::weakly_canonical(fs::absolute(object, error), error);
    // With base /a/b, the object /a/b/Objects/x.lwo gives Objects/x.lwo and stays relative, while
    // /a/c/x.lwo gives ../c/x.lwo and is written absolute.
    const fs::path relative = target.lexically_relative(base);
    if (!relative.empty() && *relative.begin() != "..")
        return relative.generic_string();
    return target.generic_string();
}

// The scene's lines with each object's path rewritten for a scene in
// `folder`; the rest of each declaration line stays as written.
headless::lws::Scene relocated(headless::lws::Scene scene, const fs::path& sceneFolder,
                               const fs::path& contentFolder, const fs::path& folder) {
    for (const headless::lws::Item& item : scene.items) {
        if (item.kind != headless::lws::ItemKind::Object || item.null || item.path.empty())
            continue;
        // span.first counts lines from 1 and the vector from 0; a number outside the text leaves
        // that object's path as it was.
        const int at = item.span.first - 1;
        if (at < 0 || static_cast<size_t>(at) >= scene.lines.size())
            continue;
        const headless::lws::ResolvedPath found =
            headless::lws::resolveObjectPath(item.path, sceneFolder, contentFolder);
        std::string& line = scene.lines[static_cast<size_t>(at)];
        // The last match is the one replaced, and whatever follows it is dropped except a carriage
        // return, which keeps the line ending as it was.
        const size_t written = line.rfind(item.path);
        if (!found.ok() || written == std::string::npos)
            continue;
        const bool cr = !line.empty() && line.back() == '\r';
        line = line.substr(0, written) + pathFrom(folder, found.path) + (cr ? "\r" : "");
    }
    return scene;
}

} // namespace

std::string SceneFile::load(headless::Host& host, const std::string& server, const std::string& path,
                            const std::string& contentFolder, std::vector<std::string>& notes) {
    headless::files::SceneLoad loaded = headless::files::loadSceneFile(host, path, contentFolder);
    // Handed over before the check, so the caller gets the notes even when loading fails.
    notes = loaded.notes;
    if (!loaded.ok())
        return loaded.error;
    // The members are set after the host has taken the scene, so a failed load leaves them as they
    // were.
    m_Path = path;
    m_Server = server;
    m_File = std::move(*loaded.file);
    m_SceneFolder = fs::path(path).has_parent_path() ? fs::path(path).parent_path().string() : ".";
    m_ContentFolder = contentFolder;
    return addMaster(host, server);
}

std::string SceneFile::loadObject(headless::Host& host, const std::string& server, const std::string& path,
                                  std::vector<std::string>& notes) {
    const headless::lwo2::ReadResult object = headless::lwo2::readLwo2File(path);
    if (!object.ok())
        return object.error;
    // The object /m/tank.lwo is treated as a scene named /m/tank.lws, which exists in memory and
    // is not written here.
    const std::string sceneName = fs::path(path).replace_extension(".lws").string();
    headless::lws::ReadResult scene =
        headless::lws::readLws(headless::files::sceneTextForObject(object.object, path), sceneName);
    if (!scene.ok())
        return scene.error;
    notes = scene.scene->warnings;
    if (std::string error = headless::files::loadScene(host, *scene.scene, sceneName, ".", {}, notes);
        !error.empty())
        return error;
    m_Path = path;
    m_Server = server;
    m_File = std::move(*scene.scene);
    m_SceneFolder = ".";
    return addMaster(host, server);
}

std::string SceneFile::addMaster(headless::Host& host, const std::string& server) {
    // What the host does for the scene's master handler: it adds the
    // master, then hands it the stored data.
    const headless::lws::PluginBlock* block =
        headless::files::findPluginBlock(m_File, kMasterHandlerClass, server);
    m_HadExporterData = block != nullptr;
    const bool added = block != nullptr
                           ? host.loadMaster(server, headless::files::loadStateOf(*block)->state())
                           : host.addMaster(server);
    if (!added)
        return m_Path + ": " + lastError(host, "the master handler " + server + " could not be added");
    return {};
}

std::string SceneFile::defaultOutput() const {
    return std::filesystem::path(m_Path).stem().string() + ".ksh";
}

std::string SceneFile::writeWithSettings(headless::Host& host, const std::string& path) const {
    headless::SaveStream settings(headless::Encoding::Text);
    // The master saves before anything is written, so a failure here leaves the target file
    // untouched.
    if (!host.saveMaster(0, settings.state()))
        return path + ": " + lastError(host, "the master handler " + m_Server + " saved nothing");
    // relocated takes its scene by value, so m_File keeps the paths it was read with and can be
    // written again to another folder.
    const headless::lws::WriteResult written = headless::files::withPluginData(
        relocated(m_File, m_SceneFolder, m_ContentFolder,
                  fs::path(path).has_parent_path() ? fs::path(path).parent_path() : fs::path(".")),
        kMasterHandlerClass, m_Server, settings);
    if (!written.ok())
        return path + ": " + written.error;
    return headless::lws::writeLwsFile(path, written.text);
}
