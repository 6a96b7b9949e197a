// Reading a scene file into the plain model of lws_model.h.
//
// Every line is checked: a problem that stops the reading comes back as
// "file:line: what is wrong", one that does not lands in Scene::warnings.
// Lines and blocks the model has no place for are skipped (they stay in
// Scene::lines for the writer). Nothing is thrown.
#pragma once

#include "headless/lws/lws_model.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace headless::lws {

// The items a scene may hold, counted as they are read, so that a large
// file of tiny items is refused before it costs more than its lines.
constexpr size_t kMaxItems = 4096;

struct ReadResult {
    std::optional<Scene> scene;
    std::string error;

    bool ok() const { return scene.has_value(); }
};

// `fileName` only names the file in messages.
ReadResult readLws(std::string_view text, std::string_view fileName);
ReadResult readLwsFile(const std::filesystem::path& path);

} // namespace headless::lws
