// End to end: the program on the X display with the bundled sample; the
// clip dialog clips by a line dragged in the view and resets, the element
// highlight dialog highlights a typed ID and removes it, and the plot size
// of the preferences outlives a restart.
#include "VornOnDisplaySupport.h"

using namespace vorne2e;

// Runs one at a time, like every test that starts the program.
class VornClipHighlightOnDisplay : public VornOnDisplay {};

namespace cliphighlighte2e {

// The model's pixels in the left and the right half of the view.
bool ModelPixelsByHalf(Display* display, Window window, int* left, int* right) {
    int x = 0, y = 0, width = 0, height = 0;
    if (!ViewRectangle(display, window, &x, &y, &width, &height) || width < 20 || height < 20) return false;
    const std::vector<unsigned long> leftHalf = GrabRectangle(display, window, x, y, width / 2, height);
    const std::vector<unsigned long> rightHalf =
        GrabRectangle(display, window, x + width / 2, y, width - width / 2, height);
    if (leftHalf.empty() || rightHalf.empty()) return false;
    *left = ModelPixelCount(leftHalf);
    *right = ModelPixelCount(rightHalf);
    return true;
}

// Polls until both halves hold what `wanted` asks for, twice in a row.
bool WaitForHalves(Display* display, Window window, const std::function<bool(int, int)>& wanted, int* left,
                   int* right) {
    int lastLeft = -1, lastRight = -1;
    return WaitUntil([&] {
        if (!ModelPixelsByHalf(display, window, left, right) || !wanted(*left, *right)) return false;
        const bool same = *left == lastLeft && *right == lastRight;
        lastLeft = *left;
        lastRight = *right;
        return same;
    });
}

// The highlighted element's overlay: magenta.
int CountHighlight(Display* display, Window window) {
    return CountPixels(GrabView(display, window), [](unsigned long p) {
        return Red(p) >= 200 && Green(p) <= 60 && Blue(p) >= 200;
    });
}

// Clicks the dialog at fractions of its size.
void ClickDialogAt(Display* display, Window dialog, double fx, double fy) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, dialog, &attributes)) return;
    SendClick(display, dialog, static_cast<int>(attributes.width * fx), static_cast<int>(attributes.height * fy));
}

// Copies the focused field's text through the clipboard, until it reads as
// expected (an earlier copy may still be there a moment); the last text read.
std::string FieldText(Display* display, Window dialog, const std::string& expected) {
    SendKey(display, dialog, XK_a, ControlMask);
    SendKey(display, dialog, XK_c, ControlMask);
    std::string text;
    WaitUntil([&] {
        text = ClipboardText(display);
        return text == expected;
    });
    return text;
}

}  // namespace cliphighlighte2e

using namespace cliphighlighte2e;

TEST_F(VornClipHighlightOnDisplay, ClipDialogClipsAlongADraggedLineAndResets) {
    if (sample.empty()) GTEST_SKIP() << "no bundled sample";
    RunProgram(display, sample, [&](Window window) {
        ASSERT_FALSE(SettledView(display, window).empty()) << "the sample was not drawn";
        int left = 0, right = 0;
        ASSERT_TRUE(ModelPixelsByHalf(display, window, &left, &right));
        ASSERT_GT(left, 500);
        ASSERT_GT(right, 500);
        const int leftBefore = left, rightBefore = right;

        const Window clip = OpenFromMenu(display, window, XK_e, XK_c, "Clip");
        ASSERT_NE(clip, 0u) << "the clip dialog did not show";

        // A drag from top to bottom across the middle of the view: "Clip
        // Left" takes away the model left of the line (the legend on the
        // left stays, and elements across the line go with it).
        int x = 0, y = 0, width = 0, height = 0;
        ASSERT_TRUE(ViewRectangle(display, window, &x, &y, &width, &height));
        SendDrag(display, window, x + width / 2, y + height / 20, x + width / 2, y + height * 19 / 20);
        EXPECT_TRUE(WaitForHalves(
            display, window, [&](int l, int r) { return leftBefore - l > 2 * (rightBefore - r) && r > rightBefore / 3; }, &left, &right))
            << "left " << left << " of " << leftBefore << ", right " << right << " of " << rightBefore;

        // "Reset", at the top of the dialog's right column, brings the whole
        // model back.
        ClickDialogAt(display, clip, 0.88, 0.13);
        EXPECT_TRUE(WaitForHalves(
            display, window,
            [&](int l, int r) {
                return std::abs(l - leftBefore) <= leftBefore / 50 && std::abs(r - rightBefore) <= rightBefore / 50;
            },
            &left, &right))
            << "left " << left << " of " << leftBefore << ", right " << right << " of " << rightBefore;
    });
}

TEST_F(VornClipHighlightOnDisplay, ElementHighlightDialogHighlightsATypedID) {
    if (sample.empty()) GTEST_SKIP() << "no bundled sample";
    RunProgram(display, sample, [&](Window window) {
        ASSERT_FALSE(SettledView(display, window).empty()) << "the sample was not drawn";
        const int cyanBefore = CountHighlight(display, window);
        const Window dialog = OpenFromMenu(display, window, XK_v, XK_l, "Highlight Element");
        ASSERT_NE(dialog, 0u) << "the element highlight dialog did not show";
        // The ID field has the focus first.
        TypeText(display, dialog, "101");
        SendKey(display, dialog, XK_h, Mod1Mask);
        int cyan = 0;
        EXPECT_TRUE(WaitUntil([&] { return (cyan = CountHighlight(display, window)) >= cyanBefore + 50; }))
            << cyan << " highlight pixels, " << cyanBefore << " before";
        SendKey(display, dialog, XK_r, Mod1Mask);
        EXPECT_TRUE(WaitUntil([&] { return (cyan = CountHighlight(display, window)) <= cyanBefore + 5; }))
            << cyan << " highlight pixels, " << cyanBefore << " before";
    });
}

TEST_F(VornClipHighlightOnDisplay, PreferencesPlotSizeOutlivesARestart) {
    if (sample.empty()) GTEST_SKIP() << "no bundled sample";
    vorntest::TempDir config;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "first run" : "after the restart");
        const pid_t pid = StartVorn(config, sample);
        ASSERT_GT(pid, 0);
        ProgramGuard guard(pid);
        const Window window = WaitForMainWindow(display, pid);
        ASSERT_NE(window, 0u) << "no main window appeared";
        guard.Watch(display, window);
        const Window dialog = OpenFromMenu(display, window, XK_f, XK_c, "Preferences");
        ASSERT_NE(dialog, 0u) << "the preferences dialog did not show";
        // "&Plot Settings", then a click into its width field (upper) and
        // height field (lower) at their places in the dialog.
        SendKey(display, dialog, XK_p, Mod1Mask);
        const double fieldX = 0.58, widthY = 0.30, heightY = 0.42;
        ClickDialogAt(display, dialog, fieldX, widthY);
        if (run == 0) {
            EXPECT_EQ(FieldText(display, dialog, "400"), "400");
            TypeText(display, dialog, "800");
            ClickDialogAt(display, dialog, fieldX, heightY);
            SendKey(display, dialog, XK_a, ControlMask);
            TypeText(display, dialog, "600");
            SendKey(display, dialog, XK_o, Mod1Mask);
            // File > Exit: the program stores the size when it quits.
            ASSERT_TRUE(WaitUntil([&] { return FindWindows(display, "Preferences").empty(); }));
            FocusWindow(display, window);
            const int before = ViewableTopLevelWindows(display);
            SendKey(display, window, XK_f, Mod1Mask);
            ASSERT_TRUE(WaitUntil([&] { return ViewableTopLevelWindows(display) > before; }));
            SendKey(display, window, XK_x);
            int status = 0;
            ASSERT_TRUE(WaitForExit(pid, &status)) << "the program did not end";
            guard.Forget();
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
            const std::string settings = SettingsText(config);
            EXPECT_NE(settings.find("defaultFloatingPlotWidth=800"), std::string::npos) << settings;
            EXPECT_NE(settings.find("defaultFloatingPlotHeight=600"), std::string::npos) << settings;
        } else {
            EXPECT_EQ(FieldText(display, dialog, "800"), "800");
            ClickDialogAt(display, dialog, fieldX, heightY);
            EXPECT_EQ(FieldText(display, dialog, "600"), "600");
        }
    }
}
