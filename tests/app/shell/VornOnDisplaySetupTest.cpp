// The start-up reading of the wizard help file, end to end: a copy of the
// built program in a program folder of its own, with or without a
// "Vorn_Wizard.pfc" beside it, started on the display. A file that does not
// read shows a warning box before the main window; a good file or none
// shows no box.
#include <filesystem>

#include "VornOnDisplaySupport.h"

using namespace vorne2e;

namespace vornondisplaysetup {

// The title of the warning box: the short application name.
const char kBoxTitle[] = "Pelar GUI";

// A program folder with a copy of the program (the copy finds the companion
// library as the built program does) and, when given, a wizard help file.
struct ProgramCopy {
    explicit ProgramCopy(const char* helpText) {
        program = folder.File("vorn");
        std::filesystem::copy_file(VORN_PROGRAM_PATH, program);
        if (helpText) vorntest::WriteFile(folder.File("Vorn_Wizard.pfc"), helpText);
    }
    vorntest::TempDir folder;
    std::string program;
};

// A key pressed and released in the window (the widget with the focus gets it).
void PressKey(Display* display, Window window, KeySym key) {
    for (int type : {KeyPress, KeyRelease}) {
        XEvent event = {};
        event.xkey.type = type;
        event.xkey.window = window;
        event.xkey.root = DefaultRootWindow(display);
        event.xkey.same_screen = True;
        event.xkey.keycode = XKeysymToKeycode(display, key);
        event.xkey.time = CurrentTime;
        XSendEvent(display, window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
        XSync(display, False);
    }
}

}  // namespace vornondisplaysetup

using namespace vornondisplaysetup;

// One program at a time, as the other end-to-end tests.
class VornSetupOnDisplay : public VornOnDisplay {};

TEST_F(VornSetupOnDisplay, ABrokenWizardHelpFileWarnsBeforeTheMainWindow) {
    ProgramCopy copy("*BEGIN GENERAL_INFO\nFirst.\n*END\n*BEGIN GENERAL_INFO\nAgain.\n*END\n");
    vorntest::TempDir config;
    const pid_t pid = StartVorn(config, "", false, copy.program);
    ASSERT_GT(pid, 0);
    struct Reaper {
        pid_t pid;
        ~Reaper() { StopVorn(pid); }
    } reaper{pid};

    // The box shows while start-up waits for it: no main window yet.
    Window box = 0;
    ASSERT_TRUE(WaitUntil([&] {
        box = FindWindow(display, DefaultRootWindow(display), kBoxTitle);
        return box != 0 || waitpid(pid, nullptr, WNOHANG) == pid;
    }));
    ASSERT_NE(box, 0u) << "no box titled \"Pelar GUI\" appeared";
    EXPECT_EQ(FindWindow(display, DefaultRootWindow(display), "Pelar Graphical User Interface"), 0u);

    PressKey(display, box, XK_Return);
    const Window window = WaitForMainWindow(display, pid);
    ASSERT_NE(window, 0u) << "the main window did not appear after the box was closed";
    EXPECT_EQ(FindWindow(display, DefaultRootWindow(display), kBoxTitle), 0u);
}

TEST_F(VornSetupOnDisplay, AGoodWizardHelpFileOrNoneShowsNoBox) {
    for (const char* helpText : {"*BEGIN GENERAL_INFO\nHow to set up an analysis.\n*END\n", (const char*)nullptr}) {
        SCOPED_TRACE(helpText ? "good file" : "no file");
        ProgramCopy copy(helpText);
        vorntest::TempDir config;
        const pid_t pid = StartVorn(config, "", false, copy.program);
        ASSERT_GT(pid, 0);
        struct Reaper {
            pid_t pid;
            ~Reaper() { StopVorn(pid); }
        } reaper{pid};
        const Window window = WaitForMainWindow(display, pid);
        ASSERT_NE(window, 0u) << "no main window appeared";
        // A box would have shown before the main window.
        EXPECT_EQ(FindWindow(display, DefaultRootWindow(display), kBoxTitle), 0u);
    }
}
