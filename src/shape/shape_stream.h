// ShapeStream: collects the 32-, 16- and 8-bit areas of a shape file
// and writes them behind the 16-byte header.
#pragma once

#include "shape/math.h"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <vector>

namespace KSH {

inline constexpr int32_t kShapeFileVersion = 24;

class ShapeStream {
public:
    ShapeStream(std::ostream& output, int32_t version = kShapeFileVersion);

    // Append n values to the area of that width. Floats go to put32 as their bit pattern.
    void put32(const uint32_t* values, std::size_t n);
    void put32(const int32_t* values, std::size_t n);
    void put32(const float* values, std::size_t n);
    void put16(const uint16_t* values, std::size_t n);
    void put16(const int16_t* values, std::size_t n);
    void put8(const uint8_t* values, std::size_t n);

    // Single values.
    void put32(uint32_t value) { put32(&value, 1); }
    void put32(int32_t value) { put32(&value, 1); }
    void put32(float value) { put32(&value, 1); }
    void put16(uint16_t value) { put16(&value, 1); }
    void put8(uint8_t value) { put8(&value, 1); }

    // put32 of x, y, z.
    void putPoint(const Point& p);
    // put16 of toQuat16(q): x, y, z, w.
    void putQuat16(const Quaternion& q);
    // put32 of the 16 floats, row-major.
    void putMatrix(const Matrix& m);
    // put32(guardCount), put16(guardCount mod 65536), put8(guardCount mod 256), guardCount + 1.
    void putGuard();

    // Pads the 16-bit area to an even count and the 8-bit area to a multiple of
    // 4 bytes, then writes the header (version, total size, start of the 16-bit
    // area, start of the 8-bit area, in 32-bit words) and the three areas,
    // little-endian. Returns false when the stream is in a failed state afterwards.
    bool flush();

    int32_t version() const { return m_version; }
    int32_t guardCount() const { return m_guardCount; }
    const std::vector<uint32_t>& words32() const { return m_words32; }
    const std::vector<uint16_t>& words16() const { return m_words16; }
    const std::vector<uint8_t>& bytes8() const { return m_bytes8; }

private:
    std::ostream& m_output;
    int32_t m_version;
    int32_t m_guardCount = 0;
    std::vector<uint32_t> m_words32;
    std::vector<uint16_t> m_words16;
    std::vector<uint8_t> m_bytes8;
};

} // namespace KSH
