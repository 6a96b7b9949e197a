// Which folder of the tree may use which: the rules are written per folder,
// so that a file moved within a folder keeps them, and checked twice, on the
// include directives of the sources and on the build's link graph.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace layers {

struct LayerRule {
    enum class Kind { MayUseOnly, MayNotUse };
    std::string folder; // the files and targets the rule binds, by folder
    Kind kind;
    std::vector<std::string> folders; // what they may use only, or may not use
};

// The project's own rules.
const std::vector<LayerRule>& projectRules();

// The folders whose sources carry the rules.
const std::vector<std::string>& checkedFolders();

// A library or program of the build, with its folder and what it links.
struct Target {
    std::string name;
    std::string folder;
    std::vector<std::string> links;
};

// What the build writes for the check (cmake/compile_rules.cmake): its
// targets and the folders their users see on the include path.
struct BuildGraph {
    std::vector<Target> targets;
    std::vector<std::string> includeFolders;
};

BuildGraph parseBuildGraph(std::string_view text);

// Every include directive of the sources under `folders` of `root` that
// resolves (beside the including file, then in one of `includeFolders`, then
// from `root` itself) to a file a rule keeps its folder from, as
// "file:line: include "X" reaches FOLDER/, which FOLDER/ may not use".
// Includes that resolve to no file of the tree (the standard library,
// packages) are no one's layer.
std::vector<std::string> checkIncludes(const std::filesystem::path& root,
                                       const std::vector<std::string>& folders,
                                       const std::vector<std::string>& includeFolders,
                                       const std::vector<LayerRule>& rules);

// Every target that links, directly or through other targets of ours, one
// whose folder a rule keeps its own from.
std::vector<std::string> checkLinks(const std::vector<Target>& targets, const std::vector<LayerRule>& rules);

} // namespace layers
