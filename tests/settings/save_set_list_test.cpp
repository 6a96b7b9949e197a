/*
 * Checks the list of save sets and a few helpers that change a single set. The fixture tests share
 * a starting point of three created sets with the last one active, then destroy, select or create
 * sets and look at the active pointer, the count and the positions. The remaining tests need no
 * list and call the helpers on a local CLWData.
 */
#include "settings/save_set_list.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class SaveSetListTest : public ::testing::Test {
protected:
    // Members are initialised in declaration order, so sets must stay declared before the three
    // pointers, whose initialisers call create() on it. The same order puts first, second and
    // third at positions 0, 1 and 2.
    SaveSetListTest() : first(sets.create()), second(sets.create()), third(sets.create()) {}

    SaveSetList sets;
    CLWData* first;
    CLWData* second;
    CLWData* third;
};

TEST_F(SaveSetListTest, TheLastCreatedIsTheOnlyActiveOne) {
    EXPECT_EQ(sets.count(), 3);
    EXPECT_EQ(sets.active(), third);
    EXPECT_FALSE(first->Active);
    EXPECT_FALSE(second->Active);
    EXPECT_EQ(sets.at(0), first);
    EXPECT_EQ(sets.at(2), third);
    EXPECT_EQ(sets.at(3), nullptr);
    EXPECT_EQ(sets.at(-1), nullptr);
}

TEST_F(SaveSetListTest, DestroyingTheActiveOneActivatesTheFirstRemaining) {
    sets.destroy(third);
    EXPECT_EQ(sets.active(), first);
    EXPECT_FALSE(second->Active);
    EXPECT_EQ(sets.count(), 2);

    // Selecting second makes the next destroy hit the active set again, this time with first as
    // the only one left to take over.
    sets.select(second);
    sets.destroy(second);
    EXPECT_EQ(sets.active(), first);
    EXPECT_EQ(sets.count(), 1);
}

TEST_F(SaveSetListTest, DestroyingAnInactiveOneKeepsTheActiveAndShiftsIndices) {
    sets.destroy(first);
    EXPECT_EQ(sets.active(), third);
    EXPECT_EQ(sets.count(), 2);
    // From here on the pointer serves only as a lookup key; the set behind it is destroyed and
    // must not be dereferenced.
    EXPECT_EQ(sets.indexOf(first), -1);
    EXPECT_EQ(sets.indexOf(second), 0);
    EXPECT_EQ(sets.indexOf(third), 1);
    EXPECT_EQ(sets.at(0), second);

    // The empty slot stays behind: new sets are appended after it.
    CLWData* fourth = sets.create();
    EXPECT_EQ(sets.indexOf(fourth), 2);
    EXPECT_EQ(sets.at(2), fourth);
}

TEST_F(SaveSetListTest, SelectingAnUnlistedSetKeepsTheActiveOne) {
    sets.select(first);
    EXPECT_EQ(sets.active(), first);
    EXPECT_FALSE(third->Active);

    sets.destroy(second);
    sets.select(second); // already destroyed
    EXPECT_EQ(sets.active(), first);
    // A default-constructed set has Active already true, which is what lets the last check show
    // that select() left it alone.
    CLWData outsider;
    sets.select(&outsider);
    sets.select(nullptr);
    EXPECT_EQ(sets.active(), first);
    EXPECT_TRUE(outsider.Active) << "an unlisted set is not touched";
}

TEST_F(SaveSetListTest, NewSetsStartFromDefaultsNotFromTheActiveOne) {
    // These edits go to the active set, so a create() that copied it would fail the checks below.
    third->KSHFileName = "C:/out/ship.ksh";
    renameSaveSet(*third, "Ship");
    third->ScaleFactor = 3.0f;
    CLWData* fresh = sets.create();
    EXPECT_EQ(fresh->SaveSetName, "Default");
    EXPECT_EQ(fresh->KSHFileName, "");
    EXPECT_EQ(fresh->ScaleFactor, 1.0f);
    EXPECT_TRUE(fresh->Active);
    EXPECT_EQ(fresh->LoadedVersion, -1);
}

TEST_F(SaveSetListTest, DestroyAllEmptiesTheList) {
    sets.destroyAll();
    EXPECT_EQ(sets.count(), 0);
    EXPECT_EQ(sets.active(), nullptr);
    EXPECT_EQ(sets.at(0), nullptr);
    CLWData* again = sets.create();
    EXPECT_EQ(sets.indexOf(again), 0);
    EXPECT_EQ(sets.active(), again);
}

TEST(SaveSetName, RenameKeepsAtMost255Characters) {
    CLWData data;
    renameSaveSet(data, std::string(300, 'n'));
    EXPECT_EQ(data.SaveSetName, std::string(255, 'n'));
    renameSaveSet(data, "");
    EXPECT_EQ(data.SaveSetName, "");
}

} // namespace

namespace {

TEST(MaterialSurfaces, PositionsFollowAppendOrderAndTextureMapsNeverMatch) {
    CLWData data;
    addMaterialSurface(data, 0); // a texture-map material
    addMaterialSurface(data, 41);
    addMaterialSurface(data, 0);
    addMaterialSurface(data, 42);
    // Surface 0 takes up positions 0 and 2, which pushes 41 to 1 and 42 to 3, yet looking up 0
    // itself gives -1.
    EXPECT_EQ(materialSurfaceIndex(data, 41), 1);
    EXPECT_EQ(materialSurfaceIndex(data, 42), 3);
    EXPECT_EQ(materialSurfaceIndex(data, 43), -1);
    EXPECT_EQ(materialSurfaceIndex(data, 0), -1) << "a polygon without surface has no material";
    clearMaterialSurfaces(data);
    EXPECT_EQ(materialSurfaceIndex(data, 41), -1);
}

TEST(DetailLevels, PixelSizeKeepsItsTextInStep) {
    CLWData data;
    EXPECT_EQ(data.DetailPixelSizeText[5], "0");
    setDetailPixelSize(data, 5, -12);
    EXPECT_EQ(data.DetailPixelSize[5], -12);
    EXPECT_EQ(data.DetailPixelSizeText[5], "-12");
    // The valid levels are 0 to kMaxDetailLevels - 1, so this index is one past the end and the
    // call must change nothing.
    setDetailPixelSize(data, kMaxDetailLevels, 7); // no such level
    setDetailPixelSize(data, -1, 7);
    EXPECT_EQ(data.DetailPixelSize[kMaxDetailLevels - 1], 0);
}

} // namespace
