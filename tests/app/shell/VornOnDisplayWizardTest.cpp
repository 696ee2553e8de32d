// End to end: the set-up wizard with the sample. The generator is opened
// from the Analysis menu by keys; a heading is typed, the control node picked
// with a Ctrl+click on the drawn model, DOF 3 chosen and a static load step
// added; Save writes the set-up file, Generate shows the Pelar analysis
// control dialog, whose Save As writes the stand-in's control text.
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

// Answers a file dialog titled `title` with the path.
bool AnswerFileDialog(Display* display, const char* title, const std::string& path) {
    const Window box = WaitForNewWindow(display, title);
    if (!box) return false;
    FocusedKey(display, box, XK_a, ControlMask);
    FocusedText(display, box, path);
    FocusedKey(display, box, XK_Return);
    return WaitUntil([&] { return FindWindows(display, title).empty(); });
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

}  // namespace vornwizarde2e

// One program at a time, as the other end-to-end tests.
class VornWizardOnDisplay : public VornOnDisplay {};

TEST_F(VornWizardOnDisplay, SetsUpSavesAndGeneratesAStaticAnalysis) {
    using namespace vornwizarde2e;
    if (sample.empty()) GTEST_SKIP() << "no sample";
    vorntest::TempDir config;
    vorntest::TempDir work;
    const pid_t pid = StartVorn(config, sample, false, {}, std::string(), work.Path());
    ASSERT_GT(pid, 0);
    struct Stopper {
        pid_t pid;
        ~Stopper() { StopVorn(pid); }
    } stopper{pid};
    const Window main = WaitForMainWindow(display, pid);
    ASSERT_NE(main, 0u);
    ASSERT_FALSE(SettledView(display, main).empty());

    // Analysis, Pelar Control File Generator: the tab bar has the focus.
    const Window dialog = OpenFromMenu(display, main, XK_a, XK_p, kGeneratorTitle);
    ASSERT_NE(dialog, 0u) << "no generator dialog";
    FocusedKey(display, dialog, XK_Tab);
    FocusedText(display, dialog, "Frame wizard");
    // The node field, then the pick button pressed.
    Keys(display, dialog, XK_Tab, 2);
    FocusedKey(display, dialog, XK_space);

    // A Ctrl+click on the drawn model picks the node.
    // The view draws again once the dialog shows beside it.
    ASSERT_FALSE(SettledView(display, main).empty());
    int x = 0, y = 0;
    ASSERT_TRUE(SlabMiddle(display, main, &x, &y)) << "no slab drawn";
    // The click is sent again until the picked element shows: a click that
    // comes while the program is still busy with the keys can go unseen.
    int clicks = 0;
    ASSERT_TRUE(WaitUntil([&] {
        if (CountCyan(display, main) > 0) return true;
        if (clicks++ % 8 == 0) SendCtrlClick(display, main, x, y);
        return false;
    })) << "the pick shows no element";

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
    ASSERT_TRUE(AnswerFileDialog(display, "Save Analysis Setup", work.File("wizard")));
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
    ASSERT_TRUE(AnswerFileDialog(display, "Save Control File", work.File("control.fem")));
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
