// The exporter's master handler and interface through the plug-in file: one
// instance per scene, the scene data it reads and writes, the item changes
// it follows and the panel its interface opens.
#include "../support/loaded_library.h"
#include "module_fixture.h"

#include "lw_interface.h"
#include "lw_master.h"
#include "ui/credits.h"

namespace {

using headless::Encoding;
using headless::Message;

constexpr char kSingleInstance[] =
    "Only a single instance of the Kestrel KSH Exporter may be included in a scene.";

// Each test starts with a loaded exporter whose active save set holds item IDs in three places:
// the object records, a detail object slot and a sequence's node list. Tests that change IDs check
// that all of them follow.
class MasterHandlerTest : public ModuleTest {
protected:
    // Hull, Sail and Mast, each with an export name of its own, which the
    // scene never rewrites, to tell the records apart.
    void SetUp() override {
        ModuleTest::SetUp();
        // The meshes have to be in the scene before the data is built, since refreshObjects makes
        // its records from the objects it finds there.
        hull = addMesh("Hull", "hull.lwo");
        sail = addMesh("Sail", "sail.lwo");
        mast = addMesh("Mast", "mast.lwo");
        loadExporter(exporterData([&](SaveSetList& sets) {
            CLWData& data = *sets.active();
            refreshObjects(data);
            for (auto& record : data.ObjectInfoList)
                record->KSHName = scene.item(record->LWItemID).name + "-ksh";
            // Hull's record and the sequence both point at Sail, so a change of Sail's ID has to
            // reach references as well as Sail's own record.
            objectRecord(data, hull)->DetailObject[1] = sail;
            const int seq = newSequence(data.SequenceList);
            addNode(*sequenceAt(data.SequenceList, seq), sail, kNodePosition);
        }));
    }

    // Export name of each record, by item, as the exporter would save them.
    std::map<LWItemID, std::string> records() {
        // Keyed by item, so the order of the records does not matter. Two records with the same ID
        // would collapse into one entry and show up as a missing name.
        std::map<LWItemID, std::string> out;
        for (const auto& record : savedSaveSets().active()->ObjectInfoList)
            out[record->LWItemID] = record->KSHName;
        return out;
    }

    LWItemID hull = 0, sail = 0, mast = 0;
};

TEST_F(MasterHandlerTest, ASecondExporterIsRefusedAndTheFirstStays) {
    // The saved text is compared again at the end: a refused instance must leave no trace in the
    // first one's data.
    const std::string before = savedExporter();
    // The refusal must hold both for the host's direct call and for the command a user would
    // issue.
    for (const char* how : {"added", "applied"}) {
        SCOPED_TRACE(how);
        host.clearRecords();
        if (std::string(how) == "added")
            EXPECT_FALSE(host.addMaster(kExporter));
        else
            EXPECT_FALSE(host.runCommand("ApplyServer MasterHandler KestrelKSHExporter"));
        ASSERT_EQ(host.messages().size(), 1u);
        EXPECT_EQ(host.messages()[0].kind, Message::Kind::Error);
        EXPECT_EQ(host.messages()[0].line1, kSingleInstance);
        EXPECT_EQ(scene.masters.size(), 1u);
    }
    EXPECT_EQ(savedExporter(), before);
}

TEST_F(MasterHandlerTest, ClearingTheSceneStartsTheNextFromOneDefaultSaveSet) {
    // exporterData begins with one save set, renamed here, so two more make three.
    const std::string threeSets = exporterData([](SaveSetList& sets) {
        renameSaveSet(*sets.active(), "First");
        renameSaveSet(*sets.create(), "Second");
        renameSaveSet(*sets.create(), "Third");
    });
    // The exporter loaded by the fixture has to go first, as a second instance would be refused.
    ASSERT_TRUE(host.removeMaster(0));
    loadExporter(threeSets);
    EXPECT_EQ(savedSaveSets().count(), 3);

    // Removing the exporter and adding it without loading anything stands for a cleared scene. The
    // three sets loaded above must not survive in the new instance.
    ASSERT_TRUE(host.removeMaster(0));
    ASSERT_TRUE(host.addMaster(kExporter));
    SaveSetList& saved = savedSaveSets();
    ASSERT_EQ(saved.count(), 1);
    EXPECT_EQ(saved.at(0)->SaveSetName, "Default");
    // The objects are still in the scene, so they get records again, but fresh ones without the
    // export names given earlier.
    EXPECT_EQ(saved.at(0)->ObjectInfoList.size(), 3u);
    EXPECT_TRUE(saved.at(0)->ObjectInfoList[0]->KSHName.empty());
}

TEST_F(MasterHandlerTest, TheSceneDataReadsBackAsItWasWritten) {
    for (Encoding encoding : {Encoding::Text, Encoding::Binary}) {
        SCOPED_TRACE(encoding == Encoding::Text ? "text" : "binary");
        const std::string data = exporterData(
            [](SaveSetList& sets) {
                sets.active()->ScaleFactor = 2.5f;
                renameSaveSet(*sets.create(), "Second");
                sets.select(sets.at(1));
                renameSaveSet(*sets.create(), "Third");
                sets.at(2)->KSHFileName = "third.ksh";
                modulePreferences().ActivateSaveSets = 1;
            },
            encoding);
        ASSERT_TRUE(host.removeMaster(0));
        loadExporter(data, encoding);
        EXPECT_TRUE(host.messages().empty());
        // Comparing the text written again with the text that was read covers every value saved,
        // not just those set above.
        EXPECT_EQ(savedExporter(encoding), data);
        // Loading makes the last save set active.
        EXPECT_EQ(savedSaveSets().active()->SaveSetName, "Third");
    }
}

TEST_F(MasterHandlerTest, TheHandlerRecordAsActivated) {
    // Activation is called directly on a zeroed record, so the test can see what the module fills
    // in and call the functions itself. They are given the instance the fixture loaded, as
    // activation creates none here.
    LWMasterHandler record{};
    record.type = LWMAST_LAYOUT;
    ASSERT_EQ(host.plugins().front()->activate("MasterHandler", kExporter, 4, &record), AFUNC_OK);
    EXPECT_EQ(record.type, LWMAST_LAYOUT) << "the host's type is left alone";
    headless::MasterInstance& master = *host.master(0);
    EXPECT_STREQ(record.describe(master.instance), "LW to KSH Exporter");
    EXPECT_EQ(record.useItems(master.instance), LWITEM_ALL);
    EXPECT_EQ(record.event(master.instance, nullptr), 0.0);
    EXPECT_EQ(record.flags(master.instance), 0u);
    // A null result is the SDK's way to report no error; copying an instance onto itself must be
    // harmless.
    EXPECT_EQ(record.copy(master.instance, master.instance), nullptr);
    // A scene file that is not the exporter's is told to the user; the host
    // still hears of no error.
    headless::LoadStream garbage(Encoding::Text, "Nonsense 1\n");
    EXPECT_EQ(record.load(master.instance, garbage.state()), nullptr);
    ASSERT_EQ(host.messages().size(), 1u);
    EXPECT_EQ(host.messages()[0].line1, "Cannot determine version of KSH Exporter data");
}

// All pairs have to be applied at once, against the old IDs. Taken one by one, the swap would turn
// Hull's record into sail and then back into hull, leaving two records for hull, and the chain
// would carry Hull's record through sail and mast to spare.
TEST_F(MasterHandlerTest, ItemChangesReachEverySaveSetAsOneMapping) {
    // An ID none of the three meshes has, for Mast to move to at the end of the chain.
    const LWItemID spare = 0x10000009u;
    // The expected maps are filled with the IDs from SetUp, before the loop assigns them anew,
    // while the change functions read the variables when they run. Both agree only because a fresh
    // scene gives the same meshes the same IDs.
    struct Case {
        const char* what;
        std::function<void()> change;
        std::map<LWItemID, std::string> expected;
    };
    const Case cases[] = {
        {"nothing: the list starts with its end",
         [&] {
             host.reportItemChanges({0, 0, hull, spare});
         },
         {{hull, "Hull-ksh"}, {sail, "Sail-ksh"}, {mast, "Mast-ksh"}}},
        {"nothing: the pairs change nothing",
         [&] {
             host.reportItemChanges({hull, hull, sail, sail});
         },
         {{hull, "Hull-ksh"}, {sail, "Sail-ksh"}, {mast, "Mast-ksh"}}},
        {"a swap",
         [&] {
             host.changeItemIDs({{hull, sail}, {sail, hull}});
         },
         {{sail, "Hull-ksh"}, {hull, "Sail-ksh"}, {mast, "Mast-ksh"}}},
        {"a chain",
         [&] {
             host.changeItemIDs({{hull, sail}, {sail, mast}, {mast, spare}});
         },
         {{sail, "Hull-ksh"}, {mast, "Sail-ksh"}, {spare, "Mast-ksh"}}},
        // The items after it move down one: another chain.
        {"a removal", [&] { host.removeItem(hull); }, {{hull, "Sail-ksh"}, {sail, "Mast-ksh"}}},
    };
    // Taken once, before any change, so that every case loads the same unchanged data.
    const std::string start = savedExporter();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(host.removeMaster(0));
        // A fresh scene, with the same objects.
        scene = headless::Scene{};
        // The same meshes in the same order as in SetUp, so that the IDs in the saved data match
        // these objects.
        hull = addMesh("Hull", "hull.lwo");
        sail = addMesh("Sail", "sail.lwo");
        mast = addMesh("Mast", "mast.lwo");
        loadExporter(start);
        c.change();
        EXPECT_EQ(records(), c.expected);
    }
}

TEST_F(MasterHandlerTest, ReferencesToAnItemFollowItToo) {
    // A cycle of three, in which every new ID is also an old one. Pair by pair, Hull's record
    // would move to mast and then on to sail; as one mapping it stops at mast, where it is looked
    // up below.
    host.changeItemIDs({{hull, mast}, {sail, hull}, {mast, sail}});
    const CLWData& data = *savedSaveSets().active();
    // Sail is now known as Hull's old ID, Hull as Mast's old ID.
    EXPECT_EQ(objectRecord(data, mast)->DetailObject[1], hull);
    EXPECT_EQ(sequenceAt(data.SequenceList, 0)->NodeIDs.front(), hull);
}

// Removing an object removes its bones, and the host numbers the items after
// them anew: the removed bones leave every sequence's node list, and the
// later bones' entries follow them to their new numbers.
TEST_F(MasterHandlerTest, BonesInSequenceNodeListsFollowRemovalAndRenumbering) {
    // The fixture's scene has no bones, so both the scene and the exporter's data are built again.
    ASSERT_TRUE(host.removeMaster(0));
    scene = headless::Scene{};
    hull = addMesh("Hull", "hull.lwo");
    // Hull's bone is created before Sail's two, so that removing Hull frees a number ahead of them
    // and they have to move.
    const LWItemID hullBone = scene.addBone(hull, "Keel");
    sail = addMesh("Sail", "sail.lwo");
    const LWItemID sailBone = scene.addBone(sail, "Boom");
    const LWItemID sailTip = scene.addBone(sail, "Tip");
    loadExporter(exporterData([&](SaveSetList& sets) {
        CLWData& data = *sets.active();
        refreshObjects(data);
        SequenceInfo& seq = *sequenceAt(data.SequenceList, newSequence(data.SequenceList));
        // A different flag for each node shows whether a flag stays with its bone when an entry is
        // taken out.
        addNode(seq, hullBone, kNodeRotation);
        addNode(seq, sailBone, kNodePosition);
        addNode(seq, sailTip, kNodeScale);
    }));

    host.removeItem(hull);
    // The old IDs no longer name the same bones, so they are looked up by name. A missing name is
    // recorded as a failure and gives 0, and the test goes on.
    auto idOf = [&](const std::string& name) {
        for (const headless::Item& item : scene.items)
            if (item.name == name)
                return item.id;
        ADD_FAILURE() << "no item " << name;
        return LWItemID{0};
    };
    const LWItemID boom = idOf("Boom"), tip = idOf("Tip");
    // Without a changed ID, the checks below would also pass if the node list ignored the
    // renumbering.
    ASSERT_NE(boom, sailBone) << "the host renumbers the later bones";
    const SequenceInfo& seq = *sequenceAt(savedSaveSets().active()->SequenceList, 0);
    EXPECT_EQ(seq.NodeIDs, (std::vector<LWItemID>{boom, tip}));
    // IDs and flags are parallel lists, so the entry for Keel has to leave both: rotation,
    // position, scale becomes position, scale.
    EXPECT_EQ(seq.NodeFlags, (std::vector<std::int32_t>{kNodePosition, kNodeScale}));
}

// Unlike the fixture above it loads no exporter, so a test begins without a save set and adds an
// instance when it needs one.
class MasterInterfaceTest : public ModuleTest {};

TEST_F(MasterInterfaceTest, WithoutASaveSetTheUserIsToldAndNoPanelOpens) {
    LWInterface ui{};
    ASSERT_EQ(host.activateInterface("MasterHandler", kExporter, nullptr, ui), AFUNC_OK);
    // With no panel and no command, the options function is the only way in, so the message
    // appears when it is called, not on activation.
    EXPECT_EQ(ui.panel, 0u);
    EXPECT_EQ(ui.command, nullptr);
    ASSERT_NE(ui.options, nullptr);
    EXPECT_EQ(ui.options(ui.inst), nullptr);
    ASSERT_EQ(host.messages().size(), 1u);
    EXPECT_EQ(host.messages()[0].kind, Message::Kind::Info);
    EXPECT_EQ(host.messages()[0].line1, "Cannot open the user interface!");
    EXPECT_EQ(host.messages()[0].line2,
              std::string("There is no data to display.  Please contact ") + credits::kWebSite);
    EXPECT_TRUE(host.panels().panels().empty());
}

TEST_F(MasterInterfaceTest, OptionsRunTheExporterPanelForTheActiveSaveSet) {
    auto* panels = static_cast<LWPanelFuncs*>(headless::Host::global()(LWSVC_PANELS, 0));
    // Cleared so that the check below proves the exporter sets it itself; the SDK's panel code
    // needs it to reach the host's services.
    panels->globalFun = nullptr;
    addMesh("Hull");
    ASSERT_TRUE(host.addMaster(kExporter));
    ASSERT_TRUE(host.openMasterOptions(0));
    EXPECT_EQ(panels->globalFun, headless::Host::global());

    const headless::Panel* panel = host.panels().panel(credits::kPanelTitle);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->flags, PANF_BLOCKING | PANF_FRAME | PANF_NOBUTT);
    // The panel blocks, so by the time the options call returns it has been closed and must have
    // been destroyed too.
    EXPECT_TRUE(panel->destroyed);
    EXPECT_EQ(savedSaveSets().active()->ObjectInfoList.size(), 1u) << "the objects were brought up to date";

    // When the host cannot make a panel, the options call still succeeds and the user gets the
    // same first line, but with an empty second line, which tells this case from the one without
    // data.
    host.panels().failNextPanels();
    host.clearRecords();
    EXPECT_TRUE(host.openMasterOptions(0));
    ASSERT_EQ(host.messages().size(), 1u);
    EXPECT_EQ(host.messages()[0].line1, "Cannot open the user interface!");
    EXPECT_EQ(host.messages()[0].line2, "");
}

// Uses a host of its own instead of the fixture's, because the file can be seen to be unloaded
// only after the host is gone. The inner block ends the host's life before the last check.
TEST(ModuleFile, TheFileIsUnloadedWithTheHost) {
    {
        headless::Host host;
        ASSERT_TRUE(host.loadPlugin(KESTREL_MODULE_FILE));
        ASSERT_TRUE(host.addMaster(kExporter));
        EXPECT_TRUE(test_support::libraryLoaded(KESTREL_MODULE_FILE));
    }
    EXPECT_FALSE(test_support::libraryLoaded(KESTREL_MODULE_FILE));
}

} // namespace
