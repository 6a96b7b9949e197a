/*
 * Turns an export's output names and the files behind it into one escaped Make rule.
 * writeExportDepfile() drives the path: exportPrerequisites() gathers names from the loaded host,
 * and writeDependencyFile() has dependencyRule() build the whole text in memory, so that only a
 * complete rule is handed to the file writer. A failure travels back as false with its reason in
 * `problem`, which the outermost call prints.
 */
#include "depfile.h"

#include "base/safe_output.h"
#include "headless/lws/lws_paths.h"

#include <algorithm>
#include <iostream>

namespace {

namespace fs = std::filesystem;

// Make's escapes: a space (and the backslashes before it) and '#' take a
// backslash, '$' is doubled. A line break has no escape.
bool escapeInto(const std::string& name, std::string& out) {
    std::size_t backslashes = 0;
    for (char c : name) {
        if (c == '\n' || c == '\r') {
            return false;
        }
        if (c == ' ' || c == '\t') {
            out.append(backslashes + 1, '\\');
        } else if (c == '#') {
            out += '\\';
        } else if (c == '$') {
            out += '$';
        }
        backslashes = c == '\\' ? backslashes + 1 : 0;
        out += c;
    }
    return true;
}

// Keeps the order of first appearance; names are compared as text.
void addOnce(std::vector<std::string>& list, const std::string& name) {
    if (std::find(list.begin(), list.end(), name) == list.end()) {
        list.push_back(name);
    }
}

} // namespace

std::string dependencyRule(const std::vector<std::string>& targets,
                           const std::vector<std::string>& prerequisites, std::string& problem) {
    std::string rule;
    for (const std::string& target : targets) {
        if (!rule.empty()) {
            rule += ' ';
        }
        if (!escapeInto(target, rule)) {
            problem = "the file name " + target + " holds a line break, which a dependency file cannot hold";
            return {};
        }
    }
    rule += ':';
    for (const std::string& prerequisite : prerequisites) {
        rule += " \\\n  ";
        if (!escapeInto(prerequisite, rule)) {
            problem =
                "the file name " + prerequisite + " holds a line break, which a dependency file cannot hold";
            return {};
        }
    }
    // The colon and the line end make a finished rule non-empty even without names, so an empty
    // string can only mean failure; writeDependencyFile() relies on that.
    return rule + '\n';
}

std::vector<std::string> exportPrerequisites(const headless::Host& host, const fs::path& contentFolder) {
    std::vector<std::string> files;
    for (const auto& plugin : host.plugins()) {
        addOnce(files, plugin->path());
    }
    for (const std::string& read : host.filesRead()) {
        addOnce(files, read);
    }
    const headless::Scene& scene = host.scene();
    for (const headless::Surface& surface : scene.surfaces) {
        std::vector<LWImageID> named;
        for (const auto& [channel, image] : surface.images) {
            named.push_back(image);
        }
        for (const auto& [channel, textureId] : surface.textures) {
            for (const headless::Texture& texture : scene.textures) {
                if (texture.id != textureId) {
                    continue;
                }
                for (const headless::TextureLayer& layer : texture.layers) {
                    named.push_back(layer.image);
                }
            }
        }
        // The lookup starts from this surface's own object folder, so one image id can lead to
        // different files for two surfaces.
        const fs::path objectFolder = fs::path(surface.objectFile).parent_path();
        for (const LWImageID id : named) {
            for (const headless::Image& image : scene.images) {
                if (id == 0 || image.id != id || image.fileName.empty()) {
                    continue;
                }
                const headless::lws::ResolvedPath found =
                    headless::lws::resolveObjectPath(image.fileName, objectFolder, contentFolder);
                // An image that is not found is dropped, because Make stops at a prerequisite that
                // neither exists nor has a rule to make it.
                if (found.ok()) {
                    addOnce(files, found.path.string());
                }
            }
        }
    }
    return files;
}

bool writeDependencyFile(const std::string& path, const std::vector<std::string>& targets,
                         const std::vector<std::string>& prerequisites, std::string& problem) {
    const std::string rule = dependencyRule(targets, prerequisites, problem);
    if (rule.empty()) {
        return false;
    }
    return base::writeFileSafely(path, rule, problem);
}

bool writeExportDepfile(const headless::Host& host, const std::string& depfile,
                        const std::vector<std::string>& written, const std::string& contentFolder) {
    std::string problem;
    if (!writeDependencyFile(depfile, written, exportPrerequisites(host, contentFolder), problem)) {
        std::cerr << "error: " << problem << '\n';
        return false;
    }
    return true;
}
