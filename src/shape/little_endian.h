// Both file formats store every value little-endian, floats as their IEEE
// single-precision bit pattern: the one place that turns values into bytes.
#pragma once

#include "shape/math.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace KSH {

// The bytes of an unsigned integer at `to`, least significant first.
template <typename Byte, typename T> void storeLittleEndian(Byte* to, T value) {
    static_assert(sizeof(Byte) == 1 && std::is_unsigned_v<T>);
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(to, &value, sizeof value);
    } else {
        for (std::size_t i = 0; i < sizeof value; ++i) {
            to[i] = static_cast<Byte>((value >> (8 * i)) & 0xFFu);
        }
    }
}

inline uint32_t floatBits(float value) {
    return std::bit_cast<uint32_t>(value);
}

// Appends values to a byte buffer in file order.
class LittleEndianWriter {
public:
    explicit LittleEndianWriter(std::vector<uint8_t>& out) : m_out(out) {}

    void u8(uint8_t v) { m_out.push_back(v); }
    void u16(uint16_t v) { append(v); }
    void u32(uint32_t v) { append(v); }
    void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
    void f32(float v) { u32(floatBits(v)); }
    // A list's length in the 32-bit count field the formats give it.
    void count(std::size_t n) { u32(static_cast<uint32_t>(n)); }
    // x, y, z.
    void point(const Point& p) {
        f32(p.x);
        f32(p.y);
        f32(p.z);
    }
    // toQuat16(q): x, y, z, w as signed 16-bit values.
    void quat16(const Quaternion& q) {
        const Quat16 c = toQuat16(q);
        for (int16_t v : {c.x, c.y, c.z, c.w}) {
            u16(static_cast<uint16_t>(v));
        }
    }
    // The text's bytes alone: no length, no terminator.
    void bytes(const std::string& s) { m_out.insert(m_out.end(), s.begin(), s.end()); }

private:
    template <typename T> void append(T v) {
        const std::size_t at = m_out.size();
        m_out.resize(at + sizeof v);
        storeLittleEndian(m_out.data() + at, v);
    }

    std::vector<uint8_t>& m_out;
};

} // namespace KSH
