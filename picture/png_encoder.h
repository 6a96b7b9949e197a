// The PNG encoding of a picture behind writePng, by the library the build
// has: libpng where it is found, zlib otherwise (the Windows cross build).
#pragma once

#include "picture/image.h"

#include <cstdint>
#include <vector>

namespace picture {

// Appends the PNG file of a non-empty `image` to `out`; false when the
// library refuses.
bool encodeInto(const Image& image, std::vector<std::uint8_t>* out);

} // namespace picture
