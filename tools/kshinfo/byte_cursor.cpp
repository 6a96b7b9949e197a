/*
 * Reads little-endian values from a byte range and turns every overrun into a FormatError that
 * says where it happened. The fixed-size reads, text and skip pass through need before they touch
 * m_pos, so the position never moves past the end and remaining() cannot wrap around. A failed
 * read throws with the position unchanged, which makes the reported offset the start of the value
 * that did not fit. checkCount tests a count without moving the cursor, so it belongs between
 * reading the count and reading its items.
 */
#include "byte_cursor.h"

#include <bit>
#include <cstring>

namespace kshinfo {

// Works on the ending alone: "vertices" becomes "vertex", "meshes" becomes "mesh" and "bytes"
// becomes "byte". The plain "s" is tested last because it would match the other two as well.
std::string countOf(std::int64_t n, std::string_view plural) {
    std::string noun(plural);
    if (n == 1) {
        if (noun.ends_with("ices")) {
            noun.replace(noun.size() - 4, 4, "ex");
        } else if (noun.ends_with("shes")) {
            noun.resize(noun.size() - 2);
        } else if (noun.ends_with("s")) {
            noun.pop_back();
        }
    }
    return std::to_string(n) + " " + noun;
}

// The area and section are kept as views and the bytes as a span, so the storage behind them must
// outlive the cursor.
ByteCursor::ByteCursor(std::string_view area, std::span<const std::uint8_t> bytes, std::size_t fileOffset)
    : m_area(area), m_section("header"), m_bytes(bytes), m_fileOffset(fileOffset) {}

std::string ByteCursor::where(std::size_t at) const {
    std::string text = "byte " + std::to_string(at) + " of the " + std::string(m_area);
    if (m_fileOffset != 0) {
        text += " (file byte " + std::to_string(m_fileOffset + at) + ")";
    }
    return text;
}

void ByteCursor::fail(std::size_t at, const std::string& why) const {
    throw FormatError(std::string(m_section) + " section, " + where(at) + ": " + why);
}

void ByteCursor::need(std::size_t length, std::string_view what) const {
    if (length > remaining()) {
        fail("the " + std::string(m_area) + " ends while reading " + std::string(what) + ": " +
             countOf(static_cast<std::int64_t>(length), "bytes") + " needed, " + std::to_string(remaining()) +
             " left");
    }
}

std::uint8_t ByteCursor::u8() {
    need(1, "an 8-bit value");
    return m_bytes[m_pos++];
}

std::uint16_t ByteCursor::u16() {
    need(2, "a 16-bit value");
    const auto value = static_cast<std::uint16_t>(m_bytes[m_pos] | (m_bytes[m_pos + 1] << 8));
    m_pos += 2;
    return value;
}

std::uint32_t ByteCursor::u32() {
    need(4, "a 32-bit value");
    std::uint32_t value = 0;
    // Goes from the last byte to the first, as the last is the most significant: 01 02 00 00 gives
    // 0x00000201.
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | m_bytes[m_pos + static_cast<std::size_t>(i)];
    }
    m_pos += 4;
    return value;
}

float ByteCursor::f32() {
    return std::bit_cast<float>(u32());
}

std::string ByteCursor::text(std::size_t length) {
    need(length, "a name");
    std::string value(reinterpret_cast<const char*>(m_bytes.data() + m_pos), length);
    m_pos += length;
    return value;
}

std::string ByteCursor::zeroTerminated(std::string_view what) {
    const auto* begin = m_bytes.data() + m_pos;
    // An empty rest skips memchr, since the data pointer of an empty span may be null.
    const void* zero = remaining() == 0 ? nullptr : std::memchr(begin, 0, remaining());
    if (zero == nullptr) {
        fail(std::string(what) + " has no terminating 0 byte before the end of the " + std::string(m_area));
    }
    const auto length = static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - begin);
    std::string value = text(length);
    // text() stops in front of the 0 byte; this steps over it. An empty string therefore still
    // consumes one byte.
    ++m_pos;
    return value;
}

void ByteCursor::skip(std::size_t length) {
    need(length, "values");
    m_pos += length;
}

std::size_t ByteCursor::checkCount(std::int64_t count, std::size_t bytesEach, std::string_view what) const {
    if (count < 0) {
        fail("the count of " + std::string(what) + " is negative (" + std::to_string(count) + ")");
    }
    const auto n = static_cast<std::uint64_t>(count);
    // Divides instead of multiplying, so a huge count cannot overflow the test. With 40 bytes left
    // and 12 each, 3 items pass and 4 fail. A size of 0 turns this test off.
    if (bytesEach != 0 && n > remaining() / bytesEach) {
        fail(countOf(count, what) + " of " + countOf(static_cast<std::int64_t>(bytesEach), "bytes") +
             " each do not fit in the " + countOf(static_cast<std::int64_t>(remaining()), "bytes") +
             " left in the " + std::string(m_area));
    }
    return static_cast<std::size_t>(n);
}

} // namespace kshinfo
