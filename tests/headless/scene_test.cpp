// The scene model as the module sees it through the item, bone, object and
// channel services.
#include "headless/host.h"
#include "support/host_helpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using headless::Host;

using kestrel_test::service;

// Builds small scenes through the host's Scene and reads them back through the item, object and
// bone service tables, so that both sides are checked against each other. Each test starts with
// its own empty host. The service tables answer for whichever host is current, which the last test
// shows by making a second host and dropping it. Tests on direct list edits and on an open mesh
// check that answers follow changes made after the first query.
class SceneTest : public ::testing::Test {
protected:
    // Stays first: members are initialised in declaration order, and scene is a reference obtained
    // from this host.
    Host host;
    headless::Scene& scene = host.scene();
    const LWItemInfo* items = service<LWItemInfo>(LWSVC_ITEM_INFO);

    // Collects the names of the direct children, following nextChild until it gives 0. Parent 0
    // stands for the top level and lists the items that have no parent.
    std::vector<std::string> children(LWItemID parent) {
        std::vector<std::string> names;
        for (LWItemID c = items->firstChild(parent); c != 0; c = items->nextChild(parent, c)) {
            names.push_back(items->name(c));
        }
        return names;
    }

    // Fills the vector with -99 first, so that a query that writes nothing shows up as -99 and
    // does not pass for a plausible zero. The result is a std::array because it can be compared
    // whole, which a plain C array cannot.
    std::array<double, 3> param(LWItemID item, LWItemParam which, double t) {
        LWDVector v = {-99, -99, -99};
        items->param(item, which, t, v);
        return {v[0], v[1], v[2]};
    }
};

TEST_F(SceneTest, ItemNumbersFollowTheSceneFileConvention) {
    const LWItemID body = scene.addObject("Body");
    const LWItemID light = scene.addLight("Sun");
    const LWItemID legs = scene.addObject("Legs");
    const LWItemID thigh = scene.addBone(body, "Thigh");
    const LWItemID shin = scene.addBone(body, "Shin");
    const LWItemID foot = scene.addBone(legs, "Foot");
    const LWItemID camera = scene.addCamera("Camera");
    const LWItemID fill = scene.addLight("Fill");

    // The top hex digit is the type (1 object, 2 light, 3 camera, 4 bone) and the rest counts from
    // 0 within that type. Legs is therefore object 1, although the light was created between the
    // two objects.
    EXPECT_EQ(body, 0x10000000u);
    EXPECT_EQ(legs, 0x10000001u);
    EXPECT_EQ(light, 0x20000000u);
    EXPECT_EQ(fill, 0x20000001u);
    EXPECT_EQ(camera, 0x30000000u);
    // A bone number holds the index of its owner object in the low 16 bits and the bone's index
    // within that owner above them. Shin is bone 1 of object 0, giving 0x40010000; Foot is bone 0
    // of object 1, giving 0x40000001.
    EXPECT_EQ(thigh, 0x40000000u);
    EXPECT_EQ(shin, 0x40010000u);
    EXPECT_EQ(foot, 0x40000001u);

    EXPECT_EQ(items->type(body), LWI_OBJECT);
    EXPECT_EQ(items->type(fill), LWI_LIGHT);
    EXPECT_EQ(items->type(camera), LWI_CAMERA);
    EXPECT_EQ(items->type(shin), LWI_BONE);
    // Two objects take the indices 0 and 1, so this number has the form of an object but no item
    // behind it.
    EXPECT_EQ(items->type(0x10000002u), LWI_NONE);
    EXPECT_EQ(items->name(0x10000002u), nullptr);
}

TEST_F(SceneTest, ItemsOfATypeAndBonesOfAnOwnerAreListedInCreationOrder) {
    const LWItemID a = scene.addObject("A");
    scene.addLight("L");
    const LWItemID b = scene.addObject("B");
    const LWItemID a1 = scene.addBone(a, "a1");
    const LWItemID b1 = scene.addBone(b, "b1");
    const LWItemID a2 = scene.addBone(a, "a2");

    EXPECT_EQ(items->first(LWI_OBJECT, 0), a);
    // next stays within the type: the light created between A and B is passed over.
    EXPECT_EQ(items->next(a), b);
    EXPECT_EQ(items->next(b), 0u);
    // For bones the second argument names the owner. The walk then stays with that owner, so a1
    // leads to a2 although b1 was created between them.
    EXPECT_EQ(items->first(LWI_BONE, a), a1);
    EXPECT_EQ(items->next(a1), a2);
    EXPECT_EQ(items->next(a2), 0u);
    EXPECT_EQ(items->first(LWI_BONE, b), b1);
    EXPECT_EQ(items->next(b1), 0u);
    EXPECT_EQ(items->first(LWI_CAMERA, 0), 0u);
}

TEST_F(SceneTest, ChildrenFollowCreationOrderWhateverTheOrderOfParenting) {
    const LWItemID root = scene.addObject("Root");
    const LWItemID first = scene.addObject("First");
    const LWItemID second = scene.addObject("Second");
    const LWItemID bone = scene.addBone(root, "Bone");
    const LWItemID tip = scene.addBone(root, "Tip");
    // Second is parented before First on purpose; a list kept in order of parenting would give
    // them the wrong way round.
    scene.setParent(second, root);
    scene.setParent(first, root);
    scene.setParent(tip, bone);

    // Bone is listed without a setParent call because a new bone starts as a child of its owner
    // object. Tip started there too and left this list when it was parented to Bone.
    EXPECT_EQ(children(root), (std::vector<std::string>{"First", "Second", "Bone"}));
    EXPECT_EQ(children(bone), (std::vector<std::string>{"Tip"}));
    EXPECT_EQ(children(0), (std::vector<std::string>{"Root"}));
    EXPECT_EQ(items->parent(tip), bone);
    EXPECT_EQ(items->parent(bone), root);
    EXPECT_EQ(items->parent(root), 0u);

    // Tip hangs below Root through Bone, so this would close a loop in the parent chain. The call
    // throws and leaves Root's parent as it was.
    EXPECT_THROW(scene.setParent(root, tip), std::invalid_argument);
    EXPECT_EQ(items->parent(root), 0u);
}

TEST_F(SceneTest, MotionIsConstantOrLinearBetweenKeysAndHeldOutside) {
    const LWItemID item = scene.addObject("Mover");
    scene.setPosition(item, 1, 2, 3);
    // A position set without a time holds at any time, and scaling that was never set reads as 1
    // and not 0.
    EXPECT_EQ(param(item, LWIP_POSITION, 5.0), (std::array<double, 3>{1, 2, 3}));
    EXPECT_EQ(param(item, LWIP_SCALING, 5.0), (std::array<double, 3>{1, 1, 1}));

    // With keys at 1 and 3, time 2.5 lies 0.75 of the way along: heading 0.75 * 1.0 = 0.75, pitch
    // 0.2 + 0.75 * 0.2 = 0.35, bank -0.75. Times 0 and 9 lie outside the keys and take the nearest
    // key's values.
    scene.keyRotation(item, 1.0, 0.0, 0.2, 0.0);
    scene.keyRotation(item, 3.0, 1.0, 0.4, -1.0);
    const struct {
        double time;
        std::array<double, 3> hpb;
    } cases[] = {
        {0.0, {0.0, 0.2, 0.0}}, {1.0, {0.0, 0.2, 0.0}}, {2.5, {0.75, 0.35, -0.75}}, {9.0, {1.0, 0.4, -1.0}}};
    for (const auto& c : cases) {
        const auto hpb = param(item, LWIP_ROTATION, c.time);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(hpb[i], c.hpb[i], 1e-12) << "t=" << c.time << " channel " << i;
        }
    }

    scene.keyDissolve(item, 0.0, 0.0);
    scene.keyDissolve(item, 2.0, 1.0);
    const auto* objects = service<LWObjectInfo>(LWSVC_OBJECT_INFO);
    // Time 0.5 is a quarter of the way from the key at 0 to the key at 2, so the dissolve is 0.25.
    EXPECT_DOUBLE_EQ(objects->dissolve(item, 0.5), 0.25);
}

TEST_F(SceneTest, WorldPositionAndAxesGoThroughTheParentChainAndPivots) {
    const LWItemID parent = scene.addObject("Parent");
    const LWItemID child = scene.addObject("Child");
    scene.setParent(child, parent);
    scene.setPosition(parent, 10, 0, 0);
    scene.setPivot(parent, 1, 0, 0);
    scene.setRotation(parent, M_PI / 2, 0, 0); // heading: +z turns to +x
    scene.setScale(parent, 2, 2, 2);
    scene.setPosition(child, 0, 0, 3);
    scene.setPivot(child, 0, 5, 0);

    // The child's pivot lands on its position in the parent's space, (0,0,3),
    // which the parent moves by -pivot to (-1,0,3), scales to (-2,0,6), turns
    // to (6,0,2) and then moves to (16,0,2).
    const auto w = param(child, LWIP_W_POSITION, 0.0);
    // Tolerances are needed because M_PI / 2 is rounded, so its cosine is not exactly zero.
    EXPECT_NEAR(w[0], 16.0, 1e-9);
    EXPECT_NEAR(w[1], 0.0, 1e-9);
    EXPECT_NEAR(w[2], 2.0, 1e-9);
    const auto forward = param(child, LWIP_FORWARD, 0.0);
    // The axes keep the parent's scale and are not unit vectors. The child's +z is doubled and
    // turned to (2,0,0), and its +x becomes (0,0,-2).
    EXPECT_NEAR(forward[0], 2.0, 1e-9);
    EXPECT_NEAR(forward[2], 0.0, 1e-9);
    const auto right = param(child, LWIP_RIGHT, 0.0);
    EXPECT_NEAR(right[2], -2.0, 1e-9);
    EXPECT_EQ(param(child, LWIP_PIVOT, 0.0), (std::array<double, 3>{0, 5, 0}));
}

TEST_F(SceneTest, BonesCarryRestPoseAndWeightMap) {
    const LWItemID body = scene.addObject("Body");
    const LWItemID thigh = scene.addBone(body, "Thigh");
    const LWItemID plain = scene.addBone(body, "Plain");
    scene.setRest(thigh, {0, 1, 0}, {0.1, 0.2, 0.3});
    scene.item(thigh).weightMap = "thigh";
    const auto* bones = service<LWBoneInfo>(LWSVC_BONE_INFO);

    LWDVector v{};
    bones->restParam(thigh, LWIP_ROTATION, v);
    EXPECT_EQ(v[2], 0.3);
    bones->restParam(thigh, LWIP_POSITION, v);
    EXPECT_EQ(v[1], 1.0);
    EXPECT_STREQ(bones->weightMap(thigh), "thigh");
    // A bone without a weight map answers null, not an empty string, and so does an item that is
    // not a bone.
    EXPECT_EQ(bones->weightMap(plain), nullptr);
    EXPECT_EQ(bones->weightMap(body), nullptr);
}

TEST_F(SceneTest, MeshInfoScansGeometryAndVertexMaps) {
    const LWItemID box = scene.addObject("Box", "box.lwo");
    const LWPntID a = scene.addPoint(box, 0, 0, 0);
    const LWPntID b = scene.addPoint(box, 1, 0, 0);
    const LWPntID c = scene.addPoint(box, 0, 1, 0);
    // Moves only the deformed place of b. The base place stays at x = 1, and the mesh below gives
    // the two through different calls.
    scene.setDeformed(box, b, 2, 0, 0);
    const LWPolID tri = scene.addPolygon(box, {a, b, c}, "Skin");
    scene.setVMapValue(box, LWVMAP_TXUV, "uv", a, {0.25f, 0.5f});
    // Point a now has two values in the same map, 0.25 for the point itself and 0.75 on this
    // polygon; pntVGet and pntVPGet must keep them apart.
    scene.setVMapPolygonValue(box, LWVMAP_TXUV, "uv", a, tri, {0.75f, 1.0f});
    const auto* objects = service<LWObjectInfo>(LWSVC_OBJECT_INFO);

    EXPECT_EQ(objects->numPolygons(box), 1);
    EXPECT_STREQ(objects->filename(box), "box.lwo");
    LWMeshInfo* mesh = objects->meshInfo(box, 1);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(host.openMeshInfos(), 1);

    std::vector<LWPntID> scanned;
    // The callback returns 0 to let the scan go on; push_back returns nothing, so the comma
    // operator supplies that 0.
    mesh->scanPoints(
        mesh, [](void* d, LWPntID id) { return static_cast<std::vector<LWPntID>*>(d)->push_back(id), 0; },
        &scanned);
    EXPECT_EQ(scanned, (std::vector<LWPntID>{a, b, c}));
    // A nonzero value from the callback is handed back as the scan's own result.
    EXPECT_EQ(mesh->scanPolys(
                  mesh, [](void*, LWPolID) { return 7; }, nullptr),
              7);

    LWFVector pos{};
    mesh->pntOtherPos(mesh, b, pos);
    EXPECT_EQ(pos[0], 2.0f);
    mesh->pntBasePos(mesh, b, pos);
    EXPECT_EQ(pos[0], 1.0f);
    EXPECT_EQ(mesh->polSize(mesh, tri), 3);
    EXPECT_EQ(mesh->polVertex(mesh, tri, 2), c);
    // The triangle's vertices have indices 0 to 2, and an index past the end gives 0.
    EXPECT_EQ(mesh->polVertex(mesh, tri, 3), 0u);
    EXPECT_STREQ(mesh->polTag(mesh, tri, LWPTAG_SURF), "Skin");

    const LWVMapID uv = mesh->pntVLookup(mesh, LWVMAP_TXUV, "uv");
    EXPECT_NE(uv, 0u);
    // A map is identified by type and name together: "uv" exists as a texture map but not as a
    // weight map.
    EXPECT_EQ(mesh->pntVLookup(mesh, LWVMAP_WGHT, "uv"), 0u);
    // Returns the number of floats per value and makes this the map that the later pntVGet and
    // pntVPGet calls read. The buffer must have room for that many floats.
    EXPECT_EQ(mesh->pntVSelect(mesh, uv), 2);
    float value[2] = {-1, -1};
    EXPECT_EQ(mesh->pntVGet(mesh, a, value), 1);
    EXPECT_EQ(value[0], 0.25f);
    EXPECT_EQ(mesh->pntVPGet(mesh, a, tri, value), 1);
    EXPECT_EQ(value[0], 0.75f);
    // Point b has no value in the map, so the call returns 0 and the buffer still holds 0.75 from
    // the read before.
    EXPECT_EQ(mesh->pntVGet(mesh, b, value), 0);
    EXPECT_EQ(value[0], 0.75f);

    mesh->release(mesh);
    EXPECT_EQ(host.openMeshInfos(), 0);
    EXPECT_EQ(objects->meshInfo(scene.addLight("Sun"), 1), nullptr);
}

// Values set while a mesh is out are answered, whether added through the
// scene or changed in place, and for points whose handles lie close
// together as for points far apart.
TEST_F(SceneTest, VertexMapQueriesSeeValuesSetWhileTheMeshIsOut) {
    const auto* objects = service<LWObjectInfo>(LWSVC_OBJECT_INFO);
    for (int apart : {0, 5000}) {
        SCOPED_TRACE(apart);
        const LWItemID box = scene.addObject("Box", "box.lwo");
        const LWPntID a = scene.addPoint(box, 0, 0, 0);
        const LWPntID b = scene.addPoint(box, 1, 0, 0);
        // Uses up handles so that c's number lies thousands above those of a and b in the second
        // round.
        for (int i = 0; i < apart; ++i) {
            scene.newHandle();
        }
        const LWPntID c = scene.addPoint(box, 0, 1, 0);
        const LWPolID one = scene.addPolygon(box, {a, b, c}, "Skin");
        const LWPolID two = scene.addPolygon(box, {c, b, a}, "Skin");
        scene.setVMapValue(box, LWVMAP_TXUV, "uv", a, {0.25f, 0.5f});
        scene.setVMapPolygonValue(box, LWVMAP_TXUV, "uv", c, one, {0.5f, 0.5f});
        scene.setVMapPolygonValue(box, LWVMAP_TXUV, "uv", c, two, {0.75f, 0.5f});

        LWMeshInfo* mesh = objects->meshInfo(box, 1);
        ASSERT_NE(mesh, nullptr);
        ASSERT_EQ(mesh->pntVSelect(mesh, mesh->pntVLookup(mesh, LWVMAP_TXUV, "uv")), 2);
        // Turns "no value" into -1, which is not among the values set here. The map selected above
        // stays selected for all later calls.
        const auto get = [mesh](LWPntID p) {
            float v[2] = {-1, -1};
            return mesh->pntVGet(mesh, p, v) == 1 ? v[0] : -1.0f;
        };
        const auto getOn = [mesh](LWPntID p, LWPolID on) {
            float v[2] = {-1, -1};
            return mesh->pntVPGet(mesh, p, on, v) == 1 ? v[0] : -1.0f;
        };
        EXPECT_EQ(get(a), 0.25f);
        EXPECT_EQ(get(c), -1.0f);
        EXPECT_EQ(getOn(c, one), 0.5f);
        EXPECT_EQ(getOn(c, two), 0.75f);
        // A query for a polygon does not fall back on the point's own value: a has 0.25, yet
        // nothing on this polygon.
        EXPECT_EQ(getOn(a, one), -1.0f);
        EXPECT_EQ(get(0), -1.0f);

        // From here on the map changes while the mesh is open, and it is not selected again before
        // the queries.
        scene.setVMapValue(box, LWVMAP_TXUV, "uv", c, {0.125f, 0.5f});
        scene.setVMapPolygonValue(box, LWVMAP_TXUV, "uv", b, two, {0.875f, 0.5f});
        const float changed[] = {0.0625f, 0.5f};
        // Writes straight into the map and not through a scene call. "uv" is this box's only map,
        // so it is at the front.
        scene.item(box).geometry.vmaps.front().set(a, changed, 2);
        EXPECT_EQ(get(c), 0.125f);
        EXPECT_EQ(getOn(b, two), 0.875f);
        EXPECT_EQ(get(a), 0.0625f);
        mesh->release(mesh);
    }
}

// Tests change the lists directly; lookups by ID still find what is there
// and nothing that is gone.
TEST_F(SceneTest, LookupsFollowListsChangedDirectly) {
    const LWItemID a = scene.addObject("A"), b = scene.addObject("B"), c = scene.addObject("C");
    const LWEnvelopeID position = scene.item(c).position[0];
    // These lookups come before the edits, so that any position remembered from them would be out
    // of date afterwards.
    ASSERT_EQ(scene.find(b)->name, "B");
    ASSERT_EQ(scene.findEnvelope(position)->name, "Position.X");

    // Removes A, which moves B and C one place forward in the list.
    scene.items.erase(scene.items.begin());
    scene.channels.erase(scene.channels.begin());
    EXPECT_EQ(scene.find(a), nullptr);
    EXPECT_EQ(scene.find(b)->name, "B");
    EXPECT_EQ(scene.find(c)->name, "C");
    ASSERT_NE(scene.findEnvelope(position), nullptr);
    EXPECT_EQ(scene.findEnvelope(position)->envelope, position);

    // After the erase this is B. Its number changes in place while the list keeps its size, so a
    // lookup cannot rely on the size to notice the change.
    scene.items[0].id = 0x10000009;
    EXPECT_EQ(scene.find(b), nullptr);
    EXPECT_EQ(scene.find(0x10000009)->name, "B");
    EXPECT_EQ(items->name(0x10000009), std::string("B"));
    EXPECT_EQ(scene.find(0), nullptr);
}

TEST_F(SceneTest, QueriesAfterTheHostIsGoneAnswerNothing) {
    const LWItemID body = scene.addObject("Body");
    {
        Host other; // becomes current, then leaves no current host
        // The number belongs to the fixture's host, but the table asks the current one, whose
        // scene is empty.
        EXPECT_EQ(items->name(body), nullptr);
    }
    // Destroying the second host does not make the first current again; that takes makeCurrent.
    EXPECT_EQ(Host::current(), nullptr);
    EXPECT_EQ(items->first(LWI_OBJECT, 0), 0u);
    EXPECT_EQ(Host::global()(LWSVC_ITEM_INFO, LW_USE_TRANSIENT), nullptr);
    host.makeCurrent();
    // The scene was kept all along, and the table fetched at the start works again without a new
    // lookup.
    EXPECT_STREQ(items->name(body), "Body");
}

} // namespace
