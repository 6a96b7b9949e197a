#include "shape/shape_stream.h"

#include <cstring>
#include <ostream>

namespace KSH {

namespace {

// Room for count + n elements under the format's growth rule: when an
// append would exceed the room, it becomes ((count + n) rounded down to a
// multiple of 64) + 64 elements.
template <typename T> void makeRoom(std::vector<T>& area, std::size_t n) {
    const std::size_t needed = area.size() + n;
    if (needed > area.capacity()) {
        area.reserve(needed / 64 * 64 + 64);
    }
}

void appendLE(std::vector<char>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFFu));
    }
}

} // namespace

ShapeStream::ShapeStream(std::ostream& output, int32_t version) : m_output(output), m_version(version) {
    m_words32.reserve(64);
    m_words16.reserve(128);
    m_bytes8.reserve(256);
}

void ShapeStream::put32(const uint32_t* values, std::size_t n) {
    if (n == 0) {
        return;
    }
    makeRoom(m_words32, n);
    m_words32.insert(m_words32.end(), values, values + n);
}

void ShapeStream::put32(const int32_t* values, std::size_t n) {
    makeRoom(m_words32, n);
    for (std::size_t i = 0; i < n; ++i) {
        m_words32.push_back(static_cast<uint32_t>(values[i]));
    }
}

void ShapeStream::put32(const float* values, std::size_t n) {
    makeRoom(m_words32, n);
    for (std::size_t i = 0; i < n; ++i) {
        uint32_t bits;
        std::memcpy(&bits, &values[i], sizeof bits);
        m_words32.push_back(bits);
    }
}

void ShapeStream::put16(const uint16_t* values, std::size_t n) {
    if (n == 0) {
        return;
    }
    makeRoom(m_words16, n);
    m_words16.insert(m_words16.end(), values, values + n);
}

void ShapeStream::put16(const int16_t* values, std::size_t n) {
    makeRoom(m_words16, n);
    for (std::size_t i = 0; i < n; ++i) {
        m_words16.push_back(static_cast<uint16_t>(values[i]));
    }
}

void ShapeStream::put8(const uint8_t* values, std::size_t n) {
    if (n == 0) {
        return;
    }
    makeRoom(m_bytes8, n);
    m_bytes8.insert(m_bytes8.end(), values, values + n);
}

void ShapeStream::putPoint(const Point& p) {
    const float v[3] = {p.x, p.y, p.z};
    put32(v, 3);
}

void ShapeStream::putQuat16(const Quaternion& q) {
    const Quat16 c = toQuat16(q);
    const int16_t v[4] = {c.x, c.y, c.z, c.w};
    put16(v, 4);
}

void ShapeStream::putMatrix(const Matrix& m) {
    put32(m.m, 16);
}

void ShapeStream::putGuard() {
    const uint32_t g = static_cast<uint32_t>(m_guardCount);
    put32(g);
    put16(static_cast<uint16_t>(g & 0xFFFFu));
    put8(static_cast<uint8_t>(g & 0xFFu));
    ++m_guardCount;
}

bool ShapeStream::flush() {
    if (m_words16.size() % 2 != 0) {
        put16(static_cast<uint16_t>(0));
    }
    while (m_bytes8.size() % 4 != 0) {
        put8(static_cast<uint8_t>(0));
    }
    const uint32_t w = static_cast<uint32_t>(m_words32.size());
    const uint32_t h = static_cast<uint32_t>(m_words16.size());
    const uint32_t b = static_cast<uint32_t>(m_bytes8.size());

    std::vector<char> out;
    out.reserve(16 + 4 * w + 2 * h + b);
    appendLE(out, static_cast<uint32_t>(m_version), 4);
    appendLE(out, w + h / 2 + b / 4, 4);
    appendLE(out, w, 4);
    appendLE(out, w + h / 2, 4);
    for (uint32_t v : m_words32) {
        appendLE(out, v, 4);
    }
    for (uint16_t v : m_words16) {
        appendLE(out, v, 2);
    }
    for (uint8_t v : m_bytes8) {
        out.push_back(static_cast<char>(v));
    }
    m_output.write(out.data(), static_cast<std::streamsize>(out.size()));
    return static_cast<bool>(m_output);
}

} // namespace KSH
