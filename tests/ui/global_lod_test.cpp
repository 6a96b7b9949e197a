// The "Global LOD List" with its detail-level editors, and the "Node List"
// of the "Nodes" tab.
#include "panel_user_fixture.h"

#include "settings/object_list.h"

#include <string>
#include <vector>

namespace {

using namespace headless::act;
using headless::Table;

// These eight editors act on the selected row of the list, and they are expected to be ghosted or
// usable together.
const char* const kEditors[] = {"LOD Pixel Size:",       "This is a billboard detail (ksLastDetail)",
                                "No. of Equator Steps:", "No. of Polar Steps:",
                                "Polar Angle:",          "Render textures at this dimension:",
                                "Include poles",         "Render using this detail level:"};

using GlobalLodTest = PanelUserTest;

// The popup shows one more than the number stored: "3" stores 2 and gives levels 0 to 2, shown as
// Detail-1 to Detail-3. "None" stores 0 and must give no rows at all, not a single one.
TEST_F(GlobalLodTest, TheListHasARowPerLevelInUse) {
    struct Case {
        const char* levels;
        Table rows;
    };
    const Case cases[] = {
        {"None", {}},
        {"3", {{"Detail-1", "0", "No"}, {"Detail-2", "0", "No"}, {"Detail-3", "0", "No"}}},
        {"8",
         {{"Detail-1", "0", "No"},
          {"Detail-2", "0", "No"},
          {"Detail-3", "0", "No"},
          {"Detail-4", "0", "No"},
          {"Detail-5", "0", "No"},
          {"Detail-6", "0", "No"},
          {"Detail-7", "0", "No"},
          {"Detail-8", "0", "No"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.levels);
        run({choose("Total Levels of Detail:", c.levels)});
        const headless::Control& list = control("Global LOD List");
        EXPECT_EQ(list.titles, (std::vector<std::string>{"Detail No.", "Pixel Size", "Billboard"}));
        EXPECT_EQ(list.widths, (std::vector<int>{100, 200, 100}));
        EXPECT_EQ(list.rows, c.rows);
    }
}

// Usable editors need both levels and a selected row within them. With "2" chosen the rows in use
// are 0 and 1, so row 3 is blank. With "None" even row 0 does not count, although the stored
// number is 0 as well.
TEST_F(GlobalLodTest, TheEditorsAreUsableOnlyForASelectedLevelInUse) {
    struct Case {
        const char* what;
        std::vector<headless::Action> actions;
        bool usable;
    };
    const Case cases[] = {
        {"no row", {choose("Total Levels of Detail:", "3")}, false},
        {"a row", {choose("Total Levels of Detail:", "3"), select("Global LOD List", 2)}, true},
        {"a blank row", {choose("Total Levels of Detail:", "2"), select("Global LOD List", 3)}, false},
        {"a row without levels",
         {choose("Total Levels of Detail:", "None"), select("Global LOD List", 0)},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        run(c.actions);
        // Comparing with the negated flag checks both directions, so an editor that stays ghosted
        // on a valid row fails just like one left usable on a blank row.
        for (const char* editor : kEditors)
            EXPECT_EQ(control(editor).ghosted(), !c.usable) << editor;
    }
}

TEST_F(GlobalLodTest, SelectingALevelShowsItsValues) {
    CLWData& s = settings();
    s.TotalLevelsOfDetail = 2;
    // The pixel size is kept both as a number and as text, so it goes through the setter; the
    // plain fields after it can be written directly.
    setDetailPixelSize(s, 2, 40);
    s.DetailIsBillboard[2] = 1;
    s.BillboardEquatorSteps[2] = 12;
    s.BillboardPolarSteps[2] = 3;
    s.BillboardPolarAngle[2] = 45.0f;
    s.BillboardIncludePoles[2] = 0;
    s.BillboardDetailLevel[2] = 1;
    s.BillboardTextureSize[2] = 256;
    // Level 2 is the last one in use, as the stored count is 2. Names count from one, so row 2
    // reads "Detail-3" and the stored detail level 1 shows as "Detail-2".
    run({select("Global LOD List", 2)});
    EXPECT_EQ(control("LOD Pixel Size:").number, 40);
    EXPECT_EQ(control("This is a billboard detail (ksLastDetail)").number, 1);
    EXPECT_EQ(control("No. of Equator Steps:").number, 12);
    EXPECT_EQ(control("No. of Polar Steps:").number, 3);
    EXPECT_DOUBLE_EQ(control("Polar Angle:").real, 45.0);
    EXPECT_EQ(control("Include poles").number, 0);
    EXPECT_EQ(shows("Render using this detail level:"), "Detail-2");
    EXPECT_EQ(shows("Render textures at this dimension:"), "256x256");
    EXPECT_EQ(rows("Global LOD List")[2], (std::vector<std::string>{"Detail-3", "40", "Yes"}));
}

// The popup's items double from 4x4 to 512x512, but the setting holds the dimension itself, not
// the item's position. Reading must therefore find the matching item, and writing must turn the
// item back into pixels: "128x128" stores 128.
TEST_F(GlobalLodTest, TheTextureDimensionIsStoredInPixels) {
    struct Case {
        int stored;
        const char* shown;
    };
    // A size the popup does not offer shows its first item.
    for (const Case& c : {Case{4, "4x4"}, Case{64, "64x64"}, Case{512, "512x512"}, Case{100, "4x4"}}) {
        SCOPED_TRACE(c.stored);
        settings().TotalLevelsOfDetail = 1;
        settings().BillboardTextureSize[1] = c.stored;
        run({select("Global LOD List", 1)});
        EXPECT_EQ(shows("Render textures at this dimension:"), c.shown);
    }
    // The other direction, from popup to setting. The level count of 1 set in the loop above still
    // holds, so row 1 is in use and the popup takes the choice.
    for (const Case& c : {Case{8, "8x8"}, Case{128, "128x128"}, Case{512, "512x512"}}) {
        SCOPED_TRACE(c.shown);
        run({select("Global LOD List", 1), choose("Render textures at this dimension:", c.shown)});
        EXPECT_EQ(settings().BillboardTextureSize[1], c.stored);
    }
}

TEST_F(GlobalLodTest, EveryEditorWritesTheSelectedLevel) {
    // The order matters: the level count makes row 1 exist, and selecting it wakes the editors.
    // Before that they are ghosted and would refuse the values.
    run({choose("Total Levels of Detail:", "3"), select("Global LOD List", 1), set("LOD Pixel Size:", 25),
         set("This is a billboard detail (ksLastDetail)", 1), set("No. of Equator Steps:", 16),
         set("No. of Polar Steps:", 4), set("Polar Angle:", 30.5), set("Include poles", 0),
         choose("Render textures at this dimension:", "32x32"),
         choose("Render using this detail level:", "Detail-3")});
    const CLWData& s = settings();
    EXPECT_EQ(s.TotalLevelsOfDetail, 2);
    EXPECT_EQ(s.DetailPixelSize[1], 25);
    // The text copy must follow the number.
    EXPECT_EQ(s.DetailPixelSizeText[1], "25");
    EXPECT_EQ(s.DetailIsBillboard[1], 1);
    EXPECT_EQ(s.BillboardEquatorSteps[1], 16);
    EXPECT_EQ(s.BillboardPolarSteps[1], 4);
    EXPECT_FLOAT_EQ(s.BillboardPolarAngle[1], 30.5f);
    EXPECT_EQ(s.BillboardIncludePoles[1], 0);
    EXPECT_EQ(s.BillboardTextureSize[1], 32);
    // Unlike the texture dimension, this popup stores the item's position: "Detail-3" is 2.
    EXPECT_EQ(s.BillboardDetailLevel[1], 2);
    // The other levels keep their defaults.
    for (int level : {0, 2}) {
        EXPECT_EQ(s.DetailPixelSize[level], 0);
        EXPECT_EQ(s.BillboardEquatorSteps[level], 10);
        EXPECT_EQ(s.BillboardTextureSize[level], 64);
    }
    // The pixel size and billboard columns follow the edits at once.
    EXPECT_EQ(rows("Global LOD List"),
              (Table{{"Detail-1", "0", "No"}, {"Detail-2", "25", "Yes"}, {"Detail-3", "0", "No"}}));
    // No action met a ghosted control, so the values above came through the editors.
    EXPECT_TRUE(refused().empty());
}

TEST_F(GlobalLodTest, ALevelLeftBehindByFewerLevelsTakesNoEdits) {
    // The editors stay as they were until the page is drawn again, but the
    // row they were loaded for is no longer a level in use.
    run({choose("Total Levels of Detail:", "4"), select("Global LOD List", 3),
         choose("Total Levels of Detail:", "2"), set("LOD Pixel Size:", 25),
         set("No. of Equator Steps:", 3)});
    EXPECT_EQ(settings().DetailPixelSize[3], 0);
    EXPECT_EQ(settings().BillboardEquatorSteps[3], 10);
    EXPECT_EQ(rows("Global LOD List"), (Table{{"Detail-1", "0", "No"}, {"Detail-2", "0", "No"}}));
    // Back at four levels, the row is selected again and takes edits.
    run({choose("Total Levels of Detail:", "4"), select("Global LOD List", 3), set("LOD Pixel Size:", 25)});
    EXPECT_EQ(settings().DetailPixelSize[3], 25);
}

TEST_F(GlobalLodTest, TheNodeListShowsTheHierarchy) {
    CLWData& s = settings();
    s.CollisionType = kCollisionBoundingBox; // gives a "Root" node
    LWItemID body = addMesh("Body");
    scene.addBone(body, "Thigh");
    LWItemID pivot = scene.addObject("Pivot");
    scene.setParent(pivot, body);
    // The records looked up below are made here, so the export types can be set only after this
    // call, and the scene's items and parents must be in place before it.
    refreshObjects(s);
    objectRecord(s, body)->ExportType = kExportMeshOrNode;
    objectRecord(s, pivot)->ExportType = kExportNodeOnly;
    run({tab("Nodes")});
    // The mesh's own node carries the extension, "Body-node", while its children name their parent
    // plainly as "Body". The bone follows its mesh, and the pivot shows as a null because it has
    // no geometry.
    const Table hierarchy = {{"0", "Root", "-", "Null"},
                             {"1", "Body-node", "-", "Mesh"},
                             {"2", "Thigh", "Body", "Bone"},
                             {"3", "Pivot", "Body", "Null"}};
    const headless::Control& list = control("Node List");
    EXPECT_EQ(list.titles, (std::vector<std::string>{"Num", "Node Name", "Parent", "Node Type"}));
    EXPECT_EQ(list.widths, (std::vector<int>{30, 150, 150, 70}));
    EXPECT_EQ(list.rows, hierarchy);
    // Selecting a row changes nothing.
    run({tab("Nodes"), select("Node List", 2)});
    EXPECT_EQ(rows("Node List"), hierarchy);
    EXPECT_TRUE(refused().empty());
    // The tab takes hold of the node list while it is shown, so a count of 0 proves that closing
    // the panel let go of it.
    EXPECT_EQ(s.NodeListUsers, 0);
}

} // namespace
