/*
 * Works the exporter's panel by script: each public step builds a list of actions, and run()
 * queues them, opens the master's options once and collects what that opening refused or reported.
 * survey() comes first, since configure() takes its object count and a sequence's row counts on
 * from the sequences it saw. The host is shared by all steps and keeps its logs between them, so a
 * step looks only at entries added since it began.
 */
#include "exporter_panel.h"

#include <utility>

namespace {

using namespace headless::act;

// Both are compared whole with a monitor's title and step texts, so they must keep the exporter's
// exact spelling; with another title, exportSequenceFile() would report that the export did not
// run.
constexpr char kSequenceExportTitle[] = "Exporting KAM File";
constexpr char kSequenceNotSaved[] = "ERROR SAVING KAM FILE!";

// The last panel the user saw that has a control of that label.
const headless::Control* lastControl(const headless::Host& host, const std::string& label) {
    // Searched from the newest panel back, so that an earlier opening's control of the same label
    // is not read instead.
    const headless::Panels& panels = host.panels();
    for (auto p = panels.panels().rbegin(); p != panels.panels().rend(); ++p)
        if (const headless::Control* c = panels.control(**p, label))
            return c;
    return nullptr;
}

} // namespace

PanelRun ExporterPanel::run(std::vector<headless::Action> actions) {
    // The logs also hold entries of earlier runs. With 2 refusals before and 3 after, only the one
    // at index 2 belongs to this run; this needs logs that do not shrink while the panel is open.
    const std::size_t refusedBefore = m_Host.panels().errors().size();
    const std::size_t messagesBefore = m_Host.messages().size();
    m_Host.panels().script(std::move(actions));
    const bool opened = m_Host.openMasterOptions(0);

    PanelRun result;
    const std::vector<std::string>& refused = m_Host.panels().errors();
    result.refused.assign(refused.begin() + static_cast<std::ptrdiff_t>(refusedBefore), refused.end());
    const std::vector<headless::Message>& messages = m_Host.messages();
    for (std::size_t m = messagesBefore; m < messages.size(); ++m)
        if (messages[m].kind == headless::Message::Kind::Error)
            result.errors.push_back(messages[m]);
    // An opening that failed without an error message still has to give the caller a reason.
    if (!opened && result.errors.empty())
        result.refused.push_back("the exporter's options could not be opened");
    return result;
}

// A list keeps its rows only while its page is shown, so each page is seen
// in an opening of its own.
PanelSurvey ExporterPanel::survey(PanelRun& outcome) {
    PanelSurvey seen;
    outcome = run({tab("Objects"), click("Close")});
    if (const headless::Control* meshes = lastControl(m_Host, "Mesh List"))
        seen.objects = static_cast<int>(meshes->rows.size());
    // Stops here because the second run would overwrite `outcome` and lose the first one's
    // problem.
    if (!outcome.ok())
        return seen;
    outcome = run({tab("Animation"), click("Close")});
    // A row without cells becomes an empty name instead of being skipped, so that an index in
    // `sequences` stays the row number in the list.
    if (const headless::Control* sequences = lastControl(m_Host, "Animation List"))
        for (const std::vector<std::string>& row : sequences->rows)
            seen.sequences.push_back(row.empty() ? std::string() : row.front());
    return seen;
}

PanelRun ExporterPanel::configure(const std::string& output, bool everyObjectMeshOrNode, int objects,
                                  const std::vector<PanelSequence>& sequences) {
    std::vector<headless::Action> actions{set("Save As:", output)};
    if (everyObjectMeshOrNode) {
        actions.push_back(tab("Objects"));
        // The choice applies to the selected row, so each row is selected first: 3 objects give
        // rows 0 to 2 and six actions.
        for (int row = 0; row < objects; ++row) {
            actions.push_back(select("Mesh List", row));
            actions.push_back(choose("Export As:", "Mesh or Node"));
        }
    }
    if (!sequences.empty()) {
        actions.push_back(tab("Animation"));
        for (const PanelSequence& sequence : sequences) {
            // The new sequence is selected; its nodes come from the channel
            // dialog of "Add All Nodes".
            actions.insert(actions.end(),
                           {click("New Seq"), set("Seq Name:", sequence.name),
                            set("Start Frame:", sequence.start), set("End Frame:", sequence.end),
                            tab("Nodes", 1), click("Add All Nodes"), set("Position Channel", 1),
                            set("Rotation Channel", 1), ok()});
        }
        // Set only when sequences are added; otherwise the panel's own setting stands.
        actions.push_back(set("Export animation sequences", 1));
    }
    actions.push_back(click("Close"));
    return run(std::move(actions));
}

PanelRun ExporterPanel::exportShape() {
    return run({click("Export KSH File"), click("Close")});
}

PanelRun ExporterPanel::exportSequenceFile(int row, const std::string& file) {
    const std::size_t monitorsBefore = m_Host.monitors().size();
    PanelRun result = run({tab("Animation"), select("Animation List", row), click("Export as KAM"),
                           set("Save As:", file), click("Export KAM File"), closeWindow(), click("Close")});
    const std::vector<headless::MonitorRecord>& monitors = m_Host.monitors();
    bool exported = false;
    for (std::size_t m = monitorsBefore; m < monitors.size(); ++m) {
        if (monitors[m].title != kSequenceExportTitle)
            continue;
        exported = true;
        const std::vector<headless::MonitorStep>& steps = monitors[m].steps;
        for (std::size_t s = 0; s < steps.size(); ++s) {
            if (steps[s].text != kSequenceNotSaved)
                continue;
            // The step after the error text carries the reason; when the error is the last step,
            // the reason stays empty.
            const std::string problem = s + 1 < steps.size() ? steps[s + 1].text : std::string();
            result.failures.push_back({headless::Message::Kind::Error, {}, kSequenceNotSaved, problem});
        }
    }
    // Without a monitor of that title nothing was exported, even if the panel took every action. A
    // run that already has a problem is left with that one.
    if (!exported && result.ok())
        result.refused.push_back("the sequence file export did not run");
    return result;
}
