// normal table and encodeNormal.
#include "shape/mesh.h"
#include "shape/normal_table.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace KSH;

namespace {

bool samePoint(const Point& a, const Point& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// The first-wins argmax, stated independently: r is the answer when
// no entry beats it and no earlier entry ties it.
void expectBestFirst(const Point& n) {
    const int r = encodeNormal(n);
    const float best = n.x * kNormalTable[r].x + n.y * kNormalTable[r].y + n.z * kNormalTable[r].z;
    for (int i = 0; i < kNormalTableSize; ++i) {
        const float d = n.x * kNormalTable[i].x + n.y * kNormalTable[i].y + n.z * kNormalTable[i].z;
        if (i < r) {
            ASSERT_LT(d, best) << "entry " << i << " ties or beats the answer " << r;
        } else {
            ASSERT_LE(d, best) << "entry " << i << " beats the answer " << r;
        }
    }
}

} // namespace

TEST(ShapeNormalTable, QuotedRows) {
    EXPECT_TRUE(samePoint(kNormalTable[0], {0.565061f, -0.270644f, -0.779396f}));
    EXPECT_TRUE(samePoint(kNormalTable[1], {-0.309804f, -0.731114f, 0.607860f}));
    EXPECT_TRUE(samePoint(kNormalTable[2], {-0.867412f, 0.472957f, 0.154619f}));
    EXPECT_TRUE(samePoint(kNormalTable[3], {-0.757488f, 0.498188f, -0.421925f}));
    EXPECT_TRUE(samePoint(kNormalTable[255], {0.194979f, -0.059120f, 0.979024f}));
}

// The compiled-in table equals the engine's table entry for entry (the test
// reads the shared copy; the product never does).
TEST(ShapeNormalTable, EqualsTheEngineTable) {
    const std::string path = std::string(KESTREL_SHARED_DIR) + "/data/normal-table.txt";
    std::ifstream in(path);
    if (!in) {
        GTEST_SKIP() << "no engine table at " << path;
    }
    std::string x, y, z;
    int i = 0;
    while (in >> x >> y >> z) {
        ASSERT_LT(i, kNormalTableSize);
        const Point expected = {std::strtof(x.c_str(), nullptr), std::strtof(y.c_str(), nullptr),
                                std::strtof(z.c_str(), nullptr)};
        EXPECT_TRUE(samePoint(kNormalTable[i], expected)) << "entry " << i;
        ++i;
    }
    EXPECT_EQ(i, kNormalTableSize);
}

TEST(ShapeNormalTable, EncodeZeroAndAxes) {
    EXPECT_EQ(encodeNormal({0, 0, 0}), 0); // all dot products 0: the first entry wins
    // (0, 0, 1) picks the entry with the largest z.
    int largestZ = 0;
    for (int i = 1; i < kNormalTableSize; ++i) {
        if (kNormalTable[i].z > kNormalTable[largestZ].z) {
            largestZ = i;
        }
    }
    EXPECT_EQ(largestZ, 108);
    EXPECT_EQ(encodeNormal({0, 0, 1}), largestZ);
    expectBestFirst({0, 0, 1});
    expectBestFirst({0, 0, -1});
    expectBestFirst({1, 0, 0});
    expectBestFirst({0, -1, 0});
    EXPECT_EQ(Mesh::encodeNormal({0, 0, 1}), largestZ);
}

// The table holds six directions twice; a tie goes to the lower index.
TEST(ShapeNormalTable, TiesGoToTheLowestIndex) {
    int duplicates = 0;
    for (int i = 0; i < kNormalTableSize; ++i) {
        int first = i;
        for (int j = 0; j < i; ++j) {
            if (samePoint(kNormalTable[j], kNormalTable[i])) {
                first = j;
                break;
            }
        }
        if (first != i) {
            ++duplicates;
            EXPECT_EQ(encodeNormal(kNormalTable[i]), first) << "entry " << i;
        }
    }
    EXPECT_EQ(duplicates, 6);
    EXPECT_EQ(encodeNormal(kNormalTable[97]), 22);
    EXPECT_EQ(encodeNormal(kNormalTable[219]), 51);
}

TEST(ShapeNormalTable, EveryEntryAndRandomDirectionsPickTheBestFirst) {
    for (int i = 0; i < kNormalTableSize; ++i) {
        expectBestFirst(kNormalTable[i]);
    }
    std::mt19937 random(12345);
    std::uniform_real_distribution<float> component(-1.0f, 1.0f);
    for (int k = 0; k < 2000; ++k) {
        expectBestFirst({component(random), component(random), component(random)});
    }
}

// ---------------------------------------------------------------------------
// encodeNormal against the brute force (encodeNormalBruteForce, the reference):
// the same byte for every input. Some four million inputs in all, in suites that
// run side by side: random directions, non-unit and extreme scales, near-ties
// between neighbouring entries, the boundaries of encodeNormal's cube-map cells,
// special values (zero, denormals, infinities, NaN) and the entries themselves.

namespace {

class ExactnessCheck {
public:
    void operator()(const Point& n) {
        ++checked_;
        const int fast = encodeNormal(n);
        const int reference = encodeNormalBruteForce(n);
        if (fast != reference) {
            if (mismatches_ < 10) {
                report_ << std::hexfloat << "(" << n.x << ", " << n.y << ", " << n.z << "): encodeNormal "
                        << fast << ", brute force " << reference << "\n";
            }
            ++mismatches_;
        }
    }
    long checked() const { return checked_; }
    long mismatches() const { return mismatches_; }
    std::string report() const { return report_.str(); }

private:
    long checked_ = 0;
    long mismatches_ = 0;
    std::ostringstream report_;
};

#define EXPECT_EXACT(check, atLeast)                                                                         \
    do {                                                                                                     \
        EXPECT_EQ((check).mismatches(), 0)                                                                   \
            << (check).mismatches() << " of " << (check).checked() << " inputs differ, first:\n"             \
            << (check).report();                                                                             \
        EXPECT_GE((check).checked(), (atLeast));                                                             \
    } while (false)

// x moved by `steps` representable floats (towards +inf for steps > 0).
float stepFloat(float x, int steps) {
    const float towards =
        steps > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    for (int k = 0; k < std::abs(steps); ++k) {
        x = std::nextafter(x, towards);
    }
    return x;
}

// n and its neighbours: every component moved by -r..r floats.
template <typename Check> void withNeighbours(Check& check, const Point& n, int r) {
    for (int dx = -r; dx <= r; ++dx) {
        for (int dy = -r; dy <= r; ++dy) {
            for (int dz = -r; dz <= r; ++dz) {
                check(Point{stepFloat(n.x, dx), stepFloat(n.y, dy), stepFloat(n.z, dz)});
            }
        }
    }
}

Point scaled(const Point& n, float s) {
    return {n.x * s, n.y * s, n.z * s};
}

Point normalizedFloat(const Point& n) {
    const float l = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    return {n.x / l, n.y / l, n.z / l};
}

Point randomUnit(std::mt19937& random) {
    std::normal_distribution<float> gauss(0.0f, 1.0f);
    for (;;) {
        const Point p = {gauss(random), gauss(random), gauss(random)};
        const float l2 = p.x * p.x + p.y * p.y + p.z * p.z;
        if (l2 > 1e-6f) {
            return normalizedFloat(p);
        }
    }
}

// Entry pairs at most about 32 degrees apart (neighbours on the sphere), each
// duplicate entry paired only through its first occurrence.
std::vector<std::pair<int, int>> nearbyPairs() {
    std::vector<std::pair<int, int>> pairs;
    for (int i = 0; i < kNormalTableSize; ++i) {
        for (int j = i + 1; j < kNormalTableSize; ++j) {
            const Point& a = kNormalTable[i];
            const Point& b = kNormalTable[j];
            const double d = double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z;
            if (d > 0.85 && !samePoint(a, b)) {
                pairs.emplace_back(i, j);
            }
        }
    }
    return pairs;
}

// The point of face (axis, sign) at face coordinates (u, v), as encodeNormal
// maps directions onto the cube.
Point facePoint(int axis, float sign, float u, float v) {
    if (axis == 0) {
        return {sign, u, v};
    }
    if (axis == 1) {
        return {u, sign, v};
    }
    return {u, v, sign};
}

} // namespace

namespace {

// Two suites of random unit directions (two seeds), so they run side by side.
void checkRandomUnitDirections(unsigned seed, int count) {
    ExactnessCheck check;
    std::mt19937 random(seed);
    for (int k = 0; k < count; ++k) {
        check(randomUnit(random));
    }
    EXPECT_EXACT(check, count);
}

} // namespace

TEST(ShapeNormalTableExact, RandomUnitDirections) {
    checkRandomUnitDirections(20240611, 600000);
}

TEST(ShapeNormalTableExact, MoreRandomUnitDirections) {
    checkRandomUnitDirections(97, 600000);
}

TEST(ShapeNormalTableExact, RandomScalesAndMagnitudes) {
    ExactnessCheck check;
    std::mt19937 random(777);
    std::uniform_real_distribution<float> mantissa(0.5f, 1.0f);
    std::uniform_int_distribution<int> exponent(-150, 128);
    std::uniform_int_distribution<int> sign(0, 1);
    // Unit directions times scales from denormal to overflowing.
    for (int k = 0; k < 200000; ++k) {
        const Point d = randomUnit(random);
        check(scaled(d, std::ldexp(mantissa(random), exponent(random))));
    }
    // Components of independent magnitudes (directions near axes and planes).
    auto component = [&] {
        const float m = std::ldexp(mantissa(random), exponent(random));
        return sign(random) ? -m : m;
    };
    for (int k = 0; k < 120000; ++k) {
        check(Point{component(), component(), component()});
    }
    // Directions times scales around 1, where most normals are.
    std::uniform_real_distribution<float> nearOne(0.01f, 100.0f);
    for (int k = 0; k < 80000; ++k) {
        check(scaled(randomUnit(random), nearOne(random)));
    }
    EXPECT_EXACT(check, 400000);
}

// Scales where products underflow (many dot products round to the same
// denormal and the first entry wins) or sums overflow to infinity, and the
// magnitudes around the limits of encodeNormal's fast path (2^-60 and 2^100).
TEST(ShapeNormalTableExact, TinyAndHugeScales) {
    ExactnessCheck check;
    std::mt19937 random(4242);
    std::uniform_real_distribution<float> mantissa(1.0f, 2.0f);
    std::uniform_int_distribution<int> tiny(-149, -55);
    std::uniform_int_distribution<int> huge(95, 127);
    for (int k = 0; k < 100000; ++k) {
        const Point d = randomUnit(random);
        check(scaled(d, std::ldexp(mantissa(random), tiny(random))));
        check(scaled(d, std::ldexp(mantissa(random), huge(random))));
    }
    std::uniform_int_distribution<int> top(124, 127);
    for (int k = 0; k < 50000; ++k) {
        // Largest magnitude in [2^124, FLT_MAX]: the sums may overflow.
        const Point d = randomUnit(random);
        const float m = std::max({std::fabs(d.x), std::fabs(d.y), std::fabs(d.z)});
        check(scaled(Point{d.x / m, d.y / m, d.z / m}, std::ldexp(mantissa(random), top(random))));
    }
    for (int k = 0; k < 2000; ++k) {
        const Point d = randomUnit(random);
        const float m = std::max({std::fabs(d.x), std::fabs(d.y), std::fabs(d.z)});
        for (int e : {-60, 100}) {
            // Largest magnitude exactly 2^e, and a few floats either side.
            const Point n = scaled(d, std::ldexp(1.0f, e) / m);
            withNeighbours(check, n, 1);
        }
    }
    EXPECT_EXACT(check, 350000);
}

// Halfway between two neighbouring entries the two dot products (nearly) tie,
// and along the bisector the third neighbours join in.
TEST(ShapeNormalTableExact, HalfwayBetweenNeighbouringEntries) {
    ExactnessCheck check;
    const auto pairs = nearbyPairs();
    ASSERT_GT(pairs.size(), 1000u);
    for (const auto& [i, j] : pairs) {
        const Point& a = kNormalTable[i];
        const Point& b = kNormalTable[j];
        const Point sum = {a.x + b.x, a.y + b.y, a.z + b.z};
        withNeighbours(check, sum, 1);
        withNeighbours(check, normalizedFloat(sum), 1);
        withNeighbours(check, scaled(sum, 0.3f), 1);
        // Along the bisecting great circle: sum + s (a x b).
        const Point cross = {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
        for (int k = -6; k <= 6; ++k) {
            if (k == 0) {
                continue;
            }
            const float s = 0.5f * float(k);
            const Point p = {sum.x + s * cross.x, sum.y + s * cross.y, sum.z + s * cross.z};
            withNeighbours(check, p, 1);
        }
    }
    EXPECT_EXACT(check, 800000);
}

// Where three neighbouring entries meet: the direction equidistant from all three.
TEST(ShapeNormalTableExact, WhereThreeEntriesMeet) {
    ExactnessCheck check;
    const auto pairs = nearbyPairs();
    std::vector<std::vector<int>> near(kNormalTableSize);
    for (const auto& [i, j] : pairs) {
        near[i].push_back(j);
    }
    int triples = 0;
    for (int i = 0; i < kNormalTableSize; ++i) {
        for (std::size_t p = 0; p < near[i].size(); ++p) {
            for (std::size_t q = p + 1; q < near[i].size(); ++q) {
                const int j = near[i][p];
                const int k = near[i][q];
                const Point& a = kNormalTable[i];
                const Point& b = kNormalTable[j];
                const Point& c = kNormalTable[k];
                const double d = double(b.x) * c.x + double(b.y) * c.y + double(b.z) * c.z;
                if (d <= 0.85) {
                    continue;
                }
                // (b - a) x (c - a), turned towards a, is equidistant from a, b and c.
                const double u[3] = {double(b.x) - a.x, double(b.y) - a.y, double(b.z) - a.z};
                const double v[3] = {double(c.x) - a.x, double(c.y) - a.y, double(c.z) - a.z};
                double w[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                               u[0] * v[1] - u[1] * v[0]};
                const double l = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
                if (l == 0.0) {
                    continue;
                }
                const double s = (w[0] * a.x + w[1] * a.y + w[2] * a.z) < 0.0 ? -1.0 / l : 1.0 / l;
                const Point n = {float(w[0] * s), float(w[1] * s), float(w[2] * s)};
                withNeighbours(check, n, 1);
                withNeighbours(check, scaled(n, 5.5f), 1);
                ++triples;
            }
        }
    }
    EXPECT_GT(triples, 1000);
    EXPECT_EXACT(check, 54000);
}

// On and around the lines that cut each cube face into encodeNormal's cells,
// and the cube's edges (face coordinate +-1), where the face changes.
TEST(ShapeNormalTableExact, CellBoundaries) {
    ExactnessCheck check;
    constexpr int grid = kNormalIndexGrid;
    const float scales[] = {1.0f, 0.37f, 3.3f, 1e-12f};
    for (int axis = 0; axis < 3; ++axis) {
        for (float sign : {1.0f, -1.0f}) {
            for (int line = 0; line <= grid; ++line) {
                const float edge = -1.0f + 2.0f * float(line) / float(grid);
                // Along the line, in both directions of the face.
                for (int k = 0; k <= 64; ++k) {
                    const float along = -1.0f + 2.0f * float(k) / 64.0f;
                    for (int d = -3; d <= 3; ++d) {
                        const float across = stepFloat(edge, d);
                        for (float s : scales) {
                            check(scaled(facePoint(axis, sign, across, along), s));
                            check(scaled(facePoint(axis, sign, along, across), s));
                        }
                    }
                }
                // The cell corners on this line.
                for (int other = 0; other <= grid; ++other) {
                    const float corner = -1.0f + 2.0f * float(other) / float(grid);
                    withNeighbours(check, facePoint(axis, sign, edge, corner), 1);
                    withNeighbours(check, scaled(facePoint(axis, sign, edge, corner), 0.37f), 1);
                }
            }
        }
    }
    EXPECT_EXACT(check, 200000);
}

// Zero, denormals, the fast path's magnitude limits, huge values, infinities
// and NaN in every combination of components.
TEST(ShapeNormalTableExact, SpecialValues) {
    ExactnessCheck check;
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float magnitudes[] = {0.0f,
                                std::numeric_limits<float>::denorm_min(),
                                1e-40f,
                                std::numeric_limits<float>::min(),
                                std::ldexp(1.0f, -61),
                                std::ldexp(1.0f, -60),
                                std::ldexp(1.0f, -59),
                                1e-10f,
                                0.25f,
                                0.5f,
                                0.70710678f,
                                1.0f,
                                3.0f,
                                std::ldexp(1.0f, 100),
                                std::ldexp(1.0f, 101),
                                1e38f,
                                std::numeric_limits<float>::max(),
                                inf};
    std::vector<float> values;
    for (float m : magnitudes) {
        values.push_back(m);
        values.push_back(-m);
    }
    values.push_back(nan);
    values.push_back(-nan);
    for (float x : values) {
        for (float y : values) {
            for (float z : values) {
                check(Point{x, y, z});
            }
        }
    }
    EXPECT_EXACT(check, 54000);

    EXPECT_EQ(encodeNormal({0.0f, 0.0f, 0.0f}), 0);
    EXPECT_EQ(encodeNormal({-0.0f, -0.0f, -0.0f}), 0);
    EXPECT_EQ(encodeNormal({nan, nan, nan}), 0);
    EXPECT_EQ(encodeNormal({nan, 0.0f, 1.0f}), 0);
    EXPECT_EQ(encodeNormal({1e-45f, 0.0f, 0.0f}), encodeNormalBruteForce({1e-45f, 0.0f, 0.0f}));
    for (int axis = 0; axis < 3; ++axis) {
        for (float s : {1.0f, -1.0f}) {
            for (float m : magnitudes) {
                const Point n = facePoint(axis, s * m, 0.0f, 0.0f);
                EXPECT_EQ(encodeNormal(n), encodeNormalBruteForce(n)) << axis << " " << s * m;
            }
        }
    }
}

// Each entry (and the opposite direction), scaled and moved by a float or two.
TEST(ShapeNormalTableExact, TableEntries) {
    ExactnessCheck check;
    for (int i = 0; i < kNormalTableSize; ++i) {
        const Point& t = kNormalTable[i];
        for (float s : {1.0f, -1.0f, 0.5f, 3.0f, 1e-20f, -1e20f}) {
            withNeighbours(check, scaled(t, s), 1);
        }
    }
    EXPECT_EXACT(check, 40000);
    EXPECT_EQ(encodeNormal(kNormalTable[97]), 22);
    EXPECT_EQ(encodeNormalBruteForce(kNormalTable[97]), 22);
}
