// The whole 2 MiB pages inside a block, the range the library's big arrays
// ask huge pages for.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "CompanionHugePages.h"

namespace hugepagestest {

using vorncompanion::HugePageInterior;
using vorncompanion::kHugePageBytes;

constexpr std::uintptr_t kMiB = std::uintptr_t(1) << 20;

TEST(CompanionHugePages, InteriorOfABlock)
{
    const struct { const char* what; std::uintptr_t address; std::size_t bytes; std::uintptr_t first, last; } cases[] = {
        {"aligned, two pages", 64 * kMiB, 4 * kMiB, 64 * kMiB, 68 * kMiB},
        {"aligned, one page", 64 * kMiB, 2 * kMiB, 64 * kMiB, 66 * kMiB},
        {"a heap block's header before it", 64 * kMiB + 16, 4 * kMiB, 66 * kMiB, 68 * kMiB},
        {"ends one byte short of a page end", 64 * kMiB, 4 * kMiB - 1, 64 * kMiB, 66 * kMiB},
        {"crosses a page bound, holds no whole page", 65 * kMiB, 2 * kMiB, 0, 0},
        {"smaller than a page", 64 * kMiB, kMiB, 0, 0},
        {"empty", 64 * kMiB, 0, 0, 0},
        {"no block", 0, 8 * kMiB, 0, 0},
        {"would wrap past the address space", UINTPTR_MAX - kMiB, 4 * kMiB, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::uintptr_t first = 1, last = 1;
        HugePageInterior(c.address, c.bytes, first, last);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(last, c.last);
    }
}

// Room reserved with huge pages keeps what the array held and takes what
// is added, as reserve does; room already there is left as it is.
TEST(CompanionHugePages, ReserveKeepsTheArray)
{
    std::vector<double> v = {1.5, -2.5};
    vorncompanion::ReserveWithHugePages(v, 3 * kHugePageBytes / sizeof(double));
    ASSERT_GE(v.capacity(), 3 * kHugePageBytes / sizeof(double));
    EXPECT_EQ(v, (std::vector<double>{1.5, -2.5}));
    const double* data = v.data();
    v.resize(v.capacity(), 7.0);
    EXPECT_EQ(v.data(), data);
    EXPECT_EQ(v.back(), 7.0);
    vorncompanion::ReserveWithHugePages(v, 10);
    EXPECT_EQ(v.data(), data);
}

}  // namespace hugepagestest
