// Writing scenes back: untouched lines stay byte for byte, one plug-in block
// is replaced or added where the host puts it, and reading the result gives
// the same model with the new block.
#include "headless/lws/lws_reader.h"
#include "headless/lws/lws_writer.h"
#include "lws_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using headless::lws::PluginBlock;
using headless::lws::Scene;
using headless::lws::writeLws;
using lws_test::content;
using lws_test::fileText;
using lws_test::mustRead;
using lws_test::sampleScene;

// Leaves the block's index at its default: the writer works out the number that goes into the
// Plugin line, and a test that compares whole blocks sets the index itself.
PluginBlock block(const std::string& cls, const std::string& server, std::vector<std::string> lines) {
    PluginBlock b;
    b.className = cls;
    b.server = server;
    b.lines = std::move(lines);
    return b;
}

// The text with `inserted` put before its 0-based line `at`.
std::string withLines(const std::string& text, size_t at, const std::vector<std::string>& inserted) {
    // Each pass moves offset to the start of the next line: in "a\nb\n" with at 1, the newline is
    // found at 1 and offset becomes 2. The text needs at least `at` newlines, since a failed find
    // gives npos and adding 1 wraps the offset to 0. With exactly that many, the lines go at the
    // end.
    size_t offset = 0;
    for (size_t i = 0; i < at; ++i) {
        offset = text.find('\n', offset) + 1;
    }
    std::string lines;
    for (const std::string& l : inserted) {
        // The inserted lines end in a bare newline, so this helper cannot build the expected text
        // of a scene with CRLF line ends.
        lines += l + "\n";
    }
    return text.substr(0, offset) + lines + text.substr(offset);
}

const std::vector<std::string> kSettings = {"{ Version", "  17", "}", "0", "0.5", "\"Default set\"", "1"};

using LwsWriterSamples = kestrel_test::SamplesTest;

TEST_F(LwsWriterSamples, UnchangedScenesAreByteForByte) {
    // sampleScene puts the name after "scenes/", so an empty name gives the folder itself to
    // iterate over.
    for (const auto& entry : std::filesystem::directory_iterator(sampleScene(""))) {
        if (entry.path().extension() == ".lws") {
            const std::string text = fileText(entry.path());
            EXPECT_EQ(writeLws(mustRead(text)), text) << entry.path();
        }
    }
    // The first text has CRLF line ends, a blank line and blanks at the end of a line; the second
    // has no newline at its end. Both must come back exactly as they were.
    for (const std::string text : {"LWSC\r\n3\r\n\r\nFirstFrame 1  \r\n", "LWSC\n3\n\nFirstFrame 1"}) {
        EXPECT_EQ(writeLws(mustRead(text)), text);
    }
}

TEST_F(LwsWriterSamples, AddsAMasterHandlerBeforeTheFirstItem) {
    const std::string original = fileText(sampleScene("move_x.lws"));
    const Scene scene = mustRead(original);
    const headless::lws::WriteResult written =
        writeLws(scene, block("MasterHandler", "Kestrel Exporter", kSettings));
    ASSERT_TRUE(written.ok()) << written.error;

    std::vector<std::string> added = {"Plugin MasterHandler 1 Kestrel Exporter"};
    added.insert(added.end(), kSettings.begin(), kSettings.end());
    // The empty string is a blank line after EndPlugin, which sets the new block apart from the
    // item that follows.
    added.insert(added.end(), {"EndPlugin", ""});
    EXPECT_EQ(written.text, withLines(original, 16, added)); // line 17 declares the cube

    // content() drops the source lines and the spans, which differ once lines were inserted. What
    // is left must match the old scene plus one block, whose index is the 1 read from its Plugin
    // line.
    Scene expected = content(scene);
    PluginBlock b = block("MasterHandler", "Kestrel Exporter", kSettings);
    b.index = 1;
    expected.plugins.push_back(b);
    EXPECT_EQ(content(mustRead(written.text)), expected);
}

// Found by fuzzing: without items a master handler goes after the scene's
// FramesPerSecond line, and one that is a plug-in block's data must not
// split that block.
TEST(LwsWriter, AMasterHandlerNeverGoesInsideAnotherBlock) {
    const std::string original = "LWSC\n5\n\n"
                                 "Plugin LightHandler 1 Glow\n"
                                 "FramesPerSecond 30\n"
                                 "LoadObject cube.lwo\n"
                                 "ZoomFactor 3.2\n"
                                 "EndPlugin\n"
                                 "FramesPerSecond 24\n";
    const Scene scene = mustRead(original);
    ASSERT_EQ(scene.plugins.size(), 1u);
    // The LoadObject line belongs to the LightHandler block's data, so it must not count as an
    // item and become the place to insert at.
    ASSERT_TRUE(scene.items.empty());
    const headless::lws::WriteResult written =
        writeLws(scene, block("MasterHandler", "Kestrel Exporter", kSettings));
    ASSERT_TRUE(written.ok()) << written.error;

    std::vector<std::string> added = {"", "Plugin MasterHandler 1 Kestrel Exporter"};
    added.insert(added.end(), kSettings.begin(), kSettings.end());
    added.push_back("EndPlugin");
    // The text has nine lines, so index 9 is its end, after the real FramesPerSecond 24 line. The
    // new block is number 1 although another block precedes it, because that one has a different
    // class.
    EXPECT_EQ(written.text, withLines(original, 9, added));
    const Scene back = mustRead(written.text);
    ASSERT_EQ(back.plugins.size(), 2u);
    EXPECT_EQ(back.plugins[0].lines, scene.plugins[0].lines);
    EXPECT_EQ(back.plugins[1].lines, kSettings);
}

TEST_F(LwsWriterSamples, ReplacesTheBlockOfTheSameServerOnly) {
    const std::string original = fileText(sampleScene("move_x_oldformat_6.lws"));
    const Scene scene = mustRead(original);
    // Three writes, each on the text of the one before: add a block, add a second one of the same
    // class for another server, then write the first server again with other data.
    const auto first = writeLws(scene, block("MasterHandler", "Kestrel Exporter", kSettings));
    ASSERT_TRUE(first.ok()) << first.error;
    const auto second = writeLws(mustRead(first.text), block("MasterHandler", "Other", {"3"}));
    ASSERT_TRUE(second.ok()) << second.error;
    const auto replaced = writeLws(mustRead(second.text),
                                   block("MasterHandler", "Kestrel Exporter", {"{ Version", "  18", "}"}));
    ASSERT_TRUE(replaced.ok()) << replaced.error;

    // The third write must put three data lines in place of the seven, keep the block ahead of
    // "Other" with both numbers unchanged, and leave a single blank line after the pair. Building
    // the expected text from the original also shows that no other line moved.
    EXPECT_EQ(replaced.text, withLines(original, 16,
                                       {"Plugin MasterHandler 1 Kestrel Exporter", "{ Version", "  18", "}",
                                        "EndPlugin", "Plugin MasterHandler 2 Other", "3", "EndPlugin", ""}));
    const Scene back = mustRead(replaced.text);
    ASSERT_EQ(back.plugins.size(), 2u);
    EXPECT_EQ(back.plugins[0].lines, (std::vector<std::string>{"{ Version", "  18", "}"}));
    EXPECT_EQ(back.plugins[1].server, "Other");
    EXPECT_EQ(back.plugins[1].index, 2);
    // With the plug-in blocks taken out, the scene read back has to equal the one from before the
    // first write.
    Scene expected = content(back);
    expected.plugins.clear();
    EXPECT_EQ(expected, content(scene));
}

struct ItemCase {
    const char* name;
    // Passed to writeLws as its last argument, which selects the item whose section takes the
    // block; the tests that omit it get a block of the scene itself.
    uint32_t item;
    const char* className;
    size_t at; // 0-based line the block goes before, in move_x.lws
    // Position of the item in Scene::items after reading back, not its item number.
    size_t itemIndex;
    // Position of the new block among the item's blocks. It is the last one, so the item must hold
    // pluginIndex + 1 blocks: the light, with one block already, uses 1 and ends up with two.
    size_t pluginIndex;
};

class LwsWriterItem : public kestrel_test::SamplesTestWithParam<ItemCase> {};

TEST_P(LwsWriterItem, AddsTheBlockToTheItemsSection) {
    const ItemCase& c = GetParam();
    const std::string original = fileText(sampleScene("move_x.lws"));
    const Scene scene = mustRead(original);
    const auto written = writeLws(scene, block(c.className, "Marker", {"4", "\"label\""}), c.item);
    ASSERT_TRUE(written.ok()) << written.error;
    EXPECT_EQ(written.text,
              withLines(original, c.at,
                        {std::string("Plugin ") + c.className + " 1 Marker", "4", "\"label\"", "EndPlugin"}));
    const Scene back = mustRead(written.text);
    // at() throws when the item is missing, which fails the test instead of reading past the end
    // of the vector.
    const auto& plugins = back.items.at(c.itemIndex).plugins;
    ASSERT_EQ(plugins.size(), c.pluginIndex + 1);
    EXPECT_EQ(plugins[c.pluginIndex].className, c.className);
    EXPECT_EQ(plugins[c.pluginIndex].lines, (std::vector<std::string>{"4", "\"label\""}));
}

INSTANTIATE_TEST_SUITE_P(Samples, LwsWriterItem,
                         ::testing::Values(
                             // Before the object's ShadowOptions line (204).
                             ItemCase{"ObjectBeforeShadowOptions", 0x10000000, "CustomObjHandler", 203, 0, 0},
                             // After the light's LightHandler block (316, 317).
                             ItemCase{"LightAfterItsHandler", 0x20000000, "ItemMotionHandler", 317, 1, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LwsWriter, NewLinesTakeTheFilesLineEnds) {
    const std::string text = "LWSC\r\n3\r\n\r\nFramesPerSecond 30\r\n\r\nRenderMode 2\r\n";
    const auto written = writeLws(mustRead(text), block("MasterHandler", "Exporter", {"1"}));
    ASSERT_TRUE(written.ok()) << written.error;
    // No items: after FramesPerSecond, a blank line before.
    EXPECT_EQ(
        written.text,
        "LWSC\r\n3\r\n\r\nFramesPerSecond 30\r\n\r\nPlugin MasterHandler 1 Exporter\r\n1\r\nEndPlugin\r\n\r\n"
        "RenderMode 2\r\n");
    // This class goes to the end of the file rather than after FramesPerSecond. An empty data list
    // still gives a complete block, its Plugin and EndPlugin lines.
    const auto other = writeLws(mustRead(text), block("ImageFilterHandler", "Glow", {}));
    ASSERT_TRUE(other.ok()) << other.error;
    EXPECT_EQ(other.text, text + "\r\nPlugin ImageFilterHandler 1 Glow\r\nEndPlugin\r\n"); // at the end
}

TEST_F(LwsWriterSamples, RefusesBlocksThatWouldNotReadBack) {
    const Scene scene = mustRead(fileText(sampleScene("move_x.lws")));
    const std::pair<PluginBlock, std::string> cases[] = {
        {block("MasterHandler", "X", {"1", " EndPlugin"}), "line 2 of the plug-in data would end the block"},
        {block("MasterHandler", "X", {"1\n2"}), "line 1 of the plug-in data holds a line break"},
        {block("MasterHandler", "X ", {}),
         "plug-in server name 'X ' must be one line without blanks at either end"},
        {block("MasterHandler", "", {}),
         "plug-in server name '' must be one line without blanks at either end"},
        {block("Master Handler", "X", {}), "a plug-in block needs a class name of one word"},
    };
    for (const auto& [b, error] : cases) {
        EXPECT_EQ(writeLws(scene, b).error, error);
    }
    // The message gives the item number in hexadecimal without a prefix.
    EXPECT_EQ(writeLws(scene, block("CustomObjHandler", "X", {}), 0x10000005).error,
              "the scene has no item numbered 10000005");
    // The writer works from the source lines kept by readLws, and a default Scene has none.
    EXPECT_EQ(writeLws(Scene{}, block("MasterHandler", "X", {})).error,
              "the scene has no lines to write back; it must come from readLws");
}

TEST_F(LwsWriterSamples, WritesAndReadsAFile) {
    const auto path = std::filesystem::path(KESTREL_TEST_TMP) / "lws_writer_round_trip.lws";
    const Scene scene = mustRead(fileText(sampleScene("move_xz_bezier.lws")));
    const auto written = writeLws(scene, block("MasterHandler", "Kestrel Exporter", kSettings));
    ASSERT_TRUE(written.ok()) << written.error;
    // writeLwsFile answers with an error text, so an empty string means success.
    ASSERT_EQ(headless::lws::writeLwsFile(path, written.text), "");
    EXPECT_EQ(fileText(path), written.text);
    const headless::lws::ReadResult back = headless::lws::readLwsFile(path);
    ASSERT_TRUE(back.ok()) << back.error;
    EXPECT_EQ(back.scene->plugins.at(0).lines, kSettings);
    // No file with the added ".writing" suffix may be left beside the scene after a successful
    // write.
    EXPECT_FALSE(std::filesystem::exists(path.string() + ".writing"));
    // The parent of this path is the regular file just written, so nothing can be created below it
    // and an error text must come back.
    EXPECT_NE(headless::lws::writeLwsFile(path / "below a file.lws", "x"), "");
}

} // namespace
