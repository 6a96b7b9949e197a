// kshimport's plan in process, on shapes written by the shape library and
// read back by kshinfo's reader: the angles of stored rotations, and what
// the round trip through the exporter does not show (normal maps, blend
// keys, billboard words it never makes, the notes for what is dropped).
#include "host_rotation.h"
#include "import_plan.h"
#include "shape/primitives.h"
#include "shape/shape.h"
#include "shape/shape_writer.h"
#include "shape_file_reader.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

using kshimport::Plan;

constexpr double kPi = std::numbers::pi;

kshinfo::ShapeFileInfo writtenAndRead(const KSH::Shape& shape) {
    std::ostringstream out;
    EXPECT_TRUE(KSH::writeShape(shape, out));
    const std::string bytes = out.str();
    auto read =
        kshinfo::readShapeFile(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    EXPECT_TRUE(read.file) << read.error;
    return read.file ? *read.file : kshinfo::ShapeFileInfo{};
}

// One node "Body-node" holding the object "Body" with one mesh, one detail.
KSH::Shape oneObject(const KSH::Mesh& mesh) {
    KSH::Shape shape;
    shape.nodes.push_back({shape.addName("Body-node"), -1});
    shape.restRotations.push_back({0, 0, 0, 1});
    shape.restTranslations.push_back({0, 0, 0});
    KSH::Detail detail;
    detail.nameIndex = shape.addName("Detail-1");
    detail.size = 64;
    shape.details.push_back(detail);
    KSH::Object object;
    object.nameIndex = shape.addName("Body");
    object.meshCount = 1;
    object.nodeIndex = 0;
    shape.objects.push_back(object);
    shape.objectStates.push_back({1.0f, 0, 0});
    shape.meshes.push_back(mesh);
    shape.subShapes.push_back({0, 0, 0, 1, 1, 0});
    shape.materials.push_back({"wood", 0x43, 0, -1, -1, 1.0f, 0.0f});
    shape.computeBounds();
    shape.computeCenter();
    shape.computeRadius();
    shape.computeCylinderRadius();
    return shape;
}

// Two triangles of a unit quad in the xy plane, wound as the exporter
// winds faces whose normal is +z.
KSH::Mesh quad(const std::vector<KSH::Point>& normals) {
    KSH::Mesh mesh(KSH::Mesh::StandardType);
    mesh.vertices = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}};
    mesh.texCoords.resize(4);
    mesh.normals = normals;
    mesh.encodedNormals.assign(4, 0);
    mesh.indices = {0, 1, 2, 0, 2, 3};
    mesh.primitives = {{0, 6, KSH::Primitive::Indexed | 0}};
    mesh.verticesPerFrame = 4;
    mesh.computeBounds();
    mesh.computeCenter();
    mesh.computeRadius();
    return mesh;
}

KSH::Shape flatBody() {
    return oneObject(quad(std::vector<KSH::Point>(4, {0, 0, 1})));
}

Plan imported(const KSH::Shape& shape) {
    return kshimport::planImport(writtenAndRead(shape), {}, "o", "x.ksh");
}

const headless::lwo2::VertexMap* normalMap(const Plan& plan) {
    for (const headless::lwo2::VertexMap& map : plan.objectFiles.at(0).object.layers.at(0).vertexMaps)
        if (map.type == headless::lwo2::toId("NORM"))
            return &map;
    return nullptr;
}

// A sequence of one node and one object animating nothing yet.
KSH::Sequence sequenceOf(KSH::Shape& shape, const char* name, std::uint32_t flags, std::int32_t keyframes) {
    KSH::Sequence sequence;
    sequence.nameIndex = shape.addName(name);
    sequence.flags = flags;
    sequence.keyframeCount = keyframes;
    sequence.duration = static_cast<float>(keyframes) / 30.0f;
    sequence.rotationNodes = KSH::IntegerSet(1, false);
    sequence.translationNodes = KSH::IntegerSet(1, false);
    sequence.visibilityObjects = KSH::IntegerSet(1, false);
    return sequence;
}

bool noted(const Plan& plan, const std::string& part) {
    for (const std::string& note : plan.notes)
        if (note.find(part) != std::string::npos)
            return true;
    return false;
}

TEST(KshimportRotation, StoredRotationsGiveBackTheirHeadingPitchAndBank) {
    const struct {
        double heading, pitch, bank;
    } cases[] = {{0, 0, 0},        {kPi / 2, 0, 0},  {0, kPi / 6, 0},   {0, 0, -kPi / 4},
                 {0.3, -0.2, 0.1}, {-2.5, 1.2, 3.0}, {3.1, -1.4, -3.1}, {kPi / 3, kPi / 4, kPi / 5}};
    for (const auto& c : cases) {
        // As the exporter stores them: fromEuler(pitch, bank, heading).
        const KSH::Quat16 stored = KSH::toQuat16(KSH::fromEuler(
            static_cast<float>(c.pitch), static_cast<float>(c.bank), static_cast<float>(c.heading)));
        const std::array<double, 3> hpb =
            kshimport::headingPitchBank(kshimport::fromStored({stored.x, stored.y, stored.z, stored.w}));
        EXPECT_NEAR(hpb[0], c.heading, 1e-3) << c.heading << " " << c.pitch << " " << c.bank;
        EXPECT_NEAR(hpb[1], c.pitch, 1e-3) << c.heading << " " << c.pitch << " " << c.bank;
        EXPECT_NEAR(hpb[2], c.bank, 1e-3) << c.heading << " " << c.pitch << " " << c.bank;
    }
}

TEST(KshimportPlan, OnlyNormalsTheHostWouldNotGiveGoIntoTheNormalMap) {
    const KSH::Point up{0, 0, 1};
    const Plan flat = imported(oneObject(quad({up, up, up, up})));
    EXPECT_EQ(normalMap(flat), nullptr);

    // Vertex 2 leans over: only it is in the map, in the host's axes.
    const float s = static_cast<float>(std::sqrt(0.5));
    const Plan bent = imported(oneObject(quad({up, up, {s, 0, s}, up})));
    const headless::lwo2::VertexMap* map = normalMap(bent);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->points, (std::vector<std::uint32_t>{2}));
    EXPECT_EQ(map->values, (std::vector<float>{s, s, 0}));
}

TEST(KshimportPlan, ABillboardWordIsDecodedIntoItsDetailSettings) {
    KSH::Shape shape = flatBody();
    KSH::Detail billboard;
    billboard.nameIndex = shape.addName("Detail-2");
    billboard.subShapeIndex = -1;
    billboard.size = 8;
    // 12 equator steps, 3 polar steps, angle 0.5 (32/64), level 2, 128 pixels, no poles.
    billboard.objectDetailIndex =
        static_cast<std::int32_t>(12u | 3u << 7 | 32u << 13 | 2u << 19 | 128u << 23);
    shape.details.push_back(billboard);
    shape.objects[0].meshCount = 2;
    shape.meshes.push_back(KSH::Mesh(KSH::Mesh::NullType));
    const Plan plan = imported(shape);
    ASSERT_EQ(plan.settings.details.size(), 2u);
    const kshimport::DetailLevel& level = plan.settings.details[1];
    EXPECT_EQ(level.pixelSize, 8);
    EXPECT_EQ(level.billboard, 1);
    EXPECT_EQ(level.equatorSteps, 12);
    EXPECT_EQ(level.polarSteps, 3);
    EXPECT_FLOAT_EQ(level.polarAngle, 0.5f);
    EXPECT_EQ(level.detailLevel, 2);
    EXPECT_EQ(level.textureSize, 128);
    EXPECT_EQ(level.includePoles, 0);
}

// A blend sequence's keys are offsets from its reference frame, which the
// import makes the rest frame: the envelope holds rest plus key.
TEST(KshimportPlan, BlendKeysAreAddedToTheRestTransform) {
    KSH::Shape shape = flatBody();
    shape.restTranslations[0] = {1, 2, 3};
    KSH::Sequence blend = sequenceOf(shape, "nod", 0x08, 2);
    blend.translationNodes = KSH::IntegerSet(1, true);
    shape.sequences.push_back(blend);
    shape.nodeTranslations = {{0, 0, 0}, {0.5f, 0, 0}};
    const Plan plan = imported(shape);
    ASSERT_EQ(plan.settings.sequences.size(), 1u);
    const kshimport::SavedSequence& saved = plan.settings.sequences[0];
    EXPECT_EQ(saved.blend, 1);
    EXPECT_EQ(saved.blendReferenceFrame, 0);
    EXPECT_EQ(saved.fps, 30);
    const kshimport::Item& body = plan.items.at(0);
    // Host x is shape x; host y is shape z.
    ASSERT_EQ(body.motion[0].size(), 2u);
    EXPECT_DOUBLE_EQ(body.motion[0][0].value, 1.0);
    EXPECT_DOUBLE_EQ(body.motion[0][1].value, 1.5);
    EXPECT_DOUBLE_EQ(body.motion[1][1].value, 3.0);
    EXPECT_EQ(body.motion[0][0].frame, saved.startFrame);
}

TEST(KshimportPlan, WhatTheHostsFilesCannotHoldIsNoted) {
    KSH::Shape shape = flatBody();
    shape.decals.push_back({});
    shape.subShapes[0].decalCount = 1;
    shape.names[static_cast<std::size_t>(shape.nodes[0].nameIndex)] = std::string(300, 'n');
    KSH::Sequence flicker = sequenceOf(shape, "flicker", 0, 1);
    flicker.frameObjects = KSH::IntegerSet(1, true);
    shape.sequences.push_back(flicker);
    const Plan plan = imported(shape);
    EXPECT_TRUE(noted(plan, "decals are not carried")) << ::testing::PrintToString(plan.notes);
    EXPECT_TRUE(noted(plan, "sequence flicker: its frameObjects are not carried"));
    EXPECT_TRUE(noted(plan, "is longer than the 255 characters the exporter keeps of a name"));
}

// Scale keys go onto the scale channels: a uniform key on all three, an
// aligned one in the host's axes; in a blend sequence added to the rest
// scale of 1.
TEST(KshimportPlan, ScaleKeysBecomeTheScaleChannels) {
    const struct {
        std::uint32_t flags;
        std::array<double, 3> expected;
        std::int32_t scaleType;
    } cases[] = {
        {0x01, {2, 2, 2}, 0},
        {0x02, {1, 3, 2}, 1},
        {0x02 | 0x08, {2, 4, 3}, 1},
    };
    for (const auto& c : cases) {
        KSH::Shape shape = flatBody();
        KSH::Sequence grow = sequenceOf(shape, "grow", c.flags, 1);
        grow.scaleNodes = KSH::IntegerSet(1, true);
        shape.sequences.push_back(grow);
        shape.nodeUniformScales = {2.0f};
        shape.nodeAlignedScales = {{1, 2, 3}};
        const Plan plan = imported(shape);
        ASSERT_EQ(plan.settings.sequences.size(), 1u);
        const kshimport::SavedSequence& saved = plan.settings.sequences[0];
        EXPECT_EQ(saved.scaleType, c.scaleType) << c.flags;
        ASSERT_EQ(saved.nodes.size(), 1u);
        EXPECT_EQ(saved.nodes[0].second, 4) << c.flags;
        for (std::size_t channel = 0; channel < 3; ++channel) {
            const std::vector<kshimport::Key>& keys = plan.items.at(0).motion[6 + channel];
            ASSERT_EQ(keys.size(), 1u) << c.flags;
            EXPECT_EQ(keys[0].frame, saved.startFrame);
            EXPECT_DOUBLE_EQ(keys[0].value, c.expected[channel]) << c.flags << " channel " << channel;
        }
    }
}

// The exporter steps the host through every frame of the scene: a hostile
// keyframe count without keys must not become a time line of billions of
// frames.
TEST(KshimportPlan, ASequenceLongerThanAnyAnimationIsLeftOut) {
    KSH::Shape shape = flatBody();
    shape.sequences.push_back(sequenceOf(shape, "endless", 0, 2000000000));
    shape.sequences.push_back(sequenceOf(shape, "short", 0, 3));
    const Plan plan = imported(shape);
    ASSERT_EQ(plan.settings.sequences.size(), 1u);
    EXPECT_EQ(plan.settings.sequences[0].name, "short");
    EXPECT_EQ(plan.settings.sequences[0].startFrame, 1);
    EXPECT_LT(plan.lastFrame, 10);
    EXPECT_TRUE(noted(plan, "sequence endless: its 2000000000 keyframes would run the time line past frame"));
}

// A size is a float in the file: one that is no number of pixels must not
// become an undefined integer.
TEST(KshimportPlan, ADetailSizeThatIsNoPixelCountBecomesZero) {
    for (float size : {std::nanf(""), std::numeric_limits<float>::infinity(), 3e9f}) {
        KSH::Shape shape = flatBody();
        shape.details[0].size = size;
        const Plan plan = imported(shape);
        ASSERT_EQ(plan.settings.details.size(), 1u) << size;
        EXPECT_EQ(plan.settings.details[0].pixelSize, 0) << size;
        EXPECT_TRUE(noted(plan, "detail Detail-1: its size")) << size;
    }
}

// The flat body with a second object whose one mesh sits at a collision
// detail of that name and size (negative), on `node`; with `visibleCopy` it
// also shows at the visible detail, as a visible collision mesh does.
KSH::Shape withCollision(const char* objectName, const KSH::Mesh& collision, const char* detailName,
                         float size, std::int32_t node, bool visibleCopy) {
    KSH::Shape shape = flatBody();
    if (node == 1) {
        shape.nodes.push_back({shape.addName("Keel-node"), -1});
        shape.restRotations.push_back({0, 0, 0, 1});
        shape.restTranslations.push_back({0, 0, 0});
    }
    KSH::Detail detail;
    detail.nameIndex = shape.addName(detailName);
    detail.size = size;
    shape.details.push_back(detail);
    shape.objects[0].meshCount = 2;
    shape.meshes.push_back(KSH::Mesh(KSH::Mesh::NullType));
    KSH::Object object;
    object.nameIndex = shape.addName(objectName);
    object.meshCount = 2;
    object.firstMesh = 2;
    object.nodeIndex = node;
    shape.objects.push_back(object);
    shape.objectStates.push_back({1.0f, 0, 0});
    shape.meshes.push_back(visibleCopy ? collision : KSH::Mesh(KSH::Mesh::NullType));
    shape.meshes.push_back(collision);
    shape.subShapes[0] = {0, 0, 0, static_cast<std::int32_t>(shape.nodes.size()), 2, 0};
    return shape;
}

const kshimport::SavedObject& recordOf(const Plan& plan, const std::string& itemName) {
    for (const kshimport::SavedObject& record : plan.settings.objects)
        if (plan.items.at(static_cast<std::size_t>(record.item)).name == itemName)
            return record;
    throw std::runtime_error("no record of the item " + itemName);
}

// What a collision object of the shape says about the exporter's collision
// settings, and which item holds it.
TEST(KshimportPlan, CollisionObjectsBecomeTheCollisionSettingsTheyCameFrom) {
    const KSH::Box box{{-1, -1, 0}, {1, 1, 2}};
    const KSH::Mesh mesh = quad(std::vector<KSH::Point>(4, {0, 0, 1}));
    {
        const Plan plan = imported(withCollision("Col-1", mesh, "Collision-1", -1, 1, false));
        EXPECT_EQ(plan.settings.collisionType, 3); // Use Mesh
        EXPECT_EQ(plan.settings.collisionVisible, 0);
        EXPECT_EQ(recordOf(plan, "Keel").exportType, 2); // Collision Mesh, named after its node
    }
    {
        const Plan plan = imported(withCollision("Col-1", mesh, "Collision-1", -1, 1, true));
        EXPECT_EQ(plan.settings.collisionVisible, 1);
    }
    {
        const Plan plan = imported(withCollision("LOSCol-9", mesh, "LOS-9", -9, 1, false));
        EXPECT_EQ(plan.settings.collisionType, 3);
        EXPECT_EQ(recordOf(plan, "Keel").exportType, 4); // LOS Collision Mesh
    }
    for (const auto& [primitive, type] : {std::pair{KSH::Mesh(KSH::BoxMesh(box)), 1},
                                          std::pair{KSH::Mesh(KSH::CylinderMesh(box, 1.0f, 0.2f)), 2}}) {
        // The box and the cylinder are made again from the bounds: no item.
        const Plan plan = imported(withCollision("Col", primitive, "Collision-1", -1, 0, false));
        EXPECT_EQ(plan.settings.collisionType, type);
        EXPECT_EQ(plan.items.size(), 1u);
        EXPECT_EQ(plan.objectFiles.size(), 1u);
    }
}

} // namespace
