#include "headless/lwo2/lwo2_reader.h"

#include "headless/lwo2/iff_cursor.h"
#include "headless/lwo2/lwo2_chunk_ids.h"
#include "headless/lwo2/lwo2_read_context.h"
#include "headless/lwo2/lwo2_surface_reader.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <new>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace headless::lwo2 {
namespace {

using namespace chunk_ids;

constexpr Id ISEQ = toId("ISEQ"), ANIM = toId("ANIM"), XREF = toId("XREF"), STCC = toId("STCC");

// Where the index rules of the current layer stand: point and polygon
// indices in records are relative to the latest PNTS and POLS chunk.
struct LayerState {
    bool hasPoints = false;
    uint32_t pointBase = 0;
    uint32_t pointCount = 0;
    bool hasPolygons = false;
    uint32_t polygonBase = 0;
    uint32_t polygonCount = 0;
    bool skipped = false; // the latest POLS was of a type the model leaves out
    Id skippedType = 0;   // that type (any ID, 0 included)
    std::optional<MapOptions> pendingOptions;
    std::map<std::pair<Id, std::string>, size_t> vertexMapIndex;
    std::vector<std::unordered_map<uint32_t, size_t>> recordOfPoint; // per vertex map, when needed
    std::map<std::pair<Id, std::string>, size_t> polygonMapIndex;
};

// Offsets kept for the checks made once the whole file is read.
struct LayerPlace {
    size_t offset = 0;
    std::optional<size_t> bboxOffset;
};

class Parser {
public:
    Parser(std::span<const uint8_t> file, std::string_view fileName) : file_(file), context_(fileName) {}

    // The form's first twelve bytes alone: empty when they start an LWO2
    // form, else the error the whole file would give.
    std::string headerError() {
        Cursor c(file_, 0, file_.size());
        if (file_.size() < 12 || c.id4() != ids::FORM || (c.u4(), c.id4()) != ids::LWO2)
            form();
        return context_.takeError();
    }

    ReadResult run() {
        ReadResult result;
        if (form())
            result.object = std::move(object_);
        result.error = context_.takeError();
        result.notes = context_.takeNotes();
        result.linkSteps = linkSteps_;
        return result;
    }

private:
    bool fail(size_t offset, const std::string& text) { return context_.fail(offset, text); }
    bool failed(const Cursor& c, const std::string& context = "") { return context_.failed(c, context); }
    void note(size_t offset, const std::string& text) { context_.note(offset, text); }

    // --- the form -------------------------------------------------------

    bool form() {
        Cursor c(file_, 0, file_.size());
        if (file_.size() < 12)
            return fail(0,
                        "a file of " + std::to_string(file_.size()) + " bytes is too short for an IFF form");
        const Id magic = c.id4();
        if (magic != ids::FORM)
            return fail(0, "not an IFF form: the file starts with " + idText(magic));
        const uint32_t formSize = c.u4();
        const Id type = c.id4();
        if (type != ids::LWO2)
            return fail(8, "the form type is " + idText(type) + ", not LWO2");
        if (formSize < 4)
            return fail(4, "form size " + std::to_string(formSize) + " does not cover the form type");
        const size_t formEnd = size_t{8} + formSize;
        if (formEnd > file_.size())
            return truncated(formEnd);
        if (formEnd < file_.size())
            note(formEnd,
                 "ignored " + std::to_string(file_.size() - formEnd) + " bytes after the end of the form");

        Cursor top(file_, 12, formEnd);
        while (!top.atEnd()) {
            if (top.remaining() < 8) {
                note(top.offset(),
                     "skipped " + std::to_string(top.remaining()) + " bytes too short for a chunk");
                break;
            }
            ChunkHeader header;
            if (!top.chunk(header, SizeField::Four)) {
                ReadContext::Scope scope(context_, header.id);
                return failed(top);
            }
            ReadContext::Scope scope(context_, header.id);
            Cursor body = top.body(header);
            if (!chunk(header, body))
                return false;
        }
        return finish();
    }

    // The form size promises more bytes than the file has: name the chunk
    // the file ends in.
    bool truncated(size_t formEnd) {
        size_t pos = 12;
        while (pos < formEnd && file_.size() - pos >= 8) {
            Cursor c(file_, pos, pos + 8);
            const Id id = c.id4();
            const size_t size = c.u4();
            const size_t end = pos + 8 + size;
            if (end > file_.size()) {
                ReadContext::Scope scope(context_, id);
                return fail(pos, "the file ends " + std::to_string(file_.size() - pos - 8) +
                                     " bytes into this chunk of " + std::to_string(size) + " (truncated)");
            }
            pos = end + (size & 1);
        }
        if (pos >= file_.size())
            return fail(file_.size(), "the file ends here, " + std::to_string(formEnd - file_.size()) +
                                          " bytes before the end of the form (truncated)");
        return fail(pos, "the file ends inside a chunk header (truncated)");
    }

    bool chunk(const ChunkHeader& header, Cursor& c) {
        switch (header.id) {
        case TAGS:
            return tags(c);
        case LAYR:
            return layer(header, c);
        case PNTS:
            return points(header, c);
        case BBOX:
            return box(header, c);
        case VMPA:
            return mapOptions(header, c);
        case VMAP:
            return vertexMap(header, c);
        case VMAD:
            return polygonMap(header, c);
        case POLS:
            return polygons(header, c);
        case PTAG:
            return polygonTags(header, c);
        case ENVL:
            return envelope(c);
        case CLIP:
            return clip(header, c);
        case ids::SURF:
            return surface(header, c);
        default:
            note(header.offset, "skipped chunk " + idText(header.id));
            return true;
        }
    }

    // --- file-wide lists ------------------------------------------------

    bool tags(Cursor& c) {
        tagBase_ = static_cast<uint32_t>(object_.tags.size());
        while (!c.atEnd()) {
            std::string tag = c.s0();
            if (c.failed())
                return failed(c, "tag " + std::to_string(object_.tags.size() - tagBase_) + ": ");
            object_.tags.push_back(std::move(tag));
        }
        tagCount_ = static_cast<uint32_t>(object_.tags.size()) - tagBase_;
        hasTags_ = true;
        return true;
    }

    bool envelope(Cursor& c) {
        Envelope envelope;
        envelope.index = c.vx();
        const auto body = c.bytes(c.remaining());
        if (c.failed())
            return failed(c);
        envelope.body.assign(body.begin(), body.end());
        object_.envelopes.push_back(std::move(envelope));
        return true;
    }

    bool clip(const ChunkHeader& header, Cursor& c) {
        Clip clip;
        clip.index = c.u4();
        if (c.failed())
            return failed(c);
        bool first = true;
        const bool ok = context_.eachSubChunk(c, [&](const ChunkHeader& sub, Cursor& body) {
            if (first && sub.id == ids::STIL) {
                clip.still = true;
                clip.fileName = body.s0();
                if (body.failed())
                    return failed(body);
            } else {
                if (first) {
                    const bool source = sub.id == ISEQ || sub.id == ANIM || sub.id == XREF || sub.id == STCC;
                    note(sub.offset, source ? "clip " + std::to_string(clip.index) + " is an " +
                                                  idText(sub.id) + " clip, kept as a non-still"
                                            : "clip " + std::to_string(clip.index) + " starts with " +
                                                  idText(sub.id) + " instead of its source");
                }
                clip.subChunks.push_back(readRaw(sub, body));
            }
            first = false;
            return true;
        });
        if (!ok)
            return false;
        if (first)
            note(header.offset, "clip " + std::to_string(clip.index) + " has no source");
        object_.clips.push_back(std::move(clip));
        clipOffsets_.push_back(header.offset);
        return true;
    }

    // --- layers and geometry -----------------------------------------------

    // Points, polygons, corners and map records (with their values) of the
    // whole file, counted before the arrays that hold them grow, so that a
    // small file of many tiny records cannot make the reader allocate
    // without bound.
    bool spend(size_t offset, size_t amount) {
        if (amount > kMaxGeometry - geometry_)
            return fail(offset, "the file holds more than " + std::to_string(kMaxGeometry) +
                                    " points, polygons, corners and map values");
        geometry_ += amount;
        return true;
    }

    bool layer(const ChunkHeader& header, Cursor& c) {
        Layer layer;
        layer.number = c.u2();
        layer.flags = c.u2();
        layer.pivot = c.vec12();
        layer.name = c.s0();
        if (c.remaining() >= 2)
            layer.parent = c.i2();
        if (c.failed())
            return failed(c);
        startLayer(std::move(layer), header.offset);
        return true;
    }

    void startLayer(Layer layer, size_t offset) {
        object_.layers.push_back(std::move(layer));
        layerPlaces_.push_back(LayerPlace{offset, std::nullopt});
        state_ = LayerState{};
    }

    // Data before any LAYR belongs to an unnamed layer 0.
    Layer& currentLayer(size_t offset) {
        if (object_.layers.empty())
            startLayer(Layer{}, offset);
        return object_.layers.back();
    }

    bool points(const ChunkHeader& header, Cursor& c) {
        Layer& layer = currentLayer(header.offset);
        if (header.size % 12 != 0)
            return fail(header.offset, "size " + std::to_string(header.size) + " is not a multiple of 12");
        const uint32_t count = header.size / 12;
        state_.pointBase = static_cast<uint32_t>(layer.points.size());
        state_.pointCount = count;
        state_.hasPoints = true;
        if (!spend(header.offset, count))
            return false;
        layer.points.reserve(layer.points.size() + count);
        for (uint32_t i = 0; i < count; ++i)
            layer.points.push_back(c.vec12());
        if (c.failed())
            return failed(c);
        return true;
    }

    bool box(const ChunkHeader& header, Cursor& c) {
        Layer& layer = currentLayer(header.offset);
        Box box;
        box.min = c.vec12();
        box.max = c.vec12();
        if (c.failed())
            return failed(c);
        layer.bbox = box;
        layerPlaces_.back().bboxOffset = header.offset;
        return true;
    }

    bool mapOptions(const ChunkHeader& header, Cursor& c) {
        currentLayer(header.offset);
        MapOptions options;
        options.uvSubdivision = c.i4();
        options.sketchColor = c.i4();
        if (c.failed())
            return failed(c);
        state_.pendingOptions = options;
        return true;
    }

    // The fixed fields of VMAP and VMAD, and whether the map can be kept.
    bool mapHeader(const ChunkHeader& header, Cursor& c, Id& type, uint16_t& dimension, std::string& name,
                   bool& keep) {
        type = c.id4();
        dimension = c.u2();
        name = c.s0();
        if (c.failed())
            return failed(c);
        if (!state_.hasPoints)
            return fail(header.offset, idText(header.id) + " before any PNTS in this layer");
        keep = true;
        const uint16_t least = minimumDimension(type);
        if (dimension < least) {
            note(header.offset, "skipped " + idText(header.id) + " " + idText(type) + " " + quoted(name) +
                                    ": dimension " + std::to_string(dimension) + ", needs at least " +
                                    std::to_string(least));
            keep = false;
        }
        return true;
    }

    bool pointIndex(Cursor& c, size_t record, uint32_t& point) {
        const size_t at = c.offset();
        const uint32_t stored = c.vx();
        if (c.failed())
            return failed(c, "record " + std::to_string(record) + ": ");
        if (stored >= state_.pointCount)
            return fail(at, "record " + std::to_string(record) + ": point " + std::to_string(stored) +
                                " is past the " + std::to_string(state_.pointCount) +
                                " points of the latest PNTS");
        point = state_.pointBase + stored;
        return true;
    }

    // Room for one record of `fixed` index bytes and `dimension` values must
    // remain before anything is allocated for it.
    bool recordFits(Cursor& c, size_t record, size_t fixed, uint16_t dimension) {
        const size_t need = fixed + size_t{4} * dimension;
        if (c.remaining() >= need)
            return true;
        return fail(c.offset(), "record " + std::to_string(record) + " needs at least " +
                                    std::to_string(need) + " bytes, " + std::to_string(c.remaining()) +
                                    " remain");
    }

    bool vertexMap(const ChunkHeader& header, Cursor& c) {
        Layer& layer = currentLayer(header.offset);
        const std::optional<MapOptions> options = std::exchange(state_.pendingOptions, std::nullopt);
        Id type = 0;
        uint16_t dimension = 0;
        std::string name;
        bool keep = false;
        if (!mapHeader(header, c, type, dimension, name, keep))
            return false;
        if (!keep)
            return true;

        const auto key = std::make_pair(type, name);
        auto found = state_.vertexMapIndex.find(key);
        if (found == state_.vertexMapIndex.end()) {
            VertexMap map;
            map.type = type;
            map.name = name;
            map.dimension = dimension;
            map.options = options;
            layer.vertexMaps.push_back(std::move(map));
            state_.recordOfPoint.emplace_back();
            found = state_.vertexMapIndex.emplace(key, layer.vertexMaps.size() - 1).first;
        } else if (layer.vertexMaps[found->second].dimension != dimension) {
            note(header.offset, "skipped VMAP " + idText(type) + " " + quoted(name) + " of dimension " +
                                    std::to_string(dimension) + ": an earlier chunk gave it " +
                                    std::to_string(layer.vertexMaps[found->second].dimension));
            return true;
        }
        VertexMap& map = layer.vertexMaps[found->second];
        auto& recordOf = state_.recordOfPoint[found->second];

        for (size_t record = 0; !c.atEnd(); ++record) {
            uint32_t point = 0;
            if (!recordFits(c, record, 2, dimension) || !pointIndex(c, record, point))
                return false;
            // A later record for the same point replaces the earlier one.
            // Records in ascending point order, as files write them, cannot
            // repeat a point; the index of records by point is built once
            // they stop coming in that order.
            size_t slot = map.points.size();
            const bool ascending = recordOf.empty() && (map.points.empty() || point > map.points.back());
            if (!ascending && recordOf.empty())
                for (size_t r = 0; r < map.points.size(); ++r)
                    recordOf.emplace(map.points[r], r);
            if (const auto it = ascending ? recordOf.end() : recordOf.find(point); it != recordOf.end()) {
                slot = it->second;
            } else {
                if (!spend(c.offset(), size_t{1} + dimension))
                    return false;
                if (!ascending)
                    recordOf.emplace(point, slot);
                map.points.push_back(point);
                map.values.resize(map.values.size() + dimension);
            }
            for (uint16_t d = 0; d < dimension; ++d)
                map.values[slot * dimension + d] = c.f4();
            if (c.failed())
                return failed(c, "record " + std::to_string(record) + ": ");
        }
        return true;
    }

    bool polygonMap(const ChunkHeader& header, Cursor& c) {
        Layer& layer = currentLayer(header.offset);
        const std::optional<MapOptions> options = std::exchange(state_.pendingOptions, std::nullopt);
        Id type = 0;
        uint16_t dimension = 0;
        std::string name;
        bool keep = false;
        if (!mapHeader(header, c, type, dimension, name, keep))
            return false;
        if (!state_.hasPolygons)
            return fail(header.offset, "VMAD before any POLS in this layer");
        if (!keep)
            return true;
        if (state_.skipped) {
            note(header.offset, "skipped VMAD " + idText(type) + " " + quoted(name) + " of the " +
                                    idText(state_.skippedType) + " polygons");
            return true;
        }

        const auto key = std::make_pair(type, name);
        auto found = state_.polygonMapIndex.find(key);
        if (found == state_.polygonMapIndex.end()) {
            PolygonMap map;
            map.type = type;
            map.name = name;
            map.dimension = dimension;
            map.options = options;
            layer.polygonMaps.push_back(std::move(map));
            found = state_.polygonMapIndex.emplace(key, layer.polygonMaps.size() - 1).first;
        } else if (layer.polygonMaps[found->second].dimension != dimension) {
            note(header.offset, "skipped VMAD " + idText(type) + " " + quoted(name) + " of dimension " +
                                    std::to_string(dimension) + ": an earlier chunk gave it " +
                                    std::to_string(layer.polygonMaps[found->second].dimension));
            return true;
        }
        PolygonMap& map = layer.polygonMaps[found->second];

        size_t strays = 0;
        for (size_t record = 0; !c.atEnd(); ++record) {
            uint32_t point = 0;
            if (!recordFits(c, record, 4, dimension) || !pointIndex(c, record, point))
                return false;
            const size_t at = c.offset();
            const uint32_t stored = c.vx();
            if (c.failed())
                return failed(c, "record " + std::to_string(record) + ": ");
            if (stored >= state_.polygonCount)
                return fail(at, "record " + std::to_string(record) + ": polygon " + std::to_string(stored) +
                                    " is past the " + std::to_string(state_.polygonCount) +
                                    " polygons of the latest POLS");
            const uint32_t polygon = state_.polygonBase + stored;
            if (!spend(at, size_t{1} + dimension))
                return false;
            const auto& corners = layer.polygons[polygon].points;
            const bool onPolygon = std::find(corners.begin(), corners.end(), point) != corners.end();
            const size_t first = map.values.size();
            for (uint16_t d = 0; d < dimension; ++d)
                map.values.push_back(c.f4());
            if (c.failed())
                return failed(c, "record " + std::to_string(record) + ": ");
            if (!onPolygon) {
                map.values.resize(first);
                ++strays;
                continue;
            }
            map.points.push_back(point);
            map.polygons.push_back(polygon);
        }
        if (strays > 0)
            note(header.offset, "dropped " + std::to_string(strays) + " records of VMAD " + idText(type) +
                                    " " + quoted(name) + " whose point is not a vertex of their polygon");
        return true;
    }

    bool polygons(const ChunkHeader& header, Cursor& c) {
        Layer& layer = currentLayer(header.offset);
        const Id type = c.id4();
        if (c.failed())
            return failed(c);
        if (!state_.hasPoints)
            return fail(header.offset, "POLS before any PNTS in this layer");
        const bool keep = type == ids::FACE || type == ids::PTCH;
        state_.hasPolygons = true;
        state_.polygonBase = static_cast<uint32_t>(layer.polygons.size());
        state_.skipped = !keep;
        state_.skippedType = keep ? 0 : type;

        if (keep && !countPolygons(c, layer))
            return false;
        uint32_t count = 0;
        for (; !c.atEnd(); ++count) {
            const size_t at = c.offset();
            const uint16_t word = c.u2();
            if (c.failed())
                return failed(c, "polygon " + std::to_string(count) + ": ");
            const uint16_t corners = word & 0x03FF;
            if (corners == 0)
                return fail(at, "polygon " + std::to_string(count) + " has no vertices");
            if (c.remaining() < size_t{2} * corners)
                return fail(at, "polygon " + std::to_string(count) + " has " + std::to_string(corners) +
                                    " vertices, but only " + std::to_string(c.remaining()) + " bytes remain");
            Polygon polygon;
            polygon.type = type;
            polygon.flags = static_cast<uint16_t>(word >> 10);
            polygon.points.reserve(corners);
            for (uint16_t k = 0; k < corners; ++k) {
                const size_t vertexAt = c.offset();
                const uint32_t stored = c.vx();
                if (c.failed())
                    return failed(c,
                                  "polygon " + std::to_string(count) + " vertex " + std::to_string(k) + ": ");
                if (stored >= state_.pointCount)
                    return fail(vertexAt, "polygon " + std::to_string(count) + " vertex " +
                                              std::to_string(k) + " is point " + std::to_string(stored) +
                                              ", past the " + std::to_string(state_.pointCount) +
                                              " points of the latest PNTS");
                polygon.points.push_back(state_.pointBase + stored);
            }
            if (keep)
                layer.polygons.push_back(std::move(polygon));
        }
        state_.polygonCount = count;
        if (!keep)
            note(header.offset, "skipped " + std::to_string(count) + " polygons of type " + idText(type));
        return true;
    }

    // The polygons and corners of a POLS chunk counted against the file's
    // budget before any is kept, and room made for them at once. The count
    // stops where the chunk stops making sense; the reading after it fails there.
    bool countPolygons(const Cursor& chunk, Layer& layer) {
        Cursor c = chunk;
        size_t count = 0;
        while (!c.atEnd()) {
            const size_t at = c.offset();
            const uint16_t corners = c.u2() & 0x03FF;
            if (c.failed() || corners == 0 || c.remaining() < size_t{2} * corners)
                break;
            for (uint16_t k = 0; k < corners && !c.failed(); ++k)
                c.vx();
            if (c.failed())
                break;
            if (!spend(at, size_t{1} + corners))
                return false;
            ++count;
        }
        layer.polygons.reserve(layer.polygons.size() + count);
        return true;
    }

    bool polygonTags(const ChunkHeader& header, Cursor& c) {
        Layer& layer = currentLayer(header.offset);
        const Id type = c.id4();
        if (c.failed())
            return failed(c);
        if (!state_.hasPolygons)
            return fail(header.offset, "PTAG before any POLS in this layer");
        if (state_.skipped) {
            note(header.offset,
                 "skipped PTAG " + idText(type) + " of the " + idText(state_.skippedType) + " polygons");
            return true;
        }
        std::optional<uint32_t> Polygon::*slot = nullptr;
        switch (type) {
        case ids::SURF:
            slot = &Polygon::surface;
            break;
        case ids::PART:
            slot = &Polygon::part;
            break;
        case ids::SMGP:
            slot = &Polygon::smoothingGroup;
            break;
        default:
            note(header.offset, "skipped PTAG " + idText(type));
            return true;
        }
        for (size_t record = 0; !c.atEnd(); ++record) {
            const size_t at = c.offset();
            const uint32_t stored = c.vx();
            const size_t tagAt = c.offset();
            const uint16_t tag = c.u2();
            if (c.failed())
                return failed(c, "record " + std::to_string(record) + ": ");
            if (stored >= state_.polygonCount)
                return fail(at, "record " + std::to_string(record) + ": polygon " + std::to_string(stored) +
                                    " is past the " + std::to_string(state_.polygonCount) +
                                    " polygons of the latest POLS");
            if (!hasTags_)
                return fail(tagAt, "record " + std::to_string(record) + ": tag " + std::to_string(tag) +
                                       " with no TAGS before it");
            if (tag >= tagCount_)
                return fail(tagAt, "record " + std::to_string(record) + ": tag " + std::to_string(tag) +
                                       " is past the " + std::to_string(tagCount_) +
                                       " strings of the latest TAGS");
            layer.polygons[state_.polygonBase + stored].*slot = tagBase_ + tag;
        }
        return true;
    }

    // --- surfaces ---------------------------------------------------------

    bool surface(const ChunkHeader& header, Cursor& c) {
        Surface surface;
        if (!readSurface(context_, c, surface))
            return false;
        object_.surfaces.push_back(std::move(surface));
        surfaceOffsets_.push_back(header.offset);
        return true;
    }

    // --- checks across chunks ----------------------------------------------

    // Layers, clips and surfaces refer to each other by number, index and
    // name, in any chunk order; these checks wait for the whole file.
    bool finish() {
        if (!layerLinks())
            return false;
        namesAndClips();
        return true;
    }

    bool layerLinks() {
        const std::optional<size_t> looping = firstLayerInParentCycle(object_, linkSteps_);
        std::unordered_set<uint16_t> numbers, every;
        for (const Layer& layer : object_.layers)
            every.insert(layer.number);
        for (size_t i = 0; i < object_.layers.size(); ++i) {
            const Layer& layer = object_.layers[i];
            const LayerPlace& place = layerPlaces_[i];
            const std::string which = "layer " + std::to_string(layer.number);
            if (!numbers.insert(layer.number).second)
                context_.noteAt("FORM.LAYR", place.offset,
                                which + " repeats an earlier layer's number; the first is used");
            if (layer.parent >= 0 && !every.contains(static_cast<uint16_t>(layer.parent)))
                context_.noteAt("FORM.LAYR", place.offset,
                                which + " names parent " + std::to_string(layer.parent) +
                                    ", which no layer has; it is a root");
            if (looping == i)
                return context_.failAt("FORM.LAYR", place.offset,
                                       "the parents of " + which + " form a cycle");
            if (layer.bbox && layer.bbox != bounds(layer))
                context_.noteAt("FORM.BBOX", *place.bboxOffset,
                                which + ": BBOX differs from the bounds of its points");
        }
        return true;
    }

    void namesAndClips() {
        std::set<uint32_t> clipIndices;
        for (size_t i = 0; i < object_.clips.size(); ++i)
            if (!clipIndices.insert(object_.clips[i].index).second)
                context_.noteAt("FORM.CLIP", clipOffsets_[i],
                                "clip index " + std::to_string(object_.clips[i].index) +
                                    " repeats an earlier clip's; the first is used");
        std::set<std::string> names;
        for (size_t i = 0; i < object_.surfaces.size(); ++i) {
            const Surface& s = object_.surfaces[i];
            auto noteHere = [&](const std::string& text) {
                context_.noteAt("FORM.SURF", surfaceOffsets_[i], text);
            };
            if (!names.insert(s.name).second)
                noteHere("surface " + quoted(s.name) + " repeats an earlier surface's name");
            auto checkClip = [&](uint32_t index, const std::string& what) {
                if (index != 0 && findClip(object_, index) == nullptr)
                    noteHere("surface " + quoted(s.name) + ": " + what + " names clip " +
                             std::to_string(index) + ", which the file does not have");
            };
            if (s.reflectionImage)
                checkClip(*s.reflectionImage, "RIMG");
            if (s.refractionImage)
                checkClip(*s.refractionImage, "TIMG");
            for (const Block& b : s.blocks)
                if (b.kind == ids::IMAP)
                    checkClip(b.image, "an image layer");
        }
    }

    std::span<const uint8_t> file_;
    ReadContext context_;

    Object object_;
    LayerState state_;
    std::vector<LayerPlace> layerPlaces_;
    std::vector<size_t> clipOffsets_;
    std::vector<size_t> surfaceOffsets_;
    size_t geometry_ = 0; // what spend() counted
    size_t linkSteps_ = 0;
    bool hasTags_ = false;
    uint32_t tagBase_ = 0;  // first string of the latest TAGS in object_.tags
    uint32_t tagCount_ = 0; // strings in the latest TAGS
};

} // namespace

ReadResult readLwo2(std::span<const uint8_t> bytes, std::string_view fileName) {
    try {
        return Parser(bytes, fileName).run();
    } catch (const std::bad_alloc&) {
        ReadResult result;
        result.error = std::string(fileName) + ": out of memory";
        return result;
    } catch (const std::exception& e) {
        ReadResult result;
        result.error = std::string(fileName) + ": " + e.what();
        return result;
    }
}

ReadResult readLwo2File(const std::string& path) {
    ReadResult result;
    try {
        std::ifstream in(path, std::ios::binary | std::ios::ate);
        if (!in) {
            result.error = path + ": cannot open the file";
            return result;
        }
        const std::streamoff size = in.tellg();
        if (size < 0) {
            result.error = path + ": cannot read the file";
            return result;
        }
        // The first bytes tell a file that is no object before it is read whole.
        std::vector<uint8_t> bytes(static_cast<size_t>(std::min<std::streamoff>(size, 12)));
        in.seekg(0);
        if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
            result.error = path + ": cannot read the file";
            return result;
        }
        if (std::string error = Parser(bytes, path).headerError(); !error.empty()) {
            result.error = std::move(error);
            return result;
        }
        if (static_cast<uint64_t>(size) > kMaxFileSize) {
            result.error = path + ": " + std::to_string(size) +
                           " bytes is too large for an object file (at most " + std::to_string(kMaxFileSize) +
                           ")";
            return result;
        }
        bytes.resize(static_cast<size_t>(size));
        if (!in.read(reinterpret_cast<char*>(bytes.data()) + 12, size - 12)) {
            result.error = path + ": cannot read the file";
            return result;
        }
        return readLwo2(bytes, path);
    } catch (const std::exception& e) {
        result.error = path + ": " + e.what();
        return result;
    }
}

} // namespace headless::lwo2
