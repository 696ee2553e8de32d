// End to end: the set-up wizard with the sample. The generator is opened
// from the Analysis menu by keys; a heading is typed, the control node picked
// with a Ctrl+click on the drawn model, DOF 3 chosen and a static load step
// added; Save writes the set-up file, Generate shows the Pelar analysis
// control dialog, whose Save As writes the stand-in's control text. On a
// dynamic set-up a time history typed on its page shows as a black curve in
// the page's plot.
#include <fstream>
#include <iterator>
#include <sstream>

#include "VornOnDisplaySupport.h"

using namespace vorne2e;

namespace vornwizarde2e {

const char kGeneratorTitle[] = "Pelar Control File Generator";

std::string WizardFileText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// The node IDs of the sample's NODES block.
std::set<int> SampleNodeIds(const std::string& sample) {
    std::istringstream in(WizardFileText(sample));
    std::string line;
    std::set<int> ids;
    int left = 0;
    while (std::getline(in, line)) {
        if (left > 0) {
            ids.insert(std::atoi(line.c_str()));
            --left;
        } else if (line.compare(0, 6, "NODES ") == 0) {
            left = std::atoi(line.c_str() + 6);
        }
    }
    return ids;
}

// Presses the key `count` times in the window.
void Keys(Display* display, Window window, KeySym key, int count, unsigned int state = 0) {
    for (int i = 0; i < count; ++i) FocusedKey(display, window, key, state);
}

// The middle of the sample's slab, drawn pale yellow in the middle of the
// main window's 3D view (the legend's swatch and the icons are darker).
bool SlabMiddle(Display* display, Window main, int* x, int* y) {
    const Picture picture = Grab(display, main);
    long long sumX = 0, sumY = 0, count = 0;
    for (int py = picture.height / 10; py < picture.height * 9 / 10; ++py)
        for (int px = picture.width * 4 / 10; px < picture.width; ++px) {
            const unsigned long pixel = picture.At(px, py);
            if (Red(pixel) > 235 && Green(pixel) > 215 && Green(pixel) < 250 && Blue(pixel) > 100 &&
                Blue(pixel) < 190) {
                sumX += px;
                sumY += py;
                ++count;
            }
        }
    if (count < 100) return false;
    *x = static_cast<int>(sumX / count);
    *y = static_cast<int>(sumY / count);
    return true;
}

// The control node of a set-up file's analysis control block; 0 without.
int ControlNodeOf(const std::string& setup, int* dof) {
    const size_t at = setup.find("ControlDisplacement ");
    if (at == std::string::npos) return 0;
    int node = 0;
    if (std::sscanf(setup.c_str() + at, "ControlDisplacement %d %d", &node, dof) != 2) return 0;
    return node;
}

// Answers the "Abort?" question that a change of the analysis kind asks
// with its default button, Yes.
bool AnswerAbortWithYes(Display* display) {
    const Window box = WaitForNewWindow(display, "Abort?");
    if (!box) return false;
    FocusedKey(display, box, XK_Return);
    return WaitUntil([&] { return FindWindows(display, "Abort?").empty(); });
}

// The inside of the time-history plot's canvas in a picture of the
// generator: the framed canvas (the only long black frame of the dialog)
// without its frame lines and the pixel next to them; false while the page
// shows no plot.
bool PlotInside(const Picture& picture, Rect* inside) {
    const Rect canvas = FramedCanvas(picture);
    if (canvas.Width() < 40 || canvas.Height() < 80 || canvas.left < picture.width / 2) return false;
    *inside = Rect{canvas.left + 2, canvas.top + 2, canvas.right - 2, canvas.bottom - 2};
    return true;
}

// The black pixels inside the plot's canvas now, that inside given back;
// -1 while there is none.
int PlotCurvePixels(Display* display, Window dialog, Rect* inside) {
    const Picture picture = Grab(display, dialog);
    if (picture.pixels.empty() || !PlotInside(picture, inside)) return -1;
    return Count(picture, *inside, IsCurveBlack);
}

}  // namespace vornwizarde2e

// One program at a time, as the other end-to-end tests. Each test starts
// `vorn` with a copy of the sample in a working folder of its own, where the
// file dialogs open, and opens the generator through the Analysis menu by
// keys, its tab bar with the focus.
class VornWizardOnDisplay : public VornOnDisplay {
protected:
    void TearDown() override {
        if (pid > 0) vorne2e::StopVorn(pid);
        VornOnDisplay::TearDown();
    }
    // Fails the test when the program or the dialog does not show.
    void OpenGenerator() {
        using namespace vorne2e;
        const std::string copy = work.File(sample.substr(sample.find_last_of('/') + 1));
        ASSERT_TRUE(vorntest::WriteFile(copy, vorntest::ReadFile(sample)));
        pid = StartVorn(config, copy, false, {}, std::string(), work.Path());
        ASSERT_GT(pid, 0);
        main = WaitForMainWindow(display, pid);
        ASSERT_NE(main, 0u);
        ASSERT_FALSE(SettledView(display, main).empty());
        dialog = OpenFromMenu(display, main, XK_a, XK_p, vornwizarde2e::kGeneratorTitle);
        ASSERT_NE(dialog, 0u) << "no generator dialog";
    }

    vorntest::TempDir config;
    vorntest::TempDir work;
    pid_t pid = -1;
    Window main = 0;
    Window dialog = 0;
};

TEST_F(VornWizardOnDisplay, SetsUpSavesAndGeneratesAStaticAnalysis) {
    using namespace vornwizarde2e;
    if (sample.empty()) GTEST_SKIP() << "no sample";
    ASSERT_NO_FATAL_FAILURE(OpenGenerator());
    FocusedKey(display, dialog, XK_Tab);
    FocusedText(display, dialog, "Frame wizard");
    // The node field, then the pick button pressed.
    Keys(display, dialog, XK_Tab, 2);
    FocusedKey(display, dialog, XK_space);

    // A Ctrl+click on the drawn model picks the node, once, as a user
    // would, and the picked element shows. The click makes the program
    // activate the main window; each key below gives the dialog the focus
    // again, as a click on its title would.
    // The view draws again once the dialog shows beside it.
    ASSERT_FALSE(SettledView(display, main).empty());
    int x = 0, y = 0;
    ASSERT_TRUE(SlabMiddle(display, main, &x, &y)) << "no slab drawn";
    SendCtrlClick(display, main, x, y);
    ASSERT_TRUE(WaitUntil([&] { return CountCyan(display, main) > 0; })) << "the pick shows no element";

    // DOF 3; past Load, Cancel, the load case (the sample's first, "1 -
    // Dead load") and its combo to the increment 0.1 and the max load 1.
    FocusedKey(display, dialog, XK_Tab);
    FocusedKey(display, dialog, XK_3);
    Keys(display, dialog, XK_Tab, 5);
    FocusedText(display, dialog, "0.1");
    FocusedKey(display, dialog, XK_Tab);
    FocusedText(display, dialog, "1");
    FocusedKey(display, dialog, XK_Tab);
    FocusedKey(display, dialog, XK_space);

    // Back past the fields, Generate, Cancel and Load to Save.
    Keys(display, dialog, XK_Tab, 8, ShiftMask);
    FocusedKey(display, dialog, XK_space);
    ASSERT_TRUE(AnswerFileDialog(display, "Save Analysis Setup", "wizard"));
    const std::string setupFile = work.File("wizard.pfs");
    ASSERT_TRUE(WaitUntil([&] { return !WizardFileText(setupFile).empty(); }));
    const std::string setup = WizardFileText(setupFile);
    int dof = 0;
    const int node = ControlNodeOf(setup, &dof);
    EXPECT_EQ(SampleNodeIds(sample).count(node), 1u) << setup;
    EXPECT_EQ(dof, 3) << setup;
    EXPECT_NE(setup.find("BEGINHEADING\nFrame wizard\nENDHEADING\n"), std::string::npos) << setup;
    EXPECT_NE(setup.find("AnalysisType Static\nLoadDefinition 1 0.1 1\n"), std::string::npos) << setup;

    // Generate (past Load and Cancel) shows the analysis control dialog,
    // whose Save As writes the control text.
    Keys(display, dialog, XK_Tab, 3);
    FocusedKey(display, dialog, XK_space);
    const Window control = WaitForNewWindow(display, "Pelar Analysis Control");
    ASSERT_NE(control, 0u) << "no analysis control dialog";
    FocusedKey(display, control, XK_v, Mod1Mask);
    ASSERT_TRUE(AnswerFileDialog(display, "Save Control File", "control.fem"));
    const std::string expected = "! Control file written by the Vorn companion library\n"
                                 "HEADING Frame wizard\n"
                                 "MODULE Pelar\n"
                                 "ANALYSIS STATIC\n"
                                 "CONTROLNODE " + std::to_string(node) + " 3\n"
                                 "LOADSTEP 1 0.1 1\n"
                                 "END\n";
    ASSERT_TRUE(WaitUntil([&] { return !WizardFileText(work.File("control.fem")).empty(); }));
    EXPECT_EQ(WizardFileText(work.File("control.fem")), expected);
}

TEST_F(VornWizardOnDisplay, TheTimeHistoryPlotShowsATypedHistory) {
    using namespace vornwizarde2e;
    if (sample.empty()) GTEST_SKIP() << "no sample";
    ASSERT_NO_FATAL_FAILURE(OpenGenerator());
    // The dialog is read whole: back to the corner, where all of it is on
    // the screen (beside the main window it reaches past the right edge).
    XMoveWindow(display, dialog, 0, 0);
    XSync(display, False);

    // Right twice on the tab bar, each change of kind answered Yes, to
    // "Dynamic"; Tab to its checked step button, "Simulation length", and
    // Down to "Define time histories", which shows the time-history page
    // with its empty plot.
    for (int i = 0; i < 2; ++i) {
        FocusedKey(display, dialog, XK_Right);
        ASSERT_TRUE(AnswerAbortWithYes(display)) << "no \"Abort?\" question";
    }
    FocusedKey(display, dialog, XK_Tab);
    FocusedKey(display, dialog, XK_Down);
    int before = -1;
    Rect inside;
    ASSERT_TRUE(WaitUntil([&] {
        before = PlotCurvePixels(display, dialog, &inside);
        return before >= 0;
    })) << "no time-history plot";

    // Tab past the header, the node, the pick button, the DOF, Load and
    // Cancel (the unchecked step buttons, Save and Generate take no focus)
    // to New ID; then the history's name and its points, each added with
    // Return in the scale factor (Add point is the default button, and the
    // time takes the focus again).
    Keys(display, dialog, XK_Tab, 7);
    FocusedKey(display, dialog, XK_space);
    FocusedKey(display, dialog, XK_Tab);
    FocusedText(display, dialog, "Ramp");
    FocusedKey(display, dialog, XK_Tab);
    const char* const points[][2] = {{"0", "0"}, {"1", "1"}, {"10", "1"}};
    for (const auto& point : points) {
        FocusedText(display, dialog, point[0]);
        FocusedKey(display, dialog, XK_Tab);
        FocusedText(display, dialog, point[1]);
        FocusedKey(display, dialog, XK_Return);
    }

    // The curve rises from the lower left across the canvas's height: at
    // least half of it in black pixels more than the empty plot showed.
    int after = -1;
    const bool drawn = WaitUntil([&] {
        after = PlotCurvePixels(display, dialog, &inside);
        return after >= 0 && after - before >= inside.Height() / 2;
    });
    EXPECT_TRUE(drawn) << "black pixels in the plot before " << before << ", after " << after << " (canvas "
                       << inside.Width() << " x " << inside.Height() << ")";
}
