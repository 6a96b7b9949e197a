// kshexport as someone new to it meets it: a scene made without the
// exporter, an object file on its own, a file of the wrong kind, the
// conventions of command-line tools, a write that fails, and a scene written
// back that must load from where it is written.
#include "headless/lwo2/lwo2_writer.h"
#include "process.h"
#include "shape_file_reader.h"
#include "support/samples.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using e2e::Outcome;
using e2e::quoted;
using e2e::slurp;
namespace lwo2 = headless::lwo2;

// Tests append item lines straight to this, so it ends with a blank line. The LWSC at its start is
// what makes a file a scene here, even one named scene.lwo.
const char* kSceneHeader = "LWSC\n5\n\nFirstFrame 0\nLastFrame 10\nFrameStep 1\nPreviewFirstFrame 0\n"
                           "PreviewLastFrame 2\nFramesPerSecond 30\n\n";

// `parent` is the number of another layer in the same object, or -1 for a layer at the top.
// `pivot` is in the object's own coordinates, not relative to the parent's pivot.
struct LayerSpec {
    uint16_t number;
    int16_t parent;
    lwo2::Vec3f pivot;
};

// Each layer a triangle whose corners lie round its pivot, so a layer placed
// anywhere but at its pivot shows in the positions.
lwo2::Object layeredObject(const std::vector<LayerSpec>& specs) {
    lwo2::Object object;
    object.tags = {"Default"};
    for (const LayerSpec& spec : specs) {
        lwo2::Layer layer;
        layer.number = spec.number;
        layer.parent = spec.parent;
        layer.pivot = spec.pivot;
        layer.name = "part" + std::to_string(spec.number);
        const auto [x, y, z] = spec.pivot;
        // The corners are in object coordinates, like the pivot: pivot (1, 2, 3) gives (2, 2, 3),
        // (1, 3, 3) and (1, 2, 4).
        layer.points = {{x + 1, y, z}, {x, y + 1, z}, {x, y, z + 1}};
        lwo2::Polygon polygon;
        polygon.points = {0, 1, 2};
        // The tag list, the polygon's surface 0 and the surface added after the loop all mean the
        // one surface, "Default".
        polygon.surface = 0;
        layer.polygons.push_back(polygon);
        object.layers.push_back(layer);
    }
    lwo2::Surface surface;
    surface.name = "Default";
    object.surfaces.push_back(surface);
    return object;
}

// Returns a value, so it can only use EXPECT: gtest's ASSERT macros need a void function. After a
// failed read the caller gets an empty shape, whose triangle count is 0, and the test goes on.
kshinfo::ShapeFileInfo readShape(const fs::path& path) {
    const std::string text = kestrel_test::readFixtureText(path);
    // On platforms where char is signed, bytes from 0x80 up are negative in the string. The
    // conversion to uint8_t wraps them back to their values in the file.
    const std::vector<std::uint8_t> bytes(text.begin(), text.end());
    auto read = kshinfo::readShapeFile(bytes);
    EXPECT_TRUE(read.file) << path << ": " << read.error;
    return read.file ? std::move(*read.file) : kshinfo::ShapeFileInfo{};
}

// Counts the triangles of every mesh in the shape, whichever object or detail level it belongs to.
// A shape without meshes gives 0.
int triangles(const kshinfo::ShapeFileInfo& shape) {
    int count = 0;
    for (const kshinfo::Mesh& mesh : shape.meshes)
        count += static_cast<int>(mesh.triangleCount);
    return count;
}

// Where a mesh's vertices are in shape space, for shapes whose nodes are
// not rotated (checked): its node's translations added up to the root.
std::vector<kshinfo::Point> placedVertices(const kshinfo::ShapeFileInfo& shape, int objectIndex) {
    const kshinfo::Object& object = shape.objects[static_cast<size_t>(objectIndex)];
    kshinfo::Point offset;
    // The walk includes the root, whose parent index is negative. Plain addition is right only
    // because no node on the way turns its children, hence the check on x, y and z; w may have
    // either sign.
    for (int node = object.nodeIndex; node >= 0; node = shape.nodes[static_cast<size_t>(node)].parentIndex) {
        const kshinfo::Quat16 r = shape.restRotations[static_cast<size_t>(node)];
        EXPECT_TRUE(r.x == 0 && r.y == 0 && r.z == 0) << "node " << node << " is rotated";
        const kshinfo::Point t = shape.restTranslations[static_cast<size_t>(node)];
        offset = {offset.x + t.x, offset.y + t.y, offset.z + t.z};
    }
    std::vector<kshinfo::Point> placed;
    // Only the object's first mesh is placed; further detail levels are left out.
    for (const kshinfo::Point& v : shape.meshes[static_cast<size_t>(object.firstMesh)].vertices)
        placed.push_back({v.x + offset.x, v.y + offset.y, v.z + offset.z});
    return placed;
}

// Compares each axis on its own. Adding and removing node translations in floats leaves small
// rounding errors, so exact equality would be too strict.
bool near(const kshinfo::Point& a, const kshinfo::Point& b) {
    return std::fabs(a.x - b.x) < 1e-5f && std::fabs(a.y - b.y) < 1e-5f && std::fabs(a.z - b.z) < 1e-5f;
}

class FirstContactTest : public ::testing::Test {
protected:
    // Runs a program with the test's folder as its place of work, so that relative names in `args`
    // mean the same files as `folder / name` in the checks.
    Outcome run(const std::string& program, const std::string& args) {
        return e2e::run(folder, program, args, e2e::inFolder(folder));
    }
    Outcome kshexport(const std::string& args) { return run(KSHEXPORT_EXE, args); }
    // Makes the parent folders first, so tests can name files in folders that do not exist yet.
    // Binary mode keeps zero bytes and line ends exactly as given.
    void writeFile(const fs::path& path, const std::string& text) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    // The writer returns its error as text, empty on success. A failed ASSERT here leaves only
    // this helper, so the calling test still runs on.
    void writeObject(const fs::path& path, const lwo2::Object& object) {
        fs::create_directories(path.parent_path());
        ASSERT_EQ(lwo2::writeLwo2File(object, path.string()), "");
    }

    // Declared before `folder`, which refers to a member of it: members are initialised in the
    // order of their declaration.
    e2e::TestFolder scratch{"first_contact_e2e"};
    const fs::path& folder = scratch.path;
};

// Every layer an item at its pivot, children under their parent layers: the
// points land where they were modelled, the shape's axes being the host's
// (x, z, y).
TEST_F(FirstContactTest, ABareObjectExportsEveryLayerWhereItWasModelled) {
    // A chain of three, so wrongly added pivots would show: layer 2 belongs at (-2, 0, 1), while
    // summing the pivots down the chain would put it at (3, 7, 10).
    const std::vector<LayerSpec> layers = {{0, -1, {1, 2, 3}}, {1, 0, {4, 5, 6}}, {2, 1, {-2, 0, 1}}};
    writeObject(folder / "parts.lwo", layeredObject(layers));
    // Without -o the shape is named after the input, here parts.ksh.
    const Outcome exported = kshexport("parts.lwo");
    ASSERT_EQ(exported.status, 0) << exported.err;
    EXPECT_NE(exported.err.find("holds no exporter settings"), std::string::npos) << exported.err;

    const kshinfo::ShapeFileInfo shape = readShape(folder / "parts.ksh");
    ASSERT_EQ(shape.objects.size(), layers.size());
    EXPECT_EQ(triangles(shape), 3);
    for (size_t o = 0; o < shape.objects.size(); ++o) {
        // Objects are matched to layers by name, made of the file's stem and the layer's name, as
        // in "parts:part1". Their order in the shape does not matter.
        const std::string name = shape.names[static_cast<size_t>(shape.objects[o].nameIndex)];
        const auto spec = std::find_if(layers.begin(), layers.end(), [&](const LayerSpec& l) {
            return name == "parts:part" + std::to_string(l.number);
        });
        ASSERT_NE(spec, layers.end()) << name;
        const auto [x, y, z] = spec->pivot;
        // The three corners of layeredObject with y and z exchanged. For pivot (1, 2, 3) they are
        // (2, 3, 2), (1, 3, 3) and (1, 4, 2).
        const std::vector<kshinfo::Point> modelled = {{x + 1, z, y}, {x, z, y + 1}, {x, z + 1, y}};
        // Each vertex has to match some corner, in whatever order, so a corner stored more than
        // once is accepted.
        for (const kshinfo::Point& v : placedVertices(shape, static_cast<int>(o)))
            EXPECT_TRUE(
                std::any_of(modelled.begin(), modelled.end(), [&](const auto& m) { return near(v, m); }))
                << name << ": a vertex at (" << v.x << ", " << v.y << ", " << v.z
                << ") was not modelled there";
    }
}

// The kind of input is the file's content, whatever its name says.
TEST_F(FirstContactTest, TheInputKindComesFromTheFilesFirstBytes) {
    writeObject(folder / "object.lws", layeredObject({{0, -1, {0, 0, 0}}}));
    // The scene loads the object that is named like a scene, so the second export also covers
    // loading an object under the wrong extension.
    writeFile(folder / "scene.lwo", std::string(kSceneHeader) + "LoadObjectLayer 1 10000000 object.lws\n");
    const Outcome object = kshexport("object.lws -o object.ksh --quiet");
    EXPECT_EQ(object.status, 0) << object.err;
    EXPECT_EQ(triangles(readShape(folder / "object.ksh")), 1);
    const Outcome scene = kshexport("scene.lwo -o scene.ksh --quiet");
    EXPECT_EQ(scene.status, 0) << scene.err;
    EXPECT_EQ(triangles(readShape(folder / "scene.ksh")), 1);

    // `bytes` is a std::string because the last case holds zero bytes, which would end a C string.
    // Its length is given as 12: FORM, a four-byte size and ILBM. It opens like an object file and
    // differs only in the type that follows the size.
    const struct {
        const char* file;
        std::string bytes;
        const char* says;
    } others[] = {
        {"picture.lws", "GIF89a\x01\x02", "it starts with \"GIF89a\\x01\\x02\""},
        {"empty.lwo", "", "it is empty"},
        {"other.lwo", std::string("FORM\0\0\0\4ILBM", 12), "it starts with \"FORM\\x00\\x00\\x00\\x04ILBM\""},
    };
    for (const auto& c : others) {
        writeFile(folder / c.file, c.bytes);
        const Outcome r = kshexport(std::string(c.file) + " -o out.ksh");
        EXPECT_EQ(r.status, 1) << c.file;
        EXPECT_NE(r.err.find(std::string("error: ") + c.file + " is neither a scene file"), std::string::npos)
            << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        // All cases share this output name, so a file left by one would also fail the cases after
        // it.
        EXPECT_FALSE(fs::exists(folder / "out.ksh")) << c.file;
    }
}

// A scene made without the exporter exports everything it holds; one that
// yields no mesh at all says so, so that a pipeline does not ship it.
TEST_F(FirstContactTest, APlainSceneExportsEveryObjectAndAnEmptyShapeWarns) {
    writeObject(folder / "objects/tri.lwo", layeredObject({{0, -1, {0, 0, 0}}}));
    writeFile(folder / "plain.lws",
              std::string(kSceneHeader) + "LoadObjectLayer 1 10000000 objects/tri.lwo\n");
    const Outcome plain = kshexport("plain.lws");
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_NE(plain.err.find("info: plain.lws holds no exporter settings: every object is exported"),
              std::string::npos)
        << plain.err;
    // The lack of settings is reported as information; a warning is kept for a shape that holds no
    // mesh.
    EXPECT_EQ(plain.err.find("warning:"), std::string::npos) << plain.err;
    EXPECT_EQ(triangles(readShape(folder / "plain.ksh")), 1);

    writeFile(folder / "nulls.lws", std::string(kSceneHeader) + "AddNullObject 10000000 Empty\n");
    // The second round shows that --quiet does not silence the warning. The exit status is 0 both
    // times.
    for (const char* quiet : {"", " --quiet"}) {
        const Outcome nulls = kshexport(std::string("nulls.lws") + quiet);
        EXPECT_EQ(nulls.status, 0) << nulls.err;
        EXPECT_NE(
            nulls.err.find("warning: the shape holds no mesh: no object with polygons is marked for export"),
            std::string::npos)
            << nulls.err;
    }
}

TEST_F(FirstContactTest, BothToolsTellTheirVersions) {
    const Outcome exporter = kshexport("--version");
    EXPECT_EQ(exporter.status, 0) << exporter.err;
    // rfind with position 0 can match only at the very start, so this tests that the output begins
    // with the program's name.
    EXPECT_EQ(exporter.out.rfind("kshexport ", 0), 0u) << exporter.out;
    EXPECT_NE(exporter.out.find("plug-in file: "), std::string::npos) << exporter.out;
    EXPECT_NE(exporter.out.find("(KestrelKSHExporter "), std::string::npos) << exporter.out;
    const Outcome info = run(KSHINFO_EXE, "--version");
    EXPECT_EQ(info.status, 0) << info.err;
    EXPECT_EQ(info.out.rfind("kshinfo ", 0), 0u) << info.out;
}

TEST_F(FirstContactTest, AShapeThatCannotBeWrittenSaysWhy) {
    writeObject(folder / "tri.lwo", layeredObject({{0, -1, {0, 0, 0}}}));
    // A folder that already has the output's name, for the second case.
    fs::create_directories(folder / "folder.ksh");
    const struct {
        std::string output;
        const char* reason;
    } cases[] = {
        {"no/such/folder/out.ksh", "No such file or directory"},
        {"folder.ksh", "it is a folder"},
    };
    for (const auto& c : cases) {
        const Outcome r = kshexport("tri.lwo --quiet -o " + c.output);
        EXPECT_EQ(r.status, 1) << c.output;
        EXPECT_NE(r.err.find("error: Error openning KSH file for writing."), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.output + ": " + c.reason), std::string::npos) << r.err;
    }
}

// Written elsewhere, a scene names its objects so that they load from
// there: relative below its folder, absolute elsewhere.
TEST_F(FirstContactTest, ASceneWrittenBackExportsTheSameBytesFromItsNewFolder) {
    writeObject(folder / "work/objects/tri.lwo", layeredObject({{0, -1, {1, 0, 0}}}));
    // quad.lwo has two layers. Scene files count layers from 1 and object files from 0, so
    // LoadObjectLayer 2 below takes the layer numbered 1.
    writeObject(folder / "work/objects/quad.lwo", layeredObject({{0, -1, {0, 2, 0}}, {1, 0, {0, 0, 3}}}));
    writeFile(folder / "work/scene.lws", std::string(kSceneHeader) +
                                             "LoadObjectLayer 1 10000000 objects/tri.lwo\n\n"
                                             "LoadObjectLayer 2 10000001 objects/quad.lwo\n");
    // There are no objects below this folder, so a copy that kept the name objects/tri.lwo would
    // not load from here.
    fs::create_directories(folder / "elsewhere/deep");
    ASSERT_EQ(kshexport("work/scene.lws --quiet -o first.ksh --scene-out elsewhere/deep/copy.lws").status, 0);
    ASSERT_EQ(kshexport("work/scene.lws --quiet -o first-again.ksh --scene-out work/copy.lws").status, 0);

    for (const char* copy : {"elsewhere/deep/copy.lws", "work/copy.lws"}) {
        // The copies are exported from a third folder, so object names cannot be found by way of
        // the folder the program runs in.
        const fs::path away = folder / "away";
        fs::create_directories(away);
        const Outcome second = e2e::run(away, KSHEXPORT_EXE, quoted(folder / copy) + " --quiet -o second.ksh",
                                        e2e::inFolder(away));
        ASSERT_EQ(second.status, 0) << copy << ": " << second.err;
        EXPECT_EQ(slurp(away / "second.ksh"), slurp(folder / "first.ksh")) << copy;
        // Removed after each copy, so that the first copy's second.ksh cannot stand in for the
        // second's.
        fs::remove_all(away);
    }
    const std::string beside = slurp(folder / "work/copy.lws");
    EXPECT_NE(beside.find("LoadObjectLayer 1 10000000 objects/tri.lwo"), std::string::npos) << beside;
    const std::string far = slurp(folder / "elsewhere/deep/copy.lws");
    // The absolute name is expected in its resolved form, links followed, and with forward slashes
    // on every platform.
    EXPECT_NE(far.find("LoadObjectLayer 1 10000000 " +
                       fs::weakly_canonical(folder / "work/objects/tri.lwo").generic_string()),
              std::string::npos)
        << far;
}

using FirstContactSamples = FirstContactTest;

// Real files: a scene saved without the exporter, and a bare object.
TEST_F(FirstContactSamples, TheSampleCubeSceneAndObjectExportTheirTriangles) {
    // Leaves the test as skipped when the sample files are not there.
    KESTREL_SKIP_WITHOUT_SAMPLES();
    const Outcome scene = kshexport(quoted(kestrel_test::samplePath("scenes/move_x.lws")) + " -o cube.ksh");
    ASSERT_EQ(scene.status, 0) << scene.err;
    // Six square sides of two triangles each.
    EXPECT_EQ(triangles(readShape(folder / "cube.ksh")), 12);
    // Given without -o, the shape of an object from another folder lands in the folder of the run,
    // not beside the sample.
    const Outcome object = kshexport(quoted(kestrel_test::samplePath("objects/boxuv.lwo")));
    ASSERT_EQ(object.status, 0) << object.err;
    EXPECT_EQ(triangles(readShape(folder / "boxuv.ksh")), 12);
    EXPECT_EQ(run(KSHINFO_EXE, "boxuv.ksh").status, 0);
}

} // namespace
