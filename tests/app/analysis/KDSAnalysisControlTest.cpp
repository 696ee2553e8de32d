// The analysis control dialog: its form and names, the checks before a run,
// and runs of the analysis stand-in of the test support, which is put on
// PATH as "pelar", "tessmar" and "gorim".
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <algorithm>
#include <cfloat>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "KDSAnalysisControl.h"
#include "KDSAnalysisProcess.h"
#include "KDSFileOpener.h"
#include "KDSLogWindow.h"
#include "KDSMainWindow.h"
#include "KDSTextEditor.h"
#include "KDSTextEditorWindow.h"
#include "KDSProject.h"
#include "KDSView.h"
#include "ShellTestSupport.h"
#include "TestSupport.h"
#include "UtilityDialogsTestSupport.h"

namespace analysiscontroltest {

using utilitydialogstest::WaitUntil;

// Records the result files opened, with the keep-view flag.
class RecordingOpener : public KDSFileOpener {
public:
    // Records "Open <path>" and returns 256, as the other two overrides do; the bool out-parameter
    // is never written.
    int Open(const VTString& path, bool*) override {
        calls.push_back(std::string("Open ") + path.GetStr());
        return 256;
    }
    // " keep" is appended only when keepView is true, so a whole call string such as "OpenRaf
    // <jobs>/res.raf keep" shows both the file and whether the view was kept.
    int OpenRaf(const VTString& path, bool keepView) override {
        calls.push_back(std::string("OpenRaf ") + path.GetStr() + (keepView ? " keep" : ""));
        return 256;
    }
    int OpenFem(const VTString& path) override {
        calls.push_back(std::string("OpenFem ") + path.GetStr());
        return 256;
    }
    // Each opening in call order. The class never clears it; tests that run more than once call
    // opener.calls.clear() themselves.
    std::vector<std::string> calls;
};

// The widget states of the run, as one comparable text.
std::string RunStates(KDSAnalysisControl& d) {
    // Gives the name when the state is on and "-" when it is off, so every widget adds a fixed
    // piece to the text.
    auto flag = [](bool on, const char* name) { return std::string(on ? name : "-"); };
    // The line flag needs both the label and the edit field enabled. Worked: Run enabled and
    // default gives "run*", Abort off "-", line off "-", Apply off and not default "--", joined
    // into kIdle "run* - - --". While running, Run off and not default gives "--" and the rest
    // gives "abort line apply*", which is kRunning.
    return flag(d.m_pBtnRun->isEnabled(), "run") + flag(d.m_pBtnRun->isDefault(), "*") + " " +
           flag(d.m_pBtnAbort->isEnabled(), "abort") + " " +
           flag(d.m_pLabelCommandLine->isEnabled() && d.m_pEditCommandLine->isEnabled(), "line") + " " +
           flag(d.m_pBtnApply->isEnabled(), "apply") + flag(d.m_pBtnApply->isDefault(), "*");
}

// Idle: only Run enabled, and it is the default button.
const char* const kIdle = "run* - - --";
// Running: Abort, the command line and Apply enabled, with Apply the default button.
const char* const kRunning = "-- abort line apply*";

// Each test gets a fresh temporary program folder, a work folder, PATH pointing at the programs
// and a new window application. The analysis dialogs are owned by the main window.
class AnalysisControlTest : public shelltest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // All three names link to the same program, so every analysis type starts it; it tells
        // which name it was started under.
        for (const char* name : {"pelar", "tessmar", "gorim"})
            ASSERT_EQ(symlink(VORN_ANALYSIS_STANDIN, programs.File(name).c_str()), 0);
        const char* path = std::getenv("PATH");
        // PATH may be unset; "" keeps the restore in TearDown well defined.
        oldPath = path ? path : "";
        // The program folder is put first, so these links win over any same-named program later on
        // PATH.
        setenv("PATH", (programs.Path() + ":" + oldPath).c_str(), 1);
        // The program also reads these variables. Clearing them lets each run be steered only by
        // the control file's directives, unless a test sets one itself (as the exit value 3 case
        // does).
        unsetenv("VORN_ANALYSIS_STANDIN_MODE");
        unsetenv("VORN_ANALYSIS_STANDIN_EXIT");
        unsetenv("VORN_ANALYSIS_STANDIN_LOG");
        // Made after PATH is set, so the application sees the changed search path.
        app.reset(new shelltest::WindowApp());
        // Every job file and result of a test lives under this folder.
        jobs = work.Path() + "/jobs";
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(jobs)));
    }
    void TearDown() override {
        // The global opener may point at this fixture's member; it is reset before the fixture and
        // its opener go away.
        KDSSetFileOpener(nullptr);
        // The window and its dialogs are destroyed before PATH is restored and before the base
        // class tears down.
        app.reset();
        setenv("PATH", oldPath.c_str(), 1);
        unsetenv("VORN_ANALYSIS_STANDIN_MODE");
        unsetenv("VORN_ANALYSIS_STANDIN_EXIT");
        ShellTest::TearDown();
    }
    // A dialog of the program type, owned by the main window.
    KDSAnalysisControl* NewDialog(int type) {
        // Made without a parent. The program type is set before the window takes the dialog, so it
        // is registered under its type.
        KDSAnalysisControl* d = new KDSAnalysisControl();
        d->SetAnalysisProgram(type);
        app->window->SetAnalysisControl(type, d);
        return d;
    }
    // A control file in jobs with the stand-in's directives; a model file
    // beside it. The result is the sample unless `result` says otherwise.
    void WriteJob(const std::string& directives, bool sampleResult = true) {
        // The opening "'" line is what EditorsLoadSaveAndFollowTheirButtons finds in the loaded
        // control editor.
        std::string text = "' control file of the test\n" + directives;
        // The RESULT directive names the sample result.
        // TessmarWithoutResultFileWritesNoResultLineAndOpensNothing passes false so that no result
        // file appears.
        if (sampleResult) text += "STANDIN RESULT " + std::string(VORN_SAMPLES_DIR) + "/beam-frame.raf\n";
        vorntest::WriteFile(jobs + "/control.fem", text);
        // The model file is always written, so the existence check in CheckInput passes for it.
        vorntest::WriteFile(jobs + "/model.fem", "' model\n");
    }
    // The optional name is empty unless given. The result is always jobs/res.raf, which Log and
    // the expected open calls rely on.
    void FillNames(KDSAnalysisControl* d, const std::string& optional = std::string()) {
        d->m_pEditControlFileName->setText(QString::fromStdString(jobs + "/control.fem"));
        d->m_pEditModelFileName->setText(QString::fromStdString(jobs + "/model.fem"));
        d->m_pEditOptFileName->setText(QString::fromStdString(optional));
        d->m_pEditResultFileName->setText(QString::fromStdString(jobs + "/res.raf"));
    }
    // All the run output the dialog shows, as plain text.
    std::string Output(KDSAnalysisControl* d) { return d->m_pLogWindow->toPlainText().toStdString(); }
    bool OutputHas(KDSAnalysisControl* d, const std::string& text) {
        return Output(d).find(text) != std::string::npos;
    }
    static int Count(const std::string& text, const std::string& part) {
        int n = 0;
        // The search goes on one character after each hit, so overlapping occurrences are each
        // counted.
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    }
    bool WaitForEnd(KDSAnalysisControl* d) {
        // The end is taken only once the process has stopped and Run is enabled again, so the
        // dialog has also handled the end (report, opening, button states). A false return means
        // WaitUntil gave up.
        return WaitUntil([&] { return d->GetProcess() && !d->GetProcess()->IsRunning() && d->m_pBtnRun->isEnabled(); });
    }
    // The record the program writes beside the result: its name, its argument and each answer it
    // got.
    std::string Log() { return vorntest::ReadFile(jobs + "/res.log"); }
    // Message box texts of the given title, in the order they were asked.
    std::vector<std::string> Boxes(const QString& title) {
        std::vector<std::string> texts;
        for (const shelltest::AskedBox& box : dialogs.boxes)
            if (box.title == title) texts.push_back(box.text.toStdString());
        return texts;
    }

    // Holds only the three program links that SetUp prepends to PATH.
    vorntest::TempDir programs;
    vorntest::TempDir work;
    std::string jobs;
    std::string oldPath;
    std::unique_ptr<shelltest::WindowApp> app;
    // Takes part only after a test installs it with KDSSetFileOpener; otherwise results are opened
    // by the real opener.
    RecordingOpener opener;
};

// --- form and names ---------------------------------------------------------------

TEST_F(AnalysisControlTest, NewDialogFormAndProgramTypes) {
    // Made directly rather than through NewDialog, so it has no parent and no program type yet.
    // The title therefore names no engine.
    KDSAnalysisControl d;
    EXPECT_EQ(d.windowTitle(), "Analysis Control - no analysis engine specified");
    EXPECT_EQ(d.objectName(), "KDSAnalysisControl_base");
    EXPECT_EQ(d.parentWidget(), nullptr);
    EXPECT_FALSE(d.windowFlags() & Qt::WindowContextHelpButtonHint);
    EXPECT_EQ(RunStates(d), kIdle);
    EXPECT_FALSE(d.m_pBtnSave->isEnabled() || d.m_pBtnSaveAs->isEnabled() || d.m_pBtnCloseFile->isEnabled());
    EXPECT_TRUE(d.m_pBtnFont->isEnabled());
    EXPECT_TRUE(d.m_pCheckShowOutput->isChecked() && d.m_pCheckShowEditors->isChecked());
    EXPECT_FALSE(d.m_pCheckAlwaysOnTop->isChecked());
    EXPECT_EQ(d.m_pSpinBoxMemory->minimum(), 1);
    EXPECT_EQ(d.m_pSpinBoxMemory->maximum(), 100000);
    EXPECT_EQ(d.m_pSpinBoxMemory->value(), 200);
    // An unset viewpoint is marked by FLT_MAX components, which is why it is not valid.
    EXPECT_FALSE(d.GetViewpoint().IsValid());
    EXPECT_EQ(d.GetViewpoint().eye.x, FLT_MAX);
    QTabWidget* tabs = d.GetEditorTabs();
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(0), "&1: Control");
    EXPECT_EQ(tabs->tabText(1), "&2: Model");
    // All three pages stay disabled until a file is loaded into their editor.
    for (int page = 0; page < 3; ++page) EXPECT_FALSE(tabs->isTabEnabled(page));
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(d.GetCurrentEditor(), nullptr);
    EXPECT_EQ(d.m_pLogWindow->font().family(), "Courier");
    EXPECT_TRUE(d.m_pLogWindow->isReadOnly());

    // One dialog passes through every type in turn, so each row also checks what a change of type
    // sets.
    const struct {
        int type;
        const char* title;
        const char* optionalLabel;
        const char* thirdPage;
        bool openOutFile;
        int optionalFileType;
    } rows[] = {
        {1, "Pelar Analysis Control", "(Opt&ional):", "&3: (Optional)", false, KDSTextEditor::FILE_TYPE_MODEL},
        {2, "Tessmar Analysis Control", "(Opt&ional):", "&3: (Optional)", true, KDSTextEditor::FILE_TYPE_MODEL},
        {3, "Gorim Analysis Control", "(&KFX):", "&3: (KFX)", false, KDSTextEditor::FILE_TYPE_TEXT},
        // Another type changes only the title.
        {7, "Analysis Control - no analysis engine specified", "(&KFX):", "&3: (KFX)", false,
         KDSTextEditor::FILE_TYPE_TEXT},
    };
    for (const auto& row : rows) {
        d.SetAnalysisProgram(row.type);
        EXPECT_EQ(d.GetAnalysisProgram(), row.type);
        EXPECT_EQ(d.windowTitle(), row.title);
        EXPECT_EQ(d.m_pLabelControl->text(), "Co&ntrol:");
        EXPECT_EQ(d.m_pLabelModel->text(), "&Model:");
        EXPECT_EQ(d.m_pLabelOptional->text(), row.optionalLabel) << row.type;
        EXPECT_EQ(tabs->tabText(2), row.thirdPage) << row.type;
        // Only Tessmar starts with "open output file" checked.
        EXPECT_EQ(d.m_pCheckOpenOutFile->isChecked(), row.openOutFile) << row.type;
        EXPECT_EQ(d.GetOptionalEditor()->GetFileType(), row.optionalFileType) << row.type;
    }
}

// The chosen control file's folder does not exist: a name from the file dialog is taken as it is.
TEST_F(AnalysisControlTest, ChosenControlFileSetsTheDefaultResult) {
    KDSAnalysisControl* d = NewDialog(1);
    const QString folder = QString::fromStdString(work.Path() + "/jobs/a");
    const QString control = folder + "/jacket.fem";
    // Empty result: res in the control file's folder.
    dialogs.fileAnswers = {control};
    // The click uses up the queued answer. An empty result field becomes "res", with no extension,
    // in the control file's folder.
    d->m_pBtnBrowseControl->click();
    EXPECT_EQ(d->GetControlFileName(), control);
    EXPECT_EQ(d->GetResultFileName(), folder + "/res");
    EXPECT_EQ(dialogs.fileDialogs.back().caption, "Specify Control File");
    EXPECT_EQ(dialogs.fileDialogs.back().filter, "FEM Files (*.fem)");
    // A result already in that folder stays; one elsewhere is replaced.
    d->SetResultFileName(folder + "/mine.raf");
    dialogs.fileAnswers = {control};
    d->m_pBtnBrowseControl->click();
    // mine.raf is kept because it already lies in the control file's folder.
    EXPECT_EQ(d->GetResultFileName(), folder + "/mine.raf");
    // The next dialog starts in the folder of the last choice.
    EXPECT_EQ(dialogs.fileDialogs.back().folder, folder);
    d->SetResultFileName("/elsewhere/res.raf");
    dialogs.fileAnswers = {control};
    // The result is outside the control folder, so it is replaced by <folder>/res.
    d->m_pBtnBrowseControl->click();
    EXPECT_EQ(d->GetResultFileName(), folder + "/res");
    // A cancelled dialog changes nothing.
    d->SetResultFileName("/elsewhere/res.raf");
    // No answer is queued any more, so this file dialog is cancelled.
    d->m_pBtnBrowseControl->click();
    EXPECT_EQ(d->GetResultFileName(), "/elsewhere/res.raf");

    // Gorim's optional file is the KFX file.
    KDSAnalysisControl* gorim = NewDialog(3);
    dialogs.fileAnswers = {"/fire/pool_001.k2f"};
    // For Gorim the optional browse asks for a .k2f file under its own caption.
    gorim->m_pBtnBrowseOpt->click();
    EXPECT_EQ(dialogs.fileDialogs.back().caption, "Specify KAMELEON FireEx Result File");
    EXPECT_EQ(dialogs.fileDialogs.back().filter, "KFX Files (*.k2f)");
    EXPECT_EQ(gorim->GetOptionalFileName(), "/fire/pool_001.k2f");
    dialogs.fileAnswers = {"/jobs/out.raf"};
    gorim->m_pBtnBrowseResult->click();
    EXPECT_EQ(dialogs.fileDialogs.back().caption, "Specify Result File");
    EXPECT_EQ(dialogs.fileDialogs.back().filter, "RAF Files (*.raf)");
    EXPECT_EQ(gorim->GetResultFileName(), "/jobs/out.raf");
}

// Only a ".raf" extension, in any case, is swapped for ".out". Another extension keeps it and gets
// ".out" added (res.dat gives res.dat.out), and a dot in a folder name ("/jobs.d") is not taken as
// an extension.
TEST_F(AnalysisControlTest, ListingFileOfTheResult) {
    KDSAnalysisControl* d = NewDialog(1);
    const struct {
        const char* result;
        const char* listing;
    } cases[] = {
        {"/jobs/res", "/jobs/res.out"},
        {"/jobs/res.raf", "/jobs/res.out"},
        {"/jobs/res.RAF", "/jobs/res.out"},
        {"/jobs/res.dat", "/jobs/res.dat.out"},
        {"/jobs.d/res", "/jobs.d/res.out"},
    };
    for (const auto& c : cases) {
        d->SetResultFileName(c.result);
        EXPECT_EQ(d->GetOutputFileName().toStdString(), c.listing) << c.result;
    }
}

TEST_F(AnalysisControlTest, MissingInputListsEveryMissingFile) {
    KDSAnalysisControl* d = NewDialog(1);
    // The control field is left empty. Both named files are missing.
    d->m_pEditModelFileName->setText(QString::fromStdString(jobs + "/nomodel.fem"));
    d->m_pEditOptFileName->setText(QString::fromStdString(jobs + "/noopt.fem"));
    EXPECT_FALSE(d->CheckInput());
    // Every fault is collected into one box under the application's short name, in field order:
    // control, model, optional.
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].title, QString::fromLatin1(KDSGetShortAppName().GetStr()));
    EXPECT_EQ(dialogs.boxes[0].text.toStdString(),
              "Missing input for analysis.\n- No control filename specified.\n- The file '" + jobs +
                  "/nomodel.fem' doesn't exist.\n- The file '" + jobs + "/noopt.fem' doesn't exist.");

    // A missing control file; the model question: No stops at once,
    // without the list.
    dialogs.boxes.clear();
    d->m_pEditControlFileName->setText(QString::fromStdString(jobs + "/nocontrol.fem"));
    d->m_pEditModelFileName->clear();
    d->m_pEditOptFileName->clear();
    // The control file is named but missing and the model field is empty, so the model question
    // comes first. Its default button is 1 (No), and answering 1 ends the check before the list is
    // shown.
    dialogs.buttonAnswers = {1};
    EXPECT_FALSE(d->CheckInput());
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].title, "Warning");
    EXPECT_EQ(dialogs.boxes[0].text, "No model file is specified. Do you want to continue anyway?");
    EXPECT_EQ(dialogs.boxes[0].defaultButton, 1);
    // Yes goes on to the list.
    dialogs.boxes.clear();
    // Answering 0 (Yes) goes on to the list as a second box. It names only the control file: an
    // empty optional field is not a fault.
    dialogs.buttonAnswers = {0};
    EXPECT_FALSE(d->CheckInput());
    ASSERT_EQ(dialogs.boxes.size(), 2u);
    EXPECT_EQ(dialogs.boxes[1].text.toStdString(),
              "Missing input for analysis.\n- The file '" + jobs + "/nocontrol.fem' doesn't exist.");

    // All there: the empty result becomes res beside the control file.
    WriteJob("");
    dialogs.boxes.clear();
    FillNames(d);
    d->m_pEditResultFileName->clear();
    // All files exist, so no box is asked, and the empty result is filled in beside the control
    // file.
    EXPECT_TRUE(d->CheckInput());
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_EQ(d->GetResultFileName().toStdString(), jobs + "/res");
}

TEST_F(AnalysisControlTest, ProtectedResultFolderOffersTheTemporaryFolder) {
    KDSAnalysisControl* d = NewDialog(1);
    WriteJob("");
    FillNames(d);
    const std::string programFolder = work.Path() + "/Program Files";
    // The protected folder is taken from PROGRAMFILES, pointed here into the work folder.
    setenv("PROGRAMFILES", programFolder.c_str(), 1);
    d->SetResultFileName(QString::fromStdString(programFolder + "/job/res.raf"));
    EXPECT_TRUE(KDSIsInProgramFilesFolder(d->GetResultFileName()));
    // The match ignores case and leading spaces.
    EXPECT_TRUE(KDSIsInProgramFilesFolder(QString::fromStdString("  " + work.Path() + "/PROGRAM FILES/x")));
    // No keeps the name; the run may go on either way.
    dialogs.buttonAnswers = {1};
    // Answering No (1) keeps the name, and CheckInput still succeeds.
    EXPECT_TRUE(d->CheckInput());
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].text.toStdString(), "Writing to '" + programFolder +
                                                       "/job/res.raf' is illegal.\nWould you like to switch to "
                                                       "the folder '" + QDir::tempPath().toStdString() + "'?");
    EXPECT_EQ(d->GetResultFileName().toStdString(), programFolder + "/job/res.raf");
    dialogs.buttonAnswers = {0};
    // Yes (0) moves the result into the temporary folder, keeping its file name: Program
    // Files/job/res.raf becomes <temp>/res.raf.
    EXPECT_TRUE(d->CheckInput());
    EXPECT_EQ(d->GetResultFileName(), QDir::tempPath() + "/res.raf");
    unsetenv("PROGRAMFILES");

    // Without the variables: a folder the user cannot write to.
    EXPECT_FALSE(KDSIsInProgramFilesFolder(QString::fromStdString(jobs + "/res")));
    EXPECT_FALSE(KDSIsInProgramFilesFolder(QString()));
    // Only checked for a user other than root, whose write rights differ. /proc stands for a
    // folder the user cannot write to.
    if (getuid() != 0) {
        EXPECT_TRUE(KDSIsInProgramFilesFolder("/proc/res"));
    }
}

// --- runs ---------------------------------------------------------------------------

// Each program gets its answers in its order, one per delivery of output;
// each delivery is shown cleaned, followed by a blank and the answer.
TEST_F(AnalysisControlTest, ProgramsGetTheirAnswersAndTheOutputIsShown) {
    // One opener serves all three runs and records their openings.
    KDSSetFileOpener(&opener);
    WriteJob("");
    // The optional file must exist, or CheckInput would list it as missing.
    vorntest::WriteFile(jobs + "/opt.fem", "' optional\n");
    const struct {
        int type;
        const char* name;
        bool model;
        // The prompts in the order each program asks them. Gorim asks for the result before the
        // KFX file.
        std::vector<const char*> order;
    } cases[] = {
        {1, "pelar", true, {"control", "model", "optional", "result"}},
        {2, "tessmar", false, {"control", "model", "optional", "result"}},
        {3, "gorim", true, {"control", "model", "result", "KFX"}},
    };
    for (const auto& c : cases) {
        KDSAnalysisControl* d = NewDialog(c.type);
        FillNames(d, jobs + "/opt.fem");
        if (!c.model) {
            d->m_pEditModelFileName->clear();
            // Answers the "no model" question with Yes, so the run goes on with an empty model
            // answer.
            dialogs.buttonAnswers = {0};  // go on without a model
        }
        // The memory value goes to the program as its argument, logged as "arg:321".
        d->m_pSpinBoxMemory->setValue(321);
        d->m_pBtnRun->click();
        ASSERT_NE(d->GetProcess(), nullptr) << c.name;
        ASSERT_TRUE(WaitForEnd(d)) << Output(d);
        const std::string model = c.model ? jobs + "/model" : "";
        // Answers are the names without their extensions. Worked: jobs/control.fem is sent as
        // jobs/control, and res.raf as jobs/res.
        const std::string values[] = {jobs + "/control", model, jobs + "/opt", jobs + "/res"};
        // Gorim's third answer is the result, the fourth the KFX file.
        const std::vector<std::string> sent =
            c.type == 3 ? std::vector<std::string>{values[0], values[1], values[3], values[2]}
                        : std::vector<std::string>{values[0], values[1], values[2], values[3]};
        std::string log = std::string("program:") + c.name + "\narg:321\n";
        for (size_t i = 0; i < 4; ++i) log += std::string(c.order[i]) + ":" + sent[i] + "\n";
        EXPECT_EQ(Log(), log) << c.name;
        // Every prompt is shown with its answer and then a blank line. Only a prefix is compared,
        // since the end report follows.
        std::string shown = std::string(c.name) + " stand-in\n";
        for (size_t i = 0; i < 4; ++i)
            shown += std::string("Enter ") + c.order[i] + " file name: " + sent[i] + "\n\n";
        shown += "analysis done";
        EXPECT_EQ(Output(d).substr(0, shown.size()), shown) << c.name;
        EXPECT_EQ(RunStates(*d), kIdle);
    }
    // Starting a run also sends a status message to the application.
    EXPECT_NE(std::find(app->lines.messages.begin(), app->lines.messages.end(), "Analysis process started."),
              app->lines.messages.end());
}

TEST_F(AnalysisControlTest, ApplySendsTheCommandLineOnlyWhileTheProgramRuns) {
    KDSSetFileOpener(&opener);
    // In wait mode the program keeps reading lines until it gets "quit".
    WriteJob("STANDIN MODE wait\n");
    KDSAnalysisControl* d = NewDialog(1);
    FillNames(d);
    // Idle: nothing is sent or shown.
    d->m_pEditCommandLine->setText("early");
    // While idle, Apply neither sends the line nor shows it.
    d->SlotApply();
    EXPECT_EQ(Output(d), "");
    d->m_pBtnRun->click();
    EXPECT_EQ(RunStates(*d), kRunning);
    // Waits for the program's prompt before sending, so the line is not sent before the program
    // reads.
    ASSERT_TRUE(WaitUntil([&] { return OutputHas(d, "waiting for input"); })) << Output(d);
    d->m_pEditCommandLine->setText("hello there");
    d->m_pBtnApply->click();
    // The field is emptied once the line is sent.
    EXPECT_EQ(d->m_pEditCommandLine->text(), "");
    ASSERT_TRUE(WaitUntil([&] { return OutputHas(d, "echo:hello there"); })) << Output(d);
    // The sent line itself also appears in the output, besides the program's echo.
    EXPECT_TRUE(OutputHas(d, "hello there\n"));
    // A second run is refused while this one goes on.
    EXPECT_FALSE(d->RunAnalysis("c", "", "", "r", 200));
    EXPECT_EQ(app->lines.errors.back(), "Analysis process already running.");
    d->m_pEditCommandLine->setText("quit");
    d->m_pBtnApply->click();
    ASSERT_TRUE(WaitForEnd(d));
    d->m_pEditCommandLine->setText("late");
    // After the end, Apply sends nothing again, so "late" never appears.
    d->SlotApply();
    EXPECT_FALSE(OutputHas(d, "late"));
}

TEST_F(AnalysisControlTest, NormalEndReportsAndOpensTheResultKeepingTheView) {
    KDSSetFileOpener(&opener);
    WriteJob("");
    KDSAnalysisControl* d = NewDialog(1);
    FillNames(d);
    d->m_pBtnRun->click();
    ASSERT_TRUE(WaitForEnd(d)) << Output(d);
    EXPECT_TRUE(OutputHas(d, "\nAnalysis process terminated normally\nExit value: 0\nResult output on file \"" +
                                 jobs + "/res.raf\"")) << Output(d);
    // The result is opened once, keeping the current view.
    EXPECT_EQ(opener.calls, std::vector<std::string>{"OpenRaf " + jobs + "/res.raf keep"});
    EXPECT_TRUE(Boxes("Analysis failed").empty());
    EXPECT_FALSE(d->IsAbortSet());

    // A result named without ".raf" and one with another extension.
    opener.calls.clear();
    // The extension is not ".raf", so ".raf" is added: res.dat becomes res.dat.raf, as the output
    // and the opened file show.
    d->m_pEditResultFileName->setText(QString::fromStdString(jobs + "/res.dat"));
    // The program exits with 3; the result line and the opening still follow.
    setenv("VORN_ANALYSIS_STANDIN_EXIT", "3", 1);
    d->m_pBtnRun->click();
    ASSERT_TRUE(WaitForEnd(d));
    EXPECT_TRUE(OutputHas(d, "Exit value: 3\nResult output on file \"" + jobs + "/res.dat.raf\""));
    EXPECT_EQ(opener.calls, std::vector<std::string>{"OpenRaf " + jobs + "/res.dat.raf keep"});
}

TEST_F(AnalysisControlTest, CrashShowsTheListingsErrorBlockAndOpensNothing) {
    KDSSetFileOpener(&opener);
    // The "*** Error:" line and its follow-up are expected to be left out of the box. Only the
    // "*** ERROR" line and the indented line after it are expected in it.
    WriteJob("STANDIN LISTING *** Error: a warning, not the block\n"
             "STANDIN LISTING   step 2\n"
             "STANDIN LISTING *** ERROR in element 12\n"
             "STANDIN LISTING   negative volume\n"
             "STANDIN MODE crash\n");
    KDSAnalysisControl* d = NewDialog(1);
    FillNames(d);
    d->m_pBtnRun->click();
    ASSERT_TRUE(WaitForEnd(d)) << Output(d);
    EXPECT_TRUE(OutputHas(d, "Analysis process terminated abnormally\nExit value: "));
    // A crashed run reports no result file and opens nothing.
    EXPECT_FALSE(OutputHas(d, "output on file"));
    EXPECT_EQ(Boxes("Analysis failed"),
              std::vector<std::string>{"*** ERROR in element 12\n  negative volume\n"});
    EXPECT_TRUE(opener.calls.empty());
    EXPECT_EQ(RunStates(*d), kIdle);

    // A listing with no block shows no box.
    dialogs.boxes.clear();
    // A listing with only an "*** Error:" line gives no "Analysis failed" box.
    WriteJob("STANDIN LISTING *** Error: only this\nSTANDIN MODE crash\n");
    d->m_pBtnRun->click();
    ASSERT_TRUE(WaitForEnd(d));
    EXPECT_TRUE(Boxes("Analysis failed").empty());
}

TEST_F(AnalysisControlTest, TessmarWithoutResultFileWritesNoResultLineAndOpensNothing) {
    KDSSetFileOpener(&opener);
    // No RESULT directive, so no result file is made. The listing is not opened either, since the
    // box is unchecked.
    WriteJob("", false);
    KDSAnalysisControl* d = NewDialog(2);
    FillNames(d);
    d->m_pCheckOpenOutFile->setChecked(false);
    d->m_pBtnRun->click();
    ASSERT_TRUE(WaitForEnd(d)) << Output(d);
    EXPECT_TRUE(OutputHas(d, "Analysis process terminated normally\nExit value: 0"));
    EXPECT_FALSE(OutputHas(d, "output on file"));
    EXPECT_TRUE(opener.calls.empty());
    // With the result file there, it is opened, still without the line.
    WriteJob("");
    d->m_pBtnRun->click();
    ASSERT_TRUE(WaitForEnd(d));
    EXPECT_FALSE(OutputHas(d, "output on file"));
    EXPECT_EQ(opener.calls, std::vector<std::string>{"OpenRaf " + jobs + "/res.raf keep"});
}

TEST_F(AnalysisControlTest, OpenOutFileShowsTheListingInTheTextEditor) {
    KDSSetFileOpener(&opener);
    WriteJob("STANDIN LISTING all fine\n");
    // The listing, res.out beside the result, goes to the main window's text editor window.
    KDSAnalysisControl* d = NewDialog(2);  // Tessmar: checked at start
    FillNames(d);
    d->m_pBtnRun->click();
    ASSERT_TRUE(WaitForEnd(d));
    ASSERT_NE(app->window->GetTextEditorWindow(), nullptr);
    KDSTextEditor* editor = app->window->GetTextEditorWindow()->GetCurrentEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetFileName().toStdString(), jobs + "/res.out");
    EXPECT_NE(editor->GetText().toStdString().find("all fine"), std::string::npos);
}

TEST_F(AnalysisControlTest, AbortTerminatesThenKillsAndOpensThePartialResult) {
    KDSSetFileOpener(&opener);
    // In this mode the program ignores SIGTERM, so only a kill ends it.
    WriteJob("STANDIN MODE ignoreterm\n");
    KDSAnalysisControl* d = NewDialog(1);
    FillNames(d);
    d->m_pBtnRun->click();
    EXPECT_EQ(RunStates(*d), kRunning);
    ASSERT_TRUE(WaitUntil([&] { return OutputHas(d, "ignoring termination"); })) << Output(d);
    QElapsedTimer clock;
    clock.start();
    d->m_pBtnAbort->click();
    // A second Abort click is reported again, hence the count of 2 below.
    d->m_pBtnAbort->click();
    EXPECT_TRUE(d->IsAbortSet());
    EXPECT_EQ(Count(Output(d), "Abortion selected.\nTrying to terminate analysis process..."), 2);
    // SIGTERM is ignored: still running a while later.
    WaitUntil([] { return false; }, 500);
    EXPECT_TRUE(d->GetProcess()->IsRunning());
    EXPECT_EQ(RunStates(*d), kRunning);
    ASSERT_TRUE(WaitForEnd(d));
    // The end comes no sooner than about 1.9 seconds after the first Abort, so the dialog waits
    // that long before it kills the program.
    EXPECT_GE(clock.elapsed(), 1900);
    EXPECT_TRUE(OutputHas(d, "Analysis process terminated abnormally\nExit value: "));
    // After an abort the result is named partial and is still opened with the view kept.
    EXPECT_TRUE(OutputHas(d, "Partial result output on file \"" + jobs + "/res.raf\""));
    EXPECT_EQ(opener.calls, std::vector<std::string>{"OpenRaf " + jobs + "/res.raf keep"});
    // The abort flag and the buttons are back to idle once the run has ended.
    EXPECT_FALSE(d->IsAbortSet());
    EXPECT_EQ(RunStates(*d), kIdle);
}

// The programs are found in the application folder and on PATH only: one in
// the current folder (or reached through a relative PATH entry) is never
// started.
TEST_F(AnalysisControlTest, ProgramNotOnThePathIsNotStarted) {
    KDSSetFileOpener(&opener);
    WriteJob("");
    vorntest::TempDir current;
    // The link lies only in the current folder.
    ASSERT_EQ(symlink(VORN_ANALYSIS_STANDIN, current.File("pelar").c_str()), 0);
    char buffer[4096];
    // Remembers the working folder so it can be restored.
    const std::string previous = getcwd(buffer, sizeof buffer) ? buffer : ".";
    ASSERT_EQ(chdir(current.Path().c_str()), 0);
    // oldPath is the PATH from before SetUp added the program folder. The only way to pelar is the
    // relative "." entry, which must not be used.
    setenv("PATH", ("/nonexistent:.:" + oldPath).c_str(), 1);
    KDSAnalysisControl* d = NewDialog(1);
    FillNames(d);
    d->m_pBtnRun->click();
    // The folder is restored before the checks, so a failed assertion does not leave it changed.
    ASSERT_EQ(chdir(previous.c_str()), 0);
    EXPECT_EQ(d->GetProcess(), nullptr);
    ASSERT_FALSE(app->lines.errors.empty());
    EXPECT_EQ(app->lines.errors.back(),
              "Analysis process could not be started.\nPlease make sure that 'pelar' is present in the search path.");
    EXPECT_EQ(RunStates(*d), kIdle);
    // No log beside the result means the program never ran.
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(jobs + "/res.log")));
    EXPECT_TRUE(opener.calls.empty());
}

// When a modified editor cannot be saved (here: its file dialog is
// cancelled), the run does not start: the program would read another text
// than the one shown.
TEST_F(AnalysisControlTest, FailedSaveBeforeRunStartsNothing) {
    KDSSetFileOpener(&opener);
    WriteJob("");
    KDSAnalysisControl* d = NewDialog(1);
    FillNames(d);
    // A text with no file name: saving it opens a file dialog.
    d->SetControlFileText("STANDIN EXIT 0\n");  // a new text: its name is asked
    ASSERT_TRUE(d->GetControlEditor()->IsModified());
    // No answer is queued, so the save dialog is cancelled and the run is not started.
    d->m_pBtnRun->click();
    EXPECT_EQ(dialogs.fileDialogs.size(), 1u);
    EXPECT_EQ(dialogs.fileDialogs.back().caption, "Save Control File");
    EXPECT_EQ(d->GetProcess(), nullptr);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(jobs + "/res.log")));
    EXPECT_EQ(RunStates(*d), kIdle);

    // Saved: the run starts with the saved file.
    dialogs.fileAnswers = {QString::fromStdString(jobs + "/new.fem")};
    // With a name answered, the text is saved as new.fem and the run uses it.
    d->m_pBtnRun->click();
    ASSERT_NE(d->GetProcess(), nullptr);
    ASSERT_TRUE(WaitForEnd(d));
    EXPECT_EQ(d->GetControlFileName().toStdString(), jobs + "/new.fem");
    // The program got the new control name, without its extension.
    EXPECT_NE(Log().find("control:" + jobs + "/new\n"), std::string::npos) << Log();
}

// --- view and editors ---------------------------------------------------------------

TEST_F(AnalysisControlTest, SecondRunOfAModelRestoresTheViewTheUserHad) {
    // The real file command module opens the results.
    WriteJob("");
    KDSAnalysisControl* d = NewDialog(1);
    d->show();
    FillNames(d);
    EXPECT_FALSE(d->GetViewpoint().IsValid());
    // No opener is installed here, so the application's own opener loads the result as the current
    // project.
    d->m_pBtnRun->click();
    ASSERT_TRUE(WaitForEnd(d)) << Output(d);
    ASSERT_NE(KDSGetCurrentProject(), nullptr);
    EXPECT_STREQ(KDSGetCurrentProject()->GetFileName().GetStr(), (jobs + "/res.raf").c_str());
    // The first run stored the view the opening gave.
    EXPECT_TRUE(d->GetViewpoint().IsValid());

    // The user turns the view, then runs again: the result opens with it.
    const VTLookAtSpec turned(VTVector(3, -25, 8), VTVector(2, 1.5f, 1), VTVector(0, 0, 1));
    // The user's turned view is set before the second run.
    ASSERT_TRUE(app->view->SetViewpoint(turned));
    d->m_pBtnRun->click();
    ASSERT_TRUE(WaitForEnd(d));
    VTLookAtSpec now;
    ASSERT_TRUE(app->view->GetNavigationHandler()->GetLookAt(now));
    // The second run's result opens with the turned view, within 1e-3 in each component.
    EXPECT_NEAR(now.eye.x, turned.eye.x, 1e-3f);
    EXPECT_NEAR(now.eye.y, turned.eye.y, 1e-3f);
    EXPECT_NEAR(now.eye.z, turned.eye.z, 1e-3f);

    // Another model name forgets it.
    d->m_pEditModelFileName->setText("other.fem");
    // Changing the model name drops the stored view back to the unset FLT_MAX form.
    EXPECT_FALSE(d->GetViewpoint().IsValid());
    EXPECT_EQ(d->GetViewpoint().up.z, FLT_MAX);
}

TEST_F(AnalysisControlTest, ActiveEditorIsThePelarDialogsWhileVisibleWithItsPageEnabled) {
    KDSAnalysisControl* pelar = NewDialog(1);
    KDSGUIServices* services = app->Services();
    // No dialog has an editor yet.
    EXPECT_EQ(KDSGUIServices::GetActiveEditor(services), nullptr);
    WriteJob("");
    FillNames(pelar);
    // Loading the model opens and selects page 1.
    pelar->m_pBtnEditModel->click();
    EXPECT_EQ(pelar->GetCurrentEditor(), pelar->GetModelEditor());
    EXPECT_EQ(pelar->GetEditorTabs()->currentIndex(), 1);
    // Hidden: not the dialog's.
    EXPECT_EQ(KDSGUIServices::GetActiveEditor(services), nullptr);
    pelar->show();
    // The dialog's current editor counts only once the dialog is shown.
    EXPECT_EQ(KDSGUIServices::GetActiveEditor(services), pelar->GetModelEditor());
    // The page closed: none.
    pelar->m_pBtnCloseFile->click();
    // Closing the page disables it, and the dialog then offers no editor.
    EXPECT_FALSE(pelar->GetEditorTabs()->isTabEnabled(1));
    EXPECT_EQ(KDSGUIServices::GetActiveEditor(services), nullptr);
    // Another dialog's editor is never the active one.
    KDSAnalysisControl* gorim = NewDialog(3);
    gorim->m_pBtnEditControl->click();
    gorim->show();
    pelar->hide();
    EXPECT_NE(gorim->GetCurrentEditor(), nullptr);
    // Gorim is shown and has an editor, Pelar is hidden, and no editor is active: only the Pelar
    // dialog supplies one.
    EXPECT_EQ(KDSGUIServices::GetActiveEditor(services), nullptr);
}

// Element IDs go to the editors of the analysis dialogs that show only: a
// closed dialog's file text is never changed behind the user's back.
TEST_F(AnalysisControlTest, ElementIdsGoToTheEditorsOfShownDialogsOnly) {
    // With the command catalogue, which tells what a line takes.
    app.reset();
    // Built anew, so the dialogs are registered with the window that has the command catalogue.
    app.reset(new shelltest::WindowApp(true));
    KDSAnalysisControl* gorim = NewDialog(3);
    WriteJob("");
    FillNames(gorim);
    gorim->m_pBtnEditModel->click();
    KDSTextEditor* editor = gorim->GetCurrentEditor();
    ASSERT_NE(editor, nullptr);
    editor->SetText("ELSET all\n");
    // The cursor stands at the start of the ELSET line, so the editor can take two IDs.
    editor->SetCursor(0, 0);
    VTIntArray ids;
    ids.Add(7);
    ids.Add(9);
    ASSERT_TRUE(editor->CanAcceptIds(ids.GetNumItems()));
    // The dialog is still hidden, so its text stays as it was.
    KDSGUIServices::AddElementIdsToEditors(app->Services(), ids);
    EXPECT_STREQ(editor->GetLineText(0).GetStr(), "ELSET all");
    gorim->show();
    KDSGUIServices::AddElementIdsToEditors(app->Services(), ids);
    // Once the dialog is shown, the same call changes the line. Only the change is checked, not
    // its form.
    EXPECT_STRNE(editor->GetLineText(0).GetStr(), "ELSET all");
}

// A model file opened while the Pelar dialog shows becomes its model; a
// result file opened later leaves it.
TEST_F(AnalysisControlTest, ModelFileOfTheDocumentIsTakenOver) {
    KDSAnalysisControl* d = NewDialog(1);
    d->show();
    const std::string model = work.Path() + "/plate-and-beam.fem";
    // The model file is copied into the work folder so the dialog can take its name.
    ASSERT_TRUE(QFile::copy(VORN_COMPANION_FIXTURES "/plate-and-beam.fem", QString::fromStdString(model)));
    ASSERT_EQ(KDSGetFileOpener()->OpenFem(VTString(model.c_str())), 256);
    ASSERT_NE(KDSGetCurrentProject(), nullptr);
    ASSERT_EQ(KDSGetCurrentProject()->GetModelFormat(), 2);
    EXPECT_EQ(d->GetModelFileName().toStdString(), model);
    // Opening a result afterwards leaves the model name alone.
    ASSERT_EQ(KDSGetFileOpener()->OpenRaf(VTString(VORN_SAMPLES_DIR "/beam-frame.raf"), false), 256);
    EXPECT_EQ(d->GetModelFileName().toStdString(), model);
    // Shown again with the model document open: the name is set anew.
    ASSERT_EQ(KDSGetFileOpener()->OpenFem(VTString(model.c_str())), 256);
    d->hide();
    // The field is changed while the dialog is hidden; showing it again with the model document
    // open puts the document's name back.
    d->m_pEditModelFileName->setText("other.fem");
    d->show();
    EXPECT_EQ(d->GetModelFileName().toStdString(), model);
}

TEST_F(AnalysisControlTest, AlwaysOnTopOwnsTheDialogByTheMainWindow) {
    KDSAnalysisControl* d = NewDialog(1);
    d->show();
    // The main window becomes the parent. The dialog stays its own visible window, without the
    // help button.
    d->m_pCheckAlwaysOnTop->setChecked(true);
    EXPECT_EQ(d->parentWidget(), app->window.get());
    EXPECT_TRUE(d->isWindow());
    EXPECT_TRUE(d->isVisible());
    EXPECT_FALSE(d->windowFlags() & Qt::WindowContextHelpButtonHint);
    d->m_pCheckAlwaysOnTop->setChecked(false);
    // Unchecking drops the parent again and keeps the dialog shown.
    EXPECT_EQ(d->parentWidget(), nullptr);
    EXPECT_TRUE(d->isVisible());
    // The output and editor groups follow their boxes.
    d->m_pCheckShowOutput->setChecked(false);
    d->m_pCheckShowEditors->setChecked(false);
    // Each group's visibility follows its check box.
    EXPECT_FALSE(d->m_pGroupBoxOutput->isVisible() || d->m_pGroupBoxEditors->isVisible());
    d->m_pCheckShowOutput->setChecked(true);
    EXPECT_TRUE(d->m_pGroupBoxOutput->isVisible());
}

// The IDs of the visible elements go to the current editor of each analysis
// dialog that has one, shown or not.
TEST_F(AnalysisControlTest, ElementIdsGoToEveryAnalysisDialogsCurrentEditor) {
    // The old application goes first, so only one window exists at a time.
    app.reset();
    app.reset(new shelltest::WindowApp(true));  // with the small command catalogue
    KDSAnalysisControl* all[] = {NewDialog(1), NewDialog(2), NewDialog(3)};
    for (KDSAnalysisControl* d : all) {
        d->show();  // only shown dialogs take IDs
        // The control field is empty, so the click opens an empty new text in the control page.
        d->m_pBtnEditControl->click();  // an empty field: a new text
        ASSERT_EQ(d->GetCurrentEditor(), d->GetControlEditor());
        d->GetControlEditor()->SetText("GROUPS");
        d->GetControlEditor()->SetModified(false);
        // Column 6 is right after "GROUPS", where the IDs are to be added.
        d->GetControlEditor()->SetCursor(0, 6);
    }
    // Closing Tessmar's page leaves that dialog without a current editor.
    all[1]->m_pBtnCloseFile->click();  // Tessmar's page closed: no editor
    ASSERT_EQ(all[1]->GetCurrentEditor(), nullptr);
    VTIntArray ids;
    ids.Set(0, 41);
    ids.Set(1, 42);
    KDSGUIServices::AddElementIdsToEditors(app->Services(), ids);
    for (KDSAnalysisControl* d : {all[0], all[2]}) {
        const std::string text = d->GetControlEditor()->GetText().toStdString();
        // The IDs are added after the text that was there, which stays at the start.
        EXPECT_EQ(text.substr(0, 6), "GROUPS") << text;
        EXPECT_NE(text.find("41"), std::string::npos) << text;
        EXPECT_NE(text.find("42"), std::string::npos) << text;
    }
    // Tessmar's closed page got nothing, and its text was emptied when the page closed.
    EXPECT_EQ(all[1]->GetControlEditor()->GetText(), "");
}

TEST_F(AnalysisControlTest, EditorsLoadSaveAndFollowTheirButtons) {
    WriteJob("");
    KDSAnalysisControl* d = NewDialog(1);
    FillNames(d);
    // Loads control.fem as WriteJob wrote it and enables page 0.
    d->m_pBtnEditControl->click();
    KDSTextEditor* control = d->GetControlEditor();
    EXPECT_TRUE(d->GetEditorTabs()->isTabEnabled(0));
    EXPECT_NE(control->GetText().toStdString().find("control file of the test"), std::string::npos);
    // Save needs a modified text, while Save As and Close work on any loaded one.
    EXPECT_FALSE(d->m_pBtnSave->isEnabled());
    EXPECT_TRUE(d->m_pBtnSaveAs->isEnabled() && d->m_pBtnCloseFile->isEnabled());
    control->SetText("' changed\n");
    control->SetModified(true);
    EXPECT_TRUE(d->m_pBtnSave->isEnabled());
    d->m_pBtnSave->click();
    EXPECT_EQ(vorntest::ReadFile(jobs + "/control.fem"), "' changed\n");
    // Saving clears the modified state, so Save is disabled again.
    EXPECT_FALSE(d->m_pBtnSave->isEnabled());
    // Save As: a name without extension gets ".fem"; the field follows.
    dialogs.fileAnswers = {QString::fromStdString(jobs + "/copy")};
    // The answered name has no extension, so ".fem" is added, and the control field takes the new
    // name.
    d->m_pBtnSaveAs->click();
    EXPECT_EQ(d->GetControlFileName().toStdString(), jobs + "/copy.fem");
    EXPECT_EQ(vorntest::ReadFile(jobs + "/copy.fem"), "' changed\n");
    // Edit with the name already loaded only shows the page.
    control->SetText("' not reloaded\n");
    control->SetModified(false);
    // The name is already loaded, so the click only shows the page: the unsaved text is not
    // replaced by the file.
    d->m_pBtnEditControl->click();
    EXPECT_EQ(control->GetText(), "' not reloaded\n");
    // A file that cannot be read leaves the page disabled.
    d->m_pEditOptFileName->setText(QString::fromStdString(jobs + "/missing.fem"));
    // A file that cannot be read leaves the optional page disabled.
    d->m_pBtnEditOpt->click();
    EXPECT_FALSE(d->GetEditorTabs()->isTabEnabled(2));
    // The font dialog starts from the control editor's font; the chosen one
    // goes to all three editors, a cancel changes nothing.
    const QFont start = control->GetEditorFont();
    // No font answer is queued, so this dialog is cancelled. It shows which font it started from
    // and changes nothing.
    d->m_pBtnFont->click();
    ASSERT_EQ(dialogs.fontDialogs.size(), 1u);
    EXPECT_EQ(dialogs.fontDialogs[0], start);
    EXPECT_EQ(d->GetModelEditor()->GetEditorFont(), start);
    const QFont chosen("Monospace", 11);
    dialogs.fontAnswers = {chosen};
    // The chosen font goes to all three editors.
    d->m_pBtnFont->click();
    for (KDSTextEditor* editor : {d->GetControlEditor(), d->GetModelEditor(), d->GetOptionalEditor()})
        EXPECT_EQ(editor->GetEditorFont().pointSize(), 11);
}

}  // namespace analysiscontroltest
