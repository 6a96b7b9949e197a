/*
 * Builds an LWO2 object in memory from one object item of a scene. objectOf checks the item and
 * gives it to an ObjectWriter, whose run() makes the layer first and then the surfaces with their
 * texture and shader blocks. The steps share one growing object: tags and clips are added at first
 * use and referred to by number afterwards. Each step returns an error text, empty on success, and
 * the first error ends the run, so the caller gets a whole object or a message.
 */
#include "headless/files/object_writer.h"

#include "headless/files/surface_channels.h"
#include "headless/state.h"

#include <algorithm>
#include <unordered_map>

namespace headless::files {

namespace {

// Scene values are doubles and the model holds floats, so precision is lost here. Comparisons with
// the defaults are made before this step, on the values as the scene has them.
float single(double value) {
    return static_cast<float>(value);
}

// One byte from 0x80 up, spread as far apart as the count allows.
std::string ordinal(size_t index, size_t count) {
    // The step shrinks as the count grows so that the last byte stays within 0xFF for up to 128
    // entries. Eight entries use step 16 and end at 0x80 + 7 * 16 = 0xF0; nine use step 8 and end
    // at 0x80 + 8 * 8 = 0xC0.
    const size_t step = count <= 8 ? 16 : count <= 16 ? 8 : count <= 32 ? 4 : count <= 64 ? 2 : 1;
    return std::string(1, static_cast<char>(0x80 + index * step));
}

// Good for one run, since run() moves the finished object out. It keeps references to the host and
// the item, so both must outlive it.
class ObjectWriter {
public:
    ObjectWriter(Host& host, const Item& item) : m_Host(host), m_Scene(host.scene()), m_Item(item) {
        // A nameless surface added to a private scene carries the defaults a new surface starts
        // with. The copy is what the changed... functions compare against.
        m_Defaults = m_DefaultScene.surface(m_DefaultScene.addSurface("", ""));
    }

    SavedObject run() {
        SavedObject saved;
        // Tagging the file's surfaces before the polygons gives them the first tag numbers, in
        // scene order, and keeps a tag for a surface that no polygon uses.
        for (const Surface& s : m_Scene.surfaces)
            if (s.objectFile == m_Item.fileName)
                tag(s.name);
        saved.error = layer();
        if (saved.error.empty())
            saved.error = surfaces();
        // The object is moved into the result only past this point, so a failed save returns an
        // empty object along with the message.
        if (!saved.error.empty()) {
            saved.error = "object \"" + m_Item.name + "\": " + saved.error;
            return saved;
        }
        saved.object = std::move(m_Object);
        return saved;
    }

private:
    // Returns the index of a name in the object's tag list, adding it when new. With "A" and "B"
    // stored as 0 and 1, asking for "A" again gives 0. Surfaces and parts share the list, so a
    // part named like a surface gets the same number.
    uint32_t tag(const std::string& name) {
        const auto found = m_Tags.find(name);
        if (found != m_Tags.end())
            return found->second;
        m_Object.tags.push_back(name);
        return m_Tags[name] = static_cast<uint32_t>(m_Object.tags.size() - 1);
    }

    // Scene ids are replaced by positions in the layer. Points must therefore be numbered before
    // polygons, and both before the vertex maps, which refer to them.
    std::string layer() {
        const Geometry& g = m_Item.geometry;
        lwo2::Layer layer;
        layer.pivot = {single(m_Item.pivot[0]), single(m_Item.pivot[1]), single(m_Item.pivot[2])};
        std::unordered_map<LWPntID, uint32_t> points;
        for (const Point& p : g.points) {
            // The size before the push is the index the new point is about to get; swapping these
            // two lines would shift every reference by one.
            points.emplace(p.id, static_cast<uint32_t>(layer.points.size()));
            layer.points.push_back(p.base);
        }
        std::unordered_map<LWPolID, uint32_t> polygons;
        for (const Polygon& p : g.polygons) {
            lwo2::Polygon polygon;
            for (LWPntID id : g.cornersOf(p)) {
                const auto found = points.find(id);
                if (found == points.end())
                    return "polygon " + std::to_string(layer.polygons.size()) +
                           " uses a point it does not have";
                polygon.points.push_back(found->second);
            }
            // An empty surface or part name adds no tag and leaves the polygon's field as the
            // model initialises it.
            if (!g.surfaceOf(p).empty())
                polygon.surface = tag(g.surfaceOf(p));
            if (!g.partOf(p).empty())
                polygon.part = tag(g.partOf(p));
            polygons.emplace(p.id, static_cast<uint32_t>(layer.polygons.size()));
            layer.polygons.push_back(std::move(polygon));
        }
        for (const VMap& m : g.vmaps) {
            // The model keeps the dimension in 16 bits, so a value outside 0 to 65535 is refused
            // here instead of being cut by the cast below.
            if (m.dimension < 0 || m.dimension > 0xFFFF)
                return "vertex map \"" + m.name + "\" has " + std::to_string(m.dimension) + " values a point";
            const auto dimension = static_cast<uint16_t>(m.dimension);
            lwo2::VertexMap map{m.type, m.name, dimension, std::nullopt, {}, {}};
            std::vector<std::pair<uint32_t, size_t>> records; // layer point, value
            for (size_t v = 0; v < m.points().size(); ++v) {
                const auto found = points.find(m.points()[v]);
                if (found == points.end())
                    return "vertex map \"" + m.name + "\" has a value for a point the object does not have";
                records.emplace_back(found->second, v);
            }
            // Puts the values in layer point order by sorting small pairs rather than the values
            // themselves. Records (2, 0) and (0, 1) become (0, 1) and (2, 0), so point 0 is
            // written first, with the values at index 1. Equal points fall back on the value
            // index, which keeps their order.
            std::sort(records.begin(), records.end());
            for (const auto& [point, v] : records) {
                map.points.push_back(point);
                append(map.values, m.valuesAt(v));
            }
            // Values on polygon corners go to a separate map and keep the order they have in the
            // scene. Points, polygons and values must grow together, as entry n of each describes
            // the same corner.
            lwo2::PolygonMap corners{m.type, m.name, dimension, std::nullopt, {}, {}, {}};
            for (size_t v = 0; v < m.corners().size(); ++v) {
                const auto point = points.find(m.corners()[v].point);
                const auto polygon = polygons.find(m.corners()[v].polygon);
                if (point == points.end() || polygon == polygons.end())
                    return "vertex map \"" + m.name + "\" has a value on a corner the object does not have";
                corners.points.push_back(point->second);
                corners.polygons.push_back(polygon->second);
                append(corners.values, m.cornerValuesAt(v));
            }
            // A map with both point and corner values becomes two entries with the same name and
            // type. One with neither is not written.
            if (!map.points.empty())
                layer.vertexMaps.push_back(std::move(map));
            if (!corners.points.empty())
                layer.polygonMaps.push_back(std::move(corners));
        }
        m_Object.layers.push_back(std::move(layer));
        return {};
    }

    static void append(std::vector<float>& to, std::span<const float> values) {
        to.insert(to.end(), values.begin(), values.end());
    }

    // Gives the clip number for an image, adding a clip at first use. Images with the same file
    // name share one clip, and an id the scene does not have gives 0, the number that stands for
    // no image.
    uint32_t clipOf(LWImageID image) {
        const Image* found = nullptr;
        for (const Image& i : m_Scene.images)
            if (i.id == image)
                found = &i;
        if (found == nullptr)
            return 0;
        for (const lwo2::Clip& clip : m_Object.clips)
            if (clip.fileName == found->fileName)
                return clip.index;
        lwo2::Clip clip;
        // Clips are only ever appended, so size + 1 is unique and starts at 1, which leaves 0
        // free.
        clip.index = static_cast<uint32_t>(m_Object.clips.size() + 1);
        clip.still = true;
        clip.fileName = found->fileName;
        m_Object.clips.push_back(std::move(clip));
        return m_Object.clips.back().index;
    }

    double defaultFloat(const std::string& name) const {
        const auto it = m_Defaults.floats.find(name);
        return it == m_Defaults.floats.end() ? 0.0 : it->second[0];
    }
    int defaultInt(const std::string& name) const {
        const auto it = m_Defaults.ints.find(name);
        return it == m_Defaults.ints.end() ? 0 : it->second;
    }
    // The value when it differs from the host's default.
    std::optional<double> changedFloat(const Surface& s, const std::string& name) const {
        // An absent channel counts as unchanged. The comparison is exact and looks at the first
        // component alone, which is why the colours are compared as whole vectors in surfaces().
        const auto it = s.floats.find(name);
        if (it == s.floats.end() || it->second[0] == defaultFloat(name))
            return std::nullopt;
        return it->second[0];
    }
    std::optional<int> changedInt(const Surface& s, const std::string& name) const {
        const auto it = s.ints.find(name);
        if (it == s.ints.end() || it->second == defaultInt(name))
            return std::nullopt;
        return it->second;
    }
    // For values written as part of a group: once one member has changed the others are needed
    // too, even when they equal the default.
    double floatOf(const Surface& s, const std::string& name) const {
        const auto it = s.floats.find(name);
        return it == s.floats.end() ? defaultFloat(name) : it->second[0];
    }

    std::string surfaces() {
        for (const Surface& s : m_Scene.surfaces) {
            if (s.objectFile != m_Item.fileName)
                continue;
            lwo2::Surface out;
            out.name = s.name;
            // at() throws when the default surface lacks the channel, so the defaults must contain
            // BaseColor, and LineColor likewise further down.
            if (const auto c = s.floats.find("BaseColor");
                c != s.floats.end() && c->second != m_Defaults.floats.at("BaseColor"))
                out.color =
                    lwo2::Vector{{single(c->second[0]), single(c->second[1]), single(c->second[2])}, 0};
            for (const ChannelName& c : kValueChannels)
                if (const auto v = changedFloat(s, c.name))
                    out.values[c.id] = lwo2::Scalar{single(*v), 0};
            if (const auto v = changedFloat(s, "SmoothingAngle"))
                out.smoothingAngle = single(*v);
            if (const auto v = changedInt(s, "Sidedness"))
                out.sidedness = static_cast<uint16_t>(*v);
            if (const auto v = changedInt(s, "ReflectionOptions"))
                out.reflectionOptions = static_cast<uint16_t>(*v);
            if (const auto v = changedInt(s, "RefractionOptions"))
                out.refractionOptions = static_cast<uint16_t>(*v);
            if (const auto it = s.images.find("ReflectionImage"); it != s.images.end() && it->second != 0)
                out.reflectionImage = clipOf(it->second);
            if (const auto it = s.images.find("RefractionImage"); it != s.images.end() && it->second != 0)
                out.refractionImage = clipOf(it->second);
            if (changedInt(s, "Glow"))
                out.glow = lwo2::Glow{0, {single(floatOf(s, "GlowValue")), 0}, {0.0f, 0}};
            const auto lineColor = s.floats.find("LineColor");
            const bool colouredLine =
                lineColor != s.floats.end() && lineColor->second != m_Defaults.floats.at("LineColor");
            // Flags, size and colour form one record, so a change to any of them writes it, with
            // the size filled in even if unchanged. The tests ask whether a changed value exists,
            // not whether it is nonzero: RenderOutlines changed to 0 still writes an outline, with
            // flags 0. Only the lowest bit is kept, so 3 is written as 1.
            if (changedInt(s, "RenderOutlines") || changedFloat(s, "LineSize") || colouredLine) {
                lwo2::Outline outline;
                outline.flags = static_cast<uint16_t>(
                    s.ints.count("RenderOutlines") ? s.ints.at("RenderOutlines") & 1 : 0);
                outline.size = lwo2::Scalar{single(floatOf(s, "LineSize")), 0};
                if (colouredLine)
                    outline.color = lwo2::Vector{{single(lineColor->second[0]), single(lineColor->second[1]),
                                                  single(lineColor->second[2])},
                                                 0};
                out.outline = outline;
            }
            if (changedInt(s, "AlphaOptions") || changedFloat(s, "AlphaValue"))
                out.alpha = lwo2::Alpha{
                    static_cast<uint16_t>(s.ints.count("AlphaOptions") ? s.ints.at("AlphaOptions") : 0),
                    single(floatOf(s, "AlphaValue"))};
            if (std::string error = textures(s, out); !error.empty())
                return "surface \"" + s.name + "\": " + error;
            if (std::string error = shaders(s, out); !error.empty())
                return "surface \"" + s.name + "\": " + error;
            m_Object.surfaces.push_back(std::move(out));
        }
        return {};
    }

    // Adds one block per texture layer. Ordinals start again for each channel, so they order
    // layers only within their own channel.
    std::string textures(const Surface& s, lwo2::Surface& out) {
        for (const auto& [channel, id] : s.textures) {
            // This is tested before the texture is looked up, so an unsupported channel stops the
            // save whether or not its texture exists.
            const lwo2::Id chan = textureChannelId(channel);
            if (chan == 0)
                return "an object file has no texture channel \"" + channel + "\"";
            const Texture* texture = nullptr;
            for (const Texture& t : m_Scene.textures)
                if (t.id == id)
                    texture = &t;
            if (texture == nullptr)
                continue;
            // There are 128 bytes from 0x80 to 0xFF; a 129th layer would get 0x80 + 128, which
            // wraps to 0x00 and would no longer follow the others.
            if (texture->layers.size() > 128)
                return "channel \"" + channel + "\" has more than 128 texture layers";
            for (size_t i = 0; i < texture->layers.size(); ++i) {
                const TextureLayer& layer = texture->layers[i];
                lwo2::Block block;
                // Any type other than image or procedural is written as a gradient.
                block.kind = layer.type == LWTLT_IMAGE        ? lwo2::ids::IMAP
                             : layer.type == LWTLT_PROCEDURAL ? lwo2::ids::PROC
                                                              : lwo2::ids::GRAD;
                block.ordinal = ordinal(i, texture->layers.size());
                block.channel = chan;
                for (int k = 0; k < 3; ++k) {
                    block.textureMap.center.value[k] = single(layer.center[k]);
                    block.textureMap.size.value[k] = single(layer.size[k]);
                    block.textureMap.rotation.value[k] = single(layer.rotation[k]);
                }
                block.axis = static_cast<uint16_t>(layer.axis);
                // Projection, image and repeats are set for image layers alone, and the UV map
                // name only under UV projection; other blocks keep the model's initial values.
                if (layer.type == LWTLT_IMAGE) {
                    block.projection = static_cast<uint16_t>(layer.projection);
                    block.image = layer.image ? clipOf(layer.image) : 0;
                    block.widthRepeats.value = single(layer.widthRepeats);
                    block.heightRepeats.value = single(layer.heightRepeats);
                    if (layer.projection == LWTXPROJ_UV)
                        block.uvMap = layer.uvMap;
                }
                out.blocks.push_back(std::move(block));
            }
        }
        return {};
    }

    std::string shaders(const Surface& s, lwo2::Surface& out) {
        for (size_t i = 0; i < s.shaders.size(); ++i) {
            // A new stream for each shader keeps its data apart from the previous one's. The host
            // finds the instance by surface id and position, so i must be the index in the
            // surface's own shader list.
            SaveStream data(Encoding::Binary);
            if (!m_Host.saveSurfaceShader(s.id, static_cast<int>(i), data.state()))
                return "shader \"" + s.shaders[i]->name + "\" could not save its data";
            lwo2::Block block;
            block.kind = lwo2::ids::SHDR;
            block.ordinal = ordinal(i, s.shaders.size());
            block.server = s.shaders[i]->name;
            block.serverData.assign(data.bytes().begin(), data.bytes().end());
            out.blocks.push_back(std::move(block));
        }
        return {};
    }

    Host& m_Host;
    const Scene& m_Scene;
    const Item& m_Item;
    // Exists only to produce m_Defaults, so the host's scene gains no surface from a save.
    Scene m_DefaultScene;
    Surface m_Defaults;
    lwo2::Object m_Object;
    // Name to index in m_Object.tags. Both are changed in tag() alone and must stay in step.
    std::unordered_map<std::string, uint32_t> m_Tags;
};

} // namespace

// An unknown id and an item of another type give the same error, before any writer is made.
SavedObject objectOf(Host& host, LWItemID item) {
    const Item* found = host.scene().find(item);
    if (found == nullptr || found->type != LWI_OBJECT) {
        SavedObject none;
        none.error = "item " + std::to_string(item) + " is no object";
        return none;
    }
    return ObjectWriter(host, *found).run();
}

} // namespace headless::files
