/*
 * Decodes big-endian fields by moving one position through a borrowed span of bytes, keeping pos_
 * at or below end_. Fixed-size reads ask need() first, which ends in missing() and fail() when too
 * few bytes are left; from then on need() refuses, so later reads return zeros and pos_ stays put.
 * Because fail() records pos_ as the place of the error, code that has already moved puts it back
 * before failing.
 */
#include "headless/lwo2/iff_cursor.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace headless::lwo2 {

Cursor::Cursor(std::span<const uint8_t> file, size_t begin, size_t end) : file_(file) {
    // The end is clamped first and the start against it, so remaining() cannot wrap below zero. In
    // a 10-byte file, a window of 20 to 30 becomes the empty one at 10.
    end_ = std::min(end, file.size());
    pos_ = std::min(begin, end_);
}

void Cursor::fail(std::string reason) {
    // The first failure wins; later ones would only be its consequences.
    if (failed_)
        return;
    failed_ = true;
    failure_ = std::move(reason);
    failureOffset_ = pos_;
}

bool Cursor::missing(size_t n, const char* what) {
    if (failed_)
        return false;
    fail(std::string(what) + " needs " + std::to_string(n) + " bytes, " + std::to_string(remaining()) +
         " remain");
    return false;
}

uint8_t Cursor::u1() {
    if (!need(1, "a U1"))
        return 0;
    return file_[pos_++];
}

uint16_t Cursor::u2() {
    if (!need(2, "a U2"))
        return 0;
    const uint16_t v = static_cast<uint16_t>(file_[pos_] << 8 | file_[pos_ + 1]);
    pos_ += 2;
    return v;
}

uint32_t Cursor::u4() {
    if (!need(4, "a 4-byte field"))
        return 0;
    // Each byte is widened before shifting, since a byte of 0x80 or more shifted by 24 would not
    // fit a signed int.
    const uint32_t v = static_cast<uint32_t>(file_[pos_]) << 24 |
                       static_cast<uint32_t>(file_[pos_ + 1]) << 16 |
                       static_cast<uint32_t>(file_[pos_ + 2]) << 8 | static_cast<uint32_t>(file_[pos_ + 3]);
    pos_ += 4;
    return v;
}

float Cursor::f4() {
    if (!need(4, "an F4"))
        return 0.0f;
    const size_t at = pos_;
    const float v = std::bit_cast<float>(u4());
    if (!std::isfinite(v)) {
        pos_ = at;
        fail("an F4 is not a finite number");
        return 0.0f;
    }
    return v;
}

std::array<float, 3> Cursor::vec12() {
    std::array<float, 3> v{};
    for (float& c : v)
        c = f4();
    return v;
}

uint32_t Cursor::vx() {
    if (!need(2, "a VX index"))
        return 0;
    // Only a peek: u2() or u4() then reads this byte again as part of the index. FF 01 00 00 loses
    // its marker in the mask and gives 65536.
    if (file_[pos_] != 0xFF)
        return u2();
    if (!need(4, "a 4-byte VX index"))
        return 0;
    return u4() & 0x00FFFFFFu;
}

std::string Cursor::s0() {
    if (failed_)
        return {};
    const uint8_t* begin = file_.data() + pos_;
    const void* nul = std::memchr(begin, 0, remaining());
    if (nul == nullptr) {
        fail("a string has no terminator in the " + std::to_string(remaining()) + " bytes that remain");
        return {};
    }
    const size_t length = static_cast<size_t>(static_cast<const uint8_t*>(nul) - begin);
    std::string text(reinterpret_cast<const char*>(begin), length);
    // Skips the text, its NUL and any pad: length 3 moves 4 bytes, length 4 moves 6.
    pos_ = std::min(pos_ + ((length + 2) & ~size_t{1}), end_);
    return text;
}

std::span<const uint8_t> Cursor::bytes(size_t n) {
    if (!need(n, "the data"))
        return {};
    const auto span = file_.subspan(pos_, n);
    pos_ += n;
    return span;
}

bool Cursor::chunk(ChunkHeader& header, SizeField sizeField) {
    const bool four = sizeField == SizeField::Four;
    header = ChunkHeader{};
    header.offset = pos_;
    if (!need(four ? 8 : 6, four ? "a chunk header" : "a sub-chunk header"))
        return false;
    header.id = id4();
    header.size = four ? u4() : u2();
    header.dataBegin = pos_;
    header.dataEnd = pos_ + header.size;
    if (header.size > remaining()) {
        // Taken before rewinding, which would add the header's own bytes to the count.
        const size_t left = remaining();
        pos_ = header.offset;
        fail("size " + std::to_string(header.size) + " runs past the end of its parent (" +
             std::to_string(left) + " bytes remain)");
        return false;
    }
    // An odd size has a pad byte: data from 20 with size 5 ends at 25, and the next chunk starts
    // at 26.
    pos_ = std::min(header.dataEnd + (header.size & 1u), end_);
    return true;
}

} // namespace headless::lwo2
