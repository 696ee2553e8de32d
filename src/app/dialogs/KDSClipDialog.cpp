/*
 * Builds and runs the clip dialog: setupUi lays out five radio buttons for the clip side and four
 * push buttons, and KDSClipDialog wires them to its slots. The dialog keeps no clipping state of
 * its own. The checked radio button is mirrored into the GUI services' pending clip side.
 * UpdateCaption reads the current frame set's set mode, the project's pending work-set item and
 * that pending side back into the widgets. Reset, Undo and the complement button forward to the
 * command handler's clip module and do nothing without a handler. The window position is restored
 * on construction and saved on destruction under one key.
 */
#include "KDSClipDialog.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "KDSApplication.h"
#include "KDSCommandHandler.h"
#include "KDSGUIServices.h"
#include "KDSProject.h"
#include "KDSView.h"
#include "VTOFrameGenerator.h"
#include "VTOFrameSet.h"

namespace {

// Key under which KDSRestoreWidgetPosition and KDSSaveWidgetPosition keep the window position;
// both calls must use the same text.
const char* const kClipDialogPositionName = "clipdialog";

// The context is the form's class name, "KDSClipDialog_base", so every text of this file is looked
// up there rather than under the dialog's own class.
QString ClipTr(const char* text) { return QCoreApplication::translate("KDSClipDialog_base", text); }

// Null when there is no command handler; every caller checks the result before use.
KDSCommandModuleClip* ClipModuleOfApplication() {
    KDSCommandHandler* handler = KDSGetCommandHandler();
    return handler ? handler->GetClipModule() : nullptr;
}

// The set mode of the generator of the view's current frame set; 0 without.
int CurrentSetMode() {
    // Each link may be missing: no view, no frame set or no generator all give 0, which
    // UpdateCaption and SlotShowComplement treat as neither complement mode.
    KDSView* view = KDSGetCurrentView();
    VTFrameSet* frameSet = view ? view->GetCurrentFrameSet() : nullptr;
    VTFrameGenerator* generator = frameSet ? frameSet->GetFrameGenerator() : nullptr;
    return generator ? generator->GetSetMode() : 0;
}

}  // namespace

// A name the caller has already set is kept.
void Ui_KDSClipDialog_base::setupUi(QDialog* dialog) {
    if (dialog->objectName().isEmpty()) dialog->setObjectName(QStringLiteral("KDSClipDialog_base"));
    dialog->resize(269, 166);
    dialog->setWindowTitle(ClipTr("Clip"));
    QHBoxLayout* layout = new QHBoxLayout(dialog);
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);

    m_pGrpDirection = new QGroupBox(ClipTr("Clip direction"), dialog);
    m_pGrpDirection->setObjectName(QStringLiteral("m_pGrpDirection"));
    QVBoxLayout* radios = new QVBoxLayout(m_pGrpDirection);
    radios->setSpacing(6);
    radios->setContentsMargins(11, 11, 11, 11);
    // Each radio button is a child of the group box and stacked in its layout, so enabling or
    // disabling the group affects all five.
    auto radio = [this, radios](const char* name, const char* text) {
        QRadioButton* button = new QRadioButton(ClipTr(text), m_pGrpDirection);
        button->setObjectName(QString::fromLatin1(name));
        radios->addWidget(button);
        return button;
    };
    m_pRBClipLeft = radio("m_pRBClipLeft", "Clip Left");
    m_pRBClipRight = radio("m_pRBClipRight", "Clip Right");
    m_pRBClipTop = radio("m_pRBClipTop", "Clip Top");
    m_pRBClipBottom = radio("m_pRBClipBottom", "Clip bottom");
    m_pRBPick = radio("m_pRBPick", "Pick and remove element");
    // Clip Left starts checked, so one side is selected before the first click.
    m_pRBClipLeft->setChecked(true);
    layout->addWidget(m_pGrpDirection);

    QVBoxLayout* buttons = new QVBoxLayout();
    buttons->setSpacing(6);
    // Push buttons are children of the dialog, not the group, so they stay usable while the
    // direction group is disabled.
    auto button = [dialog, buttons](const char* name, const char* text) {
        QPushButton* b = new QPushButton(ClipTr(text), dialog);
        b->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(b);
        return b;
    };
    m_pBtnShowEntire = button("m_pBtnShowEntire", "Reset");
    m_pBtnUndo = button("m_pBtnUndo", "Undo");
    m_pBtnUndo->setToolTip(ClipTr("Undo last element remove"));
    m_pBtnShowC = button("m_pBtnShowC", "Complement");
    // The stretch pushes Close to the bottom of the column, below the three action buttons.
    buttons->addStretch();
    m_pBtnClose = button("m_pBtnClose", "Close");
    m_pBtnClose->setDefault(true);
    layout->addLayout(buttons);
}

KDSClipDialog::KDSClipDialog(QWidget* parent)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    // setupUi must run first, since every following line uses the widgets it creates.
    m_ui.setupUi(this);
    KDSRestoreWidgetPosition(this, kClipDialogPositionName, 100, 100);
    // Left is checked and made pending at once, so the view clips towards the left before any
    // radio button is clicked; UpdateCaption below then finds CLIP_LEFT and keeps the same button
    // checked.
    m_ui.m_pRBClipLeft->setChecked(true);
    if (KDSGUIServices* services = KDSGetGUIServices()) services->SetPendingClipSide(KDSGUIServices::CLIP_LEFT);
    // Only clicked() is connected, and QRadioButton::setChecked does not emit it, so the
    // setChecked calls in UpdateCaption never feed back into SlotClipModeChanged.
    for (QRadioButton* radio :
         {m_ui.m_pRBClipLeft, m_ui.m_pRBClipRight, m_ui.m_pRBClipTop, m_ui.m_pRBClipBottom, m_ui.m_pRBPick})
        connect(radio, SIGNAL(clicked()), this, SLOT(SlotClipModeChanged()));
    // close() goes through closeEvent, which clears the pending side.
    connect(m_ui.m_pBtnClose, SIGNAL(clicked()), this, SLOT(close()));
    connect(m_ui.m_pBtnShowEntire, SIGNAL(clicked()), this, SLOT(SlotShowAll()));
    connect(m_ui.m_pBtnUndo, SIGNAL(clicked()), this, SLOT(SlotUndo()));
    connect(m_ui.m_pBtnShowC, SIGNAL(clicked()), this, SLOT(SlotShowComplement()));
    UpdateCaption();
}

KDSClipDialog::~KDSClipDialog() { KDSSaveWidgetPosition(this, kClipDialogPositionName); }

void KDSClipDialog::UpdateCaption() {
    const int mode = CurrentSetMode();
    // Mode 1 offers "Complement", mode 2 "Clipped"; any other mode disables the button and leaves
    // its text as it was.
    if (mode == 1 || mode == 2) {
        m_ui.m_pBtnShowC->setText(ClipTr(mode == 1 ? "Complement" : "Clipped"));
        m_ui.m_pBtnShowC->setEnabled(true);
    } else {
        m_ui.m_pBtnShowC->setEnabled(false);
    }
    // The complement cannot be clipped.
    m_ui.m_pGrpDirection->setEnabled(mode != 2);

    KDSProject* project = KDSGetCurrentProject();
    // Enabled only when a project exists and has a pending work-set item to restore.
    m_ui.m_pBtnUndo->setEnabled(project && project->HasPendingWorkSetItem());

    KDSGUIServices* services = KDSGetGUIServices();
    // Without GUI services the side is CLIP_NONE, which, like any unlisted value, falls to default
    // and leaves the checked button unchanged.
    switch (services ? services->GetPendingClipSide() : KDSGUIServices::CLIP_NONE) {
        case KDSGUIServices::CLIP_LEFT: m_ui.m_pRBClipLeft->setChecked(true); break;
        case KDSGUIServices::CLIP_RIGHT: m_ui.m_pRBClipRight->setChecked(true); break;
        case KDSGUIServices::CLIP_TOP: m_ui.m_pRBClipTop->setChecked(true); break;
        case KDSGUIServices::CLIP_BOTTOM: m_ui.m_pRBClipBottom->setChecked(true); break;
        case KDSGUIServices::CLIP_REMOVE_ELEMENT: m_ui.m_pRBPick->setChecked(true); break;
        default: break;
    }
}

void KDSClipDialog::Refresh() {
    // After closeEvent set the side to CLIP_NONE, UpdateCaption leaves the last checked button as
    // it was, and SlotClipModeChanged then makes that button's side pending again.
    UpdateCaption();
    SlotClipModeChanged();
}

void KDSClipDialog::SlotClipModeChanged() {
    // Stays CLIP_NONE, and is stored as such, when no radio button is checked.
    int side = KDSGUIServices::CLIP_NONE;
    if (m_ui.m_pRBClipLeft->isChecked())
        side = KDSGUIServices::CLIP_LEFT;
    else if (m_ui.m_pRBClipRight->isChecked())
        side = KDSGUIServices::CLIP_RIGHT;
    else if (m_ui.m_pRBClipTop->isChecked())
        side = KDSGUIServices::CLIP_TOP;
    else if (m_ui.m_pRBClipBottom->isChecked())
        side = KDSGUIServices::CLIP_BOTTOM;
    else if (m_ui.m_pRBPick->isChecked())
        side = KDSGUIServices::CLIP_REMOVE_ELEMENT;
    if (KDSGUIServices* services = KDSGetGUIServices()) services->SetPendingClipSide(side);
}

void KDSClipDialog::SlotShowAll() {
    // The button text returns to "Complement" even when there is no clip module to reset.
    if (KDSCommandModuleClip* clip = ClipModuleOfApplication()) clip->Reset();
    m_ui.m_pBtnShowC->setText(ClipTr("Complement"));
}

void KDSClipDialog::SlotUndo() {
    if (KDSCommandModuleClip* clip = ClipModuleOfApplication()) clip->UndoElementRemove();
}

void KDSClipDialog::SlotShowComplement() {
    KDSCommandModuleClip* clip = ClipModuleOfApplication();
    if (!clip) return;
    const int mode = CurrentSetMode();
    // Mirrors UpdateCaption: mode 1 shows the complement, mode 2 the clipped model, any other mode
    // does nothing.
    if (mode == 1)
        clip->ShowComplement();
    else if (mode == 2)
        clip->ShowClipped();
}

void KDSClipDialog::closeEvent(QCloseEvent* event) {
    // Clearing both the keep flag and the pending side stops the view from clipping once the
    // dialog is gone; the base handler then accepts the close.
    if (KDSGUIServices* services = KDSGetGUIServices()) {
        services->SetKeepClipSide(false);
        services->SetPendingClipSide(KDSGUIServices::CLIP_NONE);
    }
    QDialog::closeEvent(event);
}
