// The window that runs one analysis program (Pelar, Tessmar or Gorim), a
// top-level window without parent, one per program. It names the control,
// model, optional and result files of a run, edits the first three in text
// editor pages, takes over the model file of the open document, runs the
// program (KDSAnalysisProcess) with its output shown live, answers its
// questions and sends typed lines, aborts it, and opens the result when it
// ends, with the view kept as the user left it.
#pragma once

#include <QDialog>
#include <QProcess>
#include <QString>

#include "VTONavigationHandler.h"
#include "VTOString.h"

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QSplitter;
class QTabWidget;
class KDSAnalysisProcess;
class KDSLogWindow;
class KDSTextEditor;

// The form of the dialog: its widgets by object name.
class Ui_KDSAnalysisControl_base {
public:
    QGroupBox* GroupBox2;
    QLabel* m_pLabelControl;
    QLabel* m_pLabelModel;
    QLabel* m_pLabelOptional;
    QLabel* m_pLabelResult;
    QLineEdit* m_pEditControlFileName;
    QLineEdit* m_pEditModelFileName;
    QLineEdit* m_pEditOptFileName;
    QLineEdit* m_pEditResultFileName;
    QPushButton* m_pBtnBrowseControl;
    QPushButton* m_pBtnBrowseModel;
    QPushButton* m_pBtnBrowseOpt;
    QPushButton* m_pBtnBrowseResult;
    QPushButton* m_pBtnEditControl;
    QPushButton* m_pBtnEditModel;
    QPushButton* m_pBtnEditOpt;
    QSplitter* m_pSplitter;
    QGroupBox* m_pGroupBoxEditors;
    QFrame* m_pFrameEditors;
    QPushButton* m_pBtnFont;
    QPushButton* m_pBtnSaveAs;
    QPushButton* m_pBtnSave;
    QPushButton* m_pBtnCloseFile;
    QGroupBox* m_pGroupBoxOutput;
    KDSLogWindow* m_pLogWindow;
    QLabel* m_pLabelCommandLine;
    QLineEdit* m_pEditCommandLine;
    QPushButton* m_pBtnApply;
    QCheckBox* m_pCheckShowOutput;
    QCheckBox* m_pCheckShowEditors;
    QCheckBox* m_pCheckOpenOutFile;
    QCheckBox* m_pCheckAlwaysOnTop;
    QLabel* TextLabel1;
    QSpinBox* m_pSpinBoxMemory;
    QPushButton* m_pBtnRun;
    QPushButton* m_pBtnAbort;
    QPushButton* m_pBtnClose;

    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);
};

class KDSAnalysisControl : public QDialog, public Ui_KDSAnalysisControl_base {
    Q_OBJECT

public:
    KDSAnalysisControl();
    ~KDSAnalysisControl() override;

    // 1 Pelar, 2 Tessmar, 3 Gorim; any other type leaves the dialog
    // without a program ("no analysis engine specified").
    void SetAnalysisProgram(int type);
    int GetAnalysisProgram() const { return m_analysisProgram; }

    // Takes the document's model file as the model of the run when the
    // document was opened from a model file; offers to write other model
    // formats to a model file first.
    void TakeModelFileFromProject();
    // The viewpoint kept over the reloads of the result file after a run;
    // invalid at first and after every change of the model name.
    const VTLookAtSpec& GetViewpoint() const { return m_viewpoint; }
    void SetViewpoint(const VTLookAtSpec& viewpoint) { m_viewpoint = viewpoint; }

    // The editor of the current page when that page is enabled, else null.
    KDSTextEditor* GetCurrentEditor() const;
    KDSTextEditor* GetControlEditor() const { return m_pEditorControl; }
    KDSTextEditor* GetModelEditor() const { return m_pEditorModel; }
    KDSTextEditor* GetOptionalEditor() const { return m_pEditorOpt; }
    QTabWidget* GetEditorTabs() const { return m_pTabWidget; }

    QString GetControlFileName() const;
    QString GetModelFileName() const;
    QString GetOptionalFileName() const;
    QString GetResultFileName() const;
    // The control field gets the name; `closeEditor` first closes the
    // control editor's text (a cancel ends here), `setEditorName` makes the
    // name the editor's, `setDefaultResult` sets the result to "res" in the
    // control file's folder unless the result already lies there.
    void SetControlFileName(const QString& name, bool setDefaultResult, bool closeEditor, bool setEditorName);
    void SetModelFileName(const QString& name);
    void SetResultFileName(const QString& name);
    void SetDefaultResultFileName(const QString& folder);
    // A generated control text, put into the control editor as a new text
    // that is always saved under a name asked for.
    void SetControlFileText(const QString& text);

    // The run's listing file: the result's folder and base name with ".out"
    // for a ".raf" result, else the result's name with ".out".
    QString GetOutputFileName() const;
    // Saves each modified editor (control, model, optional); false at the
    // first save that fails or is cancelled.
    bool SaveModifiedFiles();
    // Checks the names before a run and asks where needed; true when the
    // run may start.
    bool CheckInput();
    // Starts the program with the names and the memory; true when it runs.
    bool RunAnalysis(const VTString& control, const VTString& model, const VTString& optional,
                     const VTString& result, int memory);
    // The error block of the listing file (from the first line whose first
    // word holds a "*" and whose second word is "ERROR" on); false when the
    // file holds none or cannot be read.
    bool ReadOutputFileErrors(QString& text) const;
    // The same for the listing's bytes.
    static bool FindOutputFileErrors(const QByteArray& listing, QString& text);
    // One delivery of the program's output as shown: cleaned
    // (KDSCleanProcessOutput), then a blank and the answer sent, when there
    // is one.
    static QString FormatOutputDelivery(const QByteArray& output, const VTString& answer);

    KDSAnalysisProcess* GetProcess() const { return m_pProcess; }
    bool IsAbortSet() const { return m_bAbort; }

public slots:
    void SlotBrowseControl();
    void SlotBrowseModel();
    void SlotBrowseOpt();
    void SlotBrowseResult();
    void SlotRunAnalysis();
    void SlotApply();
    void SlotEditControl();
    void SlotEditModel();
    void SlotEditOpt();
    void SlotControlFileModified(bool modified);
    void SlotModelFileModified(bool modified);
    void SlotOptFileModified(bool modified);
    void SlotCurrentTabChanged(int index);
    void SlotSelectFont();
    void SlotSave();
    void SlotSaveAs();
    void SlotCloseFile();
    void SlotShowOutputWindow(bool show);
    void SlotShowEditors(bool show);
    void SlotSetAlwaysOnTop(bool on);
    void SlotInvalidateViewpoint();
    void SlotSetControlFileNameFromEdit();
    void SlotAnalysisProcessReadStdout();
    void SlotAnalysisProcessAbort();
    void SlotAnalysisProcessExited(int exitCode, QProcess::ExitStatus exitStatus);

protected:
    void showEvent(QShowEvent* event) override;

private:
    enum { PAGE_CONTROL = 0, PAGE_MODEL = 1, PAGE_OPTIONAL = 2 };

    void InitControls();
    void GrowForEditorPage();
    KDSTextEditor* EditorOfPage(int page) const;
    QLineEdit* FieldOfPage(int page) const;
    // False, the name unchanged, when the user cancels.
    bool BrowseOpenFile(QString& name, const QString& filter, const QString& caption);
    bool BrowseSaveFile(QString& name, const QString& filter, const QString& caption);
    // The common part of the three Edit buttons.
    void EditFile(int page);
    // Save (or Save As) of a page's editor; the field shows the saved name.
    bool SaveEditorFile(int page, bool saveAs);
    bool SaveControlFile(bool saveAs) { return SaveEditorFile(PAGE_CONTROL, saveAs); }
    bool SaveModelFile(bool saveAs) { return SaveEditorFile(PAGE_MODEL, saveAs); }
    bool SaveOptionalFile(bool saveAs) { return SaveEditorFile(PAGE_OPTIONAL, saveAs); }
    void CloseOptionalFile();
    void UpdateEditorButtons(KDSTextEditor* editor);
    // The idle (false) or running state of the run widgets.
    void SetRunningState(bool running);
    void SendCommandLine();

    KDSAnalysisProcess* m_pProcess;
    bool m_bAbort;
    VTLookAtSpec m_viewpoint;
    int m_analysisProgram;
    bool m_bNewControlText;
    QString m_rememberedFolder;
    QTabWidget* m_pTabWidget;
    KDSTextEditor* m_pEditorControl;
    KDSTextEditor* m_pEditorModel;
    KDSTextEditor* m_pEditorOpt;
    // Set once the dialog has been shown: it sizes itself for its editors then.
    bool m_bShownOnce;
};

// Whether results may not be written to the path: it lies in a program
// folder of the system (the folders of the variables PROGRAMFILES(X86) and
// PROGRAMFILES, where set), or its folder exists and cannot be written.
bool KDSIsInProgramFilesFolder(const QString& path);
