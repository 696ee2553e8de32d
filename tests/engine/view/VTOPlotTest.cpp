// Embedded plots: nice-number axes, viewports, curves, the layout and the
// drawing read back from an off-screen context.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

#include "GLTestSupport.h"
#include "VTODrawContext.h"
#include "VTOPlot.h"

namespace plottest {

using vorntest::RGB;

// Tests the plot classes in two ways: VTPlotAxis, VTPlotViewport, VTPlotCurve and the static
// VTPlot::ContrastColor are checked as plain objects, and the PlotDrawTest fixture draws a whole
// VTPlot into an off-screen OpenGL context and counts the pixels read back. Each drawing test sets
// placement, alpha, colours or curves on the fixture's one plot and calls Draw. It then checks the
// layout flags (HasRoomForPlot, HasRoomForLegend and the others), the area viewport or the pixels.
// Values copies a std::vector into a VTFloatArray so curve data can be written inline.
VTFloatArray Values(const std::vector<float>& v) {
    VTFloatArray a;
    a.SetValues(v.data(), static_cast<int>(v.size()));
    return a;
}

// One axis case: the data range and flags in, the ticks out.
struct AxisCase {
    const char* name;
    float min, max;
    float step;  // 0: automatic
    bool autoMin, autoMax, fixedRange;
    // The expected bounds are read back with GetRange; wantStep and the two labels are checked
    // only when wantCount is non-zero.
    float wantMin, wantMax, wantStep;
    int wantCount;
    const char* firstLabel;
    const char* lastLabel;
};

TEST(PlotAxis, NiceNumberTicksTable) {
    // Row one traces the automatic case: 7.3 is stepped by 1 and the top bound rounds up to 8, so
    // the ticks are 0, 1, ..., 8, nine of them. In the last row the step of 0.1 and both bounds
    // are fixed, and the first label must still read "0" although the minimum is -1.2e-8.
    const AxisCase cases[] = {
        {"0 to 7.3", 0.0f, 7.3f, 0.0f, true, true, false, 0.0f, 8.0f, 1.0f, 9, "0", "8"},
        // The widened ranges alone (fixed range keeps the bounds off the
        // ticks); the step is whatever VTNiceNumber makes of a tenth.
        {"all 5, bounds kept", 5.0f, 5.0f, 0.0f, true, true, true, 4.5f, 5.5f, 0.0f, 0, "", ""},
        {"all 0, bounds kept", 0.0f, 0.0f, 0.0f, true, true, true, 0.0f, 1.0f, 0.0f, 0, "", ""},
        {"empty range", 1e30f, -1e30f, 0.0f, true, true, true, 0.0f, 1.0f, 0.0f, 0, "", ""},
        {"tick near zero", -1.2e-8f, 0.5f, 0.1f, false, false, false, -1.2e-8f, 0.5f, 0.1f, 6, "0", "0.5"},
    };
    for (const AxisCase& c : cases) {
        SCOPED_TRACE(c.name);
        VTPlotAxis axis;
        axis.m_bAutoMin = c.autoMin;
        axis.m_bAutoMax = c.autoMax;
        axis.m_bFixedRange = c.fixedRange;
        // A step of 0 leaves the axis on its automatic step.
        if (c.step > 0.0f) {
            axis.m_bAutoStep = false;
            axis.m_fTickStep = c.step;
        }
        // SetRange works out the widened bounds, the step, the tick count and the labels in one
        // call, and every read below depends on it.
        axis.SetRange(c.min, c.max);
        float mn, mx;
        axis.GetRange(&mn, &mx);
        EXPECT_NEAR(mn, c.wantMin, 1e-5);
        EXPECT_NEAR(mx, c.wantMax, 1e-5);
        // Rows with wantCount 0 check only the bounds.
        if (c.wantCount == 0) continue;
        EXPECT_NEAR(axis.m_fTickStep, c.wantStep, 1e-6);
        ASSERT_EQ(axis.m_iTickCount, c.wantCount);
        ASSERT_EQ(axis.m_tickLabels.GetNumItems(), c.wantCount);
        EXPECT_STREQ(axis.m_tickLabels[0].GetStr(), c.firstLabel);
        EXPECT_STREQ(axis.m_tickLabels[c.wantCount - 1].GetStr(), c.lastLabel);
    }
}

TEST(PlotAxis, ZeroToSevenPointThreeLabelsEveryWholeNumber) {
    VTPlotAxis axis;
    axis.SetRange(0.0f, 7.3f);
    ASSERT_EQ(axis.m_iTickCount, 9);
    // Each label is the plain integer, with no decimal point or trailing zeros.
    for (int i = 0; i < 9; ++i) EXPECT_STREQ(axis.m_tickLabels[i].GetStr(), std::to_string(i).c_str());
}

TEST(PlotAxis, TooManyIntervalsDoubleTheStepAndNeverPassAHundredTicks) {
    const float steps[] = {0.001f, 1e-6f, 1e-12f};
    for (float step : steps) {
        // A fixed step of 0.001 on 0..1 would give 1000 intervals; the axis must raise the step
        // until the count is at most 100, with automatic and with fixed bounds alike.
        for (bool autoBounds : {true, false}) {
            SCOPED_TRACE(step);
            VTPlotAxis axis;
            axis.m_bAutoStep = false;
            axis.m_fTickStep = step;
            axis.m_bAutoMin = axis.m_bAutoMax = autoBounds;
            axis.SetRange(0.0f, 1.0f);
            EXPECT_LE(axis.m_iTickCount, 100);
            EXPECT_GT(axis.m_iTickCount, 1);
            // Each requested step here leaves far more than 100 intervals, so the final step is
            // always larger than the one asked for.
            EXPECT_GT(axis.m_fTickStep, step);
            float mn, mx;
            axis.GetRange(&mn, &mx);
            // The interval count comes from the final bounds and step; 99.5 allows for float
            // rounding of a count of at most 99.
            EXPECT_LE((mx - mn) / axis.m_fTickStep, 99.5f);
        }
    }
}

TEST(PlotAxis, HostileRangesEndWithBoundedTicks) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float cases[][2] = {{nan, 1.0f}, {-FLT_MAX, FLT_MAX}, {-1e38f, 1e38f}, {1e-38f, 2e-38f}, {5.0f, -5.0f}};
    for (const auto& c : cases) {
        VTPlotAxis axis;
        axis.SetRange(c[0], c[1]);
        // The cases are NaN, the whole float range, values near the smallest normal float and a
        // reversed range; only the limits on the tick count and on the label count are checked,
        // not the values.
        EXPECT_GE(axis.m_iTickCount, 0);
        EXPECT_LE(axis.m_iTickCount, 100);
        EXPECT_EQ(axis.m_tickLabels.GetNumItems(), axis.m_iTickCount);
    }
}

TEST(PlotViewport, MapFromTakesPixelsAcrossAndAZeroSourceGivesTheOrigin) {
    VTPlotViewport pixels, data;
    pixels.SetOrigin(10, 20);
    pixels.SetSize(100, 50);
    pixels.SetRange(0.0f, 100.0f, 0.0f, 50.0f);
    data.SetOrigin(30, 30);
    data.SetSize(50, 20);
    data.SetRange(0.0f, 5.0f, -1.0f, 1.0f);
    float x, y;
    // (5, 1) is the top-right corner of the data area. In y it lands at screen 30 + 20 = 50, which
    // is 30 pixels above the pixels viewport's origin at 20, and a range of 0..50 over 50 pixels
    // maps that to 30.
    pixels.MapFrom(5.0f, 1.0f, data, &x, &y);
    EXPECT_FLOAT_EQ(x, 70.0f);  // 50 pixels into the data area, which starts 20 in
    EXPECT_FLOAT_EQ(y, 30.0f);
    // The source here is a default-constructed viewport, and the mapped point must come out as
    // exactly the origin.
    VTPlotViewport zero;
    pixels.MapFrom(3.0f, 4.0f, zero, &x, &y);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 0.0f);
}

TEST(PlotCurve, UnequalArraysGiveTheShorterCount) {
    VTPlotCurve curve;
    // The arrays hold 5 and 3 values. Only the first three pairs, (0,10), (1,20) and (2,5), are
    // kept, so the x range ends at 2, not 4.
    ASSERT_TRUE(curve.SetData(Values({0, 1, 2, 3, 4}), Values({10, 20, 5})));
    EXPECT_EQ(curve.GetNumPoints(), 3);
    EXPECT_EQ(curve.GetXValues().GetNumItems(), 3);
    EXPECT_EQ(curve.GetYValues().GetNumItems(), 3);
    EXPECT_EQ(curve.GetXRange().max, 2.0f);
    EXPECT_EQ(curve.GetYRange().max, 20.0f);
    // One value against none still returns true but leaves no points.
    ASSERT_TRUE(curve.SetData(Values({1}), Values({})));
    EXPECT_EQ(curve.GetNumPoints(), 0);
}

TEST(Plot, ContrastColorInvertsColoursWithinFiveOfTheBackground) {
    const VTColorUbyte bg(0, 0, 200);
    struct {
        VTColorUbyte in, out;
    } cases[] = {{{0, 0, 200}, {255, 255, 55}},
                 {{5, 5, 195}, {250, 250, 60}},
                 {{6, 0, 200}, {6, 0, 200}},
                 {{255, 255, 255}, {255, 255, 255}}};
    // Each channel is compared with the background. (5, 5, 195) is at most 5 off on every channel,
    // so each channel becomes 255 minus itself, giving (250, 250, 60). (6, 0, 200) is 6 off in red
    // and comes back unchanged, and so does white.
    for (const auto& c : cases) EXPECT_EQ(VTPlot::ContrastColor(c.in, bg), c.out);
}

TEST(Plot, HugeAndNaNPlacementsAreHeldWithinPixels) {
    VTPlot plot;
    plot.SetViewRect(0, 0, 800, 600);
    // The placement fractions are ±1e30, -FLT_MAX and NaN in an 800 x 600 view. The pixel
    // rectangle is clamped so that x is -268435456 and the width twice that, and the NaN top still
    // gives a finite height.
    plot.SetRelativePlacement(-1e30f, -FLT_MAX, 1e30f, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(plot.GetPlotViewport().GetX(), -268435456);
    EXPECT_EQ(plot.GetPlotViewport().GetWidth(), 2 * 268435456);
    EXPECT_EQ(plot.GetPlotViewport().GetHeight(), 268435456);
    // A pixel placement at the int limits is held to the same width as above.
    plot.SetPixelPlacement(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    EXPECT_EQ(plot.GetPlotViewport().GetWidth(), 2 * 268435456);
    // UpdateLayout is given a null draw context here, and the clamped area still counts as room
    // for a plot.
    plot.UpdateLayout(nullptr);
    EXPECT_TRUE(plot.HasRoomForPlot());
}

// A plot drawn into a 300 x 200 off-screen context cleared to red.
class PlotDrawTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 300;
    static constexpr int kHeight = 200;
    // SetRenderContext returns null on success. The viewport, the default state and the red clear
    // all come before the plot is made, so every test starts from red pixels.
    void SetUp() override {
        ASSERT_TRUE(m_gl.IsValid());
        ASSERT_EQ(nullptr, m_dc.SetRenderContext(&m_gl.Context()));
        ASSERT_TRUE(m_dc.MakeCurrent());
        ASSERT_TRUE(m_dc.SetViewport(0, 0, kWidth, kHeight, 1));
        m_dc.SetDefaultState();
        glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // The fixture holds one reference to the plot, and the Release in TearDown balances it.
        m_plot = new VTPlot();
        VTRefCountClass::AddRef(m_plot);
        m_plot->SetViewRect(0, 0, kWidth, kHeight);
    }
    void TearDown() override {
        VTRefCountClass::Release(m_plot);
        m_dc.ReleaseRenderContext();
    }
    // A curve in green from (0, 0) to (10, 10).
    VTPlotCurve* AddLine(const VTString& name = "c") {
        VTPlotCurve* curve = new VTPlotCurve();
        curve->SetName(name);
        curve->SetLineColor(VTColorUbyte(0, 255, 0));
        curve->SetData(Values({0, 5, 10}), Values({0, 5, 10}));
        m_plot->AddCurve(curve);
        return curve;
    }
    // ReadPixels is read as tightly packed RGB triples, so the loop steps by 3 and ignores a
    // partial triple at the end.
    int Count(const RGB& color) {
        const std::vector<unsigned char> px = m_gl.ReadPixels();
        int n = 0;
        for (size_t i = 0; i + 2 < px.size(); i += 3)
            if (px[i] == color.r && px[i + 1] == color.g && px[i + 2] == color.b) ++n;
        return n;
    }
    // A pixel counts when each of its channels is within the tolerance of the given colour.
    int CountNear(const RGB& color, int tolerance) {
        const std::vector<unsigned char> px = m_gl.ReadPixels();
        int n = 0;
        for (size_t i = 0; i + 2 < px.size(); i += 3)
            if (std::abs(px[i] - color.r) <= tolerance && std::abs(px[i + 1] - color.g) <= tolerance &&
                std::abs(px[i + 2] - color.b) <= tolerance)
                ++n;
        return n;
    }

    vorntest::OffscreenGL m_gl{kWidth, kHeight};
    VTDrawContext m_dc;
    VTPlot* m_plot = nullptr;
};

TEST_F(PlotDrawTest, AlphaTwoFiftyFiveIsOpaqueAndOtherValuesBlend) {
    m_plot->SetBackgroundAlpha(255);
    m_plot->m_textColor = VTColorUbyte(0, 0, 200);  // the message drawn inverted, not in red
    ASSERT_TRUE(m_plot->Draw(&m_dc, nullptr));
    // Pixel (2, 2) shows the plot background drawn opaque.
    EXPECT_EQ(m_gl.Pixel(2, 2), (RGB{0, 0, 200}));
    glClear(GL_COLOR_BUFFER_BIT);
    // Alpha 170 over the red clear: red is 255 × 85/255 = 85 and blue is 200 × 170/255 ≈ 133, each
    // with 2 allowed for rounding.
    m_plot->SetBackgroundAlpha(170);
    ASSERT_TRUE(m_plot->Draw(&m_dc, nullptr));
    const RGB p = m_gl.Pixel(2, 2);
    EXPECT_NEAR(p.r, 85, 2);
    EXPECT_EQ(p.g, 0);
    EXPECT_NEAR(p.b, 133, 2);
}

TEST_F(PlotDrawTest, ANarrowPlotShowsTheMessageAndNoCurves) {
    m_plot->SetPixelPlacement(10, 10, 114, 190);  // 104 wide
    m_plot->SetBackgroundAlpha(255);
    ASSERT_TRUE(m_plot->Draw(&m_dc, nullptr));
    EXPECT_FALSE(m_plot->HasRoomForPlot());
    // White pixels on the otherwise blue image show the message; the message text itself appears
    // only in the failure output.
    EXPECT_GT(Count({255, 255, 255}), 0) << "\"No plot data to display\"";
    glClear(GL_COLOR_BUFFER_BIT);
    AddLine();
    ASSERT_TRUE(m_plot->Draw(&m_dc, nullptr));
    EXPECT_FALSE(m_plot->HasRoomForPlot());
    EXPECT_GT(Count({255, 255, 255}), 0) << "\"No room to display curves\"";
    // The tolerance is 60 around pure green, and no pixel may match it while there is no room for
    // the curve.
    EXPECT_EQ(CountNear({0, 255, 0}, 60), 0) << "no curve";
    // One pixel wider there is room, and the curve shows.
    glClear(GL_COLOR_BUFFER_BIT);
    // 105 pixels wide is the first width the layout accepts.
    m_plot->SetPixelPlacement(10, 10, 115, 190);
    ASSERT_TRUE(m_plot->Draw(&m_dc, nullptr));
    EXPECT_TRUE(m_plot->HasRoomForPlot());
    EXPECT_GT(CountNear({0, 255, 0}, 60), 0);
}

TEST_F(PlotDrawTest, WideYTickLabelsLeaveCurvesWithoutLabelsAndTitles) {
    m_plot->SetPixelPlacement(0, 0, 112, 200);
    m_plot->m_bShowLegend = false;
    VTPlotCurve* curve = AddLine();
    // Y values of ±123456 make the tick labels so wide that a 112-pixel plot drops the labels, the
    // axis titles and the title, but still draws the curve.
    curve->SetData(Values({0, 1, 2}), Values({-123456.0f, 0.0f, 123456.0f}));
    // The ranges are updated from the new data before the draw.
    m_plot->UpdateRanges();
    ASSERT_TRUE(m_plot->Draw(&m_dc, nullptr));
    EXPECT_TRUE(m_plot->HasRoomForPlot());
    EXPECT_FALSE(m_plot->HasRoomForTickLabels());
    EXPECT_FALSE(m_plot->HasRoomForAxisTitles());
    EXPECT_FALSE(m_plot->HasRoomForTitle());
    EXPECT_GT(CountNear({0, 255, 0}, 60), 0);
    // A wide plot has room for all three.
    m_plot->SetPixelPlacement(0, 0, 300, 200);
    ASSERT_TRUE(m_plot->Draw(&m_dc, nullptr));
    EXPECT_TRUE(m_plot->HasRoomForTickLabels());
    EXPECT_TRUE(m_plot->HasRoomForAxisTitles());
    EXPECT_TRUE(m_plot->HasRoomForTitle());
}

TEST_F(PlotDrawTest, ATooWideLegendIsLeftOutAndTheAreaReachesFifteenFromTheRight) {
    AddLine("a curve whose name is far too long to fit beside the curve area of this plot");
    ASSERT_TRUE(m_plot->Draw(&m_dc, nullptr));
    EXPECT_FALSE(m_plot->HasRoomForLegend());
    // area is a reference into the plot, so it is read again after the second Draw.
    const VTPlotViewport& area = m_plot->GetAreaViewport();
    // With no legend, the curve area's right edge stops 15 pixels short of the plot's edge, at
    // 285.
    EXPECT_EQ(area.GetX() + area.GetWidth(), kWidth - 15);
    // A short name fits.
    m_plot->GetCurve(0)->SetName("a");
    // The layout is marked as needed so that the next Draw measures the shorter name.
    m_plot->SetLayoutNeeded();
    ASSERT_TRUE(m_plot->Draw(&m_dc, nullptr));
    EXPECT_TRUE(m_plot->HasRoomForLegend());
    // The area now ends further left, leaving room for the legend.
    EXPECT_LT(area.GetX() + area.GetWidth(), kWidth - 15);
}

TEST_F(PlotDrawTest, ATextColourCloseToTheBackgroundIsDrawnInverted) {
    m_plot->SetBackgroundAlpha(255);
    // (3, 2, 204) is within 5 of the (0, 0, 200) background on each channel, so the text shows as
    // (252, 253, 51), which is 255 minus each channel, and never in its own colour.
    m_plot->m_textColor = VTColorUbyte(3, 2, 204);
    ASSERT_TRUE(m_plot->Draw(&m_dc, nullptr));
    EXPECT_GT(Count({252, 253, 51}), 0);
    EXPECT_EQ(Count({3, 2, 204}), 0);
}

TEST_F(PlotDrawTest, MarkerLinesAtTheUndefinedPositionAreNotDrawn) {
    m_plot->SetBackgroundAlpha(255);
    m_plot->m_bShowLegend = false;
    m_plot->m_markerColor = VTColorUbyte(255, 0, 255);
    AddLine();
    ASSERT_TRUE(m_plot->Draw(&m_dc, nullptr));
    // Before the marker is set, its position is the undefined default, and no magenta line is
    // drawn.
    EXPECT_EQ(Count({255, 0, 255}), 0);
    m_plot->m_fMarkerX = 5.0f;
    ASSERT_TRUE(m_plot->Draw(&m_dc, nullptr));
    // With the marker at x = 5, inside the curve's 0..10 range, a line of more than 20 pixels
    // appears.
    EXPECT_GT(Count({255, 0, 255}), 20);
}

TEST_F(PlotDrawTest, DrawingRestoresTheViewportAndProjection) {
    const VTFloatRect window(-2.0f, -1.0f, 2.0f, 1.0f);
    // A perspective projection is set on the draw context first, and Draw must leave the viewport
    // width, the projection kind and the frustum as they are set here.
    ASSERT_TRUE(m_dc.SetProjection(1.0f, 10.0f, VTDrawContext::PROJECTION_PERSPECTIVE, window, 1));
    AddLine();
    m_plot->SetRelativePlacement(0.0f, -1.0f, 1.0f, 1.0f);
    ASSERT_TRUE(m_plot->Draw(&m_dc, nullptr));
    EXPECT_EQ(m_dc.GetViewport()[2], kWidth);
    EXPECT_EQ(m_dc.GetProjectionKind(), VTDrawContext::PROJECTION_PERSPECTIVE);
    EXPECT_EQ(m_dc.GetFrustumRect(), window);
}

}  // namespace plottest
