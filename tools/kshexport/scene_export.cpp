#include "scene_export.h"

#include "headless/files/plugin_data.h"
#include "headless/files/scene_loader.h"
#include "headless/lws/lws_writer.h"
#include "host/services.h"
#include "module/master_handler.h"
#include "plugins/material_shader.h"
#include "settings/object_list.h"
#include "settings/persistence.h"
#include "settings/save_set_list.h"

#include <filesystem>

namespace {

constexpr char kMasterHandlerClass[] = "MasterHandler";

int activateMaterialAttributes(void* handler) {
    if (acquireHostServices(headless::Host::global()) != AFUNC_OK)
        return AFUNC_BADGLOBAL;
    setMaterialAttributesCallbacks(*static_cast<LWShaderHandler*>(handler));
    return AFUNC_OK;
}

} // namespace

std::string SceneFile::load(headless::Host& host, const std::string& path, const std::string& contentFolder,
                            std::vector<std::string>& notes) {
    host.registerShader(kMaterialAttributesServer, activateMaterialAttributes);
    headless::files::SceneLoad loaded = headless::files::loadSceneFile(host, path, contentFolder);
    notes = loaded.notes;
    if (!loaded.ok())
        return loaded.error;
    m_Path = path;
    m_File = std::move(*loaded.file);

    // What the host does for the scene's master handler: its instance makes
    // the first save set, and its load callback reads the stored ones.
    CLWData* first = moduleSaveSets().create();
    const headless::lws::PluginBlock* block =
        headless::files::findPluginBlock(m_File, kMasterHandlerClass, kExporterServer);
    m_HadExporterData = block != nullptr;
    if (block != nullptr)
        loadSettings(headless::files::loadStateOf(*block)->state());
    else
        refreshObjects(*first);
    return {};
}

std::string SceneFile::defaultOutput() const {
    return std::filesystem::path(m_Path).stem().string() + ".ksh";
}

std::string SceneFile::writeWithSettings(const std::string& path) const {
    headless::SaveStream settings(headless::Encoding::Text);
    saveSettings(settings.state());
    const headless::lws::WriteResult written =
        headless::files::withPluginData(m_File, kMasterHandlerClass, kExporterServer, settings);
    if (!written.ok())
        return path + ": " + written.error;
    return headless::lws::writeLwsFile(path, written.text);
}

void exportEveryObject(CLWData& data) {
    refreshObjects(data);
    for (const auto& record : data.ObjectInfoList)
        record->ExportType = kExportMeshOrNode;
}
