// The document's element sets and its work set, over a model of ten shells in
// two parts where element 101 (index 0) is covered by four surface polygons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DocumentTestSupport.h"
#include "KDSProject.h"
#include "VTOAlloc.h"
#include "VTODataInterface.h"
#include "VTODataSets.h"
#include "VornCompanionTest.h"

namespace {

using documenttest::Ints;
using documenttest::kWorkSetModel;
using documenttest::Message;

VTSelectItemKey Item(int partID, int index) {
    VTSelectItemKey key;
    key.Set(VTItemRef(-1, -1, 1, partID), index, VTSelectItemKey::NO_SUB_INDEX);
    return key;
}

VTIntArray Ids(std::initializer_list<int> ids) {
    VTIntArray a;
    for (int id : ids) a.Add(id);
    return a;
}

class KDSProjectSetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        VornTestReset();
        ASSERT_TRUE(project.OpenRaf(kWorkSetModel.c_str(), nullptr));
        VTStateLoadRequest request;
        ASSERT_TRUE(project.AddState(1, request, false, nullptr)) << Message(project);
    }
    void TearDown() override { VornTestReset(); }

    VTDataSet* WorkSet() { return project.GetDataSetManager()->GetSet(KDSProject::WORK_SET_ID); }

    KDSProject project;
};

// Polygons are numbered part by part: element 101 has polygons 0 to 3 (part
// 1, items 0 to 3), elements 102 to 105 items 4 to 7 of part 1, elements 106
// to 110 items 0 to 4 of part 2.
TEST_F(KDSProjectSetsTest, RemovedElementIsPendingUntilAddedBack) {
    ASSERT_TRUE(project.RemoveFromWorkSet(7));  // element 108: part 2, item 2
    ASSERT_NE(WorkSet(), nullptr);
    EXPECT_EQ(WorkSet()->GetType(), VTDataSet::ELEMENT_SET);
    EXPECT_EQ(WorkSet()->GetNumItems(), 12);
    EXPECT_LT(WorkSet()->FindItem(Item(2, 2)), 0);
    EXPECT_TRUE(project.HasPendingWorkSetItem());

    EXPECT_EQ(project.AddPendingToWorkSet(), 7);
    EXPECT_GE(WorkSet()->FindItem(Item(2, 2)), 0);
    EXPECT_EQ(WorkSet()->GetNumItems(), 13);
    EXPECT_FALSE(project.HasPendingWorkSetItem());
    EXPECT_EQ(project.AddPendingToWorkSet(), -1);

    // Removing an element of four polygons removes all four; refilling with
    // every element brings them back and forgets the pending element.
    ASSERT_TRUE(project.RemoveFromWorkSet(0));
    EXPECT_EQ(WorkSet()->GetNumItems(), 9);
    ASSERT_TRUE(project.FillWorkSet(nullptr));
    EXPECT_EQ(WorkSet()->GetNumItems(), 13);
    EXPECT_FALSE(project.HasPendingWorkSetItem());

    // Indices outside the model are refused without changing anything.
    for (int element : {-1, 10}) {
        project.ClearError();
        EXPECT_FALSE(project.RemoveFromWorkSet(element)) << element;
        EXPECT_FALSE(project.AddToWorkSet(element)) << element;
        EXPECT_EQ(project.GetErrorCode(), 1004);
    }
    EXPECT_FALSE(project.HasPendingWorkSetItem());
    EXPECT_EQ(WorkSet()->GetNumItems(), 13);
}

TEST_F(KDSProjectSetsTest, SetsAreLoadedOnceAndUnknownIdsPassedOver) {
    VTDataSetManager* manager = project.GetDataSetManager();
    ASSERT_TRUE(project.AddSets(Ids({KDSProject::WORK_SET_ID})));
    VTDataSet* first = WorkSet();
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(project.AddSets(Ids({KDSProject::WORK_SET_ID})));
    EXPECT_EQ(manager->GetNumSets(), 1);
    EXPECT_EQ(WorkSet(), first);

    // 99 has no set info: passed over; 12 is the group "Left three".
    ASSERT_TRUE(project.AddSets(Ids({99, 12})));
    EXPECT_EQ(manager->GetSet(99), nullptr);
    VTDataSet* left = manager->GetSet(12);
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->GetType(), VTDataSet::ELEMENT_SET);
    // Elements 101 (four polygons), 102 and 103: items 0 to 5 of part 1.
    ASSERT_EQ(left->GetNumItems(), 6);
    for (int k = 0; k < 6; ++k) EXPECT_TRUE(VTDataSet::IsEqual(left->GetItem(k), Item(1, k))) << k;
    EXPECT_EQ(manager->GetNumSets(), 2);
}

TEST_F(KDSProjectSetsTest, GroupElementListsAndPolygons) {
    VTIntArray elements, polygons;
    ASSERT_TRUE(project.GetSetElementLists(elements, Ids({14, 12})));
    EXPECT_EQ(Ints(elements), (std::vector<int>{7, 8, 0, 1, 2}));
    ASSERT_TRUE(project.GetSetPolygons(Ids({14, 12, 14}), polygons));
    EXPECT_EQ(Ints(polygons), (std::vector<int>{10, 11, 0, 1, 2, 3, 4, 5, 10, 11}));

    // A set ID that no group has fails with an error; nothing is indexed.
    struct Case {
        const char* what;
        bool (*call)(KDSProject&, VTIntArray&);
    };
    const Case cases[] = {
        {"element lists", [](KDSProject& p, VTIntArray& out) { return p.GetSetElementLists(out, Ids({12, 99})); }},
        {"polygons", [](KDSProject& p, VTIntArray& out) { return p.GetSetPolygons(Ids({99}), out); }},
        {"empty list", [](KDSProject& p, VTIntArray& out) { return p.GetSetElementLists(out, VTIntArray()); }},
    };
    for (const Case& c : cases) {
        project.ClearError();
        VTIntArray out;
        out.Add(5);
        EXPECT_FALSE(c.call(project, out)) << c.what;
        EXPECT_EQ(out.GetNumItems(), 0) << c.what;
    }
    project.ClearError();
    VTFEMSetSpec wanted;
    wanted.setID = 99;
    EXPECT_EQ(project.GetSet(wanted), nullptr);
    EXPECT_EQ(project.GetErrorCode(), 1004);
    EXPECT_NE(Message(project).find("99"), std::string::npos);
}

TEST_F(KDSProjectSetsTest, WorkSetFromSetsGrowsAndShrinksByGroups) {
    const VTIntArray right = Ids({14}), none;
    ASSERT_TRUE(project.FillWorkSet(&right));
    EXPECT_EQ(WorkSet()->GetNumItems(), 2);
    ASSERT_TRUE(project.AddSetsToWorkSet(Ids({12})));
    EXPECT_EQ(WorkSet()->GetNumItems(), 8);
    ASSERT_TRUE(project.RemoveSetsFromWorkSet(Ids({14})));
    EXPECT_EQ(WorkSet()->GetNumItems(), 6);
    EXPECT_FALSE(project.AddSetsToWorkSet(VTIntArray()));
    EXPECT_FALSE(project.RemoveSetsFromWorkSet(VTIntArray()));
    // An ID without a set is passed over by the loading, then missing.
    EXPECT_FALSE(project.AddSetsToWorkSet(Ids({99})));
    EXPECT_EQ(WorkSet()->GetNumItems(), 6);

    VTDataSet* left = project.GetDataSetManager()->GetSet(12);
    ASSERT_NE(left, nullptr);
    ASSERT_TRUE(project.RemoveFromWorkSet(*left));
    EXPECT_EQ(WorkSet()->GetNumItems(), 0);
    // An empty list leaves an emptied work set.
    ASSERT_TRUE(project.FillWorkSet(&none));
    EXPECT_EQ(WorkSet()->GetNumItems(), 0);
}

TEST_F(KDSProjectSetsTest, SelectionGrowsToWholeElements) {
    VTDataSet selection;
    selection.SetType(VTDataSet::ELEMENT_SET);
    selection.Add(Item(1, 2));  // one of the four polygons of element 101
    selection.Add(Item(1, 1));
    selection.Add(Item(2, 2));  // element 108
    // Items outside the parts' polygons are passed over.
    selection.Add(Item(3, 0));
    selection.Add(Item(0, 0));
    selection.Add(Item(2, 5));
    selection.Add(Item(1, -1));
    VTIntArray elements;
    ASSERT_TRUE(project.GetPickedElementIds(selection, &elements));
    EXPECT_EQ(Ints(elements), (std::vector<int>{0, 7}));
    for (int k = 0; k < 4; ++k) EXPECT_GE(selection.FindItem(Item(1, k)), 0) << k;
    EXPECT_EQ(selection.GetNumItems(), 9);

    // Nothing recorded: the list is left as it was.
    VTDataSet stray;
    stray.Add(Item(7, 0));
    VTIntArray untouched;
    untouched.Add(42);
    ASSERT_TRUE(project.GetPickedElementIds(stray, &untouched));
    EXPECT_EQ(Ints(untouched), (std::vector<int>{42}));
    ASSERT_TRUE(project.GetPickedElementIds(stray, nullptr));
}

// Memory running out at any allocation of loading a group's set or filling
// the work set records 1002; a group's set is then not in the manager, the
// work set (once made) keeps what was filled, and a later call completes it.
TEST_F(KDSProjectSetsTest, RunningOutOfMemoryLeavesNoHalfMadeSet) {
    // The list is made before memory starts running out.
    static const VTIntArray left = Ids({12});
    struct Case {
        const char* what;
        int setID;
        bool (*load)(KDSProject&);
        int items;
    };
    const Case cases[] = {
        {"group set", 12, [](KDSProject& p) { return p.AddSets(left); }, 6},
        {"work set", KDSProject::WORK_SET_ID, [](KDSProject& p) { return p.FillWorkSet(nullptr); }, 13},
    };
    for (const Case& c : cases) {
        bool loaded = false;
        for (int skip = 0; skip < 100 && !loaded; ++skip) {
            project.ClearError();
            VTTestSetAllocFailures(1, skip);
            loaded = c.load(project);
            VTTestSetAllocFailures(0);
            if (!loaded) {
                EXPECT_EQ(project.GetErrorCode(), 1002) << c.what << " " << skip;
                if (c.setID != KDSProject::WORK_SET_ID) {
                    EXPECT_EQ(project.GetDataSetManager()->GetSet(c.setID), nullptr) << c.what << " " << skip;
                }
            }
        }
        ASSERT_TRUE(loaded) << c.what;
        EXPECT_EQ(project.GetDataSetManager()->GetSet(c.setID)->GetNumItems(), c.items) << c.what;
    }
}

TEST(KDSProjectWorkSetTest, NeedsLoadedGeometry) {
    VornTestReset();
    KDSProject project;
    ASSERT_TRUE(project.OpenRaf(kWorkSetModel.c_str(), nullptr));
    EXPECT_FALSE(project.FillWorkSet(nullptr));
    EXPECT_EQ(project.GetErrorCode(), 1501);
    EXPECT_EQ(project.GetDataSetManager()->GetSet(KDSProject::WORK_SET_ID), nullptr);
    project.ClearError();
    EXPECT_FALSE(project.AddSets(Ids({12})));
    EXPECT_EQ(project.GetErrorCode(), 1501);
    EXPECT_NE(Message(project).find("Error reading set. ID: 12."), std::string::npos);
    VTError error;
    project.GetError(error, false);
    EXPECT_NE(error.GetInnerError(), nullptr);
    VornTestReset();
}

}  // namespace
