/*
 * Builds the "Modeshape/Eigenperiods" dialog: one list row per eigenperiod of the current project,
 * plus a spin box for the number of animation steps. The list is filled once, when the dialog is
 * built, and its first row is made current. Apply, or activating a row, sends the 1-based row
 * number and the step count to the results command module's ModeShape. The window position is
 * restored on construction and saved on destruction under one key.
 */
#include "KDSModeshapeDialog.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "KDSApplication.h"
#include "KDSCommandHandler.h"
#include "KDSCommandModuleResults.h"
#include "KDSGUIServices.h"
#include "KDSProject.h"

namespace {

// This key pairs the restore in the constructor with the save in the destructor.
const char* const kModeshapePositionName = "modeshapedialog";

// The translation context is "KDSModeshapeDialog_base", the dialog's object name, not its class
// name.
QString ModeshapeTr(const char* text) { return QCoreApplication::translate("KDSModeshapeDialog_base", text); }

}  // namespace

KDSModeshapeDialog::KDSModeshapeDialog(QWidget* parent)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("KDSModeshapeDialog_base"));
    setWindowTitle(ModeshapeTr("Modeshape/Eigenperiods"));
    resize(279, 193);
    QHBoxLayout* layout = new QHBoxLayout(this);
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);

    QGroupBox* group = new QGroupBox(ModeshapeTr("Modeshape"), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    QVBoxLayout* column = new QVBoxLayout(group);
    QLabel* listLabel = new QLabel(ModeshapeTr("Available Eigenperiods"), group);
    listLabel->setObjectName(QStringLiteral("label"));
    m_pPeriodList = new QListWidget(group);
    m_pPeriodList->setObjectName(QStringLiteral("m_pPeriodList"));
    QHBoxLayout* stepsRow = new QHBoxLayout();
    QLabel* stepsLabel = new QLabel(ModeshapeTr("Number of steps"), group);
    stepsLabel->setObjectName(QStringLiteral("TextLabel1"));
    m_pSBSteps = new QSpinBox(group);
    m_pSBSteps->setObjectName(QStringLiteral("m_pSBSteps"));
    // The upper limit comes from the results command module, so the dialog cannot ask for more
    // steps than that module declares.
    m_pSBSteps->setRange(1, KDSCommandModuleResults::kMaxModeShapeSteps);
    stepsRow->addWidget(stepsLabel);
    stepsRow->addWidget(m_pSBSteps);
    column->addWidget(listLabel);
    column->addWidget(m_pPeriodList);
    column->addLayout(stepsRow);
    layout->addWidget(group);

    QVBoxLayout* buttons = new QVBoxLayout();
    m_pBtnApply = new QPushButton(ModeshapeTr("Apply"), this);
    m_pBtnApply->setObjectName(QStringLiteral("m_pBtnApply"));
    m_pBtnApply->setDefault(true);
    m_pBtnApply->setAutoDefault(true);
    m_pBtnApply->setFocusPolicy(Qt::StrongFocus);
    // With auto-repeat, holding Apply down sends the mode shape command repeatedly.
    m_pBtnApply->setAutoRepeat(true);
    m_pBtnClose = new QPushButton(ModeshapeTr("Close"), this);
    m_pBtnClose->setObjectName(QStringLiteral("m_pBtnClose"));
    buttons->addWidget(m_pBtnApply);
    buttons->addWidget(m_pBtnClose);
    buttons->addStretch();
    layout->addLayout(buttons);
    setTabOrder(m_pPeriodList, m_pSBSteps);
    setTabOrder(m_pSBSteps, m_pBtnApply);
    setTabOrder(m_pBtnApply, m_pBtnClose);

    KDSRestoreWidgetPosition(this, kModeshapePositionName, 200, 200);
    VTFloatArray periods;
    // Without a current project, the periods array stays empty, and so does the list.
    if (KDSProject* project = KDSGetCurrentProject()) project->GetEigenPeriods(periods);
    // Each period is widened from float to double for formatting; row i holds period i, which
    // makes mode i + 1.
    for (int i = 0; i < periods.GetNumItems(); ++i) m_pPeriodList->addItem(KDSFormatGeneral(double(periods[i])));
    if (m_pPeriodList->count() > 0) {
        // Making the first row current lets Apply work at once; with no periods there is no
        // current row.
        m_pPeriodList->setCurrentRow(0);
        m_pPeriodList->item(0)->setSelected(true);
    }
    m_pSBSteps->setMinimum(1);
    // The default is 10 steps; QSpinBox clamps this if the module's maximum is below 10.
    m_pSBSteps->setValue(10);
    connect(m_pBtnApply, SIGNAL(clicked()), this, SLOT(SlotApply()));
    // Activating a row, by double-click or Enter, applies just as the button does.
    connect(m_pPeriodList, SIGNAL(itemActivated(QListWidgetItem*)), this, SLOT(SlotApply()));
    connect(m_pBtnClose, SIGNAL(clicked()), this, SLOT(close()));
}

KDSModeshapeDialog::~KDSModeshapeDialog() { KDSSaveWidgetPosition(this, kModeshapePositionName); }

void KDSModeshapeDialog::SlotApply() {
    const int mode = m_pPeriodList->currentRow() + 1;  // 0 without a current row
    // The command is skipped when there is no command handler.
    if (KDSCommandHandler* handler = KDSGetCommandHandler())
        handler->GetResultsModule()->ModeShape(mode, m_pSBSteps->value());
}
