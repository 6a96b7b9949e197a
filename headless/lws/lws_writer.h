// Writing a scene back. The lines come out as they were read, byte for
// byte; the one change is a plug-in block put in with new data, so that
// settings made without the host (a master handler's, say) can be saved into
// the scene.
#pragma once

#include "headless/lws/lws_model.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace headless::lws {

struct WriteResult {
    std::string text;
    std::string error;

    bool ok() const { return error.empty(); }
};

// The scene's lines as read.
std::string writeLws(const Scene& scene);

// The scene's lines with `block` put in, at scene level or in the section of
// the item numbered `item`. A block of the same class and server there gets
// the new data lines and keeps its header; otherwise the block is added with
// the next free index, where the host writes its class: after the blocks of
// that class, or else master handlers before the first item, item handlers
// before the item's ShadowOptions line or after its last line, and anything
// else at the end of the file. `block.index` and `block.span` are not used.
// The scene must have been read by readLws.
WriteResult writeLws(const Scene& scene, const PluginBlock& block, uint32_t item = 0);

// Writes through a temporary file beside `path`; "" or what went wrong.
std::string writeLwsFile(const std::filesystem::path& path, const std::string& text);

} // namespace headless::lws
