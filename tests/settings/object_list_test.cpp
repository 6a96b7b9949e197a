/*
 * Checks the per-object records of a data set and the queries built on them. A refresh gives each
 * scene object a record without touching earlier choices, and the name, collision and
 * exported-mesh queries then read those records, so a test refreshes before it looks one up or
 * sets its type. The scene-change tests add sequences, since removing or renumbering an item has
 * to update the records and the sequences' entries together.
 */
#include "settings/object_list.h"

#include "settings_fixture.h"

#include <string>
#include <vector>

namespace {

class ObjectListTest : public SettingsHostTest {
protected:
    // Dereferences without a check, so the item must have been listed by a refresh and not removed
    // since.
    ObjectInfo& record(LWItemID item) { return *objectRecord(data, item); }

    std::vector<LWItemID> listed() const {
        std::vector<LWItemID> items;
        for (const auto& r : data.ObjectInfoList)
            items.push_back(r->LWItemID);
        return items;
    }

    CLWData data;
};

// The light and the bone get no record. Each detail level of a new record points at the object
// itself, with no file and no rotation.
TEST_F(ObjectListTest, RefreshListsEveryObjectOnceWithDefaults) {
    LWItemID body = addMesh(scene, "Body");
    scene.addLight("Sun");
    scene.addBone(body, "Spine");
    LWItemID pivot = scene.addObject("Pivot");

    refreshObjects(data);
    ASSERT_EQ(listed(), (std::vector<LWItemID>{body, pivot}));
    const ObjectInfo& r = record(body);
    EXPECT_EQ(r.LWName, "Body");
    EXPECT_EQ(r.KSHName, "");
    EXPECT_EQ(r.ExportType, kDoNotExport);
    EXPECT_EQ(r.GlobalRotation, 0);
    EXPECT_EQ(r.EncodedNormals, 0);
    for (int level = 0; level < kMaxDetailLevels; ++level) {
        EXPECT_EQ(r.DetailObject[level], body);
        EXPECT_EQ(r.DetailObjectFile[level], "");
        EXPECT_EQ(r.DetailRotation[level], 0);
    }
}

TEST_F(ObjectListTest, RefreshKeepsChoicesAndAppendsNewObjects) {
    LWItemID body = addMesh(scene, "Body");
    refreshObjects(data);
    record(body).ExportType = kExportMeshOrNode;
    record(body).KSHName = "Hull";

    LWItemID later = scene.addObject("Later");
    refreshObjects(data);
    // The second call finds nothing new and must not add a duplicate record.
    refreshObjects(data);
    EXPECT_EQ(listed(), (std::vector<LWItemID>{body, later}));
    EXPECT_EQ(record(body).ExportType, kExportMeshOrNode);
    EXPECT_EQ(record(body).KSHName, "Hull");
    EXPECT_EQ(record(later).ExportType, kDoNotExport);
}

TEST_F(ObjectListTest, RefreshNamesFollowsTheHostAndCutsLongNames) {
    LWItemID body = scene.addObject("Body");
    refreshObjects(data);
    // The record holds its own copy of the name: renaming in the host shows up only after
    // refreshNames(), which also cuts 300 characters to 255.
    scene.item(body).name = std::string(300, 'x');
    EXPECT_EQ(record(body).LWName, "Body");
    refreshNames(data);
    EXPECT_EQ(record(body).LWName, std::string(255, 'x'));
}

TEST_F(ObjectListTest, ExportNamePrefersTheShapeName) {
    LWItemID body = scene.addObject("Body");
    refreshObjects(data);
    EXPECT_EQ(*exportName(data, body), "Body");
    record(body).KSHName = "Hull";
    EXPECT_EQ(*exportName(data, body), "Hull");
    // No record has this id: the name query answers null and the type query kDoNotExport.
    EXPECT_EQ(exportName(data, 0x10000099), nullptr);
    EXPECT_EQ(exportTypeOf(data, 0x10000099), kDoNotExport);
    EXPECT_FALSE(isListed(data, 0x10000099));
}

// Los stands before Col1 in the list, so finding Col1 shows that LOS meshes are passed over; of
// Col1 and Col2 the earlier one wins.
TEST_F(ObjectListTest, CollisionQueries) {
    LWItemID los = scene.addObject("Los");
    LWItemID col1 = scene.addObject("Col1");
    LWItemID col2 = scene.addObject("Col2");
    refreshObjects(data);
    EXPECT_EQ(firstCollisionObject(data), 0u);
    record(los).ExportType = kExportLOSCollisionMesh;
    record(col1).ExportType = kExportCollisionMesh;
    record(col2).ExportType = kExportCollisionMesh;
    EXPECT_EQ(firstCollisionObject(data), col1);
    EXPECT_TRUE(isCollisionMesh(data, col2));
    EXPECT_FALSE(isCollisionMesh(data, los));
    EXPECT_TRUE(isLOSCollisionMesh(data, los));
    EXPECT_FALSE(isLOSCollisionMesh(data, col1));
}

// Empty fails for want of polygons, Col and Hidden for their type. That leaves Hull at 0 and
// Turret at 1, so 2 and -1 are out of range and give item 0, and 2 a null name.
TEST_F(ObjectListTest, ExportedMeshesAreMeshOrNodeObjectsWithPolygons) {
    LWItemID hull = addMesh(scene, "Hull");
    LWItemID empty = scene.addObject("Empty");
    LWItemID col = addMesh(scene, "Col");
    LWItemID turret = addMesh(scene, "Turret");
    LWItemID hidden = addMesh(scene, "Hidden");
    refreshObjects(data);
    record(hull).ExportType = kExportMeshOrNode;
    record(empty).ExportType = kExportMeshOrNode;
    record(col).ExportType = kExportCollisionMesh;
    record(turret).ExportType = kExportMeshOrNode;
    record(turret).KSHName = "Gun";
    (void)hidden;

    EXPECT_EQ(exportedMeshCount(data), 2);
    EXPECT_EQ(exportedMeshItem(data, 0), hull);
    EXPECT_EQ(exportedMeshItem(data, 1), turret);
    EXPECT_EQ(*exportedMeshName(data, 1), "Gun");
    EXPECT_EQ(exportedMeshItem(data, 2), 0u);
    EXPECT_EQ(exportedMeshItem(data, -1), 0u);
    EXPECT_EQ(exportedMeshName(data, 2), nullptr);
    EXPECT_EQ(exportedMeshPosition(data, turret), 1);
    // Position 0 is also Hull's, so this result alone does not say that Empty is no exported mesh;
    // isExportedMesh() tells them apart.
    EXPECT_EQ(exportedMeshPosition(data, empty), 0);
    EXPECT_TRUE(isExportedMesh(data, turret));
    EXPECT_FALSE(isExportedMesh(data, empty));
    EXPECT_FALSE(isExportedMesh(data, col));
}

class SceneChangeTest : public ObjectListTest {
protected:
    SceneChangeTest() {
        body = addMesh(scene, "Body");
        arm = scene.addObject("Arm");
        bone = scene.addBone(body, "Spine");
        refreshObjects(data);
        for (int i = 0; i < 2; ++i) {
            SequenceInfo& seq = *data.SequenceList[newSequence(data.SequenceList)];
            // The entries run arm, bone, body, unlike the object list, and carry different flags,
            // so IDs and flags that get out of step after a removal show up.
            addNode(seq, arm, kNodeRotation);
            addNode(seq, bone, kNodePosition);
            addNode(seq, body, kNodeScale | kNodePosition);
            addObject(seq, body, kObjectVisibility);
        }
    }

    SequenceInfo& seq(int i) { return *data.SequenceList[i]; }

    LWItemID body = 0, arm = 0, bone = 0;
};

TEST_F(SceneChangeTest, RemovingAnObjectDropsItsRecordAndItsNodeEntries) {
    itemRemoved(data, body);
    EXPECT_EQ(listed(), (std::vector<LWItemID>{arm}));
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(seq(i).NodeIDs, (std::vector<LWItemID>{arm, bone}));
        EXPECT_EQ(seq(i).NodeFlags, (std::vector<std::int32_t>{kNodeRotation, kNodePosition}));
    }
}

// A bone has no record, but sequences list it as a node: its entries go
// with it, so that its number, handed to another bone later, names nothing.
TEST_F(SceneChangeTest, RemovingABoneDropsItsNodeEntriesOnly) {
    itemRemoved(data, bone);
    EXPECT_EQ(listed(), (std::vector<LWItemID>{body, arm}));
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(seq(i).NodeIDs, (std::vector<LWItemID>{arm, body}));
        EXPECT_EQ(seq(i).NodeFlags, (std::vector<std::int32_t>{kNodeRotation, kNodeScale | kNodePosition}));
        EXPECT_TRUE(hasObject(seq(i), body));
    }
}

TEST_F(SceneChangeTest, IDChangeMovesTheRecordAndItsSequenceEntries) {
    const LWItemID renumbered = 0x10000007;
    itemIDChanged(data, body, renumbered);
    ASSERT_TRUE(isListed(data, renumbered));
    EXPECT_FALSE(isListed(data, body));
    EXPECT_EQ(record(renumbered).LWName, "Body");
    for (int i = 0; i < 2; ++i) {
        // The entry is renumbered in its place: still third and with its flags.
        EXPECT_EQ(seq(i).NodeIDs, (std::vector<LWItemID>{arm, bone, renumbered}));
        EXPECT_EQ(nodeFlags(seq(i), renumbered), kNodeScale | kNodePosition);
        EXPECT_EQ(objectFlags(seq(i), renumbered), kObjectVisibility);
        EXPECT_FALSE(hasObject(seq(i), body));
    }
}

TEST_F(SceneChangeTest, IDChangeKeepsDetailLevelsOnTheSameItem) {
    // A record's levels start out with its own id, so renumbering body has to reach its own
    // record, checked at levels 0 and 31, as well as this one level of arm. Arm's level 0 names
    // arm and stays.
    record(arm).DetailObject[2] = body;
    const LWItemID renumbered = 0x10000007;
    itemIDChanged(data, body, renumbered);
    EXPECT_EQ(record(renumbered).DetailObject[0], renumbered);
    EXPECT_EQ(record(renumbered).DetailObject[31], renumbered);
    EXPECT_EQ(record(arm).DetailObject[2], renumbered);
    EXPECT_EQ(record(arm).DetailObject[0], arm);
}

// A bone has no record, so the sequences change while the object list stays as it was.
TEST_F(SceneChangeTest, IDChangeOfABoneMovesItsNodeEntries) {
    itemIDChanged(data, bone, 0x40010000);
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(hasNode(seq(i), bone));
        EXPECT_EQ(nodeFlags(seq(i), 0x40010000), kNodePosition);
    }
    EXPECT_EQ(listed(), (std::vector<LWItemID>{body, arm}));
}

TEST_F(ObjectListTest, HostWithoutItemServicesLeavesTheListAlone) {
    scene.addObject("Body");
    host.setSystemId(0x30000000); // not Layout: no item services
    resetHostServices();
    // Body is in the scene, so the empty list below comes from the missing item services; the
    // assertions make sure that this state was reached.
    ASSERT_EQ(acquireHostServices(headless::Host::global()), AFUNC_OK);
    ASSERT_EQ(hostServices().items, nullptr);
    refreshObjects(data);
    refreshNames(data);
    EXPECT_TRUE(data.ObjectInfoList.empty());
}

} // namespace
