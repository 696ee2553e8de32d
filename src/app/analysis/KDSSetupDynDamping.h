// The damping page of a dynamic set-up: damping ratios at two frequencies and
// the identifier of the time history that applies them, chosen from the
// time-history page's histories or typed. The page is always complete.
#pragma once

#include "KDSSetupPage.h"

class KDSDampRatio;
class QComboBox;
class QDoubleValidator;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QSpacerItem;
class QVBoxLayout;

namespace Ui {

class KDSSetupDynDampingPage {
public:
    QVBoxLayout* vboxLayout;
    QLabel* m_pLblHelp;
    QGroupBox* groupBox1;
    QGridLayout* gridLayout;
    QLabel* TextLabel4;
    QLineEdit* m_pEditDamp1;
    QLabel* TextLabel5;
    QLineEdit* m_pEditFreq1;
    QLabel* TextLabel6;
    QLineEdit* m_pEditDamp2;
    QLabel* TextLabel7;
    QLineEdit* m_pEditFreq2;
    QGroupBox* groupBox2;
    QHBoxLayout* hboxLayout;
    QLabel* textLabel1;
    QLineEdit* m_pEditID;
    QComboBox* m_pCmbTimeHist;
    QSpacerItem* spacer;

    void setupUi(QWidget* page);
};

}  // namespace Ui

class KDSSetupDynDamping : public KDSSetupPage {
    Q_OBJECT

public:
    explicit KDSSetupDynDamping(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KDSSetupDynDamping() override;

    // The record's values into the fields (6 significant digits); null
    // changes nothing. Nothing is emitted.
    void SetDampRatio(const KDSDampRatio* dampRatio);
    // A new record of the fields, owned by the caller; fields without a
    // number read as 0.
    KDSDampRatio* GetDampRatio() const;
    // The default ratios and frequencies; the identifier stays.
    void Clear();
    // The combo from the time-history page of the generator dialog:
    // "<id> - <name>" per history. The identifier field stays.
    void UpdateTimeHistories();

    Ui::KDSSetupDynDampingPage m_form;

public slots:
    void SlotComboChanged(const QString& text);
    void SlotEditChanged(const QString& text);
    // The page has no rows.
    void SlotDeleteCurrentItem() override {}

protected:
    QWidget* GetRowList() const override { return nullptr; }
    bool HasListRows() const override { return false; }

private:
    QDoubleValidator* m_pRealValidator;
};

