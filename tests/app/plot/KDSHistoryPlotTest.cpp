// The history plot over the ten steps of a result file: the default control
// plot after opening, the spin box, the slider on release, dragging on the
// canvas, the step range, clearing and refreshing, and steps outside the
// plotted points.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QSlider>
#include <QSpinBox>

#include <qwt_plot.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_marker.h>
#include <qwt_text.h>

#include "KDSCurveData.h"
#include "KDSGUIServices.h"
#include "KDSHistoryPlot.h"
#include "KDSPlotManager.h"
#include "KDSPlotWidget.h"
#include "KDSProject.h"
#include "PlotTestSupport.h"
#include "VornCompanionTest.h"

namespace historyplottest {

// Fixture that opens a copy of the ten-step result file with the main window shown and keeps the
// master history plot; any failure to open it or find the master ends each test before it runs.
class HistoryPlotTest : public plottest::PlotWindowTest {
protected:
    void SetUp() override {
        PlotWindowTest::SetUp();
        window->show();
        ASSERT_TRUE(OpenCopy(plottest::TenStepsFile(), "ten-steps.raf"));
        master = Manager()->GetMasterHistoryPlot();
        ASSERT_NE(master, nullptr);
        // Pending events are handled and the plot replotted before any test runs, so the canvas
        // holds the current curve when PointOf turns curve values into pixel positions.
        QApplication::processEvents();
        master->GetPlotWidget()->Replot();
    }
    // Gives the plot's first curve, or null when the plot holds none, as after Clear.
    const KDSCurveData* Curve(KDSHistoryPlot* plot) {
        const KDSCurveList& curves = plot->GetPlotWidget()->GetCurves();
        return curves.GetNumItems() > 0 ? curves.GetAt(0) : nullptr;
    }
    // Whether the marker sits on point `index` of the plot's curve.
    ::testing::AssertionResult MarkerOn(KDSHistoryPlot* plot, int index) {
        const KDSCurveData* curve = Curve(plot);
        // Checks the index against the point count first, so a step past the end fails with a
        // message instead of reading past the arrays.
        if (!curve || index >= curve->GetNumPoints()) return ::testing::AssertionFailure() << "no such point";
        const QPointF at = plot->GetStepMarker()->value();
        // The comparison is exact, so the marker must sit on the curve's stored coordinates, not
        // near them.
        if (at == QPointF(curve->GetX()[index], curve->GetY()[index])) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the marker is at (" << at.x() << ", " << at.y() << ")";
    }
    void Mouse(QEvent::Type type, const QPoint& at) {
        QWidget* canvas = master->GetPlotWidget()->GetPlot()->canvas();
        // A press or move reports the left button as held, while a release reports no held button
        // because the button has just gone up.
        QMouseEvent event(type, at, canvas->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &event);
    }
    // Turns point `index` of the master's curve into a canvas pixel; this needs the curve, so it
    // is only called while one is plotted.
    QPoint PointOf(int index) {
        const KDSCurveData* curve = Curve(master);
        return plottest::CanvasPoint(master->GetPlotWidget(), curve->GetX()[index], curve->GetY()[index]);
    }

    KDSHistoryPlot* master = nullptr;
};

TEST_F(HistoryPlotTest, OpeningAResultFileShowsTheDefaultControlPlotAtTheFirstStep) {
    const KDSCurveData* curve = Curve(master);
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->GetNumPoints(), 10);
    EXPECT_EQ(master->GetPlotWidget()->GetPlot()->itemList(QwtPlotItem::Rtti_PlotCurve).size(), 1);
    EXPECT_STREQ(master->GetPlotWidget()->GetTitle().GetStr(), "");
    EXPECT_FALSE(master->GetXAxisTitle().IsBlank());
    // Steps run from 1 to 10, one per point, so point index 0 is step 1.
    EXPECT_EQ(master->GetStepSpinBox()->minimum(), 1);
    EXPECT_EQ(master->GetStepSpinBox()->maximum(), 10);
    EXPECT_EQ(master->GetStepSlider()->maximum(), 10);
    EXPECT_TRUE(master->GetStepMarker()->isVisible());
    EXPECT_TRUE(MarkerOn(master, 0));
    EXPECT_EQ(StepLines(), std::vector<std::string>{"Current step is 1"});
    EXPECT_EQ(Manager()->GetCurrentPlot(), master);
    EXPECT_TRUE(Manager()->GetMasterHistoryPlotDock()->isVisible());
    // The first and fifth item entries are set after opening; Clear sets the first to -1, which
    // Refresh reads as unset.
    const int* items = master->GetPlotItems();
    EXPECT_GT(items[0], 0);
    EXPECT_GT(items[4], 0);
}

TEST_F(HistoryPlotTest, TheSpinBoxGoesToItsStepAndTheMarkerFollows) {
    output.lines.clear();
    master->GetStepSpinBox()->setValue(4);
    EXPECT_EQ(StepLines(), std::vector<std::string>{"Current step is 4"});
    EXPECT_EQ(ShownStep(), 4);
    // Points are counted from 0 while steps start at 1, so step 4 is point 3.
    EXPECT_TRUE(MarkerOn(master, 3));
    EXPECT_EQ(master->GetStepSlider()->value(), 4);
    // A typed step moves the controls and the marker too.
    EXPECT_EQ(Run("results step 7"), 256);
    EXPECT_EQ(master->GetStepSpinBox()->value(), 7);
    EXPECT_TRUE(MarkerOn(master, 6));
}

TEST_F(HistoryPlotTest, TheSliderActsOnlyWhenReleased) {
    output.lines.clear();
    QSlider* slider = master->GetStepSlider();
    // While the slider is held down, position changes report no step; only the release reports the
    // last position, here 8.
    slider->setSliderDown(true);
    slider->setSliderPosition(6);
    slider->setSliderPosition(8);
    EXPECT_TRUE(StepLines().empty());
    EXPECT_EQ(ShownStep(), 1);
    slider->setSliderDown(false);
    EXPECT_EQ(StepLines(), std::vector<std::string>{"Current step is 8"});
    EXPECT_EQ(ShownStep(), 8);
    EXPECT_TRUE(MarkerOn(master, 7));
}

TEST_F(HistoryPlotTest, DraggingOnTheCanvasChangesTheStepAtEveryMove) {
    // A new dock becomes current, so the check at the end shows that dragging the master made it
    // current again.
    Manager()->CreateHistoryPlotDock();
    ASSERT_NE(Manager()->GetCurrentPlot(), master);
    output.lines.clear();
    // The press alone reports no step; each move picks a step, and the 2 by 3 pixel offset still
    // picks point 4, step 5.
    Mouse(QEvent::MouseButtonPress, PointOf(1));
    Mouse(QEvent::MouseMove, PointOf(4) + QPoint(2, 3));
    EXPECT_EQ(ShownStep(), 5);
    Mouse(QEvent::MouseMove, PointOf(6));
    EXPECT_EQ(ShownStep(), 7);
    // The release reports step 7 again, which is why that line appears twice.
    Mouse(QEvent::MouseButtonRelease, PointOf(6));
    EXPECT_EQ(StepLines(),
              (std::vector<std::string>{"Current step is 5", "Current step is 7", "Current step is 7"}));
    EXPECT_TRUE(MarkerOn(master, 6));
    // The plot dragged on became current.
    EXPECT_EQ(Manager()->GetCurrentPlot(), master);
}

TEST_F(HistoryPlotTest, AStepRangeRangesTheControlsAndShiftsTheMarker) {
    // The range 3 to 8 keeps both ends, so the curve has 6 points and starts at step 3; step 5
    // then sits on point 5 - 3 = 2.
    EXPECT_EQ(Run("results steprange 3,8"), 256) << AllPrinted();
    EXPECT_EQ(master->GetStepSpinBox()->minimum(), 3);
    EXPECT_EQ(master->GetStepSpinBox()->maximum(), 8);
    EXPECT_EQ(master->GetStepSlider()->minimum(), 3);
    ASSERT_NE(Curve(master), nullptr);
    EXPECT_EQ(Curve(master)->GetNumPoints(), 6);
    EXPECT_EQ(ShownStep(), 3);
    EXPECT_EQ(Run("results step 5"), 256);
    EXPECT_TRUE(MarkerOn(master, 2));
}

TEST_F(HistoryPlotTest, StepsOutsideThePlottedPointsLeaveTheMarker) {
    master->GetStepSpinBox()->setValue(4);
    ASSERT_TRUE(MarkerOn(master, 3));
    EXPECT_EQ(Run("results steprange 3,8"), 256);
    EXPECT_EQ(Run("results step 4"), 256);
    // After the range starts at 3, step 4 is point 1; the loop shows that steps outside 3 to 8
    // leave the marker there.
    ASSERT_TRUE(MarkerOn(master, 1));
    // Below the range, beyond it, and the -1 of a notification without step.
    for (int step : {1, 2, 9, 10, -1, 1000}) {
        master->StepChanged(step);
        EXPECT_TRUE(MarkerOn(master, 1)) << step;
    }
    KDSGUIServices::NotifyCurrentStep(KDSGetGUIServices(), -1);
    EXPECT_TRUE(MarkerOn(master, 1));
    // A position outside the state list goes nowhere.
    output.lines.clear();
    // The spin box positions 11 and 0 fall outside the ten steps, so they report nothing.
    master->slot_StepValueChanged(11);
    master->slot_StepValueChanged(0);
    EXPECT_TRUE(StepLines().empty());
}

// Each case is out of range for five values: {0, 7} ends past them, {2, 0} runs backwards and {-1,
// -1} gives no range; in every case the controls fall back to steps 1 to 5.
TEST_F(HistoryPlotTest, SetCurvesWithoutAStepRangeCountsTheValues) {
    Manager()->CreateHistoryPlotDock();
    KDSHistoryPlot* plot = Manager()->GetCurrentHistoryPlot();
    VTFloatArray x, y;
    plottest::FloatArrays({1, 2, 3, 4, 5}, {5, 4, 3, 2, 1}, x, y);
    const struct {
        int first, last;
    } cases[] = {{0, 7}, {2, 0}, {-1, -1}};
    for (const auto& c : cases) {
        ASSERT_TRUE(plot->SetCurves(VTString("a"), x, VTString("b"), y, c.first, c.last));
        EXPECT_EQ(plot->GetStepSpinBox()->minimum(), 1) << c.first;
        EXPECT_EQ(plot->GetStepSpinBox()->maximum(), 5) << c.first;
        EXPECT_EQ(plot->GetStepSlider()->maximum(), 5) << c.first;
    }
    // Setting the range never moves the 3D view; the title is the heading.
    EXPECT_EQ(ShownStep(), 1);
    EXPECT_STREQ(plot->GetPlotWidget()->GetTitle().GetStr(), "Beam frame sample");
}

TEST_F(HistoryPlotTest, ClearShowsNothingAndRefreshAsksNothingWithoutItems) {
    // Moving to step 6 first shows that Clear also puts the controls back to 1 and shrinks the
    // spin box range to 1.
    master->GetStepSpinBox()->setValue(6);
    master->Clear();
    QwtPlot* plot = master->GetPlotWidget()->GetPlot();
    EXPECT_TRUE(plot->itemList(QwtPlotItem::Rtti_PlotCurve).isEmpty());
    EXPECT_TRUE(plot->title().text().isEmpty());
    EXPECT_TRUE(plot->axisTitle(QwtPlot::xBottom).text().isEmpty());
    EXPECT_TRUE(plot->axisTitle(QwtPlot::yLeft).text().isEmpty());
    EXPECT_FALSE(master->GetStepMarker()->isVisible());
    EXPECT_EQ(master->GetStepSpinBox()->value(), 1);
    EXPECT_EQ(master->GetStepSlider()->value(), 1);
    EXPECT_EQ(master->GetStepSpinBox()->maximum(), 1);
    EXPECT_EQ(master->GetPlotItems()[0], -1);

    // Unset items: the document is not asked (it would record the unknown
    // item as an error) and the plot stays empty.
    Project()->ClearError();
    VornTestClearCallLog();
    master->Refresh();
    EXPECT_STREQ(VornTestCallLog(), "");
    EXPECT_FALSE(Project()->HasError());
    EXPECT_TRUE(plot->itemList(QwtPlotItem::Rtti_PlotCurve).isEmpty());

    // With items the plot reads them again.
    master->SetPlotItems(1, 1, -1, -1, 2, 1, -1, -1);
    master->Refresh();
    ASSERT_NE(Curve(master), nullptr);
    EXPECT_EQ(Curve(master)->GetNumPoints(), 10);
    EXPECT_STREQ(master->GetXAxisTitle().GetStr(), "time");
}

}  // namespace historyplottest
