// End to end: "display hiddenlines" and "display outline" against "display
// lines" on a flat plate of 4 x 2 shells seen from above. Hidden lines hide
// nothing there, so they show every edge that lines show; the outline is the
// plate's border.
#include <string>

#include "TestSupport.h"
#include "VornOnDisplaySupport.h"

using namespace vorne2e;

namespace drawstylese2e {

// A result file of a plate of 4 x 2 unit shells in z = 0 over a grid of
// 5 x 3 nodes that neighbouring shells share, in one red part.
std::string PlateFile() {
    std::string text = "VORNSTD 1\nNODES 15\n";
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 5; ++i)
            text += std::to_string(1 + 5 * j + i) + " " + std::to_string(i) + " " + std::to_string(j) + " 0 0\n";
    text += "ELEMENTS 8\n";
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 4; ++i) {
            const int n = 1 + 5 * j + i;
            text += std::to_string(101 + 4 * j + i) + " SHELL 4 " + std::to_string(n) + " " + std::to_string(n + 1) +
                    " " + std::to_string(n + 6) + " " + std::to_string(n + 5) + " 1\n";
        }
    text += "PARTS 1\n1 0 255 0 0 0 0 Plate\nPOLYGONS 8\n";
    for (int e = 0; e < 8; ++e) text += "1 " + std::to_string(101 + e) + " 1 2 3 4\n";
    return text + "END\n";
}

bool IsLineColour(unsigned long p) { return Red(p) > 150 && Green(p) < 80 && Blue(p) < 80; }

// The pixels of the plate's lines in the 3D view, drawn in the style (a
// "display" keyword) from above, once the picture shows lines only (not the
// filled surface it starts with) and has settled; -1 when it never did.
int LinePixels(Display* display, const std::string& file, const std::string& style) {
    int lines = -1;
    RunWithScript(display, "open " + file + "\nview from z\ndisplay " + style + "\n", [&](Window window) {
        int x = 0, y = 0, width = 0, height = 0;
        ASSERT_TRUE(ViewRectangle(display, window, &x, &y, &width, &height));
        std::vector<unsigned long> last;
        WaitUntil([&] {
            std::vector<unsigned long> now = GrabRectangle(display, window, x, y, width, height);
            const int count = CountPixels(now, IsLineColour);
            // A surface covers a good part of the view; lines a thin share.
            const bool done = count > 50 && count < width * height / 40 && now == last;
            if (done) lines = count;
            last = std::move(now);
            return done;
        });
    });
    return lines;
}

}  // namespace drawstylese2e

using namespace drawstylese2e;

// The 4 x 2 shell plate seen from above, against its drawing as lines:
// hidden lines show every edge (nothing hides an edge of a flat plate); the
// outline shows its border, 12 of its 22 units of edge, not the edges between
// the shells, although every shell end has a surface vertex of its own.
TEST_F(VornOnDisplay, FlatPlateHiddenLinesShowEveryEdgeAndItsOutlineTheBorder) {
    vorntest::TempDir folder;
    const std::string plate = folder.File("plate.raf");
    ASSERT_TRUE(vorntest::WriteFile(plate, PlateFile()));
    const int lines = LinePixels(display, plate, "lines");
    ASSERT_GT(lines, 0) << "the plate was not drawn as lines";
    const int hidden = LinePixels(display, plate, "hiddenlines");
    EXPECT_GE(hidden, lines * 9 / 10) << "hidden lines " << hidden << ", lines " << lines;
    EXPECT_LE(hidden, lines * 11 / 10) << "hidden lines " << hidden << ", lines " << lines;
    const int outline = LinePixels(display, plate, "outline");
    ASSERT_GT(outline, 0) << "the plate was not drawn as its outline";
    EXPECT_GE(outline, lines * 12 / 22 * 8 / 10) << "outline " << outline << ", lines " << lines;
    EXPECT_LE(outline, lines * 12 / 22 * 12 / 10) << "outline " << outline << ", lines " << lines;
}
