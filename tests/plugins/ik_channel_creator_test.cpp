// The IK channel creator as the host runs it: activation, the handler's
// callbacks, and the channels it keys while the host steps through frames.
#include "headless/host.h"
#include "host/services.h"
#include "plugins/ik_channel_creator.h"
#include "support/ik_channel_creator_server.h"
#include "support/module_session.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Applies the channel creator to items of a headless scene by command, steps through frames so
// that the host evaluates it, and reads back the channels it keyed. In the fixture an item is set
// up first, then apply() attaches the handler, goToFrames() triggers the keying, and ikChannels()
// tells which channels exist. Activation is tested outside the fixture, because it has to start
// with no services acquired and therefore resets the module-wide state itself.
class IKChannelCreatorTest : public ::testing::Test {
protected:
    IKChannelCreatorTest() { registerIKChannelCreatorServer(host); }

    // The server is applied to the current selection, so the item is selected first. A failed
    // assertion leaves only this helper, and the calling test goes on.
    void apply(LWItemID item) {
        ASSERT_TRUE(host.runCommand("SelectItem " + hex(item)));
        ASSERT_TRUE(host.runCommand(std::string("ApplyServer ItemMotionHandler ") + kIKChannelCreatorServer));
    }
    // Both ends are included: frames 0 to 3 are four evaluations.
    void goToFrames(LWFrame first, LWFrame last) {
        for (LWFrame f = first; f <= last; ++f)
            ASSERT_TRUE(host.runCommand("GoToFrame " + std::to_string(f)));
    }
    // Commands expect the id in hexadecimal without a prefix. A 32-bit id needs at most eight
    // digits, which fit the buffer with the terminator.
    static std::string hex(LWItemID item) {
        char text[16];
        std::snprintf(text, sizeof text, "%x", item);
        return text;
    }
    // The result follows the order of kIKChannelNames, so expected lists must be written as
    // heading, pitch, bank.
    std::vector<std::string> ikChannels(LWItemID item) {
        std::vector<std::string> present;
        for (const char* name : kIKChannelNames)
            if (scene.findItemChannel(item, name))
                present.push_back(name);
        return present;
    }

    headless::Host host;
    kestrel_test::ModuleSession module; // after the host, whose services it acquires
    headless::Scene& scene = host.scene();
};

TEST(IKChannelCreatorActivation, ChecksTheVersionAndTheHostsServices) {
    // An earlier test may have left an acquisition result behind, and it would be returned in
    // place of a new attempt.
    resetHostServices();
    headless::Host host;
    LWItemMotionHandler handler{};
    ItemMotionInterface ui;
    // The versions on either side of the accepted 4 are refused, and the null checks after the
    // loop show that a refusal fills in nothing.
    for (int version : {3, 5}) {
        EXPECT_EQ(activateIKChannelCreator(version, headless::Host::global(), &handler, nullptr),
                  AFUNC_BADVERSION);
        EXPECT_EQ(activateIKChannelCreatorInterface(version, headless::Host::global(), &ui, nullptr),
                  AFUNC_BADVERSION);
    }
    EXPECT_EQ(handler.evaluate, nullptr);
    EXPECT_EQ(ui.options, nullptr);

    host.hideService(LWSVC_MESSAGES);
    EXPECT_EQ(activateIKChannelCreator(4, headless::Host::global(), &handler, nullptr), AFUNC_BADGLOBAL);
    // The failure is remembered, so showing the service again would not help without this reset.
    resetHostServices();
    host.showService(LWSVC_MESSAGES);
    ASSERT_EQ(activateIKChannelCreator(4, headless::Host::global(), &handler, nullptr), AFUNC_OK);
    ASSERT_EQ(activateIKChannelCreatorInterface(4, headless::Host::global(), &ui, nullptr), AFUNC_OK);

    // The instance is the item id itself cast to a pointer, not an allocated object, which is why
    // the later callbacks can be called with null.
    EXPECT_EQ(handler.create(nullptr, 0x10000000u, nullptr), reinterpret_cast<void*>(0x10000000u));
    EXPECT_STREQ(handler.describe(nullptr), "KSH Exporter IK Channel Creator");
    // The handler asks to run after IK, since before that the solved angles would not be there to
    // record.
    EXPECT_EQ(handler.flags(nullptr), static_cast<unsigned int>(LWIMF_AFTERIK));
    EXPECT_EQ(handler.copy(nullptr, nullptr), nullptr);
    EXPECT_EQ(handler.load(nullptr, nullptr), nullptr);
    EXPECT_EQ(handler.save(nullptr, nullptr), nullptr);
    ASSERT_NE(handler.destroy, nullptr);

    EXPECT_EQ(ui.panel, 0u);
    EXPECT_EQ(ui.command, nullptr);
    EXPECT_EQ(ui.options(nullptr), nullptr);
    ASSERT_EQ(host.messages().size(), 1u);
    EXPECT_EQ(host.messages()[0].kind, headless::Message::Kind::Info);
    EXPECT_EQ(host.messages()[0].line1, "KSH Exporter IK Channel Creator");
    EXPECT_EQ(host.messages()[0].line2,
              "This plug-in will create a KSHIK channel for objects\nthat are animated using IK.");
    // No fixture cleans up here, and the services must not outlive the local host they came from.
    resetHostServices();
}

// Only the angles that IK controls get a channel, of the angle type, keyed
// with what IK solved at each frame the host evaluated.
TEST_F(IKChannelCreatorTest, RecordsTheSolvedAnglesOfIKControlledChannelsOnly) {
    // The last row has an angle driven by targeting: being controlled by something other than
    // keyframes is not enough to get a channel.
    struct Case {
        std::array<int, 3> controllers;
        std::vector<std::string> channels;
    } cases[] = {
        {{LWMC_IK, LWMC_KEYFRAMES, LWMC_KEYFRAMES}, {"KSHIK.H"}},
        {{LWMC_KEYFRAMES, LWMC_IK, LWMC_IK}, {"KSHIK.P", "KSHIK.B"}},
        {{LWMC_IK, LWMC_IK, LWMC_IK}, {"KSHIK.H", "KSHIK.P", "KSHIK.B"}},
        {{LWMC_KEYFRAMES, LWMC_TARGETING, LWMC_KEYFRAMES}, {}},
    };
    const LWItemID body = scene.addObject("Body");
    for (const Case& c : cases) {
        // A new bone for each row keeps the channels of one case from showing up in the next.
        const LWItemID bone = scene.addBone(body, "Bone");
        // These angles differ from all the solved ones, so recording the item's own rotation
        // instead of the IK result would be noticed.
        scene.setRotation(bone, 0.1, 0.2, 0.3);
        scene.setControllers(bone, LWIP_ROTATION, c.controllers[0], c.controllers[1], c.controllers[2]);
        // Each angle has its own value at each frame, axis + 1 + f: the heading at frame 2 is 3
        // and the bank at frame 3 is 6. A swapped axis or a shifted frame therefore fails.
        for (LWFrame f = 0; f <= 3; ++f)
            scene.setSolvedRotation(bone, f, {1.0 + f, 2.0 + f, 3.0 + f});
        apply(bone);
        goToFrames(0, 3);
        // A second pass replaces the keys at the same times.
        goToFrames(0, 3);

        ASSERT_EQ(ikChannels(bone), c.channels) << c.controllers[0] << c.controllers[1] << c.controllers[2];
        for (int axis = 0; axis < 3; ++axis) {
            const headless::Channel* channel = scene.findItemChannel(bone, kIKChannelNames[axis]);
            // Whether the channel should exist was settled by the comparison above, so an absent
            // one is simply passed over.
            if (channel == nullptr)
                continue;
            EXPECT_EQ(channel->type, LWET_ANGLE);
            // Eight evaluations leave four keys, one for each frame time.
            EXPECT_EQ(channel->curve.keys.size(), 4u);
            for (LWFrame f = 0; f <= 3; ++f)
                EXPECT_DOUBLE_EQ(scene.evaluateEnvelope(channel->envelope, scene.timeOf(f)), axis + 1.0 + f)
                    << kIKChannelNames[axis] << " frame " << f;
        }
    }
}

} // namespace
