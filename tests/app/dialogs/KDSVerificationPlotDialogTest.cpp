// "Create/update verification plot": the plot list, picks of a node, the
// numbers it hands to the verification plot command, and its buttons.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDockWidget>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <memory>
#include <string>
#include <vector>

#include "KDSApplication.h"
#include "KDSMainWindow.h"
#include "KDSPlotManager.h"
#include "KDSPlotWidget.h"
#include "KDSSettings.h"
#include "KDSVerMatPlot.h"
#include "KDSVerificationPlotDialog.h"
#include "PickDialogTestSupport.h"
#include "ShellTestSupport.h"

using shelltest::ShellTest;
using shelltest::WindowApp;

namespace verificationplotdialogtest {

// Adds two helpers to WindowApp: one opens the dialog through the main window's slot, the other
// counts the verification plot docks that exist.
struct VerificationPlotApp : WindowApp {
    // The dialog is looked up by class name among the modeless dialogs. qobject_cast turns a
    // missing or different dialog into null, which each test asserts against before going on.
    KDSVerificationPlotDialog* Open() {
        Invoke("slot_CreateVerificationPlot");
        return qobject_cast<KDSVerificationPlotDialog*>(window->GetModelessDialog("KDSVerificationPlotDialog"));
    }
    // findChildren searches the whole widget tree under the main window by object name. Every dock
    // named this way counts, visible or not.
    size_t VerificationDocks() {
        return window->findChildren<QDockWidget*>(QStringLiteral("dockSomeVerificationPlot")).size();
    }
};

}  // namespace verificationplotdialogtest

using verificationplotdialogtest::VerificationPlotApp;

TEST_F(ShellTest, VerificationPlotDialogListsThePlotItems) {
    VerificationPlotApp app;
    ASSERT_TRUE(app.OpenSample());
    KDSVerificationPlotDialog* dialog = app.Open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Create/update verification plot");
    // The sample has exactly one plot entry. No row is current after opening, and the button
    // checks at the end of this test rely on that.
    ASSERT_EQ(dialog->m_pPlotList->count(), 1);
    const KDSVerificationPlotListWidgetItem* row =
        dynamic_cast<KDSVerificationPlotListWidgetItem*>(dialog->m_pPlotList->item(0));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->text(), "support check");
    EXPECT_EQ(row->GetPlotId(), 8);
    EXPECT_EQ(dialog->m_pPlotList->currentRow(), -1);
    // The DOF combo offers "1" to "6" with the first chosen. The command later gets the chosen
    // index plus one.
    ASSERT_EQ(dialog->m_pCmbDOFX->count(), 6);
    EXPECT_EQ(dialog->m_pCmbDOFX->currentText(), "1");
    EXPECT_EQ(dialog->m_pCmbDOFX->itemText(5), "6");

    // Without a current row neither button does anything.
    dialog->m_pEditElement->setText("1");
    // Both line lists are emptied first, so the empty checks below see only what the two clicks
    // produced.
    app.lines.messages.clear();
    app.lines.errors.clear();
    dialog->m_pBtnApply->click();
    dialog->m_pBtnCreate->click();
    EXPECT_EQ(app.VerificationDocks(), 0u);
    EXPECT_TRUE(app.lines.errors.empty());
    EXPECT_TRUE(app.lines.messages.empty());
}

// The command gets the row's plot ID, the node field as a number (0 for
// text) and the DOF index + 1; "Update plot" without a verification plot
// shows the curve in a new dock, "New Plot" makes another.
TEST_F(ShellTest, VerificationPlotDialogSendsThePlotCommand) {
    VerificationPlotApp app;
    ASSERT_TRUE(app.OpenSample());
    KDSVerificationPlotDialog* dialog = app.Open();
    ASSERT_NE(dialog, nullptr);
    dialog->m_pPlotList->setCurrentRow(0);
    dialog->m_pEditElement->setText("1");
    dialog->m_pCmbDOFX->setCurrentIndex(2);
    dialog->m_pBtnApply->click();
    EXPECT_TRUE(app.lines.errors.empty()) << app.lines.errors[0];
    EXPECT_EQ(app.VerificationDocks(), 1u);
    KDSVerMatPlot* plot = KDSGetPlotManager()->GetCurrentVerificationPlot();
    ASSERT_NE(plot, nullptr);
    const int* parameters = plot->GetPlotParameters();
    // Traced: row 0 gives plot ID 8, the node field "1" gives 1, and combo index 2 gives DOF 3.
    // The last two values are checked as they stand.
    EXPECT_EQ(std::vector<int>(parameters, parameters + 5), (std::vector<int>{8, 1, 3, 3, -1}));
    EXPECT_EQ(plot->GetPlotWidget()->GetCurves().GetNumItems(), 1);

    // "New Plot" adds a second dock and makes its plot the current verification plot, so the
    // current pointer no longer equals the first plot.
    dialog->m_pBtnCreate->click();
    EXPECT_EQ(app.VerificationDocks(), 2u);
    EXPECT_NE(KDSGetPlotManager()->GetCurrentVerificationPlot(), plot);

    // Text that is not a number is sent as node 0, which the command rejects. rfind(..., 0) == 0
    // checks that the error line begins with the expected text.
    dialog->m_pEditElement->setText("node");
    app.lines.errors.clear();
    dialog->m_pBtnApply->click();
    ASSERT_EQ(app.lines.errors.size(), 1u);
    EXPECT_EQ(app.lines.errors[0].rfind("plot verification: Node with ID 0 doesn't exist.", 0), 0u)
        << app.lines.errors[0];
}

// A pick fills the node and ends pick mode, a pick on nothing keeps it,
// closing ends it.
TEST_F(ShellTest, VerificationPlotDialogTakesPicks) {
    VerificationPlotApp app;
    ASSERT_TRUE(app.OpenSample());
    KDSVerificationPlotDialog* dialog = app.Open();
    ASSERT_NE(dialog, nullptr);
    // Checking the pick button registers the dialog with the GUI services. A pick that misses
    // returns false and leaves both pick mode and the empty field unchanged.
    dialog->m_pBtnPick->click();
    EXPECT_TRUE(KDSGUIServices::IsPickDialogActive(app.Services()));
    EXPECT_FALSE(pickdialogtest::PickInView(app, false));
    EXPECT_TRUE(dialog->IsPickActive());
    EXPECT_TRUE(dialog->m_pEditElement->text().isEmpty());
    ASSERT_TRUE(pickdialogtest::PickInView(app, true));
    EXPECT_EQ(dialog->m_pEditElement->text(), QString::number(KDSGetCurrentFrameSet()->GetMasterNodeId()));
    EXPECT_FALSE(dialog->IsPickActive());
    EXPECT_FALSE(dialog->m_pBtnPick->isChecked());

    // Pick mode is turned on again so that closing can be shown to end it, uncheck the button and
    // unregister the dialog from the services.
    dialog->m_pBtnPick->click();
    dialog->close();
    EXPECT_FALSE(dialog->IsPickActive());
    EXPECT_FALSE(dialog->m_pBtnPick->isChecked());
    EXPECT_FALSE(KDSGUIServices::IsPickDialogActive(app.Services()));
    // A hidden dialog takes no picks.
    dialog->m_pEditElement->clear();
    // The button is checked and the slot is called directly on the closed dialog. The hit that
    // follows must still leave the field empty.
    dialog->m_pBtnPick->setChecked(true);
    dialog->SlotPick();
    ASSERT_TRUE(pickdialogtest::PickInView(app, true));
    EXPECT_TRUE(dialog->m_pEditElement->text().isEmpty());
}

TEST_F(ShellTest, VerificationPlotDialogPositionIsKept) {
    VerificationPlotApp app;
    {
        // The unique_ptr destroys the dialog at the closing brace. The position it stores then is
        // read back from a fresh settings object. A new dialog starts at 200, 200.
        std::unique_ptr<KDSVerificationPlotDialog> dialog(new KDSVerificationPlotDialog(nullptr));
        EXPECT_EQ(dialog->pos(), QPoint(200, 200));
        dialog->move(210, 220);
    }
    std::unique_ptr<KDSSettings> settings = KDSInitSettings();
    EXPECT_EQ(KDSSettingsGetInt(*settings, "widgetPositions/verificationplotdialog_posx", -1), 210);
    EXPECT_EQ(KDSSettingsGetInt(*settings, "widgetPositions/verificationplotdialog_posy", -1), 220);
}
