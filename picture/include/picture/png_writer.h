// PNG files of pictures. The encoding is fixed (8-bit RGB, no interlace, no
// time or text chunks, one compression level and filter choice), so the same
// picture always gives the same bytes.
#pragma once

#include "picture/image.h"

#include <cstdint>
#include <string>
#include <vector>

namespace picture {

// The PNG file of `image`; empty when libpng refuses (an empty image).
std::vector<std::uint8_t> encodePng(const Image& image);

// Writes the PNG file of `image` to `path`; false with `error` set when it
// cannot be encoded or written.
bool writePng(const Image& image, const std::string& path, std::string& error);

} // namespace picture
