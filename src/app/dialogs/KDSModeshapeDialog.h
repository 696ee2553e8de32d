// "Modeshape/Eigenperiods": lists the document's eigenperiods and animates
// the chosen eigenmode through the results commands.
#pragma once

#include <QDialog>

class QListWidget;
class QPushButton;
class QSpinBox;

class KDSModeshapeDialog : public QDialog {
    Q_OBJECT

public:
    // Lists the eigenperiods of the current document as it is now.
    explicit KDSModeshapeDialog(QWidget* parent);
    ~KDSModeshapeDialog() override;

    QListWidget* m_pPeriodList;
    QSpinBox* m_pSBSteps;
    QPushButton* m_pBtnApply;
    QPushButton* m_pBtnClose;

public slots:
    void SlotApply();
};
