// The plot dialogs of the built program on the display, used with the
// keyboard as a user does: the history plot dialog makes a floating history
// plot and, with a node picked in the view, redraws it; the dynamic plot
// dialog makes a floating plot in the frequency domain, whose axis range is
// then fixed through "Plot Settings..." of its context menu.
#include "VornOnDisplaySupport.h"

#include <X11/keysym.h>

using namespace vorne2e;

namespace plotdialogse2e {

// The floating dock's canvas once it shows a drawn curve: white with black
// curve pixels inside the black frame; an empty rectangle when it never
// does.
Rect DrawnCanvas(Display* display, Window dock, Picture* picture) {
    Rect canvas;
    const bool drawn = WaitUntil([&] {
        *picture = Grab(display, dock);
        if (picture->width < 100 || picture->height < 100) return false;
        canvas = FramedCanvas(*picture);
        if (canvas.Width() < 150 || canvas.Height() < 100) return false;
        // The curve inside the frame, which itself is black too.
        Rect inside = canvas;
        inside.left += 3;
        inside.right -= 3;
        inside.top += 3;
        inside.bottom -= 3;
        const int white = Count(*picture, inside, [](unsigned long p) { return p == 0xffffffUL; });
        const Picture again = Grab(display, dock);
        return white > inside.Width() * inside.Height() / 2 && Count(*picture, inside, IsCurveBlack) > 20 &&
               again == *picture;
    });
    return drawn ? canvas : Rect();
}

// The canvas' pixels inside its frame.
std::vector<unsigned long> CanvasPixels(const Picture& picture, const Rect& canvas) {
    std::vector<unsigned long> pixels;
    for (int y = canvas.top + 3; y <= canvas.bottom - 3; ++y)
        for (int x = canvas.left + 3; x <= canvas.right - 3; ++x) pixels.push_back(picture.At(x, y));
    return pixels;
}

// Waits until the dock's canvas shows something else than `before`.
bool CanvasChanges(Display* display, Window dock, const std::vector<unsigned long>& before) {
    return WaitUntil([&] {
        Picture now;
        const Rect canvas = DrawnCanvas(display, dock, &now);
        return canvas.Width() > 0 && CanvasPixels(now, canvas) != before;
    });
}

// The dialog at the right edge of the screen, in full sight (beside the
// main window there is no room for it).
void ToRightEdge(Display* display, Window dialog) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, dialog, &attributes)) return;
    const int screenWidth = DisplayWidth(display, DefaultScreen(display));
    XMoveWindow(display, dialog, std::max(0, screenWidth - attributes.width - 4), 0);
    XSync(display, False);
    FocusWindow(display, dialog);
}

// A click at fractions of the window's size.
void ClickIn(Display* display, Window window, double fx, double fy) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) return;
    SendClick(display, window, static_cast<int>(attributes.width * fx), static_cast<int>(attributes.height * fy));
}

void Keys(Display* display, Window window, const std::vector<KeySym>& keys, unsigned int state = 0) {
    for (KeySym key : keys) SendKey(display, window, key, state);
}

}  // namespace plotdialogse2e

using namespace plotdialogse2e;

class VornPlotDialogsOnDisplay : public VornOnDisplay {};

TEST_F(VornPlotDialogsOnDisplay, HistoryAndDynamicPlotsAreMadeThroughTheirDialogs) {
    if (sample.empty()) GTEST_SKIP() << "no bundled sample";
    RunProgram(display, sample, [&](Window window) {
        ASSERT_FALSE(SettledView(display, window).empty()) << "the sample was not drawn";
        const Window root = DefaultRootWindow(display);

        // Results > History Plot...; the X tree: the "Node" heading opened,
        // "time" with node 1; the Y tree: "global displacement" of node 1.
        const Window history = OpenFromMenu(display, window, XK_r, XK_h, "Create History Plot");
        ASSERT_NE(history, 0u) << "the history plot dialog did not open";
        ToRightEdge(display, history);
        // A click into the empty part of the tree gives it the focus.
        ClickIn(display, history, 0.5, 0.6);
        Keys(display, history, {XK_Home, XK_Down, XK_Right, XK_Down, XK_Tab});
        TypeText(display, history, "1");
        SendKey(display, history, XK_y, Mod1Mask);
        ClickIn(display, history, 0.5, 0.6);
        Keys(display, history, {XK_Home, XK_Down, XK_Right, XK_Down, XK_Down, XK_Down, XK_Tab});
        TypeText(display, history, "1");
        SendKey(display, history, XK_Tab);
        SendKey(display, history, XK_n, Mod1Mask);

        Window dock = 0;
        ASSERT_TRUE(WaitUntil([&] {
            return (dock = FindWindow(display, root, "History Plot <CURRENT History Plot>")) != 0;
        })) << "no floating history plot appeared";
        EXPECT_EQ(FindWindow(display, root, "Insufficient parameters for plotting"), 0u);
        Picture picture;
        Rect canvas = DrawnCanvas(display, dock, &picture);
        ASSERT_GT(canvas.Width(), 0) << "the history plot's canvas shows no curve";
        const std::vector<unsigned long> first = CanvasPixels(picture, canvas);

        // "node displacement" for Y, its third DOF, and its node picked with
        // the Y pick button and a Ctrl+click on the model; Update Plot
        // redraws the dock.
        FocusWindow(display, history);
        SendKey(display, history, XK_y, Mod1Mask);
        ClickIn(display, history, 0.5, 0.6);
        Keys(display, history, {XK_Down, XK_Tab, XK_Tab, XK_Down, XK_Down, XK_Tab, XK_space});
        int x = 0, y = 0;
        ASSERT_TRUE(FindModelPixel(display, window, &x, &y)) << "no model pixel to pick";
        SendCtrlClick(display, window, x, y);
        FocusWindow(display, history);
        SendKey(display, history, XK_u, Mod1Mask);
        EXPECT_TRUE(CanvasChanges(display, dock, first)) << "Update Plot did not redraw the history plot";
        EXPECT_EQ(FindWindow(display, root, "Insufficient parameters for plotting"), 0u)
            << "the pick did not fill the Y field";
        // The redrawn dock may have taken the focus meanwhile.
        FocusedKey(display, history, XK_c, Mod1Mask);
        ASSERT_TRUE(WaitUntil([&] { return FindWindow(display, root, "Create History Plot") == 0; }))
            << "the history plot dialog did not close";

        // Results > Dynamic Plot...: "base acceleration", "Freq", New Plot.
        const Window dynamic = OpenFromMenu(display, window, XK_r, XK_y, "Create Dynamic Plot");
        ASSERT_NE(dynamic, 0u) << "the dynamic plot dialog did not open";
        ToRightEdge(display, dynamic);
        ClickIn(display, dynamic, 0.5, 0.5);
        Keys(display, dynamic, {XK_Home, XK_Tab, XK_Tab, XK_Tab, XK_Tab, XK_Right});
        Keys(display, dynamic, {XK_Tab}, ShiftMask);
        SendKey(display, dynamic, XK_space);
        Window dynamicDock = 0;
        ASSERT_TRUE(WaitUntil([&] {
            return (dynamicDock = FindWindow(display, root, "Dynamic Plot <CURRENT Dynamic Plot>")) != 0;
        })) << "no floating dynamic plot appeared";
        // The history plot is still there beside it.
        EXPECT_NE(FindWindow(display, root, "History Plot <Current History Plot>"), 0u);
        canvas = DrawnCanvas(display, dynamicDock, &picture);
        ASSERT_GT(canvas.Width(), 0) << "the dynamic plot's canvas shows no curve";
        const std::vector<unsigned long> automatic = CanvasPixels(picture, canvas);

        // Its context menu's "Plot Settings...": Y fixed to 0 ... 10.
        ASSERT_TRUE(OpenContextMenu(display, dynamicDock, (canvas.left + canvas.right) / 2,
                                    (canvas.top + canvas.bottom) / 2))
            << "no context menu";
        Keys(display, dynamicDock, {XK_Up, XK_Up, XK_Return});
        const Window settings = WaitForWindow(display, "Plot Settings");
        ASSERT_NE(settings, 0u) << "the plot settings dialog did not open";
        FocusWindow(display, settings);
        // From X's "Auto scale" to Y's, off; back to Y's minimum and maximum.
        Keys(display, settings, {XK_Tab, XK_space});
        Keys(display, settings, {XK_Tab, XK_Tab}, ShiftMask);
        TypeText(display, settings, "0");
        SendKey(display, settings, XK_Tab);
        TypeText(display, settings, "10");
        SendKey(display, settings, XK_a, Mod1Mask);
        SendKey(display, settings, XK_c, Mod1Mask);
        EXPECT_TRUE(CanvasChanges(display, dynamicDock, automatic)) << "the fixed Y range did not change the plot";
    });
}
