/*
 * Extends the JSON documents built by shapeJson and sequenceFileJson with the actual values: rest
 * poses, mesh geometry, skin influences and the keys of every sequence. The two public functions
 * fetch the basic document, then walk its records in step with the file's lists and add to each
 * record in place, so both must hold the same entries in the same order. KeyLists and MemberName
 * hide the differences between the two file kinds, which lets addSequenceValues serve both. An
 * index that leads outside its list yields null, a substitute name or a skipped entry, not an
 * exception.
 */
#include "full_json.h"

#include "report.h"
#include "sequence_checks.h"
#include "sequence_timing.h"

#include <algorithm>
#include <cstddef>
#include <functional>

namespace kshinfo {
namespace {

using nlohmann::json;

// Undoes the storage scale: 32767 becomes 1 and -32767 becomes -1. The stored components were
// truncated and are not normalised again here, so a quaternion's length can differ slightly from
// 1.
constexpr float kQuat16Scale = 1.0f / 32767.0f;

json pointJson(const Point& p) {
    return json::array({p.x, p.y, p.z});
}

json quatJson(const Quat16& q) {
    return json::array({q.x * kQuat16Scale, q.y * kQuat16Scale, q.z * kQuat16Scale, q.w * kQuat16Scale});
}

// Gives a null pointer for an index past the end, which callers turn into null or an empty name.
// The pointer refers into the list and holds only while the list is unchanged.
template <typename T> const T* at(const std::vector<T>& list, std::size_t index) {
    return index < list.size() ? &list[index] : nullptr;
}

std::string nameOf(const ShapeFileInfo& shape, std::int32_t nameIndex) {
    const std::string* name = nameIndex >= 0 ? at(shape.names, static_cast<std::size_t>(nameIndex)) : nullptr;
    return name != nullptr ? *name : std::string();
}

// Takes two steps, from the node to its name index and from there to the text. A bad index at
// either step ends in an empty string, so a caller cannot tell it from a node whose name is empty.
std::string nodeName(const ShapeFileInfo& shape, std::int32_t node) {
    const Node* n = node >= 0 ? at(shape.nodes, static_cast<std::size_t>(node)) : nullptr;
    return n != nullptr ? nameOf(shape, n->nameIndex) : std::string();
}

std::string objectName(const ShapeFileInfo& shape, std::int32_t object) {
    const Object* o = object >= 0 ? at(shape.objects, static_cast<std::size_t>(object)) : nullptr;
    return o != nullptr ? nameOf(shape, o->nameIndex) : std::string();
}

// Adds to the record shapeJson made for this mesh. The transforms and influences follow for skin
// meshes only.
void addMeshValues(const ShapeFileInfo& shape, const Mesh& mesh, json& record) {
    // A null mesh keeps its basic record and gets none of the geometry keys, not even empty
    // arrays.
    if (mesh.type == kMeshNull) {
        return;
    }
    record["vertexCount"] = mesh.vertexCount;
    record["texCoordCount"] = mesh.texCoordCount;
    record["indexCount"] = mesh.indexCount;
    json vertices = json::array();
    for (const Point& p : mesh.vertices) {
        vertices.push_back(pointJson(p));
    }
    json normals = json::array();
    for (const Point& p : mesh.normals) {
        normals.push_back(pointJson(p));
    }
    json texCoords = json::array();
    for (const TexCoord& uv : mesh.texCoords) {
        texCoords.push_back(json::array({uv.u, uv.v}));
    }
    record["vertices"] = std::move(vertices);
    record["normals"] = std::move(normals);
    record["encodedNormals"] = mesh.encodedNormals;
    record["texCoords"] = std::move(texCoords);
    record["indices"] = mesh.indices;
    // If the record had no "primitives", this access would create it as null, whose size is 0. The
    // loop is bounded by both sizes and so stays within the entries that exist.
    json& primitives = record["primitives"];
    for (std::size_t p = 0; p < mesh.primitives.size() && p < primitives.size(); ++p) {
        const Primitive& primitive = mesh.primitives[p];
        json& entry = primitives[p];
        entry["kind"] = (primitive.type & kPrimitiveStrip) ? "strip" : "triangles";
        entry["indexed"] = (primitive.type & kPrimitiveIndexed) != 0;
        // The two cases without a name stay distinct: a primitive flagged as having no material
        // gets no "materialName" key, while one whose material index lies outside the list gets
        // null. The mask strips the flag bits to leave that index.
        if (!(primitive.type & kPrimitiveNoMaterial)) {
            const Material* material = at(shape.materials, primitive.type & kPrimitiveMaterialMask);
            entry["materialName"] = material != nullptr ? json(material->name) : json(nullptr);
        }
    }
    if (mesh.type != kMeshSkin) {
        return;
    }
    record["influenceCount"] = mesh.influenceCount;
    json influences = json::array();
    // Entry k of the three lists describes one influence together, so only the length they share
    // can be read.
    const std::size_t count =
        std::min({mesh.influenceVertices.size(), mesh.influenceBones.size(), mesh.influenceWeights.size()});
    for (std::size_t k = 0; k < count; ++k) {
        const std::int32_t bone = mesh.influenceBones[k];
        // An influence names a slot of the mesh's own bone list, not a node. With boneNodes {4,
        // 9}, slot 1 is node 9. A slot outside the list gives node -1, for which nodeName returns
        // an empty string.
        const std::int32_t node = bone >= 0 && static_cast<std::size_t>(bone) < mesh.boneNodes.size()
                                      ? mesh.boneNodes[static_cast<std::size_t>(bone)]
                                      : -1;
        influences.push_back({{"vertex", mesh.influenceVertices[k]},
                              {"bone", bone},
                              {"node", node},
                              {"nodeName", nodeName(shape, node)},
                              {"weight", mesh.influenceWeights[k]}});
    }
    record["influences"] = std::move(influences);
    // Ordered by bone slot, so an influence's "bone" value is also the index of its matrix here.
    record["bindTransforms"] = mesh.bindTransforms;
}

// The key lists a sequence's first-key fields count into: a shape file's or
// a sequence file's (which has no object states).
struct KeyLists {
    // These are references into the file record, not copies, so a KeyLists must not outlive the
    // record it was made from.
    const std::vector<Quat16>& rotations;
    const std::vector<Point>& translations;
    const std::vector<float>& uniformScales;
    const std::vector<Point>& alignedScales;
    const std::vector<Point>& groundTranslations;
    const std::vector<Quat16>& groundRotations;
    // A pointer because it may be absent: null makes addSequenceValues leave out "objectStates"
    // altogether.
    const std::vector<ObjectState>* objectStates;
    const std::vector<Trigger>& triggers;
};

// The name of a member of a set: a node's, an object's, an IFL material's.
using MemberName = std::function<std::string(SetKind, std::int32_t)>;

// Decides whether a member is labelled "node" or "object" and, for sequence files, whether its
// number can be looked up in the node names.
bool isNodeSet(SetKind kind) {
    return kind == RotationNodes || kind == TranslationNodes || kind == ScaleNodes;
}

// The keys of each member of one set: member k's keys are the
// keyframeCount values from first + rank * keyframeCount.
template <typename T, typename Value>
json memberKeys(const MemberName& name, const Sequence& s, SetKind kind, std::int32_t first,
                const std::vector<T>& list, Value value) {
    json members = json::array();
    const MemberSet& set = s.sets[kind];
    // A member's place in the set, not its own number, selects its keys. If the set is {2, 5, 7},
    // node 7 has rank 2.
    for (std::size_t rank = 0; rank < set.members.size(); ++rank) {
        const std::int32_t member = set.members[rank];
        json keys = json::array();
        for (std::int32_t k = 0; k < s.keyframeCount; ++k) {
            // With first 10, 4 keyframes, rank 2 and k 1 the index is 10 + 2 * 4 + 1 = 19. The sum
            // is made in 64 bits so that large values from the file cannot overflow before the
            // range test.
            const std::int64_t index =
                std::int64_t{first} + static_cast<std::int64_t>(rank) * s.keyframeCount + k;
            const T* key = index >= 0 ? at(list, static_cast<std::size_t>(index)) : nullptr;
            // A key outside the list becomes null instead of being left out, so entry k still
            // belongs to entry k of "keyTimes".
            keys.push_back(key != nullptr ? value(*key) : json(nullptr));
        }
        members.push_back({{isNodeSet(kind) ? "node" : "object", member},
                           {"name", name(kind, member)},
                           {"keys", std::move(keys)}});
    }
    return members;
}

// Needs only the sequence, the lists its first-key fields point into and a way to name members.
// Names are written for all eight sets, but key values only for those whose lists are at hand.
void addSequenceValues(const KeyLists& lists, const MemberName& name, const Sequence& s, json& record) {
    record["keyTimes"] = keyTimes(s);
    json memberNames = json::object();
    for (int kind = 0; kind < SetKindCount; ++kind) {
        json names = json::array();
        for (std::int32_t member : s.sets[kind].members) {
            // Keeps the order of the set, so name k belongs to member k.
            names.push_back(name(static_cast<SetKind>(kind), member));
        }
        memberNames[kSetNames[kind]] = std::move(names);
    }
    record["memberNames"] = std::move(memberNames);

    const auto quat = [](const Quat16& q) { return quatJson(q); };
    const auto point = [](const Point& p) { return pointJson(p); };
    json values = json::object();
    values["rotations"] = memberKeys(name, s, RotationNodes, s.firstRotationKey, lists.rotations, quat);
    values["translations"] =
        memberKeys(name, s, TranslationNodes, s.firstTranslationKey, lists.translations, point);
    // Both scale lists use the same set and the same first key, and the flags alone say which of
    // them applies. With both flags set both keys are written; with neither, neither key appears.
    if (s.flags & kSequenceUniformScale) {
        values["uniformScales"] = memberKeys(name, s, ScaleNodes, s.firstScaleKey, lists.uniformScales,
                                             [](float f) { return json(f); });
    }
    if (s.flags & kSequenceAlignedScale) {
        values["alignedScales"] =
            memberKeys(name, s, ScaleNodes, s.firstScaleKey, lists.alignedScales, point);
    }
    if (lists.objectStates != nullptr) {
        values["objectStates"] = memberKeys(name, s, VisibilityObjects, s.firstObjectStateKey,
                                            *lists.objectStates, [](const ObjectState& state) {
                                                return json{{"visibility", state.visibility},
                                                            {"frameIndex", state.frameIndex},
                                                            {"materialFrameIndex", state.materialFrameIndex}};
                                            });
    }
    json ground = json::array();
    for (std::int32_t k = 0; k < s.groundKeyCount; ++k) {
        // Translation and rotation share one index. A negative sum turns into a huge unsigned
        // value in the cast, which at() rejects, so the frame is still listed but with null
        // values.
        const std::size_t index = static_cast<std::size_t>(std::int64_t{s.firstGroundKey} + k);
        const Point* t = at(lists.groundTranslations, index);
        const Quat16* r = at(lists.groundRotations, index);
        ground.push_back({{"translation", t != nullptr ? pointJson(*t) : json(nullptr)},
                          {"rotation", r != nullptr ? quatJson(*r) : json(nullptr)}});
    }
    values["groundFrames"] = std::move(ground);
    json triggers = json::array();
    for (std::int32_t k = 0; k < s.triggerCount; ++k) {
        const Trigger* t = at(lists.triggers, static_cast<std::size_t>(std::int64_t{s.firstTrigger} + k));
        // A trigger outside the list is skipped, unlike a ground frame, so this array can be
        // shorter than triggerCount.
        if (t != nullptr) {
            triggers.push_back({{"state", t->state},
                                {"stateNames", triggerStateNames(t->state)},
                                {"position", t->position}});
        }
    }
    values["triggers"] = std::move(triggers);
    record["keyValues"] = std::move(values);
}

// The kind decides which list the member number points into, as the same number can be a node in
// one set and an object in another.
std::string shapeMemberName(const ShapeFileInfo& shape, SetKind kind, std::int32_t member) {
    switch (kind) {
    case RotationNodes:
    case TranslationNodes:
    case ScaleNodes:
        return nodeName(shape, member);
    case VisibilityObjects:
    case FrameObjects:
    case MaterialFrameObjects:
        return objectName(shape, member);
    case AnimatedIflMaterials: {
        const IflMaterial* ifl =
            member >= 0 ? at(shape.iflMaterials, static_cast<std::size_t>(member)) : nullptr;
        return ifl != nullptr ? nameOf(shape, ifl->nameIndex) : std::string();
    }
    // Decal members end up here: a decal record holds no name index, so its number stands in for a
    // name.
    default:
        return std::to_string(member);
    }
}

} // namespace

// Every index n, m or s below addresses the document and the shape alike, which relies on
// shapeJson listing all nodes, meshes and sequences in file order.
json shapeJsonFull(const ShapeFileInfo& shape) {
    json doc = shapeJson(shape);
    json& nodes = doc["nodes"];
    for (std::size_t n = 0; n < shape.nodes.size(); ++n) {
        const Quat16* rotation = at(shape.restRotations, n);
        const Point* translation = at(shape.restTranslations, n);
        // The rest pose lies in lists parallel to the nodes; a node beyond their end gets null.
        nodes[n]["restRotation"] = rotation != nullptr ? quatJson(*rotation) : json(nullptr);
        nodes[n]["restTranslation"] = translation != nullptr ? pointJson(*translation) : json(nullptr);
    }
    json& meshes = doc["meshes"];
    for (std::size_t m = 0; m < shape.meshes.size(); ++m) {
        addMeshValues(shape, shape.meshes[m], meshes[m]);
    }
    const KeyLists lists{
        shape.nodeRotations,      shape.nodeTranslations, shape.uniformScales, shape.alignedScales,
        shape.groundTranslations, shape.groundRotations,  &shape.objectStates, shape.triggers};
    // Captures the shape by reference, which is enough because the function is used only during
    // this call.
    const MemberName name = [&](SetKind kind, std::int32_t member) {
        return shapeMemberName(shape, kind, member);
    };
    json& sequences = doc["sequences"];
    for (std::size_t s = 0; s < shape.sequences.size(); ++s) {
        addSequenceValues(lists, name, shape.sequences[s], sequences[s]);
    }
    return doc;
}

json sequenceFileJsonFull(const SequenceFileInfo& file) {
    json doc = sequenceFileJson(file);
    const KeyLists lists{file.rotations,
                         file.translations,
                         file.uniformScales,
                         file.alignedScales,
                         file.groundTranslations,
                         file.groundRotations,
                         nullptr,
                         file.triggers};
    // Only the node sets name something the file lists.
    const MemberName name = [&](SetKind kind, std::int32_t member) {
        // A node number outside the list falls back to the number as text, just as the other sets
        // do. In a shape file the same case gives an empty string.
        const std::string* node =
            isNodeSet(kind) && member >= 0 ? at(file.nodeNames, static_cast<std::size_t>(member)) : nullptr;
        return node != nullptr ? *node : std::to_string(member);
    };
    json& sequences = doc["sequences"];
    for (std::size_t s = 0; s < file.sequences.size(); ++s) {
        addSequenceValues(lists, name, file.sequences[s], sequences[s]);
    }
    return doc;
}

} // namespace kshinfo
