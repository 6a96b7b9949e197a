// The host side of animation as the module reaches it: items' motion
// channels, envelopes made and keyed through the envelope service, item
// motion handlers applied with commands and run by "GoToFrame", controllers
// and IK goals.
#include "headless/host.h"
#include "support/host_helpers.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using headless::Host;
using headless::Vec3;

using kestrel_test::service;

// Members are initialized in declaration order, so host has to stay first: the scene reference and
// the service pointers below it are taken once the host exists.
class AnimationTest : public ::testing::Test {
protected:
    Host host;
    headless::Scene& scene = host.scene();
    const LWItemInfo* items = service<LWItemInfo>(LWSVC_ITEM_INFO);
    const LWChannelInfo* channels = service<LWChannelInfo>(LWSVC_CHANNEL_INFO);
    const LWEnvelopeFuncs* envelopes = service<LWEnvelopeFuncs>(LWSVC_ENVELOPES);
    LWCommandFunc* command =
        reinterpret_cast<LWCommandFunc*>(Host::global()(LWSVC_COMMAND, LW_USE_TRANSIENT));

    // Passing 0 to nextChannel starts the walk, passing a channel gives the one after it, and a
    // result of 0 ends it. The names come out in the group's own order, which the tests compare
    // exactly.
    std::vector<std::string> channelNames(LWItemID item) {
        std::vector<std::string> names;
        const LWChanGroupID group = items->chanGroup(item);
        for (LWChannelID c = channels->nextChannel(group, 0); c != 0; c = channels->nextChannel(group, c)) {
            names.push_back(channels->channelName(c));
        }
        return names;
    }

    // The first channel of that name in the item's group, as the module
    // looks for one.
    LWChannelID channel(LWItemID item, const std::string& name) {
        const LWChanGroupID group = items->chanGroup(item);
        for (LWChannelID c = channels->nextChannel(group, 0); c != 0; c = channels->nextChannel(group, c)) {
            if (name == channels->channelName(c)) {
                return c;
            }
        }
        // No channel has the id 0, so tests compare with it to show that a channel is absent.
        return 0;
    }

    Vec3 param(LWItemID item, LWItemParam which, double t) {
        // The vector starts at a value no test expects, so a component the service leaves
        // unwritten fails the comparison.
        LWDVector v = {-99, -99, -99};
        items->param(item, which, t, v);
        return {v[0], v[1], v[2]};
    }

    // The command service answers 1 for success, so a refused command gives false here.
    bool run(const std::string& line) { return command(line.c_str()) == 1; }

    // SelectItem takes the id in hex. A failed assertion returns from this helper alone, and the
    // calling test goes on.
    void select(LWItemID item) {
        char line[32];
        std::snprintf(line, sizeof line, "SelectItem %x", item);
        ASSERT_TRUE(run(line));
    }

    // Indices count from 1 within the class, and the first null name ends the list.
    std::vector<std::string> servers(LWItemID item, const char* className) {
        std::vector<std::string> names;
        for (int i = 1; const char* name = items->server(item, className, i); ++i) {
            names.push_back(name);
        }
        return names;
    }
};

// The tolerance absorbs the rounding of interpolated values. The component index is printed
// because one call checks three numbers.
void expectNear(const Vec3& actual, const Vec3& expected, const std::string& what) {
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(actual[k], expected[k], 1e-12) << what << " [" << k << "]";
    }
}

// ---- motion channels and envelopes

TEST_F(AnimationTest, ItemsHaveTheirMotionChannelsWithDefaultValues) {
    const LWItemID body = scene.addObject("Body");
    const LWItemID light = scene.addLight("Sun");
    const std::vector<std::string> motion = {"Position.X", "Position.Y", "Position.Z",
                                             "Rotation.H", "Rotation.P", "Rotation.B",
                                             "Scale.X",    "Scale.Y",    "Scale.Z"};
    std::vector<std::string> object = motion;
    // Dissolve comes tenth, after the nine motion channels, and belongs to objects: the light
    // below has the nine alone.
    object.push_back("Dissolve");
    EXPECT_EQ(channelNames(body), object);
    EXPECT_EQ(channelNames(light), motion);
    EXPECT_EQ(channels->channelType(channel(body, "Rotation.P")), LWET_ANGLE);
    EXPECT_EQ(channels->channelType(channel(body, "Position.Z")), LWET_DISTANCE);
    EXPECT_EQ(channels->channelParent(channel(body, "Scale.Y")), items->chanGroup(body));
    EXPECT_EQ(channels->channelEvaluate(channel(body, "Scale.Y"), 3.0), 1.0);
    EXPECT_EQ(channels->channelEvaluate(channel(body, "Position.X"), -3.0), 0.0);
}

TEST_F(AnimationTest, SceneMotionLivesInTheChannelsAndItsEnvelopes) {
    const LWItemID arm = scene.addObject("Arm");
    scene.setPosition(arm, 1, 2, 3);
    scene.keyRotation(arm, 1.0, 0.0, 0.5, 0.0);
    scene.keyRotation(arm, 2.0, 1.0, 0.5, 0.0);
    scene.keyRotation(arm, 4.0, 0.0, 0.5, 0.0);
    scene.setDissolve(arm, 0.25);
    EXPECT_EQ(channels->channelEvaluate(channel(arm, "Position.Y"), 9.0), 2.0);
    EXPECT_EQ(channels->channelEvaluate(channel(arm, "Dissolve"), 9.0), 0.25);
    // Time 3 is midway between the key of 1 at time 2 and the key of 0 at time 4.
    EXPECT_DOUBLE_EQ(channels->channelEvaluate(channel(arm, "Rotation.H"), 3.0), 0.5)
        << "linear between keys";
    EXPECT_EQ(envelopes->evaluate(channels->channelEnvelope(channel(arm, "Rotation.H")), 0.0), 0.0)
        << "the first key replaced the default";

    // Shaped heading: TCB keys, repeated after the last. The first key's
    // tangent is the whole rise and the middle key's is flat, so a quarter
    // into the first span the heading is 19/64.
    headless::Envelope& heading = scene.motion(arm, "Rotation.H");
    for (auto& k : heading.keys) {
        k.shape = LWENVSHAPE_TCB;
    }
    heading.post = LWENVBEH_REPEAT;
    // A quarter into the span, the rise contributes 3t² - 2t³ = 10/64 and the starting tangent t -
    // 2t² + t³ = 9/64. The keys cover three seconds, so 4.25 repeats 1.25.
    EXPECT_NEAR(param(arm, LWIP_ROTATION, 1.25)[0], 19.0 / 64.0, 1e-12);
    EXPECT_NEAR(param(arm, LWIP_ROTATION, 4.25)[0], 19.0 / 64.0, 1e-12);
    EXPECT_EQ(param(arm, LWIP_ROTATION, 1.25)[1], 0.5);

    // A channel shaped by hand keeps its keys when keys are added; a default
    // value gives way to the first key.
    scene.motion(arm, "Scale.X").keys.at(0).value = 2.0;
    scene.keyScale(arm, 1.0, 4, 4, 4);
    // X runs from the hand-set 2 at time 0 to 4 at time 1, which gives 3 half-way. Y and Z lost
    // their defaults and hold their single key of 4.
    EXPECT_EQ(param(arm, LWIP_SCALING, 0.5), (Vec3{3, 4, 4}));

    // A motion channel the module destroys counts as absent: 0, or 1 for scale.
    envelopes->destroy(channels->channelEnvelope(channel(arm, "Scale.Y")));
    envelopes->destroy(channels->channelEnvelope(channel(arm, "Position.Z")));
    EXPECT_EQ(param(arm, LWIP_SCALING, 0.0), (Vec3{2, 1, 4}));
    EXPECT_EQ(param(arm, LWIP_POSITION, 0.0), (Vec3{1, 2, 0}));
    // Setting a scale needs all three channels, and Scale.Y was destroyed above.
    EXPECT_THROW(scene.setScale(arm, 2, 2, 2), std::invalid_argument);
}

TEST_F(AnimationTest, EnvelopesAreMadeKeyedAndShapedThroughTheService) {
    const LWItemID bone = scene.addBone(scene.addObject("Body"), "Arm");
    const LWChanGroupID group = items->chanGroup(bone);
    const LWEnvelopeID h = envelopes->create(group, "KSHIK.H", LWET_ANGLE);
    const LWEnvelopeID p = envelopes->create(group, "KSHIK.P", LWET_ANGLE);
    ASSERT_NE(h, 0u);
    const std::vector<std::string> names = channelNames(bone);
    // A bone has the nine motion channels and no Dissolve, so the two new ones make eleven.
    ASSERT_EQ(names.size(), 11u);
    EXPECT_EQ(names[9], "KSHIK.H") << "after the motion channels, in creation order";
    EXPECT_EQ(names[10], "KSHIK.P");
    EXPECT_EQ(channels->channelEnvelope(channel(bone, "KSHIK.H")), h);
    EXPECT_EQ(channels->channelType(channel(bone, "KSHIK.H")), LWET_ANGLE);

    // New keys are TCB: the middle key of 0, 1, 0 is flat, so half-way into
    // the first span the curve is at 0.625 where a line would be at 0.5.
    const LWEnvKeyID k0 = envelopes->createKey(h, 0.0, 0.0);
    // The value 3 is a placeholder: the second key made at time 1 overwrites it with 1 and returns
    // this same id.
    const LWEnvKeyID k1 = envelopes->createKey(h, 1.0, 3.0);
    const LWEnvKeyID k2 = envelopes->createKey(h, 2.0, 0.0);
    EXPECT_EQ(envelopes->createKey(h, 1.0, 1.0), k1) << "a key at the same time is replaced";
    EXPECT_NE(k0, k2);
    EXPECT_DOUBLE_EQ(envelopes->evaluate(h, 1.0), 1.0);
    EXPECT_DOUBLE_EQ(envelopes->evaluate(h, 0.5), 0.625);
    EXPECT_DOUBLE_EQ(envelopes->evaluate(h, 7.0), 0.0) << "held after the last key";
    EXPECT_DOUBLE_EQ(channels->channelEvaluate(channel(bone, "KSHIK.H"), 0.5), 0.625);

    // Stepped into the middle key, linear out of it; repeated after the end.
    EXPECT_EQ(envelopes->setKeyShape(k1, LWENVSHAPE_STEPPED, nullptr), 1);
    const double unused[6] = {0, 0, 0, 0.5, -1.0, 0}; // tangents a linear key ignores
    EXPECT_EQ(envelopes->setKeyShape(k2, LWENVSHAPE_LINEAR, unused), 1);
    EXPECT_EQ(envelopes->setBehaviors(h, LWENVBEH_RESET, LWENVBEH_REPEAT), 1);
    // A key's shape governs the span leading into it. At 0.5 the stepped middle key still holds
    // the 0 before it, and at 1.5 the line from 1 to 0 is half-way. The keys span two seconds, so
    // 3.5 repeats 1.5. Before the first key, RESET gives 0.
    EXPECT_DOUBLE_EQ(envelopes->evaluate(h, 0.5), 0.0);
    EXPECT_DOUBLE_EQ(envelopes->evaluate(h, 1.5), 0.5);
    EXPECT_DOUBLE_EQ(envelopes->evaluate(h, 3.5), 0.5);
    EXPECT_DOUBLE_EQ(envelopes->evaluate(h, -0.5), 0.0);

    // Unknown handles and codes change nothing.
    EXPECT_EQ(envelopes->setKeyShape(k1, 6, nullptr), 0);
    EXPECT_EQ(envelopes->setKeyShape(0x7FFFFFFu, LWENVSHAPE_TCB, nullptr), 0);
    EXPECT_EQ(envelopes->setBehaviors(h, LWENVBEH_REPEAT, 6), 0);
    EXPECT_EQ(envelopes->setBehaviors(0x7FFFFFFu, LWENVBEH_RESET, LWENVBEH_RESET), 0);
    EXPECT_EQ(envelopes->createKey(0x7FFFFFFu, 0.0, 1.0), 0u);
    // This time lies past the last key, so the value would change if the refused calls had altered
    // the repeat behavior.
    EXPECT_DOUBLE_EQ(envelopes->evaluate(h, 3.5), 0.5);

    // Destroying takes the channel out of the group.
    envelopes->destroy(h);
    EXPECT_EQ(channel(bone, "KSHIK.H"), 0u);
    EXPECT_EQ(channelNames(bone).back(), "KSHIK.P");
    // A destroyed handle acts like an unknown one: it evaluates to 0 and takes no keys.
    EXPECT_EQ(envelopes->evaluate(h, 1.0), 0.0);
    EXPECT_EQ(envelopes->createKey(h, 1.0, 1.0), 0u);
    EXPECT_EQ(channels->channelEnvelope(channel(bone, "KSHIK.P")), p);

    // A free envelope belongs to no group; an unknown group makes none.
    const LWEnvelopeID free = envelopes->create(0, "Free", LWET_FLOAT);
    ASSERT_NE(free, 0u);
    envelopes->createKey(free, 0.0, 4.0);
    EXPECT_EQ(envelopes->evaluate(free, 9.0), 4.0);
    // Eleven channels less the destroyed one leave ten. The free envelope adds nothing to the
    // bone's group.
    EXPECT_EQ(channelNames(bone).size(), 10u);
    EXPECT_EQ(envelopes->create(0x7FFFFFFu, "Nowhere", LWET_FLOAT), 0u);
}

// ---- item motion handlers

// What one evaluation of a test handler saw.
struct Seen {
    std::string server;
    LWItemID item = 0;
    LWFrame frame = 0;
    LWTime time = 0.0;
    // Both vectors are read before the server's action runs, so they show what earlier handlers
    // and IK left and not what this handler sets.
    Vec3 position{};
    Vec3 rotation{};
};

// A server for tests. Its instances log their creation and destruction,
// and every evaluation logs what it sees and then runs `action`.
struct TestServer {
    explicit TestServer(std::string serverName, unsigned int handlerFlags = LWIMF_AFTERIK)
        : name(std::move(serverName)), flags(handlerFlags) {}

    std::string name;
    // With LWIMF_AFTERIK the handler runs after IK, and with 0 it runs before.
    unsigned int flags;
    // May be empty, in which case an evaluation is logged and changes nothing.
    std::function<void(const LWItemMotionAccess&)> action;
    // Handed back when the host activates the server. AFUNC_BADVERSION makes ApplyServer fail
    // before an instance is created.
    int activation = AFUNC_OK;
    LWError refusal = nullptr; // create refuses with it
    // The two logs belong to the test. They must be set before the server is applied, since create
    // writes to events and evaluate to seen.
    std::vector<std::string>* events = nullptr;
    std::vector<Seen>* seen = nullptr;
};

// Allocated by the handler's create callback and deleted by its destroy callback. It points at its
// server, which therefore has to outlive it.
struct TestInstance {
    const TestServer* server;
    LWItemID context;
};

// Gives lowercase hex without a prefix, the form SelectItem reads and the expected logs are
// written in, such as "40000000" for the first bone.
std::string hex(LWItemID id) {
    char text[16];
    std::snprintf(text, sizeof text, "%x", id);
    return text;
}

Vec3 vec(const LWDVector v) {
    return {v[0], v[1], v[2]};
}

// The callbacks capture nothing, so they can be stored as plain function pointers. The server
// reaches create through priv, and the other callbacks find it through the instance that create
// returned.
void fill(LWItemMotionHandler& h, TestServer& server) {
    h.priv = &server;
    h.create = [](void* priv, LWItemID context, LWError* error) -> void* {
        auto* s = static_cast<TestServer*>(priv);
        // The refusal comes before both the log entry and the allocation, so a refused instance
        // leaves nothing to destroy.
        if (s->refusal != nullptr) {
            *error = s->refusal;
            return nullptr;
        }
        s->events->push_back("create " + s->name + " " + hex(context));
        return new TestInstance{s, context};
    };
    h.destroy = [](void* instance) {
        auto* i = static_cast<TestInstance*>(instance);
        // The log entry reads the instance, so it has to come before the delete.
        i->server->events->push_back("destroy " + i->server->name + " " + hex(i->context));
        delete i;
    };
    h.evaluate = [](void* instance, const LWItemMotionAccess* access) {
        auto* i = static_cast<TestInstance*>(instance);
        LWDVector position, rotation;
        // The values are asked for through the access and not through item info, because only the
        // access carries changes made earlier in the same evaluation.
        access->getParam(access, LWIP_POSITION, access->time, position);
        access->getParam(access, LWIP_ROTATION, access->time, rotation);
        i->server->seen->push_back(
            Seen{i->server->name, access->item, access->frame, access->time, vec(position), vec(rotation)});
        if (i->server->action) {
            i->server->action(*access);
        }
    };
    h.flags = [](void* instance) { return static_cast<TestInstance*>(instance)->server->flags; };
}

// The first object gets the id 10000000 and the first bone 40000000. The expected logs spell these
// ids out, so adding items before these two would break them.
class HandlerTest : public AnimationTest {
protected:
    std::vector<std::string> events;
    std::vector<Seen> seen;
    LWItemID body = scene.addObject("Body");
    LWItemID arm = scene.addBone(body, "Arm");

    // A deque keeps its elements in place when it grows at the end. The registration callbacks
    // hold references to these servers and the instances hold pointers, which a growing vector
    // would leave dangling.
    std::deque<TestServer> testServers;

    // A server registered with the host; it lives as long as the test.
    TestServer& addServer(const std::string& name, unsigned int flags = LWIMF_AFTERIK) {
        TestServer& server = testServers.emplace_back(name, flags);
        server.events = &events;
        server.seen = &seen;
        // The callback holds a reference, so a test may still set the action, activation or
        // refusal after registering and before applying.
        host.registerServer("ItemMotionHandler", server.name, [&server](void* record) {
            fill(*static_cast<LWItemMotionHandler*>(record), server);
            return server.activation;
        });
        return server;
    }

    // The instances go before the servers they belong to.
    void TearDown() override {
        // This class's members are destroyed before the base class's host. Left to the host, the
        // instances would write to an event log and read servers that no longer exist.
        for (headless::Item& item : scene.items) {
            item.servers.clear();
        }
    }

    // ApplyServer works on the selection, so the item is selected first and stays selected
    // afterwards.
    bool apply(LWItemID item, const std::string& name) {
        select(item);
        return run("ApplyServer ItemMotionHandler " + name);
    }

    // Gives one entry per evaluation, in the order they ran, so a comparison checks both the
    // sequence and the number of runs.
    std::vector<std::string> order() const {
        std::vector<std::string> out;
        for (const Seen& s : seen) {
            out.push_back(s.server + " " + hex(s.item));
        }
        return out;
    }
};

TEST_F(HandlerTest, GoToFrameRunsHandlersInAppliedOrderAroundIK) {
    scene.timing.framesPerSecond = 24.0;
    scene.keyRotation(arm, 0.0, 0.1, 0.2, 0.3);
    scene.keyRotation(arm, 1.0, 1.1, 1.2, 1.3);
    // Heading stays keyframed while pitch and bank go to IK. The solved heading of 9 must
    // therefore not show up in what any handler sees.
    scene.setControllers(arm, LWIP_ROTATION, LWMC_KEYFRAMES, LWMC_IK, LWMC_IK);
    scene.setSolvedRotation(arm, 12, {9, 8, 7});
    addServer("First");
    addServer("Second");
    addServer("Early", 0);
    // Early is applied between the other two, so its place at the head of the log comes from its
    // flags and not from the order of application.
    ASSERT_TRUE(apply(arm, "First"));
    ASSERT_TRUE(apply(arm, "Early"));
    ASSERT_TRUE(apply(arm, "Second"));
    ASSERT_TRUE(apply(body, "Second"));
    size_t seenByListener = 0;
    // Notes how many evaluations have been logged when the listener is called. Four means the
    // handlers had all finished by then.
    host.setFrameListener([&](LWFrame) { seenByListener = seen.size(); });

    ASSERT_TRUE(run("GoToFrame 12"));
    // Before IK every item's early handlers, then IK, then every item's
    // handlers that run after it, items in scene order.
    EXPECT_EQ(order(), (std::vector<std::string>{"Early 40000000", "Second 10000000", "First 40000000",
                                                 "Second 40000000"}));
    EXPECT_EQ(seenByListener, 4u);
    ASSERT_EQ(seen.size(), 4u);
    // At 24 frames per second frame 12 is 0.5 seconds, half-way between the keys: 0.1 and 1.1 give
    // 0.6.
    expectNear(seen[0].rotation, {0.6, 0.7, 0.8}, "keyframed, before IK");
    expectNear(seen[2].rotation, {0.6, 8, 7}, "solved pitch and bank, keyframed heading");
    expectNear(seen[3].rotation, {0.6, 8, 7}, "second handler after IK");
    expectNear(seen[1].rotation, {0, 0, 0}, "the body");
    EXPECT_EQ(seen[2].frame, 12);
    EXPECT_EQ(seen[2].time, 0.5);
    expectNear(param(arm, LWIP_ROTATION, 0.5), {0.6, 0.7, 0.8}, "item info keeps the keyframed rotation");

    // Without a solution for the frame, IK leaves the keyframed rotation.
    seen.clear();
    ASSERT_TRUE(run("GoToFrame 18"));
    ASSERT_EQ(seen.size(), 4u);
    // Frame 18 is 0.75 seconds, so the heading is 0.1 + 0.75 = 0.85, and pitch and bank follow
    // their keys in the same way.
    expectNear(seen[2].rotation, {0.85, 0.95, 1.05}, "frame 18");
    EXPECT_EQ(seen[2].time, 0.75);
}

TEST_F(HandlerTest, HandlersChangeTheMotionOfOneEvaluationOnly) {
    scene.keyPosition(arm, 0.0, 0, 0, 0);
    scene.keyPosition(arm, 1.0, 3, 6, 9);
    scene.setRotation(arm, 0.1, 0.2, 0.3);
    // Bank alone stays keyframed here, so it is the one angle in which the early handler's change
    // can outlast IK.
    scene.setControllers(arm, LWIP_ROTATION, LWMC_IK, LWMC_IK, LWMC_KEYFRAMES);
    scene.setSolvedRotation(arm, 15, {-1, -2, -3});
    TestServer& mover = addServer("Mover");
    TestServer& watcher = addServer("Watcher");
    TestServer& early = addServer("Early", 0);
    std::vector<Vec3> elsewhere;
    mover.action = [](const LWItemMotionAccess& a) {
        const LWDVector up = {0, 100, 0};
        a.setParam(&a, LWIP_POSITION, up);
    };
    watcher.action = [&](const LWItemMotionAccess& a) {
        LWDVector v;
        // Asks for time 1, while frame 15 is evaluated at 0.5 seconds. A changed position applies
        // to the evaluated time and leaves other times to the keys.
        a.getParam(&a, LWIP_POSITION, 1.0, v);
        elsewhere.push_back(vec(v));
    };
    early.action = [](const LWItemMotionAccess& a) {
        const LWDVector turned = {5, 5, 5};
        a.setParam(&a, LWIP_ROTATION, turned);
        a.setParam(&a, LWIP_PIVOT, turned); // not motion: ignored
    };
    ASSERT_TRUE(apply(arm, "Mover"));
    ASSERT_TRUE(apply(arm, "Watcher"));
    ASSERT_TRUE(apply(arm, "Early"));

    ASSERT_TRUE(run("GoToFrame 15"));
    ASSERT_EQ(order(), (std::vector<std::string>{"Early 40000000", "Mover 40000000", "Watcher 40000000"}));
    expectNear(seen[1].position, {1.5, 3, 4.5}, "the mover starts from the keys");
    expectNear(seen[2].position, {0, 100, 0}, "the watcher sees what the mover set");
    expectNear(elsewhere.at(0), {3, 6, 9}, "at another time the keyframed position");
    // The early handler set all three angles to 5. IK then wrote -1 and -2 over heading and pitch,
    // and bank kept its 5.
    expectNear(seen[1].rotation, {-1, -2, 5}, "IK replaces its angles of what the early handler set");

    seen.clear();
    // Running the same frame again would start from y = 100 if the mover's change had been stored
    // in the scene.
    ASSERT_TRUE(run("GoToFrame 15"));
    expectNear(seen.at(1).position, {1.5, 3, 4.5}, "the next evaluation starts from the keys again");
    expectNear(param(arm, LWIP_POSITION, 0.5), {1.5, 3, 4.5}, "item info is unchanged");
}

TEST_F(HandlerTest, ServersAreAppliedAndRemovedByIndexWithTheirInstances) {
    addServer("A");
    addServer("B");
    ASSERT_TRUE(apply(arm, "A"));
    ASSERT_TRUE(apply(arm, "B"));
    // The same server may be applied twice to an item, and each application creates its own
    // instance.
    ASSERT_TRUE(apply(arm, "A"));
    select(body);
    ASSERT_TRUE(run("ApplyServer CustomObjHandler Shape")); // not registered: by name only
    EXPECT_EQ(servers(arm, "ItemMotionHandler"), (std::vector<std::string>{"A", "B", "A"}));
    EXPECT_EQ(servers(body, "CustomObjHandler"), std::vector<std::string>{"Shape"});
    EXPECT_EQ(events,
              (std::vector<std::string>{"create A 40000000", "create B 40000000", "create A 40000000"}));

    // The way the module takes a server off an item: remove the first of that
    // name, then look again from index 1.
    select(arm);
    // Removal moves later servers down, so the search restarts at 1 and the loop has no step of
    // its own. With A, B, A it removes index 1, passes B, removes index 2, then passes B again and
    // stops at the null name.
    for (int i = 1; const char* name = items->server(arm, "ItemMotionHandler", i);) {
        if (std::string(name) == "A") {
            ASSERT_TRUE(run("RemoveServer ItemMotionHandler " + std::to_string(i)));
            i = 1;
        } else {
            ++i;
        }
    }
    EXPECT_EQ(servers(arm, "ItemMotionHandler"), std::vector<std::string>{"B"});
    // Three creations and two destructions make five. B's instance is still alive.
    EXPECT_EQ(events.size(), 5u);
    EXPECT_EQ(events[3], "destroy A 40000000");
    EXPECT_EQ(events[4], "destroy A 40000000");
    // One server is left in the class, so index 2 is out of range.
    EXPECT_FALSE(run("RemoveServer ItemMotionHandler 2"));

    ASSERT_TRUE(run("GoToFrame 1"));
    EXPECT_EQ(order(), std::vector<std::string>{"B 40000000"});
}

TEST_F(HandlerTest, AServerThatRefusesIsNotApplied) {
    addServer("Old").activation = AFUNC_BADVERSION;
    addServer("Full").refusal = "No room";

    EXPECT_FALSE(apply(arm, "Old"));
    EXPECT_FALSE(apply(arm, "Full"));
    EXPECT_TRUE(servers(arm, "ItemMotionHandler").empty());
    EXPECT_TRUE(events.empty()) << "nothing was created, so nothing is destroyed";
    // Only the refusal from create gives the user a message. The bad version fails without one.
    ASSERT_EQ(host.messages().size(), 1u);
    EXPECT_EQ(host.messages()[0].kind, headless::Message::Kind::Error);
    EXPECT_EQ(host.messages()[0].line1, "No room");
    EXPECT_THROW(host.registerServer("UnknownHandler", "Shape", [](void*) { return AFUNC_OK; }),
                 std::invalid_argument);
}

TEST(HandlerLifetime, TheHostDestroysTheInstancesItStillHas) {
    // The logs and the server are declared outside the inner block because the host's destructor
    // still calls into them.
    std::vector<std::string> events;
    std::vector<Seen> seen;
    TestServer server{"Kept"};
    server.events = &events;
    server.seen = &seen;
    {
        Host host;
        const LWItemID item = host.scene().addObject("Body");
        host.registerServer("ItemMotionHandler", "Kept", [&server](void* record) {
            fill(*static_cast<LWItemMotionHandler*>(record), server);
            return AFUNC_OK;
        });
        ASSERT_TRUE(host.runCommand("SelectItem " + hex(item)));
        ASSERT_TRUE(host.runCommand("ApplyServer ItemMotionHandler Kept"));
        ASSERT_TRUE(host.runCommand("ApplyServer ItemMotionHandler Kept"));
    }
    // Both destructions come from the end of the block, as no command removed the servers. Two
    // applications gave two instances, and each is destroyed once.
    EXPECT_EQ(events, (std::vector<std::string>{"create Kept 10000000", "create Kept 10000000",
                                                "destroy Kept 10000000", "destroy Kept 10000000"}));
}

// ---- the IK channel creator's round trip

// Records each IK-controlled angle into the item's "KSHIK.H", "KSHIK.P" or
// "KSHIK.B" channel, through the services alone, as the module's handler does.
void recordIK(void*, const LWItemMotionAccess* access) {
    const auto* items = service<LWItemInfo>(LWSVC_ITEM_INFO);
    const auto* channels = service<LWChannelInfo>(LWSVC_CHANNEL_INFO);
    const auto* envelopes = service<LWEnvelopeFuncs>(LWSVC_ENVELOPES);
    LWDVector rotation;
    access->getParam(access, LWIP_ROTATION, access->time, rotation);
    // The controllers arrive in heading, pitch, bank order, the same order as the names below and
    // the components of the rotation.
    int types[3] = {};
    items->controller(access->item, LWIP_ROTATION, types);
    const LWChanGroupID group = items->chanGroup(access->item);
    const char* names[3] = {"KSHIK.H", "KSHIK.P", "KSHIK.B"};
    for (int k = 0; k < 3; ++k) {
        if (types[k] != LWMC_IK) {
            continue;
        }
        LWEnvelopeID envelope = 0;
        // The search ends at the first match, because a nonzero envelope fails the loop's
        // condition.
        for (LWChannelID c = channels->nextChannel(group, 0); c != 0 && envelope == 0;
             c = channels->nextChannel(group, c)) {
            if (std::string(channels->channelName(c)) == names[k]) {
                envelope = channels->channelEnvelope(c);
            }
        }
        // The channel is made at the first recorded frame. Later frames find it by name, which
        // keeps repeated passes from adding more.
        if (envelope == 0) {
            envelope = envelopes->create(group, names[k], LWET_ANGLE);
        }
        // A key at the same time is replaced, so going over a frame again updates its key instead
        // of adding one.
        envelopes->createKey(envelope, access->time, rotation[k]);
    }
}

TEST_F(AnimationTest, SolvedRotationsRecordedAtEachFrameCanBeReadBack) {
    const LWItemID body = scene.addObject("Body");
    const LWItemID thigh = scene.addBone(body, "Thigh");
    const LWItemID shin = scene.addBone(body, "Shin");
    scene.setRotation(thigh, 0.3, 0.0, 0.0);
    scene.setControllers(thigh, LWIP_ROTATION, LWMC_KEYFRAMES, LWMC_IK, LWMC_KEYFRAMES);
    // Runs from 0.05 at frame 0 to 1.65 at frame 4. No frame gives 0, so an envelope without keys
    // could not pass for a recorded one.
    auto pitch = [](LWFrame f) { return 0.05 + 0.1 * f * f; };
    for (LWFrame f = 0; f <= 4; ++f) {
        scene.setSolvedRotation(thigh, f, {1, pitch(f), 1});
    }
    host.registerServer("ItemMotionHandler", "KestrelKSH_IKChannelCreator", [](void* record) {
        auto& h = *static_cast<LWItemMotionHandler*>(record);
        h.evaluate = recordIK;
        // The handler has to run after IK. Before it, the pitch would still be the keyframed 0.
        h.flags = [](void*) { return static_cast<unsigned int>(LWIMF_AFTERIK); };
        return AFUNC_OK;
    });
    // The shin has the handler but no IK controllers, so it must end up with no new channel.
    for (LWItemID item : {thigh, shin}) {
        select(item);
        ASSERT_TRUE(run("ApplyServer ItemMotionHandler KestrelKSH_IKChannelCreator"));
    }

    // The second pass shows that recording again adds neither channels nor keys.
    for (int pass = 0; pass < 2; ++pass) {
        for (LWFrame f = 0; f <= 4; ++f) {
            ASSERT_TRUE(run("GoToFrame " + std::to_string(f)));
        }
    }
    EXPECT_EQ(channelNames(thigh).back(), "KSHIK.P");
    EXPECT_EQ(channelNames(thigh).size(), 10u) << "one channel, whatever the number of passes";
    EXPECT_EQ(channel(thigh, "KSHIK.H"), 0u);
    EXPECT_EQ(channelNames(shin).size(), 9u);
    const LWEnvelopeID recorded = channels->channelEnvelope(channel(thigh, "KSHIK.P"));
    for (LWFrame f = 0; f <= 4; ++f) {
        EXPECT_DOUBLE_EQ(envelopes->evaluate(recorded, scene.timeOf(f)), pitch(f)) << "frame " << f;
    }
    // Ten evaluations leave five keys, one for each frame.
    EXPECT_EQ(scene.findEnvelope(recorded)->curve.keys.size(), 5u);
}

// ---- controllers and goals

TEST_F(AnimationTest, ControllersGoalsAndGoalOrientationAreReported) {
    const LWItemID hand = scene.addBone(scene.addObject("Body"), "Hand");
    const LWItemID target = scene.addObject("Target");
    auto controllers = [&](LWItemParam which) {
        // -1 is no expected controller, so an entry the service leaves unwritten would show.
        std::array<int, 3> types = {-1, -1, -1};
        items->controller(hand, which, types.data());
        return types;
    };
    EXPECT_EQ(controllers(LWIP_ROTATION),
              (std::array<int, 3>{LWMC_KEYFRAMES, LWMC_KEYFRAMES, LWMC_KEYFRAMES}));
    scene.setControllers(hand, LWIP_ROTATION, LWMC_IK, LWMC_KEYFRAMES, LWMC_IK);
    scene.setControllers(hand, LWIP_POSITION, LWMC_ALIGN_TO_PATH, LWMC_KEYFRAMES, LWMC_TARGETING);
    EXPECT_EQ(controllers(LWIP_ROTATION), (std::array<int, 3>{LWMC_IK, LWMC_KEYFRAMES, LWMC_IK}));
    EXPECT_EQ(controllers(LWIP_POSITION),
              (std::array<int, 3>{LWMC_ALIGN_TO_PATH, LWMC_KEYFRAMES, LWMC_TARGETING}));
    // Scaling reports zeros when no controllers were set for it, while the pivot takes none and
    // throws.
    EXPECT_EQ(controllers(LWIP_SCALING), (std::array<int, 3>{0, 0, 0}));
    EXPECT_THROW(scene.setControllers(hand, LWIP_PIVOT, LWMC_IK, LWMC_IK, LWMC_IK), std::invalid_argument);

    EXPECT_EQ(items->goal(hand), 0u);
    scene.setGoal(hand, target, true);
    EXPECT_EQ(items->goal(hand), target);
    EXPECT_EQ(items->flags(hand) & LWITEMF_GOAL_ORIENT, static_cast<unsigned int>(LWITEMF_GOAL_ORIENT));
    // Leaving out the last argument turns goal orientation off again and keeps the goal.
    scene.setGoal(hand, target);
    EXPECT_EQ(items->goal(hand), target);
    EXPECT_EQ(items->flags(hand) & LWITEMF_GOAL_ORIENT, 0u);
    scene.setGoal(hand, target, true);
    scene.setGoal(hand, 0, true);
    EXPECT_EQ(items->goal(hand), 0u);
    EXPECT_EQ(items->flags(hand), 0u) << "no goal, no goal orientation";
    // Only two objects exist, so this id names no item and cannot be a goal.
    EXPECT_THROW(scene.setGoal(hand, 0x10000009u), std::invalid_argument);
}

} // namespace
