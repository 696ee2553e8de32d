/*
 * Builds the Create Dynamic Plot dialog: a one-column tree of the document's dynamic plot items, a
 * time or frequency choice, and buttons. Activating or editing an item, or pressing Update plot,
 * fills the current dynamic plot and first creates a dock when none exists; New Plot always
 * creates a dock first. Both paths end in ApplyPlot, which passes the selected item's plot ID and
 * the domain to the plot command module. The window position is restored on construction and saved
 * on destruction under the same key.
 */
#include "KDSDynamicPlotDialog.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "KDSApplication.h"
#include "KDSCommandHandler.h"
#include "KDSCommandModulePlot.h"
#include "KDSGUIServices.h"
#include "KDSPlotManager.h"
#include "KDSProject.h"
#include "KDSSignalBlocker.h"
#include "KDSTreeWidgetItem.h"

KDSDynamicPlotDialog::KDSDynamicPlotDialog(QWidget* parent)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setWindowTitle(QStringLiteral("Create Dynamic Plot"));
    m_pItemTree = new QTreeWidget(this);
    m_pItemTree->setColumnCount(1);
    m_pItemTree->setHeaderLabels(QStringList(QStringLiteral("Plot Name")));
    // No root decoration, since the items form a flat list.
    m_pItemTree->setRootIsDecorated(false);
    m_pBtnUpdate = new QPushButton(QStringLiteral("Update plot"), this);
    m_pBtnUpdate->setToolTip(QStringLiteral("Update the current dynamic plot."));
    // As the default button, Enter in the dialog updates the current plot.
    m_pBtnUpdate->setDefault(true);
    m_pBtnClose = new QPushButton(QStringLiteral("Close"), this);
    m_pBtnNewPlot = new QPushButton(QStringLiteral("New Plot"), this);
    m_pBtnNewPlot->setToolTip(QStringLiteral("Create a new dynamic plot"));
    m_pRadioTime = new QRadioButton(QStringLiteral("Time"), this);
    m_pRadioTime->setChecked(true);
    m_pRadioFrequency = new QRadioButton(QStringLiteral("Freq"), this);

    QVBoxLayout* layout = new QVBoxLayout(this);
    layout->addWidget(m_pItemTree);
    QGroupBox* domain = new QGroupBox(QStringLiteral("Domain"), this);
    QHBoxLayout* domainLayout = new QHBoxLayout(domain);
    domainLayout->addWidget(m_pRadioTime);
    domainLayout->addWidget(m_pRadioFrequency);
    domainLayout->addStretch();
    layout->addWidget(domain);
    QHBoxLayout* buttons = new QHBoxLayout();
    buttons->addWidget(m_pBtnUpdate);
    buttons->addWidget(m_pBtnNewPlot);
    buttons->addStretch();
    buttons->addWidget(m_pBtnClose);
    layout->addLayout(buttons);

    connect(m_pItemTree, SIGNAL(itemActivated(QTreeWidgetItem*, int)), this, SLOT(SlotUpdatePlot()));
    // itemChanged also triggers an update, which is why the tree's signals are blocked while it is
    // filled below.
    connect(m_pItemTree, SIGNAL(itemChanged(QTreeWidgetItem*, int)), this, SLOT(SlotUpdatePlot()));
    connect(m_pBtnUpdate, SIGNAL(clicked()), this, SLOT(SlotUpdatePlot()));
    connect(m_pBtnNewPlot, SIGNAL(clicked()), this, SLOT(SlotCreatePlot()));
    // Close only rejects the dialog; the position is still saved in the destructor.
    connect(m_pBtnClose, SIGNAL(clicked()), this, SLOT(reject()));

    // Uses the same key the destructor saves to.
    KDSRestoreWidgetPosition(this, QStringLiteral("dynamicplotdialog"), 200, 200);

    VTStringArray names;
    VTIntArray ids;
    KDSProject* project = KDSGetCurrentProject();
    if (project && project->GetDynamicPlotItems(names, ids)) {
        KDSSignalBlocker blocker(m_pItemTree);
        // Stops at the shorter of the two arrays, so a name without an ID, or an ID without a
        // name, is skipped.
        for (int i = 0; i < names.GetNumItems() && i < ids.GetNumItems(); ++i)
            m_pItemTree->addTopLevelItem(
                new KDSTreeWidgetItem(QString::fromLatin1(names[i].GetStr()), ids[i], false, -1, -1));
        // There is no current item at first, so the buttons do nothing until the user picks one.
        m_pItemTree->setCurrentItem(nullptr);
    }
}

KDSDynamicPlotDialog::~KDSDynamicPlotDialog() { KDSSaveWidgetPosition(this, QStringLiteral("dynamicplotdialog")); }

// Without a selected item neither button does anything, not even open a
// dock that nothing would fill.
void KDSDynamicPlotDialog::SlotCreatePlot() {
    if (!SelectedItem()) return;
    // The dock is created before ApplyPlot, so the command has the new plot to fill.
    if (KDSPlotManager* manager = KDSGetPlotManager()) manager->CreateDynamicPlotDock();
    ApplyPlot();
}

void KDSDynamicPlotDialog::SlotUpdatePlot() {
    if (!SelectedItem()) return;
    KDSPlotManager* manager = KDSGetPlotManager();
    // A dock is created only when no dynamic plot is current; otherwise the current one is
    // refilled.
    if (manager && !manager->GetCurrentDynamicPlot()) manager->CreateDynamicPlotDock();
    ApplyPlot();
}

KDSTreeWidgetItem* KDSDynamicPlotDialog::SelectedItem() const {
    QTreeWidgetItem* item = m_pItemTree->currentItem();
    // A current item the user has deselected counts as no selection, and dynamic_cast gives null
    // for a plain tree item.
    return item && item->isSelected() ? dynamic_cast<KDSTreeWidgetItem*>(item) : nullptr;
}

int KDSDynamicPlotDialog::ApplyPlot() {
    const KDSTreeWidgetItem* item = SelectedItem();
    KDSCommandHandler* handler = KDSGetCommandHandler();
    if (!item || !handler || !handler->GetPlotModule()) return 0;
    // The second argument is true for the frequency domain, that is, whenever Time is not checked.
    return handler->GetPlotModule()->CreateDynamicPlot(item->GetPlotID(), !m_pRadioTime->isChecked());
}
