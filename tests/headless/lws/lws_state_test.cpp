// A handler's data travels through a scene file: what a text save state
// writes becomes a plug-in block, and the block read back feeds a text load
// state the same values.
#include "headless/lws/lws_reader.h"
#include "headless/lws/lws_writer.h"
#include "headless/state.h"
#include "lws_test_support.h"

#include <gtest/gtest.h>

namespace {

const LWBlockIdent kVersion = {LW_FOURCC('V', 'E', 'R', 'S'), "Version"};
// findBlock is handed no length, so the entry with id 0 and a null name has to stay last to end
// the list.
const LWBlockIdent kVersionOnly[] = {kVersion, {0, nullptr}};

using LwsStateSamples = kestrel_test::SamplesTest;

TEST_F(LwsStateSamples, HandlerDataRoundTripsThroughTheScene) {
    headless::SaveStream out(headless::Encoding::Text);
    out.beginBlock(kVersion, true);
    out.i4(17);
    out.endBlock();
    out.i4({3, -1});
    // Compared with EXPECT_EQ at the end, so the text form has to parse back to the very same
    // float, not just to a near one.
    out.fp(0.30000001f);
    out.str("Default set \"quoted\"");

    headless::lws::PluginBlock block;
    block.className = "MasterHandler";
    block.server = "KestrelExporter";
    block.lines = headless::lws::linesOfStateText(out.bytes());
    const auto scene = lws_test::mustRead(lws_test::fileText(lws_test::sampleScene("move_x.lws")));
    const auto written = headless::lws::writeLws(scene, block);
    ASSERT_TRUE(written.ok()) << written.error;
    const auto back = lws_test::mustRead(written.text);
    ASSERT_EQ(back.plugins.size(), 1u);
    // Comparing the block's text first tells a loss in the scene file apart from a wrong parse by
    // the load stream below.
    EXPECT_EQ(headless::lws::stateText(back.plugins[0]), out.bytes());

    headless::LoadStream in(headless::Encoding::Text, headless::lws::stateText(back.plugins[0]));
    ASSERT_EQ(in.findBlock(kVersionOnly), kVersion.id);
    int32_t version = 0;
    ASSERT_EQ(in.readI4(&version, 1), 1);
    EXPECT_EQ(version, 17);
    // The integers, the float and the string were written after the block ended, so the block is
    // left before they are read back in the same order.
    in.endBlock();
    int32_t ints[2] = {};
    ASSERT_EQ(in.readI4(ints, 2), 2);
    EXPECT_EQ(ints[0], 3);
    EXPECT_EQ(ints[1], -1);
    float fp = 0;
    ASSERT_EQ(in.readFP(&fp, 1), 1);
    EXPECT_EQ(fp, 0.30000001f);
    char text[64] = {};
    EXPECT_GT(in.readStr(text, sizeof text), 0);
    EXPECT_STREQ(text, "Default set \"quoted\"");
}

} // namespace
