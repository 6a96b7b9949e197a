// The main panel as the user meets it: opening, the tab row and button row,
// the "Global", "Nodes" and "Preferences" tabs, and what each control writes.
#include "main_panel_fixture.h"

#include "settings/node_list.h"

#include <functional>

namespace {

using namespace headless::act;
using headless::Control;
using headless::DrawItem;

// "Save As:" comes first because it takes the top row of the page while the save set band is
// hidden. Tests that record positions keep them in a second vector by the same index, so the order
// must not change between the two loops.
const std::vector<std::string> kGlobalBelowBand = {"Save As:",
                                                   "Export material information",
                                                   "Global Scale Factor:",
                                                   "Collision Mesh:",
                                                   "Create a visible collision mesh",
                                                   "Collision Complexity:",
                                                   "Total Levels of Detail:",
                                                   "Global LOD List",
                                                   "LOD Pixel Size:",
                                                   "This is a billboard detail (ksLastDetail)",
                                                   "No. of Equator Steps:",
                                                   "No. of Polar Steps:",
                                                   "Polar Angle:",
                                                   "Render textures at this dimension:",
                                                   "Include poles",
                                                   "Render using this detail level:"};
// These controls sit above the rest of the "Global" page and appear there only while the "Activate
// save sets" preference is on.
const std::vector<std::string> kBand = {"Save Set:", "New", "Rename", "Delete"};
// Also part of the list above: these are the controls that need a selected detail level, so they
// can be ghosted while the rest of the page is drawn.
const std::vector<std::string> kDetailEditors = {
    "LOD Pixel Size:",       "This is a billboard detail (ksLastDetail)",
    "No. of Equator Steps:", "No. of Polar Steps:",
    "Polar Angle:",          "Render textures at this dimension:",
    "Include poles",         "Render using this detail level:"};
// These write to the module's preferences, which are shared by the save sets, not to the active
// set.
const std::vector<std::string> kPreferences = {"Point and Poly Type:",
                                               "Initial transforms based on time (sec):",
                                               "Allow discontinuous UV texture coordinates",
                                               "Export double-sided surfaces",
                                               "Bone belongs to weight map above this threshold:",
                                               "Use bone rest transformation as base frame",
                                               "Combine collision meshes into single detail level",
                                               "Activate save sets"};
const std::vector<std::string> kNodes = {"Export meshes as nodes", "Mesh extension for nodes:", "Node List"};

TEST_F(MainPanelTest, AFreshSceneOpensOnTheGlobalTab) {
    run({});

    const headless::Panel& p = mainPanel();
    EXPECT_EQ(host.panels().openedTitles(), std::vector<std::string>{kMainTitle});
    EXPECT_EQ(p.flags, 0x45);
    EXPECT_TRUE(p.destroyed);
    EXPECT_EQ(tabs().items,
              (std::vector<std::string>{"Global", "Objects", "Nodes", "Animation", "Preferences"}));
    EXPECT_EQ(tabs().x, 10);
    // The bottom edge of the tab row, from which the pages are measured.
    const int below = tabs().y + tabs().h;

    for (const std::string& label : kBand)
        EXPECT_TRUE(control(label).erased()) << label;
    // With the band hidden no gap is left for it: the first row begins right at the edge.
    EXPECT_EQ(control("Save As:").y, below);
    EXPECT_EQ(control("Save As:").x, tabs().x + 8);
    EXPECT_EQ(host.panels().choiceText(control("Total Levels of Detail:")), "None");
    for (const std::string& label : kGlobalBelowBand) {
        // A fresh scene has no levels of detail, so the editors are visible but ghosted while the
        // other controls on the page are drawn.
        const bool editor =
            std::find(kDetailEditors.begin(), kDetailEditors.end(), label) != kDetailEditors.end();
        EXPECT_EQ(control(label).shown, editor ? headless::Shown::Ghosted : headless::Shown::Drawn) << label;
    }
    for (const auto& labels : {kPreferences, kNodes})
        for (const std::string& label : labels)
            EXPECT_TRUE(control(label).erased()) << label;

    // Every control but the dividers carries the panel object and an event.
    const void* panelObject = tabs().userData;
    ASSERT_NE(panelObject, nullptr);
    // An event handler is given nothing but the control and its user data, so a control with an
    // event but no panel object would leave its handler without the settings to write to. Dividers
    // take no input and have neither.
    for (const auto& c : p.controls) {
        const bool divider = c->kind == BorderControl;
        EXPECT_EQ(c->userData, divider ? nullptr : panelObject) << c->label;
        EXPECT_EQ(c->event == nullptr, divider) << c->label;
    }
    EXPECT_TRUE(errors().empty());
}

TEST_F(MainPanelTest, GlobalRowsFollowTheirPlacements) {
    run({});
    const Control& popup = control("Collision Mesh:");
    EXPECT_EQ(control("Create a visible collision mesh").x, popup.right() + 10);
    EXPECT_EQ(control("Create a visible collision mesh").y, popup.y);
    EXPECT_EQ(control("No. of Equator Steps:").x, tabs().x + 16);
    // The two step fields line up at their right edges, so their labels may differ in length.
    // "Polar Angle:" is then placed from that shared edge, 10 further on.
    EXPECT_EQ(control("No. of Polar Steps:").right(), control("No. of Equator Steps:").right());
    EXPECT_GT(control("No. of Polar Steps:").y, control("No. of Equator Steps:").y);
    EXPECT_EQ(control("Polar Angle:").x, control("No. of Polar Steps:").right() + 10);
    EXPECT_EQ(control("Polar Angle:").y, control("No. of Polar Steps:").y);
    EXPECT_EQ(control("Polar Angle:").desc.min, 0.0);
    EXPECT_EQ(control("Polar Angle:").desc.max, 360.0);
    EXPECT_EQ(control("Render textures at this dimension:").x, tabs().x + 16);
    EXPECT_EQ(control("Include poles").x, control("Render textures at this dimension:").right() + 10);
    EXPECT_EQ(control("Render using this detail level:").right(),
              control("Render textures at this dimension:").right());
    EXPECT_EQ(control("Global LOD List").w, 418);
    EXPECT_EQ(control("Global LOD List").desc.height, 4);
    EXPECT_EQ(control("Node List").w, 450);
    EXPECT_EQ(control("Node List").desc.height, 23);
    EXPECT_EQ(control("Save As:").desc.width, 50);
    EXPECT_EQ(control("Mesh extension for nodes:").desc.width, 32);
    // The order is part of the stored data, because the setting holds the item's position:
    // "Bounding Cylinder" is stored as 2.
    EXPECT_EQ(host.panels().choices(control("Collision Mesh:")),
              (std::vector<std::string>{"None", "Bounding Box", "Bounding Cylinder", "Use Mesh"}));
    EXPECT_EQ(
        host.panels().choices(control("Render textures at this dimension:")),
        (std::vector<std::string>{"4x4", "8x8", "16x16", "32x32", "64x64", "128x128", "256x256", "512x512"}));
    EXPECT_EQ(host.panels().choices(control("Render using this detail level:")).back(), "Detail-8");
    // "None" and then the counts 2 to 8, so that the position, 0 to 7, is the highest level in
    // use. A stored 4 shows as "5".
    EXPECT_EQ(host.panels().choices(control("Total Levels of Detail:")).size(), 8u);

    const int below = tabs().y + tabs().h;
    // These two pages start 4 below the tab row, while the "Global" page starts directly at it.
    EXPECT_EQ(control("Point and Poly Type:").y, below + 4);
    EXPECT_EQ(control("Export meshes as nodes").y, below + 4);
    for (const auto& labels : {kPreferences, kNodes})
        for (const std::string& label : labels)
            EXPECT_EQ(control(label).x, tabs().x + 8) << label;
}

TEST_F(MainPanelTest, ButtonRowAndDividers) {
    run({});
    const headless::Panel& p = mainPanel();
    const int below = tabs().y + tabs().h;
    // The button row is laid out against the panel's fixed width: "Close" ends at the right edge,
    // "About" ends 20 before it, and "Export KSH File" stands at the left margin.
    const int width = host.panels().panel(kMainTitle)->fixedW;
    for (const char* label : {"Export KSH File", "About", "Close"})
        EXPECT_EQ(control(label).y, below + 515) << label;
    EXPECT_EQ(control("Export KSH File").x, headless::kLeft);
    EXPECT_EQ(control("Close").right(), width);
    EXPECT_EQ(control("About").right(), control("Close").x - 20);
    for (const auto& c : p.controls)
        EXPECT_LE(c->right(), width) << c->label;

    // Dividers are looked up in what was drawn, since their place shows in the picture. One lies 6
    // above the bottom of the tab row. The other two lie 4 apart at 507 and 511, and the buttons
    // follow 4 below the second, at 515.
    std::vector<int> dividers;
    for (const DrawItem& d : p.picture) {
        if (d.kind == DrawItem::Kind::Border) {
            EXPECT_EQ(d.colour, 0x102B);
            EXPECT_EQ(d.x, 0);
            EXPECT_EQ(d.w, width);
            EXPECT_EQ(d.h, 0);
            dividers.push_back(d.y);
        }
    }
    EXPECT_EQ(dividers, (std::vector<int>{below - 6, below + 507, below + 511}));
}

TEST_F(MainPanelTest, CloseButtonAndWindowCloseBothEndThePanel) {
    const struct {
        headless::Action action;
        headless::Panel::Closing closedBy;
    } cases[] = {{click("Close"), headless::Panel::Closing::ByModule},
                 {closeWindow(), headless::Panel::Closing::Window}};
    // The host records who ended the panel, so the two ways can be told apart. In both cases the
    // panel must also be destroyed, not just closed.
    for (const auto& c : cases) {
        run({c.action});
        EXPECT_EQ(mainPanel().closedBy, c.closedBy);
        EXPECT_TRUE(mainPanel().destroyed);
    }
    EXPECT_TRUE(errors().empty());
}

// One user edit: the tab that shows the control, the action on it, and a test of whether the
// setting has the new value. The test is a function because it is asked twice, before and after
// the action.
struct Edit {
    const char* tab;
    headless::Action action;
    std::function<bool()> landed;
};

TEST_F(MainPanelTest, EveryControlWritesItsSettingAtOnce) {
    const Preferences& prefs = modulePreferences();
    // The new values differ from the defaults, or the check before the edit would fail. Comparing
    // floats exactly works here because the control's double is narrowed to the same float as the
    // literal: 0.7 becomes 0.7f.
    const std::vector<Edit> edits = {
        {"Global", set("Save As:", "/tmp/out.ksh"), [] { return active().KSHFileName == "/tmp/out.ksh"; }},
        {"Global", set("Export material information", 0), [] { return active().ExportMaterials == 0; }},
        {"Global", set("Global Scale Factor:", 2.5), [] { return active().ScaleFactor == 2.5f; }},
        {"Global", choose("Collision Mesh:", "Bounding Cylinder"),
         [] { return active().CollisionType == 2; }},
        {"Global", set("Create a visible collision mesh", 1), [] { return active().CollisionVisible == 1; }},
        {"Global", set("Collision Complexity:", 0.7), [] { return active().CollisionComplexity == 0.7f; }},
        {"Global", choose("Total Levels of Detail:", "3"), [] { return active().TotalLevelsOfDetail == 2; }},
        {"Preferences", choose("Point and Poly Type:", "Transformed"),
         [&] { return prefs.PolyPointType == 1; }},
        {"Preferences", set("Initial transforms based on time (sec):", 1.25),
         [&] { return prefs.InitialTime == 1.25f; }},
        {"Preferences", set("Allow discontinuous UV texture coordinates", 0),
         [&] { return prefs.AllowDiscontinuousUVs == 0; }},
        {"Preferences", set("Export double-sided surfaces", 0), [&] { return prefs.ExportDoubleSided == 0; }},
        {"Preferences", set("Bone belongs to weight map above this threshold:", 0.3),
         [&] { return prefs.BoneWeightThreshold == 0.3f; }},
        {"Preferences", set("Use bone rest transformation as base frame", 0),
         [&] { return prefs.UseBoneRest == 0; }},
        {"Preferences", set("Combine collision meshes into single detail level", 1),
         [&] { return prefs.CombineCollisionMeshes == 1; }},
        {"Preferences", set("Activate save sets", 1), [&] { return prefs.ActivateSaveSets == 1; }},
        {"Nodes", set("Export meshes as nodes", 0), [] { return active().ExportMeshesAsNodes == 0; }},
        {"Nodes", set("Mesh extension for nodes:", "-n"), [] { return active().MeshNodeExtension == "-n"; }},
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.action.describe());
        // Guards against an edit that proves nothing because its setting already has the value.
        // Edits are not undone between rounds, so no two of them may rely on the same setting
        // being at its default.
        EXPECT_FALSE(e.landed());
        run({tab(e.tab), e.action, click("Close")});
        EXPECT_TRUE(e.landed());
    }
    // The message is built only when the check fails, and then there is at least one error to
    // show.
    EXPECT_TRUE(errors().empty()) << errors().front();
}

TEST_F(MainPanelTest, TextsAreCutToTheirFields) {
    // Both texts are longer than their fields. The path keeps 1023 of 1100 characters and the
    // extension 255 of 300, which is one less than 1024 and 256, and what is kept is the
    // beginning.
    const std::string longName(300, 'n');
    const std::string longPath(1100, 'p');
    run({set("Save As:", longPath), tab("Nodes"), set("Mesh extension for nodes:", longName)});
    EXPECT_EQ(active().KSHFileName, longPath.substr(0, 1023));
    EXPECT_EQ(active().MeshNodeExtension, longName.substr(0, 255));
}

TEST_F(MainPanelTest, ReopeningShowsTheStoredValues) {
    active().KSHFileName = "ship.ksh";
    active().ScaleFactor = 3.0f;
    active().CollisionType = 1;
    active().TotalLevelsOfDetail = 4;
    active().MeshNodeExtension = "-x";
    modulePreferences().BoneWeightThreshold = 0.5f;
    modulePreferences().PolyPointType = 1;
    run({});
    EXPECT_EQ(control("Save As:").text, "ship.ksh");
    EXPECT_EQ(control("Global Scale Factor:").real, 3.0);
    // Popups store positions, so the stored 1 must come back as the second item, and the stored
    // level count 4 as "5".
    EXPECT_EQ(host.panels().choiceText(control("Collision Mesh:")), "Bounding Box");
    EXPECT_EQ(host.panels().choiceText(control("Total Levels of Detail:")), "5");
    EXPECT_EQ(control("Mesh extension for nodes:").text, "-x");
    EXPECT_FLOAT_EQ(static_cast<float>(control("Bone belongs to weight map above this threshold:").real),
                    0.5f);
    EXPECT_EQ(host.panels().choiceText(control("Point and Poly Type:")), "Transformed");
    // These two preferences were not touched above, so they show their defaults.
    EXPECT_EQ(control("Allow discontinuous UV texture coordinates").number, 1);
    EXPECT_EQ(control("Activate save sets").number, 0);
}

// Which pages a tab shows, by one control of each of the main panel's own
// pages and the band.
TEST_F(MainPanelTest, TabsShowOnePageAtATime) {
    const struct {
        const char* tab;
        bool global, nodes, preferences;
    } cases[] = {
        {"Objects", false, false, false},   {"Nodes", false, true, false},
        {"Animation", false, false, false}, {"Preferences", false, false, true},
        {"Global", true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tab);
        // Starting from "Preferences" makes the page change in four of the cases; the
        // "Preferences" case clicks the tab that is already shown. "Objects" and "Animation" show
        // none of the controls checked here.
        run({tab("Preferences"), tab(c.tab)});
        EXPECT_EQ(control("Save As:").drawn(), c.global);
        EXPECT_EQ(control("Total Levels of Detail:").drawn(), c.global);
        EXPECT_EQ(control("Node List").drawn(), c.nodes);
        EXPECT_EQ(control("Activate save sets").drawn(), c.preferences);
        // The preference for save sets is off, so the band stays hidden even on the "Global" tab,
        // while the button row belongs to no page and is drawn throughout.
        EXPECT_TRUE(control("Save Set:").erased());
        for (const char* button : {"Export KSH File", "About", "Close"})
            EXPECT_TRUE(control(button).drawn());
    }
    EXPECT_TRUE(errors().empty());
}

TEST_F(MainPanelTest, DetailEditorsWakeOnlyWithLevelsAndARow) {
    active().TotalLevelsOfDetail = 2;
    run({});
    // Levels but no row selected: still ghosted.
    for (const std::string& label : kDetailEditors)
        EXPECT_TRUE(control(label).ghosted()) << label;

    active().TotalLevelsOfDetail = 2;
    // A kept session allows the selected row to be set in the panel object before the page is
    // drawn.
    Session& s = openSession();
    s.selector.m_iSelectedGlobalDetail = 1; // as a click in the list leaves it
    // Whether the editors are ghosted is worked out when the page is drawn, so the tab is left and
    // entered again to let the new selection take effect.
    work({tab("Preferences"), tab("Global")});
    for (const std::string& label : kDetailEditors)
        EXPECT_TRUE(control(label).drawn()) << label;
}

TEST_F(MainPanelTest, SaveSetSwitchMovesTheGlobalControlsOnlyWhenTheGlobalTabIsDrawnNext) {
    // Where every control below the band sits with the band hidden.
    run({});
    std::vector<int> home;
    for (const std::string& label : kGlobalBelowBand)
        home.push_back(control(label).y);
    // The height by which the page moves: from the top of the band's first row to the bottom of
    // its button row, plus a gap of 4. The band's controls have their positions even while hidden,
    // so this can be measured with the band off.
    const int band = control("New").bottom() + 4 - control("Save Set:").y;
    EXPECT_EQ(control("Save Set:").y, tabs().y + tabs().h);
    EXPECT_EQ(control("New").x, tabs().x + 8);
    EXPECT_EQ(control("Rename").x, control("New").right() + 16);
    EXPECT_EQ(control("Delete").x, control("Rename").right() + 16);
    EXPECT_EQ(control("Rename").y, control("New").y);

    const struct {
        std::vector<headless::Action> actions;
        bool bandShown;
        int shift;
    } cases[] = {
        {{tab("Preferences"), set("Activate save sets", 1), set("Activate save sets", 0), tab("Global")},
         false,
         0},
        {{tab("Preferences"), set("Activate save sets", 1), tab("Global")}, true, band},
        // Setting the switch to the state it already has moves nothing.
        {{tab("Preferences"), set("Activate save sets", 1), set("Activate save sets", 1), tab("Global")},
         true,
         band},
        // Still on another tab: the move waits.
        {{tab("Preferences"), set("Activate save sets", 1)}, false, band},
    };
    for (const auto& c : cases) {
        // The preference outlives the panel, so each case has to start again from the hidden band.
        modulePreferences().ActivateSaveSets = 0;
        run(c.actions);
        for (const std::string& label : kBand)
            EXPECT_EQ(control(label).drawn(), c.bandShown) << label;
        // In the last case the preference is already on, but the controls must still be at their
        // first positions because the "Global" page has not been drawn since.
        for (size_t i = 0; i < kGlobalBelowBand.size(); ++i)
            EXPECT_EQ(control(kGlobalBelowBand[i]).y, home[i] + (c.bandShown ? c.shift : 0))
                << kGlobalBelowBand[i];
    }

    // With the preference on, the next opening lays the page out below the band.
    modulePreferences().ActivateSaveSets = 1;
    run({});
    for (const std::string& label : kBand)
        EXPECT_TRUE(control(label).drawn()) << label;
    for (size_t i = 0; i < kGlobalBelowBand.size(); ++i)
        EXPECT_EQ(control(kGlobalBelowBand[i]).y, home[i] + band) << kGlobalBelowBand[i];
    // And turning it off moves them back up.
    run({tab("Preferences"), set("Activate save sets", 0), tab("Global")});
    for (size_t i = 0; i < kGlobalBelowBand.size(); ++i)
        EXPECT_EQ(control(kGlobalBelowBand[i]).y, home[i]) << kGlobalBelowBand[i];
    EXPECT_TRUE(errors().empty());
}

TEST_F(MainPanelTest, TheNodesTabHoldsTheNodeListWhileItIsShown) {
    addMesh(scene, "Hull");
    CLWData& data = active();
    // The object record used on the next line is made when the session opens. The panel also has
    // to stay open between the steps, which a scripted run would not allow.
    openSession();
    // The mesh must be exported as a node, or the list would have nothing to show and the check
    // that it is filled could not pass.
    data.ObjectInfoList.front()->ExportType = kExportMeshOrNode;
    show();
    EXPECT_EQ(data.NodeListUsers, 0);

    // The "Animation" tab holds the list on its own account (-1: not looked at).
    const struct {
        int tab;
        int users;
    } steps[] = {
        {kTabNodes, 1},  {kTabNodes, 1}, // the tab already shown
        {kTabGlobal, 0}, {kTabNodes, 1},       {kTabAnimation, -1},
        {kTabNodes, 1},  {kTabPreferences, 0}, {kTabNodes, 1},
    };
    // The count must follow the page shown, not the number of clicks: clicking "Nodes" twice
    // leaves it at 1. Coming back from "Animation" must give 1 again, so that tab has to let go of
    // its own hold when it is left.
    for (const auto& step : steps) {
        userTab(step.tab);
        if (step.users >= 0) {
            EXPECT_EQ(data.NodeListUsers, step.users) << step.tab;
        }
    }
    EXPECT_FALSE(data.NodeList.empty());
    // No tab switch comes before the close, so closing itself must release the hold. With the last
    // user gone the list is emptied.
    closeSession(); // with the "Nodes" tab shown
    EXPECT_EQ(data.NodeListUsers, 0);
    EXPECT_TRUE(data.NodeList.empty());
}

TEST_F(MainPanelTest, NodeSwitchesRebuildTheListUnlessAnotherHolderKeepsIt) {
    addMesh(scene, "Hull");
    // Looks up the active set at each call, since the loop below destroys the save sets and makes
    // a new one in each round.
    auto names = [] {
        std::vector<std::string> out;
        for (const NodeInfo& n : active().NodeList)
            out.push_back(n.Name);
        return out;
    };
    for (bool otherHolder : {false, true}) {
        SCOPED_TRACE(otherHolder);
        resetModuleSettings();
        moduleSaveSets().create();
        CLWData& data = active();
        openSession();
        show();
        data.ObjectInfoList.front()->ExportType = kExportMeshOrNode;
        // Taken before the tab is shown, so the tab becomes the second user and the count cannot
        // fall to 0 when the tab gives up its own hold.
        if (otherHolder)
            acquireNodeList(data);
        userTab(kTabNodes);
        const std::vector<std::string> before = names();
        // Turning the switch off changes the mesh node's name, which makes a rebuilt list easy to
        // tell from the old one.
        userSets(session->selector.m_Nodes.exportMeshesAsNodes, 0);
        EXPECT_EQ(data.ExportMeshesAsNodes, 0);
        // The switch must leave the count as it found it: one for the tab, plus one for the other
        // holder if there is one.
        EXPECT_EQ(data.NodeListUsers, otherHolder ? 2 : 1);
        if (otherHolder) {
            // The setting has changed, but a list that someone else holds must not change under
            // them, so the old names stay.
            EXPECT_EQ(names(), before);
        } else {
            EXPECT_NE(names(), before);
        }
        // The list control is redrawn in both rounds, whether or not its rows have changed.
        EXPECT_EQ(host.panels().control(session->selector.m_Nodes.nodeList)->lastDrawMode, DR_REFRESH);
        closeSession();
        // Closing gives back the tab's hold alone; the hold taken by the test remains.
        EXPECT_EQ(data.NodeListUsers, otherHolder ? 1 : 0);
        // The session's panel object holds a pointer to the active set, so it has to go before the
        // next round destroys that set.
        session.reset();
    }
}

} // namespace
