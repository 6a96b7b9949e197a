// The sequence phase: the IK pass, the sequence records with their flags,
// triggers and ground frames, and the node, visibility and IFL tracks laid
// out in the shape's shared key lists.
#include "sequence_fixture.h"

#include "build/export_command.h"
#include "plugins/material_attributes.h"
#include "plugins/material_shader.h"

#include <filesystem>
#include <functional>
#include <unistd.h>

namespace {

// Runs whole builds over headless scenes with sequences and checks what they add to the shape:
// sequence records, triggers, ground frames and the node, visibility and IFL tracks. The sequences
// share the key lists, so a record finds its keys through its first-key indices and member sets,
// and the tests compare these with the lists themselves. Scene, preview range and settings have to
// be ready before build(), which steps the host through the preview range for IK and samples the
// keys. Tests of a refused file go through exportShapeFile, which reports to the host.
class SequencePhaseTest : public SequenceTest {};

TEST_F(SequencePhaseTest, KeysAreSampledOnTheScenesClockWhateverTheSequenceFPS) {
    struct Case {
        double sceneFps;
        std::int32_t start, end, fps;
        float duration;
    } cases[] = {{30, 10, 40, 30, 1.0f}, {24, 0, 12, 30, 0.4f}, {24, 5, 53, 24, 2.0f}};
    const LWItemID mover = addNodeItem("Mover");
    // x is the time in seconds.
    scene.keyPosition(mover, 0.0, 0.0, 0.0, 0.0);
    scene.keyPosition(mover, 100.0, 100.0, 0.0, 0.0);
    for (const Case& c : cases) {
        data.SequenceList.clear();
        // Changing the rate does not move the keys set above, which are placed in seconds.
        scene.timing.framesPerSecond = c.sceneFps;
        addNode(addSequence("walk", c.start, c.end, c.fps), mover, kNodePosition | kNodeRotation);

        KSH::Shape shape = build();
        ASSERT_EQ(shape.sequences.size(), 1u);
        const KSH::Sequence& s = shape.sequences[0];
        const int keys = c.end - c.start;
        EXPECT_EQ(shape.names[s.nameIndex], "walk");
        EXPECT_EQ(s.keyframeCount, keys);
        EXPECT_EQ(s.duration, c.duration);
        EXPECT_EQ(s.flags, 0u);
        ASSERT_EQ(shape.nodeTranslations.size(), static_cast<std::size_t>(keys));
        ASSERT_EQ(shape.nodeRotations.size(), static_cast<std::size_t>(keys));
        for (int j = 0; j < keys; ++j)
            EXPECT_TRUE(
                near(shape.nodeTranslations[j], {static_cast<float>((c.start + j) / c.sceneFps), 0, 0}))
                << "fps " << c.sceneFps << " key " << j;
        EXPECT_TRUE(monitorShows("-- Exporting node 0 Mover"));
    }
}

// A key the file cannot carry as a number refuses the shape, naming the node
// and the sequence; the rest position at the initial time is sound.
TEST_F(SequencePhaseTest, AKeyThatIsNotFiniteRefusesTheShape) {
    const LWItemID mover = addNodeItem("Mover");
    scene.keyPosition(mover, 0.0, 0.0, 0.0, 0.0);
    // 1e40 is a valid double but past the largest float, about 3.4e38. At 30 frames a second it is
    // reached at frame 3; frame 0 is still 0, and frame 1 on the way up is already too large.
    scene.keyPosition(mover, 0.1, 1e40, 0.0, 0.0);
    addNode(addSequence("walk", 0, 10), mover, kNodePosition);
    refreshObjects(data);
    openProgress("test", 10, 1000, "Starting...");
    // The builder is run by hand, with the object list and progress window prepared first, because
    // the refusal text is read from it after it has failed.
    CLWShapeBuilder builder(data, prefs);
    EXPECT_FALSE(builder.build());
    closeProgress();
    EXPECT_EQ(builder.refusalLine1(),
              "Node Mover in sequence walk: a translation key at frame 1 is not finite.");
}

TEST_F(SequencePhaseTest, FlagsFollowTheSettings) {
    const LWItemID node = addNodeItem("Node");
    // Makes a setting for one scale type. Both values are captured by copy because the returned
    // function outlives this call and its parameter.
    auto scaled = [node](std::int32_t type) {
        return [node, type](SequenceInfo& seq) {
            setNodeBits(seq, node, kNodeScale);
            seq.ScaleType = type;
        };
    };
    auto blend = [](SequenceInfo& seq) { seq.Blend = 1; };
    auto cyclic = [](SequenceInfo& seq) { seq.Cyclic = 1; };
    auto trigger = [](SequenceInfo& seq) { addTrigger(seq, 1, 2, 1, 0); };
    // Each setting adds a bit of its own, so the last row is the sum 0x02 + 0x08 + 0x10 + 0x20 =
    // 0x3A. Position and rotation, which each row has, set no bit.
    struct Case {
        const char* what;
        std::vector<std::function<void(SequenceInfo&)>> settings;
        std::uint32_t flags;
    } cases[] = {
        {"plain", {}, 0x00},
        {"uniform scale", {scaled(0)}, 0x01},
        {"aligned scale", {scaled(1)}, 0x02},
        {"blend", {blend}, 0x08},
        {"cyclic", {cyclic}, 0x10},
        {"trigger", {trigger}, 0x20},
        {"everything", {scaled(1), blend, cyclic, trigger}, 0x3A},
    };
    for (const Case& c : cases) {
        data.SequenceList.clear();
        SequenceInfo& seq = addSequence("seq", 0, 4);
        addNode(seq, node, kNodePosition | kNodeRotation);
        for (const auto& set : c.settings)
            set(seq);

        KSH::Shape shape = build();
        ASSERT_EQ(shape.sequences.size(), 1u) << c.what;
        const KSH::Sequence& s = shape.sequences[0];
        EXPECT_EQ(s.flags, c.flags) << c.what;
        const bool scale = (c.flags & 0x03) != 0;
        // Without a scale the set is empty, not a set of one false entry, so its size depends on
        // the flag.
        EXPECT_EQ(s.scaleNodes, scale ? members({0}, 1) : KSH::IntegerSet{}) << c.what;
        EXPECT_EQ(shape.nodeUniformScales.size(), (c.flags & 0x01) ? 4u : 0u) << c.what;
        EXPECT_EQ(shape.nodeAlignedScales.size(), (c.flags & 0x02) ? 4u : 0u) << c.what;
    }
}

// The top bit of the word is the state, the next the invert setting, and the number sits below:
// number 3 with both is 0xC0000003. The position is the trigger's share of the way from start to
// end, so frame 16 in 10 to 40 is 6 / 30 = 0.2, and a trigger on the end frame is kept and gives
// 1.
TEST_F(SequencePhaseTest, TriggerWordsCarryTheStateBitsAndTheirPlaceInTheSequence) {
    struct Case {
        std::int32_t number, frame, state, invert;
        std::uint32_t word;
        float position;
    } cases[] = {
        {2, 25, 1, 0, 0x80000002u, 0.5f},
        {7, 10, 0, 1, 0x40000007u, 0.0f},
        {3, 40, 1, 1, 0xC0000003u, 1.0f},
        {5, 16, 0, 0, 5u, 0.2f},
    };
    SequenceInfo& first = addSequence("first", 10, 40);
    for (const Case& c : cases)
        addTrigger(first, c.number, c.frame, c.state, c.invert);
    addTrigger(addSequence("second", 0, 10), 9, 5, 1, 0);

    KSH::Shape shape = build();
    ASSERT_EQ(shape.sequences.size(), 2u);
    EXPECT_EQ(shape.sequences[0].firstTrigger, 0);
    EXPECT_EQ(shape.sequences[0].triggerCount, 4);
    EXPECT_EQ(shape.sequences[1].firstTrigger, 4);
    EXPECT_EQ(shape.sequences[1].triggerCount, 1);
    ASSERT_EQ(shape.triggers.size(), 5u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(shape.triggers[i].state, cases[i].word) << i;
        EXPECT_EQ(shape.triggers[i].position, cases[i].position) << i;
    }
    EXPECT_EQ(shape.triggers[4].state, 0x80000009u);
    EXPECT_EQ(shape.triggers[4].position, 0.5f);
}

// Each track holds one block of K keys per member, in node order, and each
// sequence's blocks follow the previous sequence's.
TEST_F(SequencePhaseTest, TracksAreBlocksPerMemberAfterThePreviousSequencesKeys) {
    const LWItemID a = addNodeItem("A");
    const LWItemID b = addNodeItem("B");
    const LWItemID c = addNodeItem("C");
    // Three different values show the axis order: doubled by ScaleFactor and with y and z
    // exchanged, (1, 2, 3) becomes (2, 6, 4). The aligned scale of C goes the same way.
    scene.setPosition(a, 1.0, 2.0, 3.0);
    scene.setRotation(a, 0.25, 0.0, 0.0);
    scene.setRotation(b, 0.0, 0.5, 0.0);
    scene.setScale(c, 1.0, 2.0, 3.0);
    data.ScaleFactor = 2.0f;
    SequenceInfo& one = addSequence("one", 0, 4);
    addNode(one, a, kNodePosition | kNodeRotation);
    addNode(one, b, kNodeRotation);
    addNode(one, c, kNodeScale);
    SequenceInfo& two = addSequence("two", 0, 2);
    // A uniform scale here, against the aligned one in the first sequence, puts the two sequences'
    // scale keys into separate lists.
    two.ScaleType = 0;
    addNode(two, b, kNodePosition | kNodeRotation);
    addNode(two, c, kNodeScale);

    KSH::Shape shape = build();
    ASSERT_EQ(shape.sequences.size(), 2u);
    const KSH::Sequence& s1 = shape.sequences[0];
    EXPECT_EQ(s1.translationNodes, members({0}, 3));
    EXPECT_EQ(s1.rotationNodes, members({0, 1}, 3));
    EXPECT_EQ(s1.scaleNodes, members({2}, 3));
    EXPECT_EQ(s1.flags, 0x02u);
    EXPECT_EQ(s1.firstTranslationKey, 0);
    EXPECT_EQ(s1.firstRotationKey, 0);
    EXPECT_EQ(s1.firstScaleKey, 0);
    const KSH::Sequence& s2 = shape.sequences[1];
    EXPECT_EQ(s2.translationNodes, members({1}, 3));
    EXPECT_EQ(s2.rotationNodes, members({1}, 3));
    EXPECT_EQ(s2.scaleNodes, members({2}, 3));
    EXPECT_EQ(s2.flags, 0x01u);
    EXPECT_EQ(s2.firstTranslationKey, 4);
    // The first sequence has two rotation members of four keys, so this one starts at 8; with one
    // translation member it starts at 4.
    EXPECT_EQ(s2.firstRotationKey, 8);
    EXPECT_EQ(s2.firstScaleKey, 0) << "the first uniform scale";

    ASSERT_EQ(shape.nodeTranslations.size(), 6u);
    ASSERT_EQ(shape.nodeRotations.size(), 10u);
    ASSERT_EQ(shape.nodeAlignedScales.size(), 4u);
    ASSERT_EQ(shape.nodeUniformScales.size(), 2u);
    for (int j = 0; j < 4; ++j) {
        EXPECT_TRUE(near(shape.nodeTranslations[j], {2.0f, 6.0f, 4.0f})) << j;
        EXPECT_TRUE(nearRotation(shape.nodeRotations[j], keyOf(0.25f, 0, 0))) << j;
        EXPECT_TRUE(nearRotation(shape.nodeRotations[4 + j], keyOf(0, 0.5f, 0))) << j;
        EXPECT_TRUE(near(shape.nodeAlignedScales[j], {2.0f, 6.0f, 4.0f})) << j;
    }
    for (int j = 0; j < 2; ++j) {
        EXPECT_TRUE(near(shape.nodeTranslations[4 + j], {0, 0, 0})) << j;
        EXPECT_TRUE(nearRotation(shape.nodeRotations[8 + j], keyOf(0, 0.5f, 0))) << j;
        // The host scale (1, 2, 3) gives 1 * 2; the mean or the largest factor would have given 4
        // or 6.
        EXPECT_EQ(shape.nodeUniformScales[j], 2.0f) << "a uniform scale of 1 with ScaleFactor 2";
    }
    std::vector<std::string> lines = monitorLines();
    std::vector<std::string> exporting;
    for (const std::string& line : lines)
        if (line.rfind("-- Exporting node", 0) == 0)
            exporting.push_back(line);
    // C has scale alone and is not announced; B is, once for each sequence.
    EXPECT_EQ(exporting, (std::vector<std::string>{"-- Exporting node 0 A", "-- Exporting node 1 B",
                                                   "-- Exporting node 1 B"}));
}

TEST_F(SequencePhaseTest, ABlendSequenceIsRelativeToItsReferenceFrame) {
    const LWItemID node = addNodeItem("Node");
    // Position x and heading grow with the time in seconds.
    scene.keyPosition(node, 0.0, 0.0, 1.0, 0.0);
    scene.keyPosition(node, 10.0, 10.0, 1.0, 0.0);
    scene.keyRotation(node, 0.0, 0.0, 0.0, 0.0);
    scene.keyRotation(node, 10.0, 10.0, 0.0, 0.0);
    // The reference is frame 3, inside the range, so key 3 is zero and earlier keys are negative:
    // key 0 lies at -3 / 30 = -0.1 in both x and heading.
    SequenceInfo& seq = addSequence("blend", 0, 6);
    seq.Blend = 1;
    seq.BlendReferenceFrame = 3;
    addNode(seq, node, kNodePosition | kNodeRotation);

    KSH::Shape shape = build();
    ASSERT_EQ(shape.sequences.size(), 1u);
    EXPECT_EQ(shape.sequences[0].flags, 0x08u);
    ASSERT_EQ(shape.nodeRotations.size(), 6u);
    EXPECT_EQ(shape.nodeRotations[3], KSH::kIdentityQuaternion);
    EXPECT_EQ(shape.nodeTranslations[3], (KSH::Point{0, 0, 0}));
    for (int j = 0; j < 6; ++j) {
        const float offset = static_cast<float>(j - 3) / 30.0f;
        EXPECT_TRUE(near(shape.nodeTranslations[j], {offset, 0, 0})) << j;
        EXPECT_TRUE(nearRotation(shape.nodeRotations[j], keyOf(offset, 0, 0))) << j;
    }
}

TEST_F(SequencePhaseTest, GroundFramesAreInShapeAxesAndNotScaled) {
    data.ScaleFactor = 2.0f;
    SequenceInfo& first = addSequence("first", 0, 4);
    first.UseGroundTransform = 1;
    first.GroundTranslation = {1.0f, 2.0f, 3.0f};
    // The translation is filled in but UseGroundTransform is left off, so it must be ignored.
    addSequence("none", 0, 4).GroundTranslation = {7.0f, 7.0f, 7.0f};
    SequenceInfo& third = addSequence("third", 0, 4);
    third.UseGroundTransform = 1;
    third.GroundTranslation = {4.0f, 5.0f, 6.0f};

    KSH::Shape shape = build();
    ASSERT_EQ(shape.sequences.size(), 3u);
    // First key and key count of each sequence. The one without ground frames has 0 and 0, and the
    // third begins at 1, as the second added nothing.
    const std::int32_t expected[3][2] = {{0, 1}, {0, 0}, {1, 1}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(shape.sequences[i].firstGroundKey, expected[i][0]) << i;
        EXPECT_EQ(shape.sequences[i].groundKeyCount, expected[i][1]) << i;
    }
    ASSERT_EQ(shape.groundTranslations.size(), 2u);
    EXPECT_EQ(shape.groundTranslations[0], (KSH::Point{1.0f, 3.0f, 2.0f}));
    EXPECT_EQ(shape.groundTranslations[1], (KSH::Point{4.0f, 6.0f, 5.0f}));
    ASSERT_EQ(shape.groundRotations.size(), 2u);
    EXPECT_EQ(shape.groundRotations[0], KSH::kIdentityQuaternion);
    EXPECT_EQ(shape.groundRotations[1], KSH::kIdentityQuaternion);
}

// The IK channel creator keys the solved angles while the IK pass steps
// through the preview range; the keys read them back. An IK angle without
// its channel keeps the rotation parameter.
TEST_F(SequencePhaseTest, IKSolvedRotationsRecordedDuringTheIKPassAreReadBack) {
    const LWItemID rig = addNodeItem("Rig");
    const LWItemID thigh = scene.addBone(rig, "Thigh");
    const LWItemID shin = scene.addBone(rig, "Shin");
    for (LWItemID bone : {thigh, shin}) {
        // The rotation parameter differs from the solved angles below, so the keys tell which
        // source was read. Bank stays under keyframe control and must come out as 0.05, although
        // the solved bank is 0.9.
        scene.setRotation(bone, 0.2, 0.1, 0.05);
        scene.setControllers(bone, LWIP_ROTATION, LWMC_IK, LWMC_IK, LWMC_KEYFRAMES);
        for (LWFrame f = 0; f <= 12; ++f)
            scene.setSolvedRotation(bone, f, {0.3 + 0.01 * f, -0.2 + 0.02 * f, 0.9});
    }
    // Thigh alone gets the creator. Shin has the same solved angles but no recorded channels, so
    // it falls back on 0.2, 0.1 and 0.05.
    applyIKChannelCreator(thigh);
    // The preview range has to cover the sampled frames 2 to 9, or some keys would have no angle
    // recorded for them.
    scene.timing.previewStart = 0;
    scene.timing.previewEnd = 12;
    SequenceInfo& seq = addSequence("reach", 2, 10);
    addNode(seq, thigh, kNodeRotation);
    addNode(seq, shin, kNodeRotation);

    KSH::Shape shape = build();
    std::vector<std::string> frames;
    for (int f = 0; f <= 12; ++f)
        frames.push_back("GoToFrame " + std::to_string(f));
    EXPECT_EQ(goToFrameCommands(), frames);
    EXPECT_EQ(scene.timing.currentFrame, 12);
    const std::vector<std::string> lines = monitorLines();
    const auto building = std::find(lines.begin(), lines.end(), "Building animation sequences");
    ASSERT_NE(building, lines.end());
    EXPECT_EQ(*(building + 1), "Building each frame for IK");

    ASSERT_EQ(shape.nodeRotations.size(), 16u);
    EXPECT_EQ(shape.sequences[0].rotationNodes, members({1, 2}, 3));
    for (int j = 0; j < 8; ++j) {
        const int f = 2 + j;
        EXPECT_TRUE(nearRotation(shape.nodeRotations[j], keyOf(0.3f + 0.01f * f, -0.2f + 0.02f * f, 0.05f)))
            << j;
        EXPECT_TRUE(nearRotation(shape.nodeRotations[8 + j], keyOf(0.2f, 0.1f, 0.05f)))
            << "no KSHIK channels " << j;
    }
}

// An item that matches its IK goal's orientation takes the goal's world
// rotation relative to the item's parent.
TEST_F(SequencePhaseTest, GoalOrientationReplacesTheRotationOnlyWithTheFlag) {
    const LWItemID rig = addNodeItem("Rig");
    // Headings about one axis simply add: the goal's 0.9 less the rig's 0.3 leaves 0.6, where the
    // hand's own value is 0.1.
    scene.setRotation(rig, 0.3, 0.0, 0.0);
    const LWItemID hand = scene.addBone(rig, "Hand");
    scene.setRotation(hand, 0.1, 0.0, 0.0);
    const LWItemID target = scene.addObject("Target");
    scene.setPosition(target, 5.0, 0.0, 0.0);
    scene.setRotation(target, 0.9, 0.0, 0.0);
    addNode(addSequence("grab", 0, 2), hand, kNodeRotation);
    for (bool orient : {true, false}) {
        scene.setGoal(hand, target, orient);
        KSH::Shape shape = build();
        ASSERT_EQ(shape.nodeRotations.size(), 2u);
        EXPECT_TRUE(nearRotation(shape.nodeRotations[0], keyOf(orient ? 0.6f : 0.1f, 0, 0))) << orient;
    }
}

// Members are the exported mesh objects the sequence lists for visibility;
// an entry that is no exported mesh object is skipped.
TEST_F(SequencePhaseTest, VisibilityKeysFollowTheDissolveOfTheListedMeshObjects) {
    const LWItemID hull = addTriangle("Hull");
    const LWItemID null = addNodeItem("Null");
    const LWItemID ghost = addTriangle("Ghost");
    const LWItemID sail = addTriangle("Sail");
    exportAs(hull, kExportMeshOrNode);
    exportAs(ghost, kDoNotExport);
    exportAs(sail, kExportMeshOrNode);
    scene.keyDissolve(sail, 0.0, 0.0);
    scene.keyDissolve(sail, 1.0, 1.0);
    scene.setDissolve(hull, 0.5);
    SequenceInfo& seq = addSequence("fade", 3, 6);
    // The entries other than Sail's are left out for a reason each: Null has no mesh, Ghost is not
    // exported, and Hull's entry has no visibility bit.
    addObject(seq, null, kObjectVisibility);
    addObject(seq, ghost, kObjectVisibility);
    addObject(seq, sail, kObjectVisibility);
    addObject(seq, hull, 0);

    KSH::Shape shape = build();
    ASSERT_EQ(shape.objects.size(), 2u);
    ASSERT_EQ(shape.sequences.size(), 1u);
    const KSH::Sequence& s = shape.sequences[0];
    // Member sets go by object index, with Hull as 0 and Sail as 1; the skipped items take no
    // index.
    EXPECT_EQ(s.visibilityObjects, members({1}, 2));
    // The two objects' own states come first in the shared list, so the sequence's keys start at
    // 2.
    EXPECT_EQ(s.firstObjectStateKey, 2);
    ASSERT_EQ(shape.objectStates.size(), 2u + 3u);
    for (int j = 0; j < 3; ++j) {
        const KSH::ObjectState& state = shape.objectStates[2 + j];
        // Key 0 is frame 3: the dissolve has reached 3 / 30, so the visibility is 0.9.
        EXPECT_NEAR(state.visibility, 1.0f - (3 + j) / 30.0f, 1e-6f) << j;
        EXPECT_EQ(state.frameIndex, 0);
        EXPECT_EQ(state.materialFrameIndex, 0);
    }
}

// The host calls this to have a handler filled in; the cast relies on its being registered as a
// shader, where the handler is an LWShaderHandler.
int activateMaterialAttributes(void* handler) {
    setMaterialAttributesCallbacks(*static_cast<LWShaderHandler*>(handler));
    return AFUNC_OK;
}

TEST_F(SequencePhaseTest, AnIflMaterialIsAnimatedWhenTheSequenceListsItsSurfacesKey) {
    host.registerShader(kMaterialAttributesServer, activateMaterialAttributes);
    std::vector<LWSurfaceID> surfaces;
    for (const char* name : {"Water", "Rock", "Lava"}) {
        surfaces.push_back(scene.addSurface(name, "objects/pond.lwo"));
        ASSERT_TRUE(host.applySurfaceShader(surfaces.back(), kMaterialAttributesServer));
    }
    // Reaches the settings behind a surface's first shader. The pointer leads into the live
    // instance, so a change made through it is what the build reads.
    auto attributes = [&](int i) {
        return static_cast<CLWESData*>(host.surfaceShader(surfaces[i], 0)->instance);
    };
    // Water and Lava become IFL materials 0 and 1. Rock takes no index, so Lava is not 2 as among
    // the surfaces.
    attributes(0)->IsIFL = 1;
    attributes(2)->IsIFL = 1;
    SequenceInfo& flow = addSequence("flow", 0, 2);
    addIflMaterial(flow, attributes(2)->MaterialKey);
    // Listing a surface that makes no IFL material changes nothing.
    addIflMaterial(flow, attributes(1)->MaterialKey);
    addSequence("still", 0, 2);

    KSH::Shape shape = build();
    ASSERT_EQ(shape.iflMaterials.size(), 2u);
    ASSERT_EQ(shape.sequences.size(), 2u);
    EXPECT_EQ(shape.sequences[0].animatedIflMaterials, (KSH::IntegerSet{false, true}));
    // A sequence that lists none still gets a set with one false entry for each IFL material.
    EXPECT_EQ(shape.sequences[1].animatedIflMaterials, (KSH::IntegerSet{false, false}));
}

// The third member set a sequence cannot hold more than 1024 of.
TEST_F(SequencePhaseTest, MoreIflMaterialsThanASequenceCanAnimateAreRefused) {
    host.registerShader(kMaterialAttributesServer, activateMaterialAttributes);
    // One more than the limit of 1024. The sequence lists none of them: the count in the shape
    // alone decides.
    for (int i = 0; i < 1025; ++i) {
        LWSurfaceID surface = scene.addSurface("S" + std::to_string(i), "objects/many.lwo");
        ASSERT_TRUE(host.applySurfaceShader(surface, kMaterialAttributesServer));
        static_cast<CLWESData*>(host.surfaceShader(surface, 0)->instance)->IsIFL = 1;
    }
    addSequence("flicker", 0, 2);
    const std::filesystem::path file =
        std::filesystem::path(KESTREL_TEST_TMP) / ("flicker_" + std::to_string(::getpid()) + ".ksh");
    data.KSHFileName = file.string();
    EXPECT_EQ(exportShapeFile(data, prefs), ExportResult::Failed);
    ASSERT_FALSE(host.messages().empty());
    EXPECT_EQ(host.messages().back().line1, "The sequence flicker cannot be written to a KSH file.");
    EXPECT_EQ(host.messages().back().line2,
              "the shape has 1025 IFL materials, more than the 1024 a sequence can animate");
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(SequencePhaseTest, TheIKPassRunsWithAnEmptyListAndNotWithoutSequences) {
    scene.timing.previewStart = 3;
    scene.timing.previewEnd = 5;
    // Set by hand, as no addSequence call does it here; an empty list still runs the IK pass over
    // both ends of the preview range.
    data.ExportSequences = 1;
    KSH::Shape shape = build();
    EXPECT_TRUE(shape.sequences.empty());
    EXPECT_EQ(goToFrameCommands(), (std::vector<std::string>{"GoToFrame 3", "GoToFrame 4", "GoToFrame 5"}));
    EXPECT_TRUE(monitorShows("Building animation sequences"));

    host.clearRecords();
    addNode(addSequence("walk", 0, 4), addNodeItem("Node"), kNodeRotation);
    // Has to follow addSequence, which turns the setting on.
    data.ExportSequences = 0;
    shape = build();
    EXPECT_TRUE(shape.sequences.empty());
    EXPECT_TRUE(shape.nodeRotations.empty());
    EXPECT_TRUE(goToFrameCommands().empty());
    EXPECT_TRUE(monitorShows("Animation Sequences not exported"));
}

// More nodes or objects than a sequence's member sets can hold: the export
// is refused with the sequence's name rather than written. Meshes hung on
// "Root" instead of being nodes give many objects on few nodes.
TEST_F(SequencePhaseTest, AShapeTooLargeForItsSequencesIsRefusedNamingTheSequence) {
    const struct {
        // Decides whether the items get a polygon. In the first case 1025 items without one become
        // nodes; in the second the meshes hang on Root, which keeps the nodes below their limit so
        // that the objects' own limit is met.
        bool meshes;
        std::int32_t meshesAsNodes;
        const char* problem;
    } cases[] = {
        {false, 1, "the shape has 1025 nodes, more than the 1024 a sequence can animate"},
        {true, 0, "the shape has 1025 objects, more than the 1024 a sequence can animate"},
    };
    for (const auto& c : cases) {
        scene.items.clear();
        host.clearRecords();
        for (int i = 0; i < 1025; ++i) {
            LWItemID item = scene.addObject("N" + std::to_string(i));
            if (c.meshes)
                scene.addPolygon(item,
                                 {scene.addPoint(item, 0, 0, 0), scene.addPoint(item, 1, 0, 0),
                                  scene.addPoint(item, 0, 1, 0)},
                                 "Default");
        }
        // Drops the records of the removed items, then has the list filled anew from the scene, so
        // that the loop below sets the export type on current records.
        data.ObjectInfoList.clear();
        refreshObjects(data);
        for (const auto& record : data.ObjectInfoList)
            record->ExportType = kExportMeshOrNode;
        data.ExportMeshesAsNodes = c.meshesAsNodes;
        data.SequenceList.clear();
        addSequence("crowd", 0, 2);
        // Every frame of the IK pass evaluates every item.
        scene.timing.previewEnd = 0;
        const std::filesystem::path file =
            std::filesystem::path(KESTREL_TEST_TMP) / ("crowd_" + std::to_string(::getpid()) + ".ksh");
        data.KSHFileName = file.string();
        refreshObjects(data);
        EXPECT_EQ(exportShapeFile(data, prefs), ExportResult::Failed) << c.problem;
        ASSERT_FALSE(host.messages().empty());
        EXPECT_EQ(host.messages().back().line1, "The sequence crowd cannot be written to a KSH file.");
        EXPECT_EQ(host.messages().back().line2, c.problem);
        EXPECT_FALSE(std::filesystem::exists(file));
    }
}

} // namespace
