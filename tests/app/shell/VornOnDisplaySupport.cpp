// Helpers of the end-to-end tests (see the header).
#include "VornOnDisplaySupport.h"

#include <fcntl.h>
#include <filesystem>
#include <poll.h>

// From the shell tests' support (whose Qt header does not mix with X11's).
namespace shelltest {
void RestoreInheritedGalliumDriver();
}

namespace vorne2e {

// The longest wait for one thing: the window, a picture, the program's end.
const std::chrono::seconds kDeadline(180);

// The pause between two looks.
void Pause() { std::this_thread::sleep_for(std::chrono::milliseconds(250)); }

// The first ".raf" file of the samples folder in name order, as the
// Makefile's wildcard picks it; empty when there is none.
std::string BundledSample() {
    std::vector<std::string> names;
    if (DIR* dir = opendir(VORN_SAMPLES_DIR)) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".raf") == 0) names.push_back(name);
        }
        closedir(dir);
    }
    if (names.empty()) return std::string();
    std::sort(names.begin(), names.end());
    return std::string(VORN_SAMPLES_DIR) + "/" + names.front();
}

std::string WindowTitle(Display* display, Window window) {
    std::string title;
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &count, &after, &data) ==
            Success &&
        data) {
        title.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
        if (!title.empty()) return title;
    }
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name) {
        title = name;
        XFree(name);
    }
    return title;
}

namespace {

// The main window is titled with the application's name, preceded by
// "<file> - " once a file is open; dialogs are titled as they are.
bool TitleMatches(const std::string& name, const std::string& title) {
    const std::string suffix = " - " + title;
    return name == title ||
           (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0);
}

// The viewable windows below `root` whose title matches, depth first.
void CollectWindows(Display* display, Window root, const std::string& title, std::vector<Window>* found) {
    Window rootReturn, parent;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, root, &rootReturn, &parent, &children, &count)) return;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (TitleMatches(WindowTitle(display, children[i]), title) &&
            XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable)
            found->push_back(children[i]);
        CollectWindows(display, children[i], title, found);
    }
    if (children) XFree(children);
}

}  // namespace

Window FindWindow(Display* display, Window root, const std::string& title) {
    std::vector<Window> found;
    CollectWindows(display, root, title, &found);
    return found.empty() ? 0 : found.front();
}

int IgnoreXErrors(Display*, XErrorEvent*) { return 0; }

namespace {

// Whether this test program, and so the program built beside it, has the
// address checker, whose leak check runs when the program ends.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressChecked = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressChecked = true;
#else
constexpr bool kAddressChecked = false;
#endif
#else
constexpr bool kAddressChecked = false;
#endif

// The words of VORN_TEST_LAUNCHER, split at blanks: a program (found on the
// path) and its arguments, which start the program under test in their
// place, such as valgrind with its options or env with settings of the C
// library's heap checks.
std::vector<std::string> LauncherWords() {
    std::vector<std::string> words;
    const char* launcher = std::getenv("VORN_TEST_LAUNCHER");
    std::string word;
    for (const char* c = launcher ? launcher : "";; ++c) {
        if (*c && *c != ' ' && *c != '\t' && *c != '\n') {
            word += *c;
            continue;
        }
        if (!word.empty()) words.push_back(word);
        word.clear();
        if (!*c) break;
    }
    return words;
}

// The program named without a folder as the shell finds it on the PATH of
// the test (not the one a test gives the program); the name as it is
// otherwise.
std::string FindProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    if (name.find('/') != std::string::npos || !path) return name;
    std::string folders = path;
    for (size_t from = 0; from <= folders.size();) {
        const size_t to = std::min(folders.find(':', from), folders.size());
        const std::string candidate = (to > from ? folders.substr(from, to - from) : std::string(".")) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        from = to + 1;
    }
    return name;
}

// Adds an option to a colon-separated list of options in the environment
// (ASAN_OPTIONS, LSAN_OPTIONS).
void AppendOption(const char* variable, const std::string& option) {
    const char* options = std::getenv(variable);
    setenv(variable, ((options && *options ? std::string(options) + ":" : std::string()) + option).c_str(), 1);
}

}  // namespace

// Waits for the child; true with its status when it ended in time.
bool WaitForExit(pid_t pid, int* status) {
    return WaitUntil([&] { return waitpid(pid, status, WNOHANG) == pid; });
}

std::string ProgramPath() {
    const char* chosen = std::getenv("VORN_TEST_PROGRAM");
    return chosen && *chosen ? std::string(chosen) : std::string(VORN_PROGRAM_PATH);
}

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
pid_t StartVorn(vorntest::TempDir& config, const std::string& file, bool checkedEnd,
                const std::vector<std::string>& environment, const std::string& program,
                const std::string& workingFolder) {
    const std::string suppressions = config.File("lsan-suppressions.txt");
    if (!vorntest::WriteFile(suppressions, "leak:libdbus-1.so\nleak:swrast_dri.so\n")) return -1;
    // Another build of the program and a launcher for it, chosen by the test
    // run (see the header), before the fork.
    const std::string chosen = ProgramPath();
    std::error_code same;
    const bool builtHere = std::filesystem::equivalent(chosen, VORN_PROGRAM_PATH, same);
    std::vector<std::string> words = LauncherWords();
    if (!words.empty()) words.front() = FindProgram(words.front());
    const pid_t pid = fork();
    if (pid != 0) return pid;
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
    shelltest::RestoreInheritedGalliumDriver();
    if (builtHere && kAddressChecked) {
        if (checkedEnd) {
            setenv("GALLIUM_DRIVER", "softpipe", 1);
            const char* driver = "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so";
            if (access(driver, R_OK) == 0) {
                setenv("LD_PRELOAD", driver, 1);
                AppendOption("ASAN_OPTIONS", "verify_asan_link_order=0");
            }
        } else {
            // Without a checked end the leak check is off: only that end
            // tells the software rasteriser's blocks apart, and a test still
            // expects the program to end without an error.
            AppendOption("ASAN_OPTIONS", "detect_leaks=0");
        }
    }
    AppendOption("LSAN_OPTIONS", "suppressions=" + suppressions);
    for (const std::string& setting : environment) {
        const size_t equals = setting.find('=');
        if (equals != std::string::npos)
            setenv(setting.substr(0, equals).c_str(), setting.substr(equals + 1).c_str(), 1);
    }
    if (!workingFolder.empty() && chdir(workingFolder.c_str()) != 0) _exit(127);
    words.push_back(program.empty() ? chosen : program);
    if (!file.empty()) words.push_back(file);
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(&word[0]);
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
}

// Ends the program when it still runs and reaps it.
void StopVorn(pid_t pid) {
    if (pid <= 0) return;
    int status = 0;
    const pid_t reaped = waitpid(pid, &status, WNOHANG);
    // Reaped before: nothing is left to stop, and the ID may be another
    // process's by now.
    if (reaped < 0) return;
    if (reaped == pid) {
        // It ended by itself: a signal there is a crash (the C library's
        // heap checks abort).
        EXPECT_FALSE(WIFSIGNALED(status)) << "the program ended by signal " << WTERMSIG(status);
        return;
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
}

namespace {
bool ListTopLevelWindowsOf(Display* display, pid_t pid, std::vector<Window>* found);
}  // namespace

void EndProgram(Display* display, Window window, pid_t pid) {
    if (pid <= 0) return;
    int status = 0;
    pid_t reaped = waitpid(pid, &status, WNOHANG);
    if (reaped < 0) return;
    if (reaped == 0) {
        // The dialogs the test left open first (a modal one holds the main
        // window), then the main window.
        std::vector<Window> windows;
        ListTopLevelWindowsOf(display, pid, &windows);
        for (Window other : windows)
            if (other != window) CloseTopLevelWindow(display, other);
        CloseTopLevelWindow(display, window);
        const auto until = Clock::now() + kDeadline;
        while ((reaped = waitpid(pid, &status, WNOHANG)) == 0 && Clock::now() < until) Pause();
        if (reaped == 0) {
            ADD_FAILURE() << "the program did not end after its window was closed";
            StopVorn(pid);
            return;
        }
        if (reaped < 0) return;
    }
    EXPECT_TRUE(WIFEXITED(status)) << "the program ended by signal " << WTERMSIG(status);
    if (WIFEXITED(status)) {
        EXPECT_EQ(WEXITSTATUS(status), 0) << "the program's exit status";
    }
}

void ProgramGuard::End() {
    if (m_display && m_window)
        EndProgram(m_display, m_window, m_pid);
    else
        StopVorn(m_pid);
    m_pid = -1;
}

void CloseTopLevelWindow(Display* display, Window window) {
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

// The program's main window once it shows; 0 when the program ended first
// (`ended`, with its status) or no window appeared before the deadline.
Window WaitForMainWindow(Display* display, pid_t pid, bool* ended, int* status) {
    int ignored = 0;
    if (!status) status = &ignored;
    if (ended) *ended = false;
    const auto deadline = Clock::now() + kDeadline;
    while (Clock::now() < deadline) {
        if (const Window window = FindWindow(display, DefaultRootWindow(display), "Pelar Graphical User Interface"))
            return window;
        if (waitpid(pid, status, WNOHANG) == pid) {
            if (ended) *ended = true;
            return 0;
        }
        Pause();
    }
    return 0;
}

// The view area of the main window (right of the docks, below the toolbars),
// every `step`th pixel in both directions, as 0xRRGGBB; empty when the
// window cannot be read.
std::vector<unsigned long> GrabView(Display* display, Window window, int step) {
    std::vector<unsigned long> out;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) return out;
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!image) return out;
    for (int y = attributes.height * 2 / 10; y < attributes.height * 9 / 10; y += step)
        for (int x = attributes.width * 4 / 10; x < attributes.width * 98 / 100; x += step)
            out.push_back(XGetPixel(image, x, y) & 0xffffff);
    XDestroyImage(image);
    return out;
}

// Every second pixel of the view area.
std::vector<unsigned long> GrabView(Display* display, Window window) { return GrabView(display, window, 2); }

int Red(unsigned long pixel) { return static_cast<int>((pixel >> 16) & 0xff); }
int Green(unsigned long pixel) { return static_cast<int>((pixel >> 8) & 0xff); }
int Blue(unsigned long pixel) { return static_cast<int>(pixel & 0xff); }

int CountPixels(const std::vector<unsigned long>& view, const std::function<bool(unsigned long)>& test) {
    return static_cast<int>(std::count_if(view.begin(), view.end(), test));
}

// The view's background: the preference colour, white by default.
bool IsBackground(unsigned long pixel) { return pixel == 0xffffff; }

// Whether the grab shows a drawn view: its background makes up a good part
// of it. A window nothing was drawn into yet reads black, however often it
// is grabbed.
bool ShowsView(const std::vector<unsigned long>& view) {
    return !view.empty() && CountPixels(view, IsBackground) >= static_cast<int>(view.size() / 4);
}

// The model's pixels in a grab: neither the background, nor black, nor the
// grey of an empty view.
int ModelPixelCount(const std::vector<unsigned long>& view) {
    return CountPixels(view, [](unsigned long p) { return !IsBackground(p) && p != 0 && p != 0x808080; });
}

// The model's pixels in the view of the window now.
int ModelPixels(Display* display, Window window) { return ModelPixelCount(GrabView(display, window)); }

// Polls the view until a grab is drawn, `wanted` holds for it and the next
// grab agrees; that picture, or empty when none came before the deadline.
std::vector<unsigned long> WaitForView(Display* display, Window window,
                                       const std::function<bool(const std::vector<unsigned long>&)>& wanted) {
    std::vector<unsigned long> last;
    const auto deadline = Clock::now() + kDeadline;
    while (Clock::now() < deadline) {
        std::vector<unsigned long> now = GrabView(display, window);
        if (ShowsView(now) && wanted(now) && now == last) return now;
        last = std::move(now);
        Pause();
    }
    return {};
}

// The picture of the view once it holds the model and has stopped changing;
// empty when it never does.
std::vector<unsigned long> SettledView(Display* display, Window window) {
    return WaitForView(display, window,
                       [](const std::vector<unsigned long>& view) { return ModelPixelCount(view) >= 50; });
}

// Starts the program with one argument on the display and hands its main
// window to `watch` once it shows; the program is ended afterwards as a user
// ends it (EndProgram).
void RunProgram(Display* display, const std::string& argument, const std::function<void(Window)>& watch,
                const RunOptions& options) {
    vorntest::TempDir config;
    const pid_t pid = StartVorn(config, argument, options.checkedEnd, {}, std::string(), options.workingFolder);
    ASSERT_GT(pid, 0);
    // The program is ended as a user ends it whatever `watch` found: a heap
    // that broke shows at the latest when the program frees its last blocks.
    ProgramGuard guard(pid);
    bool ended = false;
    int status = 0;
    const Window window = WaitForMainWindow(display, pid, &ended, &status);
    if (ended) guard.Forget();
    if (!window) {
        ADD_FAILURE() << "no main window appeared" << (ended ? ", the program ended with status " : "")
                      << (ended ? std::to_string(status) : std::string());
        return;
    }
    guard.Watch(display, window);
    watch(window);
}

// The same with a start-up command file holding `scriptText`.
void RunWithScript(Display* display, const std::string& scriptText, const std::function<void(Window)>& watch) {
    vorntest::TempDir folder;
    const std::string script = folder.File("startup.pff");
    ASSERT_TRUE(vorntest::WriteFile(script, scriptText));
    RunProgram(display, script, watch);
}

bool IsPureRed(unsigned long pixel) { return Red(pixel) == 255 && Green(pixel) == 0 && Blue(pixel) == 0; }

// Starts the program with a start-up script (".pff") on the display and
// counts the pure red pixels of its view once the picture holds the model,
// has settled and shows at least minRed of them; the count of the last
// settled picture when it never shows that many, -1 when none settled or no
// window appeared.
int CountRedPixelsWithScript(Display* display, const std::string& scriptText, int minRed) {
    int red = -1;
    RunWithScript(display, scriptText, [&](Window window) {
        const std::vector<unsigned long> view =
            WaitForView(display, window, [&](const std::vector<unsigned long>& now) {
                if (ModelPixelCount(now) < 50) return false;
                red = CountPixels(now, IsPureRed);
                return red >= minRed;
            });
        if (!view.empty()) red = CountPixels(view, IsPureRed);
    });
    return red;
}

// Cyan pixels of the picked element's overlay in the view area.
int CountCyan(Display* display, Window window) {
    return CountPixels(GrabView(display, window),
                       [](unsigned long p) { return Red(p) < 90 && Green(p) > 180 && Blue(p) > 180; });
}

// A pixel of the model near the middle of the view, searched outward from
// there.
bool FindModelPixel(Display* display, Window window, int* atX, int* atY) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) return false;
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!image) return false;
    const int cx = attributes.width * 7 / 10, cy = attributes.height / 2;
    bool found = false;
    for (int r = 0; r < attributes.height / 3 && !found; r += 2) {
        for (int dx = -r; dx <= r && !found; dx += 2) {
            const unsigned long pixel = XGetPixel(image, cx + dx, cy + r / 2) & 0xffffff;
            if (!IsBackground(pixel) && pixel != 0) {
                *atX = cx + dx;
                *atY = cy + r / 2;
                found = true;
            }
        }
    }
    XDestroyImage(image);
    return found;
}

namespace {

// The deepest window under the point of the top window and the point in it.
Window DeepestWindowAt(Display* display, Window top, int x, int y, int* tx, int* ty) {
    Window target = top, child = 0;
    *tx = x;
    *ty = y;
    for (;;) {
        int nx = 0, ny = 0;
        if (!XTranslateCoordinates(display, target, target, *tx, *ty, &nx, &ny, &child) || !child) break;
        int cx = 0, cy = 0;
        Window ignored = 0;
        XTranslateCoordinates(display, target, child, *tx, *ty, &cx, &cy, &ignored);
        target = child;
        *tx = cx;
        *ty = cy;
    }
    return target;
}

// The viewable top-level windows, bottom of the stack first; false when they
// cannot be listed.
bool ListViewableTopLevels(Display* display, std::vector<Window>* windows) {
    windows->clear();
    Window rootReturn, parent;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &rootReturn, &parent, &children, &count)) return false;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable)
            windows->push_back(children[i]);
    }
    if (children) XFree(children);
    return true;
}

// The 32-bit items of a window's property of the type; empty when it has none.
std::vector<unsigned long> PropertyItems(Display* display, Window window, const char* name, Atom type) {
    std::vector<unsigned long> values;
    Atom actual = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 16, False, type, &actual, &format,
                           &items, &after, &data) == Success &&
        data) {
        if (format == 32) {
            const unsigned long* longs = reinterpret_cast<const unsigned long*>(data);
            values.assign(longs, longs + items);
        }
        XFree(data);
    }
    return values;
}

// The viewable children of the root window larger than 20 x 20 pixels.
std::set<Window> ViewableTopLevels(Display* display) {
    std::vector<Window> windows;
    ListViewableTopLevels(display, &windows);
    std::set<Window> out;
    for (Window window : windows) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, window, &attributes) && attributes.width > 20 && attributes.height > 20)
            out.insert(window);
    }
    return out;
}

}  // namespace

// A Ctrl+click sent to the deepest window under the point.
void SendCtrlClick(Display* display, Window top, int x, int y) { SendClick(display, top, x, y, Button1, ControlMask); }

void SendClick(Display* display, Window top, int x, int y, unsigned int button, unsigned int state) {
    int tx = 0, ty = 0;
    const Window target = DeepestWindowAt(display, top, x, y, &tx, &ty);
    for (int type : {ButtonPress, ButtonRelease}) {
        XEvent event = {};
        event.xbutton.type = type;
        event.xbutton.window = target;
        event.xbutton.root = DefaultRootWindow(display);
        event.xbutton.x = tx;
        event.xbutton.y = ty;
        event.xbutton.same_screen = True;
        event.xbutton.button = button;
        event.xbutton.state = state | (type == ButtonRelease ? (Button1Mask << (button - Button1)) : 0);
        event.xbutton.time = CurrentTime;
        XSendEvent(display, target, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
        XSync(display, False);
    }
}

void SendMotion(Display* display, Window top, int x, int y) {
    int tx = 0, ty = 0;
    const Window target = DeepestWindowAt(display, top, x, y, &tx, &ty);
    XEvent event = {};
    event.xmotion.type = MotionNotify;
    event.xmotion.window = target;
    event.xmotion.root = DefaultRootWindow(display);
    event.xmotion.x = tx;
    event.xmotion.y = ty;
    // Qt drops a move to the screen position it already has.
    Window ignored = 0;
    XTranslateCoordinates(display, target, event.xmotion.root, tx, ty, &event.xmotion.x_root,
                          &event.xmotion.y_root, &ignored);
    event.xmotion.same_screen = True;
    event.xmotion.time = CurrentTime;
    XSendEvent(display, target, True, PointerMotionMask, &event);
    XSync(display, False);
}

void SendDrag(Display* display, Window top, int x0, int y0, int x1, int y1, int steps) {
    // Every event goes to the window under the press, in its coordinates,
    // as a grabbing widget receives them.
    int tx = 0, ty = 0;
    const Window target = DeepestWindowAt(display, top, x0, y0, &tx, &ty);
    const int dx = tx - x0, dy = ty - y0;
    auto send = [&](int type, int x, int y, unsigned int state) {
        XEvent event = {};
        Window ignored = 0;
        if (type == MotionNotify) {
            event.xmotion.type = type;
            event.xmotion.window = target;
            event.xmotion.root = DefaultRootWindow(display);
            event.xmotion.x = x + dx;
            event.xmotion.y = y + dy;
            XTranslateCoordinates(display, target, event.xmotion.root, event.xmotion.x, event.xmotion.y,
                                  &event.xmotion.x_root, &event.xmotion.y_root, &ignored);
            event.xmotion.same_screen = True;
            event.xmotion.state = state;
            event.xmotion.time = CurrentTime;
            XSendEvent(display, target, True, PointerMotionMask | ButtonMotionMask, &event);
        } else {
            event.xbutton.type = type;
            event.xbutton.window = target;
            event.xbutton.root = DefaultRootWindow(display);
            event.xbutton.x = x + dx;
            event.xbutton.y = y + dy;
            XTranslateCoordinates(display, target, event.xbutton.root, event.xbutton.x, event.xbutton.y,
                                  &event.xbutton.x_root, &event.xbutton.y_root, &ignored);
            event.xbutton.same_screen = True;
            event.xbutton.button = Button1;
            event.xbutton.state = state;
            event.xbutton.time = CurrentTime;
            XSendEvent(display, target, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
        }
        XSync(display, False);
    };
    send(ButtonPress, x0, y0, 0);
    Pause();
    for (int i = 1; i <= steps; ++i) {
        send(MotionNotify, x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps, Button1Mask);
        Pause();
    }
    send(ButtonRelease, x1, y1, Button1Mask);
}

void FocusWindow(Display* display, Window window) {
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XSync(display, False);
}

void SendKey(Display* display, Window window, KeySym key, unsigned int state) {
    const KeyCode code = XKeysymToKeycode(display, key);
    for (int type : {KeyPress, KeyRelease}) {
        XEvent event = {};
        event.xkey.type = type;
        event.xkey.window = window;
        event.xkey.root = DefaultRootWindow(display);
        event.xkey.same_screen = True;
        event.xkey.keycode = code;
        event.xkey.state = state;
        event.xkey.time = CurrentTime;
        XSendEvent(display, window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
        XSync(display, False);
    }
}

void TypeText(Display* display, Window window, const std::string& text) {
    for (char c : text) {
        const KeySym key = c == '\n' ? XK_Return : c == ' ' ? XK_space : static_cast<KeySym>(c);
        // A character that is not the key's own needs Shift ('!' on '1').
        const KeyCode code = XKeysymToKeycode(display, key);
        const bool shifted = XkbKeycodeToKeysym(display, code, 0, 0) != key;
        SendKey(display, window, key, shifted ? ShiftMask : 0);
    }
}

void FocusedKey(Display* display, Window window, KeySym key, unsigned int state) {
    FocusWindow(display, window);
    SendKey(display, window, key, state);
}

void FocusedText(Display* display, Window window, const std::string& text) {
    FocusWindow(display, window);
    TypeText(display, window, text);
}

std::string ClipboardData(Display* display, const char* target) {
    const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
    const Atom wanted = XInternAtom(display, target, False);
    const Atom property = XInternAtom(display, "VORN_E2E_CLIPBOARD", False);
    const Window requestor =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    std::string bytes;
    XConvertSelection(display, clipboard, wanted, property, requestor, CurrentTime);
    XFlush(display);
    XEvent event;
    const bool answered = WaitUntil([&] { return XCheckTypedWindowEvent(display, requestor, SelectionNotify, &event); });
    if (answered && event.xselection.property != None) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, requestor, property, 0, 1 << 24, True, AnyPropertyType, &type, &format,
                               &count, &after, &data) == Success &&
            data) {
            bytes.assign(reinterpret_cast<char*>(data), count);
            XFree(data);
        }
    }
    XDestroyWindow(display, requestor);
    return bytes;
}

std::string ClipboardText(Display* display) { return ClipboardData(display, "UTF8_STRING"); }


bool ViewRectangle(Display* display, Window window, int* x, int* y, int* width, int* height) {
    // Breadth first over the native windows below the main window.
    std::vector<Window> pending{window};
    long best = 0;
    for (size_t i = 0; i < pending.size(); ++i) {
        Window rootReturn, parent;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, pending[i], &rootReturn, &parent, &children, &count)) continue;
        for (unsigned int k = 0; k < count; ++k) {
            pending.push_back(children[k]);
            XWindowAttributes attributes;
            if (!XGetWindowAttributes(display, children[k], &attributes) || attributes.map_state != IsViewable)
                continue;
            const long area = long(attributes.width) * attributes.height;
            if (area <= best) continue;
            int wx = 0, wy = 0;
            Window ignored = 0;
            if (!XTranslateCoordinates(display, children[k], window, 0, 0, &wx, &wy, &ignored)) continue;
            best = area;
            *x = wx;
            *y = wy;
            *width = attributes.width;
            *height = attributes.height;
        }
        if (children) XFree(children);
    }
    return best > 0;
}

bool OpenCommandWindowBelowView(Display* display, Window window, int* x, int* y, int* width, int* height) {
    if (!ViewRectangle(display, window, x, y, width, height)) return false;
    const int viewHeight = *height;
    if (!TakeMenuEntry(display, window, XK_w, XK_c)) return false;
    return WaitUntil([&] { return ViewRectangle(display, window, x, y, width, height) && *height < viewHeight; });
}

std::vector<unsigned long> GrabRectangle(Display* display, Window window, int x, int y, int width, int height) {
    std::vector<unsigned long> out;
    if (width <= 0 || height <= 0) return out;
    XImage* image = XGetImage(display, window, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    if (!image) return out;
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column) out.push_back(XGetPixel(image, column, row) & 0xffffff);
    XDestroyImage(image);
    return out;
}

std::vector<unsigned long> GrabWindow(Display* display, Window window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) return {};
    return GrabRectangle(display, window, 0, 0, attributes.width, attributes.height);
}

Window OpenMenu(Display* display, Window window, int x, int y) {
    const std::set<Window> before = ViewableTopLevels(display);
    SendClick(display, window, x, y, Button1, 0);
    Window menu = 0;
    WaitUntil([&] {
        for (Window w : ViewableTopLevels(display))
            if (!before.count(w) && w != window) menu = w;
        return menu != 0;
    });
    return menu;
}

Window WaitForWindow(Display* display, const std::string& title) {
    Window found = 0;
    WaitUntil([&] { return (found = FindWindow(display, DefaultRootWindow(display), title)) != 0; });
    return found;
}

namespace {

// The viewable top-level windows typed as a menu (Qt types the menu bar's
// popups as drop-down menus and the others as popup menus).
std::vector<Window> MenuWindows(Display* display) {
    const Atom dropDown = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU", False);
    const Atom popup = XInternAtom(display, "_NET_WM_WINDOW_TYPE_POPUP_MENU", False);
    std::vector<Window> windows, menus;
    ListViewableTopLevels(display, &windows);
    for (Window window : windows)
        for (unsigned long type : PropertyItems(display, window, "_NET_WM_WINDOW_TYPE", XA_ATOM))
            if (type == dropDown || type == popup) {
                menus.push_back(window);
                break;
            }
    return menus;
}

bool Mapped(Display* display, Window window) {
    XWindowAttributes attributes;
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

}  // namespace

bool TakeMenuEntry(Display* display, Window window, KeySym menu, KeySym entry) {
    // A menu still closing from an earlier choice is not the one asked for.
    if (!WaitUntil([&] { return MenuWindows(display).empty(); })) return false;
    FocusWindow(display, window);
    SendKey(display, window, menu, Mod1Mask);
    // The menu shows as a popup of its own before it takes the entry's key.
    Window popup = 0;
    if (!WaitUntil([&] {
            const std::vector<Window> menus = MenuWindows(display);
            popup = menus.empty() ? 0 : menus.back();
            return popup != 0;
        }))
        return false;
    // The popup takes the key and closes. A busy program may not have done
    // either yet; only a menu that stays open a long while after the key
    // lost it, and gets it again.
    const auto deadline = Clock::now() + kDeadline;
    while (Clock::now() < deadline) {
        SendKey(display, popup, entry);
        const auto retry = Clock::now() + std::chrono::seconds(15);
        while (Clock::now() < retry) {
            if (!Mapped(display, popup)) return true;
            Pause();
        }
    }
    return false;
}

bool OpenContextMenu(Display* display, Window window, int x, int y) {
    const int before = ViewableTopLevelWindows(display);
    SendClick(display, window, x, y, Button3, 0);
    return WaitUntil([&] { return ViewableTopLevelWindows(display) > before; });
}

Window OpenFromMenu(Display* display, Window window, KeySym menu, KeySym entry, const char* title) {
    if (!TakeMenuEntry(display, window, menu, entry)) return 0;
    const Window dialog = WaitForWindow(display, title);
    if (!dialog) return 0;
    XWindowAttributes main;
    if (XGetWindowAttributes(display, window, &main)) {
        XMoveWindow(display, dialog, main.x + main.width + 8, 0);
        XSync(display, False);
    }
    FocusWindow(display, dialog);
    return dialog;
}

// Polls until `done` holds; false when the deadline passed first.
bool WaitUntil(const std::function<bool()>& done) {
    const auto deadline = Clock::now() + kDeadline;
    while (!done()) {
        if (Clock::now() >= deadline) return false;
        Pause();
    }
    return true;
}

int ViewableTopLevelWindows(Display* display) {
    std::vector<Window> windows;
    return ListViewableTopLevels(display, &windows) ? static_cast<int>(windows.size()) : -1;
}

std::vector<Window> FindWindows(Display* display, const std::string& title) {
    std::vector<Window> found;
    CollectWindows(display, DefaultRootWindow(display), title, &found);
    return found;
}

Window WaitForNewWindow(Display* display, const std::string& title, const std::vector<Window>& known) {
    Window window = 0;
    WaitUntil([&] {
        for (Window candidate : FindWindows(display, title))
            if (std::find(known.begin(), known.end(), candidate) == known.end()) window = candidate;
        return window != 0;
    });
    return window;
}

bool AnswerFileDialog(Display* display, const char* title, const std::string& name) {
    const Window box = WaitForNewWindow(display, title);
    if (!box) return false;
    FocusedKey(display, box, XK_a, ControlMask);
    FocusedText(display, box, name);
    FocusedKey(display, box, XK_Return);
    return WaitUntil([&] { return FindWindows(display, title).empty(); });
}

// The text of the settings file of a program run with its settings in the
// folder.
std::string SettingsText(const vorntest::TempDir& config) {
    return vorntest::ReadFile(config.File("Pelar/Vorn3.conf"));
}

namespace {

// The viewable top-level windows of the process (Qt marks its windows with
// the process ID); false when the windows cannot be listed.
bool ListTopLevelWindowsOf(Display* display, pid_t pid, std::vector<Window>* found) {
    std::vector<Window> windows;
    if (!ListViewableTopLevels(display, &windows)) return false;
    for (Window window : windows) {
        const std::vector<unsigned long> owner = PropertyItems(display, window, "_NET_WM_PID", XA_CARDINAL);
        if (owner.size() == 1 && static_cast<pid_t>(owner[0]) == pid) found->push_back(window);
    }
    return true;
}

}  // namespace

// The viewable top-level windows of the process; -1 when the windows cannot
// be listed.
int TopLevelWindowsOf(Display* display, pid_t pid) {
    std::vector<Window> windows;
    return ListTopLevelWindowsOf(display, pid, &windows) ? static_cast<int>(windows.size()) : -1;
}

PrivateXServer::PrivateXServer(const std::string& screenSize) {
    int channel[2];
    if (pipe(channel) != 0) return;
    m_pid = fork();
    if (m_pid == 0) {
        // The server reports its display number on descriptor 3 when it is
        // ready to be used.
        const int devNull = open("/dev/null", O_RDWR);
        dup2(devNull, 0);
        dup2(devNull, 1);
        dup2(devNull, 2);
        dup2(channel[1], 3);
        const std::string screen = screenSize + "x24";
        execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", screen.c_str(), "-nolisten", "tcp", "-noreset",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(channel[1]);
    std::string number;
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (m_pid > 0 && Clock::now() < deadline) {
        pollfd ready = {channel[0], POLLIN, 0};
        if (poll(&ready, 1, 250) <= 0) continue;
        char c = 0;
        if (read(channel[0], &c, 1) != 1) break;
        if (c == '\n') {
            if (!number.empty()) m_name = ":" + number;
            break;
        }
        number += c;
    }
    close(channel[0]);
}

PrivateXServer::~PrivateXServer() {
    if (m_pid <= 0) return;
    kill(m_pid, SIGTERM);
    int status = 0;
    waitpid(m_pid, &status, 0);
}

// The colours of the sample's parts, lit, in the view: the ochre slab, the
// red-brown columns, the blue edge beams and the grey-beige footings (the
// legend's grey text has no beige).
bool IsSlabColour(unsigned long pixel) {
    const int r = Red(pixel), g = Green(pixel), b = Blue(pixel);
    return r >= 150 && g * 100 >= r * 70 && g * 100 <= r * 97 && b * 4 <= g * 3;
}
bool IsColumnColour(unsigned long pixel) {
    return Red(pixel) >= 120 && Green(pixel) * 2 < Red(pixel) && Blue(pixel) * 2 < Red(pixel);
}
bool IsEdgeBeamColour(unsigned long pixel) { return Blue(pixel) >= 120 && Red(pixel) * 2 < Blue(pixel); }
bool IsFootingColour(unsigned long pixel) {
    const int r = Red(pixel), g = Green(pixel), b = Blue(pixel);
    return r >= 100 && r <= 245 && std::abs(r - g) <= 12 && r - b >= 4 && r - b <= 40;
}

Picture Grab(Display* display, Window window) {
    Picture picture;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) return picture;
    picture.pixels = GrabRectangle(display, window, 0, 0, attributes.width, attributes.height);
    if (picture.pixels.empty()) return picture;
    picture.width = attributes.width;
    picture.height = attributes.height;
    return picture;
}

bool IsCurveBlack(unsigned long p) { return Red(p) < 60 && Green(p) < 60 && Blue(p) < 60; }

int Count(const Picture& picture, const Rect& r, bool (*test)(unsigned long)) {
    int count = 0;
    for (int y = std::max(r.top, 0); y <= r.bottom && y < picture.height; ++y)
        for (int x = std::max(r.left, 0); x <= r.right && x < picture.width; ++x)
            if (test(picture.At(x, y))) ++count;
    return count;
}

Rect FramedCanvas(const Picture& picture) {
    std::vector<int> columnRuns(picture.width, 0), rowRuns(picture.height, 0);
    for (int x = 0; x < picture.width; ++x)
        for (int y = 0, run = 0; y < picture.height; ++y) {
            run = IsCurveBlack(picture.At(x, y)) ? run + 1 : 0;
            columnRuns[x] = std::max(columnRuns[x], run);
        }
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0, run = 0; x < picture.width; ++x) {
            run = IsCurveBlack(picture.At(x, y)) ? run + 1 : 0;
            rowRuns[y] = std::max(rowRuns[y], run);
        }
    Rect r;
    const auto edges = [](const std::vector<int>& runs, int* first, int* last) {
        const int longest = runs.empty() ? 0 : *std::max_element(runs.begin(), runs.end());
        for (int i = 0; i < static_cast<int>(runs.size()); ++i)
            if (longest > 20 && runs[i] * 10 >= longest * 9) {
                if (*last < *first) *first = i;
                *last = i;
            }
    };
    r.left = 0;
    r.right = -1;
    edges(columnRuns, &r.left, &r.right);
    r.top = 0;
    r.bottom = -1;
    edges(rowRuns, &r.top, &r.bottom);
    return r;
}

}  // namespace vorne2e
