// "Create Dynamic Plot": lists the document's dynamic plot items and sends
// the chosen one, in the time or the frequency domain, to the plot command
// module, which fills the current dynamic plot ("Update plot", also on
// activating an item) or a new one ("New Plot").
#pragma once

#include <QDialog>

class QPushButton;
class QRadioButton;
class QTreeWidget;
class KDSTreeWidgetItem;

class KDSDynamicPlotDialog : public QDialog {
    Q_OBJECT

public:
    explicit KDSDynamicPlotDialog(QWidget* parent);
    ~KDSDynamicPlotDialog() override;

    // Runs the plot command for the selected item; 0 when none is selected.
    int ApplyPlot();

    QTreeWidget* GetItemTree() const { return m_pItemTree; }
    QPushButton* GetUpdateButton() const { return m_pBtnUpdate; }
    QPushButton* GetNewPlotButton() const { return m_pBtnNewPlot; }
    QRadioButton* GetTimeButton() const { return m_pRadioTime; }
    QRadioButton* GetFrequencyButton() const { return m_pRadioFrequency; }

public slots:
    void SlotCreatePlot();
    void SlotUpdatePlot();

private:
    // The current tree item when it is selected; null otherwise.
    KDSTreeWidgetItem* SelectedItem() const;

    QTreeWidget* m_pItemTree;
    QPushButton* m_pBtnUpdate;
    QPushButton* m_pBtnClose;
    QPushButton* m_pBtnNewPlot;
    QRadioButton* m_pRadioTime;
    QRadioButton* m_pRadioFrequency;
};
