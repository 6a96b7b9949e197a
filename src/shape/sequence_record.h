// A sequence's record as both file formats store it. A shape file names the
// sequence by an index into its name table, a sequence file by the name's
// text; what follows the name is the same in both and is written here.
#pragma once

#include "shape/little_endian.h"
#include "shape/shape.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace KSH {

// One of a sequence's eight member sets, with the name a problem calls it by.
struct MemberSet {
    const char* name;
    const IntegerSet* set;
};

// The member sets in the order the files store them.
std::array<MemberSet, 8> memberSets(const Sequence& s);

// A problem for each member set of more than kMaxIntegerSetMembers members,
// "sequence <index>: <set> has N members, ...", appended to problems.
void checkMemberSets(const Sequence& s, std::size_t index, std::vector<std::string>& problems);

// Encoding of one integer set: w = ceil(n / 32), then w, w and the w words with
// bit (i mod 32) of word (i div 32) set for member i. Appended to words.
void encodeIntegerSet(const IntegerSet& set, std::vector<uint32_t>& words);

// Everything after the name: flags to reservedTime, then the member sets.
void writeSequenceRecord(LittleEndianWriter& out, const Sequence& s);

} // namespace KSH
