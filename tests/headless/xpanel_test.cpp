// The form-panel toolkit of the headless host: forms posted modally and
// answered from the script, and views over an instance of the module's.
#include "headless/host.h"
#include "lw_panels.h"
#include "lw_xpanel.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using headless::Host;
using headless::XPanel;
using namespace headless::act;

// Calls the form-panel function table as the module would, while the host's Panels object plays
// the user. script() queues actions, post() uses the next one if it answers a form, and whatever
// does not fit is collected in errors() for the test to check. Forms keep their own field values;
// views read and write an Instance through getValue and setValue. The table is looked up through
// the current host, so a Host has to exist before this is called.
const LWXPanelFuncs* xpanelFuncs() {
    return static_cast<const LWXPanelFuncs*>(Host::global()(LWSVC_XPANELS, LW_USE_TRANSIENT));
}

// A one-field name dialog, made the way the module makes its save-set dialogs.
LWXPanelID nameDialog(const LWXPanelFuncs* xf, const char* title, int dialogType = LWXPDLG_OKCANCEL) {
    // Control and data lists end with an entry whose id is 0. The same id in both lists ties the
    // visible control to the value behind it.
    static const LWXPanelControl controls[] = {{0x8001, "Save Set Name", "string"}, {0, nullptr, nullptr}};
    static const LWXPanelDataDesc data[] = {{0x8001, "", "string"}, {0, nullptr, nullptr}};
    const LWXPanelID x = xf->create(LWXP_FORM, controls);
    // The host can be told to refuse a panel; the 0 is then passed on before any hint or value is
    // sent to it.
    if (x == 0) {
        return 0;
    }
    // This array is gone when the function returns, so hint must take what it needs during the
    // call.
    const LWXPanelHint hints[] = {{LWXPH_LABEL, 0, title, nullptr, 0},
                                  {LWXPH_DIALOG, 0, nullptr, nullptr, dialogType},
                                  {LWXPH_END, 0, nullptr, nullptr, 0}};
    xf->hint(x, hints);
    // Without callbacks the form keeps the values itself. The default text has to come after this
    // call, because only a described field has a value and it starts empty.
    xf->describe(x, data, nullptr, nullptr);
    xf->formSet(x, 0x8001, "Default");
    return x;
}

std::string text(const void* p) {
    // Null becomes visible text, since a std::string must not be built from a null pointer. An
    // absent field thus also differs from an empty one.
    return p ? static_cast<const char*>(p) : "(null)";
}

// The host comes first because both the panels and the function table are obtained from it.
struct XPanelTest : ::testing::Test {
    Host host;
    headless::Panels& ui = host.panels();
    const LWXPanelFuncs* xf = xpanelFuncs();
};

TEST_F(XPanelTest, AFormIsAnsweredFromTheScriptAndKeepsWhatTheUserTyped) {
    ASSERT_NE(xf, nullptr);
    const LWXPanelID x = nameDialog(xf, "KSH Exporter Save Set Name");
    ASSERT_NE(x, 0u);
    EXPECT_EQ(text(xf->formGet(x, 0x8001)), "Default");
    EXPECT_EQ(xf->formGet(x, 0x8002), nullptr); // not described

    const std::string longName(300, 'n');
    // Four answers for the four posts below, used up in this order: OK without typing, a long
    // text, Cancel, and a number for the text field.
    ui.script({form(), form({{0x8001, longName}}), formCancel(), form({{0x8001, 5}})});
    EXPECT_EQ(xf->post(x), 1); // OK without typing
    EXPECT_EQ(text(xf->formGet(x, 0x8001)), "Default");
    EXPECT_EQ(xf->post(x), 1);
    EXPECT_EQ(text(xf->formGet(x, 0x8001)), longName); // the whole text; cutting is the module's
    xf->formSet(x, 0x8001, "Before cancel");
    EXPECT_EQ(xf->post(x), 0);
    // Cancel gives back 0 and leaves the value set before the post.
    EXPECT_EQ(text(xf->formGet(x, 0x8001)), "Before cancel");
    EXPECT_EQ(xf->post(x), 1); // a number for a text field is refused, the OK still counts
    EXPECT_EQ(text(xf->formGet(x, 0x8001)), "Before cancel");
    ASSERT_EQ(ui.errors().size(), 1u);
    // The message gives the field in decimal: 0x8001 is 32769.
    EXPECT_NE(ui.errors()[0].find("field 32769 does not take that value"), std::string::npos);

    const XPanel* rec = ui.xpanel("KSH Exporter Save Set Name");
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->type, LWXP_FORM);
    EXPECT_EQ(rec->dialog, LWXPDLG_OKCANCEL);
    EXPECT_EQ(rec->label(0x8001), "Save Set Name");
    ASSERT_EQ(rec->data.size(), 1u);
    EXPECT_EQ(rec->data[0].type, "string");
    // The cancelled post counts as well, and so does the one whose value was refused.
    EXPECT_EQ(rec->posts, 4);
    EXPECT_EQ(ui.openedTitles().size(), 4u);
    EXPECT_EQ(ui.openedTitles()[0], "KSH Exporter Save Set Name");
    // Null clears a text field: it then reads as an empty string and not as null.
    xf->formSet(x, 0x8001, nullptr);
    EXPECT_EQ(text(xf->formGet(x, 0x8001)), "");
}

TEST_F(XPanelTest, UnansweredPostsAndMissingButtonsAreErrors) {
    // This dialog type has an OK button only, which is why the scripted Cancel further down is an
    // error.
    const LWXPanelID x = nameDialog(xf, "Rename", LWXPDLG_OK);
    EXPECT_EQ(xf->post(x), 0); // no script at all
    ui.script({formCancel()});
    EXPECT_EQ(xf->post(x), 0);
    ui.script({click("Something")});
    EXPECT_EQ(xf->post(x), 0); // the next action is not for a form, and it stays
    EXPECT_EQ(ui.pending(), 1u);
    ASSERT_EQ(ui.errors().size(), 3u);
    EXPECT_NE(ui.errors()[0].find("form \"Rename\" is not answered by the script"), std::string::npos);
    EXPECT_NE(ui.errors()[1].find("no Cancel button"), std::string::npos);
    EXPECT_NE(ui.errors()[2].find("is not answered"), std::string::npos);

    // Applies to one creation: the next form is refused and the one after it is accepted.
    ui.failNextForms();
    EXPECT_EQ(nameDialog(xf, "Refused"), 0u);
    EXPECT_NE(nameDialog(xf, "Accepted"), 0u);
    xf->destroy(x);
    // A destroyed panel answers 0 and null without a new error, so the count stays at three.
    EXPECT_EQ(xf->post(x), 0);
    EXPECT_EQ(xf->formGet(x, 0x8001), nullptr);
    EXPECT_EQ(ui.errors().size(), 3u);
}

TEST_F(XPanelTest, FormFieldsKeepTheirDataTypes) {
    static const LWXPanelControl controls[] = {
        {1, "Count", "integer"}, {2, "Scale", "float"}, {3, "Angle", "angle"}, {0, nullptr, nullptr}};
    // The type word decides what formGet points to: an int for "integer", a double for "float" and
    // "angle". The casts below have to match it.
    static const LWXPanelDataDesc data[] = {
        {1, "", "integer"}, {2, "", "float"}, {3, "", "angle"}, {0, nullptr, nullptr}};
    const LWXPanelID x = xf->create(LWXP_FORM, controls);
    xf->describe(x, data, nullptr, nullptr);
    EXPECT_EQ(*static_cast<const int*>(xf->formGet(x, 1)), 0); // described fields start empty
    EXPECT_EQ(*static_cast<const double*>(xf->formGet(x, 2)), 0.0);
    const int seven = 7;
    const double half = 0.5;
    // Numbers are passed by address, unlike text, where the pointer is the string itself.
    xf->formSet(x, 1, &seven);
    xf->formSet(x, 3, &half);
    EXPECT_EQ(*static_cast<const int*>(xf->formGet(x, 1)), 7);
    EXPECT_EQ(*static_cast<const double*>(xf->formGet(x, 3)), 0.5);

    // A whole number typed into a float field is a float; a fraction in an
    // integer field is refused.
    ui.script({form({{2, 4}, {1, 2.5}, {3, 90.0}})});
    EXPECT_EQ(xf->post(x), 1);
    // The 4 was typed as an int and is stored as a double, so reading it through a double pointer
    // is right.
    EXPECT_EQ(*static_cast<const double*>(xf->formGet(x, 2)), 4.0);
    // The refused 2.5 leaves the earlier 7 in place. The fields beside it are still set, and the
    // refusal adds one error.
    EXPECT_EQ(*static_cast<const int*>(xf->formGet(x, 1)), 7);
    EXPECT_EQ(*static_cast<const double*>(xf->formGet(x, 3)), 90.0);
    EXPECT_EQ(ui.errors().size(), 1u);
}

// A form posted from a button's event takes the action after the click.
TEST_F(XPanelTest, AFormPostedFromAPanelEventTakesTheNextAction) {
    const auto* pf = static_cast<const LWPanelFuncs*>(Host::global()(LWSVC_PANELS, LW_USE_TRANSIENT));
    // The event callback below captures nothing, so it reaches the result and the function table
    // through these statics.
    static std::string chosen;
    static const LWXPanelFuncs* forms = xf;
    const LWPanelID panel = pf->create("Main");
    LWControl* button = pf->addControl(panel, ButtonControl, "New", nullptr);
    LWCtlValue e = lwValueEvent([](LWControl*, void*) {
        const LWXPanelID x = nameDialog(forms, "KSH Exporter Save Set Name");
        // text() copies the value into a std::string, which must happen before destroy, as a
        // destroyed form has no values left.
        chosen = forms->post(x) ? text(forms->formGet(x, 0x8001)) : "(cancelled)";
        forms->destroy(x);
    });
    pf->ctlSet(button, CTL_USEREVENT, &e);
    // Each click runs the event, and the post inside it takes the form answer queued right behind.
    // The second round is cancelled and overwrites "Set 2".
    ui.script({click("New"), form({{0x8001, "Set 2"}}), click("New"), formCancel()});
    pf->open(panel, PANF_BLOCKING | PANF_NOBUTT);
    EXPECT_EQ(chosen, "(cancelled)");
    EXPECT_TRUE(ui.errors().empty());
    // Titles are listed in order of opening: the panel first, then the form once for each click.
    EXPECT_EQ(ui.openedTitles(),
              (std::vector<std::string>{"Main", "KSH Exporter Save Set Name", "KSH Exporter Save Set Name"}));
    ui.script({click("New"), form({{0x8001, "Set 2"}})});
    pf->open(panel, PANF_BLOCKING | PANF_NOBUTT);
    EXPECT_EQ(chosen, "Set 2");
}

// A view panel over an instance, as a custom object's property panel is.
struct Instance {
    // The member types must agree with the data types described for the view: int for "integer",
    // double for "distance".
    int justification = 1;
    double position = 0.0;
    double spacing = 0.1;
    int sets = 0;
};

// Returns the address of the member itself, so the caller sees the present value and must read it
// with the right type. An unknown id gives null, which viewValue reports as nullopt.
void* getValue(void* inst, unsigned int id) {
    Instance* i = static_cast<Instance*>(inst);
    switch (id) {
    case 0x8001:
        return &i->justification;
    case 0x8002:
        return &i->position;
    case 0x8003:
        return &i->spacing;
    default:
        return nullptr;
    }
}

// Copies the value into the member for the id and returns 1, or returns 0 for an unknown id. The
// pointer is cast by id alone, so the caller must already have converted the value to the member's
// type.
int setValue(void* inst, unsigned int id, void* value) {
    Instance* i = static_cast<Instance*>(inst);
    // Counted before the id is looked at, so refused edits are included.
    ++i->sets;
    switch (id) {
    case 0x8001:
        i->justification = *static_cast<int*>(value);
        return 1;
    case 0x8002:
        i->position = *static_cast<double*>(value);
        return 1;
    case 0x8003:
        i->spacing = *static_cast<double*>(value);
        return 1;
    default:
        return 0;
    }
}

TEST_F(XPanelTest, AViewReadsAndWritesTheInstanceThroughItsCallbacks) {
    static const LWXPanelControl controls[] = {{0x8001, "Text Justification", "iPopChoice"},
                                               {0x8002, "Text Position", "distance"},
                                               {0x8003, "Text Line Spacing", "distance"},
                                               {0, nullptr, nullptr}};
    static const LWXPanelDataDesc data[] = {{0x8001, "Text Justification", "integer"},
                                            {0x8002, "Text Position", "distance"},
                                            {0x8003, "Text Line Spacing", "distance"},
                                            {0, nullptr, nullptr}};
    static const char* const justify[] = {"Left", "Centre", "Right", nullptr};
    const LWXPanelHint hints[] = {{LWXPH_LABEL, 0, "KSH Exporter Custom Object", nullptr, 0},
                                  {LWXPH_CHOICES, 0x8001, nullptr, justify, 0},
                                  {LWXPH_END, 0, nullptr, nullptr, 0}};
    Instance inst;
    const LWXPanelID x = xf->create(LWXP_VIEW, controls);
    xf->hint(x, hints);
    // With callbacks the values stay in the instance, and the panel fetches and stores them
    // through these two functions.
    xf->describe(x, data, &getValue, &setValue);
    // Sets the instance that is passed to the callbacks, so it has to come before any value is
    // read.
    xf->viewInst(x, &inst);
    // A separate store of pointers by slot number; slot 7 was never filled and gives null.
    xf->setData(x, 0, &inst);
    EXPECT_EQ(xf->getData(x, 0), &inst);
    EXPECT_EQ(xf->getData(x, 7), nullptr);

    const XPanel* view = ui.xpanel("KSH Exporter Custom Object");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->choices.at(0x8001), (std::vector<std::string>{"Left", "Centre", "Right"}));
    EXPECT_EQ(view->controls.size(), 3u);
    // These are the initial values of Instance, fetched through getValue.
    EXPECT_EQ(ui.viewValue(*view, 0x8001), headless::FormValue(1));
    EXPECT_EQ(ui.viewValue(*view, 0x8003), headless::FormValue(0.1));
    EXPECT_EQ(ui.viewValue(*view, 0x8004), std::nullopt);

    EXPECT_EQ(ui.viewEdit(*view, 0x8001, 2), 1);
    // setValue reads this field through a double pointer, so the int 2 has to be converted before
    // the callback is called.
    EXPECT_EQ(ui.viewEdit(*view, 0x8002, 2), 1); // a whole number in a distance field is a double
    EXPECT_EQ(ui.viewEdit(*view, 0x8009, 1), 0);
    EXPECT_EQ(inst.justification, 2);
    EXPECT_EQ(inst.position, 2.0);
    // Two edits that were accepted and the one for the unknown id 0x8009.
    EXPECT_EQ(inst.sets, 3);

    // Posted, a view hands the typed values to its set callback.
    ui.script({form({{0x8003, 0.5}})});
    EXPECT_EQ(xf->post(x), 1);
    EXPECT_EQ(inst.spacing, 0.5);
    EXPECT_EQ(xf->create(7, controls), 0u); // no such panel type
}

} // namespace
