/*
 * Lists the current frame set's parts with a check box each and sends visibility changes to the
 * display command module instead of setting the boxes itself. Refill rebuilds the items, then
 * SyncCheckStates sets each box from its part's visibility record. A box click is undone at once
 * in slot_OnItemChanged and then turned into a visibility command by ApplyItemCheckState;
 * activating an item sends the same command. Show and Hide act on the selected parts, and
 * SlotUpdatePartListButtons enables them whenever the selection is non-empty and disables them
 * when it empties.
 */
#include "KDSPartsWindow.h"

#include <QGridLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "KDSApplication.h"
#include "KDSCommandHandler.h"
#include "KDSDockTree.h"
#include "KDSFrameSet.h"
#include "KDSSignalBlocker.h"
#include "VTOFrameSetPartAttributes.h"

KDSPartTreeWidgetItem::KDSPartTreeWidgetItem(QTreeWidget* tree, int partId, const QString& partName)
    : QTreeWidgetItem(tree), m_iPartID(partId), m_partName(partName) {
    setText(0, partName);
    setFlags(flags() | Qt::ItemIsUserCheckable);
    setCheckState(0, Qt::Checked);
}

KDSPartsWindow::KDSPartsWindow() : QWidget(nullptr) {
    m_pTree = KDSNewDockTree(this, QStringList() << "Part Name");
    m_pSelectAllButton = new QPushButton(QStringLiteral("Se&lect All"), this);
    m_pShowButton = new QPushButton(QStringLiteral("&Show"), this);
    m_pHideButton = new QPushButton(QStringLiteral("H&ide"), this);
    m_pClearSelectionButton = new QPushButton(QStringLiteral("&Clear Selection"), this);
    QVBoxLayout* layout = new QVBoxLayout(this);
    layout->addWidget(m_pTree);
    QGridLayout* grid = new QGridLayout();
    grid->addWidget(m_pShowButton, 0, 0);
    grid->addWidget(m_pHideButton, 0, 1);
    grid->addWidget(m_pSelectAllButton, 1, 0);
    grid->addWidget(m_pClearSelectionButton, 1, 1);
    layout->addLayout(grid);
    setWindowTitle(QStringLiteral("Parts"));
    connect(m_pSelectAllButton, SIGNAL(clicked()), this, SLOT(SlotSelectAllParts()));
    connect(m_pClearSelectionButton, SIGNAL(clicked()), this, SLOT(SlotDeselectAllParts()));
    connect(m_pShowButton, SIGNAL(clicked()), this, SLOT(SlotShowSelectedParts()));
    connect(m_pHideButton, SIGNAL(clicked()), this, SLOT(SlotHideSelectedParts()));
    connect(m_pTree, SIGNAL(itemActivated(QTreeWidgetItem*, int)), this,
            SLOT(slot_OnItemActivated(QTreeWidgetItem*, int)));
    connect(m_pTree, SIGNAL(itemChanged(QTreeWidgetItem*, int)), this,
            SLOT(slot_OnItemChanged(QTreeWidgetItem*, int)));
    connect(m_pTree, SIGNAL(itemSelectionChanged()), this, SLOT(SlotUpdatePartListButtons()));
}

KDSPartsWindow::~KDSPartsWindow() {}

void KDSPartsWindow::Refill() {
    m_pTree->clear();
    KDSFrameSet* frameSet = KDSGetCurrentFrameSet();
    if (frameSet) {
        VTIntArray partIds;
        if (frameSet->GetPartIDs(-1, -1, &partIds, nullptr)) {
            // Signals are blocked so that creating items, which are checked in their constructor,
            // does not reach slot_OnItemChanged and issue visibility commands.
            KDSSignalBlocker blocker(m_pTree);
            for (int i = 0; i < partIds.GetNumItems(); ++i)
                new KDSPartTreeWidgetItem(m_pTree, partIds[i], QString::fromLatin1(frameSet->GetPartName(i).GetStr()));
        }
    }
    SyncCheckStates();
}

void KDSPartsWindow::SyncCheckStates() {
    KDSFrameSet* frameSet = KDSGetCurrentFrameSet();
    if (!frameSet) return;
    // Blocking keeps these box updates from being taken as user clicks by slot_OnItemChanged.
    KDSSignalBlocker blocker(m_pTree);
    for (QTreeWidgetItemIterator it(m_pTree); *it; ++it) {
        KDSPartTreeWidgetItem* item = dynamic_cast<KDSPartTreeWidgetItem*>(*it);
        if (!item) continue;
        const VTFrameSetPartAttributes* record = nullptr;
        // Linear search of the attribute records for the item's part ID; the first match wins.
        for (int i = 0; i < frameSet->GetNumPartAttributes() && !record; ++i) {
            const VTFrameSetPartAttributes* candidate = frameSet->GetPartAttributes(i);
            if (candidate && candidate->GetPartID() == item->GetPartID()) record = candidate;
        }
        if (!record) continue;
        item->setCheckState(0, record->GetVisible() ? Qt::Checked : Qt::Unchecked);
    }
}

bool KDSPartsWindow::GetSelectedPartIDs(VTIntArray& ids) const {
    ids.Free();
    for (QTreeWidgetItemIterator it(m_pTree); *it; ++it) {
        const KDSPartTreeWidgetItem* item = dynamic_cast<const KDSPartTreeWidgetItem*>(*it);
        if (item && item->isSelected()) ids.Add(item->GetPartID());
    }
    // True only when at least one part is selected; the Show and Hide slots send no command
    // otherwise.
    return ids.GetNumItems() > 0;
}

namespace {

KDSCommandModuleDisplay* DisplayModule() {
    KDSCommandHandler* handler = KDSGetCommandHandler();
    return handler ? handler->GetDisplayModule() : nullptr;
}

}  // namespace

void KDSPartsWindow::ApplyItemCheckState(QTreeWidgetItem* item) {
    KDSPartTreeWidgetItem* part = dynamic_cast<KDSPartTreeWidgetItem*>(item);
    KDSCommandModuleDisplay* module = DisplayModule();
    if (!part || !module) return;
    // Unchecked sends 1 and checked sends 0, the same values SlotShowSelectedParts and
    // SlotHideSelectedParts pass, so each call asks for the opposite of what the box shows. After
    // slot_OnItemChanged has reverted a click, the box shows the state from before that click.
    module->SetPartVisibility(part->GetPartID(), part->checkState(0) == Qt::Unchecked ? 1 : 0);
}

void KDSPartsWindow::SlotSelectAllParts() { m_pTree->selectAll(); }

void KDSPartsWindow::SlotDeselectAllParts() { m_pTree->clearSelection(); }

void KDSPartsWindow::SlotShowSelectedParts() {
    VTIntArray ids;
    KDSCommandModuleDisplay* module = DisplayModule();
    if (GetSelectedPartIDs(ids) && module) module->SetPartsVisibility(ids, 1);
}

void KDSPartsWindow::SlotHideSelectedParts() {
    VTIntArray ids;
    KDSCommandModuleDisplay* module = DisplayModule();
    if (GetSelectedPartIDs(ids) && module) module->SetPartsVisibility(ids, 0);
}

void KDSPartsWindow::SlotUpdatePartListButtons() {
    // Select All and Clear Selection are never disabled here; only Show and Hide follow the
    // selection.
    const bool any = !m_pTree->selectedItems().isEmpty();
    m_pShowButton->setEnabled(any);
    m_pHideButton->setEnabled(any);
}

// Activation sends the same toggle as a box click; the box itself is left for the display commands
// to update.
void KDSPartsWindow::slot_OnItemActivated(QTreeWidgetItem* item, int) { ApplyItemCheckState(item); }

void KDSPartsWindow::slot_OnItemChanged(QTreeWidgetItem* item, int column) {
    if (!dynamic_cast<KDSPartTreeWidgetItem*>(item)) return;
    {
        // Back to the state before the click; the display commands set the
        // box once the part has changed.
        KDSSignalBlocker blocker(m_pTree);
        item->setCheckState(column, item->checkState(column) == Qt::Unchecked ? Qt::Checked : Qt::Unchecked);
    }
    // Example: a checked box that is clicked arrives Unchecked, is set back to Checked above, and
    // ApplyItemCheckState then sends 0 to hide the part.
    ApplyItemCheckState(item);
}
