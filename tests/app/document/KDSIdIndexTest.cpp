// Finding node and element IDs through the sorted order of an ID array: the
// first position of an ID given twice, IDs that are absent, and another array
// (or the same storage with another count) searched after the first.
#include <gtest/gtest.h>

#include <vector>

#include "KDSIdIndex.h"

TEST(KDSIdIndexTest, FindsTheFirstPositionOfEachId) {
    const std::vector<int> ids = {40, 7, 99, 7, -3, 1000000, 40, 12, 5, 7};
    KDSIdIndex index;
    const struct {
        int id;
        int position;
    } cases[] = {{40, 0}, {7, 1}, {99, 2}, {-3, 4}, {1000000, 5}, {12, 7}, {5, 8},
                 {0, -1}, {6, -1}, {8, -1}, {-4, -1}, {1000001, -1}, {41, -1}};
    for (const auto& c : cases) EXPECT_EQ(index.Find(ids.data(), static_cast<int>(ids.size()), c.id), c.position) << c.id;
    // Many equal IDs among others, sorted and unsorted: always the first.
    std::vector<int> many;
    for (int i = 0; i < 300; ++i) many.push_back(i % 3 == 0 ? 17 : 1000 - i);
    EXPECT_EQ(index.Find(many.data(), static_cast<int>(many.size()), 17), 0);
    EXPECT_EQ(index.Find(many.data(), static_cast<int>(many.size()), 1000 - 299), 299);
    std::vector<int> ascending;
    for (int i = 0; i < 1000; ++i) ascending.push_back(i / 10);
    for (int id : {0, 1, 55, 99}) EXPECT_EQ(index.Find(ascending.data(), 1000, id), 10 * id) << id;
    EXPECT_EQ(index.Find(ascending.data(), 1000, 100), -1);
}

TEST(KDSIdIndexTest, AnotherArrayOrCountIsSortedAnew) {
    std::vector<int> ids = {3, 1, 2};
    KDSIdIndex index;
    EXPECT_EQ(index.Find(ids.data(), 3, 2), 2);
    // The same storage read with a shorter count: the order of the longer
    // one would name position 2.
    EXPECT_EQ(index.Find(ids.data(), 2, 2), -1);
    EXPECT_EQ(index.Find(ids.data(), 2, 1), 1);
    const std::vector<int> other = {9, 8};
    EXPECT_EQ(index.Find(other.data(), 2, 8), 1);
    EXPECT_EQ(index.Find(other.data(), 2, 1), -1);
    // After Clear the same array with new contents is read anew.
    index.Clear();
    ids = {5, 6, 7};
    EXPECT_EQ(index.Find(ids.data(), 3, 7), 2);
    EXPECT_EQ(index.Find(nullptr, 3, 7), -1);
    EXPECT_EQ(index.Find(ids.data(), 0, 5), -1);
}
