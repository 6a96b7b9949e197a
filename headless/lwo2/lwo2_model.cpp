#include "headless/lwo2/lwo2_model.h"

#include <unordered_map>

#include <algorithm>
#include <iterator>

namespace headless::lwo2 {

const Layer* findLayer(const Object& object, uint16_t number) {
    for (const Layer& layer : object.layers)
        if (layer.number == number)
            return &layer;
    return nullptr;
}

std::optional<size_t> firstLayerInParentCycle(const Object& object, size_t& steps) {
    std::unordered_map<uint16_t, size_t> firstOf;
    for (size_t i = 0; i < object.layers.size(); ++i)
        firstOf.emplace(object.layers[i].number, i);
    const auto parentOf = [&](size_t i) -> std::optional<size_t> {
        const int parent = object.layers[i].parent;
        const auto found = parent < 0 ? firstOf.end() : firstOf.find(static_cast<uint16_t>(parent));
        return found == firstOf.end() ? std::nullopt : std::optional<size_t>(found->second);
    };
    // A walk stops at a layer whose chain is known to end at a root, so all
    // walks together are linear.
    enum class Chain : uint8_t { Unknown, Walking, EndsAtARoot };
    std::vector<Chain> chain(object.layers.size(), Chain::Unknown);
    std::vector<size_t> path;
    steps = 0;
    for (size_t i = 0; i < object.layers.size(); ++i) {
        path.clear();
        for (std::optional<size_t> at = parentOf(i); at && chain[*at] != Chain::EndsAtARoot;
             at = parentOf(*at)) {
            ++steps;
            if (chain[*at] == Chain::Walking || *at == i)
                return i;
            chain[*at] = Chain::Walking;
            path.push_back(*at);
        }
        for (size_t walked : path)
            chain[walked] = Chain::EndsAtARoot;
    }
    return std::nullopt;
}

const Surface* findSurface(const Object& object, const std::string& name) {
    for (const Surface& surface : object.surfaces)
        if (surface.name == name)
            return &surface;
    return nullptr;
}

const Clip* findClip(const Object& object, uint32_t index) {
    for (const Clip& clip : object.clips)
        if (clip.index == index)
            return &clip;
    return nullptr;
}

const VertexMap* findVertexMap(const Layer& layer, Id type, const std::string& name) {
    for (const VertexMap& map : layer.vertexMaps)
        if (map.type == type && map.name == name)
            return &map;
    return nullptr;
}

const PolygonMap* findPolygonMap(const Layer& layer, Id type, const std::string& name) {
    for (const PolygonMap& map : layer.polygonMaps)
        if (map.type == type && map.name == name)
            return &map;
    return nullptr;
}

std::optional<Box> bounds(const Layer& layer) {
    if (layer.points.empty())
        return std::nullopt;
    Box box{layer.points.front(), layer.points.front()};
    for (const Vec3f& p : layer.points) {
        for (int i = 0; i < 3; ++i) {
            box.min[i] = std::min(box.min[i], p[i]);
            box.max[i] = std::max(box.max[i], p[i]);
        }
    }
    return box;
}

bool ordinalLess(const std::string& a, const std::string& b) {
    // Nearly every ordinal has bytes of 0x80 and above, which a signed
    // comparison would put first.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    });
}

namespace {

std::vector<const Block*> sortedBlocks(const Surface& surface, bool wantShaders, Id channel) {
    std::vector<const Block*> blocks;
    for (const Block& block : surface.blocks) {
        const bool shader = block.kind == ids::SHDR;
        if (shader == wantShaders && (wantShaders || block.channel == channel))
            blocks.push_back(&block);
    }
    std::stable_sort(blocks.begin(), blocks.end(),
                     [](const Block* a, const Block* b) { return ordinalLess(a->ordinal, b->ordinal); });
    return blocks;
}

} // namespace

std::vector<const Block*> textureLayers(const Surface& surface, Id channel) {
    return sortedBlocks(surface, false, channel);
}

std::vector<const Block*> shaders(const Surface& surface) {
    return sortedBlocks(surface, true, 0);
}

bool isValueChannel(Id id) {
    using namespace ids;
    static constexpr Id channels[] = {LUMI, DIFF, SPEC, REFL, TRAN, TRNL, GLOS, SHRP, BUMP,
                                      RIND, RSAN, RBLR, TBLR, CLRH, CLRF, ADTR, GVAL};
    return std::find(std::begin(channels), std::end(channels), id) != std::end(channels);
}

float channelValue(const Surface& surface, Id channel) {
    if (const auto it = surface.values.find(channel); it != surface.values.end())
        return it->second.value;
    switch (channel) {
    case ids::DIFF:
    case ids::BUMP:
    case ids::RIND:
        return 1.0f;
    case ids::GLOS:
        return 0.4f;
    default:
        return 0.0f;
    }
}

Vec3f baseColor(const Surface& surface) {
    if (surface.color)
        return surface.color->value;
    constexpr float grey = 200.0f / 255.0f;
    return {grey, grey, grey};
}

uint16_t minimumDimension(Id type) {
    switch (type) {
    case ids::PICK:
        return 0;
    case ids::TXUV:
        return 2;
    case toId("RGB "):
    case toId("MORF"):
    case toId("SPOT"):
    case toId("NORM"):
        return 3;
    case toId("RGBA"):
        return 4;
    default:
        return 1;
    }
}

} // namespace headless::lwo2
