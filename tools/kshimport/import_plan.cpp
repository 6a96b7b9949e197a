#include "import_plan.h"

#include "headless/state.h"
#include "host_rotation.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <optional>
#include <set>

namespace kshimport {
namespace {

namespace lwo2 = headless::lwo2;
using kshinfo::Mesh;
using kshinfo::ShapeFileInfo;

constexpr std::uint32_t kNoMaterial = 0x10000000;
constexpr std::uint32_t kMaterialMask = 0x0FFFFFFF;
constexpr std::uint32_t kStrip = 0x40000000;
constexpr std::uint32_t kBillboard = 0x80000000;
constexpr std::uint32_t kBillboardZ = 0xA0000000;
constexpr std::uint32_t kEncodedNormals = 0x10000000;

// Material flags a surface setting carries back; the rest need the
// exporter's material attributes.
constexpr std::uint32_t kTransparent = 0x04, kLuminous = 0x20, kNotReflective = 0x40;
constexpr std::uint32_t kReflectanceMap = 0x80000000;
// Flags of the exporter's material attributes, a shader on the surface.
constexpr std::uint32_t kAdditive = 0x08, kSubtractive = 0x10, kNoMipMaps = 0x80, kNoMipMapBorders = 0x100;
constexpr std::uint32_t kIfl = 0x08000000;
constexpr char kMaterialAttributesServer[] = "KestrelKSH_MaterialAttributes";
constexpr std::int32_t kMaterialAttributesVersion = 4;
// The first half of the attributes' keys; the second is the material's
// index plus one, so the keys stay the same from import to import.
constexpr std::int32_t kImportedKeySystem = 0x4B534849;

// Sequence flags.
constexpr std::uint32_t kUniformScale = 0x01, kAlignedScale = 0x02, kBlend = 0x08, kCyclic = 0x10;

constexpr char kUvMap[] = "UV";
constexpr char kNormalMap[] = "Normals";
constexpr char kNoImage[] = "Unnamed";
constexpr std::int32_t kSceneFps = 30;
// The last frame the imported time line may reach: an hour at the scene's rate.
constexpr std::int32_t kLastFrame = 3600 * kSceneFps;

// Triggers: the number in the low bits, "on" and "invert on reverse" above.
constexpr std::uint32_t kTriggerOn = 0x80000000, kTriggerInvert = 0x40000000;

std::string lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool startsWith(const std::string& s, const std::string& prefix) {
    return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

// A name as a file name: characters a file system may refuse become "_".
std::string fileNameOf(const std::string& name) {
    std::string out;
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        out += (std::isalnum(u) || c == '-' || c == '_' || c == '.' || c == ' ') ? c : '_';
    }
    if (out.empty() || out == "." || out == "..")
        out = "object";
    return out;
}

std::array<double, 3> hostPoint(const kshinfo::Point& p) {
    return {p.x, p.z, p.y};
}

bool isNull(const Mesh& mesh) {
    return mesh.type == kshinfo::kMeshNull;
}

enum class Role { Mesh, Collision, LineOfSight, Primitive };

// One object of the shape and what it becomes.
struct ShapeObject {
    Role role = Role::Mesh;
    std::string name;
    std::int32_t node = -1;
    std::int32_t item = -1;
};

class Importer {
public:
    Importer(const ShapeFileInfo& shape, std::string objectFolder)
        : m_Shape(shape), m_Folder(std::move(objectFolder)) {}

    Plan run(const std::vector<SequenceSource>& sequenceFiles, const std::string& outputName) {
        m_Plan.settings.outputName = outputName;
        cleanNames();
        classifyDetails();
        classifyObjects();
        findRootAndExtension();
        makeNodeItems();
        makeObjectFiles();
        applyRestVisibility();
        std::int32_t frame = 1;
        for (const kshinfo::Sequence& sequence : m_Shape.sequences)
            if (fitsTimeLine(sequence, frame))
                frame = importShapeSequence(sequence, frame);
        for (const SequenceSource& source : sequenceFiles)
            for (const kshinfo::Sequence& sequence : source.info.sequences)
                if (fitsTimeLine(sequence, frame))
                    frame = importFileSequence(source, sequence, frame);
        m_Plan.lastFrame = std::max(frame, 1);
        saveObjectRecords();
        if (m_Shape.decals.size() > 0)
            note("the shape's " + std::to_string(m_Shape.decals.size()) +
                 " decals are not carried: the host's files have no place for them");
        if (m_Shape.counts.nodeOrientedScales > 0)
            note("oriented scale keys are not carried: the exporter does not make them");
        return std::move(m_Plan);
    }

private:
    const std::string& name(std::int32_t index) const { return m_Names[static_cast<std::size_t>(index)]; }

    // Names go into the scene's lines: a control character in one would
    // start a line of its own there.
    std::string cleanName(const std::string& original) {
        std::string clean = original;
        for (char& c : clean)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
                c = '_';
        if (clean != original)
            note("the name \"" + clean + "\" held control characters; they became \"_\"");
        return clean;
    }

    void cleanNames() {
        for (const std::string& original : m_Shape.names)
            m_Names.push_back(cleanName(original));
    }

    void note(const std::string& text) { m_Plan.notes.push_back(text); }

    // --- details -----------------------------------------------------------

    void classifyDetails() {
        for (const kshinfo::Detail& detail : m_Shape.details) {
            if (detail.size < 0)
                continue;
            DetailLevel level;
            level.pixelSize = static_cast<std::int32_t>(detail.size);
            if (detail.subShapeIndex == -1) {
                const auto word = static_cast<std::uint32_t>(detail.objectDetailIndex);
                level.billboard = 1;
                level.equatorSteps = static_cast<std::int32_t>(word & 0x7F);
                level.polarSteps = static_cast<std::int32_t>((word >> 7) & 0x3F);
                level.polarAngle = static_cast<float>((word >> 13) & 0x3F) / 64.0f;
                level.detailLevel = static_cast<std::int32_t>((word >> 19) & 0xF);
                const std::uint32_t texture = (word >> 23) & 0xFF;
                level.textureSize = texture == 0 ? 256 : static_cast<std::int32_t>(texture);
                if (texture == 0)
                    note("billboard detail " + name(detail.nameIndex) +
                         ": its texture size is stored as 0, which stands for 256 or 512; 256 is used");
                level.includePoles = (word >> 31) != 0;
            }
            m_Plan.settings.details.push_back(level);
            m_VisibleDetails.push_back(static_cast<std::int32_t>(&detail - m_Shape.details.data()));
        }
        if (m_Plan.settings.details.empty())
            m_Plan.settings.details.push_back({});
        if (m_Plan.settings.details.size() > 8) {
            note("the shape has " + std::to_string(m_Plan.settings.details.size()) +
                 " visible details; the exporter's settings hold 8, the rest are left out");
            m_Plan.settings.details.resize(8);
            m_VisibleDetails.resize(8);
        }
    }

    bool isCollisionDetail(std::size_t position) const {
        return position < m_Shape.details.size() && m_Shape.details[position].size < 0;
    }

    // --- objects -------------------------------------------------------------

    void classifyObjects() {
        for (const kshinfo::Object& object : m_Shape.objects) {
            ShapeObject o;
            o.name = name(object.nameIndex);
            o.node = object.nodeIndex;
            bool visibleGeometry = false, collisionGeometry = false, lineOfSight = false;
            for (std::int32_t m = 0; m < object.meshCount; ++m) {
                const Mesh& mesh = m_Shape.meshes[static_cast<std::size_t>(object.firstMesh + m)];
                if (isNull(mesh))
                    continue;
                const auto position = static_cast<std::size_t>(m);
                if (isCollisionDetail(position)) {
                    collisionGeometry = true;
                    lineOfSight = startsWith(name(m_Shape.details[position].nameIndex), "LOS-");
                } else {
                    visibleGeometry = true;
                }
            }
            const bool collisionName = startsWith(o.name, "Col") || startsWith(o.name, "LOSCol");
            if (collisionGeometry && collisionName) {
                o.role = lineOfSight ? Role::LineOfSight : Role::Collision;
                if (o.name == "Col")
                    o.role = Role::Primitive;
                if (visibleGeometry)
                    m_Plan.settings.collisionVisible = 1;
            }
            m_Objects.push_back(o);
        }
        for (const ShapeObject& o : m_Objects) {
            if (o.role == Role::Primitive) {
                const kshinfo::Object& object =
                    m_Shape.objects[static_cast<std::size_t>(&o - m_Objects.data())];
                const Mesh& mesh =
                    m_Shape.meshes[static_cast<std::size_t>(object.firstMesh + object.meshCount - 1)];
                // A box has its eight corners; a cylinder has more.
                m_Plan.settings.collisionType = mesh.vertexCount == 8 ? 1 : 2;
                if (m_Plan.settings.collisionType == 2)
                    note("the collision cylinder is made again from the shape's bounds with the default "
                         "complexity 0.2");
            } else if (o.role != Role::Mesh && m_Plan.settings.collisionType == 0) {
                m_Plan.settings.collisionType = 3;
            }
        }
        // Several collision objects sharing one collision detail.
        std::int32_t collisionDetails = 0, collisionObjects = 0;
        for (const kshinfo::Detail& detail : m_Shape.details)
            collisionDetails += detail.size < 0 && !startsWith(name(detail.nameIndex), "LOS-");
        for (const ShapeObject& o : m_Objects)
            collisionObjects += o.role == Role::Collision;
        if (collisionObjects > 1 && collisionDetails == 1)
            m_Plan.settings.combineCollisionMeshes = 1;
    }

    // "Root" is the node the exporter adds when meshes are not nodes or
    // the collision is a box or cylinder; the host has no item for it.
    void findRootAndExtension() {
        if (!m_Shape.nodes.empty() && lower(name(m_Shape.nodes[0].nameIndex)) == "root" &&
            m_Shape.nodes[0].parentIndex == -1) {
            m_Root = 0;
            // With a box or a cylinder the exporter adds "Root" anyway; a
            // mesh object on it says meshes were not nodes.
            const bool meshOnRoot = std::any_of(m_Objects.begin(), m_Objects.end(), [](const ShapeObject& o) {
                return o.role == Role::Mesh && o.node == 0;
            });
            if ((m_Plan.settings.collisionType != 1 && m_Plan.settings.collisionType != 2) || meshOnRoot)
                m_Plan.settings.exportMeshesAsNodes = 0;
        }
        for (const ShapeObject& o : m_Objects) {
            if (o.role != Role::Mesh || o.node < 0 || o.node == m_Root)
                continue;
            const std::string& node = name(m_Shape.nodes[static_cast<std::size_t>(o.node)].nameIndex);
            if (startsWith(node, o.name)) {
                m_Plan.settings.meshNodeExtension = node.substr(o.name.size());
                break;
            }
        }
    }

    // --- items -----------------------------------------------------------------

    std::int32_t addItem(Item item) {
        m_Plan.items.push_back(std::move(item));
        return static_cast<std::int32_t>(m_Plan.items.size()) - 1;
    }

    std::string objectPath(const std::string& objectName) {
        std::string base = fileNameOf(objectName);
        std::string candidate = base;
        for (int n = 2; !m_UsedFiles.insert(lower(candidate)).second; ++n)
            candidate = base + "-" + std::to_string(n);
        return m_Folder + "/" + candidate + ".lwo";
    }

    // The rest transform of a node in host axes and angles.
    void placeAtRest(Item& item, std::size_t node) const {
        item.restPosition = hostPoint(m_Shape.restTranslations[node]);
        item.restRotation = headingPitchBank(fromStored(m_Shape.restRotations[node]));
    }

    void makeNodeItems() {
        const std::size_t nodes = m_Shape.nodes.size();
        m_NodeItem.assign(nodes, -1);
        // Which node each object claims, and which nodes are bones of skins.
        std::vector<std::int32_t> objectOfNode(nodes, -1);
        for (std::size_t k = 0; k < m_Objects.size(); ++k) {
            const ShapeObject& o = m_Objects[k];
            if (o.role == Role::Primitive || o.node < 0 || o.node == m_Root)
                continue;
            if (objectOfNode[static_cast<std::size_t>(o.node)] == -1)
                objectOfNode[static_cast<std::size_t>(o.node)] = static_cast<std::int32_t>(k);
            else
                note("object " + o.name +
                     " shares its node with another object; it is placed as a child of it");
        }
        std::vector<std::int32_t> boneOwner(nodes, -1); // the object (shape index) whose skin names it
        for (std::size_t k = 0; k < m_Objects.size(); ++k) {
            const kshinfo::Object& object = m_Shape.objects[k];
            for (std::int32_t m = 0; m < object.meshCount; ++m) {
                const Mesh& mesh = m_Shape.meshes[static_cast<std::size_t>(object.firstMesh + m)];
                if (mesh.type != kshinfo::kMeshSkin)
                    continue;
                for (std::int32_t bone : mesh.boneNodes)
                    if (bone != object.nodeIndex && boneOwner[static_cast<std::size_t>(bone)] == -1 &&
                        objectOfNode[static_cast<std::size_t>(bone)] == -1)
                        boneOwner[static_cast<std::size_t>(bone)] = static_cast<std::int32_t>(k);
            }
        }
        for (std::size_t n = 0; n < nodes; ++n) {
            if (static_cast<std::int32_t>(n) == m_Root)
                continue;
            const kshinfo::Node& node = m_Shape.nodes[n];
            Item item;
            item.name = name(node.nameIndex);
            placeAtRest(item, n);
            if (node.parentIndex >= 0)
                item.parent = m_NodeItem[static_cast<std::size_t>(node.parentIndex)];
            if (objectOfNode[n] >= 0) {
                ShapeObject& o = m_Objects[static_cast<std::size_t>(objectOfNode[n])];
                item.kind = ItemKind::Object;
                if (o.role == Role::Mesh) {
                    item.name = o.name;
                } else {
                    const std::string& ext = m_Plan.settings.meshNodeExtension;
                    const bool extended =
                        item.name.size() > ext.size() && !ext.empty() &&
                        item.name.compare(item.name.size() - ext.size(), ext.size(), ext) == 0;
                    item.name = extended ? item.name.substr(0, item.name.size() - ext.size()) : item.name;
                }
                item.file = objectPath(item.name);
                o.item = addItem(std::move(item));
                m_NodeItem[n] = o.item;
            } else if (boneOwner[n] >= 0) {
                item.kind = ItemKind::Bone;
                item.owner = m_Objects[static_cast<std::size_t>(boneOwner[n])].item;
                if (item.owner < 0) {
                    note("bone " + item.name + " comes before the object whose skin names it; it is a null");
                    item.kind = ItemKind::Null;
                } else if (item.parent < 0) {
                    item.parent = item.owner;
                    note("bone " + item.name + " has no parent node; it is placed below its object");
                }
                m_NodeItem[n] = addItem(std::move(item));
            } else {
                m_NodeItem[n] = addItem(std::move(item));
            }
        }
        // Objects on no node of their own: the exporter placed them in
        // shape space on "Root".
        for (ShapeObject& o : m_Objects) {
            if (o.item >= 0 || o.role == Role::Primitive)
                continue;
            Item item;
            item.kind = ItemKind::Object;
            item.name = o.name;
            item.file = objectPath(o.name);
            if (o.node >= 0 && o.node != m_Root) {
                item.parent = m_NodeItem[static_cast<std::size_t>(o.node)];
            }
            o.item = addItem(std::move(item));
        }
    }

    // --- geometry ------------------------------------------------------------

    // A surface per material; texture materials become the surface's
    // diffuse and reflectivity images.
    std::uint32_t surfaceOf(lwo2::Object& file, std::map<std::int32_t, std::uint32_t>& surfaces,
                            std::int32_t material) {
        if (auto found = surfaces.find(material); found != surfaces.end())
            return found->second;
        const kshinfo::Material& m = m_Shape.materials[static_cast<std::size_t>(material)];
        lwo2::Surface surface;
        std::string surfaceName = m.name;
        for (int n = 2; lwo2::findSurface(file, surfaceName); ++n)
            surfaceName = m.name + "#" + std::to_string(n);
        surface.name = surfaceName;
        if (m.name != kNoImage)
            surface.blocks.push_back(imageBlock(file, lwo2::ids::COLR, m.name));
        if (m.flags & kTransparent)
            surface.values[lwo2::ids::TRAN] = {0.5f, 0};
        if (m.flags & kLuminous)
            surface.values[lwo2::ids::LUMI] = {1.0f, 0};
        if (!(m.flags & kNotReflective))
            surface.values[lwo2::ids::REFL] = {m.reflectionStrength > 0 ? m.reflectionStrength : 0.01f, 0};
        if (m.detailMaterial >= 0) {
            surface.blocks.push_back(imageBlock(
                file, lwo2::ids::DIFF, m_Shape.materials[static_cast<std::size_t>(m.detailMaterial)].name));
        }
        if (m.reflectanceMaterial >= 0 && m.reflectanceMaterial != material) {
            const kshinfo::Material& map = m_Shape.materials[static_cast<std::size_t>(m.reflectanceMaterial)];
            surface.blocks.push_back(imageBlock(file, lwo2::ids::REFL, map.name));
        }
        if (needsAttributes(m))
            surface.blocks.push_back(attributesBlock(m, material));
        if ((m.flags & kIfl) && m_NotedIfl.insert(m.name).second)
            note("material " + m.name + " is an IFL material; its frame list (" + m.name +
                 ".ifl) is a file of its own and is not carried");
        file.surfaces.push_back(std::move(surface));
        const auto index = static_cast<std::uint32_t>(file.tags.size());
        file.tags.push_back(surfaceName);
        surfaces[material] = index;
        return index;
    }

    // What only the exporter's material attributes hold: the blend, the
    // mip-map choices, IFL, the detail scale and an environment-mapped
    // detail image (whose detail material then lacks 0x40).
    bool needsAttributes(const kshinfo::Material& m) const {
        const std::uint32_t attributeFlags = kAdditive | kSubtractive | kNoMipMaps | kNoMipMapBorders | kIfl;
        return (m.flags & attributeFlags) || m.detailScale != 1.0f ||
               (m.detailMaterial >= 0 &&
                (m_Shape.materials[static_cast<std::size_t>(m.detailMaterial)].flags & kNotReflective));
    }

    static std::array<std::int32_t, 2> attributesKey(std::int32_t material) {
        return {kImportedKeySystem, material + 1};
    }

    // The shader block with the attributes' data as the shader saves it.
    lwo2::Block attributesBlock(const kshinfo::Material& m, std::int32_t material) const {
        const bool environmentMapped =
            m.detailMaterial >= 0 &&
            !(m_Shape.materials[static_cast<std::size_t>(m.detailMaterial)].flags & kNotReflective);
        headless::SaveStream data(headless::Encoding::Binary);
        const std::array<std::int32_t, 2> key = attributesKey(material);
        data.i4({kMaterialAttributesVersion, key[0], key[1]});
        data.i4({(m.flags & kAdditive)      ? 1
                 : (m.flags & kSubtractive) ? 2
                                            : 0,
                 (m.flags & kNoMipMaps) ? 1 : 0, (m.flags & kNoMipMapBorders) ? 1 : 0,
                 (m.flags & kIfl) ? 1 : 0});
        data.fp(m.detailScale);
        data.i4(environmentMapped ? 1 : 0);
        lwo2::Block block;
        block.kind = lwo2::ids::SHDR;
        block.ordinal = "\x80";
        block.server = kMaterialAttributesServer;
        block.serverData.assign(data.bytes().begin(), data.bytes().end());
        return block;
    }

    static lwo2::Block imageBlock(lwo2::Object& file, lwo2::Id channel, const std::string& imageName) {
        lwo2::Clip clip;
        clip.index = static_cast<std::uint32_t>(file.clips.size()) + 1;
        clip.still = true;
        clip.fileName = "images/" + imageName + ".png";
        file.clips.push_back(clip);
        lwo2::Block block;
        block.kind = lwo2::ids::IMAP;
        block.ordinal = "\x80";
        block.channel = channel;
        block.projection = 5;
        block.image = clip.index;
        block.uvMap = kUvMap;
        return block;
    }

    // The mesh as the one layer of an object file.
    lwo2::Object objectFileOf(const Mesh& mesh, bool materials) {
        lwo2::Object file;
        lwo2::Layer layer;
        layer.number = 0;
        for (const kshinfo::Point& p : mesh.vertices)
            layer.points.push_back({p.x, p.z, p.y});
        std::map<std::int32_t, std::uint32_t> surfaces;
        std::optional<std::uint32_t> plainSurface;
        const auto surfaceFor = [&](std::uint32_t type) -> std::uint32_t {
            if (materials && !(type & kNoMaterial) && (type & kMaterialMask) < m_Shape.materials.size())
                return surfaceOf(file, surfaces, static_cast<std::int32_t>(type & kMaterialMask));
            if (!plainSurface) {
                // The first surface material keeps a material-less mesh from
                // adding a material of its own.
                std::int32_t material = -1;
                for (std::size_t m = 0; m < m_Shape.materials.size() && material < 0; ++m)
                    if (!(m_Shape.materials[m].flags & kReflectanceMap) && !isTextureMaterial(m))
                        material = static_cast<std::int32_t>(m);
                if (material >= 0) {
                    plainSurface = surfaceOf(file, surfaces, material);
                } else {
                    file.surfaces.push_back({});
                    file.surfaces.back().name = "Default";
                    plainSurface = static_cast<std::uint32_t>(file.tags.size());
                    file.tags.push_back("Default");
                }
            }
            return *plainSurface;
        };
        for (const kshinfo::Primitive& primitive : mesh.primitives) {
            const std::uint32_t surface = surfaceFor(primitive.type);
            const auto corner = [&](std::size_t k) {
                return static_cast<std::uint32_t>(mesh.indices[primitive.firstIndex + k]);
            };
            const std::size_t count = primitive.indexCount;
            if (primitive.type & kStrip) {
                for (std::size_t k = 0; k + 2 < count; ++k) {
                    lwo2::Polygon polygon;
                    polygon.points =
                        k % 2 == 0 ? std::vector<std::uint32_t>{corner(k), corner(k + 1), corner(k + 2)}
                                   : std::vector<std::uint32_t>{corner(k + 1), corner(k), corner(k + 2)};
                    polygon.surface = surface;
                    layer.polygons.push_back(std::move(polygon));
                }
            } else {
                for (std::size_t k = 0; k + 2 < count; k += 3) {
                    lwo2::Polygon polygon;
                    polygon.points = {corner(k), corner(k + 1), corner(k + 2)};
                    polygon.surface = surface;
                    layer.polygons.push_back(std::move(polygon));
                }
            }
        }
        if (!mesh.texCoords.empty() && mesh.texCoords.size() == mesh.vertices.size()) {
            lwo2::VertexMap uv;
            uv.type = lwo2::ids::TXUV;
            uv.name = kUvMap;
            uv.dimension = 2;
            for (std::size_t v = 0; v < mesh.texCoords.size(); ++v) {
                uv.points.push_back(static_cast<std::uint32_t>(v));
                uv.values.push_back(mesh.texCoords[v].u);
                uv.values.push_back(1.0f - mesh.texCoords[v].v);
            }
            layer.vertexMaps.push_back(std::move(uv));
        }
        addNormalMap(mesh, layer);
        addWeightMaps(mesh, layer);
        file.layers.push_back(std::move(layer));
        return file;
    }

    bool isTextureMaterial(std::size_t material) const {
        for (std::size_t m = 0; m < m_Shape.materials.size(); ++m) {
            const kshinfo::Material& other = m_Shape.materials[m];
            if (m != material && (other.detailMaterial == static_cast<std::int32_t>(material) ||
                                  other.reflectanceMaterial == static_cast<std::int32_t>(material)))
                return true;
        }
        return false;
    }

    // The stored normals as the host's normal map, for the vertices whose
    // normal is not what the host gives them: the surfaces have no
    // smoothing, so that is the normal of each face they belong to. The
    // host's faces turn clockwise, so in the shape's axes a face's normal
    // is (c - a) x (b - a).
    static void addNormalMap(const Mesh& mesh, lwo2::Layer& layer) {
        if (mesh.normals.size() != mesh.vertices.size())
            return;
        std::vector<bool> differs(mesh.vertices.size(), false);
        const auto facet = [&](std::uint16_t a, std::uint16_t b, std::uint16_t c) {
            const kshinfo::Point &p = mesh.vertices[a], &q = mesh.vertices[b], &r = mesh.vertices[c];
            const double ux = r.x - p.x, uy = r.y - p.y, uz = r.z - p.z;
            const double vx = q.x - p.x, vy = q.y - p.y, vz = q.z - p.z;
            const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
            const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
            for (std::uint16_t v : {a, b, c}) {
                const kshinfo::Point& n = mesh.normals[v];
                const double along = length > 0 ? (n.x * nx + n.y * ny + n.z * nz) / length : 0;
                if (along < 1 - 1e-4)
                    differs[v] = true;
            }
        };
        for (const kshinfo::Primitive& primitive : mesh.primitives)
            for (std::size_t k = 0; k + 2 < primitive.indexCount; k += 3)
                facet(mesh.indices[primitive.firstIndex + k], mesh.indices[primitive.firstIndex + k + 1],
                      mesh.indices[primitive.firstIndex + k + 2]);
        lwo2::VertexMap map;
        map.type = lwo2::toId("NORM");
        map.name = kNormalMap;
        map.dimension = 3;
        for (std::size_t v = 0; v < mesh.normals.size(); ++v) {
            if (!differs[v])
                continue; // flat, or used by no face
            const kshinfo::Point& n = mesh.normals[v];
            map.points.push_back(static_cast<std::uint32_t>(v));
            map.values.insert(map.values.end(), {n.x, n.z, n.y});
        }
        if (!map.points.empty())
            layer.vertexMaps.push_back(std::move(map));
    }

    // Skin weights as weight maps named after their bones.
    void addWeightMaps(const Mesh& mesh, lwo2::Layer& layer) const {
        if (mesh.type != kshinfo::kMeshSkin)
            return;
        std::map<std::int32_t, lwo2::VertexMap> maps; // by bone node
        for (std::size_t k = 0; k < mesh.influenceVertices.size(); ++k) {
            const std::int32_t node = mesh.boneNodes[static_cast<std::size_t>(mesh.influenceBones[k])];
            if (m_NodeItem[static_cast<std::size_t>(node)] < 0 ||
                m_Plan.items[static_cast<std::size_t>(m_NodeItem[static_cast<std::size_t>(node)])].kind !=
                    ItemKind::Bone)
                continue; // bound to its own object's node: no map
            lwo2::VertexMap& map = maps[node];
            map.type = lwo2::ids::WGHT;
            map.name = name(m_Shape.nodes[static_cast<std::size_t>(node)].nameIndex);
            map.dimension = 1;
            map.points.push_back(static_cast<std::uint32_t>(mesh.influenceVertices[k]));
            map.values.push_back(mesh.influenceWeights[k]);
        }
        for (auto& [node, map] : maps)
            layer.vertexMaps.push_back(std::move(map));
    }

    void makeObjectFiles() {
        for (std::size_t k = 0; k < m_Objects.size(); ++k) {
            ShapeObject& o = m_Objects[k];
            if (o.role == Role::Primitive)
                continue;
            const kshinfo::Object& object = m_Shape.objects[k];
            SavedObject saved;
            saved.item = o.item;
            saved.detailItem.fill(-1);
            Item& item = m_Plan.items[static_cast<std::size_t>(o.item)];
            if (fileNameOf(o.name) != o.name)
                saved.kshName = o.name;
            const auto meshAt = [&](std::size_t position) -> const Mesh* {
                if (position >= static_cast<std::size_t>(object.meshCount))
                    return nullptr;
                return &m_Shape.meshes[static_cast<std::size_t>(object.firstMesh) + position];
            };
            if (o.role != Role::Mesh) {
                saved.exportType = o.role == Role::LineOfSight ? 4 : 2;
                const Mesh* mesh = meshAt(static_cast<std::size_t>(object.meshCount - 1));
                m_Plan.objectFiles.push_back({item.file, objectFileOf(*mesh, o.role == Role::LineOfSight)});
                m_Plan.settings.objects.push_back(saved);
                continue;
            }
            saved.exportType = 1;
            bool first = true;
            std::optional<std::int32_t> globalRotation;
            for (std::size_t d = 0; d < m_VisibleDetails.size(); ++d) {
                const Mesh* mesh = meshAt(static_cast<std::size_t>(m_VisibleDetails[d]));
                if (!mesh)
                    continue;
                const std::int32_t rotation = (mesh->flags & kBillboardZ) == kBillboardZ ? 2
                                              : (mesh->flags & kBillboard)               ? 1
                                                                                         : 0;
                if (!globalRotation) {
                    globalRotation = rotation;
                    saved.globalRotation = rotation;
                    saved.encodedNormals = (mesh->flags & kEncodedNormals) != 0;
                } else if (rotation != *globalRotation) {
                    saved.detailRotation[d] = rotation + 1;
                }
                if (isNull(*mesh))
                    continue;
                if (first) {
                    saved.detailItem[d] = o.item;
                    m_Plan.objectFiles.push_back({item.file, objectFileOf(*mesh, true)});
                    first = false;
                    continue;
                }
                // A further level: an object of its own that only this
                // level shows.
                Item level;
                level.kind = ItemKind::Object;
                level.name = o.name + "-" +
                             name(m_Shape.details[static_cast<std::size_t>(m_VisibleDetails[d])].nameIndex);
                level.file = objectPath(level.name);
                const std::string file = level.file;
                const std::int32_t levelItem = addItem(std::move(level));
                m_LevelItems.push_back(levelItem);
                saved.detailItem[d] = levelItem;
                m_Plan.objectFiles.push_back({file, objectFileOf(*mesh, true)});
            }
            if (first)
                note("object " + o.name + " has no geometry at any visible detail; its object file is empty");
            if (first)
                m_Plan.objectFiles.push_back({m_Plan.items[static_cast<std::size_t>(o.item)].file, {}});
            m_Plan.settings.objects.push_back(saved);
        }
        addUnusedMaterials();
    }

    // Materials no mesh uses still came from surfaces of the scene.
    void addUnusedMaterials() {
        std::set<std::int32_t> used;
        for (const Mesh& mesh : m_Shape.meshes)
            for (const kshinfo::Primitive& p : mesh.primitives)
                if (!(p.type & kNoMaterial))
                    used.insert(static_cast<std::int32_t>(p.type & kMaterialMask));
        if (m_Plan.objectFiles.empty())
            return;
        lwo2::Object& file = m_Plan.objectFiles.front().object;
        std::map<std::int32_t, std::uint32_t> surfaces;
        for (std::size_t m = 0; m < m_Shape.materials.size(); ++m) {
            const kshinfo::Material& material = m_Shape.materials[m];
            if (used.count(static_cast<std::int32_t>(m)) || isTextureMaterial(m) ||
                (material.flags & kReflectanceMap) || material.name == "Collision_Mesh")
                continue;
            surfaceOf(file, surfaces, static_cast<std::int32_t>(m));
        }
    }

    void applyRestVisibility() {
        for (std::size_t k = 0; k < m_Objects.size() && k < m_Shape.objectStates.size(); ++k) {
            const ShapeObject& o = m_Objects[k];
            const float visibility = m_Shape.objectStates[k].visibility;
            if (o.item >= 0 && visibility != 1.0f)
                m_Plan.items[static_cast<std::size_t>(o.item)].dissolve.push_back({0, 1.0 - visibility});
        }
    }

    // --- sequences -------------------------------------------------------------

    // The keys of one sequence, from the lists they index into.
    struct SequenceKeys {
        const std::vector<kshinfo::Quat16>* rotations;
        const std::vector<kshinfo::Point>* translations;
        const std::vector<kshinfo::Point>* ground;
    };

    // The exporter steps the host through every frame of the scene before
    // it samples, so a keyframe count no animation has would make the
    // export of the imported scene run for ever.
    bool fitsTimeLine(const kshinfo::Sequence& sequence, std::int32_t start) {
        if (std::int64_t{start} + sequence.keyframeCount <= kLastFrame)
            return true;
        note("sequence " + cleanName(sequence.name) + ": its " + std::to_string(sequence.keyframeCount) +
             " keyframes would run the time line past frame " + std::to_string(kLastFrame) +
             "; it is left out");
        return false;
    }

    SavedSequence startSequence(const kshinfo::Sequence& sequence, std::int32_t start) {
        SavedSequence saved;
        saved.name = sequence.nameIndex >= 0 ? name(sequence.nameIndex) : cleanName(sequence.name);
        saved.startFrame = start;
        saved.endFrame = start + sequence.keyframeCount;
        const double fps = sequence.keyframeCount / static_cast<double>(sequence.duration);
        saved.fps = std::isfinite(fps) && fps >= 1 && fps <= kLastFrame
                        ? static_cast<std::int32_t>(std::lround(fps))
                        : kSceneFps;
        saved.priority = sequence.priority;
        saved.cyclic = (sequence.flags & kCyclic) != 0;
        saved.blend = (sequence.flags & kBlend) != 0;
        saved.blendReferenceFrame = 0; // the rest frame, so the keys are added to the rest values
        saved.scaleType = (sequence.flags & kUniformScale) ? 0 : 1;
        if (sequence.flags & (kUniformScale | kAlignedScale))
            note("sequence " + saved.name + ": its scale keys are not carried");
        return saved;
    }

    void addTriggers(SavedSequence& saved, const kshinfo::Sequence& sequence,
                     const std::vector<kshinfo::Trigger>& triggers) {
        for (std::int32_t t = 0; t < sequence.triggerCount; ++t) {
            const kshinfo::Trigger& trigger = triggers[static_cast<std::size_t>(sequence.firstTrigger + t)];
            SavedTrigger s;
            s.number = static_cast<std::int32_t>(trigger.state & ~(kTriggerOn | kTriggerInvert));
            s.state = (trigger.state & kTriggerOn) != 0;
            s.invertOnReverse = (trigger.state & kTriggerInvert) != 0;
            const float position =
                std::isfinite(trigger.position) ? std::clamp(trigger.position, 0.0f, 1.0f) : 0.0f;
            s.frame =
                saved.startFrame + static_cast<std::int32_t>(std::lround(position * sequence.keyframeCount));
            saved.triggers.push_back(s);
        }
    }

    // Sequence files store the ground translation in the host's axes, shapes
    // in their own.
    void addGround(SavedSequence& saved, const kshinfo::Sequence& sequence,
                   const std::vector<kshinfo::Point>& ground, bool hostAxes) {
        if (sequence.groundKeyCount <= 0)
            return;
        const kshinfo::Point& g = ground[static_cast<std::size_t>(sequence.firstGroundKey)];
        saved.useGroundTransform = 1;
        saved.groundTranslation =
            hostAxes ? std::array<float, 3>{g.x, g.y, g.z} : std::array<float, 3>{g.x, g.z, g.y};
        if (sequence.groundKeyCount > 1)
            note("sequence " + saved.name + ": only the first of its " +
                 std::to_string(sequence.groundKeyCount) + " ground keys is carried");
    }

    static bool member(const kshinfo::MemberSet& set, std::int32_t i) {
        return std::binary_search(set.members.begin(), set.members.end(), i);
    }

    // Node keys onto the motion of the nodes' items; `itemOf` maps a node
    // of the sequence to an item, -1 for none.
    template <typename ItemOf, typename NodeWhat>
    void addNodeKeys(SavedSequence& saved, const kshinfo::Sequence& sequence, const SequenceKeys& keys,
                     std::int32_t nodeCount, ItemOf itemOf, NodeWhat nodeWhat) {
        const std::int32_t k = sequence.keyframeCount;
        std::map<std::int32_t, std::int32_t> flags; // item → flags
        std::vector<std::int32_t> order;
        const auto flag = [&](std::int32_t item, std::int32_t bit) {
            if (!flags.count(item))
                order.push_back(item);
            flags[item] |= bit;
        };
        std::int32_t r = 0, t = 0;
        for (std::int32_t n = 0; n < nodeCount; ++n) {
            const bool rotates = member(sequence.sets[kshinfo::RotationNodes], n);
            const bool moves = member(sequence.sets[kshinfo::TranslationNodes], n);
            if (!rotates && !moves)
                continue;
            const std::int32_t item = itemOf(n);
            if (item < 0) {
                note("sequence " + saved.name + ": " + nodeWhat(n) +
                     " has no item in the scene; its keys are left out");
                r += rotates;
                t += moves;
                continue;
            }
            Item& target = m_Plan.items[static_cast<std::size_t>(item)];
            if (rotates) {
                flag(item, 2);
                for (std::int32_t j = 0; j < k; ++j) {
                    const auto at = static_cast<std::size_t>(sequence.firstRotationKey + r * k + j);
                    std::array<double, 3> hpb = headingPitchBank(fromStored((*keys.rotations)[at]));
                    for (std::size_t c = 0; c < 3; ++c) {
                        const double value = hpb[c] + (saved.blend ? target.restRotation[c] : 0.0);
                        target.motion[3 + c].push_back({saved.startFrame + j, value});
                    }
                }
                ++r;
            }
            if (moves) {
                flag(item, 1);
                for (std::int32_t j = 0; j < k; ++j) {
                    const auto at = static_cast<std::size_t>(sequence.firstTranslationKey + t * k + j);
                    const std::array<double, 3> p = hostPoint((*keys.translations)[at]);
                    for (std::size_t c = 0; c < 3; ++c) {
                        const double value = p[c] + (saved.blend ? target.restPosition[c] : 0.0);
                        target.motion[c].push_back({saved.startFrame + j, value});
                    }
                }
                ++t;
            }
        }
        for (std::int32_t item : order)
            saved.nodes.push_back({item, flags[item]});
    }

    std::int32_t importShapeSequence(const kshinfo::Sequence& sequence, std::int32_t start) {
        SavedSequence saved = startSequence(sequence, start);
        const SequenceKeys keys{&m_Shape.nodeRotations, &m_Shape.nodeTranslations,
                                &m_Shape.groundTranslations};
        addNodeKeys(
            saved, sequence, keys, static_cast<std::int32_t>(m_Shape.nodes.size()),
            [&](std::int32_t n) { return m_NodeItem[static_cast<std::size_t>(n)]; },
            [&](std::int32_t n) {
                return "node " + name(m_Shape.nodes[static_cast<std::size_t>(n)].nameIndex);
            });
        // Visibility: one dissolve key per keyframe.
        std::int32_t v = 0;
        for (std::size_t o = 0; o < m_Objects.size(); ++o) {
            if (!member(sequence.sets[kshinfo::VisibilityObjects], static_cast<std::int32_t>(o)))
                continue;
            const std::int32_t item = m_Objects[o].item;
            if (item >= 0) {
                saved.objects.push_back({item, 1});
                for (std::int32_t j = 0; j < sequence.keyframeCount; ++j) {
                    const auto at = static_cast<std::size_t>(sequence.firstObjectStateKey +
                                                             v * sequence.keyframeCount + j);
                    m_Plan.items[static_cast<std::size_t>(item)].dissolve.push_back(
                        {start + j, 1.0 - m_Shape.objectStates[at].visibility});
                }
            }
            ++v;
        }
        for (std::int32_t ifl : sequence.sets[kshinfo::AnimatedIflMaterials].members)
            saved.iflMaterials.push_back(
                attributesKey(m_Shape.iflMaterials[static_cast<std::size_t>(ifl)].materialIndex));
        for (kshinfo::SetKind set :
             {kshinfo::FrameObjects, kshinfo::MaterialFrameObjects, kshinfo::AnimatedDecals})
            if (!sequence.sets[set].members.empty())
                note("sequence " + saved.name + ": its " + kshinfo::kSetNames[set] + " are not carried");
        addTriggers(saved, sequence, m_Shape.triggers);
        addGround(saved, sequence, m_Shape.groundTranslations, false);
        m_Plan.settings.sequences.push_back(std::move(saved));
        return start + sequence.keyframeCount + 1;
    }

    std::int32_t importFileSequence(const SequenceSource& source, const kshinfo::Sequence& sequence,
                                    std::int32_t start) {
        SavedSequence saved = startSequence(sequence, start);
        const SequenceKeys keys{&source.info.rotations, &source.info.translations,
                                &source.info.groundTranslations};
        const auto& names = source.info.nodeNames;
        addNodeKeys(
            saved, sequence, keys, static_cast<std::int32_t>(names.size()),
            [&](std::int32_t n) {
                const std::string wanted = lower(names[static_cast<std::size_t>(n)]);
                for (std::size_t node = 0; node < m_Shape.nodes.size(); ++node)
                    if (lower(name(m_Shape.nodes[node].nameIndex)) == wanted)
                        return m_NodeItem[node];
                return -1;
            },
            [&](std::int32_t n) { return source.file + " node " + names[static_cast<std::size_t>(n)]; });
        addTriggers(saved, sequence, source.info.triggers);
        addGround(saved, sequence, source.info.groundTranslations, true);
        m_Plan.settings.sequences.push_back(std::move(saved));
        return start + sequence.keyframeCount + 1;
    }

    // Every object item of the scene gets its record, in scene order.
    void saveObjectRecords() {
        std::vector<SavedObject> records;
        for (std::size_t i = 0; i < m_Plan.items.size(); ++i) {
            const Item& item = m_Plan.items[i];
            if (item.kind == ItemKind::Bone)
                continue;
            auto found =
                std::find_if(m_Plan.settings.objects.begin(), m_Plan.settings.objects.end(),
                             [&](const SavedObject& s) { return s.item == static_cast<std::int32_t>(i); });
            if (found != m_Plan.settings.objects.end()) {
                records.push_back(*found);
                continue;
            }
            SavedObject record;
            record.item = static_cast<std::int32_t>(i);
            record.detailItem.fill(-1);
            const bool levelOnly = std::find(m_LevelItems.begin(), m_LevelItems.end(),
                                             static_cast<std::int32_t>(i)) != m_LevelItems.end();
            record.exportType = levelOnly ? 0 : 1;
            if (item.kind == ItemKind::Null && fileNameOf(item.name) != item.name)
                record.kshName = item.name;
            records.push_back(record);
        }
        m_Plan.settings.objects = std::move(records);
    }

    const ShapeFileInfo& m_Shape;
    std::vector<std::string> m_Names; // the shape's names, fit for the scene's lines
    std::string m_Folder;
    Plan m_Plan;
    std::vector<ShapeObject> m_Objects;
    std::vector<std::int32_t> m_VisibleDetails; // shape detail index of each visible level
    std::vector<std::int32_t> m_NodeItem;       // item of each node, -1 for none
    std::vector<std::int32_t> m_LevelItems;     // objects that only stand for a further detail level
    std::set<std::string> m_UsedFiles;
    std::set<std::string> m_NotedIfl;
    std::int32_t m_Root = -1;
};

} // namespace

Plan planImport(const kshinfo::ShapeFileInfo& shape, const std::vector<SequenceSource>& sequenceFiles,
                const std::string& objectFolder, const std::string& outputName) {
    return Importer(shape, objectFolder).run(sequenceFiles, outputName);
}

} // namespace kshimport
