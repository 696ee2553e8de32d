/*
 * Adapts the generic item highlight dialog to nodes: it renames the shared widgets, highlights the
 * entered id through the display commands and fills the list from the project's node ids.
 */
#include "KDSNodeHighlightDialog.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>

#include "KDSApplication.h"
#include "KDSCommandHandler.h"
#include "KDSProject.h"

KDSNodeHighlightDialog::KDSNodeHighlightDialog(QWidget* parent) : KDSItemHighlightDialog(parent) {
    setWindowTitle(QCoreApplication::translate("KDSNodeHighlightDialog", "Highlight Node"));
    m_ui.m_pGBItems->setTitle(QCoreApplication::translate("KDSNodeHighlightDialog", "Nodes"));
    m_ui.m_pLabelItemID->setText(QCoreApplication::translate("KDSNodeHighlightDialog", "Node ID :"));
}

void KDSNodeHighlightDialog::HighlightItem() {
    KDSCommandHandler* handler = KDSGetCommandHandler();
    if (handler) handler->GetDisplayModule()->HighlightNode(GetItemID(), false);
}

void KDSNodeHighlightDialog::RemoveHighlight() {
    KDSCommandHandler* handler = KDSGetCommandHandler();
    // Passes id -1 with true, where HighlightItem passes the entered id with false.
    if (handler) handler->GetDisplayModule()->HighlightNode(-1, true);
}

void KDSNodeHighlightDialog::CollectNodeIDs() {
    KDSProject* project = KDSGetCurrentProject();
    if (!project) return;
    int length = 0;
    // GetNodeIds fills length through the pointer; the node count and that length both go to
    // CollectItems.
    const int* ids = project->GetNodeIds(&length);
    CollectItems(project->GetNodeCount(), ids, length);
}
