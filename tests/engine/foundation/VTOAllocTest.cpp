#include <gtest/gtest.h>
#include "VTOAlloc.h"

#include <vector>

#include <sys/mman.h>
#include <unistd.h>

TEST(VTOAlloc, InjectedFailuresHitTheChosenAllocations) {
    VTTestSetAllocFailures(2, 1);
    void* a = VTMemAlloc(8);   // skipped: succeeds
    void* b = VTMemAlloc(8);   // fails
    int* c = VTNew<int>(3);    // fails
    int* d = VTNew<int>(4);    // injection used up
    EXPECT_NE(a, nullptr);
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(c, nullptr);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(*d, 4);
    delete d;
    VTMemFree(a);

    void* e = VTMemAlloc(4);
    VTTestSetAllocFailures(1);
    EXPECT_EQ(VTMemRealloc(e, 1000), nullptr);  // old block stays valid
    VTMemFree(e);
    VTTestSetAllocFailures(0);
}

// Faulting a block's pages in changes none of its bytes; a fresh block's
// whole pages are resident afterwards (a big one's faulted in on the
// workers) where the system can fault pages in ahead; blocks too small, or
// none, are left alone.
TEST(VTOAlloc, FaultInPagesKeepsTheBytes) {
    const size_t bytes = size_t(24) << 20, page = 4096;
    char* block = static_cast<char*>(mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(block, MAP_FAILED);
    struct Unmap {
        char* at;
        size_t bytes;
        ~Unmap() { munmap(at, bytes); }
    } unmap{block, bytes};
#ifdef MADV_NOHUGEPAGE
    // Small pages only: a huge page written below would make the block's
    // first and last pages resident and so leave the rest alone.
    madvise(block, bytes, MADV_NOHUGEPAGE);
#endif
    block[0] = 'a';
    block[bytes - 1] = 'z';
    VTFaultInPages(block + 16, bytes - 32);
    EXPECT_EQ(block[0], 'a');
    EXPECT_EQ(block[bytes - 1], 'z');
    std::vector<unsigned char> resident(bytes / page);
    ASSERT_EQ(mincore(block, bytes, resident.data()), 0);
    size_t in = 0;
    for (unsigned char r : resident) in += r & 1;
    bool ahead = false;  // the system faults pages in ahead, of 4 KiB
#ifdef MADV_POPULATE_WRITE
    if (sysconf(_SC_PAGESIZE) == long(page)) {
        void* probe = mmap(nullptr, page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        ahead = probe != MAP_FAILED && madvise(probe, page, MADV_POPULATE_WRITE) == 0;
        if (probe != MAP_FAILED) munmap(probe, page);
    }
#endif
    if (ahead) {
        EXPECT_EQ(in, resident.size());
    }
    for (size_t i = page; i < bytes - page; i += 4093) ASSERT_EQ(block[i], 0) << i;
    VTFaultInPages(nullptr, bytes);
    VTFaultInPages(block, 100);
}
