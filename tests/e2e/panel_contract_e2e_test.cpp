// kshexport works the exporter's panel by the texts the exporter declares for
// its controls. On the real panel, loaded from the plug-in file, every
// control, tab and choice the command line names must be one the panel
// shows, and the sequence file's monitor must say what the command line
// reads a failed export from.
#include "demo_exporter.h"
#include "exporter_texts.h"
#include "headless/host.h"
#include "headless/panels/panels.h"
#include "panel_driver.h"
#include "support/process_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Kind = headless::Action::Kind;

std::string trimmed(const std::string& s) {
    const std::size_t first = s.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// What the panels showed: every control's label with the items it offered
// (tabs, popup and choice items), and the tabs of every tab control.
struct Shown {
    std::map<std::string, std::set<std::string>> items;
    std::set<std::string> tabs;

    explicit Shown(const headless::Host& host) {
        for (const auto& panel : host.panels().panels()) {
            for (const auto& control : panel->controls) {
                std::set<std::string>& offered = items[control->label];
                for (const std::string& item : control->items) {
                    offered.insert(trimmed(item));
                    if (control->kind == TabChoiceControl)
                        tabs.insert(trimmed(item));
                }
            }
        }
    }
};

class PanelContractTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = test_support::freshProcessFolder("panel_contract_e2e_");
        ASSERT_TRUE(host.loadPlugin(KESTREL_MODULE_FILE));
        ASSERT_EQ(KestrelDemo::setUpDemoForExporter(host, items), "");
    }
    void TearDown() override { fs::remove_all(folder); }

    // Everything the command line does with the panel in one run: the
    // survey, every choice, the shape's export and a sequence file's.
    void driveEverything(PanelDriver& driver) {
        PanelRun run;
        const PanelSurvey seen = driver.survey(run);
        ASSERT_TRUE(run.refused.empty()) << run.refused.front();
        ASSERT_GT(seen.objects, 0);
        ASSERT_FALSE(seen.sequences.empty());
        for (const PanelRun& r :
             {driver.configure((folder / "demo.ksh").string(), true, seen.objects, {{"probe", 0, 4}}),
              driver.exportShape(), driver.exportSequenceFile(0, (folder / "sail.kam").string())}) {
            EXPECT_TRUE(r.refused.empty()) << "the panel did not take: " << r.refused.front();
            EXPECT_TRUE(r.failures.empty()) << r.failures.front().line1;
        }
    }

    fs::path folder;
    headless::Host host;
    KestrelDemo::DemoItems items;
};

TEST_F(PanelContractTest, EveryControlTheCommandLineNamesIsOnThePanel) {
    PanelDriver driver(host);
    driveEverything(driver);
    const Shown shown(host);
    ASSERT_FALSE(driver.scripted().empty());
    for (const headless::Action& action : driver.scripted()) {
        const std::string& label = action.target.label;
        switch (action.kind) {
        case Kind::Tab:
            EXPECT_TRUE(shown.tabs.count(trimmed(action.text))) << "no tab " << action.describe();
            break;
        case Kind::Choose:
            ASSERT_TRUE(shown.items.count(label)) << "no control " << action.describe();
            EXPECT_TRUE(shown.items.at(label).count(trimmed(action.text))) << "no item " << action.describe();
            break;
        case Kind::Click:
        case Kind::Set:
        case Kind::SetText:
        case Kind::SetVector:
        case Kind::Select:
            EXPECT_TRUE(shown.items.count(label)) << "no control " << action.describe();
            break;
        default:
            break; // the host's own buttons and questions: no control of the panel
        }
    }
}

TEST_F(PanelContractTest, AFailedSequenceFileIsToldByTheMonitorTextTheCommandLineReads) {
    PanelDriver driver(host);
    driveEverything(driver);
    const PanelRun failed = driver.exportSequenceFile(0, (folder / "no-such-folder" / "sail.kam").string());
    EXPECT_TRUE(failed.refused.empty());
    ASSERT_EQ(failed.failures.size(), 1u);
    EXPECT_EQ(failed.failures.front().line1, kestrel_texts::kSequenceFileNotSaved);
    EXPECT_FALSE(failed.failures.front().line2.empty()) << "the monitor's reason follows";
    EXPECT_FALSE(fs::exists(folder / "no-such-folder"));
}

} // namespace
