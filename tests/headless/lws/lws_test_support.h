// Shared by the scene-file tests: sample paths, file text, and the model
// without its record of the source lines.
#pragma once

#include "headless/lws/lws_model.h"
#include "headless/lws/lws_reader.h"
#include "support/samples.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace lws_test {

inline std::filesystem::path sampleScene(const std::string& name) {
    return kestrel_test::samplePath("scenes/" + name);
}

inline std::string fileText(const std::filesystem::path& path) { return kestrel_test::readFixtureText(path); }

// Reads `text`, failing the test with the reader's message when it fails.
inline headless::lws::Scene mustRead(const std::string& text, const std::string& name = "test.lws") {
    headless::lws::ReadResult r = headless::lws::readLws(text, name);
    EXPECT_TRUE(r.ok()) << r.error;
    return r.ok() ? std::move(*r.scene) : headless::lws::Scene{};
}

// The content of a scene: everything but where it came from.
inline headless::lws::Scene content(headless::lws::Scene scene) {
    scene.lines.clear();
    scene.crlf = false;
    scene.finalNewline = true;
    scene.warnings.clear();
    for (auto& block : scene.plugins) {
        block.span = {};
    }
    for (auto& item : scene.items) {
        item.span = {};
        for (auto& block : item.plugins) {
            block.span = {};
        }
    }
    return scene;
}

} // namespace lws_test
