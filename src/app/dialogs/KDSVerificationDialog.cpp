/*
 * Builds the verification dialog and runs its two tabs. The constructor fills a tree from the
 * project's verification-info entries, placed under three heading rows. Selecting a row sets up
 * the ID inputs by kind, and Get Info sends that row's info ID and the typed ID to the misc
 * command module. Pick mode is a flag that the pick toggle sets and SetPickedItem ends. The Model
 * Info boxes are pushed to the GUI services on each click, and closeEvent switches them off again.
 */
#include "KDSVerificationDialog.h"

#include <algorithm>

#include <QCheckBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "KDSApplication.h"
#include "KDSCommandHandler.h"
#include "KDSFrameSet.h"
#include "KDSGUIServices.h"
#include "KDSProject.h"
#include "VTOArray.h"

namespace {

const char* const kVerificationPositionName = "verificationdialog";

// Each tree row stores one of these kinds. Headings carry the same values, so selecting a heading
// sets up the inputs as an entry of that kind would.
enum { KIND_NODE = 1, KIND_ELEMENT = 2, KIND_GLOBAL = 3 };

QString TrVerification(const char* text) { return QCoreApplication::translate("KDSVerificationDialog", text); }

}  // namespace

KDSVerificationTreeWidgetItem::KDSVerificationTreeWidgetItem(int infoId, int kind, const QString& text)
    : QTreeWidgetItem(QStringList(text), QTreeWidgetItem::Type), m_infoId(infoId), m_kind(kind) {}

KDSVerificationDialog::KDSVerificationDialog(QWidget* parent)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_bPickActive(false),
      m_iCurrentKind(-1) {
    setObjectName(QStringLiteral("KDSVerificationDialog"));
    setWindowTitle(TrVerification("Verification Info"));
    resize(388, 374);
    QVBoxLayout* layout = new QVBoxLayout(this);
    tabWidget = new QTabWidget(this);
    tabWidget->setObjectName(QStringLiteral("tabWidget"));

    QWidget* general = new QWidget();
    general->setObjectName(QStringLiteral("tab_1"));
    QVBoxLayout* generalLayout = new QVBoxLayout(general);
    m_pVerifyList = new QTreeWidget(general);
    m_pVerifyList->setObjectName(QStringLiteral("m_pVerifyList"));
    QHBoxLayout* idRow = new QHBoxLayout();
    m_pTxtID = new QLabel(TrVerification("Element ID"), general);
    m_pTxtID->setObjectName(QStringLiteral("m_pTxtID"));
    m_pEditID = new QLineEdit(general);
    m_pEditID->setObjectName(QStringLiteral("m_pEditID"));
    m_pBtnPick = new QPushButton(general);
    m_pBtnPick->setObjectName(QStringLiteral("m_pBtnPick"));
    m_pBtnPick->setCheckable(true);
    // Not auto-default, so focusing Pick or Close leaves Enter with Get Info.
    m_pBtnPick->setAutoDefault(false);
    m_pBtnPick->setIcon(QIcon(QStringLiteral(":/pick.png")));
    m_pBtnPick->setToolTip(TrVerification("Pick from model"));
    idRow->addWidget(m_pTxtID);
    idRow->addWidget(m_pEditID);
    idRow->addWidget(m_pBtnPick);
    idRow->addStretch();
    QHBoxLayout* applyRow = new QHBoxLayout();
    m_pBtnApply = new QPushButton(TrVerification("Get Info"), general);
    m_pBtnApply->setObjectName(QStringLiteral("m_pBtnApply"));
    // Get Info is the default button, so Enter in the ID field triggers it. Auto-repeat keeps
    // emitting clicked while the button is held, so the command is sent again and again.
    m_pBtnApply->setDefault(true);
    m_pBtnApply->setAutoDefault(true);
    m_pBtnApply->setAutoRepeat(true);
    applyRow->addWidget(m_pBtnApply);
    applyRow->addStretch();
    generalLayout->addWidget(m_pVerifyList);
    generalLayout->addLayout(idRow);
    generalLayout->addLayout(applyRow);
    tabWidget->addTab(general, TrVerification("General Verification"));

    QWidget* model = new QWidget();
    model->setObjectName(QStringLiteral("tab_2"));
    QVBoxLayout* modelLayout = new QVBoxLayout(model);
    m_pCBElement = new QCheckBox(TrVerification("Element Info"), model);
    m_pCBElement->setObjectName(QStringLiteral("m_pCBElement"));
    m_pCBNode = new QCheckBox(TrVerification("Node Info"), model);
    m_pCBNode->setObjectName(QStringLiteral("m_pCBNode"));
    modelLayout->addWidget(m_pCBElement);
    modelLayout->addWidget(m_pCBNode);
    modelLayout->addStretch();
    tabWidget->addTab(model, TrVerification("Model Info"));
    tabWidget->setCurrentIndex(0);
    layout->addWidget(tabWidget);

    QHBoxLayout* closeRow = new QHBoxLayout();
    closeRow->addStretch();
    m_pBtnClose = new QPushButton(TrVerification("Close"), this);
    m_pBtnClose->setObjectName(QStringLiteral("m_pBtnClose"));
    m_pBtnClose->setAutoDefault(false);
    closeRow->addWidget(m_pBtnClose);
    layout->addLayout(closeRow);

    KDSRestoreWidgetPosition(this, kVerificationPositionName, 100, 100);
    // Headings get info ID -1, which SlotApply rejects, so Get Info on a heading does nothing.
    // They must exist before FillInfoTree, which appends entries to them.
    m_pGlobalItem = new KDSVerificationTreeWidgetItem(-1, KIND_GLOBAL, TrVerification("GLOBAL"));
    m_pElementItem = new KDSVerificationTreeWidgetItem(-1, KIND_ELEMENT, TrVerification("ELEMENT"));
    m_pNodeItem = new KDSVerificationTreeWidgetItem(-1, KIND_NODE, TrVerification("NODE"));
    m_pVerifyList->addTopLevelItem(m_pGlobalItem);
    m_pVerifyList->addTopLevelItem(m_pElementItem);
    m_pVerifyList->addTopLevelItem(m_pNodeItem);
    m_pVerifyList->setRootIsDecorated(true);
    m_pVerifyList->setHeaderLabels(QStringList(TrVerification("Available Info")));
    m_pVerifyList->setHeaderHidden(false);
    FillInfoTree();
    // The ID inputs stay disabled until the first selection. Because m_iCurrentKind starts at -1,
    // that first selection always gets past SlotUpdateWidgets' same-kind check.
    m_pEditID->setEnabled(false);
    m_pTxtID->setEnabled(false);
    m_pBtnPick->setEnabled(false);

    connect(m_pVerifyList, SIGNAL(itemSelectionChanged()), this, SLOT(SlotUpdateWidgets()));
    connect(m_pBtnApply, SIGNAL(clicked()), this, SLOT(SlotApply()));
    connect(m_pBtnPick, SIGNAL(clicked()), this, SLOT(SlotPick()));
    connect(m_pCBNode, SIGNAL(clicked()), this, SLOT(SlotInfo()));
    connect(m_pCBElement, SIGNAL(clicked()), this, SLOT(SlotInfo()));
    connect(m_pBtnClose, SIGNAL(clicked()), this, SLOT(close()));
}

// The position is stored only here, so closing without deleting the dialog stores nothing.
KDSVerificationDialog::~KDSVerificationDialog() { KDSSaveWidgetPosition(this, kVerificationPositionName); }

void KDSVerificationDialog::FillInfoTree() {
    VTStringArray names;
    VTIntArray ids, codes;
    if (KDSProject* project = KDSGetCurrentProject()) project->GetVerificationInfoItems(names, &ids, &codes);
    // Entries beyond the shortest of the three arrays are dropped.
    const int count = std::min(names.GetNumItems(), std::min(ids.GetNumItems(), codes.GetNumItems()));
    // Walked backwards and appended, so each heading lists its entries in
    // the reverse of the document's order; an entry of another kind goes
    // where the one walked before it went.
    QTreeWidgetItem* parent = m_pGlobalItem;
    for (int i = count - 1; i >= 0; --i) {
        // Example: code 22 gives kind 2 and goes under ELEMENT. A code whose last digit is not 1
        // to 3 keeps its computed kind but goes under the heading of the entry walked before it,
        // or under GLOBAL if it is walked first. Examples are 5, or any negative code, since %
        // keeps the sign.
        const int kind = codes[i] % 10;
        if (kind == KIND_NODE)
            parent = m_pNodeItem;
        else if (kind == KIND_ELEMENT)
            parent = m_pElementItem;
        else if (kind == KIND_GLOBAL)
            parent = m_pGlobalItem;
        parent->addChild(new KDSVerificationTreeWidgetItem(ids[i], kind, QString::fromLatin1(names[i].GetStr())));
    }
    // A heading without entries is hidden, so with no project the tree shows nothing.
    for (QTreeWidgetItem* heading : {m_pGlobalItem, m_pElementItem, m_pNodeItem})
        heading->setHidden(heading->childCount() == 0);
}

void KDSVerificationDialog::SlotUpdateWidgets() {
    const KDSVerificationTreeWidgetItem* item =
        dynamic_cast<const KDSVerificationTreeWidgetItem*>(m_pVerifyList->currentItem());
    // Another row of the same kind returns here, so an ID typed for one node entry stays for the
    // next. Changing kind clears the field.
    if (!item || item->GetKind() == m_iCurrentKind) return;
    const int kind = item->GetKind();
    // A row of none of the three kinds leaves the inputs as the previous selection set them.
    if (kind != KIND_NODE && kind != KIND_ELEMENT && kind != KIND_GLOBAL) return;
    m_iCurrentKind = kind;
    m_pEditID->clear();
    m_pTxtID->setText(kind == KIND_NODE      ? TrVerification("Node ID:")
                      : kind == KIND_ELEMENT ? TrVerification("Element ID:")
                                             : TrVerification("Global"));
    m_pTxtID->setEnabled(true);
    m_pEditID->setEnabled(kind != KIND_GLOBAL);
    m_pBtnPick->setEnabled(kind != KIND_GLOBAL);
}

void KDSVerificationDialog::SlotPick() { m_bPickActive = m_pBtnPick->isChecked(); }

void KDSVerificationDialog::SetPickedItem() {
    KDSFrameSet* frameSet = KDSGetCurrentFrameSet();
    // Without a master element the pick counts as a miss, and pick mode stays on.
    if (!m_bPickActive || !frameSet || !frameSet->HasMasterElement()) return;
    // With GLOBAL or no kind selected yet nothing is written, but pick mode still ends below.
    if (m_iCurrentKind == KIND_ELEMENT)
        m_pEditID->setText(QString::number(frameSet->GetMasterElementId()));
    else if (m_iCurrentKind == KIND_NODE)
        m_pEditID->setText(QString::number(frameSet->GetMasterNodeId()));
    m_bPickActive = false;
    m_pBtnPick->setChecked(false);
}

void KDSVerificationDialog::SlotApply() {
    const KDSVerificationTreeWidgetItem* item =
        dynamic_cast<const KDSVerificationTreeWidgetItem*>(m_pVerifyList->currentItem());
    KDSCommandHandler* handler = KDSGetCommandHandler();
    if (!item || item->GetInfoId() < 0 || !handler) return;
    // QString::toInt gives 0 for empty or non-numeric text, so an empty field sends ID 0.
    const int typed = m_pEditID->text().toInt(nullptr, 10);
    // The typed ID fills only the slot of the row's kind. Example: an element entry with "42"
    // sends VerifyGeneral(info ID, 42, -1, -1, -1, -1), while a global entry sends -1 for both
    // IDs.
    const int nodeId = item->GetKind() == KIND_NODE ? typed : -1;
    const int elementId = item->GetKind() == KIND_ELEMENT ? typed : -1;
    handler->GetMiscModule()->VerifyGeneral(item->GetInfoId(), elementId, -1, nodeId, -1, -1);
}

void KDSVerificationDialog::SlotInfo() {
    KDSGUIServices* services = KDSGetGUIServices();
    if (!services) return;
    // Each click sends both boxes' states, so the services always match the two checkboxes.
    services->SetVerifyNodeOnPick(m_pCBNode->isChecked());
    services->SetVerifyElementOnPick(m_pCBElement->isChecked());
}

// Closing clears the boxes and pick mode and turns off printing on pick, so a reopened dialog
// starts with nothing checked.
void KDSVerificationDialog::closeEvent(QCloseEvent* event) {
    if (KDSGUIServices* services = KDSGetGUIServices()) {
        services->SetVerifyNodeOnPick(false);
        services->SetVerifyElementOnPick(false);
    }
    m_bPickActive = false;
    m_pCBNode->setChecked(false);
    m_pCBElement->setChecked(false);
    m_pBtnPick->setChecked(false);
    QDialog::closeEvent(event);
}
