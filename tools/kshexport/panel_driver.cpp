/*
 * Turns each request into a list of actions, queues it on the host's panels and plays it by
 * opening the exporter's options once. Requests all go through run(), which notes how many
 * refusals and messages the host holds beforehand and reports only those added since. What the
 * user would read is taken afterwards from the controls of recorded panels, or from the monitors
 * when a sequence file is written. Choices made in one opening are left for later ones, so
 * configure() comes before the exports that depend on it.
 */
#include "panel_driver.h"

#include "exporter_texts.h"

#include <utility>

namespace {

using namespace headless::act;
using namespace kestrel_texts;

// The last panel the user saw that has a control of that label.
// The "Nodes" sub-page shares its name with the main panel's "Nodes" tab:
// it is the second tab control offering it.
constexpr int kSequenceNodesSubPageOccurrence = 1;

// Goes from the newest panel to the oldest, so a label missing from the latest opening is still
// found in an earlier one. Null means no recorded panel has it.
const headless::Control* lastControl(const headless::Host& host, const std::string& label) {
    const headless::Panels& panels = host.panels();
    for (auto p = panels.panels().rbegin(); p != panels.panels().rend(); ++p)
        if (const headless::Control* c = panels.control(**p, label))
            return c;
    return nullptr;
}

} // namespace

PanelRun PanelDriver::run(std::vector<headless::Action> actions) {
    // The host's lists keep the entries of earlier runs, so their sizes mark where this run
    // begins: with 3 refusals before and 5 after, entries 3 and 4 are its own.
    const std::size_t refusedBefore = m_Host.panels().errors().size();
    const std::size_t messagesBefore = m_Host.messages().size();
    // Copied first, because the vector is moved away on the next line.
    m_Scripted.insert(m_Scripted.end(), actions.begin(), actions.end());
    m_Host.panels().script(std::move(actions));
    const bool opened = m_Host.openMasterOptions(0);

    PanelRun result;
    const std::vector<std::string>& refused = m_Host.panels().errors();
    result.refused.assign(refused.begin() + static_cast<std::ptrdiff_t>(refusedBefore), refused.end());
    const std::vector<headless::Message>& messages = m_Host.messages();
    for (std::size_t m = messagesBefore; m < messages.size(); ++m)
        if (messages[m].kind == headless::Message::Kind::Error)
            result.errors.push_back(messages[m]);
    // An opening that failed without an error message would otherwise leave ok() true.
    if (!opened && result.errors.empty())
        result.refused.push_back("the exporter's options could not be opened");
    return result;
}

// A list keeps its rows only while its page is shown, so each page is seen
// in an opening of its own.
PanelSurvey PanelDriver::survey(PanelRun& outcome) {
    PanelSurvey seen;
    outcome = run({tab(kObjectsTab), click(kCloseButton)});
    if (const headless::Control* meshes = lastControl(m_Host, kMeshList))
        seen.objects = static_cast<int>(meshes->rows.size());
    // A failed first opening ends the survey, so the caller gets that outcome and not the one of
    // the second opening, which would overwrite it.
    if (!outcome.ok())
        return seen;
    outcome = run({tab(kAnimationTab), click(kCloseButton)});
    // A row without cells still adds an empty name, which keeps each index in `sequences` equal to
    // its row in the list.
    if (const headless::Control* sequences = lastControl(m_Host, kAnimationList))
        for (const std::vector<std::string>& row : sequences->rows)
            seen.sequences.push_back(row.empty() ? std::string() : row.front());
    return seen;
}

PanelRun PanelDriver::configure(const std::string& output, bool everyObjectMeshOrNode, int objects,
                                const std::vector<PanelSequence>& sequences) {
    std::vector<headless::Action> actions{set(kSaveAsField, output)};
    if (everyObjectMeshOrNode) {
        actions.push_back(tab(kObjectsTab));
        // The popup acts on the selected row, so each choice needs its own selection: 2 objects
        // give select 0, choose, select 1, choose.
        for (int row = 0; row < objects; ++row) {
            actions.push_back(select(kMeshList, row));
            actions.push_back(choose(kExportAsPopup, kExportAsMeshOrNode));
        }
    }
    // Without new sequences neither the animation tab nor the export toggle is touched, and the
    // toggle keeps its state.
    if (!sequences.empty()) {
        actions.push_back(tab(kAnimationTab));
        for (const PanelSequence& sequence : sequences) {
            // The new sequence is selected; its nodes come from the channel
            // dialog of "Add All Nodes".
            actions.insert(actions.end(),
                           {click(kNewSequenceButton), set(kSequenceNameField, sequence.name),
                            set(kStartFrameField, sequence.start), set(kEndFrameField, sequence.end),
                            tab(kSequenceNodesSubPage, kSequenceNodesSubPageOccurrence),
                            click(kAddAllNodesButton), set(kPositionChannelToggle, 1),
                            set(kRotationChannelToggle, 1), ok()});
        }
        actions.push_back(set(kExportSequencesToggle, 1));
    }
    actions.push_back(click(kCloseButton));
    return run(std::move(actions));
}

// Sets no file name or option here; the export uses what earlier openings left.
PanelRun PanelDriver::exportShape() {
    return run({click(kExportShapeButton), click(kCloseButton)});
}

// The file name goes to the field of the dialog opened by the click before it, although the main
// panel has a field with the same label. The dialog is closed before the panel.
PanelRun PanelDriver::exportSequenceFile(int row, const std::string& file) {
    const std::size_t monitorsBefore = m_Host.monitors().size();
    PanelRun result =
        run({tab(kAnimationTab), select(kAnimationList, row), click(kExportSequenceFileButton),
             set(kSaveAsField, file), click(kWriteSequenceFileButton), closeWindow(), click(kCloseButton)});
    const std::vector<headless::MonitorRecord>& monitors = m_Host.monitors();
    bool exported = false;
    for (std::size_t m = monitorsBefore; m < monitors.size(); ++m) {
        if (monitors[m].title != kSequenceFileMonitorTitle)
            continue;
        // Tells only that the export started its monitor; whether the file was saved is read from
        // the steps.
        exported = true;
        const std::vector<headless::MonitorStep>& steps = monitors[m].steps;
        for (std::size_t s = 0; s < steps.size(); ++s) {
            if (steps[s].text != kSequenceFileNotSaved)
                continue;
            // The reason is the step after the "not saved" one: of 4 steps, a match at 2 takes
            // step 3, and a match at 3 has no reason and gives an empty text.
            const std::string problem = s + 1 < steps.size() ? steps[s + 1].text : std::string();
            result.failures.push_back({headless::Message::Kind::Error, {}, kSequenceFileNotSaved, problem});
        }
    }
    // No monitor and no complaint would look like success, so the silence itself is reported.
    if (!exported && result.ok())
        result.refused.push_back("the sequence file export did not run");
    return result;
}
