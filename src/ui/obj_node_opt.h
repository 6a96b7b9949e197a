// The channel options dialog of "Add All Nodes" and "Remove All Nodes": three
// check boxes choosing which channels of every node the command adds to or
// removes from a sequence. It lives on the stack of the command for one
// modal opening and opens centred over the main panel.
#pragma once

#include "lw_panels.h"
#include "settings/clw_data.h"

// What the dialog is prepared for.
inline constexpr int kAddNodeAttributes = 1;
inline constexpr int kRemoveNodeAttributes = 2;

class CGUIObjNodeOpt {
public:
    CGUIObjNodeOpt() = default;
    virtual ~CGUIObjNodeOpt();
    CGUIObjNodeOpt(const CGUIObjNodeOpt&) = delete;
    CGUIObjNodeOpt& operator=(const CGUIObjNodeOpt&) = delete;

    // Adds the check boxes to `panel`, ticked for `mode`; x, y, width and
    // height are the main panel's, for centring. False without settings.
    bool build(int mode, CLWData* settings, const LWPanelFuncs* panelFuncs, LWPanelID panel, int sequence,
               int x, int y, int width, int height);
    // The ticked channels: position 1, rotation 2, scale 4.
    int channelBits() const;

    CLWData* m_pSettings = nullptr;
    const LWPanelFuncs* m_pPanelFuncs = nullptr;
    LWPanelID m_Panel = 0;
    int m_iSequence = -1;
    int m_bPosition = 0;
    int m_bRotation = 0;
    int m_bScale = 0;
    int m_iMainX = 0;
    int m_iMainY = 0;
    int m_iMainWidth = 0;
    int m_iMainHeight = 0;
    LWControl* m_pPositionControl = nullptr; // "Position Channel"
    LWControl* m_pRotationControl = nullptr; // "Rotation Channel"
    LWControl* m_pScaleControl = nullptr;    // "Scale Channel"
};
