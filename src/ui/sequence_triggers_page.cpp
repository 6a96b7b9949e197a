// The "Triggers" sub-page: a sequence's triggers with the fields of the
// selected one.
#include "ui/animation_subpages.h"
#include "ui/control_helpers.h"

#include <array>
#include <string>

namespace {

// Lists the triggers of the selected sequence and edits the number, frame, state and invert flag
// of one of them. The list control holds the selection: the show function reads the row from it,
// checks it, stores it in m_iSelectedTrigger and fills the editors. The add, delete and field
// events change the sequence and then call the show function, so the stored row and the editors
// are brought in line after each edit. The page must be built before it is shown, as showing reads
// the list control.
constexpr int kTriggerNumbers = 30;

// "1" to "30", ended by null, for the "Trigger Num:" popup.
const char* const* triggerNumberItems() {
    // Both arrays are built once, on first use, and live until the program ends. The strings have
    // to come first and stay unchanged, because the second array points into them.
    static const std::array<std::string, kTriggerNumbers> texts = [] {
        std::array<std::string, kTriggerNumbers> t;
        for (int i = 0; i < kTriggerNumbers; ++i)
            t[i] = std::to_string(i + 1);
        return t;
    }();
    static const std::array<const char*, kTriggerNumbers + 1> items = [] {
        // The empty braces fill the array with nulls. The loop sets entries 0 to 29, so entry 30
        // remains as the end mark.
        std::array<const char*, kTriggerNumbers + 1> p{};
        for (int i = 0; i < kTriggerNumbers; ++i)
            p[i] = texts[i].c_str();
        return p;
    }();
    return items.data();
}

// The order matters: the index of the choice is stored as the trigger's State, so 0 is "Off" and 1
// is "On".
const char* const kStates[] = {"Off", "On", nullptr};

int rows(const CGUIMeshSelector& panel) {
    const SequenceInfo* seq = selectedSequence(panel);
    return seq ? triggerCount(*seq) : 0;
}

int listCount(void* data) {
    return rows(*meshSelector(data));
}

const char* listCell(void* data, int row, int column) {
    static const char* const titles[] = {"Trigger No", "Frame", "State", "Invert on Reverse"};
    CGUIMeshSelector& panel = *meshSelector(data);
    if (row == -1)
        return column >= 0 && column < 4 ? titles[column] : nullptr;
    const SequenceInfo* seq = selectedSequence(panel);
    const TriggerInfo* trigger = seq ? triggerAt(*seq, row) : nullptr;
    if (trigger == nullptr)
        return nullptr;
    switch (column) {
    case 0:
        // Number and frame cells use the texts kept with the trigger, not its numeric fields, so
        // both forms have to change together.
        panel.m_CellText = trigger->TriggerNumberText;
        return panel.m_CellText.c_str();
    case 1:
        panel.m_CellText = trigger->FrameText;
        return panel.m_CellText.c_str();
    case 2:
        return trigger->State ? "On" : "Off";
    case 3:
        return trigger->InvertOnReverse ? "Yes" : "No";
    default:
        return nullptr;
    }
}

int listColumnWidth(void*, int column) {
    // One width for each title in listCell; a new column needs an entry in both arrays and a
    // larger limit in both range checks.
    static const int widths[] = {75, 75, 75, 125};
    return column >= 0 && column < 4 ? widths[column] : 0;
}

constexpr LWCtlEvent* listEvent =
    selectRowEvent<&CGUIMeshSelector::m_iSelectedTrigger, rows, showSequenceTriggersPage>;

void addEvent(LWControl*, void* data) {
    CGUIMeshSelector& panel = *meshSelector(data);
    if (SequenceInfo* seq = selectedSequence(panel)) {
        const int row = addTrigger(*seq, 1, 0, 1, 0);
        // The new row is selected in the list control itself, because the show function takes the
        // selection from there and would overwrite a value put in m_iSelectedTrigger.
        ctl::setInt(panel.m_pPanelFuncs, panel.m_Animation.triggerList, row);
    }
    showSequenceTriggersPage(panel, kPageShow);
}

// The list keeps its row, so the trigger that moves up into it is selected.
void deleteEvent(LWControl*, void* data) {
    CGUIMeshSelector& panel = *meshSelector(data);
    SequenceInfo* seq = selectedSequence(panel);
    if (seq != nullptr && validRow(panel.m_iSelectedTrigger, rows(panel)) >= 0)
        deleteTrigger(*seq, panel.m_iSelectedTrigger);
    // With three triggers, deleting row 1 leaves row 1 selected, now holding the former row 2.
    // Deleting row 2 leaves that row out of range, and the refresh clears the selection.
    showSequenceTriggersPage(panel, kPageShow);
}

// Each editor replaces one field of the selected trigger and writes all four
// back, so the texts the list shows follow.
enum class TriggerField { Number, Frame, State, Invert };

// The field is a template argument for the same reason as a separate callback would be needed: the
// event itself does not say which editor it serves.
template <TriggerField Field> void fieldEvent(LWControl* control, void* data) {
    CGUIMeshSelector& panel = *meshSelector(data);
    SequenceInfo* seq = selectedSequence(panel);
    const int t = panel.m_iSelectedTrigger;
    const TriggerInfo* trigger = seq && validRow(t, rows(panel)) >= 0 ? triggerAt(*seq, t) : nullptr;
    if (trigger != nullptr) {
        // All four values are copied first, so the three that are not edited go back unchanged.
        std::int32_t number = trigger->TriggerNumber;
        std::int32_t frame = trigger->Frame;
        std::int32_t state = trigger->State;
        std::int32_t invert = trigger->InvertOnReverse;
        const int value = ctl::getInt(panel.m_pPanelFuncs, control);
        switch (Field) {
        case TriggerField::Number:
            // The popup gives an index from 0 while trigger numbers start at 1, so index 4 means
            // trigger 5.
            number = value + 1;
            break;
        case TriggerField::Frame:
            frame = value;
            break;
        case TriggerField::State:
            state = value;
            break;
        case TriggerField::Invert:
            invert = value;
            break;
        }
        setTrigger(*seq, t, number, frame, state, invert);
    }
    // Runs even when no trigger was valid, which puts the editor back to its default value.
    showSequenceTriggersPage(panel, kPageShow);
}

} // namespace

void buildSequenceTriggersPage(CGUIMeshSelector& panel) {
    const LWPanelFuncs* pf = panel.m_pPanelFuncs;
    AnimationControls& a = panel.m_Animation;
    const SubPageHead head =
        addSubPageHead(panel, "Add Trigger", addEvent, "Delete Trigger", deleteEvent, "Trigger List",
                       subListDesc(panel, listCount, listCell, listColumnWidth), listEvent);
    a.addTrigger = head.first;
    a.deleteTrigger = head.second;
    a.triggerList = head.list;

    LWControlDesc numbers{};
    // The items are static, so the pointer stays good after this local description is gone.
    numbers.items = triggerNumberItems();
    a.triggerNum =
        addSubPageControl(panel, PopupControl, "Trigger Num:", &numbers, fieldEvent<TriggerField::Number>);
    LWControlDesc states{};
    states.items = kStates;
    a.triggerState =
        addSubPageControl(panel, ChoiceControl, "State:", &states, fieldEvent<TriggerField::State>);
    ctl::moveTo(pf, a.triggerState, ctl::right(pf, a.triggerNum) + 20, ctl::y(pf, a.triggerNum));
    a.triggerFrame = addSubPageControl(panel, NumControl, "Frame:", nullptr, fieldEvent<TriggerField::Frame>);
    // Makes the two labels end at the same place, so that the fields line up. With the popup at x
    // 10 and label widths of 80 and 40, the frame control goes to 10 + 80 - 40 = 50, and both
    // labels end at 90.
    ctl::moveX(pf, a.triggerFrame,
               ctl::x(pf, a.triggerNum) + ctl::labelWidth(pf, a.triggerNum) -
                   ctl::labelWidth(pf, a.triggerFrame));
    a.invertOnReverse =
        addSubPageControl(panel, BoolControl, "Invert on reverse", nullptr, fieldEvent<TriggerField::Invert>);
    // Completes a grid of two by two: under the state choice and level with the frame.
    ctl::moveTo(pf, a.invertOnReverse, ctl::x(pf, a.triggerState), ctl::y(pf, a.triggerFrame));

    // Starts with no row selected, which the first show then reads back from the list.
    ctl::setInt(pf, a.triggerList, -1);
}

void showSequenceTriggersPage(CGUIMeshSelector& panel, int mode) {
    const LWPanelFuncs* pf = panel.m_pPanelFuncs;
    const AnimationControls& a = panel.m_Animation;
    const SequenceInfo* seq = selectedSequence(panel);
    // The row is checked against the present count, since the list may still hold a row from
    // another sequence or from before a deletion.
    const int t = validRow(ctl::getInt(pf, a.triggerList), rows(panel));
    panel.m_iSelectedTrigger = t;
    if (t < 0)
        ctl::setInt(pf, a.triggerList, -1);
    const TriggerInfo* trigger = seq && t >= 0 ? triggerAt(*seq, t) : nullptr;
    // The reverse of the step in fieldEvent: trigger 5 selects index 4. With no trigger, index 0
    // shows the first item.
    ctl::setInt(pf, a.triggerNum, trigger ? trigger->TriggerNumber - 1 : 0);
    ctl::setInt(pf, a.triggerFrame, trigger ? trigger->Frame : 0);
    ctl::setInt(pf, a.triggerState, trigger ? trigger->State : 0);
    ctl::setInt(pf, a.invertOnReverse, trigger ? trigger->InvertOnReverse : 0);
    // Deletion is grouped with the editors because it too needs a selected trigger, while adding
    // does not.
    drawSubPage(panel, mode, {a.addTrigger}, a.triggerList,
                {a.deleteTrigger, a.triggerNum, a.triggerFrame, a.triggerState, a.invertOnReverse},
                trigger != nullptr);
}
