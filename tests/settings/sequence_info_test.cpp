/*
 * Checks the functions that edit export sequences: the list that holds them, the number fields
 * with their text copies, and the node, object, trigger and IFL material entries inside one
 * sequence. The list tests build a small list, apply one operation and compare the resulting
 * order. The entry tests add items first and then change or remove them, checking that ids and
 * flags stay paired and that absent items or bad indices leave the data as it was.
 */
#include "settings/sequence_info.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(SequenceInfo, NewSequenceHasTheDocumentedDefaults) {
    SequenceInfoList list;
    // newSequence appends and returns the position of the new entry, which other tests use
    // directly as a subscript.
    EXPECT_EQ(newSequence(list), 0);
    EXPECT_EQ(newSequence(list), 1);
    const SequenceInfo& seq = *list[1];
    EXPECT_EQ(seq.Name, "new");
    EXPECT_EQ(seq.StartFrame, 0);
    EXPECT_EQ(seq.StartFrameText, "0");
    EXPECT_EQ(seq.EndFrame, 0);
    EXPECT_EQ(seq.EndFrameText, "0");
    EXPECT_EQ(seq.FPS, 30);
    EXPECT_EQ(seq.FPSText, "30");
    EXPECT_EQ(seq.Priority, 1);
    EXPECT_EQ(seq.PriorityText, "1");
    EXPECT_EQ(seq.ScaleType, 1);
    EXPECT_EQ(seq.Cyclic, 0);
    EXPECT_EQ(seq.Blend, 0);
    EXPECT_EQ(seq.LegacyValueText, "0");
    EXPECT_TRUE(seq.NodeIDs.empty() && seq.ObjectIDs.empty() && seq.Triggers.empty() &&
                seq.IFLMaterials.empty());
    EXPECT_EQ(seq.UseGroundTransform, 0);
    EXPECT_EQ(seq.KAMFileName, "");
}

TEST(SequenceInfo, SettersKeepTheTextsInStep) {
    SequenceInfo seq;
    setStartFrame(seq, -5);
    setEndFrame(seq, 120);
    setFPS(seq, 24);
    setPriority(seq, 7);
    // The largest 32-bit signed value checks that the text holds all ten digits.
    setLegacyValue(seq, 2147483647);
    EXPECT_EQ(seq.StartFrameText, "-5");
    EXPECT_EQ(seq.EndFrameText, "120");
    EXPECT_EQ(seq.FPSText, "24");
    EXPECT_EQ(seq.PriorityText, "7");
    EXPECT_EQ(seq.LegacyValueText, "2147483647");
}

TEST(SequenceInfo, NodeFlagTexts) {
    // The position in the table is the flag mask: bit 1 gives P, bit 2 gives R and bit 4 gives S,
    // so 5 = 1 + 4 reads "P,S". No flags at all gives a single space, not an empty string.
    const char* expected[] = {" ", "P", "R", "P,R", "S", "P,S", "R,S", "P,R,S"};
    for (int flags = 0; flags < 8; ++flags)
        EXPECT_STREQ(nodeFlagText(flags), expected[flags]) << flags;
}

// Makes one sequence per character, named by that character, so "abc" gives three sequences whose
// order can be compared as a string.
SequenceInfoList listOf(const char* names) {
    SequenceInfoList list;
    for (const char* name = names; *name; ++name)
        list[newSequence(list)]->Name = std::string(1, *name);
    return list;
}

// Joins the names in list order; the counterpart of listOf, so an untouched list gives back the
// string it was built from.
std::string order(const SequenceInfoList& list) {
    std::string names;
    for (const auto& seq : list)
        names += seq->Name;
    return names;
}

TEST(SequenceList, MovesSwapNeighboursAndIgnoreTheEnds) {
    struct Case {
        bool up;
        int index;
        const char* order;
    };
    // Up at 2 swaps c with b and gives "acb"; down at 0 swaps a with b and gives "bac". Up at 0
    // and down at 2 have no neighbour to swap with, and -1, 3 and 5 are no positions in a list of
    // three, so all of these keep "abc".
    for (Case c :
         {Case{true, 0, "abc"}, Case{true, 2, "acb"}, Case{true, 3, "abc"}, Case{true, -1, "abc"},
          Case{false, 2, "abc"}, Case{false, 0, "bac"}, Case{false, -1, "abc"}, Case{false, 5, "abc"}}) {
        // A new list for each case keeps one move from affecting the next.
        SequenceInfoList list = listOf("abc");
        if (c.up)
            moveSequenceUp(list, c.index);
        else
            moveSequenceDown(list, c.index);
        EXPECT_EQ(order(list), c.order) << (c.up ? "up " : "down ") << c.index;
    }
}

TEST(SequenceList, DeleteRemovesOnlyValidIndices) {
    SequenceInfoList list = listOf("abc");
    // With three entries the last valid index is 2, so 3 tests the position just past the end.
    deleteSequence(list, 3);
    deleteSequence(list, -1);
    EXPECT_EQ(order(list), "abc");
    deleteSequence(list, 1);
    EXPECT_EQ(order(list), "ac");
    EXPECT_EQ(sequenceCount(list), 2);
    EXPECT_EQ(sequenceAt(list, 2), nullptr);
}

TEST(SequenceInfo, SequenceCoveringAFrameIsTheFirstInListOrder) {
    SequenceInfoList list;
    SequenceInfo& walk = *list[newSequence(list)];
    walk.Name = "walk";
    setStartFrame(walk, 10);
    setEndFrame(walk, 20);
    SequenceInfo& run = *list[newSequence(list)];
    run.Name = "run";
    setStartFrame(run, 15);
    setEndFrame(run, 30);

    struct Case {
        int frame;
        const char *name, *start, *end;
    };
    // Both ends of a range count as covered: 10 and 20 belong to walk, 30 to run. Frames 15 to 20
    // lie in both ranges, and 17 goes to walk because it was added first; 21 is the first frame
    // that only run covers.
    for (Case c : {Case{17, "walk", "10", "20"}, Case{10, "walk", "10", "20"}, Case{20, "walk", "10", "20"},
                   Case{21, "run", "15", "30"}, Case{30, "run", "15", "30"},
                   Case{40, "No Sequence", "-", "-"}, Case{9, "No Sequence", "-", "-"}}) {
        SequenceLabel label = sequenceLabelAtFrame(list, c.frame);
        EXPECT_EQ(label.Name, c.name) << c.frame;
        EXPECT_EQ(label.Start, c.start) << c.frame;
        EXPECT_EQ(label.End, c.end) << c.frame;
    }
    EXPECT_EQ(sequenceCoveringFrame(list, 40), nullptr);
}

TEST(SequenceInfo, NodeEntriesKeepTheirFlagsParallel) {
    SequenceInfo seq;
    EXPECT_TRUE(addNode(seq, 11, kNodePosition));
    EXPECT_TRUE(addNode(seq, 22, kNodeRotation | kNodeScale));
    EXPECT_FALSE(addNode(seq, 11, kNodeScale)) << "a present item is not added twice";
    EXPECT_EQ(nodeFlags(seq, 11), kNodePosition);
    EXPECT_EQ(nodeFlags(seq, 33), 0);
    EXPECT_FALSE(setNodeFlags(seq, 33, 1));
    EXPECT_TRUE(setNodeFlags(seq, 22, kNodeScale));

    // Item 11 sits at position 0 of both vectors. Erasing it from only one of them would pair item
    // 22 with the wrong flags. Removing 44, which was never added, has no effect.
    removeNode(seq, 11);
    removeNode(seq, 44);
    EXPECT_EQ(seq.NodeIDs, (std::vector<LWItemID>{22}));
    EXPECT_EQ(seq.NodeFlags, (std::vector<std::int32_t>{kNodeScale}));
    EXPECT_EQ(nodeCount(seq), 1);
}

TEST(SequenceInfo, SettingAndClearingNodeBits) {
    struct Case {
        bool present;
        std::int32_t before;
        bool set;
        std::int32_t bits;
        bool result;
        bool presentAfter;
        std::int32_t after;
    };
    // Rotation is bit 2 and scale is bit 4: clearing rotation from 3 leaves 1, and setting scale
    // on 1 gives 5. An entry is dropped when a clear leaves it with no bits, so clearing from 2
    // removes it.
    const Case cases[] = {
        {true, 2, false, kNodeRotation, true, false, 0}, // last bit cleared: entry removed
        {true, 3, false, kNodeRotation, true, true, 1},
        {true, 1, false, kNodeRotation, true, true, 1}, // clearing an unset bit keeps the entry
        {false, 0, false, kNodeRotation, false, false, 0},
        {true, 1, true, kNodeScale, true, true, 5},
        {false, 0, true, kNodeRotation, true, true, 2}, // setting on an absent item adds it
    };
    for (const Case& c : cases) {
        SequenceInfo seq;
        // Item 99 goes in first, so item 5 is never at position 0, and a change applied to the
        // wrong position shows up in the flags of 99.
        addNode(seq, 99, 7);
        if (c.present)
            addNode(seq, 5, c.before);
        // Only clearNodeBits has a result to check here; the set cases keep this true, which is
        // the value their table rows expect.
        bool result = true;
        if (c.set)
            setNodeBits(seq, 5, c.bits);
        else
            result = clearNodeBits(seq, 5, c.bits);
        SCOPED_TRACE(testing::Message() << "before " << c.before << (c.set ? " set " : " clear ") << c.bits);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(hasNode(seq, 5), c.presentAfter);
        EXPECT_EQ(nodeFlags(seq, 5), c.after);
        EXPECT_EQ(nodeFlags(seq, 99), 7) << "other entries keep their flags";
        EXPECT_EQ(seq.NodeIDs.size(), seq.NodeFlags.size());
    }
}

TEST(SequenceInfo, AnyNodeHasFlagsNeedsAllBitsInOneEntry) {
    SequenceInfo seq;
    EXPECT_FALSE(anyNodeHasFlags(seq, kNodeScale));
    addNode(seq, 1, kNodePosition);
    addNode(seq, 2, kNodeRotation);
    // Item 1 has position and item 2 has rotation, but the flags of different entries are not
    // combined.
    EXPECT_FALSE(anyNodeHasFlags(seq, kNodePosition | kNodeRotation));
    EXPECT_TRUE(anyNodeHasFlags(seq, kNodeRotation));
    // Setting bits adds to those already present: rotation 2 joined with scale and position gives
    // 7 for item 2.
    setNodeBits(seq, 2, kNodeScale | kNodePosition);
    EXPECT_TRUE(anyNodeHasFlags(seq, kNodePosition | kNodeRotation | kNodeScale));
}

TEST(SequenceInfo, ObjectsAreAListOfTheirOwn) {
    SequenceInfo seq;
    addNode(seq, 5, kNodePosition);
    EXPECT_FALSE(hasObject(seq, 5));
    // The object is not listed yet, so setting a bit adds it; clearing that only bit further down
    // removes it again, and a second clear then finds nothing and returns false.
    setObjectBits(seq, 5, kObjectVisibility);
    EXPECT_EQ(objectFlags(seq, 5), kObjectVisibility);
    EXPECT_FALSE(addObject(seq, 5, 0));
    EXPECT_TRUE(clearObjectBits(seq, 5, kObjectVisibility));
    EXPECT_FALSE(hasObject(seq, 5));
    EXPECT_FALSE(clearObjectBits(seq, 5, kObjectVisibility));
    EXPECT_EQ(nodeFlags(seq, 5), kNodePosition);
    EXPECT_EQ(objectCount(seq), 0);
}

TEST(SequenceInfo, TriggersKeepTextsAndRefuseBadIndices) {
    SequenceInfo seq;
    // The arguments after the sequence are trigger number, frame, state and invert-on-reverse; the
    // result is the index of the new trigger.
    EXPECT_EQ(addTrigger(seq, 3, 12, 1, 0), 0);
    EXPECT_EQ(addTrigger(seq, -4, 40, 0, 1), 1);
    EXPECT_EQ(triggerCount(seq), 2);
    EXPECT_EQ(triggerAt(seq, 1)->TriggerNumberText, "-4");
    EXPECT_EQ(triggerAt(seq, 1)->FrameText, "40");

    EXPECT_TRUE(setTrigger(seq, 0, 8, 99, 0, 1));
    // This refers to the trigger at index 0 and must not be used once that trigger is deleted at
    // the end of the test.
    const TriggerInfo& first = *triggerAt(seq, 0);
    EXPECT_EQ(first.TriggerNumberText, "8");
    EXPECT_EQ(first.FrameText, "99");
    EXPECT_EQ(triggerState(seq, 0), 0);
    EXPECT_EQ(triggerInvertOnReverse(seq, 0), 1);

    EXPECT_FALSE(setTrigger(seq, 2, 1, 1, 1, 1));
    EXPECT_FALSE(triggerIndexValid(seq, 2));
    EXPECT_FALSE(triggerIndexValid(seq, -1));
    EXPECT_EQ(triggerAt(seq, 2), nullptr);
    // A bad index reads as 0, the same as a trigger whose state really is 0; only
    // triggerIndexValid tells the two apart.
    EXPECT_EQ(triggerState(seq, -1), 0);
    EXPECT_EQ(triggerInvertOnReverse(seq, 5), 0);
    EXPECT_FALSE(deleteTrigger(seq, 2));
    EXPECT_TRUE(deleteTrigger(seq, 0));
    // Deleting index 0 moved the second trigger down, so the number -4 is now found there.
    EXPECT_EQ(triggerAt(seq, 0)->TriggerNumber, -4);
}

TEST(SequenceInfo, IflKeysAreMatchedOnBothValues) {
    SequenceInfo seq;
    // The three keys share values on either side, so a comparison of only one of the two values
    // would refuse the second or the third.
    EXPECT_TRUE(addIflMaterial(seq, {7, 100}));
    EXPECT_TRUE(addIflMaterial(seq, {7, 101}));
    EXPECT_TRUE(addIflMaterial(seq, {8, 100}));
    EXPECT_FALSE(addIflMaterial(seq, {7, 100})) << "a listed key is not added again";
    EXPECT_EQ(iflMaterialCount(seq), 3);

    MaterialKey key;
    EXPECT_TRUE(iflMaterialAt(seq, 2, key));
    EXPECT_EQ(key, (MaterialKey{8, 100}));
    // Fills the output with a value that is not listed, to show that a failed lookup leaves it
    // untouched.
    key = {1, 1};
    EXPECT_FALSE(iflMaterialAt(seq, 3, key));
    EXPECT_EQ(key, (MaterialKey{1, 1}));

    // Both 8 and 101 occur in the list, but not together in one key, so nothing is removed.
    EXPECT_FALSE(removeIflMaterial(seq, {8, 101}));
    EXPECT_TRUE(removeIflMaterial(seq, {7, 100}));
    EXPECT_FALSE(hasIflMaterial(seq, {7, 100}));
    EXPECT_TRUE(hasIflMaterial(seq, {7, 101}));
}

} // namespace
