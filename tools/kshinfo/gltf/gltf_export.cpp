/*
 * Turns a parsed shape into one glTF model in memory, serialises it to GLB bytes and saves them.
 * writeGlb calls glbBytes, which runs a ModelBuilder once: materials, then nodes, then object
 * meshes and skins, then animations. The node step has to come before the last two, because they
 * find their glTF nodes through the table it fills. Vertex data, bind matrices and keys go through
 * one Accessors into the model's single buffer, and the other parts refer to them by index. An
 * out-of-range node index in the shape leads to the root node or to a skipped track, not to an
 * error.
 */
#include "gltf/gltf_export.h"

#include "base/safe_output.h"
#include "gltf/gltf_accessors.h"
#include "gltf/gltf_values.h"
#include "render/render_math.h"
#include "sequence_checks.h"

#include <tiny_gltf.h>

#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <sstream>

namespace kshinfo::gltf {
namespace {

using render::Quat;
using render::Vec3;

// Bit of Sequence::flags; when it is set, addSequences combines each rotation and translation key
// with the node's rest transform before writing it.
constexpr std::uint32_t kBlendSequence = 0x08;

// Collects the glTF model piece by piece. It keeps only a reference to the shape, so the shape
// must outlive the builder.
class ModelBuilder {
public:
    explicit ModelBuilder(const ShapeFileInfo& shape) : m_Shape(shape) {
        m_Model.asset.version = "2.0";
        m_Model.asset.generator = "kshinfo";
    }

    // Good for one call per builder: the model is moved out at the end, and the node table and
    // scene roots are not reset. The scene is made last because both addNodes and addObjects add
    // to its roots.
    tinygltf::Model build() {
        addMaterials();
        addNodes();
        addObjects();
        addSequences();
        tinygltf::Scene scene;
        scene.name = "shape";
        scene.nodes = m_SceneRoots;
        m_Model.scenes.push_back(scene);
        m_Model.defaultScene = 0;
        return std::move(m_Model);
    }

private:
    // Adds one glTF material per shape material in file order, so the material numbers that
    // trianglesOf returns can be used as glTF indices unchanged.
    void addMaterials() {
        for (const Material& material : m_Shape.materials) {
            tinygltf::Material m;
            m.name = utf8(material.name);
            // glTF takes a missing metallic factor as 1, full metal, so the 0 has to be written
            // for surfaces to look matt.
            m.pbrMetallicRoughness.metallicFactor = 0.0;
            m_Model.materials.push_back(m);
        }
    }

    // Returns the index of the new node. Nodes refer to each other by index, and nodes are only
    // ever appended, so an index stays valid while the list grows.
    int addNode(tinygltf::Node node) {
        m_Model.nodes.push_back(std::move(node));
        return static_cast<int>(m_Model.nodes.size()) - 1;
    }

    // Works in two passes, since a parent may stand after its child in the file: the first creates
    // every node and records its index, the second links them. The root is added first and gets
    // index 0, so shape node 0 becomes glTF node 1, shape node 1 becomes 2, and so on.
    void addNodes() {
        tinygltf::Node root;
        root.name = "shape";
        m_Root = addNode(root);
        m_SceneRoots.push_back(m_Root);
        for (std::size_t n = 0; n < m_Shape.nodes.size(); ++n) {
            tinygltf::Node node;
            const Node& source = m_Shape.nodes[n];
            // A node whose name index is out of range stays in the file without a name, as
            // m_NodeOf needs an entry for every shape node.
            if (source.nameIndex >= 0 && static_cast<std::size_t>(source.nameIndex) < m_Shape.names.size()) {
                node.name = utf8(m_Shape.names[static_cast<std::size_t>(source.nameIndex)]);
            }
            const auto [t, r] = restOf(n);
            const std::array<double, 3> translation = axes(t);
            node.translation.assign(translation.begin(), translation.end());
            const std::array<double, 4> rotation = rotationOf(r);
            node.rotation.assign(rotation.begin(), rotation.end());
            m_NodeOf.push_back(addNode(node));
        }
        for (std::size_t n = 0; n < m_Shape.nodes.size(); ++n) {
            const std::int32_t parent = m_Shape.nodes[n].parentIndex;
            // A negative or out-of-range parent puts the node directly under the root, so it stays
            // part of the scene.
            const int above = parent >= 0 && static_cast<std::size_t>(parent) < m_NodeOf.size()
                                  ? m_NodeOf[static_cast<std::size_t>(parent)]
                                  : m_Root;
            m_Model.nodes[static_cast<std::size_t>(above)].children.push_back(m_NodeOf[n]);
        }
    }

    // Gives the rest transform still in shape axes; callers turn it with axes and rotationOf. The
    // two lists are checked separately, so a node missing from one keeps the default value for
    // that half only.
    std::pair<Vec3, Quat> restOf(std::size_t node) const {
        Vec3 t;
        Quat r;
        if (node < m_Shape.restTranslations.size()) {
            t = render::toVec3(m_Shape.restTranslations[node]);
        }
        if (node < m_Shape.restRotations.size()) {
            r = render::toQuat(m_Shape.restRotations[node]);
        }
        return {t, r};
    }

    // The visible detail levels (size not negative) that have geometry, in
    // file order; the first is shown.
    std::vector<std::size_t> visibleDetails() const {
        std::vector<std::size_t> details;
        for (std::size_t d = 0; d < m_Shape.details.size(); ++d) {
            const Detail& detail = m_Shape.details[d];
            // A negative subShapeIndex marks a level without geometry here. The result holds
            // indices into m_Shape.details, not the details themselves.
            if (detail.size >= 0 && detail.subShapeIndex >= 0) {
                details.push_back(d);
            }
        }
        return details;
    }

    // Falls back to the detail's place in the file, such as "detail 3", when the name index is out
    // of range.
    std::string detailName(std::size_t d) const {
        const std::int32_t name = m_Shape.details[d].nameIndex;
        return name >= 0 && static_cast<std::size_t>(name) < m_Shape.names.size()
                   ? utf8(m_Shape.names[static_cast<std::size_t>(name)])
                   : "detail " + std::to_string(d);
    }

    void addObjects() {
        const std::vector<std::size_t> details = visibleDetails();
        for (std::size_t o = 0; o < m_Shape.objects.size(); ++o) {
            const Object& object = m_Shape.objects[o];
            const std::string name =
                object.nameIndex >= 0 && static_cast<std::size_t>(object.nameIndex) < m_Shape.names.size()
                    ? utf8(m_Shape.names[static_cast<std::size_t>(object.nameIndex)])
                    : "object " + std::to_string(o);
            // `level` counts within the visible list, not within the file: if detail 0 has a
            // negative size and detail 1 is visible, detail 1 is level 0 and is the one shown.
            for (std::size_t level = 0; level < details.size(); ++level) {
                // An object's meshes lie side by side, one per detail level. With firstMesh 4,
                // meshCount 2 and objectDetailIndex 1 this is mesh 5; an objectDetailIndex of 2 is
                // skipped, as mesh 6 lies past the object's own run. The sum is made in 64 bits so
                // that large file values cannot overflow it.
                const std::int64_t index =
                    std::int64_t{object.firstMesh} + m_Shape.details[details[level]].objectDetailIndex;
                if (m_Shape.details[details[level]].objectDetailIndex >= object.meshCount || index < 0 ||
                    static_cast<std::size_t>(index) >= m_Shape.meshes.size()) {
                    continue;
                }
                // The shown level keeps the plain object name; the others carry the level's name
                // so that they can be told apart in a viewer.
                const std::string nodeName =
                    level == 0 ? name : name + " (" + detailName(details[level]) + ")";
                addObjectMesh(object, m_Shape.meshes[static_cast<std::size_t>(index)], nodeName, level == 0);
            }
        }
    }

    // glTF skins need at least one joint.
    static bool isSkinned(const Mesh& mesh) { return mesh.type == kMeshSkin && !mesh.boneNodes.empty(); }

    // Adds the mesh and the node that holds it. Mesh types other than standard and skin add
    // nothing, and neither does a mesh from which addMesh gets no triangles, so no empty holder
    // node is left behind.
    void addObjectMesh(const Object& object, const Mesh& mesh, const std::string& name, bool shown) {
        if (mesh.type != kMeshStandard && mesh.type != kMeshSkin) {
            return;
        }
        const std::optional<int> gltfMesh = addMesh(mesh, name);
        if (!gltfMesh) {
            return;
        }
        tinygltf::Node node;
        node.name = name;
        node.mesh = *gltfMesh;
        if (isSkinned(mesh)) {
            // A skin's vertices are in shape space and its joints place it:
            // the node that holds it stands at the root, and a hidden level's
            // is in the file but in no scene, as no transform can hide it.
            node.skin = addSkin(mesh, name);
            const int added = addNode(node);
            if (shown) {
                m_SceneRoots.push_back(added);
            }
            return;
        }
        // A scale of zero shrinks the hidden level to a point while its mesh stays in the file and
        // under its proper parent.
        if (!shown) {
            node.scale = {0, 0, 0};
        }
        // A skin without bones stays where its shape-space vertices are.
        const bool placed = mesh.type == kMeshStandard && object.nodeIndex >= 0 &&
                            static_cast<std::size_t>(object.nodeIndex) < m_NodeOf.size();
        // The mesh gets a child node of its own instead of being set on the shape node, because
        // several objects and levels can share one shape node and a glTF node holds a single mesh.
        const int holder = placed ? m_NodeOf[static_cast<std::size_t>(object.nodeIndex)] : m_Root;
        const int added = addNode(node);
        m_Model.nodes[static_cast<std::size_t>(holder)].children.push_back(added);
    }

    // Writes the vertex data once and gives each material a primitive with its own index list over
    // that data. Returns nothing, before any accessor is added, when no triangle is left to draw.
    std::optional<int> addMesh(const Mesh& mesh, const std::string& name) {
        const MeshTriangles triangles = trianglesOf(mesh, m_Shape.materials.size());
        if (triangles.byMaterial.empty()) {
            return std::nullopt;
        }
        const std::size_t n = mesh.vertices.size();
        std::vector<float> positions;
        std::vector<float> normals;
        positions.reserve(n * 3);
        for (const Point& p : mesh.vertices) {
            for (double c : axes(render::toVec3(p))) {
                positions.push_back(static_cast<float>(c));
            }
        }
        // The attributes of a glTF primitive must all have the same count, so normals that do not
        // match the vertices one to one are left out as a whole. Texture coordinates are treated
        // the same way below.
        const bool withNormals = mesh.normals.size() == n;
        for (std::size_t i = 0; withNormals && i < n; ++i) {
            Vec3 normal = render::normalized(render::toVec3(mesh.normals[i]));
            // A unit vector has length 1, so half is a wide margin for rounding. The negated test
            // also catches NaN, which compares false with everything. The replacement (0, 0, 1) is
            // in shape axes and leaves axes as glTF's up, (0, 1, 0).
            if (!(render::length(normal) > 0.5f)) {
                normal = {0, 0, 1}; // up, where the file has no direction
            }
            for (double c : axes(normal)) {
                normals.push_back(static_cast<float>(c));
            }
        }
        tinygltf::Primitive base;
        base.mode = TINYGLTF_MODE_TRIANGLES;
        base.attributes["POSITION"] =
            m_Accessors.floats(positions, TINYGLTF_TYPE_VEC3, TINYGLTF_TARGET_ARRAY_BUFFER, true);
        if (withNormals) {
            base.attributes["NORMAL"] =
                m_Accessors.floats(normals, TINYGLTF_TYPE_VEC3, TINYGLTF_TARGET_ARRAY_BUFFER, false);
        }
        if (mesh.texCoords.size() == n) {
            std::vector<float> uv;
            for (const TexCoord& t : mesh.texCoords) {
                uv.insert(uv.end(), {t.u, t.v});
            }
            base.attributes["TEXCOORD_0"] =
                m_Accessors.floats(uv, TINYGLTF_TYPE_VEC2, TINYGLTF_TARGET_ARRAY_BUFFER, false);
        }
        // Must use the same test as addObjectMesh: joint and weight attributes belong with a node
        // that has a skin, and a skin needs a mesh that has them.
        if (isSkinned(mesh)) {
            addWeights(mesh, base);
        }
        tinygltf::Mesh out;
        out.name = name;
        for (const auto& [material, indices] : triangles.byMaterial) {
            // The copy takes over the accessor indices, not the data, so two materials on one mesh
            // share a single set of vertices.
            tinygltf::Primitive primitive = base;
            primitive.indices =
                m_Accessors.add(indices, TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT, TINYGLTF_TYPE_SCALAR,
                                TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER, indices.size(), false);
            // Triangles without a material come under key -1, which is also the library's value
            // for no material, so the property is left out.
            primitive.material = static_cast<int>(material);
            out.primitives.push_back(primitive);
        }
        m_Model.meshes.push_back(out);
        return static_cast<int>(m_Model.meshes.size()) - 1;
    }

    // Writes four joints and four weights per vertex, including vertices that no bone moves, so
    // both counts equal that of the positions. The joint numbers are positions in mesh.boneNodes,
    // which addSkin keeps as the order of the skin's joints.
    void addWeights(const Mesh& mesh, tinygltf::Primitive& primitive) {
        const VertexWeights bones = strongestBones(mesh);
        primitive.attributes["JOINTS_0"] =
            m_Accessors.add(bones.joints, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, TINYGLTF_TYPE_VEC4,
                            TINYGLTF_TARGET_ARRAY_BUFFER, mesh.vertices.size(), false);
        primitive.attributes["WEIGHTS_0"] =
            m_Accessors.floats(bones.weights, TINYGLTF_TYPE_VEC4, TINYGLTF_TARGET_ARRAY_BUFFER, false);
    }

    // The skin's joints are the nodes of its bones, its inverse bind
    // matrices its bind transforms.
    int addSkin(const Mesh& mesh, const std::string& name) {
        std::vector<float> matrices;
        for (const Matrix& b : mesh.bindTransforms) {
            // Each matrix fills 16 floats in a row, in the order of bindTransforms; glTF pairs
            // matrix k with joint k.
            const std::array<float, 16> m = inverseBindMatrix(b);
            matrices.insert(matrices.end(), m.begin(), m.end());
        }
        tinygltf::Skin skin;
        skin.name = name;
        // A bone with a bad node index is given the root and not dropped. Dropping it would move
        // every later joint down by one, and the vertices' joint numbers would then point at the
        // wrong bones.
        for (const std::int32_t node : mesh.boneNodes) {
            skin.joints.push_back(node >= 0 && static_cast<std::size_t>(node) < m_NodeOf.size()
                                      ? m_NodeOf[static_cast<std::size_t>(node)]
                                      : m_Root);
        }
        // Without bind transforms the property stays unset, which glTF reads as an identity matrix
        // for each joint.
        if (!matrices.empty()) {
            skin.inverseBindMatrices = m_Accessors.floats(matrices, TINYGLTF_TYPE_MAT4, kNoTarget, false);
        }
        m_Model.skins.push_back(skin);
        return static_cast<int>(m_Model.skins.size()) - 1;
    }

    // Finds a key in a list shared by all sequences, where each member of a set has its keys in
    // one run, member after member. With first 100, keyframeCount 5, rank 2 and key 3 the index is
    // 100 + 10 + 3 = 113. The sum is made in 64 bits, and an index outside the list gives null,
    // which callers must handle. The pointer goes into the list itself.
    template <typename T>
    const T* keyAt(const std::vector<T>& list, const Sequence& s, std::int32_t first, std::size_t rank,
                   std::int32_t key) const {
        const std::int64_t index =
            std::int64_t{first} + static_cast<std::int64_t>(rank) * s.keyframeCount + key;
        return index >= 0 && static_cast<std::size_t>(index) < list.size()
                   ? &list[static_cast<std::size_t>(index)]
                   : nullptr;
    }

    // Each channel gets a sampler of its own for its output, while `input`, the accessor of key
    // times, is shared by all channels of the animation.
    void addChannel(tinygltf::Animation& animation, int input, const std::vector<float>& output, int type,
                    int node, const char* path) {
        tinygltf::AnimationSampler sampler;
        sampler.input = input;
        sampler.output = m_Accessors.floats(output, type, kNoTarget, false);
        sampler.interpolation = "LINEAR";
        animation.samplers.push_back(sampler);
        tinygltf::AnimationChannel channel;
        // A channel names its sampler by its index within this animation, not within the model, so
        // the sampler has to be added first.
        channel.sampler = static_cast<int>(animation.samplers.size()) - 1;
        channel.target_node = node;
        channel.target_path = path;
        animation.channels.push_back(channel);
    }

    // The values of key `key` of the `rank`-th member of a set, node `node`.
    using KeyValues =
        std::function<void(std::size_t node, std::size_t rank, std::int32_t key, std::vector<float>& out)>;

    // One channel per node of `set` that animates `path`.
    void addTrack(tinygltf::Animation& animation, int input, const Sequence& s, SetKind set, int type,
                  const char* path, const KeyValues& keyValues) {
        const auto& members = s.sets[set].members;
        for (std::size_t rank = 0; rank < members.size(); ++rank) {
            const auto node = static_cast<std::size_t>(members[rank]);
            // The cast turns a negative member into a huge number, so this one test covers both
            // ends. `rank` still counts the skipped member, because its keys take up their run in
            // the list and later members are found by rank.
            if (node >= m_NodeOf.size()) {
                continue;
            }
            // Holds the values of all keys of one node in key order; glTF matches them with the
            // key times by position.
            std::vector<float> values;
            for (std::int32_t k = 0; k < s.keyframeCount; ++k) {
                keyValues(node, rank, k, values);
            }
            addChannel(animation, input, values, type, m_NodeOf[node], path);
        }
    }

    // A blend sequence's keys are added to the rest transforms.
    void addSequences() {
        for (const Sequence& s : m_Shape.sequences) {
            // With no keys there would be empty accessors, which glTF does not allow.
            if (s.keyframeCount <= 0) {
                continue;
            }
            tinygltf::Animation animation;
            animation.name = utf8(s.name);
            // The bounds are on because glTF requires a minimum and maximum for the times an
            // animation sampler reads.
            const int input = m_Accessors.floats(playTimes(s), TINYGLTF_TYPE_SCALAR, kNoTarget, true);
            const bool blend = (s.flags & kBlendSequence) != 0;
            addTrack(animation, input, s, RotationNodes, TINYGLTF_TYPE_VEC4, "rotation",
                     [&](std::size_t node, std::size_t rank, std::int32_t k, std::vector<float>& out) {
                         const Quat16* stored = keyAt(m_Shape.nodeRotations, s, s.firstRotationKey, rank, k);
                         const Quat rest = restOf(node).second;
                         Quat q = stored != nullptr ? render::toQuat(*stored) : rest;
                         if (blend) {
                             // As a stored rotation moves a point by conj(q) * v * q, this product
                             // turns by the key first and by the rest second. Quaternion products
                             // depend on order, so the operands cannot be swapped.
                             q = q * rest;
                         }
                         for (double c : rotationOf(q)) {
                             out.push_back(static_cast<float>(c));
                         }
                     });
            addTrack(animation, input, s, TranslationNodes, TINYGLTF_TYPE_VEC3, "translation",
                     [&](std::size_t node, std::size_t rank, std::int32_t k, std::vector<float>& out) {
                         const Point* stored =
                             keyAt(m_Shape.nodeTranslations, s, s.firstTranslationKey, rank, k);
                         const Vec3 rest = restOf(node).first;
                         Vec3 t = stored != nullptr ? render::toVec3(*stored) : rest;
                         if (blend) {
                             // Added while both are in shape axes, before the turn: a rest of (0,
                             // 0, 2) and a key of (1, 0, 0) give (1, 0, 2), written as (-1, 2, 0).
                             t = t + rest;
                         }
                         for (double c : axes(t)) {
                             out.push_back(static_cast<float>(c));
                         }
                     });
            addScales(s, animation, input);
            // glTF wants at least one channel in an animation, so a sequence that moves no known
            // node is left out.
            if (!animation.channels.empty()) {
                m_Model.animations.push_back(animation);
            }
        }
    }

    // Scale factors are lengths along the axes, so turning the axes only
    // swaps the y and z factors.
    void addScales(const Sequence& s, tinygltf::Animation& animation, int input) {
        const bool uniform = (s.flags & kSequenceUniformScale) != 0;
        const bool aligned = (s.flags & kSequenceAlignedScale) != 0;
        if (uniform == aligned) {
            return; // neither list, or both: no key list to read
        }
        addTrack(animation, input, s, ScaleNodes, TINYGLTF_TYPE_VEC3, "scale",
                 [&](std::size_t, std::size_t rank, std::int32_t k, std::vector<float>& out) {
                     // A key outside its list keeps the factor 1 on every axis, which leaves the
                     // size as it is.
                     Point factor{1, 1, 1};
                     if (uniform) {
                         if (const float* f = keyAt(m_Shape.uniformScales, s, s.firstScaleKey, rank, k)) {
                             factor = {*f, *f, *f};
                         }
                     } else if (const Point* p = keyAt(m_Shape.alignedScales, s, s.firstScaleKey, rank, k)) {
                         factor = *p;
                     }
                     // Factors (2, 3, 4) are written as (2, 4, 3). This does not go through axes,
                     // which would negate x and mirror the node.
                     out.insert(out.end(), {factor.x, factor.z, factor.y});
                 });
    }

    const ShapeFileInfo& m_Shape;
    tinygltf::Model m_Model;
    // Has to be declared after m_Model: its constructor adds the buffer to that model, and members
    // are built in the order they are declared.
    Accessors m_Accessors{m_Model};
    int m_Root = 0;
    std::vector<int> m_NodeOf; // the glTF node of each shape node
    // The nodes that the scene lists at its top: the root, then one for each shown skin.
    std::vector<int> m_SceneRoots;
};

} // namespace

// The result is a complete file image in memory. Exceptions, such as a failed allocation or one
// from the JSON writer, are turned into `error`, so callers only have to look at the return value;
// `error` is not touched on success.
std::vector<std::uint8_t> glbBytes(const ShapeFileInfo& shape, std::string& error) {
    try {
        const tinygltf::Model model = ModelBuilder(shape).build();
        std::ostringstream out;
        tinygltf::TinyGLTF writer;
        // The last two arguments turn pretty printing off and binary output on; without the second
        // the stream would get JSON text instead of a GLB.
        if (!writer.WriteGltfSceneToStream(&model, out, false, true)) {
            error = "the glTF library could not write the model";
            return {};
        }
        const std::string bytes = out.str();
        return {bytes.begin(), bytes.end()};
    } catch (const std::exception& e) {
        error = std::string("the glTF library could not write the model: ") + e.what();
        return {};
    }
}

bool writeGlb(const ShapeFileInfo& shape, const std::string& path, std::string& error) {
    const std::vector<std::uint8_t> bytes = glbBytes(shape, error);
    // A GLB that was written has at least its header, so empty bytes can only mean failure, and
    // glbBytes has already set `error`.
    if (bytes.empty()) {
        return false;
    }
    // The view borrows the memory of `bytes`, which lives until the write has returned.
    return base::writeFileSafely(
        path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error);
}

} // namespace kshinfo::gltf
