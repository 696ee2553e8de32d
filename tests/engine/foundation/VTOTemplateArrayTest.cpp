/*
 * Checks the template pointer arrays. The plain VTOArray is tested for growth, Reserve, SetSize,
 * InsertAt and removal, and for how it behaves when VTTestSetAllocFailures forces allocations to
 * fail. The policy arrays are tested next: reference-counting with a parent, reference-counting
 * without one, and owning. Item lifetimes are tracked through reference counts, owner pointers and
 * the g_deleted destructor tally. The fixture clears g_deleted before each test. Afterwards it
 * turns failure injection off, clears the out-of-memory flag and switches error logging back on,
 * because these are process-wide settings the tests change.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ConsoleCapture.h"
#include "VTOAlloc.h"
#include "VTOObject.h"
#include "VTOTemplateArray.h"

namespace {

// This is an empty type, used only as the target of parent pointers.
struct Owner {};

// Both Shared and Owned destructors add to this count, so tests can see exactly how many items
// were deleted.
int g_deleted = 0;

// A reference-counted item with an ID and a back pointer to its owner.
class Shared : public VTRefCountClass {
public:
    explicit Shared(int id = -1) : m_id(id) {}
    ~Shared() override { ++g_deleted; }
    int GetID() const { return m_id; }
    void SetParent(Owner* owner) { m_owner = owner; }
    // The field is public so tests can check which parent the array set.
    Owner* m_owner = nullptr;

private:
    int m_id;
};

// An owned item.
class Owned {
public:
    explicit Owned(int id = -1) : m_id(id) {}
    virtual ~Owned() { ++g_deleted; }
    int GetID() const { return m_id; }

private:
    int m_id;
};

// As the tests show, SharedArray takes a reference on each item it stores and sets the item's
// owner to the array's parent. SharedNoParentArray only counts references, and OwnedArray deletes
// the items it drops.
typedef VTAIP<Shared*, VTARC<Shared*>, Owner*, VTAP<Shared*, Owner*>> SharedArray;
typedef VTTemplateIPArray_NP<Shared*, VTARC<Shared*>> SharedNoParentArray;
typedef VTTemplateIPArray_NRP<Owned*> OwnedArray;

int Refs(const Shared* s) { return VTRefCountClass::GetRefCount(s); }

class VTOTemplateArrayTest : public ::testing::Test {
protected:
    void SetUp() override { g_deleted = 0; }
    void TearDown() override {
        VTTestSetAllocFailures(0);
        VTCheckOutOfMemory(true);
        VTSetErrorLogging(true);
    }
};

}  // namespace

// Traced from the cases, growth is an eighth of the count, at least 4 and at most 1024. For
// example, 1 grows to 5, 39 to 43, 80 to 90, and 9000 to 10024 because 1125 is capped at 1024.
TEST_F(VTOTemplateArrayTest, GrowthByAnEighthOfTheCount) {
    int dummy;
    VTOArray<int*> a;
    EXPECT_EQ(a.GetCapacity(), 0);
    std::vector<int> capacities;
    for (int i = 0; i < 13; ++i) {
        EXPECT_EQ(a.Add(&dummy), i);
        if (capacities.empty() || capacities.back() != a.GetCapacity()) capacities.push_back(a.GetCapacity());
    }
    EXPECT_EQ(capacities, (std::vector<int>{1, 5, 9, 13}));

    struct {
        int count, expected;
    } cases[] = {{80, 90}, {9000, 10024}, {40, 45}, {39, 43}};
    for (const auto& c : cases) {
        VTOArray<int*> b;
        // SetSize on an empty array allocates exactly the count, with no spare slots.
        ASSERT_TRUE(b.SetSize(c.count));  // first allocation: no reserve
        EXPECT_EQ(b.GetCapacity(), c.count);
        b.Add(&dummy);
        EXPECT_EQ(b.GetCapacity(), c.expected) << c.count;
        EXPECT_EQ(b.GetNumItems(true), c.count + 1);
    }

    // A fixed step and a step that is smaller than the request.
    VTOArray<int*> f;
    // A step of 100 replaces the eighth rule: the third item makes the capacity 2 + 100. A later
    // request for 500, which is larger than the step, is met exactly.
    f.SetSize(2, 100);
    f.Add(&dummy);
    EXPECT_EQ(f.GetCapacity(), 102);
    f.SetSize(500);
    EXPECT_EQ(f.GetCapacity(), 500);
}

// Reserve makes room at once and leaves the count and the growth rule as
// they were: appends up to the reserved count copy nothing, the first one
// past it grows by the rule; a failed reserve changes nothing.
TEST_F(VTOTemplateArrayTest, ReserveMakesRoomWithoutChangingCountOrGrowth) {
    int x = 0;
    VTOArray<int*> a;
    a.Add(&x);
    ASSERT_TRUE(a.Reserve(9000));
    EXPECT_EQ(a.GetCapacity(), 9000);
    EXPECT_EQ(a.GetNumItems(true), 1);
    EXPECT_EQ(a.GetGrowBy(), 0);
    EXPECT_EQ(a.GetAt(0), &x);
    for (int i = 1; i < 9000; ++i) ASSERT_EQ(a.Add(&x), i);
    EXPECT_EQ(a.GetCapacity(), 9000);
    a.Add(&x);
    // Past the reserved 9000, the rule applies again: 9000/8 = 1125, capped at 1024.
    EXPECT_EQ(a.GetCapacity(), 9000 + 1024);
    // Less than the capacity changes nothing.
    ASSERT_TRUE(a.Reserve(10));
    EXPECT_EQ(a.GetCapacity(), 9000 + 1024);

    vorntest::ConsoleCapture console;
    VTTestSetAllocFailures(1);
    // A failing reserve leaves the capacity, the count and the items unchanged.
    EXPECT_FALSE(a.Reserve(20000));
    VTTestSetAllocFailures(0);
    EXPECT_TRUE(VTCheckOutOfMemory(true));
    EXPECT_EQ(a.GetCapacity(), 9000 + 1024);
    EXPECT_EQ(a.GetNumItems(true), 9001);
    EXPECT_EQ(a.GetAt(9000), &x);
}

TEST_F(VTOTemplateArrayTest, SizeInsertRemoveAndNullSlots) {
    int x = 0, y = 1, p = 2;
    VTOArray<int*> a;
    a.Add(&x);
    a.Add(&y);
    // Growing fills the new slots with null. GetNumItems(false) counts only the non-null slots.
    ASSERT_TRUE(a.SetSize(5));
    EXPECT_EQ(a.GetAt(1), &y);
    EXPECT_EQ(a.GetAt(2), nullptr);
    EXPECT_EQ(a.GetAt(4), nullptr);
    EXPECT_EQ(a.GetNumItems(false), 2);
    EXPECT_EQ(a.GetNumItems(true), 5);

    ASSERT_TRUE(a.SetSize(1));
    // Shrinking drops the old slots, so growing again gives nulls, not the former pointers.
    ASSERT_TRUE(a.SetSize(3));  // old pointers do not come back
    EXPECT_EQ(a.GetAt(0), &x);
    EXPECT_EQ(a.GetAt(1), nullptr);
    EXPECT_EQ(a.GetAt(2), nullptr);

    // InsertAt past the count: null gap, then n copies.
    ASSERT_TRUE(a.InsertAt(5, &p, 2));
    EXPECT_EQ(a.GetNumItems(true), 7);
    const std::vector<int*> expected{&x, nullptr, nullptr, nullptr, nullptr, &p, &p};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(a.GetAt(i), expected[i]) << i;

    // InsertAt inside: the following slots move up.
    ASSERT_TRUE(a.InsertAt(1, &y, 1));
    EXPECT_EQ(a.GetNumItems(true), 8);
    EXPECT_EQ(a.GetAt(0), &x);
    EXPECT_EQ(a.GetAt(1), &y);
    EXPECT_EQ(a.GetAt(7), &p);

    const int capacity = a.GetCapacity();
    // Five slots are removed from index 1, leaving 8 - 5 = 3, and the former index 6 (&p) moves
    // down to index 1.
    a.RemoveItems(1, 5);
    EXPECT_EQ(a.GetNumItems(true), 3);
    EXPECT_EQ(a.GetAt(1), &p);
    a.RemoveAt(2);  // the last one: nothing to move
    EXPECT_EQ(a.GetNumItems(true), 2);
    // Removing items never shrinks the capacity.
    EXPECT_EQ(a.GetCapacity(), capacity);

    // SetSize(0, 7) frees the storage and keeps 7 as the step. A step of -1 and Clear both leave
    // the step as it was.
    a.SetSize(0, 7);
    EXPECT_EQ(a.GetCapacity(), 0);
    EXPECT_EQ(a.GetGrowBy(), 7);
    a.SetSize(3, -1);
    EXPECT_EQ(a.GetGrowBy(), 7);
    a.Clear();
    EXPECT_EQ(a.GetNumItems(true), 0);
    EXPECT_EQ(a.GetGrowBy(), 7);
}

TEST_F(VTOTemplateArrayTest, AllocationFailureKeepsTheArrayAndLogs) {
    int x = 0;
    vorntest::ConsoleCapture console;
    VTOArray<int*> a;
    VTTestSetAllocFailures(1);
    // The first Add fails inside SetSize. The error block names the function and file, and the
    // array stays empty.
    EXPECT_EQ(a.Add(&x), -1);
    EXPECT_TRUE(VTCheckOutOfMemory(true));
    EXPECT_EQ(a.GetNumItems(true), 0);
    EXPECT_NE(console.Text().find("ALLOC ERROR"), std::string::npos);
    EXPECT_NE(console.Text().find("Function:   VTOArray::SetSize()"), std::string::npos);
    EXPECT_NE(console.Text().find("File:       VTOTemplateArray"), std::string::npos);
    EXPECT_NE(console.Text().find("Line:       649"), std::string::npos) << console.Text();

    console.Clear();
    // With one item already in place, a failing Add reports from a different allocation site, and
    // the existing item survives.
    ASSERT_EQ(a.Add(&x), 0);
    VTTestSetAllocFailures(1);
    EXPECT_EQ(a.Add(&x), -1);
    VTTestSetAllocFailures(0);
    EXPECT_TRUE(VTCheckOutOfMemory(true));
    EXPECT_NE(console.Text().find("Line:       699"), std::string::npos) << console.Text();
    EXPECT_EQ(a.GetNumItems(true), 1);
    EXPECT_EQ(a.GetAt(0), &x);

    // With logging switched off, a failed insert prints nothing and the capacity stays 1.
    VTSetErrorLogging(false);
    console.Clear();
    VTTestSetAllocFailures(1);
    EXPECT_FALSE(a.InsertAt(0, nullptr, 3));
    VTTestSetAllocFailures(0);
    EXPECT_TRUE(VTCheckOutOfMemory(true));
    EXPECT_EQ(console.Text(), "");
    EXPECT_EQ(a.GetNumItems(true), 1);
    EXPECT_EQ(a.GetAt(0), &x);
    EXPECT_EQ(a.GetCapacity(), 1);
}

TEST_F(VTOTemplateArrayTest, ReferenceCountingArrayTakesAndReleases) {
    Owner owner;
    Shared* s[3] = {new Shared(0), new Shared(1), new Shared(2)};
    // The test keeps its own reference, so the items outlive the array and each Add raises the
    // count from 1 to 2.
    for (Shared* p : s) VTRefCountClass::AddRef(p);  // the test's own references
    {
        SharedArray a;
        a.SetParent(&owner);
        for (Shared* p : s) a.Add(p);
        for (Shared* p : s) {
            EXPECT_EQ(Refs(p), 2);
            EXPECT_EQ(p->m_owner, &owner);
        }
        // Shrinking releases the dropped items. Their counts fall back to 1, and nothing is
        // deleted because the test still holds a reference.
        ASSERT_TRUE(a.SetSize(1));
        EXPECT_EQ(Refs(s[0]), 2);
        EXPECT_EQ(Refs(s[1]), 1);
        EXPECT_EQ(Refs(s[2]), 1);
        a.Add(nullptr);  // a null item is accepted
        EXPECT_EQ(a.GetNumItems(false), 1);
    }
    // The destructor released the first.
    EXPECT_EQ(Refs(s[0]), 1);
    EXPECT_EQ(g_deleted, 0);
    // These releases drop the last references, so all three items are deleted here.
    for (Shared* p : s) VTRefCountClass::Release(p);
    EXPECT_EQ(g_deleted, 3);
}

TEST_F(VTOTemplateArrayTest, PolicyInsertAtAndRemoveItemsFollowOwnership) {
    Shared* s = new Shared(4);
    VTRefCountClass::AddRef(s);
    {
        SharedNoParentArray a;
        // Inserting at 2 into an empty array leaves slots 0 and 1 null and fills 2 and 3 with s.
        // That is two references, plus the test's own, making 3.
        ASSERT_TRUE(a.InsertAt(2, s, 2));
        EXPECT_EQ(Refs(s), 3);  // one reference per filled slot
        a.RemoveItems(2, 1);
        EXPECT_EQ(Refs(s), 2);
        // After the earlier removal the slots are [null, null, s]. Removing slot 0 shifts s to
        // index 1.
        a.RemoveAt(0);  // a null slot
        EXPECT_EQ(a.GetNumItems(true), 2);
        EXPECT_EQ(a.GetAt(1), s);
        EXPECT_TRUE(a.RemoveByID(4));
        EXPECT_EQ(Refs(s), 1);
        // The only slot with ID 4 is already gone, so the second removal finds nothing.
        EXPECT_FALSE(a.RemoveByID(4));
    }
    EXPECT_EQ(g_deleted, 0);
    VTRefCountClass::Release(s);
    EXPECT_EQ(g_deleted, 1);

    g_deleted = 0;
    {
        OwnedArray o;
        o.Add(new Owned(1));
        o.Add(nullptr);
        o.Add(new Owned(2));
        // The slots become [1, 3, null, 2], and then [1, 3, null, 2, 4] after the next Add.
        o.InsertAt(1, new Owned(3), 1);
        o.Add(new Owned(4));
        o.RemoveItems(0, 2);  // deletes 1 and 3
        EXPECT_EQ(g_deleted, 2);
        EXPECT_EQ(o.GetNumItems(true), 3);
        o.RemoveAt(0);  // the null slot: nothing to delete
        EXPECT_EQ(g_deleted, 2);
        o.SetSize(1);  // deletes 4
        EXPECT_EQ(g_deleted, 3);
        // The array now holds [2, null, null]. Its destructor deletes 2, which brings the total to
        // 4.
        o.SetSize(3);  // skips null slots on the way out
    }
    EXPECT_EQ(g_deleted, 4);
}

TEST_F(VTOTemplateArrayTest, FailedAddLeavesTheItemsReferenceAlone) {
    VTSetErrorLogging(false);
    Shared* s = new Shared(1);
    VTRefCountClass::AddRef(s);
    Owner owner;
    SharedArray a;
    a.SetParent(&owner);
    // Two injected failures cover both calls. Neither call adds a reference or sets the owner,
    // because storage fails before the item is taken.
    VTTestSetAllocFailures(2);
    EXPECT_EQ(a.Add(s), -1);
    EXPECT_FALSE(a.InsertAt(0, s, 1));
    VTTestSetAllocFailures(0);
    EXPECT_EQ(Refs(s), 1);
    EXPECT_EQ(s->m_owner, nullptr);
    EXPECT_EQ(a.GetNumItems(true), 0);

    // A fresh item (count 0) survives a failed Add: the caller still owns it.
    Shared* fresh = new Shared(2);
    VTTestSetAllocFailures(1);
    EXPECT_EQ(a.Add(fresh), -1);
    VTTestSetAllocFailures(0);
    EXPECT_EQ(g_deleted, 0);
    EXPECT_EQ(a.Add(fresh), 0);
    // The only reference is now the array's own.
    EXPECT_EQ(Refs(fresh), 1);
    VTRefCountClass::Release(s);
}

TEST_F(VTOTemplateArrayTest, LookupByID) {
    OwnedArray a;
    // On an empty array the first free ID is 0.
    EXPECT_EQ(a.GetNextFreeID(), 0);
    Owned* first = new Owned(3);
    a.Add(new Owned(0));
    a.Add(new Owned(1));
    a.Add(first);
    a.Add(new Owned(3));
    EXPECT_EQ(a.FindByID(3), first);
    EXPECT_EQ(a.FindByID(7), nullptr);
    // FindByID returns the first item with a matching ID. The next free ID is the smallest
    // non-negative ID not in use: with {0, 1, 3, 3}, that is 2.
    EXPECT_EQ(a.GetNextFreeID(), 2);

    OwnedArray b;
    b.Add(new Owned(1));
    b.Add(nullptr);
    b.Add(new Owned(2));
    // The IDs are {1, 2}, with one null slot skipped, so 0 is free. After 0 is added, the smallest
    // free ID is 3.
    EXPECT_EQ(b.GetNextFreeID(), 0);
    b.Add(new Owned(0));
    EXPECT_EQ(b.GetNextFreeID(), 3);
    EXPECT_TRUE(b.RemoveByID(1));
    EXPECT_EQ(b.GetNextFreeID(), 1);
    // RemoveByID removes the slot itself and deletes the item: the array goes from 4 slots to 3,
    // and one deletion is counted.
    EXPECT_EQ(b.GetNumItems(true), 3);
    EXPECT_EQ(g_deleted, 1);
}
