// The application object: command line, start, start-up files, recent
// files, start folder, quitting and the manuals.
#include <unistd.h>

#include <QClipboard>
#include <QDir>
#include <QImage>
#include <QTimer>

#include "KDSCommandHandler.h"
#include "KDSCommandWindow.h"
#include "KDSCommandTableManager.h"
#include "KDSFileOpener.h"
#include "KDSGUIServices.h"
#include "KDSInfoHandler.h"
#include "KDSMainWindow.h"
#include "KDSProject.h"
#include "KDSQStringToVTString.h"
#include "KDSSettings.h"
#include "KDSView.h"
#include "KDSWizardHelp.h"
#include "KDSWorkArea.h"
#include "ShellTestSupport.h"
#include "TestSupport.h"
#include "VTOAPIInstance.h"
#include "VTOFrameSet.h"
#include "VTOFrameSetManager.h"
#include "KDSCommandModuleFile.h"
#include "VTOCommandHandler.h"
#include "VTOImage.h"
#include "VTOViewManager.h"
#include "VornCompanionTest.h"

using shelltest::AppHolder;
using shelltest::ShellTest;

namespace {

// The working folder of the test, restored at the end.
class FolderKeeper {
public:
    // Captures the working folder at construction so the destructor can put it back after a test
    // has changed it with QDir::setCurrent, even when a check ends the test early.
    FolderKeeper() : m_folder(QDir::currentPath()) {}
    ~FolderKeeper() { QDir::setCurrent(m_folder); }
    // StartFolder uses this path both as a program folder and as the folder the test expects to
    // stay in.
    const QString& Folder() const { return m_folder; }

private:
    QString m_folder;
};

// A folder to stand for the program folder, with the start-up files named:
// the small catalogue and its templates, the others placeholders.
struct ProgramFolder {
    // Writes each named file into a fresh temporary folder. The two catalogue names get the small
    // catalogue and its templates, and every other name gets a one-line placeholder, so leaving a
    // name out tests a missing file. The constructor then points the application's program folder
    // here, so it must run before Init reads the start-up files.
    explicit ProgramFolder(std::initializer_list<const char*> files) {
        for (const char* name : files) {
            const std::string file = name;
            vorntest::WriteFile(dir.File(name), file == "Vorn_Config.pfc"     ? shelltest::SmallCatalogue()
                                                : file == "vorn_typnpick.pfc" ? shelltest::SmallTemplates()
                                                                              : std::string("# start-up file\n"));
        }
        KDSApplication::SetProgramFolderOverride(VTString(dir.Path().c_str()));
    }
    std::string File(const char* name) const { return dir.File(name); }
    // The temporary folder lives as long as the struct, so paths from File stay valid for the
    // whole test.
    vorntest::TempDir dir;
};

}  // namespace

TEST_F(ShellTest, ProductTexts) {
    EXPECT_STREQ(KDSGetVersionString().GetStr(), "3.1.8");
    // The title is the short name followed by the version string, as the first three checks show
    // together.
    EXPECT_STREQ(KDSGetTitleWithVersion().GetStr(), "Pelar GUI 3.1.8");
    EXPECT_STREQ(KDSGetShortAppName().GetStr(), "Pelar GUI");
    EXPECT_STREQ(KDSGetLongAppName().GetStr(), "Pelar Graphical User Interface");
}

TEST_F(ShellTest, CommandLines) {
    // -M gives the work area in words, and the global holds it in whole millions rounded up:
    // 999999 and 1000000 give 1, while 1000001 and 1500000 give 2. Zero and a non-number give 0, a
    // lone -M leaves 20, and a negative or too large value also leaves 20 but writes a message to
    // standard error. The -software switch matches in any letter case but only before the file
    // name. The file name is trimmed of spaces and tabs and is kept even when -M is refused.
    struct Case {
        std::vector<std::string> arguments;
        int workArea;
        bool software;
        const char* startupFile;
        bool refused;
    } cases[] = {
        {{"-m", "1500000", "model.fem"}, 2, false, "model.fem", false},
        {{"-M", "1000000"}, 1, false, "", false},
        {{"-M", "1000001"}, 2, false, "", false},
        {{"-M", "999999"}, 1, false, "", false},
        {{"-M"}, 20, false, "", false},
        {{"-software"}, 20, true, "", false},
        {{"-SoftWare", "-M", "3000000", "x.raf"}, 3, true, "x.raf", false},
        {{"model.raf", "-SOFTWARE"}, 20, false, "model.raf", false},
        {{"  model.raf \t"}, 20, false, "model.raf", false},
        {{"-M", "-5"}, 20, false, "", true},
        {{"-M", "-5", "model.fem"}, 20, false, "model.fem", true},
        {{"-M", "0"}, 0, false, "", false},
        {{"-M", "many"}, 0, false, "", false},
        {{"-M", "2147483647000000"}, 2147483647, false, "", false},
        {{"-M", "2147483647000001"}, 20, false, "", true},
        {{"-M", "99999999999999999999999"}, 20, false, "", true},
    };
    for (const Case& c : cases) {
        // The global is reset before each case because ParseCommandLine writes it, and the
        // expected values assume 20 wherever -M is ignored or refused.
        KDSModelWorkAreaUnits = 20;
        AppHolder holder(c.arguments);
        // Standard error is captured from here, so only the refusal message of this case is
        // checked.
        vorntest::CaptureFd err(2);
        // ParseCommandLine returns true in every case, refused ones included; a refusal shows only
        // as the message.
        EXPECT_TRUE(holder.App().ParseCommandLine());
        const std::string said = err.Text();
        // The label gives the first argument and the argument count, since several cases start
        // with "-M" and must be told apart when one fails.
        const std::string label = c.arguments.empty() ? "" : c.arguments[0] + " " + std::to_string(c.arguments.size());
        EXPECT_EQ(KDSModelWorkAreaUnits, c.workArea) << label;
        EXPECT_EQ(holder.App().UseSoftwareOpenGL(), c.software) << label;
        EXPECT_STREQ(holder.App().GetStartupFile().GetStr(), c.startupFile) << label;
        EXPECT_EQ(said.find("stays at 20 million words") != std::string::npos, c.refused) << label << ": " << said;
    }
}

// Forcing an old library version makes KDSRunProgram return -1 before it builds the Qt application
// object or the main window. That is why the one critical box has no parent and no top-level
// widget exists.
TEST_F(ShellTest, AnOutdatedLibraryStopsTheStartBeforeAnyWindow) {
    VornTestForceVersion(309);
    std::string argv0 = "vorn";
    char* argv[] = {&argv0[0], nullptr};
    int argc = 1;
    EXPECT_EQ(KDSRunProgram(argc, argv), -1);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    const shelltest::AskedBox& box = dialogs.boxes[0];
    EXPECT_EQ(box.icon, KDSDialogService::CRITICAL);
    EXPECT_EQ(box.title, QString("Pelar GUI"));
    EXPECT_EQ(box.text, QString("You are using an outdated version of \"Vorn.dll\" (version 309).\nRequired version is 310."));
    EXPECT_EQ(box.buttons, QStringList("OK"));
    EXPECT_FALSE(box.hadParent);
    EXPECT_EQ(box.topLevelWidgets, 0);
    EXPECT_EQ(KDSGetMainWindow(), nullptr);
    EXPECT_EQ(QCoreApplication::instance(), nullptr);
}

// Runs Init twice. The first run uses the forced old library, where the steps before the version
// check have already run. The second run is normal, and all four start-up files in the program
// folder are read.
TEST_F(ShellTest, InitRunsInItsOrder) {
    ProgramFolder program({"Vorn_Config.pfc", "vorn_typnpick.pfc", "Vorn_Wizard.pfc", "Vorn_Utils.pfc"});
    {
        // An outdated library: the steps before the version check ran, the
        // start-up files were not read.
        VornTestForceVersion(309);
        AppHolder holder;
        // CreateAPIInstance succeeds even with the old library; only Init fails.
        ASSERT_TRUE(holder.App().CreateAPIInstance());
        EXPECT_FALSE(holder.App().Init());
        VTDArireAPIInstance* instance = holder.App().GetAPIInstance();
        EXPECT_STREQ(instance->GetAppName().GetStr(), "Pelar GUI 3.1.8");
        EXPECT_NE(dynamic_cast<KDSInfoHandler*>(instance->GetInfoHandler()), nullptr);
        // The failed Init leaves error logging off, which is why the normal run below turns it on
        // again first.
        EXPECT_FALSE(VTGetErrorLogging());
        ASSERT_NE(holder.App().GetCommandHandler(), nullptr);
        EXPECT_TRUE(holder.App().GetCommandHandler()->IsInitialized());
        // The call log shows that the library was asked for its version information, which is the
        // check that failed.
        EXPECT_NE(std::string(VornTestCallLog()).find("VornGetDLLInfo"), std::string::npos);
        EXPECT_EQ(dialogs.boxes.size(), 1u);
    }
    // Clears the forced version so the second Init passes the check.
    VornTestReset();
    VTSetErrorLogging(true);
    // The box from the first run is cleared so the empty check below covers only the second run.
    dialogs.boxes.clear();
    AppHolder holder;
    ASSERT_TRUE(holder.App().CreateAPIInstance());
    ASSERT_TRUE(holder.App().Init());
    // After Init, the global getters return this application's command handler, GUI services and
    // the application itself.
    EXPECT_EQ(KDSGetCommandHandler(), holder.App().GetCommandHandler());
    EXPECT_EQ(KDSGetGUIServices(), holder.App().GetGUIServices());
    EXPECT_EQ(KDSGetApplication(), &holder.App());
    EXPECT_TRUE(dialogs.boxes.empty());
    // The catalogue and its pick templates were read.
    const KDSCommandTableManager* catalogue = holder.App().GetCommandTableManager();
    ASSERT_TRUE(catalogue->HasCommands());
    // The counts come from the small catalogue that ProgramFolder wrote: three categories, and
    // command 1 with one pick template.
    EXPECT_EQ(catalogue->GetNumCategories(), 3);
    ASSERT_NE(catalogue->FindCommandInfo(1), nullptr);
    EXPECT_EQ(catalogue->FindCommandInfo(1)->GetTypeNPick().GetNumItems(), 1);
    // The wizard help file was read: it holds no text block.
    ASSERT_NE(holder.App().GetWizardHelp(), nullptr);
    EXPECT_EQ(holder.App().GetWizardHelp()->GetNumTexts(), 0);
    // The utilities file holds only a placeholder. The list exists with no entry, so index 0 is
    // out of range and gives null.
    EXPECT_NE(holder.App().GetUtilityInfos(), nullptr);
    EXPECT_EQ(holder.App().GetUtilityCount(), 0);
    EXPECT_EQ(holder.App().GetUtilityInfo(0), nullptr);
    // The API instance is deleted explicitly before the holder goes out of scope.
    holder.App().DeleteAPIInstance();
}

// With no start-up files, the command table manager still exists but is empty, while the wizard
// help and the utility list stay null. No box is shown, unlike the broken-file case.
TEST_F(ShellTest, MissingStartUpFilesAreSkippedSilently) {
    ProgramFolder program({});
    AppHolder holder;
    ASSERT_TRUE(holder.App().CreateAPIInstance());
    ASSERT_TRUE(holder.App().Init());
    EXPECT_TRUE(dialogs.boxes.empty());
    ASSERT_NE(holder.App().GetCommandTableManager(), nullptr);
    EXPECT_FALSE(holder.App().GetCommandTableManager()->HasCommands());
    EXPECT_EQ(holder.App().GetWizardHelp(), nullptr);
    EXPECT_EQ(holder.App().GetUtilityInfos(), nullptr);
    EXPECT_EQ(holder.App().GetUtilityCount(), 0);
}

// Three files are each broken in their own way, and each gives one warning box, in the order
// config, wizard, utilities.
TEST_F(ShellTest, BrokenStartUpFilesWarnAndAreDropped) {
    ProgramFolder program({"Vorn_Config.pfc", "vorn_typnpick.pfc", "Vorn_Wizard.pfc", "Vorn_Utils.pfc"});
    // A settings block that the reader rejects with "Invalid range".
    vorntest::WriteFile(program.File("Vorn_Config.pfc"), "BEGINSETTINGS\nLEVEL1 : 1 20\nENDSETTINGS\n");
    // The same block identifier appears twice, which the reader refuses.
    vorntest::WriteFile(program.File("Vorn_Wizard.pfc"),
                        "*BEGIN STATIC_ANALYSIS\nFirst.\n*END\n*BEGIN STATIC_ANALYSIS\nSecond.\n*END\n");
    // A description without its program file refuses the catalogue.
    vorntest::WriteFile(program.File("Vorn_Utils.pfc"),
                        "BEGINUTILITYTOOL\nPROGRAMNAME Convert\nENDUTILITYTOOL\n");
    AppHolder holder;
    ASSERT_TRUE(holder.App().CreateAPIInstance());
    ASSERT_TRUE(holder.App().Init());
    // Exactly three boxes appear; the pick file adds none because it is not read once the
    // catalogue has failed.
    ASSERT_EQ(dialogs.boxes.size(), 3u);
    // Each message quotes the path as the program folder plus the file name.
    const QString folder = QString::fromStdString(program.dir.Path());
    EXPECT_EQ(dialogs.boxes[0].text,
              "Error reading config file '" + folder + "/Vorn_Config.pfc'.\nError in settings. Invalid range.");
    EXPECT_EQ(dialogs.boxes[1].text, "Error reading config file '" + folder + "/Vorn_Wizard.pfc'.\nError: Identifier already exists: 'STATIC_ANALYSIS'");
    EXPECT_EQ(dialogs.boxes[2].text,
              "Error reading configuration file '" + folder +
                  "/Vorn_Utils.pfc'.\nInsufficient utility description.\nAt least 'ProgramName' and 'ProgramFile' "
                  "must exist.");
    // All three boxes are warnings with the same title and a single OK button, and none has a
    // parent window.
    for (const shelltest::AskedBox& box : dialogs.boxes) {
        EXPECT_EQ(box.icon, KDSDialogService::WARNING);
        EXPECT_EQ(box.title, QString("Pelar GUI"));
        EXPECT_EQ(box.buttons, QStringList("OK"));
        EXPECT_FALSE(box.hadParent);
    }
    // The catalogue is empty; the pick file was not read without it.
    EXPECT_FALSE(holder.App().GetCommandTableManager()->HasCommands());
    // Nothing of the failed catalogue stays, neither commands nor categories. The broken wizard
    // and utility files leave null objects, just as missing ones do.
    EXPECT_EQ(holder.App().GetCommandTableManager()->GetNumCategories(), 0);
    EXPECT_EQ(holder.App().GetWizardHelp(), nullptr);
    EXPECT_EQ(holder.App().GetUtilityInfos(), nullptr);
}

TEST_F(ShellTest, ABrokenPickFileKeepsTheCatalogue) {
    ProgramFolder program({"Vorn_Config.pfc", "vorn_typnpick.pfc"});
    vorntest::WriteFile(program.File("vorn_typnpick.pfc"), "SUPPORT :1\nELSET :5\n");
    AppHolder holder;
    ASSERT_TRUE(holder.App().CreateAPIInstance());
    ASSERT_TRUE(holder.App().Init());
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].text, "Error reading config file '" + QString::fromStdString(program.dir.Path()) +
                                         "/vorn_typnpick.pfc'.\nParse error in line 2 in file '" +
                                         QString::fromStdString(program.File("vorn_typnpick.pfc")) +
                                         "':\nELSET :5");
    EXPECT_TRUE(holder.App().GetCommandTableManager()->HasCommands());
    EXPECT_EQ(holder.App().GetCommandTableManager()->FindCommandInfo(1)->GetTypeNPick().GetNumItems(), 1);
}

TEST_F(ShellTest, RecentFiles) {
    AppHolder holder;
    KDSApplication& app = holder.App();
    EXPECT_TRUE(app.GetRecentFiles().isEmpty());
    // The recent list holds at most ten paths, newest first. Adding file1 to file11 drops file1
    // and leaves file11 down to file2.
    for (int i = 1; i <= 11; ++i) app.AddRecentFile(QString("/data/file%1.raf").arg(i));
    QStringList files = app.GetRecentFiles();
    ASSERT_EQ(files.size(), 10);
    EXPECT_EQ(files.first(), QString("/data/file11.raf"));
    EXPECT_EQ(files.last(), QString("/data/file2.raf"));

    // Adding a path that is already listed moves it to the front instead of adding a copy, so the
    // size stays 10.
    app.AddRecentFile("/data/file5.raf");
    files = app.GetRecentFiles();
    EXPECT_EQ(files.size(), 10);
    EXPECT_EQ(files.first(), QString("/data/file5.raf"));
    EXPECT_EQ(files.count("/data/file5.raf"), 1);

    // Equal means equal in letter case too.
    app.RemoveRecentFile("/data/FILE6.raf");
    EXPECT_EQ(app.GetRecentFiles().size(), 10);
    // Only the exact spelling removes the entry, so the size drops from 10 to 9.
    app.RemoveRecentFile("/data/file6.raf");
    EXPECT_EQ(app.GetRecentFiles().size(), 9);
    EXPECT_FALSE(app.GetRecentFiles().contains("/data/file6.raf"));
}

TEST_F(ShellTest, OpeningFilesKeepsTheRecentList) {
    AppHolder holder;
    KDSApplication& app = holder.App();
    ASSERT_TRUE(app.CreateAPIInstance());
    // The program folder is set after CreateAPIInstance but before Init, which is where the
    // start-up files are read.
    ProgramFolder program({});
    ASSERT_TRUE(app.Init());
    app.AddRecentFile("/data/gone.raf");
    app.AddRecentFile("/data/gone.fem");

    // Missing files fail to open through the file command module: the paths
    // leave the list.
    EXPECT_FALSE(app.OpenResultFile("/data/gone.raf"));
    EXPECT_FALSE(app.OpenModelFile("/data/gone.fem"));
    // Both failed opens removed their paths, which empties the list.
    EXPECT_TRUE(app.GetRecentFiles().isEmpty());

    // With this file opener installed, opens no longer go through the file module. The opener
    // records each call with its kind and path.
    shelltest::FakeFileOpener opener;
    KDSSetFileOpener(&opener);
    EXPECT_TRUE(app.OpenResultFile("/data/a.raf"));
    EXPECT_TRUE(app.OpenModelFile("/data/b.fem"));
    // OpenFile always uses the opener's generic Open, even for an upper-case .RAF. The script path
    // is not put on the recent list, while the data files are.
    EXPECT_TRUE(app.OpenFile("/data/script.cmd"));
    EXPECT_TRUE(app.OpenFile("/data/c.RAF"));
    EXPECT_EQ(app.GetRecentFiles(), QStringList() << "/data/c.RAF" << "/data/b.fem" << "/data/a.raf");

    // Setting this result makes the next open fail, as the check below expects, and the failed
    // path then leaves the recent list.
    opener.result = 16;
    EXPECT_FALSE(app.OpenFile("/data/b.fem"));
    EXPECT_EQ(app.GetRecentFiles(), QStringList() << "/data/c.RAF" << "/data/a.raf");

    // The call log shows that OpenResultFile and OpenModelFile use the typed calls, while OpenFile
    // uses the generic one for every extension.
    EXPECT_EQ(opener.calls, std::vector<std::string>({"OpenRaf /data/a.raf", "OpenFem /data/b.fem",
                                                      "Open /data/script.cmd", "Open /data/c.RAF",
                                                      "Open /data/b.fem"}));
}

// The start-up file is taken from the command line with its spaces trimmed, opened with the
// generic call, and kept off the recent list. The -M value of 2000000 gives 2 million words.
TEST_F(ShellTest, TheStartUpFileOpensByExtensionWithoutTheRecentList) {
    ProgramFolder program({});
    AppHolder holder({"-M", "2000000", " model.fem "});
    ASSERT_TRUE(holder.App().CreateAPIInstance());
    ASSERT_TRUE(holder.App().Init());
    // ParseCommandLine runs after Init here, and its -M value still ends up in the global.
    holder.App().ParseCommandLine();
    shelltest::FakeFileOpener opener;
    KDSSetFileOpener(&opener);
    holder.App().OpenStartupFileOrFolder();
    EXPECT_EQ(opener.calls, std::vector<std::string>{"Open model.fem"});
    EXPECT_TRUE(holder.App().GetRecentFiles().isEmpty());
    EXPECT_EQ(KDSModelWorkAreaUnits, 2);
}

// The start folder from the settings is entered only when the current folder is the program folder
// and moving on start-up is on. Case 0 names a missing folder, which gives an information box and
// no move; case 1 moves. Cases 2 and 3 start elsewhere, so neither moves nor shows a box. Case 4
// has moving off, and case 5 stores no folder at all.
TEST_F(ShellTest, StartFolder) {
    FolderKeeper keeper;
    vorntest::TempDir target;
    const QString missing = keeper.Folder() + "/no-such-folder";
    struct Case {
        bool fromProgramFolder;
        bool setOnStartup;
        QString startupFolder;
        bool moves;
        bool box;
    } cases[] = {
        {true, true, missing, false, true},
        {true, true, QString::fromStdString(target.Path()), true, false},
        {false, true, QString::fromStdString(target.Path()), false, false},
        {false, true, missing, false, false},
        {true, false, QString::fromStdString(target.Path()), false, false},
        {true, true, QString(), false, false},
    };
    int index = 0;
    for (const Case& c : cases) {
        // Each case starts from the kept folder with no boxes and a fresh other folder, so one
        // case cannot affect the next.
        QDir::setCurrent(keeper.Folder());
        dialogs.boxes.clear();
        vorntest::TempDir elsewhere;
        // When fromProgramFolder is true, the program folder equals the current folder; otherwise
        // it is a new temporary folder.
        KDSApplication::SetProgramFolderOverride(
            KDSQPathToVTString(c.fromProgramFolder ? keeper.Folder() : QString::fromStdString(elsewhere.Path())));
        {
            // The settings are written in their own scope, so the object is gone before the
            // application reads them.
            KDSSettings settings;
            settings.clear();
            // Only a false value is written, so the case relies on the setting counting as on when
            // it is absent.
            if (!c.setOnStartup) KDSSettingsSetBool(settings, "preferences/setWorkingFolderOnStartup", false);
            if (!c.startupFolder.isEmpty()) KDSSettingsSetString(settings, "preferences/startupFolder", c.startupFolder);
        }
        AppHolder holder;
        ASSERT_TRUE(holder.App().CreateAPIInstance());
        ASSERT_TRUE(holder.App().Init());
        // Whether the current folder is the program folder is already known after Init, before
        // OpenStartupFileOrFolder runs.
        EXPECT_EQ(holder.App().IsCurrentFolderProgramFolder(), c.fromProgramFolder) << index;
        holder.App().OpenStartupFileOrFolder();
        // Canonical paths are compared so that symbolic links in temporary paths cannot make equal
        // folders look different.
        const QString now = QDir::current().canonicalPath();
        if (c.moves)
            EXPECT_EQ(now, QDir(c.startupFolder).canonicalPath()) << index;
        else
            EXPECT_EQ(now, QDir(keeper.Folder()).canonicalPath()) << index;
        ASSERT_EQ(dialogs.boxes.size(), c.box ? 1u : 0u) << index;
        if (c.box) {
            EXPECT_EQ(dialogs.boxes[0].icon, KDSDialogService::INFORMATION);
            EXPECT_EQ(dialogs.boxes[0].title, QString("Pelar GUI"));
            // The box quotes the current folder after the failed move, which is still the kept
            // one.
            EXPECT_EQ(dialogs.boxes[0].text, "Couldn't set non-existing working folder '" + missing +
                                                 "' on startup.\nCurrent working folder: '" + QDir::currentPath() +
                                                 "'\n\nNote that the start folder can be set in the Preferences "
                                                 "dialog.");
        }
        ++index;
    }
}

// On quitting, the start folder is replaced by the current folder unless rememberLastWorkingFolder
// is false. The floating plot size is always stored, with each side below 1 raised to 1, so 0 by
// 300 becomes 1 by 300 and -1 by -1 becomes 1 by 1.
TEST_F(ShellTest, QuittingSavesTheFolderAndThePlotSize) {
    FolderKeeper keeper;
    struct Case {
        bool remember;
        int width, height;
        // The plot manager raises a side below 1 to 1, so a size is always
        // stored.
        int storedWidth, storedHeight;
    } cases[] = {{true, 500, 350, 500, 350}, {false, 0, 300, 1, 300}, {true, 640, 0, 640, 1}, {false, -1, -1, 1, 1}};
    for (const Case& c : cases) {
        {
            KDSSettings settings;
            // Clearing all settings first means the plot size read back below can only come from
            // this quit.
            settings.clear();
            KDSSettingsSetString(settings, "preferences/startupFolder", "/old/folder");
            if (!c.remember) KDSSettingsSetBool(settings, "preferences/rememberLastWorkingFolder", false);
        }
        AppHolder holder;
        KDSMainWindow window;
        // The main window's plot manager becomes the global one and starts at 400 by 300.
        ASSERT_EQ(KDSGetPlotManager(), &window.GetPlotManager());
        EXPECT_EQ(window.GetPlotManager().GetDefaultFloatingPlotSize(), QSize(400, 300));
        window.GetPlotManager().SetDefaultFloatingPlotSize(QSize(c.width, c.height));
        // The quit slot is called directly, without running an event loop.
        holder.App().slot_AboutToQuit();

        KDSSettings settings;
        EXPECT_EQ(KDSSettingsGetString(settings, "preferences/startupFolder", ""),
                  c.remember ? QDir::currentPath() : QString("/old/folder"));
        EXPECT_EQ(KDSSettingsGetInt(settings, "preferences/defaultFloatingPlotWidth", 0), c.storedWidth) << c.width;
        EXPECT_EQ(KDSSettingsGetInt(settings, "preferences/defaultFloatingPlotHeight", 0), c.storedHeight) << c.width;
    }
}

// "quit" ends the program with its usual shutdown -- the main window saves
// its layout, the application its start folder, the event loop returns 0 --
// from the start-up file and a script it runs, both before the event loop
// runs, and from the command window while it runs.
TEST_F(ShellTest, QuitEndsTheEventLoopFromEveryRoad) {
    FolderKeeper keeper;
    vorntest::TempDir folder;
    const std::string inner = folder.File("inner.pff");
    ASSERT_TRUE(vorntest::WriteFile(inner, "quit\n"));
    // Each start-up script first opens a sample result file, so a current project after Run shows
    // that the script ran before quit.
    const std::string open = "open raf " + std::string(VORN_SAMPLES_DIR) + "/beam-frame.raf\n";
    // In the second case, the start-up file opens a second script whose only line is quit.
    const struct {
        const char* road;
        std::string startupFile;
        bool fromCommandWindow;
    } cases[] = {{"start-up file", open + "quit\n", false},
                 {"script run by the start-up file", open + "open " + inner + "\n", false},
                 {"command window", open, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.road);
        {
            KDSSettings settings;
            // Settings are cleared so the checks after Run see only what this case's shutdown
            // wrote.
            settings.clear();
        }
        const std::string startupFile = folder.File("startup.pff");
        ASSERT_TRUE(vorntest::WriteFile(startupFile, c.startupFile));
        // Each case builds its own program folder and application and passes the start-up script
        // as the only argument.
        ProgramFolder program({});
        AppHolder holder({startupFile});
        ASSERT_TRUE(holder.App().CreateAPIInstance());
        ASSERT_TRUE(holder.App().Init());
        holder.App().ParseCommandLine();
        KDSMainWindow window;
        window.show();
        // From the command window, quit is entered only once the event loop has started, because a
        // zero-delay timer fires only inside the loop.
        if (c.fromCommandWindow)
            QTimer::singleShot(0, &window, [&window] { window.GetCommandWindow()->ExecuteLine(VTString("quit")); });
        // An event loop that runs on fails the test instead of hanging it.
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        // After 120000 ms, that is two minutes, the loop is ended with code 1.
        deadline.start(120000);

        // Run returns 0 only when quit ended the loop; the deadline would make it return 1.
        EXPECT_EQ(holder.App().Run(), 0);
        // The window was shown before Run, so being hidden now shows that it was closed.
        EXPECT_FALSE(window.isVisible());
        EXPECT_NE(KDSGetCurrentProject(), nullptr);
        KDSSettings settings;
        // The main window's geometry and the application's start folder are both present after the
        // shutdown.
        EXPECT_TRUE(settings.contains("mainWinGeometry"));
        EXPECT_TRUE(settings.contains("preferences/startupFolder"));
        holder.App().DeleteAPIInstance();
    }
}

// A stored size is taken only when both sides are above 0; otherwise the default of 400 by 300
// stays.
TEST_F(ShellTest, ThePlotManagerTakesAStoredSizeOnlyWhenBothArePositive) {
    AppHolder holder;
    struct Case {
        int width, height;
        QSize expected;
    } cases[] = {{0, 300, QSize(400, 300)}, {500, -1, QSize(400, 300)}, {640, 480, QSize(640, 480)}};
    for (const Case& c : cases) {
        {
            KDSSettings settings;
            // Each case writes both values, then builds a new window whose plot manager reads
            // them.
            KDSSettingsSetInt(settings, "preferences/defaultFloatingPlotWidth", c.width);
            KDSSettingsSetInt(settings, "preferences/defaultFloatingPlotHeight", c.height);
        }
        KDSMainWindow window;
        EXPECT_EQ(window.GetPlotManager().GetDefaultFloatingPlotSize(), c.expected) << c.width << "x" << c.height;
    }
}

// Only Vorn_UM.pdf and notes.txt exist in the program folder, so the other manual's file is
// missing.
TEST_F(ShellTest, Manuals) {
    ProgramFolder program({"Vorn_UM.pdf", "notes.txt"});
    AppHolder holder;
    ASSERT_TRUE(holder.App().CreateAPIInstance());
    ASSERT_TRUE(holder.App().Init());
    KDSApplication& app = holder.App();

    // Missing.
    EXPECT_FALSE(app.ShowPelarManual());
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].icon, KDSDialogService::CRITICAL);
    EXPECT_EQ(dialogs.boxes[0].text, QString("Can't find the file 'Pelar_UM_06.pdf' in the program directory."));
    EXPECT_TRUE(dialogs.openedUrls.empty());

    // Opened.
    dialogs.boxes.clear();
    EXPECT_TRUE(app.ShowVornManual());
    ASSERT_EQ(dialogs.openedUrls.size(), 1u);
    // A manual that exists is opened as a local file URL in the program folder.
    EXPECT_EQ(dialogs.openedUrls[0], QUrl::fromLocalFile(QString::fromStdString(program.File("Vorn_UM.pdf"))));
    EXPECT_TRUE(dialogs.boxes.empty());

    // No viewer for a PDF; the user asks for the reader, the browser fails.
    dialogs.openedUrls.clear();
    // The dialog helper answers opens and button presses in order. Here both URL opens fail and
    // the first button of the box is pressed.
    dialogs.openAnswers = {false, false};
    dialogs.buttonAnswers = {0};
    EXPECT_FALSE(app.ShowVornManual());
    ASSERT_EQ(dialogs.boxes.size(), 2u);
    EXPECT_EQ(dialogs.boxes[0].text,
              QString("Unable to display PDF file. Please make sure that Acrobat Reader is installed."));
    EXPECT_EQ(dialogs.boxes[0].buttons, QStringList() << "Get Acrobat Reader" << "OK");
    // The second button, OK, is the default.
    EXPECT_EQ(dialogs.boxes[0].defaultButton, 1);
    EXPECT_EQ(dialogs.boxes[1].text, QString("Unable to launch default HTML browser."));
    ASSERT_EQ(dialogs.openedUrls.size(), 2u);
    // Pressing the first button tries an https address, and when that fails too, a second box says
    // so.
    EXPECT_EQ(dialogs.openedUrls[1].scheme(), QString("https"));

    // No viewer; the user says OK.
    dialogs.boxes.clear();
    dialogs.openedUrls.clear();
    // Pressing OK, index 1, ends after the one box, with only the failed PDF open attempted.
    dialogs.openAnswers = {false};
    dialogs.buttonAnswers = {1};
    EXPECT_FALSE(app.ShowVornManual());
    EXPECT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.openedUrls.size(), 1u);

    // Another kind of file.
    dialogs.boxes.clear();
    dialogs.openAnswers = {false};
    // A file that is not a PDF gets a different message and no offer of a reader, so exactly one
    // box appears.
    EXPECT_FALSE(app.OpenDocumentInViewer("notes.txt"));
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].text, QString("Unable to display the file 'notes.txt'.\nThe file type may not be "
                                             "associated with a viewer application."));
}

TEST_F(ShellTest, ProgramWideObjects) {
    // Before any application exists, the program-wide getters return null.
    EXPECT_EQ(KDSGetApplication(), nullptr);
    EXPECT_EQ(KDSGetCurrentProject(), nullptr);
    EXPECT_EQ(KDSGetPlotManager(), nullptr);
    ProgramFolder program({});
    AppHolder holder;
    ASSERT_TRUE(holder.App().CreateAPIInstance());
    ASSERT_TRUE(holder.App().Init());
    EXPECT_EQ(KDSGetCurrentProject(), nullptr);
    EXPECT_EQ(KDSGetCurrentView(), nullptr);
    EXPECT_EQ(KDSGetCurrentFrameSet(), nullptr);
    // With no current view, copying the view image returns null.
    EXPECT_EQ(holder.App().CopyViewImageToClipboard(), nullptr);

    KDSProject* project = new KDSProject();
    // Adding a project to the data manager's database list is enough to make it the current
    // project.
    holder.App().GetAPIInstance()->GetDataManager()->m_apDatabases.Add(project);
    EXPECT_EQ(KDSGetCurrentProject(), project);

    // Engine messages reach the GUI services.
    struct Lines : KDSGUIServices::Output {
        void PrintMessage(const char* text) override { lines.push_back(std::string("info:") + text); }
        void PrintSecondaryMessage(const char* text) override { lines.push_back(std::string("debug:") + text); }
        void PrintWarning(const char* text) override { lines.push_back(std::string("warning:") + text); }
        void PrintError(const char* text) override { lines.push_back(std::string("error:") + text); }
        void ShowErrorBox(const char*) override {}
        std::vector<std::string> lines;
    } output;
    // The output records each kind of message with a prefix naming its kind. The error box is
    // ignored here.
    holder.App().GetGUIServices()->SetOutput(&output);
    VTInfoHandler* handler = holder.App().GetAPIInstance()->GetInfoHandler();
    // Info and Warning take printf-style formats, so %d and %% are expanded before the output sees
    // the text.
    VTInfoHandler::Info(handler, "loaded %d parts", 3);
    VTInfoHandler::Warning(handler, "100%% done");
    EXPECT_EQ(output.lines, (std::vector<std::string>{"info:loaded 3 parts", "warning:100% done"}));
    // The output is detached before the local object goes out of scope.
    holder.App().GetGUIServices()->SetOutput(nullptr);
}

namespace {

// A view whose off-screen image is a fixed 2 x 1 image (red left, blue
// right) when asked to succeed; it records the rectangles it was given.
class ImageView : public KDSView {
public:
    // Records every rectangle it is asked for, using -1 in all four fields for none. It falls back
    // to the base rendering unless succeed is set.
    bool RenderImage(VTRGBImage* target, const VTIntRect* rectangle) override {
        calls.push_back(rectangle ? *rectangle : VTIntRect(-1, -1, -1, -1));
        if (!succeed) return KDSView::RenderImage(target, rectangle);
        // Three bytes per pixel, red then green then blue, for the two pixels of a single row.
        const VTubyte pixels[6] = {255, 0, 0, 0, 0, 255};
        return target->SetFromRGBBuffer(pixels, 2, 1);
    }
    bool succeed = false;
    std::vector<VTIntRect> calls;
};

}  // namespace

TEST_F(ShellTest, CopyingTheViewImageRendersTheCurrentView) {
    ProgramFolder program({});
    AppHolder holder;
    ASSERT_TRUE(holder.App().CreateAPIInstance());
    ASSERT_TRUE(holder.App().Init());
    struct Lines : KDSGUIServices::Output {
        void PrintMessage(const char* text) override { lines.push_back(std::string("info:") + text); }
        void PrintSecondaryMessage(const char*) override {}
        void PrintWarning(const char*) override {}
        void PrintError(const char* text) override { lines.push_back(std::string("error:") + text); }
        void ShowErrorBox(const char* text) override { lines.push_back(std::string("box:") + text); }
        std::vector<std::string> lines;
    } output;
    holder.App().GetGUIServices()->SetOutput(&output);

    // The plain view has no off-screen image yet.
    KDSView plain;
    // A view that has not been added to a manager has ID -1.
    EXPECT_EQ(plain.GetID(), -1);
    VTRGBImage* scratch = new VTRGBImage();
    // The scratch image is reference counted: one AddRef before use and one Release after.
    VTRefCountClass::AddRef(scratch);
    EXPECT_FALSE(plain.RenderImage(scratch, nullptr));
    VTRefCountClass::Release(scratch);

    // A view that is not active is not the current view.
    VTViewManager* viewManager = holder.App().GetAPIInstance()->GetDisplayManager()->GetViewManager();
    ASSERT_NE(viewManager, nullptr);
    ImageView view;
    ASSERT_GE(viewManager->AddView(&view), 0);
    // Clears the active view, so the new view is registered but not current.
    viewManager->SetActiveView(-1, false);  // the first view added is active
    // Undone before the view and the output go, also when a check stops the test.
    struct Undo {
        KDSApplication& app;
        VTViewManager* viewManager;
        VTView* view;
        ~Undo() {
            viewManager->RemoveView(view);
            app.GetGUIServices()->SetOutput(nullptr);
        }
    } undo{holder.App(), viewManager, &view};
    EXPECT_EQ(KDSGetCurrentView(), nullptr);
    // With no current view, copying returns null and asks for no rendering.
    EXPECT_EQ(holder.App().CopyViewImageToClipboard(), nullptr);
    EXPECT_TRUE(view.calls.empty());
    // Making the view active makes it the current view.
    view.SetActive(true);
    EXPECT_EQ(KDSGetCurrentView(), &view);

    // Rendering fails: an error line and box, the clipboard untouched.
    QApplication::clipboard()->clear();
    // On failure the call still returns the view. It asked for rendering with no rectangle, which
    // is recorded as -1.
    EXPECT_EQ(holder.App().CopyViewImageToClipboard(), &view);
    ASSERT_EQ(view.calls.size(), 1u);
    EXPECT_EQ(view.calls[0].x0, -1);
    // The same failure text goes both to an error line and to an error box.
    EXPECT_EQ(output.lines, (std::vector<std::string>{"error:Copy to clipboard failed, error rendering image.",
                                                      "box:Copy to clipboard failed, error rendering image."}));
    EXPECT_TRUE(QApplication::clipboard()->image().isNull());

    // Rendering a rectangle succeeds: the image, top row first, on the clipboard.
    output.lines.clear();
    view.succeed = true;
    const QRect rectangle(QPoint(3, 4), QPoint(10, 20));
    // The rectangle's corners are passed as they are, 3,4 and 10,20, not as a width and height.
    EXPECT_EQ(holder.App().CopyViewImageToClipboard(&rectangle), &view);
    ASSERT_EQ(view.calls.size(), 2u);
    EXPECT_EQ(view.calls[1].x0, 3);
    EXPECT_EQ(view.calls[1].y0, 4);
    EXPECT_EQ(view.calls[1].x1, 10);
    EXPECT_EQ(view.calls[1].y1, 20);
    // A rectangle copy reports a rubberband image, while the full copy below reports a plain
    // image.
    EXPECT_EQ(output.lines, (std::vector<std::string>{"info:Rubberband image copied to clipboard."}));
    const QImage copied = QApplication::clipboard()->image();
    ASSERT_EQ(copied.size(), QSize(2, 1));
    // The red left pixel and blue right pixel show that the buffer's order reaches the clipboard
    // unchanged.
    EXPECT_EQ(copied.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(copied.pixel(1, 0), qRgb(0, 0, 255));
    output.lines.clear();
    EXPECT_EQ(holder.App().CopyViewImageToClipboard(), &view);
    EXPECT_EQ(output.lines, (std::vector<std::string>{"info:Image copied to clipboard."}));

}

TEST_F(ShellTest, QtStringsToEngineStrings) {
    const QString latin1 = QString::fromLatin1("Bj\xf8rn \xe5");
    const VTString text = KDSQStringToVTString(latin1);
    // Latin-1 text passes through byte for byte.
    EXPECT_STREQ(text.GetStr(), "Bj\xf8rn \xe5");
    // A character without a Latin-1 code becomes '?'.
    EXPECT_STREQ(KDSQStringToVTString(QString::fromUtf8("a\xe2\x82\xac")).GetStr(), "a?");
    // Paths take the file system's encoding and come back unchanged.
    const QString path = QString::fromUtf8("/data/m\xc3\xa5l/\xe2\x82\xac.raf");
    const VTString encoded = KDSQPathToVTString(path);
    // Path conversion uses QFile::encodeName, and KDSVTPathToQString turns the result back into
    // the same QString.
    EXPECT_STREQ(encoded.GetStr(), QFile::encodeName(path).constData());
    EXPECT_EQ(KDSVTPathToQString(encoded), path);
}

// The file module opens a result file as the document (database 10) with its
// frame set 11 generated; a file that does not open prints the error and
// leaves no document.
TEST_F(ShellTest, TheFileModuleOpensAResultFileAsTheDocument) {
    ProgramFolder program({});
    AppHolder holder;
    ASSERT_TRUE(holder.App().CreateAPIInstance());
    ASSERT_TRUE(holder.App().Init());
    struct Lines : KDSGUIServices::Output {
        void PrintMessage(const char*) override {}
        void PrintSecondaryMessage(const char*) override {}
        void PrintWarning(const char*) override {}
        void PrintError(const char* text) override { errors.push_back(text); }
        void ShowErrorBox(const char*) override {}
        std::vector<std::string> errors;
    } output;
    holder.App().GetGUIServices()->SetOutput(&output);
    KDSCommandModuleFile* files = holder.App().GetCommandHandler()->GetFileModule();
    const std::string sample = std::string(VORN_SAMPLES_DIR) + "/beam-frame.raf";

    // The test treats 256 as the success value of OpenRaf and prints the first error when it
    // differs.
    ASSERT_EQ(files->OpenRaf(sample.c_str(), false), 256) << (output.errors.empty() ? "" : output.errors[0]);
    KDSProject* project = KDSGetCurrentProject();
    ASSERT_NE(project, nullptr);
    EXPECT_TRUE(project->IsOpen());
    // The opened document holds nodes and elements.
    EXPECT_GT(project->GetNodeCount(), 0);
    EXPECT_GT(project->GetElementCount(), 0);
    VTFrameSetManager* frameSets = holder.App().GetAPIInstance()->GetDisplayManager()->GetFrameSetManager();
    ASSERT_EQ(frameSets->GetNumFrameSets(), 1);
    VTFrameSet* frameSet = frameSets->GetFrameSet(0);
    // The single frame set carries ID 11 and refers to the current project.
    EXPECT_EQ(frameSet->GetID(), 11);
    EXPECT_EQ(frameSet->GetDatabase(), project);
    EXPECT_GE(frameSet->GetNumFrames(), 1);
    // State 1 exists after opening.
    EXPECT_NE(project->GetStateByID(1), nullptr);

    // Opening again replaces the document and its frame set.
    ASSERT_EQ(files->OpenRaf(sample.c_str(), false), 256);
    EXPECT_NE(KDSGetCurrentProject(), nullptr);
    // The second open leaves one frame set and one database, so the earlier document is replaced,
    // not added to.
    EXPECT_EQ(frameSets->GetNumFrameSets(), 1);
    EXPECT_EQ(holder.App().GetAPIInstance()->GetDataManager()->m_apDatabases.GetNumItems(), 1);

    // A missing file: the error is printed and the open document stays.
    output.errors.clear();
    KDSProject* kept = KDSGetCurrentProject();
    // A value below 256 means failure, and the current project stays the very same object.
    EXPECT_LT(files->OpenRaf("/no/such/folder/missing.raf", false), 256);
    EXPECT_EQ(KDSGetCurrentProject(), kept);
    EXPECT_EQ(frameSets->GetNumFrameSets(), 1);
    ASSERT_EQ(output.errors.size(), 1u);
    // The printed error names the missing path.
    EXPECT_NE(output.errors[0].find("File '/no/such/folder/missing.raf' does not exist."), std::string::npos)
        << output.errors[0];
    // The output is detached before the local object goes out of scope.
    holder.App().GetGUIServices()->SetOutput(nullptr);
}
