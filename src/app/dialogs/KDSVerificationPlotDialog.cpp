/*
 * Builds the verification plot dialog: a list of the project's plot items, a node field with a
 * pick toggle, a DOF choice of 1 to 6, and update and create buttons. Both buttons end in
 * SendPlotCommand, which sends the current row's plot ID, the node ID and the DOF to the plot
 * command module. New Plot first asks the plot manager for a new dock. Pick mode is a flag that
 * the toggle sets and SetPickedNode ends after a hit; closing also ends it.
 */
#include "KDSVerificationPlotDialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "KDSApplication.h"
#include "KDSCommandHandler.h"
#include "KDSFrameSet.h"
#include "KDSGUIServices.h"
#include "KDSPlotManager.h"
#include "KDSProject.h"
#include "VTOArray.h"

namespace {

const char* const kVerificationPlotPositionName = "verificationplotdialog";

QString TrVerificationPlot(const char* text) {
    return QCoreApplication::translate("KDSVerificationPlotDialog", text);
}

}  // namespace

KDSVerificationPlotListWidgetItem::KDSVerificationPlotListWidgetItem(int plotId, const QString& name,
                                                                     QListWidget* list)
    : QListWidgetItem(name, list, QListWidgetItem::Type), m_plotId(plotId) {}

KDSVerificationPlotDialog::KDSVerificationPlotDialog(QWidget* parent)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_bPickActive(false) {
    setObjectName(QStringLiteral("KDSVerificationPlotDialog_base"));
    setWindowTitle(TrVerificationPlot("Create/update verification plot"));
    resize(325, 257);
    QGridLayout* grid = new QGridLayout(this);

    QLabel* listLabel = new QLabel(TrVerificationPlot("Available plots"), this);
    listLabel->setObjectName(QStringLiteral("label"));
    m_pPlotList = new QListWidget(this);
    m_pPlotList->setObjectName(QStringLiteral("m_pPlotList"));

    QGroupBox* node = new QGroupBox(TrVerificationPlot("Node"), this);
    node->setObjectName(QStringLiteral("GroupBox2"));
    QGridLayout* nodeGrid = new QGridLayout(node);
    QLabel* nodeLabel = new QLabel(TrVerificationPlot("Node ID:"), node);
    nodeLabel->setObjectName(QStringLiteral("TextLabel1"));
    nodeLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // This field holds the node ID: its label names it so, SetPickedNode writes a node ID into it,
    // and SendPlotCommand sends it as the node.
    m_pEditElement = new QLineEdit(node);
    m_pEditElement->setObjectName(QStringLiteral("m_pEditElement"));
    m_pBtnPick = new QPushButton(node);
    m_pBtnPick->setObjectName(QStringLiteral("m_pBtnPick"));
    m_pBtnPick->setCheckable(true);
    m_pBtnPick->setIcon(QIcon(QStringLiteral(":/pick.png")));
    m_pBtnPick->setToolTip(TrVerificationPlot("Pick Node from model"));
    QLabel* dofLabel = new QLabel(TrVerificationPlot("DOF X-axis"), node);
    dofLabel->setObjectName(QStringLiteral("TextLabel2"));
    dofLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_pCmbDOFX = new QComboBox(node);
    m_pCmbDOFX->setObjectName(QStringLiteral("m_pCmbDOFX"));
    // Row i holds DOF i + 1, which SendPlotCommand relies on when it turns the index back into a
    // DOF.
    for (int dof = 1; dof <= 6; ++dof) m_pCmbDOFX->addItem(QString::number(dof));
    m_pCmbDOFX->setCurrentIndex(0);
    nodeGrid->addWidget(nodeLabel, 0, 0);
    nodeGrid->addWidget(m_pEditElement, 0, 1);
    nodeGrid->addWidget(m_pBtnPick, 0, 2);
    nodeGrid->addWidget(dofLabel, 1, 0);
    nodeGrid->addWidget(m_pCmbDOFX, 1, 1);

    grid->addWidget(listLabel, 0, 0);
    grid->addWidget(m_pPlotList, 1, 0);
    grid->addWidget(node, 2, 0);

    QVBoxLayout* buttons = new QVBoxLayout();
    m_pBtnApply = new QPushButton(TrVerificationPlot("Update plot"), this);
    m_pBtnApply->setObjectName(QStringLiteral("m_pBtnApply"));
    // Update plot is the default, so Enter sends the command. Auto-repeat resends it for as long
    // as the button is held.
    m_pBtnApply->setDefault(true);
    m_pBtnApply->setAutoRepeat(true);
    m_pBtnApply->setFocusPolicy(Qt::StrongFocus);
    m_pBtnCreate = new QPushButton(TrVerificationPlot("New Plot"), this);
    m_pBtnCreate->setObjectName(QStringLiteral("m_pBtnCreate"));
    m_pBtnClose = new QPushButton(TrVerificationPlot("Close"), this);
    m_pBtnClose->setObjectName(QStringLiteral("m_pBtnClose"));
    buttons->addWidget(m_pBtnApply);
    buttons->addWidget(m_pBtnCreate);
    buttons->addWidget(m_pBtnClose);
    buttons->addStretch();
    // The button column spans all three rows of the left column.
    grid->addLayout(buttons, 0, 1, 3, 1);

    setTabOrder(m_pPlotList, m_pEditElement);
    setTabOrder(m_pEditElement, m_pBtnPick);
    setTabOrder(m_pBtnPick, m_pCmbDOFX);
    setTabOrder(m_pCmbDOFX, m_pBtnApply);
    setTabOrder(m_pBtnApply, m_pBtnCreate);
    setTabOrder(m_pBtnCreate, m_pBtnClose);

    KDSRestoreWidgetPosition(this, kVerificationPlotPositionName, 200, 200);
    connect(m_pBtnPick, SIGNAL(clicked()), this, SLOT(SlotPick()));
    connect(m_pBtnCreate, SIGNAL(clicked()), this, SLOT(SlotCreate()));
    connect(m_pBtnApply, SIGNAL(clicked()), this, SLOT(SlotApply()));
    connect(m_pBtnClose, SIGNAL(clicked()), this, SLOT(close()));

    VTStringArray names;
    VTIntArray ids;
    if (KDSProject* project = KDSGetCurrentProject()) project->GetVerificationPlotItems(names, ids);
    // Entries beyond the shorter array are dropped, and with no project the list stays empty.
    for (int i = 0; i < names.GetNumItems() && i < ids.GetNumItems(); ++i)
        new KDSVerificationPlotListWidgetItem(ids[i], QString::fromLatin1(names[i].GetStr()), m_pPlotList);
    // No row is current at first, so both buttons do nothing until a plot item is chosen.
    m_pPlotList->setCurrentRow(-1);
}

// The position is stored only on destruction.
KDSVerificationPlotDialog::~KDSVerificationPlotDialog() {
    KDSSaveWidgetPosition(this, kVerificationPlotPositionName);
}

void KDSVerificationPlotDialog::SlotPick() { m_bPickActive = m_pBtnPick->isChecked(); }

void KDSVerificationPlotDialog::SetPickedNode() {
    KDSFrameSet* frameSet = KDSGetCurrentFrameSet();
    // A miss, meaning no master element, keeps pick mode on.
    if (!m_bPickActive || !frameSet || !frameSet->HasMasterElement()) return;
    m_pEditElement->setText(QString::number(frameSet->GetMasterNodeId()));
    m_bPickActive = false;
    m_pBtnPick->setChecked(false);
}

void KDSVerificationPlotDialog::SendPlotCommand() {
    const KDSVerificationPlotListWidgetItem* row =
        dynamic_cast<const KDSVerificationPlotListWidgetItem*>(m_pPlotList->currentItem());
    KDSCommandHandler* handler = KDSGetCommandHandler();
    if (!row || !handler) return;
    // Example: DOF row "3" is index 2 and is sent as DOF 3. An empty or non-numeric node field is
    // sent as node 0, because QString::toInt returns 0 on failure.
    handler->GetPlotModule()->CreateVerificationPlot(row->GetPlotId(), m_pEditElement->text().toInt(nullptr, 10),
                                                     m_pCmbDOFX->currentIndex() + 1);
}

void KDSVerificationPlotDialog::SlotCreate() {
    // Without a row there is nothing to plot, and so no dock to make.
    if (!m_pPlotList->currentItem()) return;
    // Without a plot manager no dock is made, but the command is still sent.
    if (KDSPlotManager* manager = KDSGetPlotManager()) manager->CreateVerificationPlotDock();
    SendPlotCommand();
}

// Update sends the command without making a dock.
void KDSVerificationPlotDialog::SlotApply() { SendPlotCommand(); }

// Ending pick mode here means a later pick in the view writes nothing into the closed dialog.
void KDSVerificationPlotDialog::closeEvent(QCloseEvent* event) {
    m_bPickActive = false;
    m_pBtnPick->setChecked(false);
    QDialog::closeEvent(event);
}
