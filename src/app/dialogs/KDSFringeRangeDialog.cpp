/*
 * Builds the fringe range dialog by hand: two number fields in a Range group beside a column with
 * Apply and Close. The constructor restores the saved window position and fills the fields from
 * the current frame set before it connects the buttons, and the destructor saves the position
 * under the same key. Apply reads both fields and, when neither is empty and a command handler
 * exists, passes them as floats to the results module.
 */
#include "KDSFringeRangeDialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "KDSApplication.h"
#include "KDSCommandHandler.h"
#include "KDSFrameSet.h"
#include "KDSGUIServices.h"
#include "VTOString.h"

namespace {

// Key under which the window position is restored in the constructor and saved in the destructor;
// both calls must use the same key.
const char* const kPositionName = "fringerangedialog";

QString Tr(const char* text) { return QCoreApplication::translate("KDSFringeRangeDialog", text); }

// Skips setText when the text already matches, so an unchanged field keeps its cursor position and
// edit history.
void SetTextIfChanged(QLineEdit* edit, const QString& text) {
    if (edit->text() != text) edit->setText(text);
}

}  // namespace

KDSFringeRangeDialog::KDSFringeRangeDialog(QWidget* parent)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("KDSFringeRangeDialog"));
    setWindowTitle(Tr("Set Fringe Range"));
    resize(266, 111);
    QHBoxLayout* layout = new QHBoxLayout(this);
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);

    QGroupBox* group = new QGroupBox(Tr("Range"), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    QGridLayout* grid = new QGridLayout(group);
    grid->setSpacing(6);
    grid->setContentsMargins(11, 11, 11, 11);
    QLabel* maxLabel = new QLabel(Tr("Max:"), group);
    maxLabel->setObjectName(QStringLiteral("TextLabel2"));
    m_pEditMax = new QLineEdit(group);
    m_pEditMax->setObjectName(QStringLiteral("m_pEditMax"));
    QLabel* minLabel = new QLabel(Tr("Min:"), group);
    minLabel->setObjectName(QStringLiteral("TextLabel1"));
    m_pEditMin = new QLineEdit(group);
    m_pEditMin->setObjectName(QStringLiteral("m_pEditMin"));
    grid->addWidget(maxLabel, 0, 0);
    grid->addWidget(m_pEditMax, 0, 1);
    grid->addWidget(minLabel, 1, 0);
    grid->addWidget(m_pEditMin, 1, 1);
    layout->addWidget(group);

    // The buttons are stacked with a stretch below them, so they stay at the top beside the group.
    QVBoxLayout* buttons = new QVBoxLayout();
    buttons->setSpacing(6);
    m_pBtnApply = new QPushButton(Tr("Apply"), this);
    m_pBtnApply->setObjectName(QStringLiteral("m_pBtnApply"));
    // Apply is the default button, so Enter in either field applies.
    m_pBtnApply->setDefault(true);
    m_pBtnClose = new QPushButton(Tr("Close"), this);
    m_pBtnClose->setObjectName(QStringLiteral("m_pBtnClose"));
    buttons->addWidget(m_pBtnApply);
    buttons->addWidget(m_pBtnClose);
    buttons->addStretch();
    layout->addLayout(buttons);

    KDSRestoreWidgetPosition(this, kPositionName, 100, 100);
    // The fields start from the current range, or empty when there is none; in the empty case an
    // untouched dialog's Apply does nothing.
    UpdateFromCurrentRange();
    connect(m_pBtnApply, SIGNAL(clicked()), this, SLOT(slot_ApplyButtonClicked()));
    connect(m_pBtnClose, SIGNAL(clicked()), this, SLOT(close()));
}

KDSFringeRangeDialog::~KDSFringeRangeDialog() { KDSSaveWidgetPosition(this, kPositionName); }

void KDSFringeRangeDialog::UpdateFromCurrentRange() {
    QString minText, maxText;
    if (KDSFrameSet* frameSet = KDSGetCurrentFrameSet()) {
        const VTFloatRange& range = frameSet->GetUserScalarRange();
        if (range.IsValid()) {
            minText = KDSFormatGeneral(range.min);
            maxText = KDSFormatGeneral(range.max);
        }
    }
    SetTextIfChanged(m_pEditMin, minText);
    SetTextIfChanged(m_pEditMax, maxText);
}

void KDSFringeRangeDialog::slot_ApplyButtonClicked() {
    const QString minText = m_pEditMin->text();
    const QString maxText = m_pEditMax->text();
    // Both fields must hold text, or Apply runs no command; nothing here compares Min with Max.
    if (minText.isEmpty() || maxText.isEmpty()) return;
    KDSCommandHandler* handler = KDSGetCommandHandler();
    if (!handler) return;
    // A text that is no number counts as 0; the command judges the pair.
    handler->GetResultsModule()->SetFringeRange(minText.toFloat(), maxText.toFloat());
}
