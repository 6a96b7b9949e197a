// An object of the headless scene as plain data, with handles replaced by
// positions, so that objects of two scenes compare.
#pragma once

#include "headless/scene.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace files_test {

struct Plain {
    std::vector<headless::FVec3> points;
    std::vector<std::pair<std::vector<size_t>, std::string>> polygons; // corners, surface
    std::vector<std::string> parts;
    std::map<std::pair<LWID, std::string>, std::map<size_t, std::vector<float>>> values;
    std::map<std::pair<LWID, std::string>, std::map<std::pair<size_t, size_t>, std::vector<float>>> corners;
    struct Layer {
        int type, projection, axis;
        headless::Vec3 center, size, rotation;
        double widthRepeats, heightRepeats;
        std::string image, uvMap;
        bool operator==(const Layer&) const = default;
    };
    struct Surface {
        std::string name;
        std::map<std::string, std::array<double, 3>> floats;
        std::map<std::string, int> ints;
        std::map<std::string, std::string> images;
        std::map<std::string, std::vector<Layer>> textures;
        std::vector<std::string> shaders;
        bool operator==(const Surface&) const = default;
    };
    std::vector<Surface> surfaces;
    bool operator==(const Plain&) const = default;
};

inline std::string imageFile(const headless::Scene& scene, LWImageID id) {
    for (const headless::Image& i : scene.images)
        if (i.id == id)
            return i.fileName;
    return "";
}

// Floats as an object file holds them.
inline std::array<double, 3> single(const std::array<double, 3>& v) {
    return {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
}

inline Plain plain(const headless::Scene& scene, LWItemID object) {
    const headless::Item& item = *scene.find(object);
    const headless::Geometry& g = item.geometry;
    Plain p;
    std::map<uint32_t, size_t> pointAt, polygonAt;
    for (const auto& point : g.points) {
        pointAt[point.id] = p.points.size();
        p.points.push_back(point.base);
    }
    for (const auto& polygon : g.polygons) {
        polygonAt[polygon.id] = p.polygons.size();
        std::vector<size_t> corners;
        for (LWPntID id : g.cornersOf(polygon))
            corners.push_back(pointAt.at(id));
        p.polygons.emplace_back(corners, g.surfaceOf(polygon));
        p.parts.push_back(g.partOf(polygon));
    }
    for (const auto& map : g.vmaps) {
        for (size_t v = 0; v < map.points().size(); ++v) {
            const auto values = map.valuesAt(v);
            p.values[{map.type, map.name}][pointAt.at(map.points()[v])].assign(values.begin(), values.end());
        }
        for (size_t v = 0; v < map.corners().size(); ++v) {
            const headless::Corner& corner = map.corners()[v];
            const auto values = map.cornerValuesAt(v);
            p.corners[{map.type, map.name}][{pointAt.at(corner.point), polygonAt.at(corner.polygon)}].assign(
                values.begin(), values.end());
        }
    }
    for (const auto& s : scene.surfaces) {
        if (s.objectFile != item.fileName)
            continue;
        Plain::Surface out{s.name, {}, s.ints, {}, {}, {}};
        for (const auto& shader : s.shaders)
            out.shaders.push_back(shader->name);
        for (const auto& [name, value] : s.floats)
            out.floats[name] = single(value);
        for (const auto& [name, image] : s.images)
            out.images[name] = imageFile(scene, image);
        for (const auto& [channel, id] : s.textures)
            for (const auto& t : scene.textures)
                if (t.id == id)
                    for (const auto& l : t.layers)
                        out.textures[channel].push_back({l.type, l.projection, l.axis, single(l.center),
                                                         single(l.size), single(l.rotation), l.widthRepeats,
                                                         l.heightRepeats, imageFile(scene, l.image),
                                                         l.uvMap});
        p.surfaces.push_back(out);
    }
    return p;
}

} // namespace files_test
