// The frame set's drawing, legend choice and placement, picking and the
// range and fringe updates.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <string>

#include "FakeFrameSource.h"
#include "GLTestSupport.h"
#include "VTOAPIInstance.h"
#include "VTOAPIPropertyIDs.h"
#include "VTOColorLegend.h"
#include "VTODataImageManager.h"
#include "VTODataManager.h"
#include "VTOIFSGeometry.h"
#include "VTONodes.h"
#include "VTOImage.h"
#include "VTODataResults.h"
#include "VTODatabase.h"
#include "VTODrawContext.h"
#include "VTOFrame.h"
#include "VTOFrameSet.h"
#include "VTOFrameSetManager.h"
#include "VTOFrameSetPartAttributes.h"
#include "VTONavigationCube.h"
#include "VTOPart.h"
#include "VTOPartResults.h"
#include "VTOPick.h"
#include "VTOProperties.h"
#include "VTOResultSettings.h"
#include "VTOSelectionManager.h"
#include "VTOView.h"
#include "VTOViewSettings.h"

using vorntest::Generate;
using vorntest::RGB;

namespace {

// A draw context with a viewport of its own, for the placement arithmetic.
class SizedDrawContext : public VTDrawContext {
public:
    SizedDrawContext(int width, int height) {
        // Only the viewport fields are filled, with no render context attached, so the legend
        // placement arithmetic can be checked without GL.
        m_viewport[0] = m_viewport[1] = 0;
        m_viewport[2] = width;
        m_viewport[3] = height;
    }
};

// A frame set that counts its hook passes.
class HookedFrameSet : public VTFrameSet {
public:
    bool DrawBeforeFrame(VTDrawContext*, VTView*, int frameIndex, bool) override {
        ++before;
        // Records the index it was called with. The initial 99 can never be a passed index, so a
        // test sees whether the hook ran and with which frame.
        lastFrameIndex = frameIndex;
        return true;
    }
    bool DrawAfterFrame(VTDrawContext*, VTView*, int, bool) override {
        ++after;
        return true;
    }
    int before = 0;
    int after = 0;
    int lastFrameIndex = 99;
};

// A non-empty legend of the kind (and result pair) added to the handler.
VTColorLegend* AddLegend(VTFrameSet& frameSet, int kind, const VTResultID& id = VTResultID()) {
    // The legend is created by the frame set and registered with its legend handler. The EXPECT
    // fails the test if the handler rejects it.
    VTColorLegend* legend = frameSet.CreateColorLegend();
    legend->SetKind(kind);
    legend->SetResultID(id);
    // Non-result kinds get two levels in level mode so they have something to draw. Result legends
    // keep their result ID and get their contents from it.
    if (kind != VTColorLegend::KIND_RESULT) {
        legend->SetLegendMode(VTColorLegend::MODE_LEVELS);
        legend->SetNumLevels(2, true);
    }
    legend->SetTexturedFringes(false);
    legend->Recompute();
    EXPECT_GE(frameSet.GetColorLegendHandler()->AddLegend(legend), 0);
    return legend;
}

VTPart* PartWithRange(const VTResultID& id, float lo, float hi) {
    VTPart* part = new VTPart(0);
    VTPartScalarResult* result = new VTPartScalarResult();
    result->SetResultID(id);
    VTDataPartScalarResult* data = new VTDataPartScalarResult();
    // Two values, lo and hi, make the part's range exactly [lo, hi]. The frame set's full range
    // for the ID is taken across every frame's parts holding it.
    data->SetMapping(1);
    data->SetNumResults(2, false);
    data->SetValue(0, lo);
    data->SetValue(1, hi);
    result->SetDataResult(data);
    part->SetPartScalarResult(result);
    return part;
}

class FrameSetLegends : public ::testing::Test {
protected:
    void SetUp() override {
        VTRefCountClass::AddRef(frameSet);
        // The fixed axis is switched off because it moves the legend margins, as the AxisCross
        // test shows by raising a row from 80 to 110.
        view.GetSettings()->GetAxisCross()->SetShowFixedAxis(false);
    }
    void TearDown() override { VTRefCountClass::Release(frameSet); }

    struct Place {
        float x, y, w, h;
        bool left;
        bool ok;
    };
    Place PlaceOf(VTDrawContext& dc, int i, int n) {
        Place p{};
        float position[2], size[2];
        // ok is false when the window has no room for the rows. position and size are written out
        // by the call and copied into the Place.
        p.ok = frameSet->ComputeLegendPlacement(&dc, i, n, position, size, &p.left, &view);
        p.x = position[0];
        p.y = position[1];
        p.w = size[0];
        p.h = size[1];
        return p;
    }

    HookedFrameSet* frameSet = new HookedFrameSet();
    VTView view{1};
};

}  // namespace

TEST_F(FrameSetLegends, PlacementTable) {
    SizedDrawContext dc(400, 600);
    // Four legends with at least one row and both sides allowed end up two per column, in two
    // rows.
    frameSet->GetAttributes()->m_bLegendsLeftSideOnly = false;
    frameSet->GetAttributes()->m_iMinNumLegendRows = 1;
    const struct {
        int index;
        bool left;
        float y;
    } oneRow[] = {{0, true, 335.0f}, {1, false, 335.0f}, {2, true, 80.0f}, {3, false, 80.0f}};
    for (const auto& c : oneRow) {
        const Place p = PlaceOf(dc, c.index, 4);
        EXPECT_TRUE(p.ok) << c.index;
        EXPECT_EQ(p.left, c.left) << c.index;
        EXPECT_FLOAT_EQ(p.h, 230.0f);
        EXPECT_FLOAT_EQ(p.w, 23.0f);
        EXPECT_FLOAT_EQ(p.y, c.y) << c.index;
        // Legends are 23 wide with a 15-pixel margin, so the right column starts at 400 - 15 - 23
        // = 362.
        EXPECT_FLOAT_EQ(p.x, c.left ? 15.0f : 400.0f - 15.0f - 23.0f) << c.index;
    }

    // Three rows at least: 0, 1, 2 on the left, 3 on the right in row 0.
    frameSet->GetAttributes()->m_iMinNumLegendRows = 3;
    // The 600-pixel height loses 115 of margins and two 25-pixel gaps, shared by three rows: 435 /
    // 3 = 145.
    const float h3 = (600.0f - 115.0f - 50.0f) / 3.0f;
    for (int i = 0; i < 3; ++i) {
        const Place p = PlaceOf(dc, i, 4);
        EXPECT_TRUE(p.left) << i;
        // Index 0 is the top row: 2 * (145 + 25) + 80 = 420. Index 2 is the bottom row at 80.
        EXPECT_FLOAT_EQ(p.y, float(3 - i - 1) * (h3 + 25.0f) + 80.0f) << i;
    }
    const Place right = PlaceOf(dc, 3, 4);
    EXPECT_FALSE(right.left);
    // The spare legend takes the right column's top row, also at 420.
    EXPECT_FLOAT_EQ(right.y, 2.0f * (h3 + 25.0f) + 80.0f);

    // Left side only: one column, one row per legend.
    frameSet->GetAttributes()->m_iMinNumLegendRows = 1;
    frameSet->GetAttributes()->m_bLegendsLeftSideOnly = true;
    const Place last = PlaceOf(dc, 3, 4);
    EXPECT_TRUE(last.left);
    // With four rows in one column, the last index sits at the bottom margin of 80.
    EXPECT_FLOAT_EQ(last.y, 80.0f);
}

TEST_F(FrameSetLegends, AxisCrossAndNavigationCubeMoveTheMargins) {
    SizedDrawContext dc(400, 600);
    frameSet->GetAttributes()->m_bLegendsLeftSideOnly = false;
    frameSet->GetAttributes()->m_iMinNumLegendRows = 1;
    VTNavigationCube* cube = view.GetNavigationCube();
    ASSERT_NE(cube, nullptr);
    cube->SetEnabled(true);
    cube->SetAnchor(VTNavigationCube::ANCHOR_BOTTOM_LEFT);
    cube->SetAnchorOffset(2, 2);
    cube->SetViewportSize(125, 125);
    // The cube at bottom-left reaches 2 + 125 = 127. The left column's bottom row is lifted to
    // 137, 10 above it.
    EXPECT_FLOAT_EQ(PlaceOf(dc, 2, 4).y, 137.0f);  // left column, bottom row
    EXPECT_FLOAT_EQ(PlaceOf(dc, 3, 4).y, 80.0f);   // right column keeps 80
    cube->SetEnabled(false);

    view.GetSettings()->GetAxisCross()->SetShowFixedAxis(true);
    view.GetSettings()->GetAxisCross()->SetFixedAxisSize(90, 90);
    // The 90-pixel fixed axis lifts the right column's bottom row from 80 to 110.
    EXPECT_FLOAT_EQ(PlaceOf(dc, 3, 4).y, 110.0f);
}

TEST_F(FrameSetLegends, TooLowAWindowDrawsNoPlacedLegend) {
    // 130 pixels less the 115 of margins leaves 15 pixels, which is too little for a row.
    SizedDrawContext dc(400, 130);  // 15 pixels for one row
    frameSet->GetAttributes()->m_iMinNumLegendRows = 1;
    EXPECT_FALSE(PlaceOf(dc, 0, 2).ok);
    VTColorLegend* legend = AddLegend(*frameSet, VTColorLegend::KIND_PARTS);
    const VTubyte black[3] = {0, 0, 0};
    // With no placement possible, drawing reports failure, even though the legend itself has
    // levels.
    EXPECT_FALSE(frameSet->DrawColorLegend(&dc, legend, 0, 2, black, nullptr, &view));
}

TEST_F(FrameSetLegends, ItemColoursLeaveTheFringeLegendOut) {
    const VTResultID fringe(4, -1);
    // Fringe colours of type 2 on every part record over result 4 make the coloring legend type 1,
    // as the next check confirms.
    frameSet->GetFrameGenerator()->SetFringeResultID(fringe);
    ASSERT_TRUE(frameSet->SetNumPartAttributes(2));
    for (int i = 0; i < 2; ++i) {
        frameSet->GetPartAttributes(i)->SetDrawFringeColors(true);
        frameSet->GetPartAttributes(i)->SetFringesType(2);
    }
    EXPECT_EQ(frameSet->GetColoringLegendType(), 1);
    VTColorLegend* result = AddLegend(*frameSet, VTColorLegend::KIND_RESULT, fringe);
    VTColorLegend* items = AddLegend(*frameSet, VTColorLegend::KIND_ITEM_COLORS);
    VTColorLegend* parts = AddLegend(*frameSet, VTColorLegend::KIND_PARTS);

    VTOArray<VTColorLegend*> list;
    // With default display modes only the item-colour legend is collected: both the fringe result
    // legend and the parts legend stay out.
    frameSet->CollectLegendsToDraw(list);
    ASSERT_EQ(list.GetNumItems(), 1);
    EXPECT_EQ(list[0], items);

    // Always shown: the fringe legend joins, after the item colours.
    result->SetDisplayMode(1);
    parts->SetDisplayMode(1);
    VTOArray<VTColorLegend*> always;
    frameSet->CollectLegendsToDraw(always);
    ASSERT_EQ(always.GetNumItems(), 3);
    // The order is parts, items, result, not the order added (result, items, parts).
    EXPECT_EQ(always[0], parts);
    EXPECT_EQ(always[1], items);
    EXPECT_EQ(always[2], result);

    // Never, or placed by hand: left out.
    items->SetDisplayMode(2);
    // Turning off automatic placement drops the result legend even though its display mode says
    // always.
    result->SetAutoPlacement(false);
    VTOArray<VTColorLegend*> fewer;
    frameSet->CollectLegendsToDraw(fewer);
    ASSERT_EQ(fewer.GetNumItems(), 1);
    EXPECT_EQ(fewer[0], parts);

    // Scalar fringes need the result legend.
    for (int i = 0; i < 2; ++i) frameSet->GetPartAttributes(i)->SetFringesType(0);
    // Scalar fringes (type 0) switch the type to 0. With fringe colours off on every record it
    // becomes 2.
    EXPECT_EQ(frameSet->GetColoringLegendType(), 0);
    for (int i = 0; i < 2; ++i) frameSet->GetPartAttributes(i)->SetDrawFringeColors(false);
    EXPECT_EQ(frameSet->GetColoringLegendType(), 2);
}

TEST(FrameSetPartLegend, LevelsFollowThePartRecords) {
    VTDArireAPIInstance instance{1};
    ASSERT_TRUE(instance.Init());
    VTDatabase* database = new VTDatabase();
    database->SetID(3);
    // Database ID 3 is registered with the instance's data manager so the frame set's generator
    // can name it below.
    ASSERT_GE(instance.GetDataManager()->m_apDatabases.Add(database), 0);
    VTFrameSet* frameSet = new VTFrameSet();
    frameSet->SetID(11);
    ASSERT_GE(instance.GetDisplayManager()->GetFrameSetManager()->AddFrameSet(frameSet), 0);

    // Without a database: nothing.
    EXPECT_FALSE(frameSet->UpdatePartLegend());
    frameSet->GetFrameGenerator()->SetDatabaseID(3);

    ASSERT_TRUE(frameSet->SetNumPartAttributes(2));
    frameSet->GetPartAttributes(0)->SetPartID(7, 1);
    frameSet->GetPartAttributes(1)->SetPartID(9, 2);
    frameSet->GetPartAttributes(1)->SetDiffuse(VTColor(1.0f, 0.5f, 0.0f), true);
    ASSERT_TRUE(frameSet->UpdatePartLegend());
    VTColorLegend* legend = nullptr;
    for (int i = 0; i < frameSet->GetColorLegendHandler()->GetNumLegends(); ++i)
        if (frameSet->GetColorLegendHandler()->GetLegendAt(i)->GetLegendKind() == VTColorLegend::KIND_PARTS)
            legend = frameSet->GetColorLegendHandler()->GetLegendAt(i);
    ASSERT_NE(legend, nullptr);
    EXPECT_STREQ(legend->GetDescription().GetStr(), "Parts");
    ASSERT_EQ(legend->GetNumLevels(), 2);
    // Level names read "Part" followed by SetPartID's second argument, a comma, and its first. The
    // first argument, 7, is the level ID.
    EXPECT_STREQ(legend->GetLevel(0)->name.GetStr(), "Part 1,7");
    EXPECT_EQ(legend->GetLevel(0)->levelID, 7);
    EXPECT_STREQ(legend->GetLevel(1)->name.GetStr(), "Part 2,9");
    EXPECT_TRUE(legend->GetLevel(1)->colorSpecified);
    // A diffuse of (1, 0.5, 0) becomes bytes (255, 127, 0): 0.5 * 255 = 127.5 comes out as 127.
    EXPECT_EQ(legend->GetLevel(1)->topColor, VTColorUbyte(255, 127, 0));

    // A second update reuses the legend.
    const int count = frameSet->GetColorLegendHandler()->GetNumLegends();
    ASSERT_TRUE(frameSet->SetNumPartAttributes(3));
    ASSERT_TRUE(frameSet->UpdatePartLegend());
    // Growing the records to three and updating again refills the same legend instead of adding
    // another.
    EXPECT_EQ(frameSet->GetColorLegendHandler()->GetNumLegends(), count);
    EXPECT_EQ(legend->GetNumLevels(), 3);
}

// A part colour outside 0..1 (as a file may give it) is clamped before it
// becomes the bytes of its level.
TEST(FrameSetPartLegend, PartColoursOutsideZeroToOneAreClamped) {
    VTDArireAPIInstance instance{1};
    ASSERT_TRUE(instance.Init());
    VTDatabase* database = new VTDatabase();
    database->SetID(3);
    ASSERT_GE(instance.GetDataManager()->m_apDatabases.Add(database), 0);
    VTFrameSet* frameSet = new VTFrameSet();
    ASSERT_GE(instance.GetDisplayManager()->GetFrameSetManager()->AddFrameSet(frameSet), 0);
    frameSet->GetFrameGenerator()->SetDatabaseID(3);
    ASSERT_TRUE(frameSet->SetNumPartAttributes(1));
    frameSet->GetPartAttributes(0)->SetDiffuse(VTColor(-0.5f, 1.5f, 0.5f), true);
    ASSERT_TRUE(frameSet->UpdatePartLegend());
    VTColorLegend* legend = nullptr;
    for (int i = 0; i < frameSet->GetColorLegendHandler()->GetNumLegends(); ++i)
        if (frameSet->GetColorLegendHandler()->GetLegendAt(i)->GetLegendKind() == VTColorLegend::KIND_PARTS)
            legend = frameSet->GetColorLegendHandler()->GetLegendAt(i);
    ASSERT_NE(legend, nullptr);
    ASSERT_EQ(legend->GetNumLevels(), 1);
    // (-0.5, 1.5, 0.5) becomes (0, 255, 127): each channel is first held to 0..1 and then scaled,
    // with 0.5 giving 127 as in the test above.
    EXPECT_EQ(legend->GetLevel(0)->topColor, VTColorUbyte(0, 255, 127));
    EXPECT_EQ(legend->GetLevel(0)->bottomColor, VTColorUbyte(0, 255, 127));
}

TEST(FrameSetRanges, FullRangesOverAllFrames) {
    VTFrameSet* frameSet = new VTFrameSet();
    VTRefCountClass::AddRef(frameSet);
    const VTResultID a(1, -1), b(2, -1);
    // No scalar settings: nothing to set.
    EXPECT_FALSE(frameSet->SetScalarRange(1.0f, 0.0f, VTResultID()));

    // Result a spans [0, 2] in frame 0 and [-1, 1] in frame 1. Result b spans [-5, 1] and [3, 8].
    const float ranges[2][4] = {{0.0f, 2.0f, -5.0f, 1.0f}, {-1.0f, 1.0f, 3.0f, 8.0f}};
    for (int f = 0; f < 2; ++f) {
        VTFrame* frame = frameSet->CreateFrame();
        frame->SetPart(0, PartWithRange(a, ranges[f][0], ranges[f][1]));
        frame->SetPart(1, PartWithRange(b, ranges[f][2], ranges[f][3]));
        ASSERT_TRUE(frameSet->SetFrame(f, frame));
    }
    VTColorLegend* legends[2];
    const VTResultID ids[2] = {a, b};
    for (int i = 0; i < 2; ++i) {
        VTScalarSettings* settings = new VTScalarSettings();
        settings->SetResultID(ids[i]);
        ASSERT_TRUE(frameSet->AddScalarSettings(settings));
        legends[i] = AddLegend(*frameSet, VTColorLegend::KIND_RESULT, ids[i]);
    }
    const int count = frameSet->GetDisplayModelCount();
    // A minimum above the maximum (1 > 0) with the empty ID gives every legend its full range over
    // all frames: a becomes -1..2, b becomes -5..8.
    EXPECT_TRUE(frameSet->SetScalarRange(1.0f, 0.0f, VTResultID()));
    EXPECT_FLOAT_EQ(legends[0]->GetRange().min, -1.0f);
    EXPECT_FLOAT_EQ(legends[0]->GetRange().max, 2.0f);
    EXPECT_FLOAT_EQ(legends[1]->GetRange().min, -5.0f);
    EXPECT_FLOAT_EQ(legends[1]->GetRange().max, 8.0f);
    // A range change bumps the display model count, so cached drawing built for the old count is
    // seen as stale.
    EXPECT_GT(frameSet->GetDisplayModelCount(), count);

    // A given range for one result only.
    EXPECT_TRUE(frameSet->SetScalarRange(10.0f, 20.0f, b));
    EXPECT_FLOAT_EQ(legends[0]->GetRange().max, 2.0f);
    // A range given with an ID applies to that result alone and is taken as given, 10 to 20.
    EXPECT_FLOAT_EQ(legends[1]->GetRange().min, 10.0f);

    // A result that no frame has: no full range.
    VTScalarSettings* missing = new VTScalarSettings();
    missing->SetResultID(VTResultID(3, -1));
    ASSERT_TRUE(frameSet->AddScalarSettings(missing));
    AddLegend(*frameSet, VTColorLegend::KIND_RESULT, VTResultID(3, -1));
    // No frame holds result 3, so no full range can be computed and both calls fail.
    EXPECT_FALSE(frameSet->SetScalarRange(1.0f, 0.0f, VTResultID(3, -1)));
    VTIndexedFloatRange range;
    EXPECT_FALSE(frameSet->GetScalarResultRange(VTResultID(3, -1), &range));
    VTRefCountClass::Release(frameSet);
}

TEST(FrameSetPicking, IndicesOutsideTheFramesAndEmptySelections) {
    VTFrameSet* frameSet = new VTFrameSet();
    VTRefCountClass::AddRef(frameSet);
    // Generate makes a single frame, so frame indices 5 and -1 both lie outside the set.
    Generate(*frameSet, {{1, 1}}, 1);
    VTPickRay ray;
    VTPickResult result;
    EXPECT_FALSE(frameSet->Pick(ray, 5, &result));
    EXPECT_FALSE(frameSet->Pick(ray, -1, &result));
    EXPECT_EQ(result.GetNumItems(), 0);

    VTSelectionManager* selection = frameSet->GetSelectionManager();
    VTSelectItem item;
    EXPECT_FALSE(selection->Add(item)) << "no element: not valid for the selection's item type";
    // Element 0, 1 makes the item valid for the selection, where the default item was refused.
    item.SetElement(0, 1);
    ASSERT_TRUE(selection->Add(item));
    const unsigned int stamp = frameSet->GetModifiedStamp();
    // Without select the selection stays; with it, the empty pick clears it.
    EXPECT_FALSE(frameSet->PickAndSelect(ray, 0, nullptr, false));
    EXPECT_EQ(selection->GetNumItems(), 1);
    EXPECT_FALSE(frameSet->PickAndSelect(ray, 0, nullptr, true));
    EXPECT_EQ(selection->GetNumItems(), 0);
    EXPECT_NE(frameSet->GetModifiedStamp(), stamp);
    VTRefCountClass::Release(frameSet);
}

TEST(FrameSetTools, NoChangeKeepsTheModifiedStamp) {
    VTFrameSet* frameSet = new VTFrameSet();
    VTRefCountClass::AddRef(frameSet);
    VTFramePosition position(0, 0);
    // With no frames yet, there is nothing to update.
    EXPECT_FALSE(frameSet->UpdateCutPlanes(&position, false, nullptr));  // no frames
    Generate(*frameSet, {{1, 1}}, 2);
    const unsigned int stamp = frameSet->GetModifiedStamp();
    // Neither a position nor null leads to a change here, so the modified stamp must stay as it
    // was.
    frameSet->UpdatePrecomputedItems(&position);
    frameSet->UpdatePrecomputedItems(nullptr);
    EXPECT_EQ(frameSet->GetModifiedStamp(), stamp);
    VTFramePosition none(0, -1);
    // Frame index -1 names no frame, so the iso-surface update fails.
    EXPECT_FALSE(frameSet->UpdateIsoSurfaces(&none, true, nullptr));
    VTRefCountClass::Release(frameSet);
}

TEST(FrameSetTools, CurrentFrameClearsTheVisibilityFlag) {
    VTFrameSet* frameSet = new VTFrameSet();
    VTRefCountClass::AddRef(frameSet);
    Generate(*frameSet, {{1, 1}}, 2);
    frameSet->SetPartVisibilityChanged(true);
    frameSet->SetCurrentFrame(VTFramePosition(0, 1));
    // Setting the current frame clears the part-visibility flag set just before.
    EXPECT_FALSE(frameSet->GetPartVisibilityChanged());
    // A position past the frames changes nothing and does not fail.
    frameSet->SetCurrentFrame(VTFramePosition(0, 9));
    EXPECT_FALSE(frameSet->UpdateVectorScaleFactors(VTResultID()));  // no vector settings
    // Preparing still succeeds after the out-of-range position.
    EXPECT_TRUE(frameSet->PrepareFrameSet(true));
    VTRefCountClass::Release(frameSet);
}

// Drawing into an off-screen context.
class FrameSetDrawing : public ::testing::Test {
protected:
    // The window and the off-screen GL surface share these sizes, which also give the row stride
    // for NonWhiteIn's pixel indexing.
    static constexpr int kW = 300, kH = 400;
    void SetUp() override {
        ASSERT_TRUE(gl.IsValid());
        VTRefCountClass::AddRef(frameSet);
        frameSet->SetID(21);
        dc.SetRenderContext(&gl.Context());
        ASSERT_TRUE(dc.SetViewport(0, 0, kW, kH, 1));
        const VTubyte white[3] = {255, 255, 255};
        // The window starts white, so any pixel that is not pure white was drawn by the test.
        dc.ClearBuffers(white);
        view.GetSettings()->GetAxisCross()->SetShowFixedAxis(false);
    }
    void TearDown() override {
        dc.ReleaseRenderContext();
        VTRefCountClass::Release(frameSet);
    }
    int NonWhiteIn(int x0, int x1, int y0, int y1) {
        // Counts non-white pixels in x0..x1-1 by y0..y1-1. Pixels are read as three bytes each, kW
        // per row, indexed (y * kW + x) * 3.
        int n = 0;
        const std::vector<unsigned char> pixels = gl.ReadPixels();
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const unsigned char* p = &pixels[(size_t(y) * kW + size_t(x)) * 3];
                if (p[0] != 255 || p[1] != 255 || p[2] != 255) ++n;
            }
        return n;
    }

    vorntest::OffscreenGL gl{kW, kH};
    VTDrawContext dc;
    HookedFrameSet* frameSet = new HookedFrameSet();
    VTView view{1};
};

TEST_F(FrameSetDrawing, NoFrameStillRunsTheHooksAndTheLegends) {
    Generate(*frameSet, {{1, 1}}, 1);
    VTColorLegend* parts = AddLegend(*frameSet, VTColorLegend::KIND_PARTS);
    parts->SetName("");
    ASSERT_TRUE(frameSet->SetNumPartAttributes(1));

    // Legends skipped: the window stays white.
    EXPECT_TRUE(frameSet->Draw(&dc, &view, VTFramePosition(0, -1), true, false));
    EXPECT_EQ(frameSet->before, 1);
    EXPECT_EQ(frameSet->after, 1);
    EXPECT_EQ(frameSet->lastFrameIndex, -1);
    // glFinish makes the drawing complete before the pixels are read back.
    glFinish();
    EXPECT_EQ(NonWhiteIn(0, kW, 0, kH), 0);

    EXPECT_TRUE(frameSet->Draw(&dc, &view, VTFramePosition(0, -1), false, false));
    EXPECT_EQ(frameSet->before, 2);
    EXPECT_EQ(frameSet->after, 2);
    glFinish();
    // The part legend stands in the left column.
    EXPECT_GT(NonWhiteIn(15, 15 + 25, 80, kH - 35), 100);
    // The only legend sits on the left, so the right-hand 60 pixels stay white.
    EXPECT_EQ(NonWhiteIn(kW - 60, kW, 0, kH), 0);

    // A frame index past the frames draws no frame, and no crash.
    EXPECT_TRUE(frameSet->Draw(&dc, &view, VTFramePosition(0, 7), true, false));
    // The hook is passed the out-of-range index 7 unchanged.
    EXPECT_EQ(frameSet->lastFrameIndex, 7);
}

TEST_F(FrameSetDrawing, OnlyTheChangedMaterialIsRecompiled) {
    ASSERT_TRUE(frameSet->SetNumPartAttributes(3));
    // One material display list is built per part attribute record, three here.
    ASSERT_TRUE(frameSet->UpdateDisplayLists(&dc, false));
    VTFrameSetDisplayLists* lists = dc.GetCurrentFrameSetDisplayLists();
    ASSERT_NE(lists, nullptr);
    VTDisplayListArray& materials = lists->GetMaterialLists();
    ASSERT_EQ(materials.GetNumLists(), 3);
    const GLuint first = materials.GetID(0);

    // List 0 is overwritten behind the frame set's back; its key stays.
    glNewList(materials.GetID(0), GL_COMPILE);
    const GLfloat odd[4] = {0.1f, 0.9f, 0.3f, 1.0f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, odd);
    ASSERT_FALSE(frameSet->GetPartAttributes(0)->GetMaterial().diffuseFront == VTColor(0.1f, 0.9f, 0.3f));
    glEndList();
    frameSet->GetPartAttributes(1)->SetDiffuse(VTColor(0.0f, 0.0f, 1.0f), true);
    // A non-forced update rebuilds only entries whose key differs from their record's material
    // revision. List 0 keeps its ID and its hand-made contents.
    ASSERT_TRUE(frameSet->UpdateDisplayLists(&dc, false));
    EXPECT_EQ(materials.GetID(0), first);
    // List 1's key now equals the revision after SetDiffuse, so it was rebuilt.
    EXPECT_EQ(materials.GetKey(1), frameSet->GetPartAttributes(1)->GetMaterialRevision());

    GLfloat diffuse[4] = {0, 0, 0, 0};
    glCallList(materials.GetID(0));
    glGetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
    EXPECT_NEAR(diffuse[1], 0.9f, 1e-3);  // not recompiled
    glCallList(materials.GetID(1));
    glGetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
    // List 1 now sets the new blue diffuse.
    EXPECT_FLOAT_EQ(diffuse[0], 0.0f);
    EXPECT_FLOAT_EQ(diffuse[2], 1.0f);

    // With force every entry is rebuilt.
    ASSERT_TRUE(frameSet->UpdateDisplayLists(&dc, true));
    glCallList(materials.GetID(0));
    glGetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
    const VTColor& own = frameSet->GetPartAttributes(0)->GetMaterial().diffuseFront;
    EXPECT_NEAR(diffuse[0], own.red, 1e-3);
    EXPECT_NEAR(diffuse[1], own.green, 1e-3);
    EXPECT_NEAR(diffuse[2], own.blue, 1e-3);
}

// The frame set's context object follows the frame it drew; while an
// animation runs it is marked inactive and forgets frame and model stamp
// (the part buffers themselves stay: see the buffer drawing tests).
TEST_F(FrameSetDrawing, ContextObjectIsInactiveWhileAnimating) {
    Generate(*frameSet, {{1, 1}, {2, 1}}, 2);
    // Vertex buffers are switched on in the view's render settings for the draws below.
    view.GetSettings()->GetRenderSettings()->SetUseVertexBuffers(true);
    ASSERT_TRUE(frameSet->UpdateContextObject(&dc));
    // The context object is found by the frame set's ID, 21, set in SetUp. It holds one entry per
    // part, two for this generated set.
    VTFrameSetCtxObj* object = dc.FindFrameSetContextObject(21);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetNumParts(), 2);

    ASSERT_TRUE(frameSet->Draw(&dc, &view, VTFramePosition(0, 1), true, false));
    EXPECT_TRUE(object->IsActive());
    EXPECT_EQ(object->GetFrameIndex(), 1);
    // After a normal draw the object records frame 1 and the current display model count.
    EXPECT_EQ(object->GetModelStamp(), frameSet->GetDisplayModelCount());

    view.GetAnimationControl()->SetAnimationRunning(true);
    ASSERT_TRUE(frameSet->Draw(&dc, &view, VTFramePosition(0, 0), true, false));
    EXPECT_FALSE(object->IsActive());
    EXPECT_EQ(object->GetFrameIndex(), -1);
    EXPECT_EQ(object->GetModelStamp(), -1);
    // Animation is switched back off so the view is left as it was.
    view.GetAnimationControl()->SetAnimationRunning(false);
}

TEST(FrameSetImageTextures, FollowTheEngineImages) {
    vorntest::OffscreenGL gl(64, 64);
    ASSERT_TRUE(gl.IsValid());
    VTDArireAPIInstance instance{1};
    ASSERT_TRUE(instance.Init());
    VTFrameSet* frameSet = new VTFrameSet();
    frameSet->SetID(12);
    ASSERT_GE(instance.GetDisplayManager()->GetFrameSetManager()->AddFrameSet(frameSet), 0);
    VTDataImageManager* images = instance.GetDataManager()->GetImageManager();
    ASSERT_NE(images, nullptr);

    VTRGBImage* image = new VTRGBImage();
    VTRefCountClass::AddRef(image);
    ASSERT_TRUE(image->Alloc(4, 4, false));
    // The first image gets index 0 and ID 0, and with no name of its own is named "ID:0".
    ASSERT_EQ(images->AddImage(image), 0);
    EXPECT_EQ(image->GetImageID(), 0);
    EXPECT_STREQ(image->GetName().GetStr(), "ID:0");
    VTRGBImage* twin = new VTRGBImage();
    twin->SetName("ID:0");
    VTRefCountClass::AddRef(twin);
    // A second image with a name already in use is refused with -1. The test's own reference is
    // then released.
    EXPECT_EQ(images->AddImage(twin), -1);  // a duplicate name
    VTRefCountClass::Release(twin);

    VTDrawContext dc;
    dc.SetRenderContext(&gl.Context());
    ASSERT_TRUE(frameSet->UpdateDisplayLists(&dc, false));
    VTDisplayListArray& textures = dc.GetCurrentFrameSetDisplayLists()->GetPartTextures();
    ASSERT_EQ(textures.GetNumLists(), 1);
    // There is one texture list per image. Its key is the image's change count and the array's
    // stamp is the manager's change counter, which are the values the next update compares.
    EXPECT_EQ(textures.GetKey(0), image->GetChangeCount());
    EXPECT_EQ(textures.GetSourceStamp(), images->GetChangeCounter());
    GLint alignment = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    // The texture upload leaves the unpack alignment back at 4.
    EXPECT_EQ(alignment, 4);  // restored

    // RemoveImages(nullptr) empties the manager and clears the image's manager index to -1.
    images->RemoveImages(nullptr);
    EXPECT_EQ(image->GetManagerIndex(), -1);
    ASSERT_TRUE(frameSet->UpdateDisplayLists(&dc, false));
    // The next update drops the texture lists of the removed image.
    EXPECT_EQ(textures.GetNumLists(), 0);
    dc.ReleaseRenderContext();
    VTRefCountClass::Release(image);
}

namespace {

// A draw context that shows the texture-coordinate multipliers it was given.
class FactorContext : public VTDrawContext {
public:
    // These accessors expose the protected multipliers that ApplyTextureMapping writes into the
    // context.
    float S() const { return m_texCoordFactors[0]; }
    float T() const { return m_texCoordFactors[1]; }
};

// A frame set (ID 12) of the engine instance whose one frame holds one part
// with its attribute record: a quad over [0, side] x [0, side] at z = 0.
// Null when it cannot be made.
VTPart* AddQuadFrameSet(VTDArireAPIInstance& instance, float side) {
    VTFrameSet* frameSet = new VTFrameSet();
    frameSet->SetID(12);
    // Any failure along the way returns null, and the calling test asserts on that.
    if (instance.GetDisplayManager()->GetFrameSetManager()->AddFrameSet(frameSet) < 0) return nullptr;
    VTFrame* frame = frameSet->CreateFrame();
    if (!frameSet->SetFrame(0, frame)) return nullptr;
    VTPart* part = frameSet->CreatePart();
    part->SetPartRef(VTItemRef(0, 0, 0, 0));
    // The part must be the frame's first, at index 0, and the set must have exactly one attribute
    // record for it.
    if (frame->AddPart(part) != 0 || !frameSet->SetNumPartAttributes(1)) return nullptr;
    VTNodes* nodes = new VTNodes();
    for (const VTVector& v : {VTVector(0, 0, 0), VTVector(side, 0, 0), VTVector(side, side, 0), VTVector(0, side, 0)})
        nodes->AddNode(v);
    VTDisplayNodes* display = new VTDisplayNodes();
    display->SetNodes(nodes);
    part->SetNodes(display);
    VTPartIFS* ifs = new VTPartIFS();
    const int quad[4] = {0, 1, 2, 3};
    // Room for one polygon of four indices is allocated, then filled with the quad 0, 1, 2, 3.
    const bool filled =
        ifs->GetIFS()->Allocate(1, 4, true, 0, false, false, false) && ifs->GetIFS()->AddPolygon(quad, 4, 0);
    ifs->GetIFS()->ComputePolygonSizeCode();
    part->SetPartIFS(ifs);
    // The part is returned only if the polygon went in and its bounding boxes could be computed.
    return filled && part->ComputeBoundingBoxes(true, true, true) ? part : nullptr;
}

}  // namespace

// Automatic image scale keeps the part texture's aspect: the shorter side's
// multiplier shrinks by the ratio; without it the set multipliers apply.
TEST(FrameSetImageTextures, TextureMappingKeepsTheImageAspect) {
    vorntest::OffscreenGL gl(64, 64);
    ASSERT_TRUE(gl.IsValid());
    VTDArireAPIInstance instance{1};
    ASSERT_TRUE(instance.Init());
    VTPart* part = AddQuadFrameSet(instance, 1.0f);
    ASSERT_NE(part, nullptr);
    VTFrameSet* frameSet = part->GetFrameSet();
    VTFrameSetPartAttributes* a = part->GetPartAttributes();
    a->SetTextureEnabled(true);
    a->SetAutoImageScale(true);

    VTDataImageManager* images = instance.GetDataManager()->GetImageManager();
    FactorContext dc;
    dc.SetRenderContext(&gl.Context());
    struct Case {
        int w, h;
        bool automatic;
        float s, t;
    };
    const Case cases[] = {
        {8, 4, true, 0.5f, 1.0f}, {4, 8, true, 1.0f, 0.5f}, {4, 4, true, 1.0f, 1.0f}, {8, 4, false, 2.0f, 3.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " auto " << c.automatic);
        // The manager is emptied each round so the new image is again at index 0, which the ASSERT
        // below expects.
        images->RemoveImages(nullptr);
        VTRGBImage* image = new VTRGBImage();
        VTRefCountClass::AddRef(image);
        ASSERT_TRUE(image->Alloc(c.w, c.h, false));
        ASSERT_EQ(images->AddImage(image), 0);
        a->SetTextureImage(image);
        VTRefCountClass::Release(image);
        // The texture lists are rebuilt for the new image before the mapping is applied.
        ASSERT_TRUE(frameSet->UpdateDisplayLists(&dc, false));
        a->SetAutoImageScale(c.automatic);
        // The scale flags are set after the list update and still take effect, since the
        // multipliers are worked out when ApplyTextureMapping runs.
        a->SetTextureImageScale(2.0f, 3.0f);
        EXPECT_EQ(part->ApplyTextureMapping(&dc), 1);
        EXPECT_FLOAT_EQ(dc.S(), c.s);
        EXPECT_FLOAT_EQ(dc.T(), c.t);
        // 2D texturing is switched off so the next case starts without it.
        dc.SetTexture2D(false);
    }
    images->RemoveImages(nullptr);
    dc.ReleaseRenderContext();
}

// A part whose texture image is named through its attributes draws that
// image (green on the left, blue on the right, flat in place of the part's
// red), also when it is not the engine's first image.
TEST(FrameSetImageTextures, PartDrawsTheImageItsAttributesName) {
    const int size = 64;
    vorntest::OffscreenGL gl(size, size);
    ASSERT_TRUE(gl.IsValid());
    VTDArireAPIInstance instance{1};
    ASSERT_TRUE(instance.Init());
    VTPart* part = AddQuadFrameSet(instance, 10.0f);
    ASSERT_NE(part, nullptr);
    VTFrameSet* frameSet = part->GetFrameSet();

    // A white image first, then the part's: two green columns, two blue.
    VTDataImageManager* images = instance.GetDataManager()->GetImageManager();
    // "white" is added first, so "wood" lands at index 1 and the part must find its image by name,
    // not by position.
    for (const char* name : {"white", "wood"}) {
        VTRGBImage* image = new VTRGBImage();
        VTRefCountClass::AddRef(image);
        image->SetName(name);
        ASSERT_TRUE(image->Alloc(4, 4, false));
        image->Fill(VTColorUbyte(255, 255, 255));
        if (std::string(name) == "wood")
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x)
                    image->SetPixel(x, y, x < 2 ? VTColorUbyte(0, 255, 0) : VTColorUbyte(0, 0, 255));
        ASSERT_GE(images->AddImage(image), 0);
        VTRefCountClass::Release(image);
    }
    VTFrameSetPartAttributes* a = part->GetPartAttributes();
    // With lighting off, filtering set to nearest and no tiling, each texel shows as its exact
    // colour, with no shading or blending.
    a->SetLighting(false);
    a->SetTextureEnabled(true);
    a->SetTextureTile(false);
    a->SetTextureFilterNearest(true);
    a->SetTexturePlane(0);
    a->SetAutoImageScale(false);
    VTPropertyValue name(VT_PS_PA_TX_TEXTURE_IMAGE_NAME);
    name.SetString("wood");
    bool notHandled = true;
    // Naming the image through the property is accepted, and the false notHandled shows the
    // attributes handled it themselves.
    EXPECT_TRUE(a->ApplyProperty(name, &notHandled));
    EXPECT_FALSE(notHandled);

    VTDrawContext dc;
    ASSERT_EQ(nullptr, dc.SetRenderContext(&gl.Context()));
    ASSERT_TRUE(dc.MakeCurrent());
    ASSERT_TRUE(dc.SetViewport(0, 0, size, size, 1));
    // An orthographic view of 0..10 in x and y matches the 10-unit quad, so the quad fills all 64
    // by 64 pixels.
    ASSERT_TRUE(dc.SetProjection(-50.0f, 50.0f, VTDrawContext::PROJECTION_ORTHOGRAPHIC,
                                 VTFloatRect(0.0f, 0.0f, 10.0f, 10.0f), 1));
    dc.UpdateModelViewMatrix();
    dc.SetLighting(false);
    ASSERT_TRUE(frameSet->UpdateDisplayLists(&dc, false));
    VTView view{1};
    // Clearing to black means any pixel the textured quad does not cover fails the colour checks.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    ASSERT_TRUE(part->Draw(&dc, view.GetSettings(), false, true, 0));
    glFinish();
    // Pixel x 8 falls in the left half (image columns 0 and 1, green) and x 56 in the right half
    // (columns 2 and 3, blue).
    EXPECT_EQ(gl.Pixel(8, 32), (RGB{0, 255, 0}));
    EXPECT_EQ(gl.Pixel(56, 32), (RGB{0, 0, 255}));
    dc.ReleaseRenderContext();
}
