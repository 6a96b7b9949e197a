#pragma once

#include "file_info.h"

#include <cstdint>
#include <span>

namespace kshinfo {

// Reads a whole sequence file and checks it: every count against the bytes
// that remain, the copies of every set's word count, each sequence's keys
// and triggers against the lists of the file, and that nothing follows the
// trigger list.
ReadResult<SequenceFileInfo> readSequenceFile(std::span<const std::uint8_t> bytes);

} // namespace kshinfo
