/*
 * Turns a shape's meshes into object files held in memory, each with one layer, its surfaces and
 * its vertex maps. For each primitive, objectFile asks surfaceOf or plainSurface for a surface,
 * which is made on first use and then found again through a table that belongs to that one file,
 * and then cuts the primitive into triangles. Normal and weight maps are added once the points are
 * in place, since they refer to points by vertex number. Which materials serve only as images, and
 * which IFL materials have been noted, is remembered across files. Indices into the vertex, bone
 * and name tables are used as they come, so the shape must already have valid ones.
 */
#include "object_files.h"

#include "headless/state.h"
#include "plan_support.h"

#include <cmath>
#include <optional>

namespace kshimport {
namespace {

namespace lwo2 = headless::lwo2;
using kshinfo::Mesh;

// A primitive's type packs a material index in its low 28 bits with flags above them: 0x40000003
// is a strip with material 3, and 0x10000000 set means the index does not count.
constexpr std::uint32_t kNoMaterial = 0x10000000;
constexpr std::uint32_t kMaterialMask = 0x0FFFFFFF;
constexpr std::uint32_t kStrip = 0x40000000;

// Material flags a surface value carries.
constexpr std::uint32_t kTransparent = 0x04, kLuminous = 0x20, kNotReflective = 0x40;
// A material with this flag is passed over when picking a plain surface and when adding unused
// materials.
constexpr std::uint32_t kReflectanceMap = 0x80000000;
// Flags of the exporter's material attributes, a shader on the surface.
constexpr std::uint32_t kAdditive = 0x08, kSubtractive = 0x10, kNoMipMaps = 0x80, kNoMipMapBorders = 0x100;
constexpr std::uint32_t kIfl = 0x08000000;
constexpr char kMaterialAttributesServer[] = "KestrelKSH_MaterialAttributes";
constexpr std::int32_t kMaterialAttributesVersion = 4;

// The image blocks refer to the texture coordinates by this name, so the vertex map in objectFile
// must carry the same one.
constexpr char kUvMap[] = "UV";
constexpr char kNormalMap[] = "Normals";
// A material of this name gets no colour image.
constexpr char kNoImage[] = "Unnamed";
constexpr char kCollisionMaterial[] = "Collision_Mesh";

// Adds a still clip to the file and returns the block that shows it. Clip numbers start at 1 and
// follow the order of adding, so the first image gets 1 and the second 2; each call adds a clip,
// even for an image the file already has.
lwo2::Block imageBlock(lwo2::Object& file, lwo2::Id channel, const std::string& imageName) {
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

// The stored normals as the host's normal map, for the vertices whose
// normal is not what the host gives them: the surfaces have no
// smoothing, so that is the normal of each face they belong to. The
// host's faces turn clockwise, so in the shape's axes a face's normal
// is (c - a) x (b - a).
void addNormalMap(const Mesh& mesh, lwo2::Layer& layer) {
    // Without exactly one normal per vertex the normals cannot be matched to points, so no map is
    // made.
    if (mesh.normals.size() != mesh.vertices.size())
        return;
    // One face that disagrees is enough to mark a vertex, and later faces never clear the mark.
    std::vector<bool> differs(mesh.vertices.size(), false);
    const auto facet = [&](std::uint16_t a, std::uint16_t b, std::uint16_t c) {
        const kshinfo::Point &p = mesh.vertices[a], &q = mesh.vertices[b], &r = mesh.vertices[c];
        const double ux = r.x - p.x, uy = r.y - p.y, uz = r.z - p.z;
        const double vx = q.x - p.x, vy = q.y - p.y, vz = q.z - p.z;
        const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
        const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
        for (std::uint16_t v : {a, b, c}) {
            const kshinfo::Point& n = mesh.normals[v];
            // The cosine between stored and face normal for a unit-length stored normal; below
            // 0.9999, about 0.8 degrees apart, it counts as different. A face without area has no
            // direction, so it yields 0 and its corners keep their stored normals.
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
        // Y and z change places exactly as they do for the points in objectFile; the two must stay
        // alike or the normals would point the wrong way.
        map.values.insert(map.values.end(), {n.x, n.z, n.y});
    }
    if (!map.points.empty())
        layer.vertexMaps.push_back(std::move(map));
}

} // namespace

ObjectFileMaker::ObjectFileMaker(const kshinfo::ShapeFileInfo& shape, const std::vector<std::string>& names,
                                 std::vector<bool> boneNodes, std::vector<std::string>& notes)
    : m_Shape(shape), m_Names(names), m_BoneNodes(std::move(boneNodes)),
      m_ImageMaterials(shape.materials.size(), false), m_Notes(notes) {
    for (std::size_t m = 0; m < shape.materials.size(); ++m) {
        // A negative index means no such image. A material that names itself is not marked, so it
        // can still become a surface of its own.
        for (std::int32_t image : {shape.materials[m].detailMaterial, shape.materials[m].reflectanceMaterial})
            if (image >= 0 && static_cast<std::size_t>(image) != m)
                m_ImageMaterials[static_cast<std::size_t>(image)] = true;
    }
}

// A surface per material; texture materials become the surface's
// diffuse and reflectivity images.
std::uint32_t ObjectFileMaker::surfaceOf(lwo2::Object& file, Surfaces& surfaces, std::int32_t material) {
    // One surface per material and file: the table gives back the tag index handed out the first
    // time.
    if (auto found = surfaces.find(material); found != surfaces.end())
        return found->second;
    const kshinfo::Material& m = m_Shape.materials[static_cast<std::size_t>(material)];
    lwo2::Surface surface;
    std::string surfaceName = m.name;
    // Surface names must differ within a file, because polygons reach their surface through its
    // name tag. A second material called wood becomes wood#2, a third wood#3, while the image
    // keeps the plain name.
    for (int n = 2; lwo2::findSurface(file, surfaceName); ++n)
        surfaceName = m.name + "#" + std::to_string(n);
    surface.name = surfaceName;
    if (m.name != kNoImage)
        surface.blocks.push_back(imageBlock(file, lwo2::ids::COLR, m.name));
    if (m.flags & kTransparent)
        surface.values[lwo2::ids::TRAN] = {0.5f, 0};
    if (m.flags & kLuminous)
        surface.values[lwo2::ids::LUMI] = {1.0f, 0};
    // A strength of zero or less is raised to 0.01, so a material without the flag always carries
    // a nonzero reflectivity and stays distinct from one that has it.
    if (!(m.flags & kNotReflective))
        surface.values[lwo2::ids::REFL] = {m.reflectionStrength > 0 ? m.reflectionStrength : 0.01f, 0};
    if (m.detailMaterial >= 0) {
        surface.blocks.push_back(imageBlock(
            file, lwo2::ids::DIFF, m_Shape.materials[static_cast<std::size_t>(m.detailMaterial)].name));
    }
    // A material that is its own reflectance map gets no separate image for it.
    if (m.reflectanceMaterial >= 0 && m.reflectanceMaterial != material) {
        const kshinfo::Material& map = m_Shape.materials[static_cast<std::size_t>(m.reflectanceMaterial)];
        surface.blocks.push_back(imageBlock(file, lwo2::ids::REFL, map.name));
    }
    if (needsAttributes(m))
        surface.blocks.push_back(attributesBlock(m, material));
    // The set of noted names outlives the file, so a material that appears in several object files
    // is noted once.
    if ((m.flags & kIfl) && m_NotedIfl.insert(m.name).second)
        m_Notes.push_back("material " + m.name + " is an IFL material; its frame list (" + m.name +
                          ".ifl) is a file of its own and is not carried");
    file.surfaces.push_back(std::move(surface));
    // Polygons store the index into the tags, not into the surfaces, so it is taken just before
    // the name is appended.
    const auto index = static_cast<std::uint32_t>(file.tags.size());
    file.tags.push_back(surfaceName);
    surfaces[material] = index;
    return index;
}

// What only the exporter's material attributes hold: the blend, the
// mip-map choices, IFL, the detail scale and an environment-mapped
// detail image (whose detail material then lacks 0x40).
bool ObjectFileMaker::needsAttributes(const kshinfo::Material& m) const {
    // Any one of these flags is enough to need the block, as is a detail scale other than exactly
    // 1.
    const std::uint32_t attributeFlags = kAdditive | kSubtractive | kNoMipMaps | kNoMipMapBorders | kIfl;
    return (m.flags & attributeFlags) || m.detailScale != 1.0f ||
           (m.detailMaterial >= 0 &&
            (m_Shape.materials[static_cast<std::size_t>(m.detailMaterial)].flags & kNotReflective));
}

// The shader block with the attributes' data as the shader saves it.
lwo2::Block ObjectFileMaker::attributesBlock(const kshinfo::Material& m, std::int32_t material) const {
    const bool environmentMapped =
        m.detailMaterial >= 0 &&
        !(m_Shape.materials[static_cast<std::size_t>(m.detailMaterial)].flags & kNotReflective);
    headless::SaveStream data(headless::Encoding::Binary);
    const std::array<std::int32_t, 2> key = materialAttributesKey(material);
    // The data has no field names, so order and number of values are the format: version, two key
    // values, four choices, detail scale, environment mapping. A change here has to go with the
    // version and with what the shader loads.
    data.i4({kMaterialAttributesVersion, key[0], key[1]});
    // Additive wins when both blend flags are set: 0x18 gives 1, not 2.
    data.i4({(m.flags & kAdditive)      ? 1
             : (m.flags & kSubtractive) ? 2
                                        : 0,
             (m.flags & kNoMipMaps) ? 1 : 0, (m.flags & kNoMipMapBorders) ? 1 : 0, (m.flags & kIfl) ? 1 : 0});
    data.fp(m.detailScale);
    data.i4(environmentMapped ? 1 : 0);
    lwo2::Block block;
    block.kind = lwo2::ids::SHDR;
    block.ordinal = "\x80";
    block.server = kMaterialAttributesServer;
    block.serverData.assign(data.bytes().begin(), data.bytes().end());
    return block;
}

// The mesh as the one layer of an object file.
lwo2::Object ObjectFileMaker::objectFile(const Mesh& mesh, bool materials) {
    lwo2::Object file;
    lwo2::Layer layer;
    layer.number = 0;
    // The shape's y and z change places for the host's axes: (1, 2, 3) becomes (1, 3, 2). Point
    // order stays that of the vertices, which the polygons and all vertex maps rely on.
    for (const kshinfo::Point& p : mesh.vertices)
        layer.points.push_back({p.x, p.z, p.y});
    Surfaces surfaces;
    // A primitive without a material, one whose index is beyond the table, and any mesh made with
    // materials off all get the plain surface.
    const auto surfaceFor = [&](std::uint32_t type) {
        if (materials && !(type & kNoMaterial) && (type & kMaterialMask) < m_Shape.materials.size())
            return surfaceOf(file, surfaces, static_cast<std::int32_t>(type & kMaterialMask));
        return plainSurface(file, surfaces);
    };
    for (const kshinfo::Primitive& primitive : mesh.primitives) {
        const std::uint32_t surface = surfaceFor(primitive.type);
        const auto corner = [&](std::size_t k) {
            return static_cast<std::uint32_t>(mesh.indices[primitive.firstIndex + k]);
        };
        const std::size_t count = primitive.indexCount;
        if (primitive.type & kStrip) {
            // Every other triangle of a strip is turned the other way round, so its first two
            // corners are swapped to keep all faces on the same side: indices 0 1 2 3 give 0 1 2
            // and then 2 1 3. Writing the test as k + 2 < count also keeps a count below 2 from
            // wrapping around.
            for (std::size_t k = 0; k + 2 < count; ++k) {
                lwo2::Polygon polygon;
                polygon.points = k % 2 == 0
                                     ? std::vector<std::uint32_t>{corner(k), corner(k + 1), corner(k + 2)}
                                     : std::vector<std::uint32_t>{corner(k + 1), corner(k), corner(k + 2)};
                polygon.surface = surface;
                layer.polygons.push_back(std::move(polygon));
            }
        } else {
            // Leftover indices that do not fill a triangle are dropped: a count of 7 gives two
            // triangles.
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
            // The host counts v from the opposite edge of the image, so 0.25 becomes 0.75.
            uv.values.push_back(1.0f - mesh.texCoords[v].v);
        }
        layer.vertexMaps.push_back(std::move(uv));
    }
    addNormalMap(mesh, layer);
    addWeightMaps(mesh, layer);
    file.layers.push_back(std::move(layer));
    return file;
}

// Skin weights as weight maps named after their bones.
void ObjectFileMaker::addWeightMaps(const Mesh& mesh, lwo2::Layer& layer) const {
    if (mesh.type != kshinfo::kMeshSkin)
        return;
    // Ordered by node index, so the maps come out in the same order on each run.
    std::map<std::int32_t, lwo2::VertexMap> maps; // by bone node
    for (std::size_t k = 0; k < mesh.influenceVertices.size(); ++k) {
        // The influence arrays run in parallel. The bone number is local to the mesh and leads
        // through its bone list to a node of the shape, whose name index gives the map's name.
        const std::int32_t node = mesh.boneNodes[static_cast<std::size_t>(mesh.influenceBones[k])];
        if (!m_BoneNodes[static_cast<std::size_t>(node)])
            continue; // bound to its own object's node: no map
        lwo2::VertexMap& map = maps[node];
        map.type = lwo2::ids::WGHT;
        map.name = m_Names[static_cast<std::size_t>(m_Shape.nodes[static_cast<std::size_t>(node)].nameIndex)];
        map.dimension = 1;
        map.points.push_back(static_cast<std::uint32_t>(mesh.influenceVertices[k]));
        map.values.push_back(mesh.influenceWeights[k]);
    }
    for (auto& [node, map] : maps)
        layer.vertexMaps.push_back(std::move(map));
}

// Gives materials that no primitive of any mesh uses a surface without polygons, so that they are
// not lost. Left out are those that serve as another material's image, which come along with that
// material, as well as reflectance maps and the collision material.
void ObjectFileMaker::addUnusedMaterials(lwo2::Object& file) {
    std::vector<bool> used(m_Shape.materials.size(), false);
    for (const Mesh& mesh : m_Shape.meshes)
        for (const kshinfo::Primitive& p : mesh.primitives)
            if (!(p.type & kNoMaterial))
                used[p.type & kMaterialMask] = true;
    Surfaces surfaces;
    for (std::size_t m = 0; m < m_Shape.materials.size(); ++m) {
        const kshinfo::Material& material = m_Shape.materials[m];
        if (used[m] || m_ImageMaterials[m] || (material.flags & kReflectanceMap) ||
            material.name == kCollisionMaterial)
            continue;
        surfaceOf(file, surfaces, static_cast<std::int32_t>(m));
    }
}

// The first surface material keeps a mesh without materials from adding a
// material of its own; without any, a plain surface.
std::uint32_t ObjectFileMaker::plainSurface(lwo2::Object& file, Surfaces& surfaces) {
    for (std::size_t m = 0; m < m_Shape.materials.size(); ++m)
        if (!(m_Shape.materials[m].flags & kReflectanceMap) && !m_ImageMaterials[m])
            return surfaceOf(file, surfaces, static_cast<std::int32_t>(m));
    // Material indices start at 0, so -1 is free to stand for the plain surface in the same table.
    if (const auto found = surfaces.find(-1); found != surfaces.end())
        return found->second;
    lwo2::Surface surface;
    surface.name = "Default";
    file.surfaces.push_back(surface);
    const auto index = static_cast<std::uint32_t>(file.tags.size());
    file.tags.push_back(surface.name);
    surfaces[-1] = index;
    return index;
}

} // namespace kshimport
