/*
 * Checks how a data set's node list is derived from the scene's parent links, the export types and
 * the mesh and collision settings, and how counted acquisitions keep one list alive. The tests
 * create a scene, give its objects their types, set options and then rebuild the list, because a
 * list that is held keeps the values it was built with. Later fixtures reuse this path to check
 * node positions and rotations, and the node entries that older scenes receive in their sequences.
 */
#include "settings/node_list.h"

#include "settings/object_list.h"
#include "settings_fixture.h"

#include <string>
#include <vector>

namespace {

class NodeListTest : public SettingsHostTest {
protected:
    // A test may leave its last list acquired. Draining the count here gives it back while data
    // and the base class's scene still exist.
    ~NodeListTest() override {
        while (data.NodeListUsers > 0)
            releaseNodeList(data);
    }

    // Lists the scene's objects and gives them their export types.
    void exportAs(std::initializer_list<std::pair<LWItemID, std::int32_t>> types) {
        // Refreshing comes first because the records are dereferenced without a check: an item
        // passed in must already be in the scene. Objects not passed in keep their type, which is
        // kDoNotExport for a new record.
        refreshObjects(data);
        for (auto [item, type] : types)
            objectRecord(data, item)->ExportType = type;
    }

    // Acquiring a held list does not rebuild it, so the count is first brought down to zero. One
    // acquisition then stays open, which lets node() and the index queries read the new list
    // afterwards.
    std::vector<std::string> build() {
        while (data.NodeListUsers > 0)
            releaseNodeList(data);
        acquireNodeList(data);
        std::vector<std::string> names;
        for (const NodeInfo& node : data.NodeList)
            names.push_back(node.Name);
        return names;
    }

    // A missing name fails the test but still returns an empty node, so the caller's further
    // checks can run. A reference into the list must not be kept across the next build().
    const NodeInfo& node(const std::string& name) const {
        for (const NodeInfo& n : data.NodeList)
            if (n.Name == name)
                return n;
        ADD_FAILURE() << "no node " << name;
        static const NodeInfo none;
        return none;
    }

    using Names = std::vector<std::string>;
    CLWData data;
};

// Root is left out only when meshes are nodes and the collision type is kCollisionNone or
// kCollisionUseMesh; a bounding shape brings it back. Root takes index 0, which moves Base from 0
// to 1.
TEST_F(NodeListTest, RootIsAddedUnlessMeshesCarryTheHierarchy) {
    LWItemID base = scene.addObject("Base");
    exportAs({{base, kExportNodeOnly}});
    struct Case {
        std::int32_t meshesAsNodes, collision;
        bool root;
    };
    for (Case c : {Case{1, kCollisionNone, false}, Case{1, kCollisionUseMesh, false},
                   Case{1, kCollisionBoundingBox, true}, Case{1, kCollisionBoundingCylinder, true},
                   Case{0, kCollisionNone, true}, Case{0, kCollisionUseMesh, true}}) {
        data.ExportMeshesAsNodes = c.meshesAsNodes;
        data.CollisionType = c.collision;
        SCOPED_TRACE(testing::Message()
                     << "meshes as nodes " << c.meshesAsNodes << ", collision " << c.collision);
        EXPECT_EQ(build(), c.root ? (Names{"Root", "Base"}) : (Names{"Base"}));
        EXPECT_EQ(data.RootNodeIndex, c.root ? 0 : -1);
        EXPECT_EQ(node("Base").Index, c.root ? 1 : 0);
        EXPECT_EQ(node("Base").IndexText, c.root ? "1" : "0");
    }
    const NodeInfo& root = data.NodeList.front();
    EXPECT_EQ(root.ItemID, 0u);
    EXPECT_EQ(root.ParentName, "-");
    EXPECT_EQ(root.ParentIndex, -1);
    EXPECT_EQ(root.NodeType, kNodeNull);
    EXPECT_EQ(root.Position, (std::array<float, 3>{}));
}

// A mesh node is named after its shape name, or its host name if that is empty, plus the mesh
// extension. Pivot has no polygons, so the same export type makes it a null node without the
// extension.
TEST_F(NodeListTest, MeshesBecomeNodesOnlyWhileMeshesAsNodesIsOn) {
    LWItemID body = addMesh(scene, "Body");
    LWItemID hull = addMesh(scene, "Hull");
    LWItemID pivot = scene.addObject("Pivot");
    LWItemID col = addMesh(scene, "Col");
    LWItemID los = addMesh(scene, "Los");
    exportAs({{body, kExportMeshOrNode},
              {hull, kExportMeshOrNode},
              {pivot, kExportMeshOrNode},
              {col, kExportCollisionMesh},
              {los, kExportLOSCollisionMesh}});
    objectRecord(data, hull)->KSHName = "Armour";

    EXPECT_EQ(build(), (Names{"Body-node", "Armour-node", "Pivot", "Col-node", "Los-node"}));
    EXPECT_EQ(node("Body-node").NodeType, kNodeMesh);
    EXPECT_EQ(node("Pivot").NodeType, kNodeNull);

    data.MeshNodeExtension = "_n";
    EXPECT_EQ(build(), (Names{"Body_n", "Armour_n", "Pivot", "Col_n", "Los_n"}));

    // With the option off all four meshes drop out, the collision ones included, and Root appears.
    data.ExportMeshesAsNodes = 0;
    EXPECT_EQ(build(), (Names{"Root", "Pivot"}));
}

TEST_F(NodeListTest, NodeNamesAreCutTo255Characters) {
    // 253 letters plus "-node" would make 258 characters; the cut at 255 leaves "-n".
    LWItemID body = addMesh(scene, std::string(253, 'b'));
    exportAs({{body, kExportMeshOrNode}});
    EXPECT_EQ(build(), (Names{std::string(253, 'b') + "-n"}));
}

// kDoNotExport ends the walk at that object: what lies below is lost even when its own type allows
// export, as with UnderHidden and Leaf. Sibling hangs beside Mid, not below it, and stays.
TEST_F(NodeListTest, DoNotExportHidesTheWholeSubtree) {
    LWItemID hidden = scene.addObject("Hidden");
    LWItemID under = scene.addObject("UnderHidden");
    scene.setParent(under, hidden);
    scene.addBone(hidden, "HiddenBone");

    LWItemID base = scene.addObject("Base");
    LWItemID mid = scene.addObject("Mid");
    LWItemID leaf = scene.addObject("Leaf");
    LWItemID sibling = scene.addObject("Sibling");
    scene.setParent(mid, base);
    scene.setParent(leaf, mid);
    scene.setParent(sibling, base);
    LWItemID midBone = scene.addBone(mid, "MidBone");
    (void)midBone;
    exportAs({{hidden, kDoNotExport},
              {under, kExportNodeOnly},
              {base, kExportNodeOnly},
              {mid, kDoNotExport},
              {leaf, kExportNodeOnly},
              {sibling, kExportNodeOnly}});

    EXPECT_EQ(build(), (Names{"Base", "Sibling"}));
}

// A missing record differs from kDoNotExport: the object is skipped, but the walk goes on below
// it.
TEST_F(NodeListTest, AnObjectWithoutRecordIsNoNodeButItsChildrenAre) {
    LWItemID base = scene.addObject("Base");
    exportAs({{base, kExportNodeOnly}});
    LWItemID unlisted = scene.addObject("Unlisted"); // added after the last refresh
    LWItemID leaf = scene.addObject("Leaf");
    scene.setParent(unlisted, base);
    scene.setParent(leaf, unlisted);
    refreshObjects(data);
    objectRecord(data, leaf)->ExportType = kExportNodeOnly;
    // Records follow the order in which the objects were added, Base, Unlisted, Leaf, so position
    // 1 is the one to drop.
    data.ObjectInfoList.erase(data.ObjectInfoList.begin() + 1); // forget "Unlisted"

    EXPECT_EQ(build(), (Names{"Base", "Leaf"}));
    EXPECT_EQ(node("Leaf").ParentName, "*World*");
    EXPECT_EQ(node("Leaf").ParentIndex, -1);
    // ParentID keeps the host's parent even though it is no node; only the name and the index fall
    // back to the world.
    EXPECT_EQ(node("Leaf").ParentID, unlisted);
}

// An object's bones come before its child objects: Body 0, Thigh 1, Shin 2, Arm 3, Elbow 4.
// BoneOwner is the object above a chain of bones, so Shin names Body although its parent is Thigh.
TEST_F(NodeListTest, BonesUnderObjectsAndUnderBones) {
    LWItemID body = addMesh(scene, "Body");
    LWItemID thigh = scene.addBone(body, "Thigh");
    LWItemID shin = scene.addBone(body, "Shin");
    scene.setParent(shin, thigh);
    scene.item(thigh).weightMap = "thigh";
    scene.item(shin).weightMap = "shin";
    LWItemID arm = scene.addObject("Arm");
    scene.setParent(arm, body);
    LWItemID elbow = scene.addBone(arm, "Elbow");
    exportAs({{body, kExportMeshOrNode}, {arm, kExportNodeOnly}});

    EXPECT_EQ(build(), (Names{"Body-node", "Thigh", "Shin", "Arm", "Elbow"}));
    const NodeInfo& shinNode = node("Shin");
    EXPECT_EQ(shinNode.NodeType, kNodeBone);
    EXPECT_EQ(shinNode.ParentID, thigh);
    EXPECT_EQ(shinNode.ParentName, "Thigh");
    EXPECT_EQ(shinNode.ParentIndex, 1);
    EXPECT_EQ(shinNode.BoneOwner, body);
    EXPECT_EQ(shinNode.WeightMap, "shin");
    EXPECT_EQ(node("Thigh").ParentName, "Body") << "the parent's host name, not its node name";
    EXPECT_EQ(node("Thigh").ParentIndex, 0);
    EXPECT_EQ(node("Elbow").BoneOwner, arm);
    EXPECT_EQ(node("Elbow").WeightMap, "");
    EXPECT_EQ(node("Arm").ParentIndex, 0);
    EXPECT_EQ(node("Arm").BoneOwner, 0u);

    // Bones are looked up by owner and weight map together, so Body's map finds nothing under Arm.
    // Elbow has no map, which makes the empty string match it.
    EXPECT_EQ(boneNodeIndex(data, body, "shin"), 2);
    EXPECT_EQ(boneNodeIndex(data, body, "Shin"), -1) << "weight maps match exactly";
    EXPECT_EQ(boneNodeIndex(data, arm, "shin"), -1);
    EXPECT_EQ(boneNodeIndex(data, arm, ""), 4);
    EXPECT_EQ(nodeIndexOf(data, elbow), 4);
}

// Body drops out as a mesh, yet its bones are still walked. Thigh gets parent index -1, not the 0
// of Root, and keeps Body as its owner.
TEST_F(NodeListTest, BonesOfAnObjectThatIsNoNodeHangFromTheWorld) {
    LWItemID body = addMesh(scene, "Body");
    LWItemID thigh = scene.addBone(body, "Thigh");
    (void)thigh;
    exportAs({{body, kExportMeshOrNode}});
    data.ExportMeshesAsNodes = 0;

    EXPECT_EQ(build(), (Names{"Root", "Thigh"}));
    EXPECT_EQ(node("Thigh").ParentName, "*World*");
    EXPECT_EQ(node("Thigh").ParentIndex, -1);
    EXPECT_EQ(node("Thigh").BoneOwner, body);
}

TEST_F(NodeListTest, ChildOfACollisionMeshThatIsNoNodeHangsFromTheWorld) {
    LWItemID col = addMesh(scene, "Col");
    LWItemID tag = scene.addObject("Tag");
    scene.setParent(tag, col);
    exportAs({{col, kExportCollisionMesh}, {tag, kExportNodeOnly}});
    data.ExportMeshesAsNodes = 0;

    EXPECT_EQ(build(), (Names{"Root", "Tag"}));
    EXPECT_EQ(node("Tag").ParentName, "*World*");
    EXPECT_EQ(node("Tag").ParentIndex, -1);
}

TEST_F(NodeListTest, ObjectUnderABoneThatIsNoNodeIsLeftOut) {
    // Rig: a bone of Base hangs below a "Do not export" child, so the bone
    // itself never becomes a node; the prop riding on it cannot either.
    LWItemID base = scene.addObject("Base");
    LWItemID hidden = scene.addObject("Hidden");
    scene.setParent(hidden, base);
    LWItemID grip = scene.addBone(base, "Grip");
    scene.setParent(grip, hidden);
    LWItemID prop = scene.addObject("Prop");
    scene.setParent(prop, grip);
    LWItemID onProp = scene.addObject("OnProp");
    scene.setParent(onProp, prop);
    exportAs({{base, kExportNodeOnly},
              {hidden, kDoNotExport},
              {prop, kExportNodeOnly},
              {onProp, kExportNodeOnly}});

    // isNode() reads the list, so build() has to run before the two checks.
    std::vector<std::string> names = build();
    EXPECT_FALSE(isNode(data, grip));
    EXPECT_FALSE(isNode(data, prop));
    // Below the prop that was left out, its child hangs from the world.
    EXPECT_EQ(names, (Names{"Base", "OnProp"}));
    EXPECT_EQ(node("OnProp").ParentName, "*World*");
}

TEST_F(NodeListTest, ChildrenOfTopLevelObjectsAreNotTopLevelThemselves) {
    LWItemID light = scene.addLight("Sun");
    LWItemID lamp = scene.addObject("Lamp");
    scene.setParent(lamp, light);
    LWItemID base = scene.addObject("Base");
    exportAs({{lamp, kExportNodeOnly}, {base, kExportNodeOnly}});
    // Lamp has a host parent and that parent is never walked: it is no node.
    EXPECT_EQ(build(), (Names{"Base"}));
}

TEST_F(NodeListTest, ABoneHungOutsideItsOwnerDoesNotMakeTheWalkLoop) {
    // The bone of O0 hangs below T, and O0 itself rides below that bone:
    // walking O0's bones leads back into the walk that reached O0.
    LWItemID top = scene.addObject("T");
    LWItemID o0 = scene.addObject("O0");
    LWItemID b0 = scene.addBone(o0, "B0");
    scene.setParent(b0, top);
    LWItemID o1 = scene.addObject("O1");
    scene.setParent(o1, b0);
    scene.setParent(o0, o1);
    exportAs({{top, kExportNodeOnly}, {o0, kExportNodeOnly}, {o1, kExportNodeOnly}});

    // T leads to B0, then O1, then O0, whose own bone is B0 again. Each item is listed once and
    // the walk ends there.
    EXPECT_EQ(build(), (Names{"T", "B0", "O1", "O0"}));
    EXPECT_EQ(node("B0").BoneOwner, top) << "the nearest object above the bone";
}

class NodeTransformTest : public NodeListTest {
protected:
    // The scene takes doubles and the nodes hold floats, so sums such as 0.3 + 0.2 are compared
    // within this distance.
    static constexpr float kTol = 1e-5f;

    void expectVec(const std::array<float, 3>& actual, std::array<float, 3> expected, const char* what) {
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(actual[i], expected[i], kTol) << what << "[" << i << "]";
    }
};

// One second lies halfway between the keys at 0 and 2, so Base stands at half of (20, 40, 60). Its
// rotation is 0.3 + 0.2 = 0.5, and Kid gets (4, 5, 6) - (1, 2, 3) = (3, 3, 3). The time is set
// before build() because the values are sampled there.
TEST_F(NodeTransformTest, TransformedNodesIncludePivotsAndSampleAtInitialTime) {
    LWItemID base = scene.addObject("Base");
    scene.keyPosition(base, 0.0, 0, 0, 0);
    scene.keyPosition(base, 2.0, 20, 40, 60);
    scene.setRotation(base, 0.3, 0, 0);
    scene.setPivot(base, 1, 2, 3);
    scene.setPivotRotation(base, 0.2, 0, 0);
    LWItemID kid = scene.addObject("Kid");
    scene.setParent(kid, base);
    scene.setPosition(kid, 4, 5, 6);
    exportAs({{base, kExportNodeOnly}, {kid, kExportNodeOnly}});
    modulePreferences().InitialTime = 1.0f;

    build();
    expectVec(node("Base").Position, {10, 20, 30}, "Base position at one second");
    expectVec(node("Base").Rotation, {0.5f, 0, 0}, "Base rotation with its pivot rotation");
    expectVec(node("Kid").Position, {3, 3, 3}, "Kid position less its parent's pivot");
}

// Body is no node, so its pivot is not taken off, (4, 5, 6) rather than (3, 4, 5), and Loose's own
// pivot rotation is not added, 0.1 rather than 0.6.
TEST_F(NodeTransformTest, BelowAnObjectThatIsNoNodeValuesAreTakenAsTheyAre) {
    LWItemID body = addMesh(scene, "Body");
    scene.setPivot(body, 1, 1, 1);
    LWItemID loose = scene.addObject("Loose");
    scene.setParent(loose, body);
    scene.setPosition(loose, 4, 5, 6);
    scene.setRotation(loose, 0.1, 0.2, 0.3);
    scene.setPivotRotation(loose, 0.5, 0, 0);
    exportAs({{body, kExportMeshOrNode}, {loose, kExportNodeOnly}});
    data.ExportMeshesAsNodes = 0;

    build();
    expectVec(node("Loose").Position, {4, 5, 6}, "position");
    expectVec(node("Loose").Rotation, {0.1f, 0.2f, 0.3f}, "rotation");
}

TEST_F(NodeTransformTest, EachSiblingDecidesTheFlagForItsOwnChildren) {
    // Below Body (no node), Marker becomes a node and its child is placed
    // relative to it; the next sibling Mesh2 is no node, so its child is not,
    // although the earlier sibling was added.
    LWItemID body = addMesh(scene, "Body");
    LWItemID marker = scene.addObject("Marker");
    scene.setParent(marker, body);
    scene.setPivot(marker, 1, 1, 1);
    LWItemID onMarker = scene.addObject("OnMarker");
    scene.setParent(onMarker, marker);
    scene.setPosition(onMarker, 5, 5, 5);
    LWItemID mesh2 = addMesh(scene, "Mesh2");
    scene.setParent(mesh2, body);
    scene.setPivot(mesh2, 1, 1, 1);
    LWItemID onMesh2 = scene.addObject("OnMesh2");
    scene.setParent(onMesh2, mesh2);
    scene.setPosition(onMesh2, 5, 5, 5);
    scene.setPivotRotation(onMesh2, 0.4, 0, 0);
    exportAs({{body, kExportMeshOrNode},
              {marker, kExportNodeOnly},
              {onMarker, kExportNodeOnly},
              {mesh2, kExportMeshOrNode},
              {onMesh2, kExportNodeOnly}});
    data.ExportMeshesAsNodes = 0;

    EXPECT_EQ(build(), (Names{"Root", "Marker", "OnMarker", "OnMesh2"}));
    // Marker is a node, so 5 - 1 = 4 on each axis. Mesh2 has the same pivot but is no node: 5
    // stays 5 below it, and the pivot rotation of 0.4 is dropped.
    expectVec(node("OnMarker").Position, {4, 4, 4}, "OnMarker relative to Marker's pivot");
    EXPECT_EQ(node("OnMarker").ParentIndex, 1);
    expectVec(node("OnMesh2").Position, {5, 5, 5}, "OnMesh2 as it is");
    expectVec(node("OnMesh2").Rotation, {0, 0, 0}, "OnMesh2 without its pivot rotation");
}

// Rest and animated values differ, so the result shows which were used. Bone's rest position gives
// (0, 2, 0) - (1, 2, 3) = (-1, 0, -3) and its rotation 0.25 + 0.05 = 0.3.
TEST_F(NodeTransformTest, BonesUseTheirRestPoseAsConfigured) {
    LWItemID base = scene.addObject("Base");
    scene.setPivot(base, 1, 2, 3);
    LWItemID bone = scene.addBone(base, "Bone");
    scene.setRest(bone, {0, 2, 0}, {0.25, 0, 0});
    scene.setPosition(bone, 9, 9, 9);
    scene.setRotation(bone, 0.1, 0, 0);
    scene.setPivotRotation(bone, 0.05, 0, 0);

    LWItemID body = addMesh(scene, "Body"); // no node: its bone is not transformed
    scene.setPivot(body, 5, 5, 5);
    LWItemID loose = scene.addBone(body, "Loose");
    scene.setRest(loose, {0, 1, 0}, {0, 0.5, 0});
    scene.setPosition(loose, 7, 7, 7);
    exportAs({{base, kExportNodeOnly}, {body, kExportMeshOrNode}});
    data.ExportMeshesAsNodes = 0;

    build();
    expectVec(node("Bone").Position, {-1, 0, -3}, "rest position less the parent's pivot");
    expectVec(node("Bone").Rotation, {0.3f, 0, 0}, "rest rotation with the pivot rotation");
    expectVec(node("Loose").Position, {0, 1, 0}, "untransformed bone: rest position");
    expectVec(node("Loose").Rotation, {0, 0.5f, 0}, "untransformed bone: rest rotation");

    // Poses are stored at build time, so the change needs another build(). Bone then gives (9, 9,
    // 9) - (1, 2, 3) = (8, 7, 6) and 0.1 + 0.05 = 0.15, while Loose does not follow the
    // preference.
    modulePreferences().UseBoneRest = 0;
    build();
    expectVec(node("Bone").Position, {8, 7, 6}, "animated position less the parent's pivot");
    expectVec(node("Bone").Rotation, {0.15f, 0, 0}, "animated rotation with the pivot rotation");
    expectVec(node("Loose").Position, {0, 1, 0}, "untransformed bone keeps its rest pose");
}

// A hold gives its acquisition back however its holder ends, takes a set's
// list only once, and moves between sets without leaving the old one held.
TEST_F(NodeListTest, AHoldGivesBackExactlyWhatItTook) {
    LWItemID body = addMesh(scene, "Body");
    exportAs({{body, kExportMeshOrNode}});
    CLWData other;
    {
        NodeListHold hold(data);
        EXPECT_TRUE(hold.held());
        EXPECT_EQ(data.NodeListUsers, 1);
        hold.take(data); // taking again does not count twice
        EXPECT_EQ(data.NodeListUsers, 1);

        hold.take(other);
        EXPECT_EQ(data.NodeListUsers, 0);
        EXPECT_EQ(other.NodeListUsers, 1);
        hold.release();
        hold.release(); // nothing more to give back
        EXPECT_FALSE(hold.held());
        EXPECT_EQ(other.NodeListUsers, 0);

        // Taken again just before the block ends, so that the destructor is what gives it back.
        hold.take(data);
    }
    EXPECT_EQ(data.NodeListUsers, 0);
    EXPECT_EQ(nodeListCount(data), 0);
}

// Body is node 0 while meshes are nodes. A second holder keeps the old list alive through a
// renewal; once page is the sole holder, renewing builds a list in which Body is no node.
TEST_F(NodeListTest, RenewingAHoldRebuildsTheListUnlessAnotherHolderKeepsIt) {
    LWItemID body = addMesh(scene, "Body");
    exportAs({{body, kExportMeshOrNode}});
    NodeListHold page(data);
    ASSERT_EQ(nodeIndexOf(data, body), 0);

    data.ExportMeshesAsNodes = 0;
    {
        NodeListHold other(data);
        page.renew();
        EXPECT_EQ(nodeIndexOf(data, body), 0) << "kept by the other holder";
    }
    page.renew();
    EXPECT_EQ(data.NodeListUsers, 1);
    EXPECT_EQ(nodeIndexOf(data, body), -1) << "built afresh from the settings";

    NodeListHold none;
    none.renew();
    EXPECT_FALSE(none.held());
    EXPECT_EQ(data.NodeListUsers, 1);
}

TEST_F(NodeListTest, AcquisitionsShareOneList) {
    LWItemID body = addMesh(scene, "Body");
    exportAs({{body, kExportMeshOrNode}});
    acquireNodeList(data);
    data.ExportMeshesAsNodes = 0;
    acquireNodeList(data); // held already: not rebuilt
    EXPECT_EQ(data.NodeListUsers, 2);
    ASSERT_EQ(nodeListCount(data), 1);
    EXPECT_EQ(nodeItem(data, 0), body);

    // The first release lowers the count from 2 to 1 and keeps the list; the second reaches zero,
    // empties it and resets the root index.
    releaseNodeList(data);
    EXPECT_EQ(nodeListCount(data), 1);
    releaseNodeList(data);
    EXPECT_EQ(data.NodeListUsers, 0);
    EXPECT_EQ(nodeListCount(data), 0);
    EXPECT_EQ(data.RootNodeIndex, -1);

    // A release too many leaves the count at zero instead of taking it negative.
    releaseNodeList(data);
    EXPECT_EQ(data.NodeListUsers, 0);

    acquireNodeList(data); // rebuilt from the current settings
    EXPECT_EQ(data.RootNodeIndex, 0);
    // Item 0 is the answer both for Root and for index 1, which is past the end, so nodeItem()
    // cannot tell them apart; nodeAt() returns null for the latter.
    EXPECT_EQ(nodeItem(data, 0), 0u);
    EXPECT_EQ(nodeItem(data, 1), 0u);
    EXPECT_EQ(nodeAt(data, 1), nullptr);
    EXPECT_EQ(nodeIndexOf(data, body), -1);
    EXPECT_FALSE(isNode(data, body));
}

// The node list here is Root, Base, Bone. One sequence starts empty and the other with an entry
// for bone, so an upgrade meets both an empty and a partly filled sequence.
class UpgradeTest : public NodeListTest {
protected:
    UpgradeTest() {
        base = scene.addObject("Base");
        bone = scene.addBone(base, "Bone");
        exportAs({{base, kExportNodeOnly}});
        data.ExportMeshesAsNodes = 0; // with a "Root" node
        for (int i = 0; i < 2; ++i)
            newSequence(data.SequenceList);
        addNode(*data.SequenceList[1], bone, kNodeScale);
    }

    LWItemID base = 0, bone = 0;
};

// Versions 1 and 3 are upgraded, 4 and 17 are not, yet all four end at 0. The values 0 and -1 stay
// as they are and add no entries.
TEST_F(UpgradeTest, ScenesFromBeforeNodeListsAnimateEveryNode) {
    struct Case {
        std::int32_t loaded, after;
        bool upgraded;
    };
    for (Case c : {Case{-1, -1, false}, Case{0, 0, false}, Case{1, 0, true}, Case{3, 0, true},
                   Case{4, 0, false}, Case{17, 0, false}}) {
        // An upgraded case leaves entries behind, so both parallel lists are emptied before the
        // next.
        for (auto& seq : data.SequenceList) {
            seq->NodeIDs.clear();
            seq->NodeFlags.clear();
        }
        addNode(*data.SequenceList[1], bone, kNodeScale);
        data.LoadedVersion = c.loaded;
        upgradeOldSceneData(data);
        SCOPED_TRACE(testing::Message() << "loaded version " << c.loaded);
        EXPECT_EQ(data.LoadedVersion, c.after);
        EXPECT_EQ(data.NodeListUsers, 0);
        EXPECT_TRUE(data.NodeList.empty());
        const SequenceInfo& first = *data.SequenceList[0];
        const SequenceInfo& second = *data.SequenceList[1];
        if (c.upgraded) {
            EXPECT_EQ(first.NodeIDs, (std::vector<LWItemID>{base, bone})) << "Root has no item to animate";
            EXPECT_EQ(first.NodeFlags, (std::vector<std::int32_t>{3, 3}));
            // Missing nodes are appended behind the entries already there, so base follows bone.
            EXPECT_EQ(second.NodeIDs, (std::vector<LWItemID>{bone, base}));
            EXPECT_EQ(nodeFlags(second, bone), kNodeScale) << "listed nodes keep their flags";
        } else {
            EXPECT_TRUE(first.NodeIDs.empty());
            EXPECT_EQ(second.NodeIDs, (std::vector<LWItemID>{bone}));
        }
    }
}

// With a holder outside, the upgrade leaves the count at 1 and the list in place. The list has
// three nodes and the sequence two entries, because Root is passed over.
TEST_F(UpgradeTest, UpgradeLeavesAHeldListHeld) {
    acquireNodeList(data);
    data.LoadedVersion = 3;
    upgradeOldSceneData(data);
    EXPECT_EQ(data.NodeListUsers, 1);
    EXPECT_EQ(nodeListCount(data), 3);
    EXPECT_EQ(nodeCount(*data.SequenceList[0]), 2);
}

} // namespace
