#include "headless/files/object_scene.h"

#include <cstdio>
#include <unordered_map>

namespace headless::files {

namespace {

// Object items are numbered from 0x10000000 in file order, as the host does.
constexpr unsigned long kFirstObjectNumber = 0x10000000;

// A constant channel: one key at frame 0.
void appendChannel(std::string& text, int channel, double value) {
    char line[128];
    std::snprintf(line, sizeof line,
                  "Channel %d\n{ Envelope\n  1\n  Key %.9g 0 0 0 0 0 0 0 0\n  Behaviors 1 1\n}\n", channel,
                  value);
    text += line;
}

} // namespace

std::string sceneTextForObject(const lwo2::Object& object, const std::string& objectPath) {
    std::string text = "LWSC\n5\n\nFirstFrame 1\nLastFrame 60\nFrameStep 1\nPreviewFirstFrame 0\n"
                       "PreviewLastFrame 60\nPreviewFrameStep 1\nCurrentFrame 0\nFramesPerSecond 30\n";
    // A layer names its parent by layer number; the index finds its item.
    std::unordered_map<int, unsigned long> itemOfLayer;
    for (size_t i = 0; i < object.layers.size(); ++i)
        itemOfLayer.emplace(object.layers[i].number, kFirstObjectNumber + i);

    char line[64];
    for (size_t i = 0; i < object.layers.size(); ++i) {
        const lwo2::Layer& layer = object.layers[i];
        std::snprintf(line, sizeof line, "\nLoadObjectLayer %d %llx ", layer.number + 1,
                      static_cast<unsigned long long>(kFirstObjectNumber + i));
        text += line;
        text += objectPath;
        text += "\nObjectMotion\nNumChannels 3\n";
        // The item stands at the pivot, which is also its pivot point: its
        // points then land where the file has them, under a parent too (whose
        // own transform is the identity by the same rule).
        for (int axis = 0; axis < 3; ++axis)
            appendChannel(text, axis, layer.pivot[axis]);
        const auto parent = itemOfLayer.find(layer.parent);
        if (layer.parent >= 0 && parent != itemOfLayer.end() && parent->second != kFirstObjectNumber + i) {
            std::snprintf(line, sizeof line, "ParentItem %lx\n", parent->second);
            text += line;
        }
    }
    return text;
}

} // namespace headless::files
