// How the library's readers share work out to threads: the thread count the
// environment asks for, every chunk done once (on the kept worker threads, or
// on threads of their own when those are busy), a chunk that throws reported,
// no threads of threads, and a model's lookups built on threads.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "CompanionFile.h"
#include "CompanionThreads.h"
#include "TestSupport.h"

namespace companionthreadstest {

using namespace vorncompanion;

TEST(CompanionThreads, TheEnvironmentSetsTheThreadCount)
{
    struct Case {
        const char* value;
        int threads;  // 0: the processors', up to eight
    };
    const unsigned hardware = std::thread::hardware_concurrency();
    const int processors = hardware < 1 ? 1 : hardware > 8 ? 8 : static_cast<int>(hardware);
    for (const Case& c : {Case{"3", 3}, Case{"12", 12}, Case{"0", 0}, Case{"x", 0}, Case{"2x", 0}}) {
        SCOPED_TRACE(c.value);
        vorntest::ScopedEnv env("VORN_THREADS", c.value);
        EXPECT_EQ(CompanionWorkerThreads(), c.threads ? c.threads : processors);
    }
    vorntest::ScopedEnv env("VORN_THREADS", "4");
    EXPECT_EQ(CompanionChunks(100, 10), 4);
    EXPECT_EQ(CompanionChunks(25, 10), 2);
    EXPECT_EQ(CompanionChunks(5, 10), 1);
}

// Every item once, whether the kept workers take the chunks or a second
// share-out, run while they are busy, starts threads of its own; what runs
// inside a chunk is not shared out again.
TEST(CompanionThreads, EveryChunkRunsOnce)
{
    vorntest::ScopedEnv env("VORN_THREADS", "4");
    constexpr int kItems = 100000;
    auto shareOut = [](std::vector<std::atomic<int>>& seen, std::atomic<int>& nested) {
        return CompanionShareOut(kItems, 4, [&](int, long long first, long long last) {
            if (CompanionChunks(kItems, 1) != 1) ++nested;
            for (long long i = first; i < last; ++i) ++seen[static_cast<size_t>(i)];
        });
    };
    for (int round = 0; round < 20; ++round) {
        std::vector<std::atomic<int>> a(kItems), b(kItems);
        std::atomic<int> nested{0};
        bool other = false;
        std::thread second([&] { other = shareOut(b, nested); });
        EXPECT_TRUE(shareOut(a, nested));
        second.join();
        EXPECT_TRUE(other);
        EXPECT_EQ(nested, 0);
        for (int i = 0; i < kItems; ++i) ASSERT_TRUE(a[static_cast<size_t>(i)] == 1 && b[static_cast<size_t>(i)] == 1) << i;
    }
}

TEST(CompanionThreads, AChunkThatThrowsIsReported)
{
    vorntest::ScopedEnv env("VORN_THREADS", "3");
    std::atomic<int> done{0};
    EXPECT_FALSE(CompanionShareOut(30, 3, [&](int c, long long, long long) {
        if (c == 2) throw std::runtime_error("broken chunk");
        ++done;
    }));
    EXPECT_EQ(done, 2);
    EXPECT_TRUE(CompanionShareOut(30, 3, [&](int, long long, long long) { ++done; }));
    EXPECT_EQ(done, 5);
}

// The ID lookups and the elements' first node references, built on threads
// for a big model, are those of one thread: every ID found at its item, an ID
// given twice reported and found at its first item, the running sum of the
// elements' ends.
TEST(CompanionThreads, LookupsBuiltOnThreadsAreThoseOfOneThread)
{
    constexpr int kItems = 100000;
    for (const char* threads : {"1", "4"}) {
        SCOPED_TRACE(threads);
        vorntest::ScopedEnv env("VORN_THREADS", threads);
        CompanionFile f;
        f.nodes.resize(kItems);
        f.elements.resize(kItems);
        int ends = 0;
        for (int i = 0; i < kItems; ++i) {
            f.nodes[static_cast<size_t>(i)].id = 2 * (kItems - i) + 7;  // descending, every other ID
            f.elements[static_cast<size_t>(i)].id = i + 1;
            f.elements[static_cast<size_t>(i)].code = 10 * i + i % 9 + 1;
        }
        ASSERT_TRUE(f.BuildLookups());
        for (int i = 0; i < kItems; ++i) {
            ASSERT_EQ(f.FindNode(2 * (kItems - i) + 7), i);
            ASSERT_EQ(f.FindElement(i + 1), i);
            ASSERT_EQ(f.ElementNodeStart()[static_cast<size_t>(i)], ends);
            ends += i % 9 + 1;
        }
        EXPECT_EQ(f.ElementNodeStart().back(), ends);
        EXPECT_EQ(f.FindNode(8), -1);
        EXPECT_EQ(f.FindElement(kItems + 1), -1);
        // An ID given twice, in the same chunk or far apart: reported, and
        // found at its first item.
        for (int second : {5, kItems - 1}) {
            SCOPED_TRACE(second);
            CompanionFile twice = f;
            twice.nodes[static_cast<size_t>(second)].id = twice.nodes[3].id;
            twice.elements[static_cast<size_t>(second)].id = 4;
            EXPECT_FALSE(twice.BuildNodeLookup());
            EXPECT_FALSE(twice.BuildElementLookups());
            EXPECT_EQ(twice.FindNode(twice.nodes[3].id), 3);
            EXPECT_EQ(twice.FindElement(4), 3);
        }
    }
}

}  // namespace companionthreadstest
