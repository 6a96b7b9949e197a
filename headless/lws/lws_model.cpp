/*
 * Looks up items by number and turns plug-in data from stored lines into one text and back.
 */
#include "headless/lws/lws_model.h"

namespace headless::lws {

const Item* Scene::find(uint32_t id) const {
    // The first match wins if an id occurs twice. The pointer leads into items, so adding or
    // removing items can invalidate it.
    for (const Item& item : items) {
        if (item.id == id) {
            return &item;
        }
    }
    return nullptr;
}

std::string stateText(const PluginBlock& block) {
    std::string text;
    for (const std::string& line : block.lines) {
        text += line;
        text += '\n';
    }
    return text;
}

std::vector<std::string> linesOfStateText(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    // A final LF adds no empty line, so text from stateText gives back as many lines as it had.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        lines.emplace_back(line);
        start = end + 1;
    }
    return lines;
}

} // namespace headless::lws
