// "Create/update verification plot": the user chooses one of the document's
// verification plot items, a node (typed or picked in the 3D view) and a DOF
// and creates a new verification plot or refills the current one through the
// plot commands, which fetch the curve, report and log.
#pragma once

#include <QDialog>
#include <QListWidgetItem>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

// One row of the plot list: the plot item's name and its plot ID.
class KDSVerificationPlotListWidgetItem : public QListWidgetItem {
public:
    KDSVerificationPlotListWidgetItem(int plotId, const QString& name, QListWidget* list);

    int GetPlotId() const { return m_plotId; }

private:
    int m_plotId;
};

class KDSVerificationPlotDialog : public QDialog {
    Q_OBJECT

public:
    explicit KDSVerificationPlotDialog(QWidget* parent);
    ~KDSVerificationPlotDialog() override;

    bool IsPickActive() const { return m_bPickActive; }
    // After a pick in the 3D view: in pick mode, a hit fills the node and
    // ends pick mode; a miss keeps it.
    void SetPickedNode();
    // The plot command for the current row, node and DOF into the current
    // verification plot; nothing without a current row.
    void SendPlotCommand();

    QListWidget* m_pPlotList;
    QLineEdit* m_pEditElement;
    QPushButton* m_pBtnPick;
    QComboBox* m_pCmbDOFX;
    QPushButton* m_pBtnApply;
    QPushButton* m_pBtnCreate;
    QPushButton* m_pBtnClose;

public slots:
    void SlotPick();
    void SlotCreate();
    void SlotApply();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool m_bPickActive;
};
