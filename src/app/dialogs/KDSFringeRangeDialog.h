// "Set Fringe Range": reads and sets the value range of the fringe colouring
// (Min maps to the lowest legend colour, Max to the highest). Apply hands the
// two values to the results commands, which check, store, recolour and
// report them.
#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

class KDSFringeRangeDialog : public QDialog {
    Q_OBJECT

public:
    explicit KDSFringeRangeDialog(QWidget* parent);
    ~KDSFringeRangeDialog() override;

    // The fields from the current frame set's fringe range; both empty
    // without a frame set or a valid range. A field already showing its
    // text is left alone.
    void UpdateFromCurrentRange();

    QLineEdit* m_pEditMax;
    QLineEdit* m_pEditMin;
    QPushButton* m_pBtnApply;
    QPushButton* m_pBtnClose;

public slots:
    void slot_ApplyButtonClicked();
};
