// What the host records of the module's use of it: service lookups,
// messages and progress monitors.
#include "headless/host.h"
#include "support/host_helpers.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using headless::Host;
using headless::Message;

using kestrel_test::service;

// Lookups are counted exactly, so an extra service request anywhere in this test changes the total
// checked at the end.
TEST(Records, EveryServiceIsOfferedUntilHiddenAndLookupsAreRecorded) {
    Host host;
    const char* names[] = {LWSVC_MESSAGES,   LWSVC_SURFACES,        LWSVC_TEXTURES,     LWSVC_IMAGES,
                           LWSVC_RASTER,     LWSVC_INSTANCE_UPDATE, LWSVC_SYSTEM_ID,    LWSVC_ITEM_INFO,
                           LWSVC_SCENE_INFO, LWSVC_OBJECT_INFO,     LWSVC_BONE_INFO,    LWSVC_INTERFACE_INFO,
                           LWSVC_MONITOR,    LWSVC_TIME_INFO,       LWSVC_CHANNEL_INFO, LWSVC_VIEWPORT_INFO,
                           LWSVC_ENVELOPES,  LWSVC_COMMAND,         LWSVC_SCENE_OBJECTS};
    for (const char* name : names) {
        EXPECT_NE(Host::global()(name, LW_USE_TRANSIENT), nullptr) << name;
    }
    EXPECT_EQ(Host::global()("No Such Service", LW_USE_TRANSIENT), nullptr);
    // Hiding comes after the loop, which has already found this same service, so the null result
    // that follows is due to hiding alone.
    host.hideService(LWSVC_BONE_INFO);
    EXPECT_EQ(Host::global()(LWSVC_BONE_INFO, LW_USE_TRANSIENT), nullptr);
    // The 19 names plus the unknown one and the hidden one make 21: lookups that return null are
    // recorded as well.
    EXPECT_EQ(host.lookups().size(), std::size(names) + 2);
    EXPECT_EQ(host.lookups().back(), LWSVC_BONE_INFO);
}

TEST(Records, SystemIdIsALayoutValueUntilConfigured) {
    Host host;
    // Before configuration the product bits are zero while the id as a whole is not, so code that
    // masks out the product sees 0 and code that tests the full value sees something set.
    EXPECT_EQ(*service<LWSystemID>(LWSVC_SYSTEM_ID) & LWSYS_PRODUCT_MASK, 0u);
    EXPECT_NE(*service<LWSystemID>(LWSVC_SYSTEM_ID), 0u);
    host.setSystemId(0x30000001u);
    EXPECT_EQ(*service<LWSystemID>(LWSVC_SYSTEM_ID), 0x30000001u);
}

TEST(Records, MessagesAreRecordedEchoedAndQuestionsAnswered) {
    Host host;
    std::ostringstream echo;
    host.setEcho(&echo);
    const auto* messages = service<LWMessageFuncs>(LWSVC_MESSAGES);

    // A null second line is recorded as an empty string, which the check on line2 below relies on.
    messages->info("Cannot open the user interface!", nullptr);
    messages->error("You must provide a KSH filename.", "");
    // The host answers 1 to a question by default; after setOkCancelAnswer(false) the same
    // question gets 0. Both are recorded, as entries 2 and 3.
    EXPECT_EQ(messages->okCancel("Delete Save Set", "Are you sure?", ""), 1);
    host.setOkCancelAnswer(false);
    EXPECT_EQ(messages->okCancel("Delete Save Set", "Are you sure?", ""), 0);

    // Asserted rather than expected, because the checks below index up to entry 3.
    ASSERT_EQ(host.messages().size(), 4u);
    EXPECT_EQ(host.messages()[0].kind, Message::Kind::Info);
    EXPECT_EQ(host.messages()[0].line2, "");
    EXPECT_EQ(host.messages()[1].kind, Message::Kind::Error);
    EXPECT_EQ(host.messages()[1].line1, "You must provide a KSH filename.");
    EXPECT_EQ(host.messages()[3].kind, Message::Kind::OkCancel);
    EXPECT_EQ(host.messages()[3].title, "Delete Save Set");
    EXPECT_NE(echo.str().find("error: You must provide a KSH filename."), std::string::npos);
}

TEST(Records, MonitorsRecordTheirSetupAndEverySteppedLine) {
    Host host;
    std::ostringstream echo;
    host.setEcho(&echo);
    const auto* monitor = service<LWLMonFuncs>(LWSVC_MONITOR);

    const LWMonitorID id = monitor->create();
    monitor->setup(id, "KSH file export", LWLMON_REVIEW | LWLMON_IMMEDIATE, nullptr);
    monitor->init(id, 6, "Starting...");
    EXPECT_EQ(monitor->step(id, 1, "Building materials"), 0);
    // A step of 0 adds its line to the record without moving the position.
    monitor->step(id, 0, "-- a line");
    // From here step() returns 1 to ask the caller to stop, yet the step that reports the abort is
    // still counted and its line kept.
    host.setMonitorAbort(true);
    EXPECT_EQ(monitor->step(id, 2, "Building nodes"), 1);
    monitor->done(id);
    monitor->destroy(id);
    // A step on a destroyed monitor leaves no trace: neither its count nor its line appears in the
    // checks below.
    monitor->step(id, 1, "after destroy");

    ASSERT_EQ(host.monitors().size(), 1u);
    const headless::MonitorRecord& m = host.monitors()[0];
    EXPECT_EQ(m.title, "KSH file export");
    // The two flags passed to setup(), combined into one value.
    EXPECT_EQ(m.flags, 10u);
    EXPECT_FALSE(m.hasHistoryFile);
    EXPECT_EQ(m.total, 6u);
    // The steps 1 + 0 + 2 give 3; the late step after destroy() would have made it 4.
    EXPECT_EQ(m.position(), 3u);
    // The text given to init() counts as the first line, ahead of those from the steps.
    EXPECT_EQ(m.lines(),
              (std::vector<std::string>{"Starting...", "Building materials", "-- a line", "Building nodes"}));
    EXPECT_TRUE(m.done && m.destroyed);
    EXPECT_NE(echo.str().find("[3/6] Building nodes"), std::string::npos);
}

TEST(Records, RastersKeepTheirPixelsAndBlits) {
    Host host;
    const auto* raster = service<LWRasterFuncs>(LWSVC_RASTER);
    const LWRasterID r = raster->create(4, 2, 0);
    raster->drawRGBPixel(r, 3, 1, 10, 20, 30);
    // In a 4 by 2 raster x runs from 0 to 3. Pixel (4, 1) would start at byte (1 * 4 + 4) * 3 =
    // 24, just past the 24 bytes of pixel data.
    raster->drawRGBPixel(r, 4, 1, 99, 99, 99); // outside: ignored
    raster->blitPanel(r, 0, 0, 7, 100, 4, 4, 2);
    raster->destroy(r);

    ASSERT_EQ(host.rasters().size(), 1u);
    const headless::Raster& stored = host.rasters()[0];
    // Pixels are stored row by row with three bytes each, so the last component of (3, 1) is byte
    // 23, the final one.
    EXPECT_EQ(stored.rgb[(1 * 4 + 3) * 3 + 2], 30);
    EXPECT_EQ(stored.blits.size(), 1u);
    // destroy() only marks the record, so pixels and blits can still be inspected afterwards.
    EXPECT_TRUE(stored.destroyed);
    // A zero width yields the id 0 instead of a raster.
    EXPECT_EQ(raster->create(0, 5, 0), 0u);
}

} // namespace
