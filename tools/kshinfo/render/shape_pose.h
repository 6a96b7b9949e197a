// Where the engine puts a shape's nodes and which of its objects it shows:
// at rest, or at one key of one of its sequences.
#pragma once

#include "file_info.h"
#include "render/render_math.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kshinfo::render {

// p in the node's space is at rotate(rotation, p) + translation in shape space.
struct NodeTransform {
    Vec3 translation;
    Quat rotation;
};

inline Vec3 place(const NodeTransform& t, Vec3 p) {
    return rotate(t.rotation, p) + t.translation;
}

// A key of a sequence: indices into the shape's sequences and its keyframes.
struct FramePick {
    int sequence = 0;
    int key = 0;
};

// "SEQ:KEY" with SEQ a sequence's name (or, when no sequence has that name,
// its index) and KEY a keyframe of it. Empty with `error` set when the text
// names no key of the shape.
std::optional<FramePick> findFrame(const ShapeFileInfo& shape, std::string_view text, std::string& error);

struct Pose {
    std::vector<NodeTransform> nodes; // in shape space, one per node
    std::vector<float> visibility;    // one per object
};

// Every node composed from the root down with its local transform: the
// rest rotation and translation, or the sequence's key for the nodes it
// animates. A blend sequence's keys are added to the rest transforms.
// Objects take the visibility of their first object state (1 when the file
// has fewer states than objects), or the sequence's key.
Pose poseOf(const ShapeFileInfo& shape, const std::optional<FramePick>& frame);

} // namespace kshinfo::render
