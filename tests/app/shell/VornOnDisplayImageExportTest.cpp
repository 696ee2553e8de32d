// The view's picture on the clipboard: "Copy Image To Clipboard" from the
// File menu puts an image of the view's size that matches the grabbed view,
// and a rubber band dragged upwards over part of the model copies exactly
// those pixels; the program writes no trace file into its working folder.
#include <QImage>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "VornOnDisplaySupport.h"

using namespace vorne2e;

namespace imageexporte2e {

// Polls the clipboard until it holds an image of the size.
QImage WaitForClipboardImage(Display* display, int width, int height) {
    QImage image;
    WaitUntil([&] {
        const std::string png = ClipboardData(display, "image/png");
        image = QImage::fromData(reinterpret_cast<const uchar*>(png.data()), static_cast<int>(png.size()), "PNG");
        return image.width() == width && image.height() == height;
    });
    return image;
}

// Pixels of the image that differ from the grab (row by row from the top,
// 0xRRGGBB) by more than a few levels in a channel.
int DifferingPixels(const QImage& image, const std::vector<unsigned long>& grab, int width, int height) {
    if (grab.size() != static_cast<size_t>(width) * height) return width * height;
    int differing = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const QRgb a = image.pixel(x, y);
            const unsigned long b = grab[static_cast<size_t>(y) * width + x];
            if (std::abs(qRed(a) - Red(b)) > 3 || std::abs(qGreen(a) - Green(b)) > 3 ||
                std::abs(qBlue(a) - Blue(b)) > 3)
                ++differing;
        }
    return differing;
}

// Chooses a File menu entry by its mnemonic.
void ChooseFromFileMenu(Display* display, Window window, KeySym entry) {
    FocusWindow(display, window);
    const int before = ViewableTopLevelWindows(display);
    SendKey(display, window, XK_f, Mod1Mask);
    WaitUntil([&] { return ViewableTopLevelWindows(display) > before; });
    SendKey(display, window, entry);
}

}  // namespace imageexporte2e

using namespace imageexporte2e;

TEST_F(VornOnDisplay, CopiedImagesOfTheViewAndOfARubberBandMatchTheWindow) {
    vorntest::TempDir config;
    vorntest::TempDir work;
    const pid_t pid = StartVorn(config, sample, false, {}, std::string(), work.Path());
    ASSERT_GT(pid, 0);
    ProgramGuard guard(pid);
    const Window window = WaitForMainWindow(display, pid);
    ASSERT_NE(window, 0u);
    guard.Watch(display, window);
    ASSERT_FALSE(SettledView(display, window).empty()) << "the view never showed the model";
    int vx = 0, vy = 0, vw = 0, vh = 0;
    ASSERT_TRUE(ViewRectangle(display, window, &vx, &vy, &vw, &vh));
    const std::vector<unsigned long> view = GrabRectangle(display, window, vx, vy, vw, vh);

    // The whole view.
    ChooseFromFileMenu(display, window, XK_m);
    const QImage whole = WaitForClipboardImage(display, vw, vh);
    ASSERT_EQ(whole.width(), vw);
    ASSERT_EQ(whole.height(), vh);
    EXPECT_LE(DifferingPixels(whole, view, vw, vh), vw * vh / 200);

    // A band dragged upwards over a corner of the model and the background
    // beside it.
    ChooseFromFileMenu(display, window, XK_r);
    const int x0 = vw / 2 - 160, y0 = vh / 2 + 40, x1 = vw / 2 + 40, y1 = vh / 2 - 130;
    WaitUntil([&] { return ViewableTopLevelWindows(display) >= 0; });
    SettledView(display, window);
    SendDrag(display, window, vx + x0, vy + y0, vx + x1, vy + y1);
    const int bw = x1 - x0 + 1, bh = y0 - y1 + 1;
    const QImage band = WaitForClipboardImage(display, bw, bh);
    ASSERT_EQ(band.width(), bw);
    ASSERT_EQ(band.height(), bh);
    std::vector<unsigned long> expected;
    for (int y = y1; y <= y0; ++y)
        for (int x = x0; x <= x1; ++x) expected.push_back(view[static_cast<size_t>(y) * vw + x]);
    EXPECT_LE(DifferingPixels(band, expected, bw, bh), bw * bh / 200);
    EXPECT_GT(ModelPixelCount(expected), bw * bh / 10) << "the band lies over the model";
    EXPECT_GT(CountPixels(expected, IsBackground), bw * bh / 10) << "the band holds background too";

    guard.End();
    EXPECT_FALSE(vorntest::FileExists(work.File("APItrace.txt")));
}
