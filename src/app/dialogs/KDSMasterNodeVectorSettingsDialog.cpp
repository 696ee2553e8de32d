/*
 * Edits the vector display settings that a frame set keeps for one result. LoadSettings stores the
 * frame set and result ID, looks the settings up and copies them into the widgets, disabling the
 * controls when there are none; later calls reach the same settings object through
 * CurrentSettings. Apply writes the widgets back into that object and redraws the current view,
 * and OK does the same and then accepts. The filter fields show either the stored visible range or
 * the result's full scalar range, which Reset brings back.
 */
#include "KDSMasterNodeVectorSettingsDialog.h"

#include <QCheckBox>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "KDSApplication.h"
#include "KDSDialogService.h"
#include "KDSGUIServices.h"
#include "KDSQStringToVTString.h"
#include "KDSView.h"
#include "VTOFrameSet.h"
#include "VTOResultSettings.h"
#include "VTQRGBImage.h"

namespace {

// A field's number; a text that is no number counts as 0.
float FieldValue(const QLineEdit* edit) { return KDSQStringToVTString(edit->text()).ToFloat(0.0f); }

}  // namespace

// Starts with no frame set and result -1, so CurrentSettings gives null and Apply does nothing
// until LoadSettings succeeds.
KDSMasterNodeVectorSettingsDialog::KDSMasterNodeVectorSettingsDialog(QWidget* parent)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_pFrameSet(nullptr),
      m_iResultID(-1) {
    setObjectName(QStringLiteral("KDSMasterNodeVectorSettingsDialog_base"));
    setWindowTitle(QStringLiteral("Vector Settings"));
    resize(285, 271);
    QVBoxLayout* layout = new QVBoxLayout(this);
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);

    m_pBGSettings = new QGroupBox(QStringLiteral("Settings"), this);
    m_pBGSettings->setObjectName(QStringLiteral("m_pBGSettings"));
    QGridLayout* grid = new QGridLayout(m_pBGSettings);
    grid->setSpacing(6);
    // The labels are children of the settings group; the buddies set below let each label's &
    // shortcut move focus to its field.
    auto label = [this](const char* name, const char* text) {
        QLabel* l = new QLabel(QString::fromLatin1(text), m_pBGSettings);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    auto named = [](QWidget* widget, const char* name) { widget->setObjectName(QString::fromLatin1(name)); };

    QLabel* scalingLabel = label("textLabel1", "&Scaling Factor:");
    m_pEditScaling = new QLineEdit(m_pBGSettings);
    named(m_pEditScaling, "m_pEditScaling");
    scalingLabel->setBuddy(m_pEditScaling);
    m_pRelativeScalingCheckBox = new QCheckBox(QStringLiteral("Relative to the &Model's Extent"), m_pBGSettings);
    named(m_pRelativeScalingCheckBox, "m_pRelativeScalingCheckBox");
    QLabel* widthLabel = label("textLabel1_2", "&Line Thickness:");
    m_pSpinLineWidth = new QSpinBox(m_pBGSettings);
    named(m_pSpinLineWidth, "m_pSpinLineWidth");
    // Line thickness is limited to 1 to 10; a stored width outside this range is clamped by the
    // spin box when loaded.
    m_pSpinLineWidth->setRange(1, 10);
    widthLabel->setBuddy(m_pSpinLineWidth);
    QLabel* colorLabel = label("textLabel1_3", "&Color:");
    m_pBtnColor = new QPushButton(QString(), m_pBGSettings);
    named(m_pBtnColor, "m_pBtnColor");
    m_pBtnColor->setAutoDefault(false);
    colorLabel->setBuddy(m_pBtnColor);
    m_pShowArrowHeadsCheckBox = new QCheckBox(QStringLiteral("Show Arrow &Heads"), m_pBGSettings);
    named(m_pShowArrowHeadsCheckBox, "m_pShowArrowHeadsCheckBox");
    m_pFilteringCheckBox = new QCheckBox(QStringLiteral("&Filtering"), m_pBGSettings);
    named(m_pFilteringCheckBox, "m_pFilteringCheckBox");
    QLabel* minLabel = label("textLabel1_4", "M&in:");
    m_pEditFilteringMin = new QLineEdit(m_pBGSettings);
    named(m_pEditFilteringMin, "m_pEditFilteringMin");
    minLabel->setBuddy(m_pEditFilteringMin);
    QLabel* maxLabel = label("textLabel1_4_2", "Ma&x:");
    m_pEditFilteringMax = new QLineEdit(m_pBGSettings);
    named(m_pEditFilteringMax, "m_pEditFilteringMax");
    maxLabel->setBuddy(m_pEditFilteringMax);
    KDSFitNumberField(m_pEditFilteringMin);
    KDSFitNumberField(m_pEditFilteringMax);
    m_pBtnReset = new QPushButton(QStringLiteral("&Reset"), m_pBGSettings);
    named(m_pBtnReset, "m_pBtnReset");
    m_pBtnReset->setAutoDefault(false);

    grid->addWidget(scalingLabel, 0, 0);
    grid->addWidget(m_pEditScaling, 0, 1, 1, 2);
    grid->addWidget(m_pRelativeScalingCheckBox, 1, 0, 1, 3);
    grid->addWidget(widthLabel, 2, 0);
    grid->addWidget(m_pSpinLineWidth, 2, 1, 1, 2);
    grid->addWidget(colorLabel, 3, 0);
    grid->addWidget(m_pBtnColor, 3, 1, 1, 2);
    grid->addWidget(m_pShowArrowHeadsCheckBox, 4, 0, 1, 3);
    grid->addWidget(m_pFilteringCheckBox, 5, 0, 1, 3);
    grid->addWidget(minLabel, 6, 0);
    grid->addWidget(m_pEditFilteringMin, 6, 1);
    grid->addWidget(maxLabel, 7, 0);
    grid->addWidget(m_pEditFilteringMax, 7, 1);
    // Reset spans rows 6 and 7, beside both filter fields.
    grid->addWidget(m_pBtnReset, 6, 2, 2, 1);
    layout->addWidget(m_pBGSettings);

    QHBoxLayout* row = new QHBoxLayout();
    row->setSpacing(6);
    m_pBtnApply = new QPushButton(QStringLiteral("&Apply"), this);
    named(m_pBtnApply, "m_pBtnApply");
    m_pBtnApply->setDefault(true);
    m_pBtnOK = new QPushButton(QStringLiteral("&OK"), this);
    named(m_pBtnOK, "m_pBtnOK");
    m_pBtnOK->setAutoDefault(false);
    m_pBtnClose = new QPushButton(QStringLiteral("Clos&e"), this);
    named(m_pBtnClose, "m_pBtnClose");
    m_pBtnClose->setAutoDefault(false);
    row->addWidget(m_pBtnApply);
    row->addWidget(m_pBtnOK);
    row->addWidget(m_pBtnClose);
    layout->addLayout(row);

    // One validator, owned by the dialog, serves both filter fields; its bottom of 0 makes
    // negative numbers unacceptable there.
    m_pFilterValidator = new QDoubleValidator(this);
    m_pFilterValidator->setBottom(0.0);
    m_pEditFilteringMin->setValidator(m_pFilterValidator);
    m_pEditFilteringMax->setValidator(m_pFilterValidator);

    // Toggling the Filtering box enables or disables the range fields and Reset along with it.
    connect(m_pFilteringCheckBox, SIGNAL(toggled(bool)), this, SLOT(SlotEnableFiltering(bool)));
    connect(m_pBtnColor, SIGNAL(clicked()), this, SLOT(SlotSelectColor()));
    connect(m_pBtnReset, SIGNAL(clicked()), this, SLOT(SlotResetFilteringRange()));
    connect(m_pBtnApply, SIGNAL(clicked()), this, SLOT(SlotApply()));
    connect(m_pBtnOK, SIGNAL(clicked()), this, SLOT(SlotOK()));
    connect(m_pBtnClose, SIGNAL(clicked()), this, SLOT(close()));
}

KDSMasterNodeVectorSettingsDialog::~KDSMasterNodeVectorSettingsDialog() {}

// Looks the settings up anew on each call from the stored frame set and result ID; null before a
// frame set is loaded or when the frame set has none for that result.
VTVectorSettings* KDSMasterNodeVectorSettingsDialog::CurrentSettings() const {
    return m_pFrameSet ? m_pFrameSet->GetVectorSettings(VTResultID(m_iResultID, -1)) : nullptr;
}

// Covers the settings group plus Apply, OK, the filter fields and Reset; Close is not in the list
// and stays enabled, so the dialog can always be closed.
void KDSMasterNodeVectorSettingsDialog::SetSettingsEnabled(bool on) {
    for (QWidget* widget : {static_cast<QWidget*>(m_pBGSettings), static_cast<QWidget*>(m_pBtnApply),
                            static_cast<QWidget*>(m_pBtnOK), static_cast<QWidget*>(m_pEditFilteringMin),
                            static_cast<QWidget*>(m_pEditFilteringMax), static_cast<QWidget*>(m_pBtnReset)})
        widget->setEnabled(on);
}

// Fills the filter fields with the result's whole scalar range; returns false and leaves them
// untouched without a frame set or when the frame set gives no range.
bool KDSMasterNodeVectorSettingsDialog::ShowFullRange() {
    VTFloatRange range;
    if (!m_pFrameSet || !m_pFrameSet->GetScalarResultRange(range, VTResultID(m_iResultID, -1))) return false;
    m_pEditFilteringMin->setText(KDSFormatGeneral(range.min));
    m_pEditFilteringMax->setText(KDSFormatGeneral(range.max));
    return true;
}

void KDSMasterNodeVectorSettingsDialog::LoadSettings(VTFrameSet* frameSet, int resultId) {
    // A negative result ID disables the controls and returns before the frame set or ID is stored,
    // so the previous ones stay in effect.
    if (resultId < 0) {
        SetSettingsEnabled(false);
        return;
    }
    m_pFrameSet = frameSet;
    // A null frame set is stored but the result ID is not; CurrentSettings then gives null, while
    // the widgets keep their old values and enabled state.
    if (!frameSet) return;
    m_iResultID = resultId;
    // A result without settings in the frame set is shown as none.
    const VTVectorSettings* settings = CurrentSettings();
    if (!settings) {
        SetSettingsEnabled(false);
        return;
    }
    // The colour is copied channel by channel into a three-byte array for the colour button.
    const VTColorUbyte color = settings->GetVectorColor();
    const VTubyte rgb[3] = {color.red, color.green, color.blue};
    KDSSetColorButton(m_pBtnColor, VTQColorFromRGB(rgb));
    m_pRelativeScalingCheckBox->setChecked(settings->GetAutoScale());
    // One field serves both scale modes: with relative scaling it shows the ratio to the model's
    // extent, otherwise the plain scale factor; SlotApply writes it back by the same choice.
    m_pEditScaling->setText(KDSFormatGeneral(settings->GetAutoScale() ? settings->GetMaxVectorModelExtentRatio()
                                                                      : settings->GetScaleFactor()));
    m_pSpinLineWidth->setValue(settings->GetLineWidth());
    // Any vector type other than 0 counts as arrow heads; Apply writes back 1 or 0.
    m_pShowArrowHeadsCheckBox->setChecked(settings->GetVectorType() != 0);

    // Everything is enabled first and SlotEnableFiltering is then called directly, because
    // setChecked emits no toggled signal when the box already has that state; the filter fields
    // and Reset end up enabled only with filtering on.
    SetSettingsEnabled(true);
    m_pFilteringCheckBox->setChecked(settings->GetFilter());
    SlotEnableFiltering(settings->GetFilter());

    // With filtering on, the stored visible range is shown; otherwise the full range, or empty
    // fields when no range can be had.
    if (settings->GetFilter()) {
        m_pEditFilteringMin->setText(KDSFormatGeneral(settings->GetVisibleRange().min));
        m_pEditFilteringMax->setText(KDSFormatGeneral(settings->GetVisibleRange().max));
    } else if (!ShowFullRange()) {
        m_pEditFilteringMin->clear();
        m_pEditFilteringMax->clear();
    }
}

void KDSMasterNodeVectorSettingsDialog::SlotEnableFiltering(bool on) {
    m_pEditFilteringMin->setEnabled(on);
    m_pEditFilteringMax->setEnabled(on);
    m_pBtnReset->setEnabled(on);
}

// Does nothing while no settings are loaded; otherwise the fields get the full scalar range, which
// is only stored by a later Apply with filtering checked.
void KDSMasterNodeVectorSettingsDialog::SlotResetFilteringRange() {
    if (CurrentSettings()) ShowFullRange();
}

void KDSMasterNodeVectorSettingsDialog::SlotSelectColor() {
    const QColor color = KDSGetDialogService()->GetColor(Qt::white, this, QStringLiteral("Vector Color"));
    // An invalid colour from the dialog service leaves the button unchanged.
    if (color.isValid()) KDSSetColorButton(m_pBtnColor, color);
}

// Writes every widget into the settings object in place; nothing is written when no settings are
// loaded.
void KDSMasterNodeVectorSettingsDialog::SlotApply() {
    VTVectorSettings* settings = CurrentSettings();
    if (!settings) return;
    if (m_pFilteringCheckBox->isChecked()) {
        const VTFloatRange range(FieldValue(m_pEditFilteringMin), FieldValue(m_pEditFilteringMax));
        // An invalid range reports an error and returns before any setting is changed, so none of
        // the other fields are applied either.
        if (!range.IsValid()) {
            KDSGUIServices::ReportError(KDSGetGUIServices(), "Illegal filtering range.");
            return;
        }
        settings->SetVisibleRange(range);
    }
    // With filtering off the stored visible range is kept and only the flag is cleared.
    settings->SetFilter(m_pFilteringCheckBox->isChecked());
    const QColor color = KDSGetColorButtonColor(m_pBtnColor);
    // An invalid button colour leaves the stored colour unchanged.
    if (color.isValid()) {
        VTubyte rgb[3];
        VTQColorToRGB(color, rgb);
        settings->SetVectorColor(VTColorUbyte(rgb[0], rgb[1], rgb[2]));
    }
    settings->SetAutoScale(m_pRelativeScalingCheckBox->isChecked());
    // The box picks the target: relative checked with text 0.1 sets the extent ratio to 0.1 and
    // leaves the scale factor as it was; non-numeric text gives 0.
    const float scaling = FieldValue(m_pEditScaling);
    if (m_pRelativeScalingCheckBox->isChecked())
        settings->SetMaxVectorModelExtentRatio(scaling);
    else
        settings->SetScaleFactor(scaling);
    settings->SetLineWidth(m_pSpinLineWidth->value());
    settings->SetVectorType(m_pShowArrowHeadsCheckBox->isChecked() ? 1 : 0);
    // The redraw happens only when a current view exists; the settings are changed either way.
    if (KDSView* view = KDSGetCurrentView()) view->Redraw(true);
}

void KDSMasterNodeVectorSettingsDialog::SlotOK() {
    // accept follows whatever Apply did, including a return after an error report.
    SlotApply();
    accept();
}
