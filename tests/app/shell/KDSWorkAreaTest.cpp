// The work area lent to the companion library.
#include <gtest/gtest.h>

#include "KDSWorkArea.h"

TEST(KDSWorkAreaTest, ResizeKeepsTheLeadingWords) {
    KDSWorkArea area;
    EXPECT_EQ(area.GetBuffer(), nullptr);
    EXPECT_EQ(area.GetSize(), 0u);
    area.Free();
    EXPECT_EQ(area.GetSize(), 0u);

    ASSERT_TRUE(area.Resize(5));
    ASSERT_EQ(area.GetSize(), 5000000u);
    for (uint64_t i = 0; i < area.GetSize(); ++i) area.GetBuffer()[i] = static_cast<int32_t>(i * 7 + 1);

    // Sizes of zero or less are refused and keep the block.
    int32_t* const before = area.GetBuffer();
    for (int n : {0, -1, -2147483647}) {
        EXPECT_FALSE(area.Resize(n)) << n;
        EXPECT_EQ(area.GetBuffer(), before);
        EXPECT_EQ(area.GetSize(), 5000000u);
    }

    ASSERT_TRUE(area.Resize(20));
    ASSERT_EQ(area.GetSize(), 20000000u);
    bool kept = true;
    for (uint64_t i = 0; i < 5000000u; ++i) kept = kept && area.GetBuffer()[i] == static_cast<int32_t>(i * 7 + 1);
    EXPECT_TRUE(kept);

    ASSERT_TRUE(area.Resize(1));
    EXPECT_EQ(area.GetSize(), 1000000u);
    EXPECT_EQ(area.GetBuffer()[999999], static_cast<int32_t>(999999 * 7 + 1));

    area.Free();
    EXPECT_EQ(area.GetBuffer(), nullptr);
    EXPECT_EQ(area.GetSize(), 0u);
}

// The library looks for its header in every area it is given: a first block
// holds none, whatever the heap left there (memcheck reported the read of
// indeterminate words; the address checker fills fresh blocks with 0xbe).
TEST(KDSWorkAreaTest, AFirstBlockStartsWithItsHeaderWordsCleared) {
    for (int round = 0; round < 2; ++round) {
        KDSWorkArea area;
        ASSERT_TRUE(area.Resize(1));
        for (int i = 0; i < KDSWorkArea::kHeaderWords; ++i) EXPECT_EQ(area.GetBuffer()[i], 0) << i;
        // A header written and the area freed: the next first block is clean again.
        for (int i = 0; i < KDSWorkArea::kHeaderWords; ++i) area.GetBuffer()[i] = 0x564f524e;
    }
}

TEST(KDSWorkAreaTest, ModelSizeStartsAtTwenty) { EXPECT_EQ(KDSModelWorkAreaUnits, 20); }
