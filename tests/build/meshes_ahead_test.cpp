// The object phase computes the meshes of the objects ahead on several
// threads and takes them in object order: the shape, the monitor's lines and
// the host's errors must be those of extracting one object after the other.
#include "build_fixture.h"

#include "shape/shape_writer.h"

#include <cstdlib>
#include <sstream>

namespace {

// Sets KESTREL_THREADS for one scope.
class Threads {
public:
    explicit Threads(const char* count) { ::setenv("KESTREL_THREADS", count, 1); }
    ~Threads() { ::unsetenv("KESTREL_THREADS"); }
};

struct Outcome {
    bool built = false;
    std::string shapeBytes;
    std::vector<std::string> lines;
    std::vector<std::string> errors;
};

class MeshesAheadTest : public BuildTest {
protected:
    // A smoothed, bumpy strip of `triangles` triangles in a file of its own.
    LWItemID addStrip(const std::string& name, int triangles) {
        const std::string file = name + ".lwo";
        const LWSurfaceID surface = scene.addSurface(name + "Skin", file);
        scene.surface(surface).floats["SmoothingAngle"] = {1.0, 0, 0};
        const LWItemID object = scene.addObject(name, file);
        std::vector<LWPntID> points;
        for (int k = 0; k < triangles + 2; ++k)
            points.push_back(scene.addPoint(object, float(k / 2), float(k % 2), float((k * 7) % 3) * 0.25f));
        for (int t = 0; t < triangles; ++t)
            scene.addPolygon(object, {points[t], points[t + 1], points[t + 2]}, name + "Skin");
        exportAs(object, kExportMeshOrNode);
        return object;
    }

    // A scene of more objects than a window of two threads holds, of
    // different sizes so that they finish out of order, with objects that
    // are only nodes or have no node between them.
    void makeScene() {
        const int sizes[] = {40, 1, 25, 3, 60, 2, 9};
        for (int i = 0; i < 7; ++i) {
            addStrip("Strip" + std::to_string(i), sizes[i]);
            if (i == 2)
                exportAs(addTriangle("NodeOnly"), kExportNodeOnly);
            if (i == 4)
                exportAs(addTriangle("Hidden"), kDoNotExport);
        }
    }

    Outcome run(const char* threads) {
        Threads scope(threads);
        host.clearRecords();
        refreshObjects(data);
        Outcome outcome;
        openProgress("test", 10, 1000, "Starting...");
        CLWShapeBuilder builder(data, prefs);
        outcome.built = builder.build();
        closeProgress();
        std::ostringstream bytes;
        if (outcome.built)
            KSH::writeShape(builder.shape(), bytes);
        outcome.shapeBytes = bytes.str();
        outcome.lines = monitorLines();
        for (const headless::Message& m : host.messages())
            outcome.errors.push_back(m.line1 + " / " + m.line2);
        return outcome;
    }

    void expectSameOnEveryThreadCount(const Outcome& one) {
        for (const char* threads : {"2", "3", "8"}) {
            SCOPED_TRACE(threads);
            const Outcome many = run(threads);
            EXPECT_EQ(many.built, one.built);
            EXPECT_EQ(many.shapeBytes, one.shapeBytes);
            EXPECT_EQ(many.lines, one.lines);
            EXPECT_EQ(many.errors, one.errors);
        }
    }
};

TEST_F(MeshesAheadTest, EveryThreadCountGivesTheBytesAndLinesOfOneObjectAfterTheOther) {
    makeScene();
    const Outcome one = run("1");
    ASSERT_TRUE(one.built);
    ASSERT_FALSE(one.shapeBytes.empty());
    // Each object's extraction lines follow its own "Working on" line.
    const auto at = std::find(one.lines.begin(), one.lines.end(), "Working on object 5 (Strip4)");
    ASSERT_NE(at, one.lines.end());
    ASSERT_LT(at + 1, one.lines.end());
    EXPECT_EQ(*(at + 1), "---- Mesh has 60 physical polys, 60 polys exported");
    expectSameOnEveryThreadCount(one);
}

// Each database that fails shows its error, then the extraction's, before
// the next object is worked on, as when the objects are read one by one.
TEST_F(MeshesAheadTest, ErrorsOfUnreadableObjectsComeInObjectOrder) {
    makeScene();
    host.hideService(LWSVC_SURFACES);
    const Outcome one = run("1");
    host.showService(LWSVC_SURFACES);
    ASSERT_GE(one.errors.size(), 4u);
    EXPECT_EQ(one.errors[0], "Couldn't obtain surfaces for / Strip0");
    EXPECT_EQ(one.errors[1], "Couldn't allocate object database for / Strip0");
    EXPECT_EQ(one.errors[2], "Couldn't obtain surfaces for / Strip1");
    host.hideService(LWSVC_SURFACES);
    expectSameOnEveryThreadCount(one);
    host.showService(LWSVC_SURFACES);
}

} // namespace
