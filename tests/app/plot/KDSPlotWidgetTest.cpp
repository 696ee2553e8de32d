// The plot widget: which entries become plot curves, picking the nearest
// sample, fixed and automatic scales, the fonts taken from the application
// font, and the image without markers.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QScreen>
#include <memory>
#include <string>

#include <qwt_plot.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_marker.h>
#include <qwt_scale_widget.h>
#include <qwt_text.h>

#include "KDSCurveData.h"
#include "KDSCurveList.h"
#include "KDSHistoryPlot.h"
#include "KDSPlotWidget.h"
#include "PlotTestSupport.h"
#include "ShellTestSupport.h"

namespace plotwidgettest {

class PlotWidgetTest : public shelltest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        holder.reset(new shelltest::AppHolder());
    }
    void TearDown() override {
        holder.reset();
        ShellTest::TearDown();
    }

    static KDSCurveData* Curve(const std::vector<std::pair<double, double>>& points) {
        KDSCurveData* curve = new KDSCurveData();
        for (const auto& p : points) curve->AddPoint(p.first, p.second);
        return curve;
    }
    static std::vector<QwtPlotCurve*> PlotCurves(KDSPlotWidget& widget) {
        std::vector<QwtPlotCurve*> curves;
        for (QwtPlotItem* item : widget.GetPlot()->itemList(QwtPlotItem::Rtti_PlotCurve))
            curves.push_back(static_cast<QwtPlotCurve*>(item));
        return curves;
    }
    // A widget on screen at a fixed size, so that canvas positions mean
    // something.
    static void Show(KDSPlotWidget& widget) {
        widget.resize(400, 300);
        widget.show();
        QApplication::processEvents();
        widget.Replot();
    }

    std::unique_ptr<shelltest::AppHolder> holder;
};

TEST_F(PlotWidgetTest, OnlyEntriesWithPointsBecomePlotCurvesNamedByTheirPosition) {
    KDSPlotWidget widget(nullptr);
    KDSCurveList list;
    list.Add(new KDSCurveData());
    list.Add(Curve({{0, 0}, {1, 2}, {2, 1}}));
    ASSERT_TRUE(widget.SetCurves(list));
    std::vector<QwtPlotCurve*> curves = PlotCurves(widget);
    ASSERT_EQ(curves.size(), 1u);
    EXPECT_EQ(curves[0]->title().text(), QString("Curve 2"));
    EXPECT_EQ(curves[0]->dataSize(), 3u);
    EXPECT_EQ(curves[0]->pen().color(), QColor(Qt::black));
    EXPECT_EQ(curves[0]->pen().width(), 2);
    EXPECT_EQ(widget.GetCurves().GetNumItems(), 2);
    // The widget shows its own copy.
    EXPECT_NE(widget.GetCurves().GetAt(1), list.GetAt(1));

    KDSCurveData empty;
    ASSERT_TRUE(widget.AddCurve(empty));
    EXPECT_TRUE(PlotCurves(widget).empty());
    EXPECT_EQ(widget.GetCurves().GetNumItems(), 1);
}

// A curve with fewer Y than X values (inconsistent data from the document)
// is drawn and picked with only the points that have both values.
TEST_F(PlotWidgetTest, ACurveWithFewerYValuesShowsOnlyItsCompletePoints) {
    VTFloatArray x, y;
    plottest::FloatArrays({0, 1, 2, 3, 4}, {5, 6, 7}, x, y);
    KDSCurveData curve;
    ASSERT_TRUE(curve.SetValues(x, y));
    EXPECT_EQ(curve.GetNumPoints(), 5);
    KDSPlotWidget widget(nullptr);
    ASSERT_TRUE(widget.AddCurve(curve));
    Show(widget);
    const std::vector<QwtPlotCurve*> curves = PlotCurves(widget);
    ASSERT_EQ(curves.size(), 1u);
    EXPECT_EQ(curves[0]->dataSize(), 3u);
    int point = -1;
    EXPECT_NE(widget.PickPoint(plottest::CanvasPoint(&widget, 4, 7), nullptr, &point), nullptr);
    EXPECT_EQ(point, 2);
}

TEST_F(PlotWidgetTest, SetValuesCopiesInDoublePrecisionOrEmpties) {
    VTFloatArray x, y;
    plottest::FloatArrays({0.5f, 1.5f}, {2.25f, -1.0f}, x, y);
    KDSCurveData curve;
    ASSERT_TRUE(curve.AddPoint(9, 9));
    ASSERT_TRUE(curve.AddPoint(8, 8));
    ASSERT_TRUE(curve.AddPoint(7, 7));
    ASSERT_TRUE(curve.SetValues(x, y));
    ASSERT_EQ(curve.GetNumPoints(), 2);
    EXPECT_EQ(curve.GetX()[1], 1.5);
    EXPECT_EQ(curve.GetY()[0], 2.25);
    VTFloatArray none;
    ASSERT_TRUE(curve.SetValues(none, y));
    EXPECT_EQ(curve.GetNumPoints(), 0);
    EXPECT_EQ(curve.GetY().GetNumItems(), 0);

    KDSCurveList a, b;
    a.Add(Curve({{1, 2}}));
    b.Add(Curve({{3, 4}, {5, 6}}));
    b.Add(new KDSCurveData());
    a = b;
    ASSERT_EQ(a.GetNumItems(), 2);
    EXPECT_NE(a.GetAt(0), b.GetAt(0));
    EXPECT_EQ(a.GetAt(0)->GetY()[1], 6.0);
}

TEST_F(PlotWidgetTest, PickingTakesTheNearestSampleHoweverFarAndTheFirstCurveOnATie) {
    KDSPlotWidget widget(nullptr);
    int curveIndex = 77, pointIndex = 77;
    Show(widget);
    EXPECT_EQ(widget.PickPoint(QPoint(10, 10), &curveIndex, &pointIndex), nullptr);
    EXPECT_EQ(curveIndex, 77);
    EXPECT_EQ(pointIndex, 77);

    KDSCurveList list;
    list.Add(Curve({{0, 0}, {1, 1}, {2, 0}, {3, 1}}));
    list.Add(Curve({{0, 0}, {1, 1}, {2, 0}, {3, 1}}));
    widget.SetCurves(list);
    widget.Replot();
    // Far beyond the right end: the last sample; the curves lie on each
    // other and the one attached first wins.
    KDSCurveData* picked = widget.PickPoint(QPoint(5000, -3000), &curveIndex, &pointIndex);
    EXPECT_EQ(picked, widget.GetCurves().GetAt(0));
    EXPECT_EQ(curveIndex, 0);
    EXPECT_EQ(pointIndex, 3);
    picked = widget.PickPoint(plottest::CanvasPoint(&widget, 1, 1) + QPoint(3, 2), &curveIndex, &pointIndex);
    EXPECT_EQ(pointIndex, 1);
    double distance = -1;
    EXPECT_EQ(widget.FindClosestCurve(plottest::CanvasPoint(&widget, 2, 0), &pointIndex, &distance),
              PlotCurves(widget)[0]);
    EXPECT_EQ(pointIndex, 2);
    EXPECT_LT(distance, 1.0);

    // Hidden curves are not picked.
    for (QwtPlotCurve* curve : PlotCurves(widget)) curve->setVisible(false);
    curveIndex = pointIndex = 55;
    EXPECT_EQ(widget.PickPoint(QPoint(10, 10), &curveIndex, &pointIndex), nullptr);
    EXPECT_EQ(curveIndex, 55);
}

TEST_F(PlotWidgetTest, AFixedScaleSurvivesNewCurvesWhileAnAutomaticOneAdapts) {
    KDSPlotWidget widget(nullptr);
    Show(widget);
    widget.SetYAxisScale(0, 10);
    EXPECT_FALSE(widget.IsYAxisAutoScale());
    EXPECT_TRUE(widget.IsXAxisAutoScale());
    std::unique_ptr<KDSCurveData> curve(Curve({{0, -50}, {200, 70}}));
    ASSERT_TRUE(widget.AddCurve(*curve));
    widget.Replot();
    double minimum = -1, maximum = -1;
    widget.GetYAxisRange(&minimum, &maximum);
    EXPECT_EQ(minimum, 0.0);
    EXPECT_EQ(maximum, 10.0);
    widget.GetXAxisRange(&minimum, nullptr);
    widget.GetXAxisRange(nullptr, &maximum);
    EXPECT_LE(minimum, 0.0);
    EXPECT_GE(maximum, 200.0);

    // Cleared, the automatic axis forgets the old data's range.
    widget.ClearPlot();
    std::unique_ptr<KDSCurveData> small(Curve({{0, 0}, {2, 1}}));
    ASSERT_TRUE(widget.AddCurve(*small));
    widget.Replot();
    widget.GetXAxisRange(nullptr, &maximum);
    EXPECT_LT(maximum, 10.0);
    widget.SetYAxisAutoScale();
    EXPECT_TRUE(widget.IsYAxisAutoScale());
}

TEST_F(PlotWidgetTest, FontsFollowTheApplicationFont) {
    const QFont previous = QApplication::font();
    QFont font = previous;
    font.setPointSize(10);
    QApplication::setFont(font);
    KDSPlotWidget widget(nullptr);
    QApplication::setFont(previous);
    QwtPlot* plot = widget.GetPlot();
    EXPECT_EQ(plot->title().font().pointSize(), 12);
    EXPECT_EQ(plot->title().font().weight(), QFont::Bold);
    EXPECT_EQ(plot->axisTitle(QwtPlot::xBottom).font().pointSize(), 10);
    EXPECT_EQ(plot->axisTitle(QwtPlot::yLeft).font().weight(), QFont::DemiBold);
    EXPECT_EQ(plot->axisFont(QwtPlot::xBottom).pointSize(), 9);
    EXPECT_EQ(plot->axisFont(QwtPlot::yLeft).pointSize(), 9);
    // Texts set later keep the fonts.
    widget.SetTitle(VTString("Title"));
    widget.SetAxisTitles(VTString("X"), VTString("Y"));
    EXPECT_EQ(plot->title().font().pointSize(), 12);
    EXPECT_EQ(plot->axisTitle(QwtPlot::yLeft).font().pointSize(), 10);
    EXPECT_STREQ(widget.GetTitle().GetStr(), "Title");
    EXPECT_STREQ(widget.GetYAxisTitle().GetStr(), "Y");
}

TEST_F(PlotWidgetTest, TheImageIsWhiteWithoutTheStepMarkerWhichShowsAgainAfterwards) {
    KDSHistoryPlot plot(nullptr);
    VTFloatArray x, y;
    plottest::FloatArrays({0, 1, 2, 3}, {0, 3, 1, 2}, x, y);
    ASSERT_TRUE(plot.SetCurves(VTString("X"), x, VTString("Y"), y, 1, 4));
    plot.resize(400, 320);
    plot.show();
    QApplication::processEvents();
    plot.GetStepMarker()->setValue(1, 3);
    plot.GetPlotWidget()->Replot();
    ASSERT_TRUE(plot.GetStepMarker()->isVisible());
    // On screen the marker is drawn in red.
    EXPECT_GT(plottest::RedPixels(plot.GetPlotWidget()->GetPlot()->grab().toImage()), 10);

    const QImage image = plot.GetPlotWidget()->RenderToImage();
    EXPECT_EQ(image.size(), plot.GetPlotWidget()->GetPlotSize());
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(image.width() - 1, image.height() - 1), QColor(Qt::white));
    EXPECT_EQ(plottest::RedPixels(image), 0);
    EXPECT_TRUE(plot.GetStepMarker()->isVisible());
}

// The minimum size: a plot its owner gave a minimum keeps it through new
// curves and replots; a plot that keeps itself readable is larger than the
// plain 50 x 50 and goes back to it when it no longer keeps readable.
TEST_F(PlotWidgetTest, TheOwnersMinimumSizeStaysUnlessThePlotKeepsItselfReadable) {
    KDSPlotWidget owned(nullptr);
    owned.setMinimumSize(200, 200);
    KDSCurveList list;
    list.Add(Curve({{0, 0}, {1, 2}, {10, 1}}));
    ASSERT_TRUE(owned.SetCurves(list));
    owned.Replot();
    EXPECT_EQ(owned.minimumSize(), QSize(200, 200));

    KDSPlotWidget docked(nullptr);
    EXPECT_EQ(docked.minimumSize(), QSize(50, 50));
    docked.SetAxisTitles("Time", "Nodal displacement");
    docked.SetKeepReadable(true);
    EXPECT_GT(docked.minimumSize().width(), 50);
    EXPECT_GT(docked.minimumSize().height(), 50);
    docked.SetKeepReadable(false);
    EXPECT_EQ(docked.minimumSize(), QSize(50, 50));
}

// A docked plot at its minimum size shows short axis titles whole, without
// tool tips. Titles of 200 characters do not grow it beyond its share of the
// screen: the axes show them elided, with the whole titles as tool tips,
// while the plot keeps them whole. The short titles back give back the
// readable minimum.
TEST_F(PlotWidgetTest, ADockedPlotElidesLongAxisTitlesAndKeepsShortOnesWhole) {
    KDSPlotWidget widget(nullptr);
    KDSCurveList list;
    list.Add(Curve({{0, 0}, {1, 1}}));
    ASSERT_TRUE(widget.SetCurves(list));
    widget.SetKeepReadable(true);
    QwtPlot* plot = widget.GetPlot();
    const auto atMinimum = [&](const VTString& x, const VTString& y) {
        widget.SetAxisTitles(x, y);
        widget.Replot();
        widget.resize(widget.minimumSize());
        widget.show();
        QApplication::processEvents();
    };
    const auto shown = [&](int axis) { return plot->axisTitle(axis).text().toStdString(); };
    const auto toolTip = [&](int axis) { return plot->axisWidget(axis)->toolTip().toStdString(); };

    atMinimum("Time", "Force");
    const QSize readable = widget.minimumSize();
    EXPECT_EQ(shown(QwtPlot::xBottom), "Time");
    EXPECT_EQ(shown(QwtPlot::yLeft), "Force");
    EXPECT_EQ(toolTip(QwtPlot::xBottom), "");
    EXPECT_EQ(toolTip(QwtPlot::yLeft), "");

    std::string longX, longY;
    while (longX.size() < 200) longX += "time of the step ";
    while (longY.size() < 200) longY += "force in the column ";
    longX.resize(200);
    longY.resize(200);
    atMinimum(longX.c_str(), longY.c_str());
    const QRect screen = widget.screen()->availableGeometry();
    EXPECT_LE(widget.minimumWidth(), screen.width() / 2);
    EXPECT_LE(widget.minimumHeight(), screen.height() / 2);
    EXPECT_STREQ(widget.GetXAxisTitle().GetStr(), longX.c_str());
    EXPECT_STREQ(widget.GetYAxisTitle().GetStr(), longY.c_str());
    for (const auto& axis :
         {std::make_pair(int(QwtPlot::xBottom), longX), std::make_pair(int(QwtPlot::yLeft), longY)}) {
        const QString elided = QString::fromStdString(shown(axis.first));
        EXPECT_TRUE(elided.endsWith(QChar(0x2026))) << elided.toStdString();
        EXPECT_TRUE(QString::fromStdString(axis.second).startsWith(elided.chopped(1))) << elided.toStdString();
        EXPECT_EQ(toolTip(axis.first), axis.second);
    }

    atMinimum("Time", "Force");
    EXPECT_EQ(widget.minimumSize(), readable);
    EXPECT_EQ(shown(QwtPlot::xBottom), "Time");
    EXPECT_EQ(shown(QwtPlot::yLeft), "Force");
    EXPECT_EQ(toolTip(QwtPlot::yLeft), "");
}

}  // namespace plotwidgettest
