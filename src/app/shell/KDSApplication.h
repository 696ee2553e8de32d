// The application object: owns the GUI services, the command handler, the
// command catalogue, the wizard help, the utility descriptions and the
// new-file settings; reads the start-up files of the program folder, checks
// the companion library's version, honours the command line, keeps the
// recent-file list and saves two preferences when the program quits.
//
// Free functions below give every part of the application the program-wide
// objects and the product texts.
#pragma once

#include <QRect>
#include <QString>
#include <QStringList>

#include "VTOString.h"
#include "VTQApplication.h"

class KDSCommandHandler;
class KDSCommandTableManager;
class KDSFrameSet;
class KDSGUIServices;
class KDSNewFileSettings;
class KDSPlotManager;
class KDSProject;
class KDSUtilityInfo;
class KDSUtilityInfos;
class KDSView;
class KDSWizardHelp;

class KDSApplication : public VTQApplication {
    Q_OBJECT

public:
    // `argc` must outlive the application (Qt keeps a reference).
    KDSApplication(int& argc, char** argv);
    ~KDSApplication() override;

    // Application name, information handler, error logging off, command
    // handler, program folder, library version, start-up files. False when
    // the handlers cannot be made or the library is too old.
    bool Init();
    // "-M <words>" the model-file work area, "-SOFTWARE" software OpenGL,
    // anything else the start-up file (parsing stops there). True.
    bool ParseCommandLine();
    // Opens the start-up file or moves to the start folder, then runs the
    // event loop; its result. A start-up file that closed the main window
    // ends the loop at once.
    int Run();
    // What Run does before the event loop.
    void OpenStartupFileOrFolder();

    // The folder of the program file (its real path) with a trailing '/';
    // empty when it cannot be found.
    void GetProgramFolder(VTString& folder) const;
    VTString GetProgramFilePath(const char* fileName) const;
    VTString GetConfigFilePath() const { return GetProgramFilePath("Vorn_Config.pfc"); }
    VTString GetTypeNPickFilePath() const { return GetProgramFilePath("vorn_typnpick.pfc"); }
    VTString GetWizardFilePath() const { return GetProgramFilePath("Vorn_Wizard.pfc"); }
    VTString GetUtilsFilePath() const { return GetProgramFilePath("Vorn_Utils.pfc"); }

    // False, after a critical box, when the companion library is older
    // than 310.
    bool CheckVornVersion();
    bool LoadCommandCatalogue();
    bool LoadWizardHelp();
    bool LoadUtilityInfos();
    // Whether the current folder is the program folder (canonical paths,
    // compared case-sensitively).
    bool IsCurrentFolderProgramFolder() const;

    KDSView* GetCurrentView() const;
    KDSFrameSet* GetCurrentFrameSet() const;
    KDSProject* GetCurrentProject() const;

    KDSGUIServices* GetGUIServices() const { return m_pGUIServices; }
    KDSCommandTableManager* GetCommandTableManager() const { return m_pCommandTableManager; }
    KDSCommandHandler* GetCommandHandler() const { return m_pCommandHandler; }
    KDSWizardHelp* GetWizardHelp() const { return m_pWizardHelp; }
    KDSUtilityInfos* GetUtilityInfos() const { return m_pUtilityInfos; }
    KDSNewFileSettings* GetNewFileSettings() const { return m_pNewFileSettings; }
    bool UseSoftwareOpenGL() const { return m_bSoftwareOpenGL; }
    const VTString& GetStartupFile() const { return m_startupFile; }
    int GetUtilityCount() const;
    const KDSUtilityInfo* GetUtilityInfo(int index) const;

    // Copies the current view's image (or the rectangle of it) to the
    // clipboard; the view, null without one.
    KDSView* CopyViewImageToClipboard(const QRect* rectangle = nullptr);

    // Opens a file of the program folder in the desktop's viewer.
    bool OpenDocumentInViewer(const VTString& fileName);
    bool ShowPelarManual();
    bool ShowVornManual();

    // "recentFiles", newest first, at most ten.
    QStringList GetRecentFiles() const;
    void AddRecentFile(const QString& path);
    void RemoveRecentFile(const QString& path);
    // Open through the file command module and keep the recent list: a
    // success puts the path first, a failure removes it. True on success.
    bool OpenResultFile(const QString& path);
    bool OpenModelFile(const QString& path);
    // Opens by extension; only result and model files enter the list.
    bool OpenFile(const QString& path);

    void OnEngineTimer() override;
    bool OnIdle(int pass) override;

    // Tests point the program folder at a folder of their own; empty goes
    // back to the program file's folder. Read by Init.
    static void SetProgramFolderOverride(const VTString& folder);

public slots:
    void slot_AboutToQuit();

private:
    // The warning box about a start-up file that did not read, with the
    // reader's text; the utilities file has its own wording.
    void ShowStartupFileWarning(bool configurationWording, const VTString& path, const VTString& errorText);

    KDSGUIServices* m_pGUIServices;
    KDSCommandTableManager* m_pCommandTableManager;
    VTString m_programFolder;
    KDSCommandHandler* m_pCommandHandler;
    KDSWizardHelp* m_pWizardHelp;
    KDSUtilityInfos* m_pUtilityInfos;
    KDSNewFileSettings* m_pNewFileSettings;
    bool m_bSoftwareOpenGL;
    VTString m_startupFile;
    int& m_argc;
    char** m_argv;
};

// Reads the number of a "-M" argument: the ceiling of its words in
// millions. A number is read as a decimal 64-bit integer; 0 for text that is
// not a number. False, with the reason, for a negative number or one whose
// millions do not fit a 32-bit int.
bool KDSParseWorkAreaWords(const char* text, int* millions, VTString* reason);

KDSApplication* KDSGetApplication();
KDSPlotManager* KDSGetPlotManager();
KDSView* KDSGetCurrentView();
KDSFrameSet* KDSGetCurrentFrameSet();
KDSProject* KDSGetCurrentProject();
KDSCommandHandler* KDSGetCommandHandler();
// "3.1.8".
VTString KDSGetVersionString();
// "Pelar GUI".
VTString KDSGetShortAppName();
// "Pelar Graphical User Interface".
VTString KDSGetLongAppName();
// "Pelar GUI 3.1.8".
VTString KDSGetTitleWithVersion();
VTString KDSCopyString(const VTString& text);
// Shows the text in the main window's status bar until replaced.
class KDSMainWindow;
void KDSShowStatusBarMessage(KDSMainWindow* mainWindow, const VTString& text);

// The program: application object, locale, engine instance, initialisation,
// command line, main window, event loop, and the teardown in that order
// reversed. -1 when the start fails.
int KDSRunProgram(int& argc, char** argv);
