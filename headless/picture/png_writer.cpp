/*
 * Turns a picture into PNG bytes in memory and then writes those bytes to a file. An empty byte
 * vector is the failure signal between the two steps, so an existing file is not truncated when
 * encoding fails.
 */
#include "headless/picture/png_writer.h"

#include "headless/picture/png_encoder.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace picture {

std::vector<std::uint8_t> encodePng(const Image& image) {
    std::vector<std::uint8_t> out;
    // A 2x3 picture needs exactly 2 * 3 * 3 = 18 bytes of rgb.
    if (image.width <= 0 || image.height <= 0 ||
        image.rgb.size() != static_cast<std::size_t>(image.width) * image.height * 3 ||
        !encodeInto(image, &out)) {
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
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Saved because fclose can change errno; buffered bytes may fail only on closing.
    const int writeErrno = errno;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        error = "cannot write " + path + ": " + std::strerror(written ? errno : writeErrno);
        return false;
    }
    return true;
}

} // namespace picture
