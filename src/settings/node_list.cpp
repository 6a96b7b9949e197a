/*
 * Flattens the scene hierarchy into a list of nodes and shares that list among its users by a
 * count. The builder starts at the listed objects that have no parent and walks down through
 * objects and bones; each new node looks up its parent among those already added, so a parent
 * index always points to an earlier entry. The first acquisition builds the list and the last
 * release empties it, so changed settings show only after everyone has let go. The remaining
 * functions search the list from front to back.
 */
#include "settings/node_list.h"

#include "host/item_transforms.h"
#include "host/services.h"
#include "settings/host_queries.h"
#include "settings/object_list.h"
#include "settings/preferences.h"
#include "settings/text.h"

#include <algorithm>
#include <vector>

namespace {

// Kept as strings: assigning short literals here trips a false overlap
// warning of the optimiser in some compiler versions.
const std::string kRootName = "Root";
// Parent name of a node that has no parent item.
const std::string kNoParentName = "-";
// Parent name where the item has a parent, not a bone, that got no node.
const std::string kWorldParentName = "*World*";

class NodeListBuilder {
public:
    NodeListBuilder(CLWData& data, const HostServices& host, const Preferences& prefs)
        : m_Data(data), m_Host(host), m_Time(prefs.InitialTime), m_bUseBoneRest(prefs.UseBoneRest == 1) {}

    void build();

private:
    void addRoot();
    bool consider(LWItemID object, bool transform);
    void addBonesOf(LWItemID item, bool transform);
    void walkChildren(LWItemID item, bool inherited);
    bool addNode(LWItemID item, bool transform);
    void fillTransform(NodeInfo& node, bool isBone, bool transform);
    LWItemID boneOwnerOf(LWItemID bone) const;

    CLWData& m_Data;
    const HostServices& m_Host;
    std::vector<LWItemID> m_Walking; // items whose children are being walked
    LWTime m_Time;
    bool m_bUseBoneRest;
};

void NodeListBuilder::build() {
    m_Data.NodeList.clear();
    m_Data.RootNodeIndex = -1;
    // "Root" is left out only when meshes are nodes and the collision is neither a box nor a
    // cylinder.
    bool meshesCarryTheHierarchy = m_Data.ExportMeshesAsNodes != 0 &&
                                   m_Data.CollisionType != kCollisionBoundingBox &&
                                   m_Data.CollisionType != kCollisionBoundingCylinder;
    if (!meshesCarryTheHierarchy)
        addRoot();
    // The root is already in by now, so a host without item services still gets it. The walks
    // below use the item table without testing it again.
    if (!m_Host.items)
        return;

    // Only objects without a parent start a walk; the others are reached from above. A top object
    // that is not exported therefore starts no walk for what hangs below it.
    for (const auto& record : m_Data.ObjectInfoList) {
        LWItemID object = record->LWItemID;
        if (record->ExportType == kDoNotExport || isNode(m_Data, object) || itemParent(object) != 0)
            continue;
        // Whether the object became a node decides how the items below it get their transforms:
        // with pivot correction under a node, as plain host values otherwise.
        bool added = consider(object, true);
        addBonesOf(object, added);
        walkChildren(object, added);
    }
}

// The item ID stays 0, which sets this entry apart from those of real items.
void NodeListBuilder::addRoot() {
    NodeInfo& root = m_Data.NodeList.emplace_back();
    root.Index = static_cast<std::int32_t>(m_Data.NodeList.size()) - 1;
    root.IndexText = decimalText(root.Index);
    root.Name = kRootName;
    root.ParentName = kNoParentName;
    m_Data.RootNodeIndex = root.Index;
}

// With meshes as nodes switched on, the three mesh types get a node. Otherwise only node-only
// objects and "Mesh or Node" objects without polygons do. A false result does not end the walk:
// the callers still visit the children.
bool NodeListBuilder::consider(LWItemID object, bool transform) {
    if (itemType(object) != LWI_OBJECT)
        return false;
    std::int32_t type = exportTypeOf(m_Data, object);
    bool asNode =
        (m_Data.ExportMeshesAsNodes == 1 &&
         (type == kExportMeshOrNode || type == kExportCollisionMesh || type == kExportLOSCollisionMesh)) ||
        (type == kExportMeshOrNode && !hasPolygons(object)) || type == kExportNodeOnly;
    return asNode && addNode(object, transform);
}

// Bones directly below `item` become nodes with `transform`; every bone's own
// children are walked with the flag set, whether the bone was added or not.
void NodeListBuilder::addBonesOf(LWItemID item, bool transform) {
    for (LWItemID bone = m_Host.items->first(LWI_BONE, item); bone; bone = m_Host.items->next(bone)) {
        // A listed bone whose parent is another item is not added here, though its children are
        // walked all the same.
        if (!isNode(m_Data, bone) && itemParent(bone) == item)
            addNode(bone, transform);
        walkChildren(bone, true);
    }
}

void NodeListBuilder::walkChildren(LWItemID item, bool inherited) {
    // A bone hung outside its owner's hierarchy can lead a walk back to an
    // item it is already inside; walking it again would never end.
    if (std::find(m_Walking.begin(), m_Walking.end(), item) != m_Walking.end())
        return;
    // This is the path down to the current item, not a record of every item seen. An item reached
    // by two separate branches is walked twice, and the isNode() tests keep it from getting a
    // second node.
    m_Walking.push_back(item);
    // Not reset per sibling: a child that is already a node passes on the
    // value an earlier sibling left to its own children.
    bool local = false;
    for (LWItemID child = m_Host.items->firstChild(item); child;
         child = m_Host.items->nextChild(item, child)) {
        const ObjectInfo* record = objectRecord(m_Data, child);
        // Passing over an object here also passes over everything below it. Items without a
        // record, such as bones, go on.
        if (record && record->ExportType == kDoNotExport)
            continue;
        if (!isNode(m_Data, child) && itemParent(child) == item) {
            if (itemType(child) == LWI_BONE) {
                if (addNode(child, inherited))
                    local = true;
            } else {
                // An object sets the flag either way, whereas a bone can only turn it on.
                local = consider(child, inherited);
                addBonesOf(child, local);
            }
        }
        walkChildren(child, local);
    }
    m_Walking.pop_back();
}

// Appends a node, or adds nothing and returns false when the parent is a bone without a node.
// Parents have to be added before their children, or the look-up here misses them.
bool NodeListBuilder::addNode(LWItemID item, bool transform) {
    NodeInfo node;
    node.ItemID = item;
    node.ParentID = itemParent(item);
    // This test has to come first: "Root" also carries item 0, so the look-up below would take it
    // for the parent.
    if (node.ParentID == 0) {
        node.ParentName = kNoParentName;
    } else if (int parentIndex = nodeIndexOf(m_Data, node.ParentID); parentIndex >= 0) {
        setName(node.ParentName, itemName(node.ParentID));
        node.ParentIndex = parentIndex;
    } else if (itemType(node.ParentID) == LWI_BONE) {
        return false;
    } else {
        // ParentIndex keeps its default of -1 here.
        node.ParentName = kWorldParentName;
    }

    bool isBone = itemType(item) == LWI_BONE;
    bool polygons = !isBone && hasPolygons(item);
    if (isBone) {
        setName(node.Name, itemName(item));
        node.NodeType = kNodeBone;
        node.BoneOwner = boneOwnerOf(item);
        const char* weightMap = m_Host.bones ? m_Host.bones->weightMap(item) : nullptr;
        setName(node.WeightMap, weightMap ? weightMap : "");
    } else {
        // The host's name serves only items without a record. With the default extension a mesh
        // named box becomes box-node, while an object without polygons keeps its plain name.
        const std::string* name = exportName(m_Data, item);
        std::string full(name ? std::string_view(*name) : itemName(item));
        if (polygons)
            full += m_Data.MeshNodeExtension;
        setName(node.Name, full);
        node.NodeType = polygons ? kNodeMesh : kNodeNull;
    }
    // Needs ItemID and ParentID, which are set above.
    fillTransform(node, isBone, transform);

    // Taken before the node is appended, so Index equals the position in the list; look-ups hand
    // it out as such.
    node.Index = static_cast<std::int32_t>(m_Data.NodeList.size());
    node.IndexText = decimalText(node.Index);
    m_Data.NodeList.push_back(std::move(node));
    return true;
}

void NodeListBuilder::fillTransform(NodeInfo& node, bool isBone, bool transform) {
    LWDVector position = {0.0, 0.0, 0.0};
    LWDVector rotation = {0.0, 0.0, 0.0};
    // A bone uses its rest pose when the preference asks for it or when no transform is wanted.
    // Everything else is read at the initial time. If the bone table is missing, a rest pose stays
    // at zero and does not fall back to animated values.
    bool fromRest = isBone && (!transform || m_bUseBoneRest);
    if (fromRest && m_Host.bones) {
        m_Host.bones->restParam(node.ItemID, LWIP_POSITION, position);
        m_Host.bones->restParam(node.ItemID, LWIP_ROTATION, rotation);
    } else if (!fromRest) {
        m_Host.items->param(node.ItemID, LWIP_POSITION, m_Time, position);
        m_Host.items->param(node.ItemID, LWIP_ROTATION, m_Time, rotation);
    }

    if (transform) {
        // The stored rotation includes the item's pivot rotation, and the
        // position is taken relative to the parent's pivot point.
        ItemMatrix matrix = identityMatrix();
        itemRotationMatrix(node.ItemID, m_Time, Hpb{rotation[0], rotation[1], rotation[2]}, matrix);
        Hpb hpb = hpbFromMatrix(matrix);
        rotation[0] = hpb.heading;
        rotation[1] = hpb.pitch;
        rotation[2] = hpb.bank;
        LWDVector pivot = {0.0, 0.0, 0.0};
        if (node.ParentID != 0)
            m_Host.items->param(node.ParentID, LWIP_PIVOT, m_Time, pivot);
        // With the parent's pivot at x = 2, an item at x = 5 is stored at x = 3. Without a parent
        // the pivot is zero and nothing changes.
        for (int axis = 0; axis < 3; ++axis)
            position[axis] -= pivot[axis];
    }
    for (int axis = 0; axis < 3; ++axis) {
        node.Position[axis] = static_cast<float>(position[axis]);
        node.Rotation[axis] = static_cast<float>(rotation[axis]);
    }
}

// Climbs past parent bones to the nearest object; boneNodeIndex() compares against this owner.
LWItemID NodeListBuilder::boneOwnerOf(LWItemID bone) const {
    for (LWItemID item = itemParent(bone); item; item = itemParent(item))
        if (itemType(item) == LWI_OBJECT)
            return item;
    return 0;
}

bool validNode(const CLWData& data, int i) {
    return i >= 0 && static_cast<std::size_t>(i) < data.NodeList.size();
}

} // namespace

void acquireNodeList(CLWData& data) {
    if (data.NodeListUsers == 0)
        NodeListBuilder(data, hostServices(), modulePreferences()).build();
    // Raised only after the build, so a build that throws leaves the count at 0 and the next
    // caller builds again.
    ++data.NodeListUsers;
}

void releaseNodeList(CLWData& data) {
    // A surplus release must not push the count below 0, because acquireNodeList() builds only at
    // exactly 0.
    if (data.NodeListUsers <= 0) {
        data.NodeListUsers = 0;
        return;
    }
    if (--data.NodeListUsers == 0) {
        data.NodeList.clear();
        data.RootNodeIndex = -1;
    }
}

void NodeListHold::take(CLWData& data) {
    // If this was the last hold on the same set, the list is emptied here and built anew below.
    release();
    acquireNodeList(data);
    m_pData = &data;
}

void NodeListHold::release() {
    if (m_pData != nullptr) {
        releaseNodeList(*m_pData);
        m_pData = nullptr;
    }
}

void NodeListHold::renew() {
    if (m_pData != nullptr) {
        // take() clears m_pData before it acquires, which is harmless because the argument already
        // refers to the set itself.
        take(*m_pData);
    }
}

int nodeListCount(const CLWData& data) {
    return static_cast<int>(data.NodeList.size());
}

const NodeInfo* nodeAt(const CLWData& data, int i) {
    // The pointer holds only until the list is rebuilt or emptied.
    return validNode(data, i) ? &data.NodeList[i] : nullptr;
}

LWItemID nodeItem(const CLWData& data, int i) {
    return validNode(data, i) ? data.NodeList[i].ItemID : 0;
}

int nodeIndexOf(const CLWData& data, LWItemID item) {
    for (const NodeInfo& node : data.NodeList)
        if (node.ItemID == item)
            return node.Index;
    return -1;
}

bool isNode(const CLWData& data, LWItemID item) {
    return nodeIndexOf(data, item) >= 0;
}

int boneNodeIndex(const CLWData& data, LWItemID owner, std::string_view weightMap) {
    for (const NodeInfo& node : data.NodeList)
        if (node.NodeType == kNodeBone && node.BoneOwner == owner && node.WeightMap == weightMap)
            return node.Index;
    return -1;
}

void upgradeOldSceneData(CLWData& data) {
    // Data versions 1 to 3 stored sequences without node lists, which came
    // with version 4. A set upgraded once is marked 0 so that it is not
    // upgraded again; -1 is a set that was never loaded.
    if (data.LoadedVersion >= 1 && data.LoadedVersion <= 3) {
        // Builds the list if no one else holds it and gives it back at the end of this block.
        const NodeListHold nodes(data);
        for (const NodeInfo& node : data.NodeList) {
            // "Root" stands for no item; animating it would store item 0.
            if (node.ItemID == 0)
                continue;
            for (auto& seq : data.SequenceList)
                addNode(*seq, node.ItemID, kNodePosition | kNodeRotation);
        }
    }
    // A version 2 set gets its nodes above and is then marked; a version 17 set is only marked.
    if (data.LoadedVersion > 0)
        data.LoadedVersion = 0;
}
