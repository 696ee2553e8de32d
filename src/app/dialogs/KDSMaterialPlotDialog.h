// "Material Model Plot": the user chooses an element (typed or picked in the
// 3D view), one of its ends and two of its six local force components, one
// per axis, and creates a new material-model plot or refills the current one
// through the plot commands, which fetch the curve, report and log.
#pragma once

#include <QDialog>
#include <QListWidgetItem>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

// One row of the component lists: a local force component 1 ... 6 and its
// text.
class KDSMaterialListWidgetItem : public QListWidgetItem {
public:
    KDSMaterialListWidgetItem(int component, const QString& name, QListWidget* list);

    int GetComponent() const { return m_component; }
    const QString& GetName() const { return m_name; }

private:
    int m_component;
    QString m_name;
};

class KDSMaterialPlotDialog : public QDialog {
    Q_OBJECT

public:
    explicit KDSMaterialPlotDialog(QWidget* parent);
    ~KDSMaterialPlotDialog() override;

    bool IsPickActive() const { return m_bPickActive; }
    // After a pick in the 3D view: in pick mode, a hit fills the element and
    // its ends (the picked end current) and ends pick mode; a miss keeps it.
    void SetPickedElement();
    // The plot command for the inputs into the current material plot; sends
    // nothing while either list has no current row.
    void SendPlotCommand();

    QLineEdit* m_pEditElement;
    QPushButton* m_pBtnPick;
    QComboBox* m_pCmbEnd;
    QListWidget* m_pListHorizontal;
    QListWidget* m_pListVertical;
    QPushButton* m_pBtnCreate;
    QPushButton* m_pBtnApply;
    QPushButton* m_pBtnClose;

public slots:
    void SlotPick();
    void SlotCreate();
    void SlotApply();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FillLists();

    bool m_bPickActive;
};
