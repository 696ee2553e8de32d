// The display, results, animation and navigation commands run as command
// lines against the bundled sample, inside an application object with one
// (undrawn) view: their messages, result codes and the state they leave.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "KDSApplication.h"
#include "KDSCommandHandler.h"
#include "KDSFrameSet.h"
#include "KDSGUIServices.h"
#include "KDSProject.h"
#include "KDSView.h"
#include "ShellTestSupport.h"
#include "TestSupport.h"
#include "VTOAPIInstance.h"
#include "VTOAPIPropertyIDs.h"
#include "VTOBoundingBox.h"
#include "VTODatabaseMetaData.h"
#include "VTOAnimationControl.h"
#include "VTOFrameGenerator.h"
#include "VTOFrameSetPartAttributes.h"
#include "VTONavigationHandler.h"
#include "VTOViewManager.h"
#include "VTOViewSettings.h"

namespace {

// Collects every message as a pair of its kind ("info", "secondary", "warning" or "error") and its
// text, in order; error boxes are dropped so no dialog opens during a test.
class Lines : public KDSGUIServices::Output {
public:
    void PrintMessage(const char* text) override { lines.emplace_back("info", text); }
    void PrintSecondaryMessage(const char* text) override { lines.emplace_back("secondary", text); }
    void PrintWarning(const char* text) override { lines.emplace_back("warning", text); }
    void PrintError(const char* text) override { lines.emplace_back("error", text); }
    void ShowErrorBox(const char*) override {}
    std::vector<std::pair<std::string, std::string>> lines;
};

// The application with its command handler, one active view and the sample open.
class ViewCommandTest : public shelltest::ShellTest {
protected:
    // The program folder override points at the temporary folder before the application is made;
    // the API instance comes before Init, and output is attached before any command runs so all
    // messages land in `output`.
    void SetUp() override {
        shelltest::ShellTest::SetUp();
        KDSApplication::SetProgramFolderOverride(VTString(folder.Path().c_str()));
        holder.reset(new shelltest::AppHolder());
        ASSERT_TRUE(App().CreateAPIInstance());
        ASSERT_TRUE(App().Init());
        App().GetGUIServices()->SetOutput(&output);
        viewManager = App().GetAPIInstance()->GetDisplayManager()->GetViewManager();
        // The view is added to the view manager and made active so that commands working on the
        // current view find one.
        ASSERT_GE(viewManager->AddView(&view), 0);
        view.SetActive(true);
        handler = App().GetCommandHandler();
        ASSERT_NE(handler, nullptr);
    }
    void TearDown() override {
        // Frame sets leave the view before the view leaves the manager; the checks skip these
        // steps when SetUp stopped before reaching them.
        if (viewManager) {
            view.RemoveFrameSets(0);
            viewManager->RemoveView(&view);
        }
        // Output is detached while the application still exists, because it only points at this
        // member.
        if (holder) App().GetGUIServices()->SetOutput(nullptr);
        holder.reset();
        KDSApplication::SetProgramFolderOverride(VTString());
        shelltest::ShellTest::TearDown();
    }
    KDSApplication& App() { return holder->App(); }

    void OpenSample() {
        const std::string sample = std::string(VORN_SAMPLES_DIR) + "/beam-frame.raf";
        // The sample is opened by the file module; the current frame set and project are then
        // fetched, and the opening messages cleared so tests see only their own lines.
        ASSERT_EQ(handler->GetFileModule()->OpenRaf(sample.c_str(), false), 256);
        frameSet = KDSGetCurrentFrameSet();
        ASSERT_NE(frameSet, nullptr);
        project = KDSGetCurrentProject();
        ASSERT_NE(project, nullptr);
        output.lines.clear();
    }
    // Runs the line; its result, the printed lines kept in `output`.
    int Run(const std::string& line) {
        // Cleared first, so the lines afterwards are those of this command line alone.
        output.lines.clear();
        return handler->ExecuteCommand(VTString(line.c_str()));
    }
    // Keeps only the texts of the given kind, in the order printed.
    std::vector<std::string> Texts(const char* kind) const {
        std::vector<std::string> texts;
        for (const auto& line : output.lines)
            if (line.first == kind) texts.push_back(line.second);
        return texts;
    }
    // These helpers take a 0-based part index while commands use part numbers from 1: "display
    // hide 2" changes DrawStyle(1).
    int DrawStyle(int part) { return frameSet->GetPartAttributes(part)->GetDrawStyle(); }
    bool Visible(int part) { return frameSet->GetPartAttributes(part)->GetVisible(); }
    int PartCount() { return frameSet->GetNumPartAttributes(); }
    VTNavigationHandler* Navigation() { return view.GetNavigationHandler(); }

    vorntest::TempDir folder;
    std::unique_ptr<shelltest::AppHolder> holder;
    Lines output;
    KDSView view;
    VTViewManager* viewManager = nullptr;
    KDSCommandHandler* handler = nullptr;
    KDSFrameSet* frameSet = nullptr;
    KDSProject* project = nullptr;
};

// One command line with its expected result and the expected last printed line.
struct LineCase {
    const char* line;
    int result;
    const char* kind;  // "info", "error" or null for no line
    std::string text;
};

void RunTable(ViewCommandTest* test, const std::vector<LineCase>& cases,
              const std::function<int(const std::string&)>& run,
              const std::function<std::vector<std::pair<std::string, std::string>>()>& lines) {
    (void)test;
    // A null kind requires that nothing was printed; otherwise only the last line is compared, so
    // lines printed earlier, such as the engine's, may come before it.
    for (const LineCase& c : cases) {
        EXPECT_EQ(run(c.line), c.result) << c.line;
        const auto printed = lines();
        if (!c.kind) {
            EXPECT_TRUE(printed.empty()) << c.line << ": " << (printed.empty() ? "" : printed[0].second);
            continue;
        }
        // ASSERT in this helper returns from RunTable only, skipping the cases after the failing
        // one.
        ASSERT_FALSE(printed.empty()) << c.line;
        EXPECT_EQ(printed.back(), std::make_pair(std::string(c.kind), c.text)) << c.line;
    }
}

}  // namespace

TEST_F(ViewCommandTest, WithoutADocumentTheCommandsSayWhatIsMissing) {
    // Commands differ in how they report a missing document: some print info and return 256,
    // others an error and 16, and "anim stop" prints nothing.
    const std::vector<LineCase> cases = {
        {"display lines 2", 256, "info", "No view or frame set exists"},
        {"display mesh on", 16, "error", "display mesh: No current display data"},
        {"display showparts", 256, "info", "No frame set exists"},
        {"display highlightelement 3", 16, "error", "display highlightelement: No current display data"},
        {"results step 1", 16, "error", "results step: No current display data"},
        {"results list eigenperiods", 256, "info", "No project."},
        {"results modeshape 1", 256, "info", "No project."},
        {"rotate right", 16, "error", "rotate right: No frameset..."},
        {"zoom in", 16, "error", "zoom in: No frameset in current view"},
        {"anim play", 16, "error", "anim play: No animation is set up."},
        {"anim stop", 256, nullptr, ""},
        {"zoom frame", 256, "info", "Zoomed to fit"},
    };
    RunTable(this, cases, [this](const std::string& l) { return Run(l); }, [this] { return output.lines; });
}

TEST_F(ViewCommandTest, DisplayCommandsOnTheSample) {
    OpenSample();
    // The sample has four parts, which the range cases below rely on.
    ASSERT_EQ(PartCount(), 4);
    // Part numbers start at 1; an end of 0, or a start of 0, means all parts, an end past the last
    // is cut to 4 ("3, 99" gives parts 3 to 4), and a start of 5 is refused with an info line and
    // 256.
    const std::vector<LineCase> ranges = {
        {"display lines 2", 256, "info", "Displaying part number 2 as lines"},
        {"display surface", 256, "info", "Displaying all parts as surface"},
        {"display lines 2, 0", 256, "info", "Displaying all parts as lines"},
        {"display points 0, 5", 256, "info", "Displaying all parts as points"},
        {"display outline 3, 99", 256, "info", "Displaying part number 3 to 4 as outline"},
        {"display hiddenlines 5", 256, "info", "Starting part is invalid"},
    };
    RunTable(this, ranges, [this](const std::string& l) { return Run(l); }, [this] { return output.lines; });
    // Parts 1 and 2 keep the style of "points 0, 5" and parts 3 and 4 that of "outline 3, 99"; the
    // refused hiddenlines changed nothing.
    EXPECT_EQ(std::vector<int>({DrawStyle(0), DrawStyle(1), DrawStyle(2), DrawStyle(3)}),
              std::vector<int>({2, 2, 3, 3}));
    ASSERT_EQ(Run("display hide 2"), 256);
    EXPECT_EQ(std::vector<int>({DrawStyle(0), DrawStyle(1), DrawStyle(2), DrawStyle(3)}),
              std::vector<int>({2, 5, 3, 3}));

    // Components 0 to 255 become colour values from 0 to 1, so 255 gives 1.0; "bgcolor" with no
    // value gives (0 0 0).
    const std::vector<LineCase> colours = {
        {"display partcolor 255 0 0", 256, "info", "Part color set to (255 0 0) for all parts"},
        {"display partcolor 0 255 0, 2", 256, "info", "Part color set to (0 255 0) for part number 2"},
        {"display partcolor 0 0 255, 2, 3", 256, "info", "Part color set to (0 0 255) for part number 2 to 3"},
        {"display partcolor 1 2 3, 7", 256, "info", "First part in range does not exist"},
        {"display bgcolor", 256, "info", "Background color set to (0 0 0)."},
        {"display meshcolor 255 0 0", 256, "info", "Mesh color set to (255 0 0)."},
    };
    RunTable(this, colours, [this](const std::string& l) { return Run(l); }, [this] { return output.lines; });
    EXPECT_FLOAT_EQ(frameSet->GetPartAttributes(0)->GetMaterial().diffuseFront.red, 1.0f);
    // Part 2 (index 1) was last set by "0 0 255, 2, 3", which also sets the back face; part 4
    // (index 3) keeps red from the first, all-parts colour.
    EXPECT_FLOAT_EQ(frameSet->GetPartAttributes(1)->GetMaterial().diffuseBack.blue, 1.0f);
    EXPECT_FLOAT_EQ(frameSet->GetPartAttributes(3)->GetMaterial().ambientFront.red, 1.0f);
    // All three background colours sum to zero, so each of them is 0.
    EXPECT_EQ(view.GetBackground()->GetCenterColor().red + view.GetBackground()->GetTopLeftColor().red +
                  view.GetBackground()->GetBottomRightColor().green,
              0);

    // Mixed mesh flags toggle to off; all off toggles to on.
    frameSet->SetCommonPartAttributeBool(VT_PB_PA_MESH, false, 0, -1);
    frameSet->SetCommonPartAttributeBool(VT_PB_PA_MESH, true, 1, 1);
    // Part 2 alone shows a mesh, so the flags disagree: the first toggle turns the mesh off and
    // the second on; "yes" later reads as a toggle of the node numbers from off to on.
    const std::vector<LineCase> toggles = {
        {"display mesh", 256, "info", "Display of mesh turned off"},
        {"display mesh", 256, "info", "Display of mesh turned on"},
        {"display mesh OFF", 256, "info", "Display of mesh turned off"},
        {"display legend off", 256, "info", "Display of legend turned off"},
        {"display legend", 256, "info", "Display of legend turned on"},
        {"display elementnumbers on", 256, "info", "Master element numbers are on"},
        {"display elementnumbers", 256, "info", "Master element numbers are off"},
        {"display nodenumbers yes", 256, "info", "Master node numbers are on"},
        {"display boundaryconditions Only", 256, "info", "Display of boundary conditions is on"},
    };
    RunTable(this, toggles, [this](const std::string& l) { return Run(l); }, [this] { return output.lines; });
    // Starts true so the check proves the call wrote false.
    bool mesh = true;
    EXPECT_TRUE(frameSet->GetCommonPartAttributeBool(VT_PB_PA_MESH, &mesh, 0, -1));
    EXPECT_FALSE(mesh);
    EXPECT_TRUE(view.GetSettings()->GetShowLegend());
    EXPECT_TRUE(frameSet->GetShowMasterNodeNumbers());
    EXPECT_TRUE(frameSet->GetShowBoundaryConditions());  // "Only" holds "ON"

    // hideparts 2, 3 and hidepart 4 turn parts off and showpart 2 turns part 2 back on, leaving
    // parts 3 and 4 hidden; "abc" returns 16 without printing a line.
    const std::vector<LineCase> visibility = {
        {"display hideparts 2, 3", 256, "info", "Display of parts turned off"},
        {"display showpart 7", 16, "error", "display showpart: There is no part with ID 7."},
        {"display hidepart 4", 256, "info", "Display of part with ID 4 turned off"},
        {"display showpart 2", 256, "info", "Display of part with ID 2 turned on"},
        {"display highlightelement abc", 16, nullptr, ""},
        {"display highlightelement 99999", 16, "error",
         "display highlightelement: There is no master element with ID 99999."},
        {"display highlightelement none", 256, "info", "No master element is currently highlighted."},
        {"display highlightnode 99999", 16, "error", "display highlightnode: There is no master node with ID 99999."},
        {"display highlightnode NONE", 256, "info", "No master node is currently highlighted."},
    };
    RunTable(this, visibility, [this](const std::string& l) { return Run(l); }, [this] { return output.lines; });
    EXPECT_EQ(std::vector<bool>({Visible(0), Visible(1), Visible(2), Visible(3)}),
              std::vector<bool>({true, true, false, false}));
    EXPECT_EQ(frameSet->GetHighlightElementIndex(), -1);
    EXPECT_EQ(frameSet->GetHighlightNodeIndex(), -1);
    // A known element and node are highlighted.
    const int elementId = project->GetElementIdAt(0);
    const int nodeId = project->GetNodeIdAt(0);
    EXPECT_EQ(Run("display highlightelement " + std::to_string(elementId)), 256);
    EXPECT_EQ(Texts("info"), std::vector<std::string>{"Master element with ID " + std::to_string(elementId) +
                                                      " is highlighted."});
    EXPECT_EQ(frameSet->GetHighlightElementId(), elementId);
    EXPECT_EQ(Run("display highlightnode " + std::to_string(nodeId)), 256);
    EXPECT_EQ(frameSet->GetHighlightNodeIndex(), 0);

    // The by-number form the highlight dialogs call: the same command, the
    // same reports; with `off` the ID is not looked at.
    {
        KDSCommandModuleDisplay* module = handler->GetDisplayModule();
        output.lines.clear();
        EXPECT_EQ(module->HighlightElement(-1, true), 256);
        EXPECT_EQ(frameSet->GetHighlightElementIndex(), -1);
        EXPECT_EQ(module->HighlightElement(99999, false), 16);
        EXPECT_EQ(module->HighlightElement(elementId, false), 256);
        EXPECT_EQ(frameSet->GetHighlightElementId(), elementId);
        EXPECT_EQ(module->HighlightNode(-1, true), 256);
        EXPECT_EQ(frameSet->GetHighlightNodeIndex(), -1);
        EXPECT_EQ(module->HighlightNode(nodeId, false), 256);
        EXPECT_EQ(frameSet->GetHighlightNodeIndex(), 0);
        using Line = std::pair<std::string, std::string>;
        // Output was not cleared between the calls, so the whole sequence is compared line by
        // line, in order.
        EXPECT_EQ(output.lines,
                  (std::vector<Line>{
                      {"info", "No master element is currently highlighted."},
                      {"error", "display highlightelement: There is no master element with ID 99999."},
                      {"info", "Master element with ID " + std::to_string(elementId) + " is highlighted."},
                      {"info", "No master node is currently highlighted."},
                      {"info", "Master node with ID " + std::to_string(nodeId) + " is highlighted."}}));
    }

    // The parts window's list: an unknown ID is an error for that item only.
    KDSCommandModuleDisplay* display = handler->GetDisplayModule();
    output.lines.clear();
    // A toggle turns parts 1 and 2 off, both shown before; 99 gives an error line without the
    // command prefix, and the result stays 256.
    EXPECT_EQ(display->SetPartsVisibility(VTIntArray(1, 99, 2), KDSCommandModule::ONOFF_TOGGLE), 256);
    EXPECT_EQ(Texts("error"), std::vector<std::string>{"There is no part with ID 99."});
    EXPECT_EQ(Texts("info"), std::vector<std::string>{"Display of parts turned off"});
    EXPECT_EQ(std::vector<bool>({Visible(0), Visible(1)}), std::vector<bool>({false, false}));
    // The dialog's switch reports the showparts command.
    output.lines.clear();
    // The single-part form refuses an unknown ID with 16 and the showparts prefix; a toggle then
    // shows part 1 again.
    EXPECT_EQ(display->SetPartVisibility(42, KDSCommandModule::ONOFF_ON), 16);
    EXPECT_EQ(Texts("error"), std::vector<std::string>{"display showparts: There is no part with ID 42."});
    EXPECT_EQ(display->SetPartVisibility(1, KDSCommandModule::ONOFF_TOGGLE), 256);
    EXPECT_TRUE(Visible(0));
}

TEST_F(ViewCommandTest, ResultsCommandsOnTheSample) {
    OpenSample();
    VTFrameGenerator* generator = frameSet->GetFrameGenerator();
    // The sample has steps 1 to 4; a reversed step range, a fringe range before any fringe result,
    // a scale of 0 and mode-shape steps outside [1, 99] are refused with 16, and the typed vector
    // commands return 64 with the whole line in the message.
    const std::vector<LineCase> steps = {
        {"results step 5", 16, "error", "results step: Step 5 does not exist"},
        {"results step 2", 256, "info", "Current step is 2"},
        {"results steprange 3, 2", 16, "error", "results steprange: Invalid step range. Range must be within [1, 4]."},
        {"results steprange 2, 3", 256, "info", "Step range set to [2, 3]."},
        {"results fringerange 0, 100", 16, "error", "results fringerange: No fringe result selected"},
        {"results showfringes", 16, "error", "results showfringes: Fringes not loaded"},
        {"results vector 1", 64, "error", "results vector 1 : Command is not available."},
        {"results showvectors on", 64, "error", "results showvectors on : Command is not available."},
        {"results displacements off", 256, "info", "Displacement turned off"},
        {"results displacements", 256, "info", "Displacement turned on"},
        {"results scaledisplacements 0", 16, "error",
         "results scaledisplacements: Illegal displacement scaling factor 0"},
        {"results scaledisplacements 2.5", 256, "info", "Scaling displacements by factor 2.5"},
        {"results modeshape 0", 16, "error", "results modeshape: Invalid index. Must be 1 or above."},
        {"results modeshape 1, 0", 16, "error",
         "results modeshape: Invalid number of steps 0. Must be within [1, 99]."},
        {"results modeshape 1, 100", 16, "error",
         "results modeshape: Invalid number of steps 100. Must be within [1, 99]."},
        {"results modeshape 1, 1073741824", 16, "error",
         "results modeshape: Invalid number of steps 1073741824. Must be within [1, 99]."},
    };
    RunTable(this, steps, [this](const std::string& l) { return Run(l); }, [this] { return output.lines; });
    EXPECT_EQ(generator->GetStateIDList(), VTIntArray(2));
    // The refused scale of 0 left the earlier 2.5 untouched.
    EXPECT_FLOAT_EQ(frameSet->GetDisplacementScale(), 2.5f);
    // The refused step counts built no mode-shape frames.
    EXPECT_EQ(generator->GetNumModeShapeFrames(), 0);

    // An index beyond the eigenperiods is refused with the document's reason.
    EXPECT_EQ(Run("results modeshape 4"), 16);
    ASSERT_EQ(Texts("error").size(), 1u);
    EXPECT_EQ(Texts("error")[0].rfind("results modeshape: No such eigen period: 4", 0), 0u) << Texts("error")[0];

    EXPECT_EQ(Run("results list eigenperiods"), 256);
    const std::vector<std::string> periods = Texts("info");
    ASSERT_EQ(periods.size(), 4u);
    EXPECT_EQ(periods[0], "Eigen periods:");
    float period = 0.0f;
    ASSERT_TRUE(project->GetEigenPeriod(period, 2));
    char expected[64];
    // Each period line is the index, a colon, a tab and the value in %g form; periods[2] holds
    // period 2 because periods[0] is the heading.
    snprintf(expected, sizeof expected, "2:\t%g", double(period));
    EXPECT_EQ(periods[2], expected);

    // 2 x steps + 1 mode-shape frames, animated.
    EXPECT_EQ(Run("results modeshape 1"), 256);
    EXPECT_TRUE(Texts("error").empty());
    ASSERT_FALSE(output.lines.empty());  // only the engine's own line
    EXPECT_EQ(output.lines.back().second.rfind("Display model generated.", 0), 0u);
    // Without a step count, 21 frames means 10 steps (2 x 10 + 1); with 5 steps, 2 x 5 + 1 gives
    // 11.
    EXPECT_EQ(generator->GetNumModeShapeFrames(), 21);
    EXPECT_EQ(generator->GetDisplacementResultID(), KDSProject::ModeToDisplacementId(1));
    EXPECT_EQ(Run("results modeshape 1, 5"), 256);
    EXPECT_EQ(generator->GetNumModeShapeFrames(), 11);
    EXPECT_GT(view.GetAnimationControl()->GetNumAnimationFrames(), 1);
    EXPECT_TRUE(view.GetAnimationControl()->IsAnimationRunning());

    // The animation over the step range; a mode shape then must wait.
    const std::vector<LineCase> animate = {
        {"results animate", 256, "info", "Animation set up and started."},
        {"results modeshape 1", 16, "error",
         "results modeshape: The existing animation must be canceled by selecting a single step."},
        {"results step 1", 256, "info", "Current step is 1"},
    };
    RunTable(this, animate, [this](const std::string& l) { return Run(l); }, [this] { return output.lines; });
    // "results step 1" cancelled the animation: no mode-shape frames, no animation frames and
    // nothing running.
    EXPECT_EQ(generator->GetNumModeShapeFrames(), 0);
    EXPECT_EQ(view.GetAnimationControl()->GetNumAnimationFrames(), 0);
    EXPECT_FALSE(view.GetAnimationControl()->IsAnimationRunning());

    // Fringe range and fringes with a fringe result in place.
    generator->SetFringeResultID(VTResultID(32001001, -1));
    const std::vector<LineCase> fringes = {
        {"results fringerange 5, 5", 16, "error", "results fringerange: Illegal fringe range specified [5, 5]"},
        {"results fringerange 1e999, 5", 16, "error",
         "results fringerange: Error parsing parameter number 1.\nParameter out of range. Value: 1e999. Legal range: "
         "-3.40282e+38 - 3.40282e+38"},
        {"results fringerange 0, 100", 256, "info", "Fringe range set to [0, 100]"},
        {"results showfringes on", 256, "info", "Fringes turned on"},
    };
    RunTable(this, fringes, [this](const std::string& l) { return Run(l); }, [this] { return output.lines; });
    EXPECT_FLOAT_EQ(frameSet->GetUserScalarRange().max, 100.0f);

    // Names that match nothing report the document's reason.
    EXPECT_EQ(Run("results fringe no, such, result"), 16);
    ASSERT_FALSE(Texts("error").empty());
    EXPECT_EQ(Texts("error")[0].rfind("results fringe: Could not find fringe result matching no such result ", 0), 0u)
        << Texts("error")[0];
}

TEST_F(ViewCommandTest, VectorSelectionThroughTheResultsWindowOperation) {
    OpenSample();
    KDSCommandModuleResults* results = handler->GetResultsModule();
    VTFrameGenerator* generator = frameSet->GetFrameGenerator();
    // An ID that is not a vector result is refused with 16 and names the ID.
    EXPECT_EQ(results->SelectVector(32001001, KDSCommandModule::ONOFF_ON), 16);  // a scalar result
    EXPECT_EQ(Texts("error"), std::vector<std::string>{"results vector: Vector result with ID 32001001 does not exist"});

    output.lines.clear();
    EXPECT_EQ(results->SelectVector(11004000, KDSCommandModule::ONOFF_ON), 256);
    ASSERT_FALSE(Texts("info").empty());
    const std::string selected = Texts("info").back();
    // The message starts with the result's name and "selected", then its range on the next line
    // and a scaling factor after it.
    EXPECT_EQ(selected.find("Vector result GLOBAL NODE Velocity selected.\nRange"), 0u) << selected;
    EXPECT_NE(selected.find("\nScaling factor: "), std::string::npos) << selected;
    VTResultIDArray shown;
    generator->GetVectorResultIDs(shown);
    EXPECT_EQ(shown.GetNumItems(), 1);
    EXPECT_NE(frameSet->GetVectorSettings(VTResultID(11004000, -1)), nullptr);
    bool vectors = false;
    // Selecting a vector also turns vector drawing on for every part.
    EXPECT_TRUE(frameSet->GetCommonPartAttributeBool(VT_PB_PA_DRAW_VECTORS, &vectors, 0, -1));
    EXPECT_TRUE(vectors);

    // Selecting the shown one again is an internal error; off deselects it.
    output.lines.clear();
    EXPECT_EQ(results->SelectVector(11004000, KDSCommandModule::ONOFF_ON), 16);
    EXPECT_EQ(Texts("error"), std::vector<std::string>{"results vector: Internal error."});
    output.lines.clear();
    EXPECT_EQ(results->SelectVector(11004000, KDSCommandModule::ONOFF_OFF), 256);
    ASSERT_FALSE(Texts("info").empty());
    EXPECT_EQ(Texts("info").back(), "Vector result GLOBAL NODE Velocity deselected.");
    generator->GetVectorResultIDs(shown);
    EXPECT_EQ(shown.GetNumItems(), 0);

    // Mixed vector flags toggle to on.
    frameSet->SetCommonPartAttributeBool(VT_PB_PA_DRAW_VECTORS, false, 0, 0);
    output.lines.clear();
    EXPECT_EQ(results->ShowVectors(KDSCommandModule::ONOFF_TOGGLE), 256);
    EXPECT_EQ(Texts("info"), std::vector<std::string>{"Display of vectors turned on"});
}

TEST_F(ViewCommandTest, AnimationCommandsOnTheSample) {
    OpenSample();
    VTAnimationControl* control = view.GetAnimationControl();
    const std::vector<LineCase> cases = {
        {"anim play", 16, "error", "anim play: No animation is set up."},
        {"anim stepforward", 16, "error", "anim stepforward: No animation is set up."},
        {"results animate", 256, "info", "Animation set up and started."},
        {"anim pause", 256, nullptr, ""},
        {"anim playbackward", 256, nullptr, ""},
        {"anim play", 256, nullptr, ""},
        {"anim stepforward", 256, nullptr, ""},
        {"anim maxfps -1", 16, "error", "anim maxfps: Max FPS must be greater than or equal to 0."},
    };
    RunTable(this, cases, [this](const std::string& l) { return Run(l); }, [this] { return output.lines; });
    // The step forward after play leaves the animation stopped on frame index 1, with direction 0.
    EXPECT_FALSE(control->IsAnimationRunning());
    EXPECT_EQ(control->GetAnimationDirection(), 0);
    EXPECT_EQ(control->GetCurrentFrameIndex(), 1);

    const struct {
        const char* line;
        int delay;
    } rates[] = {{"anim maxfps 1000", 1}, {"anim maxfps 3000", 0}, {"anim maxfps 30", 33}};
    for (const auto& rate : rates) {
        EXPECT_EQ(Run(rate.line), 256) << rate.line;
        EXPECT_EQ(control->GetFrameChangeDelay(), rate.delay) << rate.line;
        EXPECT_EQ(control->GetFirstFrameDelay(), rate.delay) << rate.line;
        EXPECT_EQ(control->GetLastFrameDelay(), rate.delay) << rate.line;
    }
    // 0 frames per second stops and rewinds.
    ASSERT_EQ(Run("anim play"), 256);
    ASSERT_EQ(Run("anim stepforward"), 256);
    EXPECT_EQ(Run("anim maxfps 0"), 256);
    EXPECT_FALSE(control->IsAnimationRunning());
    EXPECT_EQ(control->GetCurrentFrameIndex(), 0);
}

namespace {

// The unit vector from the eye to the reference point; the test fails if the viewpoint cannot be
// read.
VTVector Direction(VTNavigationHandler* navigation) {
    VTVector eye, reference, up;
    EXPECT_TRUE(navigation->GetViewpoint(&eye, &reference, &up));
    return (reference - eye).GetNormalized();
}

void ExpectNear(const VTVector& a, const VTVector& b, const char* what) {
    // Each component may differ by at most 1e-4.
    EXPECT_NEAR(a.x, b.x, 1e-4) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4) << what;
    EXPECT_NEAR(a.z, b.z, 1e-4) << what;
}

}  // namespace

TEST_F(ViewCommandTest, NavigationCommandsOnTheSample) {
    OpenSample();
    VTNavigationHandler* navigation = Navigation();
    ASSERT_NE(navigation, nullptr);
    // A default of 0 or -1 is not taken and the old value is reported again (22.5 degrees, zoom
    // 1.25); a zoom factor of 0 is an error; the accepted default of 45 is what "rotate right"
    // uses next.
    const std::vector<LineCase> defaults = {
        {"rotate setdefault -1", 256, "info", "Default rotation angle is 22.5"},
        {"rotate setdefault 0", 256, "info", "Default rotation angle is 22.5"},
        {"zoom setdefault 0", 256, "info", "Default zoom factor is 1.25"},
        {"zoom in 0", 16, "error", "zoom in: Illegal zoom factor 0. The factor must be above 0."},
        {"zoom out 0", 16, "error", "zoom out: Illegal zoom factor 0. The factor must be above 0."},
        {"rotate setdefault 45", 256, "info", "Default rotation angle is 45"},
    };
    RunTable(this, defaults, [this](const std::string& l) { return Run(l); }, [this] { return output.lines; });

    // "rotate right" turns the default 45 degrees about the screen's vertical axis.
    const VTVector before = Direction(navigation);
    EXPECT_EQ(Run("rotate right"), 256);
    EXPECT_EQ(Texts("info"), std::vector<std::string>{"Model rotated 45 degrees right"});
    // The turned angle is the acos of the dot product of the two unit vectors; min keeps a dot
    // product that rounds above 1 from giving NaN.
    EXPECT_NEAR(std::acos(std::min(1.0f, before.Dot(Direction(navigation)))) * 180.0 / M_PI, 45.0, 0.01);
    // The model turns right: the camera moves to its left and looks right.
    EXPECT_GT(Direction(navigation).x, 0.5f);

    // "zoom in 2" doubles the factor, "zoom out 2" restores it, and "zoom in" alone uses the
    // default 1.25; the message prints six decimals.
    const float zoom = navigation->GetZoomFactor();
    EXPECT_EQ(Run("zoom in 2"), 256);
    EXPECT_EQ(Texts("info"), std::vector<std::string>{"Zoomed in with factor 2.000000"});
    EXPECT_FLOAT_EQ(navigation->GetZoomFactor(), 2.0f * zoom);
    EXPECT_EQ(Run("zoom out 2"), 256);
    EXPECT_FLOAT_EQ(navigation->GetZoomFactor(), zoom);
    EXPECT_EQ(Run("zoom in"), 256);
    EXPECT_EQ(Texts("info"), std::vector<std::string>{"Zoomed in with factor 1.250000"});

    // Looking from z: along -z, up +y; the zoom factor stays.
    const float zoomed = navigation->GetZoomFactor();
    EXPECT_EQ(Run("view from z"), 256);
    EXPECT_EQ(Texts("info"), std::vector<std::string>{"Viewing model from z-axis"});
    ExpectNear(Direction(navigation), VTVector(0, 0, -1), "from z");
    VTVector eye, reference, up;
    ASSERT_TRUE(navigation->GetViewpoint(&eye, &reference, &up));
    ExpectNear(up.GetNormalized(), VTVector(0, 1, 0), "up from z");
    EXPECT_FLOAT_EQ(navigation->GetZoomFactor(), zoomed);

    // The other axis views look along the negative axis they name.
    const struct {
        const char* line;
        VTVector direction;
    } axes[] = {{"view from x", VTVector(-1, 0, 0)}, {"view from -x", VTVector(1, 0, 0)},
                {"view from y", VTVector(0, -1, 0)}, {"view from -y", VTVector(0, 1, 0)},
                {"view from -z", VTVector(0, 0, 1)}};
    for (const auto& axis : axes) {
        EXPECT_EQ(Run(axis.line), 256) << axis.line;
        ExpectNear(Direction(navigation), axis.direction, axis.line);
        // Up is checked only for the x and y views, where the direction has no z part; there it
        // must be +z.
        if (axis.direction.z == 0.0f) {
            ASSERT_TRUE(navigation->GetViewpoint(&eye, &reference, &up));
            ExpectNear(up.GetNormalized(), VTVector(0, 0, 1), axis.line);  // z up, as in the octant views
        }
    }

    // The third octant: from (-1, -1, 1) toward the centre.
    EXPECT_EQ(Run("view isometric 3"), 256);
    EXPECT_EQ(Texts("info"), std::vector<std::string>{"Viewing model from 3rd octant"});
    ExpectNear(Direction(navigation), VTVector(1, 1, -1).GetNormalized(), "3rd octant");
    VTBoundingBox box;
    ASSERT_TRUE(view.GetBoundingBox(&box, true, true, true));
    // The isometric view also moves the rotation point to the centre of the view's bounding box.
    ExpectNear(navigation->GetRotationPoint(), box.GetCenter(), "rotation point");

    // Switching the projection keeps the camera.
    for (const char* line : {"perspective on", "perspective off"}) {
        VTVector eye0, reference0, up0;
        ASSERT_TRUE(navigation->GetViewpoint(&eye0, &reference0, &up0));
        const float zoom0 = navigation->GetZoomFactor();
        EXPECT_EQ(Run(line), 256);
        ASSERT_TRUE(navigation->GetViewpoint(&eye, &reference, &up));
        ExpectNear(eye, eye0, line);
        ExpectNear(reference, reference0, line);
        ExpectNear(up, up0, line);
        EXPECT_FLOAT_EQ(navigation->GetZoomFactor(), zoom0) << line;
    }
    EXPECT_FALSE(view.IsPerspectiveProjection());
    EXPECT_EQ(Texts("info"), std::vector<std::string>{"Using parallell projection"});
}

// A parameter that is given but is not a number, or is out of range, stops the
// command with the parser's own error: nothing runs with a default in its place.
// A parameter that is missing still takes its default.
TEST_F(ViewCommandTest, AParameterThatCannotBeReadStopsTheCommand) {
    OpenSample();
    VTFrameGenerator* generator = frameSet->GetFrameGenerator();
    VTAnimationControl* control = view.GetAnimationControl();
    // Known values are set first so the state string has something each refused command could have
    // changed.
    ASSERT_EQ(Run("display partcolor 10 20 30"), 256);
    ASSERT_EQ(Run("results scaledisplacements 2.5"), 256);
    ASSERT_EQ(Run("results step 2"), 256);
    ASSERT_EQ(Run("anim maxfps 30"), 256);
    ASSERT_EQ(Run("display lines"), 256);
    // What any of the commands below would change.
    const auto state = [&] {
        std::string s;
        for (int part = 0; part < PartCount(); ++part) {
            const VTColor c = frameSet->GetPartAttributes(part)->GetMaterial().diffuseFront;
            s += std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue) + ";" +
                 std::to_string(DrawStyle(part)) + ";";
        }
        const VTVector d = Direction(Navigation());
        return s + std::to_string(frameSet->GetDisplacementScale()) + ";" +
               std::to_string(generator->GetStateIDList().GetNumItems() > 0 ? generator->GetStateIDList()[0] : -1) +
               ";" + std::to_string(generator->GetNumModeShapeFrames()) + ";" +
               std::to_string(control->GetFrameChangeDelay()) + ";" + std::to_string(d.x) + "," + std::to_string(d.y) +
               "," + std::to_string(d.z) + ";" + std::to_string(Navigation()->GetZoomFactor());
    };
    const std::string before = state();
    const std::string notANumber = "Numerical parameter expected. \"%s\" is not a number.";
    // Builds the parser's error: the keyword, the parameter's number counted from 1, a newline,
    // then the detail; nan puts the bad text into the "%s" slot.
    const auto expected = [](const char* keyword, int number, const std::string& detail) {
        return std::string(keyword) + ": Error parsing parameter number " + std::to_string(number) + ".\n" + detail;
    };
    const auto nan = [&](const char* piece) {
        std::string detail = notANumber;
        detail.replace(detail.find("%s"), 2, piece);
        return detail;
    };
    // A colour is checked by component against 0 to 255 and quoted whole in angle brackets; "1 2
    // 3, two" fails at parameter 2; blanks do not separate parameters, so "1 2" is one parameter
    // and not a number.
    const std::vector<LineCase> cases = {
        {"display partcolor 300 0 0", 16, "error",
         expected("display partcolor", 1, "Parameter out of range. Value: <300 0 0>. Legal range: 0 - 255")},
        {"display partcolor 1 2 x", 16, "error",
         expected("display partcolor", 1, "Numerical color parameter expected. \"<1 2 x>\" is not a numerical color.")},
        {"display partcolor 1 2 3, two", 16, "error", expected("display partcolor", 2, nan("two"))},
        {"display meshcolor red", 16, "error",
         expected("display meshcolor", 1, "\"red\" is not a valid value. Syntax: <r g b>")},
        {"display partcolor 255 0", 16, "error",
         expected("display partcolor", 1, "\"255 0\" is not a valid value. Syntax: <r g b>, [<from part>, <to part>]")},
        {"display surface 1, x", 16, "error", expected("display surface", 2, nan("x"))},
        // A colour left out before the part range typed after it.
        {"display partcolor , 2, 3", 16, "error",
         expected("display partcolor", 1, "Required paramter missing. Syntax: <r g b>, [<from part>, <to part>]")},
        {"results scaledisplacements abc", 16, "error", expected("results scaledisplacements", 1, nan("abc"))},
        {"results scaledisplacements 1e999", 16, "error",
         expected("results scaledisplacements", 1,
                  "Parameter out of range. Value: 1e999. Legal range: -3.40282e+38 - 3.40282e+38")},
        {"results modeshape 1 2", 16, "error", expected("results modeshape", 1, nan("1 2"))},
        {"results modeshape 1, many", 16, "error", expected("results modeshape", 2, nan("many"))},
        {"results step abc", 16, "error", expected("results step", 1, nan("abc"))},
        {"anim maxfps word", 16, "error", expected("anim maxfps", 1, nan("word"))},
        {"rotate right quarter", 16, "error", expected("rotate right", 1, nan("quarter"))},
        {"zoom in 2x", 16, "error", expected("zoom in", 1, nan("2x"))},
    };
    for (const LineCase& c : cases) {
        // Each case runs alone as a one-item table, so an ASSERT that fails ends only that case.
        RunTable(
            this, {c}, [this](const std::string& l) { return Run(l); }, [this] { return output.lines; });
        EXPECT_EQ(output.lines.size(), 1u) << c.line;  // the error alone: nothing else ran
        // The state is unchanged: no command ran on a default in place of the bad value.
        EXPECT_EQ(state(), before) << c.line;
    }

    // Missing parameters keep their defaults, as scripts expect.
    EXPECT_EQ(Run("display surface"), 256);
    // "display surface" without a range applies to all parts; part 1's style is checked.
    EXPECT_EQ(DrawStyle(0), 0);
    EXPECT_EQ(Run("rotate right"), 256);
    // This test never changed the rotation default, so "rotate right" turns by 22.5 degrees.
    EXPECT_EQ(Texts("info"), std::vector<std::string>{"Model rotated 22.5 degrees right"});
}
