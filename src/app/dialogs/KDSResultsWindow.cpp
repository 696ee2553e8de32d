/*
 * Builds and refreshes the results tree of the current project. Refresh clears the tree and
 * rebuilds it from the project's metadata, vector entries first and scalar entries second.
 * AddResultItems places both halves level by level and records ids in shared level lists. FillTree
 * then marks the tree from the current frame set's generator: drawn vectors are checked and used
 * fringes get an icon. A user's activation or tick goes through ActivateItem to the results
 * command module, and signals are blocked around every change the code makes itself, so that
 * itemChanged does not re-enter.
 */
#include "KDSResultsWindow.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "KDSApplication.h"
#include "KDSCommandHandler.h"
#include "KDSFrameSet.h"
#include "KDSGUIServices.h"
#include "KDSProject.h"
#include "KDSSignalBlocker.h"
#include "VTODatabaseMetaData.h"
#include "VTOFrameGenerator.h"

namespace {

// The tree has a single column, so column 0 holds the whole label.
void InitResultItem(QTreeWidgetItem* item, const QString& name) { item->setText(0, name); }

// Vector results below the second level get a user check box; every other
// entry there can be selected and dragged, never ticked.
void SetDeepItemFlags(KDSResultTreeWidgetItem* item) {
    if (item->IsVector() && !item->IsGroup())
        item->setCheckState(0, Qt::Unchecked);
    else
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled);
}

KDSCommandModuleResults* ResultsModule() {
    KDSCommandHandler* handler = KDSGetCommandHandler();
    // Null when there is no command handler, which makes ActivateItem do nothing.
    return handler ? handler->GetResultsModule() : nullptr;
}

}  // namespace

KDSResultTreeWidgetItem::KDSResultTreeWidgetItem(QTreeWidget* tree, int resultId, bool group, bool vector,
                                                 const QString& name)
    : QTreeWidgetItem(tree), m_iResultID(resultId), m_bGroup(group), m_bVector(vector) {
    InitResultItem(this, name);
}

KDSResultTreeWidgetItem::KDSResultTreeWidgetItem(QTreeWidgetItem* parent, int resultId, bool group, bool vector,
                                                 const QString& name)
    : QTreeWidgetItem(parent), m_iResultID(resultId), m_bGroup(group), m_bVector(vector) {
    InitResultItem(this, name);
}

KDSResultsWindow::KDSResultsWindow(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {
    m_pTree = new QTreeWidget(this);
    m_pTree->setObjectName(QStringLiteral("m_pTreeResults"));
    m_pTree->setColumnCount(1);
    m_pTree->setHeaderLabels(QStringList(QStringLiteral("Results")));
    m_pTree->setRootIsDecorated(true);
    QHBoxLayout* layout = new QHBoxLayout(this);
    layout->addWidget(m_pTree);
    setWindowTitle(QStringLiteral("Results"));
    connect(m_pTree, SIGNAL(itemActivated(QTreeWidgetItem*, int)), this,
            SLOT(slot_OnItemActivated(QTreeWidgetItem*, int)));
    connect(m_pTree, SIGNAL(itemChanged(QTreeWidgetItem*, int)), this, SLOT(slot_OnItemChanged(QTreeWidgetItem*, int)));
    // Any selection change refreshes the vector settings dialog through SlotResultChanged.
    connect(m_pTree, SIGNAL(itemSelectionChanged()), this, SLOT(SlotResultChanged()));
}

KDSResultsWindow::~KDSResultsWindow() {}

void KDSResultsWindow::Refresh() {
    // The blocker keeps clear() and the rebuild from emitting itemChanged or selection signals
    // into the slots.
    KDSSignalBlocker blocker(m_pTree);
    m_pTree->clear();
    KDSProject* project = KDSGetCurrentProject();
    VTDatabaseMetaData* meta = project ? project->GetMetaData() : nullptr;
    if (!meta) return;
    VTIntArray level1, level2, level3;
    // The same three lists go to both calls, so they hold ids from both halves; FindItem's vector
    // flag keeps each child under a parent of its own half.
    AddResultItems(meta->m_apVectorInfo, level1, level2, level3, true);
    AddResultItems(meta->m_apScalarInfo, level1, level2, level3, false);
}

void KDSResultsWindow::AddResultItems(const VTDataResultInfoINPArray& infos, VTIntArray& level1, VTIntArray& level2,
                                      VTIntArray& level3, bool vector) {
    const int count = infos.GetNumItems();
    auto nameOf = [](const VTDataResultInfo* info) { return QString::fromLatin1(info->m_sName.GetStr()); };
    // Pass 0: the top level; passes 1 to 3 hang the entries whose parent was
    // placed by the pass before under that parent.
    for (int pass = 0; pass < 4; ++pass) {
        // Example: A with parent -1 is placed in pass 0 and added to level1; B under A is placed
        // in pass 1 (level2); C under B is placed in pass 2 (level3); D under C is placed in pass
        // 3. A fifth-level entry is never placed.
        for (int i = 0; i < count; ++i) {
            const VTDataResultInfo* info = infos.GetAt(i);
            if (!info) continue;
            if (pass == 0) {
                if (info->m_iParentID != -1) continue;
                new KDSResultTreeWidgetItem(m_pTree, info->GetID(), info->m_bGroup, vector, nameOf(info));
                level1.Add(info->GetID());
                continue;
            }
            const VTIntArray& parents = pass == 1 ? level1 : pass == 2 ? level2 : level3;
            if (parents.Find(info->m_iParentID) < 0) continue;
            // The id is recorded before the parent item is looked up, so it enters the next level
            // list even when its parent item is not found.
            if (pass == 1) level2.Add(info->GetID());
            if (pass == 2) level3.Add(info->GetID());
            KDSResultTreeWidgetItem* parent = FindItem(info->m_iParentID, vector);
            if (!parent) continue;
            KDSResultTreeWidgetItem* item =
                new KDSResultTreeWidgetItem(parent, info->GetID(), info->m_bGroup, vector, nameOf(info));
            // Only third- and fourth-level entries get the deep flags; the top two levels keep the
            // flags a new item gets by default.
            if (pass >= 2) SetDeepItemFlags(item);
        }
    }
}

KDSResultTreeWidgetItem* KDSResultsWindow::FindItem(int resultId, bool vector) const {
    // A depth-first walk of the whole tree, repeated for each lookup. Items that are not result
    // items are skipped by the dynamic_cast.
    for (QTreeWidgetItemIterator it(m_pTree); *it; ++it) {
        KDSResultTreeWidgetItem* item = dynamic_cast<KDSResultTreeWidgetItem*>(*it);
        if (item && item->GetResultID() == resultId && item->IsVector() == vector) return item;
    }
    return nullptr;
}

void KDSResultsWindow::FillTree() {
    KDSFrameSet* frameSet = KDSGetCurrentFrameSet();
    // Without a frame set the previous marks stay as they are.
    if (!frameSet) return;
    KDSSignalBlocker blocker(m_pTree);
    for (QTreeWidgetItemIterator it(m_pTree); *it; ++it) {
        KDSResultTreeWidgetItem* item = dynamic_cast<KDSResultTreeWidgetItem*>(*it);
        if (!item || item->IsGroup()) continue;
        // Every non-group item is first reset (vector unchecked, scalar icon removed), so only ids
        // the generator reports end up marked.
        if (item->IsVector())
            item->setCheckState(0, Qt::Unchecked);
        else
            item->setIcon(0, QIcon());
    }
    VTFrameGenerator* generator = frameSet->GetFrameGenerator();
    VTResultIDArray fringes;
    generator->GetUsedScalarResultIDs(fringes, true, false, false);
    for (int i = 0; i < fringes.GetNumItems(); ++i)
        if (KDSResultTreeWidgetItem* item = FindItem(fringes.Get(i).resultID, false))
            item->setIcon(0, QIcon(QStringLiteral(":/fringes.png")));
    VTResultIDArray vectors;
    generator->GetVectorResultIDs(vectors);
    for (int i = 0; i < vectors.GetNumItems(); ++i)
        if (KDSResultTreeWidgetItem* item = FindItem(vectors.Get(i).resultID, true))
            item->setCheckState(0, Qt::Checked);
}

int KDSResultsWindow::GetCurrentResultID() const {
    const KDSResultTreeWidgetItem* item = dynamic_cast<const KDSResultTreeWidgetItem*>(m_pTree->currentItem());
    KDSFrameSet* frameSet = KDSGetCurrentFrameSet();
    if (!item || !frameSet) return -1;
    VTResultIDArray vectors;
    frameSet->GetFrameGenerator()->GetVectorResultIDs(vectors);
    // The id is looked up in the generator's vector list paired with -1. When there is no current
    // item, no frame set, or the id is not in the list, the result is -1.
    return vectors.Find(VTResultID(item->GetResultID(), -1)) >= 0 ? item->GetResultID() : -1;
}

void KDSResultsWindow::ActivateItem(QTreeWidgetItem* treeItem) {
    const KDSResultTreeWidgetItem* item = dynamic_cast<const KDSResultTreeWidgetItem*>(treeItem);
    if (!item || item->IsGroup()) return;
    KDSProject* project = KDSGetCurrentProject();
    KDSCommandModuleResults* results = ResultsModule();
    if (!project || !results) return;
    switch (project->GetResultKind(item->GetResultID())) {
        case 1:
            results->SelectFringe(item->GetResultID());
            break;
        case 2:
        case 3:
            // The tree's check state decides the request: an unchecked box asks ON, a checked one
            // asks OFF.
            results->SelectVector(item->GetResultID(), item->checkState(0) == Qt::Unchecked
                                                           ? KDSCommandModuleResults::ONOFF_ON
                                                           : KDSCommandModuleResults::ONOFF_OFF);
            break;
        default:
            break;
    }
}

void KDSResultsWindow::slot_OnItemActivated(QTreeWidgetItem* item, int) { ActivateItem(item); }

void KDSResultsWindow::slot_OnItemChanged(QTreeWidgetItem* treeItem, int column) {
    KDSResultTreeWidgetItem* item = dynamic_cast<KDSResultTreeWidgetItem*>(treeItem);
    if (!item) return;
    if (item->IsVector() && !item->IsGroup()) {
        // Back to the drawn state; the command's refresh shows the new one.
        KDSSignalBlocker blocker(m_pTree);
        item->setCheckState(column, item->checkState(column) == Qt::Unchecked ? Qt::Checked : Qt::Unchecked);
    }
    // Qt has already flipped the box before itemChanged; after the revert above, ActivateItem sees
    // the state before the click. Example: an unchecked box the user ticks is turned back to
    // Unchecked, and ON is requested.
    ActivateItem(item);
}

void KDSResultsWindow::SlotResultChanged() { KDSGUIServices::RefreshVectorSettingsDialog(KDSGetGUIServices()); }
