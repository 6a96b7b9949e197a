/*
 * Looks up a plug-in block in an LWS scene, opens its lines as a text load state, and puts saved
 * text back as new lines.
 */
#include "headless/files/plugin_data.h"

#include <string>

namespace headless::files {

const lws::PluginBlock* findPluginBlock(const lws::Scene& scene, std::string_view className,
                                        std::string_view server, uint32_t item) {
    // An item's block is not searched for at scene level, or the reverse. Of several matches the
    // first wins, and the result points into `scene`, so it must not outlive it.
    const std::vector<lws::PluginBlock>* blocks = &scene.plugins;
    if (item != 0) {
        const lws::Item* owner = scene.find(item);
        if (owner == nullptr)
            return nullptr;
        blocks = &owner->plugins;
    }
    for (const lws::PluginBlock& block : *blocks)
        if (block.className == className && block.server == server)
            return &block;
    return nullptr;
}

std::unique_ptr<LoadStream> loadStateOf(const lws::PluginBlock& block) {
    return std::make_unique<LoadStream>(Encoding::Text, lws::stateText(block));
}

lws::WriteResult withPluginData(const lws::Scene& scene, std::string_view className, std::string_view server,
                                const SaveStream& saved, uint32_t item) {
    if (saved.encoding() != Encoding::Text) {
        lws::WriteResult refused;
        refused.error = "a scene file holds a handler's data as text, not binary";
        return refused;
    }
    lws::PluginBlock block;
    block.className = std::string(className);
    block.server = std::string(server);
    block.lines = lws::linesOfStateText(saved.bytes());
    // The scene itself is const and stays unchanged; the new lines appear only in the returned
    // result.
    return lws::writeLws(scene, block, item);
}

} // namespace headless::files
