/*
 * Turns the part of a sequence after its name into words, and reports sets too large to store. The
 * size check and the record writer both walk the table from memberSets, so its order fixes the
 * order of the sets in the output as well as that of the problems. Nothing is checked while
 * writing: a set of any size is encoded as it comes, so checkMemberSets has to run first.
 */
#include "shape/sequence_record.h"

namespace KSH {

// The entries point into s, so the array is usable only as long as s lives.
std::array<MemberSet, 8> memberSets(const Sequence& s) {
    return {{{"rotationNodes", &s.rotationNodes},
             {"translationNodes", &s.translationNodes},
             {"scaleNodes", &s.scaleNodes},
             {"animatedDecals", &s.animatedDecals},
             {"animatedIflMaterials", &s.animatedIflMaterials},
             {"visibilityObjects", &s.visibilityObjects},
             {"frameObjects", &s.frameObjects},
             {"materialFrameObjects", &s.materialFrameObjects}}};
}

void checkMemberSets(const Sequence& s, std::size_t index, std::vector<std::string>& problems) {
    for (const MemberSet& member : memberSets(s)) {
        if (member.set->size() > kMaxIntegerSetMembers) {
            problems.push_back("sequence " + std::to_string(index) + ": " + member.name + " has " +
                               std::to_string(member.set->size()) + " members, more than the " +
                               std::to_string(kMaxIntegerSetMembers) + " an integer set can hold");
        }
    }
}

// 33 members give w = 64 / 32 = 2, and member 32 sets bit 0 of the second word. An empty set is
// stored as two zeros.
void encodeIntegerSet(const IntegerSet& set, std::vector<uint32_t>& words) {
    const std::size_t w = (set.size() + 31) / 32;
    words.push_back(static_cast<uint32_t>(w));
    words.push_back(static_cast<uint32_t>(w));
    const std::size_t first = words.size();
    words.resize(first + w, 0u);
    for (std::size_t i = 0; i < set.size(); ++i) {
        if (set[i]) {
            words[first + i / 32] |= 1u << (i % 32);
        }
    }
}

void writeSequenceRecord(LittleEndianWriter& out, const Sequence& s) {
    out.u32(s.flags);
    out.i32(s.keyframeCount);
    out.f32(s.duration);
    out.i32(s.priority);
    out.i32(s.firstGroundKey);
    out.i32(s.groundKeyCount);
    out.i32(s.firstRotationKey);
    out.i32(s.firstTranslationKey);
    out.i32(s.firstScaleKey);
    out.i32(s.firstObjectStateKey);
    out.i32(s.firstDecalStateKey);
    out.i32(s.firstTrigger);
    out.i32(s.triggerCount);
    out.f32(s.reservedTime);
    std::vector<uint32_t> words;
    for (const MemberSet& member : memberSets(s)) {
        // encodeIntegerSet appends, so without this the earlier sets would be written again before
        // each later one.
        words.clear();
        encodeIntegerSet(*member.set, words);
        for (uint32_t w : words) {
            out.u32(w);
        }
    }
}

} // namespace KSH
