// The cut and iso tool managers: IDs, current item, set filter, naming and
// the property groups of the four classes, alone and through a frame set.
#include <gtest/gtest.h>

#include "VTOAPIPropertyIDs.h"
#include "VTOFrameSet.h"
#include "VTOIFSGeometry.h"
#include "VTONodes.h"
#include "VTOProperties.h"
#include "VTOPropertyClasses.h"
#include "VTOToolManagers.h"

namespace toolmanagerstest {

// Every test works on the managers of one frame set, created with the fixture, held by AddRef in
// SetUp and released in TearDown.
class ToolManagersTest : public ::testing::Test {
protected:
    void SetUp() override { VTRefCountClass::AddRef(frameSet); }
    void TearDown() override { VTRefCountClass::Release(frameSet); }
    VTFrameSet* frameSet = new VTFrameSet();
};

// Add returns the index; -1 takes the smallest unused ID, which after 0, 1 and 3 is 2, placed at
// index 3.
TEST_F(ToolManagersTest, AddTakesTheSmallestFreeIDAndRefusesDuplicates) {
    VTCutPlaneManager& m = *frameSet->GetCutPlaneManager();
    EXPECT_EQ(0, m.Add(-1, false));
    EXPECT_EQ(0, m.GetItemID(0));
    EXPECT_EQ(1, m.Add(1, false));
    EXPECT_EQ(2, m.Add(3, false));
    EXPECT_EQ(3, m.Add(-1, false));
    EXPECT_EQ(2, m.GetItemID(3));
    // ID 3 is taken, so the add is refused with -1 and the count stays 4.
    EXPECT_EQ(-1, m.Add(3, false));
    EXPECT_EQ(4, m.GetNumItems());
}

TEST_F(ToolManagersTest, RemovingTheCurrentItemPassesTheMark) {
    VTIsoSurfaceManager& m = *frameSet->GetIsoSurfaceManager();
    m.Add(4, false);
    m.Add(7, false);
    // The item added last is current.
    ASSERT_EQ(1, m.GetCurrentIndex());
    // Removing the current item at index 1 makes index 0, ID 4, current; removing that last one
    // leaves -1, and with the list empty SetCurrent fails.
    m.Remove(1);
    EXPECT_EQ(0, m.GetCurrentIndex());
    EXPECT_EQ(4, m.GetItemID(m.GetCurrentIndex()));
    m.Remove(0);
    EXPECT_EQ(-1, m.GetCurrentIndex());
    EXPECT_FALSE(m.SetCurrent(4));
}

TEST_F(ToolManagersTest, SetFilterWithTheStoredValuesCountsNothing) {
    VTIsoVolumeManager& m = *frameSet->GetIsoVolumeManager();
    m.Add(-1, false);
    m.SetSetFilter(4, 4);
    const int count = m.GetSettings(0)->GetChangeCount();
    // Setting the filter to the values it already holds leaves the change count; changing the
    // second value raises it by one.
    m.SetSetFilter(4, 4);
    EXPECT_EQ(count, m.GetSettings(0)->GetChangeCount());
    m.SetSetFilter(4, 0);
    EXPECT_EQ(count + 1, m.GetSettings(0)->GetChangeCount());
}

TEST_F(ToolManagersTest, ItemsWithoutDescriptionAreNamedAfterTheirID) {
    VTIsoVolumeManager& m = *frameSet->GetIsoVolumeManager();
    ASSERT_EQ(0, m.Add(5, false));
    VTPropertyGroupAPI group;
    group.SetClassType(VT_CT_ISO_VOLUME);
    // Applying any group to an item without a description names it after its ID 5; a description
    // in a later group replaces that name.
    group.SetFloat(VT_PF_IV_ISO_SCALAR_MAX_VALUE, 2.5f);
    ASSERT_TRUE(m.ApplyPropertyGroup(0, group));
    EXPECT_STREQ("Iso Volume 5", m.GetSettings(0)->GetDescription().GetStr());
    EXPECT_EQ(2.5f, m.GetSettings(0)->GetMaxIsoValue());
    group.SetString(VT_PS_IV_DESCRIPTION, "Hot zone");
    ASSERT_TRUE(m.ApplyPropertyGroup(0, group));
    EXPECT_STREQ("Hot zone", m.GetSettings(0)->GetDescription().GetStr());

    struct Case {
        int classType;
        const char* name;
    } cases[] = {{VT_CT_CUTPLANE, "Cutplane 3"}, {VT_CT_CUT_SURFACE, "Cut Surface 3"},
                 {VT_CT_ISO_SURFACE, "Iso Surface 3"}};
    frameSet->GetCutPlaneManager()->Add(3, false);
    frameSet->GetCutSurfaceManager()->Add(3, false);
    frameSet->GetIsoSurfaceManager()->Add(3, false);
    VTPropertyGroupAPI empty;
    ASSERT_TRUE(frameSet->GetCutPlaneManager()->ApplyPropertyGroup(0, empty));
    ASSERT_TRUE(frameSet->GetCutSurfaceManager()->ApplyPropertyGroup(0, empty));
    ASSERT_TRUE(frameSet->GetIsoSurfaceManager()->ApplyPropertyGroup(0, empty));
    EXPECT_STREQ(cases[0].name, frameSet->GetCutPlaneManager()->GetSettings(0)->GetDescription().GetStr());
    EXPECT_STREQ(cases[1].name, frameSet->GetCutSurfaceManager()->GetSettings(0)->GetDescription().GetStr());
    EXPECT_STREQ(cases[2].name, frameSet->GetIsoSurfaceManager()->GetSettings(0)->GetDescription().GetStr());
}

TEST_F(ToolManagersTest, CutSurfaceRoundTripKeepsEveryField) {
    VTCutSurfaceManager& m = *frameSet->GetCutSurfaceManager();
    ASSERT_EQ(0, m.Add(2, false));
    VTCutSurfaceSettings& s = *m.GetSettings(0);
    VTPartIFS* surface = new VTPartIFS();
    VTNodes* nodes = new VTNodes();
    s.SetSurface(surface);
    s.SetNodes(nodes);
    VTMatrix4 matrix;
    matrix.m[12] = 5.0f;
    s.SetTransformation(matrix);
    s.SetMapScalarResultID(VTResultID(10, 1));
    s.SetMapVectorResultID(VTResultID(20, 2));
    s.SetContourLinesResultID(VTResultID(30, 3));
    s.SetVisiblePartsOnly(true);
    s.SetDescription("Probe");

    VTPropertyGroupAPI group;
    // The third argument becomes user ID 0 and the item's ID 2 becomes user ID 1.
    ASSERT_TRUE(m.GetPropertyGroup(0, group, 11));
    EXPECT_EQ(VT_CT_CUT_SURFACE, group.GetClassType());
    EXPECT_EQ(11, group.GetUserID(0));
    EXPECT_EQ(2, group.GetUserID(1));
    // The eight properties are written in this fixed ID order.
    const int order[] = {18001, 18002, 18003, 18004, 18005, 18006, 18007, 18008};
    ASSERT_EQ(8, group.GetNumProperties());
    for (int i = 0; i < 8; ++i) EXPECT_EQ(order[i], group.GetProperty(i)->GetID());

    ASSERT_EQ(1, m.Add(4, false));
    // Applying the group to a second item reproduces every field, and the surface and nodes come
    // back as the same pointers.
    ASSERT_TRUE(m.ApplyPropertyGroup(1, group));
    const VTCutSurfaceSettings& back = *m.GetSettings(1);
    EXPECT_EQ(surface, back.GetSurface());
    EXPECT_EQ(nodes, back.GetNodes());
    EXPECT_TRUE(back.GetTransformation() == matrix);
    EXPECT_EQ(VTResultID(10, 1), back.GetMapScalarResultID());
    EXPECT_EQ(VTResultID(20, 2), back.GetMapVectorResultID());
    EXPECT_EQ(VTResultID(30, 3), back.GetContourLinesResultID());
    EXPECT_TRUE(back.GetVisiblePartsOnly());
    EXPECT_STREQ("Probe", back.GetDescription().GetStr());
}

TEST_F(ToolManagersTest, IntegerWhereASurfaceIsExpectedIsIgnored) {
    VTCutSurfaceManager& m = *frameSet->GetCutSurfaceManager();
    ASSERT_EQ(0, m.Add(0, false));
    VTPropertyGroupAPI group;
    group.SetClassType(VT_CT_CUT_SURFACE);
    // Pointer properties are read only from an object value of the right class, so integers leave
    // the surface and nodes null while the bool next to them still applies.
    group.SetInt(VT_PP_CU_PART_IFS_PTR, 0x1234568);
    group.SetInt(VT_PN_CU_NODES_PTR, 77);
    group.SetBool(VT_PB_CU_VISIBLE_PARTS_ONLY, true);
    ASSERT_TRUE(m.ApplyPropertyGroup(0, group));
    EXPECT_EQ(nullptr, m.GetSettings(0)->GetSurface());
    EXPECT_EQ(nullptr, m.GetSettings(0)->GetNodes());
    EXPECT_TRUE(m.GetSettings(0)->GetVisiblePartsOnly());
    // Values of eight bytes and more would read as an address.
    group.SetVector(VT_PP_CU_PART_IFS_PTR, VTVector(1.0f, 2.0f, 3.0f));
    group.SetResultID(VT_PN_CU_NODES_PTR, VTResultID(0x12345, 0x10));
    ASSERT_TRUE(m.ApplyPropertyGroup(0, group));
    EXPECT_EQ(nullptr, m.GetSettings(0)->GetSurface());
    EXPECT_EQ(nullptr, m.GetSettings(0)->GetNodes());
    // An object of another class is no surface either.
    group.SetObject(VT_PP_CU_PART_IFS_PTR, new VTNodes());
    ASSERT_TRUE(m.ApplyPropertyGroup(0, group));
    EXPECT_EQ(nullptr, m.GetSettings(0)->GetSurface());
}

TEST_F(ToolManagersTest, UsedResultsAreListedOnceAndFoundByKind) {
    VTIsoSurfaceManager& m = *frameSet->GetIsoSurfaceManager();
    m.Add(-1, false);
    m.Add(-1, false);
    m.GetSettings(0)->SetIsoScalarResultID(VTResultID(5, 0));
    m.GetSettings(1)->SetIsoScalarResultID(VTResultID(5, 0));
    m.GetSettings(1)->SetContourLinesResultID(VTResultID(6, 0));
    VTResultIDArray ids;
    // Both items use the iso scalar (5, 0) and the second adds contour lines (6, 0); the repeated
    // ID is listed once, giving 2.
    EXPECT_EQ(2, m.GetUsedScalarResultIDs(ids));
    // Each Find returns the first item that uses the result in that role, and -1 when none uses it
    // there, as for the map scalar.
    EXPECT_EQ(0, m.FindByIsoScalar(VTResultID(5, 0)));
    EXPECT_EQ(1, m.FindByContourLines(VTResultID(6, 0)));
    EXPECT_EQ(-1, m.FindByMapScalar(VTResultID(5, 0)));
}

TEST_F(ToolManagersTest, FrameSetWritesAndAppliesAllFourClasses) {
    VTCutPlaneManager& planes = *frameSet->GetCutPlaneManager();
    planes.Add(2, false);
    planes.GetSettings(0)->SetPosition(VTVector(1, 2, 3));
    planes.GetSettings(0)->SetNormal(VTVector(1, 0, 0));
    planes.GetSettings(0)->SetComputeGrid(true);
    planes.GetSettings(0)->SetGridSpacing(0.25f);
    planes.GetSettings(0)->SetAttachToPartIndex(1);
    planes.GetPartAttributes(0)->SetShowGridLabels(true);
    planes.GetPartAttributes(0)->SetShowGridVectors(false);
    frameSet->GetCutSurfaceManager()->Add(0, false);
    frameSet->GetCutSurfaceManager()->GetSettings(0)->SetMapScalarResultID(VTResultID(8, 1));
    frameSet->GetIsoSurfaceManager()->Add(6, false);
    frameSet->GetIsoSurfaceManager()->GetSettings(0)->SetIsoValue(1.5f);
    frameSet->GetIsoVolumeManager()->Add(1, false);
    frameSet->GetIsoVolumeManager()->GetSettings(0)->SetMinIsoValue(-2.0f);

    VTPropertyGroupAPI collection;
    // One collection holds the groups of all four managers, and the fresh frame set is built from
    // it alone.
    ASSERT_TRUE(frameSet->GetAllPropertyGroups(collection));
    VTFrameSet* fresh = new VTFrameSet();
    VTRefCountClass::AddRef(fresh);
    ASSERT_TRUE(fresh->ApplyAllPropertyGroups(collection));

    const VTCutPlaneSettings* plane = fresh->GetCutPlaneManager()->GetSettings(0);
    ASSERT_NE(nullptr, plane);
    EXPECT_EQ(2, plane->GetID());
    EXPECT_EQ(VTVector(1, 2, 3), plane->GetPosition());
    EXPECT_EQ(VTVector(1, 0, 0), plane->GetNormal());
    EXPECT_TRUE(plane->GetComputeGrid());
    EXPECT_EQ(0.25f, plane->GetGridSpacing());
    EXPECT_EQ(1, plane->GetAttachToPartIndex());
    // The plane comes back with the description "Cutting plane", though the test set none.
    EXPECT_STREQ("Cutting plane", plane->GetDescription().GetStr());
    EXPECT_TRUE(fresh->GetCutPlaneManager()->GetPartAttributes(0)->GetShowGridLabels());
    EXPECT_FALSE(fresh->GetCutPlaneManager()->GetPartAttributes(0)->GetShowGridVectors());
    ASSERT_EQ(1, fresh->GetCutSurfaceManager()->GetNumItems());
    EXPECT_EQ(VTResultID(8, 1), fresh->GetCutSurfaceManager()->GetSettings(0)->GetMapScalarResultID());
    ASSERT_EQ(1, fresh->GetIsoSurfaceManager()->GetNumItems());
    // Iso surfaces keep their ID 6 through the round trip.
    EXPECT_EQ(6, fresh->GetIsoSurfaceManager()->GetItemID(0));
    EXPECT_EQ(1.5f, fresh->GetIsoSurfaceManager()->GetSettings(0)->GetIsoValue());
    ASSERT_EQ(1, fresh->GetIsoVolumeManager()->GetNumItems());
    EXPECT_EQ(-2.0f, fresh->GetIsoVolumeManager()->GetSettings(0)->GetMinIsoValue());
    VTRefCountClass::Release(fresh);
}

}  // namespace toolmanagerstest
