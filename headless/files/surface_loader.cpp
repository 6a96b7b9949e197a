/*
 * Turns the surfaces of a parsed object into scene surfaces in three passes whose order matters.
 * Still clips become images first, because surfaces refer to them by clip index; then each surface
 * is merged with its chain of sources and written out as channels, textures and shaders; last come
 * the names that only polygons use. The passes share the clip table and the set of names already
 * added. What can't be carried over is reported in the notes and loading goes on.
 */
#include "headless/files/surface_loader.h"

#include "headless/files/surface_channels.h"
#include "headless/state.h"

#include <map>
#include <set>

namespace headless::files {

namespace {

// A surface with its sources' settings beneath its own.
void overlay(lwo2::Surface& out, const lwo2::Surface& over) {
    // A setting that `over` lacks leaves what `out` already holds, so a source's colour shows
    // through until a nearer surface gives its own.
    if (over.color)
        out.color = over.color;
    // Merged id by id: a source with DIFF and LUMI under a surface with DIFF alone keeps its LUMI
    // and loses its DIFF.
    for (const auto& [id, value] : over.values)
        out.values[id] = value;
    auto take = [](auto& to, const auto& from) {
        if (from)
            to = from;
    };
    take(out.smoothingAngle, over.smoothingAngle);
    take(out.sidedness, over.sidedness);
    take(out.reflectionOptions, over.reflectionOptions);
    take(out.refractionOptions, over.refractionOptions);
    take(out.reflectionImage, over.reflectionImage);
    take(out.refractionImage, over.refractionImage);
    take(out.glow, over.glow);
    take(out.outline, over.outline);
    take(out.alpha, over.alpha);
    take(out.vertexColoring, over.vertexColoring);
    // Blocks add up instead of replacing each other: a source with 2 and a surface with 3 give 5,
    // the source's first.
    out.blocks.insert(out.blocks.end(), over.blocks.begin(), over.blocks.end());
}

// Holds references to everything it is given, the file name included, so it must not outlive the
// call that made it.
class SurfaceLoader {
public:
    SurfaceLoader(Host& host, const lwo2::Object& object, const std::string& fileName, Notes& notes)
        : m_Host(host), m_Scene(host.scene()), m_Object(object), m_FileName(fileName), m_Notes(notes) {}

    void run() {
        // Of two clips with the same index the first stays in the table, though the second one's
        // file still gets its image in the scene.
        for (const lwo2::Clip& clip : m_Object.clips)
            if (clip.still)
                m_Images.emplace(clip.index, imageOf(clip.fileName));
        std::set<std::string> added;
        for (const lwo2::Surface& surface : m_Object.surfaces) {
            if (!added.insert(surface.name).second) {
                note("surface \"" + surface.name + "\" is given twice: the first is used");
                continue;
            }
            add(withSources(surface));
        }
        // Runs after the surfaces so that `added` already holds every SURF name; inserting here
        // too means one note per name, however many polygons use it.
        for (const lwo2::Layer& layer : m_Object.layers) {
            for (const lwo2::Polygon& polygon : layer.polygons) {
                if (!polygon.surface)
                    continue;
                const std::string& name = m_Object.tags[*polygon.surface];
                if (!name.empty() && added.insert(name).second) {
                    note("surface \"" + name + "\" has no SURF chunk: it takes the host's defaults");
                    m_Scene.addSurface(name, m_FileName);
                }
            }
        }
    }

private:
    void note(const std::string& text) { m_Notes.push_back(m_FileName + ": " + text); }

    // Looks through the whole scene, so clips of one file share an image even when another object
    // brought it in. The names must match exactly.
    LWImageID imageOf(const std::string& file) {
        for (const Image& image : m_Scene.images)
            if (image.fileName == file)
                return image.id;
        return m_Scene.addImage(file);
    }

    // Clip 0 means no image and passes silently; any other index that is not in the table is noted
    // and also gives 0.
    LWImageID clipImage(const std::string& surface, uint32_t clip) {
        if (clip == 0)
            return 0;
        const auto it = m_Images.find(clip);
        if (it == m_Images.end()) {
            note("surface \"" + surface + "\": clip " + std::to_string(clip) +
                 " is no still image of the file");
            return 0;
        }
        return it->second;
    }

    // Walks from the surface to its source, that one's source and so on, then merges from the far
    // end back. For A with source B with source C the chain is A, B, C: the result starts as C,
    // then B and A are laid over it.
    lwo2::Surface withSources(const lwo2::Surface& surface) {
        std::vector<const lwo2::Surface*> chain{&surface};
        std::set<std::string> seen{surface.name};
        for (const lwo2::Surface* s = &surface; !s->source.empty();) {
            const lwo2::Surface* source = findSurface(m_Object, s->source);
            // The walk ends at a source that is missing or already in the chain, else a circle
            // such as A, B, A would never finish. A surface naming itself counts as having no
            // source and gets no note.
            if (source == nullptr || !seen.insert(source->name).second) {
                if (s->source != s->name)
                    note("surface \"" + s->name + "\": its source \"" + s->source +
                         (source ? "\" leads round in a circle" : "\" is not in the file") + ": left out");
                break;
            }
            chain.push_back(source);
            s = source;
        }
        lwo2::Surface merged = *chain.back();
        // Starts one past the copied end of the chain; without sources the chain has one entry and
        // nothing is overlaid.
        for (auto it = chain.rbegin() + 1; it != chain.rend(); ++it)
            overlay(merged, **it);
        // The copy began with the farthest source's name, and `overlay` does not touch names.
        merged.name = surface.name;
        return merged;
    }

    // Writes only the settings the file gives, leaving the others as `addSurface` made them.
    // Textures and shaders go in by `id` afterwards, when the reference `s` is no longer used.
    void add(const lwo2::Surface& from) {
        const LWSurfaceID id = m_Scene.addSurface(from.name, m_FileName);
        Surface& s = m_Scene.surface(id);
        if (from.color) {
            const lwo2::Vec3f& c = from.color->value;
            s.floats["BaseColor"] = {c[0], c[1], c[2]};
        }
        // Single values take the first of three places: a DIFF of 0.8 becomes "Diffuse" {0.8, 0,
        // 0}.
        for (const ChannelName& c : kValueChannels)
            if (const auto it = from.values.find(c.id); it != from.values.end())
                s.floats[c.name] = {it->second.value, 0.0, 0.0};
        if (from.smoothingAngle)
            s.floats["SmoothingAngle"] = {*from.smoothingAngle, 0.0, 0.0};
        if (from.sidedness)
            s.ints["Sidedness"] = *from.sidedness;
        if (from.reflectionOptions)
            s.ints["ReflectionOptions"] = *from.reflectionOptions;
        if (from.refractionOptions)
            s.ints["RefractionOptions"] = *from.refractionOptions;
        if (from.reflectionImage)
            s.images["ReflectionImage"] = clipImage(from.name, *from.reflectionImage);
        if (from.refractionImage)
            s.images["RefractionImage"] = clipImage(from.name, *from.refractionImage);
        // Comes after the value channels on purpose of order: a glow block's intensity replaces a
        // "GlowValue" that GVAL has just set.
        if (from.glow) {
            s.ints["Glow"] = 1;
            s.floats["GlowValue"] = {from.glow->intensity.value, 0.0, 0.0};
        }
        if (from.outline) {
            // Only the lowest bit counts: flags 3 gives 1, flags 2 gives 0.
            s.ints["RenderOutlines"] = from.outline->flags & 1;
            if (from.outline->size)
                s.floats["LineSize"] = {from.outline->size->value, 0.0, 0.0};
            if (from.outline->color) {
                const lwo2::Vec3f& c = from.outline->color->value;
                s.floats["LineColor"] = {c[0], c[1], c[2]};
            }
        }
        if (from.alpha) {
            s.ints["AlphaOptions"] = from.alpha->mode;
            s.floats["AlphaValue"] = {from.alpha->value, 0.0, 0.0};
        }
        addTextures(id, from);
        addShaders(id, from);
    }

    void addTextures(LWSurfaceID id, const lwo2::Surface& from) {
        // Shader blocks are passed over without a note because `addShaders` handles them.
        for (const lwo2::Block& block : from.blocks)
            if (block.kind != lwo2::ids::SHDR && textureChannelName(block.channel) == nullptr)
                note("surface \"" + from.name + "\": a texture layer of channel " +
                     lwo2::idText(block.channel) + " is left out");
        // Textures are made in the order of the channel table, not of the blocks, and a channel
        // without layers gets none.
        for (const ChannelName& channel : kTextureChannels) {
            const std::vector<const lwo2::Block*> layers = lwo2::textureLayers(from, channel.id);
            if (layers.empty())
                continue;
            const LWTextureID texture = m_Scene.addTexture(id, channel.name);
            for (const lwo2::Block* block : layers)
                addLayer(texture, from.name, *block);
        }
    }

    void addLayer(LWTextureID texture, const std::string& surface, const lwo2::Block& block) {
        // Any kind other than IMAP and PROC ends up as a gradient.
        const int type = block.kind == lwo2::ids::IMAP   ? LWTLT_IMAGE
                         : block.kind == lwo2::ids::PROC ? LWTLT_PROCEDURAL
                                                         : LWTLT_GRADIENT;
        TextureLayer& layer = m_Scene.textureLayer(m_Scene.addTextureLayer(texture, type));
        const lwo2::TextureMap& placement = block.textureMap;
        for (int i = 0; i < 3; ++i) {
            layer.center[i] = placement.center.value[i];
            layer.size[i] = placement.size.value[i];
            layer.rotation[i] = placement.rotation.value[i];
        }
        layer.axis = block.axis;
        if (type != LWTLT_IMAGE)
            return;
        layer.projection = block.projection;
        layer.widthRepeats = block.widthRepeats.value;
        layer.heightRepeats = block.heightRepeats.value;
        layer.image = clipImage(surface, block.image);
        // An unknown UV map is only noted; the layer keeps its name. The map may sit in any layer
        // of the object, with values by point or by polygon.
        if (block.projection == LWTXPROJ_UV) {
            layer.uvMap = block.uvMap;
            bool known = false;
            for (const lwo2::Layer& l : m_Object.layers)
                known = known || lwo2::findVertexMap(l, lwo2::ids::TXUV, block.uvMap) != nullptr ||
                        lwo2::findPolygonMap(l, lwo2::ids::TXUV, block.uvMap) != nullptr;
            if (!known)
                note("surface \"" + surface + "\": the UV map \"" + block.uvMap + "\" is not in the file");
        }
    }

    void addShaders(LWSurfaceID id, const lwo2::Surface& from) {
        for (const lwo2::Block* block : lwo2::shaders(from)) {
            if (!m_Host.applySurfaceShader(id, block->server)) {
                note("surface \"" + from.name + "\": shader \"" + block->server +
                     "\" is not registered or refused the surface: left out");
                continue;
            }
            // The shader just applied is the last on the surface. The index can't be counted from
            // the blocks, since refused ones take no place: if the first of three is refused, the
            // others get 0 and 1.
            const int index = static_cast<int>(m_Scene.surface(id).shaders.size()) - 1;
            LoadStream data(Encoding::Binary,
                            std::string(block->serverData.begin(), block->serverData.end()));
            // Refused data is only noted here; the shader is not removed again.
            if (!m_Host.loadSurfaceShader(id, index, data.state()))
                note("surface \"" + from.name + "\": shader \"" + block->server + "\" refused its data");
        }
    }

    Host& m_Host;
    Scene& m_Scene;
    const lwo2::Object& m_Object;
    const std::string& m_FileName;
    Notes& m_Notes;
    std::map<uint32_t, LWImageID> m_Images; // by clip index
};

} // namespace

void addObjectSurfaces(Host& host, const lwo2::Object& object, const std::string& fileName, Notes& notes) {
    SurfaceLoader(host, object, fileName, notes).run();
}

} // namespace headless::files
