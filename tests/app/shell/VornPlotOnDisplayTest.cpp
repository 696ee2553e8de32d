// The plots of the built program on the display: the master history plot
// dock shows the sample's default control plot with its red step marker,
// which a start-up script's step moves; "plot savedata" and "plot save"
// write the curve; a material plot's floating dock is resized through its
// context menu and the size dialog, as a user does it; the master dock
// stays readable when the other docks open beside it; and long item names
// on its axes leave the main window on the screen.
// Qt before Xlib, whose macros (Bool, Status) would break it.
#include <QImage>

#include "ShellTestSupport.h"

#include "VornOnDisplaySupport.h"

#include <X11/keysym.h>

#include <cstdio>
#include <fstream>
#include <sstream>

using namespace vorne2e;

namespace vornplote2e {

bool IsMarkerRed(unsigned long p) { return Red(p) > 200 && Green(p) < 60 && Blue(p) < 60; }
// The dotted grid: Qt's gray.
bool IsGridGray(unsigned long p) {
    return Red(p) >= 140 && Red(p) <= 180 && std::abs(Red(p) - Green(p)) <= 8 && std::abs(Red(p) - Blue(p)) <= 8;
}
bool IsCanvasColour(unsigned long p) { return p == 0xffffff || IsMarkerRed(p) || IsCurveBlack(p) || IsGridGray(p); }

// The plot canvas around a pixel of it: as far as its colours reach along
// the pixel's row and column (the frame included).
Rect CanvasAround(const Picture& picture, int x, int y) {
    Rect r;
    r.left = r.right = x;
    r.top = r.bottom = y;
    while (r.left > 0 && IsCanvasColour(picture.At(r.left - 1, y))) --r.left;
    while (r.right + 1 < picture.width && IsCanvasColour(picture.At(r.right + 1, y))) ++r.right;
    while (r.top > 0 && IsCanvasColour(picture.At(x, r.top - 1))) --r.top;
    while (r.bottom + 1 < picture.height && IsCanvasColour(picture.At(x, r.bottom + 1))) ++r.bottom;
    return r;
}

// The red marker in the dock area (the left third of the main window,
// below the menu and the tool bar, whose icons have red too): its pixel
// count and centre.
struct Marker {
    int count = 0;
    double x = 0, y = 0;
};

Marker FindMarker(const Picture& picture) {
    Marker marker;
    for (int y = picture.height * 9 / 100; y < picture.height; ++y)
        for (int x = 0; x < picture.width / 3; ++x)
            if (IsMarkerRed(picture.At(x, y))) {
                ++marker.count;
                marker.x += x;
                marker.y += y;
            }
    if (marker.count > 0) {
        marker.x /= marker.count;
        marker.y /= marker.count;
    }
    return marker;
}

// The main window's picture once the master plot shows its marker over a
// drawn curve and two grabs agree; empty when that never happens.
Picture SettledPlot(Display* display, Window window) {
    Picture last;
    const auto deadline = Clock::now() + kDeadline;
    while (Clock::now() < deadline) {
        Picture now = Grab(display, window);
        const Marker marker = FindMarker(now);
        if (marker.count >= 8) {
            const Rect canvas = CanvasAround(now, static_cast<int>(marker.x), static_cast<int>(marker.y));
            if (canvas.Width() > 60 && canvas.Height() > 40 && Count(now, canvas, IsCurveBlack) > 40 && now == last)
                return now;
        }
        last = std::move(now);
        Pause();
    }
    return Picture();
}

void SendText(Display* display, Window window, const std::string& digits) {
    for (char c : digits) SendKey(display, window, static_cast<KeySym>(XK_0 + (c - '0')));
}

// The sample's default control plot as the text export writes it: "time"
// against "global displacement" (history items 1 and 3 of the file).
std::string ExpectedSampleText(const std::string& sample) {
    std::ifstream in(sample);
    std::string line;
    std::vector<std::string> rows[4];
    int item = 0, left = 0;
    bool inHistory = false;
    while (std::getline(in, line)) {
        if (line.rfind("HISTORY", 0) == 0) {
            inHistory = true;
            continue;
        }
        if (!inHistory) continue;
        if (left == 0) {
            std::istringstream header(line);
            if (!(header >> item >> left) || item < 1) break;
            if (item > 3) break;
            continue;
        }
        rows[item].push_back(line);
        --left;
    }
    std::string text =
        "# Number of curves: 1\n# X-Axis:           time\n# Y-Axis:           global displacement\n"
        "\n# Curve 1\n";
    for (size_t i = 0; i < rows[1].size() && i < rows[3].size(); ++i) {
        char buffer[128];
        std::snprintf(buffer, sizeof buffer, "%g\t%g\n", double(std::stof(rows[1][i])), double(std::stof(rows[3][i])));
        text += buffer;
    }
    return text;
}

// The text columns left of the plot's canvas, in its rows and a little
// beyond: the Y-axis title (the leftmost run of columns with dark pixels),
// then the tick labels (the run next to the canvas).
struct LeftAxis {
    int titleTop = 0, titleBottom = -1;
    // The tick labels that stand apart: runs of rows with dark pixels in
    // the labels' columns, a blank row between two of them.
    int separateLabels = 0;
    int TitleLength() const { return titleBottom - titleTop + 1; }
};

LeftAxis ReadLeftAxis(const Picture& picture, const Rect& canvas) {
    LeftAxis axis;
    const int y0 = std::max(canvas.top - 6, 0), y1 = std::min(canvas.bottom + 6, picture.height - 1);
    const auto dark = [&](int x) {
        for (int y = y0; y <= y1; ++y)
            if (IsCurveBlack(picture.At(x, y))) return true;
        return false;
    };
    // Column runs from the left edge to the canvas' frame.
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < canvas.left - 1; ++x) {
        if (!dark(x)) continue;
        if (!runs.empty() && runs.back().second == x - 1)
            runs.back().second = x;
        else
            runs.push_back({x, x});
    }
    if (runs.size() < 2) return axis;
    axis.titleTop = y1;
    for (int x = runs.front().first; x <= runs.front().second; ++x)
        for (int y = y0; y <= y1; ++y)
            if (IsCurveBlack(picture.At(x, y))) {
                axis.titleTop = std::min(axis.titleTop, y);
                axis.titleBottom = std::max(axis.titleBottom, y);
            }
    bool inLabel = false;
    for (int y = y0; y <= y1; ++y) {
        bool row = false;
        for (int x = runs.back().first; x <= runs.back().second && !row; ++x) row = IsCurveBlack(picture.At(x, y));
        if (row && !inLabel) ++axis.separateLabels;
        inLabel = row;
    }
    return axis;
}

// The left axis of the master plot in a settled picture of the main window;
// false when the plot or its axis texts were not found.
bool MasterPlotAxis(const Picture& picture, LeftAxis* axis, Rect* canvas) {
    const Marker marker = FindMarker(picture);
    if (marker.count == 0) return false;
    *canvas = CanvasAround(picture, static_cast<int>(marker.x), static_cast<int>(marker.y));
    *axis = ReadLeftAxis(picture, *canvas);
    return axis->titleBottom >= axis->titleTop;
}

// The master plot readable in the picture: its Y-axis title as long as on a
// screen tall enough for all of it, and its tick labels apart from each
// other (the sample's scale has ten of them).
void ExpectReadableMasterPlot(const Picture& picture, int wholeTitle, const char* layout) {
    LeftAxis axis;
    Rect canvas;
    ASSERT_TRUE(MasterPlotAxis(picture, &axis, &canvas)) << layout << ": no master plot with axis texts";
    EXPECT_GE(axis.TitleLength(), wholeTitle - 2) << layout << ": the Y-axis title is cut";
    EXPECT_GE(axis.separateLabels, 8) << layout << ": the tick labels lie on top of each other (canvas "
                                      << canvas.Width() << " x " << canvas.Height() << ")";
}

// The left docks, from the view's top to the window's bottom; empty when
// they cannot be read.
std::vector<unsigned long> LeftDocks(Display* display, Window window) {
    int x = 0, y = 0, width = 0, height = 0;
    XWindowAttributes main;
    if (!ViewRectangle(display, window, &x, &y, &width, &height) || x < 20 ||
        !XGetWindowAttributes(display, window, &main) || main.height <= y)
        return std::vector<unsigned long>();
    return GrabRectangle(display, window, 0, y, x, main.height - y);
}

// Opens the command window below the 3D view; false when it did not show.
bool OpenCommandWindow(Display* display, Window window) {
    int x = 0, y = 0, width = 0, height = 0;
    return OpenCommandWindowBelowView(display, window, &x, &y, &width, &height);
}

// Opens the verification information dock (Verify > Information) once the
// left docks have settled, and waits until it changes them; false when it
// did not.
bool OpenInformationDock(Display* display, Window window) {
    std::vector<unsigned long> docks, last;
    if (!WaitUntil([&] {
            docks = LeftDocks(display, window);
            const bool settled = !docks.empty() && docks == last;
            last = docks;
            return settled;
        }))
        return false;
    if (!TakeMenuEntry(display, window, XK_v, XK_i)) return false;
    return WaitUntil([&] {
        const std::vector<unsigned long> now = LeftDocks(display, window);
        return !now.empty() && now != docks;
    });
}

// The main window within the screen: its minimum size (the window manager's
// size hints) and its frame, with the 3D view inside.
void ExpectMainWindowOnScreen(Display* display, Window window, const char* layout) {
    const int screenWidth = DisplayWidth(display, DefaultScreen(display));
    const int screenHeight = DisplayHeight(display, DefaultScreen(display));
    XSizeHints hints;
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(display, window, &hints, &supplied)) << layout;
    ASSERT_TRUE(hints.flags & PMinSize) << layout;
    EXPECT_LE(hints.min_width, screenWidth) << layout;
    EXPECT_LE(hints.min_height, screenHeight) << layout;
    XWindowAttributes main;
    ASSERT_TRUE(XGetWindowAttributes(display, window, &main)) << layout;
    EXPECT_LE(main.width, screenWidth) << layout;
    EXPECT_LE(main.height, screenHeight) << layout;
    int x = 0, y = 0, width = 0, height = 0;
    ASSERT_TRUE(ViewRectangle(display, window, &x, &y, &width, &height)) << layout;
    EXPECT_GT(width, 100) << layout;
    EXPECT_GT(height, 100) << layout;
}

}  // namespace vornplote2e

using namespace vornplote2e;

class VornPlotOnDisplay : public VornOnDisplay {};

// After the sample opens, the master dock's canvas shows the black curve on
// white with the gray dotted grid and the red marker of step 1; a start-up
// script's "results step 4" puts the marker further along the curve.
TEST_F(VornPlotOnDisplay, TheMasterHistoryPlotShowsTheCurveAndTheStepMarker) {
    if (sample.empty()) GTEST_SKIP() << "no bundled sample";
    Marker first, fourth;
    RunWithScript(display, "open raf " + sample + "\n", [&](Window window) {
        const Picture picture = SettledPlot(display, window);
        ASSERT_GT(picture.width, 0) << "the master history plot never showed its marker over a curve";
        first = FindMarker(picture);
        const Rect canvas = CanvasAround(picture, static_cast<int>(first.x), static_cast<int>(first.y));
        const int area = canvas.Width() * canvas.Height();
        EXPECT_GT(Count(picture, canvas, [](unsigned long p) { return p == 0xffffffUL; }), area / 2);
        EXPECT_GT(Count(picture, canvas, IsCurveBlack), canvas.Width());
        EXPECT_GT(Count(picture, canvas, IsGridGray), 20);
        EXPECT_GE(first.count, 8);
    });
    RunWithScript(display, "open raf " + sample + "\nresults step 4\n", [&](Window window) {
        const Picture picture = SettledPlot(display, window);
        ASSERT_GT(picture.width, 0);
        fourth = FindMarker(picture);
    });
    ASSERT_GT(first.count, 0);
    ASSERT_GT(fourth.count, 0);
    // The curve rises from left to right: step 4 lies right of and above step 1.
    EXPECT_GT(fourth.x - first.x, 40) << first.x << " -> " << fourth.x;
    EXPECT_LT(fourth.y, first.y);
}

// "plot savedata" writes the text export of the master plot and "plot save"
// an image whose pixels hold the black curve and no marker.
TEST_F(VornPlotOnDisplay, PlotCommandsSaveTheCurveAsTextAndImage) {
    if (sample.empty()) GTEST_SKIP() << "no bundled sample";
    vorntest::TempDir out;
    const std::string text = out.File("curve.txt");
    const std::string image = out.File("curve.png");
    RunWithScript(
        display, "open raf " + sample + "\nplot savedata " + text + "\nplot save " + image + ",png\n",
        [&](Window) { EXPECT_TRUE(WaitUntil([&] { return !QImage(QString::fromStdString(image)).isNull(); })); });
    EXPECT_EQ(vorntest::ReadFile(text), ExpectedSampleText(sample));
    const QImage picture(QString::fromStdString(image));
    ASSERT_FALSE(picture.isNull());
    int black = 0, red = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const unsigned long p = picture.pixel(x, y) & 0xffffff;
            if (IsCurveBlack(p)) ++black;
            if (IsMarkerRed(p)) ++red;
        }
    EXPECT_GT(black, picture.width());
    EXPECT_EQ(red, 0);
    EXPECT_EQ(picture.pixel(0, 0) & 0xffffff, 0xffffffu);
}

// A script's material plot makes a floating "Material Plot" dock; a right
// click on its canvas opens the context menu, "Plot Size" > "Set Plot
// Size..." the size dialog, and 300 x 200 typed there gives the plot area
// that size: the window shrinks by the difference to the default 400 x 300.
TEST_F(VornPlotOnDisplay, AFloatingPlotIsResizedThroughItsContextMenu) {
    if (sample.empty()) GTEST_SKIP() << "no bundled sample";
    RunWithScript(display, "open raf " + sample + "\nplot materialmodel concrete,101,1,1,2\n", [&](Window) {
        const Window root = DefaultRootWindow(display);
        Window dock = 0;
        ASSERT_TRUE(WaitUntil([&] {
            return (dock = FindWindow(display, root, "Material Plot <CURRENT Material Plot>")) != 0;
        })) << "no floating material plot appeared";
        XWindowAttributes before;
        Picture picture;
        Rect canvas;
        // Its canvas once drawn: white around the middle of the window.
        ASSERT_TRUE(WaitUntil([&] {
            if (!XGetWindowAttributes(display, dock, &before)) return false;
            picture = Grab(display, dock);
            if (picture.width < 100 || picture.height < 100) return false;
            // A window nothing was drawn into yet reads black.
            canvas = FramedCanvas(picture);
            const int white = Count(picture, canvas, [](unsigned long p) { return p == 0xffffffUL; });
            return canvas.Width() > 200 && canvas.Height() > 150 && white > canvas.Width() * canvas.Height() / 2 &&
                   Count(picture, canvas, IsCurveBlack) > 20;
        })) << "the material plot's canvas was not drawn";

        ASSERT_TRUE(OpenContextMenu(display, dock, (canvas.left + canvas.right) / 2, (canvas.top + canvas.bottom) / 2))
            << "no context menu";
        // The menu: up to its last entry "Plot Size", right into the
        // submenu's first entry "Set Plot Size...", and take it.
        SendKey(display, dock, XK_Up);
        SendKey(display, dock, XK_Right);
        SendKey(display, dock, XK_Return);
        const Window dialog = WaitForWindow(display, "Set Plot Size");
        ASSERT_NE(dialog, 0u) << "the size dialog did not open";
        SendKey(display, dialog, XK_End);
        for (int i = 0; i < 8; ++i) SendKey(display, dialog, XK_BackSpace);
        SendText(display, dialog, "300");
        SendKey(display, dialog, XK_Tab);
        SendKey(display, dialog, XK_End);
        for (int i = 0; i < 8; ++i) SendKey(display, dialog, XK_BackSpace);
        SendText(display, dialog, "200");
        SendKey(display, dialog, XK_Return);

        XWindowAttributes after = before;
        EXPECT_TRUE(WaitUntil([&] {
            return XGetWindowAttributes(display, dock, &after) && after.width != before.width;
        })) << "the floating plot kept its size";
        EXPECT_EQ(after.width, before.width - 100);
        EXPECT_EQ(after.height, before.height - 100);
        // The grabbed canvas shrank with it (by about as much: the scales
        // and the title take what they need of the new plot area).
        Rect smaller;
        EXPECT_TRUE(WaitUntil([&] {
            const Picture now = Grab(display, dock);
            if (now.width != after.width || now.height != after.height) return false;
            smaller = FramedCanvas(now);
            const int white = Count(now, smaller, [](unsigned long p) { return p == 0xffffffUL; });
            return white > smaller.Width() * smaller.Height() / 2 && smaller.Width() <= canvas.Width() - 80 &&
                   smaller.Width() >= canvas.Width() - 120 && smaller.Height() <= canvas.Height() - 80 &&
                   smaller.Height() >= canvas.Height() - 140;
        })) << canvas.Width()
            << "x" << canvas.Height() << " -> " << smaller.Width() << "x" << smaller.Height();
    });
}

// The master dock at the start-up layout shows its Y-axis title whole and
// its canvas tall enough for the tick labels; it stays so when the command
// window and the verification information dock open beside it.
TEST_F(VornPlotOnDisplay, TheMasterHistoryPlotStaysReadableWhenOtherDocksOpen) {
    if (sample.empty()) GTEST_SKIP() << "no bundled sample";
    // The whole Y-axis title: its length on a screen tall enough for it.
    int wholeTitle = 0;
    {
        PrivateXServer server("1600x2400");
        if (server.Name().empty()) GTEST_SKIP() << "no private X server (Xvfb) could be started";
        Display* tall = XOpenDisplay(server.Name().c_str());
        ASSERT_NE(tall, nullptr) << server.Name();
        vorntest::TempDir config, folder;
        const std::string script = folder.File("startup.pff");
        ASSERT_TRUE(vorntest::WriteFile(script, "open raf " + sample + "\n"));
        const pid_t pid = StartVorn(config, script, false, {"DISPLAY=" + server.Name()});
        ProgramGuard guard(pid);
        const Window window = pid > 0 ? WaitForMainWindow(tall, pid) : 0;
        const Picture picture = window ? SettledPlot(tall, window) : Picture();
        LeftAxis axis;
        Rect canvas;
        if (picture.width > 0 && MasterPlotAxis(picture, &axis, &canvas)) wholeTitle = axis.TitleLength();
        if (window) guard.Watch(tall, window);
        guard.End();
        XCloseDisplay(tall);
    }
    ASSERT_GT(wholeTitle, 60) << "no Y-axis title on the tall screen";

    RunWithScript(display, "open raf " + sample + "\n", [&](Window window) {
        const Picture first = SettledPlot(display, window);
        ASSERT_GT(first.width, 0) << "the master history plot never showed its marker over a curve";
        ExpectReadableMasterPlot(first, wholeTitle, "start-up layout");

        ASSERT_TRUE(OpenCommandWindow(display, window)) << "the command window did not open";
        // The left docks once settled beside the command window; the
        // information dock then changes them (the plot keeps its readable
        // height, so the dock may take its room from the docks below the
        // view's bottom only).
        ASSERT_TRUE(OpenInformationDock(display, window)) << "the verification information dock did not open";
        const Picture both = SettledPlot(display, window);
        ASSERT_GT(both.width, 0) << "the master history plot was not drawn again";
        ExpectReadableMasterPlot(both, wholeTitle, "with the command window and the information dock");
    });
}

// Plot item names may be 200 bytes long. "plot history" of two such items
// shows them on the master plot's axes, elided, and the main window with its
// 3D view stays within the screen, also when the command window and the
// verification information dock open.
TEST_F(VornPlotOnDisplay, LongItemNamesOnThePlotAxesLeaveTheMainWindowOnTheScreen) {
    if (sample.empty()) GTEST_SKIP() << "no bundled sample";
    vorntest::TempDir folder;
    const std::string file = folder.File("long-names.raf");
    ASSERT_TRUE(vorntest::WriteFile(
        file, shelltest::SampleWithHistoryItemNames(shelltest::LongItemName("time"),
                                                    shelltest::LongItemName("global displacement"))));
    RunWithScript(
        display, "open raf " + file + "\nplot history time,1,-1,-1,global displacement,1,-1,-1\nresults step 2\n",
        [&](Window window) {
            // A window beyond the screen cannot be grabbed whole: its size
            // is told first.
            const Picture picture = SettledPlot(display, window);
            ExpectMainWindowOnScreen(display, window, "start-up layout");
            ASSERT_GT(picture.width, 0) << "the master history plot never showed its marker over a curve";

            ASSERT_TRUE(OpenCommandWindow(display, window)) << "the command window did not open";
            ASSERT_TRUE(OpenInformationDock(display, window)) << "the verification information dock did not open";
            ASSERT_GT(SettledPlot(display, window).width, 0) << "the master history plot was not drawn again";
            ExpectMainWindowOnScreen(display, window, "with the command window and the information dock");
        });
}
