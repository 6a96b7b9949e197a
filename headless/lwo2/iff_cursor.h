// Reading big-endian IFF fields from a window of a file's bytes.
//
// A Cursor never reads outside its window. The first read that does not fit
// (or a string without its terminator, or a float that is not finite) makes
// the cursor fail: it keeps the reason and the offset of that read, and
// every later read answers zero without moving, so a parser can read a
// group of fields and check once.
#pragma once

#include "headless/lwo2/iff_id.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace headless::lwo2 {

// A chunk (4-byte size) or sub-chunk (2-byte size) header, with offsets
// into the whole file.
struct ChunkHeader {
    Id id = 0;
    uint32_t size = 0;
    size_t offset = 0;    // of the ID
    size_t dataBegin = 0; // first byte after the size field
    size_t dataEnd = 0;   // dataBegin + size
};

enum class SizeField { Four, Two };

class Cursor {
public:
    // The window [begin, end) of `file`; bounds past the file are clamped.
    Cursor(std::span<const uint8_t> file, size_t begin, size_t end);

    size_t offset() const { return pos_; }
    size_t end() const { return end_; }
    size_t remaining() const { return end_ - pos_; }
    bool atEnd() const { return pos_ == end_; }

    bool failed() const { return failed_; }
    const std::string& failure() const { return failure_; }
    size_t failureOffset() const { return failureOffset_; }
    // Makes the cursor fail at the current offset with a reason of the caller's.
    void fail(std::string reason);

    uint8_t u1();
    uint16_t u2();
    uint32_t u4();
    int16_t i2() { return static_cast<int16_t>(u2()); }
    int32_t i4() { return static_cast<int32_t>(u4()); }
    Id id4() { return u4(); }
    float f4();
    std::array<float, 3> vec12();
    // A variable-length index: 2 bytes, or 4 when the first byte is 0xFF.
    uint32_t vx();
    // A NUL-terminated string padded to even length; the padding byte may be
    // missing when the string ends its window.
    std::string s0();
    // The next n bytes, or an empty span when they do not fit.
    std::span<const uint8_t> bytes(size_t n);
    void skip(size_t n) { (void)bytes(n); }

    // Reads a chunk header and checks that its data fits in this window;
    // moves past the data and its pad byte (a pad missing at the very end of
    // the window is tolerated). The header is filled even when the data does
    // not fit, so that the caller can name it.
    bool chunk(ChunkHeader& header, SizeField sizeField);
    // A cursor over a chunk's data.
    Cursor body(const ChunkHeader& header) const { return Cursor(file_, header.dataBegin, header.dataEnd); }

private:
    // Inline, since every field read asks; the failure is spelt out apart.
    bool need(size_t n, const char* what) { return !failed_ && remaining() >= n ? true : missing(n, what); }
    bool missing(size_t n, const char* what);

    std::span<const uint8_t> file_;
    size_t pos_ = 0;
    size_t end_ = 0;
    bool failed_ = false;
    std::string failure_;
    size_t failureOffset_ = 0;
};

} // namespace headless::lwo2
