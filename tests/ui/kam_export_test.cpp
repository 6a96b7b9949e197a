// The sequence file export dialog of "Export as KAM": choosing the file of
// the selected sequence and writing it, read back with the independent reader.
#include "panel_user_fixture.h"

#include "sequence_file_reader.h"
#include "settings/object_list.h"
#include "support/process_folder.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace headless::act;

// The dialog's title holds the sequence's name, so this constant finds the dialog only while the
// fixture's first sequence is the one being exported.
constexpr const char* kRunDialog = "KAM Export of Sequence \"run\"";

class KAMExportTest : public PanelUserTest {
protected:
    // Builds the smallest scene worth exporting: one mesh turning between two keys, and a sequence
    // that lists it as a rotation node. The target path lies in a fresh folder, so a file found
    // there was written by the test.
    KAMExportTest() {
        folder = test_support::freshProcessFolder("kam_dialog_");
        target = (folder / "run.kam").string();

        LWItemID body = addMesh("Body");
        scene.keyRotation(body, 0.0, 0, 0, 0);
        // Two thirtieths of a second is frame 2 at 30 frames a second, which matches the end frame
        // given to the sequence below.
        scene.keyRotation(body, 2.0 / 30.0, 0.5, 0, 0);
        refreshObjects(settings());
        objectRecord(settings(), body)->ExportType = kExportMeshOrNode;
        SequenceInfoList& list = settings().SequenceList;
        // The new sequence is reached through the index that is returned, here the first in the
        // list.
        SequenceInfo& run = *list[newSequence(list)];
        run.Name = "run";
        setEndFrame(run, 2);
        addNode(run, body, kNodeRotation);
    }
    // Removes the folder along with whatever a test exported into it.
    ~KAMExportTest() override { fs::remove_all(folder); }

    // The first sequence is also the one the "Animation" tab works on when no row has been
    // clicked.
    SequenceInfo& sequence() { return *settings().SequenceList[0]; }

    // A file that cannot be opened gives an empty vector, which then fails in the reader with its
    // own error text.
    static std::vector<std::uint8_t> slurp(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    fs::path folder;
    std::string target;
};

TEST_F(KAMExportTest, ChoosingAFileMakesTheButtonUsableAndWritesTheSequence) {
    // The first click comes before a file is chosen and must be refused; the second, after the
    // name is set, does the export. The closing ok ends the blocking dialog, so the main panel's
    // script can run out.
    run({tab("Animation"), click("Export as KAM"), click("Export KAM File"), set("Save As:", target),
         click("Export KAM File"), ok()});
    EXPECT_TRUE(wasRefused(std::string(kRunDialog) + ": click \"Export KAM File\": the control is ghosted"));
    EXPECT_EQ(sequence().KAMFileName, target);

    const headless::Panel& dialog = panel(kRunDialog);
    EXPECT_EQ(dialog.flags, PANF_BLOCKING);
    EXPECT_TRUE(dialog.destroyed);
    EXPECT_TRUE(control("Export KAM File", kRunDialog).drawn());

    const std::vector<std::uint8_t> bytes = slurp(target);
    const kshinfo::ReadResult<kshinfo::SequenceFileInfo> read = kshinfo::readSequenceFile(bytes);
    // The checks below use the file's contents, so a failed read stops the test here and prints
    // the reader's reason.
    ASSERT_TRUE(read.file) << read.error;
    EXPECT_EQ(read.file->version, 24u);
    EXPECT_EQ(read.file->nodeNames, std::vector<std::string>{"Body-node"});
    ASSERT_EQ(read.file->sequences.size(), 1u);
    EXPECT_EQ(read.file->sequences[0].name, "run");
    EXPECT_EQ(read.file->sequences[0].keyframeCount, 2);
    // Members are positions in the file's node names, so 0 stands for "Body-node".
    EXPECT_EQ(read.file->sequences[0].sets[kshinfo::RotationNodes].members, std::vector<std::int32_t>{0});

    ASSERT_FALSE(host.monitors().empty());
    const headless::MonitorRecord& monitor = host.monitors().back();
    EXPECT_EQ(monitor.title, "Exporting KAM File");
    EXPECT_EQ(monitor.flags, 10u);
    EXPECT_EQ(monitor.total, 6u);
    // The monitor never counts more steps done than it announced.
    EXPECT_EQ(monitor.position(), monitor.total);
    EXPECT_FALSE(monitor.hasHistoryFile);
    EXPECT_EQ(monitor.firstText, "Starting...");
    EXPECT_TRUE(monitor.done && monitor.destroyed);
    // Success is not announced.
    EXPECT_TRUE(host.messages().empty());
    // The export needs the node list, and neither it nor the closed panel may keep a hold on it.
    EXPECT_EQ(settings().NodeListUsers, 0);
}

TEST_F(KAMExportTest, TheDialogRemembersTheFileAndGhostsTheButtonWithoutOne) {
    sequence().KAMFileName = target;
    // Clearing the field of a dialog that opened with a stored name must ghost the button again
    // and clear the stored name too.
    run({tab("Animation"), click("Export as KAM"), set("Save As:", ""), ok()});
    EXPECT_EQ(control("Save As:", kRunDialog).text, "");
    EXPECT_TRUE(control("Export KAM File", kRunDialog).ghosted());
    EXPECT_EQ(sequence().KAMFileName, "");

    // A chosen name is kept whether or not anything was exported.
    run({tab("Animation"), click("Export as KAM"), set("Save As:", target), ok()});
    // Opening once more without touching the field shows that the name came from the sequence, not
    // from the dialog that was closed.
    run({tab("Animation"), click("Export as KAM"), ok()});
    EXPECT_EQ(control("Save As:", kRunDialog).text, target);
    EXPECT_TRUE(control("Export KAM File", kRunDialog).drawn());
    EXPECT_FALSE(fs::exists(target));
}

TEST_F(KAMExportTest, TheButtonSitsBesideTheFileField) {
    run({tab("Animation"), click("Export as KAM"), ok()});
    const headless::Control& saveAs = control("Save As:", kRunDialog);
    const headless::Control& button = control("Export KAM File", kRunDialog);
    EXPECT_EQ(saveAs.kind, SaveControl);
    EXPECT_EQ(saveAs.desc.width, 50);
    EXPECT_EQ(button.y, saveAs.y);
    EXPECT_EQ(button.x, saveAs.right() + 10);
}

TEST_F(KAMExportTest, AFileThatCannotBeWrittenIsReportedOnTheMonitorOnly) {
    // The folder "missing" is never made, so opening the file for writing fails.
    const std::string blocked = (folder / "missing" / "run.kam").string();
    run({tab("Animation"), click("Export as KAM"), set("Save As:", blocked), click("Export KAM File"), ok()});
    ASSERT_FALSE(host.monitors().empty());
    const std::vector<std::string> lines = host.monitors().back().lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "ERROR SAVING KAM FILE!"), lines.end());
    EXPECT_TRUE(host.monitors().back().destroyed);
    EXPECT_TRUE(host.messages().empty());
    EXPECT_FALSE(fs::exists(blocked));
}

TEST_F(KAMExportTest, ADialogThatCannotOpenIsReported) {
    // The failure has to strike the dialog, not the main panel. If the main panel failed, its own
    // "Cannot open the user interface!" would be reported and the button could not be clicked.
    runPrepared([&] { host.panels().failNextPanels(); }, {tab("Animation"), click("Export as KAM")});
    ASSERT_FALSE(host.messages().empty());
    EXPECT_EQ(host.messages().back().kind, headless::Message::Kind::Info);
    EXPECT_EQ(host.messages().back().line1, "Cannot open the KAM Export interface!");
    EXPECT_EQ(host.messages().back().line2, "");
    EXPECT_EQ(host.panels().panel(kRunDialog), nullptr);
}

TEST_F(KAMExportTest, TheTitleNamesTheSelectedSequence) {
    SequenceInfoList& list = settings().SequenceList;
    (*list[newSequence(list)]).Name = "walk";
    // Row 1 is the sequence just added. Looking for both titles shows that the dialog follows the
    // clicked row and does not fall back to the first sequence.
    run({tab("Animation"), select("Animation List", 1), click("Export as KAM"), ok()});
    EXPECT_NE(host.panels().panel("KAM Export of Sequence \"walk\""), nullptr);
    EXPECT_EQ(host.panels().panel(kRunDialog), nullptr);
}

} // namespace
