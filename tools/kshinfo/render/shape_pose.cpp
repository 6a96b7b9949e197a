/*
 * Resolves a typed SEQ:KEY to a sequence and key, and computes node transforms and object
 * visibility for that key or for the rest state. findFrame() does the checking and explains
 * failures in its error text; poseOf() takes the pick it returns. Both node keys and visibility
 * keys are found the same way: rank() gives a member's place in the sequence's set, and keyIndex()
 * turns that place into an index into the shape's shared key array. An index beyond such an array
 * leaves the rest value in place.
 */
#include "render/shape_pose.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstddef>

namespace kshinfo::render {
namespace {

constexpr std::uint32_t kBlendSequence = 0x08;

// The whole text must be consumed: "12a" parses as 12 but stops before the end, so it is refused.
// A minus sign is accepted, so callers check the range. `value` may have been written even when
// the result is false.
bool wholeNumber(std::string_view text, int& value) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return !text.empty() && ec == std::errc() && ptr == end;
}

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    // std::tolower is undefined for negative values other than EOF, hence the casts to unsigned
    // char.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string sequenceList(const ShapeFileInfo& shape) {
    if (shape.sequences.empty()) {
        return "the shape has no sequences";
    }
    std::string list = "the shape's sequences are";
    for (std::size_t i = 0; i < shape.sequences.size(); ++i) {
        list += (i ? ", " : " ") + std::to_string(i) + " \"" + shape.sequences[i].name + "\"";
    }
    return list;
}

// The position of `member` in the ascending member list, or -1.
int rank(const MemberSet& set, std::int32_t member) {
    const auto it = std::lower_bound(set.members.begin(), set.members.end(), member);
    // lower_bound stops at the first member not less than the one sought, so equality still has to
    // be tested. In the members 2, 5, 9, member 5 has rank 1, while 6 stops at 9 and gives -1.
    return it != set.members.end() && *it == member ? static_cast<int>(it - set.members.begin()) : -1;
}

// The key of the rank-th member of a set whose keys start at `first`.
std::size_t keyIndex(std::int32_t first, int rankInSet, const Sequence& sequence, int key) {
    // Keys are stored member by member, each with all its keyframes in a row. With first 100, 10
    // keyframes, rank 2 and key 3 the index is 100 + 20 + 3 = 123.
    return static_cast<std::size_t>(first) +
           static_cast<std::size_t>(rankInSet) * static_cast<std::size_t>(sequence.keyframeCount) +
           static_cast<std::size_t>(key);
}

// The transform relative to the parent. It starts as the identity, takes the rest values where the
// shape has them, and then lets the sequence replace or adjust translation and rotation
// independently, since a node may be in one set and not in the other.
NodeTransform localTransform(const ShapeFileInfo& shape, std::size_t node, const Sequence* sequence,
                             int key) {
    NodeTransform local;
    if (node < shape.restTranslations.size()) {
        local.translation = toVec3(shape.restTranslations[node]);
    }
    if (node < shape.restRotations.size()) {
        local.rotation = toQuat(shape.restRotations[node]);
    }
    if (sequence == nullptr) {
        return local;
    }
    const bool blend = (sequence->flags & kBlendSequence) != 0;
    const auto n = static_cast<std::int32_t>(node);
    if (const int r = rank(sequence->sets[TranslationNodes], n); r >= 0) {
        const std::size_t k = keyIndex(sequence->firstTranslationKey, r, *sequence, key);
        if (k < shape.nodeTranslations.size()) {
            const Vec3 t = toVec3(shape.nodeTranslations[k]);
            local.translation = blend ? local.translation + t : t;
        }
    }
    if (const int r = rank(sequence->sets[RotationNodes], n); r >= 0) {
        const std::size_t k = keyIndex(sequence->firstRotationKey, r, *sequence, key);
        if (k < shape.nodeRotations.size()) {
            const Quat q = toQuat(shape.nodeRotations[k]);
            // In this convention the left factor acts first, so a blend key turns the point before
            // the rest rotation does. Swapping the factors would change the pose.
            local.rotation = blend ? q * local.rotation : q;
        }
    }
    return local;
}

} // namespace

std::optional<FramePick> findFrame(const ShapeFileInfo& shape, std::string_view text, std::string& error) {
    // Splits at the last colon so that a sequence name may itself contain one: "a:b:3" is key 3 of
    // "a:b".
    const std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos || colon == 0) {
        error = "--frame needs SEQ:KEY, not '" + std::string(text) + "'";
        return std::nullopt;
    }
    const std::string_view name = text.substr(0, colon);
    int key = 0;
    if (!wholeNumber(text.substr(colon + 1), key)) {
        error = "--frame needs a whole key number after the colon, not '" + std::string(text) + "'";
        return std::nullopt;
    }
    std::optional<int> found;
    // Three passes, from strict to loose: exact name, name ignoring case, then index. A sequence
    // named "2" therefore wins over the sequence at index 2, and among equal names the first wins.
    for (std::size_t i = 0; i < shape.sequences.size() && !found; ++i) {
        if (shape.sequences[i].name == name) {
            found = static_cast<int>(i);
        }
    }
    for (std::size_t i = 0; i < shape.sequences.size() && !found; ++i) {
        if (sameIgnoringCase(shape.sequences[i].name, name)) {
            found = static_cast<int>(i);
        }
    }
    int index = 0;
    if (!found && wholeNumber(name, index) && index >= 0 &&
        static_cast<std::size_t>(index) < shape.sequences.size()) {
        found = index;
    }
    if (!found) {
        error = "no sequence '" + std::string(name) + "'; " + sequenceList(shape);
        return std::nullopt;
    }
    const Sequence& sequence = shape.sequences[static_cast<std::size_t>(*found)];
    if (key < 0 || key >= sequence.keyframeCount) {
        error = "sequence \"" + sequence.name + "\" has keys 0 to " +
                std::to_string(sequence.keyframeCount - 1) + ", not " + std::to_string(key);
        // Replaces the message above, which would otherwise offer keys 0 to -1.
        if (sequence.keyframeCount <= 0) {
            error = "sequence \"" + sequence.name + "\" has no keys";
        }
        return std::nullopt;
    }
    return FramePick{*found, key};
}

// A missing frame, or one whose sequence is out of range, gives the rest pose. The key is not
// checked against the keyframe count here; findFrame() does that.
Pose poseOf(const ShapeFileInfo& shape, const std::optional<FramePick>& frame) {
    const Sequence* sequence = nullptr;
    int key = 0;
    if (frame && frame->sequence >= 0 && static_cast<std::size_t>(frame->sequence) < shape.sequences.size()) {
        sequence = &shape.sequences[static_cast<std::size_t>(frame->sequence)];
        key = frame->key;
    }

    Pose pose;
    const std::size_t nodes = shape.nodes.size();
    pose.nodes.resize(nodes);
    // The reader has checked that every parent chain reaches a root, so
    // composing from each node's chain terminates.
    std::vector<bool> done(nodes, false);
    std::vector<std::size_t> chain;
    // Climbs from node i to a root or to the first finished ancestor, then composes back down, so
    // a parent is ready before its child whatever order the nodes are stored in. If 5 has parent 2
    // and 2 has parent 0, the chain is 5, 2, 0 and is composed as 0, 2, 5.
    for (std::size_t i = 0; i < nodes; ++i) {
        chain.clear();
        for (std::int32_t n = static_cast<std::int32_t>(i); n >= 0 && !done[static_cast<std::size_t>(n)];
             n = shape.nodes[static_cast<std::size_t>(n)].parentIndex) {
            chain.push_back(static_cast<std::size_t>(n));
        }
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            const std::int32_t parent = shape.nodes[*it].parentIndex;
            const NodeTransform above =
                parent >= 0 ? pose.nodes[static_cast<std::size_t>(parent)] : NodeTransform{};
            const NodeTransform local = localTransform(shape, *it, sequence, key);
            // The local offset is given in the parent's axes, so it is turned by the parent's
            // rotation before being added. In the rotation product the local turn comes first,
            // then the parent's.
            pose.nodes[*it] = {above.translation + rotate(above.rotation, local.translation),
                               local.rotation * above.rotation};
            done[*it] = true;
        }
    }

    const std::size_t objects = shape.objects.size();
    pose.visibility.assign(objects, 1.0f);
    if (shape.objectStates.size() >= objects) {
        for (std::size_t k = 0; k < objects; ++k) {
            pose.visibility[k] = shape.objectStates[k].visibility;
        }
    }
    if (sequence != nullptr) {
        for (std::size_t k = 0; k < objects; ++k) {
            const int r = rank(sequence->sets[VisibilityObjects], static_cast<std::int32_t>(k));
            // The 0 is only a filler; the r >= 0 test below keeps it from being used.
            const std::size_t state = r >= 0 ? keyIndex(sequence->firstObjectStateKey, r, *sequence, key) : 0;
            if (r >= 0 && state < shape.objectStates.size()) {
                pose.visibility[k] = shape.objectStates[state].visibility;
            }
        }
    }
    return pose;
}

} // namespace kshinfo::render
