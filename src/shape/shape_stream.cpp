/*
 * Sorts values by width into a 32-bit, a 16-bit and an 8-bit area and writes the areas one after
 * another, little-endian, behind a header that gives their sizes. In Collect mode the areas are
 * kept in memory and flush() writes everything at once. Otherwise the same put calls are repeated:
 * a CountOnly pass yields the counts for writeHeader, then one pass per width sends just the
 * values of that width, each closed by finish(). The passes must run in the order 32, 16, 8 and be
 * fed the same values, or the data will not match the header.
 */
#include "shape/shape_stream.h"

#include "shape/little_endian.h"

#include <algorithm>
#include <ostream>
#include <type_traits>

namespace KSH {

namespace {

// What a write pass buffers before it sends the bytes on.
constexpr std::size_t kPendingBytes = 1 << 16;

// The room at least doubles when it runs out, so appends stay amortised
// constant however large the areas grow (a fixed step would move the whole
// area again every few appends).
template <typename T> void makeRoom(std::vector<T>& area, std::size_t n) {
    const std::size_t needed = area.size() + n;
    if (needed > area.capacity()) {
        area.reserve(std::max(needed, 2 * area.capacity()));
    }
}

// An even number of 16-bit values fills whole 32-bit words: 3 becomes 4, 4 stays 4.
std::size_t padded16(std::size_t n) {
    return n + n % 2;
}

// Rounds up to a multiple of four bytes: 5 gives 8 / 4 * 4 = 8, and 8 stays 8.
std::size_t padded8(std::size_t n) {
    return (n + 3) / 4 * 4;
}

} // namespace

ShapeStream::ShapeStream(std::ostream& output, int32_t version, Mode mode)
    : m_output(output), m_version(version), m_mode(mode) {
    if (m_mode == Mode::Collect) {
        m_words32.reserve(64);
        m_words16.reserve(128);
        m_bytes8.reserve(256);
    } else if (m_mode != Mode::CountOnly) {
        // A value is stored before the fill is tested, so the extra four bytes leave room for the
        // widest one at any fill below kPendingBytes.
        m_pending.resize(kPendingBytes + sizeof(uint32_t));
    }
}

namespace {

// Floats keep their bit pattern, where a cast would turn 1.5 into 1. Negative integers wrap to
// their two's complement form, so -1 becomes all one bits.
template <typename Area, typename T> Area bitsOf(T value) {
    if constexpr (std::is_same_v<T, float>) {
        return floatBits(value);
    } else {
        return static_cast<Area>(value);
    }
}

} // namespace

// n values of one area: always counted, kept when collecting, sent on in the
// pass of that area and otherwise passed over.
template <typename Area, typename T>
void ShapeStream::append(std::vector<Area>& area, std::size_t& counted, Mode pass, const T* values,
                         std::size_t n) {
    counted += n;
    if (m_mode == Mode::Collect) {
        makeRoom(area, n);
        for (std::size_t i = 0; i < n; ++i) {
            area.push_back(bitsOf<Area>(values[i]));
        }
    } else if (m_mode == pass) {
        for (std::size_t i = 0; i < n; ++i) {
            storeLittleEndian(m_pending.data() + m_pendingSize, bitsOf<Area>(values[i]));
            m_pendingSize += sizeof(Area);
            sendPending();
        }
    }
}

// Without always, a partly filled buffer stays put; the end of a pass needs always to get the rest
// out.
void ShapeStream::sendPending(bool always) {
    if (m_pendingSize >= kPendingBytes || (always && m_pendingSize > 0)) {
        m_output.write(m_pending.data(), static_cast<std::streamsize>(m_pendingSize));
        m_pendingSize = 0;
    }
}

void ShapeStream::put32(const uint32_t* values, std::size_t n) {
    append(m_words32, m_counted32, Mode::Write32, values, n);
}

void ShapeStream::put32(const int32_t* values, std::size_t n) {
    append(m_words32, m_counted32, Mode::Write32, values, n);
}

void ShapeStream::put32(const float* values, std::size_t n) {
    append(m_words32, m_counted32, Mode::Write32, values, n);
}

void ShapeStream::put16(const uint16_t* values, std::size_t n) {
    append(m_words16, m_counted16, Mode::Write16, values, n);
}

void ShapeStream::put16(const int16_t* values, std::size_t n) {
    append(m_words16, m_counted16, Mode::Write16, values, n);
}

void ShapeStream::put8(const uint8_t* values, std::size_t n) {
    append(m_bytes8, m_counted8, Mode::Write8, values, n);
}

void ShapeStream::putPoint(const Point& p) {
    const float v[3] = {p.x, p.y, p.z};
    put32(v, 3);
}

void ShapeStream::putPoints(const std::vector<Point>& points) {
    // Passes that keep no 32-bit values skip the loop, but the count must grow exactly as put32
    // would have made it, three per point.
    if (m_mode != Mode::Collect && m_mode != Mode::Write32) {
        m_counted32 += 3 * points.size();
        return;
    }
    if (m_mode == Mode::Collect) {
        makeRoom(m_words32, 3 * points.size());
    }
    for (const Point& p : points) {
        putPoint(p);
    }
}

void ShapeStream::putPoints(const std::vector<Point2D>& points) {
    if (m_mode != Mode::Collect && m_mode != Mode::Write32) {
        m_counted32 += 2 * points.size();
        return;
    }
    if (m_mode == Mode::Collect) {
        makeRoom(m_words32, 2 * points.size());
    }
    for (const Point2D& p : points) {
        const float v[2] = {p.x, p.y};
        put32(v, 2);
    }
}

void ShapeStream::putQuat16(const Quaternion& q) {
    const Quat16 c = toQuat16(q);
    const int16_t v[4] = {c.x, c.y, c.z, c.w};
    put16(v, 4);
}

void ShapeStream::putMatrix(const Matrix& m) {
    put32(m.m, 16);
}

// Puts the same running number at the current end of all three areas, cut to each width: 300 is
// stored as 300, 300 and 44. It adds one value to each count, so it has to be called at the same
// places in each pass.
void ShapeStream::putGuard() {
    const uint32_t g = static_cast<uint32_t>(m_guardCount);
    put32(g);
    put16(static_cast<uint16_t>(g & 0xFFFFu));
    put8(static_cast<uint8_t>(g & 0xFFu));
    ++m_guardCount;
}

// Sizes and offsets are in 32-bit words. With 10, 3 and 5 values the padded counts are 10, 4 and
// 8, so the total is 10 + 2 + 2 = 14, the 16-bit area starts at 10 and the 8-bit area at 12.
// Counts that are already padded give the same result.
void ShapeStream::writeHeader(std::ostream& output, int32_t version, std::size_t words32, std::size_t words16,
                              std::size_t bytes8) {
    const uint32_t w = static_cast<uint32_t>(words32);
    const uint32_t h = static_cast<uint32_t>(padded16(words16));
    const uint32_t b = static_cast<uint32_t>(padded8(bytes8));
    std::vector<uint8_t> header;
    LittleEndianWriter out(header);
    out.i32(version);
    out.u32(w + h / 2 + b / 4);
    out.u32(w);
    out.u32(w + h / 2);
    output.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
}

// Works on the collected areas, which stay empty in the other modes. The padding goes through
// put16 and put8 and so becomes part of the areas.
bool ShapeStream::flush() {
    while (m_words16.size() != padded16(m_words16.size())) {
        put16(static_cast<uint16_t>(0));
    }
    while (m_bytes8.size() != padded8(m_bytes8.size())) {
        put8(static_cast<uint8_t>(0));
    }
    writeHeader(m_output, m_version, m_words32.size(), m_words16.size(), m_bytes8.size());
    std::vector<uint8_t> bytes;
    bytes.reserve(4 * m_words32.size() + 2 * m_words16.size() + m_bytes8.size());
    LittleEndianWriter out(bytes);
    for (uint32_t v : m_words32) {
        out.u32(v);
    }
    for (uint16_t v : m_words16) {
        out.u16(v);
    }
    bytes.insert(bytes.end(), m_bytes8.begin(), m_bytes8.end());
    m_output.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(m_output);
}

bool ShapeStream::finish() {
    // The padding is written, not counted: the header was made from the
    // counts before it.
    if (m_mode == Mode::Write16 && m_counted16 % 2 != 0) {
        // The padding is stored at the start of the buffer, so waiting values must leave first or
        // they would be overwritten.
        sendPending(true);
        storeLittleEndian(m_pending.data(), uint16_t{0});
        m_pendingSize = sizeof(uint16_t);
    } else if (m_mode == Mode::Write8) {
        sendPending(true);
        // 5 bytes need 3 zeros; a multiple of four needs none, and the last sendPending then has
        // nothing to send.
        m_pendingSize = padded8(m_counted8) - m_counted8;
        std::fill_n(m_pending.begin(), m_pendingSize, '\0');
    }
    sendPending(true);
    return static_cast<bool>(m_output);
}

} // namespace KSH
