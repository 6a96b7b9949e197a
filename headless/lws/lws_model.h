// One scene file (LWSC revisions 1 to 5) as plain data: timing, items in file
// order with their item numbers, references, motion envelopes, IK and
// controller settings, and plug-in blocks with their raw text. Envelopes are
// stored as the file has them (values, times in seconds, shapes, parameters,
// behaviours); nothing here evaluates them.
//
// Older revisions are converted while reading, so that every scene looks like
// a revision 3 to 5 one: motion keys become envelopes, key times seconds,
// rotation channels radians, colours 0 to 1, and 1-based object ordinals
// (ParentObject, TargetObject, GoalObject) item numbers.
//
// A scene keeps the lines it was read from, so that it can be written back
// with everything it did not interpret left as it was (lws_writer.h).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace headless::lws {

using Vec3 = std::array<double, 3>;

// Item numbers: type in bits 31 to 28, then the index; a bone's holds its
// index within its object in bits 27 to 16 and its object's in bits 15 to 0.
enum class ItemKind { Object = 1, Light = 2, Camera = 3, Bone = 4 };

constexpr uint32_t itemNumber(ItemKind kind, uint32_t index) {
    return static_cast<uint32_t>(kind) << 28 | (index & 0x0FFFFFFFu);
}
constexpr uint32_t boneNumber(uint32_t boneIndex, uint32_t objectIndex) {
    return 0x40000000u | (boneIndex & 0xFFFu) << 16 | (objectIndex & 0xFFFFu);
}

// Motion channel indices, as in `Channel n`.
enum Channel { PositionX, PositionY, PositionZ, Heading, Pitch, Bank, ScaleX, ScaleY, ScaleZ, ChannelCount };

struct Key {
    double value = 0.0;
    double time = 0.0; // seconds
    int shape = 0;     // 0 TCB, 1 Hermite, 2 1D Bezier, 3 linear, 4 stepped, 5 2D Bezier
    // p1 to p6 of the key line: tension, continuity, bias for TCB; incoming
    // and outgoing tangent in p4, p5 for Hermite; handle offsets (in dt, in
    // dv, out dt, out dv) for 2D Bezier.
    std::array<double, 6> params{};

    bool operator==(const Key&) const = default;
};

struct Envelope {
    std::vector<Key> keys; // ascending times
    int pre = 1;           // behaviours: 0 reset, 1 constant, 2 repeat, 3 oscillate,
    int post = 1;          // 4 offset repeat, 5 linear
    // Lines of the block that are not its key count, keys or behaviours
    // (a channel filter's `{ ChannelHandler` block, say), as written.
    std::vector<std::string> otherLines;

    bool operator==(const Envelope&) const = default;
};

// An item's motion: channels 0 to 8 (`Channel` enum); a missing one is empty.
using Channels = std::array<std::optional<Envelope>, ChannelCount>;

// 1-based line numbers in the file the scene was read from; 0 when unknown.
struct SourceSpan {
    int first = 0;
    int last = 0;

    bool operator==(const SourceSpan&) const = default;
};

// `Plugin <Class> <index> <Server>` ... `EndPlugin`, or `AnimationSaver
// <Server>` ... `EndPlugin` (class "AnimationSaver", index 0).
struct PluginBlock {
    std::string className; // "MasterHandler", "CustomObjHandler", ...
    int index = 0;         // 1-based position in its class's list
    std::string server;
    // The instance data: every line between the header and EndPlugin, as
    // written (only a line end's carriage return removed).
    std::vector<std::string> lines;
    SourceSpan span; // the header and EndPlugin lines

    bool operator==(const PluginBlock&) const = default;
};

struct Limits {
    bool set = false;
    double min = 0.0; // degrees for angles
    double max = 0.0;

    bool operator==(const Limits&) const = default;
};

struct Item {
    ItemKind kind = ItemKind::Object;
    uint32_t id = 0;
    bool idWritten = false; // on the declaration line (revision 4 and later)
    // Null objects and file objects: the name or the path's file name
    // without extension; lights, cameras, bones: their *Name line.
    std::string name;

    // Objects.
    std::string path; // as written; "" for a null object
    bool null = false;
    int layer = 0; // LoadObjectLayer's layer (LWO2 layer number + 1), 0 for LoadObject
    int boneFalloffType = 0;

    // References, as item numbers (0 for none). A bone without a parent
    // line has its object as parent.
    uint32_t parent = 0;
    uint32_t owner = 0;  // bones: the object they belong to
    uint32_t target = 0; // TargetItem / TargetObject
    uint32_t goal = 0;   // GoalObject

    Vec3 pivot{};
    Vec3 pivotRotation{}; // degrees

    Channels motion{};
    // `XController` ... `SZController`: 0 keyframes, 1 point at target,
    // 2 align to path, 3 inverse kinematics, 4 look-ahead path, 5 pole,
    // 6 same as item.
    std::array<int, ChannelCount> controllers{};
    // `HLimits` and the like.
    std::array<Limits, ChannelCount> limits{};

    // Objects: 0 opaque to 1 invisible, or an envelope.
    double dissolve = 0.0;
    std::optional<Envelope> dissolveEnvelope;

    // IK.
    double goalStrength = 1.0;
    bool fullTimeIK = false;
    bool ikAnchor = false;
    bool matchGoalOrientation = false;
    bool keepGoalWithinReach = false;

    // Bones.
    bool active = false;
    Vec3 restPosition{};
    Vec3 restDirection{}; // heading, pitch, bank in degrees
    double restLength = 1.0;
    double strength = 1.0;
    bool scaleStrength = false;
    std::string weightMap; // "" for none
    bool weightMapOnly = false;
    bool normalize = false;
    int boneType = 0;

    // Lights.
    Vec3 color{1.0, 1.0, 1.0};
    double intensity = 1.0;
    std::optional<Envelope> intensityEnvelope;
    int lightType = 0;

    // Cameras.
    double zoomFactor = 3.2;
    std::optional<Envelope> zoomEnvelope;

    std::vector<PluginBlock> plugins; // in file order
    // From the declaration to the last line given to the item.
    SourceSpan span;

    bool operator==(const Item&) const = default;
};

struct Scene {
    int revision = 3;
    int firstFrame = 1; // render range
    int lastFrame = 60;
    int frameStep = 1;
    int previewFirstFrame = 0;
    int previewLastFrame = 60;
    int previewFrameStep = 1;
    int currentFrame = 0;
    double framesPerSecond = 30.0;

    std::vector<Item> items;          // file order
    std::vector<PluginBlock> plugins; // scene-level ones (master handlers, filters, ...)
    // Things a reader may want to know that did not stop the reading,
    // "file:line: what", such as a key count that differs from the keys.
    std::vector<std::string> warnings;

    // The file as read: its lines without their LF (a CR before it stays),
    // whether lines end in CR LF (as the first one does), and whether the
    // last line has an LF.
    std::vector<std::string> lines;
    bool crlf = false;
    bool finalNewline = true;

    const Item* find(uint32_t id) const;

    bool operator==(const Scene&) const = default;
};

// A plug-in block's data as the text a load state reads, and the lines of
// the text a save state wrote, ready for PluginBlock::lines.
std::string stateText(const PluginBlock& block);
std::vector<std::string> linesOfStateText(std::string_view text);

} // namespace headless::lws
