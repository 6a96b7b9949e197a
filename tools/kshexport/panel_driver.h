// Drives the exporter's panel from the command line: the user who opens the
// exporter's options (the master interface of master 0) and does what the
// command line asks, one opening at a time. Every choice reaches the save
// set only through the panel's controls, as the user's would; the controls
// are named by the texts the exporter declares for them (exporter_texts.h).
#pragma once

#include "headless/host.h"

#include <cstdint>
#include <string>
#include <vector>

struct PanelSequence {
    std::string name;
    std::int32_t start = 0;
    std::int32_t end = 0;
};

// What the user sees of the save set before changing it.
struct PanelSurvey {
    int objects = 0;                    // rows of the "Mesh List"
    std::vector<std::string> sequences; // names in the "Animation List", in order
};

// The outcome of one opening: the actions the panel did not take and the
// error messages the exporter showed, both empty when all went well.
struct PanelRun {
    std::vector<std::string> refused;
    std::vector<headless::Message> errors;
    // What a monitor reported as failed: the host shows no message for it.
    std::vector<headless::Message> failures;
    bool ok() const { return refused.empty() && errors.empty() && failures.empty(); }
};

class PanelDriver {
public:
    explicit PanelDriver(headless::Host& host) : m_Host(host) {}

    // Opens the panel on the "Objects" and "Animation" tabs and reads their lists.
    PanelSurvey survey(PanelRun& run);

    // The choices of the command line, in one opening: the file to write
    // ("Save As:"), every object "Mesh or Node" when asked, and each new
    // sequence with the position and rotation of every node.
    PanelRun configure(const std::string& output, bool everyObjectMeshOrNode, int objects,
                       const std::vector<PanelSequence>& sequences);

    // "Export KSH File".
    PanelRun exportShape();

    // The sequence file export dialog of the sequence at `row` of the
    // "Animation List": its "Save As:" and "Export KAM File". The run also
    // fails when the dialog's monitor reports the file was not saved, with
    // that step and the monitor's reason as an error.
    PanelRun exportSequenceFile(int row, const std::string& file);

    // Every action handed to the panel so far, in order.
    const std::vector<headless::Action>& scripted() const { return m_Scripted; }

private:
    PanelRun run(std::vector<headless::Action> actions);

    headless::Host& m_Host;
    std::vector<headless::Action> m_Scripted;
};
