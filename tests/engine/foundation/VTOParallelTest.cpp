// Worker threads: the thread count from the setter, the environment and the
// machine; the split of work into parts; every part run exactly once.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

#include "VTOAlloc.h"
#include "VTOParallel.h"

TEST(VTParallel, ThreadCountFromSetterEnvironmentAndMachine)
{
    const unsigned hw = std::thread::hardware_concurrency();
    unsetenv("VORN_THREADS");
    VTSetNumWorkerThreads(0);
    EXPECT_EQ(VTGetNumWorkerThreads(), hw >= 1 ? (int)hw : 1);
    struct Case {
        const char* env;
        int expected;  // 0: the machine's
    } cases[] = {{"3", 3}, {"1", 1}, {"0", 0}, {"-2", 0}, {"4x", 0}, {"", 0}, {"100000", 256}};
    for (const Case& c : cases) {
        setenv("VORN_THREADS", c.env, 1);
        EXPECT_EQ(VTGetNumWorkerThreads(), c.expected ? c.expected : (hw >= 1 ? (int)hw : 1)) << c.env;
    }
    setenv("VORN_THREADS", "3", 1);
    VTSetNumWorkerThreads(5);
    EXPECT_EQ(VTGetNumWorkerThreads(), 5);  // the setter wins
    VTSetNumWorkerThreads(0);
    EXPECT_EQ(VTGetNumWorkerThreads(), 3);
    unsetenv("VORN_THREADS");
}

TEST(VTParallel, PartsAndTheirRanges)
{
    VTSetNumWorkerThreads(8);
    VTTestSetParallelMinimum(100);
    EXPECT_EQ(VTGetNumParallelParts(0), 1);
    EXPECT_EQ(VTGetNumParallelParts(199), 1);
    EXPECT_EQ(VTGetNumParallelParts(350), 3);
    EXPECT_EQ(VTGetNumParallelParts(1000000), 8);
    VTSetNumWorkerThreads(1);
    EXPECT_EQ(VTGetNumParallelParts(1000000), 1);
    // The parts cover the range without gaps or overlaps.
    for (int parts : {1, 3, 7}) {
        EXPECT_EQ(VTParallelPartStart(10, parts, 0), 0);
        EXPECT_EQ(VTParallelPartStart(10, parts, parts), 10);
        for (int p = 0; p < parts; p++)
            EXPECT_LE(VTParallelPartStart(10, parts, p), VTParallelPartStart(10, parts, p + 1));
    }
    EXPECT_EQ(VTParallelPartStart(2000000000, 7, 7), 2000000000);
    VTSetNumWorkerThreads(0);
    VTTestSetParallelMinimum(0);
}

TEST(VTParallel, EveryPartRunsOnceAndInjectedFailuresAreCounted)
{
    for (int parts : {0, 1, 2, 8, 33}) {
        std::vector<std::atomic<int>> runs(parts > 0 ? parts : 1);
        VTRunParallel(parts, [&](int p) { runs[p]++; });
        for (int p = 0; p < parts; p++) EXPECT_EQ(runs[p].load(), 1) << parts;
    }
    // A run from within a part, and runs from several threads at once, run
    // every part once as well.
    std::atomic<int> inner{0};
    VTRunParallel(4, [&](int) { VTRunParallel(3, [&](int) { inner++; }); });
    EXPECT_EQ(inner.load(), 12);
    std::atomic<int> concurrent{0};
    std::vector<std::thread> callers;
    for (int c = 0; c < 4; c++)
        callers.emplace_back([&]() {
            for (int r = 0; r < 20; r++) VTRunParallel(5, [&](int) { concurrent++; });
        });
    for (std::thread& t : callers) t.join();
    EXPECT_EQ(concurrent.load(), 4 * 20 * 5);
    // Allocations on several threads consume injected failures exactly.
    VTTestSetAllocFailures(100, 50);
    std::atomic<int> failed{0};
    VTRunParallel(8, [&](int) {
        for (int i = 0; i < 100; i++) {
            void* p = VTMemAlloc(16);
            if (!p) failed++;
            VTMemFree(p);
        }
    });
    VTTestSetAllocFailures(0);
    EXPECT_EQ(failed.load(), 100);
}
