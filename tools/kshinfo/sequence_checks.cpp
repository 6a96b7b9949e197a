/*
 * Decodes the part of a sequence record that both file kinds share and tests that its ranges fit
 * the lists they point into. readSequenceBody consumes bytes in file order and turns each bit set
 * into a sorted member list; checkSequence reads no bytes, works from those lists and stores the
 * derived key counts in the sequence. So the body has to be read first, and the caller must know
 * the sizes of the lists by the time it asks for the check.
 */
#include "sequence_checks.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <sstream>
#include <string>

namespace kshinfo {
namespace {

std::string label(std::size_t index, const Sequence& sequence) {
    std::string text = "sequence " + std::to_string(index);
    if (!sequence.name.empty()) {
        text += " (\"" + sequence.name + "\")";
    }
    return text;
}

// A set is stored as its word count, a second copy of that count, then the words. The copies are
// compared before the count is used, so a mismatch ends the read before any word is taken as
// members.
MemberSet readSet(ByteCursor& cursor, SetKind kind, std::size_t index) {
    const std::size_t at = cursor.offset();
    MemberSet set;
    set.words = cursor.i32();
    const std::int32_t copy = cursor.i32();
    const std::string name = kSetNames[kind];
    if (set.words != copy) {
        cursor.fail(at, "sequence " + std::to_string(index) + ": the " + name + " set gives " +
                            countOf(set.words, "words") + ", its copy " + std::to_string(copy));
    }
    const std::size_t words = cursor.checkCount(set.words, 4, "words of the " + name + " set");
    for (std::size_t w = 0; w < words; ++w) {
        const std::uint32_t bits = cursor.u32();
        // Bits are taken from the lowest up, so members come out ascending and without duplicates:
        // word 1 with bits 0 and 3 set gives 32 and 35. membersBelow and the set_union in
        // checkSequence both depend on that order.
        for (std::uint32_t bit = 0; bit < 32; ++bit) {
            if ((bits >> bit) & 1u) {
                set.members.push_back(static_cast<std::int32_t>(w * 32 + bit));
            }
        }
    }
    return set;
}

std::int64_t memberCount(const Sequence& sequence, SetKind kind) {
    return static_cast<std::int64_t>(sequence.sets[kind].members.size());
}

// Holds the record's offset and label so that each check reports against the start of the record.
// It keeps a reference to the cursor and must not outlive it.
class SequenceChecker {
public:
    SequenceChecker(const ByteCursor& cursor, std::size_t at, std::size_t index, const Sequence& sequence)
        : m_cursor(cursor), m_at(at), m_label(label(index, sequence)) {}

    [[noreturn]] void fail(const std::string& why) const { m_cursor.fail(m_at, m_label + ": " + why); }

    void notNegative(std::int64_t value, const std::string& what) const {
        if (value < 0) {
            fail(what + " is negative (" + std::to_string(value) + ")");
        }
    }

    // The members are ascending, so the last one is the largest and testing it covers the whole
    // set. An unset limit passes everything, while a limit of 0 rejects any member.
    void membersBelow(const MemberSet& set, SetKind kind, std::optional<std::int64_t> limit,
                      const std::string& listName) const {
        if (!limit || set.members.empty() || set.members.back() < *limit) {
            return;
        }
        fail("member " + std::to_string(set.members.back()) + " of " + kSetNames[kind] + " is past the " +
             countOf(*limit, listName));
    }

    // first + count <= size, with `count` described by `how` in the message.
    void range(const std::string& what, std::int64_t first, std::int64_t count, const std::string& how,
               std::int64_t size, const std::string& listName) const {
        // Only `first` is tested for its sign here. A negative count could slip under the size, so
        // checkSequence tests its counts before it calls this.
        notNegative(first, "the first of its " + what);
        // The end is exclusive: with a size of 10, first 7 and count 3 pass, while first 8 and
        // count 3 fail at 11. A count of 0 still needs first <= size.
        if (first + count > size) {
            fail("its " + what + " from " + std::to_string(first) + " (" + how + ") end at " +
                 std::to_string(first + count) + ", past the " + countOf(size, listName));
        }
    }

    // There is one key per keyframe and member: 10 keyframes of 3 nodes are 30 keys, so a first
    // key of 5 needs a list of at least 35.
    void keys(const std::string& what, std::int64_t first, std::int64_t keyframes, std::int64_t members,
              SetKind kind, std::int64_t size, const std::string& listName) const {
        range(what, first, keyframes * members,
              countOf(keyframes, "keyframes") + " x " + std::to_string(members) + " " + kSetNames[kind], size,
              listName);
    }

private:
    const ByteCursor& m_cursor;
    std::size_t m_at;
    std::string m_label;
};

} // namespace

void readSequenceBody(ByteCursor& cursor, Sequence& s, std::size_t index) {
    s.flags = cursor.u32();
    s.keyframeCount = cursor.i32();
    // Kept so that the error points at the duration itself, not at the field after it.
    const std::size_t durationAt = cursor.offset();
    s.duration = cursor.f32();
    // The engine divides by the duration to find its place in the sequence.
    if (!std::isfinite(s.duration) || !(s.duration > 0.0f)) {
        std::ostringstream why;
        why << "sequence " << index << ": its duration " << s.duration
            << " is not a finite number of seconds above 0";
        cursor.fail(durationAt, why.str());
    }
    s.priority = cursor.i32();
    s.firstGroundKey = cursor.i32();
    s.groundKeyCount = cursor.i32();
    s.firstRotationKey = cursor.i32();
    s.firstTranslationKey = cursor.i32();
    s.firstScaleKey = cursor.i32();
    s.firstObjectStateKey = cursor.i32();
    s.firstDecalStateKey = cursor.i32();
    s.firstTrigger = cursor.i32();
    s.triggerCount = cursor.i32();
    s.reservedTime = cursor.f32();
    // The numeric order of SetKind is the order of the sets in the file; reordering the enum would
    // put the words into the wrong sets.
    for (int kind = 0; kind < SetKindCount; ++kind) {
        s.sets[kind] = readSet(cursor, static_cast<SetKind>(kind), index);
    }
}

void checkSequence(const ByteCursor& cursor, std::size_t at, std::size_t index, Sequence& s,
                   const SequenceLimits& limits) {
    const SequenceChecker check(cursor, at, index, s);
    // Comes before the products below, which would turn negative along with it.
    check.notNegative(s.keyframeCount, "its keyframe count");

    check.membersBelow(s.sets[RotationNodes], RotationNodes, limits.nodes, "nodes");
    check.membersBelow(s.sets[TranslationNodes], TranslationNodes, limits.nodes, "nodes");
    check.membersBelow(s.sets[ScaleNodes], ScaleNodes, limits.nodes, "nodes");
    check.membersBelow(s.sets[AnimatedDecals], AnimatedDecals, limits.decals, "decals");
    check.membersBelow(s.sets[AnimatedIflMaterials], AnimatedIflMaterials, limits.iflMaterials,
                       "IFL materials");
    for (SetKind kind : {VisibilityObjects, FrameObjects, MaterialFrameObjects}) {
        check.membersBelow(s.sets[kind], kind, limits.objects, "objects");
    }

    // An object state holds visibility, frame and material frame together, so
    // an object animated in any of the three sets owns one state per keyframe.
    std::vector<std::int32_t> stateObjects;
    for (SetKind kind : {VisibilityObjects, FrameObjects, MaterialFrameObjects}) {
        const auto& members = s.sets[kind].members;
        std::vector<std::int32_t> merged;
        // set_union needs sorted inputs and gives a sorted result, so the running list can feed
        // the next round. Sets {1, 4}, {4} and {2} end as {1, 2, 4}: three owners of states, not
        // four.
        std::set_union(stateObjects.begin(), stateObjects.end(), members.begin(), members.end(),
                       std::back_inserter(merged));
        stateObjects = std::move(merged);
    }

    // Widened to 64 bits before multiplying: 100000 keyframes of 50000 members are 5000000000
    // keys, more than 32 bits hold.
    const std::int64_t k = s.keyframeCount;
    s.keys.rotations = k * memberCount(s, RotationNodes);
    s.keys.translations = k * memberCount(s, TranslationNodes);
    s.keys.scales = k * memberCount(s, ScaleNodes);
    s.keys.objectStates = k * static_cast<std::int64_t>(stateObjects.size());
    s.keys.decalStates = k * memberCount(s, AnimatedDecals);

    check.keys("rotation keys", s.firstRotationKey, k, memberCount(s, RotationNodes), RotationNodes,
               limits.rotations, "node rotations");
    check.keys("translation keys", s.firstTranslationKey, k, memberCount(s, TranslationNodes),
               TranslationNodes, limits.translations, "node translations");
    // The flags say which scale list the keys are in; with neither flag the
    // list is unknown and only the start is checked.
    check.notNegative(s.firstScaleKey, "the first of its scale keys");
    // The flags are tested one by one, so a sequence with both set must fit both scale lists.
    if (s.flags & kSequenceUniformScale) {
        check.keys("uniform scale keys", s.firstScaleKey, k, memberCount(s, ScaleNodes), ScaleNodes,
                   limits.uniformScales, "uniform scales");
    }
    if (s.flags & kSequenceAlignedScale) {
        check.keys("aligned scale keys", s.firstScaleKey, k, memberCount(s, ScaleNodes), ScaleNodes,
                   limits.alignedScales, "aligned scales");
    }
    // This calls range directly because the states are counted over the union of three sets, and
    // keys() can name only one.
    if (limits.objectStates) {
        check.range("object states", s.firstObjectStateKey, s.keys.objectStates,
                    countOf(k, "keyframes") + " x " +
                        countOf(static_cast<std::int64_t>(stateObjects.size()), "animated objects"),
                    *limits.objectStates, "object states");
    }
    if (limits.decalStates) {
        check.keys("decal states", s.firstDecalStateKey, k, memberCount(s, AnimatedDecals), AnimatedDecals,
                   *limits.decalStates, "decal states");
    }
    check.notNegative(s.groundKeyCount, "its ground key count");
    check.range("ground keys", s.firstGroundKey, s.groundKeyCount, countOf(s.groundKeyCount, "ground keys"),
                limits.groundFrames, "ground frames");
    check.notNegative(s.triggerCount, "its trigger count");
    check.range("triggers", s.firstTrigger, s.triggerCount, countOf(s.triggerCount, "triggers"),
                limits.triggers, "triggers");
}

} // namespace kshinfo
