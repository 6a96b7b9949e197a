// Load and save states in both encodings: round trips, short reads, string
// limits and block search.
#include "headless/state.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <limits>
#include <string>

namespace headless {
// Writes values and blocks with SaveStream, passes the bytes to LoadStream and checks what comes
// back, first for both encodings through one parameterised fixture and then for the exact text and
// binary layouts. Numeric reads return how many values they got, string reads a length or -1, and
// neither goes past the enclosing block. findBlock enters a block and endBlock leaves it, so a
// reader follows the order of writing. PrintTo sits in Encoding's own namespace because gtest
// finds it there by argument-dependent lookup.
void PrintTo(Encoding e, std::ostream* os) {
    *os << (e == Encoding::Text ? "text" : "binary");
}
} // namespace headless

namespace {

using headless::Encoding;
using headless::LoadStream;
using headless::SaveStream;

// Each ident carries both spellings of a block: the binary stream writes the four-character code,
// the text stream the name.
const LWBlockIdent kVersion = {LW_FOURCC('V', 'E', 'R', 'S'), "Version"};
const LWBlockIdent kSets = {LW_FOURCC('S', 'E', 'T', 'S'), "Sets"};
const LWBlockIdent kOther = {LW_FOURCC('O', 'T', 'H', 'R'), "Other"};
// A list of idents ends with an entry whose id is 0.
const LWBlockIdent kVersionOnly[] = {kVersion, {0, nullptr}};
const LWBlockIdent kSetsOrVersion[] = {kSets, kVersion, {0, nullptr}};

class StateTest : public ::testing::TestWithParam<Encoding> {
protected:
    SaveStream out{GetParam()};
    // Reads the bytes written up to this call, so tests finish writing first.
    LoadStream load() { return LoadStream(GetParam(), out.bytes()); }
};

INSTANTIATE_TEST_SUITE_P(BothEncodings, StateTest, ::testing::Values(Encoding::Text, Encoding::Binary),
                         [](const auto& info) { return info.param == Encoding::Text ? "Text" : "Binary"; });

TEST_P(StateTest, ValuesRoundTripExactly) {
    const int32_t ints[] = {0, -1, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(),
                            0x40010000};
    // Values that lose something easily: 0.1 has no exact binary form, -0.0 has only its sign, and
    // denorm_min is the smallest float above zero.
    const float floats[] = {0.1f,
                            -0.0f,
                            1e-30f,
                            std::numeric_limits<float>::denorm_min(),
                            std::numeric_limits<float>::max(),
                            0.033333335f};
    // Includes the empty string and text that could be taken for syntax: quotes, backslashes, a
    // line break and the opening of a block.
    const char* strings[] = {"",          "Default",     "two  spaces", "quote \" inside",
                             "C:\\dir\\", "line\nbreak", "\"",          "{ Sets"};
    for (int32_t v : ints) {
        out.i4(v);
    }
    // One call for all six, because a text read stops at the end of its line and the single readFP
    // below expects them together.
    out.fp({floats[0], floats[1], floats[2], floats[3], floats[4], floats[5]});
    for (const char* s : strings) {
        out.str(s);
    }

    LoadStream in = load();
    for (int32_t v : ints) {
        // 7 is not among the values written, so a read that stores nothing is noticed.
        int32_t read = 7;
        ASSERT_EQ(in.readI4(&read, 1), 1);
        EXPECT_EQ(read, v);
    }
    float read[6] = {};
    ASSERT_EQ(in.readFP(read, 6), 6);
    for (int i = 0; i < 6; ++i) {
        // Compares bits because == treats -0.0 and 0.0 as equal.
        EXPECT_EQ(std::bit_cast<uint32_t>(read[i]), std::bit_cast<uint32_t>(floats[i])) << floats[i];
    }
    for (const char* s : strings) {
        char buffer[64];
        ASSERT_EQ(in.readStr(buffer, sizeof buffer), static_cast<int>(std::strlen(s))) << s;
        EXPECT_STREQ(buffer, s);
    }
}

TEST_P(StateTest, ShortReadsStopAndLeaveTheRestUntouched) {
    out.i4({5, 6});
    LoadStream in = load();

    int32_t values[3] = {-1, -1, -1};
    EXPECT_EQ(in.readI4(values, 3), 2);
    EXPECT_EQ(values[0], 5);
    EXPECT_EQ(values[1], 6);
    EXPECT_EQ(values[2], -1);

    float f = 2.5f;
    EXPECT_EQ(in.readFP(&f, 1), 0);
    EXPECT_EQ(f, 2.5f);
    char buffer[8] = "keep";
    // -1 means that there was no string; an empty string that was read gives 0.
    EXPECT_EQ(in.readStr(buffer, sizeof buffer), -1);
    EXPECT_STREQ(buffer, "keep");
    EXPECT_EQ(in.findBlock(kVersionOnly), 0u);
    EXPECT_EQ(in.readI4(values, 1), 0);
}

TEST_P(StateTest, StringsAreCutToTheBufferAndReadWhole) {
    out.str("abcdef");
    out.str("next");
    out.i4(7);
    LoadStream in = load();

    char buffer[8] = "xxxxxxx";
    EXPECT_EQ(in.readStr(buffer, 0), -1) << "no room: nothing read";
    // Four bytes hold three characters and the terminator. The unread "def" is dropped with the
    // string, so the next read starts at "next".
    EXPECT_EQ(in.readStr(buffer, 4), 3);
    EXPECT_STREQ(buffer, "abc");
    // One byte has room for the terminator alone. The result is 0, but "next" is used up and the
    // number follows.
    EXPECT_EQ(in.readStr(buffer, 1), 0);
    EXPECT_STREQ(buffer, "");
    int32_t v = 0;
    EXPECT_EQ(in.readI4(&v, 1), 1);
    EXPECT_EQ(v, 7);
}

TEST_P(StateTest, LeafBlockIsFoundReadAndLeft) {
    // The second argument marks a leaf block, which text writes on one line as "Version 17". A
    // block written with false gets braces and may hold other blocks.
    out.beginBlock(kVersion, true);
    out.i4(17);
    out.endBlock();
    out.i4(4);
    LoadStream in = load();

    EXPECT_EQ(in.findBlock(kSetsOrVersion), kVersion.id);
    EXPECT_EQ(in.depth(), 1);
    int32_t v[2] = {0, -1};
    EXPECT_EQ(in.readI4(v, 2), 1) << "a read stops at the end of its block";
    EXPECT_EQ(v[0], 17);
    EXPECT_EQ(v[1], -1);
    in.endBlock();
    EXPECT_EQ(in.depth(), 0);
    EXPECT_EQ(in.readI4(v, 1), 1);
    EXPECT_EQ(v[0], 4);
}

TEST_P(StateTest, PlainValuesAreNotABlock) {
    out.i4(3);
    out.beginBlock(kVersion, true);
    out.i4(17);
    out.endBlock();
    LoadStream in = load();

    // The search skips blocks but not plain values: the 3 in front ends it, although the wanted
    // block comes right after.
    EXPECT_EQ(in.findBlock(kVersionOnly), 0u);
    int32_t v = 0;
    EXPECT_EQ(in.readI4(&v, 1), 1) << "a failed search stays where it was";
    EXPECT_EQ(v, 3);
}

TEST_P(StateTest, NestedBlocksBoundReadsAndEndBlockSkipsTheUnread) {
    out.beginBlock(kSets, false);
    out.i4(1);
    out.beginBlock(kVersion, true);
    out.i4(17);
    out.endBlock();
    out.str("unread");
    out.endBlock();
    out.i4(9);
    LoadStream in = load();

    ASSERT_EQ(in.findBlock(kSetsOrVersion), kSets.id);
    int32_t v = 0;
    EXPECT_EQ(in.readI4(&v, 1), 1);
    EXPECT_EQ(v, 1);
    ASSERT_EQ(in.findBlock(kVersionOnly), kVersion.id);
    EXPECT_EQ(in.depth(), 2);
    // Leaves Version with its 17 still unread; the rest of a block is skipped whatever it holds.
    in.endBlock();
    in.endBlock(); // skips "unread"
    EXPECT_EQ(in.readI4(&v, 1), 1);
    EXPECT_EQ(v, 9);

    in.endBlock(); // outside every block: nothing happens
    EXPECT_EQ(in.depth(), 0);
}

TEST_P(StateTest, ReadsStopAtTheEndOfTheEnclosingBlock) {
    out.beginBlock(kSets, false);
    out.i4(1);
    out.endBlock();
    out.i4(2);
    LoadStream in = load();

    ASSERT_EQ(in.findBlock(kSetsOrVersion), kSets.id);
    int32_t v = 0;
    EXPECT_EQ(in.readI4(&v, 1), 1);
    // The 2 comes right after the block but is out of reach until endBlock, so the read gives 0
    // and v keeps 1.
    EXPECT_EQ(in.readI4(&v, 1), 0);
    EXPECT_EQ(v, 1);
    in.endBlock();
    EXPECT_EQ(in.readI4(&v, 1), 1);
    EXPECT_EQ(v, 2);
}

TEST(TextState, WritesLikeAHandlerBlockOfASceneFile) {
    SaveStream out(Encoding::Text);
    out.beginBlock(kVersion, true);
    out.i4(17);
    out.endBlock();
    out.i4({4, 5});
    out.fp(0.1f);
    out.str("C:\\dir\\a \"b\"");
    out.beginBlock(kSets, false);
    out.str("Default");
    out.beginBlock(kOther, true);
    out.fp({1.0f, 2.5f});
    out.endBlock();
    out.endBlock();
    // Each write call outside a leaf makes a line of its own, and the contents of a braced block
    // are indented by two spaces. Quotes and backslashes get a backslash in front, and 1.0f is
    // written without a decimal point.
    EXPECT_EQ(out.bytes(), "Version 17\n"
                           "4 5\n"
                           "0.1\n"
                           "\"C:\\\\dir\\\\a \\\"b\\\"\"\n"
                           "{ Sets\n"
                           "  \"Default\"\n"
                           "  Other 1 2.5\n"
                           "}\n");
}

TEST(TextState, ReadsHandWrittenSceneText) {
    LoadStream in(Encoding::Text, "Other 1 2\n"
                                  "{ Skipped\n"
                                  "  Version 3\n"
                                  "}\n"
                                  "Version 17\n"
                                  "  4294967295\n"
                                  "\"D:\\maps\\wood.tga\"\r\n"
                                  "1.9999999e-005 abc\n"
                                  "8\n");
    // Other and the whole of Skipped are passed over. The Version 3 inside Skipped does not count,
    // since only blocks at the current level are compared; hence the 17 below.
    EXPECT_EQ(in.findBlock(kVersionOnly), kVersion.id) << "unknown blocks are skipped";
    int32_t v[2] = {};
    EXPECT_EQ(in.readI4(v, 1), 1);
    EXPECT_EQ(v[0], 17);
    in.endBlock();
    EXPECT_EQ(in.readI4(v, 1), 1);
    EXPECT_EQ(v[0], -1) << "unsigned numbers keep their bits";
    char path[64];
    // The single backslashes in front of m and w are not escapes here and stay in the path. The
    // line also ends in a carriage return, which does not become part of the string.
    EXPECT_EQ(in.readStr(path, sizeof path), 16);
    EXPECT_STREQ(path, "D:\\maps\\wood.tga");
    float f[2] = {0.0f, -1.0f};
    EXPECT_EQ(in.readFP(f, 2), 1) << "a value of the wrong form stops the read";
    EXPECT_FLOAT_EQ(f[0], 1.9999999e-5f);
    EXPECT_EQ(f[1], -1.0f);
    // The read neither steps over "abc" nor goes on to the 8 on the next line.
    EXPECT_EQ(in.readI4(v, 2), 0) << "still on the token that is not a number";
}

TEST(TextState, AReadNeverCrossesTheEndOfItsLine) {
    SaveStream out(Encoding::Text);
    out.i4(1);
    out.i4(2);
    LoadStream in(Encoding::Text, out.bytes());
    int32_t v[2] = {0, 0};
    // There is room for two values, but each i4 call wrote its own line, so one read gets one
    // value.
    EXPECT_EQ(in.readI4(v, 2), 1);
    EXPECT_EQ(in.readI4(v, 2), 1);
    EXPECT_EQ(v[0], 2);
}

TEST(TextState, ReadsDoNotStepOntoBlockLines) {
    LoadStream in(Encoding::Text, "{ Sets\n"
                                  "  \"inside\"\n"
                                  "}\n"
                                  "\"after\"\n");
    char buffer[16] = "keep";
    // The opening line of a block is not a string. The failed read does not move, so findBlock can
    // still enter the block.
    EXPECT_EQ(in.readStr(buffer, sizeof buffer), -1);
    EXPECT_STREQ(buffer, "keep");
    ASSERT_EQ(in.findBlock(kSetsOrVersion), kSets.id);
    EXPECT_EQ(in.readStr(buffer, sizeof buffer), 6);
    EXPECT_EQ(in.readStr(buffer, sizeof buffer), -1) << "the closing line ends the block";
    in.endBlock();
    EXPECT_EQ(in.readStr(buffer, sizeof buffer), 5);
    EXPECT_STREQ(buffer, "after");
}

TEST(BinaryState, IsLengthPrefixedLittleEndian) {
    SaveStream out(Encoding::Binary);
    out.beginBlock(kVersion, true);
    out.i4(17);
    out.endBlock();
    out.str("ab");
    out.fp(1.0f);
    // The length is given because the data contains zero bytes: 4 for the code, 4 for the block
    // length and 4 for the 17, then 4 + 2 for the string and 4 for the float, 22 in all.
    EXPECT_EQ(out.bytes(), std::string("VERS\x04\0\0\0\x11\0\0\0"
                                       "\x02\0\0\0ab"
                                       "\0\0\x80\x3f",
                                       22));
}

TEST(BinaryState, DamagedLengthsAreNotFollowed) {
    // A string longer than the stream, then a block longer than the stream.
    LoadStream string(Encoding::Binary, std::string("\x05\0\0\0ab", 6));
    char buffer[8] = "keep";
    EXPECT_EQ(string.readStr(buffer, sizeof buffer), -1);
    EXPECT_STREQ(buffer, "keep");
    int32_t v = 0;
    // The string claimed 5 bytes where 2 were left. The failed read went back to its start, so the
    // same four length bytes now read as the number 5.
    EXPECT_EQ(string.readI4(&v, 1), 1) << "nothing was consumed";
    EXPECT_EQ(v, 5);

    LoadStream block(Encoding::Binary, std::string("VERS\x64\0\0\0\x11\0\0\0", 12));
    // The length 0x64 claims 100 bytes where 4 are left, so the block is not entered and the depth
    // stays 0.
    EXPECT_EQ(block.findBlock(kVersionOnly), 0u);
    EXPECT_EQ(block.depth(), 0);
}

} // namespace
