/*
 * Exercises the engine's growable arrays for ints, floats, doubles, bytes, shorts, vectors,
 * matrices, strings, id/text pairs and result IDs through their public methods. The tests cover
 * growth and capacity rules, copies and buffer hand-over, searching and sorting, copies whose
 * source is the array itself, and what each failure leaves behind. The helpers in the anonymous
 * namespace turn arrays into std::vector so gtest can compare and print them, and build int arrays
 * by appending. Allocation failures are injected globally with VTTestSetAllocFailures, with an
 * AllocFailureGuard held where that happens. ConsoleCapture collects the error log so its text can
 * be checked.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "ConsoleCapture.h"
#include "FoundationTestSupport.h"
#include "VTOAlloc.h"
#include "VTOArray.h"
#include "VTOObject.h"

namespace {

// Copies the first GetNumItems ints starting at GetData; a count of zero gives an empty vector.
std::vector<int> Items(const VTIntArray& a) {
    return std::vector<int>(a.GetData(), a.GetData() + a.GetNumItems());
}

// Copies each item's text out through GetStr so whole string arrays compare and print as one
// value.
std::vector<std::string> Items(const VTStringArray& a) {
    std::vector<std::string> out;
    for (int i = 0; i < a.GetNumItems(); ++i) out.push_back(a[i].GetStr());
    return out;
}

// Builds the array with Add, so its capacity follows the automatic growth rule: up to four values
// fit in the capacity of 4 that the first Add gives, which several tests rely on.
VTIntArray MakeInts(std::initializer_list<int> values) {
    VTIntArray a;
    for (int v : values) a.Add(v);
    return a;
}

using foundationtest::AllocFailureGuard;

}  // namespace

// --- growth and storage ------------------------------------------------------

TEST(VTOArray, NewArrayIsEmptyAndFirstAddGivesFour) {
    // Default arrays of every type start with no items, no buffer and a grow-by of -1, which
    // selects the automatic step.
    VTIntArray ints;
    VTFloatArray floats;
    VTStringArray strings;
    for (VTArray* a : std::vector<VTArray*>{&ints, &floats, &strings}) {
        EXPECT_EQ(a->GetNumItems(), 0);
        EXPECT_EQ(a->GetCapacity(), 0);
        EXPECT_EQ(a->GetGrowBy(), -1);
    }
    // Set at index 0 on an empty array grows it the same way Add does.
    ASSERT_TRUE(ints.Add(7));
    ASSERT_TRUE(floats.Set(0, 1.5f));
    ASSERT_TRUE(strings.Set(0, VTString("x")));
    EXPECT_EQ(ints.GetCapacity(), 4);
    EXPECT_EQ(floats.GetCapacity(), 4);
    EXPECT_EQ(strings.GetCapacity(), 4);
    EXPECT_EQ(ints[0], 7);
    EXPECT_EQ(floats[0], 1.5f);
    EXPECT_STREQ(strings[0].GetStr(), "x");
}

// The cases check that new capacity = index + step, where step is capacity / 8 held between 4 and
// 1024.
TEST(VTOArray, SetBeyondCapacityGrowsByAnEighthClampedTo4And1024) {
    struct Case {
        int capacity;
        int index;
        int grownCapacity;
    };
    // Worked cases: 80 / 8 = 10 gives 80 + 10 = 90; 16000 / 8 = 2000 is capped, giving 16000 +
    // 1024 = 17024; 8 / 8 = 1 is raised to 4, giving 100 + 4 = 104.
    const Case cases[] = {
        {0, 0, 4},             // step 4 at least
        {0, 10, 14},           // i + step
        {80, 80, 90},          // 80 / 8 = 10
        {16000, 16000, 17024}, // capped at 1024
        {8, 100, 104},         // 8 / 8 = 1, raised to 4
    };
    for (const Case& c : cases) {
        VTIntArray ints;
        VTFloatArray floats;
        VTVectorArray vectors;
        VTStringArray strings;
        // The zero-capacity cases skip Alloc and start from a default array.
        if (c.capacity > 0) {
            ASSERT_TRUE(ints.Alloc(c.capacity));
            ASSERT_TRUE(floats.Alloc(c.capacity));
            ASSERT_TRUE(vectors.Alloc(c.capacity));
            ASSERT_TRUE(strings.Alloc(c.capacity));
        }
        ASSERT_TRUE(ints.Set(c.index, 5));
        ASSERT_TRUE(floats.Set(c.index, 5.0f));
        ASSERT_TRUE(vectors.Set(c.index, VTVector(1, 2, 3)));
        ASSERT_TRUE(strings.Set(c.index, VTString("s")));
        // Checked through VTArray pointers: the same step comes out for int, float, vector and
        // string items.
        for (VTArray* a : std::vector<VTArray*>{&ints, &floats, &vectors, &strings}) {
            EXPECT_EQ(a->GetCapacity(), c.grownCapacity) << "capacity " << c.capacity << " index " << c.index;
            EXPECT_EQ(a->GetNumItems(), c.index + 1);
        }
        EXPECT_EQ(ints[c.index], 5);
        EXPECT_EQ(vectors[c.index], VTVector(1, 2, 3));
        EXPECT_STREQ(strings[c.index].GetStr(), "s");
    }
}

TEST(VTOArray, ExplicitGrowByIsTheStep) {
    VTIntArray a;
    // An explicit grow-by replaces the eighth rule: Set at index 2 past capacity 2 gives 2 + 100 =
    // 102.
    ASSERT_TRUE(a.Alloc(2, 100));
    ASSERT_TRUE(a.Set(2, 1));
    EXPECT_EQ(a.GetCapacity(), 102);
    EXPECT_EQ(a.GetGrowBy(), 100);

    // The eight-value constructor: one item with grow-by 9, then appends.
    VTIntArray b(5, 7);
    EXPECT_EQ(Items(b), (std::vector<int>{5, 7}));
    // One item at capacity 1, then the append at index 1 grows by 9: 1 + 9 = 10.
    EXPECT_EQ(b.GetCapacity(), 10);
    VTIntArray c(1, 2, 3, 4, 5, 6, 7, 8);
    EXPECT_EQ(Items(c), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
}

// MakeInts leaves three items in capacity 4, so Alloc(4) with the last argument true is a
// same-capacity request: the items stay and the count rises to the capacity.
TEST(VTOArray, AllocKeepsContentsOnlyAtTheSameCapacity) {
    VTIntArray a = MakeInts({1, 2, 3});
    ASSERT_EQ(a.GetCapacity(), 4);
    ASSERT_TRUE(a.Alloc(4, -1, true));
    EXPECT_EQ(a.GetNumItems(), 4);
    EXPECT_EQ(a[0], 1);
    EXPECT_EQ(a[2], 3);

    // A different capacity discards the items and leaves the count at 0.
    ASSERT_TRUE(a.Alloc(6));
    EXPECT_EQ(a.GetCapacity(), 6);
    EXPECT_EQ(a.GetNumItems(), 0);

    // Zero for a non-empty array releases and reports failure.
    EXPECT_FALSE(a.Alloc(0));
    EXPECT_EQ(a.GetCapacity(), 0);
    EXPECT_EQ(a.GetData(), nullptr);
    // On an array that already has no buffer, Alloc(0) reports success.
    EXPECT_TRUE(a.Alloc(0));  // already at capacity 0
}

TEST(VTOArray, ResizeShrinksToCountFreesAtZeroAndKeepsItemsOnFailure) {
    AllocFailureGuard guard;
    VTFloatArray a;
    ASSERT_TRUE(a.Alloc(20));
    for (int i = 0; i < 5; ++i) a.Set(i, float(i));
    // Resize(-1) shrinks the capacity to the count, here from 20 to 5.
    ASSERT_TRUE(a.Resize(-1));
    EXPECT_EQ(a.GetCapacity(), 5);
    EXPECT_EQ(a.GetNumItems(), 5);
    EXPECT_EQ(a[4], 4.0f);

    // A smaller capacity cuts the count.
    ASSERT_TRUE(a.Resize(3));
    EXPECT_EQ(a.GetNumItems(), 3);
    EXPECT_EQ(a[2], 2.0f);

    // The injected failure makes the growth fail; the old buffer, count and items all stay.
    VTTestSetAllocFailures(1);
    EXPECT_FALSE(a.Resize(50));
    EXPECT_EQ(a.GetCapacity(), 3);
    EXPECT_EQ(a.GetNumItems(), 3);
    EXPECT_EQ(a[1], 1.0f);

    // Resize(0) releases the buffer entirely.
    ASSERT_TRUE(a.Resize(0));
    EXPECT_EQ(a.GetCapacity(), 0);
    EXPECT_EQ(a.GetNumItems(), 0);
    EXPECT_EQ(a.GetData(), nullptr);

    // A failed growth of Set stores nothing and logs nothing.
    VTTestSetAllocFailures(1);
    EXPECT_FALSE(a.Set(0, 1.0f));
    EXPECT_EQ(a.GetNumItems(), 0);
}

// Growing a string array keeps the texts and fills the new slots with empty strings.
TEST(VTOArray, StringArrayResizeKeepsTextsAndAllocMakesEmptyStrings) {
    VTStringArray a;
    a.Set(0, VTString("alpha"));
    a.Set(1, VTString("beta"));
    ASSERT_TRUE(a.Resize(100));
    EXPECT_EQ(Items(a), (std::vector<std::string>{"alpha", "beta"}));
    EXPECT_TRUE(a[50].IsEmpty());
    // Capacity 100 differs from 3, so Alloc replaces the buffer with three fresh empty strings
    // rather than keeping the first three texts.
    ASSERT_TRUE(a.Alloc(3, -1, true));
    EXPECT_EQ(Items(a), (std::vector<std::string>{"", "", ""}));
}

// The three-value constructor sets a grow-by of 9, and assignment carries it over with the
// capacity.
TEST(VTOArray, AssignmentCopiesCapacityCountAndItems) {
    VTIntArray a(1, 2, 3);
    VTIntArray b;
    b = a;
    EXPECT_EQ(b.GetCapacity(), a.GetCapacity());
    EXPECT_EQ(b.GetGrowBy(), 9);
    EXPECT_TRUE(b == a);
    // Changing the copy leaves the source alone, and the two no longer compare equal.
    b[0] = 99;
    EXPECT_EQ(a[0], 1);  // a deep copy
    EXPECT_FALSE(b == a);

    VTIntArray empty;
    // Assigning an empty array frees the target's buffer.
    b = empty;
    EXPECT_EQ(b.GetCapacity(), 0);

    VTStringArray s;
    s.Set(0, VTString("one"));
    s.Set(1, VTString("two"));
    VTStringArray t(s);
    s[0] = "changed";
    EXPECT_EQ(Items(t), (std::vector<std::string>{"one", "two"}));

    VTUbyteArray u;
    u.Add(1);
    u.Add(2);
    VTUbyteArray v(u);
    EXPECT_TRUE(u == v);
    // Byte arrays compare unequal once their counts differ.
    v.Add(3);
    EXPECT_FALSE(u == v);
}

TEST(VTOArray, DetachAndAttachHandOverTheBuffer) {
    VTIntArray a = MakeInts({4, 5});
    // AppendNoGrow never grows, so room for all six items is made beforehand: 2 + 2 + 2 = 6.
    ASSERT_TRUE(a.Resize(6));
    a.AppendNoGrow(MakeInts({6, 7}));
    const int more[] = {8, 9};
    a.AppendNoGrow(more, 2);
    EXPECT_EQ(Items(a), (std::vector<int>{4, 5, 6, 7, 8, 9}));
    ASSERT_TRUE(a.Resize(2));
    // Detach hands the buffer to the caller and leaves the array empty; the caller then owns the
    // memory.
    int* buffer = a.Detach();
    EXPECT_EQ(a.GetNumItems(), 0);
    EXPECT_EQ(a.GetCapacity(), 0);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer[1], 5);
    VTIntArray b;
    // Attach takes ownership with capacity equal to the count given, so b frees the buffer later.
    b.Attach(buffer, 2);
    EXPECT_EQ(Items(b), (std::vector<int>{4, 5}));
    EXPECT_EQ(b.GetCapacity(), 2);
}

// --- int arrays --------------------------------------------------------------

TEST(VTOArray, InsertAppendsAtCountAndGrowsOnceWhenFull) {
    // Four items fill capacity 4; inserting grows once by the minimum step 4 (4 / 8 = 0, raised to
    // 4), giving 8.
    VTIntArray a = MakeInts({1, 2, 3, 4});
    ASSERT_EQ(a.GetCapacity(), 4);
    ASSERT_TRUE(a.Insert(0, 0));
    EXPECT_EQ(a.GetCapacity(), 8);
    EXPECT_EQ(Items(a), (std::vector<int>{0, 1, 2, 3, 4}));
    // Inserting at the count appends.
    ASSERT_TRUE(a.Insert(5, 9));
    ASSERT_TRUE(a.Insert(2, 7));
    EXPECT_EQ(Items(a), (std::vector<int>{0, 1, 7, 2, 3, 4, 9}));
}

TEST(VTOArray, InsertOutOfMemoryLogsAllocErrorWithItsLocation) {
    AllocFailureGuard guard;
    VTSetErrorLogging(true);
    VTCheckOutOfMemory(true);
    VTIntArray a = MakeInts({1, 2, 3, 4});
    std::string log;
    {
        vorntest::ConsoleCapture capture;
        VTTestSetAllocFailures(1);
        EXPECT_FALSE(a.Insert(1, 9));
        log = capture.Text();
    }
    EXPECT_EQ(Items(a), (std::vector<int>{1, 2, 3, 4}));
    // After the refused Insert, the items are unchanged and the out-of-memory check reports the
    // failure.
    EXPECT_TRUE(VTCheckOutOfMemory(true));
    // The log names the failing function, the array source file and the source line of the failing
    // call, so these expected strings follow that source.
    EXPECT_NE(log.find("ALLOC ERROR"), std::string::npos) << log;
    EXPECT_NE(log.find("Function:   VTIntArray::Insert()"), std::string::npos) << log;
    EXPECT_NE(log.find("File:       VTOArray"), std::string::npos) << log;
    EXPECT_NE(log.find("Line:       1282"), std::string::npos) << log;
}

// Each call gets exactly one injected failure, so every growth path fails at its first allocation.
TEST(VTOArray, AddGrowAndCompactIndicesLogTheirLocationsOnFailure) {
    AllocFailureGuard guard;
    VTSetErrorLogging(true);
    struct Case {
        const char* function;
        const char* line;
    };
    VTIntArray source = MakeInts({1, 2, 3, 4, 5});
    VTIntArray ints;
    VTFloatArray floats;
    VTFloatArray floatSource;
    floatSource.Set(0, 1.0f);
    VTUbyteArray bytes;
    VTUbyteArray byteSource;
    byteSource.Add(1);
    VTVectorArray vectors;
    VTVectorArray vectorSource(VTVector(1, 2, 3));
    const float xyz[3] = {1, 2, 3};
    VTIntArray compact = MakeInts({2, 0});
    VTIntArray map;
    std::string log;
    {
        vorntest::ConsoleCapture capture;
        VTTestSetAllocFailures(1);
        EXPECT_FALSE(ints.AddGrow(source));
        VTTestSetAllocFailures(1);
        EXPECT_FALSE(floats.AddGrow(floatSource));
        VTTestSetAllocFailures(1);
        EXPECT_FALSE(bytes.AddGrow(byteSource));
        VTTestSetAllocFailures(1);
        EXPECT_FALSE(vectors.AddGrow(vectorSource));
        VTTestSetAllocFailures(1);
        EXPECT_FALSE(vectors.AddGrow(xyz, 1));
        VTTestSetAllocFailures(1);
        // An empty map and no highest-value pointer; the failure comes from the allocation
        // CompactIndices makes.
        EXPECT_FALSE(compact.CompactIndices(-1, map, nullptr));
        log = capture.Text();
    }
    const Case cases[] = {
        {"VTIntArray::AddGrow()", "1513"},    {"VTFloatArray::AddGrow()", "3700"},
        {"VTUbyteArray::AddGrow()", "6798"},  {"VTVectorArray::AddGrow()", "9532"},
        {"VTVectorArray::AddGrow()", "9561"}, {"VTIntArray::CompactIndices()", "1725"},
    };
    // Searching from just past the previous match keeps the order of the cases and lets the two
    // VTVectorArray::AddGrow entries match different log blocks; each Line is looked for after its
    // Function.
    size_t from = 0;
    for (const Case& c : cases) {
        size_t at = log.find(std::string("Function:   ") + c.function, from);
        ASSERT_NE(at, std::string::npos) << c.function << "\n" << log;
        size_t line = log.find(std::string("Line:       ") + c.line, at);
        EXPECT_NE(line, std::string::npos) << c.function;
        from = at + 1;
    }
    // A failed AddGrow appends nothing.
    EXPECT_EQ(ints.GetNumItems(), 0);
    EXPECT_EQ(vectors.GetNumItems(), 0);
    VTCheckOutOfMemory(true);
}

// Positions and counts near the int limit: the growth step stops at the
// largest int instead of wrapping to a negative size (which would leave the
// buffer as it was and write past it), and a count beyond an int is refused.
TEST(VTOArray, GrowingNearTheIntLimitNeverWrapsTheSize) {
    AllocFailureGuard guard;
    struct Case {
        const char* what;
        bool (*grow)(VTIntArray&);
    };
    // Index INT_MAX - 3 plus a step of at least 4 goes past INT_MAX; Set at INT_MAX has no room at
    // all; four values written from INT_MAX - 2 end past the limit.
    const Case cases[] = {
        {"Set just below the limit", [](VTIntArray& a) { return a.Set(INT_MAX - 3, 7); }},
        {"Set at the limit", [](VTIntArray& a) { return a.Set(INT_MAX, 7); }},
        {"SetValues ending beyond the limit",
         [](VTIntArray& a) {
             const int v[4] = {1, 2, 3, 4};
             return a.SetValues(v, 4, INT_MAX - 2);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VTIntArray a = MakeInts({1, 2, 3, 4});
        VTTestSetAllocFailures(1);  // no machine here holds two billion items
        EXPECT_FALSE(c.grow(a));
        VTTestSetAllocFailures(0);
        EXPECT_EQ(Items(a), (std::vector<int>{1, 2, 3, 4}));
        EXPECT_EQ(a.GetCapacity(), 4);
    }

    // An array that already counts the largest int cannot take one more.
    VTIntArray full;
    // The count is INT_MAX but only one int is allocated; AddGrow must refuse before touching any
    // item, and the buffer is detached and freed by hand at the end.
    full.Attach(static_cast<int*>(VTMemAlloc(sizeof(int))), INT_MAX);
    VTIntArray one = MakeInts({5});
    {
        // The capture keeps the refusal's error output off the console.
        vorntest::ConsoleCapture capture;
        EXPECT_FALSE(full.AddGrow(one));
    }
    EXPECT_EQ(full.GetNumItems(), INT_MAX);
    VTMemFree(full.Detach());
    VTCheckOutOfMemory(true);
}

TEST(VTOArray, FindForwardBackwardAndFromTheLastItem) {
    VTIntArray a = MakeInts({5, 1, 5, 2});
    // A start of 1 skips index 0 and finds the second 5.
    EXPECT_EQ(a.Find(5), 0);
    EXPECT_EQ(a.Find(5, 1), 2);
    EXPECT_EQ(a.Find(5, -1, true), -1);  // looks only at the last item
    EXPECT_EQ(a.Find(2, -1, true), 3);
    // With the third argument false the search runs backward from the start, -1 meaning the last
    // item; true runs forward, so -1 looks at the last item alone.
    EXPECT_EQ(a.Find(5, -1, false), 2);
    EXPECT_EQ(a.Find(5, 1, false), 0);
    EXPECT_EQ(a.Find(7), -1);
    EXPECT_EQ(VTIntArray().Find(0), -1);
}

TEST(VTOArray, SortedOperationsKeepAscendingOrder) {
    VTIntArray a = MakeInts({9, 3, 7, 3, 1});
    a.Sort();
    EXPECT_EQ(Items(a), (std::vector<int>{1, 3, 3, 7, 9}));

    int pos = -5;
    // On a miss, pos gets the insertion point: 8 goes before 9, at index 4; an empty array gives
    // 0.
    EXPECT_EQ(a.BinarySearch(7, 0, -1, &pos), 3);
    EXPECT_EQ(a.BinarySearch(8, 0, -1, &pos), -1);
    EXPECT_EQ(pos, 4);
    EXPECT_EQ(VTIntArray().BinarySearch(1, 0, -1, &pos), -1);
    EXPECT_EQ(pos, 0);

    bool added = true;
    // InsertSorted adds nothing for a value already present and reports that through added.
    ASSERT_TRUE(a.InsertSorted(7, &added, &pos));
    EXPECT_FALSE(added);
    // 5 goes after both 3s, at index 3.
    ASSERT_TRUE(a.InsertSorted(5, &added, &pos));
    EXPECT_TRUE(added);
    EXPECT_EQ(pos, 3);
    // InsertSortedAlways adds the duplicate 9 anyway.
    ASSERT_TRUE(a.InsertSortedAlways(9));
    EXPECT_EQ(Items(a), (std::vector<int>{1, 3, 3, 5, 7, 9, 9}));

    ASSERT_TRUE(a.AddUnique(3, &added));
    EXPECT_FALSE(added);
    // AddUnique appends at the end without keeping the order.
    ASSERT_TRUE(a.AddUnique(0, &added));
    EXPECT_TRUE(added);
    EXPECT_EQ(a[a.GetNumItems() - 1], 0);

    // The index lists positions in ascending value order: 10 at 1, 20 at 2, 30 at 0. It is a
    // separate block, freed with VTMemFree.
    int* index = MakeInts({30, 10, 20}).GetSortIndex(true);
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(std::vector<int>(index, index + 3), (std::vector<int>{1, 2, 0}));
    VTMemFree(index);
}

TEST(VTOArray, RemoveKeepAndSequenceOperations) {
    VTIntArray a = MakeInts({1, 2, 3, 2, 4, 5});
    // RemoveValue drops every occurrence of 2 and returns false when none is left.
    EXPECT_TRUE(a.RemoveValue(2));
    EXPECT_FALSE(a.RemoveValue(2));
    EXPECT_EQ(Items(a), (std::vector<int>{1, 3, 4, 5}));
    // Values absent from the array, like 8, are ignored.
    EXPECT_TRUE(a.RemoveValues(MakeInts({5, 8, 1})));
    EXPECT_EQ(Items(a), (std::vector<int>{3, 4}));

    VTIntArray b = MakeInts({6, 1, 6, 3, 9, 2});
    // KeepValuesIn keeps the remaining items in their original order, duplicates included.
    ASSERT_TRUE(b.KeepValuesIn(MakeInts({9, 6, 2})));
    EXPECT_EQ(Items(b), (std::vector<int>{6, 6, 9, 2}));
    // Keeping nothing empties the array and frees its buffer.
    ASSERT_TRUE(b.KeepValuesIn(VTIntArray()));
    EXPECT_EQ(b.GetNumItems(), 0);
    EXPECT_EQ(b.GetCapacity(), 0);

    VTIntArray c;
    ASSERT_TRUE(c.SetSequence(5, 10));
    EXPECT_EQ(Items(c), (std::vector<int>{10, 11, 12, 13, 14}));
    // Reverse from index 1 to the end leaves index 0 in place.
    c.Reverse(1, -1);
    EXPECT_EQ(Items(c), (std::vector<int>{10, 14, 13, 12, 11}));
    // Subtracting 10 gives {0, 4, 3, 2, 1}; swapping the ends gives {1, 4, 3, 2, 0}.
    c.AddToAll(-10);
    c.Swap(0, 4);
    EXPECT_EQ(Items(c), (std::vector<int>{1, 4, 3, 2, 0}));

    VTIntArray d;
    // Writing five values starting at index 2 makes seven items; indices 0 and 1 are filled by the
    // growth.
    ASSERT_TRUE(d.SetValues(Items(c).data(), 5, 2));
    EXPECT_EQ(d.GetNumItems(), 7);
    EXPECT_EQ(d[6], 0);
    // The arguments are the source, count, target index and source index: c[3] and c[4], that is 2
    // and 0, go to indices 0 and 1.
    ASSERT_TRUE(d.SetValuesFromArray(c, 2, 0, 3));
    EXPECT_EQ(d[0], 2);
    EXPECT_EQ(d[1], 0);
}

// An array may be appended to itself or copied onto itself, also when that
// makes it grow (the source then moves with the buffer) and when the ranges
// overlap.
TEST(VTOArray, CopiesFromTheArrayItselfReadTheItemsAsTheyWere) {
    struct Case {
        const char* what;
        int capacity;  // 0: just the items
        std::vector<int> expected;
        bool (*copy)(VTIntArray&);
    };
    const Case cases[] = {
        {"append to itself, growing", 0, {1, 2, 3, 1, 2, 3}, [](VTIntArray& a) { return a.AddGrow(a); }},
        {"append to itself, in place", 16, {1, 2, 3, 1, 2, 3}, [](VTIntArray& a) { return a.AddGrow(a); }},
        {"copy past the end, growing", 0, {1, 2, 3, 1, 2, 3},
         [](VTIntArray& a) { return a.SetValuesFromArray(a, 3, 3, 0); }},
        {"overlapping copy up", 16, {1, 1, 2, 3}, [](VTIntArray& a) { return a.SetValuesFromArray(a, 3, 1, 0); }},
        {"overlapping copy down", 16, {2, 3, 3}, [](VTIntArray& a) { return a.SetValuesFromArray(a, 2, 0, 1); }},
        {"whole array onto itself", 0, {1, 2, 3}, [](VTIntArray& a) { return a.SetValues(a.GetData(), 3, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VTIntArray a;
        // Capacity 0 in a case means an exact fit of 3, so the copy must grow and the source
        // buffer moves while it is read; 16 leaves room to copy in place.
        ASSERT_TRUE(a.Alloc(c.capacity > 0 ? c.capacity : 3, -1, false));
        a.Add(1);
        a.Add(2);
        a.Add(3);
        ASSERT_TRUE(c.copy(a));
        EXPECT_EQ(Items(a), c.expected);
    }

    VTVectorArray v(VTVector(1.0f, 2.0f, 3.0f));
    // Shrinking to one item forces AddGrow to grow while reading the vector array itself; the
    // float case below does the same with SetValuesFromArray.
    ASSERT_TRUE(v.Resize(-1));
    ASSERT_TRUE(v.AddGrow(v));
    ASSERT_EQ(v.GetNumItems(), 2);
    EXPECT_EQ(v[1], VTVector(1.0f, 2.0f, 3.0f));

    VTFloatArray f;
    f.Set(0, 5.0f);
    ASSERT_TRUE(f.Resize(-1));
    ASSERT_TRUE(f.SetValuesFromArray(f, 1, 1, 0));
    EXPECT_EQ(f.GetNumItems(), 2);
    EXPECT_EQ(f[1], 5.0f);
}

// Setting an item from another item of the same array when that makes the
// array grow: the value is read before the items move.
TEST(VTOArray, SetFromAnItemOfTheSameArrayWhileGrowing) {
    VTStringArray texts;
    // An exact capacity of 2 makes Set(2) grow while its argument refers to an item in the old
    // buffer.
    ASSERT_TRUE(texts.Alloc(2, -1, false));
    texts.Set(0, VTString("first"));
    texts.Set(1, VTString("second"));
    ASSERT_TRUE(texts.Set(2, texts[0]));
    // Indices 3 to 8 are filled with empty strings.
    ASSERT_TRUE(texts.Set(9, texts[1]));
    EXPECT_EQ(Items(texts), (std::vector<std::string>{"first", "second", "first", "", "", "", "", "", "", "second"}));

    VTVectorArray vectors;
    ASSERT_TRUE(vectors.Alloc(1, -1, false));
    vectors.Set(0, VTVector(1, 2, 3));
    ASSERT_TRUE(vectors.Set(1, vectors[0]));
    EXPECT_EQ(vectors[1], VTVector(1, 2, 3));

    VTIntStringArrayPair pairs;
    pairs.Add(7, VTString("seven"));
    for (int i = 0; i < 3; ++i) pairs.Add(i, VTString("filler"));
    // The texts are full, so the next Add must grow them while GetText(0) still refers into them.
    ASSERT_EQ(pairs.GetTexts().GetCapacity(), pairs.GetNumItems());
    ASSERT_TRUE(pairs.Add(8, pairs.GetText(0)));
    EXPECT_STREQ(pairs.GetText(4).GetStr(), "seven");
}

TEST(VTOArray, ValuesTakenFromTheArrayItself) {
    VTIntArray a = MakeInts({1, 2, 3, 2});
    // Removing an array's own values removes every item; a second call finds nothing and returns
    // false.
    EXPECT_TRUE(a.RemoveValues(a));
    EXPECT_EQ(a.GetNumItems(), 0);
    EXPECT_FALSE(a.RemoveValues(a));

    // Splitting one item of a string array at another, appending the parts.
    VTStringArray texts;
    texts.Set(0, VTString("a;b;c;d;e;f"));
    texts.Set(1, VTString(";"));
    ASSERT_TRUE(texts.Resize(-1));
    // The text and separator are items of the array itself, and the parts are appended after them.
    ASSERT_TRUE(texts.SetFromString(texts[0], texts[1], true, false));
    EXPECT_EQ(Items(texts), (std::vector<std::string>{"a;b;c;d;e;f", ";", "a", "b", "c", "d", "e", "f"}));

    // Many values: every occurrence goes, the rest keep their order.
    VTIntArray big;
    VTIntArray odd;
    for (int i = 0; i < 1000; ++i) {
        big.Add(i % 100);
        // 100 - i for odd i below 100 gives 99, 97, down to 1: 50 values.
        if (i % 2 && i < 100) odd.Add(100 - i);  // the odd values, descending
    }
    EXPECT_TRUE(big.RemoveValues(odd));
    // 1000 items hold 0 to 99 ten times; removing the 500 odd ones leaves the even values in their
    // order, so item i is (2 * i) % 100.
    ASSERT_EQ(big.GetNumItems(), 500);
    for (int i = 0; i < big.GetNumItems(); ++i) EXPECT_EQ(big[i], (2 * i) % 100);
    EXPECT_FALSE(big.RemoveValues(odd));
}

TEST(VTOArray, CompactIndicesRenumbersInValueOrder) {
    VTIntArray a = MakeInts({7, 3, 7, 10});
    VTIntArray map;
    int highest = -5;
    // The distinct values 3, 7 and 10 are renumbered 0, 1 and 2 in ascending order; the map has 10
    // + 1 = 11 slots, and values not present map to -1.
    ASSERT_TRUE(a.CompactIndices(-1, map, &highest));
    EXPECT_EQ(Items(a), (std::vector<int>{1, 0, 1, 2}));
    EXPECT_EQ(highest, 2);
    ASSERT_EQ(map.GetNumItems(), 11);
    EXPECT_EQ(map[3], 0);
    EXPECT_EQ(map[7], 1);
    EXPECT_EQ(map[10], 2);
    EXPECT_EQ(map[4], -1);

    VTIntArray empty;
    // An empty array has nothing to compact and reports failure.
    EXPECT_FALSE(empty.CompactIndices(-1, map, &highest));

    // Items without a slot in the map (negative, or above maxValue) stay as
    // they are instead of being written outside it.
    VTIntArray b = MakeInts({2, -1, 5, 2});
    // With a maximum value of 3 the map has 4 slots; only 2 is renumbered, so the highest new
    // value is 0.
    ASSERT_TRUE(b.CompactIndices(3, map, &highest));
    EXPECT_EQ(Items(b), (std::vector<int>{0, -1, 5, 0}));
    EXPECT_EQ(highest, 0);
    EXPECT_EQ(map.GetNumItems(), 4);
}

// When start is an item, the answer is the first value after the run of consecutive items that
// holds it: 4, 5 and 6 are present, so 7. A start that is no item comes back as itself.
TEST(VTOArray, GetNextFreeValueSkipsTheRunAfterStart) {
    struct Case {
        std::vector<int> items;
        int start;
        bool sorted;
        int expected;
    };
    const Case cases[] = {
        {{1, 4, 5, 6, 9}, 4, true, 7},
        {{1, 2, 3}, 4, true, 4},    // not an item: itself
        {{1, 2, 3}, 1, true, 4},
        {{}, 8, true, 8},
        {{9, 5, 1, 6, 4}, 4, false, 7},
        {{3, 2, 1}, 2, false, 4},
        {{3, 2, 1}, 0, false, 0},
    };
    for (const Case& c : cases) {
        VTIntArray a;
        for (int v : c.items) a.Add(v);
        EXPECT_EQ(a.GetNextFreeValue(c.start, c.sorted), c.expected) << "start " << c.start;
    }
}

TEST(VTOArray, IntIndexArrayAnswersFromItsPermutationUntilRebuilt) {
    VTIntIndexArray a;
    for (int v : {50, 30, 90, 10}) a.Add(v);
    // FindIfIndexed only answers from a built permutation; Find builds one when needed.
    EXPECT_EQ(a.FindIfIndexed(90), -1);  // nothing cached yet
    EXPECT_EQ(a.Find(90), 2);            // builds the permutation
    EXPECT_EQ(a.FindIfIndexed(10), 3);
    EXPECT_EQ(a.Find(11), -1);

    // Writing within the capacity keeps the permutation, which is now stale: 95 is not found and
    // 10 still would be until BuildIndex runs.
    ASSERT_TRUE(a.Set(3, 95));  // within the capacity: the permutation stays
    EXPECT_EQ(a.Find(95), -1);
    ASSERT_TRUE(a.BuildIndex());
    EXPECT_EQ(a.Find(95), 3);
    EXPECT_EQ(a.Find(10), -1);

    // A reallocation drops the permutation.
    ASSERT_TRUE(a.Resize(64));
    EXPECT_EQ(a.FindIfIndexed(95), -1);
    EXPECT_EQ(a.Find(95), 3);
}

// --- float, double and byte arrays -------------------------------------------

TEST(VTOArray, FloatInterpolateSumAndScaleSkipUndefinedValues) {
    VTFloatArray a;
    VTFloatArray b;
    a.Set(0, 1.0f);
    a.Set(1, FLT_MAX);
    b.Set(0, 3.0f);
    b.Set(1, 5.0f);
    VTFloatArray c;
    // FLT_MAX marks an undefined value: item 0 gives (1 + 3) / 2 = 2, while item 1 stays FLT_MAX.
    ASSERT_TRUE(c.Interpolate(a, b, 0.5f));
    ASSERT_EQ(c.GetNumItems(), 2);
    EXPECT_EQ(c[0], 2.0f);
    EXPECT_EQ(c[1], FLT_MAX);

    VTFloatArray v;
    for (float x : {1.0f, 3.0e38f, 2.0f, 4.0f}) v.Set(v.GetNumItems(), x);
    // 3.0e38 is skipped as well: 1 + 2 + 4 = 7.
    EXPECT_EQ(v.Sum(), 7.0f);
    // The second argument is a count: from index 1, two items give 3.0e38 (skipped) plus 2; a
    // count of 0 gives 0.
    EXPECT_EQ(v.Sum(1, 2), 2.0f);
    EXPECT_EQ(v.Sum(0, 0), 0.0f);
    EXPECT_EQ(VTFloatArray().Sum(), 0.0f);
    // Scaling leaves the skipped value as it was instead of doubling it past the float range.
    v.Scale(2.0f);
    EXPECT_EQ(v[0], 2.0f);
    EXPECT_EQ(v[1], 3.0e38f);
    EXPECT_EQ(v[3], 8.0f);

    // An empty source empties the target.
    ASSERT_TRUE(c.Interpolate(VTFloatArray(), b, 0.5f));
    EXPECT_EQ(c.GetCapacity(), 0);
}

TEST(VTOArray, FloatSearchRangeAndSortIndex) {
    VTFloatArray a;
    for (float x : {1.0f, 2.0f, 4.0f, 8.0f}) a.Set(a.GetNumItems(), x);
    int pos = -1;
    // With the exact flag, 4.00001 misses and pos gets its insertion point 3; without it, the near
    // value matches index 2.
    EXPECT_EQ(a.BinarySearch(4.0f, true, 0, -1, &pos), 2);
    EXPECT_EQ(a.BinarySearch(4.00001f, true, 0, -1, &pos), -1);
    EXPECT_EQ(pos, 3);
    EXPECT_EQ(a.BinarySearch(4.00001f, false, 0, -1, &pos), 2);
    EXPECT_EQ(pos, 2);
    EXPECT_EQ(a.FindFuzzy(8.00002f), 3);
    EXPECT_EQ(a.FindFuzzy(7.0f), -1);

    VTFloatArray b;
    for (float x : {3.0f, FLT_MAX, -1.0f, 5.0f}) b.Set(b.GetNumItems(), x);
    // The range skips FLT_MAX and reports both the extremes and their positions.
    VTIndexedFloatRange range = b.GetRange();
    EXPECT_EQ(range.min, -1.0f);
    EXPECT_EQ(range.minIndex, 2);
    EXPECT_EQ(range.max, 5.0f);
    EXPECT_EQ(range.maxIndex, 3);

    VTIntArray order;
    // Replacing the undefined item gives {3, 0, -1, 5}, whose ascending order is indices 2, 1, 0,
    // 3.
    b.Set(1, 0.0f);
    ASSERT_TRUE(b.GetSortIndexArray(order));
    EXPECT_EQ(Items(order), (std::vector<int>{2, 1, 0, 3}));
    int* index = b.GetSortIndex(false);
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(std::vector<int>(index, index + 4), (std::vector<int>{2, 1, 0, 3}));
    VTMemFree(index);
    // An empty source leaves the order array with no buffer.
    ASSERT_TRUE(VTFloatArray().GetSortIndexArray(order));
    EXPECT_EQ(order.GetCapacity(), 0);
}

TEST(VTOArray, DoubleAndByteArrays) {
    VTFloatArray f;
    for (float x : {0.5f, 1.5f, 2.5f}) f.Set(f.GetNumItems(), x);
    VTDoubleArray d;
    // All values from index 1 (1.5 and 2.5) are written at index 2, making four items.
    ASSERT_TRUE(d.SetValuesFromFloatArray(f, -1, 2, 1));
    ASSERT_EQ(d.GetNumItems(), 4);
    EXPECT_EQ(d[2], 1.5);
    EXPECT_EQ(d[3], 2.5);

    VTUbyteArray b;
    for (VTubyte v : {0x01, 0x02, 0x04}) b.Add(v);
    // Setting 0x10 from index 1 to the end gives {0x01, 0x12, 0x14}; clearing 0x02 turns 0x12 into
    // 0x10.
    b.SetBits(0x10, 1, -1);
    b.ClearBits(0x02, 0, 2);
    EXPECT_EQ(b[0], 0x01);
    EXPECT_EQ(b[1], 0x10);
    EXPECT_EQ(b[2], 0x14);
    // 0x01 | 0x10 | 0x14 = 0x15; a count of one item gives just 0x01.
    EXPECT_EQ(b.GetBitsOr(), 0x15);
    EXPECT_EQ(b.GetBitsOr(0, 1), 0x01);
    EXPECT_EQ(VTUbyteArray().GetBitsOr(), 0);

    VTUshortArray u;
    ASSERT_TRUE(u.Set(4, 65535));
    EXPECT_EQ(u.GetNumItems(), 5);
    EXPECT_EQ(u[4], 65535);
    VTMatrix4Array m;
    ASSERT_TRUE(m.Alloc(2, -1, true));
    m[1].SetIdentity();
    m[1].m[12] = 3.0f;
    // Growing a matrix array keeps the matrices already set.
    ASSERT_TRUE(m.Resize(10));
    EXPECT_EQ(m[1].m[12], 3.0f);
    EXPECT_EQ(m.GetNumItems(), 2);
}

// --- string arrays and pairs -------------------------------------------------

TEST(VTOArray, SetFromStringKeepsOrSkipsBlankTokens) {
    struct Case {
        const char* text;
        bool keepBlank;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"a,,b", false, {"a", "b"}},
        {"a,,b", true, {"a", "", "b"}},
        {" a , b ,", false, {"a", "b"}},
        {"", true, {}},
    };
    for (const Case& c : cases) {
        VTStringArray a;
        a.Set(0, VTString("first"));
        // The third argument true appends the tokens after the existing item; blanks around tokens
        // are trimmed, and an empty text adds nothing.
        ASSERT_TRUE(a.SetFromString(VTString(c.text), VTString(","), true, c.keepBlank));
        std::vector<std::string> expected{"first"};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(Items(a), expected) << c.text;
    }
}

TEST(VTOArray, StringJoinFindSortAndRemove) {
    VTStringArray a;
    EXPECT_STREQ(a.Join(VTString(", ")).GetStr(), "");
    for (const char* s : {"pear", "Apple", "fig", "apple"}) a.Set(a.GetNumItems(), VTString(s));
    EXPECT_STREQ(a.Join(VTString(", ")).GetStr(), "pear, Apple, fig, apple");
    // The default search is exact; with false it ignores case and finds "Apple" first.
    EXPECT_EQ(a.Find(VTString("apple")), 3);
    EXPECT_EQ(a.Find(VTString("apple"), 0, false), 1);
    EXPECT_EQ(a.Find(VTString("plum")), -1);

    int* index = a.GetSortIndex(false);
    ASSERT_NE(index, nullptr);
    // The sort order ignores case, with "Apple" ahead of "apple".
    EXPECT_EQ(std::vector<int>(index, index + 4), (std::vector<int>{1, 3, 2, 0}));
    VTMemFree(index);
    EXPECT_FALSE(a.IsSorted());
    a.Sort();
    EXPECT_TRUE(a.IsSorted());
    EXPECT_EQ(Items(a), (std::vector<std::string>{"Apple", "apple", "fig", "pear"}));
    // Removes two items starting at index 1.
    a.Remove(1, 2);
    EXPECT_EQ(Items(a), (std::vector<std::string>{"Apple", "pear"}));

    // Joined texts longer than a string can hold give an empty string
    // (without building any of it).
    VTString wide;
    ASSERT_TRUE(wide.SetBufferSize(1000001));
    std::memset(wide.GetBuffer(), '-', 1000000);
    wide.GetBuffer()[1000000] = '\0';
    ASSERT_EQ(wide.GetLengthCached(), 1000000);
    VTStringArray many;
    ASSERT_TRUE(many.Alloc(2200, -1, true));
    // 2200 items need 2199 separators of 1,000,000 characters, about 2.2 billion, more than an int
    // count holds.
    EXPECT_EQ(many.Join(wide).GetLength(), 0);
}

TEST(VTOArray, IntStringPairSortsByText) {
    VTIntStringArrayPair p;
    p.Add(1, VTString("c"));
    p.Add(2, VTString("a"));
    p.Add(3, VTString("b"));
    // Sorting by text moves each id with its text.
    ASSERT_TRUE(p.SortByText(true));
    ASSERT_EQ(p.GetNumItems(), 3);
    const int ids[] = {2, 3, 1};
    const char* texts[] = {"a", "b", "c"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(p.GetID(i), ids[i]);
        EXPECT_STREQ(p.GetText(i).GetStr(), texts[i]);
    }
    p.SetText(0, VTString("z"));
    // Removes the pair at index 1, so (1, "c") moves to index 1.
    p.Remove(1, 1);
    EXPECT_EQ(p.GetNumItems(), 2);
    EXPECT_EQ(p.GetID(1), 1);
    EXPECT_STREQ(p.GetText(0).GetStr(), "z");
}

// --- result-ID pairs ---------------------------------------------------------

TEST(VTOArray, ResultIDArraySortsByResultThenSection) {
    VTResultIDArray a;
    a.Add(VTResultID(2, 1));
    a.Add(VTResultID(1, 5));
    a.Add(VTResultID(1, 3));
    // Ordered by result ID first, then by section ID.
    ASSERT_TRUE(a.Sort(false));
    const VTResultID expected[] = {VTResultID(1, 3), VTResultID(1, 5), VTResultID(2, 1)};
    ASSERT_EQ(a.GetNumItems(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(a.Get(i) == expected[i]) << i;
    EXPECT_TRUE(a.IsSorted());

    // A longer run of equal result IDs ends with ascending sections.
    VTResultIDArray b;
    // The lone result ID 0 sorts first, then the run of 3s with sections 1, 4, 7, 9.
    for (int s : {4, 9, 1, 7}) b.Add(VTResultID(3, s));
    b.Add(VTResultID(0, 8));
    ASSERT_TRUE(b.Sort(true));
    const int sections[] = {8, 1, 4, 7, 9};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(b.Get(i).sectionID, sections[i]);
}

TEST(VTOArray, ResultIDArrayAddsMergesAndRemoves) {
    VTResultIDArray a;
    bool added = false;
    ASSERT_TRUE(a.AddUnique(VTResultID(1, 1), &added));
    EXPECT_TRUE(added);
    ASSERT_TRUE(a.AddUnique(VTResultID(1, 1), &added));
    EXPECT_FALSE(added);
    // Result ID -1 is the undefined entry that RemoveUndefined removes later.
    a.Add(VTResultID(-1, 0));

    VTResultIDArray b;
    b.Add(VTResultID(1, 1));
    b.Add(VTResultID(2, 0));
    bool anyAdded = false;
    // Merge appends only b's entries that are missing, here (2, 0).
    ASSERT_TRUE(a.Merge(b, &anyAdded));
    EXPECT_TRUE(anyAdded);
    EXPECT_EQ(a.GetNumItems(), 3);
    EXPECT_EQ(a.Find(VTResultID(2, 0)), 2);
    // A search starting past the only match finds nothing.
    EXPECT_EQ(a.Find(VTResultID(2, 0), 3), -1);
    ASSERT_TRUE(a.Merge(b, &anyAdded));
    EXPECT_TRUE(anyAdded);  // ORed, never reset

    a.RemoveUndefined();
    ASSERT_EQ(a.GetNumItems(), 2);
    // The result and section ID arrays always keep the same count.
    EXPECT_EQ(a.GetResultIDs().GetNumItems(), a.GetSectionIDs().GetNumItems());
    VTResultIDArray c(a);
    // Removing from the copy leaves a unchanged.
    c.Remove(0, 1);
    EXPECT_TRUE(c.Get(0) == VTResultID(2, 0));
    EXPECT_EQ(a.GetNumItems(), 2);
}

// --- vector arrays -----------------------------------------------------------

TEST(VTOArray, VectorArraysFindTransformAndInterpolate) {
    const float xyz[] = {0, 0, 0, 1, 2, 3, FLT_MAX, 0, 0};
    VTVectorArray a;
    // Three vectors come from nine packed floats.
    ASSERT_TRUE(a.AddGrow(xyz, 3));
    ASSERT_EQ(a.GetNumItems(), 3);
    EXPECT_EQ(a[1], VTVector(1, 2, 3));
    // The default search is exact; with false a tiny difference still matches.
    EXPECT_EQ(a.Find(VTVector(1, 2, 3.00001f)), -1);
    EXPECT_EQ(a.Find(VTVector(1, 2, 3.00001f), false), 1);
    EXPECT_EQ(a.FindUndefined(), 2);
    // A search starting at 3 is past the last item.
    EXPECT_EQ(a.FindUndefined(3), -1);

    a.Translate(1, 0, 0);
    EXPECT_EQ(a[0], VTVector(1, 0, 0));
    EXPECT_EQ(a[2].x, FLT_MAX);  // undefined vectors stay as they are

    VTMatrix4 shift;
    shift.Translate(0, 0, 5);
    // The translation moves z by 5 for the first two items: (2, 2, 3) becomes (2, 2, 8).
    a.Transform(shift, 0, 2);
    EXPECT_EQ(a[1], VTVector(2, 2, 8));
    // Directions ignore the translation, so the vectors do not change.
    a.TransformDirections(shift, 0, 2);
    EXPECT_EQ(a[1], VTVector(2, 2, 8));

    VTVectorArray b;
    ASSERT_TRUE(b.SetValuesFromFloats(xyz, 3, 0));
    VTVectorArray c;
    // Midpoint of (1, 0, 5) and (0, 0, 0) is (0.5, 0, 2.5); the undefined pair stays undefined.
    ASSERT_TRUE(c.Interpolate(a, b, 0.5f));
    EXPECT_EQ(c[0], VTVector(0.5f, 0, 2.5f));
    EXPECT_TRUE(c[2].IsUndefined());
    EXPECT_EQ(c[2], VTUndefinedVector);

    // Appending without growth into room made beforehand; writing in place.
    VTVectorArray one(VTVector(7, 8, 9));
    ASSERT_EQ(one.GetNumItems(), 1);
    ASSERT_TRUE(one.Resize(5));
    one.AppendNoGrow(xyz + 3, 1);
    // One vector from floats plus b's three fill the five slots; one[3] is b[1].
    one.AppendNoGrow(b);
    ASSERT_EQ(one.GetNumItems(), 5);
    EXPECT_EQ(one[1], VTVector(1, 2, 3));
    EXPECT_EQ(one[3], VTVector(1, 2, 3));
    one.SetAt(0, 4, 5, 6);
    EXPECT_EQ(one[0], VTVector(4, 5, 6));

    VTVectorArray d;
    // All of c from index 1 is copied to index 1, giving three items.
    ASSERT_TRUE(d.SetValuesFrom(c, -1, 1, 1));
    EXPECT_EQ(d.GetNumItems(), 3);
    EXPECT_EQ(d[1], c[1]);
    d.Remove(0, 1);
    EXPECT_EQ(d[0], c[1]);
}
