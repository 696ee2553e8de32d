// The animation dialogs in the running program: the animation control
// shows for the mode-shape animation and its Pause and Play stop and start
// the view, the export writes an AVI file and leaves no frame behind, the
// step range dialog opens from the Results menu, a displacement scale of 50
// changes the model and a new scale reaches every frame of a mode shape.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>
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

// The view and the animation control's slider and frame number, grabbed
// together; the dialog's part tells apart mode-shape frames that look alike.
std::vector<unsigned long> GrabViewAndControl(Display* display, Window window, Window control) {
    std::vector<unsigned long> both = GrabView(display, window);
    XWindowAttributes attributes;
    if (both.empty() || !XGetWindowAttributes(display, control, &attributes)) return {};
    const std::vector<unsigned long> dialog = GrabRectangle(display, control, 0, 0, attributes.width, attributes.height);
    if (dialog.empty()) return {};
    both.insert(both.end(), dialog.begin(), dialog.end());
    return both;
}

// Whether two grabs a second apart differ.
bool Moves(Display* display, Window window, Window control) {
    const std::vector<unsigned long> first = GrabViewAndControl(display, window, control);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const std::vector<unsigned long> second = GrabViewAndControl(display, window, control);
    return !first.empty() && !second.empty() && first != second;
}

// Whether three grabs a second apart agree: a mode shape passes through
// equal pictures, so one agreeing pair alone does not show a stop.
bool StaysStill(Display* display, Window window, Window control) {
    const std::vector<unsigned long> first = GrabViewAndControl(display, window, control);
    for (int i = 0; i < 2; ++i) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        if (first.empty() || GrabViewAndControl(display, window, control) != first) return false;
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
        // The dialog wholly on the screen, above the part of the view that
        // is grabbed, so that its slider can be read too.
        XWindowAttributes screen, dialog;
        ASSERT_TRUE(XGetWindowAttributes(display, DefaultRootWindow(display), &screen));
        ASSERT_TRUE(XGetWindowAttributes(display, control, &dialog));
        XMoveWindow(display, control, screen.width - dialog.width, 0);
        XSync(display, False);
        ASSERT_TRUE(WaitUntil([&] { return Moves(display, window, control); })) << "the mode shape does not play";
        ASSERT_FALSE(StaysStill(display, window, control)) << "the mode shape stands still before Pause";

        // The buttons sit at fixed places of the dialog's layout: Pause in
        // the middle of the upper row, Play at the right of the lower one.
        SendClick(display, control, 49, 77);
        EXPECT_TRUE(WaitUntil([&] { return StaysStill(display, window, control); })) << "Pause did not stop the view";
        SendClick(display, control, 75, 102);
        EXPECT_TRUE(WaitUntil([&] { return Moves(display, window, control); })) << "Play did not start the view again";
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
