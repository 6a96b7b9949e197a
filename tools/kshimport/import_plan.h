// What kshimport makes of a shape (and of sequence files): the host's items
// with their motion, one object file per object and detail level, and the
// exporter's settings that export the shape again. Plain data, built from
// what kshinfo's reader read; nothing here touches a file.
#pragma once

#include "file_info.h"
#include "headless/lwo2/lwo2_model.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kshimport {

// One key of a linear envelope.
struct Key {
    std::int32_t frame = 0;
    double value = 0;
};

enum class ItemKind { Null, Object, Bone };

// Host channels 0 to 8: position x, y, z, heading, pitch, bank (radians),
// scale x, y, z.
using Motion = std::array<std::vector<Key>, 9>;

struct Item {
    ItemKind kind = ItemKind::Null;
    std::string name;                     // nulls and bones; objects are named by their file
    std::string file;                     // objects: the path relative to the scene
    std::int32_t parent = -1;             // index into Plan::items, -1 for none
    std::int32_t owner = -1;              // bones: the object item they belong to
    std::array<double, 3> restPosition{}; // host axes
    std::array<double, 3> restRotation{}; // heading, pitch, bank in radians
    Motion motion;
    std::vector<Key> dissolve; // objects; empty: fully visible
    std::uint32_t id = 0;      // the scene's item number, set by numberItems
};

struct ObjectFile {
    std::string path; // relative to the scene
    headless::lwo2::Object object;
};

inline constexpr int kDetailLevels = 32;

// The exporter's settings that the scene's block holds: one save set.
struct SavedObject {
    std::int32_t item = -1; // into Plan::items
    std::string kshName;
    std::int32_t exportType = 0;
    std::int32_t globalRotation = 0;
    std::int32_t encodedNormals = 0;
    std::array<std::int32_t, kDetailLevels> detailItem{}; // into Plan::items, -1 for none
    std::array<std::int32_t, kDetailLevels> detailRotation{};
};

struct SavedTrigger {
    std::int32_t number = 0, frame = 0, state = 0, invertOnReverse = 0;
};

struct SavedSequence {
    std::string name;
    std::int32_t startFrame = 0, endFrame = 0, fps = 30, priority = 1;
    std::int32_t cyclic = 0, blend = 0, blendReferenceFrame = 0, scaleType = 1;
    std::vector<std::pair<std::int32_t, std::int32_t>> nodes;   // item, flags
    std::vector<std::pair<std::int32_t, std::int32_t>> objects; // item, flags
    std::vector<SavedTrigger> triggers;
    std::vector<std::array<std::int32_t, 2>> iflMaterials; // material attribute keys
    std::int32_t useGroundTransform = 0;
    std::array<float, 3> groundTranslation{};
};

struct DetailLevel {
    std::int32_t pixelSize = 0;
    std::int32_t billboard = 0;
    std::int32_t equatorSteps = 10, polarSteps = 2;
    float polarAngle = 0;
    std::int32_t includePoles = 1, detailLevel = 0, textureSize = 64;
};

struct Settings {
    std::string outputName;
    std::int32_t exportMeshesAsNodes = 1;
    std::string meshNodeExtension = "-node";
    std::int32_t collisionType = 0;
    std::int32_t collisionVisible = 0;
    std::int32_t exportMaterials = 1;
    std::int32_t combineCollisionMeshes = 0;
    std::vector<DetailLevel> details; // the visible levels, at least one
    std::vector<SavedObject> objects;
    std::vector<SavedSequence> sequences;
};

struct Plan {
    std::vector<Item> items; // scene order: objects, each followed by its bones
    std::vector<ObjectFile> objectFiles;
    Settings settings;
    std::int32_t lastFrame = 0;
    std::vector<std::string> notes; // what the host's files cannot hold
};

struct SequenceSource {
    std::string file;
    kshinfo::SequenceFileInfo info;
};

// `objectFolder` is where the object files go, relative to the scene.
Plan planImport(const kshinfo::ShapeFileInfo& shape, const std::vector<SequenceSource>& sequenceFiles,
                const std::string& objectFolder, const std::string& outputName);

} // namespace kshimport
