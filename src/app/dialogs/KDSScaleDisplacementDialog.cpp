/*
 * Builds the Scale Displacements dialog: a factor field with Apply and Close buttons. The
 * constructor restores the dialog's position and fills the field from the current frame set
 * through UpdateFromView. Apply passes the parsed factor to the results command module. The
 * destructor saves the position under the same name the constructor restored it from.
 */
#include "KDSScaleDisplacementDialog.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "KDSApplication.h"
#include "KDSCommandHandler.h"
#include "KDSCommandModuleResults.h"
#include "KDSFrameSet.h"
#include "KDSGUIServices.h"

namespace {

// The same name is used by KDSRestoreWidgetPosition in the constructor and by
// KDSSaveWidgetPosition in the destructor.
const char* const kScalePositionName = "scaledisplacementsdialog";

QString ScaleTr(const char* text) { return QCoreApplication::translate("KDSScaleDisplacementDialog", text); }

}  // namespace

KDSScaleDisplacementDialog::KDSScaleDisplacementDialog(QWidget* parent)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("KDSScaleDisplacementDialog"));
    setWindowTitle(ScaleTr("Scale Displacements"));
    resize(266, 83);
    QHBoxLayout* layout = new QHBoxLayout(this);
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);

    QGroupBox* group = new QGroupBox(ScaleTr("Settings"), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    QHBoxLayout* row = new QHBoxLayout(group);
    QLabel* label = new QLabel(ScaleTr("Factor:"), group);
    label->setObjectName(QStringLiteral("TextLabel1"));
    m_pEditFactor = new QLineEdit(group);
    m_pEditFactor->setObjectName(QStringLiteral("m_pEditFactor"));
    row->addWidget(label);
    row->addWidget(m_pEditFactor);
    layout->addWidget(group);

    QVBoxLayout* buttons = new QVBoxLayout();
    m_pBtnApply = new QPushButton(ScaleTr("Apply"), this);
    m_pBtnApply->setObjectName(QStringLiteral("m_pBtnApply"));
    m_pBtnApply->setDefault(true);
    m_pBtnClose = new QPushButton(ScaleTr("Close"), this);
    m_pBtnClose->setObjectName(QStringLiteral("m_pBtnClose"));
    buttons->addWidget(m_pBtnApply);
    buttons->addWidget(m_pBtnClose);
    buttons->addStretch();
    layout->addLayout(buttons);
    // Tab moves from the factor field to Apply and then to Close.
    setTabOrder(m_pEditFactor, m_pBtnApply);
    setTabOrder(m_pBtnApply, m_pBtnClose);

    KDSRestoreWidgetPosition(this, kScalePositionName, 100, 100);
    UpdateFromView();
    connect(m_pBtnApply, SIGNAL(clicked()), this, SLOT(slot_ApplyButtonClicked()));
    connect(m_pBtnClose, SIGNAL(clicked()), this, SLOT(close()));
}

KDSScaleDisplacementDialog::~KDSScaleDisplacementDialog() { KDSSaveWidgetPosition(this, kScalePositionName); }

void KDSScaleDisplacementDialog::UpdateFromView() {
    QString text;
    if (KDSFrameSet* frameSet = KDSGetCurrentFrameSet()) text = KDSFormatGeneral(double(frameSet->GetDisplacementScale()));
    // The comparison leaves a field that already shows the value untouched, since setText would
    // reset its cursor and undo history.
    if (m_pEditFactor->text() != text) m_pEditFactor->setText(text);
}

void KDSScaleDisplacementDialog::slot_ApplyButtonClicked() {
    const QString text = m_pEditFactor->text();
    // An empty field does nothing, and no command is sent.
    if (text.isEmpty()) return;
    // A text that is no number counts as 0, which the command refuses.
    if (KDSCommandHandler* handler = KDSGetCommandHandler())
        handler->GetResultsModule()->ScaleDisplacements(text.toFloat());
}
