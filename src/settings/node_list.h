#pragma once

#include "settings/clw_data.h"

#include <string_view>

// The node list is derived from the scene hierarchy on demand. The first
// holder builds it; it stays until the last holder releases it, so every
// holder in between sees the same indices.
void acquireNodeList(CLWData& data);
void releaseNodeList(CLWData& data);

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
