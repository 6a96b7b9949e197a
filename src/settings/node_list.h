#pragma once

#include "settings/clw_data.h"

#include <string_view>

// The node list is derived from the scene hierarchy on demand. The first
// holder builds it; it stays until the last holder releases it, so every
// holder in between sees the same indices.
void acquireNodeList(CLWData& data);
void releaseNodeList(CLWData& data);

// One holder's acquisition of a save set's node list, given back when the
// holder lets go or goes away, so that no path can leave it held.
class NodeListHold {
public:
    NodeListHold() = default;
    explicit NodeListHold(CLWData& data) { take(data); }
    ~NodeListHold() { release(); }
    NodeListHold(const NodeListHold&) = delete;
    NodeListHold& operator=(const NodeListHold&) = delete;

    // Holds that set's list, giving back any list held before.
    void take(CLWData& data);
    // Gives the list back; nothing when none is held.
    void release();
    // Gives the list back and takes it again, so that it is built afresh
    // from the current settings unless another holder keeps the old one.
    void renew();
    bool held() const { return m_pData != nullptr; }

private:
    CLWData* m_pData = nullptr;
};

int nodeListCount(const CLWData& data);
const NodeInfo* nodeAt(const CLWData& data, int i);
// 0 for an index out of range.
LWItemID nodeItem(const CLWData& data, int i);
// -1 when the item has no node.
int nodeIndexOf(const CLWData& data, LWItemID item);
bool isNode(const CLWData& data, LWItemID item);
// The bone node of an object that is bound to a weight map (matched exactly),
// -1 when none.
int boneNodeIndex(const CLWData& data, LWItemID owner, std::string_view weightMap);

// Scenes from before sequences had node lists animate the position and
// rotation of every node; called before saving and when the panel is built.
void upgradeOldSceneData(CLWData& data);
