// The exporter's main panel: five tabs ("Global", "Objects", "Nodes",
// "Animation", "Preferences") above a row of three buttons. Every control
// writes its setting the moment it changes; there is no apply step.
//
// The panel object holds every control handle, grouped by page, and the row
// selections that survive tab and save-set switches. Each page lives in a
// file of its own; the pages reach each other only through this object.
#pragma once

#include "lw_panels.h"
#include "lw_xpanel.h"
#include "settings/clw_data.h"
#include "settings/node_list.h"

#include <string>

// Draw modes of the show functions: 1 draws a page, 0 erases it.
inline constexpr int kPageHide = 0;
inline constexpr int kPageShow = 1;

// Tabs in the order of the tab row.
enum MainTab { kTabGlobal = 0, kTabObjects, kTabNodes, kTabAnimation, kTabPreferences };

struct MainControls {
    LWControl* tabs = nullptr;
    LWControl* exportKSH = nullptr; // "Export KSH File"
    LWControl* about = nullptr;
    LWControl* close = nullptr;
};

struct GlobalControls {
    // The save-set band, shown only while the save-set preference is on.
    LWControl* saveSet = nullptr; // "Save Set:"
    LWControl* newSet = nullptr;
    LWControl* renameSet = nullptr;
    LWControl* deleteSet = nullptr;
    LWControl* bandDivider = nullptr;

    LWControl* saveAs = nullptr;
    LWControl* exportMaterials = nullptr;
    LWControl* divider1 = nullptr; // below "Export material information"
    LWControl* scaleFactor = nullptr;
    LWControl* divider2 = nullptr; // below "Global Scale Factor:"
    LWControl* collisionMesh = nullptr;
    LWControl* collisionVisible = nullptr;
    LWControl* collisionComplexity = nullptr;
    LWControl* divider3 = nullptr; // below "Collision Complexity:"
    LWControl* totalLevels = nullptr;
    LWControl* globalLodList = nullptr; // "Global LOD List"

    // Editors of the selected "Global LOD List" row.
    LWControl* lodPixelSize = nullptr;
    LWControl* billboard = nullptr; // "This is a billboard detail (ksLastDetail)"
    LWControl* equatorSteps = nullptr;
    LWControl* polarSteps = nullptr;
    LWControl* polarAngle = nullptr;
    LWControl* textureSize = nullptr; // "Render textures at this dimension:"
    LWControl* includePoles = nullptr;
    LWControl* detailLevel = nullptr; // "Render using this detail level:"
};

struct ObjectsControls {
    LWControl* meshList = nullptr; // "Mesh List"
    LWControl* lwName = nullptr;   // "LW Name:"
    LWControl* kshName = nullptr;  // "KSH Name:"
    LWControl* divider1 = nullptr;
    LWControl* exportAs = nullptr;
    LWControl* rotateAs = nullptr;
    LWControl* polygonNormals = nullptr;
    LWControl* divider2 = nullptr;
    LWControl* lodList = nullptr;        // "LOD List"
    LWControl* detailObject = nullptr;   // "Obj:"
    LWControl* detailRotation = nullptr; // the second "Rotate As:"
};

struct NodesControls {
    LWControl* exportMeshesAsNodes = nullptr;
    LWControl* meshNodeExtension = nullptr;
    LWControl* nodeList = nullptr; // "Node List"
};

struct AnimationControls {
    // Upper half: the sequence list and the selected sequence's fields.
    LWControl* exportSequences = nullptr; // "Export animation sequences"
    LWControl* setupIK = nullptr;
    LWControl* divider = nullptr;
    LWControl* newSeq = nullptr;
    LWControl* deleteSeq = nullptr;
    LWControl* up = nullptr;
    LWControl* down = nullptr;
    LWControl* animationList = nullptr; // "Animation List"
    LWControl* seqName = nullptr;
    LWControl* exportKAM = nullptr; // "Export as KAM"
    LWControl* startFrame = nullptr;
    LWControl* endFrame = nullptr;
    LWControl* fps = nullptr;
    LWControl* cyclic = nullptr;
    LWControl* priority = nullptr;
    LWControl* blend = nullptr;
    LWControl* blendReferenceFrame = nullptr;
    LWControl* scaleType = nullptr;
    LWControl* subTabs = nullptr;
    LWControl* subDivider = nullptr;

    // "Nodes" sub-page.
    LWControl* addAllNodes = nullptr;
    LWControl* removeAllNodes = nullptr;
    LWControl* nodeList = nullptr; // "Animation Node List"
    LWControl* nodePosition = nullptr;
    LWControl* nodeScale = nullptr;
    LWControl* nodeRotation = nullptr;

    // "Objects" sub-page.
    LWControl* addAllObjects = nullptr;
    LWControl* removeAllObjects = nullptr;
    LWControl* objectList = nullptr; // "Animation Object List"
    LWControl* objectVisibility = nullptr;

    // "Triggers" sub-page.
    LWControl* addTrigger = nullptr;
    LWControl* deleteTrigger = nullptr;
    LWControl* triggerList = nullptr; // "Trigger List"
    LWControl* triggerNum = nullptr;
    LWControl* triggerState = nullptr;
    LWControl* triggerFrame = nullptr;
    LWControl* invertOnReverse = nullptr;

    // "Materials" sub-page.
    LWControl* addAllSurfaces = nullptr;
    LWControl* removeAllSurfaces = nullptr;
    LWControl* materialList = nullptr; // "Animation Material List"
    LWControl* attachIFL = nullptr;

    // "Ground" sub-page.
    LWControl* useGroundTransform = nullptr;
    LWControl* groundTranslation = nullptr;
};

struct PreferencesControls {
    LWControl* polyPointType = nullptr;
    LWControl* initialTime = nullptr;
    LWControl* allowDiscontinuousUVs = nullptr;
    LWControl* exportDoubleSided = nullptr;
    LWControl* boneWeightThreshold = nullptr;
    LWControl* useBoneRest = nullptr;
    LWControl* combineCollisionMeshes = nullptr;
    LWControl* activateSaveSets = nullptr;
};

class CGUIMeshSelector {
public:
    CGUIMeshSelector() = default;
    virtual ~CGUIMeshSelector() = default;
    CGUIMeshSelector(const CGUIMeshSelector&) = delete;
    CGUIMeshSelector& operator=(const CGUIMeshSelector&) = delete;

    // Adds every control to `panel`, lays them out, loads the values and
    // shows the "Global" tab. `width` is that of the wide lists; x, y and
    // height go to the "Animation" tab's builders. Does nothing without
    // settings.
    void build(CLWData* settings, const LWPanelFuncs* panelFuncs, const LWXPanelFuncs* xpanelFuncs,
               LWPanelID panel, int x, int y, int width, int height);
    // Sets every control that shows a plain setting; lists read the settings
    // whenever they are drawn.
    void reloadValues();
    // The panel edits `set` from now on and `set` becomes the active save set.
    void makeActive(CLWData* set);

    void showGlobalPage(int mode);
    void showNodesPage(int mode);
    void showPreferencesPage(int mode);
    // Shows or hides the page of `tab` (a MainTab).
    void showTab(int tab, int mode);
    // Hides the four other pages, then shows `tab`.
    void switchToTab(int tab);

    LWPanelID m_Panel = 0;
    const LWPanelFuncs* m_pPanelFuncs = nullptr;
    const LWXPanelFuncs* m_pXPanelFuncs = nullptr;
    CLWData* m_pSettings = nullptr;

    // Selections; -1 is no row.
    int m_iSelectedMesh = -1;
    int m_iSelectedGlobalDetail = -1;
    int m_iSelectedObjectDetail = -1;
    int m_iSelectedSequence = -1;
    int m_iAnimationSubTab = 0;
    int m_iSelectedSequenceNode = -1;
    int m_iSelectedSequenceObject = -1;
    int m_iSelectedTrigger = -1;
    int m_iSelectedMaterial = -1;

    // The tab shown now.
    int m_iCurrentTab = kTabGlobal;

    // The "Animation" and "Nodes" tabs each hold the node list while they
    // are shown. A shown tab's hold moves with the active save set; between
    // a deleted set and the next one a shown tab holds nothing for a moment.
    bool m_bAnimationPageShown = false;
    NodeListHold m_AnimationPageHold;
    bool m_bNodesPageShown = false;
    NodeListHold m_NodesPageHold;

    int m_iSaveSetBandHeight = 0;
    // How far the "Global" tab's controls below the band still have to move
    // the next time that page is drawn or erased.
    int m_iPendingGlobalShift = 0;

    // The main tab control's position and height, the origin of every page.
    int m_iTabX = 0;
    int m_iTabY = 0;
    int m_iTabH = 0;
    // What build() was given.
    int m_iX = 0;
    int m_iY = 0;
    int m_iWidth = 450;
    int m_iHeight = 200;

    MainControls m_Main;
    GlobalControls m_Global;
    ObjectsControls m_Objects;
    NodesControls m_Nodes;
    AnimationControls m_Animation;
    PreferencesControls m_Preferences;

    // Storage of the text a list cell callback answers; valid until the next
    // call of any cell callback.
    std::string m_CellText;
};

// Answers the panel object a control or panel callback was given.
inline CGUIMeshSelector* meshSelector(void* userData) {
    return static_cast<CGUIMeshSelector*>(userData);
}
