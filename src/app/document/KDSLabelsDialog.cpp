/*
 * Builds the labels dialog in code and lets it switch the current document's label groups on and
 * off. Each slot fetches the current project's label manager anew, changes group visibility, then
 * calls RefreshView, which updates the buttons and redraws the current view. List rows are used
 * directly as group positions in the manager, so FillGroupList must run again whenever the groups
 * change.
 */
#include "KDSLabelsDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "KDSApplication.h"
#include "KDSLabelGroup.h"
#include "KDSLabelManager.h"
#include "KDSProject.h"
#include "KDSView.h"

KDSLabelsDialog::KDSLabelsDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("KDSLabelsDialog_base");
    setWindowTitle("Labels");
    resize(338, 192);
    setSizeGripEnabled(true);
    QVBoxLayout* layout = new QVBoxLayout(this);
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);
    layout->addWidget(new QLabel("Label groups:", this));
    m_pGroupList = new QListWidget(this);
    m_pGroupList->setObjectName("m_pGroupList");
    layout->addWidget(m_pGroupList);
    QHBoxLayout* row = new QHBoxLayout();
    row->setSpacing(6);
    // Each button joins the row; with autoDefault off, pressing Enter does not press a focused
    // button.
    auto button = [&](const char* name, const char* text) {
        QPushButton* b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        row->addWidget(b);
        return b;
    };
    m_pBtnShowLabels = button("m_pBtnShowLabels", "&Show Labels");
    m_pBtnAddLabels = button("m_pBtnAddLabels", "&Add Labels");
    m_pBtnClearLabels = button("m_pBtnClearLabels", "C&lear Labels");
    m_pBtnClose = button("m_pBtnClose", "&Close");
    layout->addLayout(row);

    connect(m_pGroupList, SIGNAL(itemSelectionChanged()), this, SLOT(SlotSelectionChanged()));
    connect(m_pBtnShowLabels, SIGNAL(clicked()), this, SLOT(SlotShowLabels()));
    connect(m_pBtnAddLabels, SIGNAL(clicked()), this, SLOT(SlotAddLabels()));
    connect(m_pBtnClearLabels, SIGNAL(clicked()), this, SLOT(SlotClearLabels()));
    connect(m_pBtnClose, SIGNAL(clicked()), this, SLOT(close()));
    FillGroupList();
}

KDSLabelsDialog::~KDSLabelsDialog() {}

// Null when no project is open; every slot then returns early.
KDSLabelManager* KDSLabelsDialog::GetLabelManager() const {
    KDSProject* project = KDSGetCurrentProject();
    return project ? project->GetLabelManager() : nullptr;
}

// The row of the first selected item, or -1 with no selection. Callers use this row directly as
// the group index.
int KDSLabelsDialog::GetSelectedRow() const {
    const QList<QListWidgetItem*> selected = m_pGroupList->selectedItems();
    return selected.isEmpty() ? -1 : m_pGroupList->row(selected.first());
}

void KDSLabelsDialog::FillGroupList() {
    m_pGroupList->clear();
    if (KDSLabelManager* labels = GetLabelManager())
        for (int i = 0; i < labels->GetNumGroups(); ++i)
            m_pGroupList->addItem(QString::fromLatin1(labels->GetGroup(i)->m_heading.GetStr()));
    // The list was just refilled with no selection, so the row is -1 here.
    UpdateButtons();
}

// Show needs a selection, and Add also needs the selected group to be hidden. Clear is enabled
// while any group is visible, but it is only updated when a row is selected and a manager exists.
void KDSLabelsDialog::UpdateButtons() {
    const int row = GetSelectedRow();
    KDSLabelManager* labels = GetLabelManager();
    if (row < 0) {
        m_pBtnShowLabels->setEnabled(false);
        m_pBtnAddLabels->setEnabled(false);
    } else if (labels) {
        const KDSLabelGroup* group = labels->GetGroup(row);
        m_pBtnShowLabels->setEnabled(true);
        m_pBtnAddLabels->setEnabled(group && !group->m_bVisible);
    }
    if (row >= 0 && labels) m_pBtnClearLabels->setEnabled(labels->CountVisibleGroups() > 0);
}

void KDSLabelsDialog::RefreshView() {
    UpdateButtons();
    if (KDSView* view = KDSGetCurrentView()) {
        view->RemoveHidden2DLabels();
        view->Redraw(false);
    }
}

void KDSLabelsDialog::SlotSelectionChanged() { UpdateButtons(); }

void KDSLabelsDialog::SlotShowLabels() {
    KDSLabelManager* labels = GetLabelManager();
    const int row = GetSelectedRow();
    if (!labels || row < 0) return;
    // Hides every group (-1 excepts none), then shows the selected one, so it ends up the only
    // group shown.
    labels->SetOtherGroupsVisible(false, -1);
    labels->SetGroupVisible(true, row);
    RefreshView();
}

void KDSLabelsDialog::SlotAddLabels() {
    KDSLabelManager* labels = GetLabelManager();
    const int row = GetSelectedRow();
    if (!labels || row < 0) return;
    // Add keeps the groups that are already shown.
    labels->SetGroupVisible(true, row);
    RefreshView();
}

void KDSLabelsDialog::SlotClearLabels() {
    KDSLabelManager* labels = GetLabelManager();
    if (!labels) return;
    // Hides every group; no selection is needed.
    labels->SetOtherGroupsVisible(false, -1);
    RefreshView();
}
