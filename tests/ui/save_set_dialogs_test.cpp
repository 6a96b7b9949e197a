// The save-set band of the "Global" tab: choosing, creating, renaming and
// deleting save sets through their forms and questions.
#include "main_panel_fixture.h"

#include "ui/save_set_dialogs.h"

namespace {

using namespace headless::act;
using headless::Message;

// Drives the save-set controls with scripted clicks and answers, then compares the module's
// save-set list, the values the panel shows and the messages the host received. The save sets live
// in the module, not in the panel, so a test can prepare them before run() and look at the result
// after the panel has closed. Two tests need a live selector or a value the list does not offer;
// they open a session, set the control directly and close the session at the end.
class SaveSetTest : public MainPanelTest {
protected:
    // Done in the constructor so that the preference is on before a test body opens a panel.
    SaveSetTest() { modulePreferences().ActivateSaveSets = 1; }

    // Names come in list order with duplicates and blanks kept, so one comparison checks the
    // count, the order and the text.
    static std::vector<std::string> names() {
        std::vector<std::string> out;
        for (int i = 0; i < moduleSaveSets().count(); ++i)
            out.push_back(moduleSaveSets().at(i)->SaveSetName);
        return out;
    }
    static int activeIndex() { return moduleSaveSets().indexOf(moduleSaveSets().active()); }

    // Joins both lines of a message with a bar, so a message whose second line is empty ends in
    // "|". Other kinds, such as the question before a deletion, are left out.
    std::vector<std::string> errorLines() const {
        std::vector<std::string> out;
        for (const Message& m : host.messages())
            if (m.kind == Message::Kind::Error)
                out.push_back(m.line1 + "|" + m.line2);
        return out;
    }
    std::string shownSaveSet() const { return host.panels().choiceText(control("Save Set:")); }
};

TEST_F(SaveSetTest, NewConfirmedCreatesADefaultSetThatBecomesActive) {
    addMesh(scene, "Hull");
    // Values unlike the defaults, so the checks below can tell the new set from this one.
    active().ScaleFactor = 2.5f;
    active().KSHFileName = "first.ksh";
    run({click("New"), form()});

    EXPECT_EQ(names(), (std::vector<std::string>{"Default", "Default"}));
    // Both sets are called "Default", so it is the index that tells which one is active.
    EXPECT_EQ(activeIndex(), 1);
    EXPECT_EQ(control("Save Set:").number, 1);
    EXPECT_EQ(host.panels().choices(control("Save Set:")), (std::vector<std::string>{"Default", "Default"}));
    // The panel shows the new set's own values.
    EXPECT_EQ(control("Global Scale Factor:").real, 1.0);
    EXPECT_EQ(control("Save As:").text, "");
    // And the new set knows the scene's objects.
    ASSERT_EQ(active().ObjectInfoList.size(), 1u);
    EXPECT_EQ(active().ObjectInfoList.front()->LWName, "Hull");

    const headless::XPanel* x = host.panels().xpanel("KSH Exporter Save Set Name");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->type, LWXP_FORM);
    EXPECT_EQ(x->dialog, LWXPDLG_OKCANCEL);
    EXPECT_EQ(x->label(0x8001), "Save Set Name");
    ASSERT_NE(x->described(0x8001), nullptr);
    EXPECT_EQ(x->described(0x8001)->type, "string");
    EXPECT_EQ(x->controls.front().controlClass, "string");
    EXPECT_EQ(std::get<std::string>(x->values.at(0x8001)), "Default");
    EXPECT_TRUE(x->destroyed);
    EXPECT_TRUE(errors().empty());
}

TEST_F(SaveSetTest, NewTakesTheTypedNameCutToTheField) {
    const std::string longName(300, 'w');
    // A name of 300 characters is stored as its first 255, while a short one comes through whole.
    const struct {
        std::string typed, stored;
    } cases[] = {{"Walk cycle", "Walk cycle"}, {longName, longName.substr(0, 255)}};
    // Each pass adds another set, and active() is then the one just created.
    for (const auto& c : cases) {
        run({click("New"), form({{0x8001, c.typed}})});
        EXPECT_EQ(active().SaveSetName, c.stored);
        EXPECT_EQ(shownSaveSet(), c.stored);
    }
}

TEST_F(SaveSetTest, NewCancelledChangesNothing) {
    CLWData* first = &active();
    run({click("New"), formCancel()});
    EXPECT_EQ(moduleSaveSets().count(), 1);
    // The address is compared as well as the count, so replacing the set by a new one would also
    // fail.
    EXPECT_EQ(&active(), first);
}

TEST_F(SaveSetTest, NewWithoutItsFormStillCreatesASetWithNoName) {
    // A form that cannot open is not treated as a cancel: the error is reported and the set is
    // added all the same, with an empty name.
    host.panels().failNextForms();
    run({click("New")});
    EXPECT_EQ(errorLines(), std::vector<std::string>{"Error opening the save set name xpanel|"});
    EXPECT_EQ(names(), (std::vector<std::string>{"Default", ""}));
    EXPECT_EQ(activeIndex(), 1);
}

TEST_F(SaveSetTest, RenameStoresTheNameAndTheBandShowsIt) {
    active().SaveSetName = "Ship";
    run({click("Rename"), form({{0x8001, "Boat"}})});
    EXPECT_EQ(names(), std::vector<std::string>{"Boat"});
    EXPECT_EQ(shownSaveSet(), "Boat");
    const headless::XPanel* x = host.panels().xpanel("KSH Exporter Rename Save Set");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->label(0x8001), "Rename Save Set To");
    EXPECT_EQ(x->dialog, LWXPDLG_OKCANCEL);

    // Confirmed untouched, the form hands back the old name.
    run({click("Rename"), form()});
    EXPECT_EQ(names(), std::vector<std::string>{"Boat"});
}

TEST_F(SaveSetTest, RenameCancelledOrWithoutItsFormKeepsTheName) {
    active().SaveSetName = "Ship";
    run({click("Rename"), formCancel()});
    EXPECT_EQ(names(), std::vector<std::string>{"Ship"});
    // Cancelling is silent, whereas the form that fails below leaves exactly one error.
    EXPECT_TRUE(errorLines().empty());

    host.panels().failNextForms();
    run({click("Rename")});
    EXPECT_EQ(names(), std::vector<std::string>{"Ship"});
    EXPECT_EQ(errorLines(), std::vector<std::string>{"Error opening the save set rename xpanel|"});
}

TEST_F(SaveSetTest, DeleteAsksThenRemovesTheActiveSet) {
    CLWData* first = &active();
    first->SaveSetName = "One";
    moduleSaveSets().create()->SaveSetName = "Two";
    // create() has made "Two" the active set, so 4.0 goes to it and 1.5 to "One". Once "Two" is
    // deleted the panel must show 1.5.
    active().ScaleFactor = 4.0f;
    first->ScaleFactor = 1.5f;

    run({click("Delete"), answer(false)});
    EXPECT_EQ(names(), (std::vector<std::string>{"One", "Two"}));

    run({click("Delete"), answer(true)});
    EXPECT_EQ(names(), std::vector<std::string>{"One"});
    EXPECT_EQ(&active(), first);
    EXPECT_EQ(shownSaveSet(), "One");
    EXPECT_EQ(control("Save Set:").number, 0);
    EXPECT_EQ(control("Global Scale Factor:").real, 1.5);
    const Message& question = host.messages().back();
    EXPECT_EQ(question.kind, Message::Kind::OkCancel);
    EXPECT_EQ(question.title, "Delete Save Set");
    EXPECT_EQ(question.line1, "Are you sure you want to delete this save set?");
    EXPECT_EQ(question.line2, "");
    EXPECT_TRUE(errors().empty());
}

TEST_F(SaveSetTest, TheLastSetCannotBeDeleted) {
    // The script answers yes, so the set is kept by the rule about the last one and not by the
    // user's answer.
    run({click("Delete"), answer(true)});
    EXPECT_EQ(moduleSaveSets().count(), 1);
    EXPECT_EQ(errorLines(), std::vector<std::string>{"You may not delete the last save set.|"});
}

TEST_F(SaveSetTest, ChoosingASetMakesItActiveAndShowsItsValues) {
    CLWData* first = &active();
    first->SaveSetName = "One";
    CLWData* second = moduleSaveSets().create();
    second->SaveSetName = "Two";
    second->KSHFileName = "two.ksh";
    // create() left the second set active; going back to the first makes the choice below a real
    // change.
    moduleSaveSets().select(first);

    run({choose("Save Set:", "Two"), set("Global Scale Factor:", 3.0)});
    EXPECT_EQ(&active(), second);
    EXPECT_FALSE(first->Active);
    EXPECT_EQ(control("Save As:").text, "two.ksh");
    EXPECT_EQ(second->ScaleFactor, 3.0f); // later edits reach the chosen set
    EXPECT_EQ(first->ScaleFactor, 1.0f);
}

TEST_F(SaveSetTest, AChoiceThatNamesNoSetIsRefused) {
    CLWData* first = &active();
    openSession();
    show();
    // With one set in the list, 0 is the only valid index. The script's choose() goes by the
    // listed text, so the bad index is put on the control directly.
    userSets(session->selector.m_Global.saveSet, 3);
    EXPECT_EQ(errorLines(), std::vector<std::string>{"Error selecting save set #3.|Save set is not valid."});
    EXPECT_EQ(&active(), first);
    EXPECT_EQ(session->selector.m_pSettings, first);
    closeSession();
}

TEST_F(SaveSetTest, SelectionsSurviveASaveSetSwitch) {
    moduleSaveSets().create();
    // Starts from set 0, because create() made the new set active and choosing that one again
    // would switch nothing.
    moduleSaveSets().select(moduleSaveSets().at(0));
    Session& s = openSession();
    show();
    // Three different numbers, so mixing up the fields during the switch would show.
    s.selector.m_iSelectedMesh = 2;
    s.selector.m_iSelectedGlobalDetail = 1;
    s.selector.m_iSelectedSequence = 0;
    userSets(s.selector.m_Global.saveSet, 1);
    EXPECT_EQ(s.selector.m_pSettings, moduleSaveSets().at(1));
    EXPECT_EQ(s.selector.m_iSelectedMesh, 2);
    EXPECT_EQ(s.selector.m_iSelectedGlobalDetail, 1);
    EXPECT_EQ(s.selector.m_iSelectedSequence, 0);
    closeSession();
}

} // namespace
