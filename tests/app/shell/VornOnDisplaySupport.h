// Shared by the end-to-end tests: start the built program on the X display,
// find its main window, grab its view's pixels and wait for a settled
// picture, send it input, and stop it.
//
// Every wait polls and ends as soon as its condition holds: the main window
// shows, the view's picture is drawn (its white background shows, not the
// black of a window nothing was drawn into yet) and two grabs in a row agree,
// or the program has ended. The deadlines are generous, so that a sanitizer
// build on a busy two-core machine is slow but passes; only a failing test
// waits them out.
#pragma once

// GoogleTest before Xlib, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>
// clang-format off
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/XKBlib.h>
#include <X11/keysym.h>
// clang-format on
#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"

namespace vorne2e {

using Clock = std::chrono::steady_clock;

// The longest wait for one thing: the window, a picture, the program's end.
extern const std::chrono::seconds kDeadline;

// The pause between two looks.
void Pause();

// The first ".raf" file of the samples folder in name order, as the
// Makefile's wildcard picks it; empty when there is none.
std::string BundledSample();

std::string WindowTitle(Display* display, Window window);

Window FindWindow(Display* display, Window root, const std::string& title);

int IgnoreXErrors(Display*, XErrorEvent*);

// Waits for the child; true with its status when it ended in time.
bool WaitForExit(pid_t pid, int* status);

// Starts the built program on the display with the file (a result file or a
// start-up command file), its settings in `config`; the child's process ID,
// -1 when it cannot be started.
//
// With `checkedEnd` the program is prepared for a test of its exit status:
// in the sanitizer build the leak check runs when the program ends. The
// D-Bus library that Qt's X11 platform loads keeps a buffer to the end.
// Mesa's software rasteriser keeps blocks to the end and is unloaded before
// the leak check, which then cannot tell its blocks by library name: it is
// loaded up front so that it stays, and told to interpret rather than
// compile its shaders.
//
// `environment` holds further "NAME=value" settings for the program, such as
// the display or the scale; `program` names another copy of the program to
// start (one in a folder with start-up files of its own), empty for the
// built one; `workingFolder` the folder it starts in (empty: the test's).
//
// The test run may choose, through the environment, another build of the
// program (VORN_TEST_PROGRAM: the optimised one, built without the
// sanitizers, for which `checkedEnd` prepares nothing) and a launcher that
// starts it (VORN_TEST_LAUNCHER: a program with its arguments, separated by
// blanks, such as "valgrind --error-exitcode=99" or "env
// LD_PRELOAD=libc_malloc_debug.so.0 GLIBC_TUNABLES=glibc.malloc.check=3").
pid_t StartVorn(vorntest::TempDir& config, const std::string& file, bool checkedEnd = false,
                const std::vector<std::string>& environment = {},
                const std::string& program = std::string(), const std::string& workingFolder = std::string());

// The program the tests start: the one the test run chose
// (VORN_TEST_PROGRAM), else the one built beside them.
std::string ProgramPath();

// Ends the program when it still runs and reaps it; one that ended by
// itself before must not have ended by a signal.
void StopVorn(pid_t pid);

// Asks the window to close as a window manager does (WM_DELETE_WINDOW).
void CloseTopLevelWindow(Display* display, Window window);

// Closes the program's dialogs and then its main window as a user does and
// expects the program to end with status 0; one that keeps running (a
// question at the close holds it) fails the test and is stopped. One that
// ended before is checked the same way.
void EndProgram(Display* display, Window window, pid_t pid);

// A started program, ended however the test ends: closed as a user closes
// it once its main window is known (EndProgram), stopped before that
// (StopVorn).
class ProgramGuard {
public:
    explicit ProgramGuard(pid_t pid) : m_pid(pid) {}
    ~ProgramGuard() { End(); }
    ProgramGuard(const ProgramGuard&) = delete;
    ProgramGuard& operator=(const ProgramGuard&) = delete;
    // The main window: the program is closed through it.
    void Watch(Display* display, Window window) {
        m_display = display;
        m_window = window;
    }
    // Ends the program now (the test looks at what it left behind).
    void End();
    // The program was reaped (it ended): nothing is left to end.
    void Forget() { m_pid = -1; }
    pid_t Pid() const { return m_pid; }

private:
    pid_t m_pid;
    Display* m_display = nullptr;
    Window m_window = 0;
};

// The program's main window once it shows; 0 when the program ended first
// (`ended`, with its status) or no window appeared before the deadline.
Window WaitForMainWindow(Display* display, pid_t pid, bool* ended = nullptr, int* status = nullptr);

// The view area of the main window (right of the docks, below the toolbars),
// every `step`th pixel in both directions, as 0xRRGGBB; empty when the
// window cannot be read.
std::vector<unsigned long> GrabView(Display* display, Window window, int step);

// Every second pixel of the view area.
std::vector<unsigned long> GrabView(Display* display, Window window);

int Red(unsigned long pixel);

int Green(unsigned long pixel);

int Blue(unsigned long pixel);

int CountPixels(const std::vector<unsigned long>& view, const std::function<bool(unsigned long)>& test);

// The view's background: the preference colour, white by default.
bool IsBackground(unsigned long pixel);

// Whether the grab shows a drawn view: its background makes up a good part
// of it. A window nothing was drawn into yet reads black, however often it
// is grabbed.
bool ShowsView(const std::vector<unsigned long>& view);

// The model's pixels in a grab: neither the background, nor black, nor the
// grey of an empty view.
int ModelPixelCount(const std::vector<unsigned long>& view);

// The model's pixels in the view of the window now.
int ModelPixels(Display* display, Window window);

// Polls the view until a grab is drawn, `wanted` holds for it and the next
// grab agrees; that picture, or empty when none came before the deadline.
std::vector<unsigned long> WaitForView(Display* display, Window window,
                                       const std::function<bool(const std::vector<unsigned long>&)>& wanted);

// The picture of the view once it holds the model and has stopped changing;
// empty when it never does.
std::vector<unsigned long> SettledView(Display* display, Window window);

// How RunProgram starts the program: prepared for a checked end (see
// StartVorn), in a working folder (empty: the test's).
struct RunOptions {
    bool checkedEnd = false;
    std::string workingFolder;
};

// Starts the program with one argument on the display and hands its main
// window to `watch` once it shows; the program is ended afterwards as a user
// ends it and must end with status 0 (EndProgram).
void RunProgram(Display* display, const std::string& argument, const std::function<void(Window)>& watch,
                const RunOptions& options = RunOptions());

// The same with a start-up command file holding `scriptText`.
void RunWithScript(Display* display, const std::string& scriptText, const std::function<void(Window)>& watch);

bool IsPureRed(unsigned long pixel);

// Starts the program with a start-up script (".pff") on the display and
// counts the pure red pixels of its view once the picture holds the model,
// has settled and shows at least minRed of them; the count of the last
// settled picture when it never shows that many, -1 when none settled or no
// window appeared.
int CountRedPixelsWithScript(Display* display, const std::string& scriptText, int minRed);

// Cyan pixels of the picked element's overlay in the view area.
int CountCyan(Display* display, Window window);

// A pixel of the model near the middle of the view, searched outward from
// there.
bool FindModelPixel(Display* display, Window window, int* atX, int* atY);

// A Ctrl+click sent to the deepest window under the point.
void SendCtrlClick(Display* display, Window top, int x, int y);

// A click of the button (Button1, Button3, ...) with the modifier state
// (ControlMask, ...) sent to the deepest window under the point of the top
// window.
void SendClick(Display* display, Window top, int x, int y, unsigned int button = Button1, unsigned int state = 0);

// A mouse move without buttons to the point, sent to the deepest window
// under it.
void SendMotion(Display* display, Window top, int x, int y);

// Presses the left button at (x0, y0) in the window, moves in `steps` steps
// with the button held to (x1, y1) and releases it there.
void SendDrag(Display* display, Window top, int x0, int y0, int x1, int y1, int steps = 8);

// Gives the window the keyboard focus, so that the program takes it as its
// active window (its shortcuts work) and sends typed keys there.
void FocusWindow(Display* display, Window window);

// Presses and releases the key with the modifier state (ShiftMask,
// ControlMask) in the window.
void SendKey(Display* display, Window window, KeySym key, unsigned int state = 0);

// Types the text (printable ASCII; '\n' is Return) in the window.
void TypeText(Display* display, Window window, const std::string& text);

// The key and the text sent to the window after giving it the input focus
// (there is no window manager to give it).
void FocusedKey(Display* display, Window window, KeySym key, unsigned int state = 0);
void FocusedText(Display* display, Window window, const std::string& text);

// The text of the clipboard (the CLIPBOARD selection as UTF-8); empty when
// no program owns it or it did not answer in time.
std::string ClipboardText(Display* display);

// The clipboard's data in the format `target` (such as "image/png"); empty
// when no program owns it, it has no such format or did not answer in time.
std::string ClipboardData(Display* display, const char* target);

// The rectangle of the main window's 3D view (its largest native child
// window) in the main window's coordinates; false when there is none.
bool ViewRectangle(Display* display, Window window, int* x, int* y, int* width, int* height);
// Opens the command window (Window > Command Window) and waits until the 3D
// view has given it room: the view's rectangle then; false when it did not.
bool OpenCommandWindowBelowView(Display* display, Window window, int* x, int* y, int* width, int* height);

// The pixels of a rectangle of the window, row by row from the top, as
// 0xRRGGBB; empty when the window cannot be read.
std::vector<unsigned long> GrabRectangle(Display* display, Window window, int x, int y, int width, int height);

// Every pixel of the window as 0xRRGGBB; empty when it cannot be read.
std::vector<unsigned long> GrabWindow(Display* display, Window window);

// Clicks the menu bar of the main window at (x, y) and returns the menu that
// opens (a new viewable top-level window); 0 when none opened.
Window OpenMenu(Display* display, Window window, int x, int y);

// The viewable window with the title once it shows; 0 when none appeared
// before the deadline.
Window WaitForWindow(Display* display, const std::string& title);

// Opens the main window's menu with Alt + `menu` and, once it shows, takes
// its entry `entry` by its mnemonic; false when the menu did not show.
bool TakeMenuEntry(Display* display, Window window, KeySym menu, KeySym entry);

// Opens the menu entry with its mnemonics (Alt + `menu`, then `entry`) and
// hands back the window titled `title` that it shows, moved beside the main
// window (one that covered the view would leave its picture there until the
// view draws again) and given the focus; 0 when none showed.
Window OpenFromMenu(Display* display, Window window, KeySym menu, KeySym entry, const char* title);

// Clicks the right button at (x, y) of the window and waits for the context
// menu that opens (a new viewable top-level window); false when none did.
bool OpenContextMenu(Display* display, Window window, int x, int y);

// Polls until `done` holds; false when the deadline passed first.
bool WaitUntil(const std::function<bool()>& done);

// The viewable top-level windows of every program on the display, popup
// menus (which carry no process ID) included; -1 when they cannot be listed.
int ViewableTopLevelWindows(Display* display);

// The viewable windows titled `title` (or ending in " - " + title).
std::vector<Window> FindWindows(Display* display, const std::string& title);

// A viewable window titled `title` other than those of `known`, once one
// shows; 0 when none did before the deadline.
Window WaitForNewWindow(Display* display, const std::string& title, const std::vector<Window>& known = {});

// Answers a file dialog titled `title` with a file name: selects the name
// field's text, types the name and presses Return; true once the dialog has
// gone. The dialog should open in the folder the file goes to and the name
// be typed there without folders: a typed path makes the name field's
// completer list the folders on the way, and its popup, shown whenever a
// folder's listing comes in, can take the keys that follow, Return too.
bool AnswerFileDialog(Display* display, const char* title, const std::string& name);

// The text of the settings file of a program run with its settings in the
// folder.
std::string SettingsText(const vorntest::TempDir& config);

// The viewable top-level windows of the process (Qt marks its windows with
// the process ID); -1 when the windows cannot be listed.
int TopLevelWindowsOf(Display* display, pid_t pid);

// A virtual X server of its own, with one screen of the given size (such as
// "2560x1600"), for a test that needs a larger screen than the shared
// display's; it ends with the object. Its name (":<n>") is empty when it
// could not start.
class PrivateXServer {
public:
    explicit PrivateXServer(const std::string& screenSize);
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;
    const std::string& Name() const { return m_name; }

private:
    pid_t m_pid = -1;
    std::string m_name;
};

// The colours of the sample's parts, lit, in the view: the ochre slab, the
// red-brown columns, the blue edge beams and the grey-beige footings (the
// legend's grey text has no beige).
bool IsSlabColour(unsigned long pixel);

bool IsColumnColour(unsigned long pixel);

bool IsEdgeBeamColour(unsigned long pixel);

bool IsFootingColour(unsigned long pixel);

// A whole window's pixels as 0xRRGGBB.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<unsigned long> pixels;
    unsigned long At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    bool operator==(const Picture& other) const { return width == other.width && pixels == other.pixels; }
};

// Every pixel of the window; empty when it cannot be read.
Picture Grab(Display* display, Window window);

// The black of the plots' curves and frames.
bool IsCurveBlack(unsigned long p);

// A rectangle of a picture, its edges inclusive.
struct Rect {
    int left = 0, top = 0, right = -1, bottom = -1;
    int Width() const { return right - left + 1; }
    int Height() const { return bottom - top + 1; }
};

// The pixels of the rectangle that pass the test.
int Count(const Picture& picture, const Rect& r, bool (*test)(unsigned long));

// The canvas of a plot window by its black frame: the outermost columns
// and rows whose longest black run spans most of the longest run found (the
// curves are black too, but never that straight).
Rect FramedCanvas(const Picture& picture);


}  // namespace vorne2e

// Every test needs the X display (skipped without one) and most the bundled
// sample; the display is closed when the test ends, however it ends.
class VornOnDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        const char* name = std::getenv("DISPLAY");
        if (!name || !*name) GTEST_SKIP() << "no X display";
        display = XOpenDisplay(name);
        if (!display) GTEST_SKIP() << "the X display cannot be opened";
        XSetErrorHandler(vorne2e::IgnoreXErrors);
        sample = vorne2e::BundledSample();
    }
    void TearDown() override {
        if (display) XCloseDisplay(display);
    }

    Display* display = nullptr;
    std::string sample;
};
