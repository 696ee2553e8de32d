// "Verification Info": the document's verification-info entries under the
// headings GLOBAL, ELEMENT and NODE; for the selected entry and a typed or
// picked element or node ID, "Get Info" has the verification commands append
// the library's printout to the information dock. "Model Info" switches on
// the printout of every node or element picked in the 3D view.
#pragma once

#include <QDialog>
#include <QTreeWidgetItem>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;

// One row of the info tree: an entry (its 1-based position in the document's
// list and the kind from its code) or a heading (info ID -1).
class KDSVerificationTreeWidgetItem : public QTreeWidgetItem {
public:
    KDSVerificationTreeWidgetItem(int infoId, int kind, const QString& text);

    int GetInfoId() const { return m_infoId; }
    // 1 node, 2 element, 3 global.
    int GetKind() const { return m_kind; }

private:
    int m_infoId;
    int m_kind;
};

class KDSVerificationDialog : public QDialog {
    Q_OBJECT

public:
    explicit KDSVerificationDialog(QWidget* parent);
    ~KDSVerificationDialog() override;

    bool IsPickActive() const { return m_bPickActive; }
    // After a pick in the 3D view: in pick mode, a hit writes the picked
    // element or node ID (as the inputs are set up) and ends pick mode; a
    // miss keeps it.
    void SetPickedItem();
    int GetCurrentKind() const { return m_iCurrentKind; }

    QTabWidget* tabWidget;
    QTreeWidget* m_pVerifyList;
    QLabel* m_pTxtID;
    QLineEdit* m_pEditID;
    QPushButton* m_pBtnPick;
    QPushButton* m_pBtnApply;
    QCheckBox* m_pCBElement;
    QCheckBox* m_pCBNode;
    QPushButton* m_pBtnClose;
    KDSVerificationTreeWidgetItem* m_pGlobalItem;
    KDSVerificationTreeWidgetItem* m_pElementItem;
    KDSVerificationTreeWidgetItem* m_pNodeItem;

public slots:
    void SlotUpdateWidgets();
    void SlotApply();
    void SlotPick();
    void SlotInfo();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FillInfoTree();

    bool m_bPickActive;
    int m_iCurrentKind;
};
