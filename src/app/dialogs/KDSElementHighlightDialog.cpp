/*
 * Gives the shared highlight dialog its element wording and element behaviour: Highlight passes
 * the ID field's value to the display module's element highlight, Remove Highlight passes -1 with
 * the second flag set, and CollectElementIDs feeds the current project's element count and ID
 * array into the shared list.
 */
#include "KDSElementHighlightDialog.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>

#include "KDSApplication.h"
#include "KDSCommandHandler.h"
#include "KDSProject.h"

KDSElementHighlightDialog::KDSElementHighlightDialog(QWidget* parent) : KDSItemHighlightDialog(parent) {
    setWindowTitle(QCoreApplication::translate("KDSElementHighlightDialog", "Highlight Element"));
    m_ui.m_pGBItems->setTitle(QCoreApplication::translate("KDSElementHighlightDialog", "Elements"));
    m_ui.m_pLabelItemID->setText(QCoreApplication::translate("KDSElementHighlightDialog", "Element ID :"));
}

void KDSElementHighlightDialog::HighlightItem() {
    KDSCommandHandler* handler = KDSGetCommandHandler();
    // Without a command handler the click does nothing; an ID field that holds no number reaches
    // the display module as 0.
    if (handler) handler->GetDisplayModule()->HighlightElement(GetItemID(), false);
}

void KDSElementHighlightDialog::RemoveHighlight() {
    KDSCommandHandler* handler = KDSGetCommandHandler();
    if (handler) handler->GetDisplayModule()->HighlightElement(-1, true);
}

void KDSElementHighlightDialog::CollectElementIDs() {
    KDSProject* project = KDSGetCurrentProject();
    if (!project) return;
    int length = 0;
    const int* ids = project->GetElementIds(&length);
    // The count and the array's length go in separately and the list takes the smaller of the two;
    // a count of 0 or less leaves the shown list as it was.
    CollectItems(project->GetElementCount(), ids, length);
}
