/*
 * Builds the export dialog in code: a file name field with a browse button, a choice between all
 * states and the current state, and Export and Close buttons. Browse fills the field from a
 * save-file prompt. Export turns the field's text into a path and hands it, with the state choice,
 * to the command handler's export module, then closes the dialog. The window position is restored
 * when the dialog is built and saved when it is destroyed, under the same key.
 */
#include "KDSVTFExportDialog.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "KDSApplication.h"
#include "KDSCommandHandler.h"
#include "KDSCommandModuleExport.h"
#include "KDSDialogService.h"
#include "KDSGUIServices.h"
#include "KDSQStringToVTString.h"
#include "VTOFile.h"

namespace {

// Key for the stored window position; the constructor and destructor must use the same one.
const char* const kVtfExportPositionName = "vtfexportdialog";

QString VtfExportTr(const char* text) { return QCoreApplication::translate("KDSVTFExportDialog_base", text); }

}  // namespace

KDSVTFExportDialog::KDSVTFExportDialog(QWidget* parent)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("KDSVTFExportDialog_base"));
    setWindowTitle(VtfExportTr("Export to ZEvavu Der"));
    resize(443, 167);
    QHBoxLayout* layout = new QHBoxLayout(this);
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);

    QVBoxLayout* left = new QVBoxLayout();
    QGroupBox* fileGroup = new QGroupBox(VtfExportTr("File"), this);
    fileGroup->setObjectName(QStringLiteral("GroupBox1"));
    QHBoxLayout* fileRow = new QHBoxLayout(fileGroup);
    QLabel* label = new QLabel(VtfExportTr("Filename"), fileGroup);
    label->setObjectName(QStringLiteral("TextLabel1"));
    m_pEditFileName = new QLineEdit(fileGroup);
    m_pEditFileName->setObjectName(QStringLiteral("m_pEditFileName"));
    m_pBtnBrowse = new QPushButton(VtfExportTr("Browse"), fileGroup);
    m_pBtnBrowse->setObjectName(QStringLiteral("m_pBtnBrowse"));
    // Not auto-default, so Enter in the file field triggers Export rather than Browse.
    m_pBtnBrowse->setAutoDefault(false);
    fileRow->addWidget(label);
    fileRow->addWidget(m_pEditFileName);
    fileRow->addWidget(m_pBtnBrowse);
    left->addWidget(fileGroup);

    QGroupBox* statesGroup = new QGroupBox(VtfExportTr("States"), this);
    statesGroup->setObjectName(QStringLiteral("ButtonGroup1"));
    QVBoxLayout* statesColumn = new QVBoxLayout(statesGroup);
    m_pRBAllStates = new QRadioButton(VtfExportTr("All states"), statesGroup);
    m_pRBAllStates->setObjectName(QStringLiteral("m_pRBAllStates"));
    m_pRBCurrentState = new QRadioButton(VtfExportTr("Current state"), statesGroup);
    m_pRBCurrentState->setObjectName(QStringLiteral("m_pRBCurrentState"));
    statesColumn->addWidget(m_pRBAllStates);
    statesColumn->addWidget(m_pRBCurrentState);
    left->addWidget(statesGroup);
    left->addStretch();
    layout->addLayout(left);

    QVBoxLayout* buttons = new QVBoxLayout();
    m_pBtnExport = new QPushButton(VtfExportTr("Export"), this);
    m_pBtnExport->setObjectName(QStringLiteral("m_pBtnExport"));
    m_pBtnExport->setDefault(true);
    m_pBtnExport->setAutoDefault(true);
    m_pBtnClose = new QPushButton(VtfExportTr("Close"), this);
    m_pBtnClose->setObjectName(QStringLiteral("m_pBtnClose"));
    m_pBtnClose->setAutoDefault(false);
    buttons->addWidget(m_pBtnExport);
    buttons->addWidget(m_pBtnClose);
    buttons->addStretch();
    layout->addLayout(buttons);

    KDSRestoreWidgetPosition(this, kVtfExportPositionName, 200, 200);
    // All states is the starting choice; both radio buttons share the states group, so checking
    // one unchecks the other.
    m_pRBAllStates->setChecked(true);
    connect(m_pBtnBrowse, SIGNAL(clicked()), this, SLOT(SlotFile()));
    connect(m_pBtnExport, SIGNAL(clicked()), this, SLOT(SlotSave()));
    connect(m_pBtnClose, SIGNAL(clicked()), this, SLOT(close()));
}

// The position is saved when the dialog object is deleted, not when Close is pressed.
KDSVTFExportDialog::~KDSVTFExportDialog() { KDSSaveWidgetPosition(this, kVtfExportPositionName); }

void KDSVTFExportDialog::SlotFile() {
    QString name = KDSGetDialogService()->GetSaveFileName(this, VtfExportTr("Choose VTF FileName"), QString(),
                                                          VtfExportTr("VTF Files (*.vtf)"), nullptr);
    // An empty name, such as a cancelled prompt, leaves the field unchanged.
    if (name.isEmpty()) return;
    // The suffix is compared case-insensitively: "a.VTF" stays, while "a" and "a.txt" become
    // "a.vtf" and "a.txt.vtf".
    if (QFileInfo(name).suffix().toLower() != QLatin1String("vtf")) name += QStringLiteral(".vtf");
    m_pEditFileName->setText(name);
}

void KDSVTFExportDialog::SlotSave() {
    // An empty field does nothing and keeps the dialog open.
    if (m_pEditFileName->text().isEmpty()) return;
    VTString path = KDSQStringToVTString(m_pEditFileName->text());
    // A typed name gets ".vtf" only when it has no extension at all, so a typed "a.txt" is
    // exported as it stands, unlike a browsed one.
    if (VTGetExtension(path).IsBlank()) path += ".vtf";
    KDSCommandHandler* handler = KDSGetCommandHandler();
    // A checked All states exports every state, otherwise only the current one. Without a handler
    // or export module nothing is exported, but the dialog still closes.
    if (handler && handler->GetExportModule()) handler->GetExportModule()->ExportVtf(path, m_pRBAllStates->isChecked());
    close();
}
