/*
 * Builds one shape in memory by appending records to its lists, which refer to each other by
 * index. The order of the steps matters: materials and nodes come first because meshes and objects
 * point at them, and the skin mesh reads node transforms. The visible meshes are measured before
 * the collision box is made from their bounds. The sequence comes last, as its membership lists
 * are sized by the final node and object counts. Some indices are plain numbers, so a record
 * inserted earlier shifts what they point at.
 */
#include "support/format_sample.h"

#include "shape/primitives.h"

#include <cstdint>

namespace kestrel_test {

namespace {

constexpr float kPi = 3.14159265f;

// Node indices of the sample hierarchy Root > Body > Arm > Hand (3).
constexpr int32_t kRoot = 0;
constexpr int32_t kBody = 1;
constexpr int32_t kArm = 2;

// The position of each push is the material's index, which the trailing numbers record: crate
// names 0 as its detail map and 1, itself, as its reflectance material.
void addMaterials(KSH::Shape& shape) {
    // A surface with a diffuse (detail) image: detail map first, then the surface
    // material, whose reflectance material is itself, as the exporter makes it.
    KSH::Material detail;
    detail.name = "crate_detail";
    detail.flags = 0x3u | 0x40u;
    shape.materials.push_back(detail); // 0

    KSH::Material crate;
    crate.name = "crate";
    crate.flags = 0x3u | 0x40u;
    crate.detailMaterial = 0;
    crate.reflectanceMaterial = 1;
    crate.detailScale = 2.0f;
    shape.materials.push_back(crate); // 1

    KSH::Material skin;
    skin.name = "skin";
    skin.flags = 0x3u | 0x40u;
    skin.reflectanceMaterial = 2;
    shape.materials.push_back(skin); // 2

    // An IFL surface material and its image-list entry.
    KSH::IflMaterial ifl;
    ifl.nameIndex = shape.addName("fire01.ifl");
    // The index the next material will get, 3 here. Taken after the push below it would be one too
    // high.
    ifl.materialIndex = static_cast<int32_t>(shape.materials.size());
    shape.iflMaterials.push_back(ifl);

    KSH::Material fire;
    fire.name = "fire01";
    fire.flags = 0x3u | 0x40u | 0x08000000u;
    fire.reflectanceMaterial = 3;
    shape.materials.push_back(fire); // 3
}

// The three lists run in parallel: the rest translation and rotation of node i stand at index i. A
// parent is the index of a node added earlier, or -1 for the root.
void addNode(KSH::Shape& shape, const char* name, int32_t parent, KSH::Point translation,
             KSH::Quaternion rotation) {
    KSH::Node node;
    node.nameIndex = shape.addName(name);
    node.parentIndex = parent;
    shape.nodes.push_back(node);
    shape.restTranslations.push_back(translation);
    shape.restRotations.push_back(rotation);
}

// The order of these calls gives kRoot, kBody and kArm their values, so the constants must change
// with it.
void addNodes(KSH::Shape& shape) {
    addNode(shape, "Root", -1, {0.0f, 0.0f, 0.0f}, KSH::kIdentityQuaternion);
    addNode(shape, "Body", kRoot, {0.0f, 0.0f, 1.0f}, KSH::fromEuler(0.0f, 0.0f, kPi * 0.5f));
    addNode(shape, "Arm", kBody, {1.0f, 0.0f, 0.0f}, KSH::kIdentityQuaternion);
    addNode(shape, "Hand", kArm, {0.5f, 0.0f, 0.0f}, KSH::fromEuler(0.0f, kPi * 0.25f, 0.0f));
}

// An object owns a run of meshCount meshes starting at firstMesh. Callers pass the current size of
// the mesh list and must then push exactly that many meshes before adding another object. The
// state pushed here keeps the first objectStates entries parallel to the objects.
void addObject(KSH::Shape& shape, const char* name, int32_t node, int32_t meshCount, int32_t firstMesh) {
    KSH::Object object;
    object.nameIndex = shape.addName(name);
    object.meshCount = meshCount;
    object.firstMesh = firstMesh;
    object.nodeIndex = node;
    shape.objects.push_back(object);
    shape.objectStates.push_back({1.0f, 0, 0});
}

// A crate on the Body node: the box primitive's geometry with a material.
KSH::Mesh crateMesh() {
    KSH::Mesh mesh = KSH::BoxMesh({{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}});
    // The index of "crate" in addMaterials.
    mesh.setMaterial(1);
    return mesh;
}

// A strip of four triangles along x in shape space, bent by the Body and Arm bones.
KSH::Mesh skinMesh(const KSH::Shape& shape) {
    KSH::Mesh mesh(KSH::Mesh::SkinType);
    // Column c yields vertices 2c at y -0.25 and 2c + 1 at y 0.25, six in all; the indices and
    // weights below rely on this numbering.
    for (int column = 0; column < 3; ++column) {
        for (int side = 0; side < 2; ++side) {
            const float x = static_cast<float>(column);
            const float y = side == 0 ? -0.25f : 0.25f;
            mesh.vertices.push_back({x, y, 1.0f});
            mesh.texCoords.push_back({x * 0.5f, static_cast<float>(side)});
            const KSH::Point up = {0.0f, 0.0f, 1.0f};
            mesh.normals.push_back(up);
            mesh.encodedNormals.push_back(KSH::encodeNormal(up));
        }
    }
    // Neighbouring triangles share an edge, and every second one is listed as 2, 1, 3 rather than
    // 1, 2, 3 so that all four wind the same way.
    mesh.indices = {0, 1, 2, 2, 1, 3, 2, 3, 4, 4, 3, 5};
    // The 12 has to match the number of indices above.
    mesh.primitives.push_back({0, 12, KSH::Primitive::Indexed | 2u});
    mesh.verticesPerFrame = static_cast<int32_t>(mesh.vertices.size());

    // addBoneNode returns a slot in the mesh's nodeIndices, not a node index; the weights below
    // refer to bones by slot.
    const int32_t body = mesh.addBoneNode(kBody);
    const int32_t arm = mesh.addBoneNode(kArm);
    for (int32_t slot : {body, arm}) {
        // Reads the hierarchy, so the nodes must be in the shape before this mesh is made.
        const KSH::WorldTransform world =
            shape.nodeWorldTransform(mesh.nodeIndices[static_cast<std::size_t>(slot)]);
        mesh.setBindTransform(slot, world.translation, world.rotation);
    }
    // Vertices 0, 1 follow the body, 4, 5 the arm, 2, 3 half each.
    const struct {
        int32_t vertex;
        int32_t slot;
        float weight;
    } influences[] = {{0, body, 1.0f}, {1, body, 1.0f}, {2, body, 0.5f}, {2, arm, 0.5f},
                      {3, body, 0.5f}, {3, arm, 0.5f},  {4, arm, 1.0f},  {5, arm, 1.0f}};
    // Fills three parallel lists, one entry per vertex and bone pair. Vertices 2 and 3 appear
    // twice, and the weights of each vertex add up to 1.
    for (const auto& influence : influences) {
        mesh.vertexIndices.push_back(influence.vertex);
        mesh.boneIndices.push_back(influence.slot);
        mesh.weights.push_back(influence.weight);
    }
    mesh.computeBounds();
    mesh.computeCenter();
    mesh.computeRadius();
    return mesh;
}

int32_t totalTriangles(const KSH::Shape& shape) {
    int32_t total = 0;
    for (const KSH::Mesh& mesh : shape.meshes) {
        total += mesh.triangleCount();
    }
    return total;
}

void addDetail(KSH::Shape& shape, const char* name, float size, int32_t polygonCount) {
    KSH::Detail detail;
    detail.nameIndex = shape.addName(name);
    detail.subShapeIndex = 0;
    // The detail's own position, read before the push. It also picks the mesh within an object's
    // run: the collision detail gets 2, and the box is mesh 2 of "Col".
    detail.objectDetailIndex = static_cast<int32_t>(shape.details.size());
    detail.size = size;
    detail.polygonCount = polygonCount;
    shape.details.push_back(detail);
}

void computeShapeBounds(KSH::Shape& shape) {
    shape.computeBounds();
    shape.computeCenter();
    shape.computeRadius();
    shape.computeCylinderRadius();
}

// One cyclic sequence of four keys at 30 frames per second: the Arm swings,
// the Body rises, the crate fades, the fire list animates, one trigger at
// the middle and one ground key.
void addSequence(KSH::Shape& shape) {
    constexpr int32_t keys = 4;
    KSH::Sequence sequence;
    sequence.nameIndex = shape.addName("Wave");
    sequence.flags = 0x10u | 0x20u; // cyclic, has triggers
    sequence.keyframeCount = keys;
    // Four keys at 30 per second last about 0.133 seconds.
    sequence.duration = static_cast<float>(keys) / 30.0f;
    sequence.priority = 1;

    sequence.firstGroundKey = static_cast<int32_t>(shape.groundTranslations.size());
    sequence.groundKeyCount = 1;
    shape.groundTranslations.push_back({0.0f, 1.0f, 0.0f});
    shape.groundRotations.push_back(KSH::kIdentityQuaternion);

    sequence.firstTrigger = static_cast<int32_t>(shape.triggers.size());
    sequence.triggerCount = 1;
    shape.triggers.push_back({0x80000000u | 1u, 0.5f});

    const std::size_t nodeCount = shape.nodes.size();
    const std::size_t objectCount = shape.objects.size();
    // One flag per object, by object index; only object 0, "Crate", is animated.
    sequence.visibilityObjects.assign(objectCount, false);
    sequence.visibilityObjects[0] = true;
    // The three objects' own states come first, so the keys start at 3. They fade through 1, 0.75,
    // 0.5 and 0.25.
    sequence.firstObjectStateKey = static_cast<int32_t>(shape.objectStates.size());
    for (int32_t j = 0; j < keys; ++j) {
        shape.objectStates.push_back({1.0f - 0.25f * static_cast<float>(j), 0, 0});
    }

    sequence.animatedIflMaterials.assign(shape.iflMaterials.size(), true);

    sequence.translationNodes.assign(nodeCount, false);
    sequence.translationNodes[kBody] = true;
    sequence.rotationNodes.assign(nodeCount, false);
    sequence.rotationNodes[kArm] = true;

    // The keys go from 1.0 to 1.3 along z, starting at the rest translation of Body.
    sequence.firstTranslationKey = static_cast<int32_t>(shape.nodeTranslations.size());
    for (int32_t j = 0; j < keys; ++j) {
        shape.nodeTranslations.push_back({0.0f, 0.0f, 1.0f + 0.1f * static_cast<float>(j)});
    }
    // Angles in radians, 0 to 0.6, starting at the identity rotation Arm has at rest.
    sequence.firstRotationKey = static_cast<int32_t>(shape.nodeRotations.size());
    for (int32_t j = 0; j < keys; ++j) {
        shape.nodeRotations.push_back(KSH::fromEuler(0.0f, 0.0f, 0.2f * static_cast<float>(j)));
    }
    shape.sequences.push_back(sequence);
}

} // namespace

KSH::Shape buildFormatSample() {
    KSH::Shape shape;
    addMaterials(shape);
    addNodes(shape);

    // Objects: each has one mesh per visible detail level; level 2 is a null mesh.
    addObject(shape, "Crate", kBody, 2, static_cast<int32_t>(shape.meshes.size()));
    shape.meshes.push_back(crateMesh());
    shape.meshes.push_back(KSH::Mesh(KSH::Mesh::NullType));
    addObject(shape, "Skin", kRoot, 2, static_cast<int32_t>(shape.meshes.size()));
    shape.meshes.push_back(skinMesh(shape));
    shape.meshes.push_back(KSH::Mesh(KSH::Mesh::NullType));

    // Counted before the collision box joins the list, so the visible details don't include its
    // triangles.
    const int32_t visibleTriangles = totalTriangles(shape);
    addDetail(shape, "Detail-1", 64.0f, visibleTriangles);
    addDetail(shape, "Detail-2", 16.0f, visibleTriangles);
    computeShapeBounds(shape);

    // Collision: a box around the shape in a detail of its own (size -1), on the
    // root, with null meshes at the visible levels.
    const KSH::BoxMesh box(shape.bounds);
    addDetail(shape, "Collision-1", -1.0f, box.triangleCount());
    const int32_t detailCount = static_cast<int32_t>(shape.details.size());
    addObject(shape, "Col", kRoot, detailCount, static_cast<int32_t>(shape.meshes.size()));
    // With three details this adds two null meshes, which puts the box at the third level.
    for (int32_t d = 0; d + 1 < detailCount; ++d) {
        shape.meshes.push_back(KSH::Mesh(KSH::Mesh::NullType));
    }
    shape.meshes.push_back(box);

    KSH::SubShape subShape;
    // Read once all nodes and objects exist, so the one subshape covers 4 nodes and 3 objects.
    subShape.nodeCount = static_cast<int32_t>(shape.nodes.size());
    subShape.objectCount = static_cast<int32_t>(shape.objects.size());
    subShape.decalCount = static_cast<int32_t>(shape.decals.size());
    shape.subShapes.push_back(subShape);

    // Repeated because the collision object has been added since the first computation.
    computeShapeBounds(shape);
    shape.setSmallestSize(8);
    addSequence(shape);
    return shape;
}

} // namespace kestrel_test
