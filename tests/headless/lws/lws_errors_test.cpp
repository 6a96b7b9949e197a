// Bad scene files: each gives a message with the file, the line and what is
// wrong; damaged real scenes never crash the reader.
#include "headless/lws/lws_reader.h"
#include "lws_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

namespace {

using headless::lws::readLws;

// Feeds broken scene text to the reader and checks what it says about it. The first part is a
// table: each BadCase goes through readLws as text in memory and must fail with one exact message.
// The second part damages sample scenes read from disk, by cutting, dropping lines and changing
// bytes, and checks only the form of the message, because the damage may also leave a valid scene.
// The last part covers size limits and a file that cannot be opened, the one place where
// readLwsFile is used. The tests share no state that changes, so their order does not matter.
struct BadCase {
    const char* name;
    std::string text;
    std::string error;
};

// Scenes of revision 3 unless they say otherwise; their first line of
// content is line 4.
std::string r3(const std::string& body) {
    // The prefix takes up exactly three lines. A line added here or taken away shifts the number
    // in each expected message of the cases built on it.
    return "LWSC\n3\n\n" + body;
}
std::string r5(const std::string& body) {
    // Used for the cases about written item numbers: in this revision a declaration carries a
    // hexadecimal number, as in 'AddLight 30000000'.
    return "LWSC\n5\n\n" + body;
}

const std::string kEnvelope = "{ Envelope\n  1\n  Key 0 0 0 0 0 0 0 0 0\n  Behaviors 1 1\n}\n";

// Without members of its own; it only ties the table of cases to the test below.
class BadScene : public ::testing::TestWithParam<BadCase> {};

// The whole message is compared, not a part of it, so a change of wording in the reader has to be
// made in the table too. The second argument of readLws is the name that each message starts with.
TEST_P(BadScene, IsRefusedWithFileLineAndReason) {
    const headless::lws::ReadResult r = readLws(GetParam().text, "bad.lws");
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadScene,
    ::testing::Values(
        BadCase{"Empty", "", "bad.lws:1: not a scene file: expected 'LWSC', found nothing"},
        BadCase{"OtherMagic", "LWOB\n3\n", "bad.lws:1: not a scene file: expected 'LWSC', found 'LWOB'"},
        BadCase{"MotionFile", "LWMO\n3\n", "bad.lws:1: a motion file (LWMO), not a scene file"},
        BadCase{"NoRevision", "LWSC\n", "bad.lws:2: expected the revision number, found the end of the file"},
        BadCase{"NewerRevision", "LWSC\n6\n", "bad.lws:2: revision 6 is not supported (1 to 5 are)"},
        BadCase{"BadInteger", r3("FirstFrame one\n"),
                "bad.lws:4: FirstFrame: expected an integer, found 'one'"},
        BadCase{"MissingValue", r3("LastFrame\n"), "bad.lws:4: LastFrame: expected 1 value, found 0"},
        BadCase{"ZeroRate", r3("FramesPerSecond 0\n"),
                "bad.lws:4: FramesPerSecond: frames per second must be positive"},
        BadCase{"NotANumber", r3("FramesPerSecond nan\n"),
                "bad.lws:4: FramesPerSecond: expected a number, found 'nan'"},
        BadCase{"AbsurdChannelCount", r3("LoadObjectLayer 1 a.lwo\nObjectMotion\nNumChannels 1000000000\n"),
                "bad.lws:6: NumChannels: 1000000000 is out of range 0 to 9"},
        BadCase{"NoChannelCount", r3("LoadObjectLayer 1 a.lwo\nObjectMotion\nChannel 0\n"),
                "bad.lws:5: ObjectMotion: expected NumChannels on the next line, found 'Channel 0'"},
        BadCase{"ChannelOutOfRange",
                r3("LoadObjectLayer 1 a.lwo\nObjectMotion\nNumChannels 1\nChannel 12\n" + kEnvelope),
                "bad.lws:7: Channel: 12 is out of range 0 to 8"},
        BadCase{"ChannelTwice",
                r3("LoadObjectLayer 1 a.lwo\nObjectMotion\nNumChannels 2\nChannel 0\n" + kEnvelope +
                   "Channel 0\n" + kEnvelope),
                "bad.lws:13: Channel: channel 0 is given twice"},
        BadCase{"ChannelWithoutEnvelope",
                r3("LoadObjectLayer 1 a.lwo\nObjectMotion\nNumChannels 1\nChannel 0\nKey 1\n"),
                "bad.lws:7: Channel: expected '{ Envelope' on the next line, found 'Key 1'"},
        BadCase{"EnvelopeNeverClosed",
                r3("LoadObjectLayer 1 a.lwo\nObjectMotion\nNumChannels 1\nChannel 0\n{ Envelope\n  1\n  Key "
                   "0 0 0\n"),
                "bad.lws:8: '{ Envelope' is never closed"},
        BadCase{"KeyBeforeCount",
                r3("LoadObjectLayer 1 a.lwo\nObjectDissolve (envelope)\n{ Envelope\n  Key 0 0 0\n}\n"),
                "bad.lws:7: Key: comes before the envelope's key count"},
        BadCase{"NoKeyCount", r3("LoadObjectLayer 1 a.lwo\nObjectDissolve (envelope)\n{ Envelope\n}\n"),
                "bad.lws:6: the envelope has no key count"},
        BadCase{"UnknownShape",
                r3("LoadObjectLayer 1 a.lwo\nObjectDissolve (envelope)\n{ Envelope\n  1\n  Key 0 0 9\n}\n"),
                "bad.lws:8: Key: 9 is out of range 0 to 5"},
        BadCase{"TooManyKeyValues",
                r3("LoadObjectLayer 1 a.lwo\nObjectDissolve (envelope)\n{ Envelope\n  1\n  Key 0 0 0 0 0 0 0 "
                   "0 0 0\n}\n"),
                "bad.lws:8: Key: expected 3 to 9 values, found more"},
        BadCase{"KeyTimesGoBack",
                r3("LoadObjectLayer 1 a.lwo\nObjectDissolve (envelope)\n{ Envelope\n  2\n  Key 0 1 0\n  Key "
                   "0 0.5 0\n}\n"),
                "bad.lws:9: Key: key times must increase"},
        BadCase{"BadBehaviour",
                r3("LoadObjectLayer 1 a.lwo\nObjectDissolve (envelope)\n{ Envelope\n  1\n  Key 0 1 0\n  "
                   "Behaviors 1 7\n}\n"),
                "bad.lws:9: Behaviors: 7 is out of range 0 to 5"},
        BadCase{
            "DissolveWithoutEnvelope", r3("LoadObjectLayer 1 a.lwo\nObjectDissolve (envelope)\n"),
            "bad.lws:5: ObjectDissolve: expected '{ Envelope' on the next line, found the end of the file"},
        BadCase{"UnclosedBlock", r3("GraphEditorData\n{ GraphEd_Favorites\n{ Inner\n}\n"),
                "bad.lws:5: block '{ GraphEd_Favorites' is never closed"},
        BadCase{"StrayBrace", r3("FirstFrame 1\n}\n"), "bad.lws:5: '}' closes no block"},
        BadCase{"PluginWithoutEnd", r3("Plugin MasterHandler 1 Exporter\n{ Version\n}\n"),
                "bad.lws:4: Plugin: the plug-in block has no EndPlugin"},
        BadCase{"PluginWithoutServer", r3("Plugin MasterHandler 1\nEndPlugin\n"),
                "bad.lws:4: Plugin: expected '<class> <index> <server>'"},
        BadCase{"KeywordBeforeItems", r3("ParentItem 10000000\n"),
                "bad.lws:4: ParentItem: comes before any item"},
        BadCase{"BoneWithoutObject", r3("AddLight\nAddBone\n"),
                "bad.lws:5: AddBone: a bone needs an object before it"},
        BadCase{"WrongSection", r3("AddLight\nBoneRestLength 2\n"),
                "bad.lws:5: BoneRestLength: belongs to a bone, but the current item is a light"},
        BadCase{"MotionOfOtherKind", r3("AddLight\nObjectMotion\n"),
                "bad.lws:5: ObjectMotion: belongs to an object, but the current item is a light"},
        BadCase{"LayerZero", r3("LoadObjectLayer 0 a.lwo\n"),
                "bad.lws:4: LoadObjectLayer: 0 is out of range 1 to 65536"},
        BadCase{"NoPath", r3("LoadObjectLayer 1\n"), "bad.lws:4: LoadObjectLayer: expected '<layer> <path>'"},
        BadCase{"NoItemNumber", r5("LoadObjectLayer 1 box.lwo\n"),
                "bad.lws:4: LoadObjectLayer: expected '<layer> <item number> <path>'"},
        BadCase{"BadItemNumber", r5("AddLight light\n"),
                "bad.lws:4: AddLight: expected an item number (hex), found 'light'"},
        BadCase{"NumberOfOtherKind", r5("AddLight 30000000\n"),
                "bad.lws:4: AddLight: item number 30000000 is not a light's"},
        BadCase{"NumberTwice", r5("AddNullObject 10000001 a\nAddNullObject 10000001 b\n"),
                "bad.lws:5: AddNullObject: item number 10000001 is already used (line 4)"},
        BadCase{"MissingParent", r3("AddNullObject a\nParentItem 10000004\n"),
                "bad.lws:5: ParentItem: no item has the number 10000004"},
        BadCase{"MissingGoal", r3("AddNullObject a\nGoalObject 2\n"),
                "bad.lws:5: GoalObject: object 2 does not exist (the scene has 1 object)"},
        BadCase{"ParentLoop",
                r3("AddNullObject a\nParentItem 10000001\nAddNullObject b\nParentItem 10000000\n"),
                "bad.lws:4: item 10000000 is its own ancestor"},
        BadCase{"OwnParent", r3("AddNullObject a\nParentItem 10000000\n"),
                "bad.lws:4: item 10000000 is its own ancestor"},
        BadCase{
            "RevisionOneAbsurdKeyCount",
            "LWSC\n1\n\nLoadObject a.lwo\nObjectMotion (unnamed)\n  9\n  1000000000\n  0 0 0 0 0 0 1 1 1\n",
            "bad.lws:7: 1000000000 keys announced, but the file ends 1 line later"},
        BadCase{"RevisionOneShortValues",
                "LWSC\n1\n\nLoadObject a.lwo\nObjectMotion (unnamed)\n  9\n  1\n  0 0 0\n  0 0 0 0 0\n",
                "bad.lws:8: expected 9 key values, found '0 0 0'"},
        BadCase{"RevisionOneTruncated", "LWSC\n1\n\nLoadObject a.lwo\nObjectMotion (unnamed)\n  9\n",
                "bad.lws:5: ObjectMotion: expected the key count, found the end of the file"},
        BadCase{"RevisionTwoAbsurdKeyCount",
                "LWSC\n2\n\nLoadObject a.lwo\nObjectMotion (unnamed)\n  1\n  99999999\n",
                "bad.lws:7: 99999999 keys announced, but the file ends 0 lines later"},
        BadCase{"RevisionTwoBehaviourCount",
                "LWSC\n2\n\nLoadObject a.lwo\nObjectMotion (unnamed)\n  1\n  1\n  0 0 2 0 0 "
                "0\nPre/PostBehavior 1\n",
                "bad.lws:9: Pre/PostBehavior: expected 2 values, found 1"}),
    [](const auto& info) { return std::string(info.param.name); });

using DamagedSceneSamples = kestrel_test::SamplesTest;

// Real scenes cut short after every line load or give a located message,
// never anything else; so do the three revisions with any one line missing.
TEST_F(DamagedSceneSamples, EveryCutAndEveryMissingLine) {
    // regex_match needs the whole message to fit, and '.' matches no line break, so a message
    // spread over several lines fails as well. The name in the pattern must be the one passed to
    // readLws below.
    const std::regex located(R"(^cut\.lws:[0-9]+: .+)");
    // The folder is listed at run time, so a scene added to it is tested without a change here.
    // Subfolders are not entered, and the order of the files is not fixed.
    for (const auto& entry : std::filesystem::directory_iterator(lws_test::sampleScene(""))) {
        if (entry.path().extension() != ".lws") {
            continue;
        }
        const std::string stem = entry.path().stem().string();
        // Dropping lines doubles the reads, and each of these reads takes in nearly the whole
        // text. It is therefore limited to one scene per revision: 5, 3 and 2 in this order.
        const bool dropLines =
            stem == "move_x" || stem == "move_x_oldformat_6" || stem == "move_x_oldformat_56";
        const std::string text = lws_test::fileText(entry.path());
        size_t begin = 0;
        // begin is the start of the current line, end the start of the next. For the text 'a\nb\n'
        // the first round reads the empty text and, with the line dropped, 'b\n'; the second round
        // reads 'a\n' both times.
        for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', begin)) {
            // Steps over the line break, so that dropping a line takes its break along. Without
            // this step begin would stay on the break, and find would return the same position
            // forever.
            ++end;
            std::vector<std::string> damaged = {text.substr(0, begin)};
            if (dropLines) {
                damaged.push_back(text.substr(0, begin) + text.substr(end));
            }
            for (const std::string& d : damaged) {
                const headless::lws::ReadResult r = readLws(d, "cut.lws");
                // Loading is a valid outcome: a cut between two items can leave a smaller but
                // complete scene.
                if (!r.ok()) {
                    EXPECT_TRUE(std::regex_match(r.error, located)) << entry.path() << ": " << r.error;
                }
            }
            begin = end;
        }
    }
}

// Single bytes of a real scene changed into ones that matter to the syntax.
TEST_F(DamagedSceneSamples, ChangedBytes) {
    const std::regex located(R"(^cut\.lws:[0-9]+: .+)");
    const std::string text = lws_test::fileText(lws_test::sampleScene("move_xz_bezier.lws"));
    // Sixteen characters: braces, line ends, blanks, quote, and the signs, digits and letters that
    // numbers and keywords are made of.
    const std::string replacements = "{}\n\r\t -.019eEKa\"";
    uint32_t seed = 12345;
    // A linear congruential generator with a fixed seed, so each run damages the scene in the same
    // way and a failure can be repeated. The product wraps modulo 2^32, which is well defined for
    // uint32_t. The first value is 87628868; modulo 16 this is 4, which picks the tab.
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    for (int i = 0; i < 500; ++i) {
        std::string damaged = text;
        // At most three bytes change: two draws may hit the same position, or a byte may be
        // replaced by itself.
        for (int n = 0; n < 3; ++n) {
            // The right side of an assignment is evaluated first since C++17, so the first draw
            // picks the character and the second the position. The text must not be empty, or the
            // modulo would divide by zero.
            damaged[next() % damaged.size()] = replacements[next() % replacements.size()];
        }
        const headless::lws::ReadResult r = readLws(damaged, "cut.lws");
        if (!r.ok()) {
            EXPECT_TRUE(std::regex_match(r.error, located)) << r.error;
        }
    }
}

// Sizes that could cost memory out of proportion are refused early.
TEST(DamagedScene, ManyLinesOrValues) {
    const std::string lines = "LWSC\n3\n" + std::string(size_t{1} << 23, '\n');
    EXPECT_EQ(readLws(lines, "bad.lws").error, "bad.lws:8388609: a scene file has at most 8388608 lines");
    // One line with a million values where one is expected. The message says 'found more' and
    // gives no count.
    std::string values = "LWSC\n3\n\nFirstFrame";
    for (int i = 0; i < 1000000; ++i) {
        values += " 1";
    }
    EXPECT_EQ(readLws(values, "bad.lws").error, "bad.lws:4: FirstFrame: expected 1 value, found more");
}

TEST(DamagedScene, UnreadableFileNamesThePath) {
    const auto missing = std::filesystem::path(KESTREL_TEST_TMP) / "no such scene.lws";
    const headless::lws::ReadResult r = headless::lws::readLwsFile(missing);
    EXPECT_FALSE(r.ok());
    // rfind with position 0 looks only at the start, so this tests for a prefix; what follows it
    // is left open. No line number stands after the path here, since no line was read.
    EXPECT_EQ(r.error.rfind(missing.string() + ": cannot read", 0), 0u) << r.error;
}

} // namespace
