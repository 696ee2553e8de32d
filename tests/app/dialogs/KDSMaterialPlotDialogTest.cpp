// "Material Model Plot": its start state, picks of an element end, the
// numbers it hands to the material-model plot command, and its buttons.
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
#include "KDSMaterialPlotDialog.h"
#include "KDSPlotManager.h"
#include "KDSPlotWidget.h"
#include "KDSSettings.h"
#include "KDSVerMatPlot.h"
#include "PickDialogTestSupport.h"
#include "ShellTestSupport.h"

using shelltest::ShellTest;
using shelltest::WindowApp;

namespace materialplotdialogtest {

struct MaterialPlotApp : WindowApp {
    KDSMaterialPlotDialog* Open() {
        Invoke("slot_CreateMaterialPlot");
        return qobject_cast<KDSMaterialPlotDialog*>(window->GetModelessDialog("KDSMaterialPlotDialog"));
    }
    std::vector<KDSVerMatPlot*> MaterialPlots() {
        std::vector<KDSVerMatPlot*> plots;
        for (QDockWidget* dock : window->findChildren<QDockWidget*>(QStringLiteral("dockSomeMaterialPlot")))
            if (KDSVerMatPlot* plot = qobject_cast<KDSVerMatPlot*>(dock->widget())) plots.push_back(plot);
        return plots;
    }
    std::vector<int> Parameters(KDSVerMatPlot* plot) {
        return std::vector<int>(plot->GetPlotParameters(), plot->GetPlotParameters() + 5);
    }
};

QString CurrentText(QListWidget* list) { return list->currentItem() ? list->currentItem()->text() : QString(); }

}  // namespace materialplotdialogtest

using materialplotdialogtest::MaterialPlotApp;
using materialplotdialogtest::CurrentText;

TEST_F(ShellTest, MaterialPlotDialogStartsWithItsDefaults) {
    MaterialPlotApp app;
    ASSERT_TRUE(app.OpenSample());
    KDSMaterialPlotDialog* dialog = app.Open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle(), "Material Model Plot");
    EXPECT_FALSE(dialog->windowFlags() & Qt::WindowContextHelpButtonHint);
    for (QListWidget* list : {dialog->m_pListHorizontal, dialog->m_pListVertical}) {
        ASSERT_EQ(list->count(), 6);
        const char* const texts[] = {"X force", "Y force", "Z force", "X moment", "Y moment", "Z moment"};
        for (int row = 0; row < 6; ++row) {
            const KDSMaterialListWidgetItem* item = dynamic_cast<KDSMaterialListWidgetItem*>(list->item(row));
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->text(), texts[row]);
            EXPECT_EQ(item->GetComponent(), row + 1);
        }
    }
    EXPECT_EQ(CurrentText(dialog->m_pListHorizontal), "Y moment");
    EXPECT_EQ(CurrentText(dialog->m_pListVertical), "X force");
    EXPECT_TRUE(dialog->m_pEditElement->text().isEmpty());
    EXPECT_EQ(dialog->m_pCmbEnd->count(), 0);
    EXPECT_FALSE(dialog->IsPickActive());
    EXPECT_EQ(app.Open(), dialog);
}

// A pick fills the element and its ends, the picked end current, and ends
// pick mode; a pick on nothing keeps it; closing ends it.
TEST_F(ShellTest, MaterialPlotDialogTakesPicks) {
    MaterialPlotApp app;
    ASSERT_TRUE(app.OpenSample());
    KDSMaterialPlotDialog* dialog = app.Open();
    ASSERT_NE(dialog, nullptr);
    // Not in pick mode: a pick changes nothing.
    ASSERT_TRUE(pickdialogtest::PickInView(app, true));
    EXPECT_TRUE(dialog->m_pEditElement->text().isEmpty());
    EXPECT_FALSE(KDSGUIServices::IsPickDialogActive(app.Services()));

    dialog->m_pBtnPick->click();
    EXPECT_TRUE(dialog->IsPickActive());
    EXPECT_TRUE(KDSGUIServices::IsPickDialogActive(app.Services()));
    EXPECT_FALSE(pickdialogtest::PickInView(app, false));
    EXPECT_TRUE(dialog->IsPickActive());
    EXPECT_TRUE(dialog->m_pBtnPick->isChecked());
    EXPECT_TRUE(dialog->m_pEditElement->text().isEmpty());

    ASSERT_TRUE(pickdialogtest::PickInView(app, true));
    KDSFrameSet* frameSet = KDSGetCurrentFrameSet();
    EXPECT_EQ(dialog->m_pEditElement->text(), QString::number(frameSet->GetMasterElementId()));
    ASSERT_GT(frameSet->GetPickedEndCount(), 0);
    EXPECT_EQ(dialog->m_pCmbEnd->count(), frameSet->GetPickedEndCount());
    EXPECT_EQ(dialog->m_pCmbEnd->itemText(0), "1");
    EXPECT_EQ(dialog->m_pCmbEnd->currentIndex(), frameSet->GetPickedElementEnd() - 1);
    EXPECT_TRUE(dialog->m_pCmbEnd->isEnabled());
    EXPECT_FALSE(dialog->IsPickActive());
    EXPECT_FALSE(dialog->m_pBtnPick->isChecked());
    EXPECT_FALSE(KDSGUIServices::IsPickDialogActive(app.Services()));

    dialog->m_pBtnPick->click();
    ASSERT_TRUE(dialog->IsPickActive());
    dialog->m_pBtnClose->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(dialog->IsPickActive());
    EXPECT_FALSE(dialog->m_pBtnPick->isChecked());
    // The inputs stay.
    EXPECT_EQ(dialog->m_pEditElement->text(), QString::number(frameSet->GetMasterElementId()));
}

// The numbers of the plot command: the first material-model item's plot ID,
// the typed element (0 for text), the end (0 without one) and the two
// components; "Update Plot" without a material plot makes its dock, "New
// Plot" another one.
TEST_F(ShellTest, MaterialPlotDialogSendsThePlotCommand) {
    MaterialPlotApp app;
    ASSERT_TRUE(app.OpenSample());
    KDSMaterialPlotDialog* dialog = app.Open();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(app.MaterialPlots().empty());

    // A typed element with an empty end combo: end 0, which the library
    // has no curve for; the command reports it and fills nothing.
    dialog->m_pEditElement->setText("101");
    dialog->m_pListHorizontal->setCurrentRow(0);
    dialog->m_pListVertical->setCurrentRow(1);
    EXPECT_EQ(dialog->m_pCmbEnd->count(), 0);
    dialog->m_pBtnApply->click();
    ASSERT_EQ(app.MaterialPlots().size(), 1u);
    KDSVerMatPlot* first = app.MaterialPlots()[0];
    ASSERT_EQ(app.lines.errors.size(), 1u);
    EXPECT_NE(app.lines.errors[0].find("Error getting material model plot data for plot with ID 7"), std::string::npos)
        << app.lines.errors[0];
    EXPECT_NE(app.lines.errors[0].find("for ID 101"), std::string::npos) << app.lines.errors[0];
    EXPECT_EQ(app.Parameters(first), (std::vector<int>{-1, -1, -1, -1, -1}));

    // With end 1 the sample's curve set of "X force" against "Y force".
    dialog->m_pCmbEnd->addItem("1");
    dialog->m_pCmbEnd->setCurrentIndex(0);
    app.lines.errors.clear();
    dialog->m_pBtnApply->click();
    EXPECT_TRUE(app.lines.errors.empty()) << app.lines.errors[0];
    ASSERT_EQ(app.MaterialPlots().size(), 1u);
    EXPECT_EQ(app.Parameters(first), (std::vector<int>{7, 101, 1, 2, 1}));
    EXPECT_EQ(first->GetPlotWidget()->GetCurves().GetNumItems(), 2);

    // "New Plot": a new dock whose plot becomes current and is filled.
    dialog->m_pBtnCreate->click();
    ASSERT_EQ(app.MaterialPlots().size(), 2u);
    KDSVerMatPlot* second = KDSGetPlotManager()->GetCurrentMaterialPlot();
    ASSERT_NE(second, first);
    EXPECT_EQ(app.Parameters(second), (std::vector<int>{7, 101, 1, 2, 1}));
    QDockWidget* dock = qobject_cast<QDockWidget*>(second->parentWidget());
    ASSERT_NE(dock, nullptr);
    EXPECT_TRUE(dock->isFloating());

    // Text in the element field reads as element 0.
    dialog->m_pEditElement->setText("abc");
    app.lines.errors.clear();
    dialog->m_pBtnApply->click();
    EXPECT_EQ(app.lines.errors, std::vector<std::string>{"plot materialmodel: Element with ID 0 doesn't exist"});

    // Without a current row in a list nothing is sent.
    dialog->m_pEditElement->setText("101");
    dialog->m_pListVertical->setCurrentRow(-1);
    app.lines.errors.clear();
    app.lines.messages.clear();
    dialog->m_pBtnApply->click();
    EXPECT_TRUE(app.lines.errors.empty());
    EXPECT_TRUE(app.lines.messages.empty());
}

TEST_F(ShellTest, MaterialPlotDialogPositionIsKept) {
    MaterialPlotApp app;
    {
        std::unique_ptr<KDSMaterialPlotDialog> dialog(new KDSMaterialPlotDialog(nullptr));
        EXPECT_EQ(dialog->pos(), QPoint(200, 200));
        dialog->move(230, 240);
    }
    std::unique_ptr<KDSSettings> settings = KDSInitSettings();
    EXPECT_EQ(KDSSettingsGetInt(*settings, "widgetPositions/materialplotdialog_posx", -1), 230);
    EXPECT_EQ(KDSSettingsGetInt(*settings, "widgetPositions/materialplotdialog_posy", -1), 240);
}
