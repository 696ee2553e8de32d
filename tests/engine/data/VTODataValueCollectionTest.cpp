/*
 * Tests the value records that results are gathered into: the default reference frame of
 * VTResultTransform, the default IDs and value list of VTDataValue, and VTDataValueCollection,
 * which stores copies in order and records an allocation error instead of storing on failure.
 */
#include <gtest/gtest.h>

#include "VTOAlloc.h"
#include "VTODataValueCollection.h"

// A new transform is inactive, with its frame at the origin and its axis along +Z.
TEST(VTResultTransform, DefaultsToAnInactiveFrameAlongZ) {
    VTResultTransform transform;
    EXPECT_FALSE(transform.IsActive());
    const VTReferenceFrame& frame = transform.GetFrame();
    EXPECT_EQ(frame.GetKind(), 0);
    EXPECT_EQ(frame.GetOrigin().x, 0.0f);
    EXPECT_EQ(frame.GetOrigin().y, 0.0f);
    EXPECT_EQ(frame.GetOrigin().z, 0.0f);
    EXPECT_EQ(frame.GetAxis().x, 0.0f);
    EXPECT_EQ(frame.GetAxis().y, 0.0f);
    EXPECT_EQ(frame.GetAxis().z, 1.0f);
}

// Every ID starts at -1 and the sub-item at 255, with no values.
TEST(VTDataValue, NewRecordAndVectorValues) {
    VTDataValue value;
    EXPECT_EQ(value.modelID, -1);
    EXPECT_EQ(value.resultID, -1);
    EXPECT_EQ(value.otherID, -1);
    EXPECT_EQ(value.stateID, -1);
    EXPECT_EQ(value.partID, -1);
    EXPECT_EQ(value.item, -1);
    EXPECT_EQ(value.subItem, 255);
    EXPECT_EQ(value.values.GetNumItems(), 0);

    value.AddValue(4.5f);
    ASSERT_EQ(value.values.GetNumItems(), 1);
    // SetVector replaces earlier values: the 4.5 is gone and exactly x, y, z remain.
    value.SetVector(VTVector(1, 2, 3));
    ASSERT_EQ(value.values.GetNumItems(), 3);
    EXPECT_EQ(value.values[0], 1.0f);
    EXPECT_EQ(value.values[1], 2.0f);
    EXPECT_EQ(value.values[2], 3.0f);
}

TEST(VTDataValueCollection, AddValueAppendsCopiesInOrder) {
    VTDataValueCollection collection;
    EXPECT_STREQ(collection.GetClassTag(), "VTDataValueColl");  // tags keep 15 characters
    for (int i = 0; i < 3; ++i) {
        VTDataValue value;
        value.modelID = 1;
        value.resultID = 10 + i;
        value.stateID = 2;
        value.partID = 3;
        value.item = 100 + i;
        value.subItem = static_cast<VTubyte>(i);
        value.AddValue(0.5f * i);
        // AddValue returns the new index, 0, 1, 2 in call order.
        EXPECT_EQ(collection.AddValue(value), i);
        value.AddValue(9.0f);  // the collection holds its own copy
    }
    ASSERT_EQ(collection.GetNumValues(), 3);
    const VTDataValue* second = collection.GetValue(1);
    EXPECT_EQ(second->modelID, 1);
    EXPECT_EQ(second->resultID, 11);
    EXPECT_EQ(second->otherID, -1);
    EXPECT_EQ(second->stateID, 2);
    EXPECT_EQ(second->partID, 3);
    EXPECT_EQ(second->item, 101);
    EXPECT_EQ(second->subItem, 1);
    // Only the 0.5 added before storing is kept; the 9.0 added afterwards went to the caller's
    // record.
    ASSERT_EQ(second->values.GetNumItems(), 1);
    EXPECT_EQ(second->values[0], 0.5f);
    EXPECT_FALSE(collection.HasError());
}

TEST(VTDataValueCollection, AddValueWithoutMemoryRecordsAnAllocationError) {
    VTDataValueCollection collection;
    VTDataValue value;
    value.SetVector(VTVector(1, 2, 3));
    ASSERT_EQ(collection.AddValue(value), 0);

    // A failed add returns -1, keeps the count at 1 and records error code 1002 with the function
    // name and file.
    VTTestSetAllocFailures(1);
    EXPECT_EQ(collection.AddValue(value), -1);
    VTTestSetAllocFailures(0);
    EXPECT_EQ(collection.GetNumValues(), 1);
    VTError error;
    ASSERT_TRUE(collection.GetError(error, false));
    EXPECT_EQ(collection.GetErrorCode(false), 1002);
    EXPECT_STREQ(error.GetFunction().GetStr(), "VTDataValueCollection::AddValue()");
    EXPECT_STREQ(error.GetFile().GetStr(), "VTODataValueCollection");

    // The values of the copy are part of the record.
    VTDataValueCollection second;
    // The failure here hits while the values are copied, and the record is still not stored.
    VTTestSetAllocFailures(1, 1);
    EXPECT_EQ(second.AddValue(value), -1);
    VTTestSetAllocFailures(0);
    EXPECT_EQ(second.GetErrorCode(false), 1002);
    EXPECT_EQ(second.GetNumValues(), 0);
}
