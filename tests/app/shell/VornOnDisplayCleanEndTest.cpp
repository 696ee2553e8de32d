// Roads of the running program that once broke its heap, each driven as a
// user drives it and ended by closing the main window, which must end the
// program with status 0: the animation export dialog while the animation
// plays (an image sequence written into a folder; an AVI export answered No
// when its file exists), and a start-up command file that runs a second one
// by name.
//
// A broken heap shows at the latest when the program frees its last blocks
// at the end. The test run starts the optimised program under the C
// library's heap checks (scripts/run-tests.sh), and scripts/memcheck.sh
// under valgrind, both of which see writes that the sanitizers do not: those
// made inside the OpenGL, X and Qt libraries.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "VornOnDisplaySupport.h"

using namespace vorne2e;

namespace cleanende2e {

// The file the export dialog suggests for a result file: its name with
// "_export.avi" in place of ".raf", in its folder.
std::string DefaultAviName(const std::string& model) { return model.substr(0, model.size() - 4) + "_export.avi"; }

std::vector<std::string> FilesStartingWith(const std::string& folder, const std::string& prefix) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir))
            if (std::string(entry->d_name).rfind(prefix, 0) == 0) names.push_back(entry->d_name);
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace cleanende2e

using namespace cleanende2e;

class VornCleanEndOnDisplay : public VornOnDisplay {
protected:
    // Starts the program in `work` with a start-up command file that opens
    // the model and goes on with `script`, hands its main window to `drive`
    // once the view is drawn, then closes the main window and expects the
    // program to end with status 0.
    void RunAndClose(const std::string& script, const std::function<void(Window)>& drive) {
        vorntest::TempDir folder;
        const std::string startup = folder.File("startup.pff");
        ASSERT_TRUE(vorntest::WriteFile(startup, "open " + model + "\n" + script));
        RunOptions options;
        options.checkedEnd = true;
        options.workingFolder = work.Path();
        RunProgram(
            display, startup,
            [&](Window window) {
                ASSERT_TRUE(WaitUntil([&] { return ModelPixels(display, window) >= 50; }))
                    << "the view was never drawn";
                drive(window);
            },
            options);
    }

    // Opens the animation export dialog from the Results menu.
    Window OpenExportDialog(Window window) { return OpenFromMenu(display, window, XK_r, XK_v, "AVI Export"); }

    // Closes the export dialog with Escape and waits until it has gone.
    void CloseExportDialog(Window dialog) {
        FocusedKey(display, dialog, XK_Escape);
        EXPECT_TRUE(WaitUntil([&] { return FindWindows(display, "AVI Export").empty(); }))
            << "the export dialog did not close";
    }

    void SetUp() override {
        VornOnDisplay::SetUp();
        if (IsSkipped()) return;
        // The model's folder becomes the program's current folder when it
        // opens: the model is copied into the test's folder.
        const std::string bytes = vorntest::ReadFile(sample);
        ASSERT_FALSE(bytes.empty());
        model = work.File(sample.substr(sample.rfind('/') + 1));
        ASSERT_TRUE(vorntest::WriteFile(model, bytes));
    }

    vorntest::TempDir work;
    std::string model;
};

// With the animation playing, the dialog's "Export Images ..." writes the
// four frames of the sample's animation into the folder chosen (the
// program's working folder, where the folder dialog opens) and says so.
TEST_F(VornCleanEndOnDisplay, ImageSequenceExportWhileAnimating) {
    RunAndClose("results animate\n", [&](Window window) {
        const Window dialog = OpenExportDialog(window);
        ASSERT_NE(dialog, 0u) << "the export dialog did not show";
        // "Export Images ..." is the first button of the bottom row, inside
        // the dialog's margin of 11 pixels.
        XWindowAttributes attributes;
        ASSERT_TRUE(XGetWindowAttributes(display, dialog, &attributes));
        SendClick(display, dialog, 30, attributes.height - 24);
        const Window folderDialog = WaitForNewWindow(display, "Select Folder for Image Export");
        ASSERT_NE(folderDialog, 0u) << "no folder dialog";
        // It opens in the working folder: Return chooses it.
        FocusedKey(display, folderDialog, XK_Return);
        const Window done = WaitForWindow(display, "Image export");
        ASSERT_NE(done, 0u) << "no completion message";
        const std::vector<std::string> written = FilesStartingWith(work.Path(), "vuv_");
        EXPECT_EQ(written, (std::vector<std::string>{"vuv_0.bmp", "vuv_1.bmp", "vuv_2.bmp", "vuv_3.bmp"}));
        for (const std::string& name : written) EXPECT_EQ(vorntest::ReadFile(work.File(name)).compare(0, 2, "BM"), 0);
        FocusedKey(display, done, XK_Return);
        ASSERT_TRUE(WaitUntil([&] { return FindWindows(display, "Image export").empty(); }));
        CloseExportDialog(dialog);
    });
}

// With the animation playing, "Export AVI" for a file that exists asks
// first; No writes nothing and leaves the file as it was.
TEST_F(VornCleanEndOnDisplay, AviExportAnsweredNoWhileAnimating) {
    const std::string existing = DefaultAviName(model);
    ASSERT_TRUE(vorntest::WriteFile(existing, "not a movie"));
    RunAndClose("results animate\n", [&](Window window) {
        const Window dialog = OpenExportDialog(window);
        ASSERT_NE(dialog, 0u) << "the export dialog did not show";
        // Return in the file name field is "Export AVI".
        FocusedKey(display, dialog, XK_Return);
        const Window warning = WaitForWindow(display, "Animation Export Warning");
        ASSERT_NE(warning, 0u) << "no question about the existing file";
        FocusedKey(display, warning, XK_n, Mod1Mask);
        ASSERT_TRUE(WaitUntil([&] { return FindWindows(display, "Animation Export Warning").empty(); }));
        CloseExportDialog(dialog);
        EXPECT_EQ(vorntest::ReadFile(existing), "not a movie");
    });
}

// A start-up command file runs a second one by its name, in the current
// folder (the model's), and goes on after it.
TEST_F(VornCleanEndOnDisplay, StartUpFileRunsASecondOneByName) {
    ASSERT_TRUE(vorntest::WriteFile(work.File("inner.PFF.txt"), "display bgcolor 0 255 0\n"));
    RunAndClose("open inner.PFF.txt\nresults step 2\n", [&](Window window) {
        EXPECT_TRUE(WaitUntil([&] {
            const std::vector<unsigned long> view = GrabView(display, window);
            return CountPixels(view, [](unsigned long p) { return p == 0x00ff00; }) > static_cast<int>(view.size() / 4);
        })) << "the second file's background colour did not show";
    });
}
