// Little helpers of the shape tests: the bytes of a written file and
// little-endian values at offsets.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace ShapeTest {

using Bytes = std::vector<uint8_t>;

// A writable folder for test files (KESTREL_TEST_TMP), created when missing.
inline std::string tmpFile(const std::string& name) {
    const std::filesystem::path dir(KESTREL_TEST_TMP);
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

inline Bytes bytesOf(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

inline Bytes readFile(const std::string& path) {
    // A file that cannot be opened gives an empty result, not an error.
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Put together by shifts, so the result does not depend on the byte order of the machine. at()
// throws when the file is too short, and the casts keep a high top byte from being shifted into
// the sign of an int.
inline uint32_t u32At(const Bytes& b, std::size_t offset) {
    return static_cast<uint32_t>(b.at(offset)) | static_cast<uint32_t>(b.at(offset + 1)) << 8 |
           static_cast<uint32_t>(b.at(offset + 2)) << 16 | static_cast<uint32_t>(b.at(offset + 3)) << 24;
}

inline uint16_t u16At(const Bytes& b, std::size_t offset) {
    return static_cast<uint16_t>(b.at(offset) | b.at(offset + 1) << 8);
}

// Copies the bits instead of converting the value: 1.0f gives 0x3F800000.
inline uint32_t bitsOf(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

inline float floatOf(uint32_t u) {
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

// Builds expected file contents value by value.
class Expected {
public:
    // Each call returns the object, so that a whole layout can be written as one chain.
    Expected& u8(uint8_t v) {
        m_bytes.push_back(v);
        return *this;
    }
    Expected& u16(uint16_t v) {
        m_bytes.push_back(static_cast<uint8_t>(v & 0xFF));
        m_bytes.push_back(static_cast<uint8_t>(v >> 8));
        return *this;
    }
    Expected& u32(uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            // Lowest byte first, as u32At reads it.
            m_bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
        }
        return *this;
    }
    Expected& i32(int32_t v) { return u32(static_cast<uint32_t>(v)); }
    Expected& f32(float v) { return u32(bitsOf(v)); }
    // Adds the characters alone; a length or an ending zero is up to the caller.
    Expected& text(const std::string& s) {
        m_bytes.insert(m_bytes.end(), s.begin(), s.end());
        return *this;
    }
    // Refers into the object, so the result of a chain on a temporary must be copied at once, as
    // by storing it in a Bytes variable.
    const Bytes& bytes() const { return m_bytes; }

private:
    Bytes m_bytes;
};

} // namespace ShapeTest
