// encodeNormal against its reference, the brute-force search over the 256
// table entries (KSH::encodeNormalBruteForce), on the same fixed set of random
// unit directions: the ratio of the two times per item is the speed-up.
#include "shape/normal_table.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

// 1 << 16 random unit vectors (fixed seed), the same for both benchmarks.
const std::vector<KSH::Point>& directions() {
    static const std::vector<KSH::Point> points = [] {
        std::vector<KSH::Point> p;
        p.reserve(1 << 16);
        std::mt19937 random(20240611);
        std::normal_distribution<float> gauss(0.0f, 1.0f);
        while (p.size() < (1u << 16)) {
            const float x = gauss(random), y = gauss(random), z = gauss(random);
            const float l = std::sqrt(x * x + y * y + z * z);
            if (l > 1e-3f) {
                p.push_back({x / l, y / l, z / l});
            }
        }
        KSH::encodeNormal(p[0]); // build encodeNormal's index before timing
        return p;
    }();
    return points;
}

// Every direction through `encode` once an iteration; a template, so that
// the encoder is called as directly as before.
template <class Encode> void encodeEveryDirection(benchmark::State& state, Encode encode) {
    const auto& points = directions();
    for (auto _ : state) {
        unsigned sum = 0;
        for (const KSH::Point& n : points) {
            sum += encode(n);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(points.size()));
}

void BM_EncodeNormalBruteForce(benchmark::State& state) {
    encodeEveryDirection(state, [](const KSH::Point& n) { return KSH::encodeNormalBruteForce(n); });
}
BENCHMARK(BM_EncodeNormalBruteForce);

void BM_EncodeNormal(benchmark::State& state) {
    encodeEveryDirection(state, [](const KSH::Point& n) { return KSH::encodeNormal(n); });
}
BENCHMARK(BM_EncodeNormal);

} // namespace
