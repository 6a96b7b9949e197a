// The "Objects" tab: the "Mesh List" of scene objects, the options of the
// selected object and its "LOD List" of detail levels.
#include "panel_user_fixture.h"

#include "settings/object_list.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace headless::act;
using headless::Table;

// Plays scripted user actions against the "Objects" tab, then compares what its controls show with
// what landed in the settings records. The constructor adds Body, Sail and Pivot in that order, so
// they stand at rows 0, 1 and 2 of "Mesh List", and the tests select them by those numbers. A test
// seeds records first, passes run() an ordered list of actions in which a selection decides where
// the following edits go, and then reads controls and records back. Records are reached by item id
// through record(), which needs the object list refreshed after the item was added.
class ObjectsTabTest : public PanelUserTest {
protected:
    ObjectsTabTest() {
        body = addMesh("Body");
        sail = addMesh("Sail");
        pivot = scene.addObject("Pivot");
        refreshObjects(settings());
    }

    // Dereferences the lookup unchecked, so the item must already have a record. The result is a
    // reference: assigning through it changes the settings that the panel reads.
    ObjectInfo& record(LWItemID item) { return *objectRecord(settings(), item); }

    LWItemID body = 0, sail = 0, pivot = 0;
};

TEST_F(ObjectsTabTest, TheMeshListShowsEveryObjectWithItsChoices) {
    LWItemID shadow = addMesh("Shadow");
    // Shadow was added after the constructor's refresh, so the list is refreshed again before
    // record(shadow) is used.
    refreshObjects(settings());
    record(body).ExportType = kExportMeshOrNode;
    ObjectInfo& sailInfo = record(sail);
    sailInfo.KSHName = "Canvas";
    sailInfo.ExportType = kExportCollisionMesh;
    sailInfo.GlobalRotation = 1;
    sailInfo.EncodedNormals = 1;
    record(pivot).ExportType = kExportNodeOnly;
    record(pivot).GlobalRotation = 2;
    record(shadow).ExportType = kExportLOSCollisionMesh;
    run({tab("Objects")});

    const headless::Control& list = control("Mesh List");
    EXPECT_EQ(list.titles, (std::vector<std::string>{"Ex", "LW Name", "KSH Name", "Rotation", "Normals"}));
    EXPECT_EQ(list.widths, (std::vector<int>{20, 150, 150, 50, 50}));
    // An empty KSH name stands for the host's name.
    EXPECT_EQ(list.rows, (Table{{"M", "Body", "Body", "Normal", "Standard"},
                                {"C", "Sail", "Canvas", "Billboard", "Encoded"},
                                {"N", "Pivot", "Pivot", "BillboardZ", "Standard"},
                                {"L", "Shadow", "Shadow", "Normal", "Standard"}}));

    // The remaining export type is checked in a second run, since this write bypasses the panel;
    // Shadow is row 3 and its "Ex" cell becomes a dash.
    record(shadow).ExportType = kDoNotExport;
    run({tab("Objects")});
    EXPECT_EQ(rows("Mesh List")[3][0], "-");
}

TEST_F(ObjectsTabTest, SelectingARowLoadsItsOptionsAndEditsLandInItsRecord) {
    // The four seeded values differ from a fresh record's empty name, kDoNotExport, 0 and 0, so
    // showing defaults instead of the record would fail the checks.
    record(sail).KSHName = "Canvas";
    record(sail).ExportType = kExportNodeOnly;
    record(sail).GlobalRotation = 2;
    record(sail).EncodedNormals = 1;
    run({tab("Objects"), select("Mesh List", 1)});
    EXPECT_EQ(control("LW Name:").text, "Sail");
    EXPECT_EQ(control("KSH Name:").text, "Canvas");
    EXPECT_EQ(shows("Export As:"), "Node Only");
    EXPECT_EQ(shows("Rotate As:"), "BillboardZ");
    EXPECT_EQ(shows("Polygon Normals:"), "Encoded");
    EXPECT_EQ(settings().SelectedObject, 1);

    // 300 characters overrun the name limit; the record and the list row are both expected to keep
    // the first 255.
    const std::string longName(300, 'k');
    // Two rows are edited in one run. Moving from row 0 to row 2 must leave Body's edits in place
    // and send the long name to Pivot.
    run({tab("Objects"), select("Mesh List", 0), set("KSH Name:", "Hull"),
         choose("Export As:", "Mesh or Node"), choose("Rotate As:", "Billboard"),
         choose("Polygon Normals:", "Encoded"), select("Mesh List", 2), set("KSH Name:", longName)});
    const ObjectInfo& b = record(body);
    EXPECT_EQ(b.KSHName, "Hull");
    EXPECT_EQ(b.ExportType, kExportMeshOrNode);
    EXPECT_EQ(b.GlobalRotation, 1);
    EXPECT_EQ(b.EncodedNormals, 1);
    EXPECT_EQ(record(pivot).KSHName, std::string(255, 'k'));
    EXPECT_EQ(rows("Mesh List")[0], (std::vector<std::string>{"M", "Body", "Hull", "Billboard", "Encoded"}));
    EXPECT_EQ(rows("Mesh List")[2][2], std::string(255, 'k'));
    EXPECT_TRUE(refused().empty());
}

TEST_F(ObjectsTabTest, EditsWithoutASelectedRowChangeNothing) {
    // A click below the last row selects nothing.
    for (int row : {-1, 5}) {
        SCOPED_TRACE(row);
        // The edits differ from the default values, so a stray write to a record would show up
        // below.
        run({tab("Objects"), select("Mesh List", row), set("KSH Name:", "Hull"),
             choose("Export As:", "Node Only"), choose("Rotate As:", "Billboard"),
             choose("Polygon Normals:", "Encoded")});
        // With rows 0 to 2 in the list, -1 and 5 both miss, and each object is checked because a
        // misplaced edit could land in any of them.
        for (LWItemID item : {body, sail, pivot}) {
            const ObjectInfo& info = record(item);
            EXPECT_EQ(info.KSHName, "");
            EXPECT_EQ(info.ExportType, kDoNotExport);
            EXPECT_EQ(info.GlobalRotation, 0);
            EXPECT_EQ(info.EncodedNormals, 0);
        }
    }
}

TEST_F(ObjectsTabTest, TheLodListHasOneRowPerLevelOfTheSelectedObject) {
    struct Case {
        // A setting of 2 gives three rows, Detail-1 to Detail-3, while 0 gives none even with a
        // mesh selected.
        int totalLevels;
        bool selectMesh;
        Table rows;
    };
    const Case cases[] = {
        {0, true, {}},
        {2, false, {}},
        {2,
         true,
         {{"Detail-1", "Sail", "From Object"},
          {"Detail-2", "Sail", "From Object"},
          {"Detail-3", "Sail", "From Object"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.totalLevels);
        settings().TotalLevelsOfDetail = c.totalLevels;
        std::vector<headless::Action> actions = {tab("Objects")};
        // The first case selects row 1 and the second selects nothing yet expects an empty list,
        // so a row selected in one run must not count as selected in the next.
        if (c.selectMesh)
            actions.push_back(select("Mesh List", 1));
        run(actions);
        const headless::Control& list = control("LOD List");
        EXPECT_EQ(list.titles, (std::vector<std::string>{"Detail No.", "LOD Object", "Rotation"}));
        EXPECT_EQ(list.widths, (std::vector<int>{100, 200, 100}));
        EXPECT_EQ(list.rows, c.rows);
    }
}

TEST_F(ObjectsTabTest, EachLevelTakesItsObjectAndRotation) {
    settings().TotalLevelsOfDetail = 2;
    // Level 2 gets a file name and a rotation beforehand, to show how a stored file and a later
    // object choice coexist.
    record(body).DetailObjectFile[2] = "objects/body_low.lwo";
    record(body).DetailRotation[2] = 3;
    // Two popups share the label "Rotate As:"; index 0 is the object's own and index 1 belongs to
    // the selected level.
    run({tab("Objects"), select("Mesh List", 0), select("LOD List", 1), choose("Obj:", "Sail"),
         choose({"Rotate As:", 1}, "Billboard"), select("LOD List", 2), choose("Obj:", "Pivot")});
    const ObjectInfo& b = record(body);
    EXPECT_EQ(b.DetailObject[1], sail);
    // Level rotations are numbered one higher than GlobalRotation, because 0 means "From Object":
    // "Billboard" is 2 here but 1 there.
    EXPECT_EQ(b.DetailRotation[1], 2);
    // The stored file still names the level's object; the panel never changes it.
    EXPECT_EQ(b.DetailObject[2], pivot);
    EXPECT_EQ(b.DetailObjectFile[2], "objects/body_low.lwo");
    // The file name wins over the chosen object in the row text, so Detail-3 shows the path
    // although DetailObject[2] is Pivot.
    EXPECT_EQ(rows("LOD List"), (Table{{"Detail-1", "Body", "From Object"},
                                       {"Detail-2", "Sail", "Billboard"},
                                       {"Detail-3", "objects/body_low.lwo", "BillboardZ"}}));
    // Selecting a level loads its editors.
    EXPECT_EQ(shows("Obj:"), "Pivot");
    // No action chose this rotation; it comes from the seeded 3 when row 2 is selected.
    EXPECT_EQ(shows({"Rotate As:", 1}), "BillboardZ");
}

TEST_F(ObjectsTabTest, LevelEditsNeedAnObjectAndALevelInUse) {
    // One level gives rows 0 and 1, which puts the click on row 3 below the list.
    settings().TotalLevelsOfDetail = 1;
    struct Case {
        const char* what;
        std::vector<headless::Action> actions;
    };
    const Case cases[] = {
        {"no level",
         {tab("Objects"), select("Mesh List", 0), choose("Obj:", "Sail"),
          choose({"Rotate As:", 1}, "Normal")}},
        {"below the levels",
         {tab("Objects"), select("Mesh List", 0), select("LOD List", 3), choose("Obj:", "Sail"),
          choose({"Rotate As:", 1}, "Normal")}},
        {"no object",
         {tab("Objects"), select("LOD List", 1), choose("Obj:", "Sail"),
          choose({"Rotate As:", 1}, "Normal")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        run(c.actions);
        // Going up to level 3 covers the index of the row clicked below the list. An untouched
        // level refers to its own object with rotation 0.
        for (LWItemID item : {body, sail, pivot})
            for (int level = 0; level < 4; ++level) {
                EXPECT_EQ(record(item).DetailObject[level], item);
                EXPECT_EQ(record(item).DetailRotation[level], 0);
            }
    }
    EXPECT_TRUE(refused().empty());
}

TEST_F(ObjectsTabTest, SelectionsSurviveTabSwitches) {
    settings().TotalLevelsOfDetail = 1;
    // Nothing is selected again after returning to the tab, so the last two edits reach Sail and
    // its level 1 only if both selections were kept.
    run({tab("Objects"), select("Mesh List", 1), select("LOD List", 1), tab("Animation"), tab("Global"),
         tab("Objects"), choose("Export As:", "Node Only"), choose({"Rotate As:", 1}, "BillboardZ")});
    EXPECT_EQ(record(sail).ExportType, kExportNodeOnly);
    EXPECT_EQ(record(sail).DetailRotation[1], 3);
    EXPECT_EQ(rows("LOD List")[1], (std::vector<std::string>{"Detail-2", "Sail", "BillboardZ"}));
    EXPECT_EQ(control("LW Name:").text, "Sail");
    // Closing the panel keeps the mesh selection in the settings.
    EXPECT_EQ(settings().SelectedObject, 1);
}

TEST_F(ObjectsTabTest, TheTabIsLaidOutAroundItsLists) {
    run({tab("Objects")});
    const headless::Control& tabs = *host.panels().control(panel(), TabChoiceControl);
    const headless::Control& list = control("Mesh List");
    EXPECT_EQ(list.x, tabs.x + 8);
    EXPECT_EQ(list.y, tabs.bottom() + 4);
    EXPECT_EQ(list.w, 450);
    EXPECT_EQ(list.desc.height, 10);

    const headless::Control& lw = control("LW Name:");
    const headless::Control& ksh = control("KSH Name:");
    EXPECT_EQ(lw.x, tabs.x + 8);
    EXPECT_EQ(ksh.y, lw.y);
    EXPECT_EQ(ksh.x, lw.right() + 10);

    // The three popups end on one edge, "Polygon Normals:" six pixels in from
    // the others' left edge; the edge moves right when a popup would
    // otherwise start left of the tab's controls.
    const headless::Control& normals = control("Polygon Normals:");
    const headless::Control& exportAs = control("Export As:");
    const headless::Control& rotateAs = control({"Rotate As:", 0});
    EXPECT_EQ(exportAs.right(), normals.right());
    EXPECT_EQ(rotateAs.right(), normals.right());
    // The edge is the furthest right that any popup needs. With tabs.x at 0 and widths of 150 for
    // normals, 180 for export and 120 for rotation, the candidates are 164, 188 and 128, so the
    // edge is 188 and normals starts at 38 instead of 14.
    EXPECT_EQ(normals.right(),
              std::max({tabs.x + 14 + normals.w, tabs.x + 8 + exportAs.w, tabs.x + 8 + rotateAs.w}));
    EXPECT_LT(control("Export As:").y, control({"Rotate As:", 0}).y);
    EXPECT_LT(control({"Rotate As:", 0}).y, normals.y);

    const headless::Control& lod = control("LOD List");
    EXPECT_EQ(lod.x, tabs.x + 8);
    EXPECT_EQ(lod.w, 418);
    EXPECT_EQ(lod.desc.height, 4);
    EXPECT_GT(lod.y, normals.bottom());
    const headless::Control& object = control("Obj:");
    const headless::Control& levelRotation = control({"Rotate As:", 1});
    EXPECT_EQ(object.right(), levelRotation.right());
    // The level popups follow the same rule, but without the six-pixel inset.
    EXPECT_EQ(levelRotation.right(), std::max(tabs.x + 8 + levelRotation.w, tabs.x + 8 + object.w));
    EXPECT_GT(control({"Rotate As:", 1}).y, control("Obj:").y);

    // A divider between the name row and the popups, and one between the
    // popups and the levels; nothing of the tab is ghosted.
    auto dividerBetween = [&](int top, int bottom) {
        // Only the border's top edge is tested, with both limits included, and a border that is
        // not drawn does not count.
        for (const auto& c : panel().controls)
            if (c->kind == BorderControl && c->y >= top && c->y <= bottom && c->drawn())
                return true;
        return false;
    };
    EXPECT_TRUE(dividerBetween(ksh.bottom(), control("Export As:").y));
    EXPECT_TRUE(dividerBetween(normals.bottom(), lod.y));
    for (const char* label :
         {"Mesh List", "LW Name:", "KSH Name:", "Export As:", "Polygon Normals:", "LOD List", "Obj:"})
        EXPECT_TRUE(control(label).drawn()) << label;
}

} // namespace
