// "Create History Plot": the user chooses what a history plot shows along
// its X axis and its Y axis -- a plot item of the document from each axis'
// tree (global, element, node and integration-point items) with its node or
// element ID, its element end or integration section and its DOF or
// integration point -- and creates a new history plot or refills the
// current one. IDs are typed or picked in the 3D view. The dialog computes
// nothing: the eight numbers go to the plot command module, which fetches
// the curve, fills the plot and logs the command.
#pragma once

#include <QDialog>
#include <QString>

class QCloseEvent;
class QComboBox;
class QHBoxLayout;
class QIntValidator;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QVBoxLayout;
class KDSTreeWidgetItem;

// The form of the dialog: its widgets by object name.
class Ui_KDSHistoryPlotDialog_base {
public:
    QVBoxLayout* vboxLayout;
    QTabWidget* TabWidget2;
    QWidget* tab1;
    QTreeWidget* m_pPlotListX;
    QLabel* m_pTxtIDX;
    QLineEdit* m_pEditIDX;
    QLabel* m_pTxtEndX;
    QComboBox* m_pCmbEndX;
    QLabel* m_pTxtDOFX;
    QComboBox* m_pCmbDOFX;
    QPushButton* m_pBtnPickX;
    QWidget* tab2;
    QTreeWidget* m_pPlotListY;
    QLabel* m_pTxtIDY;
    QLineEdit* m_pEditIDY;
    QLabel* m_pTxtEndY;
    QComboBox* m_pCmbEndY;
    QLabel* m_pTxtDOFY;
    QComboBox* m_pCmbDOFY;
    QPushButton* m_pBtnPickY;
    QHBoxLayout* buttonLayout;
    QPushButton* m_pBtnApply;
    QPushButton* m_pBtnCreate;
    QPushButton* m_pBtnClose;

    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);
};

class KDSHistoryPlotDialog : public QDialog, public Ui_KDSHistoryPlotDialog_base {
    Q_OBJECT

public:
    enum { AXIS_X = 0, AXIS_Y = 1 };

    explicit KDSHistoryPlotDialog(QWidget* parent);
    ~KDSHistoryPlotDialog() override;

    // Fills both trees with the current document's history-plot items under
    // the headings "Global", "Element", "Node" and "IP-Results" (each only
    // when it has items) and clears the inputs.
    void FillPlotLists();
    // Sets the inputs of an axis up for the item selected in its tree.
    void UpdateAxisWidgets(KDSTreeWidgetItem* item, int axis);
    // The numbers first ... last as the combo's entries, enabled only with
    // entries; the entry at `index`, when there is one, becomes current.
    static void FillNumberCombo(int first, int last, int index, QComboBox* combo);
    // True when both axes are fully specified; else the reasons, trimmed.
    bool ValidateInput(QString& message) const;
    // Hands the two items to the plot command module and has the plots
    // follow the single state shown (-1 when there is not exactly one).
    void SendPlotCommand();

    // A pick from the 3D view is awaited.
    bool IsPickActive() const { return m_bPickX || m_bPickY; }
    bool IsPickX() const { return m_bPickX; }
    bool IsPickY() const { return m_bPickY; }
    // Fills the picking axis' inputs from the current frame set's picked
    // item and ends pick mode; a pick that hit nothing changes nothing.
    void SetPickedItem();

public slots:
    void slot_ValidateItemIdEditX();
    void slot_ValidateItemIdEditY();
    void SlotUpdateWidgetsX();
    void SlotUpdateWidgetsY();
    void SlotPickX();
    void SlotPickY();
    void SlotCreatePlot();
    void SlotUpdatePlot();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    struct AxisWidgets {
        QTreeWidget* tree;
        QLabel* idLabel;
        QLineEdit* idEdit;
        QLabel* endLabel;
        QComboBox* endCombo;
        QLabel* dofLabel;
        QComboBox* dofCombo;
        QPushButton* pickButton;
    };
    AxisWidgets Axis(int axis) const;
    KDSTreeWidgetItem* CurrentItem(int axis) const;
    void ValidateItemIdEdit(int axis);
    // A pick button was clicked: its axis waits for a pick while it is down.
    void PickClicked(int axis);
    void SetInputsEnabled(const AxisWidgets& widgets, bool enabled);
    // The per-axis part of the validation message ("" when complete).
    static QString ValidateAxis(const KDSTreeWidgetItem* item, const QString& axisName, const QLineEdit* idEdit,
                                const QComboBox* dofCombo, const QComboBox* endCombo);
    // The eight numbers of one axis' item: plot ID, item ID, end, DOF.
    void GetAxisValues(int axis, int values[4]) const;
    // Validates and, unless incomplete, sends; `newPlot` first opens a new
    // history plot dock.
    void CreateOrUpdatePlot(bool newPlot);
    void EndPickMode();

    bool m_bPickX;
    bool m_bPickY;
    int m_iLastKind[2];
    int m_iLastDOFCount[2];
    int m_iLastAxis;
    QIntValidator* m_pIdValidator;
};
