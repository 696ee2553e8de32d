/*
 * Tests a colour legend that turns float values into 16-bit colour indices, fills a colour table
 * from levels or an interpolated ramp, and builds an 8-row RGB or RGBA texture. Row 0 of that
 * texture holds the below colour, then the ramp, then the above colour. Most tests configure a
 * legend, then call FillColorTable and BuildTexture, or Recompute, before reading back indices,
 * colours, texture coordinates or pixels. Other tests cover range rules, allocation failures,
 * property-group round trips, the handler that rebuilds only marked legends, frame-set ownership,
 * value formatting and an OpenGL upload. The helpers compare colours by red, green and blue only
 * and print them in failure messages.
 */
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <vector>

#include "GLTestSupport.h"
#include "VTOAPIPropertyIDs.h"
#include "VTOAlloc.h"
#include "VTOArray.h"
#include "VTOColorLegend.h"
#include "VTODrawContext.h"
#include "VTOFrameSet.h"
#include "VTOImage.h"
#include "VTOProperties.h"
#include "VTOPropertyClasses.h"

namespace {

const VTColorUbyte kBlue(0, 0, 255);
const VTColorUbyte kRed(255, 0, 0);
// The grey that these tests expect for index 0, for indices past the table, and for every texel in
// rows 1 to 7 of the texture.
const VTColorUbyte kUndefined(150, 150, 150);

// Alpha is not compared, so two colours that differ only in alpha count as the same.
bool Same(const VTColorUbyte& a, const VTColorUbyte& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// Formats a colour as "(r,g,b)" for gtest failure messages.
std::string Str(const VTColorUbyte& c) {
    return "(" + std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue) + ")";
}

// The first and last texel of row 0 whose colour differs from the below and
// above colours: where the ramp of a legend lies.
struct Ramp {
    int width;
    int first;
    int count;
};

// A legend in levels mode of the kind with c levels.
void MakeLevels(VTColorLegend& legend, int kind, int c) {
    legend.SetKind(kind);
    legend.SetLegendMode(VTColorLegend::MODE_LEVELS);
    ASSERT_TRUE(legend.SetNumLevels(c, true));
}

}  // namespace

TEST(VTOColorLegend, ColorIndexRuleOnTheUnitRange) {
    VTColorLegend legend;
    // A default legend has 20000 level colours over the range (0, 1). Indices 3 to 20002 cover the
    // range, 1 is below it and 2 is above it.
    ASSERT_EQ(legend.GetNumLevelColors(), 20000);
    // For example, 0.5 lands on 10003, midway between 3 and 20002. Just past 1 gives 2 and just
    // under 0 gives 1. The test expects 0 for 3.0e38, while 2.99e38 still counts as above.
    const struct {
        float value;
        int index;
    } cases[] = {{0.0f, 3},       {0.5f, 10003},     {1.0f, 20002},   {1.00003f, 2},
                 {-0.00003f, 1},  {3.0e38f, 0},      {2.99e38f, 2},   {-1e30f, 1}};
    std::vector<float> values;
    for (const auto& c : cases) {
        EXPECT_EQ(legend.GetValueColorIndex(c.value), c.index) << c.value;
        values.push_back(c.value);
    }
    // The whole array in one call gives the same.
    std::vector<VTushort> out(values.size(), 77);
    // A null index array reads the values in order, one for each output.
    legend.GetColorIndex(values.data(), int(values.size()), nullptr, int(values.size()), out.data());
    for (size_t i = 0; i < values.size(); ++i) EXPECT_EQ(out[i], cases[i].index) << i;

    // Through an index array; entries -1 and the value count are undefined.
    const int indices[] = {2, -1, 0, int(values.size()), 1};
    VTushort viaIndex[5];
    legend.GetColorIndex(values.data(), int(values.size()), indices, 5, viaIndex);
    EXPECT_EQ(std::vector<int>(viaIndex, viaIndex + 5), (std::vector<int>{20002, 0, 3, 0, 10003}));

    // No values: every output 0; a negative count leaves the output alone.
    VTushort five[5] = {9, 9, 9, 9, 9};
    // A value count of zero with five outputs writes 0 into all five.
    legend.GetColorIndex(values.data(), 0, nullptr, 5, five);
    EXPECT_EQ(std::vector<int>(five, five + 5), (std::vector<int>(5, 0)));
    VTushort untouched[2] = {9, 9};
    // A negative count leaves the 9s in place.
    legend.GetColorIndex(values.data(), -1, nullptr, 2, untouched);
    EXPECT_EQ(untouched[0], 9);

    // Logarithmic: zero and negative values are below whatever the range.
    legend.SetLogarithmicMode(true);
    // This lookup runs before any range change, so the default range applies.
    EXPECT_EQ(legend.GetValueColorIndex(0.0f), 1);
    EXPECT_EQ(legend.GetValueColorIndex(-1.0f), 1);
    // Over (1, 100) the logarithm puts 10 in the middle, so 1, 10 and 100 map to 3, 10003 and
    // 20002, as 0, 0.5 and 1 do in the linear test above. Recompute runs before these lookups.
    ASSERT_TRUE(legend.SetRange(VTFloatRange(1.0f, 100.0f), false));
    ASSERT_TRUE(legend.Recompute());
    EXPECT_EQ(legend.GetValueColorIndex(1.0f), 3);
    EXPECT_EQ(legend.GetValueColorIndex(10.0f), 10003);
    EXPECT_EQ(legend.GetValueColorIndex(100.0f), 20002);
}

// Each row of the table lists the range asked for and the range that SetRange keeps.
TEST(VTOColorLegend, SetRangeWidensEmptyRangesAndKeepsLogarithmicRangesPositive) {
    const struct {
        bool logarithmic;
        float min, max;
        float expectMin, expectMax;
    } cases[] = {
        {false, 5, 5, 5, 10},       {false, -4, -4, -4, -2}, {false, 0, 0, 0, 1},
        {true, 0, 100, 1e-30f, 100}, {true, -5, -1, 1e-10f, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.min);
        VTColorLegend legend;
        // The range is first set to (2, 3), so that the call under test always changes the range
        // and can return true.
        legend.SetRange(VTFloatRange(2.0f, 3.0f), false);
        // Logarithmic mode is switched on after the (2, 3) range is set, so the range checked
        // below comes from the call under test.
        legend.SetLogarithmicMode(c.logarithmic);
        EXPECT_TRUE(legend.SetRange(VTFloatRange(c.min, c.max), false));
        EXPECT_FLOAT_EQ(legend.GetRange().min, c.expectMin);
        EXPECT_FLOAT_EQ(legend.GetRange().max, c.expectMax);
        // Setting the same range again returns false, so the return value reports whether the
        // range changed.
        EXPECT_FALSE(legend.SetRange(legend.GetRange(), false));
    }

    // With rescale the levels follow the range linearly.
    VTColorLegend legend;
    MakeLevels(legend, VTColorLegend::KIND_RESULT, 4);
    // With rescale on, four levels over (10, 30) are each 5 wide.
    ASSERT_TRUE(legend.SetRange(VTFloatRange(10.0f, 30.0f), true));
    const float bounds[5] = {10, 15, 20, 25, 30};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(legend.GetLevel(i)->range.min, bounds[i]) << i;
        EXPECT_FLOAT_EQ(legend.GetLevel(i)->range.max, bounds[i + 1]) << i;
    }
}

// Each row gives the expected texture width, ramp texel count and first ramp texel for one legend
// setup.
TEST(VTOColorLegend, TextureSizesAndRampPosition) {
    const struct {
        const char* name;
        int kind;
        int mode;
        int levels;  // levels mode
        int width;
        int texels;
        int first;
    } cases[] = {
        {"result legend", VTColorLegend::KIND_RESULT, VTColorLegend::MODE_LEVELS, 5, 1024, 819, 102},
        {"interpolated", VTColorLegend::KIND_RESULT, VTColorLegend::MODE_INTERPOLATED, 0, 32, 24, 4},
        {"part legend", VTColorLegend::KIND_PARTS, VTColorLegend::MODE_LEVELS, 10, 16, 10, 3},
        {"1000 levels", VTColorLegend::KIND_ITEM_COLORS, VTColorLegend::MODE_LEVELS, 1000, 1024, 819, 102},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VTColorLegend legend;
        // The interpolated row skips MakeLevels and uses the default legend, whose texture matches
        // that row.
        if (c.mode == VTColorLegend::MODE_LEVELS) MakeLevels(legend, c.kind, c.levels);
        // A fresh below and above colour marks where the ramp ends.
        legend.SetBelowColor(VTColorUbyte(1, 2, 3), 255);
        legend.SetAboveColor(VTColorUbyte(4, 5, 6), 255);
        ASSERT_TRUE(legend.FillColorTable());
        // Each successful BuildTexture raises the texture revision by exactly one.
        const int revision = legend.GetTextureRevision();
        ASSERT_TRUE(legend.BuildTexture());
        EXPECT_EQ(legend.GetTextureRevision(), revision + 1);
        const VTRGBImage* image = legend.GetTextureImage();
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->GetWidth(), c.width);
        EXPECT_EQ(image->GetHeight(), 8);
        EXPECT_EQ(image->GetBytesPerPixel(), 3);
        EXPECT_EQ(legend.GetNumTexels(), c.texels);
        // Row 0: below up to first - 2, the ramp (repeated once on each
        // side), above from first + texels + 1.
        EXPECT_TRUE(Same(image->GetPixel(c.first - 2, 0), VTColorUbyte(1, 2, 3)));
        EXPECT_FALSE(Same(image->GetPixel(c.first - 1, 0), VTColorUbyte(1, 2, 3)));
        EXPECT_TRUE(Same(image->GetPixel(c.first - 1, 0), image->GetPixel(c.first, 0)));
        EXPECT_TRUE(Same(image->GetPixel(c.first + c.texels, 0), image->GetPixel(c.first + c.texels - 1, 0)));
        EXPECT_TRUE(Same(image->GetPixel(c.first + c.texels + 1, 0), VTColorUbyte(4, 5, 6)));
        // Rows 1 to 7 hold only the undefined colour, checked here at the ramp's first column.
        for (int y = 1; y < 8; ++y) EXPECT_TRUE(Same(image->GetPixel(c.first, y), kUndefined)) << y;
    }

    // Four bytes per pixel only with an alpha below 255.
    VTColorLegend legend;
    // An above alpha of 254 switches the image to four bytes per pixel. The above colour sits in
    // the last texel of row 0, which carries that alpha.
    legend.SetAboveColor(kRed, 254);
    ASSERT_TRUE(legend.Recompute());
    EXPECT_EQ(legend.GetTextureImage()->GetBytesPerPixel(), 4);
    EXPECT_EQ(legend.GetTextureImage()->GetAlpha(legend.GetTextureImage()->GetWidth() - 1, 0), 254);
    // Putting the alpha back to 255 returns the image to three bytes per pixel. Recompute also
    // raises the revision by one.
    legend.SetAboveColor(kRed, 255);
    const int revision = legend.GetTextureRevision();
    ASSERT_TRUE(legend.Recompute());
    EXPECT_EQ(legend.GetTextureImage()->GetBytesPerPixel(), 3);
    EXPECT_EQ(legend.GetTextureRevision(), revision + 1);
}

TEST(VTOColorLegend, InterpolatedContourLevelsAreClampedToTheTexture) {
    const struct {
        int asked, kept;
    } cases[] = {{0, 1}, {-5, 1}, {24, 24}, {1024, 1024}, {5000, 1024}};
    for (const auto& c : cases) {
        VTColorLegend legend;
        VTPropertyGroupAPI group;
        group.SetClassType(VT_CT_COLOR_LEGEND_SETTINGS);
        group.SetInt(VT_PI_CL_LEGEND_MODE, VTColorLegend::MODE_INTERPOLATED);
        group.SetInt(VT_PI_CL_NUM_INTERP_CONT_LEVELS, c.asked);
        legend.ApplyPropertyGroup(group);
        EXPECT_EQ(legend.GetNumInterpolatedContourLevels(), c.kept) << c.asked;
        EXPECT_TRUE(legend.Recompute()) << c.asked;
        // Whatever count is asked for, the texture is never wider than 1024 texels.
        EXPECT_LE(legend.GetTextureImage()->GetWidth(), 1024);
    }
}

TEST(VTOColorLegend, ColoursOfIndicesAndTextureCoordinates) {
    VTColorLegend legend;  // rainbow over (0, 1), textured fringes
    VTColorUbyte c;
    legend.GetIndexColor(3, &c);
    EXPECT_TRUE(Same(c, kBlue)) << Str(c);
    legend.GetIndexColor(20002, &c);
    EXPECT_TRUE(Same(c, kRed)) << Str(c);
    // Index 0, and indices past n + 2, are the undefined colour.
    for (int index : {0, 20003, 65535, -4}) {
        legend.GetIndexColor(index, &c);
        EXPECT_TRUE(Same(c, kUndefined)) << index;
        float s = -1, t = -1;
        legend.GetTexCoord(index, &s, &t);
        EXPECT_FLOAT_EQ(s, 0.5f) << index;
        EXPECT_FLOAT_EQ(t, 0.9875f) << index;
    }
    float s, t;
    // Index 1 (below) gives s = 0.01 and t = 0.0125.
    legend.GetTexCoord(1, &s, &t);
    EXPECT_FLOAT_EQ(s, 0.01f);
    EXPECT_FLOAT_EQ(t, 0.0125f);
    // 24 texels from texel 4 in 32.
    legend.GetTexCoord(3, &s, &t);
    // Index 3 gives the left edge of texel 4. Index 20002 gives 28/32, the right edge of texel 27,
    // which is the last of the 24 ramp texels.
    EXPECT_FLOAT_EQ(s, 4.0f / 32.0f);
    legend.GetTexCoord(20002, &s, &t);
    EXPECT_FLOAT_EQ(s, 28.0f / 32.0f);

    // Without textured fringes the colour table answers.
    legend.SetTexturedFringes(false);
    // With the textured-fringe flag off, 10003 gives pure green and the below index 1 gives blue.
    legend.GetIndexColor(10003, &c);
    EXPECT_TRUE(Same(c, VTColorUbyte(0, 255, 0))) << Str(c);
    legend.GetIndexColor(1, &c);
    EXPECT_TRUE(Same(c, kBlue));
}

TEST(VTOColorLegend, AFailedColourTableWritesNothing) {
    VTColorLegend legend;
    // Four levels in levels mode give four level colours after Recompute.
    MakeLevels(legend, VTColorLegend::KIND_ITEM_COLORS, 4);
    ASSERT_TRUE(legend.Recompute());
    const int revision = legend.GetTextureRevision();
    // The next allocation is made to fail, so resizing the table to 5 fails and leaves its colour
    // count at 0.
    VTTestSetAllocFailures(1);
    EXPECT_FALSE(legend.SetNumLevelColors(5));
    VTTestSetAllocFailures(0);
    VTCheckOutOfMemory(true);
    EXPECT_EQ(legend.GetNumLevelColors(), 0);
    // With no table, BuildTexture fails and the texture revision stays where it was.
    EXPECT_FALSE(legend.BuildTexture());
    EXPECT_EQ(legend.GetTextureRevision(), revision);
    // Two armed failures make FillColorTable fail as well.
    VTTestSetAllocFailures(2);
    EXPECT_FALSE(legend.FillColorTable());
    VTTestSetAllocFailures(0);
    VTCheckOutOfMemory(true);
    // Colours of a legend without a table are the undefined colour.
    VTColorUbyte c;
    legend.GetIndexColor(3, &c);
    EXPECT_TRUE(Same(c, kUndefined));
    // A later rebuild brings it back.
    EXPECT_TRUE(legend.Recompute());
    EXPECT_EQ(legend.GetNumLevelColors(), 4);
}

TEST(VTOColorLegend, LevelColoursFromPaletteAndColourings) {
    VTColorLegend legend;
    MakeLevels(legend, VTColorLegend::KIND_RESULT, 1);
    // A single level in colouring 0 is blue, and colouring 1 turns the same level red.
    EXPECT_TRUE(Same(legend.GetLevel(0)->topColor, kBlue));
    legend.SetColoring(1);
    EXPECT_TRUE(Same(legend.GetLevel(0)->topColor, kRed));
    legend.SetColoring(0);

    // 13 levels: palette row 13.
    ASSERT_TRUE(legend.SetNumLevels(13, true));
    // With 13 levels the colours come from a fixed palette: level 1 is (0, 90, 255) and level 9 is
    // (255, 180, 0).
    EXPECT_TRUE(Same(legend.GetLevel(1)->topColor, VTColorUbyte(0, 90, 255)));
    EXPECT_TRUE(Same(legend.GetLevel(9)->topColor, VTColorUbyte(255, 180, 0)));
    // 14 levels: the colouring at i / 13.
    ASSERT_TRUE(legend.SetNumLevels(14, true));
    // With 14 levels, each level i takes the colouring's colour at i / 13, so level 0 gets the
    // colour at 0 and level 13 gets the colour at 1.
    for (int i = 0; i < 14; ++i) {
        VTColorUbyte expected;
        legend.GetColoringColor(float(i) / 13.0f, &expected, nullptr);
        EXPECT_TRUE(Same(legend.GetLevel(i)->topColor, expected)) << i;
    }

    const struct {
        float t;
        VTColorUbyte colour;
    } rainbow[] = {{0.0f, kBlue},
                   {0.35f, VTColorUbyte(0, 255, 255)},
                   {0.5f, VTColorUbyte(0, 255, 0)},
                   {0.65f, VTColorUbyte(255, 255, 0)},
                   {1.0f, kRed}};
    // These points sample colouring 0, the rainbow: blue at 0, cyan at 0.35, green at 0.5, yellow
    // at 0.65 and red at 1.
    for (const auto& r : rainbow) {
        VTColorUbyte c;
        legend.GetColoringColor(r.t, &c, nullptr);
        // The parabola and the float steps may leave the channel one below.
        EXPECT_NEAR(c.red, r.colour.red, 1) << r.t;
        EXPECT_NEAR(c.green, r.colour.green, 1) << r.t;
        EXPECT_NEAR(c.blue, r.colour.blue, 1) << r.t;
    }

    // A level index maps to a colour index 3 higher, so level 4 gives 7, and -1 gives 0.
    EXPECT_EQ(VTColorLegend::GetLevelColorIndex(-1), 0);
    EXPECT_EQ(VTColorLegend::GetLevelColorIndex(4), 7);
    legend.GetLevel(5)->levelID = 42;
    // Level 5 carries the ID 42, so that ID gives 5 + 3 = 8. An ID that no level carries gives 0.
    EXPECT_EQ(legend.GetColorIndexOfLevelID(42), 8);
    EXPECT_EQ(legend.GetColorIndexOfLevelID(43), 0);
}

TEST(VTOColorLegend, ColourPointsSplitLevelsInsideTheRange) {
    VTColorLegend legend;  // seven colour points: six levels
    ASSERT_EQ(legend.GetNumLevels(), 6);
    // Colour points outside the range (0, 1) are refused and do not change the levels.
    EXPECT_FALSE(legend.AddColorPoint(1.5f, kRed, 255));
    EXPECT_FALSE(legend.AddColorPoint(-0.1f, kRed, 255));
    EXPECT_EQ(legend.GetNumLevels(), 6);
    // 0.2 lies in (0.125, 0.35): split there.
    ASSERT_TRUE(legend.AddColorPoint(0.2f, VTColorUbyte(10, 20, 30), 255));
    ASSERT_EQ(legend.GetNumLevels(), 7);
    EXPECT_FLOAT_EQ(legend.GetLevel(1)->range.max, 0.2f);
    EXPECT_FLOAT_EQ(legend.GetLevel(2)->range.min, 0.2f);
    EXPECT_FLOAT_EQ(legend.GetLevel(2)->range.max, 0.35f);
    EXPECT_TRUE(Same(legend.GetLevel(1)->topColor, VTColorUbyte(10, 20, 30)));
    EXPECT_TRUE(Same(legend.GetLevel(2)->bottomColor, VTColorUbyte(10, 20, 30)));
    EXPECT_TRUE(Same(legend.GetLevel(2)->topColor, VTColorUbyte(0, 255, 255)));
    // At a boundary the neighbouring level takes the colour without a split.
    ASSERT_TRUE(legend.AddColorPoint(0.5f, kRed, 255));
    EXPECT_EQ(legend.GetNumLevels(), 7);
}

TEST(VTOColorLegend, LevelCountsAreCheckedBeforeSizingTheLevels) {
    const int kinds[] = {VTColorLegend::KIND_ITEM_COLORS, VTColorLegend::KIND_PARTS};
    for (int kind : kinds) {
        VTColorLegend legend;
        MakeLevels(legend, kind, 3);
        // Each bad count is refused by SetNumLevels and ignored by ApplyPropertyGroup. The group
        // still applies, and the legend keeps three levels.
        for (int bad : {70000, 65533, -1}) {
            VTPropertyGroupAPI group;
            group.SetClassType(VT_CT_COLOR_LEGEND_SETTINGS);
            group.SetInt(VT_PI_CL_LEGEND_MODE, VTColorLegend::MODE_LEVELS);
            group.SetInt(VT_PI_CL_NUM_LEVELS, bad);
            EXPECT_TRUE(legend.ApplyPropertyGroup(group));
            EXPECT_EQ(legend.GetNumLevels(), 3) << bad;
            EXPECT_FALSE(legend.SetNumLevels(bad, true)) << bad;
        }
        // 65532 is accepted. The first level, found by ID -1, maps to colour index 3, and
        // Recompute makes one level colour for each level.
        EXPECT_TRUE(legend.SetNumLevels(65532, true));
        EXPECT_EQ(legend.GetColorIndexOfLevelID(-1), 3);
        EXPECT_TRUE(legend.Recompute());
        EXPECT_EQ(legend.GetNumLevelColors(), 65532);
    }
}

TEST(VTOColorLegend, GroupWithoutModeGivesTenLevelsFirst) {
    VTColorLegend legend;
    VTPropertyGroupAPI group;
    group.SetClassType(VT_CT_COLOR_LEGEND_SETTINGS);
    group.SetFloat(VT_PF_CL_RANGE_MIN, 0.0f);
    group.SetFloat(VT_PF_CL_RANGE_MAX, 20.0f);
    // Without a mode in the group, the legend goes to levels mode with ten levels.
    ASSERT_TRUE(legend.ApplyPropertyGroup(group));
    EXPECT_EQ(legend.GetLegendMode(), VTColorLegend::MODE_LEVELS);
    ASSERT_EQ(legend.GetNumLevels(), 10);
    // The ten levels were made over (0, 1) and then rescaled with the range.
    EXPECT_FLOAT_EQ(legend.GetLevel(9)->range.max, 20.0f);
    // Ten levels over (0, 20) are 2 wide: level 0 ends at 2 and level 9 ends at 20.
    EXPECT_FLOAT_EQ(legend.GetLevel(0)->range.max, 2.0f);
    EXPECT_TRUE(Same(legend.GetLevel(0)->topColor, kBlue));
}

TEST(VTOColorLegend, PropertyGroupsRoundTrip) {
    VTColorLegend source;
    source.SetKind(VTColorLegend::KIND_RESULT);
    source.SetResultID(VTResultID(7, 2));
    VTPropertyGroupAPI setup;
    setup.SetClassType(VT_CT_COLOR_LEGEND_SETTINGS);
    setup.SetInt(VT_PI_CL_LEGEND_MODE, VTColorLegend::MODE_LEVELS);
    setup.SetInt(VT_PI_CL_NUM_LEVELS, 6);
    // The setup asks for six levels over (-3, 9), colouring 8 and a grey above colour.
    setup.SetInt(VT_PI_CL_LEGEND_COLORING, 8);
    setup.SetColor(VT_PC_CL_ABOVE_COLOR, VTColorUbyte(9, 9, 9));
    setup.SetFloat(VT_PF_CL_RANGE_MIN, -3.0f);
    setup.SetFloat(VT_PF_CL_RANGE_MAX, 9.0f);
    source.ApplyPropertyGroup(setup);
    source.AddColorPoint(1.0f, VTColorUbyte(1, 2, 3), 255);  // a user colour inside a level
    ASSERT_TRUE(source.Recompute());

    VTPropertyGroupAPI all;
    // The number passed here comes back as user ID 0 of the settings group.
    ASSERT_TRUE(source.GetAllPropertyGroups(all, 5));
    // Subgroup 0 holds the legend settings, followed by one group for each level.
    ASSERT_EQ(all.GetNumSubGroups(), 1 + source.GetNumLevels());
    const VTPropertyGroup* legendGroup = all.GetSubGroup(0);
    EXPECT_EQ(legendGroup->GetClassType(), VT_CT_COLOR_LEGEND_SETTINGS);
    // The property IDs must appear in exactly this order.
    const int order[] = {9001, 9002, 9003, 9004, 9005, 9006, 9007, 9008, 9009, 9010, 9011,
                         9012, 9013, 9016, 9017, 9018, 9019, 9032, 9020, 9021, 9022, 9023,
                         9024, 9025, 9026, 9027, 9028, 9029, 9030, 9031, 9034, 9033, 9035};
    ASSERT_EQ(legendGroup->GetNumProperties(), int(sizeof(order) / sizeof(order[0])));
    for (int i = 0; i < legendGroup->GetNumProperties(); ++i)
        EXPECT_EQ(legendGroup->GetProperty(i)->GetID(), order[i]) << i;
    const VTPropertyGroupAPI* api = dynamic_cast<const VTPropertyGroupAPI*>(legendGroup);
    ASSERT_NE(api, nullptr);
    EXPECT_EQ(api->GetUserID(0), 5);
    // User IDs 2 and 3 hold the two parts of the result ID (7, 2).
    EXPECT_EQ(api->GetUserID(2), 7);
    EXPECT_EQ(api->GetUserID(3), 2);

    // A fresh legend given the same groups (levels by their index) has the
    // same table and texture.
    VTColorLegend copy;
    copy.ApplyPropertyGroup(*api);
    for (int i = 1; i < all.GetNumSubGroups(); ++i) {
        const VTPropertyGroupAPI* level = dynamic_cast<const VTPropertyGroupAPI*>(all.GetSubGroup(i));
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(level->GetClassType(), VT_CT_COLOR_LEGEND_LEVEL);
        // User ID 4 of each level group is that level's index, and the copy uses it to find the
        // matching level.
        EXPECT_EQ(level->GetUserID(4), i - 1);
        ASSERT_NE(copy.GetLevel(level->GetUserID(4)), nullptr);
        copy.GetLevel(level->GetUserID(4))->ApplyPropertyGroup(*level);
    }
    ASSERT_TRUE(copy.Recompute());
    ASSERT_EQ(copy.GetNumLevels(), source.GetNumLevels());
    ASSERT_EQ(copy.GetNumLevelColors(), source.GetNumLevelColors());
    // Every seventh index is compared, from 0 up to three past the colour count, which covers the
    // special indices 0 to 2 and the indices past the table.
    for (int i = 0; i < source.GetNumLevelColors() + 3; i += 7) {
        VTColorUbyte a, b;
        source.GetIndexColor(i, &a);
        copy.GetIndexColor(i, &b);
        ASSERT_TRUE(Same(a, b)) << i;
    }
    const VTRGBImage* ta = source.GetTextureImage();
    const VTRGBImage* tb = copy.GetTextureImage();
    ASSERT_EQ(ta->GetDataSize(), tb->GetDataSize());
    // The two textures must match byte for byte.
    EXPECT_EQ(0, memcmp(ta->GetData(), tb->GetData(), ta->GetDataSize()));
}

TEST(VTOColorLegend, HandlerUpdatesOnlyMarkedLegends) {
    VTColorLegendHandler handler;
    VTColorLegend* a = new VTColorLegend;
    VTColorLegend* b = new VTColorLegend;
    b->SetKind(VTColorLegend::KIND_PARTS);
    // AddLegend returns the position of each legend, and that position also becomes the legend's
    // texture index.
    EXPECT_EQ(handler.AddLegend(a), 0);
    EXPECT_EQ(handler.AddLegend(b), 1);
    EXPECT_EQ(b->GetTextureIndex(), 1);
    EXPECT_EQ(handler.GetLegend(VTColorLegend::KIND_PARTS, VTResultID()), b);
    // A lookup that matches no kind and result ID gives null.
    EXPECT_EQ(handler.GetLegend(VTColorLegend::KIND_RESULT, VTResultID(1, 1)), nullptr);
    // The first update clears the marks that the new legends start with, so a second update
    // returns false.
    handler.UpdateMarkedLegends();
    EXPECT_FALSE(handler.UpdateMarkedLegends());

    const int revisionA = a->GetTextureRevision();
    const int revisionB = b->GetTextureRevision();
    // Changing the range marks only legend a. The next update rebuilds a once and leaves b's
    // revision unchanged.
    a->SetRange(VTFloatRange(0.0f, 2.0f), false);
    EXPECT_TRUE(a->IsMarkedForUpdate());
    EXPECT_TRUE(handler.UpdateMarkedLegends());
    EXPECT_FALSE(a->IsMarkedForUpdate());
    EXPECT_EQ(a->GetTextureRevision(), revisionA + 1);
    EXPECT_EQ(b->GetTextureRevision(), revisionB);
    EXPECT_FALSE(handler.UpdateMarkedLegends());
}

TEST(VTOColorLegend, FrameSetOwnsItsLegends) {
    VTFrameSet* frameSet = new VTFrameSet;
    // The frame set is reference counted, and the test holds one reference from here until the
    // Release at the end.
    VTRefCountClass::AddRef(frameSet);
    ASSERT_NE(frameSet->GetColorLegendHandler(), nullptr);
    VTColorLegend* legend = frameSet->CreateColorLegend();
    ASSERT_NE(legend, nullptr);
    legend->SetResultID(VTResultID(3, 0));
    // The frame generator's fringe result is set to the same ID as the legend, so the fringe
    // lookup below resolves to this legend.
    frameSet->GetFrameGenerator()->SetFringeResultID(VTResultID(3, 0));
    ASSERT_EQ(frameSet->GetColorLegendHandler()->AddLegend(legend), 0);
    VTResultID fringe;  // (-1, -1): the fringe result
    // The lookup also writes the resolved fringe result back into the ID passed in, so
    // fringe.resultID becomes 3.
    EXPECT_EQ(frameSet->GetColorLegend(VTColorLegend::KIND_RESULT, fringe), legend);
    EXPECT_EQ(fringe.resultID, 3);
    // After Clear, the handler holds no legends.
    frameSet->Clear();
    EXPECT_EQ(frameSet->GetColorLegendHandler()->GetNumLegends(), 0);
    VTRefCountClass::Release(frameSet);
}

TEST(VTOColorLegend, FormatValueUsesTheCheckedNumberFormat) {
    VTColorLegend legend;
    VTPropertyGroupAPI group;
    group.SetClassType(VT_CT_COLOR_LEGEND_SETTINGS);
    group.SetInt(VT_PI_CL_LEGEND_MODE, VTColorLegend::MODE_INTERPOLATED);
    // The scale maps a value v to 2v + 1.
    group.SetFloat(VT_PF_CL_SCALE_FIRST_DEGREE_TERM, 2.0f);
    group.SetFloat(VT_PF_CL_SCALE_CONSTANT_TERM, 1.0f);
    legend.ApplyPropertyGroup(group);
    VTDrawContext dc;
    VTString text;
    const struct {
        const char* format;
        float value;
        const char* unit;
        const char* expect;
    } cases[] = {{"%g", 2.5f, "mm", "6 mm"},
                 {"%.2f", 0.0f, "%s%n", "1.00 %s%n"},
                 {"%s", 2.5f, "", "6 "},
                 {"%g", -0.5f, "Pa", "0 Pa"}};
    for (const auto& c : cases) {
        dc.SetNumberFormat(c.format);
        legend.FormatValue(text, &dc, c.value, c.unit);
        EXPECT_STREQ(text.GetStr(), c.expect) << c.format;
    }
}

TEST(VTOColorLegend, UploadedTextureReadsBack) {
    // A 16 x 16 off-screen context is enough, because only the bound texture is read back.
    vorntest::OffscreenGL gl(16, 16);
    ASSERT_TRUE(gl.IsValid());
    VTColorLegend legend;
    legend.SetBelowColor(VTColorUbyte(1, 2, 3), 255);
    legend.SetAboveColor(VTColorUbyte(4, 5, 6), 255);
    ASSERT_TRUE(legend.Recompute());
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // UploadTexture loads the legend's image into the texture that is currently bound.
    ASSERT_TRUE(legend.UploadTexture());
    GLint width = 0, height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    EXPECT_EQ(width, 32);
    EXPECT_EQ(height, 8);
    GLint alignment = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    // After the upload, the unpack alignment is 4.
    EXPECT_EQ(alignment, 4);
    std::vector<unsigned char> pixels(size_t(width) * height * 3);
    // A pack alignment of 1 keeps the read-back rows tightly packed, as the at() lambda assumes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    auto at = [&](int x, int y) {
        const unsigned char* p = &pixels[(size_t(y) * width + x) * 3];
        return VTColorUbyte(p[0], p[1], p[2]);
    };
    EXPECT_TRUE(Same(at(0, 0), VTColorUbyte(1, 2, 3)));
    // The ramp runs from blue at texel 4 to red at texel 27. Texels 0 and 31 hold the below and
    // above colours.
    EXPECT_TRUE(Same(at(4, 0), kBlue)) << Str(at(4, 0));
    EXPECT_TRUE(Same(at(27, 0), kRed)) << Str(at(27, 0));
    EXPECT_TRUE(Same(at(31, 0), VTColorUbyte(4, 5, 6)));
    for (int y = 1; y < 8; ++y) EXPECT_TRUE(Same(at(12, y), kUndefined)) << y;
    GLint filter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &filter);
    // The texture uses nearest filtering for magnification, so colours are not blended between
    // neighbouring texels.
    EXPECT_EQ(filter, GL_NEAREST);
    glDeleteTextures(1, &name);
}

TEST(VTOColorLegend, LevelGroupsAlwaysMarkTheColourSpecified) {
    VTColorLegendLevel level;
    level.range.Set(2.0f, 3.0f);
    VTPropertyGroupAPI group;
    group.SetClassType(VT_CT_COLOR_LEGEND_LEVEL);
    // Even a group that sets this flag to false leaves colorSpecified true.
    group.SetBool(VT_PB_LL_COLOR_SPECIFIED, false);
    ASSERT_TRUE(level.ApplyPropertyGroup(group));
    EXPECT_TRUE(level.colorSpecified);

    // Only the maximum: the minimum stays.
    VTColorLegendLevel other;
    other.range.Set(2.0f, 3.0f);
    VTPropertyGroupAPI max;
    max.SetClassType(VT_CT_COLOR_LEGEND_LEVEL);
    max.SetFloat(VT_PF_LL_RANGE_MAX, 9.0f);
    other.ApplyPropertyGroup(max);
    EXPECT_FLOAT_EQ(other.range.min, 2.0f);
    EXPECT_FLOAT_EQ(other.range.max, 9.0f);

    // SetColor sets both ends and marks the colour.
    VTColorLegendLevel flat;
    // SetColor writes the same colour and alpha to both ends of the level.
    flat.SetColor(VTColorUbyte(1, 2, 3), 40);
    EXPECT_TRUE(flat.colorSpecified);
    EXPECT_EQ(flat.bottomColor.blue, 3);
    EXPECT_EQ(flat.topAlpha, 40);
}

TEST(VTOColorLegend, KindAndName) {
    VTColorLegend legend;
    legend.SetKind(VTColorLegend::KIND_PARTS);
    EXPECT_EQ(legend.GetLegendKind(), VTColorLegend::KIND_PARTS);
    legend.SetName("Stress");
    EXPECT_STREQ(legend.GetDescription().GetStr(), "Stress");
}

TEST(VTOColorLegend, AccessorsFollowTheFlagsTablesAndTexture) {
    VTColorLegend legend;
    // A new legend is active because its fringes are textured by default.
    EXPECT_TRUE(legend.IsActive()) << "fringes are textured by default";
    EXPECT_TRUE(legend.GetDrawFlag());
    EXPECT_TRUE(legend.IsAutoPlaced());
    EXPECT_EQ(legend.GetAutoDescription(), 1);
    EXPECT_FALSE(legend.HasNoColorTables()) << "a new legend builds its tables";
    EXPECT_TRUE(legend.IsTextureReady());

    // Freeing the tables also makes the texture not ready.
    legend.FreeColorTables();
    EXPECT_TRUE(legend.HasNoColorTables());
    EXPECT_FALSE(legend.IsTextureReady());
    ASSERT_TRUE(legend.FillColorTable());
    EXPECT_FALSE(legend.HasNoColorTables());
    // Refilling the colour table alone does not make the texture ready; BuildTexture must run as
    // well.
    EXPECT_FALSE(legend.IsTextureReady()) << "the freed texture image has no pixels";
    ASSERT_TRUE(legend.BuildTexture());
    EXPECT_TRUE(legend.IsTextureReady());

    VTPropertyGroupAPI group;
    group.SetClassType(VT_CT_COLOR_LEGEND_SETTINGS);
    group.SetBool(VT_PB_CL_TEXTURED_FRINGES, false);
    group.SetBool(VT_PB_CL_AUTO_PLACEMENT, false);
    group.SetBool(VT_PB_CL_AUTO_DESCRIPTION, false);
    // Turning the textured-fringe flag off makes the legend inactive. The auto-placement and
    // auto-description flags go off too.
    ASSERT_TRUE(legend.ApplyPropertyGroup(group));
    EXPECT_FALSE(legend.IsActive());
    EXPECT_FALSE(legend.IsAutoPlaced());
    EXPECT_EQ(legend.GetAutoDescription(), 0);
    EXPECT_TRUE(legend.GetDrawFlag()) << "no property changes the draw flag";
}

TEST(VTOColorLegend, ALevelGroupCopiesEveryFieldButMarksTheColour) {
    VTColorLegendLevel source;
    source.SetDefaults();
    source.topColor = VTColorUbyte(10, 20, 30);
    source.bottomAlpha = 7;
    source.range.Set(-2.0f, 5.0f);
    source.size = 0.25f;
    source.levelID = 12;
    source.name = "Steel";
    source.colorSpecified = false;
    VTPropertyGroupAPI group;
    // The last argument becomes user ID 4 of the group, the same place where level groups carry
    // their index.
    ASSERT_TRUE(source.GetPropertyGroup(group, 1, VTColorLegend::KIND_PARTS, VTResultID(), 3));
    EXPECT_EQ(group.GetUserID(4), 3);

    VTColorLegendLevel target;
    ASSERT_TRUE(target.ApplyPropertyGroup(group));
    // colorSpecified was false on the source, yet it comes back true after the group is applied.
    EXPECT_TRUE(target.colorSpecified);
    EXPECT_TRUE(Same(target.topColor, source.topColor));
    EXPECT_TRUE(Same(target.bottomColor, source.bottomColor));
    EXPECT_EQ(target.topAlpha, source.topAlpha);
    EXPECT_EQ(target.bottomAlpha, 7);
    EXPECT_FLOAT_EQ(target.range.min, -2.0f);
    EXPECT_FLOAT_EQ(target.range.max, 5.0f);
    EXPECT_FLOAT_EQ(target.size, 0.25f);
    EXPECT_EQ(target.levelID, 12);
    EXPECT_STREQ(target.name.GetStr(), "Steel");
}
