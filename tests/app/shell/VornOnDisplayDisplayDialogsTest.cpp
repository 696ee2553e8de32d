// End to end: the program on the X display with the bundled sample, driven
// through the "Results" dock, the fringe range, vector settings and part
// attributes dialogs with the keyboard, as a user would, and judged on the
// pixels of its view and of the dialogs.
#include <cstdio>
#include <sstream>

#include "VornOnDisplaySupport.h"

using namespace vorne2e;

// Runs one at a time, like every test that starts the program.
class VornDisplayDialogsOnDisplay : public VornOnDisplay {};

namespace displaydialogse2e {

// The largest value of the sample's "Displacement length" over all steps,
// read from the file; 0 when the file has none.
float LargestDisplacementLength(const std::string& path) {
    std::istringstream in(vorntest::ReadFile(path));
    std::string line;
    int entry = 0, entries = 0;
    float largest = 0.0f;
    while (std::getline(in, line)) {
        int count = 0;
        if (std::sscanf(line.c_str(), "RESULTS %d", &count) == 1) {
            // Entry lines "category location format mapping sub-count name",
            // each followed by its sub-result names.
            for (int i = 0; i < count && std::getline(in, line); ++i) {
                ++entries;
                if (line.find("Displacement length") != std::string::npos) entry = entries;
                int c = 0, l = 0, f = 0, subs = 0;
                char mapping[32] = "";
                if (std::sscanf(line.c_str(), "%d %d %d %31s %d", &c, &l, &f, mapping, &subs) == 5)
                    for (int k = 0; k < subs && std::getline(in, line); ++k) {
                    }
            }
            continue;
        }
        int values = 0, at = 0;
        if (entry > 0 && std::sscanf(line.c_str(), "VALUES %d %d", &at, &values) == 2 && at == entry) {
            for (int i = 0; i < values && std::getline(in, line); ++i) {
                int node = 0;
                float value = 0.0f;
                if (std::sscanf(line.c_str(), "%d %f", &node, &value) == 2 && value > largest) largest = value;
            }
        }
    }
    return largest;
}

bool IsMagenta(unsigned long pixel) { return Red(pixel) >= 200 && Green(pixel) <= 60 && Blue(pixel) >= 200; }

// A pixel of the fringe colours: strongly saturated, unlike the lit parts,
// the grey text and the white background.
bool IsFringeColour(unsigned long pixel) {
    const int r = Red(pixel), g = Green(pixel), b = Blue(pixel);
    const int high = std::max(r, std::max(g, b)), low = std::min(r, std::min(g, b));
    return high >= 150 && high - low >= 120 && !IsMagenta(pixel);
}

// The strip of the left dock where the trees' check boxes stand, clear of
// the dialogs centred on the window.
std::vector<unsigned long> CheckBoxStrip(Display* display, Window window) {
    std::vector<unsigned long> strip;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) return strip;
    const int left = attributes.width * 2 / 100, width = attributes.width * 5 / 100;
    const int top = attributes.height * 15 / 100, height = attributes.height * 90 / 100 - top;
    XImage* image = XGetImage(display, window, left, top, static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    if (!image) return strip;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) strip.push_back(XGetPixel(image, x, y) & 0xffffff);
    XDestroyImage(image);
    return strip;
}

// Dark pixels: text, tree branches and the ticks of check boxes.
int DarkPixels(const std::vector<unsigned long>& pixels) {
    return CountPixels(pixels, [](unsigned long p) { return Red(p) < 90 && Green(p) < 90 && Blue(p) < 90; });
}

// A point of the window at fractions of its size.
void ClickAt(Display* display, Window window, double fx, double fy) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) return;
    SendClick(display, window, static_cast<int>(attributes.width * fx), static_cast<int>(attributes.height * fy));
}

// Focus in the results tree (a click into its empty part), then the keys.
void KeysInResultsTree(Display* display, Window window, const std::vector<KeySym>& keys) {
    FocusWindow(display, window);
    ClickAt(display, window, 0.05, 0.6);
    for (KeySym key : keys) SendKey(display, window, key);
}

// The runs of columns in which two pictures of a window differ (a column
// or two alike inside a run do not end it): first and last column of each,
// from the left.
std::vector<std::pair<int, int>> ChangedColumns(const Picture& a, const Picture& b) {
    std::vector<std::pair<int, int>> runs;
    if (a.width != b.width || a.height != b.height) return runs;
    for (int x = 0; x < a.width; ++x) {
        bool changed = false;
        for (int y = 0; y < a.height && !changed; ++y) changed = a.At(x, y) != b.At(x, y);
        if (!changed) continue;
        if (!runs.empty() && runs.back().second >= x - 3)
            runs.back().second = x;
        else
            runs.push_back({x, x});
    }
    return runs;
}

// The window's picture once two grabs agree and differ from `other`; empty
// when that never happens.
Picture SettledPicture(Display* display, Window window, const Picture& other = Picture()) {
    Picture last, now;
    const bool settled = WaitUntil([&] {
        now = Grab(display, window);
        const bool done = now.width > 0 && now == last && !(now == other);
        last = now;
        return done;
    });
    return settled ? now : Picture();
}

}  // namespace displaydialogse2e

using namespace displaydialogse2e;

TEST_F(VornDisplayDialogsOnDisplay, ResultsDockAndDisplayDialogsChangeTheView) {
    if (sample.empty()) GTEST_SKIP() << "no bundled sample";
    const float largest = LargestDisplacementLength(sample);
    ASSERT_GT(largest, 0.0f);
    RunProgram(display, sample, [&](Window window) {
        const std::vector<unsigned long> plain = SettledView(display, window);
        ASSERT_FALSE(plain.empty()) << "the sample was not drawn";
        // The parts' legend has saturated colours of its own.
        const int plainFringe = CountPixels(plain, IsFringeColour);

        // "Displacement length" activated with the keyboard: the last top-level
        // entry (GLOBAL), its location, its first result.
        KeysInResultsTree(display, window, {XK_Home, XK_End, XK_Right, XK_Down, XK_Right, XK_Down, XK_Return});
        const std::vector<unsigned long> fringes = WaitForView(
            display, window,
            [&](const std::vector<unsigned long>& v) { return CountPixels(v, IsFringeColour) >= plainFringe + 500; });
        ASSERT_FALSE(fringes.empty()) << "no fringe colours appeared";

        // The fringe range 0 to a tenth of the largest value recolours them.
        const Window range = OpenFromMenu(display, window, XK_r, XK_r, "Set Fringe Range");
        ASSERT_NE(range, 0u) << "the fringe range dialog did not show";
        char max[32];
        std::snprintf(max, sizeof max, "%g", double(largest) / 10.0);
        SendKey(display, range, XK_a, ControlMask);
        TypeText(display, range, max);
        SendKey(display, range, XK_Tab);
        SendKey(display, range, XK_a, ControlMask);
        TypeText(display, range, "0");
        SendKey(display, range, XK_Return);
        SendKey(display, range, XK_Escape);
        const std::vector<unsigned long> ranged = WaitForView(
            display, window,
            [&](const std::vector<unsigned long>& v) { return v != fringes && CountPixels(v, IsFringeColour) >= 500; });
        ASSERT_FALSE(ranged.empty()) << "the fringe range changed nothing";

        // Ticking "Velocity" (the first vector result) draws magenta vectors.
        KeysInResultsTree(display, window, {XK_Home, XK_Right, XK_Down, XK_Right, XK_Down, XK_space});
        const std::vector<unsigned long> thin = WaitForView(
            display, window, [](const std::vector<unsigned long>& v) { return CountPixels(v, IsMagenta) >= 20; });
        ASSERT_FALSE(thin.empty()) << "no vectors appeared";
        const int thinCount = CountPixels(thin, IsMagenta);

        // Width 5 in the vector settings: more magenta.
        const Window vectors = OpenFromMenu(display, window, XK_v, XK_s, "Vector Settings");
        ASSERT_NE(vectors, 0u) << "the vector settings dialog did not show";
        SendKey(display, vectors, XK_Tab);
        SendKey(display, vectors, XK_Tab);
        SendKey(display, vectors, XK_a, ControlMask);
        TypeText(display, vectors, "5");
        SendKey(display, vectors, XK_a, Mod1Mask);
        SendKey(display, vectors, XK_Escape);
        const std::vector<unsigned long> wide = WaitForView(display, window, [&](const std::vector<unsigned long>& v) {
            return CountPixels(v, IsMagenta) >= thinCount * 3 / 2;
        });
        ASSERT_FALSE(wide.empty()) << "the wider vectors did not show (" << thinCount << " magenta pixels before)";

        // The "Parts" dock shows its boxes; "Slab" hidden in the part
        // attributes with Auto Apply on takes its pixels away and unticks
        // its box.
        const std::vector<unsigned long> resultsStrip = CheckBoxStrip(display, window);
        ClickAt(display, window, 0.315, 0.954);
        std::vector<unsigned long> partsStrip;
        ASSERT_TRUE(WaitUntil([&] {
            std::vector<unsigned long> now = CheckBoxStrip(display, window);
            const bool settled = now != resultsStrip && now == partsStrip;
            partsStrip = std::move(now);
            return settled;
        })) << "the Parts dock did not show";
        const int darkBefore = DarkPixels(partsStrip);
        const int modelBefore = ModelPixelCount(wide);
        const Window parts = OpenFromMenu(display, window, XK_d, XK_a, "Part Attributes");
        ASSERT_NE(parts, 0u) << "the part attributes dialog did not show";
        TypeText(display, parts, "s");
        SendKey(display, parts, XK_u, Mod1Mask);
        SendKey(display, parts, XK_v, Mod1Mask);
        SendKey(display, parts, XK_Escape);
        const std::vector<unsigned long> hidden =
            WaitForView(display, window,
                        [&](const std::vector<unsigned long>& v) { return ModelPixelCount(v) <= modelBefore - 2000; });
        ASSERT_FALSE(hidden.empty()) << "the slab stayed (" << modelBefore << " model pixels before)";
        EXPECT_TRUE(WaitUntil([&] { return DarkPixels(CheckBoxStrip(display, window)) < darkBefore; }))
            << "the slab's box in the Parts dock stayed ticked";
    });
}

// The part attributes dialog at its opening size: its transparency slider,
// moved from one end to the other with the keyboard, sweeps a wide stretch
// of the window (the handle and the groove's fill), and its value label,
// right of it, changes with the keys.
TEST_F(VornDisplayDialogsOnDisplay, PartTransparencySliderIsWideAndItsLabelFollowsTheKeys) {
    if (sample.empty()) GTEST_SKIP() << "no bundled sample";
    RunProgram(display, sample, [&](Window window) {
        ASSERT_FALSE(SettledView(display, window).empty()) << "the sample was not drawn";
        const Window parts = OpenFromMenu(display, window, XK_d, XK_a, "Part Attributes");
        ASSERT_NE(parts, 0u) << "the part attributes dialog did not show";
        // Wholly on the screen, to be grabbed.
        XWindowAttributes attributes;
        ASSERT_TRUE(XGetWindowAttributes(display, parts, &attributes));
        XMoveWindow(display, parts, DisplayWidth(display, DefaultScreen(display)) - attributes.width, 0);
        XSync(display, False);
        // "Transparent" ticked (the shortcut clicks it a moment later)
        // enables the slider, next in the focus chain.
        const Picture opened = SettledPicture(display, parts);
        ASSERT_GT(opened.width, 0) << "the dialog was not drawn";
        SendKey(display, parts, XK_t, Mod1Mask);
        ASSERT_GT(SettledPicture(display, parts, opened).width, 0) << "Transparent was not ticked";
        SendKey(display, parts, XK_Tab);
        SendKey(display, parts, XK_Home);
        const Picture opaque = SettledPicture(display, parts);
        ASSERT_GT(opaque.width, 0) << "the dialog was not drawn";
        SendKey(display, parts, XK_End);
        const Picture transparent = SettledPicture(display, parts, opaque);
        ASSERT_GT(transparent.width, 0) << "the slider did not move";
        const std::vector<std::pair<int, int>> runs = ChangedColumns(opaque, transparent);
        ASSERT_FALSE(runs.empty());
        std::string seen;
        for (const auto& run : runs) seen += " " + std::to_string(run.first) + "-" + std::to_string(run.second);
        // The slider's sweep, then the label beside it.
        ASSERT_GE(runs.size(), 2u) << "the value label did not change:" << seen;
        const auto& sweep = runs[runs.size() - 2];
        EXPECT_GE(sweep.second - sweep.first + 1, 150) << "columns changed:" << seen;
    });
}
