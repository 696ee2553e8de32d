/*
 * Builds the run dialog's widgets in code and drives one child process per run. SetUtility loads a
 * catalogue entry. Run settles the working folder, creates a QProcess and starts it. The process's
 * signals then stream its standard output into the output pane, report a failed start and end the
 * run. While m_pProcess is set, the dialog counts as running: Run refuses a second start, Escape
 * does nothing, and closing asks first, then aborts and lets slot_WorkerProcessFinished close the
 * dialog through m_closeAfterEnd. DeleteProcess and the destructor disconnect the process before
 * closing it, so its last signals reach no slot.
 */
#include "KDSUtilityRunDialog.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QSpacerItem>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "KDSApplication.h"
#include "KDSChildProcess.h"
#include "KDSDialogService.h"
#include "KDSGUIServices.h"
#include "KDSMainWindow.h"
#include "KDSQStringToVTString.h"
#include "KDSUtilityInfo.h"

namespace {

// Buttons are not auto-default, so Enter reaches only the button made default on purpose: Run
// while idle, Apply while running.
QPushButton* NewRunDialogButton(QWidget* parent, const char* name) {
    QPushButton* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
}

QLabel* NewRunDialogLabel(QWidget* parent, const char* name) {
    QLabel* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(false);
    return label;
}

// Used by SetUtility with the stored program file and by each Run with the file it is given; the
// name is decoded as Latin-1.
QString RunDialogTitle(const VTString& programFile) {
    return QStringLiteral("Run Utility - ") + QString::fromLatin1(programFile.GetStr());
}

// The application's current folder with native separators.
QString CurrentFolderText() { return QDir::toNativeSeparators(QDir::currentPath()); }

}  // namespace

// Lays out the output pane on top and a "Run" group below it. The group holds the parameter
// description, a folder row (label, Select, spacer, Editor) and an "Input" grid. Row 0 of the grid
// holds the parameters, Run and Abort; row 1 holds standard input, Browse, Apply and Close. Every
// widget gets an object name, and the texts come last from retranslateUi.
void Ui_KDSUtilityRunDialog_base::setupUi(QDialog* dialog) {
    // A name the dialog already has is kept.
    if (dialog->objectName().isEmpty()) dialog->setObjectName(QStringLiteral("KDSUtilityRunDialog_base"));
    dialog->resize(925, 646);
    dialog->setSizeGripEnabled(true);

    vboxLayout = new QVBoxLayout(dialog);
    vboxLayout->setObjectName(QStringLiteral("vboxLayout"));
    vboxLayout->setSpacing(6);
    vboxLayout->setContentsMargins(11, 11, 11, 11);

    m_pTextEditOutput = new QTextEdit(dialog);
    m_pTextEditOutput->setObjectName(QStringLiteral("m_pTextEditOutput"));
    vboxLayout->addWidget(m_pTextEditOutput);

    m_pGroupBoxRun = new QGroupBox(dialog);
    m_pGroupBoxRun->setObjectName(QStringLiteral("m_pGroupBoxRun"));
    QVBoxLayout* runLayout = new QVBoxLayout(m_pGroupBoxRun);
    runLayout->setSpacing(6);
    m_pLabelParamDescrCaption = NewRunDialogLabel(m_pGroupBoxRun, "m_pLabelParamDescrCaption");
    runLayout->addWidget(m_pLabelParamDescrCaption);
    m_pTextEditParamDescription = new QTextEdit(m_pGroupBoxRun);
    m_pTextEditParamDescription->setObjectName(QStringLiteral("m_pTextEditParamDescription"));
    m_pTextEditParamDescription->setMaximumHeight(100);
    runLayout->addWidget(m_pTextEditParamDescription);
    QHBoxLayout* folderRow = new QHBoxLayout();
    folderRow->setSpacing(6);
    m_pLabelCurrentDir = NewRunDialogLabel(m_pGroupBoxRun, "m_pLabelCurrentDir");
    m_pLabelCurrentDir->setFrameShape(QFrame::Panel);
    m_pLabelCurrentDir->setFrameShadow(QFrame::Raised);
    folderRow->addWidget(m_pLabelCurrentDir);
    m_pBtnSelect = NewRunDialogButton(m_pGroupBoxRun, "m_pBtnSelect");
    folderRow->addWidget(m_pBtnSelect);
    folderRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_pBtnEditor = NewRunDialogButton(m_pGroupBoxRun, "m_pBtnEditor");
    folderRow->addWidget(m_pBtnEditor);
    runLayout->addLayout(folderRow);

    groupBox2 = new QGroupBox(m_pGroupBoxRun);
    groupBox2->setObjectName(QStringLiteral("groupBox2"));
    QGridLayout* grid = new QGridLayout(groupBox2);
    grid->setSpacing(6);
    m_pLabelParameters = NewRunDialogLabel(groupBox2, "m_pLabelParameters");
    grid->addWidget(m_pLabelParameters, 0, 0);
    m_pEditParameter = new QLineEdit(groupBox2);
    m_pEditParameter->setObjectName(QStringLiteral("m_pEditParameter"));
    // The parameter edit spans columns 1 and 2, so it lines up with the input edit and the Browse
    // button below it.
    grid->addWidget(m_pEditParameter, 0, 1, 1, 2);
    m_pBtnRun = NewRunDialogButton(groupBox2, "m_pBtnRun");
    grid->addWidget(m_pBtnRun, 0, 3);
    m_pBtnAbort = NewRunDialogButton(groupBox2, "m_pBtnAbort");
    grid->addWidget(m_pBtnAbort, 0, 4);
    m_pLabelStandardInput = NewRunDialogLabel(groupBox2, "m_pLabelStandardInput");
    grid->addWidget(m_pLabelStandardInput, 1, 0);
    m_pEditInput = new QLineEdit(groupBox2);
    m_pEditInput->setObjectName(QStringLiteral("m_pEditInput"));
    grid->addWidget(m_pEditInput, 1, 1);
    m_pBtnBrowse = NewRunDialogButton(groupBox2, "m_pBtnBrowse");
    grid->addWidget(m_pBtnBrowse, 1, 2);
    m_pBtnApply = NewRunDialogButton(groupBox2, "m_pBtnApply");
    grid->addWidget(m_pBtnApply, 1, 3);
    m_pBtnClose = NewRunDialogButton(groupBox2, "m_pBtnClose");
    grid->addWidget(m_pBtnClose, 1, 4);
    runLayout->addWidget(groupBox2);
    vboxLayout->addWidget(m_pGroupBoxRun);

    // Tab moves from the parameters through the run and input controls to Close, then to the
    // folder buttons.
    QWidget::setTabOrder(m_pEditParameter, m_pBtnRun);
    QWidget::setTabOrder(m_pBtnRun, m_pBtnAbort);
    QWidget::setTabOrder(m_pBtnAbort, m_pEditInput);
    QWidget::setTabOrder(m_pEditInput, m_pBtnBrowse);
    QWidget::setTabOrder(m_pBtnBrowse, m_pBtnApply);
    QWidget::setTabOrder(m_pBtnApply, m_pBtnClose);
    QWidget::setTabOrder(m_pBtnClose, m_pBtnSelect);
    QWidget::setTabOrder(m_pBtnSelect, m_pBtnEditor);

    retranslateUi(dialog);
}

// Every text and shortcut goes through QCoreApplication::translate under the form's context, so a
// translation can change a mnemonic together with its shortcut.
void Ui_KDSUtilityRunDialog_base::retranslateUi(QDialog* dialog) {
    const char* context = "KDSUtilityRunDialog_base";
    auto tr = [context](const char* text) { return QCoreApplication::translate(context, text); };
    dialog->setWindowTitle(tr("Run Utility"));
    m_pGroupBoxRun->setTitle(tr("Run"));
    m_pLabelParamDescrCaption->setText(tr("Description of parameters:"));
    m_pLabelCurrentDir->setText(tr("Start in:"));
    m_pBtnSelect->setText(tr("&Select..."));
    m_pBtnSelect->setShortcut(QKeySequence(tr("Alt+S")));
    m_pBtnEditor->setText(tr("&Editor..."));
    m_pBtnEditor->setShortcut(QKeySequence(tr("Alt+E")));
    groupBox2->setTitle(tr("Input"));
    m_pLabelParameters->setText(tr("Parameters:"));
    m_pBtnRun->setText(tr("&Run"));
    m_pBtnRun->setShortcut(QKeySequence(tr("Alt+R")));
    m_pBtnAbort->setText(tr("A&bort"));
    m_pBtnAbort->setShortcut(QKeySequence(tr("Alt+B")));
    m_pLabelStandardInput->setText(tr("Standard input:"));
    m_pBtnBrowse->setText(tr("Bro&wse..."));
    m_pBtnBrowse->setShortcut(QKeySequence(tr("Alt+W")));
    m_pBtnApply->setText(tr("&Apply"));
    m_pBtnApply->setShortcut(QKeySequence(tr("Alt+A")));
    m_pBtnClose->setText(tr("&Close"));
    m_pBtnClose->setShortcut(QKeySequence(tr("Alt+C")));
}

// The flags give a title bar, a system menu and a close button only. The output pane is read-only,
// uses a fixed-pitch font and does not wrap, so columns in a program's output stay aligned.
KDSUtilityRunDialog::KDSUtilityRunDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_pProcess(nullptr),
      m_closeAfterEnd(false) {
    setupUi(this);
    m_pTextEditOutput->setReadOnly(true);
    m_pTextEditOutput->setFont(QFont(QStringLiteral("Courier"), 8));
    m_pTextEditOutput->setLineWrapMode(QTextEdit::NoWrap);
    QPalette palette = m_pTextEditParamDescription->palette();
    palette.setColor(QPalette::Base, QColor(204, 195, 180));
    m_pTextEditParamDescription->setPalette(palette);
    // Run stays off until SetUtility enables it, and the input row stays off until
    // SetRunningState(true).
    for (QWidget* widget : {static_cast<QWidget*>(m_pBtnRun), static_cast<QWidget*>(m_pBtnAbort),
                            static_cast<QWidget*>(m_pLabelStandardInput), static_cast<QWidget*>(m_pEditInput),
                            static_cast<QWidget*>(m_pBtnBrowse), static_cast<QWidget*>(m_pBtnApply)})
        widget->setEnabled(false);
    m_pBtnApply->setDefault(false);

    connect(m_pBtnRun, SIGNAL(clicked()), this, SLOT(SlotRun()));
    connect(m_pBtnAbort, SIGNAL(clicked()), this, SLOT(SlotAbort()));
    connect(m_pBtnApply, SIGNAL(clicked()), this, SLOT(SlotSendStandardInput()));
    connect(m_pBtnBrowse, SIGNAL(clicked()), this, SLOT(SlotBrowse()));
    connect(m_pBtnSelect, SIGNAL(clicked()), this, SLOT(SlotSelectFolder()));
    connect(m_pBtnEditor, SIGNAL(clicked()), this, SLOT(SlotOpenInEditor()));
    // Close goes through close(), so closeEvent can ask before a running program is stopped.
    connect(m_pBtnClose, SIGNAL(clicked()), this, SLOT(close()));
}

KDSUtilityRunDialog::~KDSUtilityRunDialog() {
    if (m_pProcess) {
        // Closing stops a program still running; its end reaches no slot.
        m_pProcess->disconnect(this);
        m_pProcess->close();
        delete m_pProcess;
        m_pProcess = nullptr;
    }
}

// The stored program file is what the Run button starts and what titles and messages name. The
// parameter widgets are enabled, and the description is shown, only when m_hasParameter is
// nonzero. No path returns false.
bool KDSUtilityRunDialog::SetUtility(const KDSUtilityInfo& info) {
    m_programFile = info.m_programFile;
    setWindowTitle(RunDialogTitle(m_programFile));
    m_pEditParameter->setText(QString::fromLatin1(info.m_parameter.GetStr()));
    m_pTextEditParamDescription->setText(QString::fromLatin1(info.m_parameterInfo.GetStr()));
    m_pBtnRun->setEnabled(true);
    m_pBtnAbort->setEnabled(false);
    UpdateFolderLabel();
    const bool hasParameter = info.m_hasParameter != 0;
    SetParameterInputsEnabled(hasParameter);
    m_pLabelParamDescrCaption->setVisible(hasParameter);
    m_pTextEditParamDescription->setVisible(hasParameter);
    // The parameters are what the user fills first.
    if (hasParameter) m_pEditParameter->setFocus();
    return true;
}

// Run is the default button only when parameters can be typed, so Enter in the parameter edit
// starts the program.
void KDSUtilityRunDialog::SetParameterInputsEnabled(bool enabled) {
    m_pLabelParamDescrCaption->setEnabled(enabled);
    m_pTextEditParamDescription->setEnabled(enabled);
    m_pLabelParameters->setEnabled(enabled);
    m_pEditParameter->setEnabled(enabled);
    m_pBtnRun->setDefault(enabled);
}

// Until a folder is chosen, the current folder is read at each call, so the label and the file
// dialogs follow any change to it.
VTString KDSUtilityRunDialog::GetWorkingFolder() const {
    if (!m_workingFolder.IsEmpty()) return m_workingFolder;
    return KDSQPathToVTString(CurrentFolderText());
}

void KDSUtilityRunDialog::UpdateFolderLabel() {
    m_pLabelCurrentDir->setText(QStringLiteral("Start in: ") + KDSVTPathToQString(GetWorkingFolder()));
}

// A cancelled dialog gives an empty string, which leaves m_workingFolder and the label unchanged.
bool KDSUtilityRunDialog::SelectFolder() {
    const QString folder = KDSGetDialogService()->GetExistingDirectory(this, QStringLiteral("Select Folder"),
                                                                       KDSVTPathToQString(GetWorkingFolder()));
    if (folder.isEmpty()) return false;
    m_workingFolder = KDSQPathToVTString(QDir::toNativeSeparators(folder));
    UpdateFolderLabel();
    return true;
}

// There is no quoting, so a blank inside a path splits it. Example: "  -a  b " is trimmed to "-a
// b" and splits into "-a", "" and "b", so the program receives an empty argument.
QStringList KDSUtilityRunDialog::SplitParameters(const QString& parameters) {
    const QString trimmed = parameters.trimmed();
    if (trimmed.isEmpty()) return QStringList();
    return trimmed.split(QChar(' '), Qt::KeepEmptyParts);
}

// With no folder chosen, the user is asked first. Yes (0) opens the folder choice, and cancelling
// it stops the run. No (1) runs in the current folder. The signals are connected before start, so
// a start that fails still reaches SlotProcessError. True means only that the start was attempted.
bool KDSUtilityRunDialog::Run(const VTString& programFile) {
    if (m_pProcess || programFile.IsBlank()) return false;
    const QString title = RunDialogTitle(programFile);
    if (m_workingFolder.IsEmpty()) {
        const QString question =
            QStringLiteral("You haven't selected a working folder for the utility.\n") +
            QStringLiteral("The current folder is \"%1\".\n").arg(CurrentFolderText()) +
            QStringLiteral("The utility will start in this folder and assume that input and output files are "
                           "located there,\n") +
            QStringLiteral("unless file names are given as absolute paths or paths relative to this folder.\n\n") +
            QStringLiteral("Would you like to select a different folder?");
        const int answer = KDSGetDialogService()->ShowMessageBox(this, KDSDialogService::WARNING, title, question,
                                                                 QStringList() << "Yes" << "No" << "Cancel", 0);
        // Escape (no button) counts as Cancel.
        if (answer != 0 && answer != 1) return false;
        // Only Yes needs a folder; No goes on with m_workingFolder empty.
        if (answer == 0 && !SelectFolder()) return false;
    }
    m_pTextEditOutput->clear();
    setWindowTitle(title);

    m_pProcess = new QProcess(this);
    // An empty working folder falls back to the current folder, which matches what
    // GetWorkingFolder shows.
    m_pProcess->setWorkingDirectory(m_workingFolder.IsEmpty() ? QDir::currentPath()
                                                              : KDSVTPathToQString(m_workingFolder));
    connect(m_pProcess, SIGNAL(finished(int, QProcess::ExitStatus)), this,
            SLOT(slot_WorkerProcessFinished(int, QProcess::ExitStatus)));
    connect(m_pProcess, SIGNAL(readyReadStandardOutput()), this, SLOT(SlotAnalysisProcessReadStdout()));
    connect(m_pProcess, SIGNAL(errorOccurred(QProcess::ProcessError)), this,
            SLOT(SlotProcessError(QProcess::ProcessError)));
    // The arguments are read from the parameter edit at each run, so edits made after a previous
    // run take effect.
    const QStringList arguments = SplitParameters(m_pEditParameter->text());

    // The program file is looked up with the application folder as a second place to search; an
    // empty result ends the run before any start.
    const QString program = KDSFindProgramFile(KDSVTPathToQString(programFile), KDSApplicationFolder());
    if (program.isEmpty()) {
        ReportStartFailure(QStringLiteral("The program was not found."));
        return false;
    }
    // The running state is set before start, so the idle state that ReportStartFailure sets comes
    // last, whenever the error is delivered.
    SetRunningState(true);
    // A start that fails is reported through SlotProcessError.
    m_pProcess->start(program, arguments, QIODevice::ReadWrite);
    return true;
}

// While running, Run and Close are off, Abort and the standard-input row are on, Apply is the
// default button and the input edit gets focus. While idle, Run is enabled only for a non-blank
// program file and is the default button again.
void KDSUtilityRunDialog::SetRunningState(bool running) {
    if (running) {
        m_pBtnRun->setEnabled(false);
        m_pBtnAbort->setEnabled(true);
        m_pBtnClose->setEnabled(false);
    } else {
        m_pBtnRun->setEnabled(!m_programFile.IsBlank());
        m_pBtnRun->setDefault(true);
        m_pBtnAbort->setEnabled(false);
        m_pBtnClose->setEnabled(true);
    }
    m_pLabelStandardInput->setEnabled(running);
    m_pEditInput->setEnabled(running);
    m_pBtnBrowse->setEnabled(running);
    m_pBtnApply->setEnabled(running);
    m_pBtnApply->setDefault(running);
    if (running) {
        m_pEditInput->setFocus();
    } else {
        m_pLabelParamDescrCaption->setEnabled(true);
        m_pTextEditParamDescription->setEnabled(true);
        m_pLabelParameters->setEnabled(true);
        m_pEditParameter->setEnabled(true);
    }
}

// Disconnecting first keeps the finished signal that close() may raise from re-entering
// slot_WorkerProcessFinished. The object is deleted later because this can run inside a slot
// called by the process's own signal. Nulling the pointer lets Run start again and makes the other
// slots return early.
void KDSUtilityRunDialog::DeleteProcess() {
    if (!m_pProcess) return;
    m_pProcess->disconnect(this);
    m_pProcess->close();
    m_pProcess->deleteLater();
    m_pProcess = nullptr;
}

// The message is built from m_programFile before the process is deleted. It goes to the output
// pane and to the command window, and the dialog then returns to idle.
void KDSUtilityRunDialog::ReportStartFailure(const QString& reason) {
    const QString text = QStringLiteral("Couldn't start utility '%1'.\n%2")
                             .arg(QString::fromLatin1(m_programFile.GetStr()), reason);
    DeleteProcess();
    AppendOutput(text);
    KDSGUIServices::PrintError(KDSGetGUIServices(), KDSQStringToVTString(text));
    SetRunningState(false);
}

void KDSUtilityRunDialog::SlotProcessError(QProcess::ProcessError error) {
    // Only FailedToStart is handled here; a crash still ends with the finished signal. The error
    // text is taken before ReportStartFailure deletes the process.
    if (error != QProcess::FailedToStart || !m_pProcess) return;
    ReportStartFailure(m_pProcess->errorString());
}

// append starts a new paragraph on each call, so every chunk read from the program begins on a new
// line.
void KDSUtilityRunDialog::AppendOutput(const QString& text) {
    m_pTextEditOutput->append(text);
    m_pTextEditOutput->ensureCursorVisible();
}

void KDSUtilityRunDialog::SlotAnalysisProcessReadStdout() {
    if (!m_pProcess) return;
    // Only standard output is connected and read. Everything buffered is taken at once and passed
    // through KDSCleanProcessOutput; an empty result adds nothing.
    const QString text = KDSCleanProcessOutput(m_pProcess->readAllStandardOutput());
    if (!text.isEmpty()) AppendOutput(text);
}

// The line is sent as Latin-1 with a newline. Its echo loses trailing blanks and is inserted at
// the end of the output instead of appended, so it follows the program's prompt on the same line.
// Example: "12  " sends "12  \n" and shows "12".
void KDSUtilityRunDialog::SlotSendStandardInput() {
    if (!m_pProcess) return;
    const QString line = m_pEditInput->text();
    m_pProcess->write((line + QStringLiteral("\n")).toLatin1());
    QString shown = line;
    int end = shown.size();
    while (end > 0 && shown.at(end - 1).isSpace()) --end;
    shown.truncate(end);
    m_pTextEditOutput->moveCursor(QTextCursor::End);
    m_pTextEditOutput->insertPlainText(shown);
    m_pTextEditOutput->ensureCursorVisible();
    m_pEditInput->clear();
}

// The chosen file is added to the standard-input text: trailing blanks are cut, one blank
// separates it from any existing text, and a file in exactly the working folder is added by bare
// name. Example: folder C:\w, text "a ", choice C:\w\b.txt gives "a b.txt". Any other folder text,
// even one differing only in case, gives the full path.
void KDSUtilityRunDialog::SlotBrowse() {
    const QString workingFolder = KDSVTPathToQString(GetWorkingFolder());
    const QString chosen = KDSGetDialogService()->GetOpenFileName(this, QStringLiteral("Select File"), workingFolder,
                                                                  QStringLiteral("All files (*.*)"));
    if (chosen.isEmpty()) return;
    const QString path = QDir::toNativeSeparators(chosen);
    QString line = m_pEditInput->text();
    int end = line.size();
    while (end > 0 && line.at(end - 1).isSpace()) --end;
    line.truncate(end);
    if (!line.trimmed().isEmpty()) line += QChar(' ');
    const QFileInfo info(path);
    const QString folder = QDir::toNativeSeparators(info.path());
    line += folder == workingFolder ? info.fileName() : path;
    m_pEditInput->setText(line);
}

void KDSUtilityRunDialog::SlotRun() { Run(m_programFile); }

void KDSUtilityRunDialog::SlotAbort() { Abort(); }

void KDSUtilityRunDialog::SlotSelectFolder() { SelectFolder(); }

// Nothing happens without a main window; otherwise the text-file opener is given the working
// folder.
void KDSUtilityRunDialog::SlotOpenInEditor() {
    KDSMainWindow* mainWindow = KDSGetMainWindow();
    if (!mainWindow) return;
    const VTString folder = GetWorkingFolder();
    mainWindow->OpenTextFile(nullptr, &folder);
}

// Abort changes no widget state; the dialog returns to idle only when the finished signal arrives.
// The kill timer has the process as its context, so once the process is deleted the pending kill
// is dropped.
void KDSUtilityRunDialog::Abort() {
    if (!m_pProcess) return;
    QString text = QStringLiteral("Abortion selected.\nTrying to terminate '%1'...")
                       .arg(QString::fromLatin1(m_programFile.GetStr()));
    AppendOutput(KDSCleanProcessOutput(text.toLatin1()));
    m_pProcess->terminate();
    QTimer::singleShot(KDS_ABORT_KILL_DELAY_MS, m_pProcess, &QProcess::kill);
}

// The exit code and status are not used. After DeleteProcess, close() passes closeEvent, which is
// how a close confirmed during a run completes.
void KDSUtilityRunDialog::slot_WorkerProcessFinished(int, QProcess::ExitStatus) {
    // What the program wrote last is shown before its end.
    SlotAnalysisProcessReadStdout();
    DeleteProcess();
    SetRunningState(false);
    if (m_closeAfterEnd) {
        close();
        return;
    }
    VTString text;
    text.Format("Utility '%s' finished.\nClick Run button to run it once more.", m_programFile.GetStr());
    KDSGUIServices::PrintInfo(KDSGetGUIServices(), text, true);
}

// While a program runs, the close is always refused here. Yes (No is the default) sets
// m_closeAfterEnd and aborts, and the dialog closes when the program's end arrives.
void KDSUtilityRunDialog::closeEvent(QCloseEvent* event) {
    if (!m_pProcess) {
        QDialog::closeEvent(event);
        return;
    }
    event->ignore();
    const int answer = KDSGetDialogService()->ShowMessageBox(
        this, KDSDialogService::WARNING, QStringLiteral("Close dialog"),
        QStringLiteral("You are currently running a utility.\n") +
            QStringLiteral("Closing this dialog will kill the process. Are you sure you want to do this?"),
        QStringList() << "Yes" << "No", 1);
    if (answer != 0) return;
    m_closeAfterEnd = true;
    Abort();
}

// Escape calls reject, which would hide the dialog without closeEvent's question, so it does
// nothing while a program runs.
void KDSUtilityRunDialog::reject() {
    if (m_pProcess) return;
    QDialog::reject();
}
