/*
 * Shared fixture and helpers for the shell tests. Fakes for dialogs, secret storage and file
 * opening record every request and answer from queued replies, taking each queue from the front
 * and falling back to a fixed answer when it is empty. ShellTest's SetUp installs those fakes and
 * resets process-wide hooks and stored settings; TearDown takes the hooks away again. Helper
 * functions build catalogue rows and altered sample files. AppHolder creates the application
 * object, and WindowApp uses it to add the API instance, the main window and a current view,
 * dropping the window before the API instance when it is destroyed.
 */
#include "ShellTestSupport.h"

#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "KDSAPIViewWidget.h"
#include "KDSCommandModuleFile.h"
#include "KDSFrameSet.h"
#include "KDSMainWindow.h"
#include "KDSProject.h"
#include "KDSSettings.h"
#include "KDSView.h"
#include "VTOAPIInstance.h"
#include "VTODataManager.h"
#include "VTOFrameGenerator.h"
#include "VTOFrameSetManager.h"
#include "VTOViewManager.h"
#include "KDSWorkArea.h"
#include "TestSupport.h"
#include "VTOObject.h"
#include "VornCompanionTest.h"

// Every test here makes application objects, whose off-screen platform
// leaks (suppressed in the test main); full stacks let the leak check tell
// those apart from ours. The test main's option comes along.
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0:intercept_tls_get_addr=0"; }

// Those full stacks deadlock in the unwinder once llvmpipe has registered
// the frames of its JIT code, and a test that asks for another driver comes
// too late when an earlier test of the program has loaded it. So with the
// address checker the program draws with Mesa's softpipe, which has no JIT,
// chosen here before main and so before any context (a driver named in the
// environment stays).
#if defined(__SANITIZE_ADDRESS__)
#define VORN_SHELL_TEST_FULL_STACKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORN_SHELL_TEST_FULL_STACKS 1
#endif
#endif
namespace {
// The driver named when the program started (null: none), for the programs
// the tests start, which choose for themselves.
const char* const g_inheritedDriver = [] {
    // The value is copied because a later setenv may change the string that getenv returned. The
    // copy is kept for the whole run.
    const char* driver = getenv("GALLIUM_DRIVER");
    return driver ? strdup(driver) : nullptr;
}();
#ifdef VORN_SHELL_TEST_FULL_STACKS
[[maybe_unused]] const bool g_softpipeChosen = setenv("GALLIUM_DRIVER", "softpipe", 0) == 0;
#endif
}  // namespace

namespace shelltest {

// Overwrites unconditionally with the value captured at start-up, or removes the variable if none
// was set then.
void RestoreInheritedGalliumDriver() {
    if (g_inheritedDriver)
        setenv("GALLIUM_DRIVER", g_inheritedDriver, 1);
    else
        unsetenv("GALLIUM_DRIVER");
}

}  // namespace shelltest

namespace shelltest {

// Records each box together with whether it had a parent and how many top-level widgets existed at
// that moment (0 with no application). The reply is the next queued answer, or 0 when the queue is
// empty.
int FakeDialogService::ShowMessageBox(QWidget* parent, Icon icon, const QString& title, const QString& text,
                                      const QStringList& buttons, int defaultButton) {
    boxes.push_back({icon, title, text, buttons, defaultButton, parent != nullptr,
                     QApplication::instance() ? QApplication::topLevelWidgets().size() : 0});
    if (buttonAnswers.empty()) return 0;
    const int answer = buttonAnswers.front();
    buttonAnswers.erase(buttonAnswers.begin());
    return answer;
}

int FakeDialogService::ExecDialog(QDialog* dialog) {
    execedDialogs.push_back(dialog ? dialog->objectName() : QString());
    // With no onExec handler or a null dialog, the result is 0, the value of QDialog::Rejected.
    return onExec && dialog ? onExec(dialog) : 0;
}

QColor FakeDialogService::GetColor(const QColor& initial, QWidget*, const QString& title) {
    colorDialogs.emplace_back(initial, title);
    // An empty queue gives an invalid QColor, which is what a cancelled colour dialog returns.
    if (colorAnswers.empty()) return QColor();
    const QColor answer = colorAnswers.front();
    colorAnswers.erase(colorAnswers.begin());
    return answer;
}

QFont FakeDialogService::GetFont(bool* accepted, const QFont& initial, QWidget*, const QString&) {
    fontDialogs.push_back(initial);
    // Reports acceptance only when an answer is queued. Otherwise it hands back the initial font
    // unchanged.
    if (accepted) *accepted = !fontAnswers.empty();
    if (fontAnswers.empty()) return initial;
    const QFont answer = fontAnswers.front();
    fontAnswers.erase(fontAnswers.begin());
    return answer;
}

QString FakeDialogService::GetText(QWidget*, const QString& title, const QString& label, bool* accepted) {
    textPrompts.push_back(title + ": " + label);
    // Acceptance depends on the queue in the same way; an empty queue gives an empty, rejected
    // text.
    if (accepted) *accepted = !textAnswers.empty();
    if (textAnswers.empty()) return QString();
    const QString answer = textAnswers.front();
    textAnswers.erase(textAnswers.begin());
    return answer;
}

// Shared by the file-name prompts: records caption, folder and filter, and returns an empty
// string, as a cancelled file dialog does, once the answers run out.
QString FakeDialogService::AnswerFile(const QString& caption, const QString& folder, const QString& filter) {
    fileDialogs.push_back({caption, folder, filter});
    if (fileAnswers.empty()) return QString();
    const QString answer = fileAnswers.front();
    fileAnswers.erase(fileAnswers.begin());
    return answer;
}

QString FakeDialogService::GetSaveFileName(QWidget*, const QString& caption, const QString& folder,
                                           const QString& filter, QString* selectedFilter) {
    // Records the filter as passed in, then replaces it with the next queued filter if there is
    // one. The filter queue is separate from the file queue, so both are consumed on each call.
    if (selectedFilter) {
        preselectedFilters.push_back(*selectedFilter);
        if (!filterAnswers.empty()) {
            *selectedFilter = filterAnswers.front();
            filterAnswers.erase(filterAnswers.begin());
        }
    }
    return AnswerFile(caption, folder, filter);
}

bool FakeDialogService::OpenUrl(const QUrl& url) {
    openedUrls.push_back(url);
    // An empty queue counts as success.
    if (openAnswers.empty()) return true;
    const bool answer = openAnswers.front();
    openAnswers.erase(openAnswers.begin());
    return answer;
}

KDSSecretStore::Result FakeSecretStore::Write(const QString& key, const QByteArray& value) {
    // Availability is checked before anything else, so every operation reports UNAVAILABLE while
    // it is off. Write replaces any value already stored under the key.
    if (!available) return UNAVAILABLE;
    values[key] = value;
    return OK;
}

KDSSecretStore::Result FakeSecretStore::Read(const QString& key, QByteArray* value) {
    if (!available) return UNAVAILABLE;
    // On NOT_FOUND, *value is left untouched.
    if (!values.contains(key)) return NOT_FOUND;
    *value = values.value(key);
    return OK;
}

KDSSecretStore::Result FakeSecretStore::Remove(const QString& key) {
    if (!available) return UNAVAILABLE;
    if (!values.contains(key)) return NOT_FOUND;
    values.remove(key);
    return OK;
}

// Reports a document as opened only when result is at least 256 and the path is a result file
// (".RAF", in any case) or a model file name. For example, result 256 with "a.raf" gives true;
// result 255 gives false.
int FakeFileOpener::Open(const VTString& path, bool* openedDocument) {
    calls.push_back(std::string("Open ") + path.GetStr());
    if (openedDocument)
        *openedDocument =
            result >= 256 && (path.Upper().Find(".RAF") >= 0 || KDSCommandModuleFile::IsModelFileName(path));
    return result;
}

int FakeFileOpener::OpenRaf(const VTString& path, bool) {
    calls.push_back(std::string("OpenRaf ") + path.GetStr());
    return result;
}

int FakeFileOpener::OpenFem(const VTString& path) {
    calls.push_back(std::string("OpenFem ") + path.GetStr());
    return result;
}

void ShellTest::SetUp() {
    // Qt fixes the settings folder at its first use in the process: one
    // folder below the program's private working folder.
    static const std::string configFolder = [] {
        char buffer[4096];
        const std::string folder = std::string(getcwd(buffer, sizeof buffer) ? buffer : ".") + "/config";
        setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
        return folder;
    }();
    (void)configFolder;
    char folder[4096];
    // Saves the working folder so TearDown can return to it if a test changes folder.
    m_workingFolder = getcwd(folder, sizeof folder) ? folder : "";
    // Each test starts with the secret store switched off; a test that needs secrets turns it on.
    secrets.available = false;
    KDSSetSecretStore(&secrets);
    KDSSetDialogService(&dialogs);
    {
        KDSSettings settings;
        settings.clear();
    }
    // Removes any fake opener installed by an earlier test.
    KDSSetFileOpener(nullptr);
    VornTestReset();
    // Restores the default of 20 that KDSWorkAreaTest expects.
    KDSModelWorkAreaUnits = 20;
    KDSApplication::SetProgramFolderOverride(VTString());
    VTSetErrorLogging(true);
}

// The dialog service and secret store point into this fixture, so the hooks are cleared before it
// is destroyed; the other resets mirror SetUp.
void ShellTest::TearDown() {
    KDSSetDialogService(nullptr);
    KDSSetSecretStore(nullptr);
    KDSApplication::SetProgramFolderOverride(VTString());
    KDSSetFileOpener(nullptr);
    VornTestReset();
    KDSModelWorkAreaUnits = 20;
    VTSetErrorLogging(true);
    // A failed chdir is reported as a non-fatal failure, so the rest of the teardown still runs.
    if (!m_workingFolder.empty() && chdir(m_workingFolder.c_str()) != 0) ADD_FAILURE() << "chdir back";
}

// Asks a fresh settings object where its backing file lives.
QString ShellTest::SettingsFilePath() const {
    KDSSettings settings;
    return settings.fileName();
}

std::string ShellTest::SettingsFileText() const {
    // encodeName turns the path into the local 8-bit form that a file-system call expects.
    return vorntest::ReadFile(QFile::encodeName(SettingsFilePath()).toStdString());
}

// Builds one fixed-column row. The category is padded or cut to 20 characters, the title fills up
// to column 60, and the keyword follows. The text, if any, starts at column 72. For example,
// category "Beam" becomes "Beam" plus 16 spaces. resize also cuts a title or keyword that runs too
// long.
std::string CatalogueRow(const std::string& category, const std::string& title, const std::string& keyword,
                         const std::string& text) {
    std::string row = category;
    row.resize(20, ' ');
    row += title;
    row.resize(60, ' ');
    row += keyword;
    if (text.empty()) return row;
    row.resize(72, ' ');
    return row + text;
}

std::string SmallCatalogue() { return vorntest::ReadFile(VORN_CATALOGUE_FIXTURES "/Vorn_Config.pfc"); }

std::string SmallTemplates() { return vorntest::ReadFile(VORN_CATALOGUE_FIXTURES "/vorn_typnpick.pfc"); }

// && stops early, so the templates file is not written when the catalogue file fails.
bool WriteSmallCatalogue(const std::string& folder) {
    return vorntest::WriteFile(folder + "/Vorn_Config.pfc", SmallCatalogue()) &&
           vorntest::WriteFile(folder + "/vorn_typnpick.pfc", SmallTemplates());
}

// Appends the phrase until the name is at least 200 characters long, then cuts it to exactly 200;
// a longer start is also cut to 200.
std::string LongItemName(const std::string& start) {
    std::string name = start;
    while (name.size() < 200) name += " of the columns in the lower storey";
    return name.substr(0, 200);
}

// Renames the time and displacement items in a copy of the sample. Each item line is found by its
// exact text, and only its first 6 characters (newline, code, kind and spaces, e.g. "\n11 0 ") are
// kept before the new name. Returns an empty string if either line is missing; only the first
// occurrence of each is changed.
std::string SampleWithHistoryItemNames(const std::string& timeName, const std::string& displacementName) {
    std::string text = vorntest::ReadFile(VORN_SAMPLES_DIR "/beam-frame.raf");
    // The item lines: code, kind and name.
    const std::pair<std::string, std::string> renames[] = {{"\n11 0 time\n", timeName},
                                                           {"\n31 0 global displacement\n", displacementName}};
    for (const auto& rename : renames) {
        const size_t at = text.find(rename.first);
        if (at == std::string::npos) return std::string();
        text.replace(at, rename.first.size(), rename.first.substr(0, 6) + rename.second + "\n");
    }
    return text;
}

// The argument strings are all inserted before any pointers into them are taken, so no
// reallocation can move them. argv ends with a null pointer. argc and argv are members because the
// application object keeps references to them for its lifetime.
AppHolder::AppHolder(const std::vector<std::string>& arguments) : m_argc(0) {
    m_strings.push_back("vorn");
    m_strings.insert(m_strings.end(), arguments.begin(), arguments.end());
    for (std::string& s : m_strings) m_argv.push_back(&s[0]);
    m_argv.push_back(nullptr);
    m_argc = static_cast<int>(m_strings.size());
    m_app.reset(new KDSApplication(m_argc, m_argv.data()));
}

// The application is destroyed in the destructor body, which runs before the argv and string
// members it refers to are destroyed.
AppHolder::~AppHolder() { m_app.reset(); }

// Writes the catalogue into the temporary folder if asked, and makes that folder the program
// folder. It then creates and initialises the API instance, sends GUI output to the lines member,
// and builds the main window.
WindowApp::WindowApp(bool catalogue) {
    if (catalogue) WriteSmallCatalogue(dir.Path());
    KDSApplication::SetProgramFolderOverride(VTString(dir.Path().c_str()));
    EXPECT_TRUE(holder.App().CreateAPIInstance());
    EXPECT_TRUE(holder.App().Init());
    holder.App().GetGUIServices()->SetOutput(&lines);
    window.reset(new KDSMainWindow());
    // Off screen the window's widget has no view: the tests host one of
    // their own as the current view.
    if (window->GetViewWidget()->GetView()) {
        view = dynamic_cast<KDSView*>(window->GetViewWidget()->GetView());
        window->GetViewWidget()->MakeViewActive();
    } else {
        view = new KDSView();
        // The view is registered with the view manager and marked active, so it acts as the
        // current view.
        holder.App().GetAPIInstance()->GetDisplayManager()->GetViewManager()->AddView(view);
        view->SetActive(true);
    }
}

// The window is destroyed before output is detached and the API instance is deleted.
WindowApp::~WindowApp() {
    window.reset();
    holder.App().GetGUIServices()->SetOutput(nullptr);
    holder.App().DeleteAPIInstance();
}

bool WindowApp::OpenSample(const char* name) {
    return OpenCopy(std::string(VORN_SAMPLES_DIR) + "/beam-frame.raf", name);
}

// Replaces any earlier copy of the file. Before showing the new file, it detaches the previous
// project's frame set and database, found by their fixed IDs, from the view, the frame set manager
// and the data manager. It succeeds only if the new frame set becomes the current one.
bool WindowApp::OpenCopy(const std::string& source, const char* name) {
    const std::string path = dir.File(name);
    QFile::remove(QString::fromStdString(path));
    if (!QFile::copy(QString::fromStdString(source), QString::fromStdString(path))) return false;
    KDSGUIServices::ClearBeforeModelLoad(Services());
    VTDArireAPIInstance* instance = holder.App().GetAPIInstance();
    view->RemoveFrameSets(0);
    instance->GetDisplayManager()->GetFrameSetManager()->m_apFrameSets.RemoveByID(KDSProject::PROJECT_FRAME_SET_ID);
    instance->GetDataManager()->m_apDatabases.RemoveByID(KDSProject::PROJECT_DATABASE_ID);
    KDSFrameSet* frameSet = ShowResultFile(instance, view, path.c_str());
    if (!frameSet) return false;
    view->SetCurrentFramePosition(VTFramePosition(0, -1));
    KDSGUIServices::RefreshAfterModelLoad(Services());
    return KDSGetCurrentFrameSet() == frameSet;
}

// Opens the file as a new project and shows it in a frame set with the fixed project ID. The frame
// set's generator is set to database ID PROJECT_DATABASE_ID, state 1 and FEM model 1. Returns the
// frame set only if its display model is generated; otherwise returns null.
KDSFrameSet* ShowResultFile(VTDArireAPIInstance* instance, KDSView* view, const char* path) {
    KDSProject* project = new KDSProject();
    instance->GetDataManager()->m_apDatabases.Add(project);
    VTErrorBase errors;
    if (!project->OpenRaf(path, &errors)) return nullptr;
    KDSFrameSet* frameSet = new KDSFrameSet();
    frameSet->SetID(KDSProject::PROJECT_FRAME_SET_ID);
    instance->GetDisplayManager()->GetFrameSetManager()->AddFrameSet(frameSet);
    view->AddFrameSet(frameSet);
    VTFrameGenerator* generator = frameSet->GetFrameGenerator();
    generator->SetDatabaseID(KDSProject::PROJECT_DATABASE_ID);
    generator->SetStateID(1);
    generator->SetFEMModelID(1);
    return generator->GenerateDisplayModel(nullptr, -1, true, false) ? frameSet : nullptr;
}

// A failed ASSERT here returns only from Invoke, not from the test that called it.
void WindowApp::Invoke(const char* slot) { ASSERT_TRUE(QMetaObject::invokeMethod(window.get(), slot)) << slot; }

void WindowApp::Invoke(const char* slot, bool on) {
    ASSERT_TRUE(QMetaObject::invokeMethod(window.get(), slot, Q_ARG(bool, on))) << slot;
}

// Looks up an action by its exact menu text, converted from Latin-1.
QAction* WindowApp::Action(const char* text) { return window->GetAction(QString::fromLatin1(text)); }

}  // namespace shelltest
