// Fakes and the fixture of the application-shell tests: a dialog service
// that answers at once and records every question, a secret store in memory,
// and a private settings store emptied for every test.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KDSApplication.h"
#include "KDSDialogService.h"
#include "KDSFileOpener.h"
#include "KDSGUIServices.h"
#include "KDSSecretStore.h"
#include "TestSupport.h"

class QAction;
class KDSCommandHandler;
class KDSFrameSet;
class KDSMainWindow;
class KDSView;
class VTDArireAPIInstance;

namespace shelltest {

// Puts back the OpenGL driver choice (GALLIUM_DRIVER) the test program found
// at start, which it may have changed for itself: for a program it starts.
void RestoreInheritedGalliumDriver();

struct AskedBox {
    int icon;
    QString title;
    QString text;
    QStringList buttons;
    int defaultButton;
    bool hadParent;
    int topLevelWidgets;
};

class FakeDialogService : public KDSDialogService {
public:
    int ShowMessageBox(QWidget* parent, Icon icon, const QString& title, const QString& text,
                       const QStringList& buttons, int defaultButton) override;
    int ExecDialog(QDialog* dialog) override;
    QString GetOpenFileName(QWidget*, const QString& caption, const QString& folder, const QString& filter) override {
        return AnswerFile(caption, folder, filter);
    }
    QString GetSaveFileName(QWidget*, const QString& caption, const QString& folder, const QString& filter,
                            QString* selectedFilter) override;
    // Folder choices are file dialogs too (no filter).
    QString GetExistingDirectory(QWidget*, const QString& caption, const QString& folder) override {
        return AnswerFile(caption, folder, QString());
    }
    bool OpenUrl(const QUrl& url) override;

    std::vector<AskedBox> boxes;
    std::vector<QUrl> openedUrls;
    // Answers, used in order; when they run out: button 0, and OpenUrl true.
    std::vector<int> buttonAnswers;
    std::vector<bool> openAnswers;

    // File dialogs: what each asked (caption, start, filter); answers used
    // in order, empty (cancelled) when they run out.
    struct AskedFile {
        QString caption;
        QString folder;
        QString filter;
    };
    std::vector<AskedFile> fileDialogs;
    std::vector<QString> fileAnswers;
    // Save dialogs: the filter each preselected; the filters chosen, used in
    // order (the preselected one when they run out).
    std::vector<QString> preselectedFilters;
    std::vector<QString> filterAnswers;
    QString AnswerFile(const QString& caption, const QString& folder, const QString& filter);
    // Modal runs: the object name of each dialog run; the hook, when set,
    // sees the dialog while it runs and gives the result.
    std::vector<QString> execedDialogs;
    // Text prompts: the labels asked; the answers used in order, cancelled
    // when they run out.
    QString GetText(QWidget*, const QString& title, const QString& label, bool* accepted) override;
    std::vector<QString> textPrompts;
    std::vector<QString> textAnswers;
    std::function<int(QDialog*)> onExec;
    // Colour dialogs: the start colour and title of each; the answers used
    // in order, cancelled (an invalid colour) when they run out.
    QColor GetColor(const QColor& initial, QWidget*, const QString& title) override;
    std::vector<std::pair<QColor, QString>> colorDialogs;
    std::vector<QColor> colorAnswers;
    // Font dialogs: the start font of each; the answers used in order,
    // cancelled when they run out.
    QFont GetFont(bool* accepted, const QFont& initial, QWidget*, const QString&) override;
    std::vector<QFont> fontDialogs;
    std::vector<QFont> fontAnswers;
};

class FakeSecretStore : public KDSSecretStore {
public:
    Result Write(const QString& key, const QByteArray& value) override;
    Result Read(const QString& key, QByteArray* value) override;
    Result Remove(const QString& key) override;

    bool available = true;
    QMap<QString, QByteArray> values;
};

// The command-window lines, each as "info:", "debug:", "warning:" (dark
// red), "error:" (red bold) or "box:" followed by the text.
struct RecordedOutput : KDSGUIServices::Output {
    void PrintMessage(const char* text) override { printed.push_back(std::string("info:") + text); }
    void PrintSecondaryMessage(const char* text) override { printed.push_back(std::string("debug:") + text); }
    void PrintWarning(const char* text) override { printed.push_back(std::string("warning:") + text); }
    void PrintError(const char* text) override { printed.push_back(std::string("error:") + text); }
    void ShowErrorBox(const char* text) override { printed.push_back(std::string("box:") + text); }
    std::vector<std::string> printed;
};

// Opens nothing: records each call ("Open <path>", "OpenRaf <path>",
// "OpenFem <path>") and answers `result`. Open tells a document by the
// names the file command module opens as one (".raf", ".fem", ".std").
class FakeFileOpener : public KDSFileOpener {
public:
    int Open(const VTString& path, bool* openedDocument = nullptr) override;
    int OpenRaf(const VTString& path, bool keepView) override;
    int OpenFem(const VTString& path) override;

    std::vector<std::string> calls;
    int result = 256;
};

// A settings store of its own for the test program, emptied before every
// test; the fake dialog service and an unavailable secret store installed;
// the companion library and the model work-area size reset; the file command
// module opens files; the working folder restored after the test.
class ShellTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The settings file as text.
    std::string SettingsFileText() const;
    QString SettingsFilePath() const;

    FakeDialogService dialogs;
    FakeSecretStore secrets;

private:
    // Opening a file makes its folder the working folder: the test's own
    // comes back at its end, before its temporary folders go.
    std::string m_workingFolder;
};

// A row of the small catalogue of the analysis program's input commands:
// the category in columns 1-20, the title in 21-60, the keyword in 61-72 and
// the text from column 73 on.
std::string CatalogueRow(const std::string& category, const std::string& title, const std::string& keyword,
                         const std::string& text);
// The small catalogue of tests/support/catalogue ("Vorn_Config.pfc", in the
// columns of CatalogueRow): the categories Geometry (SUPPORT,
// ELSET), Loads (NLOAD, RELEASE, PRESSURE) and Sets (GROUPS), with the ids 1
// to 6 in this order; SUPPORT's syntax has two lines.
std::string SmallCatalogue();
// Its pick templates ("vorn_typnpick.pfc"): SUPPORT takes any number of
// nodes, ELSET a name and any number of elements, NLOAD a node and two free
// fields, RELEASE an element and an element end, PRESSURE the word ELEMENT
// and elements, GROUPS elements.
std::string SmallTemplates();
// Both under their start-up names in the folder.
bool WriteSmallCatalogue(const std::string& folder);

// A plot-item name as long as a result file may hold (200 bytes): words
// that begin with `start`.
std::string LongItemName(const std::string& start);
// The text of the bundled sample with its history items "time" and "global
// displacement" renamed; empty when the sample cannot be read.
std::string SampleWithHistoryItemNames(const std::string& timeName, const std::string& displacementName);

// An application object made from the arguments (after a program name).
class AppHolder {
public:
    explicit AppHolder(const std::vector<std::string>& arguments = {});
    ~AppHolder();
    KDSApplication& App() { return *m_app; }

private:
    std::vector<std::string> m_strings;
    std::vector<char*> m_argv;
    int m_argc;
    std::unique_ptr<KDSApplication> m_app;
};

// Opens the result file as a new document of the instance, shown in the view
// through an application frame set with state 1 generated; the frame set,
// null when the file cannot be opened or drawn.
KDSFrameSet* ShowResultFile(VTDArireAPIInstance* instance, KDSView* view, const char* path);

// An initialised application with its main window and the window's view
// current.
struct WindowApp {
    // With `catalogue` the program folder holds the small catalogue of input
    // commands and its pick templates.
    explicit WindowApp(bool catalogue = false);
    ~WindowApp();
    KDSGUIServices* Services() { return holder.App().GetGUIServices(); }
    KDSCommandHandler* Handler() { return holder.App().GetCommandHandler(); }
    // Opens a copy of the stand-in sample (named `name`) as the document,
    // shown in the view through an application frame set, with the GUI
    // services' steps around the load.
    bool OpenSample(const char* name = "beam-frame.raf");
    // The same with a copy of any result file.
    bool OpenCopy(const std::string& source, const char* name);
    void Invoke(const char* slot);
    void Invoke(const char* slot, bool on);
    QAction* Action(const char* text);

    struct Lines : KDSGUIServices::Output {
        void PrintMessage(const char* text) override { messages.push_back(text); }
        void PrintSecondaryMessage(const char*) override {}
        void PrintWarning(const char*) override {}
        void PrintError(const char* text) override { errors.push_back(text); }
        void ShowErrorBox(const char* text) override { errorBoxes.push_back(text); }
        std::vector<std::string> messages;
        std::vector<std::string> errors;
        std::vector<std::string> errorBoxes;
    } lines;
    vorntest::TempDir dir;
    AppHolder holder;
    std::unique_ptr<KDSMainWindow> window;
    KDSView* view = nullptr;
};

}  // namespace shelltest
