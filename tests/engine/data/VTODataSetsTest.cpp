/*
 * Tests VTDataSet, a set of selection keys kept sorted by geometry, part, item and then sub-index,
 * and VTDataSetManager, which holds sets by ID and gathers their element indices for one part. Key
 * builds keys, Items flattens a set into (geometry, part, item) triples that compare in that same
 * order, and NewSet makes heap sets ready to hand to a manager. Sets register their manager when
 * added, and each successful change to a set raises the manager's change count.
 * DatabaseWithGeometry supplies the loaded geometry that element-index queries look up before they
 * read any set.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <tuple>
#include <vector>

#include "DataTestSupport.h"
#include "VTOAlloc.h"
#include "VTODataFEMGeometry.h"
#include "VTODataFEMModel.h"
#include "VTODataSets.h"
#include "VTODatabase.h"

namespace {

using datatest::Values;

// Builds a key from plain ints; the sub-index defaults to 255 and is cast to VTubyte, so values
// outside 0 to 255 wrap.
VTSelectItemKey Key(int geometry, int part, int item, int sub = 255) {
    VTSelectItemKey k;
    k.part.geometryID = geometry;
    k.part.partID = part;
    k.itemIndex = item;
    k.subIndex = static_cast<VTubyte>(sub);
    return k;
}

using Triple = std::tuple<int, int, int>;

// Drops the sub-index, so two keys that differ only there show as equal triples, as in the
// expected list at 94; std::tuple compares element by element, so a sorted vector of triples
// matches the set's own order.
std::vector<Triple> Items(const VTDataSet& set) {
    std::vector<Triple> out;
    for (int i = 0; i < set.GetNumItems(); ++i) {
        VTSelectItemKey k = set.GetItem(i);
        out.emplace_back(k.part.geometryID, k.part.partID, k.itemIndex);
    }
    return out;
}

// The type defaults to an element set; sets a manager accepts are never deleted by these tests,
// while a refused one is deleted by hand at 238.
VTDataSet* NewSet(int ID, int type = VTDataSet::ELEMENT_SET) {
    VTDataSet* set = new VTDataSet();
    set->SetID(ID);
    set->SetType(type);
    return set;
}

// A database holding one loaded state whose model uses geometry 1 with the
// parts 1 and 2.
class DatabaseWithGeometry : public VTDatabase {
public:
    // Only part IDs 1 and 2 of geometry 1 exist here, so the queries at 366 and 370 for part 3 or
    // geometry 2 must fail.
    DatabaseWithGeometry() {
        VTDataFEMGeometry* geometry = new VTDataFEMGeometry();
        geometry->SetID(1);
        for (int partID : {1, 2}) {
            VTDataFEMPart* part = new VTDataFEMPart();
            part->SetID(partID);
            geometry->AddPart(part);
        }
        VTDataFEMModel* model = new VTDataFEMModel();
        model->SetID(1);
        model->SetGeometry(geometry);
        VTDataState* state = new VTDataState();
        state->SetID(1);
        state->AddModel(model);
        m_apStates.Add(state);
    }
};

}  // namespace

// A fresh set has ID -1, type 0 and no manager; lookup on an empty set gives -1 and removal gives
// false.
TEST(VTDataSet, NewSet) {
    VTDataSet set;
    EXPECT_EQ(set.GetID(), -1);
    EXPECT_EQ(set.GetType(), 0);
    EXPECT_EQ(set.GetNumItems(), 0);
    EXPECT_EQ(set.GetManager(), nullptr);
    EXPECT_STREQ(set.GetClassTag(), "VTDataSet");
    EXPECT_EQ(set.FindItem(Key(0, 0, 0)), -1);
    EXPECT_FALSE(set.Remove(Key(0, 0, 0)));
}

TEST(VTDataSet, AddKeepsKeysSortedAndRefusesDuplicates) {
    VTDataSet set;
    // Added as 5, 1, 3, the keys come back as 1, 3, 5, so each Add inserts in place rather than
    // appending.
    for (int item : {5, 1, 3}) ASSERT_TRUE(set.Add(Key(1, 1, item)));
    EXPECT_EQ(Items(set), (std::vector<Triple>{{1, 1, 1}, {1, 1, 3}, {1, 1, 5}}));
    // A duplicate is refused with false and the count stays at 3.
    EXPECT_FALSE(set.Add(Key(1, 1, 3)));
    EXPECT_EQ(set.GetNumItems(), 3);

    // Part 2 after all of part 1, geometry before part; the sub-index last.
    ASSERT_TRUE(set.Add(Key(1, 2, 0)));
    ASSERT_TRUE(set.Add(Key(1, 1, 900)));
    // Geometry 0 sorts before everything despite its larger part 9 and item 100, because geometry
    // is compared first.
    ASSERT_TRUE(set.Add(Key(0, 9, 100)));
    // Same item 3 with sub-index 0 lands before the existing sub-index 255, so position 2 holds
    // sub 0 and position 3 holds sub 255, as checked below.
    ASSERT_TRUE(set.Add(Key(1, 1, 3, 0)));
    EXPECT_EQ(Items(set),
              (std::vector<Triple>{{0, 9, 100}, {1, 1, 1}, {1, 1, 3}, {1, 1, 3}, {1, 1, 5}, {1, 1, 900}, {1, 2, 0}}));
    EXPECT_EQ(set.GetItem(2).subIndex, 0);
    EXPECT_EQ(set.GetItem(3).subIndex, 255);
    EXPECT_EQ(set.FindItem(Key(1, 1, 3, 0)), 2);
    EXPECT_EQ(set.FindItem(Key(1, 1, 3)), 3);
    EXPECT_EQ(set.FindItem(Key(1, 1, 4)), -1);
}

TEST(VTDataSet, InsertionMatchesASortedReferenceForRandomKeys) {
    // The fixed seed makes every run draw the same keys; the narrow ranges (five geometries, five
    // parts, 66 items, negatives included) make repeats common among 400 draws, so refusals and
    // signed ordering are both exercised.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> small(-1, 3);
    std::uniform_int_distribution<int> item(-5, 60);
    VTDataSet set;
    std::vector<Triple> reference;
    for (int i = 0; i < 400; ++i) {
        Triple t(small(rng), small(rng), item(rng));
        // fresh is found by a linear search of the unsorted reference, giving the result Add must
        // return.
        bool fresh = std::find(reference.begin(), reference.end(), t) == reference.end();
        EXPECT_EQ(set.Add(Key(std::get<0>(t), std::get<1>(t), std::get<2>(t))), fresh);
        if (fresh) reference.push_back(t);
    }
    std::sort(reference.begin(), reference.end());
    EXPECT_EQ(Items(set), reference);
    // After sorting, each key's position in the reference must equal what FindItem returns.
    for (size_t i = 0; i < reference.size(); ++i) {
        const Triple& t = reference[i];
        EXPECT_EQ(set.FindItem(Key(std::get<0>(t), std::get<1>(t), std::get<2>(t))), static_cast<int>(i));
    }
}

TEST(VTDataSet, RemovalAndSetOperations) {
    VTDataSet a, b;
    // a holds items 0 to 5 and b holds 1, 3 and 7; item 7 is absent from a, so the operations
    // below must skip it.
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(a.Add(Key(1, 1, i)));
    for (int i : {1, 3, 7}) ASSERT_TRUE(b.Add(Key(1, 1, i)));

    EXPECT_TRUE(a.Remove(Key(1, 1, 0)));
    EXPECT_FALSE(a.Remove(Key(1, 1, 0)));
    // Removing b's keys takes 1 and 3 and ignores 7, leaving 2, 4 and 5.
    a.RemoveSet(b);
    EXPECT_EQ(Items(a), (std::vector<Triple>{{1, 1, 2}, {1, 1, 4}, {1, 1, 5}}));
    // The merge brings in 1, 3 and 7, so a grows from 3 to 6 items.
    EXPECT_TRUE(a.AddSet(b));
    EXPECT_EQ(a.GetNumItems(), 6);
    a.RemoveItemsIn(b);
    EXPECT_EQ(Items(a), (std::vector<Triple>{{1, 1, 2}, {1, 1, 4}, {1, 1, 5}}));
    // RemoveAt works by position: index 1 of {2, 4, 5} is item 4.
    a.RemoveAt(1);
    EXPECT_EQ(Items(a), (std::vector<Triple>{{1, 1, 2}, {1, 1, 5}}));

    // A set subtracted from itself is empty; added to itself it is unchanged.
    EXPECT_TRUE(b.AddSet(b));
    // Every key of b is already present, so adding b to itself leaves 3 items.
    EXPECT_EQ(b.GetNumItems(), 3);
    b.RemoveItemsIn(b);
    EXPECT_EQ(b.GetNumItems(), 0);
    // Clear reports true and empties the set.
    EXPECT_TRUE(a.Clear());
    EXPECT_EQ(a.GetNumItems(), 0);
}

TEST(VTDataSet, ChangingTheTypeClearsTheSet) {
    VTDataSet set;
    set.SetType(4);
    ASSERT_TRUE(set.Add(Key(1, 1, 1)));
    // Setting the type it already has keeps the items; only a different type empties the set.
    set.SetType(4);
    EXPECT_EQ(set.GetNumItems(), 1);
    set.SetType(1);
    EXPECT_EQ(set.GetType(), 1);
    EXPECT_EQ(set.GetNumItems(), 0);
}

TEST(VTDataSet, BulkFillThenSort) {
    VTDataSet set;
    // SetNumItems opens slots that SetItem fills with heap keys in any order, so Sort is needed
    // before lookups; i % 2 gives the parts 0, 1, 0, 1, 0, e.g. item 9 in part 0 and item -2 in
    // part 1.
    ASSERT_TRUE(set.SetNumItems(5));
    const int items[] = {9, -2, 4, 4, 0};
    for (int i = 0; i < 5; ++i) set.SetItem(i, new VTSelectItemKey(Key(2, i % 2, items[i])));
    set.Sort();
    EXPECT_EQ(Items(set), (std::vector<Triple>{{2, 0, 0}, {2, 0, 4}, {2, 0, 9}, {2, 1, -2}, {2, 1, 4}}));

    // Replacing a stored key frees the old one; a slot left empty is dropped.
    set.SetItem(0, new VTSelectItemKey(Key(3, 0, 0)));
    // After the sort, slot 0 held (2, 0, 0) and now holds (3, 0, 0); growing to 7 leaves slot 5
    // unfilled, so the sort drops it and 6 keys remain.
    ASSERT_TRUE(set.SetNumItems(7));
    set.SetItem(6, new VTSelectItemKey(Key(0, 0, 0)));
    set.Sort();
    EXPECT_EQ(Items(set), (std::vector<Triple>{{0, 0, 0}, {2, 0, 4}, {2, 0, 9}, {2, 1, -2}, {2, 1, 4}, {3, 0, 0}}));

    // Shrinking to 1 keeps the first sorted key, (0, 0, 0); a negative count is refused with
    // false.
    ASSERT_TRUE(set.SetNumItems(1));
    set.Sort();
    EXPECT_EQ(Items(set), (std::vector<Triple>{{0, 0, 0}}));
    EXPECT_FALSE(set.SetNumItems(-1));
}

TEST(VTDataSet, SortMatchesAReferenceOnLargeInput) {
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> part(0, 4);
    std::uniform_int_distribution<int> item(0, 1000);
    const int n = 5000;
    VTDataSet set;
    ASSERT_TRUE(set.SetNumItems(n));
    std::vector<Triple> reference;
    for (int i = 0; i < n; ++i) {
        // Many equal keys and already sorted runs test the partition.
        Triple t(1, part(rng), i < n / 2 ? i : item(rng));
        // The first 2500 items are 0 to 2499 in random parts; the rest repeat among 5 parts times
        // 1001 items, so equal keys occur and Sort must keep every copy for the lists to match.
        reference.push_back(t);
        set.SetItem(i, new VTSelectItemKey(Key(std::get<0>(t), std::get<1>(t), std::get<2>(t))));
    }
    set.Sort();
    std::sort(reference.begin(), reference.end());
    EXPECT_EQ(Items(set), reference);
}

TEST(VTDataSet, AddWithoutMemoryLeavesTheSetUnchanged) {
    VTDataSet set;
    ASSERT_TRUE(set.Add(Key(1, 1, 1)));
    // The out-of-memory flag is queried before the forced failure and again after it, where it
    // must read true.
    VTCheckOutOfMemory(true);
    // With one allocation forced to fail, Add returns false and the set keeps only its first key.
    VTTestSetAllocFailures(1);
    EXPECT_FALSE(set.Add(Key(1, 1, 2)));
    VTTestSetAllocFailures(0);
    EXPECT_TRUE(VTCheckOutOfMemory(true));
    EXPECT_EQ(Items(set), (std::vector<Triple>{{1, 1, 1}}));

    // Adding a set reports the shortage instead of passing as complete.
    VTDataSet other;
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(other.Add(Key(1, 1, i)));
    // With these failure settings AddSet stops partway and returns false with fewer than 4 items;
    // the retry then completes to 4, because item 1 was already present.
    VTTestSetAllocFailures(1, 1);
    EXPECT_FALSE(set.AddSet(other));
    VTTestSetAllocFailures(0);
    EXPECT_LT(set.GetNumItems(), 4);
    EXPECT_TRUE(set.AddSet(other));
    EXPECT_EQ(set.GetNumItems(), 4);
}

TEST(VTDataSetManager, AutomaticIDsRefusalAndReuse) {
    // A manager built without a database; it is used here only for IDs, not for element queries.
    VTDataSetManager manager(nullptr);
    EXPECT_STREQ(manager.GetClassTag(), "VTDataSetManage");  // tags keep 15 characters
    EXPECT_EQ(manager.GetChangeCount(), 0);
    VTDataSet* sets[3];
    for (int i = 0; i < 3; ++i) {
        sets[i] = NewSet(-1);
        // Sets with ID -1 get automatic IDs 0, 1, 2 that match their indices, and each add raises
        // the change count by one.
        EXPECT_EQ(manager.AddSet(sets[i]), i);
        EXPECT_EQ(sets[i]->GetID(), i);
        EXPECT_EQ(sets[i]->GetManager(), &manager);
    }
    EXPECT_EQ(manager.GetChangeCount(), 3);

    VTDataSet* clash = NewSet(1);
    // ID 1 is taken, so the set is refused with -1, gets no manager and leaves the count and size
    // unchanged; the caller still owns it.
    EXPECT_EQ(manager.AddSet(clash), -1);
    EXPECT_EQ(clash->GetManager(), nullptr);
    EXPECT_EQ(manager.GetNumSets(), 3);
    EXPECT_EQ(manager.GetChangeCount(), 3);
    delete clash;

    // RemoveSet takes an ID; removing ID 0 twice fails the second time, and GetSet by that ID then
    // gives null.
    EXPECT_TRUE(manager.RemoveSet(0));
    EXPECT_FALSE(manager.RemoveSet(0));
    EXPECT_EQ(manager.GetSet(0), nullptr);
    VTDataSet* again = NewSet(-1);
    // The new set is appended at index 2 behind IDs 1 and 2 and takes the freed ID 0.
    EXPECT_EQ(manager.AddSet(again), 2);
    EXPECT_EQ(again->GetID(), 0);

    VTDataSet* explicitID = NewSet(40);
    EXPECT_EQ(manager.AddSet(explicitID), 3);
    VTIntArray ids;
    ids.Add(99);
    // GetSetIDs appends in index order without clearing, so the prior 99 stays first.
    manager.GetSetIDs(ids);
    EXPECT_EQ(Values(ids), (std::vector<int>{99, 1, 2, 0, 40}));
    EXPECT_EQ(manager.GetSet(40), explicitID);
    EXPECT_EQ(manager.GetSetIndex(40), 3);
    EXPECT_EQ(manager.GetSetIndex(41), -1);
    // GetSetAt takes an index: after ID 0 was removed, index 1 holds sets[2].
    EXPECT_EQ(manager.GetSetAt(1), sets[2]);
    EXPECT_EQ(manager.AddSet(nullptr), -1);

    // Shrinking to 2 keeps indices 0 and 1, so ID 40 at index 3 is gone.
    ASSERT_TRUE(manager.SetNumSets(2));
    EXPECT_EQ(manager.GetNumSets(), 2);
    EXPECT_EQ(manager.GetSet(40), nullptr);
    ASSERT_TRUE(manager.SetNumSets(0));
    EXPECT_EQ(manager.GetNumSets(), 0);
}

TEST(VTDataSetManager, SetChangesRaiseTheChangeCount) {
    VTDataSetManager manager(nullptr);
    VTDataSet* set = NewSet(-1);
    ASSERT_EQ(manager.AddSet(set), 0);
    int count = manager.GetChangeCount();
    // Each successful Add, Remove and Clear raises the count by one; the refused duplicate at 274
    // does not.
    ASSERT_TRUE(set->Add(Key(1, 1, 1)));
    ASSERT_TRUE(set->Add(Key(1, 1, 2)));
    EXPECT_EQ(manager.GetChangeCount(), count + 2);
    EXPECT_FALSE(set->Add(Key(1, 1, 2)));
    EXPECT_EQ(manager.GetChangeCount(), count + 2);
    ASSERT_TRUE(set->Remove(Key(1, 1, 1)));
    EXPECT_EQ(manager.GetChangeCount(), count + 3);
    set->Clear();
    EXPECT_EQ(manager.GetChangeCount(), count + 4);
}

TEST(VTDataSetManager, ElementIndicesNeedAKnownGeometry) {
    VTDatabase database;
    VTDataSetManager* manager = database.GetDataSetManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->GetDatabase(), &database);
    VTDataSet* set = NewSet(-1);
    ASSERT_TRUE(set->Add(Key(1, 1, 4)));
    // The plain database holds no states, so geometry 1 is unknown and the query fails although
    // the set has a matching key.
    ASSERT_EQ(manager->AddSet(set), 0);

    VTItemRef part;
    part.geometryID = 1;
    part.partID = 1;
    VTIntArray setIDs(0);
    VTIntArray indices(77);
    // On failure the output keeps its prior content, 77; a manager with no database fails the same
    // way.
    EXPECT_FALSE(manager->GetElementIndices(part, setIDs, indices));
    EXPECT_EQ(Values(indices), (std::vector<int>{77}));

    VTDataSetManager orphan(nullptr);
    EXPECT_FALSE(orphan.GetElementIndices(part, setIDs, indices));
}

TEST(VTDataSetManager, ElementIndicesOfAPartSetBySet) {
    DatabaseWithGeometry database;
    VTDataSetManager& manager = *database.GetDataSetManager();
    VTDataSet* a = NewSet(-1);  // ID 0
    // Set 0 holds items 7, 2 and 5 of part 1, keys of other parts and geometries, and item -1,
    // which has no element index.
    for (int i : {7, 2, 5}) ASSERT_TRUE(a->Add(Key(1, 1, i)));
    ASSERT_TRUE(a->Add(Key(1, 0, 3)));
    ASSERT_TRUE(a->Add(Key(1, 2, 1)));
    ASSERT_TRUE(a->Add(Key(0, 1, 9)));
    ASSERT_TRUE(a->Add(Key(1, 1, -1)));  // no element index: skipped
    VTDataSet* b = NewSet(-1);  // ID 1
    for (int i : {5, 11}) ASSERT_TRUE(b->Add(Key(1, 1, i)));
    // Type 1 is not an element set, so its key (1, 1, 4) never appears in the output.
    VTDataSet* notElements = NewSet(-1, 1);  // ID 2
    ASSERT_TRUE(notElements->Add(Key(1, 1, 4)));
    VTDataSet* other = NewSet(-1);  // ID 3: other parts only
    ASSERT_TRUE(other->Add(Key(2, 1, 4)));
    for (VTDataSet* s : {a, b, notElements, other}) ASSERT_GE(manager.AddSet(s), 0);

    VTItemRef part;
    part.geometryID = 1;
    part.partID = 1;
    // out starts with 123 to show that a successful query replaces the content.
    VTIntArray out(123);

    // Set order, ascending within a set; an element in two sets appears twice.
    ASSERT_TRUE(manager.GetElementIndices(part, VTIntArray(2, 1, 0, 3), out));
    // The IDs were requested as 2, 1, 0, 3, yet set 0's items come before set 1's, so the output
    // follows the manager's order of sets, not the order of the list; item 5 appears once per set.
    EXPECT_EQ(Values(out), (std::vector<int>{2, 5, 7, 5, 11}));

    ASSERT_TRUE(manager.GetElementIndices(part, VTIntArray(1), out));
    EXPECT_EQ(Values(out), (std::vector<int>{5, 11}));

    // Set 3 holds only geometry 2, and an empty ID list picks no set; both succeed with an empty
    // output.
    ASSERT_TRUE(manager.GetElementIndices(part, VTIntArray(3), out));
    EXPECT_EQ(out.GetNumItems(), 0);
    ASSERT_TRUE(manager.GetElementIndices(part, VTIntArray(), out));
    EXPECT_EQ(out.GetNumItems(), 0);

    // Without any items at all the output is emptied too.
    DatabaseWithGeometry emptyDatabase;
    // In a fresh database ID 0 names no set, yet the query still succeeds and empties the output.
    VTIntArray out2(5);
    ASSERT_TRUE(emptyDatabase.GetDataSetManager()->GetElementIndices(part, VTIntArray(0), out2));
    EXPECT_EQ(out2.GetNumItems(), 0);
}

TEST(VTDataSetManager, ElementIndicesOfALoadedPart) {
    DatabaseWithGeometry database;
    VTDataSetManager* manager = database.GetDataSetManager();
    ASSERT_NE(manager, nullptr);
    VTDataSet* set = NewSet(-1);
    for (int i : {8, 3}) ASSERT_TRUE(set->Add(Key(1, 1, i)));
    ASSERT_EQ(manager->AddSet(set), 0);

    VTItemRef part;
    part.geometryID = 1;
    part.partID = 1;
    VTIntArray indices(77);
    // Set 0's items 8 and 3 come back ascending as 3, 8 and replace the 77.
    ASSERT_TRUE(manager->GetElementIndices(part, VTIntArray(0), indices));
    EXPECT_EQ(Values(indices), (std::vector<int>{3, 8}));

    // A part that no chosen set touches: true, no indices.
    part.partID = 2;
    // Part 2 exists but no chosen set touches it, so the result is true with no indices.
    ASSERT_TRUE(manager->GetElementIndices(part, VTIntArray(0), indices));
    EXPECT_EQ(indices.GetNumItems(), 0);

    // A part or a geometry the database does not hold.
    indices.Add(5);
    // The extra 5 shows that failing lookups of part 3 and of geometry 2 leave the output
    // untouched.
    part.partID = 3;
    EXPECT_FALSE(manager->GetElementIndices(part, VTIntArray(0), indices));
    part.geometryID = 2;
    part.partID = 1;
    EXPECT_FALSE(manager->GetElementIndices(part, VTIntArray(0), indices));
    EXPECT_EQ(Values(indices), (std::vector<int>{5}));
}
