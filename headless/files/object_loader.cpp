#include "headless/files/object_loader.h"

#include "headless/files/surface_loader.h"
#include "headless/lwo2/lwo2_reader.h"

#include <cstdio>
#include <exception>
#include <utility>

namespace headless::files {

namespace {

std::string layerList(const lwo2::Object& object) {
    std::string list;
    for (const lwo2::Layer& layer : object.layers)
        list += (list.empty() ? "" : ", ") + std::to_string(layer.number + 1);
    return list.empty() ? "none" : list;
}

VMap& mapOf(Scene& scene, Geometry& geometry, lwo2::Id type, const std::string& name, int dimension) {
    for (VMap& map : geometry.vmaps)
        if (map.type == type && map.name == name)
            return map;
    if (scene.vmapId(type, name) == 0)
        scene.vmapNames.push_back(VMapName{scene.newHandle(), type, name, dimension});
    geometry.vmaps.push_back(VMap{type, name, dimension, {}, {}});
    return geometry.vmaps.back();
}

std::vector<float> slice(const std::vector<float>& values, size_t record, uint16_t dimension, int size) {
    const auto first = values.begin() + static_cast<std::ptrdiff_t>(record * dimension);
    std::vector<float> out(first, first + dimension);
    out.resize(static_cast<size_t>(size), 0.0f);
    return out;
}

} // namespace

std::string objectItemName(const std::string& fileStem, const lwo2::Object& object,
                           const lwo2::Layer& layer) {
    if (object.layers.size() < 2)
        return fileStem;
    return fileStem + ":" + (layer.name.empty() ? "Layer " + std::to_string(layer.number + 1) : layer.name);
}

LWItemID ObjectLoader::load(const ObjectRequest& request, std::string& error) {
    const std::string fileName = request.path.generic_string();
    auto known = m_Files.find(fileName);
    if (known == m_Files.end()) {
        lwo2::ReadResult read = lwo2::readLwo2File(request.path.string());
        if (!read.ok()) {
            error = read.error;
            return 0;
        }
        m_Host.noteFileRead(request.path.string());
        m_Notes.insert(m_Notes.end(), read.notes.begin(), read.notes.end());
        known = m_Files.emplace(fileName, std::move(read.object)).first;
    }
    return load(known->second, fileName, request, error);
}

LWItemID ObjectLoader::load(const lwo2::Object& object, const std::string& fileName,
                            const ObjectRequest& request, std::string& error) {
    const lwo2::Layer* layer = nullptr;
    if (request.layer >= 0) {
        layer = request.layer <= 0xFFFF ? findLayer(object, static_cast<uint16_t>(request.layer)) : nullptr;
        if (layer == nullptr) {
            error = fileName + ": there is no layer " + std::to_string(request.layer + 1) +
                    " (the file's layers: " + layerList(object) + ")";
            return 0;
        }
    } else if (!object.layers.empty()) {
        layer = &object.layers.front();
    }

    Scene& scene = m_Host.scene();
    if (request.number != 0 && (request.number >> 28 != 1 || scene.find(request.number) != nullptr)) {
        char number[16];
        std::snprintf(number, sizeof number, "%08x", request.number);
        error = fileName + ": item number " + number + " is in use or not an object's";
        return 0;
    }
    const std::string stem = std::filesystem::path(fileName).stem().string();
    const lwo2::Layer none;
    const lwo2::Layer& chosen = layer ? *layer : none;
    const std::string name = request.name.empty()       ? objectItemName(stem, object, chosen)
                             : object.layers.size() < 2 ? request.name
                                                        : objectItemName(request.name, object, chosen);
    // A polygon costs a record of its own besides its corners.
    size_t size = chosen.points.size() + chosen.polygons.size();
    for (const lwo2::Polygon& p : chosen.polygons)
        size += p.points.size();
    for (const lwo2::VertexMap& m : chosen.vertexMaps)
        size += m.values.size();
    for (const lwo2::PolygonMap& m : chosen.polygonMaps)
        size += m.values.size();
    if (size > kMaxGeometry - m_Loaded) {
        error = fileName + ": the scene's objects would hold more than " + std::to_string(kMaxGeometry) +
                " points, polygons, corners and map values, more than the headless host takes";
        return 0;
    }
    m_Loaded += size;
    try {
        const LWItemID item = scene.addObject(name, fileName, request.number);
        addGeometry(item, object, chosen, fileName);
        if (m_WithSurfaces.insert(fileName).second)
            addObjectSurfaces(m_Host, object, fileName, m_Notes);
        return item;
    } catch (const std::exception& e) {
        error = fileName + ": " + e.what();
        return 0;
    }
}

void ObjectLoader::addGeometry(LWItemID item, const lwo2::Object& object, const lwo2::Layer& layer,
                               const std::string& fileName) {
    Scene& scene = m_Host.scene();
    Item& target = scene.item(item);
    target.pivot = {layer.pivot[0], layer.pivot[1], layer.pivot[2]};
    Geometry& geometry = target.geometry;

    std::vector<LWPntID> points;
    points.reserve(layer.points.size());
    geometry.points.reserve(layer.points.size());
    for (const lwo2::Vec3f& p : layer.points) {
        points.push_back(scene.newHandle());
        geometry.points.push_back(Point{points.back(), p, p});
    }

    std::vector<LWPolID> polygons;
    polygons.reserve(layer.polygons.size());
    geometry.polygons.reserve(layer.polygons.size());
    size_t untagged = 0;
    for (const lwo2::Polygon& p : layer.polygons) {
        Polygon polygon;
        polygon.id = scene.newHandle();
        polygon.points.reserve(p.points.size());
        for (uint32_t index : p.points)
            polygon.points.push_back(points[index]);
        if (p.surface)
            polygon.surface = object.tags[*p.surface];
        else
            ++untagged;
        if (p.part)
            polygon.part = object.tags[*p.part];
        polygons.push_back(polygon.id);
        geometry.polygons.push_back(std::move(polygon));
    }
    if (untagged > 0)
        m_Notes.push_back(fileName + ": layer " + std::to_string(layer.number + 1) + ": " +
                          std::to_string(untagged) + " polygons have no surface");

    for (const lwo2::VertexMap& m : layer.vertexMaps) {
        VMap& map = mapOf(scene, geometry, m.type, m.name, m.dimension);
        // Records usually come in point order, which is handle order for a
        // new item: then the end of the map is where each one goes (the
        // hint only saves the search; any order gives the same map).
        for (size_t r = 0; r < m.points.size(); ++r)
            map.values.insert_or_assign(map.values.end(), points[m.points[r]],
                                        slice(m.values, r, m.dimension, map.dimension));
    }
    for (const lwo2::PolygonMap& m : layer.polygonMaps) {
        VMap& map = mapOf(scene, geometry, m.type, m.name, m.dimension);
        if (map.dimension != m.dimension)
            m_Notes.push_back(fileName + ": VMAD " + lwo2::idText(m.type) + " \"" + m.name + "\" has " +
                              std::to_string(m.dimension) + " values a record, its VMAP " +
                              std::to_string(map.dimension) + ": the VMAP's count is kept");
        // A point a polygon uses twice keeps one value there: the last.
        for (size_t r = 0; r < m.points.size(); ++r)
            map.polygonValues.insert_or_assign(map.polygonValues.end(),
                                               {points[m.points[r]], polygons[m.polygons[r]]},
                                               slice(m.values, r, m.dimension, map.dimension));
    }
}

} // namespace headless::files
