/*
 * Checks the scalar and vector settings against property groups: a group applied resets the values
 * it leaves out to defaults or keeps them, depending on the property; a written group carries the
 * user ID and the result ID and a fixed order of property IDs. Further checks cover the automatic
 * vector scale, derived from the bounding box, the extent ratio and the longest vector. Setters
 * are also checked to return false when the value does not change.
 */
#include <gtest/gtest.h>

#include "VTOAPIPropertyIDs.h"
#include "VTOProperties.h"
#include "VTOPropertyClasses.h"
#include "VTOResultSettings.h"

TEST(ScalarSettings, GroupsApplyFilterRangeAndScaling) {
    VTScalarSettings settings;
    EXPECT_TRUE(settings.GetAutoFullRange());
    // The defaults: automatic full range and 17 contour levels.
    EXPECT_EQ(settings.GetNumContourLevels(), 17);

    VTPropertyGroupAPI scaling;
    scaling.SetClassType(VT_CT_SCALAR_SETTINGS);
    scaling.SetFloat(VT_PF_SA_USERSCALING, 2.5f);
    scaling.SetFloat(VT_PF_SA_VISIBLE_RANGE_MIN, 1.0f);
    scaling.SetFloat(VT_PF_SA_VISIBLE_RANGE_MAX, 3.0f);
    settings.ApplyPropertyGroup(scaling);
    EXPECT_FLOAT_EQ(settings.GetUserScaling(), 2.5f);

    VTPropertyGroupAPI filterOnly;
    filterOnly.SetClassType(VT_CT_SCALAR_SETTINGS);
    filterOnly.SetBool(VT_PB_SA_FILTER, true);
    EXPECT_TRUE(settings.ApplyPropertyGroup(filterOnly));
    EXPECT_TRUE(settings.GetFilter());
    EXPECT_TRUE(settings.GetShowFilterRange());
    EXPECT_FLOAT_EQ(settings.GetUserScaling(), 1.0f) << "a group without the scaling resets it";
    EXPECT_FLOAT_EQ(settings.GetVisibleRange().min, 1.0f) << "a group without the range keeps it";
    EXPECT_FLOAT_EQ(settings.GetVisibleRange().max, 3.0f);

    // The filter unchanged: the range display is left as the group says.
    VTPropertyGroupAPI again;
    again.SetClassType(VT_CT_SCALAR_SETTINGS);
    again.SetBool(VT_PB_SA_SHOW_FILTER_RANGE, false);
    again.SetBool(VT_PB_SA_FILTER, true);
    settings.ApplyPropertyGroup(again);
    EXPECT_FALSE(settings.GetShowFilterRange());

    VTPropertyGroupAPI written;
    settings.SetResultID(VTResultID(4, 2));
    // User ID 0 is the ID passed in; IDs 1 and 2 are the two halves of the result ID (4, 2).
    ASSERT_TRUE(settings.GetPropertyGroup(written, 11));
    EXPECT_EQ(written.GetUserID(0), 11);
    EXPECT_EQ(written.GetUserID(1), 4);
    EXPECT_EQ(written.GetUserID(2), 2);
    // Eleven properties, numbered 7001 to 7011 in order.
    ASSERT_EQ(written.GetNumProperties(), 11);
    EXPECT_EQ(written.GetProperty(0)->GetID(), 7001);
    EXPECT_EQ(written.GetProperty(10)->GetID(), 7011);
    // Setting the result ID it already has returns false.
    EXPECT_FALSE(settings.SetResultID(VTResultID(4, 2)));
}

TEST(VectorSettings, GroupOrderAndRoundTrip) {
    VTVectorSettings settings;
    settings.SetResultID(VTResultID(12, 0));
    VTPropertyGroupAPI group;
    ASSERT_TRUE(settings.GetPropertyGroup(group, 11));
    EXPECT_EQ(group.GetClassType(), VT_CT_VECTOR_SETTINGS);
    EXPECT_EQ(group.GetUserID(0), 11);
    EXPECT_EQ(group.GetUserID(1), 12);
    EXPECT_EQ(group.GetUserID(2), 0);
    // IDs 8001 to 8025 make 25, but 8009 is never written, leaving 24.
    ASSERT_EQ(group.GetNumProperties(), 24);
    EXPECT_EQ(group.GetProperty(0)->GetID(), 8001);
    EXPECT_EQ(group.GetProperty(23)->GetID(), 8025);
    EXPECT_EQ(group.FindProperty(8009), nullptr);

    VTPropertyGroupAPI change;
    change.SetClassType(VT_CT_VECTOR_SETTINGS);
    change.SetColor(VT_PC_VA_VECTOR_COLOR, VTColorUbyte(1, 2, 3));
    // The ratio below 0 is dropped and the default 0.2 stays.
    change.SetFloat(VT_PF_VA_MAX_VECTOR_MODEL_EXT_RAT, -1.0f);
    change.SetFloat(VT_PF_VA_CLAMP_RANGE_MAX, 9.0f);
    change.SetVector(VT_PV_VA_DISPLAY_OFFSET_VECTOR, VTVector(0, 0, 1));
    settings.ApplyPropertyGroup(change);
    EXPECT_EQ(settings.GetVectorColor(), VTColorUbyte(1, 2, 3));
    EXPECT_FLOAT_EQ(settings.GetMaxVectorModelExtentRatio(), 0.2f) << "a negative ratio is ignored";
    EXPECT_FLOAT_EQ(settings.GetClampRange().max, 9.0f);
    // Only the maximum of the clamp range is given; the minimum stays at 0.
    EXPECT_FLOAT_EQ(settings.GetClampRange().min, 0.0f);
    EXPECT_EQ(settings.GetDisplayOffsetVector(), VTVector(0, 0, 1));
}

TEST(VectorSettings, AutomaticScaleFollowsBoxAndRatio) {
    struct Row {
        VTBoundingBox box;
        float maxLength;
        float factor;
    };
    // The expected factors fit ratio × box diagonal / longest vector: 0.2 × 5 / 2 = 0.5 for the 3
    // × 4 box; a length of 0 or below, or a box of one point, gives 1.
    const Row rows[] = {
        {VTBoundingBox(0, 0, 0, 3, 4, 0), 2.0f, 0.5f},
        {VTBoundingBox(0, 0, 0, 3, 4, 0), 0.0f, 1.0f},
        {VTBoundingBox(0, 0, 0, 3, 4, 0), -1.0f, 1.0f},
        {VTBoundingBox(1, 1, 1, 1, 1, 1), 2.0f, 1.0f},
    };
    for (const Row& row : rows) {
        VTVectorSettings settings;
        EXPECT_TRUE(settings.ComputeAutoScaleFactor(row.box, row.maxLength));
        EXPECT_FLOAT_EQ(settings.GetAutoScaleFactor(), row.factor) << row.maxLength;
    }

    VTVectorSettings settings;
    settings.ComputeAutoScaleFactor(VTBoundingBox(0, 0, 0, 3, 4, 0), 2.0f);
    // A new ratio recomputes the factor: 0.4 × 5 / 2 = 1.0; the rejected ratio below leaves both
    // ratio and factor as they were.
    EXPECT_TRUE(settings.SetMaxVectorModelExtentRatio(0.4f));
    EXPECT_FLOAT_EQ(settings.GetAutoScaleFactor(), 1.0f);
    EXPECT_FALSE(settings.SetMaxVectorModelExtentRatio(-1.0f));
    EXPECT_FLOAT_EQ(settings.GetAutoScaleFactor(), 1.0f);
    EXPECT_FLOAT_EQ(settings.GetMaxVectorModelExtentRatio(), 0.4f);

    // The range just set (1.000001, 2) and (1, 2) count as equal, so the second call reports no
    // change, as does a scale factor of 1 against the starting 1.
    EXPECT_TRUE(settings.SetVisibleRange(1.000001f, 2.0f));
    EXPECT_FALSE(settings.SetVisibleRange(1.0f, 2.0f));
    EXPECT_FALSE(settings.SetScaleFactor(1.0f));
    EXPECT_TRUE(settings.SetScaleFactor(1.5f));
}
