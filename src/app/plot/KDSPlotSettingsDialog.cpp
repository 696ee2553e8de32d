/*
 * Builds the "Plot Settings" form in code and ties it to one plot. The constructor fills the edits
 * and checks from the plot's axes, and every edit or toggle then reruns SlotContentsChanged, which
 * greys the edits of auto-scaled axes and enables Apply only for valid input. Apply pushes each
 * axis' auto-scale state or fixed range into the plot, replots it and loads the widgets back from
 * what the plot then reports. setupUi must run first, because the validator and the signal
 * connections need its widgets.
 */
#include "KDSPlotSettingsDialog.h"

#include <QCheckBox>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "KDSAbstractPlot.h"
#include "KDSGUIServices.h"
#include "KDSSignalBlocker.h"

namespace {

// One axis' group: "Min:" and "Max:" with their edits, "Auto scale" below.
void SetupPlotSettingsAxisGroup(QGroupBox* group, QLabel*& minLabel, const char* minLabelName, QLabel*& maxLabel,
                                const char* maxLabelName, QLineEdit*& minEdit, const char* minEditName,
                                QLineEdit*& maxEdit, const char* maxEditName, QCheckBox*& autoCheck,
                                const char* autoName) {
    QGridLayout* grid = new QGridLayout(group);
    grid->setSpacing(6);
    grid->setContentsMargins(11, 11, 11, 11);
    minLabel = new QLabel(group);
    minLabel->setObjectName(QString::fromLatin1(minLabelName));
    minLabel->setWordWrap(false);
    grid->addWidget(minLabel, 0, 0);
    minEdit = new QLineEdit(group);
    minEdit->setObjectName(QString::fromLatin1(minEditName));
    grid->addWidget(minEdit, 0, 1);
    maxLabel = new QLabel(group);
    maxLabel->setObjectName(QString::fromLatin1(maxLabelName));
    maxLabel->setWordWrap(false);
    grid->addWidget(maxLabel, 1, 0);
    maxEdit = new QLineEdit(group);
    maxEdit->setObjectName(QString::fromLatin1(maxEditName));
    grid->addWidget(maxEdit, 1, 1);
    // The check spans both columns, under the two edits.
    autoCheck = new QCheckBox(group);
    autoCheck->setObjectName(QString::fromLatin1(autoName));
    grid->addWidget(autoCheck, 2, 0, 1, 2);
}

// Both edits hold acceptable numbers and the minimum is not above the
// maximum (equal values pass).
bool IsPlotRangeValid(const QLineEdit* minEdit, const QLineEdit* maxEdit) {
    // A fixed range passes with equal ends: min "5" and max "5" pass, min "7" and max "2" fail,
    // and text that the validator does not accept fails.
    if (!minEdit->hasAcceptableInput() || !maxEdit->hasAcceptableInput()) return false;
    return KDSPlotSettingsDialog::GetEditValue(minEdit, 0.0) <= KDSPlotSettingsDialog::GetEditValue(maxEdit, 0.0);
}

}  // namespace

void Ui_KDSPlotSettingsDialog_base::setupUi(QDialog* dialog) {
    // A name the caller already gave the dialog is kept.
    if (dialog->objectName().isEmpty()) dialog->setObjectName(QStringLiteral("KDSPlotSettingsDialog_base"));
    dialog->resize(377, 130);
    gridLayout = new QGridLayout(dialog);
    gridLayout->setSpacing(6);
    gridLayout->setContentsMargins(11, 11, 11, 11);

    m_pXAxisScaleGroupBox = new QGroupBox(dialog);
    m_pXAxisScaleGroupBox->setObjectName(QStringLiteral("m_pXAxisScaleGroupBox"));
    SetupPlotSettingsAxisGroup(m_pXAxisScaleGroupBox, m_pXMinLabel, "m_pXMinLabel", m_pXMaxLabel, "m_pXMaxLabel",
                               m_pEditXScaleMin, "m_pEditXScaleMin", m_pEditXScaleMax, "m_pEditXScaleMax",
                               m_pCheckXAuto, "m_pCheckXAuto");
    // The axis groups take columns 0 and 1 and span both rows; the buttons take column 2.
    gridLayout->addWidget(m_pXAxisScaleGroupBox, 0, 0, 2, 1);

    m_pXAxisScaleGroupBox_2 = new QGroupBox(dialog);
    m_pXAxisScaleGroupBox_2->setObjectName(QStringLiteral("m_pXAxisScaleGroupBox_2"));
    // Despite its "X" and "_2" names, this second group holds the Y-axis edits and check;
    // retranslateUi titles it "Y-axis scale".
    SetupPlotSettingsAxisGroup(m_pXAxisScaleGroupBox_2, m_pXMinLabel_2, "m_pXMinLabel_2", m_pXMaxLabel_2,
                               "m_pXMaxLabel_2", m_pEditYScaleMin, "m_pEditYScaleMin", m_pEditYScaleMax,
                               "m_pEditYScaleMax", m_pCheckYAuto, "m_pCheckYAuto");
    gridLayout->addWidget(m_pXAxisScaleGroupBox_2, 0, 1, 2, 1);

    buttonLayout = new QVBoxLayout();
    buttonLayout->setSpacing(6);
    buttonLayout->setContentsMargins(0, 0, 0, 0);
    m_pBtnApply = new QPushButton(dialog);
    m_pBtnApply->setObjectName(QStringLiteral("m_pBtnApply"));
    m_pBtnApply->setDefault(true);
    buttonLayout->addWidget(m_pBtnApply);
    m_pBtnClose = new QPushButton(dialog);
    m_pBtnClose->setObjectName(QStringLiteral("m_pBtnClose"));
    buttonLayout->addWidget(m_pBtnClose);
    // The expanding spacer keeps both buttons at the top of their column.
    buttonLayout->addItem(new QSpacerItem(20, 32, QSizePolicy::Minimum, QSizePolicy::Expanding));
    gridLayout->addLayout(buttonLayout, 0, 2, 2, 1);

    // Tab goes through X min, X max, X auto, then the same for Y, then Apply and Close.
    QWidget::setTabOrder(m_pEditXScaleMin, m_pEditXScaleMax);
    QWidget::setTabOrder(m_pEditXScaleMax, m_pCheckXAuto);
    QWidget::setTabOrder(m_pCheckXAuto, m_pEditYScaleMin);
    QWidget::setTabOrder(m_pEditYScaleMin, m_pEditYScaleMax);
    QWidget::setTabOrder(m_pEditYScaleMax, m_pCheckYAuto);
    QWidget::setTabOrder(m_pCheckYAuto, m_pBtnApply);
    QWidget::setTabOrder(m_pBtnApply, m_pBtnClose);

    // The texts are set last because they need every widget above.
    retranslateUi(dialog);
}

void Ui_KDSPlotSettingsDialog_base::retranslateUi(QDialog* dialog) {
    dialog->setWindowTitle(QStringLiteral("Plot Settings"));
    m_pXAxisScaleGroupBox->setTitle(QStringLiteral("X-axis scale"));
    m_pXAxisScaleGroupBox_2->setTitle(QStringLiteral("Y-axis scale"));
    for (QLabel* label : {m_pXMinLabel, m_pXMinLabel_2}) label->setText(QStringLiteral("Min:"));
    for (QLabel* label : {m_pXMaxLabel, m_pXMaxLabel_2}) label->setText(QStringLiteral("Max:"));
    for (QCheckBox* check : {m_pCheckXAuto, m_pCheckYAuto}) check->setText(QStringLiteral("Auto scale"));
    m_pBtnApply->setText(QStringLiteral("&Apply"));
    m_pBtnClose->setText(QStringLiteral("&Close"));
}

KDSPlotSettingsDialog::KDSPlotSettingsDialog(KDSAbstractPlot* plot)
    : QDialog(plot, Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint), m_pPlot(plot) {
    setupUi(this);
    // The dialog owns one validator, which all four edits share.
    QDoubleValidator* validator = new QDoubleValidator(this);
    for (QLineEdit* edit : {m_pEditXScaleMin, m_pEditXScaleMax, m_pEditYScaleMin, m_pEditYScaleMax}) {
        edit->setValidator(validator);
        KDSFitNumberField(edit);
    }
    // Loading runs before the connections exist, and it ends with SlotContentsChanged, so Apply
    // starts in the right state.
    LoadFromPlot();
    for (QLineEdit* edit : {m_pEditXScaleMin, m_pEditXScaleMax, m_pEditYScaleMin, m_pEditYScaleMax})
        connect(edit, SIGNAL(textChanged(const QString&)), this, SLOT(SlotContentsChanged()));
    connect(m_pCheckXAuto, SIGNAL(toggled(bool)), this, SLOT(SlotContentsChanged()));
    connect(m_pCheckYAuto, SIGNAL(toggled(bool)), this, SLOT(SlotContentsChanged()));
    connect(m_pBtnApply, SIGNAL(clicked()), this, SLOT(SlotApply()));
    connect(m_pBtnClose, SIGNAL(clicked()), this, SLOT(close()));
}

KDSPlotSettingsDialog::~KDSPlotSettingsDialog() {}

void KDSPlotSettingsDialog::LoadFromPlot() {
    if (m_pPlot) {
        // The six widgets stay blocked until this scope ends, so the slot does not run on
        // half-loaded values; it runs once below.
        KDSSignalBlocker blocker(m_pEditXScaleMin);
        for (QObject* widget : std::initializer_list<QObject*>{m_pEditXScaleMax, m_pEditYScaleMin, m_pEditYScaleMax,
                                                               m_pCheckXAuto, m_pCheckYAuto})
            blocker.Add(widget);
        double minimum = 0.0, maximum = 0.0;
        // The range comes from the scale division the plot currently shows, so an auto-scaled axis
        // shows the range the plot computed.
        m_pPlot->GetXAxisRange(&minimum, &maximum);
        m_pEditXScaleMin->setText(KDSFormatGeneral(minimum));
        m_pEditXScaleMax->setText(KDSFormatGeneral(maximum));
        m_pCheckXAuto->setChecked(m_pPlot->IsXAxisAutoScale());
        m_pPlot->GetYAxisRange(&minimum, &maximum);
        m_pEditYScaleMin->setText(KDSFormatGeneral(minimum));
        m_pEditYScaleMax->setText(KDSFormatGeneral(maximum));
        m_pCheckYAuto->setChecked(m_pPlot->IsYAxisAutoScale());
    }
    // This runs even without a plot, so the enabled states always match the widgets.
    SlotContentsChanged();
}

void KDSPlotSettingsDialog::SlotContentsChanged() {
    // A disabled edit keeps its text, so clearing the check restores the last range.
    m_pEditXScaleMin->setEnabled(!m_pCheckXAuto->isChecked());
    m_pEditXScaleMax->setEnabled(!m_pCheckXAuto->isChecked());
    m_pEditYScaleMin->setEnabled(!m_pCheckYAuto->isChecked());
    m_pEditYScaleMax->setEnabled(!m_pCheckYAuto->isChecked());
    m_pBtnApply->setEnabled(IsInputValid());
}

bool KDSPlotSettingsDialog::IsInputValid() const {
    // An auto-scaled axis is not checked: with X on auto and X edits holding "abc", only the Y
    // range counts, and Y min 3 with max 1 still fails.
    if (!m_pCheckXAuto->isChecked() && !IsPlotRangeValid(m_pEditXScaleMin, m_pEditXScaleMax)) return false;
    if (!m_pCheckYAuto->isChecked() && !IsPlotRangeValid(m_pEditYScaleMin, m_pEditYScaleMax)) return false;
    return true;
}

double KDSPlotSettingsDialog::GetEditValue(const QLineEdit* edit, double defaultValue) {
    bool ok = false;
    // The edit's own locale reads the text, so "1,5" gives 1.5 where the comma is the decimal
    // sign; a null edit or unreadable text yields the default.
    const double value = edit ? edit->locale().toDouble(edit->text(), &ok) : 0.0;
    return ok ? value : defaultValue;
}

void KDSPlotSettingsDialog::SlotApply() {
    // Without a plot, Apply changes nothing and reloads nothing.
    if (!m_pPlot) return;
    // Auto scale ignores whatever the edits hold.
    if (m_pCheckXAuto->isChecked())
        m_pPlot->SetXAxisAutoScale();
    else
        m_pPlot->SetXAxisScale(GetEditValue(m_pEditXScaleMin, 0.0), GetEditValue(m_pEditXScaleMax, 0.0));
    if (m_pCheckYAuto->isChecked())
        m_pPlot->SetYAxisAutoScale();
    else
        m_pPlot->SetYAxisScale(GetEditValue(m_pEditYScaleMin, 0.0), GetEditValue(m_pEditYScaleMax, 0.0));
    // The replot comes before the reload so the widgets show the ranges the plot settled on, for
    // example the range it computed for a newly auto-scaled axis.
    m_pPlot->Replot();
    LoadFromPlot();
}
