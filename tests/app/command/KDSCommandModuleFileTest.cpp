// The file commands against the companion stand-in: the opening road of
// result and model files, open by name, the retained view state and the
// analysis control's reload, the view attribute files.
#include <unistd.h>

#include <QApplication>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "CommandTestSupport.h"
#include "KDSAnalysisControl.h"
#include "KDSCommandHandler.h"
#include "KDSFrameSet.h"
#include "KDSMainWindow.h"
#include "KDSNewFileSettings.h"
#include "KDSProject.h"
#include "ShellTestSupport.h"
#include "KDSTextEditorManager.h"
#include "KDSTextEditorWindow.h"
#include "KDSView.h"
#include "VTOAPIInstance.h"
#include "VTOAPIPropertyIDs.h"
#include "VTODataManager.h"
#include "VTOFrameGenerator.h"
#include "VTOFrameSetManager.h"
#include "VTONavigationHandler.h"

using commandtest::CommandTest;
using commandtest::FixturePath;
using commandtest::SamplePath;

namespace {

// Gives the process's working folder, or an empty string when getcwd fails, for instance when the
// path does not fit the 4096-byte buffer.
std::string CurrentFolder() {
    char buffer[4096];
    return getcwd(buffer, sizeof buffer) ? buffer : "";
}

// Matches a substring anywhere in any line rather than a whole line, so a message with a prefix or
// extra text still counts; an empty list gives false.
bool Contains(const std::vector<std::string>& lines, const std::string& text) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

// The text editor windows on screen.
int VisibleTextEditors() {
    // Only top-level widgets that are text editor windows and currently visible are counted, so an
    // editor window that exists but is hidden gives 0.
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<KDSTextEditorWindow*>(widget) && widget->isVisible()) ++count;
    return count;
}

// The pages of the main window's text editor that show the file.
int EditorPagesOf(KDSMainWindow& window, const std::string& path) {
    // Gives 0 while the main window has no text editor window yet, so the count can be taken
    // before any editor exists.
    KDSTextEditorWindow* editor = window.GetTextEditorWindow();
    if (!editor) return 0;
    // Counts editor page titles equal to the whole path, so two pages for the same file would give
    // 2.
    return editor->GetEditorManager()->GetTitles().count(QString::fromStdString(path));
}

// A result file with the model of two-elements.raf and no steps.
std::string WithoutSteps() {
    // Cuts the fixture at the first "\nSTEPS", keeping that newline, and appends "END\n":
    // "...model\nSTEPS\n..." becomes "...model\nEND\n"; a text without the marker comes back
    // unchanged.
    std::string text = vorntest::ReadFile(FixturePath("two-elements.raf"));
    const size_t steps = text.find("\nSTEPS");
    if (steps != std::string::npos) text = text.substr(0, steps + 1) + "END\n";
    return text;
}

bool Near(const VTVector& a, const VTVector& b, float tolerance) {
    // Each axis is compared separately with an inclusive bound rather than by distance, so (0,0,0)
    // and (1e-3,1e-3,1e-3) pass at 1e-3; a NaN component never passes.
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance;
}

}  // namespace

class FileCommandTest : public CommandTest {
protected:
    // Data manager of the application's API instance, whose database list shows how many result or
    // model files are loaded.
    VTDataManager* Data() { return App().GetAPIInstance()->GetDataManager(); }
    VTFrameSetManager* FrameSets() { return App().GetAPIInstance()->GetDisplayManager()->GetFrameSetManager(); }
    KDSCommandModuleFile* File() { return Handler()->GetFileModule(); }
    // Reads the command log that StartLog points at log.pff in the work folder.
    std::string LogText() { return vorntest::ReadFile(work.File("log.pff")); }
    // An ASSERT inside a void helper ends only this helper on failure, so the calling test goes on
    // running.
    void StartLog() { ASSERT_TRUE(Handler()->StartCommandLog(VTString(work.File("log.pff").c_str()))); }
};

TEST_F(FileCommandTest, OpenRafOfTheSampleMakesTheDocumentAndItsDisplay) {
    // A folder other than the work folder, so the current-folder check below shows that opening
    // moved the working folder to the file's folder.
    vorntest::TempDir elsewhere;
    const std::string sample = elsewhere.File("beam-frame.raf");
    ASSERT_TRUE(vorntest::WriteFile(sample, vorntest::ReadFile(SamplePath())));
    // The log starts before the open, so the open command itself must be its only line.
    StartLog();

    EXPECT_EQ(Run("open raf " + sample), 256);
    EXPECT_TRUE(output.Has("info:Result file " + sample + " opened")) << output.lines.size();
    KDSProject* project = KDSGetCurrentProject();
    ASSERT_NE(project, nullptr);
    // The document and frame set IDs expected here are the ones the first open in a fresh fixture
    // gets.
    EXPECT_EQ(project->GetID(), 10);
    EXPECT_EQ(Data()->m_apDatabases.GetNumItems(), 1);
    ASSERT_EQ(FrameSets()->GetNumFrameSets(), 1);
    EXPECT_EQ(FrameSets()->GetFrameSet(0)->GetID(), 11);
    KDSFrameSet* frameSet = KDSGetCurrentFrameSet();
    ASSERT_NE(frameSet, nullptr);
    EXPECT_EQ(frameSet, FrameSets()->GetFrameSet(0));
    EXPECT_EQ(frameSet->GetFrameGenerator()->GetDatabaseID(), 10);
    EXPECT_EQ(frameSet->GetFrameGenerator()->GetDisplacementResultID(), 1);
    bool displaced = false;
    // Displacements are switched on for the parts because the frame generator was given
    // displacement result 1.
    EXPECT_TRUE(frameSet->GetCommonPartAttributeBool(VT_PB_PA_DISPLACEMENTS, &displaced, 0, -1));
    EXPECT_TRUE(displaced);
    // The file's folder is the current folder; four parts show the legend.
    EXPECT_EQ(CurrentFolder(), elsewhere.Path());
    EXPECT_TRUE(View()->GetSettings()->GetShowLegend());
    EXPECT_STREQ(View()->GetTitle().GetStr(), "Beam frame sample");
    // Exactly one line: the command as typed, with the absolute path and a newline.
    EXPECT_EQ(LogText(), "open raf " + sample + "\n");

    // A second open replaces the pair; a file without steps has no displacements.
    const std::string flat = work.File("flat.raf");
    ASSERT_TRUE(vorntest::WriteFile(flat, WithoutSteps()));
    // On failure the last output line is printed to show why the open was refused.
    EXPECT_EQ(Run("open raf " + flat), 256) << (output.lines.empty() ? "" : output.lines.back());
    // Counts stay at one, so the second open replaced the document, its frame set and the view's
    // frame set instead of adding to them.
    EXPECT_EQ(Data()->m_apDatabases.GetNumItems(), 1);
    EXPECT_EQ(FrameSets()->GetNumFrameSets(), 1);
    EXPECT_EQ(View()->GetNumFrameSets(), 1);
    frameSet = KDSGetCurrentFrameSet();
    ASSERT_NE(frameSet, nullptr);
    // With no steps in the file there is no displacement result, shown as -1, and the part
    // attribute follows it to false.
    EXPECT_EQ(frameSet->GetFrameGenerator()->GetDisplacementResultID(), -1);
    EXPECT_TRUE(frameSet->GetCommonPartAttributeBool(VT_PB_PA_DISPLACEMENTS, &displaced, 0, -1));
    EXPECT_FALSE(displaced);
    EXPECT_STREQ(View()->GetTitle().GetStr(), "Two elements");
}

TEST_F(FileCommandTest, AMissingFileKeepsTheDocumentAndABrokenOneLeavesNone) {
    const std::string sample = CopyOf(SamplePath(), "beam-frame.raf");
    ASSERT_EQ(Run("open raf " + sample), 256);
    KDSProject* before = KDSGetCurrentProject();
    ASSERT_NE(before, nullptr);

    // Output is cleared before each attempt so Contains sees only this command's messages.
    output.lines.clear();
    const std::string missing = work.File("missing.raf");
    EXPECT_EQ(Run("open raf " + missing), 16);
    EXPECT_TRUE(Contains(output.lines, "File '" + missing + "' does not exist."));
    // A missing file is refused before anything is closed: the same project and its one frame set
    // stay.
    EXPECT_EQ(KDSGetCurrentProject(), before);
    EXPECT_EQ(View()->GetNumFrameSets(), 1);

    output.lines.clear();
    const std::string broken = work.File("broken.raf");
    ASSERT_TRUE(vorntest::WriteFile(broken, "not a result file\n"));
    EXPECT_EQ(Run("open raf " + broken), 16);
    ASSERT_FALSE(output.lines.empty());
    const std::string& error = output.lines.front();
    // The error must start with the file message and a blank line, and the next check needs more
    // text after that blank line, so the reader's own error text follows it.
    EXPECT_EQ(error.rfind("error:open raf: Error opening RAF file '" + broken + "'\n\n", 0), 0u) << error;
    EXPECT_GT(error.size(), ("error:open raf: Error opening RAF file '" + broken + "'\n\n").size());
    // A file that exists but cannot be read leaves no document: databases, frame sets and the
    // view's frame sets are all empty.
    EXPECT_EQ(KDSGetCurrentProject(), nullptr);
    EXPECT_EQ(Data()->m_apDatabases.GetNumItems(), 0);
    EXPECT_EQ(FrameSets()->GetNumFrameSets(), 0);
    EXPECT_EQ(View()->GetNumFrameSets(), 0);
}

TEST_F(FileCommandTest, OpenByNameChoosesTheRoadFromTheName) {
    // The cases show the result road taken when "raf" appears in any case anywhere in the name,
    // even before another extension, and the model road for ".std" and ".Fem".
    const struct {
        const char* name;
        bool resultFile;  // the result road, else the model road
    } cases[] = {
        {"model.std", false},
        {"plot.RAF.bak", true},
        {"a.raf.txt", true},
        {"Frame.Fem", false},
    };
    for (const auto& c : cases) {
        // Each road gets a file it can read: the sample for the result road, the FEM fixture for
        // the model road, copied under the tested name.
        const std::string path = CopyOf(c.resultFile ? SamplePath() : FixturePath("plate-and-beam.fem"), c.name);
        output.lines.clear();
        bool document = false;
        // Open reports through the flag whether a document was opened.
        EXPECT_EQ(File()->Open(VTString(path.c_str()), &document), 256) << c.name;
        // Each road tells the command window what it opened.
        EXPECT_TRUE(Contains(output.lines, (c.resultFile ? "Result file " : "Model file ") + path + " opened"))
            << c.name;
        EXPECT_TRUE(document) << c.name;
    }
    // The result road opened the sample.
    EXPECT_EQ(Run("open " + work.File("a.raf.txt")), 256);
    EXPECT_NE(KDSGetCurrentProject(), nullptr);
}

TEST_F(FileCommandTest, OpenByNameRunsScriptsOnceAndLogsOnlyTheirSuccess) {
    StartLog();
    const std::string good = work.File("good.pff");
    ASSERT_TRUE(vorntest::WriteFile(good, "# nothing but a comment\n"));
    const std::string bad = work.File("bad.pff");
    ASSERT_TRUE(vorntest::WriteFile(bad, "no such command\n"));
    const std::string self = work.File("self.pff");
    // The script's only line opens the script itself, so running it nests a second run of the same
    // file.
    ASSERT_TRUE(vorntest::WriteFile(self, "open " + self + "\n"));

    EXPECT_EQ(Run("open " + good), 256);
    // A script with an unknown command makes "open" return less than 256.
    EXPECT_LT(Run("open " + bad), 256);
    // A script that opens itself is refused at the second level.
    output.lines.clear();
    // The inner open is refused with "already running", and the outer one then also returns less
    // than 256.
    EXPECT_LT(Run("open " + self), 256);
    EXPECT_TRUE(Contains(output.lines, "already running"));
    // Only the good script's open is logged: the failing and self-opening runs add nothing, and a
    // script made only of a comment logs no inner lines.
    EXPECT_EQ(LogText(), "open " + good + "\n");

    // A missing script is a missing file.
    output.lines.clear();
    // A missing script gets the same "does not exist." message and 16 as any other missing file.
    EXPECT_EQ(Run("open " + work.File("gone.pff")), 16);
    EXPECT_TRUE(Contains(output.lines, "does not exist."));
}

TEST_F(FileCommandTest, OpenByNameAsksAboutOtherFiles) {
    const std::string notes = work.File("notes.txt");
    ASSERT_TRUE(vorntest::WriteFile(notes, "text\n"));
    // A main window must exist for the text editor window that the Yes answer opens, and
    // EditorPagesOf looks there.
    KDSMainWindow window;

    // No: 16 without a message.
    dialogs.answers = {1};
    output.lines.clear();
    EXPECT_EQ(File()->Open(VTString(notes.c_str())), 16);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].title, "Open File");
    EXPECT_EQ(dialogs.boxes[0].text, QString::fromStdString("Unrecognized file type: '" + notes +
                                                           "'.\nWould you like to open the file in a text editor?"));
    EXPECT_EQ(dialogs.boxes[0].buttons, QStringList({"Yes", "No"}));
    EXPECT_EQ(dialogs.boxes[0].defaultButton, 1);
    // Choosing No returns 16 with nothing printed and no editor shown or page added.
    EXPECT_TRUE(output.lines.empty());
    EXPECT_EQ(VisibleTextEditors(), 0);
    EXPECT_EQ(EditorPagesOf(window, notes), 0);

    // Yes: the file opens in the text editor window, shown; 256.
    dialogs.answers = {0};
    EXPECT_EQ(File()->Open(VTString(notes.c_str())), 256);
    EXPECT_EQ(VisibleTextEditors(), 1);
    EXPECT_EQ(EditorPagesOf(window, notes), 1);
}

TEST_F(FileCommandTest, RetainedStateFollowsTheKeepSettings) {
    const std::string sample = CopyOf(SamplePath(), "beam-frame.raf");
    const std::string two = CopyOf(FixturePath("two-elements.raf"), "two-elements.raf");
    KDSNewFileSettings* settings = App().GetNewFileSettings();
    ASSERT_NE(settings, nullptr);
    // Gives the single state ID the current frame set shows, or -1 when there is no frame set, the
    // IDs cannot be read or more or fewer than one state is shown; the test compares it with the
    // step numbers given to SetStep.
    auto shownStep = [] {
        VTIntArray states;
        KDSFrameSet* frameSet = KDSGetCurrentFrameSet();
        if (!frameSet || !frameSet->GetFrameGenerator()->GetStateIDs(states) || states.GetNumItems() != 1) return -1;
        return states[0];
    };

    // Keep switch off: the new file opens at its first step.
    ASSERT_EQ(Run("open raf " + sample), 256);
    // With the keep settings off, the step chosen before the reopen is dropped and the reopened
    // file starts at 1.
    ASSERT_EQ(Handler()->GetResultsModule()->SetStep(3), 256);
    ASSERT_EQ(Run("open raf " + sample), 256);
    EXPECT_EQ(shownStep(), 1);

    // Only the step flag: the old step comes back.
    settings->SetEnabled(true);
    // Only the third of the four keep flags is set, the one the comment above calls the step flag.
    const bool onlyStep[4] = {false, false, true, false};
    settings->SetKeepFlags(onlyStep);
    ASSERT_EQ(Handler()->GetResultsModule()->SetStep(3), 256);
    output.lines.clear();
    ASSERT_EQ(Run("open raf " + sample), 256);
    EXPECT_EQ(shownStep(), 3);
    // The restored step is announced as if the step command had run.
    EXPECT_TRUE(output.Has("info:Current step is 3"));

    // A file without that step says so; the open still succeeds.
    output.lines.clear();
    // The second file has no step 3: the open still returns 256, reports the missing step under
    // "open raf:", and shows state 1.
    EXPECT_EQ(Run("open raf " + two), 256);
    EXPECT_TRUE(Contains(output.lines, "Step 3 does not exist"));
    EXPECT_TRUE(output.Has("info:Result file " + two + " opened"));
    EXPECT_EQ(shownStep(), 1);
    // The nested step command reported under the open command.
    EXPECT_TRUE(output.Has("error:open raf: Step 3 does not exist"));
}

TEST_F(FileCommandTest, ViewpointIsKeptOnlyWhenAsked) {
    const std::string sample = CopyOf(SamplePath(), "beam-frame.raf");
    KDSNewFileSettings* settings = App().GetNewFileSettings();
    ASSERT_EQ(Run("open raf " + sample), 256);
    const VTLookAtSpec turned(VTVector(10, 2, 3), VTVector(1, 1, 1), VTVector(0, 0, 1));
    ASSERT_TRUE(View()->SetViewpoint(turned));

    ASSERT_EQ(Run("open raf " + sample), 256);
    VTLookAtSpec now;
    ASSERT_TRUE(View()->GetNavigationHandler()->GetLookAt(now));
    // With the settings disabled, a reopen resets the camera, so the eye is no longer at (10, 2,
    // 3).
    EXPECT_FALSE(Near(now.eye, turned.eye, 1e-3f));

    settings->SetEnabled(true);
    // The viewpoint is set again because the previous reopen reset it; once the settings are
    // enabled, the eye survives the next open.
    ASSERT_TRUE(View()->SetViewpoint(turned));
    ASSERT_EQ(Run("open raf " + sample), 256);
    ASSERT_TRUE(View()->GetNavigationHandler()->GetLookAt(now));
    EXPECT_TRUE(Near(now.eye, turned.eye, 1e-3f));
}

TEST_F(FileCommandTest, AnalysisReloadKeepsTheDialogsViewpointWithoutLogging) {
    const std::string sample = CopyOf(SamplePath(), "beam-frame.raf");
    KDSMainWindow window;
    // Created with new and deleted at the end of the test; it must be visible before the reloads
    // below.
    KDSAnalysisControl* control = new KDSAnalysisControl();
    control->SetAnalysisProgram(1);
    window.SetAnalysisControl(1, control);
    control->show();
    ASSERT_TRUE(control->isVisible());
    control->SetModelFileName("kept.fem");
    StartLog();

    // The first reload stores the view's viewpoint in the dialog; a result
    // file leaves the model name alone.
    ASSERT_EQ(File()->OpenRaf(VTString(sample.c_str()), true), 256);
    EXPECT_EQ(control->GetModelFileName(), "kept.fem");
    EXPECT_TRUE(control->GetViewpoint().IsValid());

    // Later reloads apply it.
    const VTLookAtSpec kept(VTVector(0, -20, 5), VTVector(2, 1.5f, 1), VTVector(0, 0, 1));
    // Once the control holds a viewpoint, a reload applies it to the view, so the eye ends up at
    // (0, -20, 5).
    control->SetViewpoint(kept);
    ASSERT_EQ(File()->OpenRaf(VTString(sample.c_str()), true), 256);
    VTLookAtSpec now;
    ASSERT_TRUE(View()->GetNavigationHandler()->GetLookAt(now));
    EXPECT_TRUE(Near(now.eye, kept.eye, 1e-3f));
    EXPECT_EQ(control->GetModelFileName(), "kept.fem");
    // Reloads write nothing to the command log.
    EXPECT_EQ(LogText(), "");

    // An open from the menu logs.
    ASSERT_EQ(File()->OpenRaf(VTString(sample.c_str()), false), 256);
    EXPECT_EQ(LogText(), "open raf " + sample + "\n");
    delete control;
}

TEST_F(FileCommandTest, ModelFilesOpenByTheirRoad) {
    const std::string model = CopyOf(FixturePath("plate-and-beam.fem"), "plate-and-beam.fem");
    StartLog();
    EXPECT_EQ(Run("open fem " + model), 256) << (output.lines.empty() ? "" : output.lines.back());
    EXPECT_TRUE(output.Has("info:Model file " + model + " opened"));
    EXPECT_NE(KDSGetCurrentProject(), nullptr);
    EXPECT_EQ(LogText(), "open fem " + model + "\n");

    output.lines.clear();
    const std::string broken = work.File("broken.fem");
    // Bytes that no model reader accepts, so "open fem" fails and no project is left.
    ASSERT_TRUE(vorntest::WriteFile(broken, "\x01\x02 not a model\n"));
    EXPECT_EQ(Run("open fem " + broken), 16);
    EXPECT_TRUE(Contains(output.lines, "Error opening FEM file '" + broken + "'\n\n"));
    EXPECT_EQ(KDSGetCurrentProject(), nullptr);
}

TEST_F(FileCommandTest, CloseAndCommandsWithoutADocument) {
    // Without a document, the view attribute and label commands return 16 and name "No project
    // open" under the command's name.
    EXPECT_EQ(Run("load viewattributes x.pfa"), 16);
    EXPECT_TRUE(output.Has("error:load viewattributes: No project open"));
    EXPECT_EQ(Run("save viewattributes x.pfa"), 16);
    EXPECT_EQ(Run("load labels x.pfl"), 16);
    EXPECT_TRUE(output.Has("error:load labels: No project open"));
    // Writing a model file also needs a document.
    EXPECT_EQ(File()->WriteModelFile(VTString("model.fem")), 16);
    // "open" needs its file name.
    EXPECT_EQ(Run("open raf"), 16);

    const std::string sample = CopyOf(SamplePath(), "beam-frame.raf");
    ASSERT_EQ(Run("open raf " + sample), 256);
    // Closing removes the project and the view's frame sets.
    EXPECT_EQ(File()->CloseProject(), 256);
    EXPECT_EQ(KDSGetCurrentProject(), nullptr);
    EXPECT_EQ(View()->GetNumFrameSets(), 0);
}

// --- view attribute files --------------------------------------------------------------

class ViewAttributesTest : public FileCommandTest {
protected:
    // Each test starts with the sample open and the output cleared, so only its own messages are
    // checked; a failed open stops the test.
    void SetUp() override {
        FileCommandTest::SetUp();
        const std::string sample = CopyOf(SamplePath(), "beam-frame.raf");
        ASSERT_EQ(Run("open raf " + sample), 256);
        output.lines.clear();
    }
};

TEST_F(ViewAttributesTest, SaveAndLoadRestoreCameraAndProjection) {
    for (const bool perspective : {false, true}) {
        // Each pass saves in one projection, then loads while in the other, so the load has to
        // switch the projection back.
        View()->SetPerspectiveProjection(perspective, false);
        const VTLookAtSpec chosen(VTVector(12, -7, 4), VTVector(2, 1.5f, 0.5f), VTVector(0, 0, 1));
        ASSERT_TRUE(View()->SetViewpoint(chosen));
        // Only the active projection's value is set: the angle for perspective, the frustum zoom
        // for parallel.
        if (perspective)
            View()->SetPerspectiveAngle(25.0);
        else
            View()->SetOrthoZoom(6.5);
        VTVector eye, reference, up;
        // The reference values are read back from the view rather than taken from the chosen spec,
        // so a view that adjusts the spec does not fail the test.
        ASSERT_TRUE(View()->GetViewpoint(&eye, &reference, &up));
        const double zoom = perspective ? View()->GetPerspectiveAngle() : View()->GetOrthoZoom();
        const std::string file = work.File(perspective ? "p.pfa" : "o.pfa");
        ASSERT_EQ(Run("save viewattributes " + file), 256);
        EXPECT_TRUE(output.Has("info:View attributes saved to file " + file + "."));
        const std::string text = vorntest::ReadFile(file);
        // The saved file starts with the projection line for the active mode, has a VIEWSPEC line
        // after it and uses only LF line ends.
        EXPECT_EQ(text.rfind(perspective ? "PERSPECTIVE_FOV " : "PARALLEL_FRUSTUM_HEIGHT ", 0), 0u) << text;
        EXPECT_NE(text.find("\nVIEWSPEC "), std::string::npos);
        EXPECT_EQ(text.find('\r'), std::string::npos);

        View()->SetPerspectiveProjection(!perspective, false);
        // Resetting the view moves the camera away from the saved one before the load.
        View()->ResetView(false);
        ASSERT_EQ(Run("load viewattributes " + file), 256);
        EXPECT_TRUE(output.Has("info:View attributes loaded from file '" + file + "'."));
        EXPECT_FALSE(output.Has("warning:"));
        EXPECT_EQ(View()->IsPerspectiveProjection(), perspective);
        VTVector eye2, reference2, up2;
        ASSERT_TRUE(View()->GetViewpoint(&eye2, &reference2, &up2));
        EXPECT_TRUE(Near(eye, eye2, 1e-3f));
        EXPECT_TRUE(Near(up, up2, 1e-3f));
        // Directions are compared instead of reference points, so a reference point elsewhere on
        // the same line of sight still passes; here eye (12,-7,4) and reference (2,1.5,0.5) give
        // direction (-10,8.5,-3.5) before normalising.
        VTVector dir1 = reference - eye, dir2 = reference2 - eye2;
        dir1.Normalize();
        dir2.Normalize();
        EXPECT_TRUE(Near(dir1, dir2, 1e-3f));
        // The tolerance scales with the value: an ortho zoom of 6.5 may come back within 0.0065.
        EXPECT_NEAR(perspective ? View()->GetPerspectiveAngle() : View()->GetOrthoZoom(), zoom, 1e-3 * zoom);
        output.lines.clear();
    }
}

TEST_F(ViewAttributesTest, FileCasesTable) {
    // The third number is the eye's z, as the table's eyeZ column shows: this line gives 10.
    const std::string viewLine = "VIEWSPEC 0 0 10 0 0 0 0 1 0\n";
    // The table shows out-of-range or unreadable projection values (angle 0 or 180, a negative or
    // non-numeric height) only giving the warning, while a NaN, an infinite value or a float
    // overflow rejects the file, and an eye on the reference point counts as no view.
    const struct {
        const char* what;
        std::string text;
        int result;
        const char* line;  // the message that must appear
        float eyeZ;        // the eye's z after a successful load
    } cases[] = {
        {"view line alone", viewLine, 256, "warning:Projection was not specified, resulting camera viewpoint may not be correct",
         10},
        {"lower-case keywords", "perspective_fov 30\nviewspec 0 0 9 0 0 0 0 1 0\n", 256, "info:View attributes loaded",
         9},
        {"VIEWSPEC2 ignored, CR LF read", "VIEWSPEC2 1 2 3\r\nPARALLEL_FRUSTUM_HEIGHT 4\r\nVIEWSPEC 0 0 8 0 0 0 0 1 0\r\n",
         256, "info:View attributes loaded", 8},
        {"the last VIEWSPEC wins", viewLine + "VIEWSPEC 0 0 7 0 0 0 0 1 0\n", 256, "info:View attributes loaded", 7},
        {"a bad VIEWSPEC stops", viewLine + "VIEWSPEC 0 0 7 0 0 0 0 1\n", 16, "error:load viewattributes: Bad view specification",
         0},
        {"eye on the reference point", "VIEWSPEC 1 1 1 1 1 1 0 1 0\n", 16,
         "error:load viewattributes: Missing view specification.", 0},
        {"no VIEWSPEC", "PERSPECTIVE_FOV 30\n", 16, "error:load viewattributes: Missing view specification.", 0},
        {"nan", "VIEWSPEC nan 0 10 0 0 0 0 1 0\n", 16, "error:load viewattributes: Bad view specification", 0},
        {"infinite angle", "PERSPECTIVE_FOV inf\n" + viewLine, 16, "error:load viewattributes: Bad view specification", 0},
        {"float overflow", "VIEWSPEC 0 0 1e60 0 0 0 0 1 0\n", 16, "error:load viewattributes: Bad view specification", 0},
        {"angle of 0", "PERSPECTIVE_FOV 0\n" + viewLine, 256, "warning:Projection was not specified", 10},
        {"angle of 180", "PERSPECTIVE_FOV 180\n" + viewLine, 256, "warning:Projection was not specified", 10},
        {"negative height", "PARALLEL_FRUSTUM_HEIGHT -2\n" + viewLine, 256, "warning:Projection was not specified", 10},
        {"height that is no number", "PARALLEL_FRUSTUM_HEIGHT wide\n" + viewLine, 256,
         "warning:Projection was not specified", 10},
    };
    for (const auto& c : cases) {
        output.lines.clear();
        // The camera is reset before each case, so "before" is the same known state for every row.
        View()->ResetView(false);
        VTLookAtSpec before;
        View()->GetNavigationHandler()->GetLookAt(before);
        const std::string file = work.File("case.pfa");
        ASSERT_TRUE(vorntest::WriteFile(file, c.text));
        EXPECT_EQ(Run("load viewattributes " + file), c.result) << c.what;
        EXPECT_TRUE(output.Has(c.line)) << c.what << ": " << (output.lines.empty() ? "" : output.lines.front());
        VTLookAtSpec after;
        View()->GetNavigationHandler()->GetLookAt(after);
        // A successful load must put the eye at the row's z; a failed load must leave the camera
        // exactly where it was.
        if (c.result == 256)
            EXPECT_NEAR(after.eye.z, c.eyeZ, 1e-3) << c.what;
        else
            EXPECT_TRUE(Near(after.eye, before.eye, 1e-6f)) << c.what;
    }
}

TEST_F(ViewAttributesTest, UnreadableAndUnwritableFiles) {
    EXPECT_EQ(Run("load viewattributes " + work.File("none.pfa")), 16);
    EXPECT_TRUE(output.Has("error:load viewattributes: Couldn't open file " + work.File("none.pfa") + " for reading."));
    output.lines.clear();
    // A character device is no text file.
    EXPECT_EQ(Run("load viewattributes /dev/zero"), 16);
    EXPECT_TRUE(output.Has("error:load viewattributes: Couldn't open file /dev/zero for reading."));
    output.lines.clear();
    // A folder as the file name returns 16; its message is not checked.
    EXPECT_EQ(Run("load viewattributes " + work.Path()), 16);
    const std::string nowhere = work.File("no/such/folder.pfa");
    // Saving into a folder that does not exist gives the "for writing" message.
    EXPECT_EQ(Run("save viewattributes " + nowhere), 16);
    EXPECT_TRUE(output.Has("error:save viewattributes: Couldn't open file " + nowhere + " for writing."));
}
