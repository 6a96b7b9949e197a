#include "layer_rules.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <queue>
#include <regex>
#include <sstream>

namespace layers {
namespace fs = std::filesystem;

const std::vector<LayerRule>& projectRules() {
    using K = LayerRule::Kind;
    static const std::vector<LayerRule> rules = {
        // The bottom layer and the host's interface stand on nothing of ours.
        {"base", K::MayUseOnly, {"base"}},
        {"numeric", K::MayUseOnly, {"numeric"}},
        {"sdk", K::MayUseOnly, {"sdk"}},
        // Pictures serve the headless host and kshinfo alike, so stand below both.
        {"picture", K::MayUseOnly, {"picture", "base"}},
        // The shape format is the module's core and knows nothing above it.
        {"src/shape", K::MayUseOnly, {"src/shape", "base", "numeric"}},
        // The module reaches a host through sdk/'s service tables only, and
        // none of the code that stands in for one or drives it.
        {"src", K::MayNotUse, {"headless", "tools", "tests", "examples", "bench"}},
        // The headless host loads the plug-in file; it compiles none of it.
        {"headless", K::MayNotUse, {"src"}},
        // The tools run the plug-in file, as a host does; the inspector
        // shares nothing with the writer it checks.
        {"tools", K::MayNotUse, {"src"}},
    };
    return rules;
}

const std::vector<std::string>& checkedFolders() {
    static const std::vector<std::string> folders = {"src",     "sdk",      "base",  "numeric",
                                                     "picture", "headless", "tools", "examples"};
    return folders;
}

namespace {

bool within(std::string_view path, std::string_view folder) {
    return folder == "." || path == folder ||
           (path.size() > folder.size() && path.substr(0, folder.size()) == folder &&
            path[folder.size()] == '/');
}

// Whether the rule keeps `from` (a file or folder) from the folder `to`.
bool forbids(const LayerRule& rule, std::string_view from, std::string_view to) {
    if (!within(from, rule.folder) || within(to, rule.folder))
        return false;
    bool listed = false;
    for (const std::string& folder : rule.folders)
        listed = listed || within(to, folder);
    return rule.kind == LayerRule::Kind::MayNotUse ? listed : !listed;
}

// The first rule that keeps `from` from `to`, as "TO/, which FOLDER/ may not use".
std::optional<std::string> breach(const std::vector<LayerRule>& rules, std::string_view from,
                                  std::string_view to) {
    for (const LayerRule& rule : rules)
        if (forbids(rule, from, to))
            return std::string(to) + "/, which " + rule.folder + "/ may not use";
    return std::nullopt;
}

std::optional<std::string> resolve(const fs::path& root, const std::string& file, const std::string& include,
                                   const std::vector<std::string>& includeFolders) {
    std::vector<fs::path> bases = {fs::path(file).parent_path()};
    for (const std::string& folder : includeFolders)
        bases.emplace_back(folder);
    bases.emplace_back(".");
    for (const fs::path& base : bases) {
        fs::path candidate = (base / include).lexically_normal();
        std::error_code error;
        if (!candidate.empty() && *candidate.begin() != ".." && fs::is_regular_file(root / candidate, error))
            return candidate.generic_string();
    }
    return std::nullopt;
}

bool isSource(const fs::path& path) {
    static const std::vector<std::string> extensions = {".h", ".hpp", ".cpp", ".cc", ".inc"};
    for (const std::string& extension : extensions)
        if (path.extension() == extension)
            return true;
    return false;
}

} // namespace

BuildGraph parseBuildGraph(std::string_view text) {
    BuildGraph graph;
    std::map<std::string, size_t> index;
    std::istringstream lines{std::string(text)};
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string kind, a, b;
        words >> kind >> a >> b;
        if (kind == "target") {
            index[a] = graph.targets.size();
            graph.targets.push_back({a, b, {}});
        } else if (kind == "link" && index.count(a)) {
            graph.targets[index[a]].links.push_back(b);
        } else if (kind == "include") {
            graph.includeFolders.push_back(a);
        }
    }
    return graph;
}

std::vector<std::string> checkIncludes(const fs::path& root, const std::vector<std::string>& folders,
                                       const std::vector<std::string>& includeFolders,
                                       const std::vector<LayerRule>& rules) {
    static const std::regex directive(R"(^\s*#\s*include\s*["<]([^">]+)[">])");
    std::vector<std::string> faults;
    for (const std::string& folder : folders) {
        if (!fs::is_directory(root / folder))
            continue;
        std::vector<std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(root / folder))
            if (entry.is_regular_file() && isSource(entry.path()))
                files.push_back(entry.path().lexically_relative(root).generic_string());
        std::sort(files.begin(), files.end());
        for (const std::string& file : files) {
            std::ifstream in(root / file);
            std::string line;
            for (int number = 1; std::getline(in, line); ++number) {
                std::smatch match;
                if (!std::regex_search(line, match, directive))
                    continue;
                const std::string include = match[1];
                auto target = resolve(root, file, include, includeFolders);
                if (!target)
                    continue;
                const std::string targetFolder = fs::path(*target).parent_path().generic_string();
                if (auto why = breach(rules, file, targetFolder.empty() ? "." : targetFolder))
                    faults.push_back(file + ":" + std::to_string(number) + ": include \"" + include +
                                     "\" reaches " + *why);
            }
        }
    }
    return faults;
}

std::vector<std::string> checkLinks(const std::vector<Target>& targets, const std::vector<LayerRule>& rules) {
    std::map<std::string, const Target*> byName;
    for (const Target& target : targets)
        byName[target.name] = &target;
    std::vector<std::string> faults;
    for (const Target& target : targets) {
        // Breadth first, so that a reached target is told by its shortest chain.
        std::map<std::string, std::string> reachedThrough{{target.name, ""}};
        std::queue<const Target*> next;
        next.push(&target);
        while (!next.empty()) {
            const Target* at = next.front();
            next.pop();
            for (const std::string& link : at->links) {
                auto linked = byName.find(link);
                if (linked == byName.end() || reachedThrough.count(link))
                    continue;
                reachedThrough[link] = at->name;
                auto why = breach(rules, target.folder, linked->second->folder);
                if (!why) {
                    next.push(linked->second);
                    continue;
                }
                // What lies beyond a forbidden target is that target's fault to tell.
                std::string chain;
                for (std::string via = at->name; via != target.name; via = reachedThrough[via])
                    chain = " through " + via + chain;
                faults.push_back(target.folder + ": target " + target.name + " links " + link + chain +
                                 ", which reaches " + *why);
            }
        }
    }
    return faults;
}

} // namespace layers
