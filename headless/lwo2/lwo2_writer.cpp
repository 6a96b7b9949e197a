/*
 * Turns an Object into the bytes of an LWO2 file in one pass over a growing buffer. Chunks are
 * opened with a zero size that is filled in when they close, so nested data needs no length worked
 * out beforehand. form() sets the order: tags, layers, envelopes, clips, surfaces. The first
 * failure is kept together with its place in the model, and writing may go on after it, so callers
 * test ok() or a returned bool, and the bytes are handed over only when no error was recorded.
 * Checks on point and polygon indexes run before the code that looks things up with them.
 */
#include "headless/lwo2/lwo2_writer.h"

#include "base/safe_output.h"
#include "headless/lwo2/lwo2_chunk_ids.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <map>
#include <new>
#include <set>
#include <string_view>
#include <utility>

namespace headless::lwo2 {
namespace {

using namespace chunk_ids;

constexpr uint32_t kMaxIndex = 0xFFFFFF; // largest VX value

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// Serves for one run: run() moves the buffer and the error out, so a second call would not start
// from a clean state.
class Writer {
public:
    explicit Writer(const Object& object) : object_(object) {}

    WriteResult run() {
        WriteResult result;
        // A refused model leaves bytes empty, because the half-written buffer is moved out only
        // after form() succeeds.
        if (form())
            result.bytes = std::move(out_);
        result.error = std::move(error_);
        return result;
    }

private:
    // --- what went wrong, and where in the model ------------------------------

    class Scope {
    public:
        // Scopes must end in the reverse order of their making, since the destructor pops whatever
        // part is last. As local variables they do so on early returns too.
        Scope(Writer& writer, std::string part) : writer_(writer) {
            writer_.where_.push_back(std::move(part));
        }
        ~Scope() { writer_.where_.pop_back(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        Writer& writer_;
    };

    // Returns false in every case so that a check can end with "return fail(...)". Later failures
    // are dropped, because they may only follow from the first. With the scopes "layer 2:" and
    // "polygon 5:" open, the text "flags 64 do not fit in 6 bits" becomes "layer 2: polygon 5:
    // flags 64 do not fit in 6 bits".
    bool fail(const std::string& text) {
        if (error_.empty()) {
            std::string where;
            for (const std::string& part : where_)
                where += (where.empty() ? "" : " ") + part;
            error_ = where.empty() ? text : where + " " + text;
        }
        return false;
    }

    // The void writers below have no result to return, so this is how their failures are noticed.
    bool ok() const { return error_.empty(); }

    // --- fields -----------------------------------------------------------

    void u1(uint8_t v) { out_.push_back(v); }
    // High byte first, whatever the byte order of the host: 0x0102 goes out as 01 02. The wider
    // fields are built on this one.
    void u2(uint16_t v) {
        u1(static_cast<uint8_t>(v >> 8));
        u1(static_cast<uint8_t>(v));
    }
    void u4(uint32_t v) {
        u2(static_cast<uint16_t>(v >> 16));
        u2(static_cast<uint16_t>(v));
    }
    void id(Id v) { u4(v); }
    // NaN and infinity are recorded as errors, yet four bytes are still written; the caller finds
    // out through ok(). The bits of the float go out unchanged, so 1.0 becomes 3F 80 00 00.
    void f4(float v) {
        if (!std::isfinite(v))
            fail("a value is not a finite number");
        u4(std::bit_cast<uint32_t>(v));
    }
    void vec(const Vec3f& v) {
        for (float c : v)
            f4(c);
    }
    // Shortest form: values from 0xFF00 on need the 4-byte form.
    void vx(uint32_t v) {
        // An index above 24 bits would run into the FF that marks the long form.
        if (v > kMaxIndex)
            fail("index " + std::to_string(v) + " is larger than an LWO2 index can hold");
        // The first byte tells the two forms apart: 0xFEFF goes out as FE FF, while 0xFF00 becomes
        // FF 00 FF 00. A short form therefore never starts with FF.
        if (v < 0xFF00)
            u2(static_cast<uint16_t>(v));
        else
            u4(0xFF000000u | v);
    }
    void s0(const std::string& text) {
        // The string ends at its first NUL in the file, so an inner one would cut it short and
        // shift what follows.
        if (text.find('\0') != std::string::npos)
            fail("a string holds a NUL byte");
        out_.insert(out_.end(), text.begin(), text.end());
        u1(0);
        // Pads to an even length, terminator included: "ab" takes 4 bytes and "abc" also takes 4.
        // Testing the size of the whole buffer works because strings start at even offsets:
        // headers are even and end() pads odd data.
        if (out_.size() & 1)
            u1(0);
    }
    // Adds no pad byte, so odd data must come last in its chunk, where end() evens it out.
    void data(const std::vector<uint8_t>& bytes) { out_.insert(out_.end(), bytes.begin(), bytes.end()); }
    // The envelope index has a variable width, so a scalar takes 6 bytes or, from index 0xFF00 on,
    // 8.
    void scalar(const Scalar& s) {
        f4(s.value);
        vx(s.envelope);
    }
    void vector(const Vector& v) {
        vec(v.value);
        vx(v.envelope);
    }

    // A chunk (4-byte size) or sub-chunk (2-byte size): the header now, the
    // size and pad byte once its data is written.
    size_t begin(Id chunkId, bool sub) {
        // An offset and not a pointer, because the buffer may move as it grows.
        const size_t start = out_.size();
        id(chunkId);
        if (sub)
            u2(0);
        else
            u4(0);
        return start;
    }

    // Must get the same `sub` as the begin() that returned `start`, since it decides the header
    // length and the width of the size field. Inner chunks have to be closed before outer ones, so
    // that their bytes are counted in the outer size.
    void end(size_t start, bool sub) {
        const size_t header = sub ? 6 : 8;
        const size_t size = out_.size() - start - header;
        const size_t limit = sub ? 0xFFFF : 0xFFFFFFFF;
        if (size > limit) {
            // The id is read back from the header just to name the chunk. The size field stays
            // zero, which does no harm as the recorded error keeps the buffer from being returned.
            fail(idText(static_cast<Id>(out_[start] << 24 | out_[start + 1] << 16 | out_[start + 2] << 8 |
                                        out_[start + 3])) +
                 " of " + std::to_string(size) + " bytes is larger than its size field can hold");
            return;
        }
        // Fills the size field from its last byte backwards. For a sub-chunk of 300 bytes
        // (0x012C), 2C goes to offset 5 of the header and 01 to offset 4.
        for (size_t i = 0; i < header - 4; ++i)
            out_[start + header - 1 - i] = static_cast<uint8_t>(size >> (8 * i));
        // The pad byte is left out of the chunk's own size but counts in the one around it: 3
        // bytes of data give a sub-chunk size of 3 and add 6 + 3 + 1 = 10 bytes to the parent.
        if (size & 1)
            u1(0);
    }

    // A return inside `body` leaves just the lambda, so end() still runs and the header is
    // completed.
    template <class Body> void chunk(Id chunkId, Body&& body) {
        const size_t start = begin(chunkId, false);
        body();
        end(start, false);
    }

    template <class Body> void sub(Id chunkId, Body&& body) {
        const size_t start = begin(chunkId, true);
        body();
        end(start, true);
    }

    void raw(const RawChunk& r) {
        sub(r.id, [&] { data(r.data); });
    }

    // Tests the upper end alone, as the value is unsigned. Mode 4 with `last` 3 gives "alpha mode
    // 4 is out of range (0-3)".
    bool inRange(unsigned value, unsigned last, const char* what) {
        if (value <= last)
            return true;
        return fail(std::string(what) + " " + std::to_string(value) + " is out of range (0-" +
                    std::to_string(last) + ")");
    }

    // --- the form -------------------------------------------------------

    bool form() {
        id(ids::FORM);
        // Holds the place of the form size, which is filled in at the end of this method.
        u4(0);
        id(ids::LWO2);
        if (!object_.tags.empty())
            chunk(TAGS, [&] {
                Scope scope(*this, "tags:");
                for (const std::string& tag : object_.tags)
                    s0(tag);
            });
        if (!layerParentsEnd())
            return false;
        for (const Layer& layer : object_.layers) {
            Scope scope(*this, "layer " + std::to_string(layer.number) + ":");
            // `this->` is needed because the loop variable hides the method of the same name;
            // clips and surfaces below do the same.
            if (!this->layer(layer))
                return false;
        }
        for (const Envelope& envelope : object_.envelopes)
            chunk(ENVL, [&] {
                Scope scope(*this, "envelope " + std::to_string(envelope.index) + ":");
                vx(envelope.index);
                data(envelope.body);
            });
        for (const Clip& clip : object_.clips)
            this->clip(clip);
        for (const Surface& surface : object_.surfaces) {
            Scope scope(*this, "surface " + quoted(surface.name) + ":");
            this->surface(surface);
        }
        // Tags, envelopes, clips and surfaces report failure just by recording it, so it is picked
        // up here before the form is finished.
        if (!ok())
            return false;
        // The 8 bytes of the FORM id and its size field are not counted, but the LWO2 id is: an
        // object with nothing in it has a form size of 4.
        const size_t formSize = out_.size() - 8;
        if (formSize > 0xFFFFFFFF)
            return fail("the object is larger than an LWO2 file can hold");
        for (int i = 0; i < 4; ++i)
            out_[4 + i] = static_cast<uint8_t>(formSize >> (24 - 8 * i));
        return true;
    }

    // The reader refuses parent links that loop.
    bool layerParentsEnd() {
        size_t steps = 0;
        // The answer is a position in object_.layers, while the message gives the layer's own
        // number.
        if (const std::optional<size_t> looping = firstLayerInParentCycle(object_, steps))
            return fail("the parents of layer " + std::to_string(object_.layers[*looping].number) +
                        " form a cycle");
        return true;
    }

    // --- layers ---------------------------------------------------------

    bool layer(const Layer& layer) {
        // Indexes count from 0, so 0xFFFFFF + 1 = 16777216 points still fit: the last one has the
        // largest index vx() can write.
        if (layer.points.size() > size_t{kMaxIndex} + 1)
            return fail("more points than an LWO2 index can reach");
        chunk(LAYR, [&] {
            u2(layer.number);
            u2(layer.flags);
            vec(layer.pivot);
            s0(layer.name);
            // The parent is the last field of the chunk, so leaving it out moves nothing else; -1
            // stands for no parent.
            if (layer.parent != -1)
                u2(static_cast<uint16_t>(layer.parent));
        });
        chunk(PNTS, [&] {
            for (const Vec3f& p : layer.points)
                vec(p);
        });
        // A box stored in the layer is written as it is, even if the points no longer match it;
        // bounds() is asked only when none is stored.
        if (const std::optional<Box> box = layer.bbox ? layer.bbox : bounds(layer))
            chunk(BBOX, [&] {
                vec(box->min);
                vec(box->max);
            });
        // Type and name together identify a map, so two maps may share a name if their types
        // differ.
        std::set<std::pair<Id, std::string>> seen;
        for (const VertexMap& map : layer.vertexMaps) {
            Scope scope(*this, "vertex map " + idText(map.type) + " " + quoted(map.name) + ":");
            if (!seen.insert({map.type, map.name}).second)
                return fail("a second map of that type and name");
            if (!vertexMap(layer, map))
                return false;
        }
        // Has to come before polygonRun(), which packs counts, flags and tags into narrow fields
        // without testing them. The polygons go first, though a map's lookup of corners depends
        // only on its own range check.
        if (!polygonsValid(layer) || !polygonMapsValid(layer))
            return false;
        // polygonRun() is what writes these maps, and without polygons it is never called, so they
        // would vanish silently.
        if (layer.polygons.empty() && !layer.polygonMaps.empty())
            return fail("discontinuous vertex maps in a layer without polygons");
        // Groups neighbours of one type and keeps the model's order. FACE FACE PTCH FACE gives the
        // runs [0,2), [2,3) and [3,4); the two groups of FACE are not joined, as that would
        // renumber the polygons.
        for (size_t first = 0; first < layer.polygons.size();) {
            size_t last = first;
            while (last < layer.polygons.size() && layer.polygons[last].type == layer.polygons[first].type)
                ++last;
            polygonRun(layer, first, last);
            first = last;
        }
        // A point or map value that is not finite was recorded without stopping the work above.
        return ok();
    }

    // Shared by both kinds of map. The values lie in one flat list, so 3 records of dimension 2
    // need exactly 6; the loops that index the list rely on this.
    bool mapShape(Id type, uint16_t dimension, size_t records, size_t values) {
        if (dimension < minimumDimension(type))
            return fail("dimension " + std::to_string(dimension) + " is below the " +
                        std::to_string(minimumDimension(type)) + " the type needs");
        if (values != records * dimension)
            return fail(std::to_string(values) + " values for " + std::to_string(records) +
                        " records of dimension " + std::to_string(dimension));
        return true;
    }

    // Written directly before the chunk of the map it belongs to. polygonRun() repeats it for
    // every VMAD that a map is split into.
    void options(const std::optional<MapOptions>& options) {
        if (options)
            chunk(VMPA, [&] {
                u4(static_cast<uint32_t>(options->uvSubdivision));
                u4(static_cast<uint32_t>(options->sketchColor));
            });
    }

    bool vertexMap(const Layer& layer, const VertexMap& map) {
        if (!mapShape(map.type, map.dimension, map.points.size(), map.values.size()))
            return false;
        std::vector<bool> used(layer.points.size());
        for (uint32_t point : map.points) {
            // Must precede the lookup in `used`, which has one entry per point of the layer.
            if (point >= layer.points.size())
                return fail("point " + std::to_string(point) + " is past the " +
                            std::to_string(layer.points.size()) + " points");
            if (used[point])
                return fail("point " + std::to_string(point) + " has two records");
            used[point] = true;
        }
        options(map.options);
        chunk(VMAP, [&] {
            id(map.type);
            u2(map.dimension);
            s0(map.name);
            for (size_t r = 0; r < map.points.size(); ++r) {
                vx(map.points[r]);
                // Record r starts at r * dimension: with dimension 2, record 3 reads values 6 and
                // 7.
                for (uint16_t d = 0; d < map.dimension; ++d)
                    f4(map.values[r * map.dimension + d]);
            }
        });
        return ok();
    }

    bool polygonsValid(const Layer& layer) {
        for (size_t i = 0; i < layer.polygons.size(); ++i) {
            const Polygon& p = layer.polygons[i];
            Scope scope(*this, "polygon " + std::to_string(i) + ":");
            if (p.type != ids::FACE && p.type != ids::PTCH)
                return fail("type " + idText(p.type) + " is neither FACE nor PTCH");
            // The count shares a 16-bit field with the flags and gets its lower 10 bits, hence
            // 1023 as the limit.
            if (p.points.empty() || p.points.size() > 0x3FF)
                return fail(std::to_string(p.points.size()) + " vertices; a polygon has 1 to 1023");
            if (p.flags > 0x3F)
                return fail("flags " + std::to_string(p.flags) + " do not fit in 6 bits");
            for (uint32_t point : p.points)
                if (point >= layer.points.size())
                    return fail("vertex point " + std::to_string(point) + " is past the " +
                                std::to_string(layer.points.size()) + " points");
            // Two limits apply: the tag must exist in the object, and its index is written as two
            // bytes, so anything above 0xFFFF would be cut off.
            for (const auto& tag : {p.surface, p.part, p.smoothingGroup})
                if (tag && (*tag >= object_.tags.size() || *tag > 0xFFFF))
                    return fail("tag " + std::to_string(*tag) + " is past the " +
                                std::to_string(object_.tags.size()) + " tags");
        }
        return true;
    }

    bool polygonMapsValid(const Layer& layer) {
        std::set<std::pair<Id, std::string>> seen;
        for (const PolygonMap& map : layer.polygonMaps) {
            Scope scope(*this, "polygon map " + idText(map.type) + " " + quoted(map.name) + ":");
            if (!seen.insert({map.type, map.name}).second)
                return fail("a second map of that type and name");
            // The two lists are parallel: entry r of both describes one record.
            if (map.polygons.size() != map.points.size())
                return fail(std::to_string(map.points.size()) + " points for " +
                            std::to_string(map.polygons.size()) + " polygons");
            if (!mapShape(map.type, map.dimension, map.points.size(), map.values.size()))
                return false;
            for (size_t r = 0; r < map.points.size(); ++r) {
                if (map.polygons[r] >= layer.polygons.size())
                    return fail("polygon " + std::to_string(map.polygons[r]) + " is past the " +
                                std::to_string(layer.polygons.size()) + " polygons");
                const auto& corners = layer.polygons[map.polygons[r]].points;
                // The record gives a value to a corner of a polygon, so the point must be one of
                // that polygon's own vertices.
                if (std::find(corners.begin(), corners.end(), map.points[r]) == corners.end())
                    return fail("point " + std::to_string(map.points[r]) + " is not a vertex of polygon " +
                                std::to_string(map.polygons[r]));
            }
        }
        return true;
    }

    // One POLS for polygons [first, last) of one type, with the tags and
    // discontinuous values of those polygons right after it, indexed from
    // the start of the run.
    void polygonRun(const Layer& layer, size_t first, size_t last) {
        chunk(POLS, [&] {
            id(layer.polygons[first].type);
            for (size_t i = first; i < last; ++i) {
                const Polygon& p = layer.polygons[i];
                // Flags take the upper 6 bits and the vertex count the lower 10: flags 2 with 3
                // points gives 0x0803. polygonsValid() has made sure that neither reaches into the
                // other.
                u2(static_cast<uint16_t>(p.points.size() | p.flags << 10));
                for (uint32_t point : p.points)
                    vx(point);
            }
        });
        // Pairs each tag type with the polygon field that holds it, so one loop serves all three.
        const std::pair<Id, std::optional<uint32_t> Polygon::*> tagTypes[] = {
            {ids::SURF, &Polygon::surface},
            {ids::PART, &Polygon::part},
            {ids::SMGP, &Polygon::smoothingGroup}};
        for (const auto& [type, slot] : tagTypes) {
            bool any = false;
            for (size_t i = first; i < last && !any; ++i)
                any = (layer.polygons[i].*slot).has_value();
            // Without this, a run with no tag of this type would get an empty PTAG.
            if (!any)
                continue;
            chunk(PTAG, [&, type = type, slot = slot] {
                id(type);
                for (size_t i = first; i < last; ++i)
                    if (const auto& tag = layer.polygons[i].*slot) {
                        // Polygons without the tag are skipped, so the records carry their
                        // position in the run: in the run [2,5), polygon 4 is written as 2.
                        vx(static_cast<uint32_t>(i - first));
                        u2(static_cast<uint16_t>(*tag));
                    }
            });
        }
        for (const PolygonMap& map : layer.polygonMaps) {
            // A map whose polygons lie in several runs is split, giving a VMAD of the same type
            // and name after each run it touches.
            std::vector<size_t> records;
            for (size_t r = 0; r < map.points.size(); ++r)
                if (map.polygons[r] >= first && map.polygons[r] < last)
                    records.push_back(r);
            // Every map appears after the first run, so that the reader
            // meets the maps in model order.
            if (records.empty() && first != 0)
                continue;
            options(map.options);
            chunk(VMAD, [&] {
                id(map.type);
                u2(map.dimension);
                s0(map.name);
                for (size_t r : records) {
                    vx(map.points[r]);
                    vx(static_cast<uint32_t>(map.polygons[r] - first));
                    for (uint16_t d = 0; d < map.dimension; ++d)
                        f4(map.values[r * map.dimension + d]);
                }
            });
        }
    }

    // --- clips and surfaces ---------------------------------------------------

    void clip(const Clip& clip) {
        Scope scope(*this, "clip " + std::to_string(clip.index) + ":");
        // A still is written with STIL first, so a clip that merely holds a raw STIL at the front
        // would look just like one in the file.
        if (!clip.still && !clip.subChunks.empty() && clip.subChunks.front().id == ids::STIL) {
            fail("a clip that is not a still starts with STIL");
            return;
        }
        chunk(CLIP, [&] {
            u4(clip.index);
            if (clip.still)
                sub(ids::STIL, [&] { s0(clip.fileName); });
            for (const RawChunk& r : clip.subChunks)
                raw(r);
        });
    }

    void surface(const Surface& s) {
        chunk(ids::SURF, [&] {
            s0(s.name);
            s0(s.source);
            if (s.color)
                sub(ids::COLR, [&] { vector(*s.color); });
            for (const auto& [channel, value] : s.values) {
                if (!isValueChannel(channel)) {
                    fail(idText(channel) + " is not a channel of one value");
                    // Leaves the lambda and not surface(); the recorded error is what stops form()
                    // later.
                    return;
                }
                sub(channel, [&, &value = value] { scalar(value); });
            }
            if (s.smoothingAngle)
                sub(SMAN, [&] { f4(*s.smoothingAngle); });
            if (s.sidedness) {
                if (*s.sidedness != 1 && *s.sidedness != 3)
                    fail("sidedness " + std::to_string(*s.sidedness) + " is neither 1 nor 3");
                sub(SIDE, [&] { u2(*s.sidedness); });
            }
            // An unset option writes nothing, and one out of range records an error and skips its
            // sub-chunk.
            if (s.reflectionOptions && inRange(*s.reflectionOptions, 3, "reflection option"))
                sub(RFOP, [&] { u2(*s.reflectionOptions); });
            if (s.refractionOptions && inRange(*s.refractionOptions, 3, "refraction option"))
                sub(TROP, [&] { u2(*s.refractionOptions); });
            if (s.reflectionImage)
                sub(RIMG, [&] { vx(*s.reflectionImage); });
            if (s.refractionImage)
                sub(TIMG, [&] { vx(*s.refractionImage); });
            if (s.glow)
                sub(GLOW, [&] {
                    u2(s.glow->type);
                    scalar(s.glow->intensity);
                    scalar(s.glow->size);
                });
            if (s.outline) {
                // The fields of LINE follow one another without ids, so a colour with no size
                // before it would stand where the size belongs.
                if (s.outline->color && !s.outline->size)
                    fail("an outline colour needs an outline size before it");
                sub(LINE, [&] {
                    u2(s.outline->flags);
                    if (s.outline->size)
                        scalar(*s.outline->size);
                    if (s.outline->color)
                        vector(*s.outline->color);
                });
            }
            if (s.alpha && inRange(s.alpha->mode, 3, "alpha mode"))
                sub(ALPH, [&] {
                    u2(s.alpha->mode);
                    f4(s.alpha->value);
                });
            if (s.vertexColoring)
                sub(VCOL, [&] {
                    scalar(s.vertexColoring->intensity);
                    id(s.vertexColoring->mapType);
                    s0(s.vertexColoring->mapName);
                });
            for (size_t i = 0; i < s.blocks.size(); ++i) {
                Scope scope(*this, "block " + std::to_string(i) + ":");
                block(s.blocks[i]);
            }
            for (const RawChunk& r : s.extra)
                raw(r);
        });
    }

    // What the reader would not take back from a block of this kind.
    bool blockFieldsFit(const Block& b) {
        const Block none;
        const bool imageFields = b.projection != none.projection || b.image != none.image ||
                                 b.wrapWidth != none.wrapWidth || b.wrapHeight != none.wrapHeight ||
                                 b.widthRepeats != none.widthRepeats ||
                                 b.heightRepeats != none.heightRepeats || !b.uvMap.empty();
        if (b.kind != ids::IMAP && imageFields)
            return fail("only image layers have a projection, image, wrap or UV map");
        if (b.kind != ids::PROC && b.kind != ids::SHDR && (!b.server.empty() || !b.serverData.empty()))
            return fail("only procedural layers and shaders have a server");
        if (b.kind == ids::SHDR && (b.textureMap != none.textureMap || b.axis != none.axis))
            return fail("a shader has no texture placement or axis");
        if (b.kind == ids::GRAD && b.axis != none.axis)
            return fail("a gradient layer has no axis");
        return inRange(b.opacityType, 7, "opacity type") &&
               inRange(b.displacementAxis, 2, "displacement axis") &&
               inRange(b.projection, 5, "projection") && inRange(b.axis, 2, "axis") &&
               inRange(b.wrapWidth, 3, "width wrap") && inRange(b.wrapHeight, 3, "height wrap") &&
               inRange(b.textureMap.falloffType, 4, "falloff type") &&
               inRange(b.textureMap.coordinateSystem, 1, "coordinate system");
    }

    void block(const Block& b) {
        if (b.kind != ids::IMAP && b.kind != ids::PROC && b.kind != ids::GRAD && b.kind != ids::SHDR) {
            fail("kind " + idText(b.kind) + " is not IMAP, PROC, GRAD or SHDR");
            return;
        }
        // Runs before BLOK is opened, so the code below can leave out fields by kind without
        // dropping anything the model holds.
        if (!blockFieldsFit(b))
            return;
        sub(BLOK, [&] {
            sub(b.kind, [&] {
                s0(b.ordinal);
                // Channel 0 means that none is set, so CHAN is left out.
                if (b.channel != 0)
                    sub(CHAN, [&] { id(b.channel); });
                sub(ENAB, [&] { u2(b.enabled); });
                sub(OPAC, [&] {
                    u2(b.opacityType);
                    scalar(b.opacity);
                });
                // The same id serves twice: inside the header it holds the displacement axis, and
                // directly in BLOK the axis of the texture.
                sub(AXIS, [&] { u2(b.displacementAxis); });
                sub(NEGA, [&] { u2(b.negative); });
                // Must stay inside the header sub-chunk; b.extra is the list that goes after the
                // body.
                for (const RawChunk& r : b.headerExtra)
                    raw(r);
            });
            if (b.kind != ids::SHDR)
                textureMap(b.textureMap);
            if (b.kind == ids::IMAP) {
                sub(PROJ, [&] { u2(b.projection); });
                sub(AXIS, [&] { u2(b.axis); });
                if (b.image != 0)
                    sub(IMAG, [&] { vx(b.image); });
                sub(WRAP, [&] {
                    u2(b.wrapWidth);
                    u2(b.wrapHeight);
                });
                sub(WRPW, [&] { scalar(b.widthRepeats); });
                sub(WRPH, [&] { scalar(b.heightRepeats); });
                // Here VMAP is a sub-chunk with just a map name, unlike the top-level chunk of
                // that id in vertexMap().
                if (!b.uvMap.empty())
                    sub(VMAP, [&] { s0(b.uvMap); });
            }
            if (b.kind == ids::PROC)
                sub(AXIS, [&] { u2(b.axis); });
            if (b.kind == ids::PROC || b.kind == ids::SHDR)
                sub(FUNC, [&] {
                    s0(b.server);
                    // s0() has padded the name, so the server's data starts at an even offset and
                    // runs to the end of the sub-chunk.
                    data(b.serverData);
                });
            for (const RawChunk& r : b.extra)
                raw(r);
        });
    }

    // The whole placement is written, defaults included; an empty reference object becomes two
    // zero bytes.
    void textureMap(const TextureMap& t) {
        sub(TMAP, [&] {
            sub(CNTR, [&] { vector(t.center); });
            sub(SIZE, [&] { vector(t.size); });
            sub(ROTA, [&] { vector(t.rotation); });
            sub(FALL, [&] {
                u2(t.falloffType);
                vector(t.falloff);
            });
            sub(OREF, [&] { s0(t.referenceObject); });
            sub(CSYS, [&] { u2(t.coordinateSystem); });
        });
    }

    // Borrowed, so the object must outlive the writer.
    const Object& object_;
    std::vector<uint8_t> out_;
    std::string error_;
    std::vector<std::string> where_;
};

} // namespace

// Reports exceptions as errors, so callers have one way to see failure. bad_alloc is caught first
// because it is itself a std::exception, and its fixed text fits the small case better than what()
// would.
WriteResult writeLwo2(const Object& object) {
    try {
        return Writer(object).run();
    } catch (const std::bad_alloc&) {
        return WriteResult{{}, "out of memory"};
    } catch (const std::exception& e) {
        return WriteResult{{}, e.what()};
    }
}

std::string writeLwo2File(const Object& object, const std::string& path) {
    const WriteResult written = writeLwo2(object);
    if (!written.ok())
        return path + ": " + written.error;
    // A view into `written`, which must stay alive until the file has been written.
    const std::string_view bytes(reinterpret_cast<const char*>(written.bytes.data()), written.bytes.size());
    if (std::string problem; !base::writeFileSafely(path, bytes, problem))
        return problem;
    return "";
}

} // namespace headless::lwo2
