/*
 * Puts one plug-in block into the text of a scene that was read before and leaves its other lines
 * as they were. The block is checked first; then the blocks of the chosen item, or of the scene,
 * are searched for one with the same class and server. If there is one, only its data lines are
 * exchanged, otherwise a new block is built and inserted where its class belongs. All positions
 * come from the 1-based spans the reader recorded. The Scene itself is not changed, so adding a
 * second block means reading the resulting text again.
 */
#include "headless/lws/lws_writer.h"

#include "headless/lws/lws_lines.h"

#include "base/safe_output.h"

#include <algorithm>
#include <optional>

namespace headless::lws {

namespace {

bool hasLineBreak(std::string_view s) {
    return s.find_first_of("\r\n") != std::string_view::npos;
}

// An empty string gives false, so the callers test for that separately.
bool isBlankAt(std::string_view s) {
    return !s.empty() && (s.front() == ' ' || s.front() == '\t' || s.back() == ' ' || s.back() == '\t');
}

// Returns an empty string when the block can be written. The class must be a single word because
// the reader splits the header at blanks; the server may hold blanks inside, since it runs to the
// end of the line.
std::string checkBlock(const PluginBlock& block) {
    if (block.className.empty() || tokens(block.className).size() != 1 || isBlankAt(block.className) ||
        hasLineBreak(block.className)) {
        return "a plug-in block needs a class name of one word";
    }
    if (block.server.empty() || isBlankAt(block.server) || hasLineBreak(block.server)) {
        return "plug-in server name '" + block.server + "' must be one line without blanks at either end";
    }
    for (size_t i = 0; i < block.lines.size(); ++i) {
        if (hasLineBreak(block.lines[i])) {
            return "line " + std::to_string(i + 1) + " of the plug-in data holds a line break";
        }
        // Such a line would close the block early when read back, and the data after it would be
        // taken for scene lines.
        if (lineOf(block.lines[i], 0).keyword == "EndPlugin") {
            return "line " + std::to_string(i + 1) + " of the plug-in data would end the block";
        }
    }
    return {};
}

// The 0-based line before which a new block goes, and whether a blank line
// separates it from what is before (`blankBefore`) or after it.
struct Place {
    // May equal the number of lines, which means the end of the file.
    size_t at = 0;
    bool blankBefore = false;
    bool blankAfter = false;
};

// The first scene-level line with that keyword: the data lines of the
// scene's plug-in blocks are the handlers' own and never count.
std::optional<size_t> lineWithKeyword(const Scene& scene, std::string_view keyword) {
    const auto inBlock = [&](size_t i) {
        const int line = static_cast<int>(i) + 1; // spans are 1-based
        return std::any_of(scene.plugins.begin(), scene.plugins.end(),
                           [&](const PluginBlock& b) { return b.span.first <= line && line <= b.span.last; });
    };
    for (size_t i = 0; i < scene.lines.size(); ++i) {
        if (lineOf(scene.lines[i], 0).keyword == keyword && !inBlock(i)) {
            return i;
        }
    }
    return std::nullopt;
}

Place sceneLevelPlace(const Scene& scene, const std::string& className) {
    const size_t end = scene.lines.size();
    const bool lastBlank = end > 0 && lineOf(scene.lines.back(), 0).text.empty();
    if (className == "MasterHandler") {
        if (!scene.items.empty()) {
            return {static_cast<size_t>(scene.items.front().span.first - 1), false, true};
        }
        if (const std::optional<size_t> fps = lineWithKeyword(scene, "FramesPerSecond")) {
            return {*fps + 1, true, false};
        }
    }
    // A file that already ends in a blank line gets no second one.
    return {end, !lastBlank, false};
}

Place itemPlace(const Scene& scene, const Item& item) {
    for (auto b = item.plugins.rbegin(); b != item.plugins.rend(); ++b) {
        if (b->span.last > 0) {
            return {static_cast<size_t>(b->span.last), false, false};
        }
    }
    const size_t last = static_cast<size_t>(item.span.last - 1);
    // ShadowOptions stays last in the section, so the block goes in front of it.
    if (last < scene.lines.size() && lineOf(scene.lines[last], 0).keyword == "ShadowOptions") {
        return {last, false, false};
    }
    return {last + 1, false, false};
}

// Adds only the '\n': with CRLF files the '\r' is still part of each line.
std::string joined(const std::vector<std::string>& lines, bool finalNewline) {
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        out += lines[i];
        if (i + 1 < lines.size() || finalNewline) {
            out += '\n';
        }
    }
    return out;
}

} // namespace

std::string writeLws(const Scene& scene) {
    return joined(scene.lines, scene.finalNewline);
}

WriteResult writeLws(const Scene& scene, const PluginBlock& block, uint32_t item) {
    WriteResult result;
    if (std::string problem = checkBlock(block); !problem.empty()) {
        result.error = problem;
        return result;
    }
    if (scene.lines.empty()) {
        result.error = "the scene has no lines to write back; it must come from readLws";
        return result;
    }
    const Item* owner = nullptr;
    // Number 0 means the scene itself, and then no item is looked up.
    if (item != 0 && (owner = scene.find(item)) == nullptr) {
        result.error = "the scene has no item numbered " + hexNumber(item);
        return result;
    }
    const std::vector<PluginBlock>& blocks = owner ? owner->plugins : scene.plugins;
    const std::string eol = scene.crlf ? "\r" : "";

    std::vector<std::string> data;
    for (const std::string& line : block.lines) {
        data.push_back(line + eol);
    }

    std::vector<std::string> lines = scene.lines;
    // A block whose span starts at 0 has no lines in the file to replace.
    const auto same = std::find_if(blocks.begin(), blocks.end(), [&](const PluginBlock& b) {
        return b.className == block.className && b.server == block.server && b.span.first > 0;
    });
    if (same != blocks.end()) {
        const auto first = lines.begin() + same->span.first; // the line after the header
        const auto last = lines.begin() + (same->span.last - 1);
        // The insertion uses the position erase returns, because the old iterators are no longer
        // valid.
        lines.insert(lines.erase(first, last), data.begin(), data.end());
        result.text = joined(lines, scene.finalNewline);
        return result;
    }

    const auto ofClass = [&](const PluginBlock& b) { return b.className == block.className; };
    std::vector<std::string> added;
    if (block.className == "AnimationSaver") {
        added.push_back("AnimationSaver " + block.server + eol);
    } else {
        // Counts within the same owner: after two blocks of this class the new one gets 3.
        const auto index = std::count_if(blocks.begin(), blocks.end(), ofClass) + 1;
        added.push_back("Plugin " + block.className + " " + std::to_string(index) + " " + block.server + eol);
    }
    added.insert(added.end(), data.begin(), data.end());
    added.push_back("EndPlugin" + eol);

    Place place;
    // Searched from the back, so that the new block follows the last of its class and the indices
    // rise down the file.
    const auto lastOfClass = std::find_if(blocks.rbegin(), blocks.rend(), ofClass);
    if (lastOfClass != blocks.rend() && lastOfClass->span.last > 0) {
        place = {static_cast<size_t>(lastOfClass->span.last), false, false};
    } else {
        place = owner ? itemPlace(scene, *owner) : sceneLevelPlace(scene, block.className);
    }
    if (place.blankBefore) {
        added.insert(added.begin(), eol);
    }
    if (place.blankAfter) {
        added.push_back(eol);
    }
    // Keeps the position within the lines even if a span points beyond them.
    place.at = std::min(place.at, lines.size());
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(place.at), added.begin(), added.end());
    result.text = joined(lines, scene.finalNewline);
    return result;
}

// Returns an empty string on success, otherwise the problem reported by the write.
std::string writeLwsFile(const std::filesystem::path& path, const std::string& text) {
    std::string problem;
    if (!base::writeFileSafely(path.string(), text, problem))
        return problem;
    return {};
}

} // namespace headless::lws
