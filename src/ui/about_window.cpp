/*
 * Opens a modal window that paints a logo and centred credit lines. The constructor copies the
 * built-in pixels into a host raster, build stores the pointers and registers the callbacks, and
 * aboutDraw then blits the raster and writes the text at each repaint. The panel reaches the
 * object through its user data, so the object has to outlive the panel. openAboutWindow keeps both
 * within one call.
 */
#include "ui/about_window.h"

#include "host/services.h"
#include "ui/about_logo.h"
#include "ui/credits.h"

#include <string>

namespace {

constexpr int kWindowWidth = 250;
constexpr int kWindowHeight = 340;
constexpr int kBandHeight = 70;
constexpr int kLogoTop = 4;
constexpr int kHeadingColour = LW_PALETTE_BASE + 0x2B;
constexpr int kNameColour = LW_PALETTE_BASE + 0x32;

void aboutOpen(LWPanelID, void*) {}

void centred(const LWDrawFuncs* d, LWPanelID panel, int width, int y, int colour, const char* text) {
    // Half of the space left over goes before the text: 100 pixels of text in a width of 250 start
    // at x = 75.
    d->drawText(panel, (width - d->textWidth(panel, text)) / 2, y, colour, text);
}

void aboutDraw(LWPanelID panel, void* data, int) {
    const CGUIAboutWindow* w = static_cast<const CGUIAboutWindow*>(data);
    const LWDrawFuncs* d = w->m_pPanelFuncs->drawFuncs;
    if (d == nullptr) {
        return;
    }
    const int width = lwPanInt(w->m_pPanelFuncs, panel, PAN_W);
    const LWDisplayMetrics* metrics = d->dispMetrics();
    const int h = metrics ? metrics->textHeight : 0;

    d->drawRGBBox(panel, 0, 0, width, kBandHeight, 255, 255, 255);
    // Both can be missing after the constructor gave up early; the white band is then left empty
    // and the credits keep their places.
    if (w->m_Raster != 0 && w->m_pRasterFuncs != nullptr) {
        w->m_pRasterFuncs->blitPanel(w->m_Raster, 0, 0, panel, (width - kAboutLogoWidth) / 2, kLogoTop,
                                     kAboutLogoWidth, kAboutLogoHeight);
    }

    // A named string, because the table below keeps its c_str() and reads it in the loop; a
    // temporary would be gone by then.
    const std::string visit = std::string("Please visit ") + credits::kWebSite + " for the latest version";
    const struct {
        int line;
        int colour;
        const char* text;
    } lines[] = {
        {2, kHeadingColour, "Created by"},       {3, kNameColour, credits::kAuthor},
        {5, kHeadingColour, "Mac port by"},      {6, kNameColour, credits::kPortAuthor},
        {8, kHeadingColour, "Based on code by"}, {9, kNameColour, credits::kEngineCodeMaker},
        {11, kHeadingColour, "Beta Testers"},    {12, kNameColour, credits::kTester1},
        {13, kNameColour, credits::kTester2},    {16, kHeadingColour, visit.c_str()},
    };
    for (const auto& l : lines) {
        // Line numbers count text heights below the band, and skipped numbers leave blank rows.
        // With a text height of 15 the last line, 16, starts at 70 + 240 = 310, inside the 340 of
        // the window.
        centred(d, panel, width, kBandHeight + l.line * h, l.colour, l.text);
    }
}

} // namespace

CGUIAboutWindow::CGUIAboutWindow() {
    m_pRasterFuncs = hostServices().raster;
    if (m_pRasterFuncs == nullptr) {
        return;
    }
    m_Raster = m_pRasterFuncs->create(kAboutLogoWidth, kAboutLogoHeight, 0);
    if (m_Raster == 0) {
        return;
    }
    // Stored bottom row first: the first row goes to the raster's last line.
    for (int row = 0; row < kAboutLogoHeight; ++row) {
        const int y = kAboutLogoHeight - 1 - row;
        for (int x = 0; x < kAboutLogoWidth; ++x) {
            const unsigned char* p = kestrel_assets::kAboutLogo + (row * kAboutLogoWidth + x) * 3;
            m_pRasterFuncs->drawRGBPixel(m_Raster, x, y, p[0], p[1], p[2]);
        }
    }
}

CGUIAboutWindow::~CGUIAboutWindow() {
    if (m_Raster != 0 && m_pRasterFuncs != nullptr) {
        m_pRasterFuncs->destroy(m_Raster);
    }
}

bool CGUIAboutWindow::build(CLWData* settings, const LWPanelFuncs* panelFuncs, LWPanelID panel) {
    if (settings == nullptr || panelFuncs == nullptr) {
        return false;
    }
    m_pSettings = settings;
    m_pPanelFuncs = panelFuncs;
    m_Panel = panel;
    // aboutDraw casts this pointer straight back to CGUIAboutWindow, and reads m_pPanelFuncs
    // through it, which is why the members are set first.
    LWCtlValue self = lwValuePointer(this);
    panelFuncs->set(panel, PAN_USERDATA, &self);
    lwPanSetInt(panelFuncs, panel, PAN_W, kWindowWidth);
    lwPanSetInt(panelFuncs, panel, PAN_H, kWindowHeight);
    LWCtlValue open = lwValueHook(aboutOpen);
    panelFuncs->set(panel, PAN_USEROPEN, &open);
    LWCtlValue draw = lwValueDrawHook(aboutDraw);
    panelFuncs->set(panel, PAN_USERDRAW, &draw);
    return true;
}

void openAboutWindow(CLWData* settings) {
    const HostServices& host = hostServices();
    const LWPanelFuncs* funcs =
        host.global ? static_cast<const LWPanelFuncs*>(host.global(LWSVC_PANELS, LW_USE_TRANSIENT)) : nullptr;
    // Made before the panel, so that each return below also frees the raster through the
    // destructor.
    CGUIAboutWindow window;
    const LWPanelID panel = funcs ? funcs->create(credits::kPanelTitle) : 0;
    if (panel == 0) {
        if (host.messages) {
            host.messages->info("Cannot open the About Window interface!", "");
        }
        return;
    }
    if (window.build(settings, funcs, panel)) {
        funcs->open(panel, PANF_BLOCKING);
    }
    // Runs whether or not build succeeded, and while window still exists, since the panel's user
    // data points at it.
    funcs->destroy(panel);
}
