// End to end: the navigation cube at the bottom left of the view with its
// axis labels, highlighting the part under the mouse, turning the view when
// a face is clicked and gone when switched off in the Display menu; and a
// node number's label box by a Ctrl+clicked node.
#include "VornOnDisplaySupport.h"

#include <cmath>

using namespace vorne2e;

namespace navcubee2e {

// The cube's rectangle in the main window: 100 x 100 pixels, two pixels
// from the view's bottom left corner, as the application places it.
struct CubeArea {
    int x = 0, y = 0;
    static constexpr int kSize = 100;

    bool Find(Display* display, Window window) {
        int vx = 0, vy = 0, vw = 0, vh = 0;
        if (!ViewRectangle(display, window, &vx, &vy, &vw, &vh)) return false;
        x = vx + 2;
        y = vy + vh - 2 - kSize;
        return true;
    }
    std::vector<unsigned long> Grab(Display* display, Window window) const {
        return GrabRectangle(display, window, x, y, kSize, kSize);
    }
    // The window point of the cube's viewport point (u, v), each -1 to 1.
    void Point(float u, float v, int* px, int* py) const {
        *px = x + int(0.5f * kSize * (1.0f + u));
        *py = y + kSize - 1 - int(0.5f * kSize * (1.0f + v));
    }
};

bool IsBlueFace(unsigned long p) { return Blue(p) > Red(p) + 40 && Blue(p) > Green(p) + 20; }
bool IsRedFace(unsigned long p) { return Red(p) > 60 && Red(p) > 2 * Green(p) && Red(p) > 2 * Blue(p); }
bool IsBlack(unsigned long p) { return p == 0; }

// The width over the height of the model's pixels in the view, right of
// the legend and above the cube and the state texts.
double ModelAspect(Display* display, Window window) {
    int vx = 0, vy = 0, vw = 0, vh = 0;
    if (!ViewRectangle(display, window, &vx, &vy, &vw, &vh)) return 0.0;
    const int left = 130, top = 40, width = vw - left, height = vh - top - 110;
    const std::vector<unsigned long> picture = GrabRectangle(display, window, vx + left, vy + top, width, height);
    int x0 = width, x1 = -1, y0 = height, y1 = -1;
    for (size_t i = 0; i < picture.size(); ++i) {
        const unsigned long p = picture[i];
        if (IsBackground(p) || p == 0 || p == 0x808080) continue;
        const int x = int(i % size_t(width)), y = int(i / size_t(width));
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
    }
    return x1 > x0 && y1 > y0 ? double(x1 - x0) / double(y1 - y0) : 0.0;
}

// The cube's own pixels: its blue face and the grey of its buttons.
int CubePixels(const std::vector<unsigned long>& picture) {
    return CountPixels(picture, [](unsigned long p) { return IsBlueFace(p) || p == 0x808080; });
}

}  // namespace navcubee2e

using namespace navcubee2e;

TEST_F(VornOnDisplay, NavigationCubeShowsAtTheBottomLeftAndHighlightsThePartUnderTheMouse) {
    if (sample.empty()) GTEST_SKIP() << "no bundled sample";
    RunProgram(display, sample, [&](Window window) {
        ASSERT_FALSE(SettledView(display, window).empty()) << "the model was not drawn";
        CubeArea cube;
        ASSERT_TRUE(cube.Find(display, window));
        // Seen from above: the blue +Z face, and the axes' labels in black.
        const std::vector<unsigned long> shown = cube.Grab(display, window);
        EXPECT_GT(CountPixels(shown, IsBlueFace), 1000);
        EXPECT_GT(CountPixels(shown, IsBlack), 5) << "the axis labels";
        const std::vector<unsigned long> right =
            GrabRectangle(display, window, cube.x + 300, cube.y, CubeArea::kSize, CubeArea::kSize);
        EXPECT_EQ(CountPixels(right, IsBlueFace), 0);

        // The mouse over the middle of the face greys it.
        int x = 0, y = 0;
        cube.Point(0.0f, 0.2f, &x, &y);
        const unsigned long before = GrabRectangle(display, window, x, y, 1, 1).at(0);
        ASSERT_TRUE(IsBlueFace(before));
        SendMotion(display, window, x, y);
        unsigned long hovered = before;
        WaitUntil([&] { return (hovered = GrabRectangle(display, window, x, y, 1, 1).at(0)) != before; });
        EXPECT_NE(hovered, before);
        EXPECT_LT(Blue(hovered) - Red(hovered), Blue(before) - Red(before)) << "greyer";
        // Away from the cube the highlight goes.
        SendMotion(display, window, cube.x + 300, cube.y - 200);
        unsigned long left = hovered;
        WaitUntil([&] { return (left = GrabRectangle(display, window, x, y, 1, 1).at(0)) == before; });
        EXPECT_EQ(left, before);
    });
}

TEST_F(VornOnDisplay, NavigationCubeClickOnItsPlusXFaceTurnsTheViewToPlusX) {
    if (sample.empty()) GTEST_SKIP() << "no bundled sample";
    double fromX = 0.0;
    RunWithScript(display, "open " + sample + "\nview from x\n", [&](Window window) {
        if (!SettledView(display, window).empty()) fromX = ModelAspect(display, window);
    });
    ASSERT_GT(fromX, 0.0);

    RunWithScript(display, "open " + sample + "\nview isometric 1\n", [&](Window window) {
        const std::vector<unsigned long> iso = SettledView(display, window);
        ASSERT_FALSE(iso.empty()) << "the model was not drawn";
        const double isoAspect = ModelAspect(display, window);
        CubeArea cube;
        ASSERT_TRUE(cube.Find(display, window));
        // The middle of the red +X face, on the left of the cube seen from
        // the first octant.
        const std::vector<unsigned long> pixels = cube.Grab(display, window);
        long sx = 0, sy = 0, n = 0;
        for (int i = 0; i < int(pixels.size()); ++i)
            if (IsRedFace(pixels[size_t(i)])) {
                sx += i % CubeArea::kSize;
                sy += i / CubeArea::kSize;
                ++n;
            }
        ASSERT_GT(n, 200) << "the +X face shows";
        SendClick(display, window, cube.x + int(sx / n), cube.y + int(sy / n), Button1, 0);
        // The mouse leaves the cube, so the face's middle is not greyed as
        // hovered when the turn has ended.
        SendMotion(display, window, cube.x + 300, cube.y - 200);

        // Once the turn has ended: the cube shows its +X face in the middle,
        // and the model is seen from +X, as "view from x" shows it.
        // The face's label covers part of its middle, so the middle square
        // counts as the +X face when a third of it is red and none of it blue.
        int mx = 0, my = 0;
        cube.Point(-0.2f, 0.2f, &mx, &my);
        const int middle = CubeArea::kSize / 5;
        const std::vector<unsigned long> turned = WaitForView(display, window, [&](const std::vector<unsigned long>&) {
            const std::vector<unsigned long> face = GrabRectangle(display, window, mx, my, middle, middle);
            return CountPixels(face, IsRedFace) * 3 > middle * middle && CountPixels(face, IsBlueFace) == 0;
        });
        ASSERT_FALSE(turned.empty()) << "the view did not turn to +X";
        EXPECT_NE(turned, iso);
        const double aspect = ModelAspect(display, window);
        EXPECT_NEAR(aspect, fromX, 0.2 * fromX);
        EXPECT_GT(std::fabs(isoAspect - fromX), 0.2 * fromX);
        EXPECT_LT(CountPixels(turned, IsSlabColour) * 5, CountPixels(iso, IsSlabColour)) << "the slab edge-on";
    });
}

TEST_F(VornOnDisplay, NavigationCubeSwitchedOffInTheDisplayMenuIsGone) {
    if (sample.empty()) GTEST_SKIP() << "no bundled sample";
    RunProgram(display, sample, [&](Window window) {
        ASSERT_FALSE(SettledView(display, window).empty()) << "the model was not drawn";
        CubeArea cube;
        ASSERT_TRUE(cube.Find(display, window));
        ASSERT_GT(CubePixels(cube.Grab(display, window)), 1000);
        // "Show &Navigation Cube" in the Display menu (the third title of the
        // menu bar), by its mnemonic.
        const Window menu = OpenMenu(display, window, 110, 10);
        ASSERT_NE(menu, 0u) << "the Display menu did not open";
        SendKey(display, menu, XK_n);
        int left = -1;
        WaitUntil([&] { return (left = CubePixels(cube.Grab(display, window))) == 0; });
        EXPECT_EQ(left, 0) << "the cube's pixels are gone";
    });
}

TEST_F(VornOnDisplay, NodeNumbersShowALabelBoxByTheCtrlClickedNode) {
    if (sample.empty()) GTEST_SKIP() << "no bundled sample";
    RunProgram(display, sample, [&](Window window) {
        ASSERT_FALSE(SettledView(display, window).empty()) << "the model was not drawn";
        // The slab seen from above: its top left corner is a node. Only the
        // view is searched (toolbar pictures have ochre in them too), right
        // of the legend.
        int vx = 0, vy = 0, vw = 0, vh = 0;
        ASSERT_TRUE(ViewRectangle(display, window, &vx, &vy, &vw, &vh));
        const std::vector<unsigned long> all = GrabRectangle(display, window, vx, vy, vw, vh);
        const int noSlab = vx + vw + vy + vh;
        int cx = noSlab, cy = 0;
        for (int i = 0; i < int(all.size()); ++i) {
            if (!IsSlabColour(all[size_t(i)])) continue;
            const int x = vx + i % vw, y = vy + i / vw;
            if (x + y < cx + cy && x > vx + vw / 5) {
                cx = x;
                cy = y;
            }
        }
        ASSERT_LT(cx, noSlab) << "no slab";
        auto boxPixels = [&] {
            return CountPixels(GrabRectangle(display, window, cx - 4, cy - 40, 90, 46),
                               [](unsigned long p) { return p == 0xffffccUL; });
        };
        EXPECT_EQ(boxPixels(), 0);
        SendCtrlClick(display, window, cx + 3, cy + 3);
        // "&Node Numbers" in the Verify menu (the fourth title), as
        // "display nodenumbers on".
        const Window menu = OpenMenu(display, window, 165, 10);
        ASSERT_NE(menu, 0u) << "the Verify menu did not open";
        SendKey(display, menu, XK_n);
        int shown = 0;
        WaitUntil([&] { return (shown = boxPixels()) > 100; });
        EXPECT_GT(shown, 100) << "the node's label box by the picked point";
    });
}
