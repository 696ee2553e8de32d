// The simulation-length page of a dynamic set-up: rows of termination time,
// time increment and result save increment, kept sorted by termination time
// as numbers, read back into new simulation lengths and filled from a
// loaded set-up.
#pragma once

#include "KDSPelarAnalysisControlDef.h"
#include "KDSSetupPage.h"

class QDoubleValidator;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpacerItem;
class QTreeWidget;
class QVBoxLayout;

namespace Ui {

class KDSSetupDynDurationPage {
public:
    QVBoxLayout* vboxLayout;
    QLabel* m_pLblHelp;
    QHBoxLayout* hboxLayout;
    QGridLayout* gridLayout;
    QLabel* TextLabel2;
    QLineEdit* m_pEditTermTime;
    QLabel* TextLabel3;
    QLineEdit* m_pEditTimeInc;
    QLabel* TextLabel4;
    QLineEdit* m_pEditSaveInc;
    QSpacerItem* gridSpacer;
    QHBoxLayout* buttonLayout;
    QSpacerItem* spacer;
    QPushButton* m_pBtnAdd;
    QTreeWidget* m_pListTime;

    void setupUi(QWidget* page);
};

}  // namespace Ui

class KDSSetupDynDuration : public KDSSetupPage {
    Q_OBJECT

public:
    explicit KDSSetupDynDuration(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KDSSetupDynDuration() override;

    // Fills the list from the records (they stay with the caller), each value
    // kept with 6 significant digits; valid also for none. Always true.
    bool SetSimLengths(const KDSSimLengthList& lengths);
    // One new simulation length per row, in ascending termination time, in
    // the page's carrier; the caller takes the records over.
    KDSSimLengthList& GetSimLengths();
    // Empties the fields, the list and the carrier.
    void Clear();
    VTbool HasRows() const;

    Ui::KDSSetupDynDurationPage m_form;

public slots:
    void SlotAddToList();
    void SlotDeleteCurrentItem() override;

protected:
    QWidget* GetRowList() const override;
    bool HasListRows() const override { return HasRows(); }

private:
    // Appends a row of the three numbers; the list keeps its order.
    void AddRow(float terminationTime, float timeIncrement, float saveIncrement);

    QDoubleValidator* m_pRealValidator;
    KDSSimLengthList m_carrier;
};
