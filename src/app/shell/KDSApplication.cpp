/*
 * Holds the application object and program-wide helpers. KDSApplication builds the GUI services in
 * its constructor. Init then connects the engine instance to an information handler and a command
 * handler, records the program folder, checks the companion library's version, and reads the
 * command catalogue, wizard help and utility info files; Run then opens the start-up file and
 * enters the event loop. Free accessors reach the current view, frame set, project and command
 * handler through the application object, and return null when it is missing. The class also
 * copies rendered view images to the clipboard, opens documents in an external viewer, and keeps a
 * recent-files list in the settings.
 */
#include "KDSApplication.h"

#include "KDSFrameSet.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QStatusBar>
#include <QUrl>

#include "KDSAnimationControlDialog.h"
#include "KDSCommandHandler.h"
#include "KDSCommandTableManager.h"
#include "KDSDialogService.h"
#include "KDSFileOpener.h"
#include "KDSGUIServices.h"
#include "KDSInfoHandler.h"
#include "KDSMainWindow.h"
#include "KDSNewFileSettings.h"
#include "KDSProject.h"
#include "KDSQStringToVTString.h"
#include "KDSSettings.h"
#include "KDSUtilityInfos.h"
#include "KDSView.h"
#include "KDSWizardHelp.h"
#include "KDSWorkArea.h"
#include "VTOAPIInstance.h"
#include "VTOAlloc.h"
#include "VTOFile.h"
#include "VTOImage.h"
#include "VTOViewManager.h"
#include "VornCompanion.h"

namespace {

// The lowest DLL version CheckVornVersion accepts.
const int kRequiredVornVersion = 310;
const int kMaxRecentFiles = 10;
const char* const kAcrobatReaderPage = "https://get.adobe.com/reader/";

// A folder set through SetProgramFolderOverride; while empty, GetProgramFolder uses the
// executable's folder.
VTString g_programFolderOverride;

QString ToQString(const VTString& text) { return QString::fromLatin1(text.GetStr()); }

// A message box titled with the short app name. It returns the pressed button's index into
// buttons, so with the default single "OK" button the result is 0.
int ShowBox(QWidget* parent, KDSDialogService::Icon icon, const QString& text,
            const QStringList& buttons = QStringList("OK"), int defaultButton = 0) {
    return KDSGetDialogService()->ShowMessageBox(parent, icon, ToQString(KDSGetShortAppName()), text, buttons,
                                                 defaultButton);
}

}  // namespace

// ---------------------------------------------------------------------------
// Product texts and program-wide accessors

VTString KDSGetVersionString() {
    const char* const buildSuffix = "";
    VTString version;
    // Major, minor and patch are written into the format as fixed numbers.
    version.Format("%d.%d.%d", 3, 1, 8);
    if (buildSuffix[0]) {
        VTString suffix;
        suffix.Format(" (%s)", buildSuffix);
        version += suffix;
    }
    return version;
}

VTString KDSGetShortAppName() { return VTString("Pelar GUI"); }

VTString KDSGetLongAppName() { return VTString("Pelar Graphical User Interface"); }

VTString KDSGetTitleWithVersion() { return KDSGetShortAppName() + " " + KDSGetVersionString(); }

// Returns a separate VTString built from the text.
VTString KDSCopyString(const VTString& text) { return VTString(text); }

// Null when no application exists or the running one is not a KDSApplication.
KDSApplication* KDSGetApplication() { return qobject_cast<KDSApplication*>(QCoreApplication::instance()); }

KDSPlotManager* KDSGetPlotManager() {
    KDSMainWindow* mainWindow = KDSGetMainWindow();
    return mainWindow ? &mainWindow->GetPlotManager() : nullptr;
}

KDSView* KDSGetCurrentView() {
    KDSApplication* application = KDSGetApplication();
    return application ? application->GetCurrentView() : nullptr;
}

KDSFrameSet* KDSGetCurrentFrameSet() {
    KDSApplication* application = KDSGetApplication();
    return application ? application->GetCurrentFrameSet() : nullptr;
}

KDSProject* KDSGetCurrentProject() {
    KDSApplication* application = KDSGetApplication();
    return application ? application->GetCurrentProject() : nullptr;
}

KDSCommandHandler* KDSGetCommandHandler() {
    KDSApplication* application = KDSGetApplication();
    return application ? application->GetCommandHandler() : nullptr;
}

void KDSShowStatusBarMessage(KDSMainWindow* mainWindow, const VTString& text) {
    if (mainWindow) mainWindow->statusBar()->showMessage(ToQString(text));
}

// Returns true with *millions as the size in millions of words, rounded up, or false with a
// reason. The reason is optional, but millions must point to storage.
bool KDSParseWorkAreaWords(const char* text, int* millions, VTString* reason) {
    // A decimal 64-bit integer at the start of the text, as "%lld" reads it;
    // text that is not a number gives 0.
    const char* p = text ? text : "";
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v') ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    // No digits after the optional sign: the result is 0 and the call succeeds, as for "abc" or
    // "-".
    if (*p < '0' || *p > '9') {
        *millions = 0;
        return true;
    }
    uint64_t words = 0;
    bool overflow = false;
    for (; *p >= '0' && *p <= '9'; ++p) {
        const uint64_t digit = static_cast<uint64_t>(*p - '0');
        // Once another digit would pass UINT64_MAX, the value stops growing but the remaining
        // digits are still consumed; the overflow flag then rejects the text.
        if (words > (UINT64_MAX - digit) / 10u)
            overflow = true;
        else
            words = words * 10u + digit;
    }
    // Only a non-zero negative value fails, so "-0" is accepted as 0.
    if (negative && words != 0) {
        if (reason) reason->Format("The work area size '%s' is negative.", text);
        return false;
    }
    // Division rounded up: 1500000 words gives 1 + 1 = 2 million, 1000000 gives exactly 1, and 1
    // gives 1.
    const uint64_t units = words / 1000000u + (words % 1000000u ? 1u : 0u);
    // The limit to INT64_MAX keeps the range "%lld" can read; the unit count must also fit the int
    // result.
    if (overflow || words > static_cast<uint64_t>(INT64_MAX) || units > static_cast<uint64_t>(INT_MAX)) {
        if (reason) reason->Format("The work area size '%s' is too large.", text);
        return false;
    }
    *millions = static_cast<int>(units);
    return true;
}

// ---------------------------------------------------------------------------
// KDSApplication

void KDSApplication::SetProgramFolderOverride(const VTString& folder) { g_programFolderOverride = folder; }

// Only the GUI services and the new-file settings are made here; the command handler, catalogue,
// wizard help and utility infos are made by Init.
KDSApplication::KDSApplication(int& argc, char** argv)
    : VTQApplication(argc, argv),
      m_pGUIServices(nullptr),
      m_pCommandTableManager(nullptr),
      m_pCommandHandler(nullptr),
      m_pWizardHelp(nullptr),
      m_pUtilityInfos(nullptr),
      m_pNewFileSettings(nullptr),
      m_bSoftwareOpenGL(false),
      m_argc(argc),
      m_argv(argv) {
    setOrganizationName("Pelar");
    setApplicationName("Vorn3");
    m_pGUIServices = new KDSGUIServices();
    m_pNewFileSettings = new KDSNewFileSettings();
    // Idle processing calls OnIdle below, which refreshes the toolbar actions.
    EnableIdleProcessing();
    // At quit, the working folder and the floating plot size are saved.
    connect(this, &QCoreApplication::aboutToQuit, this, &KDSApplication::slot_AboutToQuit);
}

KDSApplication::~KDSApplication() {
    // The engine's information handler reaches the GUI services: the engine
    // goes first when the program has not deleted it yet.
    DeleteAPIInstance();
    // Each pointer is set to null after deletion.
    delete m_pCommandHandler;
    m_pCommandHandler = nullptr;
    delete m_pCommandTableManager;
    m_pCommandTableManager = nullptr;
    delete m_pWizardHelp;
    m_pWizardHelp = nullptr;
    delete m_pUtilityInfos;
    m_pUtilityInfos = nullptr;
    // The retained state is cleared while the settings object still exists.
    if (m_pNewFileSettings) m_pNewFileSettings->ClearRetainedState();
    delete m_pNewFileSettings;
    m_pNewFileSettings = nullptr;
    delete m_pGUIServices;
    m_pGUIServices = nullptr;
    // The clipboard is cleared last, after every owned object is gone.
    if (QClipboard* clipboard = QApplication::clipboard()) clipboard->clear();
}

// Returns false at the first failed step: no engine instance, no information handler, a command
// handler that cannot be made or initialised, or a library version that is too old. The optional
// files do not affect the result.
bool KDSApplication::Init() {
    VTDArireAPIInstance* instance = GetAPIInstance();
    if (!instance) return false;
    instance->SetAppName(KDSGetTitleWithVersion());

    KDSInfoHandler* infoHandler = VTNew<KDSInfoHandler>(m_pGUIServices);
    if (!infoHandler) return false;
    instance->SetInfoHandler(infoHandler);
    // The handler is installed on the instance before its trace output is switched off.
    infoHandler->SetTraceOutput(false);

    VTSetErrorLogging(false);

    m_pCommandHandler = VTNew<KDSCommandHandler>(instance);
    if (!m_pCommandHandler || !m_pCommandHandler->Init()) return false;

    // The folder is recorded before the file loads, since program file paths are built from
    // m_programFolder.
    GetProgramFolder(m_programFolder);

    if (!CheckVornVersion()) return false;

    LoadCommandCatalogue();
    LoadWizardHelp();
    LoadUtilityInfos();
    return true;
}

// Always ends with '/' unless empty. Empty results when the executable's path or its canonical
// folder cannot be found.
void KDSApplication::GetProgramFolder(VTString& folder) const {
    if (!g_programFolderOverride.IsEmpty()) {
        folder = g_programFolderOverride;
        // The override cannot be empty here, so reading its last character stays within the
        // string.
        if (folder.GetStr()[folder.GetLength() - 1] != '/') folder += "/";
        return;
    }
    const QString programFile = QCoreApplication::applicationFilePath();
    if (programFile.isEmpty()) {
        folder = "";
        return;
    }
    const QString canonical = QFileInfo(programFile).canonicalPath();
    if (canonical.isEmpty()) {
        folder = "";
        return;
    }
    folder = KDSQPathToVTString(canonical.endsWith('/') ? canonical : canonical + "/");
}

VTString KDSApplication::GetProgramFilePath(const char* fileName) const { return m_programFolder + fileName; }

bool KDSApplication::CheckVornVersion() {
    int layout = 0;
    int request = 1;
    int version = 0;
    int infoStatus = 0;
    // Only the version is checked; the other values filled in are not used.
    VornGetDLLInfo(&layout, &request, &version, &infoStatus);
    if (version < kRequiredVornVersion) {
        VTString text;
        text.Format("You are using an outdated version of \"Vorn.dll\" (version %d).\n", version);
        VTString required;
        required.Format("Required version is %d.", kRequiredVornVersion);
        ShowBox(nullptr, KDSDialogService::CRITICAL, ToQString(text + required));
        return false;
    }
    return true;
}

// The flag chooses between "configuration file" and "config file"; the utility infos use the first
// wording, the other files the second.
void KDSApplication::ShowStartupFileWarning(bool configurationWording, const VTString& path,
                                            const VTString& errorText) {
    VTString text;
    if (configurationWording)
        text.Format("Error reading configuration file '%s'.\n", path.GetStr());
    else
        text.Format("Error reading config file '%s'.\n", path.GetStr());
    ShowBox(nullptr, KDSDialogService::WARNING, ToQString(text + errorText));
}

// A missing or inaccessible catalogue is silent and counts as success, leaving an empty manager. A
// catalogue that is accessible but unreadable warns, clears the manager and fails. The
// type-and-pick file is read only after a good catalogue, and it warns only when accessible; it
// never changes the result.
bool KDSApplication::LoadCommandCatalogue() {
    delete m_pCommandTableManager;
    m_pCommandTableManager = new KDSCommandTableManager();
    const VTString configPath = GetConfigFilePath();
    VTString errorText;
    if (m_pCommandTableManager->ReadCommandFile(configPath, &errorText)) {
        const VTString pickPath = GetTypeNPickFilePath();
        VTString pickError;
        if (!m_pCommandTableManager->ReadTypeNPickFile(pickPath, &pickError) && VTCanAccess(pickPath, 3))
            ShowStartupFileWarning(false, pickPath, pickError);
        return true;
    }
    if (VTCanAccess(configPath, 3)) {
        ShowStartupFileWarning(false, configPath, errorText);
        m_pCommandTableManager->Clear();
        return false;
    }
    return true;
}

// Returns false when the file cannot be accessed, leaving any earlier help in place. On a read
// error it warns, drops the help and returns false.
bool KDSApplication::LoadWizardHelp() {
    const VTString path = GetWizardFilePath();
    if (!VTCanAccess(path, 3)) return false;
    delete m_pWizardHelp;
    m_pWizardHelp = new KDSWizardHelp();
    VTString errorText;
    if (!m_pWizardHelp->ReadFile(path, &errorText)) {
        ShowStartupFileWarning(false, path, errorText);
        delete m_pWizardHelp;
        m_pWizardHelp = nullptr;
        return false;
    }
    return true;
}

// False only when the file cannot be accessed. A read error warns and drops the infos but still
// returns true.
bool KDSApplication::LoadUtilityInfos() {
    const VTString path = GetUtilsFilePath();
    if (!VTCanAccess(path, 3)) return false;
    delete m_pUtilityInfos;
    m_pUtilityInfos = new KDSUtilityInfos();
    VTString errorText;
    if (!m_pUtilityInfos->ReadFile(path, &errorText)) {
        ShowStartupFileWarning(true, path, errorText);
        delete m_pUtilityInfos;
        m_pUtilityInfos = nullptr;
    }
    return true;
}

bool KDSApplication::ParseCommandLine() {
    for (int i = 1; i < m_argc; ++i) {
        // Options are compared in upper case, so "-m" and "-software" also match.
        const VTString argument = VTString(m_argv[i]).Upper();
        if (argument.Compare("-M") == 0) {
            // "-M" as the last argument has no value and is skipped.
            if (i + 1 < m_argc) {
                ++i;
                int millions = 0;
                VTString reason;
                // For example, "-M 1500000" sets 2 million words. A bad value keeps the current
                // size and is reported on stderr.
                if (KDSParseWorkAreaWords(m_argv[i], &millions, &reason))
                    KDSModelWorkAreaUnits = millions;
                else
                    std::fprintf(stderr, "%s The work area for model files stays at %d million words.\n",
                                 reason.GetStr(), KDSModelWorkAreaUnits);
            }
        } else if (argument.Compare("-SOFTWARE") == 0) {
            m_bSoftwareOpenGL = true;
            // Mesa's software renderer for every context made from now on.
            setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        } else {
            // The first argument that is not an option becomes the start-up file; every argument
            // after it is ignored.
            m_startupFile = VTString(m_argv[i]).Trimmed();
            break;
        }
    }
    return true;
}

// Both folders are compared by canonical path, so links and relative parts do not hide a match. An
// empty or unresolvable program folder gives false.
bool KDSApplication::IsCurrentFolderProgramFolder() const {
    if (m_programFolder.IsEmpty()) return false;
    const QString program = QDir(KDSVTPathToQString(m_programFolder)).canonicalPath();
    const QString current = QDir::current().canonicalPath();
    return !program.isEmpty() && program == current;
}

void KDSApplication::OpenStartupFileOrFolder() {
    // A start-up file from the command line takes precedence over the saved start folder.
    if (!m_startupFile.IsEmpty()) {
        if (KDSFileOpener* opener = KDSGetFileOpener()) opener->Open(m_startupFile);
        return;
    }
    // The saved folder is applied only when the program started in its own folder, and only while
    // the setting, on by default, allows it.
    if (!IsCurrentFolderProgramFolder()) return;
    KDSSettings settings;
    if (!KDSSettingsGetBool(settings, "preferences/setWorkingFolderOnStartup", true)) return;
    const QString folder = KDSSettingsGetString(settings, "preferences/startupFolder", QString());
    if (folder.isEmpty()) return;
    const QFileInfo info(folder);
    // A folder that no longer exists is not applied; the user is told instead.
    if (info.isDir()) {
        VTSetCurrentFolder(KDSQPathToVTString(info.absoluteFilePath()));
        return;
    }
    const QString text = QString("Couldn't set non-existing working folder '%1' on startup.").arg(folder) +
                         QString("\nCurrent working folder: '%1'").arg(QDir::currentPath()) +
                         "\n\nNote that the start folder can be set in the Preferences dialog.";
    ShowBox(nullptr, KDSDialogService::INFORMATION, text);
}

int KDSApplication::Run() {
    OpenStartupFileOrFolder();
    // Qt ends the event loop when the last window closes only while the loop
    // runs: a start-up file that closed the main window ("quit") ends the
    // loop as soon as it starts, with the usual shutdown.
    KDSMainWindow* mainWindow = KDSGetMainWindow();
    if (mainWindow && !mainWindow->isVisible())
        QMetaObject::invokeMethod(this, &QCoreApplication::quit, Qt::QueuedConnection);
    return exec();
}

// Returns the first active view in the manager's order. If that view is not a KDSView the result
// is null, and later views are not tried.
KDSView* KDSApplication::GetCurrentView() const {
    VTDArireAPIInstance* instance = GetAPIInstance();
    VTDisplayManager* display = instance ? instance->GetDisplayManager() : nullptr;
    VTViewManager* viewManager = display ? display->GetViewManager() : nullptr;
    if (!viewManager) return nullptr;
    for (int i = 0; i < viewManager->GetNumViews(); ++i) {
        VTView* view = viewManager->GetView(i);
        if (view && view->IsActive()) return dynamic_cast<KDSView*>(view);
    }
    return nullptr;
}

KDSFrameSet* KDSApplication::GetCurrentFrameSet() const {
    // The current frame set is the current view's.
    KDSView* view = GetCurrentView();
    // Null when there is no current view or its frame set is not a KDSFrameSet.
    return view ? dynamic_cast<KDSFrameSet*>(view->GetCurrentFrameSet()) : nullptr;
}

KDSProject* KDSApplication::GetCurrentProject() const {
    VTDArireAPIInstance* instance = GetAPIInstance();
    VTDataManager* dataManager = instance ? instance->GetDataManager() : nullptr;
    if (!dataManager) return nullptr;
    // The project is the data manager's database with the project ID, or null when that is missing
    // or not a KDSProject.
    return dynamic_cast<KDSProject*>(dataManager->m_apDatabases.FindByID(KDSProject::PROJECT_DATABASE_ID));
}

int KDSApplication::GetUtilityCount() const { return m_pUtilityInfos ? m_pUtilityInfos->GetCount() : 0; }

const KDSUtilityInfo* KDSApplication::GetUtilityInfo(int index) const {
    return m_pUtilityInfos ? m_pUtilityInfos->GetAt(index) : nullptr;
}

namespace {

// The image as a top-down RGB image (engine images keep row 0 at the bottom).
QImage ToQImage(const VTRGBImage& image) {
    // An image with a zero or negative size gives a null QImage.
    const int width = image.GetWidth();
    const int height = image.GetHeight();
    if (width <= 0 || height <= 0) return QImage();
    QImage result(width, height, QImage::Format_RGB32);
    if (result.isNull()) return result;
    for (int y = 0; y < height; ++y) {
        // Rows are flipped: with height 4, engine row 0 goes to scanline 3 and row 3 to scanline
        // 0.
        QRgb* line = reinterpret_cast<QRgb*>(result.scanLine(height - 1 - y));
        for (int x = 0; x < width; ++x) {
            const VTColorUbyte c = image.GetPixel(x, y);
            line[x] = qRgb(c.red, c.green, c.blue);
        }
    }
    return result;
}

}  // namespace

// Null only when there is no current view. Otherwise it returns the view, whether the copy worked
// or failed. A null rectangle renders the whole view.
KDSView* KDSApplication::CopyViewImageToClipboard(const QRect* rectangle) {
    KDSView* view = GetCurrentView();
    if (!view) return nullptr;

    VTIntRect windowRect;
    // QRect's right() and bottom() are inclusive (left + width - 1), and that is how they are
    // passed.
    if (rectangle) windowRect.Set(rectangle->left(), rectangle->top(), rectangle->right(), rectangle->bottom());
    VTRGBImage* image = VTNew<VTRGBImage>();
    // The reference taken here keeps the image alive through rendering and conversion; it is
    // released at the end.
    if (image) VTRefCountClass::AddRef(image);
    const bool rendered = image && view->RenderImage(image, rectangle ? &windowRect : nullptr);
    // The view is redrawn after rendering, whether or not the render worked.
    view->Redraw(false);

    QImage copy;
    if (rendered) copy = ToQImage(*image);
    QClipboard* clipboard = QApplication::clipboard();
    // Success needs both a non-null image and a clipboard; otherwise the failure is reported
    // through the GUI services.
    if (!copy.isNull() && clipboard) {
        clipboard->setImage(copy);
        KDSGUIServices::PrintInfo(m_pGUIServices, rectangle ? "Rubberband image copied to clipboard."
                                                            : "Image copied to clipboard.");
    } else {
        KDSGUIServices::ReportErrorWithDetails(m_pGUIServices, "Copy to clipboard failed, error rendering image.",
                                               VTString(), nullptr, nullptr);
    }
    if (image) VTRefCountClass::Release(image);
    return view;
}

bool KDSApplication::OpenDocumentInViewer(const VTString& fileName) {
    // The document is looked up in the program folder only.
    const VTString path = m_programFolder + fileName;
    KDSMainWindow* mainWindow = KDSGetMainWindow();
    VTString text;
    if (!VTCanAccess(path, 3)) {
        text.Format("Can't find the file '%s' in the program directory.", fileName.GetStr());
        ShowBox(mainWindow, KDSDialogService::CRITICAL, ToQString(text));
        return false;
    }
    KDSDialogService* service = KDSGetDialogService();
    // The system's handler for the file is tried first.
    if (service->OpenUrl(QUrl::fromLocalFile(KDSVTPathToQString(path)))) return true;

    // The extension comparison ignores case. For a PDF, the box offers the reader download page as
    // button 0 and OK as the default button 1.
    if (VTGetExtension(fileName).CompareNoCase(".pdf") == 0) {
        const int choice = ShowBox(mainWindow, KDSDialogService::CRITICAL,
                                   "Unable to display PDF file. Please make sure that Acrobat Reader is installed.",
                                   QStringList() << "Get Acrobat Reader" << "OK", 1);
        if (choice == 0 && !service->OpenUrl(QUrl(kAcrobatReaderPage)))
            ShowBox(mainWindow, KDSDialogService::CRITICAL, "Unable to launch default HTML browser.");
    } else {
        text.Format("Unable to display the file '%s'.", fileName.GetStr());
        text += "\nThe file type may not be associated with a viewer application.";
        ShowBox(mainWindow, KDSDialogService::CRITICAL, ToQString(text));
    }
    // Every path after a failed OpenUrl returns false, including after the download page was
    // opened.
    return false;
}

bool KDSApplication::ShowPelarManual() { return OpenDocumentInViewer("Pelar_UM_06.pdf"); }

bool KDSApplication::ShowVornManual() { return OpenDocumentInViewer("Vorn_UM.pdf"); }

QStringList KDSApplication::GetRecentFiles() const {
    KDSSettings settings;
    return KDSSettingsGetVariant(settings, "recentFiles", QStringList()).toStringList();
}

// Moves the path to the front and keeps the list unique and at most kMaxRecentFiles long. Adding
// an entry that is already fifth moves it to the front without growing the list.
void KDSApplication::AddRecentFile(const QString& path) {
    KDSSettings settings;
    QStringList files = KDSSettingsGetVariant(settings, "recentFiles", QStringList()).toStringList();
    files.removeAll(path);
    files.prepend(path);
    while (files.size() > kMaxRecentFiles) files.removeLast();
    KDSSettingsSetVariant(settings, "recentFiles", files);
}

void KDSApplication::RemoveRecentFile(const QString& path) {
    KDSSettings settings;
    QStringList files = KDSSettingsGetVariant(settings, "recentFiles", QStringList()).toStringList();
    files.removeAll(path);
    KDSSettingsSetVariant(settings, "recentFiles", files);
}

// A result below VT_CMD_RESULT_DONE counts as failure and drops the path from the recent list.
// Success stores the path with native separators.
bool KDSApplication::OpenResultFile(const QString& path) {
    KDSFileOpener* opener = KDSGetFileOpener();
    if (!opener) return false;
    const QString native = QDir::toNativeSeparators(path);
    const int result = opener->OpenRaf(KDSQPathToVTString(native), false);
    if (result < VT_CMD_RESULT_DONE) {
        RemoveRecentFile(path);
        return false;
    }
    AddRecentFile(native);
    return true;
}

bool KDSApplication::OpenModelFile(const QString& path) {
    KDSFileOpener* opener = KDSGetFileOpener();
    if (!opener) return false;
    const QString native = QDir::toNativeSeparators(path);
    const int result = opener->OpenFem(KDSQPathToVTString(native));
    if (result < VT_CMD_RESULT_DONE) {
        RemoveRecentFile(path);
        return false;
    }
    AddRecentFile(native);
    return true;
}

// A success that opened no document, such as a command file, leaves the recent list unchanged.
bool KDSApplication::OpenFile(const QString& path) {
    KDSFileOpener* opener = KDSGetFileOpener();
    if (!opener) return false;
    const QString native = QDir::toNativeSeparators(path);
    bool openedDocument = false;
    const int result = opener->Open(KDSQPathToVTString(native), &openedDocument);
    if (result < VT_CMD_RESULT_DONE) {
        RemoveRecentFile(path);
        return false;
    }
    if (openedDocument) AddRecentFile(native);
    return true;
}

void KDSApplication::slot_AboutToQuit() {
    KDSSettings settings;
    // On by default; the current folder then becomes the start folder for the next run.
    if (KDSSettingsGetBool(settings, "preferences/rememberLastWorkingFolder", true))
        KDSSettingsSetString(settings, "preferences/startupFolder", QDir::currentPath());
    KDSPlotManager* plotManager = KDSGetPlotManager();
    if (!plotManager) return;
    const QSize size = plotManager->GetDefaultFloatingPlotSize();
    // The size is stored only when both sides are positive, so an unset size does not overwrite
    // saved values.
    if (size.width() > 0 && size.height() > 0) {
        KDSSettingsSetInt(settings, "preferences/defaultFloatingPlotWidth", size.width());
        KDSSettingsSetInt(settings, "preferences/defaultFloatingPlotHeight", size.height());
    }
}

void KDSApplication::OnEngineTimer() {
    VTDArireAPIInstance* instance = GetAPIInstance();
    VTDisplayManager* display = instance ? instance->GetDisplayManager() : nullptr;
    VTViewManager* views = display ? display->GetViewManager() : nullptr;
    // The animation control follows a running animation.
    if (!views || !views->AnimationTick()) return;
    KDSMainWindow* mainWindow = KDSGetMainWindow();
    if (KDSAnimationControlDialog* dialog = mainWindow ? mainWindow->GetAnimationControlDialog() : nullptr)
        dialog->UpdateCurrentFrame();
}

bool KDSApplication::OnIdle(int pass) {
    (void)pass;
    // Each idle pass refreshes the toolbar actions' state; the result is always false.
    if (KDSMainWindow* mainWindow = KDSGetMainWindow()) mainWindow->RefreshAllToolbarActions();
    return false;
}
