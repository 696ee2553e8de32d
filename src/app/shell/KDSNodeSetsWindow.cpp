/*
 * Shows the current project's node sets in a two-column tree and turns the tree selection into the
 * node-set list's highlighted sets. Refill rebuilds the items from the project. Each selection
 * change runs HighlightSelectedSets, which reads the selected IDs, maps them to list positions and
 * redraws the current view only when those positions differ from the ones already highlighted. The
 * Clear Selection button empties the selection, so clearing goes down the same path.
 */
#include "KDSNodeSetsWindow.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <vector>

#include "KDSApplication.h"
#include "KDSDockTree.h"
#include "KDSGroupsWindow.h"
#include "KDSNodeSetList.h"
#include "KDSProject.h"
#include "KDSSignalBlocker.h"
#include "KDSView.h"

KDSNodeSetsWindowTreeWidgetItem::KDSNodeSetsWindowTreeWidgetItem(QTreeWidget* tree, int id, const QString& name)
    : QTreeWidgetItem(tree), m_iID(id) {
    setText(0, QString::number(id));
    setText(1, name);
}

// Ordering is left to KDSLessByIdColumn, given this item's ID.
bool KDSNodeSetsWindowTreeWidgetItem::operator<(const QTreeWidgetItem& other) const {
    return KDSLessByIdColumn(*this, m_iID, other);
}

KDSNodeSetsWindow::KDSNodeSetsWindow(QWidget* parent) : QWidget(parent) {
    m_pTree = KDSNewDockTree(this, QStringList() << "Set ID" << "Set Name");
    m_pClearButton = new QPushButton(QStringLiteral("Clear Selection"), this);
    QVBoxLayout* layout = new QVBoxLayout(this);
    layout->addWidget(m_pTree);
    QHBoxLayout* row = new QHBoxLayout();
    row->addStretch();
    row->addWidget(m_pClearButton);
    layout->addLayout(row);
    connect(m_pTree->selectionModel(), SIGNAL(selectionChanged(QItemSelection, QItemSelection)), this,
            SLOT(slot_SelectionChanged(QItemSelection, QItemSelection)));
    connect(m_pClearButton, SIGNAL(clicked()), this, SLOT(slot_ClearSelectionBnClicked()));
}

KDSNodeSetsWindow::~KDSNodeSetsWindow() {}

void KDSNodeSetsWindow::Clear(QTreeWidget* tree) {
    if (tree) tree->clear();
}

void KDSNodeSetsWindow::Refill() {
    if (!m_pTree) return;
    Clear(m_pTree);
    KDSProject* project = KDSGetCurrentProject();
    const KDSNodeSetList* sets = project ? project->GetNodeSets() : nullptr;
    if (!sets) return;
    KDSSignalBlocker blocker(m_pTree);
    for (int i = 0; i < sets->GetCount(); ++i)
        new KDSNodeSetsWindowTreeWidgetItem(m_pTree, sets->At(i).id, QString::fromLatin1(sets->At(i).name.GetStr()));
}

void KDSNodeSetsWindow::GetSelectedSetIDs(VTIntArray& ids) const {
    // The array is emptied first, so a missing tree yields no IDs rather than the caller's old
    // ones.
    ids.Free();
    if (!m_pTree) return;
    for (QTreeWidgetItemIterator it(m_pTree); *it; ++it) {
        const KDSNodeSetsWindowTreeWidgetItem* item = dynamic_cast<const KDSNodeSetsWindowTreeWidgetItem*>(*it);
        if (item && item->isSelected()) ids.Add(item->GetID());
    }
}

void KDSNodeSetsWindow::HighlightSelectedSets() {
    KDSProject* project = KDSGetCurrentProject();
    KDSNodeSetList* sets = project ? project->GetNodeSets() : nullptr;
    if (!sets) return;
    const std::vector<int> before = sets->GetHighlightedSets();
    VTIntArray ids;
    GetSelectedSetIDs(ids);
    std::vector<int> positions;
    for (int i = 0; i < ids.GetNumItems(); ++i) {
        const int position = sets->FindById(ids[i]);
        // IDs the list no longer knows (FindById below 0) are dropped, not passed on as positions.
        if (position >= 0) positions.push_back(position);
    }
    // The comparison is element by element and in order, and the positions follow tree order, so
    // the same sets listed in another order still count as a change and redraw.
    if (positions == before) return;
    sets->SetHighlightedSets(positions);
    if (KDSView* view = KDSGetCurrentView()) view->Redraw(false);
}

void KDSNodeSetsWindow::slot_SelectionChanged(const QItemSelection&, const QItemSelection&) { HighlightSelectedSets(); }

void KDSNodeSetsWindow::slot_ClearSelectionBnClicked() {
    // Clearing a non-empty selection emits selectionChanged, so the highlight is removed through
    // slot_SelectionChanged.
    if (m_pTree && m_pTree->selectionModel()) m_pTree->selectionModel()->clearSelection();
}
