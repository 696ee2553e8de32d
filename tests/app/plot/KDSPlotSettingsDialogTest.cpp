// The plot settings dialog on a plot with data: automatic scaling and the
// edits, which ranges can be applied, fixed ranges that outlive new curves,
// the numbers it shows, and its run from the plot's context menu.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include "KDSDynamicPlot.h"
#include "KDSGUIServices.h"
#include "KDSPlotSettingsDialog.h"
#include "KDSPlotWidget.h"
#include "PlotTestSupport.h"

namespace plotsettingsdialogtest {

// Fixture with a dynamic plot of its own; it has no parent, so the unique_ptr is its only owner,
// and TearDown deletes it before the base fixture tears down.
class PlotSettingsDialogTest : public plottest::PlotWindowTest {
protected:
    void SetUp() override {
        PlotWindowTest::SetUp();
        plot.reset(new KDSDynamicPlot(nullptr));
        plot->resize(400, 300);
        Fill(3.0f);
        plot->show();
        plot->Replot();
    }
    void TearDown() override {
        plot.reset();
        PlotWindowTest::TearDown();
    }
    // A rising curve over 0 ... 4 up to `top`.
    void Fill(float top) {
        VTFloatArray x, y;
        plottest::FloatArrays({0, 1, 2, 3, 4}, {0, top / 4, top / 2, top * 3 / 4, top}, x, y);
        ASSERT_TRUE(plot->SetCurves("x", x, "y", y));
    }
    // Reads the plot's current Y axis range through the two output pointers.
    std::pair<double, double> YRange() {
        double minimum = 0, maximum = 0;
        plot->GetYAxisRange(&minimum, &maximum);
        return {minimum, maximum};
    }

    std::unique_ptr<KDSDynamicPlot> plot;
};

TEST_F(PlotSettingsDialogTest, AutoScaleDisablesItsEditsAndApplyHangsOnTheOtherAxis) {
    KDSPlotSettingsDialog dialog(plot.get());
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Plot Settings");
    // Both axes start out auto-scaled, so their edits are disabled and Apply is enabled.
    EXPECT_TRUE(dialog.m_pCheckXAuto->isChecked());
    EXPECT_TRUE(dialog.m_pCheckYAuto->isChecked());
    EXPECT_FALSE(dialog.m_pEditXScaleMin->isEnabled());
    EXPECT_FALSE(dialog.m_pEditYScaleMax->isEnabled());
    EXPECT_TRUE(dialog.m_pBtnApply->isEnabled());
    // Whatever the X edits hold.
    dialog.m_pEditXScaleMin->setText("");
    dialog.m_pEditXScaleMax->setText("-3");
    EXPECT_TRUE(dialog.m_pBtnApply->isEnabled());

    dialog.m_pCheckYAuto->setChecked(false);
    EXPECT_TRUE(dialog.m_pEditYScaleMin->isEnabled());
    EXPECT_TRUE(dialog.m_pEditYScaleMax->isEnabled());
    EXPECT_FALSE(dialog.m_pEditXScaleMin->isEnabled());
    const struct {
        const char* minimum;
        const char* maximum;
        bool valid;
    } cases[] = {{"5", "5", true}, {"6", "5", false}, {"", "5", false}, {"0", "", false},
                 {"-1e3", "2.5", true}, {"1e-5", "1e-4", true}, {"x", "2", false}};
    for (const auto& c : cases) {
        dialog.m_pEditYScaleMin->setText(c.minimum);
        dialog.m_pEditYScaleMax->setText(c.maximum);
        EXPECT_EQ(dialog.m_pBtnApply->isEnabled(), c.valid) << c.minimum << " " << c.maximum;
        EXPECT_EQ(dialog.IsInputValid(), c.valid) << c.minimum << " " << c.maximum;
    }
    // Checked again, the Y edits no longer count; unchecking X makes its
    // bad edits count.
    dialog.m_pCheckYAuto->setChecked(true);
    EXPECT_TRUE(dialog.m_pBtnApply->isEnabled());
    // The empty minimum and the "-3" left in the X edits now count, so Apply turns off.
    dialog.m_pCheckXAuto->setChecked(false);
    EXPECT_FALSE(dialog.m_pBtnApply->isEnabled());
}

TEST_F(PlotSettingsDialogTest, EqualBoundsApplyAndTheDialogShowsTheRangeInForce) {
    KDSPlotSettingsDialog dialog(plot.get());
    dialog.m_pCheckXAuto->setChecked(false);
    dialog.m_pEditXScaleMin->setText("5");
    dialog.m_pEditXScaleMax->setText("5");
    ASSERT_TRUE(dialog.m_pBtnApply->isEnabled());
    // Bounds of 5 and 5 are applied: X is fixed, Y stays auto-scaled, and the dialog is still open
    // and enabled afterwards.
    dialog.m_pBtnApply->click();
    EXPECT_FALSE(plot->IsXAxisAutoScale());
    EXPECT_TRUE(plot->IsYAxisAutoScale());
    EXPECT_FALSE(dialog.m_pCheckXAuto->isChecked());
    EXPECT_TRUE(dialog.isEnabled());
}

TEST_F(PlotSettingsDialogTest, AFixedRangeOutlivesNewCurvesUntilAutoScaleIsBack) {
    {
        KDSPlotSettingsDialog dialog(plot.get());
        dialog.m_pCheckYAuto->setChecked(false);
        dialog.m_pEditYScaleMin->setText("0");
        dialog.m_pEditYScaleMax->setText("10");
        dialog.m_pBtnApply->click();
        EXPECT_EQ(dialog.m_pEditYScaleMin->text().toStdString(), "0");
        EXPECT_EQ(dialog.m_pEditYScaleMax->text().toStdString(), "10");
    }
    EXPECT_EQ(YRange(), std::make_pair(0.0, 10.0));
    // New curves reaching 50 do not widen the fixed range of 0 to 10.
    Fill(50.0f);
    plot->Replot();
    EXPECT_EQ(YRange(), std::make_pair(0.0, 10.0));

    KDSPlotSettingsDialog dialog(plot.get());
    // A new dialog reads the fixed range from the plot, so its Y checkbox starts out unchecked.
    EXPECT_FALSE(dialog.m_pCheckYAuto->isChecked());
    dialog.m_pCheckYAuto->setChecked(true);
    dialog.m_pBtnApply->click();
    EXPECT_TRUE(plot->IsYAxisAutoScale());
    // Turning auto-scaling back on chooses a range that covers the new top of 50, and the edits
    // are filled with the chosen bounds in the same format.
    const std::pair<double, double> chosen = YRange();
    EXPECT_GE(chosen.second, 50.0);
    EXPECT_EQ(dialog.m_pEditYScaleMin->text(), KDSFormatGeneral(chosen.first));
    EXPECT_EQ(dialog.m_pEditYScaleMax->text(), KDSFormatGeneral(chosen.second));
    EXPECT_TRUE(dialog.m_pCheckYAuto->isChecked());
}

TEST_F(PlotSettingsDialogTest, RangesAreShownWithSixDigitsAndAppliedAsShown) {
    plot->SetYAxisScale(0.000123456789, 1.5);
    plot->Replot();
    KDSPlotSettingsDialog dialog(plot.get());
    // 0.000123456789 is shown with six significant digits as 0.000123457.
    EXPECT_EQ(dialog.m_pEditYScaleMin->text().toStdString(), "0.000123457");
    EXPECT_EQ(dialog.m_pEditYScaleMax->text().toStdString(), "1.5");
    dialog.m_pBtnApply->click();
    // Apply takes the range from the text in the edits, so the rounded value becomes the new
    // minimum.
    EXPECT_EQ(YRange(), std::make_pair(0.000123457, 1.5));
}

TEST_F(PlotSettingsDialogTest, TheContextMenuEntryRunsTheDialogOnThePlot) {
    bool seen = false;
    // The onExec hook stands in for the modal run: it changes the range and presses Apply, then
    // returns Rejected, and the change still holds.
    dialogs.onExec = [&](QDialog* shown) {
        KDSPlotSettingsDialog* settings = qobject_cast<KDSPlotSettingsDialog*>(shown);
        seen = settings && settings->parentWidget() == plot.get();
        if (settings) {
            settings->m_pCheckYAuto->setChecked(false);
            settings->m_pEditYScaleMin->setText("0");
            settings->m_pEditYScaleMax->setText("10");
            settings->m_pBtnApply->click();
        }
        return QDialog::Rejected;
    };
    plot->slot_PlotSettings();
    EXPECT_TRUE(seen);
    EXPECT_EQ(YRange(), std::make_pair(0.0, 10.0));
    // After the slot returns, no settings dialog is left as a child of the plot.
    EXPECT_TRUE(plot->findChildren<KDSPlotSettingsDialog*>().isEmpty());
}

}  // namespace plotsettingsdialogtest
