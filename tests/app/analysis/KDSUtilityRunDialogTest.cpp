// The utility run dialog with the utility stand-in of the test support.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QTextEdit>

#include "KDSApplication.h"
#include "KDSChildProcess.h"
#include "KDSUtilityInfo.h"
#include "KDSUtilityRunDialog.h"
#include "UtilityDialogsTestSupport.h"

using utilitydialogstest::UtilityDialogsTest;
using utilitydialogstest::WaitUntil;

namespace utilityrundialogtest {

// Tests KDSUtilityRunDialog by running the program named by VORN_UTILITY_STANDIN as a real child
// process and driving the dialog through its buttons. The fixture's dialogs recorder answers
// message boxes and file choices from queued answers, and lines records the printed messages.
// States condenses the enabled, default and shown flags of the controls into one string, so a test
// compares the whole form in one step. WaitUntil polls until asynchronous output or process state
// arrives. Each test that starts the program waits until GetProcess is null or the dialog is gone.
// SplitParameters, KDSFindProgramFile and KDSCleanProcessOutput are also tested on their own.
const QString kStandIn = QStringLiteral(VORN_UTILITY_STANDIN);

// The program reports its folder in canonical form, and a temporary path may pass through a
// symbolic link, so expected folder lines are built from the canonical path.
QString Canonical(const std::string& path) { return QDir(QString::fromStdString(path)).canonicalPath(); }

// The widget states the dialog shows, as one comparable text.
std::string States(KDSUtilityRunDialog& d) {
    // Each control contributes its name when on and a dash when off; the input, parameter and
    // description groups count as on only if all their widgets are.
    auto flag = [](bool on, const char* name) { return std::string(on ? name : "-"); };
    // Example: Run enabled and default, Close enabled, and parameters and description enabled and
    // shown give run* - close - -- params descr+shown.
    return flag(d.m_pBtnRun->isEnabled(), "run") + flag(d.m_pBtnRun->isDefault(), "*") + " " +
           flag(d.m_pBtnAbort->isEnabled(), "abort") + " " + flag(d.m_pBtnClose->isEnabled(), "close") + " " +
           flag(d.m_pLabelStandardInput->isEnabled() && d.m_pEditInput->isEnabled() && d.m_pBtnBrowse->isEnabled(),
                "input") +
           " " + flag(d.m_pBtnApply->isEnabled(), "apply") + flag(d.m_pBtnApply->isDefault(), "*") + " " +
           flag(d.m_pLabelParameters->isEnabled() && d.m_pEditParameter->isEnabled(), "params") + " " +
           flag(d.m_pLabelParamDescrCaption->isEnabled() && d.m_pTextEditParamDescription->isEnabled(), "descr") +
           flag(!d.m_pLabelParamDescrCaption->isHidden() && !d.m_pTextEditParamDescription->isHidden(), "+shown");
}

class RunDialogTest : public UtilityDialogsTest {
protected:
    // Each call creates a new run dialog as a child of window, so the last child found is the one
    // just opened; the result is nullptr if none was created.
    KDSUtilityRunDialog* OpenRunDialog(int index) {
        window->ShowUtilityRunDialog(window.get(), index);
        QList<KDSUtilityRunDialog*> dialogs = window->findChildren<KDSUtilityRunDialog*>();
        return dialogs.isEmpty() ? nullptr : dialogs.last();
    }
    std::string Output(KDSUtilityRunDialog* d) { return d->m_pTextEditOutput->toPlainText().toStdString(); }
    bool OutputHas(KDSUtilityRunDialog* d, const std::string& text) { return Output(d).find(text) != std::string::npos; }
    // Chooses the folder as the working folder through Select.
    void ChooseFolder(KDSUtilityRunDialog* d, const std::string& folder) {
        // The queued answer is taken by the folder chooser that Select opens.
        dialogs.fileAnswers = {QString::fromStdString(folder)};
        d->m_pBtnSelect->click();
    }
};

TEST_F(RunDialogTest, FormAndStatesAfterSetUtility) {
    StartApplication(utilitydialogstest::StandInCatalogue());
    KDSUtilityRunDialog* d = OpenRunDialog(0);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->isVisible());
    // The dialog is modeless and deletes itself on close, which ClosingWhileRunningAsks relies on
    // through QPointer.
    EXPECT_FALSE(d->isModal());
    EXPECT_TRUE(d->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_EQ(d->windowTitle(), "Run Utility - " + kStandIn);
    EXPECT_EQ(d->objectName(), "KDSUtilityRunDialog_base");
    EXPECT_FALSE(d->windowFlags() & Qt::WindowContextHelpButtonHint);
    EXPECT_EQ(d->m_pEditParameter->text(), "first second");
    EXPECT_EQ(d->m_pTextEditParamDescription->toPlainText(), "first: anything");
    EXPECT_EQ(d->m_pTextEditParamDescription->palette().color(QPalette::Inactive, QPalette::Base),
              QColor(204, 195, 180));
    EXPECT_TRUE(d->m_pTextEditOutput->isReadOnly());
    EXPECT_EQ(d->m_pTextEditOutput->lineWrapMode(), QTextEdit::NoWrap);
    EXPECT_EQ(d->m_pTextEditOutput->font().family(), "Courier");
    EXPECT_EQ(d->m_pTextEditOutput->font().pointSize(), 8);
    EXPECT_EQ(d->m_pLabelCurrentDir->text(), "Start in: " + QDir::toNativeSeparators(QDir::currentPath()));
    // No button may auto-default, so Enter only triggers the button marked default, which moves
    // between Run and Apply with the run state.
    for (QPushButton* button : d->findChildren<QPushButton*>()) EXPECT_FALSE(button->autoDefault()) << button->objectName().toStdString();
    // Idle with a parameter: Run is the default, Abort, input and Apply are disabled, and
    // parameters and description are enabled and shown.
    EXPECT_EQ(States(*d), "run* - close - -- params descr+shown");

    // Without a parameter: description hidden, parameters disabled, Run not
    // the default.
    KDSUtilityRunDialog* plain = OpenRunDialog(1);
    ASSERT_NE(plain, nullptr);
    EXPECT_NE(plain, d);
    EXPECT_EQ(States(*plain), "run- - close - -- - --");
    EXPECT_EQ(plain->m_pEditParameter->text(), "");
}

TEST_F(RunDialogTest, RunsPassesArgumentsEchoesInputAndEnds) {
    StartApplication(utilitydialogstest::StandInCatalogue());
    vorntest::TempDir work;
    KDSUtilityRunDialog* d = OpenRunDialog(1);
    ASSERT_NE(d, nullptr);
    ChooseFolder(d, work.Path());
    // With no folder chosen yet, the chooser opens at the current folder.
    EXPECT_EQ(dialogs.fileDialogs.back().folder, QDir::toNativeSeparators(QDir::currentPath()));
    const QString folder = QString::fromStdString(work.Path());
    EXPECT_EQ(d->m_pLabelCurrentDir->text(), "Start in: " + folder);
    // The working folder is kept as chosen, not canonical, which is why the label shows folder and
    // the output line shows Canonical.
    EXPECT_STREQ(d->GetWorkingFolder().GetStr(), work.Path().c_str());

    d->m_pTextEditOutput->setPlainText("old output");
    d->m_pEditParameter->setText(" a  b ");
    d->m_pBtnRun->click();
    ASSERT_NE(d->GetProcess(), nullptr);
    EXPECT_TRUE(dialogs.boxes.empty());  // a working folder is chosen: no question
    // While running: Run is off, Abort is on, Close is off, the input row is on, Apply is the
    // default, and parameters and description are disabled.
    EXPECT_EQ(States(*d), "-- abort - input apply* - --");
    EXPECT_EQ(d->windowTitle(), "Run Utility - " + kStandIn);
    const std::string folderLine = "folder:" + Canonical(work.Path()).toStdString();
    // Output arrives asynchronously. The folder line is the last line the program prints at start,
    // so once it has appeared the whole start output is present.
    ASSERT_TRUE(WaitUntil([&] { return OutputHas(d, folderLine); })) << Output(d);
    // The output was cleared for the run; the file of the stand-in lists the
    // arguments, the empty one between "a" and "b" too.
    EXPECT_EQ(Output(d), "arg:a\narg:\narg:b\n" + folderLine);
    // The program writes the same lines to utility-standin.txt in its working folder, which shows
    // it started there. The file ends with a newline that the shown output lacks because trailing
    // white space is cut.
    EXPECT_EQ(vorntest::ReadFile(work.File("utility-standin.txt")), "arg:a\narg:\narg:b\n" + folderLine + "\n");

    // A line sent with Apply continues the last output line.
    d->m_pEditInput->setText("hello  ");
    // Apply sends the line and clears the field. The sent text appears at the end of the last
    // output line without its trailing blanks: hello, not hello plus two blanks.
    d->m_pBtnApply->click();
    EXPECT_EQ(d->m_pEditInput->text(), "");
    EXPECT_EQ(Output(d), "arg:a\narg:\narg:b\n" + folderLine + "hello");
    ASSERT_TRUE(WaitUntil([&] { return OutputHas(d, "echo:hello"); })) << Output(d);
    // Output is cleaned: no backspace, vertical tab as a line end, trailing
    // white space cut.
    d->m_pEditInput->setText("cleaning");
    d->m_pBtnApply->click();
    ASSERT_TRUE(WaitUntil([&] { return OutputHas(d, "onetwo\nthree"); })) << Output(d);
    // The last 12 characters are onetwo (6), the newline (1) and three (5), so nothing trails the
    // cleaned text.
    EXPECT_EQ(Output(d).substr(Output(d).size() - 12), "onetwo\nthree");

    // "quit" ends it: the dialog is idle, the finished message is shown.
    d->m_pEditInput->setText("quit");
    d->m_pBtnApply->click();
    // The process pointer is reset once the program has ended, and this wait relies on that.
    ASSERT_TRUE(WaitUntil([&] { return d->GetProcess() == nullptr; }));
    // After a run even this utility without a parameter has Run as the default and parameters and
    // description enabled. The description stays hidden, unlike the state right after opening.
    EXPECT_EQ(States(*d), "run* - close - -- params descr-");
    const std::string finished =
        "Utility '" + kStandIn.toStdString() + "' finished.\nClick Run button to run it once more.";
    ASSERT_FALSE(dialogs.boxes.empty());
    EXPECT_EQ(dialogs.boxes.back().text.toStdString(), finished);
    EXPECT_EQ(dialogs.boxes.back().icon, KDSDialogService::INFORMATION);
    // The finished text is also printed to the message lines with the info: prefix.
    EXPECT_EQ(lines.printed.back(), "info:" + finished);
    EXPECT_TRUE(OutputHas(d, "bye"));

    // Run again: the output starts afresh.
    d->m_pEditParameter->setText("");
    d->m_pBtnRun->click();
    ASSERT_TRUE(WaitUntil([&] { return OutputHas(d, folderLine); })) << Output(d);
    // Empty parameters give no arguments, so only the folder line appears, and the earlier output
    // was cleared.
    EXPECT_EQ(Output(d), folderLine);
    d->m_pEditInput->setText("quit");
    d->m_pBtnApply->click();
    ASSERT_TRUE(WaitUntil([&] { return d->GetProcess() == nullptr; }));
}

TEST_F(RunDialogTest, SplitsParametersAtSingleBlanks) {
    const struct {
        const char* text;
        QStringList arguments;
    } cases[] = {
        {"", {}},
        {"   ", {}},
        {"a", {"a"}},
        {"a  b", {"a", "", "b"}},
        {"  a b  ", {"a", "b"}},
        {"a\tb c", {"a\tb", "c"}},
        {"a   b", {"a", "", "", "b"}},
    };
    // Leading and trailing blanks are dropped and then each single blank separates, so n blanks
    // between words give n minus 1 empty arguments: a, three blanks and b give a, empty, empty, b.
    // Tabs do not separate.
    for (const auto& c : cases) EXPECT_EQ(KDSUtilityRunDialog::SplitParameters(c.text), c.arguments) << c.text;
}

TEST_F(RunDialogTest, WithoutWorkingFolderItAsks) {
    StartApplication(utilitydialogstest::StandInCatalogue());
    // The checks below expect this temporary folder to be the current folder, where a run without
    // a chosen folder starts.
    vorntest::TempDir current(true);
    KDSUtilityRunDialog* d = OpenRunDialog(1);
    ASSERT_NE(d, nullptr);
    const QString title = "Run Utility - " + kStandIn;
    const QString question =
        "You haven't selected a working folder for the utility.\nThe current folder is \"" +
        QDir::toNativeSeparators(QDir::currentPath()) +
        "\".\nThe utility will start in this folder and assume that input and output files are located there,\n"
        "unless file names are given as absolute paths or paths relative to this folder.\n\n"
        "Would you like to select a different folder?";

    // Cancel, Escape, and Yes with a cancelled folder choice start nothing.
    dialogs.buttonAnswers = {2, -1, 0};
    EXPECT_FALSE(d->Run(d->GetProgramFile()));
    EXPECT_FALSE(d->Run(d->GetProgramFile()));
    EXPECT_FALSE(d->Run(d->GetProgramFile()));
    EXPECT_EQ(d->GetProcess(), nullptr);
    ASSERT_EQ(dialogs.boxes.size(), 3u);
    EXPECT_EQ(dialogs.boxes[0].title, title);
    EXPECT_EQ(dialogs.boxes[0].text, question);
    EXPECT_EQ(dialogs.boxes[0].icon, KDSDialogService::WARNING);
    EXPECT_EQ(dialogs.boxes[0].buttons, QStringList({"Yes", "No", "Cancel"}));
    EXPECT_EQ(dialogs.boxes[0].defaultButton, 0);
    // Only the Yes answer opened a folder chooser.
    EXPECT_EQ(dialogs.fileDialogs.size(), 1u);
    // Refused runs leave the opening state of a utility without a parameter untouched.
    EXPECT_EQ(States(*d), "run- - close - -- - --");

    // No: it runs in the current folder.
    dialogs.buttonAnswers = {1};
    // No, index 1, starts in the current folder without a chooser.
    ASSERT_TRUE(d->Run(d->GetProgramFile()));
    const std::string folderLine = "folder:" + QDir::current().canonicalPath().toStdString();
    ASSERT_TRUE(WaitUntil([&] { return OutputHas(d, folderLine); })) << Output(d);
    EXPECT_TRUE(vorntest::FileExists(current.File("utility-standin.txt")));
    // Nothing more while it runs, and nothing for a blank program file.
    EXPECT_FALSE(d->Run(d->GetProgramFile()));
    d->m_pEditInput->setText("quit");
    d->m_pBtnApply->click();
    ASSERT_TRUE(WaitUntil([&] { return d->GetProcess() == nullptr; }));
    // After the process has ended, a program file of blanks is still refused.
    EXPECT_FALSE(d->Run(VTString("  ")));
    EXPECT_EQ(d->GetProcess(), nullptr);

    // Yes with a chosen folder runs there.
    vorntest::TempDir chosen;
    dialogs.buttonAnswers = {0};
    dialogs.fileAnswers = {QString::fromStdString(chosen.Path())};
    // A new dialog has no working folder either, so Run asks again; Yes then takes the queued
    // folder.
    KDSUtilityRunDialog* second = OpenRunDialog(1);
    second->m_pBtnRun->click();
    ASSERT_NE(second->GetProcess(), nullptr);
    EXPECT_EQ(second->m_pLabelCurrentDir->text(), "Start in: " + QString::fromStdString(chosen.Path()));
    ASSERT_TRUE(WaitUntil([&] { return vorntest::FileExists(chosen.File("utility-standin.txt")); }));
    second->m_pEditInput->setText("quit");
    second->m_pBtnApply->click();
    ASSERT_TRUE(WaitUntil([&] { return second->GetProcess() == nullptr; }));
}

TEST_F(RunDialogTest, BrowseAddsNameOrPath) {
    StartApplication(utilitydialogstest::StandInCatalogue());
    vorntest::TempDir work;
    vorntest::TempDir elsewhere;
    KDSUtilityRunDialog* d = OpenRunDialog(1);
    ChooseFolder(d, work.Path());
    d->m_pBtnRun->click();
    ASSERT_NE(d->GetProcess(), nullptr);
    // Browse adds the chosen file to the input text. A file in the working folder goes in by name
    // only, any other by absolute path. Text not ending in a blank gets one added, and blank text
    // is replaced.
    const struct {
        const char* before;
        std::string chosen;
        std::string after;
    } cases[] = {
        {"", work.File("input.dat"), "input.dat"},
        {"read ", work.File("input.dat"), "read input.dat"},
        {"read", elsewhere.File("model.fem"), "read " + elsewhere.File("model.fem")},
        {"  ", elsewhere.File("model.fem"), elsewhere.File("model.fem")},
    };
    for (const auto& c : cases) {
        d->m_pEditInput->setText(c.before);
        dialogs.fileAnswers = {QString::fromStdString(c.chosen)};
        d->m_pBtnBrowse->click();
        EXPECT_EQ(d->m_pEditInput->text().toStdString(), c.after) << c.before << " + " << c.chosen;
        EXPECT_EQ(dialogs.fileDialogs.back().caption, "Select File");
        // The chooser opens in the working folder, with a fixed caption and filter.
        EXPECT_EQ(dialogs.fileDialogs.back().folder, QString::fromStdString(work.Path()));
        EXPECT_EQ(dialogs.fileDialogs.back().filter, "All files (*.*)");
    }
    // A cancelled choice changes nothing; nothing was sent.
    d->m_pEditInput->setText("keep");
    // No file answer is queued any more, so the chooser counts as cancelled.
    d->m_pBtnBrowse->click();
    EXPECT_EQ(d->m_pEditInput->text(), "keep");
    // Browse only edits the field; nothing reaches the program until Apply.
    EXPECT_FALSE(OutputHas(d, "echo:"));
    d->m_pEditInput->setText("quit");
    d->m_pBtnApply->click();
    ASSERT_TRUE(WaitUntil([&] { return d->GetProcess() == nullptr; }));
}

TEST_F(RunDialogTest, AbortKillsAProgramIgnoringTerminationAfterTwoSeconds) {
    StartApplication(utilitydialogstest::StandInCatalogue());
    vorntest::TempDir work;
    KDSUtilityRunDialog* d = OpenRunDialog(0);
    ChooseFolder(d, work.Path());
    // With this parameter the program ignores the termination request, so Abort must fall back to
    // killing it after the delay.
    d->m_pEditParameter->setText("ignore-term");
    d->m_pBtnRun->click();
    ASSERT_TRUE(WaitUntil([&] { return OutputHas(d, "folder:"); })) << Output(d);
    QElapsedTimer timer;
    timer.start();
    d->m_pBtnAbort->click();
    // The abort message is shown at once, before the program has ended.
    EXPECT_TRUE(OutputHas(d, "Abortion selected.\nTrying to terminate '" + kStandIn.toStdString() + "'..."));
    ASSERT_TRUE(WaitUntil([&] { return d->GetProcess() == nullptr; }));
    // Ending took at least the kill delay minus 100 ms of tolerance, and the delay itself is
    // pinned to 2000 ms.
    EXPECT_GE(timer.elapsed(), KDS_ABORT_KILL_DELAY_MS - 100);
    EXPECT_EQ(KDS_ABORT_KILL_DELAY_MS, 2000);
    EXPECT_EQ(States(*d), "run* - close - -- params descr+shown");

    // Without ignoring it the program ends at once.
    d->m_pEditParameter->setText("");
    d->m_pBtnRun->click();
    ASSERT_TRUE(WaitUntil([&] { return OutputHas(d, "folder:"); })) << Output(d);
    timer.restart();
    d->m_pBtnAbort->click();
    ASSERT_TRUE(WaitUntil([&] { return d->GetProcess() == nullptr; }));
    // Under 1900 ms shows the termination request alone ended the program, before any kill delay.
    EXPECT_LT(timer.elapsed(), 1900);
}

TEST_F(RunDialogTest, ClosingWhileRunningAsks) {
    StartApplication(utilitydialogstest::StandInCatalogue());
    vorntest::TempDir work;
    // QPointer becomes null when the dialog deletes itself, which the last wait checks.
    QPointer<KDSUtilityRunDialog> d = OpenRunDialog(1);
    ChooseFolder(d, work.Path());
    d->m_pBtnRun->click();
    ASSERT_TRUE(WaitUntil([&] { return OutputHas(d, "folder:"); })) << Output(d);

    // Escape does nothing while it runs.
    d->reject();
    EXPECT_TRUE(d->isVisible());
    // No keeps both.
    dialogs.buttonAnswers = {1};
    // close returns false when closing is declined.
    EXPECT_FALSE(d->close());
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].title, "Close dialog");
    EXPECT_EQ(dialogs.boxes[0].text,
              "You are currently running a utility.\n"
              "Closing this dialog will kill the process. Are you sure you want to do this?");
    EXPECT_EQ(dialogs.boxes[0].buttons, QStringList({"Yes", "No"}));
    // No, index 1, is the default button, so Enter keeps the program running.
    EXPECT_EQ(dialogs.boxes[0].defaultButton, 1);
    EXPECT_TRUE(d->isVisible());
    ASSERT_NE(d->GetProcess(), nullptr);
    EXPECT_EQ(d->GetProcess()->state(), QProcess::Running);
    // Yes aborts, and the dialog closes (and is deleted) once it has ended,
    // without the finished message.
    dialogs.buttonAnswers = {0};
    // Even Yes returns false from this close: the dialog aborts first and closes itself only once
    // the process has ended.
    EXPECT_FALSE(d->close());
    ASSERT_TRUE(WaitUntil([&] { return d.isNull(); }));
    EXPECT_EQ(dialogs.boxes.size(), 2u);
    // No printed line mentions finished, so an end caused by closing shows no finished message.
    for (const std::string& line : lines.printed) EXPECT_EQ(line.find("finished"), std::string::npos) << line;
}

TEST_F(RunDialogTest, AProgramThatCannotStartLeavesTheDialogIdle) {
    vorntest::TempDir work;
    // An executable file that is no program, and the stand-in copied into the
    // working folder only.
    const std::string broken = work.File("broken-utility");
    vorntest::WriteFile(broken, "not a program\n");
    // Owner read, write and execute make the file executable even though its content is no
    // program, so starting it fails.
    QFile::setPermissions(QString::fromStdString(broken), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                              QFileDevice::ExeOwner);
    ASSERT_TRUE(QFile::copy(kStandIn, QString::fromStdString(work.File("workfolder-utility"))));
    StartApplication(utilitydialogstest::StandInCatalogue(
        "BEGINUTILITYTOOL\nPROGRAMNAME Missing\nPROGRAMFILE no-such-utility-94\nENDUTILITYTOOL\n"
        "BEGINUTILITYTOOL\nPROGRAMNAME Broken\nPROGRAMFILE " + broken + "\nENDUTILITYTOOL\n"
        "BEGINUTILITYTOOL\nPROGRAMNAME Working folder\nPROGRAMFILE workfolder-utility\nENDUTILITYTOOL\n"));
    vorntest::TempDir current(true);
    // The program is copied into both the working and the current folder, yet its case still fails
    // to start, so neither folder is searched for a relative program file.
    ASSERT_TRUE(QFile::copy(kStandIn, QString::fromStdString(current.File("workfolder-utility"))));
    const struct {
        int index;
        const char* program;
    } cases[] = {{2, "no-such-utility-94"}, {3, nullptr}, {4, "workfolder-utility"}};
    for (const auto& c : cases) {
        const std::string program = c.program ? c.program : broken;
        SCOPED_TRACE(program);
        KDSUtilityRunDialog* d = OpenRunDialog(c.index);
        ASSERT_NE(d, nullptr);
        ChooseFolder(d, work.Path());
        // Cleared so that the last printed line belongs to this run.
        lines.printed.clear();
        d->m_pBtnRun->click();
        ASSERT_TRUE(WaitUntil([&] { return d->GetProcess() == nullptr; }));
        const std::string start = "Couldn't start utility '" + program + "'.\n";
        EXPECT_TRUE(OutputHas(d, start)) << Output(d);
        ASSERT_FALSE(lines.printed.empty());
        // The printed warning starts with the same text that the output shows, after the warning:
        // prefix.
        EXPECT_EQ(lines.printed.back().find("warning:" + start), 0u) << lines.printed.back();
        EXPECT_EQ(States(*d), "run* - close - -- params descr-");
        // utility-standin.txt would exist only if the copied program had actually run in work.
        EXPECT_FALSE(vorntest::FileExists(work.File("utility-standin.txt")));
        // close succeeds at once because nothing runs.
        EXPECT_TRUE(d->close());
    }
}

TEST_F(RunDialogTest, ProgramFilesAreFoundInTheApplicationFolderThenPath) {
    vorntest::TempDir application;
    vorntest::TempDir pathFolder;
    vorntest::TempDir current(true);
    // Writes a shell script header and makes the file owner-executable, returning its path.
    const auto executable = [](const std::string& path) {
        vorntest::WriteFile(path, "#!/bin/sh\n");
        QFile::setPermissions(QString::fromStdString(path),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return QString::fromStdString(path);
    };
    QDir(QString::fromStdString(application.Path())).mkdir("bin");
    const QString inApplication = executable(application.File("tool"));
    const QString inBin = executable(application.File("bin/tool2"));
    const QString inPath = executable(pathFolder.File("pathtool"));
    // A second tool in the PATH folder checks that the application folder is searched first.
    executable(pathFolder.File("tool"));
    // localtool exists only in the current folder.
    executable(current.File("localtool"));
    vorntest::WriteFile(application.File("plainfile"), "text\n");
    const QByteArray oldPath = qgetenv("PATH");
    // PATH starts with . and relative, yet localtool is expected not to be found, so relative PATH
    // entries do not reach the current folder.
    qputenv("PATH", QByteArray(".:relative:") + pathFolder.Path().c_str());
    const QString appFolder = QString::fromStdString(application.Path());
    const struct {
        QString file;
        QString found;
    } cases[] = {
        {inPath, inPath},
        {"tool", inApplication},
        {"bin/tool2", inBin},
        {"pathtool", inPath},
        {"localtool", ""},
        {"./localtool", ""},
        {"plainfile", ""},
        {"", ""},
        {QString::fromStdString(application.File("missing")), ""},
    };
    // An absolute executable path is kept as it is. A relative name is tried in the application
    // folder, subfolders included, then in PATH. A non-executable file, an empty name or a missing
    // absolute path give an empty string.
    for (const auto& c : cases) EXPECT_EQ(KDSFindProgramFile(c.file, appFolder), c.found) << c.file.toStdString();
    // EXPECT failures do not stop the test, so this restore is reached even when a case fails.
    qputenv("PATH", oldPath);
}

TEST_F(RunDialogTest, OutputCleaning) {
    const struct {
        QByteArray raw;
        QString shown;
    } cases[] = {
        {"plain", "plain"},
        {"a\bb\bc", "abc"},
        {"one\vtwo", "one\ntwo"},
        {"trailing \t\r\n\n", "trailing"},
        {"\xe9t\xe9", QString::fromLatin1("\xe9t\xe9")},
        {"\v", ""},
    };
    // Backspaces are dropped, vertical tabs become line ends, and trailing blanks, tabs and line
    // ends are cut. Bytes above 127 are read as Latin-1, one character each.
    for (const auto& c : cases) EXPECT_EQ(KDSCleanProcessOutput(c.raw), c.shown) << c.raw.toStdString();
}

}  // namespace utilityrundialogtest
