// Shape model: the in-memory form of one Kestrel shape.
//
// Plain records in growable lists; indices between records are signed 32-bit,
// -1 meaning none. The model validates nothing; the writer (shape_writer.h)
// checks what the file format needs before it writes a byte.
#pragma once

#include "shape/math.h"
#include "shape/mesh.h"

#include <cstdint>
#include <string>
#include <vector>

namespace KSH {

struct Node {
    int32_t nameIndex = 0;
    int32_t parentIndex = -1; // -1 for a root
    int32_t firstObject = -1;
    int32_t firstChild = -1;
    int32_t nextSibling = -1;
};

struct Object {
    int32_t nameIndex = 0;
    int32_t meshCount = 0; // meshes firstMesh .. firstMesh + meshCount - 1, one per detail level
    int32_t firstMesh = 0;
    int32_t nodeIndex = -1; // the node that carries the object
    int32_t nextSibling = -1;
    int32_t firstDecal = -1;
};

// Five integers; the list stays empty in this system.
struct Decal {
    int32_t values[5] = {0, 0, 0, 0, 0};
};

struct SubShape {
    int32_t firstNode = 0;
    int32_t firstObject = 0;
    int32_t firstDecal = 0;
    int32_t nodeCount = 0;
    int32_t objectCount = 0;
    int32_t decalCount = 0;
};

struct IflMaterial {
    int32_t nameIndex = 0;     // name of the image list
    int32_t materialIndex = 0; // index into materials
    int32_t reserved1 = 0;     // three further integers, 0 in this system, written as they are
    int32_t reserved2 = 0;
    int32_t reserved3 = 0;
};

struct Material {
    std::string name; // at most 255 bytes (the file stores the length in one byte)
    uint32_t flags = 3;
    int32_t reflectanceMaterial = -1; // indices into materials, -1 for none
    int32_t bumpMaterial = -1;
    int32_t detailMaterial = -1;
    float detailScale = 1.0f;
    float reflectionStrength = 0.0f;
};

struct ObjectState {
    float visibility = 1.0f;
    int32_t frameIndex = 0;
    int32_t materialFrameIndex = 0;
};

struct Trigger {
    uint32_t state = 0;
    float position = 0.0f;
};

struct Detail {
    int32_t nameIndex = 0;
    int32_t subShapeIndex = 0;
    int32_t objectDetailIndex = 0;
    float size = 0.0f; // pixels; negative for levels never selected by size
    float reserved1 = -1.0f;
    float reserved2 = -1.0f;
    int32_t polygonCount = 0;
};

// Member i is present when element i is true; the size is the number of
// possible members (for example the node count). At most 1024 members can be
// written (kMaxIntegerSetMembers).
using IntegerSet = std::vector<bool>;
inline constexpr std::size_t kMaxIntegerSetMembers = 1024;

struct Sequence {
    int32_t nameIndex = 0;
    uint32_t flags = 0;
    int32_t keyframeCount = 0;
    float duration = 1.0f; // seconds
    int32_t priority = 1;
    int32_t firstGroundKey = 0;
    int32_t groundKeyCount = 0;
    int32_t firstRotationKey = 0;
    int32_t firstTranslationKey = 0;
    int32_t firstScaleKey = 0;
    int32_t firstObjectStateKey = 0;
    int32_t firstDecalStateKey = 0;
    int32_t firstTrigger = 0;
    int32_t triggerCount = 0;
    float reservedTime = 0.0f;
    IntegerSet rotationNodes;
    IntegerSet translationNodes;
    IntegerSet scaleNodes;
    IntegerSet animatedDecals;
    IntegerSet animatedIflMaterials;
    IntegerSet visibilityObjects;
    IntegerSet frameObjects;
    IntegerSet materialFrameObjects;
};

// A node's transform in shape space: p' = rotate(rotation, p) + translation.
struct WorldTransform {
    Point translation;
    Quaternion rotation;
};

struct Shape {
    std::vector<Node> nodes;
    std::vector<Object> objects;
    std::vector<Decal> decals;
    std::vector<SubShape> subShapes;
    std::vector<IflMaterial> iflMaterials;
    std::vector<Material> materials;
    std::vector<Quaternion> restRotations; // one per node, same index as nodes
    std::vector<Point> restTranslations;   // one per node
    std::vector<Quaternion> nodeRotations; // animation keys of all sequences
    std::vector<Point> nodeTranslations;
    std::vector<float> nodeUniformScales;
    std::vector<Point> nodeAlignedScales;
    std::vector<Quaternion> nodeOrientedScaleRotations; // one per factor below
    std::vector<Point> nodeOrientedScaleFactors;
    std::vector<Quaternion> groundRotations; // as many as groundTranslations
    std::vector<Point> groundTranslations;   // their number is the ground frame count
    std::vector<ObjectState> objectStates;
    std::vector<int32_t> decalStates;
    std::vector<Trigger> triggers;
    std::vector<Detail> details;
    std::vector<Mesh> meshes;
    std::vector<Sequence> sequences;
    std::vector<std::string> names; // the string table every nameIndex refers to

    float smallestSize = 0.0f;
    int32_t smallestDetailLevel = 0;
    float radius = 0.0f;
    float cylinderRadius = 0.0f;
    Point center;
    Box bounds; // all zero until computeBounds finds an object

    // Index of the first entry of names equal to text ignoring ASCII letter
    // case; otherwise text is appended and its new index returned.
    int32_t addName(const std::string& text);

    // Rest transforms composed from the root down to the node:
    // T = T + rotate(Q, t), Q = r * Q. The chain follows parentIndex until it
    // is negative. Defensive against broken data (never reads out of a list):
    // an index outside nodes gives the identity transform, a parent outside
    // nodes ends the chain, a missing rest entry counts as identity, and the
    // chain is cut after nodes.size() steps (a cycle).
    WorldTransform nodeWorldTransform(int32_t nodeIndex) const;

    // Bounds of all object meshes in shape space; returns the object count.
    // With no objects returns 0 and leaves bounds unchanged; objects without
    // a vertex give all-zero bounds. Meshes outside the meshes list are skipped.
    int32_t computeBounds();
    // center = min + (max - min) * 0.5 of bounds.
    void computeCenter();
    // Largest 3D distance of a transformed object vertex from center (0 without objects).
    void computeRadius();
    // Largest distance over x and y only (the z-axis cylinder).
    void computeCylinderRadius();
    // pixels below 1 become 1; smallestDetailLevel = the first detail whose size
    // is strictly less than smallestSize, or the detail count.
    void setSmallestSize(int32_t pixels);
};

} // namespace KSH
