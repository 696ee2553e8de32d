// End to end: the info box at the bottom right of the view, which grows
// taller once a fringe result is shown, and the view's background colour set
// by "display bgcolor".
#include "VornOnDisplaySupport.h"

using namespace vorne2e;

namespace viewitemse2e {

// The info box's fill: its blue drawn two-thirds opaque over the white
// background.
bool IsInfoBoxFill(unsigned long p) {
    return std::abs(Red(p) - 85) <= 6 && std::abs(Green(p) - 85) <= 6 && std::abs(Blue(p) - 218) <= 6;
}

// Where the info box lies in the bottom right corner of the view: the rows
// of its fill in the column 10 pixels left of the view's right edge, and
// the text pixels (not fill) on those rows.
struct InfoBoxArea {
    int rows = 0;
    int textPixels = 0;
};

InfoBoxArea FindInfoBox(Display* display, Window window) {
    InfoBoxArea area;
    int vx = 0, vy = 0, vw = 0, vh = 0;
    if (!ViewRectangle(display, window, &vx, &vy, &vw, &vh)) return area;
    const int width = 150, height = vh / 2;
    const std::vector<unsigned long> corner =
        GrabRectangle(display, window, vx + vw - width, vy + vh - height, width, height);
    if (corner.size() != size_t(width) * size_t(height)) return area;
    int top = height;
    for (int y = 0; y < height; ++y)
        if (IsInfoBoxFill(corner[size_t(y) * width + (width - 10)])) {
            ++area.rows;
            if (y < top) top = y;
        }
    for (int y = top; y < height; ++y)
        for (int x = 0; x < width - 6; ++x) {
            const unsigned long p = corner[size_t(y) * width + x];
            // On a row of the box (the box is wider than the grab) but not
            // fill: a letter, in the header or the (white) text colour.
            if (!IsInfoBoxFill(p) && IsInfoBoxFill(corner[size_t(y) * width + (width - 10)]) && x > 20)
                ++area.textPixels;
        }
    return area;
}

}  // namespace viewitemse2e

using namespace viewitemse2e;

TEST_F(VornOnDisplay, TheInfoBoxShowsAtTheBottomRightAndGrowsWithAFringeResult) {
    if (sample.empty()) GTEST_SKIP() << "no bundled sample";
    InfoBoxArea plain;
    RunWithScript(display, "open " + sample + "\n", [&](Window window) {
        ASSERT_FALSE(SettledView(display, window).empty()) << "the model was not drawn";
        WaitUntil([&] { return (plain = FindInfoBox(display, window)).rows > 0; });
    });
    EXPECT_GT(plain.rows, 10);
    EXPECT_GT(plain.textPixels, 20) << "the title line";

    InfoBoxArea fringe;
    RunWithScript(display, "open " + sample + "\nresults fringe GLOBAL, NODE, Displacement length\n",
                  [&](Window window) {
                      ASSERT_FALSE(SettledView(display, window).empty()) << "the model was not drawn";
                      WaitUntil([&] { return (fringe = FindInfoBox(display, window)).rows > plain.rows; });
                  });
    EXPECT_GT(fringe.rows, plain.rows);
    EXPECT_GT(fringe.textPixels, plain.textPixels);
}

TEST_F(VornOnDisplay, DisplayBgcolorMakesTheViewBackgroundBlue) {
    if (sample.empty()) GTEST_SKIP() << "no bundled sample";
    RunWithScript(display, "open " + sample + "\ndisplay bgcolor 0 0 255\n", [&](Window window) {
        int vx = 0, vy = 0, vw = 0, vh = 0;
        ASSERT_TRUE(ViewRectangle(display, window, &vx, &vy, &vw, &vh));
        // The top band right of the legend and left of the title's end is
        // clear of the model, the texts, the legend, the info box and the
        // cube; so is the strip above the info box at the right.
        auto isBlue = [](unsigned long p) { return p == 0x0000ff; };
        std::vector<unsigned long> band, strip;
        const bool blue = WaitUntil([&] {
            band = GrabRectangle(display, window, vx + vw / 3, vy + 2, vw / 3, 20);
            strip = GrabRectangle(display, window, vx + vw - 60, vy + vh / 3, 50, 40);
            return !band.empty() && !strip.empty() && CountPixels(band, isBlue) == int(band.size()) &&
                   CountPixels(strip, isBlue) == int(strip.size());
        });
        EXPECT_TRUE(blue) << std::hex << (band.empty() ? 0ul : band[0]) << " " << (strip.empty() ? 0ul : strip[0]);
    });
}
