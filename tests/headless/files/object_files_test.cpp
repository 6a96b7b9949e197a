// Object files into the headless scene, checked through the host's services
// against values worked out from the sample files.
#include "files_fixture.h"

#include "headless/lwo2/lwo2_reader.h"
#include "headless/lwo2/lwo2_writer.h"

#include <cmath>

namespace {

using namespace files_test;

// Tests that use this fixture directly make their own files and run without the samples.
class ObjectFilesTest : public FilesTest {};

// The tests of this fixture that read the shared sample files.
class ObjectFilesSamples : public ObjectFilesTest {
protected:
    // The check sits in SetUp because GoogleTest does not run a test's body once its SetUp has
    // skipped.
    void SetUp() override {
        KESTREL_SKIP_WITHOUT_SAMPLES();
        ObjectFilesTest::SetUp();
    }
};

// Loads each sample and compares its counts, bounds and names through the services. A wrong count
// does not end the loop, while an object that fails to load does.
TEST_F(ObjectFilesSamples, EverySampleObjectLoadsWhole) {
    struct Case {
        const char* file;
        int points, polygons, surfaces, uvMaps, images;
        Box box;
    };
    // Shared by the cases that have the same shape, as the mapping mode files differ in their
    // texture and not in their points.
    const Box earth{{-3.4000001, -2.45000005, -2.8499999}, {2.29999995, 2.8499999, 2.8499999}};
    const Box sphere{{-2.1500001, -2.0999999, -2.5999999}, {2.1500001, 2.0999999, 2.5}};
    const Case cases[] = {
        {"objects/Subdivision.lwo",
         26,
         24,
         1,
         0,
         0,
         {{-0.949999988, 0, -1.14999998}, {0.899999976, 1.54999995, 0.649999976}}},
        {"objects/box_2uv_1unused.lwo",
         8,
         6,
         1,
         2,
         1,
         {{-1.95000005, 0, -1.64999998}, {1.70000005, 1.75, 1.60000002}}},
        {"objects/boxuv.lwo", 24, 6, 1, 1, 1, {{-0.5, -0.5, -0.5}, {0.5, 0.5, 0.5}}},
        {"objects/concave_polygon.lwo",
         64,
         1,
         1,
         0,
         0,
         {{-1.14600003, 1.65750003, -3.09050012}, {-1.14600003, 3.14249992, -1.60549998}}},
        {"objects/nonplanar_polygon.lwo",
         18,
         1,
         1,
         0,
         0,
         {{-4.8499999, -3.79999995, -4}, {4.6500001, 2.70000005, 3.5}}},
        {"objects/sphere_with_gradient.lwo", 266, 288, 1, 0, 0, sphere},
        {"objects/sphere_with_mat_gloss_10pc.lwo", 266, 288, 1, 0, 0, sphere},
        {"objects/transparency.lwo",
         274,
         294,
         1,
         0,
         0,
         {{-4.19999981, -4.6500001, -2.95000005}, {4.5, 4.6500001, 3.3499999}}},
        {"objects/MappingModes/earth_planar_x.lwo", 266, 288, 1, 0, 1, earth},
        {"objects/MappingModes/earth_planar_y.lwo", 266, 288, 1, 0, 1, earth},
        {"objects/MappingModes/earth_planar_z.lwo", 266, 288, 1, 0, 1, earth},
        {"objects/MappingModes/earth_uv_cylindrical_y.lwo", 266, 288, 1, 1, 1, earth},
        {"scenes/simple_cube.lwo",
         8,
         6,
         1,
         0,
         0,
         {{-1.45000005, 0, -1.20000005}, {1.25, 1.89999998, 0.899999976}}},
    };
    for (const Case& c : cases) {
        // Vertex maps and images are counted for the whole scene, so a host kept from the previous
        // case would add that case's maps and images to this one.
        headless::Host fresh;
        const LWItemID object = loadObject(sample(c.file));
        ASSERT_NE(object, 0u) << c.file;
        EXPECT_EQ(objects().numPoints(object), c.points) << c.file;
        EXPECT_EQ(objects().numPolygons(object), c.polygons) << c.file;
        EXPECT_EQ(surfacesOf(object).size(), static_cast<size_t>(c.surfaces)) << c.file;
        EXPECT_EQ(sceneObjects().numVMaps(LWVMAP_TXUV), c.uvMaps) << c.file;
        int images = 0;
        // The list is walked until next gives 0. The call needs this-> because the local counter
        // hides the fixture's images().
        for (LWImageID i = this->images().first(); i != 0; i = this->images().next(i))
            ++images;
        EXPECT_EQ(images, c.images) << c.file;
        const Box box = bounds(object);
        for (int axis = 0; axis < 3; ++axis) {
            // Compares as floats, the precision of the file's points, since the expected bounds
            // are written with nine digits at most.
            EXPECT_FLOAT_EQ(box.min[axis], c.box.min[axis]) << c.file << " axis " << axis;
            EXPECT_FLOAT_EQ(box.max[axis], c.box.max[axis]) << c.file << " axis " << axis;
        }
        // An object from a file of one unnamed layer is called after the file without folder and
        // extension: objects/boxuv.lwo becomes boxuv.
        EXPECT_EQ(std::string(items().name(object)), fs::path(c.file).stem().string());
        EXPECT_EQ(std::string(objects().filename(object)), sample(c.file).generic_string());
    }
}

TEST_F(ObjectFilesSamples, ImageLayersKeepProjectionAxisPlacementMapAndImage) {
    // The clips' file names are kept as stored: the earth's with a drive
    // and the folders of the machine it was made on.
    const std::string earth = "/MappingModes/";
    // What the single image layer on a surface's BaseColor should hold.
    struct Case {
        const char* file;
        int projection, axis;
        std::array<double, 3> center, size;
        const char* uvMap; // "" for a projected layer
        std::string image; // how the image's file name ends
    };
    // Centre and size of the earth's own bounds: in x, -3.4 to 2.3 has its middle at -0.55 and is
    // 5.7 wide; in y, -2.45 to 2.85 gives 0.2 and 5.3.
    const std::array<double, 3> c0{-0.5500000715255737, 0.19999992847442627, 0.0};
    const std::array<double, 3> s0{5.699999809265137, 5.300000190734863, 5.699999809265137};
    const Case cases[] = {
        {"objects/MappingModes/earth_planar_x.lwo", LWTXPROJ_PLANAR, 0, c0, s0, "",
         earth + "earthSpherical.jpg"},
        {"objects/MappingModes/earth_planar_y.lwo", LWTXPROJ_PLANAR, 1, c0, s0, "",
         earth + "earthSpherical.jpg"},
        {"objects/MappingModes/earth_planar_z.lwo", LWTXPROJ_PLANAR, 2, c0, s0, "",
         earth + "earthSpherical.jpg"},
        {"objects/MappingModes/earth_uv_cylindrical_y.lwo", LWTXPROJ_UV, 1, c0, s0, "TextureUVMap",
         earth + "earthCylindric.jpg"},
        {"objects/boxuv.lwo", LWTXPROJ_UV, 2, {0, 0, 0}, {1, 1, 1}, "Texture", "boxuv.png"},
        // A file name of no folder, with the zero bytes the file keeps after it.
        {"objects/box_2uv_1unused.lwo", LWTXPROJ_UV, 2, {0, 0, 0}, {1, 1, 1}, "testUV0", "any_texture"},
    };
    for (const Case& c : cases) {
        headless::Host fresh;
        const LWItemID object = loadObject(sample(c.file));
        ASSERT_EQ(surfacesOf(object).size(), 1u) << c.file;
        const LWTextureID texture = surfaces().getTex(surfacesOf(object)[0], "BaseColor");
        const LWTLayerID layer = textures().firstLayer(texture);
        ASSERT_NE(layer, 0u) << c.file;
        // No second layer may follow, so the parameters read below describe the whole texture.
        EXPECT_EQ(textures().nextLayer(texture, layer), 0u) << c.file;
        EXPECT_EQ(textures().layerType(layer), LWTLT_IMAGE);
        // Starts at -1, which no case expects, so a value that was not written shows up as a
        // mismatch.
        int projection = -1, axis = -1;
        double center[3] = {}, size[3] = {};
        LWImageID image = 0;
        ASSERT_TRUE(textures().getParam(layer, LWTXTAG_PROJECTION, &projection));
        ASSERT_TRUE(textures().getParam(layer, LWTXTAG_AXIS, &axis));
        ASSERT_TRUE(textures().getParam(layer, LWTXTAG_CENTER, center));
        ASSERT_TRUE(textures().getParam(layer, LWTXTAG_SIZE, size));
        ASSERT_TRUE(textures().getParam(layer, LWTXTAG_IMAGE, &image));
        EXPECT_EQ(projection, c.projection) << c.file;
        EXPECT_EQ(axis, c.axis) << c.file;
        for (int i = 0; i < 3; ++i) {
            EXPECT_FLOAT_EQ(center[i], c.center[i]) << c.file;
            EXPECT_FLOAT_EQ(size[i], c.size[i]) << c.file;
        }
        const std::string name = images().filename(image, 0);
        // Compares the end alone, as the folders before it belong to another machine. It also
        // shows that the zero bytes stored after any_texture are not part of the name.
        EXPECT_TRUE(name.ends_with(c.image)) << c.file << ": " << name;
        // A colon in second place is a drive letter's. The earth images must have one, and the
        // images stored without a folder must not.
        EXPECT_EQ(name.find(':') == 1, c.image.starts_with("/")) << c.file << ": " << name;
        LWVMapID map = 0;
        // The result tells whether the layer has a vertex map: 1 for the UV cases and 0 for the
        // projected ones, where uvMap is empty.
        EXPECT_EQ(textures().getParam(layer, LWTXTAG_VMAP, &map), *c.uvMap ? 1 : 0) << c.file;
    }
}

TEST_F(ObjectFilesSamples, SurfaceChannelsAreTheFilesAndTheRestTheHostsDefaults) {
    struct Case {
        const char* file;
        const char* channel;
        double value;
    };
    // File values are floats widened to double, so 0.2 appears as 0.20000000298023224. The host's
    // default 0.4 is a plain double and is written as such.
    const Case cases[] = {
        {"objects/sphere_with_mat_gloss_10pc.lwo", "Glossiness", 0.20000000298023224},
        {"objects/sphere_with_mat_gloss_10pc.lwo", "Specularity", 1.0},
        {"objects/sphere_with_mat_gloss_10pc.lwo", "SmoothingAngle", 1.5625932216644287},
        {"objects/transparency.lwo", "Transparency", 0.5},
        {"objects/transparency.lwo", "Translucency", 0.30000001192092896},
        {"objects/transparency.lwo", "Glossiness", 0.6000000238418579},
        {"objects/concave_polygon.lwo", "ReflectionBlur", 0.05999999865889549},
        {"objects/concave_polygon.lwo", "IOR", 1.0},
        {"objects/boxuv.lwo", "Glossiness", 0.4}, // not in the file
        {"objects/boxuv.lwo", "Transparency", 0.0},
    };
    for (const Case& c : cases) {
        headless::Host fresh;
        // With at(0) an object without surfaces fails by an exception instead of reading past the
        // end of the list.
        const LWSurfaceID s = surfacesOf(loadObject(sample(c.file))).at(0);
        // Room for three values, as a colour channel fills three and a scalar one; getFlt returns
        // how many it gave.
        double values[3] = {};
        EXPECT_EQ(surfaces().getFlt(s, c.channel, values), 1) << c.file << " " << c.channel;
        EXPECT_DOUBLE_EQ(values[0], c.value) << c.file << " " << c.channel;
    }

    headless::Host fresh;
    const LWSurfaceID pink = surfacesOf(loadObject(sample("objects/sphere_with_mat_gloss_10pc.lwo"))).at(0);
    double colour[3] = {};
    EXPECT_EQ(surfaces().getFlt(pink, "BaseColor", colour), 3);
    // Half intensity as stored from a byte: 128 / 255 = 0.50196.
    EXPECT_FLOAT_EQ(colour[1], 0.501960813999176f);
    EXPECT_EQ(surfaces().getInt(pink, "ReflectionOptions"), 1);
    EXPECT_EQ(surfaces().getInt(pink, "AlphaOptions"), 2);
    EXPECT_EQ(std::string(surfaces().name(pink)), "Default");

    // Joins the first object in the same host. surfacesOf goes by file name, so it still gives
    // this object's own surface.
    const LWSurfaceID glass = surfacesOf(loadObject(sample("objects/transparency.lwo"))).at(0);
    EXPECT_EQ(surfaces().getInt(glass, "Sidedness"), 3);
    EXPECT_EQ(surfaces().getInt(glass, "AlphaOptions"), 0);
}

TEST_F(ObjectFilesSamples, SubpatchCagesAndVertexMapsOfEveryKindAreKept) {
    const LWItemID cage = loadObject(sample("objects/Subdivision.lwo"));
    // The 1 asks for the frozen mesh, and the checks below expect the cage itself there: 24
    // polygons of four points each, not a subdivided surface.
    LWMeshInfo* mesh = objects().meshInfo(cage, 1);
    ASSERT_NE(mesh, nullptr);
    // Collects the polygons first, so that the checks can run outside the scan and pick one by its
    // index.
    struct Walk {
        LWMeshInfo* mesh;
        std::vector<LWPolID> polygons;
    } walk{mesh, {}};
    mesh->scanPolys(
        mesh,
        [](void* data, LWPolID p) {
            static_cast<Walk*>(data)->polygons.push_back(p);
            return 0;
        },
        &walk);
    ASSERT_EQ(walk.polygons.size(), 24u);
    for (LWPolID p : walk.polygons) {
        EXPECT_EQ(mesh->polSize(mesh, p), 4);
        EXPECT_STREQ(mesh->polTag(mesh, p, LWPTAG_SURF), "Default");
    }
    // The cage's undocumented per-polygon map, kept by type and name.
    const LWID apsl = LW_FOURCC('A', 'P', 'S', 'L');
    // Vertex maps are listed by type, so a type without a constant in the SDK is looked up by its
    // four characters.
    ASSERT_EQ(sceneObjects().numVMaps(apsl), 1);
    EXPECT_STREQ(sceneObjects().vmapName(apsl, 0), "APS.Level");
    // Selecting a map returns its number of values for each point, 1 here and 2 for a UV map. The
    // reads that follow use the selected map, so this has to come first.
    EXPECT_EQ(mesh->pntVSelect(mesh, mesh->pntVLookup(mesh, apsl, "APS.Level")), 1);
    float level = 0;
    // The map belongs to polygons, so the value is asked for a point together with its polygon.
    EXPECT_EQ(mesh->pntVPGet(mesh, mesh->polVertex(mesh, walk.polygons[5], 0), walk.polygons[5], &level), 1);
    EXPECT_EQ(level, 3.0f);
    mesh->release(mesh);
}

TEST_F(ObjectFilesSamples, ACornersOwnUVReplacesThePointsOnThatPolygonOnly) {
    // Point 13 of the sphere has u = 1 in the map and u = 0 on polygon 36.
    const LWItemID object = loadObject(sample("objects/MappingModes/earth_uv_cylindrical_y.lwo"));
    // The scene's geometry gives the ids of points and polygons by their index. It can be read
    // here because the object was loaded into the fixture's own host.
    const headless::Geometry& g = scene.item(object).geometry;
    LWMeshInfo* mesh = objects().meshInfo(object, 1);
    ASSERT_EQ(mesh->pntVSelect(mesh, mesh->pntVLookup(mesh, LWVMAP_TXUV, "TextureUVMap")), 2);
    float uv[2] = {};
    // Reads the value kept for the point itself, which holds on polygons that have none of their
    // own.
    ASSERT_EQ(mesh->pntVGet(mesh, g.points[13].id, uv), 1);
    EXPECT_EQ(uv[0], 1.0f);
    // Reads the value of this one corner. Both u values are correct where the map wraps round and
    // its two edges meet.
    ASSERT_EQ(mesh->pntVPGet(mesh, g.points[13].id, g.polygons[36].id, uv), 1);
    EXPECT_EQ(uv[0], 0.0f);
    // Polygon 0 has no value of its own for this point. The call reports that with 0 and does not
    // fall back to the point's value.
    EXPECT_EQ(mesh->pntVPGet(mesh, g.points[13].id, g.polygons[0].id, uv), 0);
    mesh->release(mesh);
}

TEST_F(ObjectFilesSamples, WhatIsLeftOutIsNoted) {
    // A surface whose source is not in the file.
    loadObject(sample("objects/concave_polygon.lwo"));
    EXPECT_TRUE(noted("its source \"test\" is not in the file")) << ::testing::PrintToString(notes);

    // Curves are no surface: the reader skips them, the loader says so.
    headless::lwo2::Object object;
    // A triangle built in memory, so that the file has one surface and nothing else that could
    // cause a note.
    object.tags = {"Skin"};
    object.surfaces.resize(1);
    object.surfaces[0].name = "Skin";
    object.layers.resize(1);
    object.layers[0].points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    headless::lwo2::Polygon face;
    face.points = {0, 1, 2};
    face.surface = 0;
    object.layers[0].polygons = {face, face};
    headless::lwo2::WriteResult written = headless::lwo2::writeLwo2(object);
    ASSERT_TRUE(written.ok()) << written.error;
    // Its polygons become curves.
    std::string bytes(written.bytes.begin(), written.bytes.end());
    // A chunk starts with its four letter name and a four byte size, so the polygon type stands 8
    // bytes after POLS.
    const size_t pols = bytes.find("POLS");
    ASSERT_NE(pols, std::string::npos);
    ASSERT_EQ(bytes.substr(pols + 8, 4), "FACE");
    std::vector<uint8_t> curve = written.bytes;
    // CURV is as long as FACE, so the chunk sizes stay right and the file remains readable with
    // nothing but the type changed.
    std::copy_n("CURV", 4, curve.begin() + static_cast<std::ptrdiff_t>(pols + 8));
    const fs::path file = folder / "curve.lwo";
    writeText(file, std::string(curve.begin(), curve.end()));

    // Leaves the first object behind; loadObject also replaces the notes, so the one about CURV
    // can come from this file alone.
    headless::Host fresh;
    const LWItemID item = loadObject(file);
    EXPECT_EQ(objects().numPolygons(item), 0);
    EXPECT_TRUE(noted("CURV")) << ::testing::PrintToString(notes);
    // The surface is there even though no polygon is left to use it.
    EXPECT_EQ(surfacesOf(item).size(), 1u);
}

TEST_F(ObjectFilesTest, ALayerIsChosenByNumberAndNamedAfterItsFileAndLayer) {
    headless::lwo2::Object object;
    object.tags = {"Skin"};
    // The higher number is written first, which tells the first layer in the file apart from the
    // one with the lowest number.
    for (uint16_t number : {3, 0}) {
        headless::lwo2::Layer layer;
        layer.number = number;
        layer.name = number == 3 ? "Wheel" : "";
        layer.pivot = {0, static_cast<float>(number), 0};
        // Layer 3 gets four points and layer 0 gets one, so the point count shows which layer was
        // loaded.
        for (int i = 0; i <= number; ++i)
            layer.points.push_back({static_cast<float>(i), 0, 0});
        object.layers.push_back(layer);
    }
    const fs::path file = folder / "Cart.lwo";
    // An empty string means that the file was written.
    ASSERT_EQ(headless::lwo2::writeLwo2File(object, file.string()), "");

    struct Case {
        int layer;
        const char* name;
        int points;
        double pivotY;
    };
    // Asking for -1 takes the first layer in the file, number 3 here. Numbers count from 0 but
    // names count from 1, so the unnamed layer 0 is called Layer 1.
    for (const Case& c :
         {Case{-1, "Cart:Wheel", 4, 3}, Case{3, "Cart:Wheel", 4, 3}, Case{0, "Cart:Layer 1", 1, 0}}) {
        headless::Host fresh;
        const LWItemID item = loadObject(file, c.layer);
        EXPECT_STREQ(items().name(item), c.name);
        EXPECT_EQ(objects().numPoints(item), c.points);
        LWDVector pivot;
        items().param(item, LWIP_PIVOT, 0, pivot);
        EXPECT_EQ(pivot[1], c.pivotY);
    }

    // Number 1 lies between the two layers, 4 is what a caller would pass who counts from 1, and
    // 70000 is more than a 16 bit layer number can hold.
    for (int missing : {1, 4, 70000}) {
        headless::Host fresh;
        headless::files::ObjectLoader loader(fresh);
        std::string error;
        EXPECT_EQ(loader.load({file, missing, "", 0}, error), 0u);
        // The message counts layers from 1 and lists them in file order, so numbers 3 and 0 read
        // as 4, 1 and a request for 1 is reported as layer 2.
        EXPECT_EQ(error, file.generic_string() + ": there is no layer " + std::to_string(missing + 1) +
                             " (the file's layers: 4, 1)");
        // A load that fails must leave no half-made item in the scene.
        EXPECT_TRUE(fresh.scene().items.empty());
    }
}

TEST_F(ObjectFilesSamples, UnreadableFilesAreErrorsNamingTheFileAndThePlace) {
    const std::string box = readText(sample("objects/boxuv.lwo"));
    struct Case {
        const char* name;
        std::string bytes;
        const char* says; // part of the message after the file name
    };
    std::string corrupt = box;
    // Overwrites the size of the points chunk, the four bytes after its name, with 0x7fffffff, far
    // more than the file holds. The length is given so that the bytes are taken as they are.
    corrupt.replace(corrupt.find("PNTS") + 4, 4, std::string("\x7f\xff\xff\xff", 4));
    const Case cases[] = {
        {"truncated.lwo", box.substr(0, box.size() / 2), "truncated"},
        {"corrupt.lwo", corrupt, "byte"},
        {"empty.lwo", "", "too short for an IFF form"},
    };
    for (const Case& c : cases) {
        const fs::path file = folder / c.name;
        writeText(file, c.bytes);
        // The cases share the fixture's host, so the check at the end that the scene is empty
        // covers each failed load.
        headless::files::ObjectLoader loader(host);
        std::string error;
        EXPECT_EQ(loader.load({file, -1, "", 0}, error), 0u) << c.name;
        // Finding the text at position 0 means that the message starts with the file's path and a
        // colon.
        EXPECT_EQ(error.rfind(file.string() + ":", 0), 0u) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    headless::files::ObjectLoader loader(host);
    std::string error;
    EXPECT_EQ(loader.load({folder / "none.lwo", -1, "", 0}, error), 0u);
    // A file that does not exist is reported as one that cannot be opened, with no place in the
    // file to name.
    EXPECT_EQ(error, (folder / "none.lwo").string() + ": cannot open the file");
    EXPECT_TRUE(scene.items.empty());
}

} // namespace
