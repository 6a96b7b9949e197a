/*
 * Turns parsed LWO2 layers into scene items in two stages. Loading checks the request, creates the
 * item, hands out its handles and registers its maps; filling then copies points, polygons and map
 * values, either at once or later for all waiting items together. The stages are joined by pending
 * records, which point into the parsed objects and carry the first handle and the map indices.
 * Whatever changes shared scene state belongs to the first stage, so that the fills can run side
 * by side.
 */
#include "headless/files/object_loader.h"

#include "headless/files/surface_loader.h"
#include "headless/lwo2/lwo2_reader.h"

#include "base/parallel.h"

#include <cstdio>
#include <exception>
#include <utility>

namespace headless::files {

namespace {

// Numbers are shown counting from 1, as in the interface: stored layers 0 and 2 read "1, 3".
std::string layerList(const lwo2::Object& object) {
    std::string list;
    for (const lwo2::Layer& layer : object.layers)
        list += (list.empty() ? "" : ", ") + std::to_string(layer.number + 1);
    return list.empty() ? "none" : list;
}

// Finds or adds the item's map of this type and name. The dimension takes no part in the match, so
// the first one registered stays. The scene-wide name is added only once, however many items have
// such a map. An index is returned because a reference could dangle when `vmaps` grows.
size_t mapIndex(Scene& scene, Geometry& geometry, lwo2::Id type, const std::string& name, int dimension) {
    for (size_t i = 0; i < geometry.vmaps.size(); ++i)
        if (geometry.vmaps[i].type == type && geometry.vmaps[i].name == name)
            return i;
    if (scene.vmapId(type, name) == 0)
        scene.vmapNames.push_back(VMapName{scene.newHandle(), type, name, dimension});
    geometry.vmaps.emplace_back(type, name, dimension);
    return geometry.vmaps.size() - 1;
}

} // namespace

std::string objectItemName(const std::string& fileStem, const lwo2::Object& object,
                           const lwo2::Layer& layer) {
    // A file without layers also comes here and takes the plain stem.
    if (object.layers.size() < 2)
        return fileStem;
    return fileStem + ":" + (layer.name.empty() ? "Layer " + std::to_string(layer.number + 1) : layer.name);
}

// Looks for the file among those already taken in, then among the results read ahead, and only
// then on disk. A failed read is not kept, so a later request for the same file tries the disk
// again.
LWItemID ObjectLoader::load(const ObjectRequest& request, std::string& error) {
    const std::string fileName = request.path.generic_string();
    auto known = m_Files.find(fileName);
    if (known == m_Files.end()) {
        const auto ahead = m_ReadAhead.find(fileName);
        lwo2::ReadResult read;
        if (ahead != m_ReadAhead.end()) {
            // A result read ahead is used once: it moves on to `m_Files`, or is dropped if the
            // read failed.
            read = std::move(ahead->second);
            m_ReadAhead.erase(ahead);
        } else {
            read = lwo2::readLwo2File(request.path.string());
        }
        if (!read.ok()) {
            error = read.error;
            return 0;
        }
        // The host and the notes hear of a file here, when an item first asks for it, and not when
        // it is read ahead.
        m_Host.noteFileRead(request.path.string());
        m_Notes.insert(m_Notes.end(), read.notes.begin(), read.notes.end());
        // Map nodes stay where they are when other files are added, so pending records may keep
        // pointers into the stored object.
        known = m_Files.emplace(fileName, std::move(read.object)).first;
    }
    return load(known->second, fileName, request, error);
}

// Reads files before they are asked for. Names already known or repeated in `paths` are skipped.
// Each read writes only its own slot of `reads`, and the map is filled afterwards in a plain loop.
// Errors wait in the results until `load` takes them up.
void ObjectLoader::readAhead(const std::vector<std::filesystem::path>& paths) {
    std::vector<std::filesystem::path> unread;
    std::set<std::string> seen;
    for (const std::filesystem::path& path : paths) {
        const std::string fileName = path.generic_string();
        if (!m_Files.contains(fileName) && !m_ReadAhead.contains(fileName) && seen.insert(fileName).second)
            unread.push_back(path);
    }
    std::vector<lwo2::ReadResult> reads(unread.size());
    base::forEachIndex(unread.size(), [&](size_t i) { reads[i] = lwo2::readLwo2File(unread[i].string()); });
    for (size_t i = 0; i < unread.size(); ++i)
        m_ReadAhead.emplace(unread[i].generic_string(), std::move(reads[i]));
}

LWItemID ObjectLoader::load(const lwo2::Object& object, const std::string& fileName,
                            const ObjectRequest& request, std::string& error) {
    const lwo2::Layer* layer = nullptr;
    if (request.layer >= 0) {
        // The range is checked before narrowing; otherwise 65536 would wrap to 0 and find the
        // wrong layer.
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
    // An object's number has 1 as its top hexadecimal digit: 0x10000002 >> 28 is 1 and passes,
    // 0x20000000 >> 28 is 2 and is refused. Zero leaves the choice to the scene.
    if (request.number != 0 && (request.number >> 28 != 1 || scene.find(request.number) != nullptr)) {
        char number[16];
        std::snprintf(number, sizeof number, "%08x", request.number);
        error = fileName + ": item number " + number + " is in use or not an object's";
        return 0;
    }
    const std::string stem = std::filesystem::path(fileName).stem().string();
    static const lwo2::Layer none; // outlives a deferred fill
    const lwo2::Layer& chosen = layer ? *layer : none;
    // With several layers a requested name replaces only the file's part: "Hero" for a layer
    // "Hull" gives "Hero:Hull", which keeps the layers of one file apart.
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
    // Compared by subtraction so that a huge `size` cannot overflow a sum. `m_Loaded` grows only
    // past this check, so it stays within the limit and the difference cannot wrap.
    if (size > kMaxGeometry - m_Loaded) {
        error = fileName + ": the scene's objects would hold more than " + std::to_string(kMaxGeometry) +
                " points, polygons, corners and map values, more than the headless host takes";
        return 0;
    }
    m_Loaded += size;
    try {
        const LWItemID item = scene.addObject(name, fileName, request.number);
        addGeometry(item, object, chosen, fileName);
        // Surfaces belong to the file, so only its first item brings them; later items or layers
        // of the same file skip this.
        if (m_WithSurfaces.insert(fileName).second)
            addObjectSurfaces(m_Host, object, fileName, m_Notes);
        return item;
    } catch (const std::exception& e) {
        error = fileName + ": " + e.what();
        return 0;
    }
}

// Does the part of the work that touches the scene as a whole and queues the rest. `object` and
// `layer` are kept by address, so a caller passing its own object must keep it alive until the
// geometry is filled.
void ObjectLoader::addGeometry(LWItemID item, const lwo2::Object& object, const lwo2::Layer& layer,
                               const std::string& fileName) {
    Scene& scene = m_Host.scene();
    Item& target = scene.item(item);
    target.pivot = {layer.pivot[0], layer.pivot[1], layer.pivot[2]};
    Geometry& geometry = target.geometry;

    // Points and then polygons take consecutive handles.
    PendingGeometry pending{item, &object, &layer, 0, {}};
    const size_t handles = layer.points.size() + layer.polygons.size();
    // `fill` works out handles by adding to the first one, so the run must have no gaps: nothing
    // else may take a handle inside this loop. With 3 points, 2 polygons and a first handle of 10,
    // the points are 10 to 12 and the polygons 13 and 14.
    for (size_t h = 0; h < handles; ++h) {
        const LWPntID handle = scene.newHandle();
        if (h == 0)
            pending.firstHandle = handle;
    }
    size_t untagged = 0;
    for (const lwo2::Polygon& p : layer.polygons)
        if (!p.surface)
            ++untagged;
    if (untagged > 0)
        m_Notes.push_back(fileName + ": layer " + std::to_string(layer.number + 1) + ": " +
                          std::to_string(untagged) + " polygons have no surface");

    // The maps exist, with their scene-wide names, from here on (a bone
    // checks its weight map); their values come with the rest.
    for (const lwo2::VertexMap& m : layer.vertexMaps)
        pending.maps.push_back(mapIndex(scene, geometry, m.type, m.name, m.dimension));
    // A polygon map shares the entry of a vertex map with the same type and name. Indices are
    // queued with vertex maps first and polygon maps second, the order in which `fill` takes them.
    for (const lwo2::PolygonMap& m : layer.polygonMaps) {
        pending.maps.push_back(mapIndex(scene, geometry, m.type, m.name, m.dimension));
        const VMap& map = geometry.vmaps[pending.maps.back()];
        if (map.dimension != m.dimension)
            m_Notes.push_back(fileName + ": VMAD " + lwo2::idText(m.type) + " \"" + m.name + "\" has " +
                              std::to_string(m.dimension) + " values a record, its VMAP " +
                              std::to_string(map.dimension) + ": the VMAP's count is kept");
    }
    m_Pending.push_back(std::move(pending));
    if (!m_Deferring)
        fillGeometry();
}

// Addresses are collected before the fills start, so no item may be added to the scene until they
// are done. Clearing the queue makes a second call do nothing.
void ObjectLoader::fillGeometry() {
    Scene& scene = m_Host.scene();
    std::vector<Geometry*> targets;
    targets.reserve(m_Pending.size());
    for (const PendingGeometry& pending : m_Pending)
        targets.push_back(&scene.item(pending.item).geometry);
    // Each item's geometry is its own; nothing else of the scene changes.
    base::forEachIndex(m_Pending.size(), [&](size_t i) { fill(m_Pending[i], *targets[i]); });
    m_Pending.clear();
}

// May run beside fills of other items, so it must write to `geometry` alone and take nothing new
// from the scene.
void ObjectLoader::fill(const PendingGeometry& pending, Geometry& geometry) {
    const lwo2::Object& object = *pending.object;
    const lwo2::Layer& layer = *pending.layer;
    const LWPntID firstPoint = pending.firstHandle;
    const LWPolID firstPolygon = firstPoint + static_cast<LWPolID>(layer.points.size());
    const auto pointHandle = [&](uint32_t index) { return firstPoint + index; };

    geometry.points.reserve(layer.points.size());
    for (size_t i = 0; i < layer.points.size(); ++i)
        geometry.points.push_back(
            Point{firstPoint + static_cast<LWPntID>(i), layer.points[i], layer.points[i]});

    // The file's tags are the object's, and "" stands for a missing one.
    geometry.tags = object.tags;
    const uint32_t untagged = geometry.tagIndex("");
    size_t corners = 0;
    for (const lwo2::Polygon& p : layer.polygons)
        corners += p.points.size();
    geometry.polygons.reserve(layer.polygons.size());
    geometry.corners.reserve(corners);
    for (size_t i = 0; i < layer.polygons.size(); ++i) {
        const lwo2::Polygon& p = layer.polygons[i];
        // The start of a polygon's corners is the list's size before its own are added, so the
        // polygon must be pushed first. A triangle and then a quad start at 0 and 3.
        geometry.polygons.push_back(Polygon{
            firstPolygon + static_cast<LWPolID>(i), static_cast<uint32_t>(geometry.corners.size()),
            static_cast<uint32_t>(p.points.size()), p.surface.value_or(untagged), p.part.value_or(untagged)});
        for (uint32_t index : p.points)
            geometry.corners.push_back(pointHandle(index));
    }

    // One counter runs through both loops, matching the order in which `addGeometry` queued the
    // indices.
    size_t next = 0;
    for (const lwo2::VertexMap& m : layer.vertexMaps) {
        VMap& map = geometry.vmaps[pending.maps[next++]];
        map.reserve(m.points.size(), 0);
        // Values lie record after record: with 2 values each, record 3 starts at value 6.
        for (size_t r = 0; r < m.points.size(); ++r)
            map.append(pointHandle(m.points[r]), m.values.data() + r * m.dimension, m.dimension);
    }
    // The stride is the file's own record width, which can differ from the dimension kept by a
    // shared map.
    for (const lwo2::PolygonMap& m : layer.polygonMaps) {
        VMap& map = geometry.vmaps[pending.maps[next++]];
        map.reserve(0, m.points.size());
        // A point a polygon uses twice keeps one value there: the last.
        for (size_t r = 0; r < m.points.size(); ++r)
            map.append(pointHandle(m.points[r]), firstPolygon + static_cast<LWPolID>(m.polygons[r]),
                       m.values.data() + r * m.dimension, m.dimension);
    }
    // Sorted only at the end, since vertex and polygon records may both have gone into the same
    // map.
    for (VMap& map : geometry.vmaps)
        map.sort();
}

} // namespace headless::files
