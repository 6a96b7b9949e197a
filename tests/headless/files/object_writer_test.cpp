// Objects of the headless scene written as object files and loaded back:
// the same geometry, vertex maps, surfaces, texture layers and images.
#include "files_fixture.h"
#include "plain_object.h"

#include "headless/files/object_writer.h"
#include "headless/lwo2/lwo2_reader.h"
#include "headless/lwo2/lwo2_writer.h"

namespace {

using namespace files_test;

class ObjectWriterTest : public FilesTest {
protected:
    // Writes the object as a file and loads it into a fresh host.
    Plain throughAFile(LWItemID object, const std::string& name) {
        const headless::files::SavedObject saved = headless::files::objectOf(host, object);
        EXPECT_TRUE(saved.ok()) << saved.error;
        const fs::path file = folder / name;
        EXPECT_EQ(headless::lwo2::writeLwo2File(saved.object, file.string()), "");
        headless::Host fresh;
        const LWItemID loaded = loadObject(file);
        Plain back = plain(fresh.scene(), loaded);
        host.makeCurrent();
        return back;
    }
};

TEST_F(ObjectWriterTest, AnObjectComesBackWithEverythingTheSceneKeepsOfIt) {
    const std::string file = "objects/Lamp.lwo";
    const LWItemID lamp = scene.addObject("Lamp", file);
    scene.setPivot(lamp, 0, 0.25, 0);
    std::vector<LWPntID> p;
    for (int i = 0; i < 6; ++i)
        p.push_back(scene.addPoint(lamp, static_cast<float>(i % 3), static_cast<float>(i / 3), 0.1f * i));
    const LWPolID quad = scene.addPolygon(lamp, {p[0], p[1], p[4], p[3]}, "Brass");
    scene.addPolygon(lamp, {p[1], p[2], p[5]}, "Glass");
    scene.addPolygon(lamp, {p[2], p[5]}, "");
    headless::Geometry& lampGeometry = scene.item(lamp).geometry;
    lampGeometry.polygons[1].part = lampGeometry.tagIndex("Shade");
    for (int i = 0; i < 6; ++i) {
        scene.setVMapValue(lamp, LWVMAP_TXUV, "uv", p[i], {0.1f * i, 1.0f - 0.1f * i});
        if (i < 3)
            scene.setVMapValue(lamp, LWVMAP_WGHT, "stand", p[i], {0.5f + 0.1f * i});
    }
    scene.setVMapValue(lamp, LW_FOURCC('P', 'I', 'C', 'K'), "picked", p[2], {});
    scene.setVMapPolygonValue(lamp, LWVMAP_TXUV, "uv", p[4], quad, {1.0f, 0.0f});

    const LWSurfaceID brass = scene.addSurface("Brass", file);
    auto& b = scene.surface(brass);
    b.floats["BaseColor"] = {0.8, 0.6, 0.2};
    b.floats["Specularity"] = {0.7, 0, 0};
    b.floats["Reflectivity"] = {0.3, 0, 0};
    b.floats["SmoothingAngle"] = {1.2, 0, 0};
    b.floats["AlphaValue"] = {0.5, 0, 0};
    b.ints["AlphaOptions"] = 1;
    b.ints["ReflectionOptions"] = 2;
    b.images["ReflectionImage"] = scene.addImage("images/sky.png");
    const LWImageID metal = scene.addImage("images/metal.tga");
    auto& colour =
        scene.textureLayer(scene.addTextureLayer(scene.addTexture(brass, "BaseColor"), LWTLT_IMAGE));
    colour.projection = LWTXPROJ_UV;
    colour.uvMap = "uv";
    colour.image = metal;
    const LWTextureID diffuse = scene.addTexture(brass, "Diffuse");
    auto& planar = scene.textureLayer(scene.addTextureLayer(diffuse, LWTLT_IMAGE));
    planar.projection = LWTXPROJ_CYLINDRICAL;
    planar.axis = 1;
    planar.center = {0, 0.5, 0};
    planar.size = {2, 1, 2};
    planar.rotation = {0.5, 0, 0};
    planar.widthRepeats = 3;
    planar.image = metal;
    scene.textureLayer(scene.addTextureLayer(diffuse, LWTLT_PROCEDURAL)).axis = 2;

    const LWSurfaceID glass = scene.addSurface("Glass", file);
    scene.surface(glass).floats["Transparency"] = {0.9, 0, 0};
    scene.surface(glass).ints["Sidedness"] = 3;
    scene.surface(glass).ints["Glow"] = 1;
    scene.surface(glass).floats["GlowValue"] = {0.4, 0, 0};
    scene.surface(glass).ints["RenderOutlines"] = 1;
    scene.surface(glass).floats["LineColor"] = {1, 0, 0};
    scene.addSurface("Unused", file);
    scene.addSurface("Elsewhere", "objects/Other.lwo");

    const Plain before = plain(scene, lamp);
    const Plain after = throughAFile(lamp, "Lamp.lwo");
    EXPECT_EQ(after.points, before.points);
    EXPECT_EQ(after.polygons, before.polygons);
    EXPECT_EQ(after.parts, before.parts);
    EXPECT_EQ(after.values, before.values);
    EXPECT_EQ(after.corners, before.corners);
    ASSERT_EQ(after.surfaces.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(after.surfaces[i].floats, before.surfaces[i].floats) << before.surfaces[i].name;
        EXPECT_EQ(after.surfaces[i].ints, before.surfaces[i].ints) << before.surfaces[i].name;
        EXPECT_EQ(after.surfaces[i].images, before.surfaces[i].images) << before.surfaces[i].name;
        EXPECT_EQ(after.surfaces[i].textures, before.surfaces[i].textures) << before.surfaces[i].name;
    }
    EXPECT_EQ(after, before);
}

// The tests of this fixture that read the shared sample files.
class ObjectWriterSamples : public ObjectWriterTest {
protected:
    void SetUp() override {
        KESTREL_SKIP_WITHOUT_SAMPLES();
        ObjectWriterTest::SetUp();
    }
};

TEST_F(ObjectWriterSamples, SampleObjectsComeBackTheSameAndWriteTheSameBytesTwice) {
    for (const char* name : {"objects/boxuv.lwo", "objects/box_2uv_1unused.lwo", "objects/Subdivision.lwo",
                             "objects/transparency.lwo", "objects/MappingModes/earth_uv_cylindrical_y.lwo",
                             "objects/concave_polygon.lwo"}) {
        headless::Host fresh;
        const LWItemID object = loadObject(sample(name));
        const Plain before = plain(fresh.scene(), object);
        const headless::files::SavedObject saved = headless::files::objectOf(fresh, object);
        ASSERT_TRUE(saved.ok()) << saved.error;
        const auto bytes = headless::lwo2::writeLwo2(saved.object);
        ASSERT_TRUE(bytes.ok()) << bytes.error;
        const fs::path file = folder / fs::path(name).filename();
        ASSERT_EQ(headless::lwo2::writeLwo2File(saved.object, file.string()), "");

        headless::Host again;
        const LWItemID loaded = loadObject(file);
        Plain after = plain(again.scene(), loaded);
        EXPECT_EQ(after, before) << name;
        const headless::files::SavedObject resaved = headless::files::objectOf(again, loaded);
        ASSERT_TRUE(resaved.ok()) << resaved.error;
        EXPECT_EQ(headless::lwo2::writeLwo2(resaved.object).bytes, bytes.bytes) << name;
    }
}

TEST_F(ObjectWriterTest, WhatAnObjectFileCannotHoldIsRefused) {
    const LWItemID object = scene.addObject("Odd", "Odd.lwo");
    scene.addTexture(scene.addSurface("Skin", "Odd.lwo"), "ReflectionImage");
    const auto saved = headless::files::objectOf(host, object);
    EXPECT_EQ(saved.error,
              "object \"Odd\": surface \"Skin\": an object file has no texture channel \"ReflectionImage\"");
    EXPECT_FALSE(headless::files::objectOf(host, scene.addLight("Lamp")).ok());
}

} // namespace
