// The upper half of the "Animation" tab: the "Animation List" of sequences,
// the fields of the selected one and the buttons that add, delete and move
// sequences.
#include "panel_user_fixture.h"

#include <string>
#include <vector>

namespace {

using namespace headless::act;
using headless::Table;

// The fields that act on the selected sequence.
const char* const kSequenceFields[] = {"Export as KAM",
                                       "Seq Name:",
                                       "Start Frame:",
                                       "End Frame:",
                                       "FPS:",
                                       "Priority:",
                                       "Sequence will automatically cycle",
                                       "Export as a blend sequence",
                                       "Sequence scale type:"};

// Checks the sequence list by running scripted users against it and comparing three views of the
// outcome: the sequences in the settings, the rows as last drawn and the fields of the selected
// sequence. Sequences belong to the active save set, so they outlast a panel; the selection does
// not, and each opening starts on the first sequence if there is one. That is why a test with
// several run() calls sees the data left by the earlier ones but has to select its row again.
class SequenceListTest : public PanelUserTest {
protected:
    // newSequence() gives the index of the sequence it added. The list holds pointers, so the
    // returned reference is to the sequence itself and not to a slot of the list. The frames go
    // through setters because a sequence keeps them both as a number and as text.
    SequenceInfo& addSequence(const std::string& name, int start = 0, int end = 0) {
        SequenceInfoList& list = settings().SequenceList;
        SequenceInfo& seq = *list[newSequence(list)];
        seq.Name = name;
        setStartFrame(seq, start);
        setEndFrame(seq, end);
        return seq;
    }
    // Reads the settings rather than the drawn rows, so that a list that was redrawn wrongly and
    // data that was changed wrongly can be told apart.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& seq : settings().SequenceList)
            out.push_back(seq->Name);
        return out;
    }
};

TEST_F(SequenceListTest, WithoutSequencesOnlyNewSeqCanBeUsed) {
    run({tab("Animation")});
    const headless::Control& list = control("Animation List");
    EXPECT_EQ(list.titles, (std::vector<std::string>{"Name", "Start", "End", "FPS", "Cyclic", "Priority"}));
    EXPECT_EQ(list.widths, (std::vector<int>{100, 50, 50, 50, 50, 50}));
    EXPECT_EQ(list.rows, Table{});
    for (const char* label : kSequenceFields)
        EXPECT_TRUE(control(label).ghosted()) << label;
    // "Blend Reference Frame:" is checked here and not through kSequenceFields because it needs
    // more than a selected sequence: the blend switch has to be on too.
    for (const char* label : {"Delete Seq", "Up", "Down", "Blend Reference Frame:"})
        EXPECT_TRUE(control(label).ghosted()) << label;
    // These do not depend on a selected sequence, so they stay usable with an empty list.
    for (const char* label : {"New Seq", "Export animation sequences", "Setup for IK", "Animation List"})
        EXPECT_TRUE(control(label).drawn()) << label;
    EXPECT_EQ(control("Seq Name:").text, "");
}

TEST_F(SequenceListTest, NewSeqAddsADefaultSequenceAndSelectsIt) {
    // The click on "Up" is meant to fail; the refusal is checked below.
    run({tab("Animation"), click("New Seq"), click("Up")});
    EXPECT_EQ(rows("Animation List"), (Table{{"new", "0", "0", "30", "No", "1"}}));
    EXPECT_EQ(control("Seq Name:").text, "new");
    EXPECT_EQ(control("FPS:").number, 30);
    EXPECT_EQ(control("Priority:").number, 1);
    EXPECT_EQ(shows("Sequence scale type:"), "Aligned");
    // The blend reference frame is not in this array, and rightly so: a new sequence has blending
    // off, which keeps that field ghosted.
    for (const char* label : kSequenceFields)
        EXPECT_TRUE(control(label).drawn()) << label;
    EXPECT_TRUE(control("Delete Seq").drawn());
    // One sequence cannot move.
    EXPECT_TRUE(wasRefused("click \"Up\": the control is ghosted"));
    EXPECT_TRUE(control("Up").ghosted());
    EXPECT_TRUE(control("Down").ghosted());

    // The first sequence is selected on opening, but the name typed after "New Seq" lands on the
    // added one, which proves that the selection moved.
    run({tab("Animation"), click("New Seq"), set("Seq Name:", "second")});
    EXPECT_EQ(names(), (std::vector<std::string>{"new", "second"}));
    // The new sequence sits in the last row and "Down" is usable all the same: the buttons depend
    // on there being more than one sequence, not on the row.
    EXPECT_TRUE(control("Up").drawn());
    EXPECT_TRUE(control("Down").drawn());
}

TEST_F(SequenceListTest, OpeningSelectsTheFirstSequence) {
    SequenceInfo& walk = addSequence("walk", 10, 20);
    // The values differ from the defaults that "run" keeps, so fields filled from the wrong
    // sequence would be noticed.
    setFPS(walk, 15);
    setPriority(walk, 4);
    walk.Cyclic = 1;
    walk.Blend = 1;
    walk.BlendReferenceFrame = 12;
    walk.ScaleType = 0;
    addSequence("run");
    run({tab("Animation")});
    EXPECT_EQ(control("Seq Name:").text, "walk");
    EXPECT_EQ(control("Start Frame:").number, 10);
    EXPECT_EQ(control("End Frame:").number, 20);
    EXPECT_EQ(control("FPS:").number, 15);
    EXPECT_EQ(control("Priority:").number, 4);
    EXPECT_EQ(control("Sequence will automatically cycle").number, 1);
    EXPECT_EQ(control("Export as a blend sequence").number, 1);
    EXPECT_EQ(control("Blend Reference Frame:").number, 12);
    EXPECT_TRUE(control("Blend Reference Frame:").drawn());
    // A ScaleType of 0 reads "Uniform"; a new sequence shows "Aligned" instead.
    EXPECT_EQ(shows("Sequence scale type:"), "Uniform");
    EXPECT_EQ(rows("Animation List"),
              (Table{{"walk", "10", "20", "15", "Yes", "4"}, {"run", "0", "0", "30", "No", "1"}}));
}

TEST_F(SequenceListTest, TheFieldsEditTheSelectedSequence) {
    addSequence("walk");
    addSequence("run");
    const std::string longName(300, 'n');
    run({tab("Animation"), select("Animation List", 1), set("Seq Name:", "sprint"), set("Start Frame:", 10),
         set("End Frame:", 20), set("FPS:", 15), set("Priority:", 3),
         set("Sequence will automatically cycle", 1), choose("Sequence scale type:", "Uniform"),
         set("Export animation sequences", 1)});
    // Fetched after the run, when the edits are in. Numbers are checked together with their texts
    // because a sequence stores both and an edit has to change the two alike.
    const SequenceInfo& seq = *settings().SequenceList[1];
    EXPECT_EQ(seq.Name, "sprint");
    EXPECT_EQ(seq.StartFrame, 10);
    EXPECT_EQ(seq.StartFrameText, "10");
    EXPECT_EQ(seq.EndFrameText, "20");
    EXPECT_EQ(seq.FPS, 15);
    EXPECT_EQ(seq.FPSText, "15");
    EXPECT_EQ(seq.Priority, 3);
    EXPECT_EQ(seq.PriorityText, "3");
    EXPECT_EQ(seq.Cyclic, 1);
    EXPECT_EQ(seq.ScaleType, 0);
    // This switch belongs to the save set as a whole, unlike the fields above, which belong to one
    // sequence.
    EXPECT_EQ(settings().ExportSequences, 1);
    EXPECT_EQ(rows("Animation List"),
              (Table{{"walk", "0", "0", "30", "No", "1"}, {"sprint", "10", "20", "15", "Yes", "3"}}));

    // No row is chosen here, so the name goes to the first sequence, selected on opening. Of its
    // 300 characters 255 are kept.
    run({tab("Animation"), set("Seq Name:", longName)});
    EXPECT_EQ(settings().SequenceList[0]->Name, std::string(255, 'n'));
    EXPECT_TRUE(refused().empty());
}

TEST_F(SequenceListTest, TheBlendReferenceFrameFollowsTheBlendSwitch) {
    addSequence("walk");
    // The order matters: 3 is typed while blending is off and is refused, 5 is typed while it is
    // on and is stored, and then blending goes off again.
    run({tab("Animation"), set("Blend Reference Frame:", 3), set("Export as a blend sequence", 1),
         set("Blend Reference Frame:", 5), set("Export as a blend sequence", 0)});
    EXPECT_TRUE(wasRefused("set \"Blend Reference Frame:\" to 3: the control is ghosted"));
    const SequenceInfo& seq = *settings().SequenceList[0];
    // Switching blending off ghosts the field but does not clear the frame.
    EXPECT_EQ(seq.BlendReferenceFrame, 5);
    EXPECT_EQ(seq.Blend, 0);
    EXPECT_TRUE(control("Blend Reference Frame:").ghosted());
}

TEST_F(SequenceListTest, DeletingKeepsTheRowSoTheNextSequenceIsSelected) {
    addSequence("a");
    addSequence("b");
    addSequence("c");
    // Row 1 holds "b". Once it is gone "c" moves up into row 1, and that row is still the selected
    // one.
    run({tab("Animation"), select("Animation List", 1), click("Delete Seq")});
    EXPECT_EQ(names(), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(control("Seq Name:").text, "c");
    EXPECT_EQ(rows("Animation List"),
              (Table{{"a", "0", "0", "30", "No", "1"}, {"c", "0", "0", "30", "No", "1"}}));

    // Deleting the last row leaves nothing selected.
    run({tab("Animation"), select("Animation List", 1), click("Delete Seq"), click("Delete Seq")});
    EXPECT_EQ(names(), (std::vector<std::string>{"a"}));
    EXPECT_EQ(control("Seq Name:").text, "");
    EXPECT_TRUE(control("Seq Name:").ghosted());
    EXPECT_TRUE(control("Delete Seq").ghosted());
    EXPECT_TRUE(wasRefused("click \"Delete Seq\": the control is ghosted"));
}

TEST_F(SequenceListTest, UpAndDownSwapWithTheNeighbourAndKeepTheRow) {
    addSequence("a");
    addSequence("b");
    addSequence("c");
    struct Case {
        int row;
        const char* button;
        std::vector<std::string> order;
        const char* selected;
    };
    // The cases build on each other, since the order is kept in the settings between runs. Row 1
    // of a, b, c moved up gives b, a, c, and the selection stays on row 1, which now holds "a"
    // rather than the moved "b". Moving that "a" down gives b, c, a with "c" selected. The last
    // two cases change nothing, so they repeat this order.
    const Case cases[] = {
        {1, "Up", {"b", "a", "c"}, "a"},
        {1, "Down", {"b", "c", "a"}, "c"},
        {0, "Up", {"b", "c", "a"}, "b"},   // the first cannot move up
        {2, "Down", {"b", "c", "a"}, "a"}, // nor the last down
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " from row " + std::to_string(c.row));
        run({tab("Animation"), select("Animation List", c.row), click(c.button)});
        EXPECT_EQ(names(), c.order);
        EXPECT_EQ(control("Seq Name:").text, c.selected);
        // The row that was chosen must now show the neighbour that took its place.
        EXPECT_EQ(rows("Animation List")[c.row][0], c.selected);
    }
}

TEST_F(SequenceListTest, ABlankRowSelectsNoSequence) {
    addSequence("walk");
    // The list is four rows high, so row 3 can be picked although it has no sequence. Picking it
    // drops the selection made on opening, and the name typed next has nowhere to go.
    run({tab("Animation"), select("Animation List", 3), set("Seq Name:", "x")});
    EXPECT_EQ(settings().SequenceList[0]->Name, "walk");
    EXPECT_TRUE(control("Seq Name:").ghosted());
    EXPECT_TRUE(wasRefused("set \"Seq Name:\" to \"x\": the control is ghosted"));
}

TEST_F(SequenceListTest, SetupForIKRunsTheIKSetup) {
    scene.addObject("Arm");
    run({tab("Animation"), click("Setup for IK")});
    // Stops the test here if no monitor was opened, as back() must not be called on an empty list.
    ASSERT_FALSE(host.monitors().empty());
    EXPECT_EQ(host.monitors().back().title, "IK Setup for KSH Exporter");
    const std::vector<std::string> lines = host.monitors().back().lines();
    // Searched for instead of compared at a fixed place, so that other lines of the monitor do not
    // matter.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Working on object Arm"), lines.end());
}

TEST_F(SequenceListTest, TheUpperHalfIsLaidOutOnTheListsRightEdge) {
    addSequence("walk");
    run({tab("Animation")});
    // Tab controls are looked up by their kind. The first is the row of main tabs and the one with
    // index 1, used further down, is the row of sub-tabs.
    const headless::Control& tabs = *host.panels().control(panel(), TabChoiceControl);
    const headless::Control& list = control("Animation List");
    const int right = list.right();
    EXPECT_EQ(list.x, tabs.x + 8);
    EXPECT_EQ(list.w, 418);
    EXPECT_EQ(list.desc.height, 4);

    const headless::Control& exportSequences = control("Export animation sequences");
    EXPECT_EQ(exportSequences.x, tabs.x + 8);
    EXPECT_EQ(exportSequences.y, tabs.bottom() + 4);
    for (const char* label :
         {"Setup for IK", "Down", "Export as KAM", "FPS:", "Priority:", "Blend Reference Frame:"})
        EXPECT_EQ(control(label).right(), right) << label;
    EXPECT_EQ(control("Setup for IK").y, exportSequences.y);

    const headless::Control& newSeq = control("New Seq");
    EXPECT_EQ(newSeq.x, tabs.x + 8);
    EXPECT_EQ(control("Delete Seq").x, newSeq.right() + 8);
    EXPECT_EQ(control("Up").right(), control("Down").x - 8);
    for (const char* label : {"Delete Seq", "Up", "Down"})
        EXPECT_EQ(control(label).y, newSeq.y) << label;
    EXPECT_GT(list.y, newSeq.bottom());

    const headless::Control& name = control("Seq Name:");
    const headless::Control& start = control("Start Frame:");
    const headless::Control& end = control("End Frame:");
    const headless::Control& fps = control("FPS:");
    EXPECT_EQ(control("Export as KAM").y, name.y);
    // Position plus label width is where the entry box begins, so the boxes line up although their
    // labels differ in length.
    EXPECT_EQ(name.x + name.labelWidth, start.x + start.labelWidth);
    EXPECT_EQ(start.x, tabs.x + 8);
    EXPECT_EQ(end.y, start.y);
    EXPECT_EQ(fps.y, start.y);
    // The frame boxes are spread evenly, with one pixel allowed for whole-number rounding: gaps of
    // 10 and 11 pass, 10 and 12 fail.
    EXPECT_LE(std::abs((end.x - start.right()) - (fps.x - end.right())), 1);
    EXPECT_EQ(control("Priority:").y, control("Sequence will automatically cycle").y);
    // The check box and the frame do not fit one row: the frame takes the
    // row below.
    EXPECT_GE(control("Blend Reference Frame:").y, control("Export as a blend sequence").bottom());
    const char* const frameRows[] = {"Start Frame:",
                                     "End Frame:",
                                     "FPS:",
                                     "Sequence will automatically cycle",
                                     "Priority:",
                                     "Export as a blend sequence",
                                     "Blend Reference Frame:",
                                     "Sequence scale type:"};
    for (const char* a : frameRows) {
        for (const char* b : frameRows) {
            const headless::Control& p = control(a);
            const headless::Control& q = control(b);
            // Two controls are apart if one ends where the other begins or before, in either
            // direction. Touching edges count as apart: a right edge of 100 beside an x of 100 is
            // accepted.
            const bool apart = p.right() <= q.x || q.right() <= p.x || p.bottom() <= q.y || q.bottom() <= p.y;
            // The pair loop also meets each control with itself, which the address comparison lets
            // through.
            EXPECT_TRUE(&p == &q || apart) << a << " overlaps " << b;
        }
    }

    const headless::Control& scale = control("Sequence scale type:");
    const headless::Control* subTabs = host.panels().control(panel(), TabChoiceControl, 1);
    ASSERT_NE(subTabs, nullptr);
    EXPECT_EQ(subTabs->items,
              (std::vector<std::string>{"Nodes       ", "Objects", "Triggers", "Materials", "Ground"}));
    EXPECT_EQ(subTabs->x, tabs.x);
    EXPECT_EQ(subTabs->y, scale.bottom() + 4);
    // The divider is found by its kind and place. It starts as false, so a divider that is missing
    // fails in the same way as one that is not drawn.
    bool subDivider = false;
    for (const auto& c : panel().controls)
        if (c->kind == BorderControl && c->x == tabs.x + 6 && c->y == subTabs->y + 19 && c->right() == 450)
            subDivider = c->drawn();
    EXPECT_TRUE(subDivider);
}

} // namespace
