// The IK setup command and the server helpers it uses, on the headless
// host: which items get the IK channel creator, which lose it with their
// KSHIK channels, and the commands and monitor lines that show it.
#include "headless/host.h"
#include "host/services.h"
#include "plugins/ik_channel_creator.h"
#include "plugins/ik_setup.h"
#include "plugins/item_servers.h"
#include "support/ik_channel_creator_server.h"
#include "support/module_session.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The command a successful apply is expected to issue. It names no item, so the tests expect a
// SelectItem for the right item just before it.
const std::string kApply = std::string("ApplyServer ItemMotionHandler ") + kIKChannelCreatorServer;

// Hex digits without a prefix: the first object's ID 0x10000000 gives "SelectItem 10000000", well
// within the 32 bytes.
std::string select(LWItemID item) {
    char text[32];
    std::snprintf(text, sizeof text, "SelectItem %x", item);
    return text;
}

class IKSetupTest : public ::testing::Test {
protected:
    // The body runs once the members below exist, so the server is registered after the module
    // session has acquired its services.
    IKSetupTest() { registerIKChannelCreatorServer(host); }

    // Goes round applyItemServer, which refuses a server the item already has; this is how the
    // tests get an item with two applications. A failed ASSERT here ends only this helper, not the
    // test that called it.
    void applyByHand(LWItemID item, const std::string& server) {
        ASSERT_TRUE(host.runCommand(select(item)));
        ASSERT_TRUE(host.runCommand("ApplyServer ItemMotionHandler " + server));
    }
    // Names in the order the item holds them, which is the order the command's index counts in.
    // The item must be in the scene, as the result of find is not tested.
    std::vector<std::string> servers(LWItemID item) const {
        std::vector<std::string> names;
        for (const headless::Server& s : scene.find(item)->servers)
            names.push_back(s.name);
        return names;
    }
    // The texts issued since the last clearRecords. A command that failed is reported as a test
    // failure but still listed, so the comparison that follows shows the whole sequence.
    std::vector<std::string> commands() const {
        std::vector<std::string> texts;
        for (const headless::CommandRecord& c : host.commands()) {
            EXPECT_TRUE(c.ok) << c.text;
            texts.push_back(c.text);
        }
        return texts;
    }
    // Only the item's own channels whose names start with KSHIK: rfind with position 0 is a prefix
    // test. Motion channels such as Rotation.H are left out.
    std::vector<std::string> channelNames(LWItemID item) const {
        std::vector<std::string> names;
        for (const headless::Channel& c : scene.channels)
            if (c.group == scene.find(item)->channelGroup && c.name.rfind("KSHIK", 0) == 0)
                names.push_back(c.name);
        return names;
    }

    // Declared first because the two members below are initialised from it or depend on it; it is
    // also destroyed last, after the module session.
    headless::Host host;
    kestrel_test::ModuleSession module; // after the host, whose services it acquires
    headless::Scene& scene = host.scene();
};

TEST_F(IKSetupTest, ServerHelpersApplyOnceRemoveEveryApplicationAndDeleteTheNamedChannel) {
    const LWItemID item = scene.addObject("Crane");
    // Nothing matches, so the helper returns false before it even selects the item.
    EXPECT_FALSE(removeItemServer(item, "ItemMotionHandler", kIKChannelCreatorServer));
    EXPECT_TRUE(host.commands().empty());

    EXPECT_TRUE(applyItemServer(item, "ItemMotionHandler", kIKChannelCreatorServer));
    EXPECT_EQ(commands(), (std::vector<std::string>{"SelectItem 10000000", kApply}));
    host.clearRecords();
    EXPECT_FALSE(applyItemServer(item, "ItemMotionHandler", kIKChannelCreatorServer));
    EXPECT_TRUE(host.commands().empty()) << "already applied: nothing is issued";

    // Another server before two applications: the index counts within the class.
    applyByHand(item, "Other");
    applyByHand(item, kIKChannelCreatorServer);
    host.clearRecords();
    ASSERT_EQ(servers(item),
              (std::vector<std::string>{kIKChannelCreatorServer, "Other", kIKChannelCreatorServer}));
    // Indices start at 1 and shift down as servers go. From {IK, Other, IK} the first match is 1;
    // that leaves {Other, IK}, where the remaining match is 2. Reusing the old position 3 would
    // miss it.
    EXPECT_TRUE(removeItemServer(item, "ItemMotionHandler", kIKChannelCreatorServer));
    EXPECT_EQ(commands(),
              (std::vector<std::string>{"SelectItem 10000000", "RemoveServer ItemMotionHandler 1",
                                        "SelectItem 10000000", "RemoveServer ItemMotionHandler 2"}));
    EXPECT_EQ(servers(item), (std::vector<std::string>{"Other"}));

    scene.addEnvelope(scene.item(item).channelGroup, "KSHIK.P", LWET_ANGLE);
    // False tells that no channel had that name; the group holds only KSHIK.P and the motion
    // channels at this point.
    EXPECT_FALSE(deleteItemChannel(item, "KSHIK.H"));
    EXPECT_FALSE(deleteItemChannel(item, "kshik.p")) << "names are matched exactly";
    EXPECT_TRUE(deleteItemChannel(item, "KSHIK.P"));
    EXPECT_EQ(scene.findItemChannel(item, "KSHIK.P"), nullptr);
    EXPECT_NE(scene.findItemChannel(item, "Rotation.H"), nullptr);
}

TEST_F(IKSetupTest, AppliesTheHandlerToIKItemsAndRemovesItWithItsChannelsFromTheOthers) {
    const LWItemID rig = scene.addObject("Rig");
    const LWItemID thigh = scene.addBone(rig, "Thigh");
    const LWItemID shin = scene.addBone(rig, "Shin");
    scene.addBone(rig, "Toe");
    const LWItemID crane = scene.addObject("Crane");
    scene.addObject("Plain");
    const LWItemID old = scene.addObject("Old");

    // One rotation axis under IK is enough, whichever it is: the second one for Thigh, the first
    // one for Crane.
    scene.setControllers(thigh, LWIP_ROTATION, LWMC_KEYFRAMES, LWMC_IK, LWMC_KEYFRAMES);
    scene.setControllers(crane, LWIP_ROTATION, LWMC_IK, LWMC_KEYFRAMES, LWMC_KEYFRAMES);
    // The shin was IK-controlled once: applied twice, with recorded channels.
    applyByHand(shin, kIKChannelCreatorServer);
    applyByHand(shin, kIKChannelCreatorServer);
    for (const char* name : {"KSHIK.H", "KSHIK.P"})
        scene.addEnvelope(scene.item(shin).channelGroup, name, LWET_ANGLE);
    applyByHand(old, "Other");
    applyByHand(old, kIKChannelCreatorServer);
    // Drops the commands issued by hand above, so that the records hold only what the setup itself
    // does.
    host.clearRecords();

    runIKSetup();
    ASSERT_EQ(host.monitors().size(), 1u);
    const headless::MonitorRecord& first = host.monitors()[0];
    EXPECT_EQ(first.title, "IK Setup for KSH Exporter");
    EXPECT_EQ(first.flags, 10u);
    // The progress counts the objects Rig, Crane, Plain and Old; the three bones add lines but no
    // steps.
    EXPECT_EQ(first.total, 4u);
    EXPECT_EQ(first.position(), 4u);
    EXPECT_TRUE(first.done && first.destroyed);
    // Bones are listed under their object before the next object starts. Toe and Plain have
    // neither IK nor the server, so they get no second line, and Shin gets a single one although
    // two applications are removed.
    EXPECT_EQ(first.lines(),
              (std::vector<std::string>{
                  "Starting...",
                  "Working on object Rig",
                  "-- Working on bone Thigh",
                  "---- Bone is controlled by IK...Added motion plug-in",
                  "-- Working on bone Shin",
                  "---- Bone is no longer controlled by IK...Removing motion plug-in and KSHIK envelopes",
                  "-- Working on bone Toe",
                  "Working on object Crane",
                  "---- Object is controlled by IK...Added motion plug-in",
                  "Working on object Plain",
                  "Working on object Old",
                  "---- Object is no longer controlled by IK...Removing motion plug-in and KSHIK envelopes",
              }));
    // Both of Shin's removals use index 1, because the second application moves up once the first
    // is gone. Old's is at 2, behind "Other". Deleting the KSHIK channels issues no command, so
    // none is expected here.
    EXPECT_EQ(commands(), (std::vector<std::string>{select(thigh), kApply, select(shin),
                                                    "RemoveServer ItemMotionHandler 1", select(shin),
                                                    "RemoveServer ItemMotionHandler 1", select(crane), kApply,
                                                    select(old), "RemoveServer ItemMotionHandler 2"}));
    EXPECT_EQ(servers(thigh), (std::vector<std::string>{kIKChannelCreatorServer}));
    EXPECT_EQ(servers(crane), (std::vector<std::string>{kIKChannelCreatorServer}));
    EXPECT_TRUE(servers(shin).empty());
    EXPECT_EQ(servers(old), (std::vector<std::string>{"Other"}));
    EXPECT_TRUE(channelNames(shin).empty());

    // The applied handlers run: stepping through frames records the solved angles.
    scene.setSolvedRotation(thigh, 1, {0.0, 0.4, 0.0});
    // Going to a frame makes the host evaluate the handlers. Each records only the axis under IK:
    // pitch for Thigh, heading for Crane, which gets its channel although no solved rotation was
    // set for it.
    ASSERT_TRUE(host.runCommand("GoToFrame 1"));
    EXPECT_EQ(channelNames(thigh), (std::vector<std::string>{"KSHIK.P"}));
    EXPECT_EQ(channelNames(crane), (std::vector<std::string>{"KSHIK.H"}));
    host.clearRecords();

    // A second run must change nothing. Items still under IK are reported as done already, and
    // Shin and Old, now without the server, pass like any plain item.
    runIKSetup();
    ASSERT_EQ(host.monitors().size(), 1u);
    EXPECT_EQ(host.monitors()[0].lines(),
              (std::vector<std::string>{"Starting...", "Working on object Rig", "-- Working on bone Thigh",
                                        "---- Bone is controlled by IK...Already has motion plug-in",
                                        "-- Working on bone Shin", "-- Working on bone Toe",
                                        "Working on object Crane",
                                        "---- Object is controlled by IK...Already has motion plug-in",
                                        "Working on object Plain", "Working on object Old"}));
    EXPECT_TRUE(host.commands().empty());
    EXPECT_EQ(channelNames(thigh), (std::vector<std::string>{"KSHIK.P"})) << "recorded keys stay";
}

} // namespace
