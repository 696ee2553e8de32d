/*
 * Tests the integer and string sorts, the index sorts over ints, floats, strings and vectors, the
 * binary searches, the nth-occurrence finders and the chained VTHash. Results are checked against
 * std::sort, std::stable_sort, std::lower_bound and tuple comparison. Index-sort tests check that
 * the value arrays stay unchanged, that the index is a permutation, and that equal keys keep their
 * input order. Hash tests walk each bucket chain through GetBucket and the next pointers.
 * Allocation failures are armed with VTTestSetAllocFailures just before the call under test and
 * are reset with 0 right after it, so later allocations succeed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "ConsoleCapture.h"
#include "VTOAlloc.h"
#include "VTOObject.h"
#include "VTOSort.h"

namespace {

// The vector is taken by value, so the caller's data is left as it was and the sorted copy serves
// as the expected result.
std::vector<int> SortedCopy(std::vector<int> v) {
    std::sort(v.begin(), v.end());
    return v;
}

}  // namespace

// Five shapes of 100000 values: ascending from -50000, strictly descending, all 7, random in
// [-500, 499] (many duplicates) and a sawtooth of period 37.
TEST(VTSortInts, LargeSortedReversedConstantAndRandomInputs) {
    const int n = 100000;
    std::vector<int> sorted(n), reversed(n), constant(n, 7), random(n), sawtooth(n);
    std::mt19937 rng(42);
    for (int i = 0; i < n; ++i) {
        sorted[i] = i - n / 2;
        reversed[i] = n - i;
        random[i] = static_cast<int>(rng() % 1000) - 500;
        sawtooth[i] = i % 37;
    }
    // The expected result is taken before the in-place sort, and each shape is checked both by
    // exact equality and by VTIsSorted.
    for (std::vector<int>* v : {&sorted, &reversed, &constant, &random, &sawtooth}) {
        const std::vector<int> expected = SortedCopy(*v);
        VTSortInts(v->data(), n);
        EXPECT_EQ(*v, expected);
        EXPECT_TRUE(VTIsSorted(v->data(), n));
    }
}

// The counts sit on both sides of 32 and its multiples. The four patterns are descending, random
// 0..9 (heavy ties), alternating signs and constant 3.
TEST(VTSortInts, AroundTheInsertionSortSwitch) {
    std::mt19937 rng(7);
    for (int count : {0, 1, 2, 3, 31, 32, 33, 34, 64, 65, 97}) {
        for (int pattern = 0; pattern < 4; ++pattern) {
            // The buffer holds count + 1 slots and only the first count are sorted, so any write
            // one past the end changes the trailing 12345.
            std::vector<int> v(count + 1, 12345);  // one guard value past the end
            for (int i = 0; i < count; ++i) {
                switch (pattern) {
                    case 0: v[i] = count - i; break;
                    case 1: v[i] = static_cast<int>(rng() % 10); break;
                    // For i = 0..3 this gives 0, -1, 2, -3, which interleaves positive and
                    // negative values.
                    case 2: v[i] = (i % 2) ? -i : i; break;
                    default: v[i] = 3; break;
                }
            }
            std::vector<int> expected(v.begin(), v.begin() + count);
            std::sort(expected.begin(), expected.end());
            VTSortInts(v.data(), count);
            EXPECT_EQ(std::vector<int>(v.begin(), v.begin() + count), expected) << count << "/" << pattern;
            EXPECT_EQ(v[count], 12345) << "wrote past the end";
        }
    }
    // A null array with count 0 must return without reading it.
    VTSortInts(nullptr, 0);
}

TEST(VTSortInts, IsSortedAndFindNth) {
    const int a[] = {1, 1, 2};
    const int b[] = {2, 1};
    EXPECT_TRUE(VTIsSorted(a, 3));
    EXPECT_FALSE(VTIsSorted(b, 2));
    // With count 1, only the first element is considered, so {2, 1} counts as sorted.
    EXPECT_TRUE(VTIsSorted(b, 1));

    const int v[] = {7, 1, 7, 7};
    // The occurrence number is 1-based. In {7, 1, 7, 7} the first 7 is at 0 and the third at 3,
    // while asking for a 0th or a 4th gives -1.
    EXPECT_EQ(VTFindNth(v, 4, 7, 3), 3);
    EXPECT_EQ(VTFindNth(v, 4, 7, 4), -1);
    EXPECT_EQ(VTFindNth(v, 4, 7, 1), 0);
    EXPECT_EQ(VTFindNth(v, 4, 7, 0), -1);
    // In "a,b,,c" the commas sit at 1, 3 and 4, so the third is at 4 and there is no fourth.
    EXPECT_EQ(VTFindNthChar("a,b,,c", 6, ',', 3), 4);
    EXPECT_EQ(VTFindNthChar("a,b,,c", 6, ',', 4), -1);
}

// The bounds 0 and 2 are inclusive. On a miss the result is -1 and pos is the lower_bound
// insertion index (key 4 gives 2, key 6 gives 3). On a hit pos equals the found index.
TEST(VTBinarySearch, ResultsAndInsertPositions) {
    const int v[] = {1, 3, 5};
    struct {
        int key, result, insertPos;
    } cases[] = {{4, -1, 2}, {0, -1, 0}, {6, -1, 3}, {3, 1, 1}, {1, 0, 0}, {5, 2, 2}, {2, -1, 1}};
    for (const auto& c : cases) {
        int pos = -99;
        EXPECT_EQ(VTBinarySearch(v, c.key, 0, 2, &pos), c.result) << c.key;
        EXPECT_EQ(pos, c.insertPos) << c.key;
        EXPECT_EQ(VTBinarySearch(v, c.key, 0, 2, nullptr), c.result);

        // Indexed form over the permutation of (5, 1, 3).
        const int values[] = {5, 1, 3};
        // The index lists positions in ascending value order: values[1]=1, values[2]=3,
        // values[0]=5, so the indexed search sees {1, 3, 5}.
        const int index[] = {1, 2, 0};
        pos = -99;
        EXPECT_EQ(VTBinarySearchIndexed(values, index, c.key, 0, 2, &pos), c.result) << c.key;
        EXPECT_EQ(pos, c.insertPos) << c.key;

        const float f[] = {1.0f, 3.0f, 5.0f};
        pos = -99;
        EXPECT_EQ(VTBinarySearchFloat(f, static_cast<float>(c.key), 0, 2, &pos), c.result) << c.key;
        EXPECT_EQ(pos, c.insertPos) << c.key;
    }

    int pos = -99;
    // With low 2 above high 1 the range is empty, and pos reports low.
    EXPECT_EQ(VTBinarySearch(v, 3, 2, 1, &pos), -1);  // empty range
    EXPECT_EQ(pos, 2);
    EXPECT_EQ(VTBinarySearch(nullptr, 3, 0, 2, &pos), -1);
    EXPECT_EQ(pos, 0);
    pos = -99;
    // A null index returns -1 without writing pos, unlike a null value array, which sets pos to
    // low.
    EXPECT_EQ(VTBinarySearchIndexed(v, nullptr, 3, 0, 2, &pos), -1);
    EXPECT_EQ(pos, -99);
    EXPECT_EQ(VTBinarySearchFloat(static_cast<const float*>(nullptr), 1.0f, 0, 2, &pos), -1);
    EXPECT_EQ(pos, 0);

    // Every insert position keeps the range sorted.
    std::vector<int> big;
    // The even values 0..398 are searched with keys -1..400, which covers misses below, between
    // and above every element.
    for (int i = 0; i < 200; ++i) big.push_back(2 * i);
    for (int key = -1; key <= 400; ++key) {
        int p = -1;
        int r = VTBinarySearch(big.data(), key, 0, 199, &p);
        EXPECT_EQ(r >= 0, key % 2 == 0 && key <= 398) << key;
        if (r >= 0) {
            EXPECT_EQ(big[r], key);
        }
        EXPECT_EQ(p, static_cast<int>(std::lower_bound(big.begin(), big.end(), key) - big.begin())) << key;
    }
}

TEST(VTSortIndex, IntsFloatsAndVectors) {
    const int ints[] = {30, 10, 20};
    int index[40];
    // index[k] receives the position of the k-th smallest value, so {30, 10, 20} gives {1, 2, 0}.
    // The 40-slot buffer is reused by later calls.
    VTSortIndexInts(ints, index, 3);
    EXPECT_EQ(std::vector<int>(index, index + 3), (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(ints[0], 30);  // values stay in place

    const int equal[] = {5, 5};
    VTSortIndexInts(equal, index, 2);
    EXPECT_EQ(std::vector<int>(index, index + 2), (std::vector<int>{0, 1}));

    // Up to 32 items the sort keeps equal items in input order.
    int keys[32];
    // (i*7)%4 cycles 0, 3, 2, 1, so each key appears 8 times, spread across the array.
    for (int i = 0; i < 32; ++i) keys[i] = (i * 7) % 4;
    VTSortIndexInts(keys, index, 32);
    for (int i = 1; i < 32; ++i) {
        // ASSERT stops the loop at the first misordered pair, so the stability check only runs on
        // pairs that are already ordered.
        ASSERT_LE(keys[index[i - 1]], keys[index[i]]);
        if (keys[index[i - 1]] == keys[index[i]]) {
            EXPECT_LT(index[i - 1], index[i]);
        }
    }

    // A larger float sort.
    std::vector<float> floats(1000);
    std::mt19937 rng(3);
    // The values are multiples of 0.5 in [0, 49.5], so 1000 entries carry many ties. The sorted
    // copy of fi must then read 0..999, which proves it is a permutation.
    for (float& f : floats) f = static_cast<float>(rng() % 100) * 0.5f;
    std::vector<int> fi(floats.size());
    VTSortIndexFloats(floats.data(), fi.data(), 1000);
    for (int i = 1; i < 1000; ++i) ASSERT_LE(floats[fi[i - 1]], floats[fi[i]]);
    std::vector<int> seen(fi);
    std::sort(seen.begin(), seen.end());
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(seen[i], i);

    const VTVector vecs[] = {VTVector(1, 0, 2), VTVector(0, 5, 1), VTVector(2, 1, 1), VTVector(2, 0, 1),
                             VTVector(0, 0, 2)};
    // The order array gives component priority, here z, then x, then y. z=1 holds vectors 1 (x 0),
    // 3 (x 2, y 0) and 2 (x 2, y 1), and z=2 holds 4 (x 0) and 0 (x 1), which gives {1, 3, 2, 4,
    // 0}.
    const int zxy[3] = {2, 0, 1};
    VTSortIndexVectors(vecs, index, 5, zxy);
    EXPECT_EQ(std::vector<int>(index, index + 5), (std::vector<int>{1, 3, 2, 4, 0}));
    const int xyz[3] = {0, 1, 2};
    VTSortIndexVectors(vecs, index, 5, xyz);
    // By x, y, z: 4 (0,0,2), 1 (0,5,1), 0 (1,0,2), 3 (2,0,1), 2 (2,1,1).
    EXPECT_EQ(std::vector<int>(index, index + 5), (std::vector<int>{4, 1, 0, 3, 2}));

    // A large vector sort matches a lexicographic reference.
    std::vector<VTVector> many(500);
    // x and y take only 0..2, so most of the 500 vectors tie on the leading components and are
    // ordered by the later ones.
    for (VTVector& v : many)
        v = VTVector(static_cast<float>(rng() % 3), static_cast<float>(rng() % 3), static_cast<float>(rng() % 50));
    std::vector<int> vi(many.size());
    VTSortIndexVectors(many.data(), vi.data(), 500, xyz);
    for (int i = 1; i < 500; ++i) {
        const VTVector& a = many[vi[i - 1]];
        const VTVector& b = many[vi[i]];
        ASSERT_TRUE(std::make_tuple(a.x, a.y, a.z) <= std::make_tuple(b.x, b.y, b.z)) << i;
    }
}

namespace {

// The permutation a stable sort by value gives, with -0 equal to +0.
std::vector<int> StableReference(const std::vector<float>& values) {
    std::vector<int> index(values.size());
    for (size_t i = 0; i < index.size(); ++i) index[i] = static_cast<int>(i);
    // std::stable_sort keeps ties in input order, and operator< treats -0 and +0 as equal because
    // neither is less than the other.
    std::stable_sort(index.begin(), index.end(), [&values](int a, int b) { return values[a] < values[b]; });
    return index;
}

}  // namespace

TEST(VTSortIndex, FloatsKeepEqualValuesInInputOrderAtEveryCount) {
    // Distances with many exact ties, the -FLT_MAX padding of unused
    // entries, negative values, both zeros, infinities and tiny steps; at
    // counts on both sides of the insertion-sort limit and in the many
    // thousands, where sorts used to reorder equal values.
    std::mt19937 rng(7);
    // Each case builds its value from the shared seeded generator and the element index, so every
    // run sees the same data.
    struct Case {
        const char* name;
        int count;
        float (*make)(std::mt19937&, int);
    };
    const Case cases[] = {
        {"ties", 33, [](std::mt19937& r, int) { return static_cast<float>(r() % 4) * 0.25f; }},
        {"ties large", 50000, [](std::mt19937& r, int) { return static_cast<float>(r() % 50) * 0.125f; }},
        {"padding after distances", 2000,
         [](std::mt19937& r, int i) { return i >= 1500 ? -FLT_MAX : static_cast<float>(r() % 100) * 0.01f; }},
        {"signed, zeros, infinities", 5000,
         [](std::mt19937& r, int) {
             // k < 8 (half of the 16 outcomes) picks a special value. Otherwise the value is a
             // multiple of 0.001 in [-1, 1].
             const float special[] = {0.0f, -0.0f, FLT_MAX, -FLT_MAX, HUGE_VALF, -HUGE_VALF, FLT_MIN, -FLT_MIN};
             const unsigned k = r() % 16;
             return k < 8 ? special[k] : (static_cast<float>(r() % 2001) - 1000.0f) * 1e-3f;
         }},
        {"neighbouring floats", 3000,
         [](std::mt19937& r, int) { return std::nextafter(1.0f, 2.0f) * static_cast<float>(1 + r() % 3); }},
        {"descending", 4096, [](std::mt19937&, int i) { return 1.0e6f - static_cast<float>(i); }},
    };
    for (const Case& c : cases) {
        std::vector<float> values(c.count);
        for (int i = 0; i < c.count; ++i) values[i] = c.make(rng, i);
        // The index is prefilled with -1, so any slot the sort does not write cannot match the
        // reference.
        std::vector<int> index(c.count, -1);
        VTSortIndexFloats(values.data(), index.data(), c.count);
        EXPECT_EQ(index, StableReference(values)) << c.name;
    }

    // NaNs (positive) go after +infinity and leave the others in order.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Apart from the three special entries all values are 1.0f. -2 must come first, +infinity at
    // 38 and NaN at 39, with the 37 ties between them.
    std::vector<float> withNan(40, 1.0f);
    withNan[3] = nan;
    withNan[10] = HUGE_VALF;
    withNan[20] = -2.0f;
    std::vector<int> index(40);
    VTSortIndexFloats(withNan.data(), index.data(), 40);
    EXPECT_EQ(index.front(), 20);
    EXPECT_EQ(index[38], 10);
    EXPECT_EQ(index[39], 3);

    // Without memory for the scratch pairs the sort still sorts.
    std::vector<float> values(1000);
    for (float& v : values) v = static_cast<float>(rng() % 97);
    // Only the first 40 of the 1000 values are sorted. The single injected failure lands on the
    // scratch allocation, and only the ordering is checked, not stability.
    VTTestSetAllocFailures(1);
    VTSortIndexFloats(values.data(), index.data(), 40);
    VTTestSetAllocFailures(0);
    for (int i = 1; i < 40; ++i) ASSERT_LE(values[index[i - 1]], values[index[i]]) << i;
}

TEST(VTSortIndex, StringsOrderBytewiseWithEmptyFirst) {
    const VTString values[] = {"a", "B", "abc", "", "A", "ab"};
    int index[6];
    // Bytewise order puts "" first, uppercase before lowercase and a prefix before its extensions:
    // "a" < "ab" < "abc".
    VTSortIndexStrings(values, index, 6);
    const char* expected[] = {"", "A", "B", "a", "ab", "abc"};
    for (int i = 0; i < 6; ++i) EXPECT_STREQ(values[index[i]].GetStr(), expected[i]) << i;

    VTString strings[] = {"b", "", "C", "a"};
    VTSortStrings(strings, 4);
    const char* sorted[] = {"", "C", "a", "b"};
    for (int i = 0; i < 4; ++i) EXPECT_STREQ(strings[i].GetStr(), sorted[i]);

    // Past the insertion-sort limit.
    std::vector<VTString> many;
    // 37 and 100 share no factor, so (i*37)%100 visits each of 0..99 once. The zero padding makes
    // byte order equal numeric order.
    for (int i = 0; i < 100; ++i) many.push_back(VTStringFormat("k%03d", (i * 37) % 100));
    VTSortStrings(many.data(), 100);
    for (int i = 0; i < 100; ++i) EXPECT_STREQ(many[i].GetStr(), VTStringFormat("k%03d", i).GetStr());
}

namespace {

std::vector<int> Chain(const VTHash& hash, int bucket) {
    std::vector<int> out;
    // The chain is read head first, and the tests expect the most recently inserted value at the
    // head.
    for (const VTHashEntry* e = hash.GetBucket(bucket); e; e = e->next) out.push_back(e->value);
    return out;
}

}  // namespace

TEST(VTHash, ChainsNewestFirstAndGrowsBlockByBlock) {
    VTHash hash;
    // The block size is 10000 before Init. Init(-1, 100) preallocates no block, and the first
    // Insert allocates one.
    EXPECT_EQ(hash.GetBlockSize(), 10000);
    ASSERT_TRUE(hash.Init(-1, 100));
    EXPECT_EQ(hash.GetNumBlocks(), 0);
    ASSERT_TRUE(hash.Insert(5, 1));
    EXPECT_EQ(hash.GetNumBlocks(), 1);
    ASSERT_TRUE(hash.Insert(5, 2));
    ASSERT_TRUE(hash.Insert(5, 3));
    EXPECT_EQ(Chain(hash, 5), (std::vector<int>{3, 2, 1}));
    EXPECT_TRUE(Chain(hash, 4).empty());
    // Together with the three earlier inserts this makes exactly 10000 entries, which fills the
    // first block. The 10001st insert needs a second block.
    for (int i = 3; i < 10000; ++i) ASSERT_TRUE(hash.Insert(i % 100, i));
    EXPECT_EQ(hash.GetNumBlocks(), 1);
    ASSERT_TRUE(hash.Insert(0, 10000));
    EXPECT_EQ(hash.GetNumBlocks(), 2);
    EXPECT_EQ(hash.GetNumUsed(), 10001);

    hash.Clear();
    EXPECT_EQ(hash.GetNumBuckets(), 0);
    EXPECT_EQ(hash.GetNumUsed(), 0);
    EXPECT_EQ(hash.GetNumBlocks(), 0);
}

TEST(VTHash, GrowsPastItsInitialCount) {
    // The last preallocated block holds only the remainder of numItems; the
    // entries past it come from new blocks (clean under AddressSanitizer).
    VTHash hash;
    // 10005 entries need one full block plus a block of 5. The 25000 inserts use those 10005 slots
    // and need two more 10000-entry blocks for the remaining 14995.
    ASSERT_TRUE(hash.Init(10005, 64));
    EXPECT_EQ(hash.GetNumBlocks(), 2);
    const int total = 25000;
    for (int i = 0; i < total; ++i) ASSERT_TRUE(hash.Insert(i % 64, i));
    EXPECT_EQ(hash.GetNumBlocks(), 4);  // 10000 + 5 preallocated, then 2 x 10000
    std::vector<int> seen;
    for (int b = 0; b < 64; ++b) {
        std::vector<int> c = Chain(hash, b);
        for (size_t k = 0; k < c.size(); ++k) {
            // Each value lands in bucket i % 64, and values strictly decrease along a chain
            // because newer entries are linked in front.
            ASSERT_EQ(c[k] % 64, b);
            if (k) {
                ASSERT_GT(c[k - 1], c[k]);
            }
        }
        seen.insert(seen.end(), c.begin(), c.end());
    }
    ASSERT_EQ(static_cast<int>(seen.size()), total);

    VTHash small;
    // Three entries are preallocated, and the remaining seven come from a block added during
    // Insert. Bucket 1 holds the odd values, newest first.
    ASSERT_TRUE(small.Init(3, 2));
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(small.Insert(i % 2, i));
    EXPECT_EQ(Chain(small, 1), (std::vector<int>{9, 7, 5, 3, 1}));

    // Init starts over.
    ASSERT_TRUE(small.Init(1, 3));
    EXPECT_TRUE(Chain(small, 1).empty());
    EXPECT_EQ(small.GetNumUsed(), 0);
}

TEST(VTHash, AllocationFailures) {
    VTHash hash;
    {
        vorntest::ConsoleCapture console;
        // Zero buckets are refused, and the error report on the console names the function, the
        // file and a line.
        EXPECT_FALSE(hash.Init(10, 0));
        EXPECT_NE(console.Text().find("Function:   VTHash::Init()"), std::string::npos);
        EXPECT_NE(console.Text().find("File:       VTOSort"), std::string::npos);
        EXPECT_NE(console.Text().find("Line:       2489"), std::string::npos) << console.Text();
    }
    EXPECT_TRUE(VTCheckOutOfMemory(true));
    VTSetErrorLogging(false);
    EXPECT_EQ(hash.GetNumBuckets(), 0);
    EXPECT_EQ(hash.GetNumItems(), 0);

    // Bucket table, block list, first block.
    for (int skip = 0; skip < 3; ++skip) {
        // The skip count is how many allocations succeed before the failing one: the bucket table,
        // the block list and the first block in turn. Each failure leaves no buckets and no
        // blocks.
        VTTestSetAllocFailures(1, skip);
        EXPECT_FALSE(hash.Init(15000, 10)) << skip;
        VTTestSetAllocFailures(0);
        EXPECT_TRUE(VTCheckOutOfMemory(true));
        EXPECT_EQ(hash.GetNumBuckets(), 0);
        EXPECT_EQ(hash.GetNumBlocks(), 0);
    }

    // A failed block in Insert leaves the table as it was.
    ASSERT_TRUE(hash.Init(2, 4));
    ASSERT_TRUE(hash.Insert(1, 10));
    ASSERT_TRUE(hash.Insert(1, 11));
    VTTestSetAllocFailures(1);
    EXPECT_FALSE(hash.Insert(1, 12));
    VTTestSetAllocFailures(0);
    EXPECT_EQ(Chain(hash, 1), (std::vector<int>{11, 10}));
    EXPECT_EQ(hash.GetNumUsed(), 2);
    EXPECT_EQ(hash.GetNumBuckets(), 4);
    // ... also when the block list cannot grow (second allocation).
    VTTestSetAllocFailures(1, 1);
    EXPECT_FALSE(hash.Insert(1, 12));
    VTTestSetAllocFailures(0);
    EXPECT_EQ(Chain(hash, 1), (std::vector<int>{11, 10}));
    EXPECT_EQ(hash.GetNumBlocks(), 1);
    VTCheckOutOfMemory(true);
    // A bucket out of range and a table without Init are refused.
    EXPECT_FALSE(hash.Insert(4, 1));
    EXPECT_FALSE(hash.Insert(-1, 1));
    VTHash empty;
    EXPECT_FALSE(empty.Insert(0, 1));
    // and it goes on working afterwards.
    ASSERT_TRUE(hash.Insert(1, 12));
    EXPECT_EQ(Chain(hash, 1), (std::vector<int>{12, 11, 10}));
    VTSetErrorLogging(true);
}
