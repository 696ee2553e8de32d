#include <gtest/gtest.h>
#include "VTOAlloc.h"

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
