// The imported scene as the exporter itself saves it: the scene and its
// objects loaded into the headless host with the exporter's plug-in file,
// the exporter's master given the plan's settings as the host hands a
// master its stored data, and the scene written back with the block that
// master saves (what `kshexport --scene-out` writes). Loading it here also
// proves that the host takes the files.
#pragma once

#include "headless/host.h"
#include "headless/lws/lws_model.h"
#include "headless/state.h"

#include <filesystem>
#include <string>
#include <vector>

namespace kshimport {

struct SavedScene {
    std::string text;
    std::string error;
    std::vector<std::string> notes; // what the host's loaders left out
    bool ok() const { return error.empty(); }
};

class ExporterHost {
public:
    // Loads the exporter's plug-in file: "" when loaded, else why not.
    std::string load(const std::string& pluginFile);

    // `scene` is the scene as read from the made text; its object files
    // must be in place beside `scenePath`. Once per host.
    SavedScene save(const headless::lws::Scene& scene, const std::filesystem::path& scenePath,
                    const headless::SaveStream& settings);

private:
    headless::Host m_Host;
};

} // namespace kshimport
