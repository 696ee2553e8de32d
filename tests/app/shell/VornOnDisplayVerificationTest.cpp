// End to end: the material plot, verification plot and verification dialogs
// of the program on the X display with the bundled sample, driven with the
// keyboard and mouse as a user drives them and judged on the pixels of the
// floating plot docks and of the left dock area.
#include "VornOnDisplaySupport.h"

using namespace vorne2e;

// Runs one at a time, like every test that starts the program.
class VornVerificationOnDisplay : public VornOnDisplay {};

namespace verificatione2e {

bool IsBlack(unsigned long p) { return Red(p) < 60 && Green(p) < 60 && Blue(p) < 60; }
// The information dock's text: small, thin and anti-aliased, so grey.
bool IsText(unsigned long p) { return Red(p) < 160 && Green(p) < 160 && Blue(p) < 160; }

// The middle of a plot dock's window, inside the canvas, away from its
// frame, the scales and the title: the curves are the black there.
std::vector<unsigned long> PlotMiddle(Display* display, Window dock) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, dock, &attributes)) return {};
    const int left = attributes.width * 30 / 100, top = attributes.height * 20 / 100;
    return GrabRectangle(display, dock, left, top, attributes.width * 60 / 100, attributes.height * 60 / 100);
}

// The middle of the floating plot dock titled `title` once it shows curve
// pixels and two grabs agree, and differs from `other`; empty when that
// never happens.
std::vector<unsigned long> SettledCurves(Display* display, const std::string& title,
                                         const std::vector<unsigned long>& other = {}) {
    std::vector<unsigned long> last, now;
    const bool settled = WaitUntil([&] {
        const Window dock = FindWindow(display, DefaultRootWindow(display), title);
        now = dock ? PlotMiddle(display, dock) : std::vector<unsigned long>();
        const bool done = CountPixels(now, IsBlack) > 20 && now == last && now != other;
        last = now;
        return done;
    });
    return settled ? now : std::vector<unsigned long>();
}

// The left dock area of the main window (left of the view).
std::vector<unsigned long> LeftDocks(Display* display, Window window) {
    int x = 0, y = 0, width = 0, height = 0;
    if (!ViewRectangle(display, window, &x, &y, &width, &height) || x < 20) return {};
    return GrabRectangle(display, window, 0, y, x, height);
}

// The left dock area once two grabs agree and `wanted` holds; empty when
// that never happens.
std::vector<unsigned long> SettledDocks(Display* display, Window window,
                                        const std::function<bool(const std::vector<unsigned long>&)>& wanted) {
    std::vector<unsigned long> last, now;
    const bool settled = WaitUntil([&] {
        now = LeftDocks(display, window);
        const bool done = !now.empty() && now == last && wanted(now);
        last = now;
        return done;
    });
    return settled ? now : std::vector<unsigned long>();
}

// A Ctrl+click on the model in the view: the pick of the 3D view.
bool PickOnModel(Display* display, Window window) {
    int x = 0, y = 0;
    if (!FindModelPixel(display, window, &x, &y)) return false;
    SendCtrlClick(display, window, x, y);
    return true;
}

}  // namespace verificatione2e

using namespace verificatione2e;

// "Material Plot..." of the Results menu: an element end picked in the view
// gives the ends, element 101, end 1, "X force" horizontal and "Y force"
// vertical typed and chosen, "New Plot" opens a floating "Material Plot"
// dock with the curves, and "results step 4" typed in the command window
// changes them.
TEST_F(VornVerificationOnDisplay, MaterialPlotFollowsTheStep) {
    if (sample.empty()) GTEST_SKIP() << "no bundled sample";
    RunProgram(display, sample, [&](Window window) {
        ASSERT_FALSE(SettledView(display, window).empty()) << "the sample was not drawn";
        const Window dialog = OpenFromMenu(display, window, XK_r, XK_m, "Material Model Plot");
        ASSERT_NE(dialog, 0u) << "the material plot dialog did not show";
        // The element field has the focus; the pick button follows it.
        SendKey(display, dialog, XK_Tab);
        SendKey(display, dialog, XK_space);
        ASSERT_TRUE(PickOnModel(display, window)) << "no model pixel to pick";
        FocusWindow(display, dialog);
        SendKey(display, dialog, XK_Tab, ShiftMask);
        SendKey(display, dialog, XK_a, ControlMask);
        TypeText(display, dialog, "101");
        for (KeySym key : {XK_Tab, XK_Tab, XK_Home, XK_Tab, XK_Home, XK_Tab, XK_Home, XK_Down, XK_Tab, XK_space})
            SendKey(display, dialog, key);
        const std::vector<unsigned long> first = SettledCurves(display, "Material Plot <CURRENT Material Plot>");
        ASSERT_FALSE(first.empty()) << "no floating material plot with curves appeared";

        // The command window from the Window menu, then the step typed there.
        ASSERT_TRUE(TakeMenuEntry(display, window, XK_w, XK_c)) << "the Window menu did not show";
        int x = 0, y = 0, width = 0, height = 0;
        ASSERT_TRUE(ViewRectangle(display, window, &x, &y, &width, &height));
        XWindowAttributes main;
        ASSERT_TRUE(XGetWindowAttributes(display, window, &main));
        // The command window lies below the view, right of the left docks.
        ASSERT_TRUE(WaitUntil([&] {
            int vx = 0, vy = 0, vw = 0, vh = 0;
            return ViewRectangle(display, window, &vx, &vy, &vw, &vh) && vy + vh < main.height * 85 / 100;
        })) << "the command window did not show";
        ASSERT_TRUE(ViewRectangle(display, window, &x, &y, &width, &height));
        SendClick(display, window, x + width / 2, (y + height + main.height) / 2);
        TypeText(display, window, "results step 4\n");
        const std::vector<unsigned long> fourth =
            SettledCurves(display, "Material Plot <CURRENT Material Plot>", first);
        EXPECT_FALSE(fourth.empty()) << "the material plot did not change at step 4";
    });
}

// "Verification Plot.." of the Verify menu: the plot item, node 1 and DOF 3
// and "Update plot" show a "Verification Plot" dock with the curve.
TEST_F(VornVerificationOnDisplay, VerificationPlotShowsTheCurve) {
    if (sample.empty()) GTEST_SKIP() << "no bundled sample";
    RunProgram(display, sample, [&](Window window) {
        ASSERT_FALSE(SettledView(display, window).empty()) << "the sample was not drawn";
        const Window dialog = OpenFromMenu(display, window, XK_v, XK_p, "Create/update verification plot");
        ASSERT_NE(dialog, 0u) << "the verification plot dialog did not show";
        // The plot list has the focus: its first row, then the node field,
        // past the pick button the DOF (the third), then "Update plot".
        SendKey(display, dialog, XK_Home);
        SendKey(display, dialog, XK_Tab);
        TypeText(display, dialog, "1");
        for (KeySym key : {XK_Tab, XK_Tab, XK_Home, XK_Down, XK_Down, XK_Tab, XK_space}) SendKey(display, dialog, key);
        EXPECT_FALSE(SettledCurves(display, "Verification Plot <CURRENT Verification Plot>").empty())
            << "no verification plot with a curve appeared";
    });
}

// "Verification..." of the Verify menu ("Verification Info"): "Node check",
// node 1 and "Get Info" bring the information dock into the left dock area
// with the text, a second "Get Info" adds more; on "Model Info" with "Node
// Info" checked a Ctrl+click on the model adds the picked node's text.
TEST_F(VornVerificationOnDisplay, VerificationTextsGoToTheInformationDock) {
    if (sample.empty()) GTEST_SKIP() << "no bundled sample";
    RunProgram(display, sample, [&](Window window) {
        ASSERT_FALSE(SettledView(display, window).empty()) << "the sample was not drawn";
        const std::vector<unsigned long> before =
            SettledDocks(display, window, [](const std::vector<unsigned long>&) { return true; });
        ASSERT_FALSE(before.empty());
        const Window dialog = OpenFromMenu(display, window, XK_v, XK_v, "Verification Info");
        ASSERT_NE(dialog, 0u) << "the verification dialog did not show";
        XWindowAttributes attributes;
        ASSERT_TRUE(XGetWindowAttributes(display, dialog, &attributes));
        // Into the tree's empty part, then "NODE" (after "ELEMENT"; there is
        // no global entry) opened and its "Node check"; the ID field follows.
        SendClick(display, dialog, attributes.width / 2, attributes.height / 2);
        for (KeySym key : {XK_Home, XK_Down, XK_Right, XK_Down, XK_Tab}) SendKey(display, dialog, key);
        TypeText(display, dialog, "1\n");
        const std::vector<unsigned long> shown =
            SettledDocks(display, window, [&](const std::vector<unsigned long>& v) { return v != before; });
        ASSERT_FALSE(shown.empty()) << "the information dock did not show";
        const int text = CountPixels(shown, IsText);

        SendKey(display, dialog, XK_Return);
        const std::vector<unsigned long> again = SettledDocks(
            display, window, [&](const std::vector<unsigned long>& v) { return CountPixels(v, IsText) > text + 150; });
        ASSERT_FALSE(again.empty()) << "a second text did not show in the information dock";
        const int textAgain = CountPixels(again, IsText);

        // "Model Info": the ID field had the focus; with its tab gone the
        // first box takes it, "Node Info" follows.
        SendKey(display, dialog, XK_Tab, ControlMask);
        SendKey(display, dialog, XK_Tab);
        SendKey(display, dialog, XK_space);
        Pause();
        ASSERT_TRUE(PickOnModel(display, window)) << "no model pixel to pick";
        EXPECT_FALSE(SettledDocks(display, window, [&](const std::vector<unsigned long>& v) {
                         return CountPixels(v, IsText) > textAgain + 150;
                     }).empty())
            << "the picked node's text did not show in the information dock";
    });
}
