// "Verification Info": the tree of verification entries, the ID inputs each
// kind sets up, "Get Info" into the information dock, picks, and the
// printouts on pick of "Model Info".
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <memory>
#include <string>
#include <vector>

#include "KDSApplication.h"
#include "KDSInfoWindow.h"
#include "KDSMainWindow.h"
#include "KDSSettings.h"
#include "KDSVerificationDialog.h"
#include "PickDialogTestSupport.h"
#include "ShellTestSupport.h"
#include "TestSupport.h"

using shelltest::ShellTest;
using shelltest::WindowApp;

namespace verificationdialogtest {

// The sample's two entries ("Node check", "Beam end check") followed by a
// global entry that takes an element, a second node entry and a second
// element entry, with a text for the global one.
std::string SampleWithMoreEntries() {
    std::string text = vorntest::ReadFile(std::string(VORN_SAMPLES_DIR) + "/beam-frame.raf");
    const std::string items = "VERIFYITEMS 2\n11 2 1 2 Node check\n22 2 1 3 Beam end check\n";
    const size_t at = text.find(items);
    if (at == std::string::npos) return std::string();
    text.replace(at, items.size(),
                 "VERIFYITEMS 5\n11 2 1 2 Node check\n22 2 1 3 Beam end check\n13 1 1 Model check\n"
                 "31 1 1 Support check\n42 1 1 Section check\n");
    const size_t textsAt = text.find("VERIFYTEXTS ");
    const size_t textsEnd = text.find('\n', textsAt);
    if (textsAt == std::string::npos || textsEnd == std::string::npos) return std::string();
    const int count = std::stoi(text.substr(textsAt + 12, textsEnd - textsAt - 12));
    text.replace(textsAt, textsEnd + 1 - textsAt,
                 "VERIFYTEXTS " + std::to_string(count + 1) + "\nITEM 3 1\nModel check for element {p1}\n");
    return text;
}

struct VerificationApp : WindowApp {
    KDSVerificationDialog* Open() {
        Invoke("slot_VerificationDialog");
        return qobject_cast<KDSVerificationDialog*>(window->GetModelessDialog("KDSVerificationDialog"));
    }
    bool OpenMoreEntries() {
        const std::string source = dir.File("more-entries-source.raf");
        const std::string text = SampleWithMoreEntries();
        return !text.empty() && vorntest::WriteFile(source, text) && OpenCopy(source, "more-entries.raf");
    }
    std::string InfoText() { return window->GetInfoWindow()->GetTextEdit()->toPlainText().toStdString(); }
    QDockWidget* InfoDock() { return qobject_cast<QDockWidget*>(window->GetInfoWindow()->parentWidget()); }
};

// The shown rows in depth-first order, two blanks per level.
std::vector<std::string> ShownRows(QTreeWidget* tree) {
    std::vector<std::string> rows;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if ((*it)->isHidden() || ((*it)->parent() && (*it)->parent()->isHidden())) continue;
        rows.push_back(std::string((*it)->parent() ? "  " : "") + (*it)->text(0).toStdString());
    }
    return rows;
}

QTreeWidgetItem* Row(QTreeWidget* tree, const char* text) {
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->text(0) == QLatin1String(text)) return *it;
    return nullptr;
}

}  // namespace verificationdialogtest

using verificationdialogtest::Row;
using verificationdialogtest::ShownRows;
using verificationdialogtest::VerificationApp;

TEST_F(ShellTest, VerificationDialogTreeOfTheSample) {
    VerificationApp app;
    ASSERT_TRUE(app.OpenSample());
    KDSVerificationDialog* dialog = app.Open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Verification Info");
    EXPECT_EQ(dialog->tabWidget->currentIndex(), 0);
    EXPECT_EQ(dialog->m_pVerifyList->headerItem()->text(0), "Available Info");
    // No global entry: its heading is hidden.
    EXPECT_EQ(ShownRows(dialog->m_pVerifyList),
              (std::vector<std::string>{"ELEMENT", "  Beam end check", "NODE", "  Node check"}));
    EXPECT_TRUE(dialog->m_pGlobalItem->isHidden());
    EXPECT_FALSE(dialog->m_pEditID->isEnabled());
    EXPECT_FALSE(dialog->m_pTxtID->isEnabled());
    EXPECT_FALSE(dialog->m_pBtnPick->isEnabled());
    EXPECT_EQ(dialog->m_pTxtID->text(), "Element ID");
    EXPECT_EQ(dialog->GetCurrentKind(), -1);
}

TEST_F(ShellTest, VerificationDialogWithoutADocumentHasAnEmptyTree) {
    VerificationApp app;
    KDSVerificationDialog* dialog = app.Open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(ShownRows(dialog->m_pVerifyList).empty());
}

// Each heading lists its entries in the reverse of the document's order;
// the inputs follow the kind of the selected row, headings included.
TEST_F(ShellTest, VerificationDialogEntriesAndInputs) {
    VerificationApp app;
    ASSERT_TRUE(app.OpenMoreEntries());
    KDSVerificationDialog* dialog = app.Open();
    ASSERT_NE(dialog, nullptr);
    QTreeWidget* tree = dialog->m_pVerifyList;
    EXPECT_EQ(ShownRows(tree), (std::vector<std::string>{"GLOBAL", "  Model check", "ELEMENT", "  Section check",
                                                          "  Beam end check", "NODE", "  Support check",
                                                          "  Node check"}));
    const KDSVerificationTreeWidgetItem* section =
        dynamic_cast<KDSVerificationTreeWidgetItem*>(Row(tree, "Section check"));
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->GetInfoId(), 5);
    EXPECT_EQ(section->GetKind(), 2);

    struct Case {
        const char* row;
        const char* label;
        bool editEnabled;
    };
    const Case cases[] = {{"NODE", "Node ID:", true},
                          {"Support check", "Node ID:", true},
                          {"Model check", "Global", false},
                          {"Beam end check", "Element ID:", true},
                          {"ELEMENT", "Element ID:", true}};
    for (const Case& c : cases) {
        dialog->m_pEditID->setText("17");
        tree->setCurrentItem(Row(tree, c.row));
        EXPECT_EQ(dialog->m_pTxtID->text(), c.label) << c.row;
        EXPECT_TRUE(dialog->m_pTxtID->isEnabled()) << c.row;
        EXPECT_EQ(dialog->m_pEditID->isEnabled(), c.editEnabled) << c.row;
        EXPECT_EQ(dialog->m_pBtnPick->isEnabled(), c.editEnabled) << c.row;
    }
    // Moving between rows of one kind keeps the typed ID; a new kind clears it.
    EXPECT_EQ(dialog->m_pEditID->text(), "17");
    tree->setCurrentItem(Row(tree, "Node check"));
    EXPECT_TRUE(dialog->m_pEditID->text().isEmpty());
}

// "Get Info": nothing on a heading; an element entry with an empty field asks
// for element 0; a global entry sends -1; a node entry its node; the text
// lands in the information dock, which is shown.
TEST_F(ShellTest, VerificationDialogGetInfo) {
    VerificationApp app;
    ASSERT_TRUE(app.OpenMoreEntries());
    app.window->show();
    KDSVerificationDialog* dialog = app.Open();
    ASSERT_NE(dialog, nullptr);
    QTreeWidget* tree = dialog->m_pVerifyList;
    app.InfoDock()->hide();

    tree->setCurrentItem(Row(tree, "ELEMENT"));
    dialog->m_pEditID->setText("201");
    dialog->m_pBtnApply->click();
    EXPECT_TRUE(app.lines.errors.empty());
    EXPECT_EQ(app.InfoText(), "");

    tree->setCurrentItem(Row(tree, "Beam end check"));
    dialog->m_pEditID->clear();
    dialog->m_pBtnApply->click();
    ASSERT_EQ(app.lines.errors.size(), 1u);
    EXPECT_NE(app.lines.errors[0].find("unknown element 0"), std::string::npos) << app.lines.errors[0];

    tree->setCurrentItem(Row(tree, "Model check"));
    app.lines.errors.clear();
    dialog->m_pBtnApply->click();
    ASSERT_EQ(app.lines.errors.size(), 1u);
    EXPECT_NE(app.lines.errors[0].find("unknown element -1"), std::string::npos) << app.lines.errors[0];
    EXPECT_EQ(app.InfoText(), "");
    EXPECT_FALSE(app.InfoDock()->isVisible());

    // A node entry: the node, with the DOF not given; the text goes to the
    // information dock, which is shown.
    tree->setCurrentItem(Row(tree, "Node check"));
    dialog->m_pEditID->setText("1");
    app.lines.errors.clear();
    dialog->m_pBtnApply->click();
    EXPECT_TRUE(app.lines.errors.empty()) << app.lines.errors[0];
    EXPECT_EQ(app.InfoText(), "Node 1, degree of freedom all: within limits at step 1");
    EXPECT_TRUE(app.InfoDock()->isVisible());
}

// Pick mode: a pick fills the ID as the inputs are set up; a global entry
// selected in pick mode leaves pick mode on until a pick that hits fills
// nothing and ends it.
TEST_F(ShellTest, VerificationDialogTakesPicks) {
    VerificationApp app;
    ASSERT_TRUE(app.OpenMoreEntries());
    KDSVerificationDialog* dialog = app.Open();
    ASSERT_NE(dialog, nullptr);
    QTreeWidget* tree = dialog->m_pVerifyList;
    KDSFrameSet* frameSet = KDSGetCurrentFrameSet();

    tree->setCurrentItem(Row(tree, "Node check"));
    dialog->m_pBtnPick->click();
    EXPECT_TRUE(KDSGUIServices::IsPickDialogActive(app.Services()));
    EXPECT_FALSE(pickdialogtest::PickInView(app, false));
    EXPECT_TRUE(dialog->IsPickActive());
    ASSERT_TRUE(pickdialogtest::PickInView(app, true));
    EXPECT_EQ(dialog->m_pEditID->text(), QString::number(frameSet->GetMasterNodeId()));
    EXPECT_FALSE(dialog->IsPickActive());
    EXPECT_FALSE(dialog->m_pBtnPick->isChecked());

    tree->setCurrentItem(Row(tree, "Beam end check"));
    dialog->m_pBtnPick->click();
    ASSERT_TRUE(pickdialogtest::PickInView(app, true));
    EXPECT_EQ(dialog->m_pEditID->text(), QString::number(frameSet->GetMasterElementId()));

    dialog->m_pBtnPick->click();
    tree->setCurrentItem(Row(tree, "Model check"));
    EXPECT_FALSE(dialog->m_pBtnPick->isEnabled());
    EXPECT_TRUE(dialog->IsPickActive());
    EXPECT_TRUE(KDSGUIServices::IsPickDialogActive(app.Services()));
    EXPECT_FALSE(pickdialogtest::PickInView(app, false));
    EXPECT_TRUE(dialog->IsPickActive());
    ASSERT_TRUE(pickdialogtest::PickInView(app, true));
    EXPECT_FALSE(dialog->IsPickActive());
    EXPECT_TRUE(dialog->m_pEditID->text().isEmpty());
}

// "Model Info": with "Node Info" checked every pick on a node appends its
// verification text; closing unchecks both boxes, clears both flags and
// stops it.
TEST_F(ShellTest, VerificationDialogPrintsPickedItems) {
    VerificationApp app;
    ASSERT_TRUE(app.OpenSample());
    KDSVerificationDialog* dialog = app.Open();
    ASSERT_NE(dialog, nullptr);
    dialog->tabWidget->setCurrentIndex(1);
    dialog->m_pCBNode->click();
    EXPECT_TRUE(app.Services()->GetVerifyNodeOnPick());
    EXPECT_FALSE(app.Services()->GetVerifyElementOnPick());
    // Every node of the sample has a text.
    ASSERT_TRUE(pickdialogtest::PickInView(app, true));
    const int node = KDSGetCurrentFrameSet()->GetMasterNodeId();
    ASSERT_GT(node, 1);
    EXPECT_EQ(app.InfoText(), "Node " + std::to_string(node) + ": displacements within limits");

    dialog->m_pCBElement->click();
    EXPECT_TRUE(app.Services()->GetVerifyElementOnPick());
    dialog->m_pBtnClose->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(dialog->m_pCBNode->isChecked());
    EXPECT_FALSE(dialog->m_pCBElement->isChecked());
    EXPECT_FALSE(app.Services()->GetVerifyNodeOnPick());
    EXPECT_FALSE(app.Services()->GetVerifyElementOnPick());
    const std::string before = app.InfoText();
    const size_t errors = app.lines.errors.size();
    ASSERT_TRUE(pickdialogtest::PickInView(app, true));
    EXPECT_EQ(app.InfoText(), before);
    EXPECT_EQ(app.lines.errors.size(), errors);
}

TEST_F(ShellTest, VerificationDialogPositionIsKept) {
    VerificationApp app;
    {
        std::unique_ptr<KDSVerificationDialog> dialog(new KDSVerificationDialog(nullptr));
        EXPECT_EQ(dialog->pos(), QPoint(100, 100));
        dialog->move(130, 140);
    }
    std::unique_ptr<KDSSettings> settings = KDSInitSettings();
    EXPECT_EQ(KDSSettingsGetInt(*settings, "widgetPositions/verificationdialog_posx", -1), 130);
    EXPECT_EQ(KDSSettingsGetInt(*settings, "widgetPositions/verificationdialog_posy", -1), 140);
}
