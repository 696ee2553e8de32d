// "Scale Displacements": the factor by which the view magnifies the
// displacements, applied through the results commands.
#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

class KDSScaleDisplacementDialog : public QDialog {
    Q_OBJECT

public:
    explicit KDSScaleDisplacementDialog(QWidget* parent);
    ~KDSScaleDisplacementDialog() override;

    // The current frame set's factor into the field (empty without a frame
    // set); a field already showing that text is left alone.
    void UpdateFromView();

    QLineEdit* m_pEditFactor;
    QPushButton* m_pBtnApply;
    QPushButton* m_pBtnClose;

public slots:
    void slot_ApplyButtonClicked();
};
