// The five sub-pages of the "Animation" tab, which act on the selected
// sequence: its nodes (with the channel options dialog), objects, triggers,
// IFL materials and ground transform.
#include "panel_user_fixture.h"

#include "settings/object_list.h"

#include <string>
#include <vector>

namespace {

using namespace headless::act;
using headless::Table;

// Describes one sub-page of the "Animation" tab, so that the tests can walk through the pages in
// kSubPages with the same checks. `open` is the action that shows the page, `buttons` need only a
// selected sequence, and `rowEditors` also need a selected row if the page has a `list`; a null
// `list` means there are no rows to wait for. The tests below open a page, edit through its
// controls and compare the drawn rows with what the selected sequence stores. Sequences last from
// one run() to the next, while row selections have to be made again.
struct SubPage {
    headless::Action open;
    std::vector<const char*> buttons;
    const char* list;
    std::vector<const char*> rowEditors;
};

// "Nodes" and "Objects" carry the index 1 because main tabs bear the same names; without it the
// action would pick the main tab. The other three titles occur once.
const SubPage kSubPages[] = {
    {tab("Nodes", 1),
     {"Add All Nodes", "Remove All Nodes"},
     "Animation Node List",
     {"Export node position", "Export node rotation", "Export node scale"}},
    {tab("Objects", 1),
     {"Add All Objects", "Remove All Objects"},
     "Animation Object List",
     {"Export object visibility"}},
    {tab("Triggers"),
     {"Add Trigger"},
     "Trigger List",
     {"Delete Trigger", "Trigger Num:", "State:", "Frame:", "Invert on reverse"}},
    {tab("Materials"),
     {"Add All Surfaces", "Remove All Surfaces"},
     "Animation Material List",
     {"Attach IFL surface to sequence"}},
    {tab("Ground"), {}, nullptr, {"Use simple ground transformation", "Simple Ground Translation (x y z):"}},
};

// Gives each test a scene with two meshes, a bone and a null object, which is enough to show how
// the sub-pages filter and name what they offer. A test adds its own sequences, since several of
// them depend on how many there are.
class SequenceSubPagesTest : public PanelUserTest {
protected:
    // The order of creation is the order of the rows expected later: Body, its bone Thigh, Sail,
    // Pivot. The bone needs its object's ID, so Body comes first.
    SequenceSubPagesTest() {
        body = addMesh("Body");
        thigh = scene.addBone(body, "Thigh");
        sail = addMesh("Sail");
        pivot = scene.addObject("Pivot");
        refreshObjects(settings());
        exportAs(body, kExportMeshOrNode);
        // The export name differs from the scene name "Sail", so the lists prove that they show
        // the export name.
        exportAs(sail, kExportMeshOrNode).KSHName = "Canvas";
        exportAs(pivot, kExportMeshOrNode);
    }

    // Refreshes first, because an item added after the constructor has no record until then and
    // the lookup result is dereferenced at once. The item must be in the scene.
    ObjectInfo& exportAs(LWItemID item, std::int32_t type) {
        refreshObjects(settings());
        ObjectInfo& info = *objectRecord(settings(), item);
        info.ExportType = type;
        return info;
    }
    // Returns the new sequence itself, so a test can go on to give it nodes, triggers or a
    // translation.
    SequenceInfo& addSequence(const std::string& name) {
        SequenceInfoList& list = settings().SequenceList;
        SequenceInfo& seq = *list[newSequence(list)];
        seq.Name = name;
        return seq;
    }
    // Looks the sequence up afresh on each call; `i` must be a valid index.
    SequenceInfo& sequence(int i = 0) { return *settings().SequenceList[i]; }

    LWItemID body = 0, thigh = 0, sail = 0, pivot = 0;
};

TEST_F(SequenceSubPagesTest, WithoutASequenceEverySubPageIsEmptyAndGhosted) {
    for (const SubPage& page : kSubPages) {
        SCOPED_TRACE(page.open.text);
        run({tab("Animation"), page.open});
        for (const char* label : page.buttons)
            EXPECT_TRUE(control(label).ghosted()) << label;
        for (const char* label : page.rowEditors)
            EXPECT_TRUE(control(label).ghosted()) << label;
        // The ground page has no list to look at.
        if (page.list) {
            EXPECT_TRUE(control(page.list).drawn());
            EXPECT_EQ(rows(page.list), Table{});
        }
        // Only the chosen sub-page is on show.
        for (const SubPage& other : kSubPages) {
            // Comparing the pointers is enough, as both come from the same table. For the ground
            // page `page.list` is null, so the lists of the four other pages must be erased.
            if (other.list && other.list != page.list) {
                EXPECT_TRUE(control(other.list).erased()) << other.list;
            }
        }
    }
}

// Opening a page selects no row by itself, so a sequence alone makes the buttons usable but not
// the editors of a page with a list.
TEST_F(SequenceSubPagesTest, WithASequenceTheRowEditorsWaitForARow) {
    addSequence("walk");
    for (const SubPage& page : kSubPages) {
        SCOPED_TRACE(page.open.text);
        run({tab("Animation"), page.open});
        for (const char* label : page.buttons)
            EXPECT_TRUE(control(label).drawn()) << label;
        // The ground sub-page has no list: its editors need the sequence only.
        for (const char* label : page.rowEditors)
            EXPECT_EQ(control(label).ghosted(), page.list != nullptr) << label;
    }
}

TEST_F(SequenceSubPagesTest, TheSubPagesAreLaidOutBelowTheSubTabs) {
    addSequence("walk");
    run({tab("Animation")});
    const headless::Control& subTabs = *host.panels().control(panel(), TabChoiceControl, 1);
    const int left = subTabs.x + 8;
    // The first button of the "Nodes" page sets the line on which the other pages must start too.
    const int top = control("Add All Nodes").y;
    EXPECT_GT(top, subTabs.bottom());
    // One run is enough for this: controls keep their place while their page is hidden, so pages
    // that were never opened can be measured as well.
    for (const SubPage& page : kSubPages) {
        // Holds for nodes, objects and materials. The trigger page has a single button here,
        // because "Delete Trigger" needs a row and counts as an editor, so its pair is checked
        // after the loop.
        if (page.buttons.size() == 2) {
            const headless::Control& first = control(page.buttons[0]);
            const headless::Control& second = control(page.buttons[1]);
            EXPECT_EQ(first.x, left) << page.buttons[0];
            EXPECT_EQ(first.y, top) << page.buttons[0];
            EXPECT_EQ(second.x, first.right() + 8) << page.buttons[1];
            EXPECT_EQ(second.y, top) << page.buttons[1];
        }
        if (page.list) {
            const headless::Control& list = control(page.list);
            EXPECT_EQ(list.x, left) << page.list;
            EXPECT_EQ(list.w, 418) << page.list;
            EXPECT_EQ(list.desc.height, 4) << page.list;
            EXPECT_GT(list.y, top) << page.list;
        }
    }
    EXPECT_EQ(control("Add Trigger").y, top);
    EXPECT_EQ(control("Delete Trigger").x, control("Add Trigger").right() + 8);

    // The three check boxes form two columns: position and scale share a row, 20 apart, and
    // rotation goes under position.
    const headless::Control& position = control("Export node position");
    EXPECT_EQ(control("Export node scale").x, position.right() + 20);
    EXPECT_EQ(control("Export node scale").y, position.y);
    EXPECT_EQ(control("Export node rotation").x, position.x);
    EXPECT_GT(control("Export node rotation").y, position.y);

    const headless::Control& number = control("Trigger Num:");
    const headless::Control& state = control("State:");
    const headless::Control& frame = control("Frame:");
    EXPECT_EQ(number.x, left);
    EXPECT_EQ(state.y, number.y);
    EXPECT_EQ(state.x, number.right() + 20);
    // The labels differ in length, so it is the start of the two entry boxes that must agree, not
    // the left edge of the controls.
    EXPECT_EQ(frame.x + frame.labelWidth, number.x + number.labelWidth);
    EXPECT_GT(frame.y, number.y);
    EXPECT_EQ(control("Invert on reverse").x, state.x);
    EXPECT_EQ(control("Invert on reverse").y, frame.y);

    EXPECT_EQ(control("Use simple ground transformation").x, left);
    // Without buttons or a list above it, the first ground control takes the starting line itself.
    EXPECT_EQ(control("Use simple ground transformation").y, top);
    EXPECT_EQ(control("Simple Ground Translation (x y z):").x, left);
}

TEST_F(SequenceSubPagesTest, TheNodeListShowsWhatEachNodeExports) {
    SequenceInfo& seq = addSequence("walk");
    // The bone gets two of three channels, so its row reads "R,S".
    addNode(seq, thigh, kNodeRotation | kNodeScale);
    run({tab("Animation")});
    const headless::Control& list = control("Animation Node List");
    EXPECT_EQ(list.titles, (std::vector<std::string>{"Name", "Used in Sequence", "Exports"}));
    EXPECT_EQ(list.widths, (std::vector<int>{200, 100, 100}));
    // A mesh appears as a node with "-node" after its export name, while the bone and the null
    // object keep their plain names. A node that exports nothing shows a single space, not an
    // empty text.
    EXPECT_EQ(list.rows, (Table{{"Body-node", "No", " "},
                                {"Thigh", "Yes", "R,S"},
                                {"Canvas-node", "No", " "},
                                {"Pivot", "No", " "}}));
    EXPECT_EQ(settings().NodeListUsers, 0); // released when the panel closed
}

TEST_F(SequenceSubPagesTest, TickingChannelsAddsTheNodeAndClearingThemRemovesIt) {
    addSequence("walk");
    // The first tick adds the node to the sequence and the second extends its channels. Position
    // and scale without rotation give "P,S".
    run({tab("Animation"), select("Animation Node List", 0), set("Export node position", 1),
         set("Export node scale", 1)});
    EXPECT_EQ(rows("Animation Node List")[0], (std::vector<std::string>{"Body-node", "Yes", "P,S"}));
    EXPECT_EQ(nodeFlags(sequence(), body), kNodePosition | kNodeScale);

    // Selecting the row again shows its channels.
    run({tab("Animation"), select("Animation Node List", 0)});
    EXPECT_EQ(control("Export node position").number, 1);
    EXPECT_EQ(control("Export node rotation").number, 0);
    EXPECT_EQ(control("Export node scale").number, 1);

    // With position cleared the node still has its scale channel and stays; clearing scale takes
    // the last channel and with it the node.
    run({tab("Animation"), select("Animation Node List", 0), set("Export node position", 0),
         set("Export node scale", 0)});
    EXPECT_EQ(rows("Animation Node List")[0], (std::vector<std::string>{"Body-node", "No", " "}));
    EXPECT_FALSE(hasNode(sequence(), body));
}

TEST_F(SequenceSubPagesTest, TheChannelDialogOffersTheChannelsOfItsCommand) {
    addSequence("walk");
    struct Case {
        const char* button;
        const char* title;
        int position, rotation, scale;
    };
    // Adding proposes rotation alone, removing proposes all three channels. The title names the
    // sequence the command will act on.
    const Case cases[] = {
        {"Add All Nodes", "Add node attributes for sequence \"walk\"", 0, 1, 0},
        {"Remove All Nodes", "Remove node attributes for sequence \"walk\"", 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // The dialog is cancelled untouched, so the values read below are the ones it was opened
        // with.
        run({tab("Animation"), click(c.button), cancel()});
        const headless::Panel& dialog = panel(c.title);
        EXPECT_EQ(control("Position Channel", c.title).number, c.position);
        EXPECT_EQ(control("Rotation Channel", c.title).number, c.rotation);
        EXPECT_EQ(control("Scale Channel", c.title).number, c.scale);
        EXPECT_EQ(dialog.flags, PANF_BLOCKING | PANF_CANCEL);
        EXPECT_TRUE(dialog.destroyed);
        // Centred over the main panel.
        const headless::Panel& main = panel();
        // Half of the difference in size is added to the main panel's corner: with widths of 450
        // and 250 the dialog would start 100 further right.
        EXPECT_EQ(dialog.x, main.x + (width(main) - width(dialog)) / 2);
        EXPECT_EQ(dialog.y, main.y + (height(main) - height(dialog)) / 2);
    }
    // Cancelled: nothing changed.
    EXPECT_TRUE(sequence().NodeIDs.empty());
}

TEST_F(SequenceSubPagesTest, AddAllNodesAddsEveryNodeButTheRoot) {
    settings().CollisionType = kCollisionBoundingBox; // gives a "Root" node
    addSequence("walk");
    // Rotation is the one channel the dialog ticks by default, so clearing it confirms the dialog
    // with no channel at all.
    run({tab("Animation"), click("Add All Nodes"), set("Rotation Channel", 0), ok()});
    // The nodes are in the sequence, hence "Yes", but export nothing. Membership and channels are
    // separate here, unlike with the check boxes, where clearing the last channel removes the
    // node.
    EXPECT_EQ(rows("Animation Node List"), (Table{{"Root", "No", " "},
                                                  {"Body-node", "Yes", " "},
                                                  {"Thigh", "Yes", " "},
                                                  {"Canvas-node", "Yes", " "},
                                                  {"Pivot", "Yes", " "}}));
    EXPECT_EQ(sequence().NodeIDs, (std::vector<LWItemID>{body, thigh, sail, pivot}));

    run({tab("Animation"), click("Add All Nodes"), set("Position Channel", 1), ok()});
    // Position is ticked and rotation is on by default, which makes 3 for each node. Four entries
    // also show that nodes already present were updated and not added twice.
    EXPECT_EQ(sequence().NodeFlags, (std::vector<std::int32_t>{3, 3, 3, 3}));
}

TEST_F(SequenceSubPagesTest, RemoveAllNodesClearsTheTickedChannels) {
    SequenceInfo& seq = addSequence("walk");
    addNode(seq, body, kNodePosition | kNodeRotation);
    addNode(seq, thigh, kNodeRotation | kNodeScale);
    addNode(seq, pivot, kNodePosition);
    // Leaves only position ticked. Body goes from position and rotation to rotation, Thigh has no
    // position to lose, and Pivot loses its only channel and so leaves the sequence.
    run({tab("Animation"), click("Remove All Nodes"), set("Rotation Channel", 0), set("Scale Channel", 0),
         ok()});
    EXPECT_EQ(rows("Animation Node List"), (Table{{"Body-node", "Yes", "R"},
                                                  {"Thigh", "Yes", "R,S"},
                                                  {"Canvas-node", "No", " "},
                                                  {"Pivot", "No", " "}}));

    // Confirmed as it opens, the dialog has all three channels ticked, so no node keeps one and
    // the sequence ends up empty.
    run({tab("Animation"), click("Remove All Nodes"), ok()});
    EXPECT_TRUE(sequence().NodeIDs.empty());
}

TEST_F(SequenceSubPagesTest, AChannelDialogThatCannotOpenChangesNothing) {
    addSequence("walk");
    struct Case {
        const char* button;
        const char* message;
    };
    for (const Case& c : {Case{"Add All Nodes", "Cannot open the Add Node interface!"},
                          Case{"Remove All Nodes", "Cannot open the Remove Node interface!"}}) {
        SCOPED_TRACE(c.button);
        // The failure is set after the main panel has been built. Set earlier, it would hit the
        // main panel and not the channel dialog that the test is about.
        runPrepared([&] { host.panels().failNextPanels(); }, {tab("Animation"), click(c.button), ok()});
        // Guards the calls to back() below.
        ASSERT_FALSE(host.messages().empty());
        EXPECT_EQ(host.messages().back().kind, headless::Message::Kind::Info);
        EXPECT_EQ(host.messages().back().line1, c.message);
        EXPECT_EQ(host.messages().back().line2, "");
        EXPECT_TRUE(sequence().NodeIDs.empty());
    }
}

TEST_F(SequenceSubPagesTest, TheObjectListOffersTheExportedMeshes) {
    addSequence("walk");
    // Added to have a mesh that exports as something else, which the list has to leave out.
    exportAs(addMesh("Hull"), kExportCollisionMesh);
    run({tab("Animation"), tab("Objects", 1), select("Animation Object List", 1),
         set("Export object visibility", 1)});
    const headless::Control& list = control("Animation Object List");
    EXPECT_EQ(list.titles, (std::vector<std::string>{"Name", "Used in Sequence"}));
    EXPECT_EQ(list.widths, (std::vector<int>{200, 100}));
    // A null object and a collision mesh are not exported meshes.
    EXPECT_EQ(list.rows, (Table{{"Body", "No"}, {"Canvas", "Yes"}}));
    // Row 1 of the filtered list must lead back to the right item: "Canvas" is the export name of
    // `sail`, though Sail is not the second item of the scene.
    EXPECT_EQ(sequence().ObjectIDs, std::vector<LWItemID>{sail});
    EXPECT_EQ(objectFlags(sequence(), sail), kObjectVisibility);

    // A new opening, so the tick must come from the stored flag and not from the user's earlier
    // click.
    run({tab("Animation"), tab("Objects", 1), select("Animation Object List", 1)});
    EXPECT_EQ(control("Export object visibility").number, 1);

    struct Step {
        std::vector<headless::Action> actions;
        Table rows;
    };
    // Each step starts from what the one before left. "Canvas" is still in use from above, so the
    // first step clears it, the second adds both objects and the third removes them again.
    const Step steps[] = {
        {{select("Animation Object List", 1), set("Export object visibility", 0)},
         {{"Body", "No"}, {"Canvas", "No"}}},
        {{click("Add All Objects")}, {{"Body", "Yes"}, {"Canvas", "Yes"}}},
        {{click("Remove All Objects")}, {{"Body", "No"}, {"Canvas", "No"}}},
    };
    for (const Step& step : steps) {
        // The selection of tab and sub-page is not kept between openings, so each step begins by
        // going there.
        std::vector<headless::Action> actions = {tab("Animation"), tab("Objects", 1)};
        actions.insert(actions.end(), step.actions.begin(), step.actions.end());
        run(actions);
        EXPECT_EQ(rows("Animation Object List"), step.rows);
    }
    EXPECT_TRUE(sequence().ObjectIDs.empty());
    EXPECT_TRUE(refused().empty());
}

TEST_F(SequenceSubPagesTest, TriggersAreAddedEditedAndDeleted) {
    addSequence("walk");
    run({tab("Animation"), tab("Triggers"), click("Add Trigger")});
    const headless::Control& list = control("Trigger List");
    EXPECT_EQ(list.titles, (std::vector<std::string>{"Trigger No", "Frame", "State", "Invert on Reverse"}));
    EXPECT_EQ(list.widths, (std::vector<int>{75, 75, 75, 125}));
    // The defaults of a new trigger: number 1, frame 0, state on and not inverted.
    EXPECT_EQ(list.rows, (Table{{"1", "0", "On", "No"}}));
    // The new trigger is selected.
    EXPECT_EQ(list.number, 0);
    EXPECT_EQ(shows("Trigger Num:"), "1");
    EXPECT_EQ(shows("State:"), "On");
    EXPECT_TRUE(control("Delete Trigger").drawn());

    // Every opening starts without a selected trigger.
    run({tab("Animation"), tab("Triggers"), select("Trigger List", 0), choose("Trigger Num:", "30"),
         set("Frame:", 12), choose("State:", "Off"), set("Invert on reverse", 1)});
    // Refers into the sequence's trigger list, so it is read before the next run adds and deletes
    // triggers.
    const TriggerInfo& t = sequence().Triggers[0];
    EXPECT_EQ(t.TriggerNumber, 30);
    EXPECT_EQ(t.TriggerNumberText, "30");
    EXPECT_EQ(t.Frame, 12);
    EXPECT_EQ(t.FrameText, "12");
    EXPECT_EQ(t.State, 0);
    EXPECT_EQ(t.InvertOnReverse, 1);
    EXPECT_EQ(rows("Trigger List"), (Table{{"30", "12", "Off", "Yes"}}));

    // Deleting keeps the row, so the next trigger is selected; after the
    // last one none is.
    run({tab("Animation"), tab("Triggers"), click("Add Trigger"), set("Frame:", 7), select("Trigger List", 0),
         click("Delete Trigger")});
    EXPECT_EQ(rows("Trigger List"), (Table{{"1", "7", "On", "No"}}));
    EXPECT_EQ(control("Frame:").number, 7);
    // The first click empties the list and the second has nothing to delete, so it must be
    // refused.
    run({tab("Animation"), tab("Triggers"), select("Trigger List", 0), click("Delete Trigger"),
         click("Delete Trigger")});
    EXPECT_EQ(rows("Trigger List"), Table{});
    EXPECT_TRUE(control("Delete Trigger").ghosted());
    EXPECT_TRUE(wasRefused("click \"Delete Trigger\": the control is ghosted"));
    EXPECT_TRUE(sequence().Triggers.empty());
}

TEST_F(SequenceSubPagesTest, TheMaterialListOffersTheIFLMaterials) {
    const MaterialKey water = addShadedSurface("Water", true).MaterialKey;
    // Stands between the two IFL surfaces without being one. Row 1 must therefore be "Flag", which
    // the stored key confirms.
    addShadedSurface("Hull", false);
    const MaterialKey flag = addShadedSurface("Flag", true).MaterialKey;
    addSequence("walk");
    run({tab("Animation"), tab("Materials"), select("Animation Material List", 1),
         set("Attach IFL surface to sequence", 1)});
    const headless::Control& list = control("Animation Material List");
    EXPECT_EQ(list.titles, (std::vector<std::string>{"Name", "Used in Sequence"}));
    EXPECT_EQ(list.widths, (std::vector<int>{200, 100}));
    EXPECT_EQ(list.rows, (Table{{"Water", "No"}, {"Flag", "Yes"}}));
    EXPECT_EQ(sequence().IFLMaterials, std::vector<MaterialKey>{flag});

    // The check box follows the selected row.
    run({tab("Animation"), tab("Materials"), select("Animation Material List", 0)});
    EXPECT_EQ(control("Attach IFL surface to sequence").number, 0);
    run({tab("Animation"), tab("Materials"), select("Animation Material List", 1)});
    EXPECT_EQ(control("Attach IFL surface to sequence").number, 1);

    run({tab("Animation"), tab("Materials"), click("Add All Surfaces")});
    EXPECT_EQ(rows("Animation Material List"), (Table{{"Water", "Yes"}, {"Flag", "Yes"}}));
    // The sequence keeps its own order: "Flag" was already attached and stays first, and "Water"
    // is added behind it. The drawn list keeps the order of the surfaces.
    EXPECT_EQ(sequence().IFLMaterials, (std::vector<MaterialKey>{flag, water}));
    run({tab("Animation"), tab("Materials"), click("Remove All Surfaces")});
    EXPECT_EQ(rows("Animation Material List"), (Table{{"Water", "No"}, {"Flag", "No"}}));
    EXPECT_TRUE(sequence().IFLMaterials.empty());
}

TEST_F(SequenceSubPagesTest, TheGroundSubPageEditsTheGroundTransform) {
    addSequence("walk");
    // Has a translation of its own, so values taken from the wrong sequence would be seen.
    addSequence("run").GroundTranslation = {4, 5, 6};
    run({tab("Animation"), tab("Ground"), set("Use simple ground transformation", 1),
         setVector("Simple Ground Translation (x y z):", {1.0, 2.0, 3.5})});
    EXPECT_EQ(sequence(0).UseGroundTransform, 1);
    // The control holds doubles and the sequence floats; 1, 2 and 3.5 have exact float values, so
    // a plain comparison works.
    EXPECT_EQ(sequence(0).GroundTranslation, (std::array<float, 3>{1.0f, 2.0f, 3.5f}));
    // Another sequence shows its own.
    run({tab("Animation"), tab("Ground"), select("Animation List", 1)});
    EXPECT_EQ(control("Use simple ground transformation").number, 0);
    EXPECT_EQ(control("Simple Ground Translation (x y z):").vector, (headless::Vec3d{4.0, 5.0, 6.0}));
}

TEST_F(SequenceSubPagesTest, SelectionsSurviveTabSwitches) {
    addSequence("walk");
    // Not called `run`, since a local variable of that name would hide the fixture's run().
    SequenceInfo& run2 = addSequence("run");
    // Both triggers start switched on, so the checks can tell which of the two the later choice
    // changed.
    addTrigger(run2, 1, 5, 1, 0);
    addTrigger(run2, 2, 9, 1, 0);
    // Leaves the tab twice, each time with an edit after coming back that works only if the
    // selection held. "Off" must reach trigger 1 of the second sequence, and the scale channel
    // must reach node row 1, the bone. Without an index, "Nodes" and "Objects" are the main tabs.
    run({tab("Animation"), select("Animation List", 1), tab("Triggers"), select("Trigger List", 1),
         tab("Global"), tab("Nodes"), tab("Animation"), choose("State:", "Off"), tab("Nodes", 1),
         select("Animation Node List", 1), tab("Objects"), tab("Animation"), set("Export node scale", 1)});
    EXPECT_EQ(control("Seq Name:").text, "run");
    EXPECT_EQ(sequence(1).Triggers[1].State, 0);
    EXPECT_EQ(sequence(1).Triggers[0].State, 1);
    EXPECT_EQ(nodeFlags(sequence(1), thigh), kNodeScale);
    // The first sequence is selected on opening, so an edit that fell back to it would show here.
    EXPECT_TRUE(sequence(0).NodeIDs.empty());
    EXPECT_TRUE(refused().empty());
    // The main tabs and sub-pages were entered and left several times, yet the count of node list
    // users must return to zero.
    EXPECT_EQ(settings().NodeListUsers, 0);
}

TEST_F(SequenceSubPagesTest, ChoosingASequenceSelectsItsFirstTrigger) {
    addSequence("walk");
    SequenceInfo& second = addSequence("run");
    addTrigger(second, 4, 8, 0, 1);
    // Picking a sequence selects its first trigger, whereas opening the panel selects none, so the
    // choice has to be made in the script.
    run({tab("Animation"), tab("Triggers"), select("Animation List", 1)});
    EXPECT_EQ(control("Trigger List").number, 0);
    EXPECT_EQ(shows("Trigger Num:"), "4");
    EXPECT_EQ(control("Frame:").number, 8);
    EXPECT_EQ(shows("State:"), "Off");
    EXPECT_EQ(control("Invert on reverse").number, 1);
    run({tab("Animation"), tab("Triggers"), select("Animation List", 1), select("Animation List", 0)});
    // "walk" has no triggers, so choosing it must clear the selection left by "run" to -1 rather
    // than keep row 0.
    EXPECT_EQ(control("Trigger List").number, -1);
    EXPECT_TRUE(control("Trigger Num:").ghosted());
}

} // namespace
