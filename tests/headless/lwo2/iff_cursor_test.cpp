// The IFF primitives: variable-length indices, padded strings, sticky
// failure and chunk headers with their pad bytes.
#include "headless/lwo2/iff_cursor.h"

#include "lwo2_test_util.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using headless::lwo2::ChunkHeader;
using headless::lwo2::Cursor;
using headless::lwo2::SizeField;
using headless::lwo2::toId;
using lwo2test::Bytes;

Cursor over(const Bytes& b) {
    return Cursor(b, 0, b.size());
}

TEST(IffCursor, ReadsVariableLengthIndices) {
    struct Case {
        Bytes bytes;
        uint32_t value;
        size_t length;
    };
    const Case cases[] = {
        {{0x00, 0x00}, 0x0000, 2},
        {{0x12, 0x34}, 0x1234, 2},
        {{0xFE, 0xFF}, 0xFEFF, 2},
        {{0xFF, 0x00, 0xFF, 0x00}, 0xFF00, 4},
        {{0xFF, 0x01, 0x23, 0x45}, 0x012345, 4},
        {{0xFF, 0xFF, 0xFF, 0xFF}, 0xFFFFFF, 4},
    };
    for (const Case& c : cases) {
        Cursor cursor = over(c.bytes);
        EXPECT_EQ(cursor.vx(), c.value);
        EXPECT_FALSE(cursor.failed());
        EXPECT_EQ(cursor.offset(), c.length);
        // The builder writes the shortest form, which is what the reader expects.
        EXPECT_EQ(Bytes(lwo2test::B().vx(c.value)), c.bytes);
    }
}

TEST(IffCursor, ReadsPaddedStrings) {
    struct Case {
        Bytes bytes;
        std::string text;
        size_t length;
    };
    const Case cases[] = {
        {{0x00, 0x00}, "", 2},
        {{'a', 0x00}, "a", 2},
        {{'a', 'b', 0x00, 0x00}, "ab", 4},
        {{'a', 'b', 'c', 0x00}, "abc", 4},
        // Bytes past the terminator are not part of the string.
        {{'a', 0x00, 'z', 0x00}, "a", 2},
        // A missing pad byte at the end of the window is tolerated.
        {{'a', 'b', 0x00}, "ab", 3},
        // Kept as bytes, whatever they are.
        {{0xC3, 0xA9, 0x00, 0x00}, "\xC3\xA9", 4},
    };
    for (const Case& c : cases) {
        Cursor cursor = over(c.bytes);
        EXPECT_EQ(cursor.s0(), c.text);
        EXPECT_FALSE(cursor.failed());
        EXPECT_EQ(cursor.offset(), c.length);
    }
}

TEST(IffCursor, FirstFailureSticksWithItsOffsetAndReason) {
    struct Case {
        const char* name;
        Bytes bytes;
        std::function<void(Cursor&)> read;
        size_t offset;
        std::string reason;
    };
    const Case cases[] = {
        {"short U4", {1, 2, 3}, [](Cursor& c) { c.u4(); }, 0, "a 4-byte field needs 4 bytes, 3 remain"},
        {"long VX cut",
         {0, 1, 0xFF, 0, 1},
         [](Cursor& c) {
             c.vx();
             c.vx();
         },
         2,
         "a 4-byte VX index needs 4 bytes, 3 remain"},
        {"unterminated",
         {'a', 'b'},
         [](Cursor& c) { c.s0(); },
         0,
         "a string has no terminator in the 2 bytes that remain"},
        {"NaN", {0x7F, 0xC0, 0, 0}, [](Cursor& c) { c.f4(); }, 0, "an F4 is not a finite number"},
        {"infinity",
         {0, 0, 0x7F, 0x80, 0, 0},
         [](Cursor& c) {
             c.u2();
             c.f4();
         },
         2,
         "an F4 is not a finite number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cursor cursor = over(c.bytes);
        c.read(cursor);
        ASSERT_TRUE(cursor.failed());
        EXPECT_EQ(cursor.failureOffset(), c.offset);
        EXPECT_EQ(cursor.failure(), c.reason);
        // Later reads answer zero and leave the first reason alone.
        const size_t at = cursor.offset();
        EXPECT_EQ(cursor.u2(), 0);
        EXPECT_EQ(cursor.offset(), at);
        EXPECT_EQ(cursor.failure(), c.reason);
    }
}

TEST(IffCursor, CountWordKeepsFlagsAboveTheVertexCount) {
    const Bytes bytes = {0xFC, 0x04};
    Cursor cursor = over(bytes);
    const uint16_t word = cursor.u2();
    EXPECT_EQ(word & 0x03FF, 4);
    EXPECT_EQ(word >> 10, 0x3F);
}

TEST(IffCursor, ChunkHeadersSkipPadBytesAndStayInTheirParent) {
    // An odd chunk, its pad byte, then an even one.
    const Bytes b = lwo2test::join({lwo2test::chunk("ODD ", {1, 2, 3}), lwo2test::chunk("EVEN", {4, 5})});
    Cursor cursor = over(b);
    ChunkHeader h;
    ASSERT_TRUE(cursor.chunk(h, SizeField::Four));
    EXPECT_EQ(h.id, toId("ODD "));
    EXPECT_EQ(h.size, 3u);
    EXPECT_EQ(h.dataBegin, 8u);
    EXPECT_EQ(cursor.offset(), 12u);
    Cursor body = cursor.body(h);
    EXPECT_EQ(body.remaining(), 3u);
    ASSERT_TRUE(cursor.chunk(h, SizeField::Four));
    EXPECT_EQ(h.id, toId("EVEN"));
    EXPECT_TRUE(cursor.atEnd());

    // A pad byte missing at the very end of the parent is tolerated.
    const Bytes lastOdd = {'S', 'U', 'B', ' ', 0, 1, 9};
    Cursor tail = over(lastOdd);
    ASSERT_TRUE(tail.chunk(h, SizeField::Two));
    EXPECT_TRUE(tail.atEnd());

    // Data past the parent's end is refused, and the header still names it.
    const Bytes over4 = {'B', 'I', 'G', ' ', 0, 0, 0, 9, 1, 2};
    Cursor big = over(over4);
    EXPECT_FALSE(big.chunk(h, SizeField::Four));
    EXPECT_EQ(h.id, toId("BIG "));
    EXPECT_EQ(big.failureOffset(), 0u);
    EXPECT_EQ(big.failure(), "size 9 runs past the end of its parent (2 bytes remain)");
}

} // namespace
