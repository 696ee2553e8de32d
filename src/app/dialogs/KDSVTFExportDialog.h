// The File menu's VTF export: a ".vtf" file name (typed or chosen) and all
// states or the current one, handed to the export command module's VTF
// export. "All states" is checked at every opening; only the dialog's
// position is remembered ("vtfexportdialog").
#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class QRadioButton;

class KDSVTFExportDialog : public QDialog {
    Q_OBJECT

public:
    explicit KDSVTFExportDialog(QWidget* parent);
    ~KDSVTFExportDialog() override;

    QLineEdit* GetFileNameEdit() const { return m_pEditFileName; }
    QRadioButton* GetAllStatesButton() const { return m_pRBAllStates; }
    QRadioButton* GetCurrentStateButton() const { return m_pRBCurrentState; }

public slots:
    // Browse: a chosen name gets ".vtf" unless its suffix already is one.
    void SlotFile();
    // Export: nothing with an empty field; a name without extension gets
    // ".vtf"; the export runs and the dialog closes.
    void SlotSave();

private:
    QLineEdit* m_pEditFileName;
    QPushButton* m_pBtnBrowse;
    QRadioButton* m_pRBAllStates;
    QRadioButton* m_pRBCurrentState;
    QPushButton* m_pBtnExport;
    QPushButton* m_pBtnClose;
};
