// The picture encoder on zlib alone, for builds without libpng (the Windows
// cross build): the same fixed layout (8-bit RGB, no interlace, no ancillary
// chunks), every row unfiltered, deflated at the highest level.
#include "png_encoder.h"

#include <zlib.h>

#include <iterator>
#include <string_view>

namespace picture {
namespace {

void appendBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

void appendChunk(std::vector<std::uint8_t>& out, std::string_view type,
                 const std::vector<std::uint8_t>& data) {
    appendBigEndian(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t typeAt = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(0L, out.data() + typeAt, static_cast<uInt>(out.size() - typeAt));
    appendBigEndian(out, static_cast<std::uint32_t>(crc));
}

} // namespace

bool encodeInto(const Image& image, std::vector<std::uint8_t>* out) {
    const std::size_t rowBytes = static_cast<std::size_t>(image.width) * 3;
    std::vector<std::uint8_t> rows;
    rows.reserve((rowBytes + 1) * image.height);
    for (int y = 0; y < image.height; ++y) {
        rows.push_back(0); // filter: none
        const std::uint8_t* row = image.rgb.data() + static_cast<std::size_t>(y) * rowBytes;
        rows.insert(rows.end(), row, row + rowBytes);
    }
    uLongf packedSize = compressBound(static_cast<uLong>(rows.size()));
    std::vector<std::uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, rows.data(), static_cast<uLong>(rows.size()), 9) != Z_OK) {
        return false;
    }
    packed.resize(packedSize);

    std::vector<std::uint8_t> header;
    appendBigEndian(header, static_cast<std::uint32_t>(image.width));
    appendBigEndian(header, static_cast<std::uint32_t>(image.height));
    header.insert(header.end(), {8, 2, 0, 0, 0}); // 8-bit RGB, deflate, no filter set, no interlace

    static const std::uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    out->insert(out->end(), std::begin(signature), std::end(signature));
    appendChunk(*out, "IHDR", header);
    appendChunk(*out, "IDAT", packed);
    appendChunk(*out, "IEND", {});
    return true;
}

} // namespace picture
