// "Plot Settings": fixes the ranges of the two axes of one plot or returns
// them to automatic scaling. Run modally from the plot's context menu, with
// the plot as parent; it keeps no settings of its own.
#pragma once

#include <QDialog>

class QCheckBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class KDSAbstractPlot;

// The form of the dialog: its widgets by object name.
class Ui_KDSPlotSettingsDialog_base {
public:
    QGridLayout* gridLayout;
    QGroupBox* m_pXAxisScaleGroupBox;
    QLabel* m_pXMinLabel;
    QLabel* m_pXMaxLabel;
    QLineEdit* m_pEditXScaleMin;
    QLineEdit* m_pEditXScaleMax;
    QCheckBox* m_pCheckXAuto;
    QGroupBox* m_pXAxisScaleGroupBox_2;
    QLabel* m_pXMinLabel_2;
    QLabel* m_pXMaxLabel_2;
    QLineEdit* m_pEditYScaleMin;
    QLineEdit* m_pEditYScaleMax;
    QCheckBox* m_pCheckYAuto;
    QVBoxLayout* buttonLayout;
    QPushButton* m_pBtnApply;
    QPushButton* m_pBtnClose;

    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);
};

class KDSPlotSettingsDialog : public QDialog, public Ui_KDSPlotSettingsDialog_base {
    Q_OBJECT

public:
    explicit KDSPlotSettingsDialog(KDSAbstractPlot* plot);
    ~KDSPlotSettingsDialog() override;

    // The widgets from the plot's axes: their current ranges ("%g") and
    // whether they scale themselves.
    void LoadFromPlot();
    // Each axis that is not scaled automatically needs two numbers, the
    // minimum not above the maximum.
    bool IsInputValid() const;
    // The edit's number; the default when it holds none.
    static double GetEditValue(const QLineEdit* edit, double defaultValue);

public slots:
    void SlotContentsChanged();
    void SlotApply();

private:
    KDSAbstractPlot* m_pPlot;
};
