// kshexport --panel as a user runs it: a picture of a page of the exporter's
// panel before the export, the same bytes each time, and pages the panel
// does not have refused before anything is written.
#include "png_size.h"
#include "process.h"
#include "support/process_folder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using e2e::Outcome;
using e2e::quoted;
using e2e::slurp;

// GoogleTest builds a new fixture for each test, so each starts in a fresh folder. That is what
// lets a test take a missing demo.ksh as proof that its own runs wrote none.
class KshexportPanelTest : public ::testing::Test {
protected:
    KshexportPanelTest() { folder = test_support::freshProcessFolder("kshexport_panel_e2e_"); }
    // Runs after a failed ASSERT too, since that only returns from the test body.
    ~KshexportPanelTest() override { fs::remove_all(folder); }

    // Every run exports the demo to the same file, after the picture if any.
    Outcome kshexport(const std::string& args) {
        return e2e::run(folder, KSHEXPORT_EXE, "--quiet -o " + quoted(folder / "demo.ksh") + " " + args);
    }

    fs::path folder;
};

TEST_F(KshexportPanelTest, DrawsThePageBeforeTheExportAndTheSameBytesEachTime) {
    const fs::path global = folder / "global.png", again = folder / "again.png",
                   triggers = folder / "triggers.png";
    const Outcome drawn = kshexport("--panel Global --panel-png " + quoted(global));
    ASSERT_EQ(drawn.status, 0) << drawn.err;
    EXPECT_TRUE(fs::exists(folder / "demo.ksh")) << "the export goes on after the picture";

    const std::string png = slurp(global);
    // The checks below read the first 24 bytes: 8 of signature, 4 of chunk length, 4 of chunk
    // type, then width and height at 4 bytes each.
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(png.substr(12, 4), "IHDR");
    EXPECT_GE(e2e::pngWidth(png), 450u) << "the panel's lists are 450 pixels wide";
    EXPECT_GT(e2e::pngHeight(png), 515u) << "the button row is 515 pixels below the tabs";

    ASSERT_EQ(kshexport("--panel-png " + quoted(again)).status, 0) << "--panel-png alone draws Global";
    EXPECT_EQ(slurp(again), png);

    const Outcome sub = kshexport("--panel Animation/Triggers --panel-png " + quoted(triggers));
    ASSERT_EQ(sub.status, 0) << sub.err;
    const std::string other = slurp(triggers);
    ASSERT_GT(other.size(), 24u);
    // Bytes 16 to 23 hold the width and height, so equal bytes here mean equal dimensions without
    // decoding either picture.
    EXPECT_EQ(other.substr(16, 8), png.substr(16, 8)) << "one panel, one size";
    EXPECT_NE(other, png);

    // Tabs and sub-pages are named without regard to letter case.
    const fs::path lower = folder / "lower.png";
    ASSERT_EQ(kshexport("--panel animation/TRIGGERS --panel-png " + quoted(lower)).status, 0);
    EXPECT_EQ(slurp(lower), other);
}

TEST_F(KshexportPanelTest, PagesThePanelDoesNotHaveAreUsageErrors) {
    // The leading space keeps the option apart from the page name it is appended to.
    const std::string out = " --panel-png " + quoted(folder / "x.png");
    const Outcome tab = kshexport("--panel Nowhere" + out);
    EXPECT_EQ(tab.status, 2);
    EXPECT_NE(tab.err.find("Global, Objects, Nodes, Animation, Preferences"), std::string::npos) << tab.err;
    const Outcome sub = kshexport("--panel Animation/Nowhere" + out);
    EXPECT_EQ(sub.status, 2);
    EXPECT_NE(sub.err.find("Triggers"), std::string::npos) << sub.err;
    EXPECT_EQ(kshexport("--panel Global").status, 2) << "--panel needs the picture's name";
    // Holds for all three refused runs above, as they share one folder and nothing is removed
    // between them.
    EXPECT_FALSE(fs::exists(folder / "x.png"));
    EXPECT_FALSE(fs::exists(folder / "demo.ksh"));

    // The folder "no" is never created, so the picture cannot be written. The arguments themselves
    // are well formed, hence status 1 and not the 2 of a usage error.
    const Outcome unwritable = kshexport("--panel-png " + quoted(folder / "no" / "such.png"));
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_NE(unwritable.err.find("such.png"), std::string::npos) << unwritable.err;
    // The picture is drawn first, so its failure ends the run before the export starts.
    EXPECT_FALSE(fs::exists(folder / "demo.ksh"));
}

} // namespace
