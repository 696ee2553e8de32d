/*
 * Builds the damping page of a dynamic set-up: two damping-ratio and frequency pairs in edits that
 * accept real numbers, and a time-history identifier kept in step with a combo of histories.
 * Choosing a combo item passes its text to TakeComboChoice for the identifier edit. A change of
 * the edit's text passes that text to SelectComboItemOfId for the combo. SetDampRatio and
 * GetDampRatio move values between a KDSDampRatio record and the fields, Clear restores the four
 * defaults, and every EmitValidated call in this file reports the page valid.
 */
#include "KDSSetupDynDamping.h"

#include <QComboBox>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "KDSDampRatio.h"
#include "KDSGUIServices.h"

namespace {

// Shared by setupUi and Clear, so a new page and a cleared one show the same four values; both
// ratios start at 0.01 while the frequencies start at 0.1 and 10.
const char kDefaultDamp1[] = "0.01";
const char kDefaultFreq1[] = "0.1";
const char kDefaultDamp2[] = "0.01";
const char kDefaultFreq2[] = "10";

}  // namespace

namespace Ui {

void KDSSetupDynDampingPage::setupUi(QWidget* page) {
    vboxLayout = KDSSetupFormTop(page, "KDSSetupDynDampingPage", "Form1", &m_pLblHelp);
    // Left empty here; the constructor hands this label to ShowHelp right after setupUi.
    m_pLblHelp->setText(QString());

    groupBox1 = new QGroupBox(QStringLiteral("Damping definitions"), page);
    groupBox1->setObjectName(QStringLiteral("groupBox1"));
    gridLayout = new QGridLayout(groupBox1);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setSpacing(6);
    gridLayout->setContentsMargins(11, 11, 11, 11);
    TextLabel4 = KDSNewSetupFormLabel(groupBox1, "TextLabel4", "Damping ratio for frequency 1:");
    m_pEditDamp1 = KDSNewSetupFormEdit(groupBox1, "m_pEditDamp1");
    TextLabel5 = KDSNewSetupFormLabel(groupBox1, "TextLabel5", "Frequency 1:");
    m_pEditFreq1 = KDSNewSetupFormEdit(groupBox1, "m_pEditFreq1");
    TextLabel6 = KDSNewSetupFormLabel(groupBox1, "TextLabel6", "Damping ratio for frequency 2:");
    m_pEditDamp2 = KDSNewSetupFormEdit(groupBox1, "m_pEditDamp2");
    TextLabel7 = KDSNewSetupFormLabel(groupBox1, "TextLabel7", "Frequency 2:");
    m_pEditFreq2 = KDSNewSetupFormEdit(groupBox1, "m_pEditFreq2");
    m_pEditDamp1->setText(QString::fromLatin1(kDefaultDamp1));
    m_pEditFreq1->setText(QString::fromLatin1(kDefaultFreq1));
    m_pEditDamp2->setText(QString::fromLatin1(kDefaultDamp2));
    m_pEditFreq2->setText(QString::fromLatin1(kDefaultFreq2));
    gridLayout->addWidget(TextLabel4, 0, 0);
    gridLayout->addWidget(m_pEditDamp1, 0, 1);
    gridLayout->addWidget(TextLabel5, 1, 0);
    gridLayout->addWidget(m_pEditFreq1, 1, 1);
    gridLayout->addWidget(TextLabel6, 2, 0);
    gridLayout->addWidget(m_pEditDamp2, 2, 1);
    gridLayout->addWidget(TextLabel7, 3, 0);
    gridLayout->addWidget(m_pEditFreq2, 3, 1);
    vboxLayout->addWidget(groupBox1);

    groupBox2 = new QGroupBox(QStringLiteral("Time history to use"), page);
    groupBox2->setObjectName(QStringLiteral("groupBox2"));
    hboxLayout = new QHBoxLayout(groupBox2);
    hboxLayout->setObjectName(QStringLiteral("hboxLayout"));
    hboxLayout->setSpacing(6);
    hboxLayout->setContentsMargins(11, 11, 11, 11);
    textLabel1 = KDSNewSetupFormLabel(groupBox2, "textLabel1", "ID: ");
    m_pEditID = KDSNewSetupFormEdit(groupBox2, "m_pEditID");
    m_pCmbTimeHist = new QComboBox(groupBox2);
    m_pCmbTimeHist->setObjectName(QStringLiteral("m_pCmbTimeHist"));
    m_pCmbTimeHist->setEditable(false);
    hboxLayout->addWidget(textLabel1);
    hboxLayout->addWidget(m_pEditID, 1);
    // Stretch factors 1 and 3 give the combo three times the spare width the identifier edit gets.
    hboxLayout->addWidget(m_pCmbTimeHist, 3);
    vboxLayout->addWidget(groupBox2);

    spacer = new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
    vboxLayout->addItem(spacer);
}

}  // namespace Ui

KDSSetupDynDamping::KDSSetupDynDamping(QWidget* parent, Qt::WindowFlags flags)
    : KDSSetupPage(parent, flags, StepDynDamping), m_pRealValidator(nullptr) {
    m_form.setupUi(this);
    ShowHelp(m_form.m_pLblHelp);

    // One validator serves all four edits, and Qt deletes it with its parent page; with no range
    // set it accepts any double, negative values included.
    m_pRealValidator = new QDoubleValidator(this);
    m_form.m_pEditDamp1->setValidator(m_pRealValidator);
    m_form.m_pEditDamp2->setValidator(m_pRealValidator);
    m_form.m_pEditFreq1->setValidator(m_pRealValidator);
    m_form.m_pEditFreq2->setValidator(m_pRealValidator);
    for (QLineEdit* edit : {m_form.m_pEditDamp1, m_form.m_pEditDamp2, m_form.m_pEditFreq1, m_form.m_pEditFreq2})
        KDSFitNumberField(edit);

    // The defaults already fill every field, so the page reports itself valid before the user
    // touches it.
    EmitValidated(true);

    // activated is sent only for a choice made by the user, so when SlotEditChanged selects an
    // item in code it does not loop back into the edit; textChanged also fires on setText, which
    // lets SetDampRatio move the combo too.
    connect(m_form.m_pCmbTimeHist, SIGNAL(activated(const QString&)), this, SLOT(SlotComboChanged(const QString&)));
    connect(m_form.m_pEditID, SIGNAL(textChanged(const QString&)), this, SLOT(SlotEditChanged(const QString&)));
}

KDSSetupDynDamping::~KDSSetupDynDamping() {}

void KDSSetupDynDamping::SlotComboChanged(const QString& text) { TakeComboChoice(m_form.m_pEditID, text); }

void KDSSetupDynDamping::SlotEditChanged(const QString& text) { SelectComboItemOfId(m_form.m_pCmbTimeHist, text); }

void KDSSetupDynDamping::SetDampRatio(const KDSDampRatio* dampRatio) {
    if (!dampRatio) return;
    m_form.m_pEditDamp1->setText(FormatReal(dampRatio->m_ratio1));
    m_form.m_pEditDamp2->setText(FormatReal(dampRatio->m_ratio2));
    m_form.m_pEditFreq1->setText(FormatReal(dampRatio->m_frequency1));
    m_form.m_pEditFreq2->setText(FormatReal(dampRatio->m_frequency2));
    // This setText fires textChanged, so SlotEditChanged runs and the combo selection follows the
    // loaded identifier.
    m_form.m_pEditID->setText(QString::number(dampRatio->m_timeHistory));
}

// Heap-allocated on every call; the caller must delete the record or hand it on.
KDSDampRatio* KDSSetupDynDamping::GetDampRatio() const {
    KDSDampRatio* dampRatio = new KDSDampRatio;
    dampRatio->m_ratio1 = ParseReal(m_form.m_pEditDamp1->text());
    dampRatio->m_ratio2 = ParseReal(m_form.m_pEditDamp2->text());
    dampRatio->m_frequency1 = ParseReal(m_form.m_pEditFreq1->text());
    dampRatio->m_frequency2 = ParseReal(m_form.m_pEditFreq2->text());
    dampRatio->m_timeHistory = ParseInt(m_form.m_pEditID->text());
    return dampRatio;
}

// Neither the identifier edit nor the combo is touched, so a chosen time history survives a clear.
void KDSSetupDynDamping::Clear() {
    m_form.m_pEditDamp1->setText(QString::fromLatin1(kDefaultDamp1));
    m_form.m_pEditDamp2->setText(QString::fromLatin1(kDefaultDamp2));
    m_form.m_pEditFreq1->setText(QString::fromLatin1(kDefaultFreq1));
    m_form.m_pEditFreq2->setText(QString::fromLatin1(kDefaultFreq2));
    // Keeps the page reported valid after a clear, as in the constructor.
    EmitValidated(true);
}

// In this file the combo is refilled only here, so call it again whenever the time histories
// change.
void KDSSetupDynDamping::UpdateTimeHistories() { FillTimeHistoryCombo(m_form.m_pCmbTimeHist); }
