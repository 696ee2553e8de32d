// The dynamic plot dialog on a result file: its list, the current and the
// new plot, the domain, nothing without a selection, its position; and the
// dynamic plot's curve and titles.
#include <gtest/gtest.h>

#include <QDockWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include "KDSCommandHandler.h"
#include "KDSCurveData.h"
#include "KDSDynamicPlot.h"
#include "KDSDynamicPlotDialog.h"
#include "KDSPlotManager.h"
#include "KDSPlotWidget.h"
#include "KDSProject.h"
#include "KDSTreeWidgetItem.h"
#include "PlotTestSupport.h"

namespace dynamicplotdialogtest {

// Each test starts with the main window shown, a copy of the ten-steps result file open, the
// command log writing to logFile and the dynamic plot dialog already open; an ASSERT that fails
// here stops the test before its body runs.
class DynamicPlotDialogTest : public plottest::PlotWindowTest {
protected:
    void SetUp() override {
        PlotWindowTest::SetUp();
        window->show();
        ASSERT_TRUE(OpenCopy(plottest::TenStepsFile(), "ten-steps.raf"));
        // Logging starts before any button is clicked, so LogLines holds only the commands the
        // dialog issues during the test; TearDown stops it before the base fixture cleans up.
        ASSERT_TRUE(Handler()->StartCommandLog(VTString(logFile.c_str())));
        // The slot is called by name through Qt's meta-object system; if the call does nothing,
        // GetModelessDialog finds no dialog and the ASSERT below fails.
        QMetaObject::invokeMethod(window.get(), "slot_CreateDynamicPlot");
        dialog = qobject_cast<KDSDynamicPlotDialog*>(window->GetModelessDialog("KDSDynamicPlotDialog"));
        ASSERT_NE(dialog, nullptr);
    }
    void TearDown() override {
        Handler()->StopCommandLog();
        PlotWindowTest::TearDown();
    }
    // Collects every dock the window owns with the dynamic plot object name; its size is how many
    // dynamic plots are open.
    std::vector<QDockWidget*> Docks() {
        std::vector<QDockWidget*> docks;
        for (QDockWidget* dock : window->findChildren<QDockWidget*>("dockSomeDynamicPlot")) docks.push_back(dock);
        return docks;
    }
    // Gives -1 unless the plot holds exactly one curve, so EXPECT_GT(Points(p), 0) also checks
    // that there is a single, non-empty curve.
    int Points(KDSDynamicPlot* plot) {
        const KDSCurveList& curves = plot->GetPlotWidget()->GetCurves();
        return curves.GetNumItems() == 1 ? curves.GetAt(0)->GetNumPoints() : -1;
    }
    std::vector<std::string> LogLines() { return plottest::CommandLogLines(logFile); }
    // An ASSERT failure in this void helper returns only from the helper, so the calling test
    // continues without a selection.
    void SelectFirst() {
        QTreeWidgetItem* item = dialog->GetItemTree()->topLevelItem(0);
        ASSERT_NE(item, nullptr);
        dialog->GetItemTree()->setCurrentItem(item);
    }

    std::string logFile = dir.File("commands.log");
    KDSDynamicPlotDialog* dialog = nullptr;
};

TEST_F(DynamicPlotDialogTest, TheTreeListsTheDocumentsItemsUnselected) {
    EXPECT_EQ(dialog->windowTitle().toStdString(), "Create Dynamic Plot");
    QTreeWidget* tree = dialog->GetItemTree();
    EXPECT_EQ(tree->headerItem()->text(0).toStdString(), "Plot Name");
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    const KDSTreeWidgetItem* item = dynamic_cast<KDSTreeWidgetItem*>(tree->topLevelItem(0));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(0).toStdString(), "base acceleration");
    EXPECT_EQ(item->GetPlotID(), 6);
    EXPECT_TRUE(tree->selectedItems().isEmpty());
    EXPECT_TRUE(dialog->GetTimeButton()->isChecked());
    EXPECT_FALSE(dialog->GetFrequencyButton()->isChecked());
}

TEST_F(DynamicPlotDialogTest, WithoutASelectionBothButtonsDoNothing) {
    // Cleared so that Printed("error") sees only what the two clicks print.
    output.lines.clear();
    dialog->GetUpdateButton()->click();
    dialog->GetNewPlotButton()->click();
    EXPECT_TRUE(Docks().empty());
    EXPECT_EQ(Manager()->GetCurrentDynamicPlot(), nullptr);
    EXPECT_TRUE(LogLines().empty());
    EXPECT_TRUE(Printed("error").empty());
    // Called directly, ApplyPlot also gives 0 when no item is selected.
    EXPECT_EQ(dialog->ApplyPlot(), 0);
}

TEST_F(DynamicPlotDialogTest, UpdateFillsTheCurrentPlotAndNewPlotAlwaysOpensAnother) {
    SelectFirst();
    // No dynamic plot yet: update opens one.
    dialog->GetUpdateButton()->click();
    ASSERT_EQ(Docks().size(), 1u);
    KDSDynamicPlot* first = Manager()->GetCurrentDynamicPlot();
    ASSERT_NE(first, nullptr);
    EXPECT_GT(Points(first), 0);
    EXPECT_EQ(first->GetXAxisTitle().GetStr(), std::string("Time"));
    EXPECT_STREQ(first->GetPlotWidget()->GetTitle().GetStr(),
                 KDSGetPlotTitleFromProject(KDSGetCurrentProject()).GetStr());

    // New Plot opens another even for the same item.
    dialog->GetNewPlotButton()->click();
    ASSERT_EQ(Docks().size(), 2u);
    KDSDynamicPlot* second = Manager()->GetCurrentDynamicPlot();
    ASSERT_NE(second, first);
    EXPECT_GT(Points(second), 0);

    // With two open, update refills the one made current last.
    Manager()->SetCurrentPlot(first);
    dialog->GetFrequencyButton()->setChecked(true);
    dialog->GetUpdateButton()->click();
    EXPECT_EQ(Docks().size(), 2u);
    EXPECT_EQ(first->GetXAxisTitle().GetStr(), std::string("Frequency"));
    EXPECT_EQ(second->GetXAxisTitle().GetStr(), std::string("Time"));
    // New Plot logs the same command as Update, and the frequency domain adds ",frequency" where
    // the time domain adds nothing.
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"plot dynamic base acceleration", "plot dynamic base acceleration",
                                                    "plot dynamic base acceleration,frequency"}));
    // Activating an item updates too.
    dialog->GetTimeButton()->setChecked(true);
    // Emitting the signal directly stands in for a double click on the item.
    emit dialog->GetItemTree()->itemActivated(dialog->GetItemTree()->topLevelItem(0), 0);
    EXPECT_EQ(first->GetXAxisTitle().GetStr(), std::string("Time"));
    EXPECT_EQ(Docks().size(), 2u);
}

TEST_F(DynamicPlotDialogTest, ThePositionIsRestoredAndSaved) {
    // 200,200 is where the dialog opens when the settings hold no saved position.
    EXPECT_EQ(dialog->pos(), QPoint(200, 200));
    dialog->move(230, 250);
    // Deleting the dialogs writes their positions to the settings file, and reopening reads them
    // back.
    window->DeleteModelDialogs();
    const std::string settings = SettingsFileText();
    EXPECT_NE(settings.find("dynamicplotdialog_posx=230"), std::string::npos) << settings;
    EXPECT_NE(settings.find("dynamicplotdialog_posy=250"), std::string::npos) << settings;
    QMetaObject::invokeMethod(window.get(), "slot_CreateDynamicPlot");
    dialog = qobject_cast<KDSDynamicPlotDialog*>(window->GetModelessDialog("KDSDynamicPlotDialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->pos(), QPoint(230, 250));
}

TEST_F(DynamicPlotDialogTest, SetCurvesShowsOneCurveWithItsAxisTitles) {
    // A standalone plot on the stack with no parent, so it is destroyed when the test ends.
    KDSDynamicPlot plot(nullptr);
    VTFloatArray x, y;
    plottest::FloatArrays({1, 2, 3}, {4, 5, 6}, x, y);
    EXPECT_TRUE(plot.SetCurves("t", x, "a", y));
    EXPECT_EQ(Points(&plot), 3);
    EXPECT_EQ(plot.GetXAxisTitle().GetStr(), std::string("t"));
    EXPECT_EQ(plot.GetYAxisTitle().GetStr(), std::string("a"));
    EXPECT_EQ(plot.GetPlotKind(), KDSAbstractPlot::KIND_DYNAMIC);
}

}  // namespace dynamicplotdialogtest
