/*
 * Builds the controls for editing animation sequences and keeps them in step with the settings.
 * Controls are created once by buildAnimationPage; after that, data flows both ways: event
 * handlers write a control's value into the selected sequence, and showAnimationPage loads the
 * selected sequence back into the controls. The list control holds the selected row, and
 * showAnimationPage copies it to m_iSelectedSequence, which the handlers use through
 * selectedSequence. Code that changes the selection must therefore set the list first and show the
 * page afterwards.
 */
#include "ui/animation_page.h"

#include "exporter_texts.h"
#include "plugins/ik_setup.h"
#include "settings/node_list.h"
#include "settings/text.h"
#include "ui/animation_list.h"
#include "ui/animation_subpages.h"
#include "ui/control_helpers.h"
#include "ui/kam_export_dialog.h"
#include "ui/page_controls.h"

namespace {

// The position in this list is the value stored in ScaleType: 0 for Uniform, 1 for Aligned. A null
// ends the list.
const char* const kScaleTypes[] = {"Uniform", "Aligned", nullptr};
const char* const kSubTabNames[] = {
    kestrel_texts::kSequenceNodesSubPage, "Objects", "Triggers", "Materials", "Ground", nullptr};

// Right edge of the "Animation List", on which the right-aligned controls
// of the upper half end.
int listRight(const CGUIMeshSelector& panel) {
    return panel.m_iTabX + 8 + 418;
}

int sequences(const CGUIMeshSelector& panel) {
    return panel.m_pSettings ? sequenceCount(panel.m_pSettings->SequenceList) : 0;
}

void refreshAnimationList(const CGUIMeshSelector& panel) {
    ctl::draw(panel.m_pPanelFuncs, panel.m_Animation.animationList, DR_REFRESH);
}

// Shows the page again and the current sub-page with it, for changes that
// select another sequence or change the sequence list.
void showAgain(CGUIMeshSelector& panel) {
    // The page goes first because it works out m_iSelectedSequence anew. It draws the sub-page
    // itself just when it first becomes visible, hence the separate redraw.
    showAnimationPage(panel, kPageShow);
    redrawCurrentSubPage(panel);
}

void exportSequencesEvent(LWControl* control, void* data) {
    CGUIMeshSelector& panel = *meshSelector(data);
    if (panel.m_pSettings)
        panel.m_pSettings->ExportSequences = ctl::getInt(panel.m_pPanelFuncs, control);
}

void setupIKEvent(LWControl*, void*) {
    runIKSetup();
}

void newSeqEvent(LWControl*, void* data) {
    CGUIMeshSelector& panel = *meshSelector(data);
    if (panel.m_pSettings == nullptr)
        return;
    // The list is refreshed before its row is set, so that it is redrawn with the added sequence;
    // showAgain then reads that row back as the selection.
    const int row = newSequence(panel.m_pSettings->SequenceList);
    refreshAnimationList(panel);
    ctl::setInt(panel.m_pPanelFuncs, panel.m_Animation.animationList, row);
    showAgain(panel);
}

// The list keeps its row number, so the sequence that moves into the row
// becomes the selected one.
void deleteSeqEvent(LWControl*, void* data) {
    CGUIMeshSelector& panel = *meshSelector(data);
    // With rows 0, 1 and 2 and row 1 selected, the former row 2 becomes row 1 and is selected
    // next. The settings are used without a check of their own here: a selected sequence implies
    // them.
    if (selectedSequence(panel) != nullptr) {
        deleteSequence(panel.m_pSettings->SequenceList, panel.m_iSelectedSequence);
        refreshAnimationList(panel);
    }
    showAgain(panel);
}

void upEvent(LWControl*, void* data) {
    CGUIMeshSelector& panel = *meshSelector(data);
    if (selectedSequence(panel) != nullptr)
        moveSequenceUp(panel.m_pSettings->SequenceList, panel.m_iSelectedSequence);
    showAnimationPage(panel, kPageShow);
}

void downEvent(LWControl*, void* data) {
    CGUIMeshSelector& panel = *meshSelector(data);
    if (selectedSequence(panel) != nullptr)
        moveSequenceDown(panel.m_pSettings->SequenceList, panel.m_iSelectedSequence);
    showAnimationPage(panel, kPageShow);
}

void animationListEvent(LWControl* control, void* data) {
    CGUIMeshSelector& panel = *meshSelector(data);
    const LWPanelFuncs* pf = panel.m_pPanelFuncs;
    const int s = ctl::getInt(pf, control);
    // Stored before selectedSequence is called, which would otherwise still return the sequence
    // selected earlier.
    panel.m_iSelectedSequence = validRow(s, sequences(panel));
    const SequenceInfo* seq = selectedSequence(panel);
    // The trigger row belonged to the previous sequence. It restarts at the first trigger, or at
    // -1 for none, before showAgain redraws the sub-page.
    ctl::setInt(pf, panel.m_Animation.triggerList, seq && triggerCount(*seq) > 0 ? 0 : -1);
    showAgain(panel);
}

void seqNameEvent(LWControl* control, void* data) {
    CGUIMeshSelector& panel = *meshSelector(data);
    if (SequenceInfo* seq = selectedSequence(panel)) {
        setName(seq->Name, ctl::getText(panel.m_pPanelFuncs, control, kNameChars + 1));
        refreshAnimationList(panel);
    }
}

// Numbers listed with a text beside them go through their setter.
template <void (*Set)(SequenceInfo&, std::int32_t)> void numberEvent(LWControl* control, void* data) {
    CGUIMeshSelector& panel = *meshSelector(data);
    if (SequenceInfo* seq = selectedSequence(panel)) {
        // The setter is a template argument, so each instance is a plain function that can be
        // registered as an event and still knows its field. The list shows the text beside the
        // number, so writing the number directly would leave the old text in the row.
        Set(*seq, ctl::getInt(panel.m_pPanelFuncs, control));
        refreshAnimationList(panel);
    }
}

// Plain fields; those that change what else can be used show the page again.
template <std::int32_t SequenceInfo::*Field, bool ShowsPage> void fieldEvent(LWControl* control, void* data) {
    CGUIMeshSelector& panel = *meshSelector(data);
    SequenceInfo* seq = selectedSequence(panel);
    if (seq == nullptr)
        return;
    seq->*Field = ctl::getInt(panel.m_pPanelFuncs, control);
    refreshAnimationList(panel);
    // Blend is such a field: once it becomes 1, showing the page again makes the reference frame
    // usable.
    if (ShowsPage)
        showAnimationPage(panel, kPageShow);
}

void exportKAMEvent(LWControl*, void* data) {
    CGUIMeshSelector& panel = *meshSelector(data);
    if (selectedSequence(panel) != nullptr)
        openKAMExportDialog(*panel.m_pSettings, panel.m_iSelectedSequence);
}

void subTabsEvent(LWControl* control, void* data) {
    CGUIMeshSelector& panel = *meshSelector(data);
    // Remembered so that the page opens on the same sub-page when it is next shown.
    panel.m_iAnimationSubTab = ctl::getInt(panel.m_pPanelFuncs, control);
    showSubPage(panel, panel.m_iAnimationSubTab, kPageShow);
}

void buildSequenceControls(CGUIMeshSelector& panel) {
    const LWPanelFuncs* pf = panel.m_pPanelFuncs;
    AnimationControls& a = panel.m_Animation;
    const int left = panel.m_iTabX + 8;
    const int right = listRight(panel);
    // Registers the panel as the data each event receives, so the panel must outlive the controls.
    // Only x is changed here; a control not moved further keeps the row it was given when added,
    // so the order of the calls below matters.
    auto add = [&](LWControlKind kind, const char* label, const LWControlDesc* desc, LWCtlEvent* event) {
        LWControl* c = ctl::add(pf, panel.m_Panel, kind, label, desc, &panel, event);
        ctl::moveX(pf, c, left);
        return c;
    };
    // Puts `c` on the row of `anchor` with its right edge at `edge`.
    auto sameRowRight = [&](LWControl* c, LWControl* anchor, int edge) {
        ctl::moveTo(pf, c, edge - ctl::w(pf, c), ctl::y(pf, anchor));
    };

    a.exportSequences =
        add(BoolControl, kestrel_texts::kExportSequencesToggle, nullptr, exportSequencesEvent);
    ctl::moveTo(pf, a.exportSequences, left, panel.m_iTabY + panel.m_iTabH + 4);
    a.setupIK = add(ButtonControl, "Setup for IK", nullptr, setupIKEvent);
    sameRowRight(a.setupIK, a.exportSequences, right);
    LWControlDesc divider{};
    divider.width = 450;
    a.divider = pf->addControl(panel.m_Panel, BorderControl, "", &divider);
    ctl::moveX(pf, a.divider, left);

    a.newSeq = add(ButtonControl, kestrel_texts::kNewSequenceButton, nullptr, newSeqEvent);
    a.deleteSeq = add(ButtonControl, "Delete Seq", nullptr, deleteSeqEvent);
    ctl::moveTo(pf, a.deleteSeq, ctl::right(pf, a.newSeq) + 8, ctl::y(pf, a.newSeq));
    a.up = add(ButtonControl, "Up", nullptr, upEvent);
    a.down = add(ButtonControl, "Down", nullptr, downEvent);
    // Down is placed before Up, whose right edge is measured from it: with a right edge of 426 and
    // Down 60 wide, Down starts at 366 and Up ends at 358.
    sameRowRight(a.down, a.newSeq, right);
    sameRowRight(a.up, a.newSeq, ctl::x(pf, a.down) - 8);

    const LWControlDesc list =
        page::listDesc(panel, 418, 4, animationListCount, animationListCell, animationListColumnWidth);
    a.animationList = add(MultiListBoxControl, kestrel_texts::kAnimationList, &list, animationListEvent);

    LWControlDesc name{};
    name.width = 32;
    a.seqName = add(EditControl, kestrel_texts::kSequenceNameField, &name, seqNameEvent);
    a.exportKAM = add(ButtonControl, kestrel_texts::kExportSequenceFileButton, nullptr, exportKAMEvent);
    sameRowRight(a.exportKAM, a.seqName, right);

    a.startFrame = add(NumControl, kestrel_texts::kStartFrameField, nullptr, numberEvent<setStartFrame>);
    a.endFrame = add(NumControl, kestrel_texts::kEndFrameField, nullptr, numberEvent<setEndFrame>);
    a.fps = add(NumControl, "FPS:", nullptr, numberEvent<setFPS>);
    sameRowRight(a.fps, a.startFrame, right);
    // Centres the end frame between its neighbours, so both must already be in place. If the start
    // frame ends at 150 and FPS starts at 330, the gap is 180, and an end frame 100 wide goes to
    // 150 + 40 = 190.
    const int gapLeft = ctl::right(pf, a.startFrame);
    const int gap = ctl::x(pf, a.fps) - gapLeft;
    ctl::moveTo(pf, a.endFrame, gapLeft + (gap - ctl::w(pf, a.endFrame)) / 2, ctl::y(pf, a.startFrame));
    // The name's field starts where the frame field does.
    ctl::moveX(pf, a.seqName, left + ctl::labelWidth(pf, a.startFrame) - ctl::labelWidth(pf, a.seqName));

    a.cyclic = add(BoolControl, "Sequence will automatically cycle", nullptr,
                   fieldEvent<&SequenceInfo::Cyclic, false>);
    a.priority = add(NumControl, "Priority:", nullptr, numberEvent<setPriority>);
    sameRowRight(a.priority, a.cyclic, ctl::right(pf, a.fps));
    a.blend = add(BoolControl, "Export as a blend sequence", nullptr, fieldEvent<&SequenceInfo::Blend, true>);
    a.blendReferenceFrame = add(NumControl, "Blend Reference Frame:", nullptr,
                                fieldEvent<&SequenceInfo::BlendReferenceFrame, false>);
    // The check box and the reference frame are wider together than the
    // page: the frame takes the row below, right-aligned like the others.
    ctl::moveX(pf, a.blendReferenceFrame, right - ctl::w(pf, a.blendReferenceFrame));
    LWControlDesc scale{};
    scale.items = kScaleTypes;
    a.scaleType =
        add(ChoiceControl, "Sequence scale type:", &scale, fieldEvent<&SequenceInfo::ScaleType, true>);

    LWControlDesc tabs{};
    tabs.items = kSubTabNames;
    a.subTabs = add(TabChoiceControl, "", &tabs, subTabsEvent);
    ctl::moveTo(pf, a.subTabs, panel.m_iTabX, ctl::bottom(pf, a.scaleType) + 4);
    const int dividerX = panel.m_iTabX + 6;
    LWControlDesc subDivider{};
    // The width shrinks by what the start is moved in, so the line ends at x = 450 wherever the
    // tab begins.
    subDivider.width = 450 - dividerX;
    a.subDivider = pf->addControl(panel.m_Panel, BorderControl, "", &subDivider);
    ctl::moveTo(pf, a.subDivider, dividerX, ctl::y(pf, a.subTabs) + 19);

    // Gives showAnimationPage a row to read at its first call: the first sequence, or -1 when
    // there is none.
    ctl::setInt(pf, a.animationList, sequences(panel) > 0 ? 0 : -1);
}

} // namespace

void buildAnimationPage(CGUIMeshSelector& panel) {
    // The sub-pages follow in the order of their names in kSubTabNames.
    buildSequenceControls(panel);
    buildSequenceNodesPage(panel);
    buildSequenceObjectsPage(panel);
    buildSequenceTriggersPage(panel);
    buildSequenceMaterialsPage(panel);
    buildSequenceGroundPage(panel);
}

void showAnimationPage(CGUIMeshSelector& panel, int mode) {
    if (panel.m_pSettings == nullptr)
        return;
    const LWPanelFuncs* pf = panel.m_pPanelFuncs;
    const AnimationControls& a = panel.m_Animation;
    const bool showing = mode == kPageShow;
    const int drawMode = showing ? DR_RENDER : DR_ERASE;

    // The page holds the node list while it is visible, so that the rows of
    // the "Nodes" sub-page keep their meaning while the user works on them.
    bool firstShowing = false;
    // The page is shown again after many edits while already visible. The flag makes sure that the
    // hold is taken once per visit and released once, when the page is hidden.
    if (showing && !panel.m_bAnimationPageShown) {
        panel.m_AnimationPageHold.take(*panel.m_pSettings);
        panel.m_bAnimationPageShown = true;
        firstShowing = true;
    } else if (!showing && panel.m_bAnimationPageShown) {
        panel.m_AnimationPageHold.release();
        panel.m_bAnimationPageShown = false;
    }

    const int count = sequences(panel);
    // The list may still name a row that no longer exists, for example after a deletion, so the
    // row is checked against the current count. A negative result is written back to clear the
    // list's own selection.
    panel.m_iSelectedSequence = validRow(ctl::getInt(pf, a.animationList), count);
    if (panel.m_iSelectedSequence < 0)
        ctl::setInt(pf, a.animationList, -1);
    const SequenceInfo* seq = selectedSequence(panel);

    for (LWControl* c : {a.exportSequences, a.setupIK, a.animationList, a.newSeq, a.deleteSeq, a.divider})
        ctl::draw(pf, c, drawMode);
    // These edit the selected sequence, so without one they are drawn greyed out.
    for (LWControl* c : {a.exportKAM, a.seqName, a.fps, a.priority, a.startFrame, a.endFrame, a.cyclic,
                         a.blend, a.scaleType})
        ctl::drawGhosted(pf, c, drawMode, seq == nullptr);

    // Clears what the previously selected sequence left in these fields.
    if (seq == nullptr) {
        ctl::setText(pf, a.seqName, "");
        for (LWControl* c :
             {a.fps, a.startFrame, a.endFrame, a.cyclic, a.blend, a.blendReferenceFrame, a.scaleType})
            ctl::setInt(pf, c, 0);
    } else {
        ctl::setText(pf, a.seqName, seq->Name);
        ctl::setInt(pf, a.fps, seq->FPS);
        ctl::setInt(pf, a.priority, seq->Priority);
        ctl::setInt(pf, a.startFrame, seq->StartFrame);
        ctl::setInt(pf, a.endFrame, seq->EndFrame);
        ctl::setInt(pf, a.cyclic, seq->Cyclic);
        ctl::setInt(pf, a.blend, seq->Blend);
        ctl::setInt(pf, a.blendReferenceFrame, seq->BlendReferenceFrame);
        ctl::setInt(pf, a.scaleType, seq->ScaleType);
    }

    ctl::draw(pf, a.subTabs, drawMode);
    ctl::draw(pf, a.subDivider, drawMode);

    if (showing) {
        // Moving needs a second sequence to change places with.
        ctl::drawGhosted(pf, a.up, DR_RENDER, count < 2);
        ctl::drawGhosted(pf, a.down, DR_RENDER, count < 2);
        // The first loop drew this button as usable, so the ghosted state has to be drawn after
        // it.
        ctl::drawGhosted(pf, a.deleteSeq, DR_RENDER, seq == nullptr);
        // The reference frame has a meaning just for a blend sequence, that is when Blend is
        // exactly 1.
        ctl::drawGhosted(pf, a.blendReferenceFrame, DR_RENDER, seq == nullptr || seq->Blend != 1);
        // Later calls leave the sub-page alone; handlers that change the selected sequence redraw
        // it through showAgain.
        if (firstShowing)
            showSubPage(panel, panel.m_iAnimationSubTab, kPageShow);
    } else {
        for (LWControl* c : {a.up, a.down, a.deleteSeq, a.blendReferenceFrame})
            ctl::draw(pf, c, DR_ERASE);
        // Hides the sub-page that m_iAnimationSubTab names, which subTabsEvent keeps equal to the
        // visible tab.
        showSubPage(panel, panel.m_iAnimationSubTab, kPageHide);
    }
}
