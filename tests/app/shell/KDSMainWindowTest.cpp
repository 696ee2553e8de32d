// The main window under the offscreen platform: its first-start layout, the
// layout kept between runs, the title, the recent files of the File menu,
// drops, the actions, menus and toolbars, the refresh of the actions' state
// and the enlargement of dialogs for high DPI.
#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QUrl>
#include <algorithm>
#include <string>
#include <vector>

#include "KDSCommandHandler.h"
#include "KDSAPIViewWidget.h"
#include "KDSActionTools.h"
#include "KDSApplication.h"
#include "KDSFileOpener.h"
#include "KDSGUIServices.h"
#include "KDSMainWindow.h"
#include "KDSProject.h"
#include "KDSQStringToVTString.h"
#include "KDSSettings.h"
#include "KDSTextEditor.h"
#include "KDSUtilityInfo.h"
#include "KDSUtilityInfos.h"
#include "ShellTestSupport.h"
#include "TestSupport.h"
#include "VTOAPIInstance.h"
#include "VTOFile.h"

using shelltest::AppHolder;
using shelltest::ShellTest;

namespace {

// Counts the recorded opener calls that equal call exactly, so a test can show that a dropped file
// opened once and that the others never opened, whatever order the calls came in.
int Count(const std::vector<std::string>& calls, const std::string& call) {
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
}

// Looks a dock up by its object name among all of the window's children and yields null when none
// has that name, which is why the first-start test asserts on all seven before it uses them.
QDockWidget* Dock(KDSMainWindow& window, const char* name) { return window.findChild<QDockWidget*>(name); }

// An application ready to make its window: engine instance, initialised,
// with the start-up files of a program folder of its own.
struct ReadyApp {
    // Writes the two start-up files and a small catalogue into its own temporary folder, and
    // points the program folder override at that folder before CreateAPIInstance and Init, so Init
    // reads them from there. Each extra utility is named "Utility n" with program file "utilityn",
    // counting from 1, so ReadyApp(3) gives the three entries of the Run Utility submenu. Output
    // goes to lines so that tests can read what was printed.
    explicit ReadyApp(int utilities = 0) {
        for (const char* name : {"Vorn_Wizard.pfc", "Vorn_Utils.pfc"})
            vorntest::WriteFile(dir.File(name), "# start-up file\n");
        shelltest::WriteSmallCatalogue(dir.Path());
        KDSApplication::SetProgramFolderOverride(VTString(dir.Path().c_str()));
        EXPECT_TRUE(holder.App().CreateAPIInstance());
        EXPECT_TRUE(holder.App().Init());
        for (int i = 0; i < utilities; ++i) {
            KDSUtilityInfo info;
            info.m_programName.Format("Utility %d", i + 1);
            info.m_programFile.Format("utility%d", i + 1);
            holder.App().GetUtilityInfos()->AddUtility(info);
        }
        holder.App().GetGUIServices()->SetOutput(&lines);
    }
    // Detaches the output first, so the GUI services no longer point at lines once the members are
    // gone, then deletes the engine instance; this body runs before any member is destroyed.
    ~ReadyApp() {
        holder.App().GetGUIServices()->SetOutput(nullptr);
        holder.App().DeleteAPIInstance();
    }

    // Members are built in this order and destroyed in reverse, so the holder goes before the
    // temporary folder and the recorded output.
    shelltest::RecordedOutput lines;
    vorntest::TempDir dir;
    AppHolder holder;
};

// The enter event always proposes a copy, which the window accepts when URLs are present, while
// the drop itself carries the given action; both events refer to the mime data on the stack, which
// lives until this returns.
void Drop(KDSMainWindow& window, const QList<QUrl>& urls, Qt::DropAction action = Qt::CopyAction) {
    QMimeData data;
    data.setUrls(urls);
    // Qt hands a drop to the target that the drag entered.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    QDropEvent event(QPointF(10, 10), action, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &event);
}

}  // namespace

TEST_F(ShellTest, MainWindowFirstStart) {
    ReadyApp app;
    KDSMainWindow window;
    EXPECT_EQ(KDSGetMainWindow(), &window);
    ASSERT_NE(window.GetViewWidget(), nullptr);
    EXPECT_EQ(window.GetViewWidget()->GetViewID(), 20);
    // Offscreen there is no X display: no render context, nothing painted.
    EXPECT_EQ(window.GetViewWidget()->GetRenderContext(), nullptr);
    EXPECT_EQ(window.GetViewWidget()->paintEngine(), nullptr);

    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // QRect::right() is left() + width() - 1, hence the + 1; on a 1920 by 1080 available area the
    // expected size is 1536 by 864, truncated by the casts.
    EXPECT_EQ(window.size(), QSize(static_cast<int>((area.right() - area.left() + 1) * 0.8),
                                   static_cast<int>((area.bottom() - area.top() + 1) * 0.8)));
    // Showing and processing events lets the layout give the docks geometry and visible regions
    // before they are checked.
    window.show();
    QApplication::processEvents();

    QDockWidget* plot = Dock(window, "dockMasterHistoryPlot");
    QDockWidget* results = Dock(window, "dockResultsWindow");
    QDockWidget* groups = Dock(window, "dockElementGroupsWindow");
    QDockWidget* nodeSets = Dock(window, "dockNodeSetsWindow");
    QDockWidget* parts = Dock(window, "dockPartsWindow");
    QDockWidget* command = Dock(window, "dockCommandWindow");
    QDockWidget* info = Dock(window, "dockVerificationInfoWindow");
    ASSERT_TRUE(plot && results && groups && nodeSets && parts && command && info);
    const struct {
        QDockWidget* dock;
        const char* title;
    } titles[] = {{plot, "Master History Plot <CURRENT History Plot>"}, {results, "Results"}, {groups, "Element Groups"},
                  {nodeSets, "Node Sets"}, {parts, "Parts"}, {command, "Command Window"},
                  {info, "Verification Info Window"}};
    for (const auto& t : titles) {
        EXPECT_EQ(t.dock->windowTitle(), t.title);
        // Only the command window sits at the bottom; the other six start on the left.
        EXPECT_EQ(window.dockWidgetArea(t.dock), t.dock == command ? Qt::BottomDockWidgetArea : Qt::LeftDockWidgetArea)
            << t.title;
    }
    EXPECT_EQ(command->allowedAreas(), Qt::BottomDockWidgetArea);
    EXPECT_EQ(info->allowedAreas(), Qt::AllDockWidgetAreas);
    EXPECT_EQ(plot->allowedAreas(), Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);

    // The plot above the tab group of four, Results in front.
    EXPECT_TRUE(window.tabifiedDockWidgets(plot).isEmpty());
    // tabifiedDockWidgets lists the other docks in the same tab group, so three entries means
    // Results shares one group with Element Groups, Node Sets and Parts.
    const QList<QDockWidget*> tabbed = window.tabifiedDockWidgets(results);
    EXPECT_EQ(tabbed.size(), 3);
    EXPECT_TRUE(tabbed.contains(groups) && tabbed.contains(nodeSets) && tabbed.contains(parts));
    // The plot's bottom edge lies above the tab group's top edge, so the two are stacked, not side
    // by side.
    EXPECT_LT(plot->geometry().bottom(), results->geometry().top());
    EXPECT_FALSE(results->visibleRegion().isEmpty());
    // Docks behind the front tab have an empty visible region although they belong to the shown
    // window.
    for (QDockWidget* behind : {groups, nodeSets, parts}) EXPECT_TRUE(behind->visibleRegion().isEmpty());
    EXPECT_TRUE(plot->isVisible());
    EXPECT_FALSE(command->isVisible());
    EXPECT_FALSE(info->isVisible());
    EXPECT_EQ(window.GetResultsWindow()->parentWidget(), results);
    EXPECT_EQ(window.GetGroupsWindow()->parentWidget(), groups);
    // The cast brings both sides to the base handler type so the two pointers compare directly.
    EXPECT_EQ(window.GetCommandWindow()->GetCommandHandler(),
              static_cast<VTCommandHandlerBase*>(app.holder.App().GetCommandHandler()));
    EXPECT_EQ(window.GetInfoWindow()->parentWidget(), info);
    EXPECT_EQ(window.GetPlotManager().GetMasterHistoryPlot()->parentWidget(), plot);

    // The info window's dock shows on demand; a widget outside a dock is
    // left alone.
    KDSShowDockOf(window.GetInfoWindow());
    EXPECT_TRUE(info->isVisible());
    // Neither call has an expectation; they pass as long as they return without touching any dock.
    KDSShowDockOf(window.GetViewWidget());
    KDSShowDockOf(nullptr);

    EXPECT_EQ(window.statusBar()->currentMessage(), "Ready");
    EXPECT_EQ(window.windowTitle(), "Pelar Graphical User Interface");
    EXPECT_TRUE(window.acceptDrops());

    // A document titles the window with its file's name.
    KDSProject* project = new KDSProject();
    VTStringArray names;
    names.Set(0, "/some/folder/frame.raf");
    project->SetFileNames(names);
    app.holder.App().GetAPIInstance()->GetDataManager()->m_apDatabases.Add(project);
    // RefreshTitleAndDialogs rereads the document's file name; the title does not change until it
    // is called.
    window.RefreshTitleAndDialogs();
    EXPECT_EQ(window.windowTitle(), "frame.raf - Pelar Graphical User Interface");
    // The file name is a path in the file system's encoding, not Latin-1 text.
    names.Set(0, "/some/folder/Br\xC3\xBC" "cke.raf");
    project->SetFileNames(names);
    window.RefreshTitleAndDialogs();
    EXPECT_EQ(window.windowTitle(), QFile::decodeName("Br\xC3\xBC" "cke.raf") + " - Pelar Graphical User Interface");
    // A name made only of a space and a tab gives the bare title, as if there were no document.
    names.Set(0, "/some/folder/ \t");
    project->SetFileNames(names);
    window.RefreshTitleAndDialogs();
    EXPECT_EQ(window.windowTitle(), "Pelar Graphical User Interface");
}

TEST_F(ShellTest, MainWindowKeepsItsLayoutBetweenRuns) {
    ReadyApp app;
    QSize firstSize;
    {
        KDSMainWindow window;
        firstSize = window.size();
        window.show();
        // 700 by 500 differs from the first-start size, so a restored size proves the stored
        // geometry was used.
        window.resize(700, 500);
        QDockWidget* plot = Dock(window, "dockMasterHistoryPlot");
        window.addDockWidget(Qt::RightDockWidgetArea, plot);
        // Qt's removeToolBar hides the bar, so it is shown again after being added at the bottom.
        window.removeToolBar(window.findChild<QToolBar*>("tbPlot"));
        window.addToolBar(Qt::BottomToolBarArea, window.findChild<QToolBar*>("tbPlot"));
        window.findChild<QToolBar*>("tbPlot")->show();
        QApplication::processEvents();
        window.close();
    }
    {
        KDSSettings settings;
        EXPECT_FALSE(KDSSettingsGetVariant(settings, "mainWinGeometry", QVariant()).toByteArray().isEmpty());
        EXPECT_FALSE(KDSSettingsGetVariant(settings, "dockAndTBLayout", QVariant()).toByteArray().isEmpty());
    }
    {
        KDSMainWindow window;
        EXPECT_EQ(window.size(), QSize(700, 500));
        EXPECT_EQ(window.dockWidgetArea(Dock(window, "dockMasterHistoryPlot")), Qt::RightDockWidgetArea);
        EXPECT_EQ(window.toolBarArea(window.findChild<QToolBar*>("tbPlot")), Qt::BottomToolBarArea);
        // Reset brings back the first start's placement, not the stored one.
        window.slot_ResetWindowLayout();
        EXPECT_EQ(window.dockWidgetArea(Dock(window, "dockMasterHistoryPlot")), Qt::LeftDockWidgetArea);
        EXPECT_EQ(window.toolBarArea(window.findChild<QToolBar*>("tbPlot")), Qt::TopToolBarArea);
        EXPECT_EQ(window.tabifiedDockWidgets(Dock(window, "dockResultsWindow")).size(), 3);
    }
    {
        // A corrupt geometry: the default size, and the stored layout is
        // skipped too.
        KDSSettings settings;
        // The layout entry written earlier is left in place, yet the next window keeps the
        // first-start layout as well as the default size.
        KDSSettingsSetVariant(settings, "mainWinGeometry", QByteArray("not a geometry"));
    }
    KDSMainWindow window;
    EXPECT_EQ(window.size(), firstSize);
    EXPECT_EQ(window.dockWidgetArea(Dock(window, "dockMasterHistoryPlot")), Qt::LeftDockWidgetArea);
    EXPECT_EQ(window.toolBarArea(window.findChild<QToolBar*>("tbPlot")), Qt::TopToolBarArea);
}

TEST_F(ShellTest, MainWindowClosingDeletesTheParentlessWindows) {
    ReadyApp app;
    KDSMainWindow window;
    // QPointer turns null once its object is deleted, which is how the close is shown to delete
    // all three windows.
    QPointer<KDSTextEditorWindow> editor = new KDSTextEditorWindow();
    QPointer<KDSAnalysisControl> pelar = new KDSAnalysisControl();
    pelar->SetAnalysisProgram(1);
    QPointer<KDSAnalysisControl> gorim = new KDSAnalysisControl();
    gorim->SetAnalysisProgram(3);
    window.SetTextEditorWindow(editor);
    // Each analysis control is registered under the same program number it was given.
    window.SetAnalysisControl(1, pelar);
    window.SetAnalysisControl(3, gorim);
    // A modified page: Cancel when all pages are closed, so it stays; then
    // No when the editor window goes.
    editor->NewFile();
    editor->GetCurrentEditor()->SetText("unsaved");
    editor->GetCurrentEditor()->SetModified(true);
    // Answers are indexes into each box's buttons: 2 is Cancel in Yes, No, Cancel and 1 is No in
    // Yes, No.
    dialogs.buttonAnswers = {2, 1};
    window.show();
    // Close still succeeds although the first box was cancelled; the second answer, No, lets the
    // editor window go without saving.
    EXPECT_TRUE(window.close());
    EXPECT_TRUE(editor.isNull() && pelar.isNull() && gorim.isNull());
    EXPECT_EQ(window.GetTextEditorWindow(), nullptr);
    ASSERT_EQ(dialogs.boxes.size(), 2u);
    EXPECT_EQ(dialogs.boxes[0].buttons, QStringList({"Yes", "No", "Cancel"}));
    EXPECT_EQ(dialogs.boxes[1].buttons, QStringList({"Yes", "No"}));
}

TEST_F(ShellTest, MainWindowRecentFiles) {
    ReadyApp app;
    KDSMainWindow window;
    const QString longPath = "/home/engineer/projects/bridges/north/models/frame.raf";
    const QStringList all = {longPath,     "/data/b.raf", "/data/c.fem", "/data/d.raf",
                             "/data/e.raf", "/data/f.raf", "/data/g.raf"};
    // Each round rewrites the stored list and invokes aboutToShow directly, so the entries are
    // rebuilt without the menu being shown; 0, 5 and 7 cover an empty, a partial and the full list
    // of seven paths.
    for (int count : {0, 5, 7}) {
        {
            KDSSettings settings;
            KDSSettingsSetVariant(settings, "recentFiles", QVariant(all.mid(0, count)));
        }
        QMetaObject::invokeMethod(window.GetFileMenu(), "aboutToShow");
        // The separator is visible only when at least one recent file is listed.
        EXPECT_EQ(window.GetRecentFileSeparator()->isVisible(), count > 0) << count;
        for (int i = 0; i < KDSMainWindow::RECENT_FILE_ACTION_COUNT; ++i) {
            QAction* action = window.GetRecentFileAction(i);
            ASSERT_NE(action, nullptr);
            // Entries past the stored count are hidden rather than removed, so every index up to
            // RECENT_FILE_ACTION_COUNT still has an action.
            EXPECT_EQ(action->isVisible(), i < count) << count << " " << i;
            if (i >= count) continue;
            // The expected text uses the same abbreviation with a width of 40, and the number
            // before it is the mnemonic: the second entry reads "&2 /data/b.raf".
            const QString shortPath =
                KDSVTPathToQString(VTAbbreviatePath(KDSQPathToVTString(all[i]), VTString(), 40));
            EXPECT_EQ(action->text(), QString("&%1 %2").arg(i + 1).arg(shortPath));
            EXPECT_EQ(action->statusTip(), "Open the file: " + all[i]);
            // The full path stays in data and the status tip; only the text is shortened.
            EXPECT_EQ(action->data().toString(), all[i]);
        }
    }
    // The long path is shortened in the text only.
    EXPECT_LT(window.GetRecentFileAction(0)->text().size(), longPath.size());
    EXPECT_TRUE(window.GetRecentFileAction(0)->text().endsWith("frame.raf"));

    // An entry opens its file through the application.
    shelltest::FakeFileOpener opener;
    KDSSetFileOpener(&opener);
    // After the last round seven paths are stored, so index 1 is /data/b.raf; the fake opener
    // records "Open " followed by the path.
    window.GetRecentFileAction(1)->trigger();
    EXPECT_EQ(opener.calls, std::vector<std::string>{"Open /data/b.raf"});
}

TEST_F(ShellTest, MainWindowDrops) {
    ReadyApp app;
    KDSMainWindow window;
    shelltest::FakeFileOpener opener;
    KDSSetFileOpener(&opener);

    // Only a proposed copy with URLs is accepted.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile("/data/a.raf")});
    QMimeData text;
    text.setText("a.raf");
    const struct {
        Qt::DropAction action;
        const QMimeData* mime;
        bool accepted;
    } drags[] = {{Qt::CopyAction, &data, true}, {Qt::MoveAction, &data, false}, {Qt::LinkAction, &data, false},
                 {Qt::CopyAction, &text, false}};
    for (const auto& d : drags) {
        // Each event starts ignored with IgnoreAction, so isAccepted afterwards reflects only the
        // window's handler.
        QDragEnterEvent event(QPoint(5, 5), d.action, d.mime, Qt::LeftButton, Qt::NoModifier);
        event.setDropAction(Qt::IgnoreAction);
        event.ignore();
        QApplication::sendEvent(&window, &event);
        EXPECT_EQ(event.isAccepted(), d.accepted) << d.action;
    }

    // Three files: the first opens.
    Drop(window, {QUrl::fromLocalFile("/data/one.raf"), QUrl::fromLocalFile("/data/two.raf"),
                  QUrl::fromLocalFile("/data/three.raf")});
    // Of three dropped files only the first is opened; the other two are never tried.
    EXPECT_EQ(Count(opener.calls, "Open /data/one.raf"), 1);
    EXPECT_EQ(Count(opener.calls, "Open /data/two.raf"), 0);
    EXPECT_EQ(Count(opener.calls, "Open /data/three.raf"), 0);
    ASSERT_EQ(app.lines.printed.size(), 1u);
    // The one info line names only the file that was tried.
    EXPECT_EQ(app.lines.printed[0], "info:Trying to open dropped file: /data/one.raf");

    // A file that is not local, or no URL at all: nothing.
    const size_t callsBefore = opener.calls.size();
    // A remote URL and an empty URL both go through Drop and give no open and no line.
    Drop(window, {QUrl("http://example.com/model.raf")});
    Drop(window, {QUrl()});
    // Mime data without URLs is sent by hand, since Drop always sets URLs.
    QMimeData none;
    QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction, &none, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    QDropEvent noUrls(QPointF(1, 1), Qt::CopyAction, &none, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &noUrls);
    EXPECT_EQ(opener.calls.size(), callsBefore);
    EXPECT_EQ(app.lines.printed.size(), 1u);
    EXPECT_TRUE(dialogs.boxes.empty());

    // A script runs only after Yes; the question defaults to No.
    dialogs.buttonAnswers = {1, 0};
    Drop(window, {QUrl::fromLocalFile("/data/run.pff")});
    EXPECT_EQ(Count(opener.calls, "Open /data/run.pff"), 0);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].title, "Pelar GUI");
    EXPECT_EQ(dialogs.boxes[0].buttons, QStringList({"Yes", "No"}));
    // Index 1 of Yes, No is No, so Enter does not run the script.
    EXPECT_EQ(dialogs.boxes[0].defaultButton, 1);
    EXPECT_TRUE(dialogs.boxes[0].text.contains("/data/run.pff"));
    // The declined script prints no "Trying to open" line.
    EXPECT_EQ(app.lines.printed.size(), 1u);
    Drop(window, {QUrl::fromLocalFile("/data/run.pff")});
    EXPECT_EQ(Count(opener.calls, "Open /data/run.pff"), 1);
    EXPECT_EQ(dialogs.boxes.size(), 2u);

    // Result and model files open at once, even with ".pff" in the name.
    Drop(window, {QUrl::fromLocalFile("/data/x.pff.raf")});
    Drop(window, {QUrl::fromLocalFile("/data/model.fem")});
    EXPECT_EQ(dialogs.boxes.size(), 2u);
    EXPECT_EQ(Count(opener.calls, "Open /data/x.pff.raf"), 1);
    EXPECT_EQ(Count(opener.calls, "Open /data/model.fem"), 1);
}

TEST_F(ShellTest, MainWindowActionsMenusAndToolbars) {
    ReadyApp app;
    KDSMainWindow window;
    const struct {
        const char* text;
        const char* tip;
    } tips[] = {{"&Open Pelar Result File...", "Open Pelar result file (Ctrl+O)"},
                {"Open Pelar Mo&del File...", "Open Pelar model file (Ctrl+Shift+O)"},
                {"&Xit Vorn", "Exit (Alt+F4)"},
                {"Send to DodudidEzodo", "Send to DodudidEzodo"},
                {"Clear DodudidEzodo Upload ID", "Clear DodudidEzodo upload ID"},
                {"Verification &Plot..", "Verification plot"},
                {"Rotate C&ounter-clockwise", "Rotate counter-clockwise"}};
    // Tool tip and status tip carry the same text, with the shortcut in parentheses for the
    // actions that have one.
    for (const auto& t : tips) {
        QAction* action = window.GetAction(t.text);
        ASSERT_NE(action, nullptr) << t.text;
        EXPECT_EQ(action->toolTip(), t.tip);
        EXPECT_EQ(action->statusTip(), t.tip);
    }
    EXPECT_EQ(window.GetAction("&Open Pelar Result File...")->shortcut(), QKeySequence("Ctrl+O"));
    EXPECT_FALSE(window.GetAction("&Open Pelar Result File...")->icon().isNull());
    EXPECT_TRUE(window.GetAction("Vec&tors")->isCheckable());
    {
        KDSSettings settings;
        EXPECT_EQ(KDSSettingsGetString(settings, "cloud/cloudProductName", ""), "DodudidEzodo");
    }

    QStringList menus;
    for (QAction* action : window.menuBar()->actions()) menus << action->text();
    // The menu bar holds exactly eight menus in this order, which the refresh test relies on when
    // it fills a fixed array of eight.
    EXPECT_EQ(menus, QStringList({"&File", "&Edit", "&Display", "&Verify", "&Results", "&Analysis", "&Window",
                                  "&Help"}));

    window.show();
    QApplication::processEvents();
    const char* order[] = {"tbFile", "tbMisc", "tbDisplay", "tbPlot", "tbView", "tbNavigate"};
    const char* titles[] = {"File Toolbar", "Misc Toolbar", "Display Toolbar", "Plot Toolbar", "View Toolbar",
                            "Navigate Toolbar"};
    // Each count is the number of toolbar actions including separators; tbView's seventh entry,
    // index 6, is one.
    const int counts[] = {2, 9, 6, 5, 10, 7};
    int lastX = -1;
    for (int i = 0; i < 6; ++i) {
        QToolBar* toolBar = window.findChild<QToolBar*>(order[i]);
        ASSERT_NE(toolBar, nullptr) << order[i];
        EXPECT_EQ(toolBar->windowTitle(), titles[i]);
        EXPECT_EQ(window.toolBarArea(toolBar), Qt::TopToolBarArea);
        EXPECT_EQ(toolBar->actions().size(), counts[i]) << order[i];
        // Strictly growing x values on the top area mean the toolbars sit left to right in the
        // listed order.
        EXPECT_GT(toolBar->geometry().x(), lastX) << order[i];
        lastX = toolBar->geometry().x();
    }
    EXPECT_EQ(window.findChild<QToolBar*>("tbMisc")->actions().at(0), window.GetAction("&Clip..."));
    EXPECT_TRUE(window.findChild<QToolBar*>("tbView")->actions().at(6)->isSeparator());

    // Without utilities: from Preferences through one separator to the labels.
    const QList<QAction*> file = window.GetFileMenu()->actions();
    const int preferences = file.indexOf(window.GetAction("Preferen&ces..."));
    ASSERT_GE(preferences, 0);
    // With no utilities, Preferences is followed by one separator and then the labels entry
    // directly.
    EXPECT_TRUE(file.at(preferences + 1)->isSeparator());
    EXPECT_EQ(file.at(preferences + 2), window.GetAction("Read La&bels From File..."));
}

TEST_F(ShellTest, MainWindowUtilityEntries) {
    ReadyApp app(3);
    KDSMainWindow window;
    const QList<QAction*> file = window.GetFileMenu()->actions();
    const int preferences = file.indexOf(window.GetAction("Preferen&ces..."));
    ASSERT_GE(preferences, 0);
    EXPECT_TRUE(file.at(preferences + 1)->isSeparator());
    // The entry after the separator is the submenu's own action, so its menu() leads to the
    // utilities.
    QMenu* utilities = file.at(preferences + 2)->menu();
    ASSERT_NE(utilities, nullptr);
    EXPECT_EQ(utilities->title(), "Run &Utility");
    ASSERT_EQ(utilities->actions().size(), 3);
    for (int i = 0; i < 3; ++i) {
        // Data holds the index from 0 while the text counts from 1: the first entry has data 0 and
        // reads "Utility 1".
        EXPECT_EQ(utilities->actions().at(i)->data().toInt(), i);
        EXPECT_EQ(utilities->actions().at(i)->text(), QString("Utility %1").arg(i + 1));
    }
    EXPECT_EQ(file.at(preferences + 3)->text(), "U&tilities...");
    // A second separator closes the utilities part before the labels entry.
    EXPECT_TRUE(file.at(preferences + 4)->isSeparator());
    EXPECT_EQ(file.at(preferences + 5), window.GetAction("Read La&bels From File..."));
}

TEST_F(ShellTest, MainWindowRefreshesActionsOncePerSlot) {
    ReadyApp app;
    KDSMainWindow window;
    QMenu* menus[8];
    int i = 0;
    // By the menu order, menus[0] is File and menus[2] is Display.
    for (QAction* action : window.menuBar()->actions()) menus[i++] = action->menu();

    // Without a model a menu about to show disables its model actions; the
    // actions without a refresh slot stay enabled.
    for (QAction* action : window.findChildren<QAction*>()) action->setEnabled(true);
    QMetaObject::invokeMethod(menus[2], "aboutToShow");
    for (const char* text : {"Show as &Surface", "Show as &Lines", "Show as &Points", "Show as &Outline",
                             "Show as &Hidden Lines", "&Mesh", "Show Le&gend", "Part &Attributes..."})
        EXPECT_FALSE(window.GetAction(text)->isEnabled()) << text;
    QMetaObject::invokeMethod(menus[0], "aboutToShow");
    EXPECT_FALSE(window.GetAction("&Load View Attributes...")->isEnabled());
    EXPECT_FALSE(window.GetAction("Export to VTFx...")->isEnabled());
    EXPECT_TRUE(window.GetAction("&Open Pelar Result File...")->isEnabled());
    EXPECT_TRUE(window.GetAction("Preferen&ces...")->isEnabled());

    // An idle round refreshes the toolbars' actions.
    window.GetAction("Rotate &Up")->setEnabled(true);
    window.GetAction("&Zoom")->setEnabled(true);
    // One idle round refreshes toolbar actions that no menu has touched, so Rotate Up and Zoom go
    // back to disabled without a model.
    app.holder.App().OnIdle(0);
    EXPECT_FALSE(window.GetAction("Rotate &Up")->isEnabled());
    EXPECT_FALSE(window.GetAction("&Zoom")->isEnabled());

    // An unknown signature stores -1 and runs nothing.
    QAction action(nullptr);
    // The refresh slot is stored as an index in the action's property; a signature the window
    // lacks stores -1.
    KDSSetRefreshSlot(&window, &action, "NoSuchSlot_R()");
    EXPECT_EQ(action.property("myRefreshFunctionIdx").toInt(), -1);
    KDSSetRefreshSlot(&window, &action, "slot_Fringes_R()");
    EXPECT_GE(action.property("myRefreshFunctionIdx").toInt(), 0);

    // The three toggled() actions run their slot when their state changes;
    // the other checkable actions only when triggered.
    window.GetAction("&Zoom")->setChecked(true);
    window.GetAction("&Mesh")->setChecked(true);
    EXPECT_EQ(app.holder.App().GetGUIServices()->GetMousePickMode(), KDSGUIServices::PICK_RUBBERBAND_ZOOM);
}

TEST_F(ShellTest, MainWindowScalesDialogsForHighDpi) {
    const QSize size(400, 200);
    // By these cases 120 dpi leaves the size unchanged; 144 dpi grows it by 1.5, so 400 becomes
    // 600 with factor 1.
    EXPECT_EQ(KDSMainWindow::ScaledForDpi(size, 96, 96, 1.0, 1.0), size);
    EXPECT_EQ(KDSMainWindow::ScaledForDpi(size, 120, 120, 1.0, 1.0), size);
    // With factor 0.5 the growth of 0.5 is halved to 0.25, so 400 by 200 becomes 500 by 250.
    EXPECT_EQ(KDSMainWindow::ScaledForDpi(size, 144, 144, 0.5, 0.5), QSize(500, 250));
    // A factor of 0 keeps that dimension, so only the width grows here.
    EXPECT_EQ(KDSMainWindow::ScaledForDpi(size, 144, 144, 1.0, 0.0), QSize(600, 200));
    // Three times 96 dpi still stops at twice the size, as does five times on the next line.
    EXPECT_EQ(KDSMainWindow::ScaledForDpi(size, 288, 288, 1.0, 1.0), QSize(800, 400));
    EXPECT_EQ(KDSMainWindow::ScaledForDpi(size, 480, 480, 1.0, 1.0), QSize(800, 400));

    ReadyApp app;
    KDSMainWindow window;
    QWidget dialog;
    dialog.resize(size);
    // The widget is resized with the window's own logical DPI, so the expected size is computed
    // from the same values.
    window.ScaleForDpi(&dialog, 1.0, 1.0);
    EXPECT_EQ(dialog.size(), KDSMainWindow::ScaledForDpi(size, window.logicalDpiX(), window.logicalDpiY(), 1.0, 1.0));
    // A null widget is passed only to show that the call returns.
    window.ScaleForDpi(nullptr, 1.0, 1.0);
}
