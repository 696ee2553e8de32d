/*
 * Builds the "Part Attributes" dialog: a list of a frame set's parts on the left, and on the right
 * a tab with visibility, smooth shading, colour and transparency controls. When the current row
 * changes, the controls are filled from that row's part attribute record. Rows and record indices
 * match one to one, because SetFrameSet adds one item per index in order. Each control writes at
 * once only while Auto Apply is checked; Apply, through the overridden accept, writes all of them.
 * The slider holds transparency, the inverse of the record's front alpha.
 */
#include "KDSPartAttributesDialog.h"

#include <algorithm>

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "KDSApplication.h"
#include "KDSCommandHandler.h"
#include "KDSDialogService.h"
#include "KDSGUIServices.h"
#include "VTOFrameSet.h"
#include "VTOFrameSetPartAttributes.h"
#include "VTOView.h"
#include "VTOViewManager.h"
#include "VTQRGBImage.h"

namespace {

// Returns null without a command handler; every caller then skips its display command.
KDSCommandModuleDisplay* DisplayCommands() {
    KDSCommandHandler* handler = KDSGetCommandHandler();
    return handler ? handler->GetDisplayModule() : nullptr;
}

// For example, 37 becomes "[37]".
QString TransparencyText(int value) { return QString::asprintf("[%d]", value); }

}  // namespace

KDSPartAttributesListBoxItem::KDSPartAttributesListBoxItem(QListWidget* list, const QString& name, int partId)
    : QListWidgetItem(name, list), m_iPartID(partId) {}

KDSPartAttributesDialog::KDSPartAttributesDialog(QWidget* parent)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_pFrameSet(nullptr) {
    setObjectName(QStringLiteral("KDSPartAttributesDialog_base"));
    setWindowTitle(QStringLiteral("Part Attributes"));
    resize(480, 209);
    auto named = [](QWidget* widget, const char* name) { widget->setObjectName(QString::fromLatin1(name)); };
    QVBoxLayout* layout = new QVBoxLayout(this);
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);
    QHBoxLayout* top = new QHBoxLayout();
    top->setSpacing(6);
    m_pListBoxParts = new QListWidget(this);
    named(m_pListBoxParts, "m_pListBoxParts");
    // The list takes a third of the row, the attributes the rest.
    top->addWidget(m_pListBoxParts, 1);

    m_pTabWidgetPartAttributes = new QTabWidget(this);
    named(m_pTabWidgetPartAttributes, "m_pTabWidgetPartAttributes");
    m_pPartAttributeTabPageMain = new QWidget(m_pTabWidgetPartAttributes);
    named(m_pPartAttributeTabPageMain, "m_pPartAttributeTabPageMain");
    QVBoxLayout* page = new QVBoxLayout(m_pPartAttributeTabPageMain);
    m_pCheckBoxVisible = new QCheckBox(QStringLiteral("&Visible"), m_pPartAttributeTabPageMain);
    named(m_pCheckBoxVisible, "m_pCheckBoxVisible");
    m_pCheckBoxSmoothShading = new QCheckBox(QStringLiteral("&Smooth Shading"), m_pPartAttributeTabPageMain);
    named(m_pCheckBoxSmoothShading, "m_pCheckBoxSmoothShading");
    QGroupBox* material = new QGroupBox(QStringLiteral("Material Properties"), m_pPartAttributeTabPageMain);
    named(material, "groupBox7");
    QGridLayout* grid = new QGridLayout(material);
    QLabel* colorLabel = new QLabel(QStringLiteral("Color:"), material);
    named(colorLabel, "textLabel2");
    m_pBtnColor = new QToolButton(material);
    named(m_pBtnColor, "m_pBtnColor");
    // The button has no text and shows only its colour, so a minimum size keeps it visible.
    m_pBtnColor->setMinimumSize(20, 20);
    m_pBtnColor->setText(QString());
    m_pCheckBoxTransparent = new QCheckBox(QStringLiteral("&Transparent:"), material);
    named(m_pCheckBoxTransparent, "m_pCheckBoxTransparent");
    m_pCheckBoxTransparent->setChecked(false);
    m_pSliderTransparency = new QSlider(Qt::Horizontal, material);
    named(m_pSliderTransparency, "m_pSliderTransparency");
    // The slider value is 255 minus the front alpha; for example, alpha 200 shows as 55, and an
    // opaque alpha of 255 shows as 0.
    m_pSliderTransparency->setRange(0, 255);
    m_pSliderTransparency->setSingleStep(1);
    m_pSliderTransparency->setPageStep(10);
    m_pSliderTransparency->setTickPosition(QSlider::NoTicks);
    m_pSliderTransparency->setTickInterval(10);
    // Starts disabled; the Transparent box's toggled signal enables it.
    m_pSliderTransparency->setEnabled(false);
    m_pLabelTransparency = new QLabel(TransparencyText(0), material);
    named(m_pLabelTransparency, "m_pLabelTransparency");
    // Wide enough for the widest value, "[255]".
    m_pLabelTransparency->setMinimumWidth(
        std::max(25, m_pLabelTransparency->fontMetrics().horizontalAdvance(TransparencyText(255))));
    // The slider has a row of its own, the width of the group box, so that
    // a drag through its 256 values is fine enough.
    grid->addWidget(colorLabel, 0, 0);
    grid->addWidget(m_pBtnColor, 0, 1, Qt::AlignLeft);
    grid->addWidget(m_pCheckBoxTransparent, 1, 0, 1, 3);
    grid->addWidget(m_pSliderTransparency, 2, 0, 1, 2);
    grid->addWidget(m_pLabelTransparency, 2, 2);
    grid->setColumnStretch(1, 1);
    page->addWidget(m_pCheckBoxVisible);
    page->addWidget(m_pCheckBoxSmoothShading);
    page->addWidget(material);
    page->addStretch();
    m_pTabWidgetPartAttributes->addTab(m_pPartAttributeTabPageMain, QStringLiteral("Part Attributes"));
    top->addWidget(m_pTabWidgetPartAttributes, 2);
    layout->addLayout(top);

    QHBoxLayout* row = new QHBoxLayout();
    row->setSpacing(6);
    m_pCheckBoxAutoApply = new QCheckBox(QStringLiteral("A&uto Apply"), this);
    named(m_pCheckBoxAutoApply, "m_pCheckBoxAutoApply");
    m_BtnApply = new QPushButton(QStringLiteral("&Apply"), this);
    named(m_BtnApply, "m_BtnApply");
    m_BtnApply->setDefault(true);
    m_BtnApply->setAutoDefault(true);
    m_pBtnClose = new QPushButton(QStringLiteral("&Close"), this);
    named(m_pBtnClose, "m_pBtnClose");
    m_pBtnClose->setAutoDefault(true);
    row->addWidget(m_pCheckBoxAutoApply);
    row->addStretch();
    row->addWidget(m_BtnApply);
    row->addWidget(m_pBtnClose);
    layout->addLayout(row);
    // accept is overridden and never calls QDialog::accept, so Apply writes the settings without
    // closing the dialog.
    connect(m_BtnApply, SIGNAL(clicked()), this, SLOT(accept()));
    // Close hides the dialog (reject).
    connect(m_pBtnClose, SIGNAL(clicked()), this, SLOT(reject()));

    // With single selection, a new current row also emits this signal, so the controls follow the
    // current part.
    connect(m_pListBoxParts, SIGNAL(itemSelectionChanged()), this, SLOT(slot_UpdateUiFromCurrentSelection()));
    connect(m_pCheckBoxVisible, SIGNAL(clicked()), this, SLOT(SlotShowHideSelectedPart()));
    connect(m_pCheckBoxSmoothShading, SIGNAL(clicked()), this, SLOT(SlotSetSmoothShadingForSelectedPart()));
    connect(m_pCheckBoxTransparent, SIGNAL(clicked()), this, SLOT(SlotSetPartTransparent()));
    // clicked fires only on a user click and writes the flag; toggled also fires on the setChecked
    // call in slot_UpdateUiFromCurrentSelection, so the slider and label enabling stays in step
    // with the box.
    connect(m_pCheckBoxTransparent, SIGNAL(toggled(bool)), this, SLOT(SlotTogglePartTransparent(bool)));
    connect(m_pBtnColor, SIGNAL(clicked()), this, SLOT(SlotChangeSelectedPartColor()));
    // A drag applies only once, when the handle is released.
    connect(m_pSliderTransparency, SIGNAL(sliderReleased()), this, SLOT(SlotChangeSelectedPartTransparency()));
    // The label shows the value however it changes (drag, keys, wheel, a
    // part chosen). A drag applies when released; a change by keys, wheel or
    // a click beside the handle applies as soon as the slider has taken it
    // (the action comes before the value).
    connect(m_pSliderTransparency, &QSlider::valueChanged, m_pLabelTransparency,
            [this](int value) { m_pLabelTransparency->setText(TransparencyText(value)); });
    // The queued call runs after the slider has stored its new value; while the handle is held
    // down, the release handler applies the value instead.
    connect(m_pSliderTransparency, &QSlider::actionTriggered, this, [this](int) {
        if (!m_pSliderTransparency->isSliderDown())
            QMetaObject::invokeMethod(this, "SlotChangeSelectedPartTransparency", Qt::QueuedConnection);
    });
}

KDSPartAttributesDialog::~KDSPartAttributesDialog() {}

// The frame set is stored even when it is null; the list then stays empty and CurrentRecord
// returns null.
void KDSPartAttributesDialog::SetFrameSet(VTFrameSet* frameSet) {
    m_pFrameSet = frameSet;
    m_pListBoxParts->clear();
    if (!frameSet) return;
    for (int i = 0; i < frameSet->GetNumPartAttributes(); ++i) {
        const VTFrameSetPartAttributes* record = frameSet->GetPartAttributes(i);
        // A missing record gives the item part id -1.
        new KDSPartAttributesListBoxItem(m_pListBoxParts, QString::fromLatin1(frameSet->GetPartName(i).GetStr()),
                                         record ? record->GetPartID() : -1);
    }
    // Selecting row 0 emits the selection signal, which fills the controls from the first part;
    // with no parts, nothing becomes current.
    m_pListBoxParts->setCurrentRow(0);
}

VTFrameSetPartAttributes* KDSPartAttributesDialog::CurrentRecord() const {
    const int row = m_pListBoxParts->currentRow();
    // A row maps directly to a record index; a row of -1 or one past the records gives null.
    if (!m_pFrameSet || row < 0 || row >= m_pFrameSet->GetNumPartAttributes()) return nullptr;
    return m_pFrameSet->GetPartAttributes(row);
}

bool KDSPartAttributesDialog::AutoApply() const { return m_pCheckBoxAutoApply->isChecked(); }

void KDSPartAttributesDialog::Redraw() {
    VTViewManager* views = m_pFrameSet ? m_pFrameSet->GetViewManager() : nullptr;
    VTView* view = views ? views->GetActiveView() : nullptr;
    if (view) view->Redraw(true);
}

void KDSPartAttributesDialog::slot_UpdateUiFromCurrentSelection() {
    const VTFrameSetPartAttributes* record = CurrentRecord();
    // Without a record, the controls keep their previous values.
    if (!record) return;
    m_pCheckBoxVisible->setChecked(record->GetVisible());
    m_pCheckBoxSmoothShading->setChecked(record->GetGeneral().smooth);
    // The front diffuse colour is converted to bytes and shown on the button.
    const VTColorUbyte color = record->GetMaterial().diffuseFront.ToUbyte();
    const VTubyte rgb[3] = {color.red, color.green, color.blue};
    KDSSetColorButton(m_pBtnColor, VTQColorFromRGB(rgb));
    // Emits toggled, which enables the slider and its label with the box.
    m_pCheckBoxTransparent->setChecked(record->GetTransparent());
    m_pSliderTransparency->setEnabled(record->GetTransparent());
    // The label follows the value.
    m_pSliderTransparency->setValue(255 - record->GetMaterial().alphaFront);
}

void KDSPartAttributesDialog::SlotShowHideSelectedPart() {
    const KDSPartAttributesListBoxItem* item =
        dynamic_cast<const KDSPartAttributesListBoxItem*>(m_pListBoxParts->currentItem());
    KDSCommandModuleDisplay* display = DisplayCommands();
    // Uses the item's part id, not the row; it does nothing unless Auto Apply is checked.
    if (!AutoApply() || !item || !display) return;
    display->SetPartVisibility(item->GetPartID(), m_pCheckBoxVisible->isChecked() ? 1 : 0);
}

void KDSPartAttributesDialog::SlotSetSmoothShadingForSelectedPart() {
    VTFrameSetPartAttributes* record = CurrentRecord();
    if (!AutoApply() || !record) return;
    // Written straight into the record; the redraw shows the change.
    record->SetSmooth(m_pCheckBoxSmoothShading->isChecked());
    Redraw();
}

void KDSPartAttributesDialog::SlotSetPartTransparent() {
    // The slider's enabling follows the box whether or not Auto Apply is checked.
    m_pSliderTransparency->setEnabled(m_pCheckBoxTransparent->isChecked());
    VTFrameSetPartAttributes* record = CurrentRecord();
    if (!AutoApply() || !record) return;
    record->SetTransparent(m_pCheckBoxTransparent->isChecked());
    Redraw();
}

void KDSPartAttributesDialog::SlotTogglePartTransparent(bool on) {
    m_pSliderTransparency->setEnabled(on);
    m_pLabelTransparency->setEnabled(on);
}

void KDSPartAttributesDialog::SendPartColor() {
    const int row = m_pListBoxParts->currentRow();
    KDSCommandModuleDisplay* display = DisplayCommands();
    const QColor color = KDSGetColorButtonColor(m_pBtnColor);
    // If the button has no valid colour, no command is sent.
    if (row < 0 || !display || !color.isValid()) return;
    VTubyte rgb[3];
    VTQColorToRGB(color, rgb);
    // Passes the 1-based row twice; for example, row 2 gives 3, 3.
    display->PartColor(row + 1, row + 1, VTColorUbyte(rgb[0], rgb[1], rgb[2]));
}

void KDSPartAttributesDialog::SlotChangeSelectedPartColor() {
    // Cancelling the colour dialog gives an invalid colour and leaves the button unchanged.
    const QColor color = KDSGetDialogService()->GetColor(Qt::white, this, QStringLiteral("Part Color"));
    if (!color.isValid()) return;
    KDSSetColorButton(m_pBtnColor, color);
    // Without Auto Apply, the button keeps the colour until Apply sends it.
    if (AutoApply() && CurrentRecord()) SendPartColor();
}

void KDSPartAttributesDialog::SlotChangeSelectedPartTransparency() {
    VTFrameSetPartAttributes* record = CurrentRecord();
    if (!AutoApply() || !record) return;
    // Converts back to alpha; for example, slider 55 gives alpha 200.
    record->SetAlpha(static_cast<VTubyte>(255 - m_pSliderTransparency->value()), true);
    // The transparency flag is written together with the alpha, so a drag takes effect only while
    // the box is checked.
    record->SetTransparent(m_pCheckBoxTransparent->isChecked());
    Redraw();
}

void KDSPartAttributesDialog::accept() {
    const KDSPartAttributesListBoxItem* item =
        dynamic_cast<const KDSPartAttributesListBoxItem*>(m_pListBoxParts->currentItem());
    // Without a current item or record, nothing is written.
    if (!item || !CurrentRecord()) return;
    if (KDSCommandModuleDisplay* display = DisplayCommands())
        display->SetPartVisibility(item->GetPartID(), m_pCheckBoxVisible->isChecked() ? 1 : 0);
    SendPartColor();
    // The commands may have regenerated the frames: the record is looked up
    // again.
    if (VTFrameSetPartAttributes* record = CurrentRecord()) {
        record->SetSmooth(m_pCheckBoxSmoothShading->isChecked());
        record->SetTransparent(m_pCheckBoxTransparent->isChecked());
        record->SetAlpha(static_cast<VTubyte>(255 - m_pSliderTransparency->value()), true);
    }
    // One redraw covers all the record changes above.
    Redraw();
}
