// The sequence file export dialog of "Export as KAM": the file of one
// sequence and the button that writes that sequence to it. The file name is
// kept in the sequence (KAMFileName), so it is saved with the scene.
#pragma once

#include "lw_panels.h"
#include "settings/clw_data.h"

class CGUIKAMExport {
public:
    CGUIKAMExport() = default;
    virtual ~CGUIKAMExport() = default;
    CGUIKAMExport(const CGUIKAMExport&) = delete;
    CGUIKAMExport& operator=(const CGUIKAMExport&) = delete;

    // Adds the two controls to `panel` for sequence `sequence` of `settings`;
    // the position and size are not used. False without settings.
    bool build(CLWData* settings, const LWPanelFuncs* panelFuncs, LWPanelID panel, int sequence, int x, int y,
               int width, int height);
    // Shows "Export KAM File" ghosted while the sequence has no file name.
    void draw();
    // The sequence the dialog edits, nullptr when it is gone.
    SequenceInfo* sequence() const;

    LWPanelID m_Panel = 0;
    const LWPanelFuncs* m_pPanelFuncs = nullptr;
    CLWData* m_pSettings = nullptr;
    int m_iSequence = -1;
    LWControl* m_pSaveAs = nullptr;       // "Save As:"
    LWControl* m_pExportButton = nullptr; // "Export KAM File"
};

// Opens the dialog modally for one sequence of `settings` and discards it
// when the user closes it.
void openKAMExportDialog(CLWData& settings, int sequence);
