#pragma once

#include "byte_cursor.h"
#include "file_info.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace kshinfo {

inline constexpr std::uint32_t kSequenceUniformScale = 0x01;
inline constexpr std::uint32_t kSequenceAlignedScale = 0x02;

// Sizes of the lists a sequence points into. A list the file kind does not
// carry is left unset, and nothing is checked against it.
struct SequenceLimits {
    std::int64_t nodes = 0;
    std::optional<std::int64_t> objects;
    std::optional<std::int64_t> decals;
    std::optional<std::int64_t> iflMaterials;
    std::int64_t rotations = 0;
    std::int64_t translations = 0;
    std::int64_t uniformScales = 0;
    std::int64_t alignedScales = 0;
    std::optional<std::int64_t> objectStates;
    std::optional<std::int64_t> decalStates;
    std::int64_t groundFrames = 0;
    std::int64_t triggers = 0;
};

// Reads what follows a sequence's name: `flags` to `reservedTime` and the
// eight member sets. Shape files and sequence files share this part.
void readSequenceBody(ByteCursor& cursor, Sequence& sequence, std::size_t index);

// Derives the sequence's key counts and checks every member and key range
// against `limits`; a failure points at `at`, the start of the record.
void checkSequence(const ByteCursor& cursor, std::size_t at, std::size_t index, Sequence& sequence,
                   const SequenceLimits& limits);

} // namespace kshinfo
