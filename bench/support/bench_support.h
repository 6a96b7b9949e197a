// What the benchmarks share: the generated scenes, written once per run
// into the build's scene folder, the module set up over one loaded scene as
// the host would run it, and the heap the benchmark process holds.
#pragma once

#include "bench_scenes.h"
#include "headless/host.h"
#include "settings/clw_data.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

namespace KestrelBench {

// Written at the first call of a run, then reused.
const SceneFiles& cachedMeshScene(int triangles);
const SceneFiles& cachedSequenceScene(int objects);

inline constexpr int kSequenceFrames = 120;
inline constexpr std::uint32_t kSeed = 20261225;

std::filesystem::path benchFolder();

// A host with one scene file loaded and the module's services and save sets
// set up from the scene's exporter block, as the host sets up its master.
class LoadedScene {
public:
    explicit LoadedScene(const std::filesystem::path& scene);
    ~LoadedScene();
    LoadedScene(const LoadedScene&) = delete;
    LoadedScene& operator=(const LoadedScene&) = delete;

    bool ok() const { return m_Error.empty(); }
    const std::string& error() const { return m_Error; }
    headless::Host& host() { return *m_Host; }
    CLWData& data() { return *m_Data; }

private:
    std::unique_ptr<headless::Host> m_Host;
    CLWData* m_Data = nullptr;
    std::string m_Error;
};

// Heap held by the benchmark process (every operator new and delete), and
// its peak since the last reset.
std::size_t heapInUse();
std::size_t heapPeak();
void resetHeapPeak();

} // namespace KestrelBench
