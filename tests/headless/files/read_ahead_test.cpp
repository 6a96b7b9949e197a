// Object files of a scene are read in parallel ahead of their loads: the
// scene, its notes and its errors must be those of reading one file at a
// time, on one thread or on many.
#include "files_fixture.h"

#include "headless/lwo2/lwo2_writer.h"

#include <cstdlib>
#include <sstream>

namespace {

using namespace files_test;

// Sets KESTREL_THREADS for one scope.
class Threads {
public:
    explicit Threads(const char* count) { ::setenv("KESTREL_THREADS", count, 1); }
    ~Threads() { ::unsetenv("KESTREL_THREADS"); }
};

// Every handle, name and value the load gave the scene, in scene order.
std::string digest(const headless::Scene& scene, const headless::files::SceneLoad& load) {
    std::ostringstream out;
    out << load.error << '\n';
    for (const std::string& note : load.notes)
        out << "note " << note << '\n';
    for (const headless::Item& item : scene.items) {
        out << "item " << item.id << ' ' << item.name << ' ' << item.fileName << ' ' << item.channelGroup
            << '\n';
        for (const headless::Point& p : item.geometry.points)
            out << " p" << p.id << ':' << p.base[0] << ',' << p.base[1] << ',' << p.base[2];
        for (const headless::Polygon& p : item.geometry.polygons) {
            out << "\n f" << p.id << ' ' << item.geometry.surfaceOf(p) << ' ' << item.geometry.partOf(p);
            for (LWPntID point : item.geometry.cornersOf(p))
                out << ' ' << point;
        }
        for (const headless::VMap& map : item.geometry.vmaps) {
            out << "\n m " << map.type << ' ' << map.name << ' ' << map.dimension;
            for (size_t v = 0; v < map.points().size(); ++v)
                out << ' ' << map.points()[v] << '=' << map.valuesAt(v).front();
        }
        out << '\n';
    }
    for (const headless::Surface& s : scene.surfaces)
        out << "surface " << s.id << ' ' << s.name << ' ' << s.objectFile << '\n';
    for (const headless::VMapName& v : scene.vmapNames)
        out << "vmap " << v.id << ' ' << v.name << '\n';
    return out.str();
}

class ReadAheadTest : public FilesTest {
protected:
    // An object of `size` triangles on surface `surface` ("" for none, which
    // the loader notes), with a weight map named after the file.
    void writeObject(const std::string& name, int size, const std::string& surface) {
        headless::lwo2::Object object;
        if (!surface.empty()) {
            object.tags = {surface};
            object.surfaces.resize(1);
            object.surfaces[0].name = surface;
        }
        headless::lwo2::Layer layer;
        headless::lwo2::VertexMap weights{headless::lwo2::ids::WGHT, name, 1, std::nullopt, {}, {}};
        for (int t = 0; t < size; ++t) {
            const auto first = static_cast<uint32_t>(layer.points.size());
            for (int k = 0; k < 3; ++k) {
                layer.points.push_back({float(t), float(k), float(size)});
                weights.points.push_back(first + static_cast<uint32_t>(k));
                weights.values.push_back(0.25f * float(k));
            }
            headless::lwo2::Polygon triangle;
            triangle.points = {first, first + 1, first + 2};
            if (!surface.empty())
                triangle.surface = 0;
            layer.polygons.push_back(triangle);
        }
        layer.vertexMaps.push_back(weights);
        object.layers = {layer};
        ASSERT_EQ(headless::lwo2::writeLwo2File(object, (folder / name).string()), "");
    }

    void writeScene(const std::vector<std::string>& objectFiles) {
        std::string text = "LWSC\n5\n\nFramesPerSecond 30\n\n";
        for (std::size_t i = 0; i < objectFiles.size(); ++i) {
            char number[16];
            std::snprintf(number, sizeof number, "%08zx", 0x10000000 + i);
            text += "LoadObjectLayer 1 " + std::string(number) + " " + objectFiles[i] + "\n\n";
        }
        writeText(folder / "scene.lws", text);
    }

    std::string loadWith(const char* threads) {
        const Threads set(threads);
        headless::Host fresh;
        const headless::files::SceneLoad load = headless::files::loadSceneFile(fresh, folder / "scene.lws");
        for (const headless::Item& item : fresh.scene().items)
            expectWritten(item);
        return digest(fresh.scene(), load);
    }

    // The geometry writeObject wrote, whatever the handles: triangle t on
    // points 3t to 3t + 2, the polygons' handles after the points', and the
    // weight map's values at the points they were written for.
    static void expectWritten(const headless::Item& item) {
        const headless::Geometry& g = item.geometry;
        ASSERT_EQ(g.points.size(), 3 * g.polygons.size()) << item.name;
        ASSERT_EQ(g.vmaps.size(), 1u) << item.name;
        const headless::VMap& weights = g.vmaps.front();
        EXPECT_EQ(weights.name, item.name + ".lwo");
        for (size_t t = 0; t < g.polygons.size(); ++t) {
            const headless::Polygon& polygon = g.polygons[t];
            EXPECT_EQ(polygon.id, g.points.back().id + 1 + t) << item.name;
            ASSERT_EQ(polygon.cornerCount, 3u);
            for (size_t k = 0; k < 3; ++k) {
                const headless::Point& point = g.points[3 * t + k];
                EXPECT_EQ(g.cornersOf(polygon)[k], point.id) << item.name << " triangle " << t;
                EXPECT_EQ(point.base, (headless::FVec3{float(t), float(k), float(g.polygons.size())}));
                const size_t value = weights.find(point.id);
                ASSERT_NE(value, headless::VMap::npos) << item.name;
                EXPECT_EQ(weights.valuesAt(value)[0], 0.25f * float(k)) << item.name;
            }
        }
    }
};

TEST_F(ReadAheadTest, ManyThreadsLoadTheSceneOneThreadLoads) {
    writeObject("a.lwo", 3, "Paint");
    writeObject("b.lwo", 5, "");
    writeObject("c.lwo", 2, "Metal");
    writeObject("d.lwo", 4, "Paint");
    // A file loaded twice is read once; its surfaces come with its first item.
    writeScene({"a.lwo", "b.lwo", "c.lwo", "a.lwo", "d.lwo", "b.lwo"});
    const std::string one = loadWith("1");
    EXPECT_EQ(one.find("\n"), 0u) << one; // no error
    EXPECT_NE(one.find("b.lwo: layer 1: 5 polygons have no surface"), std::string::npos) << one;
    for (const char* many : {"2", "8"})
        EXPECT_EQ(loadWith(many), one) << many << " threads";
}

TEST_F(ReadAheadTest, AFileThatCannotBeReadFailsAtItsItemAsBefore) {
    writeObject("a.lwo", 3, "Paint");
    writeObject("c.lwo", 2, "Metal");
    const std::string whole = readText(folder / "c.lwo");
    writeText(folder / "cut.lwo", whole.substr(0, whole.size() / 2));
    // The broken file is the third item's; the files after it are read too,
    // and the error is still the third item's, with the items before it made.
    writeScene({"a.lwo", "c.lwo", "cut.lwo", "missing.lwo", "a.lwo"});
    const std::string one = loadWith("1");
    EXPECT_EQ(one.rfind((folder / "scene.lws").string() + ":10: " + (folder / "cut.lwo").string() + ": ", 0),
              0u)
        << one;
    EXPECT_NE(one.find("item 268435457 c"), std::string::npos) << one;
    EXPECT_EQ(loadWith("8"), one);
}

} // namespace
