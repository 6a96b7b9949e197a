#pragma once

#include "file_info.h"

#include <cstdint>
#include <span>

namespace kshinfo {

// Reads a whole shape file and checks it: the header against the file size,
// every guard in all three areas, every count against the bytes that remain,
// every cross-reference against the list it points into, and that nothing
// is left over after the material list.
ReadResult<ShapeFileInfo> readShapeFile(std::span<const std::uint8_t> bytes);

} // namespace kshinfo
