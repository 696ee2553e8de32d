// The built program on the display, started as `make run` starts it, driven
// by start-up files and read through its window's pixels: its window appears
// under its title and closes cleanly, the bundled sample is drawn, commands
// of a start-up file change the picture, picking highlights, and "quit" ends
// the program. The waiting and grabbing helpers are in VornOnDisplaySupport.h.
#include "VornOnDisplaySupport.h"

using namespace vorne2e;

// The window appears under its title with the view's white background drawn
// through GLX and the light menu bar, and closing it through the window
// manager's delete message ends the program with status 0.
TEST_F(VornOnDisplay, StartsShowsItsWindowAndClosesCleanly) {
    vorntest::TempDir config;
    const pid_t pid = StartVorn(config, sample, true);
    ASSERT_GT(pid, 0);
    // Whatever happens, the program does not outlive the test.
    ProgramGuard guard(pid);
    bool ended = false;
    int status = 0;
    const Window window = WaitForMainWindow(display, pid, &ended, &status);
    if (ended) guard.Forget();
    ASSERT_NE(window, 0u) << "no window titled \"Pelar Graphical User Interface\" appeared"
                          << (ended ? " (the program ended)" : "");

    // The view's background (no placeholder text); the rest is the
    // sample's model (see OpensTheSampleAndDrawsIt).
    const std::vector<unsigned long> view = WaitForView(display, window, [](const std::vector<unsigned long>& v) {
        const int background = CountPixels(v, IsBackground);
        return background > 1000 && background > static_cast<int>(v.size()) - background;
    });
    EXPECT_FALSE(view.empty()) << "the view's background was not drawn";
    XWindowAttributes attributes;
    ASSERT_TRUE(XGetWindowAttributes(display, window, &attributes));
    EXPECT_GE(attributes.width, 200);
    EXPECT_GE(attributes.height, 200);
    // The menu bar at the top left is the light window colour.
    XImage* corner = XGetImage(display, window, 2, 2, 1, 1, AllPlanes, ZPixmap);
    ASSERT_NE(corner, nullptr);
    const unsigned long menu = XGetPixel(corner, 0, 0) & 0xffffff;
    XDestroyImage(corner);
    EXPECT_GT(Red(menu), 160);
    EXPECT_GT(Green(menu), 160);
    EXPECT_GT(Blue(menu), 160);

    // Closed as a window manager closes it, it ends with status 0.
    guard.Watch(display, window);
}

// "quit" in a start-up file, or in a script that file runs, ends the
// program with its usual shutdown although the event loop has not run yet:
// the main window saves its layout, the application the start folder, and
// the status is 0.
TEST_F(VornOnDisplay, QuitInAStartUpFileEndsTheProgram) {
    if (sample.empty()) GTEST_SKIP() << "no bundled sample";
    vorntest::TempDir folder;
    const std::string inner = folder.File("inner.pff");
    ASSERT_TRUE(vorntest::WriteFile(inner, "quit\n"));
    const std::string open = "open raf " + sample + "\n";
    for (const std::string& text : {open + "quit\n", open + "open " + inner + "\n"}) {
        SCOPED_TRACE(text);
        vorntest::TempDir config;
        const std::string script = config.File("startup.pff");
        ASSERT_TRUE(vorntest::WriteFile(script, text));
        const pid_t pid = StartVorn(config, script, true);
        ASSERT_GT(pid, 0);
        int status = 0;
        const bool ended = WaitForExit(pid, &status);
        if (!ended) StopVorn(pid);
        ASSERT_TRUE(ended) << "the program runs on after quit";
        ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
        EXPECT_EQ(WEXITSTATUS(status), 0);
        const std::string settings = SettingsText(config);
        EXPECT_NE(settings.find("mainWinGeometry="), std::string::npos) << settings;
        EXPECT_NE(settings.find("startupFolder="), std::string::npos) << settings;
    }
}

// An animation started from a start-up file plays in the main window and
// opens no other window than its "Animation Control".
TEST_F(VornOnDisplay, AnAnimationOpensNoOtherWindow) {
    if (sample.empty()) GTEST_SKIP() << "no bundled sample";
    for (const char* command : {"results animate\n", "results modeshape 1\n"}) {
        SCOPED_TRACE(command);
        vorntest::TempDir config;
        const std::string script = config.File("startup.pff");
        ASSERT_TRUE(vorntest::WriteFile(script, "open raf " + sample + "\n" + command));
        const pid_t pid = StartVorn(config, script);
        ASSERT_GT(pid, 0);
        ProgramGuard guard(pid);
        const Window window = WaitForMainWindow(display, pid);
        std::set<std::vector<unsigned long>> pictures;
        if (window) {
            WaitUntil([&] {
                std::vector<unsigned long> now = GrabView(display, window);
                if (ShowsView(now) && ModelPixelCount(now) >= 50) pictures.insert(std::move(now));
                return pictures.size() >= 2;
            });
        }
        int windows = TopLevelWindowsOf(display, pid);
        if (const Window control = FindWindow(display, DefaultRootWindow(display), "Animation Control")) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(display, control, &attributes) && attributes.map_state == IsViewable) --windows;
        }
        // Closed while it animates, as a user closes it.
        if (window) guard.Watch(display, window);
        guard.End();
        ASSERT_NE(window, 0u) << "no main window appeared";
        EXPECT_GE(pictures.size(), 2u) << "the animation does not play";
        EXPECT_EQ(windows, 1);
    }
}

// The bundled sample shows every part plainly in the first view, which
// looks down on it: the slab as an opaque plate in its own colour over a good
// part of the view, the footings beyond its corners, the splayed columns
// and the edge beams, lines that only a grab of every pixel catches.
TEST_F(VornOnDisplay, TheSampleShowsItsSlabAndEveryOtherPart) {
    if (sample.empty()) GTEST_SKIP() << "no bundled sample";
    RunProgram(display, sample, [&](Window window) {
        const std::vector<unsigned long> view = SettledView(display, window);
        ASSERT_FALSE(view.empty()) << "the model was not drawn";
        EXPECT_GE(CountPixels(view, IsSlabColour), 2000);
        EXPECT_GE(CountPixels(view, IsFootingColour), 400);
        const std::vector<unsigned long> everyPixel = GrabView(display, window, 1);
        EXPECT_GE(CountPixels(everyPixel, IsColumnColour), 20);
        EXPECT_GE(CountPixels(everyPixel, IsEdgeBeamColour), 100);
    });
}

// Mode-shape frames and set colours driven by a start-up command file: the
// animated mode shape changes the picture of the state frame; "set colors on"
// colours the parts by their sets and "set colors off" brings back the
// picture the model had.
TEST_F(VornOnDisplay, ModeShapeFramesDifferAndSetColoursToggleTheFringes) {
    if (sample.empty()) GTEST_SKIP() << "no bundled sample";
    const std::string open = "open " + sample + "\n";

    std::vector<unsigned long> plain, setColours, setColoursOff;
    RunWithScript(display, open, [&](Window window) { plain = SettledView(display, window); });
    ASSERT_FALSE(plain.empty()) << "the model was not drawn";

    // The mode-shape animation plays: some drawn pictures of the view
    // differ from each other.
    RunWithScript(display, open + "results modeshape 1\n", [&](Window window) {
        std::set<std::vector<unsigned long>> pictures;
        WaitUntil([&] {
            std::vector<unsigned long> now = GrabView(display, window);
            if (ShowsView(now) && ModelPixelCount(now) >= 50) pictures.insert(std::move(now));
            return pictures.size() >= 3;
        });
        EXPECT_GE(pictures.size(), 3u) << "the mode-shape frames look alike";
    });

    RunWithScript(display, open + "set colors on\n",
                  [&](Window window) { setColours = SettledView(display, window); });
    RunWithScript(display, open + "set colors on\nset colors off\n",
                  [&](Window window) { setColoursOff = SettledView(display, window); });
    ASSERT_FALSE(setColours.empty());
    EXPECT_NE(setColours, plain) << "set colours change the parts' colours";
    EXPECT_EQ(setColoursOff, plain) << "set colours off restores the picture";
}

// A Ctrl+click on the drawn model picks an element through the part picking
// and its overlay shows in cyan; a Ctrl+click on the background clears it.
TEST_F(VornOnDisplay, CtrlClickPicksAndHighlightsAnElement) {
    if (sample.empty()) GTEST_SKIP() << "no bundled sample";

    RunProgram(display, sample, [&](Window window) {
        int x = 0, y = 0;
        if (SettledView(display, window).empty() || !FindModelPixel(display, window, &x, &y)) {
            ADD_FAILURE() << "the model was not drawn";
            return;
        }
        const int before = CountCyan(display, window);
        SendCtrlClick(display, window, x, y);
        int after = before;
        WaitUntil([&] { return (after = CountCyan(display, window)) > before; });
        EXPECT_GT(after, before) << "the picked element's overlay shows";

        XWindowAttributes attributes;
        XGetWindowAttributes(display, window, &attributes);
        SendCtrlClick(display, window, attributes.width - 8, attributes.height - 40);
        int cleared = after;
        WaitUntil([&] { return (cleared = CountCyan(display, window)) <= before; });
        EXPECT_LE(cleared, before) << "a click on the background clears the selection";
    });
}

// Mesh lines from a start-up command file, in the mesh colour over the model.
TEST_F(VornOnDisplay, MeshLinesDrawOverTheModelInTheirColour) {
    if (sample.empty()) GTEST_SKIP() << "no bundled sample";
    const std::string open = "open " + sample + "\n";
    const int withMesh = CountRedPixelsWithScript(display, open + "display mesh on\ndisplay meshcolor 255 0 0\n", 50);
    const int meshOff =
        CountRedPixelsWithScript(display, open + "display meshcolor 255 0 0\ndisplay mesh on\ndisplay mesh off\n", 0);
    EXPECT_GE(withMesh, 50);  // red lines over the (white-background) model
    EXPECT_EQ(meshOff, 0);
}

// The bundled sample, opened as the start-up file through the document,
// shows up in the view, and the program keeps running.
TEST_F(VornOnDisplay, OpensTheSampleAndDrawsIt) {
    if (sample.empty()) GTEST_SKIP() << "no bundled sample";

    vorntest::TempDir config;
    const pid_t pid = StartVorn(config, sample);
    ASSERT_GT(pid, 0);
    ProgramGuard guard(pid);
    bool ended = false;
    int status = 0;
    const Window window = WaitForMainWindow(display, pid, &ended, &status);
    // The picture has settled: what the view shows now is the model.
    const int model = window && !SettledView(display, window).empty() ? ModelPixels(display, window) : 0;
    if (!ended) ended = waitpid(pid, &status, WNOHANG) == pid;
    if (window) guard.Watch(display, window);
    guard.End();
    ASSERT_NE(window, 0u) << "no main window appeared";
    EXPECT_FALSE(ended) << "the program ended while opening the sample, status " << status;
    EXPECT_GE(model, 50) << "the view shows only background";
}

// A command file given as the start-up file runs through the file commands:
// it opens the sample, which is drawn, and saves the view's camera into a
// view attribute file of two lines.
TEST_F(VornOnDisplay, StartUpScriptOpensTheSampleAndSavesTheView) {
    if (sample.empty()) GTEST_SKIP() << "no bundled sample";

    vorntest::TempDir config;
    const std::string attributes = config.File("view.pfa");
    const std::string script = config.File("startup.pff");
    ASSERT_TRUE(vorntest::WriteFile(script, "# opens the sample\nopen raf " + sample + "\nsave viewattributes " +
                                                attributes + "\n"));
    const pid_t pid = StartVorn(config, script);
    ASSERT_GT(pid, 0);
    ProgramGuard guard(pid);
    bool ended = false;
    int status = 0;
    const Window window = WaitForMainWindow(display, pid, &ended, &status);
    int model = 0;
    if (window) {
        WaitUntil([&] { return vorntest::FileExists(attributes); });
        model = ModelPixelCount(SettledView(display, window));
    }
    if (!ended) ended = waitpid(pid, &status, WNOHANG) == pid;
    if (window) guard.Watch(display, window);
    guard.End();
    ASSERT_NE(window, 0u) << "no main window appeared";
    EXPECT_FALSE(ended) << "the program ended while running the script, status " << status;
    EXPECT_GE(model, 50) << "the view shows only background";
    const std::string text = vorntest::ReadFile(attributes);
    EXPECT_EQ(text.rfind("PERSPECTIVE_FOV ", 0), 0u) << text;
    EXPECT_NE(text.find("\nVIEWSPEC "), std::string::npos) << text;
}

// A label file read by a start-up command file: its groups start hidden, so
// the view shows no label box; once the first group is shown in the labels
// dialog (selected and "Show Labels" pressed, as a user does) the boxes of
// its labels (light yellow) are drawn over the model.
TEST_F(VornOnDisplay, LabelsOfAReadLabelFileShowOnceTheirGroupIsShown) {
    if (sample.empty()) GTEST_SKIP() << "no bundled sample";
    vorntest::TempDir folder;
    const std::string labels = folder.File("corners.pfl");
    ASSERT_TRUE(vorntest::WriteFile(labels, "BEGINLABEL\nHEADING Slab corners\nNODELABEL 1 Corner 1\n"
                                            "NODELABEL 5 Corner 5\nNODELABEL 16 Corner 16\nNODELABEL 20 Corner 20\n"
                                            "ENDLABEL\n"));
    const auto boxPixels = [](const std::vector<unsigned long>& picture) {
        return std::count(picture.begin(), picture.end(), 0xffffccUL);
    };
    RunWithScript(display, "open " + sample + "\nload labels " + labels + "\n", [&](Window window) {
        const std::vector<unsigned long> loaded = SettledView(display, window);
        ASSERT_FALSE(loaded.empty()) << "the model was not drawn";
        EXPECT_EQ(boxPixels(loaded), 0) << "the groups of a label file start hidden";
        // The labels dialog that reading the file opened: its first group,
        // then "Show Labels" and "Close" in its row of buttons.
        Window dialog = 0;
        const auto found = [&] { return (dialog = FindWindow(display, DefaultRootWindow(display), "Labels")) != 0; };
        ASSERT_TRUE(WaitUntil(found)) << "no labels dialog appeared";
        XWindowAttributes attributes;
        ASSERT_TRUE(XGetWindowAttributes(display, dialog, &attributes));
        SendCtrlClick(display, dialog, attributes.width / 2, 45);
        SendCtrlClick(display, dialog, 40, attributes.height - 25);
        SendCtrlClick(display, dialog, attributes.width - 45, attributes.height - 25);
        long shown = 0;
        EXPECT_TRUE(WaitUntil([&] { return (shown = boxPixels(GrabView(display, window))) >= 100; }))
            << "the shown group's labels are drawn: " << shown << " box pixels";
    });
}

// A parameter typed in the command window that cannot be read stops the
// command: "display partcolor 300 0 0" shows the parser's error in a box and
// leaves the picture as it was, where it once turned the model black; the
// same command with a colour that can be read colours the parts.
TEST_F(VornOnDisplay, ATypedColourOutOfRangeIsRefusedAndChangesNothing) {
    if (sample.empty()) GTEST_SKIP() << "no bundled sample";
    RunProgram(display, sample, [&](Window window) {
        ASSERT_FALSE(SettledView(display, window).empty()) << "the sample was not drawn";
        ASSERT_TRUE(TakeMenuEntry(display, window, XK_w, XK_c)) << "the Window menu did not show";
        XWindowAttributes main;
        ASSERT_TRUE(XGetWindowAttributes(display, window, &main));
        int x = 0, y = 0, width = 0, height = 0;
        // The command window lies below the view.
        ASSERT_TRUE(WaitUntil([&] {
            return ViewRectangle(display, window, &x, &y, &width, &height) && y + height < main.height * 85 / 100;
        })) << "the command window did not show";
        ASSERT_FALSE(SettledView(display, window).empty());
        // The 3D view alone: the command window's text changes below it.
        const auto view = [&] { return GrabRectangle(display, window, x, y, width, height); };
        const std::vector<unsigned long> before = view();
        ASSERT_GE(ModelPixelCount(before), 1000);
        const auto type = [&](const std::string& line) {
            SendClick(display, window, x + width / 2, (y + height + main.height) / 2);
            TypeText(display, window, line + "\n");
        };

        type("display partcolor 300 0 0");
        const std::string errorTitle = "Pelar GUI Error";
        const Window box = WaitForWindow(display, errorTitle);
        ASSERT_NE(box, 0u) << "no error box appeared";
        SendKey(display, box, XK_Return);
        ASSERT_TRUE(WaitUntil([&] { return FindWindow(display, DefaultRootWindow(display), errorTitle) == 0; }))
            << "the error box did not close";
        ASSERT_FALSE(SettledView(display, window).empty());
        EXPECT_EQ(view(), before) << "the refused command changed the picture";

        // Lit red surfaces: red with little green and blue.
        const auto red = [](unsigned long p) { return Red(p) > 100 && Green(p) < 40 && Blue(p) < 40; };
        const int redBefore = CountPixels(before, red);
        type("display partcolor 255 0 0");
        EXPECT_TRUE(WaitUntil([&] { return CountPixels(view(), red) >= redBefore + 1000; }))
            << "a colour that can be read did not colour the parts";
    });
}
