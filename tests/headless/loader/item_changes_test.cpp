// Items removed and renumbered: what the scene does to its items, and the
// pairs handler instances are told.
#include "headless/host.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using Pairs = std::vector<std::pair<LWItemID, LWItemID>>;

// A custom object that follows its item through the lists it is told.
struct Follower {
    // Each changeID call adds one inner list of alternating old and new IDs. The handler functions
    // capture nothing, so the record is static, shared by every instance, and has to be emptied
    // between tests.
    static inline std::vector<std::vector<LWItemID>> told;

    static int activate(void* record) {
        auto& h = *static_cast<LWCustomObjHandler*>(record);
        h.create = [](void*, LWItemID item, LWError*) -> void* { return new LWItemID(item); };
        h.destroy = [](void* instance) { delete static_cast<LWItemID*>(instance); };
        // The list is pairs closed by an old ID of 0. Only list[0] ends the loop, because a new ID
        // of 0 is a real entry meaning the item was removed.
        h.changeID = [](void*, const LWItemID* list) {
            told.emplace_back();
            for (; list[0] != 0; list += 2) {
                told.back().insert(told.back().end(), {list[0], list[1]});
            }
        };
        return AFUNC_OK;
    }
};

class ItemChangesTest : public ::testing::Test {
protected:
    // The order of creation fixes the IDs the tests spell out: A, B and C are objects 0x10000000
    // to 0x10000002. A bone carries its owner's number in its low digits, so B's bones end in 1
    // and C's in 2.
    ItemChangesTest() {
        Follower::told.clear();
        host.registerServer("CustomObjHandler", "Follower", Follower::activate);
        a = scene.addObject("A");
        b = scene.addObject("B");
        bone0 = scene.addBone(b, "B0");
        bone1 = scene.addBone(b, "B1");
        c = scene.addObject("C");
        scene.setParent(c, a);
        cBone = scene.addBone(c, "C0");
        camera = scene.addCamera("Camera");
    }

    std::map<std::string, LWItemID> ids() const {
        std::map<std::string, LWItemID> out;
        for (const headless::Item& i : scene.items)
            out[i.name] = i.id;
        return out;
    }

    headless::Host host;
    headless::Scene& scene = host.scene();
    LWItemID a = 0, b = 0, bone0 = 0, bone1 = 0, c = 0, cBone = 0, camera = 0;
};

TEST_F(ItemChangesTest, RemovingAnItemRenumbersTheItemsAfterIt) {
    // Read before the removal, since afterwards the ID in a names B.
    const LWChanGroupID group = scene.item(a).channelGroup;
    const Pairs changes = host.removeItem(a);
    // B moves from number 1 to 0, so its bones are renumbered too although they stay with B. The
    // camera is numbered apart from the objects and does not appear.
    EXPECT_EQ(
        changes,
        (Pairs{{a, 0}, {b, a}, {bone0, 0x40000000u}, {bone1, 0x40010000u}, {c, b}, {cBone, 0x40000001u}}));
    EXPECT_EQ(ids(), (std::map<std::string, LWItemID>{{"B", a},
                                                      {"B0", 0x40000000u},
                                                      {"B1", 0x40010000u},
                                                      {"C", b},
                                                      {"C0", 0x40000001u},
                                                      {"Camera", camera}}));
    EXPECT_EQ(scene.item(b).parent, 0u) << "C takes A's parent";
    EXPECT_EQ(scene.item(0x40000001u).owner, b);
    EXPECT_EQ(scene.item(0x40000001u).parent, b);
    for (const headless::Channel& ch : scene.channels)
        EXPECT_NE(ch.group, group) << "A's channels went with it";
    // Two objects are left, numbered 0 and 1, so D gets number 2, which C had.
    EXPECT_EQ(scene.addObject("D"), c) << "the next object takes the next number";
}

TEST_F(ItemChangesTest, RemovingAnObjectTakesItsBones) {
    const Pairs changes = host.removeItem(b);
    // A comes before the removed object and keeps its ID, so it is not in the list.
    EXPECT_EQ(changes, (Pairs{{b, 0}, {bone0, 0}, {bone1, 0}, {c, b}, {cBone, 0x40000001u}}));
    EXPECT_EQ(host.removeItem(camera), (Pairs{{camera, 0}}));
    EXPECT_THROW(host.removeItem(camera), std::invalid_argument);
}

TEST_F(ItemChangesTest, ChangingIDsMovesEveryReferenceAtOnce) {
    scene.setGoal(a, c);
    // The swap has to be applied in one pass: a to c followed by c to a would bring both items
    // back to a. C is then found under a, and its parent link, which held a, holds c.
    host.changeItemIDs({{a, c}, {c, a}});
    EXPECT_EQ(scene.item(a).name, "C");
    EXPECT_EQ(scene.item(a).parent, c);
    EXPECT_EQ(scene.item(c).goal, a);
    EXPECT_EQ(scene.item(cBone).owner, a);
    // B is not in the list and keeps b, so A would collide with it.
    EXPECT_THROW(host.changeItemIDs({{a, b}}), std::invalid_argument) << "two items with one ID";
    EXPECT_THROW(host.changeItemIDs({{0x10000009u, 0x1000000Au}}), std::invalid_argument);
    EXPECT_THROW(host.changeItemIDs({{a, 0}}), std::invalid_argument) << "removing is removeItem's";
}

TEST_F(ItemChangesTest, ACustomObjectIsToldUnderTheIDItsItemHad) {
    // SelectItem reads the ID as hexadecimal without a prefix. This is C, the third object;
    // 30000000 below is the camera.
    ASSERT_TRUE(host.runCommand("SelectItem 10000002"));
    ASSERT_TRUE(host.runCommand("ApplyServer CustomObjHandler Follower"));
    ASSERT_TRUE(host.runCommand("SelectItem 30000000"));
    ASSERT_TRUE(host.runCommand("ApplyServer CustomObjHandler Follower"));
    host.removeItem(a);
    // Only C's object: the camera kept its ID.
    ASSERT_EQ(Follower::told.size(), 1u);
    // Six pairs make twelve values, so the instance also hears of items other than its own.
    EXPECT_EQ(Follower::told[0].size(), 12u) << "the whole list";
    EXPECT_EQ(host.selection(), std::vector<LWItemID>{camera});

    Follower::told.clear();
    // No closing zero is given here, though the handler reads up to one. Only the camera's
    // instance is told, as C is not in this list.
    host.reportItemChanges({camera, 0x30000001u});
    EXPECT_EQ(Follower::told.size(), 1u);
}

} // namespace
