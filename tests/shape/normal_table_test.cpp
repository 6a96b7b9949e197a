// normal table and encodeNormal.
#include "shape/mesh.h"
#include "shape/normal_table.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <string>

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
