// A handler's data in a scene file, as the host hands it over: a plug-in
// block's lines read through a text load state, and what a text save state
// wrote put back into the scene as the block's new lines.
#pragma once

#include "headless/lws/lws_model.h"
#include "headless/lws/lws_writer.h"
#include "headless/state.h"

#include <memory>
#include <string_view>

namespace headless::files {

// The block of that class and server at scene level (item 0) or in an
// item's section; nullptr when there is none.
const lws::PluginBlock* findPluginBlock(const lws::Scene& scene, std::string_view className,
                                        std::string_view server, uint32_t item = 0);

// A text load state over the block's data.
std::unique_ptr<LoadStream> loadStateOf(const lws::PluginBlock& block);

// The scene's text with the block of that class and server (at scene level,
// or in the section of `item`) holding what `saved` wrote; added where the
// host writes such a block when the scene has none. `saved` must be a text
// save state.
lws::WriteResult withPluginData(const lws::Scene& scene, std::string_view className, std::string_view server,
                                const SaveStream& saved, uint32_t item = 0);

} // namespace headless::files
