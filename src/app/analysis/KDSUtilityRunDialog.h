// Runs one utility program of the catalogue as a child process in a working
// folder the user chooses, with command-line parameters; shows its output
// live and sends typed lines to its standard input. The main window makes one
// per request, non-modal, deleted when closed.
#pragma once

#include <QDialog>
#include <QProcess>

#include "VTOString.h"

class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;
class QVBoxLayout;
class KDSUtilityInfo;

// The form of the run dialog: its widgets by object name.
class Ui_KDSUtilityRunDialog_base {
public:
    QVBoxLayout* vboxLayout;
    QTextEdit* m_pTextEditOutput;
    QGroupBox* m_pGroupBoxRun;
    QLabel* m_pLabelParamDescrCaption;
    QTextEdit* m_pTextEditParamDescription;
    QLabel* m_pLabelCurrentDir;
    QPushButton* m_pBtnSelect;
    QPushButton* m_pBtnEditor;
    QGroupBox* groupBox2;
    QLabel* m_pLabelParameters;
    QLineEdit* m_pEditParameter;
    QPushButton* m_pBtnRun;
    QPushButton* m_pBtnAbort;
    QLabel* m_pLabelStandardInput;
    QLineEdit* m_pEditInput;
    QPushButton* m_pBtnBrowse;
    QPushButton* m_pBtnApply;
    QPushButton* m_pBtnClose;

    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);
};

class KDSUtilityRunDialog : public QDialog, public Ui_KDSUtilityRunDialog_base {
    Q_OBJECT

public:
    explicit KDSUtilityRunDialog(QWidget* parent);
    ~KDSUtilityRunDialog() override;

    // Takes the utility: title, parameters and their description, the
    // widget states. Returns true.
    bool SetUtility(const KDSUtilityInfo& info);

    // The chosen working folder, else the application's current folder.
    VTString GetWorkingFolder() const;
    // Asks for the working folder; false when cancelled.
    bool SelectFolder();
    // Starts the program file in the working folder; false while a run is
    // going on, for a blank file, and when the user stops at the folder
    // question.
    bool Run(const VTString& programFile);
    // Asks the running program to terminate and kills it 2000 ms later.
    void Abort();

    QProcess* GetProcess() const { return m_pProcess; }
    const VTString& GetProgramFile() const { return m_programFile; }
    // Arguments of a parameter text: trimmed, split at every single blank,
    // empty parts kept; none for a blank text.
    static QStringList SplitParameters(const QString& parameters);

public slots:
    void SlotRun();
    void SlotAbort();
    void SlotSendStandardInput();
    void SlotBrowse();
    void SlotSelectFolder();
    void SlotOpenInEditor();
    void slot_WorkerProcessFinished(int exitCode, QProcess::ExitStatus exitStatus);
    void SlotAnalysisProcessReadStdout();
    void reject() override;

private slots:
    void SlotProcessError(QProcess::ProcessError error);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void UpdateFolderLabel();
    void SetParameterInputsEnabled(bool enabled);
    // The states of a run going on (true) or of an idle dialog.
    void SetRunningState(bool running);
    // Ends a run that could not start: the reason in the output and the
    // command window, the dialog idle again.
    void ReportStartFailure(const QString& reason);
    void DeleteProcess();
    void AppendOutput(const QString& text);

    QProcess* m_pProcess;
    VTString m_programFile;
    VTString m_workingFolder;
    bool m_closeAfterEnd;
};
