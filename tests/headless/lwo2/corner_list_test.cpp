// A polygon's corners, in place up to four and on the heap beyond: the same
// list whichever way it was made, on both sides of the boundary.
#include "headless/lwo2/corner_list.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

using headless::lwo2::CornerList;

TEST(CornerListTest, HoldsEveryCornerOnBothSidesOfTheInPlaceLimit) {
    for (size_t count : {0u, 1u, 3u, 4u, 5u, 9u, 1023u}) {
        SCOPED_TRACE(count);
        std::vector<uint32_t> expected(count);
        std::iota(expected.begin(), expected.end(), 7u);
        CornerList pushed;
        for (uint32_t corner : expected)
            pushed.push_back(corner);
        const CornerList converted(expected);
        EXPECT_EQ(pushed.size(), count);
        EXPECT_EQ(pushed, expected);
        EXPECT_EQ(converted, pushed);
        EXPECT_EQ(std::vector<uint32_t>(pushed.begin(), pushed.end()), expected);

        CornerList copy = pushed;
        if (count > 0) {
            copy[count - 1] = 0; // a copy is its own
            EXPECT_EQ(pushed[count - 1], expected.back());
            EXPECT_FALSE(copy == pushed);
        }
        copy.clear();
        EXPECT_TRUE(copy.empty());
        copy.push_back(2);
        EXPECT_EQ(copy, (std::vector<uint32_t>{2}));
    }
}

TEST(CornerListTest, AssignsAndComparesWholeLists) {
    CornerList corners{1, 2, 3, 4, 5, 6};
    corners.assign(3, 9);
    EXPECT_EQ(corners, (std::vector<uint32_t>{9, 9, 9}));
    corners.assign(6, 1);
    EXPECT_EQ(corners, (std::vector<uint32_t>{1, 1, 1, 1, 1, 1}));
    EXPECT_FALSE(corners == (std::vector<uint32_t>{1, 1, 1, 1, 1}));
    EXPECT_FALSE(CornerList({1, 2}) == CornerList({2, 1}));
}

} // namespace
