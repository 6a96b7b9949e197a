// Finding the object file a scene names. Scenes are written on other
// machines, so a path may use `\`, carry a drive (`C:`) or volume prefix,
// or be relative to the content folder rather than to the scene.
//
// Bases, in order: the content folder (when given), the scene's folder, its
// parent and its grandparent. For each base the whole relative path is
// tried, then the part from an `Objects` folder on, then ever shorter tails
// down to the bare file name; when none exists, the same again with each
// name matched regardless of case. An absolute path is tried as it is first.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace headless::lws {

struct ResolvedPath {
    std::filesystem::path path;               // the file found
    std::vector<std::filesystem::path> tried; // the first few candidates, in order
    std::string error;                        // names the path, those candidates and how many more
    size_t candidates = 0;                    // the distinct candidates tried
    size_t lookups = 0; // file-system look-ups made: the cost grows with the candidates, no faster

    bool ok() const { return error.empty(); }
};

ResolvedPath resolveObjectPath(std::string_view written, const std::filesystem::path& sceneFolder,
                               const std::filesystem::path& contentFolder = {});

} // namespace headless::lws
