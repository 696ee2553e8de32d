// The animation dialogs in the running program: the animation control
// shows for the mode-shape animation and its Pause and Play stop and start
// the view, the export writes an AVI file and leaves no frame behind, the
// step range dialog opens from the Results menu, a displacement scale of 50
// changes the model and a new scale reaches every frame of a mode shape.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "VornOnDisplaySupport.h"

using namespace vorne2e;

namespace animatione2e {

std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir))
            if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..") names.push_back(entry->d_name);
        closedir(dir);
    }
    return names;
}

}  // namespace animatione2e

using namespace animatione2e;

class VornAnimationOnDisplay : public VornOnDisplay {};

TEST_F(VornAnimationOnDisplay, ControlShowsAndTheAnimationExportsAsAvi) {
    if (sample.empty()) GTEST_SKIP() << "no bundled sample";
    vorntest::TempDir out;
    RunWithScript(display, "open " + sample + "\nresults modeshape 1\n", [&](Window window) {
        WaitUntil([&] { return ModelPixels(display, window) >= 50; });
        const Window control = OpenFromMenu(display, window, XK_w, XK_a, "Animation Control");
        ASSERT_NE(control, 0u) << "the animation control did not show";

        // The export: the file name field has the focus; Return is "Export AVI".
        const Window exportDialog = OpenFromMenu(display, window, XK_r, XK_v, "AVI Export");
        ASSERT_NE(exportDialog, 0u);
        const std::string path = out.File("movie.avi");
        FocusedKey(display, exportDialog, XK_a, ControlMask);
        FocusedText(display, exportDialog, path + "\n");
        const Window done = WaitForWindow(display, "Animation export");
        ASSERT_NE(done, 0u) << "no completion message";
        FocusedKey(display, done, XK_Return);
        const std::string avi = vorntest::ReadFile(path);
        ASSERT_GT(avi.size(), 64u);
        EXPECT_EQ(avi.compare(0, 4, "RIFF"), 0);
        EXPECT_EQ(avi.compare(8, 4, "AVI "), 0);
        const size_t avih = avi.find("avih");
        ASSERT_NE(avih, std::string::npos);
        uint32_t frames = 0;
        std::memcpy(&frames, avi.data() + avih + 8 + 16, 4);
        EXPECT_GE(frames, 21u) << "2 x 10 + 1 mode-shape frames";
        for (const std::string& name : FolderEntries(out.Path()))
            EXPECT_EQ(name.rfind("vuv_", 0), std::string::npos) << name;
    });
}

TEST_F(VornAnimationOnDisplay, StepRangeOpensFromTheResultsMenu) {
    if (sample.empty()) GTEST_SKIP() << "no bundled sample";
    RunWithScript(display, "open " + sample + "\n", [&](Window window) {
        ASSERT_FALSE(SettledView(display, window).empty());
        EXPECT_NE(OpenFromMenu(display, window, XK_r, XK_t, "Step Range"), 0u);
    });
}

TEST_F(VornAnimationOnDisplay, DisplacementScalingChangesTheModel) {
    if (sample.empty()) GTEST_SKIP() << "no bundled sample";
    RunWithScript(display, "open " + sample + "\nresults step 4\n", [&](Window window) {
        const std::vector<unsigned long> before = SettledView(display, window);
        ASSERT_FALSE(before.empty());
        const Window scale = OpenFromMenu(display, window, XK_r, XK_s, "Scale Displacements");
        ASSERT_NE(scale, 0u);
        FocusedKey(display, scale, XK_a, ControlMask);
        FocusedText(display, scale, "50\n");
        EXPECT_TRUE(WaitUntil([&] {
            const std::vector<unsigned long> now = SettledView(display, window);
            return !now.empty() && now != before;
        })) << "the scaled displacements did not change the model";
    });
}

namespace animatione2e {

// The animation control's picture: its slider and its frame number.
std::vector<unsigned long> GrabControl(Display* display, Window control) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, control, &attributes)) return {};
    return GrabRectangle(display, control, 0, 0, attributes.width, attributes.height);
}

// Waits until the control has shown `changes` new frames, each picture
// differing from the one before; false when the deadline passed first. The
// longest time between two of them goes to `longest`: the pace of the
// animation on this machine, however busy it is.
bool WaitForFrames(Display* display, Window control, int changes, Clock::duration* longest) {
    std::vector<unsigned long> last = GrabControl(display, control);
    auto since = Clock::now();
    *longest = Clock::duration::zero();
    for (int seen = 0; seen < changes; ++seen) {
        std::vector<unsigned long> now;
        if (!WaitUntil([&] {
                now = GrabControl(display, control);
                return !now.empty() && !last.empty() && now != last;
            }))
            return false;
        *longest = std::max(*longest, Clock::now() - since);
        since = Clock::now();
        last = std::move(now);
    }
    return true;
}

// Whether the control keeps one picture for `still`: several times the
// longest a playing animation took for a frame here, so that a paused one
// is told from a slow one.
bool StaysStill(Display* display, Window control, Clock::duration still) {
    const std::vector<unsigned long> first = GrabControl(display, control);
    const auto until = Clock::now() + still;
    while (Clock::now() < until) {
        Pause();
        if (first.empty() || GrabControl(display, control) != first) return false;
    }
    return true;
}

}  // namespace animatione2e

TEST_F(VornAnimationOnDisplay, PauseStopsTheViewAndPlayStartsItAgain) {
    if (sample.empty()) GTEST_SKIP() << "no bundled sample";
    RunWithScript(display, "open " + sample + "\nresults modeshape 1\n", [&](Window window) {
        WaitUntil([&] { return ModelPixels(display, window) >= 50; });
        const Window control = OpenFromMenu(display, window, XK_w, XK_a, "Animation Control");
        ASSERT_NE(control, 0u) << "the animation control did not show";
        // The dialog wholly on the screen, so that its slider and frame
        // number can be read.
        XWindowAttributes screen, dialog;
        ASSERT_TRUE(XGetWindowAttributes(display, DefaultRootWindow(display), &screen));
        ASSERT_TRUE(XGetWindowAttributes(display, control, &dialog));
        XMoveWindow(display, control, screen.width - dialog.width, 0);
        XSync(display, False);
        // Playing: the control goes from frame to frame, at whatever pace
        // this machine draws them.
        Clock::duration pace{};
        ASSERT_TRUE(WaitForFrames(display, control, 3, &pace)) << "the mode shape does not play";
        const Clock::duration still = std::max<Clock::duration>(std::chrono::seconds(2), 4 * pace);

        // The buttons sit at fixed places of the dialog's layout: Pause in
        // the middle of the upper row, Play at the right of the lower one.
        SendClick(display, control, 49, 77);
        EXPECT_TRUE(WaitUntil([&] { return StaysStill(display, control, still); })) << "Pause did not stop the view";
        SendClick(display, control, 75, 102);
        EXPECT_TRUE(WaitForFrames(display, control, 2, &pace)) << "Play did not start the view again";
    });
}

namespace animatione2e {

// The view once the start-up script has run and the Scale Displacements
// dialog has applied `factor` and been closed again; empty when it never
// settled. The dialog opens only once the script is done, and it is gone
// only after its Apply has run.
std::vector<unsigned long> ViewAfterScaling(Display* display, const std::string& script, const std::string& factor) {
    std::vector<unsigned long> view;
    RunWithScript(display, script, [&](Window window) {
        const Window scale = OpenFromMenu(display, window, XK_r, XK_s, "Scale Displacements");
        ASSERT_NE(scale, 0u);
        FocusedKey(display, scale, XK_a, ControlMask);
        FocusedText(display, scale, factor + "\n");
        FocusedKey(display, scale, XK_Escape);
        ASSERT_TRUE(WaitUntil([&] { return FindWindows(display, "Scale Displacements").empty(); }))
            << "the dialog did not close";
        view = SettledView(display, window);
    });
    return view;
}

int DifferingPixels(const std::vector<unsigned long>& a, const std::vector<unsigned long>& b) {
    if (a.size() != b.size()) return static_cast<int>(std::max(a.size(), b.size()));
    int count = 0;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) ++count;
    return count;
}

}  // namespace animatione2e

// Mode-shape frame 10 of 21 (near the far swing), reached with the
// animation control's steps: with the scale changed while the mode shape
// plays it shows what the frames made at that scale show, not the frame
// made at the old scale.
TEST_F(VornAnimationOnDisplay, NewDisplacementScaleReachesTheModeShapeFramesAlreadyMade) {
    if (sample.empty()) GTEST_SKIP() << "no bundled sample";
    std::string steps = "anim stop\n";
    for (int i = 0; i < 10; ++i) steps += "anim stepforward\n";
    const std::string open = "open " + sample + "\nresults modeshape 1\n";
    const std::vector<unsigned long> unscaled = ViewAfterScaling(display, open + steps, "1");
    const std::vector<unsigned long> scaledLater = ViewAfterScaling(display, open + steps, "3");
    // The same scale before the frames are made again.
    const std::vector<unsigned long> madeScaled =
        ViewAfterScaling(display, open + "results scaledisplacements 3\nresults modeshape 1\n" + steps, "3");
    ASSERT_FALSE(unscaled.empty());
    ASSERT_FALSE(scaledLater.empty());
    ASSERT_FALSE(madeScaled.empty());
    const int model = ModelPixelCount(madeScaled);
    ASSERT_GT(DifferingPixels(unscaled, madeScaled), model / 10) << "the scale does not show in this frame";
    EXPECT_LE(DifferingPixels(scaledLater, madeScaled), model / 100)
        << "the frame keeps the displacements of the old scale";
}
