/*
 * Shows two levels of the command catalogue in one list widget. ShowCategories fills the rows with
 * category names and sets m_iShownCategory to -1. Activating a row then calls ShowCategory for
 * that row, which lists the category's commands as "title (keyword)" and records its index.
 * Activating a command hides the list and emits its id, and Backspace goes back to the categories.
 * Row numbers are used directly as indices, so the rows must stay in the manager's order.
 */
#include "KDSCommandBrowser.h"

#include <QKeyEvent>

#include "KDSCommandTableManager.h"

namespace {

const QColor kItemBackground(255, 255, 200);

QString Latin1(const VTString& text) { return QString::fromLatin1(text.GetStr()); }

}  // namespace

KDSCommandBrowser::KDSCommandBrowser(QWidget* parent)
    : QListWidget(parent), m_pManager(nullptr), m_iShownCategory(-1) {
    // As a popup, the list closes when the user clicks outside it.
    setWindowFlags(Qt::Popup);
    connect(this, &QListWidget::itemActivated, this, &KDSCommandBrowser::slot_itemActivated);
}

KDSCommandBrowser::~KDSCommandBrowser() {}

void KDSCommandBrowser::ShowCategories() {
    if (!m_pManager) return;
    setWindowTitle("Command categories");
    clear();
    for (int i = 0; i < m_pManager->GetNumCategories(); ++i) {
        QListWidgetItem* item = new QListWidgetItem(Latin1(m_pManager->GetCategory(i)->GetName()), this);
        item->setBackground(kItemBackground);
    }
    m_iShownCategory = -1;
}

void KDSCommandBrowser::ShowCategory(int index) {
    // Without a manager, or for a null category, the list and m_iShownCategory are left unchanged.
    const KDSCommandCategory* category = m_pManager ? m_pManager->GetCategory(index) : nullptr;
    if (!category) return;
    setWindowTitle(Latin1(category->GetName()));
    clear();
    for (int i = 0; i < category->GetNumCommands(); ++i) {
        const KDSCommandInfo* command = category->GetCommandInfo(i);
        QListWidgetItem* item = new QListWidgetItem(
            QString("%1 (%2)").arg(Latin1(command->GetTitle()), Latin1(command->GetKeyword())), this);
        item->setBackground(kItemBackground);
    }
    m_iShownCategory = index;
}

void KDSCommandBrowser::slot_itemActivated() {
    const int row = currentRow();
    // At the category level, the activated row is the category's index.
    if (m_iShownCategory < 0) {
        ShowCategory(row);
        return;
    }
    const KDSCommandCategory* category = m_pManager ? m_pManager->GetCategory(m_iShownCategory) : nullptr;
    const KDSCommandInfo* command = category ? category->GetCommandInfo(row) : nullptr;
    if (!command) return;
    // The list is hidden before the signal is emitted, so the receiver works with the list already
    // closed.
    hide();
    emit CommandSelected(command->GetID());
}

void KDSCommandBrowser::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    if (event->key() == Qt::Key_Backspace) {
        // At the category level Backspace does nothing, and it is not passed on to the list
        // widget.
        if (m_iShownCategory >= 0) ShowCategories();
        return;
    }
    QListWidget::keyPressEvent(event);
}
