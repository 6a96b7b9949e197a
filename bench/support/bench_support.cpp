/*
 * Prepares what the benchmarks work on: generated scenes kept until the process ends, and the
 * module's state built from one scene's exporter block. A scene is written under benchFolder()
 * when its size is first asked for, and one that failed ends the process instead of giving a
 * meaningless measurement. LoadedScene works on the module's shared services and save sets, so
 * keep only one alive at a time.
 */
#include "bench_support.h"

#include "headless/files/plugin_data.h"
#include "headless/files/scene_loader.h"
#include "host/services.h"
#include "module/master_handler.h"
#include "settings/persistence.h"
#include "settings/save_set_list.h"

#include <cstdio>
#include <cstdlib>
#include <map>

namespace KestrelBench {

namespace {

const SceneFiles& checked(const SceneFiles& files) {
    if (!files.ok()) {
        std::fprintf(stderr, "kestrel bench: %s\n", files.error.c_str());
        std::exit(1);
    }
    return files;
}

} // namespace

std::filesystem::path benchFolder() {
    if (const char* folder = std::getenv("KESTREL_BENCH_DIR"))
        return folder;
    return KESTREL_BENCH_DEFAULT_DIR;
}

const SceneFiles& cachedMeshScene(int triangles) {
    // Map elements stay where they are when others are inserted, so references handed out earlier
    // remain valid.
    static std::map<int, SceneFiles> scenes;
    auto known = scenes.find(triangles);
    if (known == scenes.end()) {
        const std::string name = "mesh" + std::to_string(triangles);
        known = scenes.emplace(triangles, writeMeshScene(benchFolder() / name, name, triangles, kSeed)).first;
    }
    return checked(known->second);
}

const SceneFiles& cachedSequenceScene(int objects) {
    static std::map<int, SceneFiles> scenes;
    auto known = scenes.find(objects);
    if (known == scenes.end()) {
        const std::string name = "sequence" + std::to_string(objects);
        known = scenes
                    .emplace(objects,
                             writeSequenceScene(benchFolder() / name, name, objects, kSequenceFrames, kSeed))
                    .first;
    }
    return checked(known->second);
}

LoadedScene::LoadedScene(const std::filesystem::path& scene) : m_Host(std::make_unique<headless::Host>()) {
    // Clears what an earlier scene left in the module before the new host's services are acquired.
    // Each early return below leaves m_Data null, so check ok() before calling data().
    resetHostServices();
    moduleSaveSets().destroyAll();
    if (acquireHostServices(headless::Host::global()) != AFUNC_OK) {
        m_Error = "the module could not obtain the host's services";
        return;
    }
    headless::files::SceneLoad loaded = headless::files::loadSceneFile(*m_Host, scene);
    if (!loaded.ok()) {
        m_Error = loaded.error;
        return;
    }
    const headless::lws::PluginBlock* block =
        headless::files::findPluginBlock(*loaded.file, "MasterHandler", kExporterServer);
    if (block == nullptr) {
        m_Error = scene.string() + ": the scene has no exporter settings";
        return;
    }
    m_Data = moduleSaveSets().create();
    loadSettings(headless::files::loadStateOf(*block)->state());
    // Fetched again after loading, so that data() refers to the set that is active once the
    // settings are in.
    m_Data = moduleSaveSets().active();
}

LoadedScene::~LoadedScene() {
    // Runs before the member m_Host is destroyed, so the module lets go of its sets and services
    // while the host still exists.
    moduleSaveSets().destroyAll();
    resetHostServices();
}

} // namespace KestrelBench
