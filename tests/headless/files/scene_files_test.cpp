// Scene files into the headless scene, checked through the host's services:
// the sample scenes' timing and motion at chosen times, a scene made here
// with every kind of item and reference, the errors, and the exporter's
// block written back.
#include "files_fixture.h"

#include "headless/files/plugin_data.h"
#include "headless/lwo2/lwo2_writer.h"
#include "headless/lws/lws_reader.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace {

using namespace files_test;

// The top hex digit of an item number tells its kind: 1 for objects, 2 for lights, 3 for cameras,
// 4 for bones. This is the first object's number.
constexpr LWItemID kCube = 0x10000000;

// Fixture for loading scenes and reading them back. load() fills whichever host is current and
// keeps its notes for the test to search, while param() reads the result through the item service,
// as a plug-in would. writeCart() makes the object file that the handmade rig scene refers to.
class SceneFilesTest : public FilesTest {
protected:
    // Loads a scene into the current host, failing the test when it cannot.
    headless::files::SceneLoad load(const fs::path& path, const fs::path& content = {}) {
        // The target is the current host, so a test that wants an empty scene declares its own
        // Host before calling this.
        headless::files::SceneLoad loaded =
            headless::files::loadSceneFile(*headless::Host::current(), path, content);
        // An ASSERT cannot be used in a function that returns a value, so a failed load still
        // returns. Callers check ok() themselves before they dereference the loaded file.
        EXPECT_TRUE(loaded.ok()) << loaded.error;
        notes = loaded.notes;
        return loaded;
    }

    std::array<double, 3> param(LWItemID item, LWItemParam which, double time) const {
        // Zeroed first, so that a parameter the service leaves unwritten reads as zeros and not as
        // stack contents. The copy into std::array is needed because a C array can neither be
        // returned nor compared with ==.
        LWDVector v = {};
        items().param(item, which, time, v);
        return {v[0], v[1], v[2]};
    }

    // A two-layer object: layer 1 "Body" (a quadrangle with weight map
    // "upper"), layer 4 "Wheel" (a triangle); one surface.
    void writeCart(const fs::path& file) {
        headless::lwo2::Object cart;
        cart.tags = {"Paint"};
        cart.surfaces.resize(1);
        cart.surfaces[0].name = "Paint";
        headless::lwo2::Layer body;
        body.name = "Body";
        body.points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
        headless::lwo2::Polygon quad;
        quad.points = {0, 1, 2, 3};
        quad.surface = 0;
        body.polygons = {quad};
        // Points 0 and 1 get the weights 1.0 and 0.5; points 2 and 3 have no entry. The rig's bone
        // "Upper" relies on this map's name, and "Lower" on there being no map called "lower".
        body.vertexMaps.push_back(
            {headless::lwo2::ids::WGHT, "upper", 1, std::nullopt, {0, 1}, {1.0f, 0.5f}});
        headless::lwo2::Layer wheel;
        // Layer numbers count from 0 in the object file but from 1 in a scene, so this is the
        // layer that LoadObjectLayer 4 asks for.
        wheel.number = 3;
        wheel.name = "Wheel";
        wheel.points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        headless::lwo2::Polygon triangle;
        triangle.points = {0, 1, 2};
        triangle.surface = 0;
        wheel.polygons = {triangle};
        cart.layers = {body, wheel};
        fs::create_directories(file.parent_path());
        // An empty string means success. A failed ASSERT leaves only this function, so the calling
        // test would run on without the file.
        ASSERT_EQ(headless::lwo2::writeLwo2File(cart, file.string()), "");
    }
};

TEST_F(SceneFilesTest, ItemsKeepTheNumbersGivenAndNewOnesTakeTheNextFree) {
    EXPECT_EQ(scene.addObject("A", "", 0x10000002), 0x10000002u);
    // The lowest free number is taken, not the one after the highest: B and C fill 0 and 1, then D
    // has to step over A's 2 and gets 3.
    EXPECT_EQ(scene.addObject("B"), 0x10000000u);
    EXPECT_EQ(scene.addObject("C"), 0x10000001u);
    EXPECT_EQ(scene.addObject("D"), 0x10000003u);
    // A bone's low 16 bits repeat its object's index, here 2, and the bits above them count the
    // object's bones. After a given bone 1 the next is 2, although 0x40000002 is free, so bones do
    // not fill gaps as objects do.
    EXPECT_EQ(scene.addBone(0x10000002, "b", 0x40010002), 0x40010002u);
    EXPECT_EQ(scene.addBone(0x10000002, "c"), 0x40020002u);
    EXPECT_EQ(scene.addLight("L", 0x20000007), 0x20000007u);
    EXPECT_EQ(scene.addLight("M"), 0x20000000u);
    // A number already in use is refused, and so is one whose top digit belongs to another kind of
    // item.
    EXPECT_THROW(scene.addObject("E", "", 0x10000002), std::invalid_argument);
    EXPECT_THROW(scene.addCamera("F", 0x10000009), std::invalid_argument);
    EXPECT_THROW(scene.addBone(0x10000002, "g", 0x10000009), std::invalid_argument);
    // Four objects, two bones and two lights: the three refused calls must have added nothing.
    EXPECT_EQ(scene.items.size(), 8u);
}

// The tests of this fixture that read the shared sample files.
class SceneFilesSamples : public SceneFilesTest {
protected:
    // This override replaces the inherited SetUp, so it has to call that one itself or the rest of
    // the fixture would not be prepared.
    void SetUp() override {
        KESTREL_SKIP_WITHOUT_SAMPLES();
        SceneFilesTest::SetUp();
    }
};

TEST_F(SceneFilesSamples, EverySampleSceneLoadsWithItsTimingAndMotion) {
    // z not worked out where it is NaN.
    struct At {
        double time, x, z;
    };
    const double nz = std::nan("");
    struct Case {
        const char* file;
        int lastFrame, currentFrame;
        double y, scaleX; // constant channels
        std::vector<At> at;
    };
    // keyTime is frame 20 at 30 frames per second, written to full double precision. The stepped
    // scene still gives 0 at 0.6 but must give the key's value exactly at the key, so a time
    // rounded down would read the value before it.
    const double keyTime = 0.66666666666666663, y = -0.040000002831220627, scale = 0.97975808382034302;
    // The y and scale values are compared to 1e-12, so the scene that stores them as -0.04 and
    // 0.9797581 needs its own expected numbers. In the post behavior rows, constant holds
    // -1.638183236 at both times, while linear falls by about 5.962688 a second: from -2.830720889
    // at 1.5 to -11.774753284 at 3.0.
    const Case cases[] = {
        {"move_x.lws", 60, 40, y, scale, {{0.25, 1.062137015, 0}, {1.0, 0.254191563, 0}}},
        {"move_x_oldformat_6.lws", 60, 40, y, scale, {{0.25, 1.062137015, 0}, {1.0, 0.254191563, 0}}},
        {"move_x_oldformat_56.lws",
         60,
         0,
         -0.04,
         0.9797581,
         {{0.0, 0, 0}, {0.6666667, 2.069113, 0}, {1.333333, -2.374866, 0}}},
        {"move_xz_spline.lws", 120, 0, 0, 1, {{0.25, 0.948201421, nz}, {1.0, 1.688671457, -2.358396742}}},
        {"move_xz_linear.lws", 120, 9, 0, 1, {{0.25, 0.721844431, nz}, {2.0, -0.523003459, -1.611089670}}},
        {"move_xz_stepped.lws",
         120,
         10,
         0,
         1,
         {{0.6, 0, nz}, {keyTime, 1.924918484, nz}, {1.9, 1.924918484, -2.656116724}}},
        {"move_xz_hermite.lws", 120, 0, 0, 1, {{0.25, 0.909255630, nz}, {2.0, -0.523003459, -1.980233411}}},
        {"move_xz_bezier.lws", 120, 96, 0, 1, {{0.25, 0.894430342, nz}, {1.0, 1.613590769, -2.376282594}}},
        {"move_x_post_reset.lws", 120, 1, 0, 1, {{1.5, 0, 0}, {3.0, 0, 0}}},
        {"move_x_post_constant.lws", 120, 0, 0, 1, {{1.5, -1.638183236, 0}, {3.0, -1.638183236, 0}}},
        {"move_x_post_repeat.lws", 120, 120, 0, 1, {{1.5, 0.829087437, 0}, {2.0, 2.080115348, 0}}},
        {"move_x_post_offset_repeat.lws", 120, 0, 0, 1, {{2.0, 0.441932112, 0}, {3.0, -1.564582559, 0}}},
        {"move_x_post_linear.lws", 120, 5, 0, 1, {{1.5, -2.830720889, 0}, {3.0, -11.774753284, 0}}},
    };
    for (const Case& c : cases) {
        // Each scene gets a host of its own. The files use the same item numbers, so loading them
        // all into one scene would make the numbers collide.
        headless::Host fresh;
        const headless::files::SceneLoad loaded = load(sample(std::string("scenes/") + c.file));
        ASSERT_TRUE(loaded.ok()) << c.file;
        const auto& info = *service<LWSceneInfo>(LWSVC_SCENE_INFO);
        EXPECT_EQ(info.framesPerSecond(), 30.0) << c.file;
        EXPECT_EQ(info.frameStart(), 1) << c.file;
        EXPECT_EQ(info.frameEnd(), c.lastFrame) << c.file;
        EXPECT_EQ(info.filename(), sample(std::string("scenes/") + c.file).string());
        EXPECT_EQ(service<LWTimeInfo>(LWSVC_TIME_INFO)->frame(), c.currentFrame) << c.file;
        EXPECT_EQ(service<LWInterfaceInfo>(LWSVC_INTERFACE_INFO)->previewEnd(), c.lastFrame) << c.file;

        // The cube, the light and the camera, numbered as the file numbers them.
        EXPECT_STREQ(items().name(kCube), "simple_cube") << c.file;
        EXPECT_EQ(objects().numPolygons(kCube), 6) << c.file;
        EXPECT_STREQ(items().name(0x20000000), "Light") << c.file;
        EXPECT_STREQ(items().name(0x30000000), "Camera") << c.file;
        for (const At& at : c.at) {
            // Positions are interpolated and the table gives them to nine decimals, hence 1e-6 for
            // x and z. The constant channels below can be held to 1e-12.
            const auto p = param(kCube, LWIP_POSITION, at.time);
            EXPECT_NEAR(p[0], at.x, 1e-6) << c.file << " at " << at.time;
            // NaN marks a z that has no expected value. It has to be skipped, because a comparison
            // with NaN is never true and EXPECT_NEAR would fail.
            if (!std::isnan(at.z)) {
                EXPECT_NEAR(p[2], at.z, 1e-6) << c.file << " at " << at.time;
            }
            EXPECT_NEAR(p[1], c.y, 1e-12) << c.file;
        }
        EXPECT_NEAR(param(kCube, LWIP_SCALING, 0.5)[0], c.scaleX, 1e-12) << c.file;
        // Angles come back in radians with heading first, so pi/4 means 45 degrees.
        EXPECT_NEAR(param(0x20000000, LWIP_ROTATION, 0)[0], std::numbers::pi / 4, 1e-6) << c.file;
    }
}

TEST_F(SceneFilesTest, ItemsReferencesPivotsBonesIKAndPluginsCome) {
    writeCart(folder / "Content/Objects/Cart.lwo");
    const fs::path rig = folder / "Content/Scenes/rig.lws";
    writeText(rig, R"(LWSC
5

FirstFrame 5
LastFrame 25
FrameStep 1
PreviewFirstFrame 0
PreviewLastFrame 30
PreviewFrameStep 2
CurrentFrame 7
FramesPerSecond 24

AddNullObject 10000000 Rig
ObjectMotion
NumChannels 1
Channel 1
{ Envelope
  2
  Key 0 0 3 0 0 0 0 0 0
  Key 1 2 3 0 0 0 0 0 0
  Behaviors 1 1
}

LoadObjectLayer 1 10000001 C:\Projects\Objects\Cart.lwo
ParentItem 10000000
PivotPosition 0 0.5 0
PivotRotation 90 0 0
ObjectDissolve (envelope)
{ Envelope
  2
  Key 0 0 3 0 0 0 0 0 0
  Key 1 1 3 0 0 0 0 0 0
  Behaviors 1 1
}
Plugin CustomObjHandler 1 Shape Drawer
3 "label"
EndPlugin
AddBone 40000001
BoneName Upper
BoneActive 1
BoneRestPosition 0 1 0
BoneRestDirection 90 0 0
BoneRestLength 2
BoneWeightMapName upper
HController 3
PController 3
AddBone 40010001
BoneName Lower
ParentItem 40000001
BoneRestPosition 0 0 2
BoneWeightMapName lower
GoalObject 10000003
MatchGoalOrientation 1
ShadowOptions 7

LoadObjectLayer 4 10000002 ../Objects/Cart.lwo
ObjectDissolve 0.25

AddNullObject 10000003 Goal
)");
    // The two Cart paths differ, one absolute on a drive and one relative to the scene's folder,
    // yet both have to end at the file written under Content/Objects.
    const headless::files::SceneLoad loaded = load(rig, folder / "Content");
    ASSERT_TRUE(loaded.ok());

    const auto& info = *service<LWSceneInfo>(LWSVC_SCENE_INFO);
    const auto& ui = *service<LWInterfaceInfo>(LWSVC_INTERFACE_INFO);
    EXPECT_EQ(info.framesPerSecond(), 24.0);
    EXPECT_EQ(info.frameStart(), 5);
    EXPECT_EQ(info.frameEnd(), 25);
    EXPECT_EQ(ui.previewStart(), 0);
    EXPECT_EQ(ui.previewEnd(), 30);
    EXPECT_EQ(ui.previewStep(), 2);
    EXPECT_EQ(service<LWTimeInfo>(LWSVC_TIME_INFO)->frame(), 7);

    const LWItemID body = 0x10000001, wheel = 0x10000002, upper = 0x40000001, lower = 0x40010001;
    EXPECT_STREQ(items().name(0x10000000), "Rig");
    EXPECT_EQ(objects().numPolygons(0x10000000), 0);
    EXPECT_STREQ(items().name(body), "Cart:Body");
    EXPECT_STREQ(items().name(wheel), "Cart:Wheel");
    EXPECT_EQ(objects().numPoints(body), 4);
    EXPECT_EQ(objects().numPoints(wheel), 3);
    // Both layers come from one file, with one set of surfaces.
    EXPECT_STREQ(objects().filename(body), objects().filename(wheel));
    EXPECT_EQ(surfacesOf(body).size(), 1u);

    EXPECT_EQ(items().parent(body), 0x10000000u);
    // 0 means no parent: the ParentItem line of the first layer must not carry over to the next
    // object.
    EXPECT_EQ(items().parent(wheel), 0u);
    EXPECT_EQ(param(body, LWIP_PIVOT, 0), (std::array<double, 3>{0, 0.5, 0}));
    EXPECT_NEAR(param(body, LWIP_PIVOT_ROT, 0)[0], std::numbers::pi / 2, 1e-12);
    // A Key line gives the value first and then the time. Rig's only channel is 1, which is y, and
    // it runs from 0 at time 0 to 1 at time 2, so at 1.5 it is 1.5 / 2 = 0.75. The dissolve
    // envelope reaches 1 at time 1, which makes it 0.5 at 0.5.
    EXPECT_NEAR(param(0x10000000, LWIP_POSITION, 1.5)[1], 0.75, 1e-12);
    EXPECT_NEAR(objects().dissolve(body, 0.5), 0.5, 1e-12);
    EXPECT_NEAR(objects().dissolve(wheel, 3.0), 0.25, 1e-12);
    // Servers are numbered from 1, and asking past the last one gives null.
    EXPECT_STREQ(items().server(body, "CustomObjHandler", 1), "Shape Drawer");
    EXPECT_EQ(items().server(body, "CustomObjHandler", 2), nullptr);

    const auto& bones = *service<LWBoneInfo>(LWSVC_BONE_INFO);
    EXPECT_EQ(items().first(LWI_BONE, body), upper);
    EXPECT_EQ(items().next(upper), lower);
    // A bone without a ParentItem line hangs from its object. Lower names Upper as its parent but
    // still follows it in the object's own list of bones.
    EXPECT_EQ(items().parent(upper), body);
    EXPECT_EQ(items().parent(lower), upper);
    LWDVector rest;
    bones.restParam(upper, LWIP_ROTATION, rest);
    EXPECT_NEAR(rest[0], std::numbers::pi / 2, 1e-12);
    bones.restParam(lower, LWIP_POSITION, rest);
    EXPECT_EQ(rest[2], 2.0);
    EXPECT_EQ(bones.restLength(upper), 2.0);
    EXPECT_STREQ(bones.weightMap(upper), "upper");
    EXPECT_TRUE(scene.item(upper).active);
    // Lower has no BoneActive line, and a bone without one is inactive.
    EXPECT_FALSE(scene.item(lower).active);
    // One entry each for heading, pitch and bank. The scene gives HController and PController the
    // value 3, which is IK; bank has no line and stays with keyframes.
    int controllers[3] = {};
    items().controller(upper, LWIP_ROTATION, controllers);
    EXPECT_EQ(controllers[0], LWMC_IK);
    EXPECT_EQ(controllers[1], LWMC_IK);
    EXPECT_EQ(controllers[2], LWMC_KEYFRAMES);
    EXPECT_EQ(items().goal(lower), 0x10000003u);
    // Only this one bit is compared, since other flags may be set as well. The cast keeps both
    // sides unsigned.
    EXPECT_EQ(items().flags(lower) & LWITEMF_GOAL_ORIENT, static_cast<unsigned>(LWITEMF_GOAL_ORIENT));

    // Lower's weight map is in no layer of its object.
    EXPECT_TRUE(noted("rig.lws:47: bone \"Lower\": its object has no weight map \"lower\""))
        << ::testing::PrintToString(notes);
}

TEST_F(SceneFilesSamples, ObjectsThatCannotBeLoadedAreErrorsNamingTheLineAndThePath) {
    // Written, not copied: a copy of the read-only sample could not be
    // removed afterwards on Windows.
    const std::string cube = readText(sample("scenes/simple_cube.lwo"));
    writeText(folder / "cube.lwo", cube);
    // The first half starts as a proper object file and then breaks off, so the failure comes from
    // reading it and not from finding it.
    writeText(folder / "half.lwo", cube.substr(0, cube.size() / 2));
    struct Case {
        const char* declaration;
        std::string says;
    };
    // The last case expects only the object's path and a colon, which leaves the wording of the
    // reader's own message open.
    const Case cases[] = {
        {"LoadObjectLayer 1 10000000 Objects/nothere.lwo", "cannot find object file 'Objects/nothere.lwo'"},
        {"LoadObjectLayer 3 10000000 cube.lwo",
         (folder / "cube.lwo").generic_string() + ": there is no layer 3 (the file's layers: 1)"},
        {"LoadObjectLayer 1 10000000 half.lwo", (folder / "half.lwo").generic_string() + ": "},
    };
    for (const Case& c : cases) {
        const fs::path file = folder / "broken.lws";
        writeText(file, std::string("LWSC\n5\n\nFramesPerSecond 30\n\n") + c.declaration + "\n");
        headless::Host fresh;
        // Called directly because the fixture's load() would count the expected error as a test
        // failure.
        const headless::files::SceneLoad loaded = headless::files::loadSceneFile(fresh, file);
        EXPECT_FALSE(loaded.ok()) << c.declaration;
        // rfind with position 0 can match only at the start, so a result of 0 means that the error
        // begins with this text.
        EXPECT_EQ(loaded.error.rfind(file.string() + ":6: ", 0), 0u) << loaded.error;
        // With either separator: Windows paths mix them.
        std::string error = loaded.error;
        std::replace(error.begin(), error.end(), '\\', '/');
        EXPECT_NE(error.find(c.says), std::string::npos) << loaded.error;
        EXPECT_FALSE(loaded.file.has_value());
    }

    const std::string text = readText(sample("scenes/move_x.lws"));
    // Cutting before the first "Behaviors" leaves an envelope open at the end of the file. Only
    // the path is checked in the error, not the line it names.
    writeText(folder / "cut.lws", text.substr(0, text.find("Behaviors")));
    headless::Host fresh;
    const headless::files::SceneLoad cut = headless::files::loadSceneFile(fresh, folder / "cut.lws");
    EXPECT_EQ(cut.error.rfind((folder / "cut.lws").string() + ":", 0), 0u) << cut.error;
    EXPECT_TRUE(fresh.scene().items.empty());
}

TEST_F(SceneFilesTest, ScenesMadeAnyOtherWayAreCheckedLikeFiles) {
    using headless::lws::ItemKind;
    // Makes a null object unless the kind says otherwise, so no object file is needed. The span
    // supplies the line number that the error messages quote.
    auto item = [](ItemKind kind, uint32_t id, int line) {
        headless::lws::Item i;
        i.kind = kind;
        i.id = id;
        i.null = true;
        i.name = "Item";
        i.span = {line, line};
        return i;
    };
    struct Case {
        const char* what;
        std::vector<headless::lws::Item> items;
        std::string says;
    };
    std::vector<Case> cases;
    {
        auto bone = item(ItemKind::Bone, 0x40000005, 3);
        bone.owner = 0x10000005;
        cases.push_back({"a bone whose object is not there",
                         {item(ItemKind::Object, 0x10000000, 2), bone},
                         "made.lws:3: bone 40000005: its object 10000005 is not in the scene before it"});
    }
    {
        auto child = item(ItemKind::Object, 0x10000001, 4);
        // A parent may stand anywhere in the scene, even after its child, unlike a bone's object,
        // which has to come before the bone. The two messages differ for that reason.
        child.parent = 0x20000009;
        cases.push_back({"a parent that is not there",
                         {item(ItemKind::Object, 0x10000000, 2), child},
                         "made.lws:4: object 10000001: its parent 20000009 is not in the scene"});
    }
    {
        auto a = item(ItemKind::Object, 0x10000000, 2), b = item(ItemKind::Object, 0x10000001, 3);
        a.parent = b.id;
        b.parent = a.id;
        cases.push_back({"a loop of parents", {a, b}, "made.lws:2: object 10000000 is its own ancestor"});
    }
    cases.push_back({"a number of another kind",
                     {item(ItemKind::Light, 0x10000000, 2)},
                     "made.lws:2: item number 10000000 is not a light's"});
    for (const Case& c : cases) {
        headless::lws::Scene made;
        made.items = c.items;
        headless::Host fresh;
        headless::files::Notes unused;
        EXPECT_EQ(headless::files::loadScene(fresh, made, "made.lws", folder, {}, unused), c.says) << c.what;
        // A refused scene leaves nothing behind, not even the valid object that precedes the
        // faulty item in the first two cases.
        EXPECT_TRUE(fresh.scene().items.empty()) << c.what;
    }
}

TEST_F(SceneFilesSamples, TheExportersBlockIsWrittenBackAndEveryOtherLineKept) {
    const fs::path original = sample("scenes/move_x.lws");
    const headless::files::SceneLoad loaded = load(original);
    ASSERT_TRUE(loaded.ok());
    // The sample has no such block, so the first write below has to add one, while the second has
    // to replace it.
    EXPECT_EQ(headless::files::findPluginBlock(*loaded.file, "MasterHandler", "KestrelKSHExporter"), nullptr);

    for (int32_t version : {17, 18}) {
        headless::SaveStream saved(headless::Encoding::Text);
        saved.i4(version);
        saved.str("Default");
        // The result is returned as text and the loaded scene stays as it was, which lets both
        // versions start from the same lines.
        const headless::lws::WriteResult written =
            headless::files::withPluginData(*loaded.file, "MasterHandler", "KestrelKSHExporter", saved);
        ASSERT_TRUE(written.ok()) << written.error;
        const auto back = headless::lws::readLws(written.text, "back.lws");
        ASSERT_TRUE(back.ok()) << back.error;
        const headless::lws::PluginBlock* block =
            headless::files::findPluginBlock(*back.scene, "MasterHandler", "KestrelKSHExporter");
        ASSERT_NE(block, nullptr);
        // The values have to be read in the order they were saved: the number, then the string.
        auto state = headless::files::loadStateOf(*block);
        int32_t read = 0;
        ASSERT_EQ(state->readI4(&read, 1), 1);
        EXPECT_EQ(read, version);
        char name[16] = {};
        EXPECT_GT(state->readStr(name, sizeof name), 0);
        EXPECT_STREQ(name, "Default");

        // The block's lines, and a blank line after them, are the only ones added.
        std::vector<std::string> lines = back.scene->lines;
        // The span counts lines from 1 and includes both ends, so index span.last is the line just
        // after the block.
        ASSERT_TRUE(lines.at(block->span.last).empty());
        lines.erase(lines.begin() + block->span.first - 1, lines.begin() + block->span.last + 1);
        EXPECT_EQ(lines, loaded.file->lines);

        // Written back once more, the block is replaced, not added again.
        const auto again =
            headless::files::withPluginData(*back.scene, "MasterHandler", "KestrelKSHExporter", saved);
        // Comparing the whole text also catches a second blank line. It needs the same stream to
        // give its data twice, so writing must not use it up.
        EXPECT_EQ(again.text, written.text);
    }

    // A scene file is text, so plug-in data saved in the binary encoding has to be refused.
    headless::SaveStream binary(headless::Encoding::Binary);
    EXPECT_FALSE(headless::files::withPluginData(*loaded.file, "MasterHandler", "X", binary).ok());
}

} // namespace
