// The VTF export dialog: the file name typed or chosen (".vtf" added where
// it has no extension or the chooser's name has another), the states choice
// handed to the export command, "All states" at every opening, its position.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <string>
#include <vector>

#include "KDSMainWindow.h"
#include "KDSSettings.h"
#include "KDSVTFExportDialog.h"
#include "ShellTestSupport.h"

using shelltest::ShellTest;
using shelltest::WindowApp;

namespace vtfexportdialogtest {

// Finds a button by its object name. It returns null when no such child exists.
QPushButton* VtfDialogButton(KDSVTFExportDialog* dialog, const char* name) {
    return dialog->findChild<QPushButton*>(QString::fromLatin1(name));
}

}  // namespace vtfexportdialogtest

using vtfexportdialogtest::VtfDialogButton;

TEST_F(ShellTest, VtfExportDialogExportsUnderTheTypedNameWithTheStatesChoice) {
    WindowApp app;
    ASSERT_TRUE(app.OpenSample());
    const std::string folder = app.dir.Path();
    const struct {
        const char* typed;
        bool allStates;
        const char* written;
    } cases[] = {{"result", true, "result.vtf"},
                 {"result.txt", false, "result.txt"},
                 {"RESULT.VTF", true, "RESULT.VTF"},
                 {"two words", false, "two words.vtf"}};
    for (const auto& c : cases) {
        app.lines.messages.clear();
        bool stillOpenAfterEmpty = false;
        bool allStatesAtOpening = false;
        // Takes the place of the modal loop. Any other dialog returns 0, which is
        // QDialog::Rejected. For the export dialog it runs the steps a user would take.
        dialogs.onExec = [&](QDialog* dialog) {
            KDSVTFExportDialog* vtf = qobject_cast<KDSVTFExportDialog*>(dialog);
            if (!vtf) return 0;
            // The dialog is shown so that isVisible can tell whether a click closed it.
            vtf->show();
            allStatesAtOpening = vtf->GetAllStatesButton()->isChecked();
            // Export with an empty field does nothing; the dialog stays.
            VtfDialogButton(vtf, "m_pBtnExport")->click();
            stillOpenAfterEmpty = vtf->isVisible();
            // Typed names are joined to the sample's folder, so each written file can be found
            // there.
            vtf->GetFileNameEdit()->setText(QString::fromStdString(folder + "/" + c.typed));
            (c.allStates ? vtf->GetAllStatesButton() : vtf->GetCurrentStateButton())->setChecked(true);
            VtfDialogButton(vtf, "m_pBtnExport")->click();
            return vtf->isVisible() ? 1 : 0;
        };
        // Cases: "result" and "two words" get ".vtf" added. "result.txt" and "RESULT.VTF" are
        // kept, because a typed name that has any extension stays unchanged.
        app.Invoke("slot_ExportToVTF");
        EXPECT_TRUE(allStatesAtOpening) << c.typed;
        EXPECT_TRUE(stillOpenAfterEmpty) << c.typed;
        const std::string path = folder + "/" + c.written;
        EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(path))) << path;
        ASSERT_FALSE(app.lines.messages.empty()) << c.typed;
        // The status message names the chosen states and the full written path.
        EXPECT_EQ(app.lines.messages.back(), std::string("Exported ") + (c.allStates ? "all states" : "current state") +
                                                 " to file " + path + ".");
        EXPECT_TRUE(app.lines.errors.empty()) << app.lines.errors.front();
    }
    ASSERT_FALSE(dialogs.execedDialogs.empty());
    // The dialog run modally is recorded by its object name.
    EXPECT_EQ(dialogs.execedDialogs.back(), "KDSVTFExportDialog_base");
    dialogs.onExec = nullptr;
}

// Unlike typed names, a chosen name keeps its extension only when it is ".vtf" in any case. So
// "/tmp/result.txt" becomes "/tmp/result.txt.vtf", while "RESULT.VTF" is left as it is.
TEST_F(ShellTest, VtfExportDialogBrowseAddsTheExtensionUnlessItIsVtf) {
    WindowApp app;
    KDSVTFExportDialog dialog(app.window.get());
    EXPECT_EQ(dialog.windowTitle(), "Export to ZEvavu Der");
    EXPECT_TRUE(VtfDialogButton(&dialog, "m_pBtnExport")->isDefault());
    const struct {
        const char* chosen;
        const char* field;
    } cases[] = {{"/tmp/result.txt", "/tmp/result.txt.vtf"},
                 {"/tmp/RESULT.VTF", "/tmp/RESULT.VTF"},
                 {"/tmp/result", "/tmp/result.vtf"},
                 {"/tmp/a.vtf", "/tmp/a.vtf"}};
    for (const auto& c : cases) {
        dialogs.fileAnswers = {c.chosen};
        VtfDialogButton(&dialog, "m_pBtnBrowse")->click();
        EXPECT_EQ(dialog.GetFileNameEdit()->text(), c.field) << c.chosen;
    }
    ASSERT_FALSE(dialogs.fileDialogs.empty());
    EXPECT_EQ(dialogs.fileDialogs.back().caption, "Choose VTF FileName");
    // The chooser opens with no starting folder.
    EXPECT_EQ(dialogs.fileDialogs.back().folder, QString());
    EXPECT_EQ(dialogs.fileDialogs.back().filter, "VTF Files (*.vtf)");
    // A cancelled chooser leaves the field as it was.
    dialogs.fileAnswers.clear();
    VtfDialogButton(&dialog, "m_pBtnBrowse")->click();
    EXPECT_EQ(dialog.GetFileNameEdit()->text(), "/tmp/a.vtf");
}

// The position is saved when the dialog is destroyed at the end of the first block. A dialog with
// nothing saved opens at 200, 200.
TEST_F(ShellTest, VtfExportDialogKeepsItsPositionButNotTheStatesChoice) {
    WindowApp app;
    {
        KDSVTFExportDialog dialog(nullptr);
        EXPECT_EQ(dialog.pos(), QPoint(200, 200));
        dialog.GetCurrentStateButton()->setChecked(true);
        dialog.move(310, 220);
    }
    {
        KDSSettings settings;
        EXPECT_EQ(settings.value("widgetPositions/vtfexportdialog_posx").toInt(), 310);
        EXPECT_EQ(settings.value("widgetPositions/vtfexportdialog_posy").toInt(), 220);
    }
    KDSVTFExportDialog again(nullptr);
    EXPECT_EQ(again.pos(), QPoint(310, 220));
    // The states choice is not saved: every new dialog starts at "All states".
    EXPECT_TRUE(again.GetAllStatesButton()->isChecked());
    EXPECT_FALSE(again.GetCurrentStateButton()->isChecked());
}
