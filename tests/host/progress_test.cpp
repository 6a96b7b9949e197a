// The module's one progress monitor over the host's monitor service.
#include "headless/host.h"
#include "host/progress.h"
#include "host/services.h"
#include "support/module_session.h"

#include <gtest/gtest.h>

namespace {

// Drives the progress functions, which share one module-wide monitor, and reads from the host's
// records what reached it. The expected order is open, any number of steps, then close, with the
// services acquired beforehand. A record stays in host.monitors() after its monitor closes, so the
// tests can look at it afterwards.
class ProgressTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(module.acquired(), AFUNC_OK); }

    headless::Host host;
    kestrel_test::ModuleSession module; // after the host, whose services it acquires
};

TEST_F(ProgressTest, OpenStepAndCloseDriveOneHostMonitor) {
    openProgress("KSH file export", 10, 7, "Starting...");
    EXPECT_TRUE(progressOpen());
    stepProgress(1, "Building materials");
    // A step of 0 adds its line without moving the position, which is why three lines go with a
    // position of 1 out of 7.
    stepProgress(0, "-- a line only");
    closeProgress();
    EXPECT_FALSE(progressOpen());

    ASSERT_EQ(host.monitors().size(), 1u);
    const headless::MonitorRecord& m = host.monitors()[0];
    EXPECT_TRUE(m.setUp && m.initialised && m.done && m.destroyed);
    EXPECT_EQ(m.title, "KSH file export");
    EXPECT_EQ(m.flags, 10u);
    EXPECT_FALSE(m.hasHistoryFile);
    EXPECT_EQ(m.total, 7u);
    EXPECT_EQ(m.position(), 1u);
    EXPECT_EQ(m.lines(), (std::vector<std::string>{"Starting...", "Building materials", "-- a line only"}));
}

TEST_F(ProgressTest, OnlyOneMonitorIsOpenAtATime) {
    openProgress("First", 10, 3, "Starting...");
    // While the first monitor is open a second open is dropped, text included, and the next step
    // goes to the first. The opening text does not count as a step.
    openProgress("Second", 10, 5, "ignored");
    stepProgress(1, "step");
    ASSERT_EQ(host.monitors().size(), 1u);
    EXPECT_EQ(host.monitors()[0].title, "First");
    EXPECT_EQ(host.monitors()[0].steps.size(), 1u);

    closeProgress();
    openProgress("Third", 10, 1, "again");
    ASSERT_EQ(host.monitors().size(), 2u);
    EXPECT_EQ(host.monitors()[1].title, "Third");
    closeProgress();
}

TEST_F(ProgressTest, WithoutAMonitorStepAndCloseDoNothing) {
    stepProgress(1, "nobody listens");
    closeProgress();
    EXPECT_FALSE(progressOpen());
    EXPECT_TRUE(host.monitors().empty());
}

TEST_F(ProgressTest, AUserStopIsNotHonoured) {
    // The host now asks to stop, yet both steps still count and the monitor stays open until it is
    // closed.
    host.setMonitorAbort(true);
    openProgress("Export", 10, 2, "Starting...");
    stepProgress(1, "one");
    stepProgress(1, "two");
    EXPECT_TRUE(progressOpen());
    EXPECT_EQ(host.monitors()[0].position(), 2u);
    closeProgress();
}

TEST_F(ProgressTest, ResetForgetsTheOpenMonitor) {
    openProgress("Export", 10, 2, "Starting...");
    // The host keeps its record of the monitor, but the module no longer reaches it, so the later
    // step leaves no trace there.
    resetHostServices();
    EXPECT_FALSE(progressOpen());
    stepProgress(1, "lost");
    EXPECT_TRUE(host.monitors()[0].steps.empty());
}

TEST_F(ProgressTest, AHostWithoutMonitorsShowsNothing) {
    // SetUp has already acquired the services and a repeated call would only return that result,
    // so the new system id needs a reset to take effect.
    resetHostServices();
    host.setSystemId(0x20000000u); // not Layout: no monitor service acquired
    ASSERT_EQ(acquireHostServices(headless::Host::global()), AFUNC_OK);
    openProgress("Export", 10, 2, "Starting...");
    EXPECT_FALSE(progressOpen());
    EXPECT_TRUE(host.monitors().empty());
}

} // namespace
