#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kshinfo {

// "3 nodes", "1 node", "1 vertex": a count with its noun, given in the plural.
std::string countOf(std::int64_t n, std::string_view plural);

// Thrown inside the readers only; the public read functions turn it into a
// message, so callers never see an exception.
class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A little-endian reader over one stretch of the file. Every read is checked
// against the end, and every failure names the section being read and the
// byte offset, both within the stretch and within the file.
class ByteCursor {
public:
    ByteCursor(std::string_view area, std::span<const std::uint8_t> bytes, std::size_t fileOffset);

    void setSection(std::string_view section) { m_section = section; }
    std::string_view section() const { return m_section; }

    std::size_t offset() const { return m_pos; }
    std::size_t size() const { return m_bytes.size(); }
    std::size_t remaining() const { return m_bytes.size() - m_pos; }

    std::uint8_t u8();
    std::uint16_t u16();
    std::uint32_t u32();
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
    float f32();
    std::string text(std::size_t length);
    // Bytes up to (not including) the next 0 byte, which is consumed too.
    std::string zeroTerminated(std::string_view what);
    void skip(std::size_t length);

    // Checks a count read from the file before anything is allocated or
    // skipped for it: it must not be negative and `count` items of
    // `bytesEach` bytes must fit in what is left.
    std::size_t checkCount(std::int64_t count, std::size_t bytesEach, std::string_view what) const;

    // "byte 40 of the 32-bit area (file byte 56)"
    std::string where(std::size_t at) const;
    std::string where() const { return where(m_pos); }

    // Throws with "<section> section, <where>: <why>".
    [[noreturn]] void fail(std::size_t at, const std::string& why) const;
    [[noreturn]] void fail(const std::string& why) const { fail(m_pos, why); }

private:
    void need(std::size_t length, std::string_view what) const;

    std::string_view m_area;
    std::string_view m_section;
    std::span<const std::uint8_t> m_bytes;
    std::size_t m_fileOffset;
    std::size_t m_pos = 0;
};

} // namespace kshinfo
