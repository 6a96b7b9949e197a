// The phases of an export in process, on the headless host, each timed per
// triangle or per key with the heap it needs at its peak: reading the scene
// and object files, the object database and normal encoding of single
// objects of up to a million triangles, the object phase (database, mesh
// extraction and normal encoding of every object), the sequences, and the
// shape file writer beside the copy of as many bytes to a file.
#include "baselines.h"
#include "bench_support.h"
#include "counters.h"

#include "build/phases.h"
#include "build/shape_builder.h"
#include "headless/files/object_loader.h"
#include "headless/files/scene_loader.h"
#include "host/services.h"
#include "scene/object_db.h"
#include "settings/clw_data.h"
#include "settings/node_list.h"
#include "settings/preferences.h"
#include "shape/mesh.h"
#include "shape/shape_writer.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

namespace {

using namespace KestrelBench;

constexpr int kSizes[] = {10000, 100000, 1000000};

// Heap a phase holds at its peak, beyond what was held before it.
class HeapPeak {
public:
    void start() {
        m_Before = heapInUse();
        resetHeapPeak();
    }
    void stop() { m_Most = std::max(m_Most, heapPeak() - m_Before); }
    void report(benchmark::State& state) const { bytes(state, "peak_heap", static_cast<double>(m_Most)); }

private:
    std::size_t m_Before = 0;
    std::size_t m_Most = 0;
};

void failed(benchmark::State& state, const std::string& error) {
    state.SkipWithError(error.c_str());
}

void BM_ReadFiles(benchmark::State& state) {
    const int triangles = static_cast<int>(state.range(0));
    const SceneFiles& files = cachedMeshScene(triangles);
    HeapPeak heap;
    for (auto _ : state) {
        heap.start();
        headless::Host host;
        const headless::files::SceneLoad loaded = headless::files::loadSceneFile(host, files.scene);
        heap.stop();
        if (!loaded.ok())
            return failed(state, loaded.error);
    }
    timePer(state, "triangle", triangles);
    heap.report(state);
}

// One object of that many triangles in a host of its own, read straight
// from the object model (no file holds more than 20 000 a mesh).
class SingleObject {
public:
    explicit SingleObject(int triangles) {
        resetHostServices();
        acquireHostServices(headless::Host::global());
        headless::files::ObjectLoader loader(m_Host);
        m_Item = loader.load(meshObject(triangles, kSeed), "objects/Single.lwo", {}, m_Error);
    }
    ~SingleObject() { resetHostServices(); }
    LWItemID item() const { return m_Item; }
    const std::string& error() const { return m_Error; }

private:
    headless::Host m_Host;
    LWItemID m_Item = 0;
    std::string m_Error;
};

void BM_ObjectDatabase(benchmark::State& state) {
    const int triangles = static_cast<int>(state.range(0));
    SingleObject object(triangles);
    if (object.item() == 0)
        return failed(state, object.error());
    HeapPeak heap;
    for (auto _ : state) {
        heap.start();
        CLWObjectDB db(object.item(), headless::Host::global(), CLWObjectDB::kNormalPositions, true, true);
        heap.stop();
        if (!db.isValid())
            return failed(state, "the object database is not valid");
        benchmark::DoNotOptimize(db.faces().data());
    }
    timePer(state, "triangle", triangles);
    heap.report(state);
}

// The normals mesh extraction encodes: every exported corner's, in shape axes.
std::vector<KSH::Point> cornerNormals(const CLWObjectDB& db) {
    std::vector<KSH::Point> normals;
    for (const FaceEntry& face : db.faces()) {
        const PolygonRecord& polygon = db.polygons()[face.polygon];
        const float sign = face.backSide ? -1.0f : 1.0f;
        for (const CornerRecord& corner : db.corners(polygon))
            normals.push_back(
                {sign * corner.baseNormal[0], sign * corner.baseNormal[2], sign * corner.baseNormal[1]});
    }
    return normals;
}

void BM_NormalEncoding(benchmark::State& state) {
    const int triangles = static_cast<int>(state.range(0));
    SingleObject object(triangles);
    if (object.item() == 0)
        return failed(state, object.error());
    const CLWObjectDB db(object.item(), headless::Host::global(), CLWObjectDB::kNormalPositions, true, true);
    const std::vector<KSH::Point> normals = cornerNormals(db);
    std::vector<std::uint8_t> encoded(normals.size());
    for (auto _ : state) {
        for (std::size_t i = 0; i < normals.size(); ++i)
            encoded[i] = KSH::Mesh::encodeNormal(normals[i]);
        benchmark::DoNotOptimize(encoded.data());
    }
    timePer(state, "triangle", triangles);
}

// The phases before `timed` run untimed on a fresh build state; `timed`
// runs timed; the working lists are released after each iteration.
template <typename Before, typename Timed>
void runPhase(benchmark::State& state, LoadedScene& scene, Before before, Timed timed) {
    HeapPeak heap;
    for (auto _ : state) {
        state.PauseTiming();
        BuildState build(scene.data(), modulePreferences());
        before(build);
        state.ResumeTiming();
        heap.start();
        timed(build);
        heap.stop();
        state.PauseTiming();
        if (build.refused()) {
            failed(state, build.refusedLine1 + " " + build.refusedLine2);
            break;
        }
        releaseNodeList(scene.data());
        clearMaterialSurfaces(scene.data());
        state.ResumeTiming();
    }
    heap.report(state);
}

void BM_ObjectPhase(benchmark::State& state) {
    const int triangles = static_cast<int>(state.range(0));
    LoadedScene scene(cachedMeshScene(triangles).scene);
    if (!scene.ok())
        return failed(state, scene.error());
    runPhase(
        state, scene,
        [](BuildState& build) {
            materialPhase(build);
            nodePhase(build);
        },
        [](BuildState& build) { objectPhase(build); });
    timePer(state, "triangle", triangles);
}

void BM_Sequences(benchmark::State& state) {
    const int objects = static_cast<int>(state.range(0));
    LoadedScene scene(cachedSequenceScene(objects).scene);
    if (!scene.ok())
        return failed(state, scene.error());
    double keys = 0;
    runPhase(
        state, scene,
        [](BuildState& build) {
            materialPhase(build);
            nodePhase(build);
            objectPhase(build);
            detailPhase(build);
            collisionPhase(build);
        },
        [&keys](BuildState& build) {
            sequencePhase(build);
            keys = static_cast<double>(build.shape.nodeRotations.size());
        });
    timePer(state, "key", keys);
}

// The shape of a mesh scene, built once a run; null (with `error` set)
// when the scene does not load or the build refuses it.
const KSH::Shape* builtShape(int triangles, std::string& error) {
    static std::map<int, KSH::Shape> shapes;
    auto known = shapes.find(triangles);
    if (known == shapes.end()) {
        LoadedScene scene(cachedMeshScene(triangles).scene);
        if (!scene.ok()) {
            error = scene.error();
            return nullptr;
        }
        CLWShapeBuilder builder(scene.data(), modulePreferences());
        if (!builder.build()) {
            error = builder.refusalLine1() + " " + builder.refusalLine2();
            return nullptr;
        }
        known = shapes.emplace(triangles, builder.shape()).first;
    }
    return &known->second;
}

void BM_WriteShape(benchmark::State& state) {
    const int triangles = static_cast<int>(state.range(0));
    std::string error;
    const KSH::Shape* shape = builtShape(triangles, error);
    if (shape == nullptr)
        return failed(state, error);
    const std::filesystem::path path = benchFolder() / "write-shape.ksh";
    HeapPeak heap;
    for (auto _ : state) {
        heap.start();
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        const KSH::WriteResult written = KSH::writeShape(*shape, out);
        heap.stop();
        if (!written)
            return failed(state, written.message);
    }
    const auto size = static_cast<double>(std::filesystem::file_size(path));
    state.SetBytesProcessed(static_cast<std::int64_t>(size) * state.iterations());
    bytes(state, "output_bytes", size);
    timePer(state, "triangle", triangles);
    heap.report(state);
}

// As many bytes as the shape file of the scene.
void BM_CopyShapeBytes(benchmark::State& state) {
    std::string error;
    const KSH::Shape* shape = builtShape(static_cast<int>(state.range(0)), error);
    if (shape == nullptr)
        return failed(state, error);
    std::ostringstream file;
    if (const KSH::WriteResult written = KSH::writeShape(*shape, file); !written)
        return failed(state, written.message);
    runCopyOutput(state, file.str().size());
}

void sizes(benchmark::internal::Benchmark* b) {
    for (int n : kSizes)
        b->Arg(n);
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

void sequenceSizes(benchmark::internal::Benchmark* b) {
    b->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_ReadFiles)->Apply(sizes);
BENCHMARK(BM_ObjectDatabase)->Apply(sizes);
BENCHMARK(BM_NormalEncoding)->Apply(sizes);
BENCHMARK(BM_ObjectPhase)->Apply(sizes);
BENCHMARK(BM_Sequences)->Apply(sequenceSizes);
BENCHMARK(BM_WriteShape)->Apply(sizes);
BENCHMARK(BM_CopyShapeBytes)->Apply(sizes);

} // namespace

BENCHMARK_MAIN();
