/*
 * Lists the current project's data sets as groups by ID and name, and turns the user's selection
 * into highlighting and show or hide commands. Refill rebuilds the tree from the project's
 * metadata. Both a selection change and the highlight checkbox lead to
 * SlotHighlightSelectedGroups, which hands the selected IDs to the current frame set and redraws
 * the current view. The context menu's actions collect the selection through GetSelectedGroupIDs
 * and pass it to the command handler's set module, while the all-groups actions pass -1.
 */
#include "KDSGroupsWindow.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "KDSApplication.h"
#include "KDSCommandHandler.h"
#include "KDSDockTree.h"
#include "KDSFrameSet.h"
#include "KDSProject.h"
#include "KDSSignalBlocker.h"
#include "KDSView.h"
#include "VTODatabaseMetaData.h"

// Sorting on any column but 0 uses Qt's text comparison; otherwise this item's numeric id is
// compared with the other's column-0 text read as decimal, where non-numbers count as 0. So 9
// sorts before 10, where text order would put "10" first.
bool KDSLessByIdColumn(const QTreeWidgetItem& item, int id, const QTreeWidgetItem& other) {
    const QTreeWidget* tree = item.treeWidget();
    if (tree && tree->sortColumn() != 0) return item.QTreeWidgetItem::operator<(other);
    bool ok = false;
    int otherId = other.text(0).toInt(&ok, 10);
    if (!ok) otherId = 0;
    return id < otherId;
}

KDSGroupsWindowTreeWidgetItem::KDSGroupsWindowTreeWidgetItem(QTreeWidget* tree, int id, const QString& name)
    : QTreeWidgetItem(tree), m_iID(id) {
    setText(0, QString::number(id));
    setText(1, name);
}

// Sorts by the stored id rather than by re-reading this item's text.
bool KDSGroupsWindowTreeWidgetItem::operator<(const QTreeWidgetItem& other) const {
    return KDSLessByIdColumn(*this, m_iID, other);
}

KDSGroupsWindow::KDSGroupsWindow() : QWidget(nullptr) {
    m_pTree = KDSNewDockTree(this, QStringList() << "Group ID" << "Group Name");
    m_pHighlightCheckBox = new QCheckBox(QStringLiteral("Highlight selected groups"), this);
    // Checked from the start, so selecting groups highlights them at once.
    m_pHighlightCheckBox->setChecked(true);
    QVBoxLayout* layout = new QVBoxLayout(this);
    layout->addWidget(m_pTree);
    layout->addWidget(m_pHighlightCheckBox);
    setWindowTitle(QStringLiteral("Groups"));
    connect(m_pTree->selectionModel(), SIGNAL(selectionChanged(QItemSelection, QItemSelection)), this,
            SLOT(slot_selectionChanged(QItemSelection, QItemSelection)));
    connect(m_pHighlightCheckBox, SIGNAL(stateChanged(int)), this, SLOT(SlotHighlightSelectedGroups()));
}

KDSGroupsWindow::~KDSGroupsWindow() {}

void KDSGroupsWindow::Refill() {
    // Cleared before the metadata check, so with no project or metadata the tree stays empty.
    m_pTree->clear();
    KDSProject* project = KDSGetCurrentProject();
    VTDatabaseMetaData* metaData = project ? project->GetMetaData() : nullptr;
    if (!metaData) return;
    KDSSignalBlocker blocker(m_pTree);
    const VTDataSetInfoINPArray& infos = metaData->m_apSetInfo;
    // Each new item is appended to the tree, so walking the array from last to first puts the last
    // set at the top when the tree is unsorted; null entries are skipped.
    for (int i = infos.GetNumItems() - 1; i >= 0; --i) {
        const VTDataSetInfo* info = infos[i];
        if (!info) continue;
        new KDSGroupsWindowTreeWidgetItem(m_pTree, info->m_iID, QString::fromLatin1(info->m_sName.GetStr()));
    }
}

bool KDSGroupsWindow::GetSelectedGroupIDs(VTIntArray& ids) const {
    // Emptied first, so the array holds only the current selection; only items of this item type
    // count, and the result is false when none is selected.
    ids.Free();
    for (QTreeWidgetItemIterator it(m_pTree); *it; ++it) {
        const KDSGroupsWindowTreeWidgetItem* item = dynamic_cast<const KDSGroupsWindowTreeWidgetItem*>(*it);
        if (item && item->isSelected()) ids.Add(item->GetID());
    }
    return ids.GetNumItems() > 0;
}

namespace {

KDSCommandModuleSet* SetModule() {
    KDSCommandHandler* handler = KDSGetCommandHandler();
    // Null when no command handler exists, which makes every menu action do nothing.
    return handler ? handler->GetSetModule() : nullptr;
}

}  // namespace

void KDSGroupsWindow::SlotShowSelected() {
    VTIntArray ids;
    KDSCommandModuleSet* module = SetModule();
    if (!GetSelectedGroupIDs(ids) || !module) return;
    // One group goes through Show with its id, several through ShowSets with the whole array.
    if (ids.GetNumItems() == 1)
        module->Show(ids[0]);
    else
        module->ShowSets(ids);
}

void KDSGroupsWindow::SlotHideSelected() {
    VTIntArray ids;
    KDSCommandModuleSet* module = SetModule();
    if (!GetSelectedGroupIDs(ids) || !module) return;
    if (ids.GetNumItems() == 1)
        module->Hide(ids[0]);
    else
        module->HideSets(ids);
}

void KDSGroupsWindow::SlotShowAll() {
    if (KDSCommandModuleSet* module = SetModule()) module->Show(-1);
}

void KDSGroupsWindow::SlotHideAll() {
    if (KDSCommandModuleSet* module = SetModule()) module->Hide(-1);
}

void KDSGroupsWindow::SlotShowModel() {
    if (KDSCommandModuleSet* module = SetModule()) module->EntireModel();
}

void KDSGroupsWindow::SlotHighlightSelectedGroups() {
    KDSFrameSet* frameSet = KDSGetCurrentFrameSet();
    KDSView* view = KDSGetCurrentView();
    if (!frameSet || !view) return;
    VTIntArray ids;
    // With the box unchecked the array stays empty, so passing it clears the highlight.
    if (m_pHighlightCheckBox->isChecked()) GetSelectedGroupIDs(ids);
    frameSet->SetHighlightItems(ids);
    view->Redraw(false);
}

void KDSGroupsWindow::slot_selectionChanged(const QItemSelection&, const QItemSelection&) {
    // Keeps the highlight in step with the selection whenever the checkbox is checked.
    SlotHighlightSelectedGroups();
}

void KDSGroupsWindow::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    menu.addAction(QStringLiteral("Show selected groups"), this, SLOT(SlotShowSelected()));
    menu.addAction(QStringLiteral("Hide selected groups"), this, SLOT(SlotHideSelected()));
    menu.addAction(QStringLiteral("Show all groups"), this, SLOT(SlotShowAll()));
    menu.addAction(QStringLiteral("Hide all groups"), this, SLOT(SlotHideAll()));
    menu.addSeparator();
    menu.addAction(QStringLiteral("Show complete model"), this, SLOT(SlotShowModel()));
    // Runs the menu modally at the cursor; the chosen action calls its slot before exec returns.
    menu.exec(event->globalPos());
}
