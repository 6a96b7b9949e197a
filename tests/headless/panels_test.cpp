// The panel toolkit of the headless host, driven through the sdk tables as
// module code drives it, with the user played by a script.
#include "headless/host.h"
#include "lw_panels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using headless::Control;
using headless::Host;
using headless::Panel;
using namespace headless::act;

// Asks the host's global function for the panel service, as a plug-in does. The result may be
// null, which the first test checks before it uses the table.
const LWPanelFuncs* panelFuncs() {
    return static_cast<const LWPanelFuncs*>(Host::global()(LWSVC_PANELS, LW_USE_TRANSIENT));
}

// A small module-side panel: one control of every kind, each with the same
// user data and an event that logs what it reads back through CTL_VALUE.
struct Module {
    // Fetched while the Module is constructed, so a Host has to exist before it.
    const LWPanelFuncs* pf = panelFuncs();
    LWPanelID panel = 0;
    // Panel callbacks and control events go into the same list, so a test can check their order
    // against each other as well as their content.
    std::vector<std::string> log;
    // Backs both the list box and the custom popup. The callbacks below read it at the time of the
    // call, so a change shows up when the host next asks.
    std::vector<std::string> rows{"alpha", "beta"};
    LWControl* tabs = nullptr;
    LWControl* button = nullptr;
    LWControl* check = nullptr;
    LWControl* choice = nullptr;
    LWControl* popup = nullptr;
    LWControl* custom = nullptr;
    LWControl* edit = nullptr;
    LWControl* save = nullptr;
    LWControl* info = nullptr;
    LWControl* textLines = nullptr;
    LWControl* num = nullptr;
    LWControl* real = nullptr;
    LWControl* angle = nullptr;
    LWControl* vec = nullptr;
    LWControl* list = nullptr;
    LWControl* items = nullptr;
    LWControl* border = nullptr;
    LWControl* area = nullptr;
    // What pressing "Press" does besides logging, when set.
    void (*onButton)(Module&) = nullptr;

    // The user data handed to the host must be a Module pointer, because the callbacks below cast
    // it back without a check.
    static Module& of(void* data) { return *static_cast<Module*>(data); }

    static int count(void* data) { return static_cast<int>(of(data).rows.size()); }
    // Row -1 asks for the column title, so it is handled before the range check that would answer
    // null for it. Column 0 gives the row's text and column 1 its length: row 0 is "alpha" and
    // "5". The cell text lives in one static string, so a returned pointer holds its text only
    // until the next cell is asked for.
    static const char* cell(void* data, int row, int column) {
        static std::string out;
        Module& m = of(data);
        if (row == -1) {
            return column == 0 ? "Name" : "Length";
        }
        if (row < 0 || row >= static_cast<int>(m.rows.size())) {
            return nullptr;
        }
        out = column == 0 ? m.rows[row] : std::to_string(m.rows[row].size());
        return out.c_str();
    }
    // A width of 0 ends the columns, so the host sees two of them, 100 and 60 wide.
    static int width(void*, int column) { return column == 0 ? 100 : column == 1 ? 60 : 0; }
    // Answers null outside the rows, which marks an index that has no name.
    static const char* popName(void* data, int index) {
        Module& m = of(data);
        return index >= 0 && index < static_cast<int>(m.rows.size()) ? m.rows[index].c_str() : nullptr;
    }

    // Logs the label, an equals sign and the value read back through the table. A control without
    // a value fails the second ctlGet and leaves nothing after the sign, as in "Press=".
    static void event(LWControl* c, void* data) {
        Module& m = of(data);
        const LWPanelFuncs* f = m.pf;
        LWCtlValue label = lwValueNone();
        f->ctlGet(c, CTL_LABEL, &label);
        std::string entry = std::string(label.u.str.text) + "=";
        LWCtlValue v = lwValueNone();
        if (f->ctlGet(c, CTL_VALUE, &v)) {
            if (v.kind == LWCV_INT) {
                entry += std::to_string(v.u.i);
            } else if (v.kind == LWCV_FLOAT) {
                // std::to_string writes six decimals, so 2.5 is logged as "2.500000".
                entry += std::to_string(v.u.f);
            } else if (v.kind == LWCV_TEXT) {
                entry += v.u.str.text;
            } else if (v.kind == LWCV_VEC) {
                // The first and third components are logged, so the vector 1, 2, 3 gives
                // "1.000000,3.000000".
                entry += std::to_string(v.u.vec[0]) + "," + std::to_string(v.u.vec[2]);
            }
        }
        m.log.push_back(entry);
        // Runs after the entry was logged, so "Press=" comes before whatever the callback adds,
        // such as the lines of a nested dialog or the "close" of the panel.
        if (c == m.button && m.onButton) {
            m.onButton(m);
        }
    }
    static void opened(LWPanelID, void* data) { of(data).log.push_back("open"); }
    static void closed(LWPanelID, void* data) { of(data).log.push_back("close"); }
    static void drawn(LWPanelID, void* data, int mode) {
        of(data).log.push_back("draw " + std::to_string(mode));
    }

    // Hands the host the address of this Module, so the Module must neither move nor go away while
    // the panel can still fire events.
    LWControl* add(LWControlKind kind, const char* label, const LWControlDesc* desc = nullptr) {
        LWControl* c = pf->addControl(panel, kind, label, desc);
        lwCtlSetUser(pf, c, this, &Module::event);
        return c;
    }

    // Creates the panel, hooks up its callbacks and then adds the controls. The order of the
    // controls matters: each is placed below the one before it, and a test compares neighbours.
    void build(const char* title = "Test Panel") {
        panel = pf->create(title);
        LWCtlValue v = lwValuePointer(this);
        pf->set(panel, PAN_USERDATA, &v);
        v = lwValueHook(&Module::opened);
        pf->set(panel, PAN_USEROPEN, &v);
        v = lwValueHook(&Module::closed);
        pf->set(panel, PAN_USERCLOSE, &v);
        v = lwValueDrawHook(&Module::drawn);
        pf->set(panel, PAN_USERDRAW, &v);

        // The name arrays end with a null entry and are static, so the pointers given to the host
        // stay valid after build returns.
        static const char* const tabNames[] = {"First", "Second       ", nullptr};
        static const char* const choiceNames[] = {"Off", "On", nullptr};
        static const char* const popupNames[] = {"None", "Bounding Box", "Use Mesh", nullptr};
        static const char* const lines[] = {"", nullptr};
        LWControlDesc d{};
        d.items = tabNames;
        tabs = add(TabChoiceControl, "", &d);
        button = add(ButtonControl, "Press");
        check = add(BoolControl, "Check me");
        // The description is reused for several controls, and clearing it keeps settings such as
        // items or callbacks of one kind from reaching the next. Where it is not cleared, only the
        // field that differs is set again.
        d = {};
        d.items = choiceNames;
        choice = add(ChoiceControl, "State:", &d);
        d.items = popupNames;
        popup = add(PopupControl, "Collision:", &d);
        d = {};
        d.width = 100;
        // The host passes this pointer as the first argument of count and itemName. It is set
        // apart from the user data that add gives the event.
        d.data = this;
        d.count = &Module::count;
        d.itemName = &Module::popName;
        custom = add(CustomPopupControl, "Set:", &d);
        d = {};
        d.width = 32;
        edit = add(EditControl, "Name:", &d);
        d.width = 50;
        save = add(SaveControl, "Save As:", &d);
        d.width = 32;
        info = add(InfoControl, "Info:", &d);
        d = {};
        d.items = lines;
        textLines = add(TextControl, "Text", &d);
        num = add(NumControl, "Count:");
        real = add(FloatControl, "Scale:");
        d = {};
        // The range limits what the user enters: a scripted 400 arrives as 360, while the module
        // itself may set 400 and read it back.
        d.min = 0.0;
        d.max = 360.0;
        angle = add(AngleControl, "Angle:", &d);
        vec = add(FVecControl, "Move (x y z):");
        d = {};
        d.width = 418;
        d.height = 4;
        d.data = this;
        d.count = &Module::count;
        d.cell = &Module::cell;
        d.columnWidth = &Module::width;
        list = add(MultiListBoxControl, "List", &d);
        d = {};
        d.listType = LWT_LWITEM;
        d.itemType = LWI_OBJECT;
        items = add(LWListControl, "Obj:", &d);
        d = {};
        d.width = 450;
        // Added without the helper, so the border gets neither user data nor an event.
        border = pf->addControl(panel, BorderControl, "", &d);
        d = {};
        d.width = 60;
        d.height = 30;
        area = add(AreaControl, "Canvas", &d);
    }

    // By default the call runs the script until something closes the panel or the script ends, and
    // the panel has no OK or Cancel button. Tests pass flags of their own to get buttons, or 0 to
    // return at once with the panel still open.
    int open(int flags = PANF_BLOCKING | PANF_NOBUTT) { return pf->open(panel, flags); }
};

struct PanelsTest : ::testing::Test {
    // The order of the members matters: ui refers into host, and constructing m fetches the panel
    // service, so host must come first.
    Host host;
    headless::Panels& ui = host.panels();
    Module m;

    // Finds the panel by its title and not by its id, and still finds it after it was closed or
    // destroyed, which lets tests look at how it ended.
    const Panel& shown(const char* title = "Test Panel") {
        const Panel* p = ui.panel(title);
        EXPECT_NE(p, nullptr) << title;
        return *p;
    }
    const Control& ctl(LWControl* handle) {
        const Control* c = ui.control(handle);
        EXPECT_NE(c, nullptr);
        return *c;
    }
};

TEST_F(PanelsTest, TheServiceIsOfferedAndBadHandlesAnswerNothing) {
    ASSERT_NE(m.pf, nullptr);
    EXPECT_NE(Host::global()(LWSVC_XPANELS, LW_USE_TRANSIENT), nullptr);
    EXPECT_EQ(m.pf->globalFun, Host::global());
    EXPECT_EQ(m.pf->addControl(12345, ButtonControl, "x", nullptr), nullptr);
    m.build();
    // A kind past the last one, yet a value the enumeration can hold (any
    // other would be undefined before the host could check it).
    EXPECT_EQ(m.pf->addControl(m.panel, static_cast<LWControlKind>(AreaControl + 1), "x", nullptr), nullptr);
    LWCtlValue v = lwValueNone();
    EXPECT_EQ(m.pf->ctlGet(nullptr, CTL_VALUE, &v), 0);
    // Panel attributes do not work on controls, nor control attributes on panels; both calls
    // answer 0.
    EXPECT_EQ(m.pf->ctlGet(m.num, PAN_X, &v), 0);
    EXPECT_EQ(m.pf->get(m.panel, CTL_VALUE, &v), 0);
    // Destroying the panel also ends its controls, so the old control handle has to answer 0 just
    // like the old panel id.
    m.pf->destroy(m.panel);
    EXPECT_EQ(m.pf->ctlGet(m.num, CTL_VALUE, &v), 0);
    EXPECT_EQ(m.pf->get(m.panel, PAN_W, &v), 0);
    // The refusal covers a single create: the next call gives id 0, and the one after it works
    // again.
    ui.failNextPanels();
    EXPECT_EQ(m.pf->create("Refused"), 0u);
    EXPECT_NE(m.pf->create("Accepted"), 0u);
}

TEST_F(PanelsTest, ValuesKeepTheirKindAndConvertNumbers) {
    m.build();
    const LWPanelFuncs* f = m.pf;
    // Every int-valued kind keeps an int; a float is truncated toward zero.
    for (LWControl* c : {m.tabs, m.check, m.choice, m.popup, m.custom, m.num, m.list, m.items}) {
        // The value 2 is written to each control, and the check box alone turns it into 1, since
        // it knows just on and off.
        EXPECT_EQ(lwCtlSetInt(f, c, CTL_VALUE, 2), 1);
        LWCtlValue v = lwValueNone();
        ASSERT_EQ(f->ctlGet(c, CTL_VALUE, &v), 1);
        EXPECT_EQ(v.kind, LWCV_INT);
        EXPECT_EQ(v.u.i, c == m.check ? 1 : 2) << ctl(c).label;
    }
    // Truncation toward zero gives -2 here, where rounding or flooring would give -3.
    EXPECT_EQ(lwCtlSetFloat(f, m.num, -2.9), 1);
    EXPECT_EQ(lwCtlInt(f, m.num, CTL_VALUE), -2);
    for (LWControl* c : {m.real, m.angle}) {
        EXPECT_EQ(lwCtlSetFloat(f, c, 2.5), 1);
        EXPECT_DOUBLE_EQ(lwCtlFloat(f, c, CTL_VALUE), 2.5);
        EXPECT_EQ(lwCtlSetInt(f, c, CTL_VALUE, 400), 1); // the range binds the user, not the module
        EXPECT_DOUBLE_EQ(lwCtlFloat(f, c, CTL_VALUE), 400.0);
    }
    for (LWControl* c : {m.edit, m.save, m.info}) {
        EXPECT_EQ(lwCtlSetText(f, c, "a fairly long text"), 1);
        char small[7];
        // The buffer has seven bytes, so six characters and the terminating zero fit, and the text
        // is cut to "a fair".
        EXPECT_STREQ(lwCtlText(f, c, small, sizeof small), "a fair");
        EXPECT_EQ(lwCtlSetInt(f, c, CTL_VALUE, 3), 0); // no number for a text field
    }
    const double xyz[3] = {1.5, -2, 3};
    EXPECT_EQ(lwCtlSetVec(f, m.vec, xyz), 1);
    double back[3];
    lwCtlVec(f, m.vec, back);
    EXPECT_EQ(back[0], 1.5);
    EXPECT_EQ(back[1], -2.0);
    EXPECT_EQ(back[2], 3.0);
    EXPECT_EQ(lwCtlSetInt(f, m.vec, CTL_VALUE, 1), 0);
    // Buttons, texts, borders and areas hold no value.
    for (LWControl* c : {m.button, m.textLines, m.border, m.area}) {
        LWCtlValue v = lwValueNone();
        EXPECT_EQ(f->ctlGet(c, CTL_VALUE, &v), 0);
        EXPECT_EQ(lwCtlSetInt(f, c, CTL_VALUE, 1), 0);
    }
    // A list starts with no row selected.
    Module fresh;
    fresh.build("Fresh");
    // Row 0 is a real row, so the list needs -1 for no selection, while the item list uses 0 for
    // no item.
    EXPECT_EQ(lwCtlInt(f, fresh.list, CTL_VALUE), -1);
    EXPECT_EQ(lwCtlInt(f, fresh.items, CTL_VALUE), 0);
}

TEST_F(PanelsTest, ControlsArePlacedBelowEachOtherUntilMoved) {
    m.build();
    const LWPanelFuncs* f = m.pf;
    const Panel& p = shown();
    // Automatic placement: the default x, kGap below the control before.
    EXPECT_EQ(ctl(m.tabs).x, headless::kLeft);
    EXPECT_EQ(ctl(m.tabs).y, headless::kTop);
    // Starts at 1 because each control is compared with the one before it; the first was checked
    // against the top margin above.
    for (size_t i = 1; i < p.controls.size(); ++i) {
        EXPECT_EQ(p.controls[i]->x, headless::kLeft) << p.controls[i]->label;
        EXPECT_EQ(p.controls[i]->y, p.controls[i - 1]->bottom() + headless::kGap) << p.controls[i]->label;
    }
    // Sizes: what the module asked for, and labels take room before the field.
    EXPECT_EQ(lwCtlInt(f, m.list, CTL_W), 418);
    EXPECT_EQ(lwCtlInt(f, m.border, CTL_W), 450);
    EXPECT_EQ(lwCtlInt(f, m.border, CTL_H), 0);
    EXPECT_EQ(lwCtlInt(f, m.area, CTL_H), 30);
    EXPECT_GT(lwCtlInt(f, m.save, CTL_W), lwCtlInt(f, m.edit, CTL_W));
    EXPECT_GT(lwCtlInt(f, m.num, CTL_LABELWIDTH), 0);
    EXPECT_LT(lwCtlInt(f, m.num, CTL_LABELWIDTH), lwCtlInt(f, m.num, CTL_W));
    EXPECT_EQ(lwCtlInt(f, m.button, CTL_LABELWIDTH), 0);
    EXPECT_EQ(lwCtlSetInt(f, m.num, CTL_W, 5), 0); // sizes are the toolkit's

    // A row: the module moves a control beside the one before; the next one
    // goes below the moved control.
    const int rowY = lwCtlInt(f, m.real, CTL_Y);
    // The 10 is the gap this test chooses between the two controls in the row, not a constant of
    // the toolkit.
    const int rightOfReal = lwCtlInt(f, m.real, CTL_X) + lwCtlInt(f, m.real, CTL_W) + 10;
    LWControl* beside = m.add(BoolControl, "Beside");
    lwCtlSetInt(f, beside, CTL_X, rightOfReal);
    lwCtlSetInt(f, beside, CTL_Y, rowY);
    // Added only after the other control was moved, so its automatic place follows from the moved
    // position, at the row's y plus that control's height and the gap.
    LWControl* below = m.add(ButtonControl, "Below");
    EXPECT_EQ(lwCtlInt(f, beside, CTL_X), rightOfReal);
    EXPECT_EQ(lwCtlInt(f, below, CTL_Y), rowY + lwCtlInt(f, beside, CTL_H) + headless::kGap);
    EXPECT_EQ(lwCtlInt(f, below, CTL_X), headless::kLeft);

    // The panel takes what its controls need, until its size is set.
    int right = 0;
    int bottom = 0;
    // p refers to the live panel, so the two controls added above are included. The panel's size
    // is the farthest right and bottom edge plus the same margin as at the left and top.
    for (const auto& c : p.controls) {
        right = std::max(right, c->right());
        bottom = std::max(bottom, c->bottom());
    }
    EXPECT_EQ(lwPanInt(f, m.panel, PAN_W), right + headless::kLeft);
    EXPECT_EQ(lwPanInt(f, m.panel, PAN_H), bottom + headless::kTop);
    lwPanSetInt(f, m.panel, PAN_W, 250);
    lwPanSetInt(f, m.panel, PAN_H, 340);
    EXPECT_EQ(lwPanInt(f, m.panel, PAN_W), 250);
    EXPECT_EQ(lwPanInt(f, m.panel, PAN_H), 340);

    // A label changed later resizes the control.
    const int before = lwCtlInt(f, m.button, CTL_W);
    LWCtlValue label = lwValueText("A much longer label");
    f->ctlSet(m.button, CTL_LABEL, &label);
    EXPECT_GT(lwCtlInt(f, m.button, CTL_W), before);
}

TEST_F(PanelsTest, TextMetricsSetByTheTestSizeLabelsAndDrawing) {
    // Set before build, so that the labels are measured with these numbers: 10 for the width of a
    // character and 14 for the height of a line.
    ui.setTextMetrics(10, 14);
    m.build();
    const LWDrawFuncs* d = m.pf->drawFuncs;
    EXPECT_EQ(d->textWidth(m.panel, "Created by"), 100);
    EXPECT_EQ(d->textHeight(m.panel, "Created by"), 14);
    EXPECT_EQ(d->dispMetrics()->textHeight, 14);
    // "Press" has five characters, so its label takes 50, and the button adds 20 around it.
    EXPECT_EQ(lwCtlInt(m.pf, m.button, CTL_W), 5 * 10 + 20);
}

TEST_F(PanelsTest, AScriptedSessionFiresEventsInOrderAndTheModuleCloses) {
    host.scene().addObject("Body");
    // The id is kept because the item list reports the chosen item's id as its value, not its
    // position in the list.
    const LWItemID head = host.scene().addObject("Head");
    m.build();
    // The panel is closed from inside an event while open is still running, so the actions after
    // the click must not reach it.
    m.onButton = [](Module& self) { self.pf->close(self.panel); };
    ui.script({tab("Second"), set("Check me", 1), choose("State:", "On"), choose("Collision:", "Use Mesh"),
               choose("Set:", "beta"), set("Name:", "body"), set("Save As:", "/tmp/a.ksh"), set("Count:", 25),
               set("Scale:", 2.5), set("Angle:", 400), setVector("Move (x y z):", {1, 2, 3}),
               select("List", 1), choose("Obj:", "Head"), click("Canvas"), click("Press"),
               click("Never reached")});

    // Closing by the module counts as not confirmed, so open answers 0.
    EXPECT_EQ(m.open(), 0);

    // The tab control has an empty label, so its entry is "=1". Popups log the index of the chosen
    // name: "Use Mesh" is the third, so 2. The angle arrives as 360 although the script typed 400.
    const std::vector<std::string> expected = {"open",
                                               "draw 1",
                                               "=1",
                                               "Check me=1",
                                               "State:=1",
                                               "Collision:=2",
                                               "Set:=1",
                                               "Name:=body",
                                               "Save As:=/tmp/a.ksh",
                                               "Count:=25",
                                               "Scale:=2.500000",
                                               "Angle:=360.000000",
                                               "Move (x y z):=1.000000,3.000000",
                                               "List=1",
                                               "Obj:=" + std::to_string(head),
                                               "Canvas=",
                                               "Press=",
                                               "close"};
    EXPECT_EQ(m.log, expected);
    EXPECT_TRUE(ui.errors().empty()) << ui.errors().front();
    EXPECT_EQ(ui.pending(), 1u); // the action after the close stays for the next panel
    const Panel& p = shown();
    EXPECT_FALSE(p.isOpen);
    EXPECT_EQ(p.closedBy, Panel::Closing::ByModule);
    // The script picked "Second", yet the name keeps its trailing blanks here, so they do not
    // count when a tab is matched.
    EXPECT_EQ(ui.choiceText(ctl(m.tabs)), "Second       ");
    EXPECT_EQ(ui.choiceText(ctl(m.items)), "Head");
    // The entry for no item comes first, followed by the objects in the order they were added to
    // the scene.
    EXPECT_EQ(ui.choices(ctl(m.items)), (std::vector<std::string>{"(none)", "Body", "Head"}));
    EXPECT_EQ(ctl(m.button).events, 1);
    EXPECT_EQ(ui.openedTitles(), std::vector<std::string>{"Test Panel"});
}

TEST_F(PanelsTest, ActionsTheUserCannotDoAreRefusedWithoutAnEvent) {
    m.build();
    // Both states are set before the panel opens and must outlast the drawing done by the opening,
    // or the first two cases would be accepted.
    m.pf->draw(m.button, DR_GHOST);
    m.pf->draw(m.check, DR_ERASE);
    struct Case {
        headless::Action action;
        const char* reason;
    };
    // Each case is an action and a part of the message it must cause. The list has two rows, so
    // row 4 does not exist, and the popup has three names, so index 3 is one too far. OK and
    // Cancel are refused because the panel is opened without buttons.
    const Case cases[] = {
        {click("Press"), "ghosted"},
        {set("Check me", 1), "erased"},
        {click("No such label"), "no such control"},
        {click({"Name:", 1}), "no such control"},
        {choose("Collision:", "Bounding Cylinder"), "no such item"},
        {set("Collision:", 3), "no such item"},
        {choose("Obj:", "Nobody"), "no such item"},
        {tab("Third"), "no such control"},
        {set("Info:", "typed"), "read only"},
        {set("Count:", 2.5), "not a whole number"},
        {set("Name:", 3), "takes no number"},
        {click("Name:"), "not a button"},
        {select("List", 4), "no such row"},
        {select("List", -2), "no such row"},
        {select("Name:", 0), "not a list"},
        {setVector("Name:", {1, 2, 3}), "not a vector"},
        {answer(true), "nothing is asked"},
        {form({}), "nothing is asked"},
        {ok(), "no OK button"},
        {cancel(), "no Cancel button"},
    };
    std::vector<headless::Action> script;
    for (const Case& c : cases) {
        script.push_back(c.action);
    }
    ui.script(script);
    m.open();
    // A refused action does not stop the script, so a single opening runs through the whole table
    // and gives one error per case, in the same order.
    ASSERT_EQ(ui.errors().size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_NE(ui.errors()[i].find(cases[i].reason), std::string::npos) << ui.errors()[i];
        // rfind with position 0 can match only at the start, so this checks that the message
        // begins with the panel's title.
        EXPECT_EQ(ui.errors()[i].rfind("Test Panel: ", 0), 0u) << ui.errors()[i];
    }
    // No control entry between "draw 1" and "close" shows that none of the refused actions fired
    // an event.
    EXPECT_EQ(m.log, (std::vector<std::string>{"open", "draw 1", "close"}));
    EXPECT_EQ(shown().closedBy, Panel::Closing::ScriptEnd);
}

TEST_F(PanelsTest, DrawModesSetWhatTheUserSeesAndRefreshKeepsIt) {
    m.build();
    struct Step {
        int mode;
        headless::Shown after;
    };
    // A refresh follows each of the three states and must leave it as it was. The last step uses a
    // mode that the host does not know, which must change nothing.
    const Step steps[] = {{DR_GHOST, headless::Shown::Ghosted}, {DR_REFRESH, headless::Shown::Ghosted},
                          {DR_ERASE, headless::Shown::Erased},  {DR_REFRESH, headless::Shown::Erased},
                          {DR_RENDER, headless::Shown::Drawn},  {DR_REFRESH, headless::Shown::Drawn},
                          {42, headless::Shown::Drawn}};
    EXPECT_TRUE(ctl(m.num).drawn()); // a control starts drawn
    for (const Step& s : steps) {
        m.pf->draw(m.num, s.mode);
        EXPECT_EQ(ctl(m.num).shown, s.after) << s.mode;
    }
    // Seven steps were made and the one with mode 42 does not count, which leaves six, the last of
    // them a refresh.
    EXPECT_EQ(ctl(m.num).draws, 6); // the unknown mode is no draw
    EXPECT_EQ(ctl(m.num).lastDrawMode, DR_REFRESH);
    // A ghosted control keeps its value and takes the module's changes.
    m.pf->draw(m.num, DR_GHOST);
    lwCtlSetInt(m.pf, m.num, CTL_VALUE, 7);
    EXPECT_EQ(ctl(m.num).number, 7);
}

TEST_F(PanelsTest, ListsAskTheModuleWhenDrawnOnAnOpenPanel) {
    m.build();
    m.pf->draw(m.list, DR_RENDER);
    EXPECT_TRUE(ctl(m.list).rows.empty()); // not open: nothing to see, nothing asked

    // While open, a draw asks for titles, widths and cells; data changed by
    // the module shows only at the next draw of the list.
    static size_t seenAfterClick = 0;
    // onButton is a plain function pointer, so the lambda cannot capture, and what it sees goes
    // out through the static variable.
    m.onButton = [](Module& self) {
        self.rows.push_back("gamma");
        seenAfterClick = Host::current()->panels().control(self.list)->rows.size();
    };
    // Row 2 exists only after the click has added "gamma". The selection is accepted although the
    // user still sees two rows, so the limit comes from the module's current count.
    ui.script({click("Press"), select("List", 2)});
    m.open();
    EXPECT_EQ(seenAfterClick, 2u); // the module's change alone redraws nothing
    const Control& list = ctl(m.list);
    EXPECT_EQ(list.titles, (std::vector<std::string>{"Name", "Length"}));
    EXPECT_EQ(list.widths, (std::vector<int>{100, 60}));
    // Selecting the new row made the host redraw the list, so "gamma" shows.
    EXPECT_EQ(list.rows, (headless::Table{{"alpha", "5"}, {"beta", "4"}, {"gamma", "5"}}));
    EXPECT_EQ(list.number, 2);

    m.rows = {"delta"};
    // listNow asks the callbacks again for the current rows but leaves those shown in the control
    // alone, as the next check confirms.
    EXPECT_EQ(ui.listNow(list), (headless::Table{{"delta", "5"}}));
    EXPECT_EQ(list.rows.size(), 3u); // the user still sees the old rows
}

TEST_F(PanelsTest, ARefreshOnTheOpenPanelShowsNewRowsAndAnEraseHidesThem) {
    m.build();
    m.onButton = [](Module& self) {
        self.rows = {"one"};
        self.pf->draw(self.list, DR_REFRESH);
    };
    ui.script({click("Press"), closeWindow()});
    m.open();
    // The module replaced its rows and asked for a refresh itself, so the new row shows without a
    // selection: "one" with its length, 3.
    EXPECT_EQ(ctl(m.list).rows, (headless::Table{{"one", "3"}}));
    EXPECT_EQ(shown().closedBy, Panel::Closing::Window);

    // Opening the panel again draws the list first, so the erase has titles and rows to remove.
    m.onButton = [](Module& self) { self.pf->draw(self.list, DR_ERASE); };
    ui.script({click("Press")});
    m.open();
    EXPECT_TRUE(ctl(m.list).rows.empty());
    EXPECT_TRUE(ctl(m.list).titles.empty());
}

TEST_F(PanelsTest, AListWithoutWidthsHasOneColumnAsWideAsItself) {
    m.build();
    LWControlDesc d{};
    // No columnWidth is set in this description, so the host takes the list's own width, 300, for
    // its single column and never asks for the lengths.
    d.width = 300;
    d.height = 3;
    d.data = &m;
    d.count = &Module::count;
    d.cell = &Module::cell;
    m.add(MultiListBoxControl, "Plain", &d);
    // The script is empty, so the panel opens, draws its list and closes again at once, which is
    // enough to fill the rows.
    m.open();
    const Control* plain = ui.control(shown(), "Plain");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->widths, std::vector<int>{300});
    EXPECT_EQ(plain->rows, (headless::Table{{"alpha"}, {"beta"}}));
    // The height was given in rows: three for the data and one more for the titles, each as high
    // as a line of text plus 4.
    EXPECT_EQ(plain->h, (3 + 1) * (headless::kTextHeight + 4));
}

// A dialog opened from a button of the main panel takes the next actions; a
// question asked from an event takes the answer after it.
TEST_F(PanelsTest, NestedModalPanelsAndQuestionsConsumeTheSameScript) {
    m.build("Main");
    static std::vector<int> results;
    static int answered = -1;
    m.onButton = [](Module& self) {
        // A local Module serves the dialog. It sets no open, draw or close callbacks, so its log
        // holds just the events of its check box.
        Module dialog;
        dialog.pf = self.pf;
        dialog.panel = self.pf->create("Add node attributes");
        LWCtlValue v = lwValuePointer(&dialog);
        self.pf->set(dialog.panel, PAN_USERDATA, &v);
        dialog.check = dialog.add(BoolControl, "Rotation Channel");
        // Blocks inside the event of the main panel, so the dialog takes the next actions of the
        // script before the main panel gets any more.
        results.push_back(self.pf->open(dialog.panel, PANF_BLOCKING | PANF_CANCEL));
        // The dialog's entries are copied once it has closed, so they stand between "Press=" and
        // "dialog checked" in the main log.
        self.log.insert(self.log.end(), dialog.log.begin(), dialog.log.end());
        self.log.push_back("dialog checked " + std::to_string(lwCtlInt(self.pf, dialog.check, CTL_VALUE)));
        // The control still holds the address of the local dialog, so the panel has to be
        // destroyed before this function returns.
        self.pf->destroy(dialog.panel);
        const auto* messages =
            static_cast<const LWMessageFuncs*>(Host::global()(LWSVC_MESSAGES, LW_USE_TRANSIENT));
        answered = messages->okCancel("Delete Save Set", "Are you sure?", "");
    };
    // The first click opens the dialog, which takes the check and the OK; the question takes
    // answer(false). The main panel goes on with the count and the second click, and the new
    // dialog takes the cancel. The second question then meets a click, not an answer, so it
    // reports an error and leaves that click to the main panel, which has no such control.
    ui.script({click("Press"), set("Rotation Channel", 1), ok(), answer(false), set("Count:", 3),
               click("Press"), cancel(), click("Done")});
    m.open();

    EXPECT_EQ(results, (std::vector<int>{1, 0})); // confirmed, then cancelled
    EXPECT_EQ(answered, 1);                       // the second question found no answer: the host's default
    ASSERT_EQ(ui.errors().size(), 2u);
    EXPECT_NE(ui.errors()[0].find("question \"Delete Save Set\" is not answered"), std::string::npos);
    EXPECT_NE(ui.errors()[1].find("Main: click \"Done\": no such control"), std::string::npos);
    const std::vector<std::string> expected = {
        "open",   "draw 1",           "Press=", "Rotation Channel=1", "dialog checked 1", "Count:=3",
        "Press=", "dialog checked 0", "close"};
    EXPECT_EQ(m.log, expected);
    // One title is recorded per opening, so the dialog appears twice.
    EXPECT_EQ(ui.openedTitles(),
              (std::vector<std::string>{"Main", "Add node attributes", "Add node attributes"}));
    ASSERT_EQ(host.messages().size(), 2u);
    EXPECT_EQ(host.messages()[0].title, "Delete Save Set");
}

TEST_F(PanelsTest, TheHostsButtonsAndTheWindowDecideWhatOpenAnswers) {
    m.build();
    struct Case {
        int flags;
        headless::Action action;
        int result;
        Panel::Closing closedBy;
        size_t errors;
    };
    // A blocking panel without further flags has an OK button but no Cancel, so a cancel there is
    // refused and the panel closes when the script ends. With PANF_NOBUTT even the OK is refused.
    const Case cases[] = {
        {PANF_BLOCKING | PANF_CANCEL, ok(), 1, Panel::Closing::Ok, 0},
        {PANF_BLOCKING | PANF_CANCEL, cancel(), 0, Panel::Closing::Cancel, 0},
        {PANF_BLOCKING, ok(), 1, Panel::Closing::Ok, 0},
        {PANF_BLOCKING, cancel(), 0, Panel::Closing::ScriptEnd, 1},
        {PANF_BLOCKING | PANF_NOBUTT, ok(), 0, Panel::Closing::ScriptEnd, 1},
        {PANF_BLOCKING | PANF_CANCEL, closeWindow(), 0, Panel::Closing::Window, 0},
    };
    // The error list is not cleared between openings, so the expected number adds up over the
    // cases.
    size_t errors = 0;
    for (const Case& c : cases) {
        ui.script({c.action});
        EXPECT_EQ(m.open(c.flags), c.result) << c.action.describe();
        EXPECT_EQ(shown().closedBy, c.closedBy) << c.action.describe();
        errors += c.errors;
        EXPECT_EQ(ui.errors().size(), errors) << c.action.describe();
    }
    EXPECT_EQ(shown().opens, static_cast<int>(std::size(cases)));
    // Each opening calls open, draw and close once.
    EXPECT_EQ(std::count(m.log.begin(), m.log.end(), "close"), static_cast<long>(std::size(cases)));
}

TEST_F(PanelsTest, ANonBlockingPanelStaysOpenUntilClosed) {
    m.build();
    // Without PANF_BLOCKING, 1 means that the panel was opened, not that the user confirmed it.
    EXPECT_EQ(m.open(0), 1);
    EXPECT_TRUE(shown().isOpen);
    EXPECT_EQ(m.open(0), 0); // already open
    m.pf->close(m.panel);
    EXPECT_FALSE(shown().isOpen);
    EXPECT_EQ(m.log, (std::vector<std::string>{"open", "draw 1", "close"}));
    // A closed panel can be opened again, and this second opening gives destroy something to
    // close.
    m.open(0);
    m.pf->destroy(m.panel); // closes first
    EXPECT_EQ(m.log.back(), "close");
    EXPECT_TRUE(shown().destroyed);
}

TEST_F(PanelsTest, APanelIsCentredOnTheScreenUntilTheModuleMovesIt) {
    m.build();
    const LWPanelFuncs* f = m.pf;
    const LWDisplayMetrics* screen = f->drawFuncs->dispMetrics();
    // Half of what the screen leaves beside the panel, using the width that the panel takes from
    // its controls.
    EXPECT_EQ(lwPanInt(f, m.panel, PAN_X), (screen->width - lwPanInt(f, m.panel, PAN_W)) / 2);
    EXPECT_EQ(lwPanInt(f, m.panel, PAN_Y), (screen->height - lwPanInt(f, m.panel, PAN_H)) / 2);
    // Moving it from its open callback places it for good.
    static const LWPanelFuncs* funcs = f;
    LWCtlValue v = lwValueHook([](LWPanelID p, void*) {
        // The hook cannot capture, so it reaches the table through the static pointer. The move
        // happens during the opening and must not be undone by centring.
        lwPanSetInt(funcs, p, PAN_X, 30);
        lwPanSetInt(funcs, p, PAN_Y, 40);
    });
    // Replaces the callback that build set, so this opening logs no "open".
    f->set(m.panel, PAN_USEROPEN, &v);
    m.open();
    EXPECT_EQ(lwPanInt(f, m.panel, PAN_X), 30);
    EXPECT_EQ(lwPanInt(f, m.panel, PAN_Y), 40);
    EXPECT_EQ(shown().x, 30);
    LWCtlValue title = lwValueNone();
    ASSERT_EQ(f->get(m.panel, PAN_TITLE, &title), 1);
    EXPECT_STREQ(title.u.str.text, "Test Panel");
    LWCtlValue data = lwValueNone();
    ASSERT_EQ(f->get(m.panel, PAN_USERDATA, &data), 1);
    EXPECT_EQ(data.u.ptr, &m);
    LWCtlValue wrong = lwValuePointer(nullptr);
    EXPECT_EQ(f->set(m.panel, PAN_USERDRAW, &wrong), 0); // a draw callback must be one
}

// What the draw callback draws is the panel's picture, rebuilt at every whole
// redraw; a blit from the raster service joins it with the raster's size.
TEST_F(PanelsTest, DrawingIsRecordedWhereItWasDrawn) {
    ui.setTextMetrics(7, 14);
    m.build("About");
    lwPanSetInt(m.pf, m.panel, PAN_W, 250);
    const auto* raster = static_cast<const LWRasterFuncs*>(Host::global()(LWSVC_RASTER, LW_USE_TRANSIENT));
    static LWRasterID logo = 0;
    static const LWRasterFuncs* rasters = raster;
    logo = raster->create(250, 62, 0);
    // Marks the first pixel of the last row, which is looked up in the stored raster at the end of
    // the test.
    raster->drawRGBPixel(logo, 0, 61, 255, 0, 0);
    static const LWPanelFuncs* funcs = m.pf;
    LWCtlValue v = lwValueDrawHook([](LWPanelID p, void*, int) {
        const LWDrawFuncs* d = funcs->drawFuncs;
        const int w = lwPanInt(funcs, p, PAN_W);
        const int h = d->dispMetrics()->textHeight;
        d->drawRGBBox(p, 0, 0, w, 70, 255, 255, 255);
        rasters->blitPanel(logo, 0, 0, p, (w - 250) / 2, 4, 250, 62);
        // Eleven lines of 14 below 70 give y 224. The text has 12 characters of 7, so it is 84
        // wide and centred at x 83 in the panel's width of 250.
        d->drawText(p, (w - d->textWidth(p, "Beta Testers")) / 2, 70 + 11 * h, 0x102B, "Beta Testers");
        d->drawBorder(p, 0x102B, 0, 100, 0, 0);
        d->drawLine(p, 1, 2, 11, 22, 0x1032);
        d->drawBox(p, 5, 6, 7, 8, 0x1000);
        d->drawPixel(p, 3, 4, 0x1001);
    });
    m.pf->set(m.panel, PAN_USERDRAW, &v);
    m.pf->drawFuncs->drawText(m.panel, 0, 0, 0, "before open"); // nobody sees it
    m.open();

    using K = headless::DrawItem::Kind;
    const Panel& p = shown("About");
    // One item per drawing call in the hook, in call order; the text drawn before the opening must
    // not be among them.
    ASSERT_EQ(p.picture.size(), 7u);
    EXPECT_EQ(p.picture[0].kind, K::RGBBox);
    EXPECT_EQ(p.picture[0].w, 250);
    EXPECT_EQ(p.picture[0].rgb, (std::array<int, 3>{255, 255, 255}));
    EXPECT_EQ(p.picture[1].kind, K::Raster);
    EXPECT_EQ(p.picture[1].raster, logo);
    EXPECT_EQ(p.picture[1].rasterW, 250);
    EXPECT_EQ(p.picture[1].rasterH, 62);
    EXPECT_EQ(p.picture[1].x, 0);
    EXPECT_EQ(p.picture[1].y, 4);
    const headless::DrawItem* beta = p.drawnText("Beta Testers");
    ASSERT_NE(beta, nullptr);
    EXPECT_EQ(beta->y, 224);
    EXPECT_EQ(beta->x, (250 - 12 * 7) / 2);
    EXPECT_EQ(beta->colour, 0x102B);
    EXPECT_EQ(p.drawnText("before open"), nullptr);
    EXPECT_EQ(p.picture[3].kind, K::Border);
    EXPECT_EQ(p.picture[3].w, 250); // width 0 spans the panel
    EXPECT_EQ(p.picture[4].kind, K::Line);
    // A line is recorded as a start and an extent, so the end point 11, 22 is the start 1, 2 plus
    // 10 and 20.
    EXPECT_EQ(p.picture[4].x + p.picture[4].w, 11);
    EXPECT_EQ(p.picture[4].y + p.picture[4].h, 22);
    EXPECT_EQ(p.picture[6].kind, K::Pixel);
    // Pixels are stored row by row with three values each, so row 61 of a raster 250 wide starts
    // at 61 * 250 * 3 = 45750, where the red value is.
    EXPECT_EQ(host.rasters().back().rgb[(61 * 250) * 3], 255);

    // The raster service can be made to fail, once.
    ui.failNextRasters();
    EXPECT_EQ(raster->create(250, 62, 0), 0u);
    EXPECT_NE(raster->create(250, 62, 0), 0u);
}

TEST_F(PanelsTest, TheScriptAlsoAnswersQuestionsOutsideAnyPanel) {
    const auto* messages =
        static_cast<const LWMessageFuncs*>(Host::global()(LWSVC_MESSAGES, LW_USE_TRANSIENT));
    ui.script({answer(false)});
    // The scripted answer goes ahead of the host's standing one and is used up by this question,
    // so the same question gets the standing answer next.
    EXPECT_EQ(messages->okCancel("Q", "line", ""), 0);
    EXPECT_EQ(messages->okCancel("Q", "line", ""), 1); // no script: the host's standing answer
    host.setOkCancelAnswer(false);
    EXPECT_EQ(messages->okCancel("Q", "line", ""), 0);
    // Falling back to the standing answer is no error here, where no panel is open and the script
    // is used up.
    EXPECT_TRUE(ui.errors().empty());
}

} // namespace
