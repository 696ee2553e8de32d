// Worker threads: the thread count from the setter, the environment and the
// machine; the split of work into parts; every part run exactly once.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "VTOAlloc.h"
#include "VTOObject.h"
#include "VTOParallel.h"
#include "VTOTrace.h"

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

// Workers look for the next run a while before they sleep: runs right after
// each other, runs after pauses longer than that, and parts of unequal
// length each run every part once, and a run returns only when all its
// parts are done.
TEST(VTParallel, RunsInARowAndAfterPausesFinishEveryPart)
{
    for (int r = 0; r < 200; r++) {
        const int parts = 2 + r % 7;
        std::vector<std::atomic<int>> runs(parts);
        std::atomic<int> done{0};
        VTRunParallel(parts, [&](int p) {
            if (p == r % parts) std::this_thread::sleep_for(std::chrono::microseconds(50 * (r % 4)));
            runs[p]++;
            done++;
        });
        ASSERT_EQ(done.load(), parts) << r;
        for (int p = 0; p < parts; p++) ASSERT_EQ(runs[p].load(), 1) << r << " " << p;
        if (r % 40 == 39) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// Allocation failures met by the parts of a parallel run (the cut of a
// large part grows its arrays on worker threads) are flagged and logged one
// report at a time: the console sink is called by one thread at a time and
// every report arrives whole, followed by its empty line.
TEST(VTParallel, AllocationErrorsOfSeveralThreadsAreReportedWhole)
{
    const int kParts = 8, kPerPart = 40;
    std::string captured;
    VTConsoleSink oldSink = nullptr;
    void* oldData = nullptr;
    VTGetConsoleSink(&oldSink, &oldData);
    VTSetConsoleSink([](const char* text, size_t length, void* data) { static_cast<std::string*>(data)->append(text, length); },
                     &captured);
    const bool logging = VTGetErrorLogging();
    VTSetErrorLogging(true);
    VTSetNumWorkerThreads(kParts);
    VTRunParallel(kParts, [&](int part) {
        for (int i = 0; i < kPerPart; i++) VTAllocError("Parallel::Part()", "parallel.cpp", part * 1000 + i);
    });
    VTSetNumWorkerThreads(0);
    VTSetErrorLogging(logging);
    VTSetConsoleSink(oldSink, oldData);
    VTSetAllocFailed(false);

    const std::string head = "\n" + std::string(79, '-') + "\n!!!ALLOC ERROR  message : \nMemory allocation error.";
    std::set<int> lines;
    size_t at = 0;
    while (at < captured.size()) {
        ASSERT_EQ(captured.compare(at, head.size(), head), 0) << "report " << lines.size() << " is not whole";
        const size_t line = captured.find("Line:       ", at);
        ASSERT_NE(line, std::string::npos);
        const size_t end = captured.find("\n\n\n", line);
        ASSERT_NE(end, std::string::npos);
        lines.insert(std::atoi(captured.c_str() + line + 12));
        at = end + 3;
    }
    EXPECT_EQ((int)lines.size(), kParts * kPerPart);
}
