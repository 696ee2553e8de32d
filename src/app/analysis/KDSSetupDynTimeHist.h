// The time-history page of the set-up wizard: the page's own time histories
// (identifier, name, points of time and scale factor), one of them shown at
// a time in an editable table and as a curve. The damping and load-history
// pages take their time-history identifiers from it.
#pragma once

#include "KDSSetupPage.h"
#include "KDSTimeHistory.h"

class KDSPlotWidget;
class KDSTimeHistoryQMod;
class QComboBox;
class QDoubleValidator;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpacerItem;
class QTableView;
class QVBoxLayout;

namespace Ui {

class KDSSetupDynTimeHistPage {
public:
    QVBoxLayout* vboxLayout;
    QLabel* m_pLblHelp;
    QHBoxLayout* hboxLayout;
    QVBoxLayout* leftLayout;
    QGridLayout* gridLayout;
    QLabel* TextLabel1_3;
    QComboBox* m_pCmbHistID;
    QPushButton* m_pBtnNew;
    QLabel* TextLabel1_2_2;
    QLineEdit* m_pEditName;
    QFrame* line1;
    QLabel* TextLabel2_2;
    QLineEdit* m_pEditTime;
    QLabel* TextLabel3_2;
    QLineEdit* m_pEditFactor;
    QHBoxLayout* buttonLayout;
    QSpacerItem* spacer;
    QPushButton* m_pBtnAdd;
    QTableView* tableView;
    KDSPlotWidget* m_pPlot;

    void setupUi(QWidget* page);
};

}  // namespace Ui

class KDSSetupDynTimeHist : public KDSSetupPage {
    Q_OBJECT

public:
    explicit KDSSetupDynTimeHist(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KDSSetupDynTimeHist() override;

    // The page's histories, in the order of creation or loading.
    const KDSTimeHistoryList& GetTimeHistories() const { return m_histories; }
    // Replaces the page's histories by copies of the given ones, the first
    // one current; false, the page unchanged, for none.
    bool SetTimeHistories(const KDSTimeHistoryList& histories);
    // Drops every history; only "New ID" stays usable.
    void Clear();
    // The first history has a point.
    VTbool HasTimeHistory() const;
    void UpdatePlot();

    // The history shown (null without one) and its 1-based position.
    KDSTimeHistory* GetCurrentHistory() const;
    int GetCurrentHistoryNumber() const { return m_currentHistory; }
    KDSTimeHistoryQMod* GetTableModel() const { return m_pModel; }

    Ui::KDSSetupDynTimeHistPage m_form;

public slots:
    void SlotAddToHistory();
    void SlotNewTimeHistory();
    void SlotHistoryChanged(int index);
    void SlotSaveHistoryName(const QString& text);
    void SlotDeleteCurrentItem() override;
    void slot_DataChanged();

protected:
    QWidget* GetRowList() const override;
    bool HasListRows() const override;

private:
    // The identifier of a new history: its position once appended (the
    // count + 1) when no history has it, else the next free one above.
    int GetNewHistoryId() const;
    void SetFieldsEnabled(bool enabled);

    KDSOwnedList<KDSTimeHistory> m_histories;
    int m_currentHistory;
    KDSTimeHistoryQMod* m_pModel;
    QDoubleValidator* m_pRealValidator;
};
