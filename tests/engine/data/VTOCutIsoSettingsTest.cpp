// The settings records of the cut and iso tools and the result holders of
// drawable parts, as the data model's builders use them.
#include <gtest/gtest.h>

#include <cmath>

#include "VTOCutIsoSettings.h"
#include "VTODataResults.h"
#include "VTOPart.h"
#include "VTOPartResults.h"

namespace {

// Each setter adds one to the change count only when it stores a new value, so the count shows how
// many real changes were made.
TEST(VTToolSettings, DefaultsAndChangeCounts)
{
    VTIsoSurfaceSettings iso;
    EXPECT_EQ(-1, iso.GetID());
    EXPECT_EQ(0, iso.GetDescription().GetLength());
    EXPECT_EQ(0.0f, iso.GetIsoValue());
    EXPECT_EQ(VTResultID(-1, -1), iso.GetIsoScalarResultID());
    EXPECT_EQ(VTResultID(-1, -1), iso.GetMapScalarResultID());
    EXPECT_EQ(VTResultID(-1, -1), iso.GetContourLinesResultID());
    EXPECT_EQ(VTResultID(-1, -1), iso.GetMapVectorResultID());
    EXPECT_EQ(0, iso.GetSetFilterMask());
    EXPECT_EQ(0, iso.GetChangeCount());

    // Only effective changes count; a NaN always differs.
    iso.SetID(-1);
    iso.SetIsoValue(0.0f);
    iso.SetSetFilter(0, 0);
    iso.SetIsoScalarResultID(VTResultID(-1, -1));
    EXPECT_EQ(0, iso.GetChangeCount());
    // Seven setters, each with a value different from the default, so the count goes from 0 to 7.
    iso.SetID(3);
    iso.SetIsoValue(2.5f);
    iso.SetIsoScalarResultID(VTResultID(1, 0));
    iso.SetMapScalarResultID(VTResultID(2, 0));
    iso.SetMapVectorResultID(VTResultID(3, 0));
    iso.SetSetFilter(4, 4);
    iso.SetDescription(VTString("Iso"));
    EXPECT_EQ(7, iso.GetChangeCount());
    iso.SetIsoValue(2.5f);
    iso.SetDescription(VTString("Iso"));
    EXPECT_EQ(7, iso.GetChangeCount());
    // NaN compares unequal even to itself, so each of the two calls is a change: 7 + 2 = 9.
    iso.SetIsoValue(std::nanf(""));
    iso.SetIsoValue(std::nanf(""));
    EXPECT_EQ(9, iso.GetChangeCount());
    // GetSetFilter writes the mask and the value through the pointers; both read back the 4 set
    // above.
    VTubyte mask = 0, value = 0;
    iso.GetSetFilter(&mask, &value);
    EXPECT_EQ(4, mask);
    EXPECT_EQ(4, value);

    VTCutPlaneSettings plane;
    EXPECT_EQ(VTVector(0, 0, 0), plane.GetPosition());
    EXPECT_EQ(VTVector(0, 0, 1), plane.GetNormal());
    EXPECT_TRUE(plane.GetUsePerNodeScalar());
    // (0, 0, 1) is already the default normal, so this is not a change.
    plane.SetNormal(VTVector(0, 0, 1));
    EXPECT_EQ(0, plane.GetChangeCount());
    plane.SetPosition(VTVector(1, 2, 3));
    EXPECT_EQ(1, plane.GetChangeCount());

    VTIsoVolumeSettings volume;
    EXPECT_EQ(0.0f, volume.GetMinIsoValue());
    EXPECT_EQ(0.0f, volume.GetMaxIsoValue());
    // Both bounds move away from their 0 defaults, so each call counts once.
    volume.SetMinIsoValue(1);
    volume.SetMaxIsoValue(2);
    EXPECT_EQ(2, volume.GetChangeCount());
}

TEST(VTPartResults, CountedHoldersOfAPart)
{
    VTDataPartScalarResult* data = new VTDataPartScalarResult;
    VTPartScalarResult* scalar = new VTPartScalarResult;
    // The holder takes the only reference to the data result, so the count reads 1.
    scalar->SetDataResult(data);
    EXPECT_EQ(1, VTRefCountClass::GetRefCount(data));
    EXPECT_EQ(data, VTPartScalarResult::GetDataResult(scalar));
    // The static getter also accepts a null holder and returns null.
    EXPECT_EQ(nullptr, VTPartScalarResult::GetDataResult(nullptr));
    VTPartVectorResult* vector = new VTPartVectorResult;
    vector->SetResultID(VTResultID(4, 2));
    // This extra reference keeps the vector holder alive after the part releases it at the end of
    // the scope.
    VTRefCountClass::AddRef(vector);  // the test's own reference
    {
        VTPart part(1);
        part.SetPartScalarResult(scalar);
        // Setting the same holder a second time adds no second reference.
        part.SetPartScalarResult(scalar);
        EXPECT_EQ(1, VTRefCountClass::GetRefCount(scalar));
        // AddVectorResult returns the new slot's index. Adding the same holder twice fills two
        // slots, each with its own reference: 1 from the test plus 2 from the part gives 3.
        EXPECT_EQ(0, part.AddVectorResult(vector));
        EXPECT_EQ(1, part.AddVectorResult(vector));
        EXPECT_EQ(3, VTRefCountClass::GetRefCount(vector));
        EXPECT_EQ(2, part.GetNumVectorResults());
        EXPECT_EQ(vector, part.GetVectorResult(1));
        // An index past the last slot returns null, not an error.
        EXPECT_EQ(nullptr, part.GetVectorResult(2));
        VTPartContourLines* lines = new VTPartContourLines;
        part.SetPartContourLines(lines);
        part.SetPartContourLines(nullptr);  // released and gone
        EXPECT_EQ(nullptr, part.GetPartContourLines());
    }
    // The part released everything it held; the scalar went with it.
    EXPECT_EQ(1, VTRefCountClass::GetRefCount(vector));
    // The holder keeps its result ID after the part lets go of it.
    EXPECT_EQ(VTResultID(4, 2), vector->GetResultID());
    // Drops the last reference, which deletes the vector holder.
    VTRefCountClass::Release(vector);
}

}  // namespace
