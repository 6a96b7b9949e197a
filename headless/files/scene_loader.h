// Scenes from LWS files into the headless scene, as the host loads them:
// the frame and preview ranges, frames per second and current frame; the
// items with the numbers the file gives them (objects from their files and
// layers, null objects, bones, lights, cameras); parents, pivots, motion
// channels as envelopes, dissolve, IK goals and motion controllers; and the
// plug-in blocks of items as servers applied by name.
//
// Object paths are found as the host would find them on this machine
// (lws_paths.h), from the scene's folder or a content folder. A path that
// leads to no file, an object file that cannot be read and a layer the file
// does not have stop the load with an error naming the scene's line and the
// path. Scenes are checked as if made by hand: a bone whose object is not
// there, or a reference to an item the scene does not have, is an error too.
//
// The host's scene should be empty: a number the file gives that is in use
// is an error.
#pragma once

#include "headless/files/object_loader.h"
#include "headless/lws/lws_model.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace headless::files {

struct SceneLoad {
    std::optional<lws::Scene> file; // the scene as read, kept to be written back
    std::string error;              // "scene.lws:17: what is wrong"
    Notes notes;                    // the scene reader's warnings, then the object loader's notes
    bool ok() const { return error.empty(); }
};

SceneLoad loadSceneFile(Host& host, const std::filesystem::path& path,
                        const std::filesystem::path& contentFolder = {});

// A scene already read, or made: relative object paths start at
// `sceneFolder`, and `fileName` names the scene in messages and becomes the
// scene's file name. The error, "" when the whole scene is in.
std::string loadScene(Host& host, const lws::Scene& scene, std::string_view fileName,
                      const std::filesystem::path& sceneFolder, const std::filesystem::path& contentFolder,
                      Notes& notes);

} // namespace headless::files
