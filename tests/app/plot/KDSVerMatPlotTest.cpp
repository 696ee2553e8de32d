// Material-model and verification plots on the sample: what the plot
// commands show, the axis titles of the components, and how the plots read
// their curve again when the current step changes, also before they were
// ever filled.
#include <gtest/gtest.h>

#include <QApplication>
#include <string>
#include <vector>

#include <qwt_plot.h>
#include <qwt_plot_curve.h>

#include "KDSCommandHandler.h"
#include "KDSCommandModulePlot.h"
#include "KDSCurveData.h"
#include "KDSPlotManager.h"
#include "KDSPlotWidget.h"
#include "KDSVerMatPlot.h"
#include "PlotTestSupport.h"
#include "VornCompanionTest.h"

namespace vermatplottest {

class VerMatPlotTest : public plottest::PlotWindowTest {
protected:
    void SetUp() override {
        PlotWindowTest::SetUp();
        ASSERT_TRUE(OpenCopy(VORN_SAMPLES_DIR "/beam-frame.raf", "sample.raf"));
    }
    // The point counts of the plot's curves.
    static std::vector<int> PointCounts(KDSVerMatPlot* plot) {
        std::vector<int> counts;
        const KDSCurveList& curves = plot->GetPlotWidget()->GetCurves();
        for (int i = 0; i < curves.GetNumItems(); ++i) counts.push_back(curves.GetAt(i)->GetNumPoints());
        return counts;
    }
    // Whether both axes are fixed to the given bounds (the ranges come as
    // floats).
    static ::testing::AssertionResult AxesFixed(KDSVerMatPlot* plot, double xMin, double xMax, double yMin,
                                                double yMax) {
        double a = 0, b = 0, c = 0, d = 0;
        plot->GetXAxisRange(&a, &b);
        plot->GetYAxisRange(&c, &d);
        if (plot->IsXAxisAutoScale() || plot->IsYAxisAutoScale())
            return ::testing::AssertionFailure() << "an axis scales itself";
        if (a != xMin || b != xMax || c != yMin || d != yMax)
            return ::testing::AssertionFailure()
                   << "axes [" << a << ", " << b << "] x [" << c << ", " << d << "]";
        return ::testing::AssertionSuccess();
    }
    static std::string Title(KDSVerMatPlot* plot) { return plot->GetPlotWidget()->GetTitle().GetStr(); }
    static std::string XTitle(KDSVerMatPlot* plot) { return plot->GetXAxisTitle().GetStr(); }
    static std::string YTitle(KDSVerMatPlot* plot) { return plot->GetYAxisTitle().GetStr(); }
};

TEST_F(VerMatPlotTest, SetDataFixesTheAxesToTheRangesAndSetsTheTitles) {
    KDSVerMatPlot plot(KDSAbstractPlot::KIND_MATERIAL, nullptr);
    KDSCurveList curves;
    KDSCurveData* curve = new KDSCurveData();
    curve->AddPoint(0.0, 1.0);
    curve->AddPoint(2.0, 5.0);
    ASSERT_TRUE(curves.Add(curve));
    ASSERT_TRUE(plot.SetData(curves, VTFloatRange(-1.0f, 4.0f), VTFloatRange(0.5f, 8.0f), VTString("Strain"),
                             VTString("Stress")));
    EXPECT_TRUE(AxesFixed(&plot, -1.0, 4.0, 0.5, 8.0));
    EXPECT_EQ(XTitle(&plot), "Strain");
    EXPECT_EQ(YTitle(&plot), "Stress");
    // The title is the document's analysis heading, up to its first line.
    EXPECT_EQ(Title(&plot), "Beam frame sample");
    EXPECT_EQ(PointCounts(&plot), std::vector<int>{2});
}

TEST_F(VerMatPlotTest, ComponentNames) {
    const char* const names[] = {"Illegal Parameter!", "X Force",  "Y Force",  "Z Force",
                                 "X Moment",           "Y Moment", "Z Moment", "Illegal Parameter!"};
    for (int component = 0; component <= 7; ++component)
        EXPECT_STREQ(KDSVerMatPlot::GetDofName(component).GetStr(), names[component]) << component;
    EXPECT_STREQ(KDSVerMatPlot::GetDofName(-1).GetStr(), "Illegal Parameter!");
}

// Components 5 and 1 put "Y Moment" at the bottom and "X Force" on the left,
// also when the library has no curve for them.
TEST_F(VerMatPlotTest, AMaterialPlotOfComponentsFiveAndOne) {
    Manager()->CreateMaterialPlotDock();
    KDSVerMatPlot* plot = Manager()->GetCurrentMaterialPlot();
    ASSERT_NE(plot, nullptr);
    plot->SetPlotParameters(7, 101, 5, 1, 1);
    plot->StepChanged(2);
    EXPECT_EQ(XTitle(plot), "Y Moment");
    EXPECT_EQ(YTitle(plot), "X Force");
    EXPECT_TRUE(PointCounts(plot).empty());
    EXPECT_TRUE(AxesFixed(plot, 0.0, 0.0, 0.0, 0.0));
}

// The plot commands fill the plots at step 1; "results step 4" makes them
// ask the library again at step 4 with what they were made of: the material
// plot gets the curve the sample keeps for that element end at step 4.
TEST_F(VerMatPlotTest, PlotsFollowTheCurrentStep) {
    KDSCommandModulePlot* plots = Handler()->GetPlotModule();
    ASSERT_EQ(plots->CreateMaterialModelPlot(7, 101, 1, 1, 2), 256) << AllPrinted();
    ASSERT_EQ(plots->CreateVerificationPlot(8, 1, 3), 256) << AllPrinted();
    KDSVerMatPlot* material = Manager()->GetCurrentMaterialPlot();
    KDSVerMatPlot* verification = Manager()->GetCurrentVerificationPlot();
    ASSERT_NE(material, nullptr);
    ASSERT_NE(verification, nullptr);
    EXPECT_EQ(PointCounts(material), (std::vector<int>{4, 2}));
    EXPECT_EQ(PointCounts(verification), std::vector<int>{3});
    // Ranges over every step of the element end.
    EXPECT_TRUE(AxesFixed(material, 0.0, 0.0025f, -25.0, 0.0));
    EXPECT_EQ(Title(material), "Beam frame sample");
    EXPECT_EQ(Title(verification), "Beam frame sample");
    const std::string verificationX = XTitle(verification), verificationY = YTitle(verification);
    EXPECT_EQ(verificationX, "Displacement [m]");

    VornTestClearCallLog();
    ASSERT_EQ(Run("results step 4"), 256) << AllPrinted();
    const std::string log = VornTestCallLog();
    // Curves and ranges of both plots, the curves at the new step.
    EXPECT_NE(log.find("VornExecute code=1 step=4"), std::string::npos) << log;
    EXPECT_EQ(log.find("VornExecute code=1 step=1"), std::string::npos) << log;
    EXPECT_EQ(PointCounts(material), std::vector<int>{6});
    EXPECT_TRUE(AxesFixed(material, 0.0, 0.0025f, -25.0, 0.0));
    EXPECT_EQ(XTitle(material), "X Force");
    EXPECT_EQ(YTitle(material), "Y Force");
    EXPECT_EQ(Title(material), "Beam frame sample");
    const int* parameters = material->GetPlotParameters();
    EXPECT_EQ(std::vector<int>(parameters, parameters + 5), (std::vector<int>{7, 101, 1, 2, 1}));
    EXPECT_EQ(PointCounts(verification), std::vector<int>{3});
    EXPECT_EQ(XTitle(verification), verificationX);
    EXPECT_EQ(YTitle(verification), verificationY);

    // Back at step 1 the material plot shows the curves of every step again.
    ASSERT_EQ(Run("results step 1"), 256) << AllPrinted();
    EXPECT_EQ(PointCounts(material), (std::vector<int>{4, 2}));
}

// A plot that no command has filled keeps its parameters at -1: a step
// change asks the library nothing and shows no curves on axes fixed at 0 to
// 0; a material-model plot has the axis titles of its unset components.
TEST_F(VerMatPlotTest, AnUnfilledPlotAsksNothingOnAStepChange) {
    Manager()->CreateMaterialPlotDock();
    Manager()->CreateVerificationPlotDock();
    KDSVerMatPlot* material = Manager()->GetCurrentMaterialPlot();
    KDSVerMatPlot* verification = Manager()->GetCurrentVerificationPlot();
    ASSERT_NE(material, nullptr);
    ASSERT_NE(verification, nullptr);
    VornTestClearCallLog();
    material->StepChanged(3);
    verification->StepChanged(3);
    EXPECT_EQ(std::string(VornTestCallLog()), "");
    for (KDSVerMatPlot* plot : {material, verification}) {
        EXPECT_TRUE(PointCounts(plot).empty());
        EXPECT_TRUE(AxesFixed(plot, 0.0, 0.0, 0.0, 0.0));
        // Not even the heading is asked for: the title stays.
        EXPECT_EQ(Title(plot), "");
    }
    EXPECT_EQ(XTitle(material), "Illegal Parameter!");
    EXPECT_EQ(YTitle(material), "Illegal Parameter!");
    EXPECT_EQ(XTitle(verification), "");
    EXPECT_EQ(YTitle(verification), "");

    // A failed fill keeps them unset too.
    EXPECT_LT(Handler()->GetPlotModule()->CreateMaterialModelPlot(7, 101, 1, 5, 1), 256);
    EXPECT_EQ(material->GetPlotParameters()[0], -1);
    VornTestClearCallLog();
    ASSERT_EQ(Run("results step 2"), 256) << AllPrinted();
    EXPECT_EQ(std::string(VornTestCallLog()).find("VornExecute code=1 "), std::string::npos) << VornTestCallLog();
}

}  // namespace vermatplottest
