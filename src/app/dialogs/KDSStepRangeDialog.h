// "Step Range": the first and last result step that the document uses for
// animations and history plots, applied through the results commands.
#pragma once

#include <QDialog>

class QGroupBox;
class QPushButton;
class QSpinBox;

class KDSStepRangeDialog : public QDialog {
    Q_OBJECT

public:
    // Needs a current document: the boxes span its steps.
    explicit KDSStepRangeDialog(QWidget* parent);
    ~KDSStepRangeDialog() override;

    QGroupBox* m_pBGStepRange;
    QSpinBox* m_pSpinBoxFrom;
    QSpinBox* m_pSpinBoxTo;
    QPushButton* m_pBtnFullRange;
    QPushButton* m_pBtnApply;
    QPushButton* m_pBtnClose;

public slots:
    void SlotFullRange();
    void SlotApply();
};
