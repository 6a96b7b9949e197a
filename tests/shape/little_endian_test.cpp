// The one writer both file formats turn their values into bytes with: the
// bytes must be little-endian whatever the machine, floats as their bits.
#include "shape/little_endian.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using KSH::LittleEndianWriter;

// Each row pairs one writer call with the exact bytes it must append. The loop gives every row a
// new buffer and writer, so no row sees another's output. Quaternions get a separate test because
// their expected bytes are worked out from toQuat16 instead of being written by hand.
struct Case {
    std::string what;
    std::function<void(LittleEndianWriter&)> write;
    std::vector<uint8_t> bytes;
};

TEST(LittleEndianWriter, WritesEachValueLeastSignificantByteFirst) {
    const Case cases[] = {
        {"u8", [](LittleEndianWriter& w) { w.u8(0xAB); }, {0xAB}},
        {"u16", [](LittleEndianWriter& w) { w.u16(0x1234); }, {0x34, 0x12}},
        {"u32", [](LittleEndianWriter& w) { w.u32(0x12345678u); }, {0x78, 0x56, 0x34, 0x12}},
        {"negative i32", [](LittleEndianWriter& w) { w.i32(-2); }, {0xFE, 0xFF, 0xFF, 0xFF}},
        {"f32 as its bits", [](LittleEndianWriter& w) { w.f32(1.0f); }, {0x00, 0x00, 0x80, 0x3F}},
        {"count", [](LittleEndianWriter& w) { w.count(5); }, {5, 0, 0, 0}},
        {"point x, y, z",
         [](LittleEndianWriter& w) {
             // As bits these are 0x3F800000, 0xC0000000 and 0x3F000000, so each group of four
             // expected bytes is one component.
             w.point({1.0f, -2.0f, 0.5f});
         },
         {0, 0, 0x80, 0x3F, 0, 0, 0, 0xC0, 0, 0, 0, 0x3F}},
        {"text without length or terminator", [](LittleEndianWriter& w) { w.bytes("ab"); }, {'a', 'b'}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes;
        LittleEndianWriter w(bytes);
        c.write(w);
        EXPECT_EQ(bytes, c.bytes) << c.what;
    }
}

TEST(LittleEndianWriter, AQuaternionIsItsSixteenBitFormInXYZWOrder) {
    const KSH::Quaternion q{0.5f, -0.5f, 0.25f, 0.625f};
    const KSH::Quat16 c = KSH::toQuat16(q);
    std::vector<uint8_t> bytes;
    LittleEndianWriter w(bytes);
    w.quat16(q);
    std::vector<uint8_t> expected;
    for (int16_t v : {c.x, c.y, c.z, c.w}) {
        // Going through uint16_t gives the two's complement bits and a shift without sign
        // extension: -0.5 becomes -16383, which is 0xC001, so 0x01 and then 0xC0 are expected.
        const auto u = static_cast<uint16_t>(v);
        expected.push_back(static_cast<uint8_t>(u & 0xFF));
        expected.push_back(static_cast<uint8_t>(u >> 8));
    }
    EXPECT_EQ(bytes, expected);
    EXPECT_NE(c.y, 0); // a negative part shows its sign bytes
}

} // namespace
