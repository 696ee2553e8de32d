/*
 * Builds a dialog that collects the control, model, optional and result file names of an analysis,
 * lets the user edit the first three in tabbed text editors, and runs an external analysis program
 * as a child process. setupUi creates and lays out the form, the constructor adds the three editor
 * pages and connects each button to its slot, and SetAnalysisProgram picks titles and labels by
 * program type 1 to 3. A run goes SlotRunAnalysis, SaveModifiedFiles, CheckInput, RunAnalysis;
 * RunAnalysis owns m_pProcess, whose output flows into the log window while typed lines go to its
 * input. SlotAnalysisProcessExited reports the end, shows error blocks from the listing file and
 * opens the results. m_bAbort, m_bNewControlText and m_rememberedFolder carry state between these
 * slots.
 */
#include "KDSAnalysisControl.h"

#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDesktopWidget>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QSpacerItem>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <cfloat>

#include "KDSAnalysisFileSet.h"
#include "KDSAnalysisProcess.h"
#include "KDSApplication.h"
#include "KDSChildProcess.h"
#include "KDSCommandHandler.h"
#include "KDSCommandModuleFile.h"
#include "KDSDialogService.h"
#include "KDSFileOpener.h"
#include "KDSGUIServices.h"
#include "KDSLogWindow.h"
#include "KDSMainWindow.h"
#include "KDSProject.h"
#include "KDSQStringToVTString.h"
#include "KDSTextEditor.h"
#include "KDSView.h"

namespace {

// Filter for the control, model and default optional file dialogs, and for writing a model in
// TakeModelFileFromProject.
const char* const kFemFilter = "FEM Files (*.fem)";

// Buttons are made with auto-default off, so Enter only triggers the button marked default (Run
// when idle, Apply while running, see SetRunningState).
QPushButton* NewAnalysisButton(QWidget* parent, const char* name) {
    QPushButton* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
}

QLabel* NewAnalysisLabel(QWidget* parent, const char* name) {
    QLabel* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

QLineEdit* NewAnalysisField(QWidget* parent, const char* name) {
    QLineEdit* field = new QLineEdit(parent);
    field->setObjectName(QString::fromLatin1(name));
    return field;
}

QCheckBox* NewAnalysisCheckBox(QWidget* parent, const char* name) {
    QCheckBox* box = new QCheckBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

// Every name written into a file field passes through here, so the fields show the platform's
// separators, e.g. "C:/jobs/a.fem" becomes "C:\jobs\a.fem" on Windows.
QString Native(const QString& name) { return QDir::toNativeSeparators(name); }

// The absolute folder of a name; empty for an empty name.
QString GetFolderOf(const QString& name) {
    // An empty name yields an empty folder rather than the current directory QFileInfo would give;
    // SetControlFileName and CheckInput rely on this when comparing folders.
    if (name.isEmpty()) return QString();
    return QFileInfo(name).absolutePath();
}

// Used as the title of the missing-input message in CheckInput.
QString ShortName() { return QString::fromLatin1(KDSGetShortAppName().GetStr()); }

// Words of a listing line end at blanks, tabs and commas.
bool IsWordEnd(char c) { return c == ' ' || c == '\t' || c == ','; }

// The next word of the line from `at` on (leading separators skipped).
QByteArray NextWord(const QByteArray& line, int* at) {
    // On return *at points just past the word, so repeated calls walk the line word by word; the
    // result is empty when only separators remain.
    int i = *at;
    while (i < line.size() && IsWordEnd(line[i])) ++i;
    const int start = i;
    while (i < line.size() && !IsWordEnd(line[i])) ++i;
    *at = i;
    return line.mid(start, i - start);
}

// Whether the line begins an error block: its first word holds a "*" and
// its second, without line end and upper-cased, is "ERROR".
bool BeginsErrorBlock(const QByteArray& line) {
    int at = 0;
    const QByteArray first = NextWord(line, &at);
    // A line with no "*" in its first word never starts a block, whatever follows.
    if (!first.contains('*')) return false;
    QByteArray second = NextWord(line, &at);
    while (!second.isEmpty() && (second.endsWith('\n') || second.endsWith('\r'))) second.chop(1);
    return second.toUpper() == "ERROR";
}

}  // namespace

// --- the form -----------------------------------------------------------------

void Ui_KDSAnalysisControl_base::setupUi(QDialog* dialog) {
    // A name already given to the dialog is kept; only an unnamed dialog gets the form's name.
    if (dialog->objectName().isEmpty()) dialog->setObjectName(QStringLiteral("KDSAnalysisControl_base"));
    dialog->resize(722, 588);
    dialog->setSizeGripEnabled(true);
    QVBoxLayout* top = new QVBoxLayout(dialog);
    top->setSpacing(6);
    top->setContentsMargins(11, 11, 11, 11);

    GroupBox2 = new QGroupBox(dialog);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    QGridLayout* files = new QGridLayout(GroupBox2);
    files->setSpacing(6);
    m_pLabelControl = NewAnalysisLabel(GroupBox2, "m_pLabelControl");
    m_pLabelModel = NewAnalysisLabel(GroupBox2, "m_pLabelModel");
    m_pLabelOptional = NewAnalysisLabel(GroupBox2, "m_pLabelOptional");
    m_pLabelResult = NewAnalysisLabel(GroupBox2, "m_pLabelResult");
    m_pEditControlFileName = NewAnalysisField(GroupBox2, "m_pEditControlFileName");
    m_pEditModelFileName = NewAnalysisField(GroupBox2, "m_pEditModelFileName");
    m_pEditOptFileName = NewAnalysisField(GroupBox2, "m_pEditOptFileName");
    m_pEditResultFileName = NewAnalysisField(GroupBox2, "m_pEditResultFileName");
    m_pBtnBrowseControl = NewAnalysisButton(GroupBox2, "m_pBtnBrowseControl");
    m_pBtnBrowseModel = NewAnalysisButton(GroupBox2, "m_pBtnBrowseModel");
    m_pBtnBrowseOpt = NewAnalysisButton(GroupBox2, "m_pBtnBrowseOpt");
    m_pBtnBrowseResult = NewAnalysisButton(GroupBox2, "m_pBtnBrowseResult");
    m_pBtnEditControl = NewAnalysisButton(GroupBox2, "m_pBtnEditControl");
    m_pBtnEditModel = NewAnalysisButton(GroupBox2, "m_pBtnEditModel");
    m_pBtnEditOpt = NewAnalysisButton(GroupBox2, "m_pBtnEditOpt");
    // The four file rows share one layout; the result row has no Edit button, hence the nullptr in
    // the edit list and the check in the loop.
    QLabel* labels[] = {m_pLabelControl, m_pLabelModel, m_pLabelOptional, m_pLabelResult};
    QLineEdit* fields[] = {m_pEditControlFileName, m_pEditModelFileName, m_pEditOptFileName, m_pEditResultFileName};
    QPushButton* browse[] = {m_pBtnBrowseControl, m_pBtnBrowseModel, m_pBtnBrowseOpt, m_pBtnBrowseResult};
    QPushButton* edit[] = {m_pBtnEditControl, m_pBtnEditModel, m_pBtnEditOpt, nullptr};
    for (int row = 0; row < 4; ++row) {
        labels[row]->setBuddy(fields[row]);
        // Browse buttons are kept narrow since they only show "...".
        browse[row]->setMaximumWidth(30);
        files->addWidget(labels[row], row, 0);
        files->addWidget(fields[row], row, 1);
        files->addWidget(browse[row], row, 2);
        if (edit[row]) files->addWidget(edit[row], row, 3);
    }
    top->addWidget(GroupBox2);

    m_pSplitter = new QSplitter(Qt::Vertical, dialog);
    m_pSplitter->setObjectName(QStringLiteral("m_pSplitter"));
    m_pSplitter->setOpaqueResize(true);
    m_pGroupBoxEditors = new QGroupBox(m_pSplitter);
    m_pGroupBoxEditors->setObjectName(QStringLiteral("m_pGroupBoxEditors"));
    m_pGroupBoxEditors->setCheckable(false);
    QVBoxLayout* editors = new QVBoxLayout(m_pGroupBoxEditors);
    editors->setSpacing(6);
    m_pFrameEditors = new QFrame(m_pGroupBoxEditors);
    m_pFrameEditors->setObjectName(QStringLiteral("m_pFrameEditors"));
    m_pFrameEditors->setFrameShape(QFrame::StyledPanel);
    m_pFrameEditors->setFrameShadow(QFrame::Raised);
    m_pFrameEditors->setLineWidth(0);
    editors->addWidget(m_pFrameEditors);
    QHBoxLayout* editorButtons = new QHBoxLayout();
    editorButtons->setSpacing(6);
    m_pBtnFont = NewAnalysisButton(m_pGroupBoxEditors, "m_pBtnFont");
    m_pBtnSaveAs = NewAnalysisButton(m_pGroupBoxEditors, "m_pBtnSaveAs");
    m_pBtnSave = NewAnalysisButton(m_pGroupBoxEditors, "m_pBtnSave");
    m_pBtnCloseFile = NewAnalysisButton(m_pGroupBoxEditors, "m_pBtnCloseFile");
    editorButtons->addWidget(m_pBtnFont);
    editorButtons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    editorButtons->addWidget(m_pBtnSaveAs);
    editorButtons->addWidget(m_pBtnSave);
    editorButtons->addWidget(m_pBtnCloseFile);
    editors->addLayout(editorButtons);
    m_pGroupBoxOutput = new QGroupBox(m_pSplitter);
    m_pGroupBoxOutput->setObjectName(QStringLiteral("m_pGroupBoxOutput"));
    QVBoxLayout* output = new QVBoxLayout(m_pGroupBoxOutput);
    output->setSpacing(6);
    m_pLogWindow = new KDSLogWindow(m_pGroupBoxOutput);
    m_pLogWindow->setObjectName(QStringLiteral("m_pLogWindow"));
    output->addWidget(m_pLogWindow);
    top->addWidget(m_pSplitter, 1);
    // The editors take most of the splitter's height; the output below them
    // gets the rest.
    m_pSplitter->setStretchFactor(0, 3);
    m_pSplitter->setStretchFactor(1, 1);
    m_pSplitter->setSizes({300, 100});

    QGridLayout* bottom = new QGridLayout();
    bottom->setSpacing(6);
    m_pLabelCommandLine = NewAnalysisLabel(dialog, "m_pLabelCommandLine");
    m_pEditCommandLine = NewAnalysisField(dialog, "m_pEditCommandLine");
    m_pLabelCommandLine->setBuddy(m_pEditCommandLine);
    m_pBtnApply = NewAnalysisButton(dialog, "m_pBtnApply");
    bottom->addWidget(m_pLabelCommandLine, 0, 0);
    // The command line spans columns 1 to 9, matching the width of the checkbox, memory, Run,
    // Abort and Close row below it.
    bottom->addWidget(m_pEditCommandLine, 0, 1, 1, 9);
    bottom->addWidget(m_pBtnApply, 0, 10);
    m_pCheckShowOutput = NewAnalysisCheckBox(dialog, "m_pCheckShowOutput");
    m_pCheckShowEditors = NewAnalysisCheckBox(dialog, "m_pCheckShowEditors");
    m_pCheckOpenOutFile = NewAnalysisCheckBox(dialog, "m_pCheckOpenOutFile");
    m_pCheckAlwaysOnTop = NewAnalysisCheckBox(dialog, "m_pCheckAlwaysOnTop");
    TextLabel1 = NewAnalysisLabel(dialog, "TextLabel1");
    m_pSpinBoxMemory = new QSpinBox(dialog);
    m_pSpinBoxMemory->setObjectName(QStringLiteral("m_pSpinBoxMemory"));
    TextLabel1->setBuddy(m_pSpinBoxMemory);
    m_pBtnRun = NewAnalysisButton(dialog, "m_pBtnRun");
    m_pBtnAbort = NewAnalysisButton(dialog, "m_pBtnAbort");
    m_pBtnClose = NewAnalysisButton(dialog, "m_pBtnClose");
    bottom->addWidget(m_pCheckShowOutput, 1, 0);
    bottom->addWidget(m_pCheckShowEditors, 1, 1);
    bottom->addWidget(m_pCheckOpenOutFile, 1, 2);
    bottom->addWidget(m_pCheckAlwaysOnTop, 1, 3);
    bottom->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 4);
    bottom->addWidget(TextLabel1, 1, 5);
    bottom->addWidget(m_pSpinBoxMemory, 1, 6);
    bottom->addWidget(m_pBtnRun, 1, 7);
    bottom->addWidget(m_pBtnAbort, 1, 8);
    bottom->addWidget(m_pBtnClose, 1, 9, 1, 2);
    top->addLayout(bottom);

    // Focus moves through the widgets in this list's order; each pair of neighbours is chained by
    // the loop below.
    QWidget* order[] = {m_pEditControlFileName, m_pBtnBrowseControl, m_pBtnEditControl, m_pEditModelFileName,
                        m_pBtnBrowseModel, m_pBtnEditModel, m_pEditOptFileName, m_pBtnBrowseOpt, m_pBtnEditOpt,
                        m_pEditResultFileName, m_pBtnBrowseResult, m_pBtnSaveAs, m_pBtnSave, m_pBtnCloseFile,
                        m_pEditCommandLine, m_pBtnApply, m_pCheckShowOutput, m_pCheckShowEditors, m_pCheckOpenOutFile,
                        m_pCheckAlwaysOnTop, m_pSpinBoxMemory, m_pBtnRun, m_pBtnAbort, m_pBtnClose};
    for (size_t i = 1; i < sizeof order / sizeof order[0]; ++i) QWidget::setTabOrder(order[i - 1], order[i]);

    retranslateUi(dialog);
}

void Ui_KDSAnalysisControl_base::retranslateUi(QDialog* dialog) {
    const char* context = "KDSAnalysisControl_base";
    // All texts are looked up under the form's context, so translations keyed to
    // "KDSAnalysisControl_base" apply.
    auto tr = [context](const char* text) { return QCoreApplication::translate(context, text); };
    // Shortcuts go through translation too, so a translated text and its key can be changed
    // together.
    auto button = [&tr](QPushButton* b, const char* text, const char* shortcut) {
        b->setText(tr(text));
        b->setShortcut(QKeySequence(tr(shortcut)));
    };
    auto check = [&tr](QCheckBox* b, const char* text, const char* shortcut) {
        b->setText(tr(text));
        b->setShortcut(QKeySequence(tr(shortcut)));
    };
    dialog->setWindowTitle(tr("Analysis Control"));
    GroupBox2->setTitle(tr("Files"));
    m_pLabelControl->setText(tr("Co&ntrol:"));
    m_pLabelModel->setText(tr("&Model:"));
    m_pLabelOptional->setText(tr("(Opt&ional):"));
    m_pLabelResult->setText(tr("Res&ult:"));
    // The four browse buttons share one text and one shortcut.
    for (QPushButton* b : {m_pBtnBrowseControl, m_pBtnBrowseModel, m_pBtnBrowseOpt, m_pBtnBrowseResult})
        button(b, "&...", "Alt+.");
    for (QPushButton* b : {m_pBtnEditControl, m_pBtnEditModel, m_pBtnEditOpt}) button(b, "Edi&t", "Alt+T");
    m_pGroupBoxEditors->setTitle(tr("Editors"));
    button(m_pBtnFont, "Se&lect Font...", "Alt+L");
    button(m_pBtnSaveAs, "Sa&ve As...", "Alt+V");
    button(m_pBtnSave, "&Save", "Alt+S");
    button(m_pBtnCloseFile, "C&lose", "Alt+L");
    m_pGroupBoxOutput->setTitle(tr("Output"));
    m_pLabelCommandLine->setText(tr("Comman&d line:"));
    button(m_pBtnApply, "A&pply", "Alt+P");
    check(m_pCheckShowOutput, "&Output", "Alt+O");
    check(m_pCheckShowEditors, "&Editors", "Alt+E");
    check(m_pCheckOpenOutFile, "Open *.out &file", "Alt+F");
    check(m_pCheckAlwaysOnTop, "Al&ways on top", "Alt+W");
    TextLabel1->setText(tr("Memor&y:"));
    button(m_pBtnRun, "&Run", "Alt+R");
    button(m_pBtnAbort, "&Abort", "Alt+A");
    button(m_pBtnClose, "&Close", "Alt+C");
}

// --- construction -------------------------------------------------------------

KDSAnalysisControl::KDSAnalysisControl()
    : QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_pProcess(nullptr),
      m_bAbort(false),
      m_analysisProgram(0),
      m_bNewControlText(false),
      m_pTabWidget(nullptr),
      m_pEditorControl(nullptr),
      m_pEditorModel(nullptr),
      m_pEditorOpt(nullptr),
      m_bShownOnce(false) {
    // The viewpoint is marked unset before anything else; SlotRunAnalysis fills it from the
    // current view.
    SlotInvalidateViewpoint();
    setupUi(this);
    // Runs before the editors exist, so SetAnalysisProgram must tolerate null m_pTabWidget and
    // m_pEditorOpt; with type 0 it only sets the "no analysis engine" title.
    SetAnalysisProgram(0);

    QHBoxLayout* frameLayout = new QHBoxLayout(m_pFrameEditors);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->setSpacing(1);
    m_pTabWidget = new QTabWidget(m_pFrameEditors);
    m_pTabWidget->setObjectName(QStringLiteral("m_pTabWidget"));
    frameLayout->addWidget(m_pTabWidget);
    m_pEditorControl = new KDSTextEditor(m_pTabWidget);
    m_pEditorModel = new KDSTextEditor(m_pTabWidget);
    m_pEditorOpt = new KDSTextEditor(m_pTabWidget);
    // All three editors start in model-file mode; SetAnalysisProgram may switch the optional one
    // to plain text.
    for (KDSTextEditor* editor : {m_pEditorControl, m_pEditorModel, m_pEditorOpt})
        editor->SetFileType(KDSTextEditor::FILE_TYPE_MODEL);
    m_pTabWidget->addTab(m_pEditorControl, QStringLiteral("&1: Control"));
    m_pTabWidget->addTab(m_pEditorModel, QStringLiteral("&2: Model"));
    m_pTabWidget->addTab(m_pEditorOpt, QStringLiteral("&3: (Optional)"));

    // Command-line controls and Abort stay disabled until a process is running; SetRunningState
    // toggles them.
    m_pLabelCommandLine->setEnabled(false);
    m_pEditCommandLine->setEnabled(false);
    m_pBtnApply->setEnabled(false);
    m_pBtnApply->setDefault(false);
    m_pBtnRun->setDefault(true);
    m_pBtnAbort->setEnabled(false);
    // The editor buttons wait for UpdateEditorButtons, called when a page changes or its text is
    // modified.
    m_pBtnSaveAs->setEnabled(false);
    m_pBtnSave->setEnabled(false);
    m_pBtnCloseFile->setEnabled(false);

    connect(m_pBtnBrowseControl, SIGNAL(clicked()), this, SLOT(SlotBrowseControl()));
    connect(m_pBtnBrowseModel, SIGNAL(clicked()), this, SLOT(SlotBrowseModel()));
    connect(m_pBtnBrowseOpt, SIGNAL(clicked()), this, SLOT(SlotBrowseOpt()));
    connect(m_pBtnBrowseResult, SIGNAL(clicked()), this, SLOT(SlotBrowseResult()));
    connect(m_pBtnRun, SIGNAL(clicked()), this, SLOT(SlotRunAnalysis()));
    connect(m_pBtnApply, SIGNAL(clicked()), this, SLOT(SlotApply()));
    connect(m_pBtnAbort, SIGNAL(clicked()), this, SLOT(SlotAnalysisProcessAbort()));
    connect(m_pBtnClose, SIGNAL(clicked()), this, SLOT(close()));
    connect(m_pBtnEditControl, SIGNAL(clicked()), this, SLOT(SlotEditControl()));
    connect(m_pBtnEditModel, SIGNAL(clicked()), this, SLOT(SlotEditModel()));
    connect(m_pBtnEditOpt, SIGNAL(clicked()), this, SLOT(SlotEditOpt()));
    connect(m_pEditorControl, SIGNAL(modificationChanged(bool)), this, SLOT(SlotControlFileModified(bool)));
    connect(m_pEditorModel, SIGNAL(modificationChanged(bool)), this, SLOT(SlotModelFileModified(bool)));
    connect(m_pEditorOpt, SIGNAL(modificationChanged(bool)), this, SLOT(SlotOptFileModified(bool)));
    connect(m_pTabWidget, SIGNAL(currentChanged(int)), this, SLOT(SlotCurrentTabChanged(int)));
    connect(m_pBtnFont, SIGNAL(clicked()), this, SLOT(SlotSelectFont()));
    connect(m_pBtnSave, SIGNAL(clicked()), this, SLOT(SlotSave()));
    connect(m_pBtnSaveAs, SIGNAL(clicked()), this, SLOT(SlotSaveAs()));
    connect(m_pBtnCloseFile, SIGNAL(clicked()), this, SLOT(SlotCloseFile()));
    connect(m_pCheckShowOutput, SIGNAL(toggled(bool)), this, SLOT(SlotShowOutputWindow(bool)));
    connect(m_pCheckShowEditors, SIGNAL(toggled(bool)), this, SLOT(SlotShowEditors(bool)));
    connect(m_pCheckAlwaysOnTop, SIGNAL(toggled(bool)), this, SLOT(SlotSetAlwaysOnTop(bool)));
    // Any change to the model name discards the stored viewpoint, so a run does not reuse one
    // taken for a different model.
    connect(m_pEditModelFileName, SIGNAL(textChanged(const QString&)), this, SLOT(SlotInvalidateViewpoint()));
    // Re-normalises separators once the user finishes typing a control name.
    connect(m_pEditControlFileName, SIGNAL(editingFinished()), this, SLOT(SlotSetControlFileNameFromEdit()));

    InitControls();
}

KDSAnalysisControl::~KDSAnalysisControl() {
    // Ownership of m_pProcess lies with the dialog; it is deleted here if a run was ever started.
    if (m_pProcess) {
        // A program still running is stopped with the dialog; its end reaches
        // no slot.
        m_pProcess->disconnect(this);
        delete m_pProcess;
        m_pProcess = nullptr;
    }
}

void KDSAnalysisControl::InitControls() {
    // Every editor page starts disabled; a page is enabled only once its file is loaded or text is
    // set (EditFile, SetControlFileText).
    for (int page = 0; page < 3; ++page) m_pTabWidget->setTabEnabled(page, false);
    m_pTabWidget->setCurrentIndex(PAGE_CONTROL);
    m_pCheckShowOutput->setChecked(true);
    m_pCheckShowEditors->setChecked(true);
    m_pCheckAlwaysOnTop->setChecked(false);
    // Memory is limited to 1 to 100000 and starts at 200; the value is passed unchanged into the
    // file set of a run.
    m_pSpinBoxMemory->setRange(1, 100000);
    m_pSpinBoxMemory->setValue(200);
    SlotInvalidateViewpoint();
}

// Type 1, 2 or 3 picks rows[0], rows[1] or rows[2]; any other value leaves labels unchanged and
// only sets the warning title, while m_analysisProgram still records it.
void KDSAnalysisControl::SetAnalysisProgram(int type) {
    m_analysisProgram = type;
    // The control and model labels are reset to their defaults each call, since they do not vary
    // by type.
    m_pLabelControl->setText(QStringLiteral("Co&ntrol:"));
    m_pLabelModel->setText(QStringLiteral("&Model:"));
    struct Row {
        const char* title;
        const char* optionalLabel;
        const char* thirdPage;
        bool openOutFile;
        bool femMode;
    };
    static const Row rows[] = {
        {"Pelar Analysis Control", "(Opt&ional):", "&3: (Optional)", false, true},
        {"Tessmar Analysis Control", "(Opt&ional):", "&3: (Optional)", true, true},
        {"Gorim Analysis Control", "(&KFX):", "&3: (KFX)", false, false},
    };
    if (type < 1 || type > 3) {
        setWindowTitle(QStringLiteral("Analysis Control - no analysis engine specified"));
        return;
    }
    const Row& row = rows[type - 1];
    setWindowTitle(QString::fromLatin1(row.title));
    m_pLabelOptional->setText(QString::fromLatin1(row.optionalLabel));
    // The tab widget and optional editor may not exist yet when this runs from the constructor, so
    // each is checked.
    if (m_pTabWidget) m_pTabWidget->setTabText(PAGE_OPTIONAL, QString::fromLatin1(row.thirdPage));
    m_pCheckOpenOutFile->setChecked(row.openOutFile);
    if (m_pEditorOpt)
        m_pEditorOpt->SetFileType(row.femMode ? KDSTextEditor::FILE_TYPE_MODEL : KDSTextEditor::FILE_TYPE_TEXT);
}

void KDSAnalysisControl::showEvent(QShowEvent* event) {
    // On every showing the current project's model file is offered as input, so reopening the
    // dialog picks up a model loaded since.
    TakeModelFileFromProject();
    if (!m_bShownOnce) {
        m_bShownOnce = true;
        // The growth step runs only on the first showing, so a size the user chose later is kept.
        GrowForEditorPage();
    }
    QDialog::showEvent(event);
}

void KDSAnalysisControl::GrowForEditorPage() {
    // The form's height leaves the editors a few lines: on first showing the
    // dialog grows until they show a page, as far as the screen allows.
    const int kPageLines = 20;
    // Activating the layout first gives the editor viewport its real height, which the calculation
    // below depends on.
    if (layout()) layout()->activate();
    QPlainTextEdit* text = m_pEditorControl->GetTextField();
    // E.g. with 15-pixel line spacing and a 120-pixel viewport, missing is 20*15-120 = 180.
    const int missing = kPageLines * text->fontMetrics().lineSpacing() - text->viewport()->height();
    if (missing <= 0) return;
    // Growth stops at 90% of the available screen height: for 1040 pixels that is 936, so a
    // 588-pixel dialog needing 180 more becomes 768.
    const int most = QApplication::desktop()->availableGeometry(this).height() * 9 / 10;
    const int wanted = qMin(height() + missing, most);
    if (wanted > height()) resize(width(), wanted);
}

// --- names --------------------------------------------------------------------

QString KDSAnalysisControl::GetControlFileName() const { return m_pEditControlFileName->text(); }
QString KDSAnalysisControl::GetModelFileName() const { return m_pEditModelFileName->text(); }
QString KDSAnalysisControl::GetOptionalFileName() const { return m_pEditOptFileName->text(); }
QString KDSAnalysisControl::GetResultFileName() const { return m_pEditResultFileName->text(); }

void KDSAnalysisControl::SetControlFileName(const QString& name, bool setDefaultResult, bool closeEditor,
                                            bool setEditorName) {
    // With closeEditor set, a cancelled save question leaves the name and editor untouched;
    // otherwise the control page is disabled before the new name goes in.
    if (closeEditor) {
        if (!m_pEditorControl->SaveIfConfirmed()) return;
        m_pTabWidget->setTabEnabled(PAGE_CONTROL, false);
    }
    m_pEditControlFileName->setText(Native(name));
    if (setEditorName) m_pEditorControl->SetFileName(name);
    // The result name follows the control file's folder only when it lies elsewhere: control
    // "D:/jobs/a.fem" with result "D:/old/res" makes the result "D:/jobs/res". An empty result has
    // folder "", so it is also set unless the control name is empty too.
    if (setDefaultResult) {
        const QString folder = GetFolderOf(name);
        if (GetFolderOf(GetResultFileName()) != folder) SetDefaultResultFileName(folder);
    }
}

void KDSAnalysisControl::SetModelFileName(const QString& name) {
    // Switching model files first offers to save the model editor; a cancel keeps the old name and
    // the page.
    if (!m_pEditorModel->SaveIfConfirmed()) return;
    m_pTabWidget->setTabEnabled(PAGE_MODEL, false);
    m_pEditModelFileName->setText(Native(name));
}

void KDSAnalysisControl::SetResultFileName(const QString& name) { m_pEditResultFileName->setText(Native(name)); }

void KDSAnalysisControl::SetDefaultResultFileName(const QString& folder) {
    // The default result is the folder plus "res", e.g. "D:/jobs" gives "D:/jobs/res";
    // GetOutputFileName then derives "D:/jobs/res.out".
    m_pEditResultFileName->setText(Native(folder + QStringLiteral("/res")));
}

void KDSAnalysisControl::SetControlFileText(const QString& text) {
    // Text set this way counts as unsaved, so Save is enabled and a run saves it first.
    m_pEditorControl->SetText(text);
    m_pEditorControl->SetModified(true);
    // Passes the current field text as the editor's file name, keeping field and editor in step
    // without changing the result name or closing anything.
    SetControlFileName(GetControlFileName(), false, false, true);
    m_pTabWidget->setTabEnabled(PAGE_CONTROL, true);
    m_pTabWidget->setCurrentIndex(PAGE_CONTROL);
    // Marks the control text as having no file of its own yet; SaveEditorFile then asks for a name
    // even on a plain Save.
    m_bNewControlText = true;
}

void KDSAnalysisControl::SlotSetControlFileNameFromEdit() {
    // An empty field is left as is; otherwise only separators change.
    if (!GetControlFileName().isEmpty()) m_pEditControlFileName->setText(Native(GetControlFileName()));
}

QString KDSAnalysisControl::GetOutputFileName() const {
    const QFileInfo result(GetResultFileName());
    // A result ending in .raf (any case) has that suffix replaced: "D:/jobs/res.raf" gives
    // "D:/jobs/res.out", and "a.b.RAF" gives "a.b.out". Any other name keeps its suffix and gains
    // ".out", e.g. "res" gives "res.out" and "res.dat" gives "res.dat.out".
    if (result.suffix().toUpper() == QLatin1String("RAF"))
        return Native(result.absolutePath() + QStringLiteral("/") + result.completeBaseName() +
                      QStringLiteral(".out"));
    return Native(result.absoluteFilePath() + QStringLiteral(".out"));
}

// --- file dialogs ---------------------------------------------------------------

bool KDSAnalysisControl::BrowseOpenFile(QString& name, const QString& filter, const QString& caption) {
    // Both browse helpers start in the folder of the last chosen file and remember the new one; a
    // cancelled dialog (empty answer) leaves name and folder unchanged and returns false.
    const QString chosen = KDSGetDialogService()->GetOpenFileName(this, caption, m_rememberedFolder, filter);
    if (chosen.isEmpty()) return false;
    m_rememberedFolder = QFileInfo(chosen).absolutePath();
    name = Native(chosen);
    return true;
}

bool KDSAnalysisControl::BrowseSaveFile(QString& name, const QString& filter, const QString& caption) {
    const QString chosen = KDSGetDialogService()->GetSaveFileName(this, caption, m_rememberedFolder, filter);
    if (chosen.isEmpty()) return false;
    m_rememberedFolder = QFileInfo(chosen).absolutePath();
    name = Native(chosen);
    return true;
}

void KDSAnalysisControl::SlotBrowseControl() {
    QString name;
    if (!BrowseOpenFile(name, kFemFilter, QStringLiteral("Specify Control File"))) return;
    // Choosing the file already in the editor skips the save question; a different file first
    // offers to save the current control text, and a cancel stops here.
    if (name != m_pEditorControl->GetFileName() && !m_pEditorControl->SaveIfConfirmed()) return;
    SetControlFileName(name, true, true, false);
}

void KDSAnalysisControl::SlotBrowseModel() {
    QString name;
    if (!BrowseOpenFile(name, kFemFilter, QStringLiteral("Specify Model File"))) return;
    if (name != m_pEditorModel->GetFileName() && !m_pEditorModel->SaveIfConfirmed()) return;
    SetModelFileName(name);
}

void KDSAnalysisControl::SlotBrowseOpt() {
    QString name;
    // Program type 3 takes a different optional input with its own filter and caption; the others
    // use the FEM filter.
    const bool kfx = m_analysisProgram == 3;
    if (!BrowseOpenFile(name, kfx ? QStringLiteral("KFX Files (*.k2f)") : QString::fromLatin1(kFemFilter),
                        kfx ? QStringLiteral("Specify KAMELEON FireEx Result File")
                            : QStringLiteral("Specify Optional File")))
        return;
    // Only a new name closes the optional page; re-choosing the same file keeps the editor open
    // with its edits.
    if (name != m_pEditorOpt->GetFileName()) {
        if (!m_pEditorOpt->SaveIfConfirmed()) return;
        m_pTabWidget->setTabEnabled(PAGE_OPTIONAL, false);
    }
    m_pEditOptFileName->setText(Native(name));
}

void KDSAnalysisControl::SlotBrowseResult() {
    QString name;
    // A save dialog is used, so a result name that does not exist yet can be given.
    if (!BrowseSaveFile(name, QStringLiteral("RAF Files (*.raf)"), QStringLiteral("Specify Result File"))) return;
    SetResultFileName(name);
}

// --- editors --------------------------------------------------------------------

KDSTextEditor* KDSAnalysisControl::EditorOfPage(int page) const {
    // Maps a page index to its editor; any index outside the three pages gives null, which callers
    // such as UpdateEditorButtons and SaveEditorFile check.
    switch (page) {
        case PAGE_CONTROL:
            return m_pEditorControl;
        case PAGE_MODEL:
            return m_pEditorModel;
        case PAGE_OPTIONAL:
            return m_pEditorOpt;
        default:
            return nullptr;
    }
}

QLineEdit* KDSAnalysisControl::FieldOfPage(int page) const {
    switch (page) {
        case PAGE_CONTROL:
            return m_pEditControlFileName;
        case PAGE_MODEL:
            return m_pEditModelFileName;
        case PAGE_OPTIONAL:
            return m_pEditOptFileName;
        default:
            return nullptr;
    }
}

KDSTextEditor* KDSAnalysisControl::GetCurrentEditor() const {
    const int page = m_pTabWidget->currentIndex();
    // A disabled page counts as having no editor, so SlotCloseFile leaves the buttons as they are
    // after closing a page.
    return m_pTabWidget->isTabEnabled(page) ? EditorOfPage(page) : nullptr;
}

void KDSAnalysisControl::EditFile(int page) {
    KDSTextEditor* editor = EditorOfPage(page);
    // FieldOfPage is not checked for null, so only the three page indices may be passed.
    const QString name = FieldOfPage(page)->text();
    const QString current = editor->GetFileName();
    if (name.isEmpty() && editor->SaveIfConfirmed()) m_pTabWidget->setTabEnabled(page, false);
    // When the field already names the editor's file, the text is just shown again without
    // reloading, keeping unsaved edits; a failed load disables the page.
    if (name == current || editor->LoadFile(name)) {
        m_pTabWidget->setTabEnabled(page, true);
        m_pTabWidget->setCurrentIndex(page);
        editor->SetFocusToText();
    } else {
        m_pTabWidget->setTabEnabled(page, false);
    }
}

void KDSAnalysisControl::SlotEditControl() { EditFile(PAGE_CONTROL); }
void KDSAnalysisControl::SlotEditModel() { EditFile(PAGE_MODEL); }
void KDSAnalysisControl::SlotEditOpt() { EditFile(PAGE_OPTIONAL); }

void KDSAnalysisControl::UpdateEditorButtons(KDSTextEditor* editor) {
    if (!editor) return;
    const bool modified = editor->IsModified();
    const bool hasText = !editor->GetText().isEmpty();
    // Save needs modifications, Save As needs text, and Close needs either; a null editor leaves
    // all three as they were.
    m_pBtnSave->setEnabled(modified);
    m_pBtnSaveAs->setEnabled(hasText);
    m_pBtnCloseFile->setEnabled(hasText || modified);
    editor->SetFocusToText();
}

void KDSAnalysisControl::SlotControlFileModified(bool) {
    // Only the visible page drives the shared editor buttons; changes on a hidden page are picked
    // up on SlotCurrentTabChanged.
    if (m_pTabWidget->currentIndex() == PAGE_CONTROL) UpdateEditorButtons(m_pEditorControl);
}

void KDSAnalysisControl::SlotModelFileModified(bool) {
    if (m_pTabWidget->currentIndex() == PAGE_MODEL) UpdateEditorButtons(m_pEditorModel);
}

void KDSAnalysisControl::SlotOptFileModified(bool) {
    if (m_pTabWidget->currentIndex() == PAGE_OPTIONAL) UpdateEditorButtons(m_pEditorOpt);
}

void KDSAnalysisControl::SlotCurrentTabChanged(int index) { UpdateEditorButtons(EditorOfPage(index)); }

bool KDSAnalysisControl::SaveEditorFile(int page, bool saveAs) {
    // Captions are indexed by page, in the same order as the three editor pages.
    static const char* const captions[] = {"Save Control File", "Save Model File", "Save Optional File"};
    KDSTextEditor* editor = EditorOfPage(page);
    if (!editor) return false;
    // A Save becomes a Save As for new control text from SetControlFileText, which has no file
    // name of its own yet.
    const bool ask = saveAs || (page == PAGE_CONTROL && m_bNewControlText);
    if (!editor->SaveFile(QString::fromLatin1(captions[page]), ask)) return false;
    // After a successful save the field shows the name actually used, which may differ after Save
    // As.
    FieldOfPage(page)->setText(Native(editor->GetFileName()));
    if (page == PAGE_CONTROL) m_bNewControlText = false;
    UpdateEditorButtons(editor);
    return true;
}

void KDSAnalysisControl::SlotSave() {
    const int page = m_pTabWidget->currentIndex();
    KDSTextEditor* editor = EditorOfPage(page);
    // A Save on an unmodified or disabled-page-less index does nothing.
    if (editor && editor->IsModified()) SaveEditorFile(page, false);
}

void KDSAnalysisControl::SlotSaveAs() { SaveEditorFile(m_pTabWidget->currentIndex(), true); }

bool KDSAnalysisControl::SaveModifiedFiles() {
    // Pages are saved in order control, model, optional; the first failure or cancel stops the
    // loop and returns false, leaving later pages unsaved.
    for (int page = PAGE_CONTROL; page <= PAGE_OPTIONAL; ++page)
        if (EditorOfPage(page)->IsModified() && !SaveEditorFile(page, false)) return false;
    return true;
}

void KDSAnalysisControl::CloseOptionalFile() {
    // A cancelled save question leaves the optional page enabled with its text.
    if (m_pEditorOpt->SaveIfConfirmed()) m_pTabWidget->setTabEnabled(PAGE_OPTIONAL, false);
}

void KDSAnalysisControl::SlotCloseFile() {
    const int page = m_pTabWidget->currentIndex();
    if (page == PAGE_OPTIONAL) {
        CloseOptionalFile();
    } else if (KDSTextEditor* editor = EditorOfPage(page)) {
        if (editor->SaveIfConfirmed()) m_pTabWidget->setTabEnabled(page, false);
    }
    // Uses GetCurrentEditor, not the page just closed, so a disabled page yields null and the
    // buttons keep their state.
    UpdateEditorButtons(GetCurrentEditor());
}

void KDSAnalysisControl::SlotSelectFont() {
    // The dialog starts from the control editor's font, falling back to the editor class default
    // if it does not exist.
    const QFont start = m_pEditorControl ? m_pEditorControl->GetEditorFont() : KDSTextEditor::GetDefaultFont();
    bool accepted = false;
    const QFont font = KDSGetDialogService()->GetFont(&accepted, start, this, QString());
    if (!accepted) return;
    // One font is applied to all three editors so the pages look alike.
    for (KDSTextEditor* editor : {m_pEditorControl, m_pEditorModel, m_pEditorOpt}) editor->SetEditorFont(font);
}

void KDSAnalysisControl::SlotShowOutputWindow(bool show) { m_pGroupBoxOutput->setVisible(show); }

void KDSAnalysisControl::SlotShowEditors(bool show) { m_pGroupBoxEditors->setVisible(show); }

void KDSAnalysisControl::SlotSetAlwaysOnTop(bool on) {
    // Reparenting hides the widget, so the position is kept and the dialog moved back and shown
    // again; with the main window as parent the dialog stays above it.
    const QPoint place = pos();
    const Qt::WindowFlags flags = windowFlags();
    setParent(on ? KDSGetMainWindow() : nullptr, flags);
    move(place);
    show();
}

// --- model take-over --------------------------------------------------------------

void KDSAnalysisControl::TakeModelFileFromProject() {
    KDSProject* project = KDSGetCurrentProject();
    // Nothing is taken from a project that is a result file or has no file name.
    if (!project || project->IsResultFile()) return;
    const QString file = KDSVTPathToQString(project->GetFileName());
    if (file.isEmpty()) return;
    const int format = project->GetModelFormat();
    // Model formats 2 and 3 are used directly, and only when the field differs, so an unchanged
    // name does not trigger the save question in SetModelFileName.
    if (format == 2 || format == 3) {
        if (GetModelFileName() != Native(file)) SetModelFileName(file);
        return;
    }
    // Only formats 4 to 6 lead to the offer to write a model file; any other format is ignored.
    if (format < 4 || format > 6) return;
    KDSDialogService* dialogs = KDSGetDialogService();
    const int answer = dialogs->ShowMessageBox(
        this, KDSDialogService::INFORMATION, QStringLiteral("Info"),
        QStringLiteral("Current model file can't be used as input to an analysis. Would you like to write the "
                       "model to an Pelar Model File?"),
        QStringList() << "Yes" << "No", 0);
    // Index 0 is "Yes"; any other answer, including closing the box, ends here.
    if (answer != 0) return;
    QString name;
    // Loops until the user cancels the file dialog, picks a new file, or agrees to overwrite;
    // answering "No" to overwrite reopens the file dialog.
    for (;;) {
        if (!BrowseSaveFile(name, kFemFilter, QStringLiteral("Specify Model Filename"))) return;
        // The suffix is added unless ".fem" appears anywhere in the name, e.g. "model" becomes
        // "model.fem".
        if (!name.contains(QLatin1String(".fem"))) name += QStringLiteral(".fem");
        if (!QFileInfo::exists(name)) break;
        const int overwrite = dialogs->ShowMessageBox(
            this, KDSDialogService::WARNING, QStringLiteral("Warning"),
            QStringLiteral("The file '%1' exists. Are you sure you want to overwrite it?").arg(name),
            QStringList() << "Yes" << "No", 1);
        if (overwrite == 0) break;
    }
    KDSCommandHandler* handler = KDSGetCommandHandler();
    // The field takes the new name only when WriteModelFile returns 256; any other return leaves
    // the model name as it was.
    if (handler && handler->GetFileModule()->WriteModelFile(KDSQPathToVTString(name)) == 256) SetModelFileName(name);
}

// --- the run ------------------------------------------------------------------------

void KDSAnalysisControl::SlotInvalidateViewpoint() {
    // FLT_MAX in each component marks the viewpoint as not yet taken.
    const VTVector unset(FLT_MAX, FLT_MAX, FLT_MAX);
    m_viewpoint = VTLookAtSpec(unset, unset, unset);
}

bool KDSIsInProgramFilesFolder(const QString& path) {
    // The comparison is case-insensitive on the trimmed path: upper-cased path and folder values
    // must share a prefix, and an unset variable is skipped.
    const QString name = path.trimmed().toUpper();
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* variable : {"PROGRAMFILES(X86)", "PROGRAMFILES"}) {
        const QString folder = environment.value(QString::fromLatin1(variable)).toUpper();
        if (!folder.isEmpty() && name.startsWith(folder)) return true;
    }
    // A folder the user may not write to is as protected.
    if (path.trimmed().isEmpty()) return false;
    const QFileInfo folder(QFileInfo(path.trimmed()).absolutePath());
    // The folder must exist; a missing folder counts as writable, while an existing one that
    // access() reports not writable counts as protected.
    return folder.isDir() && access(QFile::encodeName(folder.absoluteFilePath()).constData(), W_OK) != 0;
}

bool KDSAnalysisControl::CheckInput() {
    KDSDialogService* dialogs = KDSGetDialogService();
    QString problems;
    // Every problem is collected as one line starting with "- " so that all of them show in a
    // single message.
    const QString doesNotExist = QStringLiteral("\n- The file '%1' doesn't exist.");
    const QString control = GetControlFileName();
    if (control.isEmpty()) {
        problems += QStringLiteral("\n- No control filename specified.");
    } else if (!QFileInfo::exists(control)) {
        problems += doesNotExist.arg(control);
    } else {
        // An empty result name gets the default "res" in the control file's folder before the
        // folder check.
        if (GetResultFileName().isEmpty()) SetDefaultResultFileName(GetFolderOf(control));
        const QString result = GetResultFileName();
        if (KDSIsInProgramFilesFolder(result)) {
            const int answer = dialogs->ShowMessageBox(
                this, KDSDialogService::WARNING, QStringLiteral("Warning"),
                QStringLiteral("Writing to '%1' is illegal.\nWould you like to switch to the folder '%2'?")
                    .arg(result, QDir::tempPath()),
                QStringList() << "Yes" << "No", 0);
            // Only "Yes" moves the result to the temporary folder, keeping its file name, e.g.
            // "C:/Program Files/x/res" becomes tempPath plus "/res"; "No" keeps the original name
            // and the run goes on.
            if (answer == 0)
                SetResultFileName(QDir::tempPath() + QStringLiteral("/") + QFileInfo(result).fileName());
        }
    }
    const QString model = GetModelFileName();
    if (model.isEmpty()) {
        // An empty model name is allowed only on explicit consent; the default answer is "No", and
        // declining returns false at once without showing collected problems.
        const int answer = dialogs->ShowMessageBox(
            this, KDSDialogService::WARNING, QStringLiteral("Warning"),
            QStringLiteral("No model file is specified. Do you want to continue anyway?"),
            QStringList() << "Yes" << "No", 1);
        if (answer != 0) return false;
    } else if (!QFileInfo::exists(model)) {
        problems += doesNotExist.arg(model);
    }
    const QString optional = GetOptionalFileName();
    if (!optional.isEmpty() && !QFileInfo::exists(optional)) problems += doesNotExist.arg(optional);
    // Succeeds only when no problem line was added.
    if (problems.isEmpty()) return true;
    dialogs->ShowMessageBox(this, KDSDialogService::WARNING, ShortName(),
                            QStringLiteral("Missing input for analysis.") + problems, QStringList() << "Ok", 0);
    return false;
}

void KDSAnalysisControl::SlotRunAnalysis() {
    // A run must read the files as the editors show them: when a save fails
    // or is cancelled (the editor has said why), nothing starts.
    if (!SaveModifiedFiles()) return;
    if (!CheckInput()) return;
    const VTString control = KDSQPathToVTString(GetControlFileName());
    const VTString model = KDSQPathToVTString(GetModelFileName());
    const VTString optional = KDSQPathToVTString(GetOptionalFileName());
    const VTString result = KDSQPathToVTString(GetResultFileName());
    const int memory = m_pSpinBoxMemory->value();
    KDSProject* project = KDSGetCurrentProject();
    KDSView* view = KDSGetCurrentView();
    // The view's look-at is copied into m_viewpoint only when the project has a file, the stored
    // viewpoint is reported valid and the view has a navigation handler.
    if (project && !project->GetFileName().IsEmpty() && m_viewpoint.IsValid() && view &&
        view->GetNavigationHandler())
        view->GetNavigationHandler()->GetLookAt(m_viewpoint);
    RunAnalysis(control, model, optional, result, memory);
}

bool KDSAnalysisControl::RunAnalysis(const VTString& control, const VTString& model, const VTString& optional,
                                     const VTString& result, int memory) {
    // One process at a time: a running one blocks a new run, while a finished one is deleted
    // before its replacement is made.
    if (m_pProcess) {
        if (m_pProcess->IsRunning()) {
            KDSGUIServices::ReportError(KDSGetGUIServices(), VTString("Analysis process already running."));
            return false;
        }
        delete m_pProcess;
        m_pProcess = nullptr;
    }
    m_pProcess = KDSCreateAnalysisProcess(this, m_analysisProgram);
    // A null process from the factory ends the run quietly with false.
    if (!m_pProcess) return false;
    connect(m_pProcess, SIGNAL(finished(int, QProcess::ExitStatus)), this,
            SLOT(SlotAnalysisProcessExited(int, QProcess::ExitStatus)));
    connect(m_pProcess, SIGNAL(readyReadStandardOutput()), this, SLOT(SlotAnalysisProcessReadStdout()));
    // The file set is handed over before Start, so the process knows its inputs when it launches.
    m_pProcess->SetFiles(KDSAnalysisFileSet(control, model, optional, result, memory));
    if (m_pProcess->Start()) {
        SetRunningState(true);
        KDSGUIServices::PrintInfo(KDSGetGUIServices(), VTString("Analysis process started."));
        return true;
    }
    VTString text("Analysis process could not be started.");
    text += VTStringFormat("\nPlease make sure that '%s' is present in the search path.",
                           m_pProcess->GetProgramFileName().GetStr());
    KDSGUIServices::ReportError(KDSGetGUIServices(), text);
    // The error report may take focus, so the dialog is brought back to the front.
    activateWindow();
    // The failed process is disconnected and deleted so no late signal reaches this dialog, and
    // m_pProcess is null again for the next run.
    m_pProcess->disconnect(this);
    delete m_pProcess;
    m_pProcess = nullptr;
    return false;
}

void KDSAnalysisControl::SetRunningState(bool running) {
    m_pBtnAbort->setEnabled(running);
    m_pBtnRun->setEnabled(!running);
    // The default button moves between Run and Apply, so Enter starts a run when idle and sends
    // the command line while one is running.
    m_pBtnRun->setDefault(!running);
    m_pLabelCommandLine->setEnabled(running);
    m_pEditCommandLine->setEnabled(running);
    m_pBtnApply->setEnabled(running);
    m_pBtnApply->setDefault(running);
    if (running) m_pEditCommandLine->setFocus();
}

QString KDSAnalysisControl::FormatOutputDelivery(const QByteArray& output, const VTString& answer) {
    QString text = KDSCleanProcessOutput(output);
    // The queued input sent in answer follows the output after one blank, so the log shows prompt
    // and reply on one line.
    if (!answer.IsEmpty()) text += QStringLiteral(" ") + QString::fromLatin1(answer.GetStr());
    return text;
}

void KDSAnalysisControl::SlotAnalysisProcessReadStdout() {
    if (!m_pProcess) return;
    const QByteArray output = m_pProcess->readAllStandardOutput();
    // An empty read writes nothing and sends no pending input.
    if (output.isEmpty()) return;
    VTString answer;
    // Each nonempty chunk of output releases at most one queued input line; the line is peeked
    // before WriteNextInput so it can be shown in the log.
    if (m_pProcess->HasPendingInput()) {
        answer = m_pProcess->PeekPendingInput();
        m_pProcess->WriteNextInput();
    }
    m_pLogWindow->AppendMessage(KDSQStringToVTString(FormatOutputDelivery(output, answer)));
}

void KDSAnalysisControl::SendCommandLine() {
    // Lines are sent only to a running process; otherwise the field keeps its text.
    if (!m_pProcess || !m_pProcess->IsRunning()) return;
    // A newline ends the line for the process; the same text is echoed into the log before it is
    // written.
    const VTString line = KDSQStringToVTString(m_pEditCommandLine->text() + QStringLiteral("\n"));
    m_pLogWindow->AppendMessage(line);
    m_pProcess->WriteText(line);
    m_pEditCommandLine->clear();
    m_pEditCommandLine->setFocus();
}

void KDSAnalysisControl::SlotApply() { SendCommandLine(); }

void KDSAnalysisControl::SlotAnalysisProcessAbort() {
    if (!m_pProcess) return;
    m_pLogWindow->AppendWarning(VTString("Abortion selected.\nTrying to terminate analysis process..."));
    // terminate asks the process to end; if it has not ended after KDS_ABORT_KILL_DELAY_MS, kill
    // follows.
    m_pProcess->terminate();
    // Bound to the process: nothing happens once it is gone.
    QTimer::singleShot(KDS_ABORT_KILL_DELAY_MS, m_pProcess, &QProcess::kill);
    // The flag makes the exit handler open and report the result as partial even after an abnormal
    // end; it is cleared there.
    m_bAbort = true;
}

bool KDSAnalysisControl::FindOutputFileErrors(const QByteArray& listing, QString& text) {
    text.clear();
    bool inBlock = false;
    int start = 0;
    while (start < listing.size()) {
        // Lines are cut at '\n' and keep it; a last line without one runs to the end of the
        // listing.
        int end = listing.indexOf('\n', start);
        end = end < 0 ? listing.size() : end + 1;
        const QByteArray line = listing.mid(start, end - start);
        // Once a block begins, nothing ends it: every line from the first matching line to the end
        // of the listing is collected.
        if (!inBlock) inBlock = BeginsErrorBlock(line);
        if (inBlock) text += QString::fromLatin1(line.constData(), line.size());
        start = end;
    }
    // A block of blank lines only does not count; e.g. "ok\n*** ERROR bad card\nmore\n" collects
    // the last two lines and returns true.
    return !text.trimmed().isEmpty();
}

bool KDSAnalysisControl::ReadOutputFileErrors(QString& text) const {
    text.clear();
    QFile file(GetOutputFileName());
    // An unreadable or missing listing gives false with empty text, so no error box is shown.
    if (!file.open(QIODevice::ReadOnly)) return false;
    return FindOutputFileErrors(file.readAll(), text);
}

void KDSAnalysisControl::SlotAnalysisProcessExited(int exitCode, QProcess::ExitStatus exitStatus) {
    if (!m_pProcess) return;
    // Output that came with the end is shown first.
    SlotAnalysisProcessReadStdout();
    const bool normal = exitStatus == QProcess::NormalExit;
    VTString result = m_pProcess->GetFiles().GetResultFileName();
    // The reported and opened result name always ends in .raf: "D:/jobs/res" becomes
    // "D:/jobs/res.raf", while "res.RAF" is kept.
    if (QFileInfo(KDSVTPathToQString(result)).suffix().toUpper() != QLatin1String("RAF")) result += ".raf";
    m_pLogWindow->AppendWarning(VTStringFormat("Analysis process terminated %snormally", normal ? "" : "ab"));
    m_pLogWindow->AppendWarning(VTStringFormat("Exit value: %d", exitCode));
    // An aborted run is treated like a normal end for opening results; only the message wording
    // marks it as partial.
    bool openResult = normal || m_bAbort;
    // Program type 2 skips the result-file line in the log.
    if (openResult && m_analysisProgram != 2) {
        VTString line = VTStringFormat("%s output on file ", normal && !m_bAbort ? "Result" : "Partial result");
        line += "\"";
        line += result;
        line += "\"";
        m_pLogWindow->AppendWarning(line);
    }
    // After an abnormal end the listing is searched for error blocks; if any are found they are
    // shown in a critical message box.
    if (!normal) {
        QString errors;
        if (ReadOutputFileErrors(errors))
            KDSGetDialogService()->ShowMessageBox(this, KDSDialogService::CRITICAL, QStringLiteral("Analysis failed"),
                                                  errors, QStringList() << "Ok", 0);
    }
    if (openResult) {
        const QString listing = GetOutputFileName();
        KDSMainWindow* mainWindow = KDSGetMainWindow();
        // The listing is opened in the text editor only when the checkbox is on, the file exists
        // and there is a main window.
        if (m_pCheckOpenOutFile->isChecked() && QFileInfo::exists(listing) && mainWindow)
            mainWindow->OpenInTextEditor(KDSQPathToVTString(listing));
        KDSFileOpener* opener = KDSGetFileOpener();
        // For program type 2 the result file must exist before it is opened; other types always
        // pass it to the opener.
        if (opener && (m_analysisProgram != 2 || QFileInfo::exists(KDSVTPathToQString(result))))
            opener->OpenRaf(result, true);
    }
    // The abort flag is cleared and the controls return to idle, so the next run starts from a
    // clean state.
    m_bAbort = false;
    SetRunningState(false);
}
