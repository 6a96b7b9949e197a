// One LWO2 object file as plain data: what the reader makes and the writer
// takes. Indices are resolved to the file-wide or layer-wide lists they name,
// so the model does not depend on how the file split its chunks.
//
// Values that the file may leave out keep their presence where it matters to
// a consumer (surface channels); block fields carry the defaults a missing
// sub-chunk stands for, and the writer always writes them.
#pragma once

#include "headless/lwo2/corner_list.h"
#include "headless/lwo2/iff_id.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace headless::lwo2 {

namespace ids {
inline constexpr Id FORM = toId("FORM"), LWO2 = toId("LWO2");
inline constexpr Id FACE = toId("FACE"), PTCH = toId("PTCH");
inline constexpr Id SURF = toId("SURF"), PART = toId("PART"), SMGP = toId("SMGP");
inline constexpr Id PICK = toId("PICK"), WGHT = toId("WGHT"), TXUV = toId("TXUV");
inline constexpr Id STIL = toId("STIL");
inline constexpr Id IMAP = toId("IMAP"), PROC = toId("PROC"), GRAD = toId("GRAD"), SHDR = toId("SHDR");
// Surface channels, which are also the CHAN values of texture layers.
inline constexpr Id COLR = toId("COLR"), DIFF = toId("DIFF"), LUMI = toId("LUMI"), SPEC = toId("SPEC");
inline constexpr Id REFL = toId("REFL"), TRAN = toId("TRAN"), TRNL = toId("TRNL"), GLOS = toId("GLOS");
inline constexpr Id SHRP = toId("SHRP"), BUMP = toId("BUMP"), RIND = toId("RIND"), RSAN = toId("RSAN");
inline constexpr Id RBLR = toId("RBLR"), TBLR = toId("TBLR"), CLRH = toId("CLRH"), CLRF = toId("CLRF");
inline constexpr Id ADTR = toId("ADTR"), GVAL = toId("GVAL");
} // namespace ids

using Vec3f = std::array<float, 3>;

// A value that an envelope may animate; envelope 0 means static.
struct Scalar {
    float value = 0.0f;
    uint32_t envelope = 0;
    bool operator==(const Scalar&) const = default;
};

struct Vector {
    Vec3f value{};
    uint32_t envelope = 0;
    bool operator==(const Vector&) const = default;
};

// A sub-chunk kept byte for byte because nothing here interprets it.
struct RawChunk {
    Id id = 0;
    std::vector<uint8_t> data; // without the pad byte
    bool operator==(const RawChunk&) const = default;
};

struct Box {
    Vec3f min{};
    Vec3f max{};
    bool operator==(const Box&) const = default;
};

struct Polygon {
    Id type = ids::FACE; // FACE or PTCH
    uint16_t flags = 0;  // bits 10-15 of the vertex-count word
    CornerList points;   // indices into the layer's points
    // Indices into Object::tags, from the SURF, PART and SMGP polygon tags.
    std::optional<uint32_t> surface;
    std::optional<uint32_t> part;
    std::optional<uint32_t> smoothingGroup;
    bool operator==(const Polygon&) const = default;
};

// The VMPA chunk written before a map.
struct MapOptions {
    int32_t uvSubdivision = 0;
    int32_t sketchColor = 0;
    bool operator==(const MapOptions&) const = default;
};

// A vertex map (VMAP): values by point. Several chunks of one (type, name)
// in a layer are merged into one map, a later value for a point replacing
// the earlier one, so a point appears at most once.
struct VertexMap {
    Id type = 0; // TXUV, WGHT, PICK, RGB , MORF, ...
    std::string name;
    uint16_t dimension = 0;
    std::optional<MapOptions> options;
    std::vector<uint32_t> points; // layer point index per record
    std::vector<float> values;    // `dimension` values per record
    bool operator==(const VertexMap&) const = default;
};

// A discontinuous vertex map (VMAD): values of a point on one polygon.
// Records keep file order: a point that a polygon uses twice has two
// records, matched to its corners in order.
struct PolygonMap {
    Id type = 0;
    std::string name;
    uint16_t dimension = 0;
    std::optional<MapOptions> options;
    std::vector<uint32_t> points;   // layer point index per record
    std::vector<uint32_t> polygons; // layer polygon index per record
    std::vector<float> values;      // `dimension` values per record
    bool operator==(const PolygonMap&) const = default;
};

struct Layer {
    uint16_t number = 0;
    uint16_t flags = 0; // bit 0: hidden
    Vec3f pivot{};
    std::string name;
    int16_t parent = -1; // layer number, -1 for none
    std::vector<Vec3f> points;
    // As the file stores it; the writer writes the points' bounds when unset.
    std::optional<Box> bbox;
    std::vector<Polygon> polygons;
    std::vector<VertexMap> vertexMaps;
    std::vector<PolygonMap> polygonMaps;
    bool operator==(const Layer&) const = default;
};

struct Clip {
    uint32_t index = 0;   // what IMAG, RIMG and TIMG refer to
    bool still = false;   // its source is a STIL image
    std::string fileName; // of a still, as stored (platform-neutral form)
    // Every sub-chunk but a still's STIL source, verbatim, in file order:
    // for other clips the first is their source (ISEQ, ANIM, XREF, STCC).
    std::vector<RawChunk> subChunks;
    bool operator==(const Clip&) const = default;
};

struct Envelope {
    uint32_t index = 0;
    std::vector<uint8_t> body; // the sub-chunks after the index, verbatim
    bool operator==(const Envelope&) const = default;
};

struct TextureMap {
    Vector center;
    Vector size{{1.0f, 1.0f, 1.0f}, 0};
    Vector rotation;             // heading, pitch, bank (radians)
    std::string referenceObject; // "" or "(none)" for none, kept as written
    uint16_t falloffType = 0;
    Vector falloff;
    uint16_t coordinateSystem = 0; // 0 object, 1 world
    bool operator==(const TextureMap&) const = default;
};

// A texture layer (IMAP image, PROC procedural, GRAD gradient) or a shader
// (SHDR) of a surface.
struct Block {
    Id kind = ids::IMAP;
    std::string ordinal; // sort key, compared byte-wise as unsigned
    Id channel = 0;      // CHAN: COLR, DIFF, ...; 0 when missing (shaders)
    uint16_t enabled = 1;
    uint16_t opacityType = 0; // 0 normal ... 7 additive
    Scalar opacity{1.0f, 0};
    uint16_t displacementAxis = 0;
    uint16_t negative = 0;
    std::vector<RawChunk> headerExtra; // other header sub-chunks, verbatim

    TextureMap textureMap; // every kind but SHDR

    // Image layers; `axis` also serves procedural ones.
    uint16_t projection = 0; // 0 planar, 1 cylindrical, 2 spherical, 3 cubic, 4 front, 5 UV
    uint16_t axis = 0;
    uint32_t image = 0;     // clip index, 0 for none
    uint16_t wrapWidth = 1; // 0 reset, 1 repeat, 2 mirror, 3 edge
    uint16_t wrapHeight = 1;
    Scalar widthRepeats{1.0f, 0};
    Scalar heightRepeats{1.0f, 0};
    std::string uvMap; // TXUV map of a UV projection

    // FUNC of procedural layers and shaders: the server's name and its
    // instance data, byte for byte.
    std::string server;
    std::vector<uint8_t> serverData;

    std::vector<RawChunk> extra; // other body sub-chunks, verbatim (AAST, PIXB, VALU, gradient keys, ...)
    bool operator==(const Block&) const = default;
};

struct Glow {
    uint16_t type = 0; // 0 Hastings, 1 convolution
    Scalar intensity;
    Scalar size;
    bool operator==(const Glow&) const = default;
};

// Outline rendering. Size and colour are optional trailing fields.
struct Outline {
    uint16_t flags = 0; // bit 0: enabled
    std::optional<Scalar> size;
    std::optional<Vector> color;
    bool operator==(const Outline&) const = default;
};

struct Alpha {
    uint16_t mode = 2; // 0 unaffected, 1 constant, 2 surface opacity, 3 shadow density
    float value = 1.0f;
    bool operator==(const Alpha&) const = default;
};

struct VertexColoring {
    Scalar intensity;
    Id mapType = 0; // RGB  or RGBA, as declared
    std::string mapName;
    bool operator==(const VertexColoring&) const = default;
};

struct Surface {
    std::string name;
    std::string source;          // surface it starts as a copy of, "" for none
    std::optional<Vector> color; // COLR
    // The channels of one F4 and an envelope, by ID: LUMI, DIFF, SPEC, REFL,
    // TRAN, TRNL, GLOS, SHRP, BUMP, RIND, RSAN, RBLR, TBLR, CLRH, CLRF,
    // ADTR, GVAL. Only those the file has.
    std::map<Id, Scalar> values;
    std::optional<float> smoothingAngle;       // SMAN, radians
    std::optional<uint16_t> sidedness;         // SIDE: 1 front, 3 both
    std::optional<uint16_t> reflectionOptions; // RFOP
    std::optional<uint16_t> refractionOptions; // TROP
    std::optional<uint32_t> reflectionImage;   // RIMG clip index
    std::optional<uint32_t> refractionImage;   // TIMG clip index
    std::optional<Glow> glow;
    std::optional<Outline> outline;               // LINE
    std::optional<Alpha> alpha;                   // ALPH
    std::optional<VertexColoring> vertexColoring; // VCOL
    std::vector<Block> blocks;                    // file order; see textureLayers
    std::vector<RawChunk> extra;                  // other sub-chunks, verbatim (VERS, NODS, NVSK, NORM, ...)
    bool operator==(const Surface&) const = default;
};

struct Object {
    std::vector<std::string> tags; // TAGS strings: surface, part and group names
    std::vector<Layer> layers;     // file order
    std::vector<Envelope> envelopes;
    std::vector<Clip> clips;
    std::vector<Surface> surfaces;
    bool operator==(const Object&) const = default;
};

// The first layer of that number, nullptr when none.
const Layer* findLayer(const Object& object, uint16_t number);
// The first layer, in order, whose chain of parents (each found as
// findLayer finds it) loops. Each chain is walked once, whatever the other
// layers' chains: `steps` gets the parents followed, no more than the layers.
std::optional<size_t> firstLayerInParentCycle(const Object& object, size_t& steps);
const Surface* findSurface(const Object& object, const std::string& name);
const Clip* findClip(const Object& object, uint32_t index);
const VertexMap* findVertexMap(const Layer& layer, Id type, const std::string& name);
const PolygonMap* findPolygonMap(const Layer& layer, Id type, const std::string& name);

// The bounds of the layer's points; nullopt for a layer without points.
std::optional<Box> bounds(const Layer& layer);

// Ordinal order: unsigned byte-wise, a prefix first.
bool ordinalLess(const std::string& a, const std::string& b);
// A channel's texture layers (every non-shader block whose CHAN is that
// channel) in evaluation order: ascending ordinal, ties in file order. The
// first is the base layer.
std::vector<const Block*> textureLayers(const Surface& surface, Id channel);
// The shader blocks in the order they run.
std::vector<const Block*> shaders(const Surface& surface);

// Whether a surface sub-chunk is one of the channels kept in Surface::values.
bool isValueChannel(Id id);
// A surface channel's value, or the default a missing sub-chunk stands for.
float channelValue(const Surface& surface, Id channel);
Vec3f baseColor(const Surface& surface);

// The smallest dimension a map type needs (PICK 0, WGHT 1, TXUV 2, RGB  3,
// ...); 1 for a type without a known one, since only PICK may have none.
uint16_t minimumDimension(Id type);

} // namespace headless::lwo2
