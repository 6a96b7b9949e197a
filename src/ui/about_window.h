// The About window: the logo on a white band, then the credits.
#pragma once

#include "lw_panels.h"
#include "lw_services.h"
#include "settings/clw_data.h"

class CGUIAboutWindow {
public:
    // Paints the logo into a raster of its own; without raster services, or
    // when the host cannot make one, the window shows no logo.
    CGUIAboutWindow();
    virtual ~CGUIAboutWindow();
    CGUIAboutWindow(const CGUIAboutWindow&) = delete;
    CGUIAboutWindow& operator=(const CGUIAboutWindow&) = delete;

    // False without settings. Sizes the panel and registers the callbacks.
    bool build(CLWData* settings, const LWPanelFuncs* panelFuncs, LWPanelID panel);

    LWPanelID m_Panel = 0;
    const LWPanelFuncs* m_pPanelFuncs = nullptr;
    CLWData* m_pSettings = nullptr;
    const LWRasterFuncs* m_pRasterFuncs = nullptr;
    LWRasterID m_Raster = 0;
};

// What the main panel's "About" button does: the window, modally.
void openAboutWindow(CLWData* settings);
