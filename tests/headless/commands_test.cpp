// The command interpreter, reached through the command service as the module
// reaches it.
#include "headless/host.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using headless::Host;

// The host comes first because the members after it use it while they are initialized. The body
// gets the id 10000000 and the bone 40000000, which the command lines below spell out.
class CommandTest : public ::testing::Test {
protected:
    Host host;
    headless::Scene& scene = host.scene();
    LWCommandFunc* command =
        reinterpret_cast<LWCommandFunc*>(Host::global()(LWSVC_COMMAND, LW_USE_TRANSIENT));
    LWItemID body = scene.addObject("Body");
    LWItemID bone = scene.addBone(body, "Arm");

    // Reads the scene directly, so the list shows servers of every class together in the order
    // they were applied.
    std::vector<std::string> servers(LWItemID item) {
        std::vector<std::string> out;
        for (const auto& s : scene.item(item).servers) {
            out.push_back(s.className + " " + s.name);
        }
        return out;
    }
};

TEST_F(CommandTest, GoToFrameMovesTheCurrentFrameAndTellsTheListener) {
    const auto* timeInfo = static_cast<const LWTimeInfo*>(Host::global()(LWSVC_TIME_INFO, LW_USE_TRANSIENT));
    std::vector<LWFrame> heard;
    host.setFrameListener([&](LWFrame f) { heard.push_back(f); });
    scene.timing.framesPerSecond = 24.0;

    EXPECT_EQ(command("GoToFrame 12"), 1);
    EXPECT_EQ(timeInfo->frame(), 12);
    EXPECT_DOUBLE_EQ(timeInfo->time(), 0.5);
    EXPECT_EQ(command("GoToFrame -3"), 1);
    EXPECT_EQ(timeInfo->frame(), -3);
    // A fractional frame is refused whole: the current frame stays at -3 and the listener is not
    // called.
    EXPECT_EQ(command("GoToFrame 1.5"), 0);
    EXPECT_EQ(timeInfo->frame(), -3);
    EXPECT_EQ(heard, (std::vector<LWFrame>{12, -3}));
}

TEST_F(CommandTest, MalformedAndUnknownCommandsFailAndAreRecorded) {
    // The lines cover an empty command, wrong case, missing, extra and malformed arguments, and a
    // well-formed id that no item has.
    const char* bad[] = {"",
                         "Unknown 1",
                         "gotoframe 3",
                         "GoToFrame",
                         "GoToFrame 1 2",
                         "SelectItem 1000000z",
                         "SelectItem 10000005",
                         "ApplyServer ItemMotionHandler", // no name
                         "RemoveServer ItemMotionHandler x"};
    for (const char* line : bad) {
        EXPECT_EQ(command(line), 0) << '"' << line << '"';
    }
    // Failed lines are recorded too, even the empty one at index 0, so the record lines up with
    // the array.
    ASSERT_EQ(host.commands().size(), std::size(bad));
    EXPECT_EQ(host.commands()[1].text, "Unknown 1");
    EXPECT_FALSE(host.commands()[1].ok);
    EXPECT_TRUE(host.selection().empty());
}

TEST_F(CommandTest, ServersAreAppliedToAndRemovedFromTheSelectedItem) {
    EXPECT_EQ(command("ApplyServer ItemMotionHandler Motion"), 0) << "nothing selected";

    EXPECT_EQ(command("SelectItem 40000000"), 1);
    EXPECT_EQ(host.selection(), std::vector<LWItemID>{bone});
    EXPECT_EQ(command("ApplyServer ItemMotionHandler First"), 1);
    EXPECT_EQ(command("ApplyServer CustomObjHandler Shape"), 1);
    EXPECT_EQ(command("ApplyServer ItemMotionHandler Second"), 1);

    const auto* items = static_cast<const LWItemInfo*>(Host::global()(LWSVC_ITEM_INFO, LW_USE_TRANSIENT));
    // The shape handler applied in between does not count, so Second is number 2 of its class.
    EXPECT_STREQ(items->server(bone, "ItemMotionHandler", 2), "Second");
    EXPECT_STREQ(items->server(bone, "CustomObjHandler", 1), "Shape");
    EXPECT_EQ(items->server(bone, "ItemMotionHandler", 3), nullptr);
    EXPECT_EQ(items->server(bone, "ItemMotionHandler", 0), nullptr);

    // Indices count within the class, from 1.
    EXPECT_EQ(command("RemoveServer ItemMotionHandler 3"), 0);
    // The item holds three servers but only two of this class, so 3 failed above and 1 removes
    // First. Second then moves down to index 1.
    EXPECT_EQ(command("RemoveServer ItemMotionHandler 1"), 1);
    EXPECT_EQ(servers(bone),
              (std::vector<std::string>{"CustomObjHandler Shape", "ItemMotionHandler Second"}));
    EXPECT_TRUE(servers(body).empty());

    // The id may carry a 0x prefix. Selecting the body replaces the bone in the selection and does
    // not add to it.
    EXPECT_EQ(command("SelectItem 0x10000000"), 1);
    EXPECT_EQ(host.selection(), std::vector<LWItemID>{body});
}

} // namespace
