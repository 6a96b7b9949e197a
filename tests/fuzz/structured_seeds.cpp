/*
 * Builds the seeds in memory. Object seeds are filled in as lwo2 objects and serialized by the
 * writer, while scene seeds are plain text appended to one shared header. The sizes that matter
 * are the arguments in structuredSeeds, which builds the whole list anew on each call.
 */
#include "structured_seeds.h"

#include "../headless/lwo2/lwo2_objects.h"
#include "headless/lwo2/lwo2_writer.h"

#include <cstdint>
#include <cstdio>

namespace {

namespace lwo2 = headless::lwo2;

// A failed write gives an empty string, so the seed stays in the list with no bytes.
std::string bytesOf(const lwo2::Object& object) {
    const lwo2::WriteResult written = lwo2::writeLwo2(object);
    return written.ok() ? std::string(written.bytes.begin(), written.bytes.end()) : std::string();
}

lwo2::Object chainedLayers(int count) {
    lwo2::Object object;
    for (int i = 0; i < count; ++i) {
        lwo2::Layer layer;
        layer.number = static_cast<uint16_t>(i);
        // Layer 0 gets parent -1 and layer 5 gets parent 4, so the chain is as deep as the count.
        // The count must keep i - 1 within int16_t.
        layer.parent = static_cast<int16_t>(i - 1);
        layer.points = {{static_cast<float>(i), 0, 0}};
        object.layers.push_back(layer);
    }
    return object;
}

lwo2::Object manyMapRecords(int points) {
    lwo2::Object object;
    lwo2::Layer layer;
    lwo2::VertexMap uv;
    uv.type = lwo2::toId("TXUV");
    uv.name = "UV";
    uv.dimension = 2;
    for (int i = 0; i < points; ++i) {
        layer.points.push_back({static_cast<float>(i % 100), static_cast<float>(i / 100), 0});
        uv.points.push_back(static_cast<uint32_t>(i));
        uv.values.push_back(static_cast<float>(i % 100) / 100);
        // Integer division makes rows of 100: point 250 lies at (50, 2) and maps to (0.5, 0.02).
        uv.values.push_back(static_cast<float>(i / 100) / 100);
    }
    layer.vertexMaps.push_back(uv);
    object.layers.push_back(layer);
    return object;
}

const char* kHeader = "LWSC\n5\n\nFirstFrame 0\nLastFrame 60\nFrameStep 1\nPreviewFirstFrame 0\n"
                      "PreviewLastFrame 60\nFramesPerSecond 30\n\n";

std::string nulls(int count, bool chained) {
    std::string scene = kHeader;
    char line[80];
    for (int i = 0; i < count; ++i) {
        // The id is a 1 and seven hex digits, so item 10 is 1000000a. ParentItem must use the same
        // format to name the item before.
        std::snprintf(line, sizeof line, "AddNullObject 1%07x Null\n", i);
        scene += line;
        if (chained && i > 0) {
            std::snprintf(line, sizeof line, "ParentItem 1%07x\n", i - 1);
            scene += line;
        }
        scene += "\n";
    }
    return scene;
}

std::string longPath() {
    std::string path;
    // The path stops growing at 4088 characters, and "x.lwo" brings it to 4093.
    while (path.size() + 8 < 4095)
        path += "a/";
    return std::string(kHeader) + "LoadObjectLayer 1 10000000 " + path + "x.lwo\n";
}

std::string longEnvelope(int keys) {
    std::string scene = std::string(kHeader) +
                        "AddNullObject 10000000 Mover\nObjectMotion\nNumChannels 1\n"
                        "Channel 0\n{ Envelope\n  " +
                        std::to_string(keys) + "\n";
    // Times rise by one per key while values cycle through 0 to 6. The number of keys must match
    // the count written above.
    for (int i = 0; i < keys; ++i)
        scene += "  Key " + std::to_string(i % 7) + " " + std::to_string(i) + " 0 0 0 0 0 0 0\n";
    return scene + "  Behaviors 1 1\n}\n";
}

} // namespace

std::vector<StructuredSeed> structuredSeeds() {
    return {
        {"lwo2", "structured_chained_layers.lwo", bytesOf(chainedLayers(3000))},
        {"lwo2", "structured_tiny_polygons.lwo", bytesOf(lwo2test::gridObject(2, 60000, 1))},
        {"lwo2", "structured_map_records.lwo", bytesOf(manyMapRecords(20000))},
        {"lws", "structured_items_at_cap.lws", nulls(4096, false)},
        {"lws", "structured_items_past_cap.lws", nulls(4097, false)},
        {"lws", "structured_chained_items.lws", nulls(3000, true)},
        {"lws", "structured_long_path.lws", longPath()},
        {"lws", "structured_long_envelope.lws", longEnvelope(10000)},
    };
}
