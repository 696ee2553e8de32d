// "Preferences": the program's lasting preferences. The working folder to
// start in and the view's background and mesh colours go to the settings
// store under "preferences/"; which view settings carry over to a newly
// opened file goes to the application's KDSNewFileSettings (this run only);
// the default size of new floating plots goes to the plot manager, which the
// program stores when it quits. OK stores everything and applies the colours
// to the current view through the display commands; Cancel stores nothing.
#pragma once

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;

// The form of the preferences dialog: its widgets by object name.
class Ui_KDSPreferencesDialog {
public:
    QTabWidget* m_pTabWidget;
    QWidget* tab_1;
    QCheckBox* m_pCheckUseStartFolder;
    QGroupBox* m_pStartFolderGroupBox;
    QRadioButton* m_pRadioStartInSpecificFolder;
    QLineEdit* m_pEditStartFolder;
    QPushButton* m_pBtnBrowse;
    QRadioButton* m_pRadioUseLastFolder;
    QWidget* tab_2;
    QCheckBox* m_pCheckEnableKeepSettings;
    QGroupBox* m_pKeepSettingsGroupBox;
    QCheckBox* m_pCheckViewPoint;
    QCheckBox* m_pCheckScalar;
    QCheckBox* m_pCheckFringeRange;
    QCheckBox* m_pCheckStep;
    QWidget* tab_3;
    QLabel* label;
    QPushButton* m_pBtnBackgroundColor;
    QLabel* label_2;
    QPushButton* m_pBtnMeshColor;
    QWidget* tab_4;
    QLabel* label_3;
    QLabel* label_4;
    QLineEdit* m_pEditPlotDefaultWidth;
    QLabel* label_5;
    QLineEdit* m_pEditPlotDefaultHeight;
    QPushButton* m_pBtnOK;
    QPushButton* m_pBtnCancel;

    void setupUi(QDialog* dialog);
};

namespace Ui {
class KDSPreferencesDialog : public Ui_KDSPreferencesDialog {};
}  // namespace Ui

class KDSPreferencesDialog : public QDialog {
    Q_OBJECT

public:
    explicit KDSPreferencesDialog(QWidget* parent);
    ~KDSPreferencesDialog() override;

    // Fills the form from the settings store, the carry-over choices and
    // the plot manager.
    void LoadPreferences();

public slots:
    void slot_Accept();
    void slot_Browse();
    void slot_SetBackgroundColor();
    void slot_SetMeshColor();
    void slot_EnableDisableStartFolderTabContents();
    void slot_EnableDisableSettingsToKeepTabContents();

private:
    // The standard colour dialog from the button's colour; a valid choice
    // is shown on the button.
    void ChooseButtonColor(QPushButton* button);

    Ui::KDSPreferencesDialog m_ui;
};
