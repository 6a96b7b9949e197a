// The picture size a PNG file states in its header chunk, for the tests that
// check what a tool drew without decoding the picture. The caller has made
// sure the bytes hold the signature and the header chunk (24 bytes or more).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace e2e {

inline std::uint32_t bigEndian32(const std::string& bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
    }
    return v;
}

inline std::uint32_t pngWidth(const std::string& png) {
    return bigEndian32(png, 16);
}

inline std::uint32_t pngHeight(const std::string& png) {
    return bigEndian32(png, 20);
}

} // namespace e2e
