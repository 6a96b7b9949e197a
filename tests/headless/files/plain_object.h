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
        for (LWPntID id : polygon.points)
            corners.push_back(pointAt.at(id));
        p.polygons.emplace_back(corners, polygon.surface);
        p.parts.push_back(polygon.part);
    }
    for (const auto& map : g.vmaps) {
        for (const auto& [point, values] : map.values)
            p.values[{map.type, map.name}][pointAt.at(point)] = values;
        for (const auto& [key, values] : map.polygonValues)
            p.corners[{map.type, map.name}][{pointAt.at(key.first), polygonAt.at(key.second)}] = values;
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
