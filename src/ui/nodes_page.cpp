#include "settings/node_list.h"
#include "settings/text.h"
#include "ui/lists.h"
#include "ui/main_pages.h"
#include "ui/page_controls.h"

namespace {

// Both switches change which items become nodes: give the list back and take
// it again, so that it is built afresh from the current settings unless
// another holder keeps the old one.
void rebuildNodeList(CGUIMeshSelector& p) {
    p.m_NodesPageHold.renew();
    ctl::draw(p.m_pPanelFuncs, p.m_Nodes.nodeList, DR_REFRESH);
}

void exportMeshesAsNodesEvent(LWControl* c, void* data) {
    CGUIMeshSelector* p = meshSelector(data);
    if (p->m_pSettings) {
        p->m_pSettings->ExportMeshesAsNodes = ctl::getInt(p->m_pPanelFuncs, c);
        rebuildNodeList(*p);
    }
}

void meshNodeExtensionEvent(LWControl* c, void* data) {
    CGUIMeshSelector* p = meshSelector(data);
    if (p->m_pSettings) {
        setName(p->m_pSettings->MeshNodeExtension, ctl::getText(p->m_pPanelFuncs, c, kNameChars + 1));
        rebuildNodeList(*p);
    }
}

} // namespace

void buildNodesPage(CGUIMeshSelector& panel) {
    const LWPanelFuncs* f = panel.m_pPanelFuncs;
    NodesControls& c = panel.m_Nodes;
    const int left = panel.m_iTabX + 8;

    c.exportMeshesAsNodes =
        page::add(panel, BoolControl, "Export meshes as nodes", {}, exportMeshesAsNodesEvent);
    ctl::moveTo(f, c.exportMeshesAsNodes, left, panel.m_iTabY + panel.m_iTabH + 4);
    LWControlDesc edit{};
    edit.width = 32;
    c.meshNodeExtension =
        page::add(panel, EditControl, "Mesh extension for nodes:", edit, meshNodeExtensionEvent);
    ctl::moveX(f, c.meshNodeExtension, left);
    const LWControlDesc list =
        page::listDesc(panel, panel.m_iWidth, 23, nodeListRowCount, nodeListCell, nodeListColumnWidth);
    c.nodeList = page::add(panel, MultiListBoxControl, "Node List", list, nodeListEvent);
    ctl::moveX(f, c.nodeList, left);
}

// The page holds one acquisition of the node list while it is visible, so
// the rows it shows stay put while the user looks at them.
void CGUIMeshSelector::showNodesPage(int mode) {
    if (m_pSettings != nullptr) {
        if (mode == kPageShow && !m_bNodesPageShown) {
            m_NodesPageHold.take(*m_pSettings);
            m_bNodesPageShown = true;
        } else if (mode == kPageHide && m_bNodesPageShown) {
            m_NodesPageHold.release();
            m_bNodesPageShown = false;
        }
    }
    page::draw(m_pPanelFuncs, {m_Nodes.exportMeshesAsNodes, m_Nodes.meshNodeExtension, m_Nodes.nodeList},
               mode == kPageShow ? DR_RENDER : DR_ERASE);
}
