/*
 * Implements the whole-application command fixture. SetUp fixes Qt's settings folder, enters the
 * test's working folder and installs the answering dialog service. It then clears the settings and
 * builds the application with its engine instance, the line recorder and an active view. TearDown
 * undoes these steps in reverse order and returns to the folder it started in. The dialog service
 * and recorder keep what they receive so tests can inspect it afterwards.
 */
#include "CommandTestSupport.h"

#include <unistd.h>

#include <cstdlib>

#include "KDSCommandHandler.h"
#include "KDSSettings.h"
#include "ShellTestSupport.h"
#include "KDSView.h"
#include "VTOAPIInstance.h"
#include "VTOViewManager.h"
#include "VornCompanionTest.h"

namespace commandtest {

// Every box is recorded before it is answered, so tests can check boxes even when no answer is
// queued. Answers are taken from the front of the queue, and an empty queue yields button 0.
int AnsweringDialogService::ShowMessageBox(QWidget*, Icon, const QString& title, const QString& text,
                                           const QStringList& buttons, int defaultButton) {
    boxes.push_back({title, text, buttons, defaultButton});
    if (answers.empty()) return 0;
    const int answer = answers.front();
    answers.erase(answers.begin());
    return answer;
}

// Only the first prefix.size() characters of each line are compared, so an empty prefix matches
// any line. With no lines recorded the result is false.
bool RecordedLines::Has(const std::string& prefix) const {
    for (const std::string& line : lines)
        if (line.compare(0, prefix.size(), prefix) == 0) return true;
    return false;
}

std::string SamplePath() { return std::string(VORN_SAMPLES_DIR) + "/beam-frame.raf"; }

std::string FixturePath(const std::string& name) { return std::string(VORN_COMPANION_FIXTURES) + "/" + name; }

void CommandTest::SetUp() {
    // Qt fixes the settings folder at its first use in the process.
    static const std::string configFolder = [] {
        char buffer[4096];
        // The lambda runs once per process, at the first SetUp and before the chdir below. The
        // folder therefore comes from the starting directory, falling back to "./config" if getcwd
        // fails.
        const std::string folder = std::string(getcwd(buffer, sizeof buffer) ? buffer : ".") + "/config";
        setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
        return folder;
    }();
    (void)configFolder;
    char buffer[4096];
    // Saved so TearDown can change back. The chdir into the work folder must come after this.
    m_previousFolder = getcwd(buffer, sizeof buffer) ? buffer : ".";
    ASSERT_EQ(chdir(work.Path().c_str()), 0);
    // Installed before the application exists, so any message box raised during Init is answered
    // at once.
    KDSSetDialogService(&dialogs);
    {
        // The settings object lives only in this block, so it is gone before the application is
        // built.
        KDSSettings settings;
        settings.clear();
    }
    VornTestReset();
    // A program folder without start-up files: they are skipped.
    KDSApplication::SetProgramFolderOverride(VTString(work.Path().c_str()));

    m_strings = {"vorn"};
    // The argv entries point into m_strings, so m_strings must not be resized while m_argv is in
    // use. The trailing null ends argv.
    for (std::string& s : m_strings) m_argv.push_back(&s[0]);
    m_argv.push_back(nullptr);
    m_argc = 1;
    m_app.reset(new KDSApplication(m_argc, m_argv.data()));
    ASSERT_TRUE(m_app->CreateAPIInstance());
    ASSERT_TRUE(m_app->Init());
    // Set only after Init, so lines printed during Init are not recorded.
    m_app->GetGUIServices()->SetOutput(&output);

    m_view.reset(new KDSView());
    VTViewManager* views = m_app->GetAPIInstance()->GetDisplayManager()->GetViewManager();
    ASSERT_GE(views->AddView(m_view.get()), 0);
    m_view->SetActive(true);
}

void CommandTest::TearDown() {
    if (m_app && m_app->GetAPIInstance()) {
        // The project is closed while the view and engine instance still exist. The output is
        // detached before the instance is deleted.
        if (KDSCommandHandler* handler = Handler()) handler->GetFileModule()->CloseProject();
        if (m_view) m_app->GetAPIInstance()->GetDisplayManager()->GetViewManager()->RemoveView(m_view.get());
    }
    m_view.reset();
    if (m_app) {
        m_app->GetGUIServices()->SetOutput(nullptr);
        m_app->DeleteAPIInstance();
    }
    m_app.reset();
    KDSSetDialogService(nullptr);
    KDSApplication::SetProgramFolderOverride(VTString());
    VornTestReset();
    // A failed return is reported as a non-fatal failure, so the remaining teardown still
    // completes.
    if (!m_previousFolder.empty() && chdir(m_previousFolder.c_str()) != 0) ADD_FAILURE() << "chdir back";
}

KDSCommandHandler* CommandTest::Handler() { return m_app ? m_app->GetCommandHandler() : nullptr; }

int CommandTest::Run(const std::string& line) { return Handler()->ExecuteCommand(VTString(line.c_str())); }

// The file goes into the work folder. If the copy fails, the expectation records the path and the
// path is still returned.
std::string CommandTest::CopyOf(const std::string& source, const std::string& name) {
    const std::string path = work.File(name);
    EXPECT_TRUE(vorntest::WriteFile(path, vorntest::ReadFile(source))) << path;
    return path;
}

}  // namespace commandtest
