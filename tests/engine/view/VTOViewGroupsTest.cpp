// A view's property groups: the class-101 settings, the ordered list of the
// whole view, and the embedded plots and curves filled from the data
// interface's 2D-plot blocks.
#include <gtest/gtest.h>

#include <cfloat>
#include <limits>
#include <vector>

#include "FakeDataInterface.h"
#include "VTOAPIInstance.h"
#include "VTOAPIPropertyIDs.h"
#include "VTODatabase.h"
#include "VTODropShadow.h"
#include "VTOFrameSet.h"
#include "VTOPlot.h"
#include "VTOProperties.h"
#include "VTOPropertyClasses.h"
#include "VTOView.h"
#include "VTOViewTextManager.h"

namespace viewgroupstest {

// A new group of the class with user ID 0 = view 1 and the further IDs.
VTPropertyGroupAPI* NewGroup(int type, std::vector<int> ids = {}) {
    VTPropertyGroupAPI* g = new VTPropertyGroupAPI();
    g->SetClassType(type);
    // User ID 0 (the view) is set only when the class reports user IDs at all.
    if (g->GetNumUserIDs() > 0) g->SetUserID(0, 1);
    // Further IDs fill slots 1 upward and stop at the class's count: with 3 user IDs and ids {9,
    // 0, 5}, slots 1 and 2 take 9 and 0 and the 5 is dropped.
    for (size_t i = 0; i < ids.size() && int(i) + 1 < g->GetNumUserIDs(); ++i) g->SetUserID(int(i) + 1, ids[i]);
    return g;
}

// Gathers the class type of each subgroup in list order, so two lists compare by their sequence of
// classes.
std::vector<int> Classes(const VTPropertyGroup& list) {
    std::vector<int> out;
    for (int i = 0; i < list.GetNumSubGroups(); ++i) out.push_back(list.GetSubGroup(i)->GetClassType());
    return out;
}

// Equal classes, further user IDs and properties (the view ID aside).
void ExpectSameGroups(const VTPropertyGroup& a, const VTPropertyGroup& b) {
    // ASSERT returns on a mismatch, so the index loop below never reads past the shorter list.
    ASSERT_EQ(Classes(a), Classes(b));
    for (int i = 0; i < a.GetNumSubGroups(); ++i) {
        // dynamic_cast gives null for a subgroup that is not a VTPropertyGroupAPI; the ASSERT then
        // stops before any dereference.
        const auto* ga = dynamic_cast<const VTPropertyGroupAPI*>(a.GetSubGroup(i));
        const auto* gb = dynamic_cast<const VTPropertyGroupAPI*>(b.GetSubGroup(i));
        ASSERT_TRUE(ga && gb);
        SCOPED_TRACE(ga->GetClassType());
        ASSERT_EQ(ga->GetNumUserIDs(), gb->GetNumUserIDs());
        // Slot 0 holds the view ID, which differs between writer and receiver (1 against 2 in the
        // round trip), so the comparison starts at slot 1.
        for (int u = 1; u < ga->GetNumUserIDs(); ++u) EXPECT_EQ(ga->GetUserID(u), gb->GetUserID(u));
        ASSERT_EQ(ga->GetNumProperties(), gb->GetNumProperties());
        for (int p = 0; p < ga->GetNumProperties(); ++p) {
            SCOPED_TRACE(ga->GetProperty(p)->GetID());
            EXPECT_EQ(ga->GetProperty(p)->GetID(), gb->GetProperty(p)->GetID());
            // Properties are matched by index, so the same IDs in another order count as a
            // difference; values compare through the property's own operator!=.
            EXPECT_FALSE(*ga->GetProperty(p) != *gb->GetProperty(p));
        }
    }
}

TEST(ViewGroups, APlainViewListsItsClassesInOrder) {
    VTView view(1);
    VTPropertyGroupAPI list;
    ASSERT_TRUE(view.GetAllPropertyGroups(list));
    // A fresh view without text items or plots writes exactly these six classes, settings first.
    std::vector<int> want = {VT_CT_VIEW_SETTINGS, VT_CT_BACKGROUND, VT_CT_NAVIGATION_CUBE, VT_CT_NAVIGATION_SETUP,
                             VT_CT_ANIMATION_CONTROL, VT_CT_LIGHTING};
    EXPECT_EQ(Classes(list), want);
    const auto* settings = dynamic_cast<const VTPropertyGroupAPI*>(list.GetSubGroup(0));
    // User ID 0 of the written settings group is the ID given to the view's constructor.
    EXPECT_EQ(settings->GetUserID(0), 1);
    // Both a string and a boolean setting are written even though neither was set.
    EXPECT_NE(settings->FindProperty(VT_PS_VS_IB_CUSTOMTEXT), nullptr);
    EXPECT_NE(settings->FindProperty(VT_PB_VS_SH_OVERLAY_MODEL_ON_SHADOW), nullptr);
}

TEST(ViewGroups, AWrittenListAppliedToAFreshViewIsWrittenAlike) {
    VTView source(1);
    source.SetTitle("Deck");
    source.SetPerspectiveProjection(false, false);
    source.GetSettings()->SetShowLegend(false);
    source.GetSettings()->GetInfoBox()->SetCustomText("one\ntwo");
    source.GetSettings()->GetAxisCross()->SetFixedAnchorOffset(12, 34);
    source.GetSettings()->GetFog()->SetDensity(0.25f);
    source.GetBackground()->SetType(2);
    // A text item is added so the round trip also carries a view-text group, not only settings and
    // background.
    VTViewTextItem* item = new VTViewTextItem();
    item->m_text = "note";
    source.GetTextManager()->AddItem(item);
    VTPropertyGroupAPI written;
    ASSERT_TRUE(source.GetAllPropertyGroups(written));

    VTView copy(2);
    // A view with ID 2 accepts groups whose user ID 0 is 1.
    ASSERT_TRUE(copy.ApplyAllPropertyGroups(written)) << copy.GetErrorCode();
    EXPECT_STREQ(copy.GetTitle().GetStr(), "Deck");
    EXPECT_FALSE(copy.IsPerspectiveProjection());
    VTPropertyGroupAPI again;
    ASSERT_TRUE(copy.GetAllPropertyGroups(again));
    // Writing the copy again must give the same classes, further IDs and properties; only the view
    // ID differs, and it is checked next.
    ExpectSameGroups(written, again);
    EXPECT_EQ(dynamic_cast<const VTPropertyGroupAPI*>(again.GetSubGroup(0))->GetUserID(0), 2);
}

TEST(ViewGroups, ClipDistancesApplyTogetherAndAZeroNearChangesNothing) {
    VTView view(1);
    float n0, f0;
    // The starting far distance is kept to show that setting only the near one leaves the far one
    // alone.
    view.GetClipPlanes(&n0, &f0);
    VTPropertyGroupAPI group;
    group.SetClassType(VT_CT_VIEW_SETTINGS);
    group.SetFloat(VT_PF_VS_CLIP_FRONT, 0.5f);
    ASSERT_TRUE(view.ApplyViewSettings(group));
    float n, f;
    view.GetClipPlanes(&n, &f);
    EXPECT_EQ(n, 0.5f);
    EXPECT_EQ(f, f0);
    // A near distance of 0 still lets the apply return true, yet both planes stay as they were:
    // near remains 0.5.
    group.SetFloat(VT_PF_VS_CLIP_FRONT, 0.0f);
    EXPECT_TRUE(view.ApplyViewSettings(group));
    view.GetClipPlanes(&n, &f);
    EXPECT_EQ(n, 0.5f);
    EXPECT_EQ(f, f0);
}

TEST(ViewGroups, AnImagePropertyOfAnotherTypeSetsNoImage) {
    // A file may give the logo and cube-face image IDs any value type.
    VTView view(1);
    VTPropertyGroupAPI settings;
    settings.SetClassType(VT_CT_VIEW_SETTINGS);
    // A vector where an image ID is expected neither sets a logo image nor fails the apply.
    settings.SetVector(VT_PG_VS_LO_LOGO_IMAGE, VTVector(1.0f, 2.0f, 3.0f));
    EXPECT_TRUE(view.ApplyViewSettings(settings));
    EXPECT_EQ(view.GetSettings()->GetLogo()->GetImage(), nullptr);
    VTPropertyGroupAPI list;
    VTPropertyGroupAPI* cube = NewGroup(VT_CT_NAVIGATION_CUBE);
    // A result ID for a cube-face image goes through the list path, which must still succeed.
    cube->SetResultID(VT_PG_NC_POS_X_IMAGE, VTResultID(12, 3));
    list.AddSubGroupAutoID(cube);
    EXPECT_TRUE(view.ApplyAllPropertyGroups(list)) << view.GetErrorCode();
}

TEST(ViewGroups, ProjectionFalseSwitchesToParallel) {
    VTView view(1);
    // Perspective is the default, so a false value is what shows a change.
    ASSERT_TRUE(view.IsPerspectiveProjection());
    VTPropertyGroupAPI group;
    group.SetClassType(VT_CT_VIEW_SETTINGS);
    group.SetBool(VT_PB_VS_PERSPECTIVE_PROJECTION, false);
    ASSERT_TRUE(view.ApplyViewSettings(group));
    EXPECT_FALSE(view.IsPerspectiveProjection());
}

TEST(ViewGroups, ClassSixHundredIsRefusedAloneAndIgnoredInAList) {
    VTView view(1);
    VTPropertyGroupAPI* group = NewGroup(600);
    group->SetString(VT_PS_VS_VIEW_TITLE, "not taken");
    // Applied directly, a class 600 group is refused even though it holds a settings property.
    EXPECT_FALSE(view.ApplyViewSettings(*group));
    VTPropertyGroupAPI list;
    list.AddSubGroupAutoID(group);
    // In a list the same group is passed over: the apply succeeds, the title is untouched and no
    // error is kept.
    EXPECT_TRUE(view.ApplyAllPropertyGroups(list));
    EXPECT_STRNE(view.GetTitle().GetStr(), "not taken");
    EXPECT_FALSE(view.HasError());
}

TEST(ViewGroups, AViewTextGroupForAnUnknownItemCreatesItemZero) {
    VTView view(1);
    VTPropertyGroupAPI list;
    // Item ID 7 in slot 1 matches no item; the created item has ID 0, not 7.
    VTPropertyGroupAPI* group = NewGroup(VT_CT_VIEW_TEXT, {7});
    list.AddSubGroupAutoID(group);
    ASSERT_TRUE(view.ApplyAllPropertyGroups(list));
    ASSERT_EQ(view.GetTextManager()->GetNumItems(), 1);
    EXPECT_EQ(view.GetTextManager()->GetItem(0)->GetID(), 0);
}


TEST(ViewGroups, TextItemGroupsCarryTheirIDsAndApplyBackToTheSameItems) {
    VTView view(4);
    VTViewTextItem* first = new VTViewTextItem();
    first->m_text = "first";
    VTViewTextItem* second = new VTViewTextItem();
    // The second item takes ID 3 while the first keeps 0, so the written groups show each item's
    // own ID after view ID 4.
    second->SetID(3);
    second->m_text = "second";
    ASSERT_GE(view.GetTextManager()->AddItem(first), 0);
    ASSERT_GE(view.GetTextManager()->AddItem(second), 0);
    VTPropertyGroupAPI list;
    ASSERT_TRUE(view.GetAllPropertyGroups(list));
    std::vector<std::vector<int>> userIDs;
    for (int i = 0; i < list.GetNumSubGroups(); ++i) {
        const auto* group = dynamic_cast<const VTPropertyGroupAPI*>(list.GetSubGroup(i));
        if (group->GetClassType() != VT_CT_VIEW_TEXT) continue;
        EXPECT_TRUE(group->IsValid());
        std::vector<int> ids;
        for (int u = 0; u < group->GetNumUserIDs(); ++u) ids.push_back(group->GetUserID(u));
        userIDs.push_back(ids);
    }
    // Each text group carries {view ID, item ID}, in the order the items were added.
    EXPECT_EQ(userIDs, (std::vector<std::vector<int>>{{4, 0}, {4, 3}}));

    // The view's own list applied back changes the two items in place.
    first->m_text = "changed";
    ASSERT_TRUE(view.ApplyAllPropertyGroups(list)) << view.GetErrorCode();
    ASSERT_EQ(view.GetTextManager()->GetNumItems(), 2);
    EXPECT_STREQ(view.GetTextManager()->FindItem(0)->m_text.GetStr(), "first");
    EXPECT_STREQ(view.GetTextManager()->FindItem(3)->m_text.GetStr(), "second");
}
TEST(ViewGroups, DropShadowPropertiesReachTheShadow) {
    VTView view(1);
    ASSERT_NE(view.GetSettings()->GetDropShadow(), nullptr);
    // The shadow exists from the start and is off, so a true VT_PB_VS_SH_SHOW is what switches it
    // on.
    EXPECT_FALSE(view.GetSettings()->GetDropShadow()->IsEnabled());
    VTPropertyGroupAPI group;
    group.SetClassType(VT_CT_VIEW_SETTINGS);
    group.SetBool(VT_PB_VS_SH_SHOW, true);
    ASSERT_TRUE(view.ApplyViewSettings(group));
    EXPECT_TRUE(view.GetSettings()->GetDropShadow()->IsEnabled());
}

TEST(ViewGroups, AFailingClassStopsTheListAndKeepsEarlierGroups) {
    VTView view(1);
    VTPropertyGroupAPI list;
    VTPropertyGroupAPI* settings = NewGroup(VT_CT_VIEW_SETTINGS);
    settings->SetString(VT_PS_VS_VIEW_TITLE, "applied");
    list.AddSubGroupAutoID(settings);
    // An animation frame the control does not have.
    list.AddSubGroupAutoID(NewGroup(VT_CT_ANIMATION_FRAME, {5}));
    // The list fails at the frame group, yet the settings group before it has already taken
    // effect.
    EXPECT_FALSE(view.ApplyAllPropertyGroups(list));
    EXPECT_STREQ(view.GetTitle().GetStr(), "applied");
    VTError error;
    // The failure stays on the view as an error with code, message, file and function.
    ASSERT_TRUE(view.GetError(error));
    EXPECT_EQ(error.GetCode(), 1300);
    EXPECT_STREQ(error.GetMessage().GetStr(), "Error applying Animation control settings");
    EXPECT_STREQ(error.GetFile().GetStr(), "VTOView");
    EXPECT_STREQ(error.GetFunction().GetStr(), "ApplyAllPropertyGroups()");
}

// A view over a frame set whose database's (fake) reader holds 2D-plot
// blocks: block 40 is plot 0, with x and y values given per test.
class ViewPlotGroups : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_instance.Init());
        vorntest::FakeInterfaceScript& script = m_install.Script();
        // The block count is read through m_numPlots at each call, so a test may set it to 0
        // before applying.
        script.num2DPlots = [this] { return m_numPlots; };
        // Only block 40 is found, as plot index 0; any other block ID gives -1.
        script.find2DPlot = [](int id) { return id == 40 ? 0 : -1; };
        // Each read hands out the current m_x and m_y, whose sizes may differ, as one test uses.
        script.getPlotValues = [this](int, int, int, VTFloatArray* x, VTFloatArray* y) {
            x->SetValues(m_x.data(), int(m_x.size()));
            y->SetValues(m_y.data(), int(m_y.size()));
            return true;
        };
        // Database ID 3 is the one the frame generator is pointed at below, which links the view's
        // frame set to the fake reader.
        m_db = new VTDatabase();
        m_db->SetID(3);
        ASSERT_GE(m_instance.GetDataManager()->m_apDatabases.Add(m_db), 0);
        VTStringArray names;
        names.Set(0, "plots.vtf");
        m_db->SetFileNames(names);
        ASSERT_TRUE(m_db->Open(nullptr));
        VTFrameSet* frameSet = new VTFrameSet();
        frameSet->SetID(11);
        ASSERT_GE(m_instance.GetDisplayManager()->GetFrameSetManager()->AddFrameSet(frameSet), 0);
        frameSet->GetFrameGenerator()->SetDatabaseID(3);
        frameSet->SetNumFrames(1);
        m_view.SetOwner(m_instance.GetDisplayManager()->GetViewManager());
        ASSERT_GE(m_view.AddFrameSet(frameSet), 0);
        m_view.SetCurrentFramePosition(VTFramePosition(0, 0));
        m_view.SetViewport(0, 0, 400, 300);
    }
    void TearDown() override { m_view.RemoveFrameSets(0); }

    // A curve group with user IDs view 1, plot ID and curve ID, reading x from variable 0 and y
    // from variable 1 of the given block.
    VTPropertyGroupAPI* Curve(int plotID, int curveID, int block) {
        VTPropertyGroupAPI* g = NewGroup(VT_CT_EMBEDDED_2D_PLOT_CURVE, {plotID, curveID});
        g->SetString(VT_PS_EC_NAME, "load");
        g->SetInt(VT_PI_EC_2DPLOT_BLOCK_ID, block);
        g->SetInt(VT_PI_EC_2DPLOT_VARIABLE_IDX_X, 0);
        g->SetInt(VT_PI_EC_2DPLOT_VARIABLE_IDX_Y, 1);
        return g;
    }
    vorntest::FakeInterfaceScript& Script() { return m_install.Script(); }

    // Declared first: installed before the data manager registers the reader.
    vorntest::FakeVTFReaderInstall m_install;
    VTDArireAPIInstance m_instance{1};
    VTDatabase* m_db = nullptr;
    VTView m_view{1};
    int m_numPlots = 1;
    // Four points whose largest y is 4; tests may replace both arrays before applying.
    std::vector<float> m_x{0.0f, 1.0f, 2.0f, 3.0f};
    std::vector<float> m_y{0.0f, 2.0f, 1.0f, 4.0f};
};

TEST_F(ViewPlotGroups, PlotGroupsAreSkippedWithoutPlotBlocks) {
    // With no plot blocks, both the plot group and the curve group are passed over, even the curve
    // of plot 9 that fails in the next test.
    m_numPlots = 0;
    VTPropertyGroupAPI list;
    list.AddSubGroupAutoID(NewGroup(VT_CT_EMBEDDED_2D_PLOT, {0}));
    list.AddSubGroupAutoID(Curve(9, 0, 40));
    EXPECT_TRUE(m_view.ApplyAllPropertyGroups(list));
    EXPECT_EQ(m_view.GetNumPlots(), 0);
    EXPECT_FALSE(m_view.HasError());
}

TEST_F(ViewPlotGroups, ACurveOfAMissingPlotEndsWithCode1007) {
    VTPropertyGroupAPI list;
    // No plot group precedes the curve and plot 9 does not exist, so the apply fails.
    list.AddSubGroupAutoID(Curve(9, 0, 40));
    EXPECT_FALSE(m_view.ApplyAllPropertyGroups(list));
    VTError error;
    ASSERT_TRUE(m_view.GetError(error));
    EXPECT_EQ(error.GetCode(), 1007);
    EXPECT_STREQ(error.GetMessage().GetStr(), "An embedded 2D curve referes a 2D block that is not found");
}

TEST_F(ViewPlotGroups, ANewPlotGivenOnlyXMinKeepsBothXBoundsAutomatic) {
    VTPropertyGroupAPI list;
    VTPropertyGroupAPI* plot = NewGroup(VT_CT_EMBEDDED_2D_PLOT, {4});
    // Only X min is given: the new plot keeps both x bounds automatic, while y, given both bounds,
    // turns both off.
    plot->SetFloat(VT_PF_EP_X_MIN, 2.0f);
    plot->SetFloat(VT_PF_EP_Y_MIN, -1.0f);
    plot->SetFloat(VT_PF_EP_Y_MAX, 1.0f);
    list.AddSubGroupAutoID(plot);
    ASSERT_TRUE(m_view.ApplyAllPropertyGroups(list));
    ASSERT_EQ(m_view.GetNumPlots(), 1);
    VTPlot* p = m_view.GetPlot(0);
    // The plot takes ID 4 from user ID 1 of its group.
    EXPECT_EQ(p->GetID(), 4);
    EXPECT_TRUE(p->GetXAxis()->m_bAutoMin);
    EXPECT_TRUE(p->GetXAxis()->m_bAutoMax);
    EXPECT_FALSE(p->GetYAxis()->m_bAutoMin);
    EXPECT_FALSE(p->GetYAxis()->m_bAutoMax);
    // The instance's plot manager counts the new plot as well.
    EXPECT_EQ(m_instance.GetDisplayManager()->GetPlotManager()->GetNumPlots(), 1);
}

TEST_F(ViewPlotGroups, CurveValuesLoadOnceAndWrittenCurvesCarryMinusOne) {
    VTPropertyGroupAPI list;
    list.AddSubGroupAutoID(NewGroup(VT_CT_EMBEDDED_2D_PLOT, {0}));
    // Curve 3 of plot 0 reads block 40, which the fake reader finds as plot index 0.
    list.AddSubGroupAutoID(Curve(0, 3, 40));
    ASSERT_TRUE(m_view.ApplyAllPropertyGroups(list)) << m_view.GetErrorCode();
    ASSERT_EQ(m_view.GetNumPlots(), 1);
    VTPlotCurve* curve = m_view.GetPlot(0)->GetCurveByID(3);
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->GetNumPoints(), 4);
    float mx = 0.0f;
    m_view.GetPlot(0)->GetYAxis()->GetRange(nullptr, &mx);
    // The y values reach 4, so the axis maximum is at least 4.
    EXPECT_GE(mx, 4.0f);
    EXPECT_EQ(Script().Count("GetPlotValues"), 1);

    VTPropertyGroupAPI written;
    ASSERT_TRUE(m_view.GetAllPropertyGroups(written));
    const VTPropertyGroup* last = written.GetSubGroup(written.GetNumSubGroups() - 1);
    ASSERT_EQ(last->GetClassType(), VT_CT_EMBEDDED_2D_PLOT_CURVE);
    // Written curves carry -1 for the block and both variable indices.
    EXPECT_EQ(last->GetInt(VT_PI_EC_2DPLOT_BLOCK_ID, 0), -1);
    EXPECT_EQ(last->GetInt(VT_PI_EC_2DPLOT_VARIABLE_IDX_X, 0), -1);
    EXPECT_EQ(last->GetInt(VT_PI_EC_2DPLOT_VARIABLE_IDX_Y, 0), -1);
    // Applied again with those -1 indices, the curve keeps its 4 points and the reader is not
    // asked a second time.
    ASSERT_TRUE(m_view.ApplyAllPropertyGroups(written));
    EXPECT_EQ(Script().Count("GetPlotValues"), 1) << "written groups do not reload";
    EXPECT_EQ(curve->GetNumPoints(), 4);
}

// Values and placements from files: unequal arrays, huge and NaN
// placements; clean under the sanitizers.
TEST_F(ViewPlotGroups, MismatchedCurveArraysAndHugePlacementsStaySound) {
    // Six x values against two y values: the curve keeps the shorter count, 2.
    m_x = {0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f};
    m_y = {1.0f, 2.0f};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    VTPropertyGroupAPI list;
    VTPropertyGroupAPI* plot = NewGroup(VT_CT_EMBEDDED_2D_PLOT, {0});
    plot->SetBool(VT_PB_EP_RELATIVE_PLACEMENT, false);
    // Absolute placement from extreme values; the checks below show -1e30 and FLT_MAX ending at
    // -268435456 and 268435456 pixels and NaN at 0.
    plot->SetFloat(VT_PF_EP_POS_LEFT, -1e30f);
    plot->SetFloat(VT_PF_EP_POS_BOTTOM, nan);
    plot->SetFloat(VT_PF_EP_POS_RIGHT, FLT_MAX);
    plot->SetFloat(VT_PF_EP_POS_TOP, 3e9f);
    // A negative background alpha must be taken without failing the apply.
    plot->SetInt(VT_PI_EP_BACKGROUND_ALPHA, -7);
    list.AddSubGroupAutoID(plot);
    list.AddSubGroupAutoID(Curve(0, 0, 40));
    // The second plot keeps relative placement with extreme edges and a NaN x minimum; it only has
    // to be applied and written without failing.
    VTPropertyGroupAPI* relative = NewGroup(VT_CT_EMBEDDED_2D_PLOT, {1});
    relative->SetFloat(VT_PF_EP_POS_LEFT, -FLT_MAX);
    relative->SetFloat(VT_PF_EP_POS_RIGHT, 1e38f);
    relative->SetFloat(VT_PF_EP_X_MIN, nan);
    relative->SetFloat(VT_PF_EP_X_MAX, FLT_MAX);
    list.AddSubGroupAutoID(relative);
    ASSERT_TRUE(m_view.ApplyAllPropertyGroups(list));
    ASSERT_EQ(m_view.GetNumPlots(), 2);
    VTPlot* p = m_view.GetPlot(0);
    EXPECT_EQ(p->GetCurve(0)->GetNumPoints(), 2);
    EXPECT_FALSE(p->IsRelativePlacement());
    EXPECT_EQ(p->GetPixelPlacement().x0, -268435456);
    EXPECT_EQ(p->GetPixelPlacement().y0, 0);
    EXPECT_EQ(p->GetPixelPlacement().x1, 268435456);
    // Ranges and layout are recomputed on these values, then the whole view is written once more.
    p->UpdateRanges();
    p->UpdateLayout(nullptr);
    VTPropertyGroupAPI written;
    EXPECT_TRUE(m_view.GetAllPropertyGroups(written));
}

}  // namespace viewgroupstest
