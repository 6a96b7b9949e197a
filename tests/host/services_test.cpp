// The one-time acquisition of host services, against the headless host.
#include "headless/host.h"
#include "host/services.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Acquires services from a headless host with varied system ids and hidden services, then checks
// the result code and what hostServices() publishes. The outcome is kept in module-wide state, so
// a fresh attempt needs resetHostServices() first. The host logs each lookup, which lets the tests
// pin the order and number of requests. These lists are in lookup order, and the system id is
// asked for between them.
const std::vector<std::string> kAlways = {LWSVC_MESSAGES, LWSVC_SURFACES, LWSVC_TEXTURES,
                                          LWSVC_IMAGES,   LWSVC_RASTER,   LWSVC_INSTANCE_UPDATE};
// The system id is in neither list because its absence is tolerated, while hiding any name listed
// here makes acquisition fail on a Layout host.
const std::vector<std::string> kLayoutOnly = {LWSVC_ITEM_INFO, LWSVC_SCENE_INFO,     LWSVC_OBJECT_INFO,
                                              LWSVC_BONE_INFO, LWSVC_INTERFACE_INFO, LWSVC_MONITOR,
                                              LWSVC_TIME_INFO, LWSVC_CHANNEL_INFO,   LWSVC_VIEWPORT_INFO,
                                              LWSVC_ENVELOPES, LWSVC_COMMAND};

class AcquisitionTest : public ::testing::Test {
protected:
    void SetUp() override { resetHostServices(); }
    // The published pointers come from this fixture's host, so they are dropped before it is
    // destroyed.
    void TearDown() override { resetHostServices(); }

    // Starts from a reset so that the host is really asked. The outcome stays published for the
    // caller to inspect, and only the named service is shown again: one hidden earlier stays
    // hidden.
    int acquireWithout(const std::string& name) {
        resetHostServices();
        host.hideService(name);
        const int result = acquireHostServices(headless::Host::global());
        host.showService(name);
        return result;
    }

    headless::Host host;
};

TEST_F(AcquisitionTest, LayoutHostGivesEveryServiceInOrder) {
    ASSERT_EQ(acquireHostServices(headless::Host::global()), AFUNC_OK);

    std::vector<std::string> expected = kAlways;
    expected.push_back(LWSVC_SYSTEM_ID);
    expected.insert(expected.end(), kLayoutOnly.begin(), kLayoutOnly.end());
    // The whole log is compared, 6 + 1 + 11 = 18 names, so an extra, missing or reordered lookup
    // fails.
    EXPECT_EQ(host.lookups(), expected);

    const HostServices& s = hostServices();
    EXPECT_TRUE(s.layout);
    EXPECT_EQ(s.systemId, host.systemId());
    EXPECT_EQ(s.global, headless::Host::global());
    const void* tables[] = {s.messages, s.surfaces, s.textures,      s.images,    s.raster,
                            s.items,    s.scene,    s.objects,       s.bones,     s.monitor,
                            s.time,     s.channels, s.interfaceInfo, s.viewports, s.envelopes};
    for (const void* t : tables) {
        EXPECT_NE(t, nullptr);
    }
    // The command service is called directly rather than read as a table, so it is tested by
    // running a command and looking at its effect on the scene.
    ASSERT_NE(s.command, nullptr);
    EXPECT_EQ(s.command("GoToFrame 3"), 1);
    EXPECT_EQ(host.scene().timing.currentFrame, 3);
}

TEST_F(AcquisitionTest, AnyMissingRequiredServiceFailsAndPublishesNothing) {
    std::vector<std::string> required = kAlways;
    required.insert(required.end(), kLayoutOnly.begin(), kLayoutOnly.end());
    for (const std::string& name : required) {
        EXPECT_EQ(acquireWithout(name), AFUNC_BADGLOBAL) << name;
        // Even when the last lookup fails, after all the others have succeeded, nothing found so
        // far may show.
        EXPECT_EQ(hostServices().messages, nullptr) << name;
        EXPECT_EQ(hostServices().global, nullptr) << name;
    }
}

TEST_F(AcquisitionTest, SystemIdDecidesWhetherLayoutServicesAreNeeded) {
    // In these rows an id whose top four bits are zero counts as Layout, whatever the lower bits
    // hold: 0x0FFFFFFF does, 0x10000000 does not.
    const struct {
        LWSystemID id;
        bool hideItemInfo;
        int result;
        bool layout;
    } cases[] = {
        {0x10000000u, true, AFUNC_OK, false},        // not Layout: Layout services are not asked for
        {0x30001234u, false, AFUNC_OK, false},       //
        {0x0FFFFFFFu, true, AFUNC_BADGLOBAL, false}, // Layout: all of them needed
        {0x0FFFFFFFu, false, AFUNC_OK, true},        //
    };
    for (const auto& c : cases) {
        resetHostServices();
        host.clearRecords();
        host.setSystemId(c.id);
        if (c.hideItemInfo) {
            host.hideService(LWSVC_ITEM_INFO);
        }
        EXPECT_EQ(acquireHostServices(headless::Host::global()), c.result) << std::hex << c.id;
        EXPECT_EQ(hostServices().layout, c.layout) << std::hex << c.id;
        // Undoes the hiding so that it does not carry over into the next row.
        host.showService(LWSVC_ITEM_INFO);
        if (!c.layout && c.result == AFUNC_OK) {
            // Six common services and the system id make seven lookups.
            EXPECT_EQ(host.lookups().size(), kAlways.size() + 1) << "stops after the system id";
            EXPECT_EQ(hostServices().items, nullptr);
            EXPECT_EQ(hostServices().systemId, c.id);
        }
    }
}

TEST_F(AcquisitionTest, HostWithoutSystemIdIsTakenForLayout) {
    EXPECT_EQ(acquireWithout(LWSVC_SYSTEM_ID), AFUNC_OK);
    EXPECT_TRUE(hostServices().layout);
    EXPECT_EQ(hostServices().systemId, 0u);

    resetHostServices();
    // Without a system id the Layout services are still required, so hiding one more must fail.
    // The helper restores only the command service, and the system id stays hidden throughout.
    host.hideService(LWSVC_SYSTEM_ID);
    EXPECT_EQ(acquireWithout(LWSVC_COMMAND), AFUNC_BADGLOBAL);
}

TEST_F(AcquisitionTest, LaterCallsAnswerTheFirstResultWithoutAskingTheHost) {
    host.hideService(LWSVC_MESSAGES);
    EXPECT_EQ(acquireHostServices(headless::Host::global()), AFUNC_BADGLOBAL);
    host.showService(LWSVC_MESSAGES);
    // Counted after the first attempt, so that any lookup made by the second one would show.
    const size_t asked = host.lookups().size();
    EXPECT_EQ(acquireHostServices(headless::Host::global()), AFUNC_BADGLOBAL);
    EXPECT_EQ(host.lookups().size(), asked);

    resetHostServices();
    EXPECT_EQ(acquireHostServices(headless::Host::global()), AFUNC_OK);
    // A success is kept as well: hiding a service afterwards neither changes the answer nor takes
    // back the table.
    host.hideService(LWSVC_MESSAGES);
    EXPECT_EQ(acquireHostServices(headless::Host::global()), AFUNC_OK);
    EXPECT_NE(hostServices().messages, nullptr);
}

TEST_F(AcquisitionTest, NoLookupFunctionFails) {
    EXPECT_EQ(acquireHostServices(nullptr), AFUNC_BADGLOBAL);
    EXPECT_EQ(hostServices().messages, nullptr);
}

} // namespace
