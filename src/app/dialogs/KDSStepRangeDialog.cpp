/*
 * Builds the "Step Range" dialog in code and seeds two spin boxes from the current project. Both
 * boxes span 1 to the project's step count and start at the project's first and last step. Full
 * Range sets the boxes to their limits, and Apply hands the two values to the results command
 * module. Apply leaves the dialog open, so several ranges can be tried in turn before Close.
 */
#include "KDSStepRangeDialog.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "KDSApplication.h"
#include "KDSCommandHandler.h"
#include "KDSCommandModuleResults.h"
#include "KDSProject.h"
#include "VTODatabaseMetaData.h"

namespace {

// Uses the "_base" context, the same string as the dialog's object name, so translations are
// looked up under it.
QString StepRangeTr(const char* text) { return QCoreApplication::translate("KDSStepRangeDialog_base", text); }

// Counts the steps as the number of state entries in the project's metadata; 0 when there is no
// project or no metadata.
int NumberOfSteps(KDSProject* project) {
    VTDatabaseMetaData* metaData = project ? project->GetMetaData() : nullptr;
    return metaData ? metaData->m_apStateInfo.GetNumItems() : 0;
}

}  // namespace

KDSStepRangeDialog::KDSStepRangeDialog(QWidget* parent)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("KDSStepRangeDialog_base"));
    setWindowTitle(StepRangeTr("Step Range"));
    resize(278, 110);
    QHBoxLayout* layout = new QHBoxLayout(this);
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);

    m_pBGStepRange = new QGroupBox(StepRangeTr("Set step range"), this);
    m_pBGStepRange->setObjectName(QStringLiteral("m_pBGStepRange"));
    QGridLayout* grid = new QGridLayout(m_pBGStepRange);
    QLabel* fromLabel = new QLabel(StepRangeTr("From :"), m_pBGStepRange);
    fromLabel->setObjectName(QStringLiteral("textLabel1"));
    m_pSpinBoxFrom = new QSpinBox(m_pBGStepRange);
    m_pSpinBoxFrom->setObjectName(QStringLiteral("m_pSpinBoxFrom"));
    QLabel* toLabel = new QLabel(StepRangeTr("To :"), m_pBGStepRange);
    toLabel->setObjectName(QStringLiteral("textLabel1_2"));
    m_pSpinBoxTo = new QSpinBox(m_pBGStepRange);
    m_pSpinBoxTo->setObjectName(QStringLiteral("m_pSpinBoxTo"));
    QHBoxLayout* row = new QHBoxLayout();
    row->addWidget(fromLabel);
    row->addWidget(m_pSpinBoxFrom);
    row->addStretch();
    row->addWidget(toLabel);
    row->addWidget(m_pSpinBoxTo);
    grid->addLayout(row, 0, 0);
    m_pBtnFullRange = new QPushButton(StepRangeTr("&Full Range"), m_pBGStepRange);
    m_pBtnFullRange->setObjectName(QStringLiteral("m_pBtnFullRange"));
    m_pBtnFullRange->setShortcut(QKeySequence(QStringLiteral("Alt+F")));
    // Not auto-default, so Enter in a spin box triggers Apply, the default button, rather than
    // Full Range.
    m_pBtnFullRange->setAutoDefault(false);
    grid->addWidget(m_pBtnFullRange, 1, 0, Qt::AlignRight);
    layout->addWidget(m_pBGStepRange);

    QVBoxLayout* buttons = new QVBoxLayout();
    m_pBtnApply = new QPushButton(StepRangeTr("&Apply"), this);
    m_pBtnApply->setObjectName(QStringLiteral("m_pBtnApply"));
    m_pBtnApply->setShortcut(QKeySequence(QStringLiteral("Alt+A")));
    m_pBtnApply->setDefault(true);
    m_pBtnClose = new QPushButton(StepRangeTr("&Close"), this);
    m_pBtnClose->setObjectName(QStringLiteral("m_pBtnClose"));
    m_pBtnClose->setShortcut(QKeySequence(QStringLiteral("Alt+C")));
    m_pBtnClose->setAutoDefault(false);
    buttons->addWidget(m_pBtnApply);
    buttons->addWidget(m_pBtnClose);
    buttons->addStretch();
    layout->addLayout(buttons);
    // Tab moves From, To, Full Range, Apply, Close, in that order.
    setTabOrder(m_pSpinBoxFrom, m_pSpinBoxTo);
    setTabOrder(m_pSpinBoxTo, m_pBtnFullRange);
    setTabOrder(m_pBtnFullRange, m_pBtnApply);
    setTabOrder(m_pBtnApply, m_pBtnClose);

    KDSProject* project = KDSGetCurrentProject();
    const int steps = NumberOfSteps(project);
    // The ranges are set before the values so that the project's first and last step are clamped
    // into 1..steps, not into the spin boxes' initial range.
    m_pSpinBoxFrom->setRange(1, steps);
    m_pSpinBoxTo->setRange(1, steps);
    // Without a project both boxes keep whatever value the new range left them with.
    if (project) {
        m_pSpinBoxFrom->setValue(project->GetFirstStep());
        m_pSpinBoxTo->setValue(project->GetLastStep());
    }
    // The title is replaced once the step count is known, e.g. "Set step range (available 1-25)"
    // for 25 steps.
    m_pBGStepRange->setTitle(StepRangeTr("Set step range (available %1-%2)").arg(1).arg(steps));

    connect(m_pBtnFullRange, SIGNAL(clicked()), this, SLOT(SlotFullRange()));
    connect(m_pBtnApply, SIGNAL(clicked()), this, SLOT(SlotApply()));
    connect(m_pBtnClose, SIGNAL(clicked()), this, SLOT(close()));
}

KDSStepRangeDialog::~KDSStepRangeDialog() {}

void KDSStepRangeDialog::SlotFullRange() {
    // Uses the boxes' own limits, so the full range is 1 to the step count read when the dialog
    // was built.
    m_pSpinBoxFrom->setValue(m_pSpinBoxFrom->minimum());
    m_pSpinBoxTo->setValue(m_pSpinBoxTo->maximum());
}

// Passes From and To as they stand; nothing happens when there is no command handler.
void KDSStepRangeDialog::SlotApply() {
    if (KDSCommandHandler* handler = KDSGetCommandHandler())
        handler->GetResultsModule()->SetStepRange(m_pSpinBoxFrom->value(), m_pSpinBoxTo->value());
}
