// The whole pages inside a block, the range the library's big arrays have
// faulted in ahead of their first write, and the resize that does it.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <vector>

#include <sys/mman.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "CompanionPrefault.h"

namespace prefaulttest {

using vorncompanion::kPrefaultPageBytes;
using vorncompanion::PageInterior;

constexpr std::uintptr_t kPage = kPrefaultPageBytes;

TEST(CompanionPrefault, InteriorOfABlock)
{
    const struct { const char* what; std::uintptr_t address; std::size_t bytes; std::uintptr_t first, last; } cases[] = {
        {"aligned, two pages", 64 * kPage, 2 * kPage, 64 * kPage, 66 * kPage},
        {"aligned, one page", 64 * kPage, kPage, 64 * kPage, 65 * kPage},
        {"a heap block's header before it", 64 * kPage + 16, 3 * kPage, 65 * kPage, 67 * kPage},
        {"ends one byte short of a page end", 64 * kPage, 2 * kPage - 1, 64 * kPage, 65 * kPage},
        {"crosses a page bound, holds no whole page", 64 * kPage + 8, kPage, 0, 0},
        {"smaller than a page", 64 * kPage, kPage / 2, 0, 0},
        {"empty", 64 * kPage, 0, 0, 0},
        {"no block", 0, 8 * kPage, 0, 0},
        {"would wrap past the address space", UINTPTR_MAX - kPage, 4 * kPage, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::uintptr_t first = 1, last = 1;
        PageInterior(c.address, c.bytes, first, last);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(last, c.last);
    }
}

// A resize with the fresh pages faulted in on threads first is a resize:
// what the array held stays, the items added are zero, growing or not.
TEST(CompanionPrefault, ResizeKeepsTheArray)
{
    std::vector<double> v = {1.5, -2.5};
    const std::size_t big = (std::size_t(24) << 20) / sizeof(double);  // several slices of 4 MiB
    vorncompanion::ResizePrefaulted(v, big);
    ASSERT_EQ(v.size(), big);
    EXPECT_EQ(v[0], 1.5);
    EXPECT_EQ(v[1], -2.5);
    for (std::size_t i = 2; i < big; i += 4099) ASSERT_EQ(v[i], 0.0) << i;
    EXPECT_EQ(v.back(), 0.0);
    vorncompanion::ResizePrefaulted(v, 3);
    EXPECT_EQ(v, (std::vector<double>{1.5, -2.5, 0.0}));
    v.back() = 7.0;
    vorncompanion::ResizePrefaulted(v, 5);
    EXPECT_EQ(v, (std::vector<double>{1.5, -2.5, 7.0, 0.0, 0.0}));
}

// A list whose room comes straight from the system's pages keeps what it
// holds as it grows, and a big one's room is no longer mapped once freed
// (a small one's comes from the heap as any other). The heap set up as the
// program sets it, which keeps blocks of this size.
TEST(CompanionPrefault, BigListsGiveTheirRoomBack)
{
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
#endif
    using List = std::vector<int, vorncompanion::SystemPagesAllocator<int>>;
    List list;
    for (int i = 0; i < 3000000; ++i) list.push_back(i);
    ASSERT_EQ(list.size(), 3000000u);
    for (int i = 0; i < 3000000; i += 999) ASSERT_EQ(list[static_cast<size_t>(i)], i);
    const std::uintptr_t page = (reinterpret_cast<std::uintptr_t>(list.data()) + kPage - 1) & ~(kPage - 1);
    unsigned char resident = 0;
    ASSERT_EQ(mincore(reinterpret_cast<void*>(page), kPage, &resident), 0);
    List().swap(list);
    errno = 0;
    EXPECT_EQ(mincore(reinterpret_cast<void*>(page), kPage, &resident), -1);
    EXPECT_EQ(errno, ENOMEM);
    List small = {1, 2, 3};
    small.push_back(4);
    EXPECT_EQ(small, (List{1, 2, 3, 4}));
}

}  // namespace prefaulttest
