/*
 * Runs a small modal panel that edits the file name of one sequence and writes that sequence out.
 * openKAMExportDialog finds the sequence, creates the panel, has build() add the controls, and
 * blocks until the user closes it. The callbacks get the dialog object as their data and look the
 * sequence up by index each time, so an edit goes straight into the settings and the next draw()
 * reads it back from there.
 */
#include "ui/kam_export_dialog.h"

#include "build/sequence_file_export.h"
#include "exporter_texts.h"
#include "host/progress.h"
#include "host/services.h"
#include "settings/text.h"
#include "ui/control_helpers.h"

#include <string>

namespace {

CGUIKAMExport& dialogOf(void* data) {
    return *static_cast<CGUIKAMExport*>(data);
}

// Stores the typed name in the sequence before drawing, because draw() decides from the stored
// name whether the button is ghosted. Emptying the field therefore ghosts the button at once.
void saveAsEvent(LWControl* control, void* data) {
    CGUIKAMExport& dialog = dialogOf(data);
    if (SequenceInfo* seq = dialog.sequence())
        setPath(seq->KAMFileName, ctl::getText(dialog.m_pPanelFuncs, control, kPathChars + 1));
    dialog.draw();
}

void exportEvent(LWControl*, void* data) {
    CGUIKAMExport& dialog = dialogOf(data);
    // Checked before the progress display opens, so that each openProgress is matched by the
    // closeProgress below.
    if (dialog.sequence() == nullptr)
        return;
    // Six steps: nodes, the IK pass, the sequence, its node count, saving, and
    // the outcome.
    openProgress(kestrel_texts::kSequenceFileMonitorTitle, 10, 6, "Starting...");
    exportSequenceFile(*dialog.m_pSettings, dialog.m_iSequence);
    closeProgress();
}

void opened(LWPanelID, void* data) {
    dialogOf(data).draw();
}

void closed(LWPanelID, void*) {}

void cannotOpen() {
    if (const LWMessageFuncs* messages = hostServices().messages)
        messages->info("Cannot open the KAM Export interface!", "");
}

} // namespace

bool CGUIKAMExport::build(CLWData* settings, const LWPanelFuncs* panelFuncs, LWPanelID panel, int sequence,
                          int, int, int, int) {
    if (settings == nullptr || panelFuncs == nullptr)
        return false;
    // These members must be set before the controls are filled: sequence() and the callbacks read
    // them.
    m_pSettings = settings;
    m_pPanelFuncs = panelFuncs;
    m_Panel = panel;
    m_iSequence = sequence;

    ctl::setPanelHooks(panelFuncs, panel, this, opened, closed);

    LWControlDesc desc{};
    desc.width = 50;
    m_pSaveAs =
        ctl::add(panelFuncs, panel, SaveControl, kestrel_texts::kSaveAsField, &desc, this, saveAsEvent);
    m_pExportButton = ctl::add(panelFuncs, panel, ButtonControl, kestrel_texts::kWriteSequenceFileButton,
                               nullptr, this, exportEvent);
    if (const SequenceInfo* seq = this->sequence())
        ctl::setText(panelFuncs, m_pSaveAs, seq->KAMFileName);
    // The button goes on the same line as the file field, 10 to the right of its edge; a right
    // edge at 300 puts it at 310.
    ctl::moveTo(panelFuncs, m_pExportButton, ctl::right(panelFuncs, m_pSaveAs) + 10,
                ctl::y(panelFuncs, m_pSaveAs));
    return true;
}

void CGUIKAMExport::draw() {
    const SequenceInfo* seq = sequence();
    ctl::draw(m_pPanelFuncs, m_pSaveAs, DR_RENDER);
    ctl::drawGhosted(m_pPanelFuncs, m_pExportButton, DR_RENDER, seq == nullptr || seq->KAMFileName.empty());
}

// Looked up afresh on each call instead of keeping a pointer, so callers must test the result for
// nullptr.
SequenceInfo* CGUIKAMExport::sequence() const {
    return m_pSettings ? sequenceAt(m_pSettings->SequenceList, m_iSequence) : nullptr;
}

void openKAMExportDialog(CLWData& settings, int sequence) {
    const SequenceInfo* seq = sequenceAt(settings.SequenceList, sequence);
    GlobalFunc* global = hostServices().global;
    const LWPanelFuncs* pf =
        global ? static_cast<const LWPanelFuncs*>(global(LWSVC_PANELS, LW_USE_TRANSIENT)) : nullptr;
    if (seq == nullptr)
        return;
    // Lives on the stack although the controls keep its address; this works because the blocking
    // open returns only after the panel has closed, and the panel is destroyed before the dialog
    // goes out of scope.
    CGUIKAMExport dialog;
    const std::string title = "KAM Export of Sequence \"" + seq->Name + "\"";
    const LWPanelID panel = pf ? pf->create(title.c_str()) : 0;
    if (panel == 0) {
        cannotOpen();
        return;
    }
    dialog.build(&settings, pf, panel, sequence, 0, 0, 500, 200);
    pf->open(panel, PANF_BLOCKING);
    pf->destroy(panel);
}
