#include "headless/lwo2/lwo2_surface_reader.h"

#include "headless/lwo2/lwo2_chunk_ids.h"

namespace headless::lwo2 {
namespace {

using namespace chunk_ids;

class SurfaceReader {
public:
    explicit SurfaceReader(ReadContext& context) : context_(context) {}

    bool surfaceField(Surface& s, const ChunkHeader& sub, Cursor& c) {
        const size_t at = c.offset();
        switch (sub.id) {
        case ids::COLR:
            s.color = Vector{c.vec12(), c.vx()};
            break;
        case SMAN:
            s.smoothingAngle = c.f4();
            break;
        case SIDE:
            s.sidedness = c.u2();
            if (!c.failed() && *s.sidedness != 1 && *s.sidedness != 3) {
                context_.note(at, "sidedness " + std::to_string(*s.sidedness) + " is out of range; using 1");
                s.sidedness = 1;
            }
            break;
        case RFOP:
            s.reflectionOptions = context_.checked(c.u2(), 3, 0, at, "reflection option");
            break;
        case TROP:
            s.refractionOptions = context_.checked(c.u2(), 3, 0, at, "refraction option");
            break;
        case RIMG:
            s.reflectionImage = c.vx();
            break;
        case TIMG:
            s.refractionImage = c.vx();
            break;
        case GLOW: {
            Glow glow;
            glow.type = c.u2();
            glow.intensity = Scalar{c.f4(), c.vx()};
            glow.size = Scalar{c.f4(), c.vx()};
            s.glow = glow;
            break;
        }
        case LINE: {
            Outline outline;
            outline.flags = c.u2();
            if (!c.atEnd())
                outline.size = Scalar{c.f4(), c.vx()};
            if (!c.atEnd())
                outline.color = Vector{c.vec12(), c.vx()};
            s.outline = outline;
            break;
        }
        case ALPH: {
            Alpha alpha;
            alpha.mode = context_.checked(c.u2(), 3, 2, at, "alpha mode");
            alpha.value = c.f4();
            s.alpha = alpha;
            break;
        }
        case VCOL: {
            VertexColoring coloring;
            coloring.intensity = Scalar{c.f4(), c.vx()};
            coloring.mapType = c.id4();
            coloring.mapName = c.s0();
            s.vertexColoring = coloring;
            break;
        }
        case BLOK:
            return block(s, c);
        default:
            if (isValueChannel(sub.id))
                s.values[sub.id] = Scalar{c.f4(), c.vx()};
            else
                s.extra.push_back(readRaw(sub, c));
            break;
        }
        if (c.failed())
            return context_.failed(c);
        return true;
    }

    bool block(Surface& s, Cursor& c) {
        if (c.remaining() < 6)
            return context_.fail(c.offset(), "a block needs a header sub-chunk, " +
                                                 std::to_string(c.remaining()) + " bytes remain");
        ChunkHeader header;
        if (!c.chunk(header, SizeField::Two)) {
            ReadContext::Scope scope(context_, header.id);
            return context_.failed(c);
        }
        const Id kind = header.id;
        if (kind != ids::IMAP && kind != ids::PROC && kind != ids::GRAD && kind != ids::SHDR) {
            context_.note(header.offset, "skipped a block whose header is " + idText(kind));
            return true;
        }
        Block block;
        block.kind = kind;
        {
            ReadContext::Scope scope(context_, kind);
            Cursor h = c.body(header);
            block.ordinal = h.s0();
            if (h.failed())
                return context_.failed(h);
            const bool ok = context_.eachSubChunk(
                h, [&](const ChunkHeader& sub, Cursor& body) { return blockHeaderField(block, sub, body); });
            if (!ok)
                return false;
        }
        const bool ok = context_.eachSubChunk(
            c, [&](const ChunkHeader& sub, Cursor& body) { return blockField(block, sub, body); });
        if (!ok)
            return false;
        if (kind != ids::SHDR && block.channel == 0)
            context_.note(header.offset,
                          "texture layer " + idText(kind) + " has no CHAN; it belongs to no channel");
        s.blocks.push_back(std::move(block));
        return true;
    }

    bool blockHeaderField(Block& b, const ChunkHeader& sub, Cursor& c) {
        const size_t at = c.offset();
        switch (sub.id) {
        case CHAN:
            b.channel = c.id4();
            break;
        case ENAB:
            b.enabled = c.u2();
            break;
        case OPAC:
            b.opacityType = context_.checked(c.u2(), 7, 0, at, "opacity type");
            b.opacity = Scalar{c.f4(), c.vx()};
            break;
        case AXIS:
            b.displacementAxis = context_.checked(c.u2(), 2, 0, at, "displacement axis");
            break;
        case NEGA:
            b.negative = c.u2();
            break;
        default:
            b.headerExtra.push_back(readRaw(sub, c));
            break;
        }
        if (c.failed())
            return context_.failed(c);
        return true;
    }

    bool blockField(Block& b, const ChunkHeader& sub, Cursor& c) {
        const size_t at = c.offset();
        const bool image = b.kind == ids::IMAP;
        if (sub.id == TMAP && b.kind != ids::SHDR)
            return textureMap(b.textureMap, c);
        if (sub.id == AXIS && (image || b.kind == ids::PROC)) {
            b.axis = context_.checked(c.u2(), 2, 0, at, "axis");
        } else if (sub.id == FUNC && (b.kind == ids::PROC || b.kind == ids::SHDR)) {
            b.server = c.s0();
            const auto data = c.bytes(c.remaining());
            b.serverData.assign(data.begin(), data.end());
        } else if (image && sub.id == PROJ) {
            b.projection = context_.checked(c.u2(), 5, 0, at, "projection");
        } else if (image && sub.id == IMAG) {
            b.image = c.vx();
        } else if (image && sub.id == WRAP) {
            b.wrapWidth = context_.checked(c.u2(), 3, 1, at, "width wrap");
            b.wrapHeight = context_.checked(c.u2(), 3, 1, at + 2, "height wrap");
        } else if (image && sub.id == WRPW) {
            b.widthRepeats = Scalar{c.f4(), c.vx()};
        } else if (image && sub.id == WRPH) {
            b.heightRepeats = Scalar{c.f4(), c.vx()};
        } else if (image && sub.id == VMAP) {
            b.uvMap = c.s0();
        } else {
            b.extra.push_back(readRaw(sub, c));
        }
        if (c.failed())
            return context_.failed(c);
        return true;
    }

    bool textureMap(TextureMap& t, Cursor& c) {
        return context_.eachSubChunk(c, [&](const ChunkHeader& sub, Cursor& body) {
            switch (sub.id) {
            case CNTR:
                t.center = Vector{body.vec12(), body.vx()};
                break;
            case SIZE:
                t.size = Vector{body.vec12(), body.vx()};
                break;
            case ROTA:
                t.rotation = Vector{body.vec12(), body.vx()};
                break;
            case OREF:
                t.referenceObject = body.s0();
                break;
            case FALL:
                t.falloffType = context_.checked(body.u2(), 4, 0, sub.dataBegin, "falloff type");
                t.falloff = Vector{body.vec12(), body.vx()};
                break;
            case CSYS:
                t.coordinateSystem = context_.checked(body.u2(), 1, 0, sub.dataBegin, "coordinate system");
                break;
            default:
                context_.note(sub.offset, "skipped texture placement " + idText(sub.id));
                break;
            }
            if (body.failed())
                return context_.failed(body);
            return true;
        });
    }

private:
    ReadContext& context_;
};

} // namespace

bool readSurface(ReadContext& context, Cursor& c, Surface& surface) {
    surface.name = c.s0();
    surface.source = c.s0();
    if (c.failed())
        return context.failed(c);
    SurfaceReader reader(context);
    return context.eachSubChunk(
        c, [&](const ChunkHeader& sub, Cursor& body) { return reader.surfaceField(surface, sub, body); });
}

} // namespace headless::lwo2
