// The "Ground" sub-page: a sequence's simple ground transform.
#include "ui/animation_subpages.h"
#include "ui/control_helpers.h"

namespace {

// Edits the selected sequence's ground flag and translation directly in its SequenceInfo. The
// build function creates the two controls and keeps them in the panel's AnimationControls, the
// show function loads them from the sequence, and the two events write user changes back. With no
// sequence selected the events change nothing, and the show function leaves the values in the
// controls as they were.
void useGroundEvent(LWControl* control, void* data) {
    CGUIMeshSelector& panel = *meshSelector(data);
    if (SequenceInfo* seq = selectedSequence(panel))
        seq->UseGroundTransform = ctl::getInt(panel.m_pPanelFuncs, control);
}

void translationEvent(LWControl* control, void* data) {
    CGUIMeshSelector& panel = *meshSelector(data);
    SequenceInfo* seq = selectedSequence(panel);
    if (seq == nullptr)
        return;
    // The control works in doubles while the sequence stores floats, so the vector passes through
    // a local array and is narrowed here; the show function widens it again.
    double v[3];
    lwCtlVec(panel.m_pPanelFuncs, control, v);
    for (int i = 0; i < 3; ++i)
        seq->GroundTranslation[i] = static_cast<float>(v[i]);
}

} // namespace

void buildSequenceGroundPage(CGUIMeshSelector& panel) {
    const LWPanelFuncs* pf = panel.m_pPanelFuncs;
    AnimationControls& a = panel.m_Animation;
    a.useGroundTransform =
        addSubPageControl(panel, BoolControl, "Use simple ground transformation", nullptr, useGroundEvent);
    ctl::moveTo(pf, a.useGroundTransform, subPageLeft(panel), subPageTop(panel));
    a.groundTranslation = addSubPageControl(panel, FVecControl, "Simple Ground Translation (x y z):", nullptr,
                                            translationEvent);
}

void showSequenceGroundPage(CGUIMeshSelector& panel, int mode) {
    const LWPanelFuncs* pf = panel.m_pPanelFuncs;
    const AnimationControls& a = panel.m_Animation;
    if (const SequenceInfo* seq = selectedSequence(panel)) {
        ctl::setInt(pf, a.useGroundTransform, seq->UseGroundTransform);
        const double v[3] = {seq->GroundTranslation[0], seq->GroundTranslation[1], seq->GroundTranslation[2]};
        lwCtlSetVec(pf, a.groundTranslation, v);
    }
    // The page has no head buttons and no list, hence the empty group and the null. The other
    // sub-pages pass whether a row is selected as the last argument; here there is no row to
    // depend on.
    drawSubPage(panel, mode, {}, nullptr, {a.useGroundTransform, a.groundTranslation}, true);
}
