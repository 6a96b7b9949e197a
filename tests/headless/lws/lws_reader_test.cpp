// Scenes written for the test: hierarchies, bones, IK, item numbering of
// each revision, older motion forms, envelope details, plug-in blocks and
// lines the reader skips.
#include "headless/lws/lws_reader.h"
#include "lws_test_support.h"

#include <gtest/gtest.h>

#include <numbers>

namespace {

using headless::lws::Envelope;
using headless::lws::Item;
using headless::lws::ItemKind;
using headless::lws::Key;
using headless::lws::Scene;
using headless::lws::Vec3;
using lws_test::mustRead;

// Reads scene texts written out below and compares the resulting Scene with exact values, from
// frame ranges and item numbers down to single keys. kRig is shared by two tests: one checks it in
// detail, the other reads it again with different line ends. The other tests bring their own text,
// one for each revision or topic. The tests go through mustRead, and some expected values are line
// numbers in these texts, so a line added or removed there has to be followed in the checks. The
// constant here turns degrees into radians for the oldest revision.
const double deg = std::numbers::pi / 180.0;

// Returns the first item with the name, as a reference into s, so s must outlive it. If there is
// none, the failure is recorded but the test goes on, and the static empty item keeps the
// reference valid.
const Item& itemNamed(const Scene& s, const std::string& name) {
    for (const Item& item : s.items) {
        if (item.name == name) {
            return item;
        }
    }
    ADD_FAILURE() << "no item " << name;
    static const Item none;
    return none;
}

const std::string kRig = R"(LWSC
3

FirstFrame 1
LastFrame 30
FramesPerSecond 25

Plugin MasterHandler 1 KestrelExporter
{ Version
  17
}
  "indented value" with   inner blanks  
}
EndPlugin
Plugin MasterHandler 2 .Standard Banks
EndPlugin

LoadObjectLayer 1 ../objects/body part.lwo
ShowObject 6 7
ObjectMotion
NumChannels 1
Channel 1
{ Envelope
  2
  Key 0 0 0 0 0 0 0 0 0
  Key 1.5 1 3 0 0 0 0 0 0
  Behaviors 1 2
}
ParentItem 10000002
PivotPosition 0 1.81 -4.24
PivotRotation 0 90 0
BoneFalloffType 2
FasterBones 1
AddBone
BoneName Spine
ShowBone 1 -1 0.9 0.9 0
BoneActive 1
BoneRestPosition 0 0 0.5
BoneRestDirection 0 90 0
BoneRestLength 1.802
ScaleBoneStrength 1
BoneStrength 0.5
BoneWeightMapName Spine Weights
BoneWeightMapOnly 1
BoneNormalization 1
BoneType 1
IKAnchor 1
AddBone
BoneName Neck
ParentItem 40000000
HController 3
PController 3
BController 3
PLimits -114 0
GoalObject 3
GoalStrength 2
FullTimeIK 1
MatchGoalOrientation 1
KeepGoalWithinReach 1
Plugin CustomObjHandler 1 ShapeMarker
4
40000000
"  label with spaces"
EndPlugin
ShadowOptions 7

AddNullObject Handle -- left -- Door
// LABEL=Target with a shape
ObjectDissolve 0.25
AddBone
BoneName Tail

AddNullObject Goal
ShadowOptions 7

AmbientColor 1 1 1

AddLight
LightName Key Light
ParentItem 30000000
LightColor 1 0.5 0.25
LightIntensity (envelope)
{ Envelope
  1
  Key 0.8 0 0 0 0 0 0 0 0
  Behaviors 1 1
}
LightType 1

AddCamera
CameraName Main Camera
TargetItem 10000001
HController 1
PController 1
ZoomFactor 2.5
)";

TEST(LwsReader, RevisionThreeRig) {
    const Scene s = mustRead(kRig);
    EXPECT_TRUE(s.warnings.empty());
    EXPECT_EQ(s.lastFrame, 30);
    EXPECT_EQ(s.framesPerSecond, 25.0);
    // Stops the test here if the count is wrong, since the loop below indexes the items by
    // position.
    ASSERT_EQ(s.items.size(), 8u);

    // Numbers from declaration order; bones count per object.
    const std::vector<std::pair<std::string, uint32_t>> numbers = {
        {"body part", 0x10000000}, {"Spine", 0x40000000},
        {"Neck", 0x40010000},      {"Handle -- left -- Door", 0x10000001},
        {"Tail", 0x40000001},      {"Goal", 0x10000002},
        {"Key Light", 0x20000000}, {"Main Camera", 0x30000000}};
    // The leading hex digit tells the kind, the next three a bone's index within its object, the
    // last four the object's index. Neck is the second bone of the first object, 0x40010000; Tail
    // is the first bone of the second object, 0x40000001.
    for (size_t i = 0; i < numbers.size(); ++i) {
        EXPECT_EQ(s.items[i].name, numbers[i].first);
        EXPECT_EQ(s.items[i].id, numbers[i].second) << numbers[i].first;
        EXPECT_FALSE(s.items[i].idWritten);
    }

    const Item& body = itemNamed(s, "body part");
    // The path stays as written, blank included, while the name 'body part' checked above is the
    // path without folder and extension.
    EXPECT_EQ(body.path, "../objects/body part.lwo");
    EXPECT_EQ(body.parent, 0x10000002u); // a forward reference
    EXPECT_EQ(body.pivot, (Vec3{0, 1.81, -4.24}));
    EXPECT_EQ(body.pivotRotation, (Vec3{0, 90, 0}));
    EXPECT_EQ(body.boneFalloffType, 2);
    ASSERT_TRUE(body.motion[1].has_value());
    EXPECT_FALSE(body.motion[0].has_value());
    // A key line gives value, time, shape, then the parameters: 'Key 1.5 1 3' is the value 1.5 at
    // time 1 with shape 3.
    EXPECT_EQ(body.motion[1]->keys, (std::vector<Key>{{0, 0, 0, {}}, {1.5, 1, 3, {}}}));
    EXPECT_EQ(body.motion[1]->post, 2);
    // The handler and ShadowOptions in the last bone's section are the object's.
    ASSERT_EQ(body.plugins.size(), 1u);
    EXPECT_EQ(body.plugins[0].className, "CustomObjHandler");
    EXPECT_EQ(body.plugins[0].server, "ShapeMarker");
    // The lines are kept as text: the quotes stay, and so do the two blanks after the opening one.
    EXPECT_EQ(body.plugins[0].lines, (std::vector<std::string>{"4", "40000000", "\"  label with spaces\""}));

    const Item& spine = itemNamed(s, "Spine");
    EXPECT_EQ(spine.kind, ItemKind::Bone);
    EXPECT_EQ(spine.owner, body.id);
    EXPECT_EQ(spine.parent, body.id); // no parent line: its object
    EXPECT_TRUE(spine.active);
    EXPECT_EQ(spine.restPosition, (Vec3{0, 0, 0.5}));
    EXPECT_EQ(spine.restDirection, (Vec3{0, 90, 0}));
    EXPECT_EQ(spine.restLength, 1.802);
    EXPECT_EQ(spine.strength, 0.5);
    EXPECT_TRUE(spine.scaleStrength);
    EXPECT_EQ(spine.weightMap, "Spine Weights");
    EXPECT_TRUE(spine.weightMapOnly);
    EXPECT_TRUE(spine.normalize);
    EXPECT_EQ(spine.boneType, 1);
    EXPECT_TRUE(spine.ikAnchor);
    EXPECT_TRUE(spine.plugins.empty());

    const Item& neck = itemNamed(s, "Neck");
    EXPECT_EQ(neck.parent, 0x40000000u);
    // Neck has no BoneActive line, so this is the default.
    EXPECT_FALSE(neck.active);
    EXPECT_EQ(neck.goal, 0x10000002u); // GoalObject 3: the third object, 1-based
    EXPECT_EQ(neck.goalStrength, 2.0);
    EXPECT_TRUE(neck.fullTimeIK);
    EXPECT_TRUE(neck.matchGoalOrientation);
    EXPECT_TRUE(neck.keepGoalWithinReach);
    // HController, PController and BController fill the entries 3, 4 and 5, the rotation channels;
    // the others keep 0.
    EXPECT_EQ(neck.controllers, (std::array<int, 9>{0, 0, 0, 3, 3, 3, 0, 0, 0}));
    EXPECT_TRUE(neck.limits[4].set);
    EXPECT_EQ(neck.limits[4].min, -114.0);
    EXPECT_EQ(neck.limits[4].max, 0.0);
    // Only PLimits is written, so the neighbouring channel must stay without limits.
    EXPECT_FALSE(neck.limits[3].set);

    const Item& quick = itemNamed(s, "Handle -- left -- Door");
    EXPECT_TRUE(quick.null);
    // A null object loads no file. Its name is the rest of the line, in which '--' has no special
    // meaning.
    EXPECT_EQ(quick.path, "");
    EXPECT_EQ(quick.dissolve, 0.25);
    EXPECT_EQ(itemNamed(s, "Tail").owner, quick.id);

    const Item& light = itemNamed(s, "Key Light");
    // The camera is declared after the light, so the parent can be resolved only once its
    // declaration has been read.
    EXPECT_EQ(light.parent, 0x30000000u);
    EXPECT_EQ(light.color, (Vec3{1, 0.5, 0.25}));
    ASSERT_TRUE(light.intensityEnvelope.has_value());
    EXPECT_EQ(light.intensityEnvelope->keys, (std::vector<Key>{{0.8, 0, 0, {}}}));
    EXPECT_EQ(light.lightType, 1);

    const Item& camera = itemNamed(s, "Main Camera");
    // TargetItem takes an item number, unlike GoalObject 3 above, which counts objects.
    EXPECT_EQ(camera.target, quick.id);
    EXPECT_EQ(camera.controllers[3], 1);
    EXPECT_EQ(camera.zoomFactor, 2.5);

    ASSERT_EQ(s.plugins.size(), 2u);
    EXPECT_EQ(s.plugins[0].className, "MasterHandler");
    EXPECT_EQ(s.plugins[0].index, 1);
    EXPECT_EQ(s.plugins[0].server, "KestrelExporter");
    // Verbatim: indentation, inner and trailing blanks, an unmatched brace.
    EXPECT_EQ(s.plugins[0].lines,
              (std::vector<std::string>{"{ Version", "  17", "}",
                                        "  \"indented value\" with   inner blanks  ", "}"}));
    EXPECT_EQ(s.plugins[0].span, (headless::lws::SourceSpan{8, 14}));
    EXPECT_EQ(s.plugins[1].index, 2);
    // The server is the rest of the line, so a blank inside it does not cut it off.
    EXPECT_EQ(s.plugins[1].server, ".Standard Banks");
    EXPECT_TRUE(s.plugins[1].lines.empty());
}

TEST(LwsReader, CarriageReturnsChangeNothingButTheLineEnds) {
    std::string crlf;
    for (char c : kRig) {
        if (c == '\n') {
            crlf += '\r';
        }
        crlf += c;
    }
    const Scene withCR = mustRead(crlf);
    EXPECT_TRUE(withCR.crlf);
    // The line ends show up in the crlf flag alone. A '\r' left at the end of a name, a weight map
    // or a plug-in line would make the two contents differ.
    EXPECT_EQ(lws_test::content(withCR), lws_test::content(mustRead(kRig)));
}

// Revisions 4 and 5 carry the numbers; references match them exactly.
TEST(LwsReader, WrittenItemNumbersAreKept) {
    const Scene s = mustRead(R"(LWSC
5

LoadObjectLayer 1 10000003 G:crate.lwo
AddBone 40000003
BoneName Arm
GoalObject 10000007
AddBone
BoneName Hand
GoalObject 2
AddNullObject 10000007 Goal Null
AddLight 2000000A
ParentItem 10000003
AddCamera 30000005
ParentItem 40000003
)");
    ASSERT_EQ(s.items.size(), 6u);
    EXPECT_EQ(s.items[0].id, 0x10000003u);
    EXPECT_TRUE(s.items[0].idWritten);
    EXPECT_EQ(s.items[0].path, "G:crate.lwo");
    // The name drops the drive prefix as well as the extension.
    EXPECT_EQ(s.items[0].name, "crate");
    EXPECT_EQ(s.items[1].id, 0x40000003u);
    EXPECT_EQ(s.items[1].goal, 0x10000007u);
    // A bone without a number: its index and its object's written number.
    EXPECT_EQ(s.items[2].id, 0x40010003u);
    EXPECT_FALSE(s.items[2].idWritten);
    // Goal Null is the second object declared, though its number ends in 7: the ordinal follows
    // the order of declaration, not the written numbers. Arm reaches the same object by its
    // number.
    EXPECT_EQ(s.items[2].goal, 0x10000007u); // a small value is an object ordinal
    EXPECT_EQ(s.items[3].name, "Goal Null");
    EXPECT_EQ(s.items[3].id, 0x10000007u);
    EXPECT_EQ(s.items[4].id, 0x2000000au);
    EXPECT_EQ(s.items[4].parent, 0x10000003u);
    EXPECT_EQ(s.items[5].id, 0x30000005u);
    EXPECT_EQ(s.items[5].parent, 0x40000003u);
}

// Revision 1: one key list for all channels, frames for times, degrees,
// 1-based ParentObject, colours 0 to 255.
TEST(LwsReader, RevisionOneKeyLists) {
    const Scene s = mustRead(R"(LWSC
1

FramesPerSecond 25
LoadObject HD1:models/ship/Hull
ObjectMotion (unnamed)
  9
  2
  0 0 0 90 0 0 1 1 1
  0 0 0 0 0
  1 2 3 180 45 0 2 2 2
  50 1 0.5 0 -0.5
EndBehavior 2
ObjDissolve (envelope)
  1
  2
  0
  0 0 0 0 0
  1
  25 1 0 0 0
EndBehavior 1
AddNullObject Child
ParentObject 1
ObjectMotion (unnamed)
  9
  1
  0 0 0 0 0 0 1 1 1
  0 0 0 0 0
AddLight
LightName Sun
LightColor 255 51 0
LgtIntensity 0.5
)");
    ASSERT_EQ(s.items.size(), 3u);
    const Item& station = s.items[0];
    EXPECT_EQ(station.path, "HD1:models/ship/Hull");
    EXPECT_EQ(station.name, "Hull");
    // LoadObject names no layer, and 0 records that.
    EXPECT_EQ(station.layer, 0);
    ASSERT_TRUE(station.motion[0].has_value());
    // Each key takes two lines: the nine channel values, then the frame, a flag and three
    // parameters. For the second key of channel 0, frame 50 at 25 frames per second is time 2.0,
    // the flag 1 becomes shape 3, and 0.5, 0, -0.5 are the first three parameters.
    EXPECT_EQ(station.motion[0]->keys,
              (std::vector<Key>{{0, 0, 0, {}}, {1, 2.0, 3, {0.5, 0, -0.5, 0, 0, 0}}}));
    // The text gives only EndBehavior, which sets post; pre is 1 without being written.
    EXPECT_EQ(station.motion[0]->pre, 1);
    EXPECT_EQ(station.motion[0]->post, 2);
    // Exact comparison of doubles, so the reader's conversion has to round just as 90 * deg does.
    EXPECT_EQ(station.motion[3]->keys[0].value, 90 * deg);
    EXPECT_EQ(station.motion[3]->keys[1].value, 180 * deg);
    EXPECT_EQ(station.motion[4]->keys[1].value, 45 * deg);
    EXPECT_EQ(station.motion[8]->keys[1].value, 2.0);
    ASSERT_TRUE(station.dissolveEnvelope.has_value());
    // A list with one channel has one value per key. Frame 25 is time 1.0.
    EXPECT_EQ(station.dissolveEnvelope->keys, (std::vector<Key>{{0, 0, 0, {}}, {1, 1.0, 3, {}}}));
    EXPECT_EQ(station.dissolveEnvelope->post, 1);

    // ParentObject 1 means the first object, so the child gets that object's number.
    EXPECT_EQ(s.items[1].parent, station.id);
    EXPECT_EQ(s.items[1].motion[6]->keys, (std::vector<Key>{{1, 0, 0, {}}}));
    EXPECT_EQ(s.items[2].name, "Sun");
    // Divided by 255: 255 gives 1, 51 gives 0.2 and 0 stays 0.
    EXPECT_EQ(s.items[2].color, (Vec3{1, 0.2, 0}));
    EXPECT_EQ(s.items[2].intensity, 0.5);
}

TEST(LwsReader, EnvelopeDetails) {
    const Scene s = mustRead(R"(LWSC
3

LoadObjectLayer 1 a.lwo
ObjectMotion
NumChannels 3
Channel 0
{ Envelope
  3
  Key 1 -0.5 0
  Key 2 1 1 0 0 0 0.5 0.25 0
  Behaviors 3 5
  { ChannelHandler
    "Noise"
    0
  }
  Unknown 1
}
Channel 4
{ Envelope
  1
  Key -0 0 2 0 0 0 0 0 0
  Behaviors 0 4
}
ObjectDissolve (envelope)
{ Envelope
  1
  Key 0.5 0 0 0 0 0 0 0 0
  Behaviors 1 1
}
)");
    // at throws if there are no items, where an index would be undefined.
    const Item& a = s.items.at(0);
    ASSERT_TRUE(a.motion[0].has_value());
    const Envelope& x = *a.motion[0];
    // The first key line stops after the shape, and the six missing parameters count as 0.
    EXPECT_EQ(x.keys, (std::vector<Key>{{1, -0.5, 0, {}}, {2, 1, 1, {0, 0, 0, 0.5, 0.25, 0}}}));
    EXPECT_EQ(x.pre, 3);
    EXPECT_EQ(x.post, 5);
    // Lines in an envelope that the reader does not interpret are kept with their indentation. The
    // brace that closes ChannelHandler must not be taken for the end of the envelope, or 'Unknown
    // 1' would be lost.
    EXPECT_EQ(x.otherLines, (std::vector<std::string>{"  { ChannelHandler", "    \"Noise\"", "    0", "  }",
                                                      "  Unknown 1"}));
    ASSERT_TRUE(a.motion[4].has_value());
    EXPECT_EQ(a.motion[4]->keys[0].shape, 2);
    EXPECT_EQ(a.motion[4]->pre, 0);
    EXPECT_EQ(a.motion[4]->post, 4);
    ASSERT_TRUE(a.dissolveEnvelope.has_value());
    EXPECT_EQ(a.dissolveEnvelope->keys[0].value, 0.5);
    // Counts that differ from what follows are reported, the keys kept.
    EXPECT_EQ(s.warnings,
              (std::vector<std::string>{"test.lws:8: the envelope announces 3 keys, but has 2",
                                        "test.lws:6: NumChannels 3, but the motion has 2 channels"}));
}

// Lines and blocks nobody interprets are passed over, even ones that look
// like keys or declarations inside a block.
TEST(LwsReader, SkipsUnknownLinesAndTheirBlocks) {
    const Scene s = mustRead(R"(LWSC
5

LoadObjectLayer 1 10000000 a.lwo
SomethingNew 1 2 3
{ Unknown
  { Nested
    AddLight 20000000
    Key 1 2 3
  }
}
NodeDisplacement 0
{ Nodal_Block
  Server "Displacement"
}
ShadowOptions 7
DataOverlayLabel  
GraphEditorData
{ GraphEd_Favorites
}
{ GE_Expression_Lib
  1
}
AnimationSaver Frames Writer
some data
EndPlugin
)");
    // The AddLight line inside the nested block must not declare a second item.
    ASSERT_EQ(s.items.size(), 1u);
    EXPECT_EQ(s.items[0].span, (headless::lws::SourceSpan{4, 16}));
    ASSERT_EQ(s.plugins.size(), 1u);
    // AnimationSaver opens a block without the word Plugin but is closed by EndPlugin as well, and
    // it is listed with the scene's plug-ins. 'some data' is kept, not read as a keyword.
    EXPECT_EQ(s.plugins[0].className, "AnimationSaver");
    EXPECT_EQ(s.plugins[0].server, "Frames Writer");
    EXPECT_EQ(s.plugins[0].lines, std::vector<std::string>{"some data"});
}

} // namespace
