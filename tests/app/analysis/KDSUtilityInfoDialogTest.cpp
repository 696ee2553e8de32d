// The utility info dialog: the list, the description with the manual link,
// and the start of a run dialog.
#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>

#include "KDSUtilityInfoDialog.h"
#include "KDSUtilityRunDialog.h"
#include "UtilityDialogsTestSupport.h"

using utilitydialogstest::UtilityDialogsTest;

namespace utilityinfodialogtest {

// Tests the utility info dialog against the catalogue from StandInCatalogue. The tests cover its
// form, the rows it lists, and the description and manual link it shows for the current row. They
// also check that Run, item activation and SlotUtilityItemSelected each hide the dialog and leave
// a KDSUtilityRunDialog parented to the main window. The fixture supplies window, programFolder
// and the dialogs recorder, which captures opened URLs and stands in for modal execs. Each test
// starts the application before it builds a dialog on window.
class InfoDialogTest : public UtilityDialogsTest {};

TEST_F(InfoDialogTest, ListsDescribesAndLinksTheManual) {
    StartApplication(utilitydialogstest::StandInCatalogue());
    // A minimal file in the program folder gives the link of row 0 a real file to resolve to.
    vorntest::WriteFile(programFolder->File("standin.pdf"), "%PDF\n");
    KDSUtilityInfoDialog dialog(window.get());
    EXPECT_EQ(dialog.windowTitle(), "Utilities");
    EXPECT_EQ(dialog.size(), QSize(273, 252));
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowContextHelpButtonHint);
    // ASSERT rather than EXPECT, because the checks below read items 0 and 1, and
    // QListWidget::item returns null past the last row.
    ASSERT_EQ(dialog.m_pListBoxUtilities->count(), 2);
    EXPECT_EQ(dialog.m_pListBoxUtilities->item(0)->text(), "Stand-in");
    EXPECT_EQ(dialog.m_pListBoxUtilities->item(1)->text(), "Plain");
    // With no current row the dialog keeps Run disabled; selecting a row enables it.
    EXPECT_FALSE(dialog.m_pBtnRun->isEnabled());
    EXPECT_TRUE(dialog.m_pBtnRun->isDefault());
    EXPECT_TRUE(dialog.m_pTextBrowserUtilityInfo->isReadOnly());

    // A row with a manual: description and link; the link opens the file of
    // that name in the program folder, and the description stays.
    dialog.m_pListBoxUtilities->setCurrentRow(0);
    EXPECT_TRUE(dialog.m_pBtnRun->isEnabled());
    const QString described = dialog.m_pTextBrowserUtilityInfo->toPlainText();
    EXPECT_EQ(described.toStdString(), "Description:\nPrints its arguments. Echoes its input.\n\nUser's Manual");
    // The link in the HTML is relative, docs/standin.pdf, while the opened URL below is
    // standin.pdf directly in programFolder, so the dialog resolves the link by file name into the
    // program folder.
    EXPECT_TRUE(dialog.m_pTextBrowserUtilityInfo->toHtml().contains("href=\"docs/standin.pdf\""));
    dialog.SlotLinkClicked(QUrl("docs/standin.pdf"));
    ASSERT_EQ(dialogs.openedUrls.size(), 1u);
    EXPECT_EQ(dialogs.openedUrls[0], QUrl::fromLocalFile(QString::fromStdString(programFolder->File("standin.pdf"))));
    // Clicking the link must not make the browser navigate: the text is compared with the copy
    // taken before the click.
    EXPECT_EQ(dialog.m_pTextBrowserUtilityInfo->toPlainText(), described);

    // A row without a manual has no link.
    dialog.m_pListBoxUtilities->setCurrentRow(1);
    // The blank line after the description stays even when no manual link follows it.
    EXPECT_EQ(dialog.m_pTextBrowserUtilityInfo->toPlainText().toStdString(), "Description:\nNo parameters.\n\n");
    EXPECT_FALSE(dialog.m_pTextBrowserUtilityInfo->toHtml().contains("href"));
}

TEST_F(InfoDialogTest, RunAndActivationOpenARunDialogAndClose) {
    StartApplication(utilitydialogstest::StandInCatalogue());
    // way 0 clicks Run, way 1 emits itemActivated for the current item, and way 2 calls
    // SlotUtilityItemSelected directly. Way 2 picks row 0 so that the new run dialog carries that
    // utility's parameter text.
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        KDSUtilityInfoDialog dialog(window.get());
        dialog.show();
        dialog.m_pListBoxUtilities->setCurrentRow(way == 2 ? 0 : 1);
        if (way == 0) dialog.m_pBtnRun->click();
        if (way == 1) emit dialog.m_pListBoxUtilities->itemActivated(dialog.m_pListBoxUtilities->currentItem());
        if (way == 2) dialog.SlotUtilityItemSelected();
        EXPECT_FALSE(dialog.isVisible());
        // Each way hides the dialog with the Rejected result, not Accepted.
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        const QList<KDSUtilityRunDialog*> runs = window->findChildren<KDSUtilityRunDialog*>();
        // Run dialogs are children of window and outlive each info dialog, so their count grows by
        // one per pass: 1, 2, 3.
        ASSERT_EQ(runs.size(), way + 1);
        EXPECT_TRUE(runs.last()->isVisible());
        EXPECT_EQ(runs.last()->parent(), window.get());
        // Row 0 fills the parameter field with first second; row 1 leaves it empty.
        EXPECT_EQ(runs.last()->m_pEditParameter->text(), way == 2 ? "first second" : "");
    }
    // Without a current row nothing runs.
    KDSUtilityInfoDialog dialog(window.get());
    // A fresh dialog has no current row, so SlotRun opens nothing and the count stays at 3.
    dialog.SlotRun();
    EXPECT_EQ(window->findChildren<KDSUtilityRunDialog*>().size(), 3);
}

TEST_F(InfoDialogTest, TheMainWindowRunsItModally) {
    StartApplication(utilitydialogstest::StandInCatalogue());
    QStringList listed;
    // onExec replaces the modal exec: it records the listed rows while the dialog is open and
    // returns 0 at once, so the test does not block.
    dialogs.onExec = [&](QDialog* dialog) {
        if (KDSUtilityInfoDialog* info = qobject_cast<KDSUtilityInfoDialog*>(dialog))
            for (int i = 0; i < info->m_pListBoxUtilities->count(); ++i)
                listed << info->m_pListBoxUtilities->item(i)->text();
        return 0;
    };
    // SlotShowUtilities is reached by name through the meta-object system, as a connected action
    // would reach it.
    QMetaObject::invokeMethod(window.get(), "SlotShowUtilities");
    EXPECT_EQ(listed, QStringList({"Stand-in", "Plain"}));
}

}  // namespace utilityinfodialogtest
