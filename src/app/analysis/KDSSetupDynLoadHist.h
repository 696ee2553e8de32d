// The load-history page of a dynamic set-up: rows that assign a load
// combination to a time history, typed or chosen from the document's load
// cases and the time-history page's histories, read back into new
// load-history records and filled from a loaded set-up.
#pragma once

#include "KDSPelarAnalysisControlDef.h"
#include "KDSSetupPage.h"

class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QIntValidator;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpacerItem;
class QTreeWidget;
class QVBoxLayout;

namespace Ui {

class KDSSetupDynLoadHistPage {
public:
    QVBoxLayout* vboxLayout;
    QLabel* m_pLblHelp;
    QGridLayout* gridLayout;
    QLabel* textLabel1;
    QLineEdit* m_pEditLoadID;
    QComboBox* m_pCmbLoad;
    QLabel* textLabel2;
    QLineEdit* m_pEditTimeID;
    QComboBox* m_pCmbTime;
    QHBoxLayout* buttonLayout;
    QSpacerItem* spacer;
    QPushButton* m_pBtnAssign;
    QTreeWidget* m_pListLinked;

    void setupUi(QWidget* page);
};

}  // namespace Ui

class KDSSetupDynLoadHist : public KDSSetupPage {
    Q_OBJECT

public:
    explicit KDSSetupDynLoadHist(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KDSSetupDynLoadHist() override;

    // Fills the list from the records, in their order (they stay with the
    // caller); false, with nothing emitted, for none.
    bool SetLoadHistories(const KDSLoadHistoryList& histories);
    // One new record per row, top to bottom, in the page's carrier; the
    // caller takes the records over.
    KDSLoadHistoryList& GetLoadHistories();
    // Empties the fields, the list and the carrier; the combos stay.
    void Clear();
    VTbool HasRows() const;
    // Both combos: the time-history page's histories and the current
    // document's load cases (none without a document).
    void UpdateLists();

    Ui::KDSSetupDynLoadHistPage m_form;

public slots:
    void SlotJoinTimeHist();
    void SlotLoadCmbChanged(const QString& text);
    void SlotTimeCmbChanged(const QString& text);
    void SlotLoadEditChanged(const QString& text);
    void SlotTimeEditChanged(const QString& text);
    void SlotDeleteCurrentItem() override;

protected:
    QWidget* GetRowList() const override;
    bool HasListRows() const override { return HasRows(); }

private:
    QIntValidator* m_pIdValidator;
    KDSLoadHistoryList m_carrier;
};
