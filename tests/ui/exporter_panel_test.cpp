// Opening the exporter from the master interface, and the button that
// starts the shape export.
#include "main_panel_fixture.h"

#include "ui/credits.h"

#include <filesystem>

namespace {

using namespace headless::act;
using headless::Message;

// The fixture's constructor has already made one save set, so it is destroyed first to leave no
// active set. The call still returns null: the failure reaches the user through the information
// message, not through the return value.
TEST_F(MainPanelTest, WithoutASaveSetTheUserIsToldAndNoPanelOpens) {
    resetModuleSettings();
    EXPECT_EQ(exporterOptions(nullptr), nullptr);
    ASSERT_EQ(host.messages().size(), 1u);
    const Message& m = host.messages().front();
    EXPECT_EQ(m.kind, Message::Kind::Info);
    EXPECT_EQ(m.line1, "Cannot open the user interface!");
    EXPECT_EQ(m.line2, std::string("There is no data to display.  Please contact ") + credits::kWebSite);
    EXPECT_TRUE(host.panels().panels().empty());
}

// The scene has a mesh, yet the object list is still empty afterwards, so the objects are brought
// up to date after the panel has been made, not before. The second message line is empty here,
// unlike the case without a save set.
TEST_F(MainPanelTest, APanelThatCannotBeMadeIsReported) {
    addMesh(scene, "Hull");
    host.panels().failNextPanels();
    openExporterPanel();
    ASSERT_EQ(host.messages().size(), 1u);
    EXPECT_EQ(host.messages().front().line1, "Cannot open the user interface!");
    EXPECT_EQ(host.messages().front().line2, "");
    EXPECT_TRUE(host.panels().openedTitles().empty());
    // Nothing was touched.
    EXPECT_TRUE(active().ObjectInfoList.empty());
}

TEST_F(MainPanelTest, OpeningBringsTheObjectsUpToDate) {
    const LWItemID hull = addMesh(scene, "Hull");
    run({});
    ASSERT_EQ(active().ObjectInfoList.size(), 1u);

    const LWItemID sail = addMesh(scene, "Sail");
    // Renaming a mesh that already has a record, while another is added, checks both halves of the
    // update: the first record keeps its place and id but takes the new name, and the new mesh
    // goes behind it.
    scene.item(hull).name = "Keel";
    run({});
    ASSERT_EQ(active().ObjectInfoList.size(), 2u);
    EXPECT_EQ(active().ObjectInfoList[0]->LWItemID, hull);
    EXPECT_EQ(active().ObjectInfoList[0]->LWName, "Keel");
    EXPECT_EQ(active().ObjectInfoList[1]->LWItemID, sail);
    EXPECT_EQ(active().ObjectInfoList[1]->LWName, "Sail");

    // As the user sees it.
    run({tab("Objects")});
    const headless::Table& rows = control("Mesh List").rows;
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][1], "Keel");
    EXPECT_EQ(rows[1][1], "Sail");
}

TEST_F(MainPanelTest, ClosingStoresTheMeshSelection) {
    addMesh(scene, "Hull");
    addMesh(scene, "Sail");
    const struct {
        std::vector<headless::Action> actions;
        int selected;
    } cases[] = {
        {{tab("Objects"), select("Mesh List", 1), tab("Global"), click("Close")}, 1},
        {{tab("Objects"), select("Mesh List", 0), closeWindow()}, 0},
    };
    // 7 is no row of a two-mesh list, so the expected 1 or 0 can come only from the store made on
    // closing. The first case also closes from a tab other than the one holding the selection.
    for (const auto& c : cases) {
        active().SelectedObject = 7;
        run(c.actions);
        EXPECT_EQ(active().SelectedObject, c.selected);
    }
    EXPECT_TRUE(errors().empty());
}

TEST_F(MainPanelTest, SelectionsSurviveTabSwitches) {
    addMesh(scene, "Hull");
    addMesh(scene, "Sail");
    active().TotalLevelsOfDetail = 2;
    // Three levels are in use (2 is stored), so row 1 is a level in use and its editors must come
    // back drawn, not ghosted, after the round trip.
    run({tab("Objects"), select("Mesh List", 1), tab("Global"), select("Global LOD List", 1), tab("Nodes"),
         tab("Animation"), tab("Preferences"), tab("Objects"), tab("Global")});
    EXPECT_EQ(control("Mesh List").number, 1);
    EXPECT_EQ(control("LW Name:").text, "Sail");
    EXPECT_EQ(control("Global LOD List").number, 1);
    for (const char* editor : {"LOD Pixel Size:", "Include poles"})
        EXPECT_TRUE(control(editor).drawn()) << editor;
    EXPECT_TRUE(errors().empty());
}

TEST_F(MainPanelTest, OldSceneDataIsUpgradedWhenThePanelIsBuilt) {
    const LWItemID hull = addMesh(scene, "Hull");
    // This first opening makes the object record whose export type is set next. The sequence added
    // below has no nodes, and the second opening must fill in the mesh and set the version back to
    // 0.
    run({});
    active().ObjectInfoList.front()->ExportType = kExportMeshOrNode;
    active().LoadedVersion = 1;
    active().SequenceList.push_back(std::make_unique<SequenceInfo>());
    run({});
    EXPECT_EQ(active().LoadedVersion, 0);
    EXPECT_EQ(active().SequenceList.front()->NodeIDs, std::vector<LWItemID>{hull});
}

TEST_F(MainPanelTest, ExportKSHFileRunsTheExportOnTheActiveSet) {
    // Without a file name the export refuses with its own message.
    run({click("Export KSH File")});
    ASSERT_FALSE(host.messages().empty());
    EXPECT_EQ(host.messages().back().kind, Message::Kind::Error);
    EXPECT_EQ(host.messages().back().line1, "You must provide a KSH filename.");

    const std::filesystem::path out = std::filesystem::path(KESTREL_TEST_TMP) / "ui_export_button.ksh";
    // A file left by an earlier run would make the existence check pass without an export.
    std::filesystem::remove(out);
    const LWItemID hull = addMesh(scene, "Hull");
    // The name must be set before the click, because the export reads it from the active save set.
    run({set("Save As:", out.string()), click("Export KSH File"), click("Close")});
    EXPECT_TRUE(std::filesystem::exists(out));
    ASSERT_FALSE(host.monitors().empty());
    EXPECT_EQ(host.monitors().back().title, "KSH file export");
    (void)hull;
}

} // namespace
