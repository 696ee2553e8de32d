// "Clip": turns mouse actions in the view into clipping of the model. While
// it is open a left-button drag in the view clips along the line drawn,
// towards the chosen side, or a Ctrl-click removes the element under the
// cursor. The dialog clips nothing itself: it sets the GUI services' pending
// clip side (kept while the dialog is open), which the view reads on mouse
// presses, and its buttons call the clip command module.
#pragma once

#include <QDialog>

class QCloseEvent;
class QGroupBox;
class QPushButton;
class QRadioButton;

// The form of the clip dialog: its widgets by object name.
class Ui_KDSClipDialog_base {
public:
    QGroupBox* m_pGrpDirection;
    QRadioButton* m_pRBClipLeft;
    QRadioButton* m_pRBClipRight;
    QRadioButton* m_pRBClipTop;
    QRadioButton* m_pRBClipBottom;
    QRadioButton* m_pRBPick;
    QPushButton* m_pBtnShowEntire;
    QPushButton* m_pBtnUndo;
    QPushButton* m_pBtnShowC;
    QPushButton* m_pBtnClose;

    void setupUi(QDialog* dialog);
};

namespace Ui {
class KDSClipDialog_base : public Ui_KDSClipDialog_base {};
}  // namespace Ui

class KDSClipDialog : public QDialog {
    Q_OBJECT

public:
    explicit KDSClipDialog(QWidget* parent);
    ~KDSClipDialog() override;

    // Brings the buttons in line with the clipping state: the complement
    // button by the set mode of the current frame set, the direction group
    // (not while the complement is shown), Undo (a removal to put back) and
    // the radio button of a pending side.
    void UpdateCaption();
    // UpdateCaption, then the checked radio button's side becomes pending.
    void Refresh();

public slots:
    void SlotClipModeChanged();
    void SlotShowAll();
    void SlotUndo();
    void SlotShowComplement();
    // The side is no longer kept nor pending; the dialog is only hidden.
    void closeEvent(QCloseEvent* event) override;

private:
    Ui::KDSClipDialog_base m_ui;
};
