/*
 * Fills a panel with three channel check boxes and keeps their states as flags that can be read
 * back as one bit mask. `build` stores the panel functions and the main panel's rectangle first,
 * then installs the hooks and controls with this object as their data, and last ticks the boxes
 * for the mode. From then on each check box event copies its control's value into the matching
 * flag, and `channelBits` packs the flags. The hooks and controls hold a plain pointer to the
 * object, so it must stay at its address while the panel can still call back.
 */
#include "ui/obj_node_opt.h"

#include "exporter_texts.h"
#include "ui/control_helpers.h"

namespace {

CGUIObjNodeOpt& dialogOf(void* data) {
    return *static_cast<CGUIObjNodeOpt*>(data);
}

void positionEvent(LWControl* control, void* data) {
    CGUIObjNodeOpt& dialog = dialogOf(data);
    dialog.m_bPosition = ctl::getInt(dialog.m_pPanelFuncs, control);
}

void rotationEvent(LWControl* control, void* data) {
    CGUIObjNodeOpt& dialog = dialogOf(data);
    dialog.m_bRotation = ctl::getInt(dialog.m_pPanelFuncs, control);
}

void scaleEvent(LWControl* control, void* data) {
    CGUIObjNodeOpt& dialog = dialogOf(data);
    dialog.m_bScale = ctl::getInt(dialog.m_pPanelFuncs, control);
}

void closed(LWPanelID, void*) {}

// The dialog knows its own size only once it is up, so it centres itself
// over the main panel here rather than when it is built.
void opened(LWPanelID panel, void* data) {
    CGUIObjNodeOpt& dialog = dialogOf(data);
    const LWPanelFuncs* pf = dialog.m_pPanelFuncs;
    for (LWControl* c : {dialog.m_pPositionControl, dialog.m_pRotationControl, dialog.m_pScaleControl})
        ctl::draw(pf, c, DR_RENDER);
    // Half the difference in size goes on each side: a main panel at x 100, 800 wide, with a
    // dialog 200 wide gives 100 + 600 / 2 = 400. A dialog larger than the main panel gets a
    // negative offset and overlaps it evenly.
    const int w = lwPanInt(pf, panel, PAN_W);
    const int h = lwPanInt(pf, panel, PAN_H);
    lwPanSetInt(pf, panel, PAN_X, dialog.m_iMainX + (dialog.m_iMainWidth - w) / 2);
    lwPanSetInt(pf, panel, PAN_Y, dialog.m_iMainY + (dialog.m_iMainHeight - h) / 2);
}

} // namespace

CGUIObjNodeOpt::~CGUIObjNodeOpt() {
    m_bPosition = 0;
    m_bRotation = 0;
    m_bScale = 0;
}

bool CGUIObjNodeOpt::build(int mode, CLWData* settings, const LWPanelFuncs* panelFuncs, LWPanelID panel,
                           int sequence, int x, int y, int width, int height) {
    // Checked before anything is stored or added, so a false return leaves the object with its
    // defaults and the panel without controls.
    if (settings == nullptr || panelFuncs == nullptr)
        return false;
    m_pSettings = settings;
    m_pPanelFuncs = panelFuncs;
    m_Panel = panel;
    m_iSequence = sequence;
    m_iMainX = x;
    m_iMainY = y;
    m_iMainWidth = width;
    m_iMainHeight = height;

    ctl::setPanelHooks(panelFuncs, panel, this, opened, closed);

    m_pPositionControl = ctl::add(panelFuncs, panel, BoolControl, kestrel_texts::kPositionChannelToggle,
                                  nullptr, this, positionEvent);
    m_pRotationControl = ctl::add(panelFuncs, panel, BoolControl, kestrel_texts::kRotationChannelToggle,
                                  nullptr, this, rotationEvent);
    m_pScaleControl = ctl::add(panelFuncs, panel, BoolControl, "Scale Channel", nullptr, this, scaleEvent);

    // Adding usually animates rotations only; removing clears everything.
    const bool removing = mode == kRemoveNodeAttributes;
    m_bPosition = removing ? 1 : 0;
    m_bRotation = 1;
    m_bScale = removing ? 1 : 0;
    // The flags were set directly above and are only shown here, so `channelBits` is already right
    // if the user touches no box: 7 when removing, 2 for any other mode.
    ctl::setInt(panelFuncs, m_pPositionControl, m_bPosition);
    ctl::setInt(panelFuncs, m_pRotationControl, m_bRotation);
    ctl::setInt(panelFuncs, m_pScaleControl, m_bScale);
    return true;
}

int CGUIObjNodeOpt::channelBits() const {
    return (m_bPosition ? kNodePosition : 0) | (m_bRotation ? kNodeRotation : 0) |
           (m_bScale ? kNodeScale : 0);
}
