#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What the inspector read from a shape file or a sequence file: plain records
// in file order, with the counts it derived while checking them.
namespace kshinfo {

inline constexpr std::uint32_t kFormatVersion = 24;

struct Point {
    float x = 0, y = 0, z = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct TexCoord {
    float u = 0, v = 0;
};

// 16 values, row-major: element (row i, column j) is value 4i + j.
using Matrix = std::array<float, 16>;

// A rotation as files store it: each component of the unit quaternion
// (x, y, z, w) times 32767, truncated.
struct Quat16 {
    std::int16_t x = 0, y = 0, z = 0, w = 0;
    friend bool operator==(const Quat16&, const Quat16&) = default;
};

// The eight member sets of a sequence, in file order.
enum SetKind {
    RotationNodes,
    TranslationNodes,
    ScaleNodes,
    AnimatedDecals,
    AnimatedIflMaterials,
    VisibilityObjects,
    FrameObjects,
    MaterialFrameObjects,
    SetKindCount
};

inline constexpr std::array<const char*, SetKindCount> kSetNames = {
    "rotationNodes",        "translationNodes",  "scaleNodes",   "animatedDecals",
    "animatedIflMaterials", "visibilityObjects", "frameObjects", "materialFrameObjects"};

struct MemberSet {
    std::int32_t words = 0;
    std::vector<std::int32_t> members; // ascending
};

// Keys a sequence owns in each list, derived from its keyframe count and sets.
struct SequenceKeys {
    std::int64_t rotations = 0;
    std::int64_t translations = 0;
    std::int64_t scales = 0;
    std::int64_t objectStates = 0;
    std::int64_t decalStates = 0;
};

struct Sequence {
    std::string name;
    std::int32_t nameIndex = -1; // sequence files name sequences by text and keep -1 here
    std::uint32_t flags = 0;
    std::int32_t keyframeCount = 0;
    float duration = 0;
    std::int32_t priority = 0;
    std::int32_t firstGroundKey = 0;
    std::int32_t groundKeyCount = 0;
    std::int32_t firstRotationKey = 0;
    std::int32_t firstTranslationKey = 0;
    std::int32_t firstScaleKey = 0;
    std::int32_t firstObjectStateKey = 0;
    std::int32_t firstDecalStateKey = 0;
    std::int32_t firstTrigger = 0;
    std::int32_t triggerCount = 0;
    float reservedTime = 0;
    std::array<MemberSet, SetKindCount> sets;
    SequenceKeys keys;
};

struct Trigger {
    std::uint32_t state = 0;
    float position = 0;
};

struct Header {
    std::uint32_t version = 0;
    std::uint32_t size = 0;    // data block, in 32-bit words
    std::uint32_t start16 = 0; // in 32-bit words from the start of the data block
    std::uint32_t start8 = 0;
};

// The counts section, in file order.
struct Counts {
    std::int32_t nodes = 0;
    std::int32_t objects = 0;
    std::int32_t decals = 0;
    std::int32_t subShapes = 0;
    std::int32_t iflMaterials = 0;
    std::int32_t nodeRotations = 0;
    std::int32_t nodeTranslations = 0;
    std::int32_t nodeUniformScales = 0;
    std::int32_t nodeAlignedScales = 0;
    std::int32_t nodeOrientedScales = 0;
    std::int32_t groundFrames = 0;
    std::int32_t objectStates = 0;
    std::int32_t decalStates = 0;
    std::int32_t triggers = 0;
    std::int32_t details = 0;
    std::int32_t meshes = 0;
    std::int32_t names = 0;
    std::int32_t smallestSize = 0;
    std::int32_t smallestDetailLevel = 0;
};

struct Bounds {
    float radius = 0;
    float cylinderRadius = 0;
    Point center;
    Point min;
    Point max;
};

struct Node {
    std::int32_t nameIndex = 0;
    std::int32_t parentIndex = -1;
    std::int32_t firstObject = -1;
    std::int32_t firstChild = -1;
    std::int32_t nextSibling = -1;
};

struct Object {
    std::int32_t nameIndex = 0;
    std::int32_t meshCount = 0;
    std::int32_t firstMesh = 0;
    std::int32_t nodeIndex = -1;
    std::int32_t nextSibling = -1;
    std::int32_t firstDecal = -1;
};

struct Decal {
    std::array<std::int32_t, 5> values{};
};

struct IflMaterial {
    std::int32_t nameIndex = 0;
    std::int32_t materialIndex = 0;
    std::array<std::int32_t, 3> reserved{};
};

struct SubShape {
    std::int32_t firstNode = 0;
    std::int32_t firstObject = 0;
    std::int32_t firstDecal = 0;
    std::int32_t nodeCount = 0;
    std::int32_t objectCount = 0;
    std::int32_t decalCount = 0;
};

struct ObjectState {
    float visibility = 0;
    std::int32_t frameIndex = 0;
    std::int32_t materialFrameIndex = 0;
};

struct Detail {
    std::int32_t nameIndex = 0;
    std::int32_t subShapeIndex = 0;
    std::int32_t objectDetailIndex = 0;
    float size = 0;
    float reserved1 = 0;
    float reserved2 = 0;
    std::int32_t polygonCount = 0;
};

inline constexpr std::uint32_t kPrimitiveMaterialMask = 0x0FFFFFFF;
inline constexpr std::uint32_t kPrimitiveNoMaterial = 0x10000000;
inline constexpr std::uint32_t kPrimitiveIndexed = 0x20000000;
inline constexpr std::uint32_t kPrimitiveStrip = 0x40000000;

struct Primitive {
    std::uint16_t firstIndex = 0;
    std::uint16_t indexCount = 0;
    std::uint32_t type = 0;
};

inline constexpr std::int32_t kMeshStandard = 0;
inline constexpr std::int32_t kMeshSkin = 1;
inline constexpr std::int32_t kMeshNull = 4;

struct Mesh {
    std::int32_t type = kMeshStandard;
    std::int32_t frameCount = 0;
    std::int32_t materialFrameCount = 0;
    std::int32_t parentMesh = -1;
    Point boundsMin;
    Point boundsMax;
    Point center;
    std::int32_t radius = 0; // stored truncated to an integer
    std::int32_t vertexCount = 0;
    std::int32_t texCoordCount = 0;
    std::vector<Primitive> primitives;
    std::int32_t indexCount = 0;
    std::int32_t secondaryIndexCount = 0;
    std::int32_t verticesPerFrame = 0;
    std::uint32_t flags = 0;
    std::int64_t triangleCount = 0;
    // The geometry, for pictures of the shape.
    std::vector<Point> vertices;
    std::vector<Point> normals;
    std::vector<std::uint16_t> indices; // every one below vertexCount
    std::vector<TexCoord> texCoords;
    std::vector<std::uint8_t> encodedNormals;
    // Skin meshes only.
    std::int32_t influenceCount = 0;
    std::vector<std::int32_t> boneNodes;
    std::vector<Matrix> bindTransforms; // one per bone
    // One entry per influence: the vertex, its bone slot (an index into
    // boneNodes) and the weight.
    std::vector<std::int32_t> influenceVertices;
    std::vector<std::int32_t> influenceBones;
    std::vector<float> influenceWeights;
};

struct Material {
    std::string name;
    std::uint32_t flags = 0;
    std::int32_t reflectanceMaterial = -1;
    std::int32_t bumpMaterial = -1;
    std::int32_t detailMaterial = -1;
    float detailScale = 0;
    float reflectionStrength = 0;
};

struct ShapeFileInfo {
    Header header;
    std::uint32_t guardCount = 0; // every one of them checked
    Counts counts;
    Bounds bounds;
    std::vector<Node> nodes;
    std::vector<Object> objects;
    std::vector<Decal> decals;
    std::vector<IflMaterial> iflMaterials;
    std::vector<SubShape> subShapes;
    std::vector<Quat16> restRotations;   // one per node
    std::vector<Point> restTranslations; // one per node
    std::vector<Point> nodeTranslations; // the keys of all sequences
    std::vector<Quat16> nodeRotations;
    std::vector<Point> groundTranslations;
    std::vector<Quat16> groundRotations;
    std::vector<float> uniformScales; // the scale keys of all sequences
    std::vector<Point> alignedScales;
    std::vector<ObjectState> objectStates;
    std::vector<Trigger> triggers;
    std::vector<Detail> details;
    std::vector<Mesh> meshes;
    std::vector<std::string> names;
    std::vector<Sequence> sequences;
    std::vector<Material> materials;
};

struct SequenceFileInfo {
    std::uint32_t version = 0;
    std::vector<std::string> nodeNames;
    std::int32_t nodeRotations = 0;
    std::int32_t nodeTranslations = 0;
    std::int32_t nodeUniformScales = 0;
    std::int32_t nodeAlignedScales = 0;
    std::int32_t groundFrames = 0; // translations and rotations alike
    std::vector<Quat16> rotations;
    std::vector<Point> translations;
    std::vector<Point> groundTranslations;
    std::vector<Quat16> groundRotations;
    std::vector<float> uniformScales;
    std::vector<Point> alignedScales;
    std::vector<Sequence> sequences;
    std::vector<Trigger> triggers;
};

// Either the file as read or, in `error`, where and why reading stopped.
template <typename T> struct ReadResult {
    std::optional<T> file;
    std::string error;
};

} // namespace kshinfo
