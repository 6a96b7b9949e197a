// The "Nodes" sub-page: which nodes of the node list a sequence animates,
// and their position, rotation and scale channels.
#include "exporter_texts.h"
#include "host/services.h"
#include "settings/node_list.h"
#include "ui/animation_subpages.h"
#include "ui/control_helpers.h"
#include "ui/obj_node_opt.h"

#include <string>

namespace {

// Chooses which nodes the selected sequence animates and, for each, which of the position,
// rotation and scale channels. Rows follow the settings' node list, while the sequence refers to
// nodes by ItemID, so each edit goes from row to node to ID. The three checkboxes change the
// selected node; the two head buttons open a blocking dialog for the channels and apply the answer
// to the whole list. The show function then reloads the checkboxes from the sequence.
int rows(const CGUIMeshSelector& panel) {
    return selectedSequence(panel) ? nodeListCount(*panel.m_pSettings) : 0;
}

// The stored row is checked against the present node count first, so nodeAt is not called with a
// row that a shortened list no longer has.
const NodeInfo* selectedNode(const CGUIMeshSelector& panel) {
    const int r = validRow(panel.m_iSelectedSequenceNode, rows(panel));
    return r < 0 ? nullptr : nodeAt(*panel.m_pSettings, r);
}

int listCount(void* data) {
    return rows(*meshSelector(data));
}

const char* listCell(void* data, int row, int column) {
    CGUIMeshSelector& panel = *meshSelector(data);
    if (row == -1)
        return entryListTitle(column, 3);
    const SequenceInfo* seq = selectedSequence(panel);
    // The row check comes before nodeAt. Since rows() is 0 without a sequence, node is null in
    // that case too.
    const NodeInfo* node = validRow(row, rows(panel)) < 0 ? nullptr : nodeAt(*panel.m_pSettings, row);
    if (seq == nullptr || node == nullptr)
        return nullptr;
    const bool used = hasNode(*seq, node->ItemID);
    switch (column) {
    case 0:
        panel.m_CellText = node->Name;
        return panel.m_CellText.c_str();
    case 1:
        return used ? "Yes" : "No";
    case 2:
        // Flags are looked up for a node the sequence has; for others the cell is a blank, not
        // null, which is kept for cells that do not exist.
        return used ? nodeFlagText(nodeFlags(*seq, node->ItemID)) : " ";
    default:
        return nullptr;
    }
}

int listColumnWidth(void*, int column) {
    return entryListColumnWidth(column, 3);
}

constexpr LWCtlEvent* listEvent =
    selectRowEvent<&CGUIMeshSelector::m_iSelectedSequenceNode, rows, showSequenceNodesPage>;

// One handler serves the three checkboxes. The bit is a template argument because the callback
// receives just the control and the panel, so each instance has its channel built in.
template <std::int32_t Bit> void channelEvent(LWControl* control, void* data) {
    CGUIMeshSelector& panel = *meshSelector(data);
    SequenceInfo* seq = selectedSequence(panel);
    const NodeInfo* node = selectedNode(panel);
    if (seq == nullptr || node == nullptr)
        return;
    // The handler passes its own Bit alone, so that switching one channel does not ask for a
    // change to the other two.
    if (ctl::getInt(panel.m_pPanelFuncs, control))
        setNodeBits(*seq, node->ItemID, Bit);
    else
        clearNodeBits(*seq, node->ItemID, Bit);
    ctl::draw(panel.m_pPanelFuncs, panel.m_Animation.nodeList, DR_REFRESH);
}

// Asks which channels to add or remove, then applies them to every node but
// the "Root" node, which stands for no scene item.
void editAllNodes(CGUIMeshSelector& panel, int mode) {
    const bool adding = mode == kAddNodeAttributes;
    const LWPanelFuncs* pf = panel.m_pPanelFuncs;
    SequenceInfo* seq = selectedSequence(panel);
    if (seq != nullptr) {
        const std::string title =
            std::string(adding ? "Add" : "Remove") + " node attributes for sequence \"" + seq->Name + "\"";
        // The panel is created before the dialog object is built because build needs its ID; 0
        // means that creation failed.
        const LWPanelID dialogPanel = pf->create(title.c_str());
        if (dialogPanel == 0) {
            if (const LWMessageFuncs* messages = hostServices().messages)
                messages->info(adding ? "Cannot open the Add Node interface!"
                                      : "Cannot open the Remove Node interface!",
                               "");
            // Nothing has changed yet, so leaving without the refresh at the end loses nothing.
            return;
        }
        // The main panel's position and size are handed to the dialog's build.
        const int x = lwPanInt(pf, panel.m_Panel, PAN_X);
        const int y = lwPanInt(pf, panel.m_Panel, PAN_Y);
        const int w = lwPanInt(pf, panel.m_Panel, PAN_W);
        const int h = lwPanInt(pf, panel.m_Panel, PAN_H);
        CGUIObjNodeOpt dialog;
        dialog.build(mode, panel.m_pSettings, pf, dialogPanel, panel.m_iSelectedSequence, x, y, w, h);
        // PANF_BLOCKING holds this call until the dialog is closed, so the user's answer is ready
        // on return. Any result other than 1 counts as cancelled.
        const bool confirmed = pf->open(dialogPanel, PANF_BLOCKING | PANF_CANCEL) == 1;
        // The bits are fetched while the dialog panel still exists, and the panel is destroyed
        // whether or not the user confirmed.
        const int bits = dialog.channelBits();
        pf->destroy(dialogPanel);
        if (confirmed) {
            for (const NodeInfo& node : panel.m_pSettings->NodeList) {
                if (node.ItemID == 0)
                    continue;
                if (adding)
                    setNodeBits(*seq, node.ItemID, bits);
                else
                    clearNodeBits(*seq, node.ItemID, bits);
            }
        }
    }
    showSequenceNodesPage(panel, kPageShow);
}

void addAllEvent(LWControl*, void* data) {
    editAllNodes(*meshSelector(data), kAddNodeAttributes);
}

void removeAllEvent(LWControl*, void* data) {
    editAllNodes(*meshSelector(data), kRemoveNodeAttributes);
}

} // namespace

void buildSequenceNodesPage(CGUIMeshSelector& panel) {
    const LWPanelFuncs* pf = panel.m_pPanelFuncs;
    AnimationControls& a = panel.m_Animation;
    const SubPageHead head = addSubPageHead(
        panel, kestrel_texts::kAddAllNodesButton, addAllEvent, "Remove All Nodes", removeAllEvent,
        "Animation Node List", subListDesc(panel, listCount, listCell, listColumnWidth), listEvent);
    a.addAllNodes = head.first;
    a.removeAllNodes = head.second;
    a.nodeList = head.list;
    a.nodePosition =
        addSubPageControl(panel, BoolControl, "Export node position", nullptr, channelEvent<kNodePosition>);
    a.nodeScale =
        addSubPageControl(panel, BoolControl, "Export node scale", nullptr, channelEvent<kNodeScale>);
    // Puts scale on the same line as position, 20 units to the right of it; rotation is added
    // after this move.
    ctl::moveTo(pf, a.nodeScale, ctl::right(pf, a.nodePosition) + 20, ctl::y(pf, a.nodePosition));
    a.nodeRotation =
        addSubPageControl(panel, BoolControl, "Export node rotation", nullptr, channelEvent<kNodeRotation>);
}

void showSequenceNodesPage(CGUIMeshSelector& panel, int mode) {
    const LWPanelFuncs* pf = panel.m_pPanelFuncs;
    const AnimationControls& a = panel.m_Animation;
    const SequenceInfo* seq = selectedSequence(panel);
    const NodeInfo* node = selectedNode(panel);
    // Zero flags stand for no sequence, no valid row, or a node the sequence does not have, and
    // clear all three checkboxes.
    const std::int32_t flags = seq && node && hasNode(*seq, node->ItemID) ? nodeFlags(*seq, node->ItemID) : 0;
    // Each masked bit is turned into 0 or 1, since a checkbox wants a truth value and a bit may
    // have a larger one. A node with position and scale set gives 1, 0, 1 over these three lines.
    ctl::setInt(pf, a.nodePosition, (flags & kNodePosition) ? 1 : 0);
    ctl::setInt(pf, a.nodeRotation, (flags & kNodeRotation) ? 1 : 0);
    ctl::setInt(pf, a.nodeScale, (flags & kNodeScale) ? 1 : 0);
    drawSubPage(panel, mode, {a.addAllNodes, a.removeAllNodes}, a.nodeList,
                {a.nodePosition, a.nodeScale, a.nodeRotation}, node != nullptr);
}
