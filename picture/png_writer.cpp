/*
 * Encodes a checked picture fully in memory before any file is written; an empty vector carries
 * failure from encoding to writing.
 */
#include "picture/png_writer.h"

#include "base/safe_output.h"
#include "png_encoder.h"

#include <string_view>

namespace picture {

std::vector<std::uint8_t> encodePng(const Image& image) {
    std::vector<std::uint8_t> out;
    // The encoders read width * height * 3 bytes unchecked, so a 2x2 picture must hold exactly 12.
    if (image.width <= 0 || image.height <= 0 ||
        image.rgb.size() != static_cast<std::size_t>(image.width) * image.height * 3 ||
        !encodeInto(image, &out)) {
        // libpng can fail after part of the file was appended.
        out.clear();
    }
    return out;
}

bool writePng(const Image& image, const std::string& path, std::string& error) {
    const std::vector<std::uint8_t> bytes = encodePng(image);
    if (bytes.empty()) {
        error = "cannot encode a picture of " + std::to_string(image.width) + "x" +
                std::to_string(image.height) + " pixels";
        return false;
    }
    // The length is explicit because PNG data contains zero bytes.
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return base::writeFileSafely(path, text, error);
}

} // namespace picture
