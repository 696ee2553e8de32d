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

// A copy of the program in a program folder of its own (it finds the
// companion library as the built program does), with the wizard help file
// when one is given, started on the display and ended with the object.
struct RunningCopy {
    explicit RunningCopy(const char* helpText) : guard(Start(helpText)), pid(guard.Pid()) {}
    pid_t Start(const char* helpText) {
        const std::string program = folder.File("vorn");
        std::filesystem::copy_file(ProgramPath(), program);
        if (helpText) vorntest::WriteFile(folder.File("Vorn_Wizard.pfc"), helpText);
        return StartVorn(config, "", false, {}, program);
    }
    vorntest::TempDir folder;
    vorntest::TempDir config;
    ProgramGuard guard;
    const pid_t pid;
};

}  // namespace vornondisplaysetup

using namespace vornondisplaysetup;

// One program at a time, as the other end-to-end tests.
class VornSetupOnDisplay : public VornOnDisplay {};

TEST_F(VornSetupOnDisplay, ABrokenWizardHelpFileWarnsBeforeTheMainWindow) {
    RunningCopy copy("*BEGIN GENERAL_INFO\nFirst.\n*END\n*BEGIN GENERAL_INFO\nAgain.\n*END\n");
    ASSERT_GT(copy.pid, 0);
    // The box shows while start-up waits for it: no main window yet.
    Window box = 0;
    bool ended = false;
    ASSERT_TRUE(WaitUntil([&] {
        box = FindWindow(display, DefaultRootWindow(display), kBoxTitle);
        ended = !box && waitpid(copy.pid, nullptr, WNOHANG) == copy.pid;
        return box != 0 || ended;
    }));
    if (ended) copy.guard.Forget();
    ASSERT_NE(box, 0u) << "no box titled \"Pelar GUI\" appeared";
    EXPECT_EQ(FindWindow(display, DefaultRootWindow(display), "Pelar Graphical User Interface"), 0u);

    SendKey(display, box, XK_Return);
    const Window window = WaitForMainWindow(display, copy.pid);
    ASSERT_NE(window, 0u) << "the main window did not appear after the box was closed";
    copy.guard.Watch(display, window);
    EXPECT_EQ(FindWindow(display, DefaultRootWindow(display), kBoxTitle), 0u);
}

TEST_F(VornSetupOnDisplay, AGoodWizardHelpFileOrNoneShowsNoBox) {
    for (const char* helpText : {"*BEGIN GENERAL_INFO\nHow to set up an analysis.\n*END\n", (const char*)nullptr}) {
        SCOPED_TRACE(helpText ? "good file" : "no file");
        RunningCopy copy(helpText);
        ASSERT_GT(copy.pid, 0);
        const Window window = WaitForMainWindow(display, copy.pid);
        ASSERT_NE(window, 0u) << "no main window appeared";
        copy.guard.Watch(display, window);
        // A box would have shown before the main window.
        EXPECT_EQ(FindWindow(display, DefaultRootWindow(display), kBoxTitle), 0u);
    }
}
