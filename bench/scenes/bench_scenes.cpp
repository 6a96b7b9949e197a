/*
 * Builds object and scene files from seeded numbers and writes them in two passes. The first
 * writes the objects and a plain scene text that loads them. The second reads that scene back
 * through a headless host, fills a save set for it and writes the scene again with the settings in
 * its exporter block. The first pass must be on disk before the second starts, because the save
 * set's object list comes from the loaded items. A failed load or write ends the work, and its
 * text goes back to the caller in SceneFiles.
 */
#include "bench_scenes.h"

#include "exporter_servers.h"
#include "headless/files/plugin_data.h"
#include "headless/files/scene_loader.h"
#include "headless/host.h"
#include "headless/lwo2/lwo2_writer.h"
#include "headless/lws/lws_writer.h"
#include "headless/state.h"
#include "host/services.h"
#include "settings/object_list.h"
#include "settings/persistence.h"
#include "settings/save_set_list.h"
#include "settings/sequence_info.h"
#include "settings/text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <sstream>

namespace KestrelBench {

namespace {

namespace fs = std::filesystem;
using headless::lwo2::Object;

// SplitMix64: fixed output for a seed, whatever the standard library.
class Numbers {
public:
    explicit Numbers(std::uint64_t seed) : m_State(seed) {}
    // The state steps by a constant and the shifts and multiplications mix a copy of it. Unsigned
    // arithmetic wraps by definition, so the result is the same on every platform. Adding,
    // removing or reordering draws changes the values that follow, and so the files a seed gives.
    std::uint64_t next() {
        std::uint64_t z = (m_State += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // In [0, 1), on a grid of 2^-24 so that floats hold it exactly.
    float unit() { return static_cast<float>(next() >> 40) / 16777216.0f; }

private:
    std::uint64_t m_State;
};

// 100 cells of 0.1 make a grid 10 units wide. writeMeshScene relies on that width when it sets
// objects 12 apart and the second bone 10 from the first.
constexpr int kCellsPerRow = 100;
constexpr float kCellSize = 0.1f;
constexpr char kUVMap[] = "UV";
constexpr char kSkinSurface[] = "Skin";
constexpr char kSailSurface[] = "Sail";
// The weight map names go both into the object file and into the scene's BoneWeightMapName lines;
// a bone finds its weights only while the two agree.
constexpr char kFirstWeightMap[] = "bone_a";
constexpr char kSecondWeightMap[] = "bone_b";
constexpr float kSmoothingAngle = 1.0471976f; // 60 degrees

// Picks the last polygon of each ten, so p polygons hold exactly p / 10 of them in integer
// division (19 polygons: only number 9). polygonsFor counts on this.
bool isDoubleSided(int polygon) {
    return polygon % 10 == 9;
}

// An image colour layer mapped through the UV map, which is what makes the
// exporter read the map at all.
headless::lwo2::Surface uvMappedSurface(const std::string& name) {
    headless::lwo2::Surface surface;
    surface.name = name;
    headless::lwo2::Block layer;
    layer.kind = headless::lwo2::ids::IMAP;
    layer.ordinal = "\x80";
    layer.channel = headless::lwo2::ids::COLR;
    layer.projection = 5; // UV
    // Refers to the clip by its index, so it must equal the clip.index set in addSurfaces.
    layer.image = 1;
    layer.uvMap = kUVMap;
    surface.blocks.push_back(layer);
    return surface;
}

// The order of the tags matters: a polygon's surface number is a position in this list, 0 for the
// skin and 1 for the double-sided sail.
void addSurfaces(Object& object) {
    object.tags = {kSkinSurface, kSailSurface};
    headless::lwo2::Clip clip;
    clip.index = 1;
    clip.still = true;
    clip.fileName = "images/skin.tga";
    object.clips.push_back(clip);
    headless::lwo2::Surface skin = uvMappedSurface(kSkinSurface);
    skin.smoothingAngle = kSmoothingAngle;
    object.surfaces.push_back(skin);
    headless::lwo2::Surface sail = uvMappedSurface(kSailSurface);
    sail.sidedness = 3;
    object.surfaces.push_back(sail);
}

std::string hex8(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", value);
    return text;
}

std::uint32_t objectNumber(int index) {
    return 0x10000000u | static_cast<std::uint32_t>(index);
}

// The bone's number sits above the low 16 bits and its object's index within them: bone 1 of
// object 2 is 40010002. An object index of 65536 or more would run into the bone's bits.
std::uint32_t boneNumber(int object, int bone) {
    return 0x40000000u | static_cast<std::uint32_t>(bone) << 16 | static_cast<std::uint32_t>(object);
}

// The scene's name is not part of the path, so two scenes written to one folder would share these
// files; give each scene its own folder.
std::string objectFileName(int index) {
    char text[32];
    std::snprintf(text, sizeof text, "objects/Part%03d.lwo", index);
    return text;
}

void sceneHeader(std::ostream& out, int lastFrame) {
    out << "LWSC\n5\n\nFirstFrame 1\nLastFrame " << lastFrame << "\nFrameStep 1\nPreviewFirstFrame 0\n"
        << "PreviewLastFrame " << lastFrame << "\nPreviewFrameStep 1\nCurrentFrame 0\nFramesPerSecond 30\n\n";
}

// A channel with linear keys (value, time) in the scene file's envelope form.
void channel(std::ostream& out, int number, const std::vector<std::pair<double, double>>& keys) {
    // The count has to match the number of Key lines that follow, so both come from the same list.
    out << "Channel " << number << "\n{ Envelope\n  " << keys.size() << '\n';
    for (const auto& [value, time] : keys)
        out << "  Key " << value << ' ' << time << " 3 0 0 0 0 0 0\n";
    out << "  Behaviors 1 1\n}\n";
}

SceneFiles fail(SceneFiles files, const std::string& error) {
    files.error = error;
    return files;
}

// Loads the written scene as the exporter would see it, makes one save set
// with `configure` and puts the settings into the scene's exporter block.
std::string addExporterBlock(const fs::path& scene, const std::function<void(CLWData&)>& configure) {
    headless::Host host;
    if (acquireHostServices(headless::Host::global()) != AFUNC_OK)
        return "the module could not obtain the host's services";
    headless::files::SceneLoad loaded = headless::files::loadSceneFile(host, scene);
    std::string error = loaded.error;
    if (loaded.ok()) {
        CLWData* data = moduleSaveSets().create();
        // Fills ObjectInfoList from the loaded scene. It has to come before the loop and before
        // `configure`, which may walk the list for item IDs.
        refreshObjects(*data);
        for (const auto& record : data->ObjectInfoList)
            record->ExportType = kExportMeshOrNode;
        configure(*data);
        headless::SaveStream settings(headless::Encoding::Text);
        saveSettings(settings.state());
        const headless::lws::WriteResult written = headless::files::withPluginData(
            *loaded.file, "MasterHandler", kestrel_servers::kExporter, settings);
        error = written.ok() ? headless::lws::writeLwsFile(scene, written.text) : written.error;
    }
    // Save sets and services outlive this call unless released, so this also runs after a failed
    // load or write; the next scene then starts with no save set left from this one. It destroys
    // any other save set the module holds as well.
    moduleSaveSets().destroyAll();
    resetHostServices();
    return error;
}

// Creating the parent directories also creates `folder` itself, before the scene file is written
// there. An error from that is dropped; only the writer's result is returned. The path is listed
// before the write, so a file that failed is in `objects` too.
std::string writeObject(const Object& object, const fs::path& folder, const std::string& file,
                        SceneFiles& files) {
    const fs::path path = folder / file;
    std::error_code ignored;
    fs::create_directories(path.parent_path(), ignored);
    files.objects.push_back(path);
    return headless::lwo2::writeLwo2File(object, path.string());
}

// A four-sided pyramid: the sequence scene's objects are about their nodes.
Object smallObject(Numbers& numbers) {
    Object object;
    object.tags = {kSkinSurface};
    headless::lwo2::Surface skin;
    skin.name = kSkinSurface;
    object.surfaces.push_back(skin);
    headless::lwo2::Layer layer;
    const float h = 0.5f + numbers.unit();
    layer.points = {
        {-0.5f, 0.0f, -0.5f}, {0.5f, 0.0f, -0.5f}, {0.5f, 0.0f, 0.5f}, {-0.5f, 0.0f, 0.5f}, {0.0f, h, 0.0f}};
    // Four sides and two triangles for the base. The first entry spells out its type because the
    // list takes its element type from it.
    for (std::vector<std::uint32_t> corners :
         {std::vector<std::uint32_t>{0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}, {0, 3, 2}, {0, 2, 1}}) {
        headless::lwo2::Polygon polygon;
        polygon.points = corners;
        polygon.surface = 0;
        layer.polygons.push_back(polygon);
    }
    object.layers.push_back(layer);
    return object;
}

} // namespace

int polygonsFor(int triangles) {
    // p polygons export p + p / 10 triangles (every tenth is double-sided).
    int polygons = triangles * 10 / 11;
    // The division rounds down and can land one short: 10000 triangles give 9090 polygons, which
    // export 9999, so this moves on to 9091, which export 10000.
    while (polygons + polygons / 10 < triangles)
        ++polygons;
    // Some counts cannot be met, since the tenth polygon adds two triangles at once. For 10 the
    // first loop stops at 10 polygons with 11 triangles, and this steps back to 9 with 9.
    while (polygons > 0 && polygons + polygons / 10 > triangles)
        --polygons;
    return polygons;
}

Object meshObject(int triangles, std::uint32_t seed, float offset) {
    using headless::lwo2::ids::TXUV;
    using headless::lwo2::ids::WGHT;
    Numbers numbers(seed);
    Object object;
    addSurfaces(object);

    const int polygons = polygonsFor(triangles);
    const int perRow = 2 * kCellsPerRow;
    // Rounded up, with at least one row. The last row may be only partly used, leaving points that
    // no polygon refers to.
    const int rows = std::max(1, (polygons + perRow - 1) / perRow);
    const int columns = kCellsPerRow + 1;
    headless::lwo2::Layer layer;
    headless::lwo2::VertexMap uv{TXUV, kUVMap, 2, {}, {}, {}};
    headless::lwo2::VertexMap first{WGHT, kFirstWeightMap, 1, {}, {}, {}};
    headless::lwo2::VertexMap second{WGHT, kSecondWeightMap, 1, {}, {}, {}};
    for (int row = 0; row <= rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const auto index = static_cast<std::uint32_t>(layer.points.size());
            const float u = static_cast<float>(column) / kCellsPerRow;
            const float v = static_cast<float>(row) / static_cast<float>(rows);
            layer.points.push_back({offset + column * kCellSize, 0.05f * numbers.unit(), row * kCellSize});
            // Entries are added in point order without gaps, so point i has its values at 2 * i
            // and 2 * i + 1; the seam code below reads them that way.
            uv.points.push_back(index);
            uv.values.insert(uv.values.end(), {u, v});
            first.points.push_back(index);
            // The two weights of a point add up to 1: the first bone has full weight at the left
            // edge, the second at the right.
            first.values.push_back(1.0f - u);
            second.points.push_back(index);
            second.values.push_back(u);
        }
    }

    // Every other point takes another coordinate on the odd polygons around
    // it: a seam through half the points.
    headless::lwo2::PolygonMap seams{TXUV, kUVMap, 2, {}, {}, {}, {}};
    for (int p = 0; p < polygons; ++p) {
        // Two polygons share a cell. Polygon 203 is in row 1, cell 1, with a = 102, b = 103, c =
        // 204 and d = 203; being odd it takes 102, 203, 204, and the even points 102 and 204 get
        // seam values.
        const int row = p / perRow;
        const int cell = (p % perRow) / 2;
        const auto at = [&](int c, int r) { return static_cast<std::uint32_t>(r * columns + c); };
        const std::uint32_t a = at(cell, row), b = at(cell + 1, row);
        const std::uint32_t c = at(cell + 1, row + 1), d = at(cell, row + 1);
        headless::lwo2::Polygon polygon;
        polygon.points =
            p % 2 == 0 ? std::vector<std::uint32_t>{a, c, b} : std::vector<std::uint32_t>{a, d, c};
        polygon.surface = isDoubleSided(p) ? 1 : 0;
        if (p % 2 == 1) {
            for (std::uint32_t point : polygon.points) {
                if (point % 2 != 0)
                    continue;
                seams.points.push_back(point);
                seams.polygons.push_back(static_cast<std::uint32_t>(p));
                // Only u moves, by half the texture; the even polygons around the point keep the
                // value from the point map.
                seams.values.insert(seams.values.end(),
                                    {uv.values[2 * point] + 0.5f, uv.values[2 * point + 1]});
            }
        }
        layer.polygons.push_back(std::move(polygon));
    }
    // The maps are moved out here, so nothing after this line may read them; the seam loop above
    // still needed `uv`.
    layer.vertexMaps = {std::move(uv), std::move(first), std::move(second)};
    layer.polygonMaps.push_back(std::move(seams));
    object.layers.push_back(std::move(layer));
    return object;
}

// On an error file_size returns the largest value instead of throwing, so the sum has meaning only
// when ok() holds and the files still exist.
std::uintmax_t SceneFiles::inputBytes() const {
    std::error_code ignored;
    std::uintmax_t total = fs::file_size(scene, ignored);
    for (const fs::path& object : objects)
        total += fs::file_size(object, ignored);
    return total;
}

SceneFiles writeMeshScene(const fs::path& folder, const std::string& name, int triangles,
                          std::uint32_t seed) {
    SceneFiles files;
    files.scene = folder / (name + ".lws");
    std::ostringstream text;
    sceneHeader(text, 60);
    int index = 0;
    // 50000 triangles become objects of 20000, 20000 and 10000. Each object gets its own seed, so
    // the bumps differ between them.
    for (int left = triangles; left > 0; left -= kMaxObjectTriangles, ++index) {
        const int count = std::min(left, kMaxObjectTriangles);
        const std::string file = objectFileName(index);
        const Object object = meshObject(count, seed + static_cast<std::uint32_t>(index), index * 12.0f);
        if (std::string error = writeObject(object, folder, file, files); !error.empty())
            return fail(files, error);
        text << "LoadObjectLayer 1 " << hex8(objectNumber(index)) << ' ' << file << '\n';
        const char* maps[] = {kFirstWeightMap, kSecondWeightMap};
        for (int bone = 0; bone < 2; ++bone) {
            // Bones follow their object's load line and rest at the grid's two edges, where their
            // weight maps reach 1.
            text << "AddBone " << hex8(boneNumber(index, bone)) << "\nBoneName Part" << index << "_" << bone
                 << "\nBoneActive 1\nBoneRestPosition " << index * 12.0f + bone * 10.0f << " 0 0\n"
                 << "BoneRestDirection 0 0 0\nBoneRestLength 1\nBoneWeightMapName " << maps[bone] << '\n';
        }
    }
    if (std::string error = headless::lws::writeLwsFile(files.scene, text.str()); !error.empty())
        return fail(files, error);
    const std::string output = name + ".ksh";
    if (std::string error =
            addExporterBlock(files.scene, [&](CLWData& data) { setPath(data.KSHFileName, output); });
        !error.empty())
        return fail(files, error);
    return files;
}

SceneFiles writeSequenceScene(const fs::path& folder, const std::string& name, int objects, int frames,
                              std::uint32_t seed) {
    SceneFiles files;
    files.scene = folder / (name + ".lws");
    Numbers numbers(seed);
    std::ostringstream text;
    // The default six digits would round away the fine steps of the random keys.
    text.precision(9);
    sceneHeader(text, frames);
    // Seconds at the header's 30 frames per second: 60 frames put the three keys at 0, 1 and 2.
    const double end = frames / 30.0;
    for (int index = 0; index < objects; ++index) {
        const std::string file = objectFileName(index);
        if (std::string error = writeObject(smallObject(numbers), folder, file, files); !error.empty())
            return fail(files, error);
        text << "LoadObjectLayer 1 " << hex8(objectNumber(index)) << ' ' << file
             << "\nObjectMotion\nNumChannels 6\n";
        for (int c = 0; c < 6; ++c) {
            // The first three channels stay within 1 of zero, the other three within 0.75.
            const double scale = c < 3 ? 2.0 : 1.5;
            const double from = scale * (numbers.unit() - 0.5);
            const double middle = scale * (numbers.unit() - 0.5);
            const double to = scale * (numbers.unit() - 0.5);
            channel(text, c, {{from, 0.0}, {middle, end / 2}, {to, end}});
        }
        // Objects 1 to 3 hang from object 0, 4 to 6 from object 1. The parent's index is always
        // smaller, so its load line is already written.
        if (index > 0)
            text << "ParentItem " << hex8(objectNumber((index - 1) / 3)) << '\n';
    }
    if (std::string error = headless::lws::writeLwsFile(files.scene, text.str()); !error.empty())
        return fail(files, error);
    const std::string output = name + ".ksh";
    const std::string error = addExporterBlock(files.scene, [&](CLWData& data) {
        setPath(data.KSHFileName, output);
        data.ExportSequences = 1;
        SequenceInfo& seq = *sequenceAt(data.SequenceList, newSequence(data.SequenceList));
        setName(seq.Name, kSequenceName);
        // Frame 0 is where the first key lies, although the scene header's FirstFrame is 1; with
        // `frames` as the end, the sequence spans the keys completely.
        setStartFrame(seq, 0);
        setEndFrame(seq, frames);
        setFPS(seq, 30);
        for (const auto& record : data.ObjectInfoList)
            addNode(seq, record->LWItemID, kNodePosition | kNodeRotation);
    });
    if (!error.empty())
        return fail(files, error);
    return files;
}

} // namespace KestrelBench
