// The built program on the display, started as `make run` starts it: its
// window appears under its title, shows pixels, and closing it through the
// window manager's delete message ends the program with status 0. Its view
// shows the empty view's grey.
// GoogleTest before Xlib, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>
// clang-format off
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
// clang-format on
#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <set>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"


namespace {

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

Window FindWindow(Display* display, Window root, const std::string& title) {
    Window rootReturn, parent;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, root, &rootReturn, &parent, &children, &count)) return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        // The main window is titled with the application's name, preceded by
        // "<file> - " once a file is open.
        const std::string name = WindowTitle(display, children[i]);
        const std::string suffix = " - " + title;
        const bool matches = name == title || (name.size() > suffix.size() &&
                                               name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0);
        if (matches) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable)
                found = children[i];
        }
        if (!found) found = FindWindow(display, children[i], title);
    }
    if (children) XFree(children);
    return found;
}

int IgnoreXErrors(Display*, XErrorEvent*) { return 0; }

// Waits for the child; true with its status when it ended in time.
bool WaitForExit(pid_t pid, int seconds, int* status) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
        const pid_t done = waitpid(pid, status, WNOHANG);
        if (done == pid) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

}  // namespace

// Every test needs the X display (skipped without one) and most the bundled
// sample; the display is closed when the test ends, however it ends.
class VornOnDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        const char* name = std::getenv("DISPLAY");
        if (!name || !*name) GTEST_SKIP() << "no X display";
        display = XOpenDisplay(name);
        if (!display) GTEST_SKIP() << "the X display cannot be opened";
        XSetErrorHandler(IgnoreXErrors);
        sample = BundledSample();
    }
    void TearDown() override {
        if (display) XCloseDisplay(display);
    }

    Display* display = nullptr;
    std::string sample;
};

TEST_F(VornOnDisplay, StartsShowsItsWindowAndClosesCleanly) {
    vorntest::TempDir config;
    // In the sanitizer build the leak check runs when the program ends; the
    // D-Bus library that Qt's X11 platform loads keeps a buffer to the end.
    // Mesa's software rasteriser keeps blocks to the end and is unloaded
    // before the leak check, which then cannot tell its blocks by library
    // name: it is loaded up front so that it stays, and told to interpret
    // rather than compile its shaders.
    const std::string suppressions = config.File("lsan-suppressions.txt");
    ASSERT_TRUE(vorntest::WriteFile(suppressions, "leak:libdbus-1.so\nleak:swrast_dri.so\n"));
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        setenv("GALLIUM_DRIVER", "softpipe", 1);
        const char* driver = "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so";
        if (access(driver, R_OK) == 0) {
            setenv("LD_PRELOAD", driver, 1);
            const char* asan = std::getenv("ASAN_OPTIONS");
            const std::string asanOptions =
                (asan && *asan ? std::string(asan) + ":" : std::string()) + "verify_asan_link_order=0";
            setenv("ASAN_OPTIONS", asanOptions.c_str(), 1);
        }
        setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
        const char* lsan = std::getenv("LSAN_OPTIONS");
        const std::string lsanOptions =
            (lsan && *lsan ? std::string(lsan) + ":" : std::string()) + "suppressions=" + suppressions;
        setenv("LSAN_OPTIONS", lsanOptions.c_str(), 1);
        std::vector<char*> argv;
        std::string program = VORN_PROGRAM_PATH;
        argv.push_back(&program[0]);
        std::string sampleArgument = sample;
        if (!sampleArgument.empty()) argv.push_back(&sampleArgument[0]);
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }

    Window window = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int status = 0;
    bool exitedEarly = false;
    while (!window && std::chrono::steady_clock::now() < deadline) {
        window = FindWindow(display, DefaultRootWindow(display), "Pelar Graphical User Interface");
        if (!window) {
            if (waitpid(pid, &status, WNOHANG) == pid) {
                exitedEarly = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    if (!window) {
        if (!exitedEarly) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        FAIL() << "no window titled \"Pelar Graphical User Interface\" appeared"
               << (exitedEarly ? " (the program ended)" : "");
    }

    // Let it paint, then read its pixels; the window is found anew by its
    // title on every try, and the picture is read until the view shows.
    // Whatever happens, the program does not outlive the test.
    struct Reaper {
        pid_t pid;
        ~Reaper() {
            if (pid <= 0) return;
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    } reaper{pid};
    int background = 0, other = 0, red = 0, green = 0, blue = 0;
    int width = 0, height = 0;
    const auto paintDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    do {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const Window found = FindWindow(display, DefaultRootWindow(display), "Pelar Graphical User Interface");
        if (found) window = found;
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, window, &attributes)) continue;
        XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                                  static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
        if (!image) continue;
        width = attributes.width;
        height = attributes.height;
        auto channels = [&](int x, int y, int* r, int* g, int* b) {
            const unsigned long pixel = XGetPixel(image, x, y);
            *r = static_cast<int>((pixel & image->red_mask) >> 16);
            *g = static_cast<int>((pixel & image->green_mask) >> 8);
            *b = static_cast<int>(pixel & image->blue_mask);
        };
        // The view, right of the docks and below the toolbars: the view's
        // background (the preference colour, white by default) drawn through
        // GLX, no placeholder text; the rest is the sample's model (see
        // OpensTheSampleAndDrawsIt).
        background = other = 0;
        for (int y = height * 3 / 10; y < height * 8 / 10; y += 4) {
            for (int x = width * 6 / 10; x < width * 95 / 100; x += 4) {
                int r = 0, g = 0, b = 0;
                channels(x, y, &r, &g, &b);
                if (r == 255 && g == 255 && b == 255)
                    ++background;
                else
                    ++other;
            }
        }
        // The menu bar at the top left is the light window colour.
        channels(2, 2, &red, &green, &blue);
        XDestroyImage(image);
    } while (background <= 1000 && std::chrono::steady_clock::now() < paintDeadline);
    EXPECT_GE(width, 200);
    EXPECT_GE(height, 200);
    EXPECT_GT(background, 1000);
    EXPECT_GT(background, other);
    EXPECT_GT(red, 160);
    EXPECT_GT(green, 160);
    EXPECT_GT(blue, 160);

    // Close it as a window manager does.
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);

    const bool ended = WaitForExit(pid, 30, &status);
    if (ended) reaper.pid = 0;
    ASSERT_TRUE(ended) << "the program did not end after its window was closed";
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

namespace {

// The view area of the main window (right of the docks, below the toolbars),
// every second pixel.
std::vector<unsigned long> GrabView(Display* display, Window window) {
    std::vector<unsigned long> out;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) return out;
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!image) return out;
    for (int y = attributes.height * 2 / 10; y < attributes.height * 9 / 10; y += 2)
        for (int x = attributes.width * 4 / 10; x < attributes.width * 98 / 100; x += 2)
            out.push_back(XGetPixel(image, x, y) & 0xffffff);
    XDestroyImage(image);
    return out;
}

// Starts the program with one argument on the display and hands its main
// window to `watch` once it shows; the program is stopped afterwards.
void RunProgram(Display* display, const std::string& argument, const std::function<void(Window)>& watch) {
    vorntest::TempDir config;
    const std::string suppressions = config.File("lsan-suppressions.txt");
    ASSERT_TRUE(vorntest::WriteFile(suppressions, "leak:libdbus-1.so\n"));
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
        const char* lsan = std::getenv("LSAN_OPTIONS");
        const std::string lsanOptions =
            (lsan && *lsan ? std::string(lsan) + ":" : std::string()) + "suppressions=" + suppressions;
        setenv("LSAN_OPTIONS", lsanOptions.c_str(), 1);
        std::string program = VORN_PROGRAM_PATH;
        std::string programArgument = argument;
        char* argv[] = {&program[0], &programArgument[0], nullptr};
        execv(program.c_str(), argv);
        _exit(127);
    }
    Window window = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!window && std::chrono::steady_clock::now() < deadline) {
        window = FindWindow(display, DefaultRootWindow(display), "Pelar Graphical User Interface");
        if (!window) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_NE(window, 0u) << "no main window appeared";
    if (window) watch(window);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
}

// The same with a start-up command file holding `scriptText`.
void RunWithScript(Display* display, const std::string& scriptText, const std::function<void(Window)>& watch) {
    vorntest::TempDir folder;
    const std::string script = folder.File("startup.pff");
    ASSERT_TRUE(vorntest::WriteFile(script, scriptText));
    RunProgram(display, script, watch);
}

// The picture of the view once it holds the model and has stopped changing
// (two grabs half a second apart agree); empty when it never settles.
std::vector<unsigned long> SettledView(Display* display, Window window) {
    std::vector<unsigned long> last;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        std::vector<unsigned long> now = GrabView(display, window);
        const bool model = std::any_of(now.begin(), now.end(), [](unsigned long p) { return p != 0xffffff; });
        if (model && now == last) return now;
        last = std::move(now);
    }
    return {};
}

}  // namespace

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

    // The mode-shape animation plays: within 30 s some picture of the view
    // differs from the state frame's.
    RunWithScript(display, open + "results modeshape 1\n", [&](Window window) {
        std::set<std::vector<unsigned long>> pictures;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (pictures.size() < 3 && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            std::vector<unsigned long> now = GrabView(display, window);
            if (std::any_of(now.begin(), now.end(), [](unsigned long p) { return p != 0xffffff; }))
                pictures.insert(std::move(now));
        }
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

namespace {

// Cyan pixels of the picked element's overlay in the view area.
int CountCyan(Display* display, Window window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) return -1;
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!image) return -1;
    int cyan = 0;
    for (int y = attributes.height * 2 / 10; y < attributes.height * 9 / 10; y += 2) {
        for (int x = attributes.width * 4 / 10; x < attributes.width * 98 / 100; x += 2) {
            const unsigned long pixel = XGetPixel(image, x, y);
            const int red = static_cast<int>((pixel & image->red_mask) >> 16);
            const int green = static_cast<int>((pixel & image->green_mask) >> 8);
            const int blue = static_cast<int>(pixel & image->blue_mask);
            if (red < 90 && green > 180 && blue > 180) ++cyan;
        }
    }
    XDestroyImage(image);
    return cyan;
}

// Pixels of the view area that are not the white background.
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
            const unsigned long pixel = XGetPixel(image, cx + dx, cy + r / 2);
            if ((pixel & 0xffffff) != 0xffffff) {
                *atX = cx + dx;
                *atY = cy + r / 2;
                found = true;
            }
        }
    }
    XDestroyImage(image);
    return found;
}

// A Ctrl+click sent to the deepest window under the point.
void SendCtrlClick(Display* display, Window top, int x, int y) {
    Window target = top, child = 0;
    int tx = x, ty = y;
    for (;;) {
        int nx = 0, ny = 0;
        if (!XTranslateCoordinates(display, target, target, tx, ty, &nx, &ny, &child) || !child) break;
        int cx = 0, cy = 0;
        Window ignored = 0;
        XTranslateCoordinates(display, target, child, tx, ty, &cx, &cy, &ignored);
        target = child;
        tx = cx;
        ty = cy;
    }
    for (int type : {ButtonPress, ButtonRelease}) {
        XEvent event = {};
        event.xbutton.type = type;
        event.xbutton.window = target;
        event.xbutton.root = DefaultRootWindow(display);
        event.xbutton.x = tx;
        event.xbutton.y = ty;
        event.xbutton.same_screen = True;
        event.xbutton.button = Button1;
        event.xbutton.state = ControlMask | (type == ButtonRelease ? Button1Mask : 0);
        event.xbutton.time = CurrentTime;
        XSendEvent(display, target, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
        XFlush(display);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

}  // namespace

// A Ctrl+click on the drawn model picks an element through the part picking
// and its overlay shows in cyan; a Ctrl+click on the background clears it.
TEST_F(VornOnDisplay, CtrlClickPicksAndHighlightsAnElement) {
    if (sample.empty()) GTEST_SKIP() << "no bundled sample";

    RunProgram(display, sample, [&](Window window) {
        // Poll until the model's pixels show (white is the background).
        int x = 0, y = 0;
        bool drawn = false;
        const auto drawDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!drawn && std::chrono::steady_clock::now() < drawDeadline) {
            drawn = FindModelPixel(display, window, &x, &y);
            if (!drawn) std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
        if (!drawn) {
            ADD_FAILURE() << "the model was not drawn";
            return;
        }
        const int before = CountCyan(display, window);
        SendCtrlClick(display, window, x, y);
        int after = before;
        const auto pickDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (after <= before && std::chrono::steady_clock::now() < pickDeadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            after = CountCyan(display, window);
        }
        EXPECT_GT(after, before) << "the picked element's overlay shows";

        XWindowAttributes attributes;
        XGetWindowAttributes(display, window, &attributes);
        SendCtrlClick(display, window, attributes.width - 8, attributes.height - 40);
        int cleared = after;
        const auto clearDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (cleared > before && std::chrono::steady_clock::now() < clearDeadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            cleared = CountCyan(display, window);
        }
        EXPECT_LE(cleared, before) << "a click on the background clears the selection";
    });
}

namespace {

// Starts the program with a start-up script (".pff") on the display and
// counts, once its window shows, the pure red pixels of its view, polling
// up to 30 seconds for at least minRed of them (the last count); -1 when no
// window appeared.
int CountRedPixelsWithScript(Display* display, const std::string& scriptText, int minRed) {
    int red = -1;
    RunWithScript(display, scriptText, [&](Window window) {
        const auto paintDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        do {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            XWindowAttributes attributes;
            if (!XGetWindowAttributes(display, window, &attributes)) break;
            XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                                      static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
            if (!image) break;
            red = 0;
            for (int y = attributes.height / 10; y < attributes.height * 9 / 10; y += 2)
                for (int x = attributes.width / 3; x < attributes.width * 98 / 100; x += 2) {
                    const unsigned long pixel = XGetPixel(image, x, y);
                    if (((pixel & image->red_mask) >> 16) == 255 && ((pixel & image->green_mask) >> 8) == 0 &&
                        (pixel & image->blue_mask) == 0)
                        ++red;
                }
            XDestroyImage(image);
        } while (red < minRed && std::chrono::steady_clock::now() < paintDeadline);
    });
    return red;
}

}  // namespace

// Mesh lines from a start-up command file, in the mesh colour over the model.
TEST_F(VornOnDisplay, MeshLinesDrawOverTheModelInTheirColour) {
    if (sample.empty()) GTEST_SKIP() << "no bundled sample";
    const std::string open = "open " + sample + "\n";
    const int withMesh = CountRedPixelsWithScript(display, open + "display mesh on\ndisplay meshcolor 255 0 0\n", 50);
    const int meshOff =
        CountRedPixelsWithScript(display, open + "display meshcolor 255 0 0\ndisplay mesh on\ndisplay mesh off\n",
                                 1 << 30);  // watches the whole 30 s
    EXPECT_GE(withMesh, 50);  // red lines over the (white-background) model
    EXPECT_EQ(meshOff, 0);
}

namespace {

// Starts the built program on the display with the file, settings in the
// folder; the child's process ID.
pid_t StartVorn(vorntest::TempDir& config, const std::string& file) {
    const std::string suppressions = config.File("lsan-suppressions.txt");
    if (!vorntest::WriteFile(suppressions, "leak:libdbus-1.so\n")) return -1;
    const pid_t pid = fork();
    if (pid != 0) return pid;
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
    const char* lsan = std::getenv("LSAN_OPTIONS");
    const std::string lsanOptions =
        (lsan && *lsan ? std::string(lsan) + ":" : std::string()) + "suppressions=" + suppressions;
    setenv("LSAN_OPTIONS", lsanOptions.c_str(), 1);
    std::string program = VORN_PROGRAM_PATH;
    std::string argument = file;
    char* argv[] = {&program[0], &argument[0], nullptr};
    execv(program.c_str(), argv);
    _exit(127);
}

// Pixels of the view area (right of the docks, below the toolbars) that are
// neither the white background nor the empty view's grey.
int ModelPixels(Display* display, Window window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) return 0;
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!image) return 0;
    int model = 0;
    for (int y = attributes.height * 3 / 10; y < attributes.height * 8 / 10; y += 2) {
        for (int x = attributes.width * 6 / 10; x < attributes.width * 95 / 100; x += 2) {
            const unsigned long pixel = XGetPixel(image, x, y);
            const int red = static_cast<int>((pixel & image->red_mask) >> 16);
            const int green = static_cast<int>((pixel & image->green_mask) >> 8);
            const int blue = static_cast<int>(pixel & image->blue_mask);
            const bool white = red == 255 && green == 255 && blue == 255;
            const bool grey = red == 128 && green == 128 && blue == 128;
            if (!white && !grey) ++model;
        }
    }
    XDestroyImage(image);
    return model;
}

}  // namespace

// The bundled sample, opened as the start-up file through the document,
// shows up in the view: within 30 seconds some pixels of the view are the
// model's, not background. Waits for the drawing of frames and parts.
TEST_F(VornOnDisplay, OpensTheSampleAndDrawsIt) {
    if (sample.empty()) GTEST_SKIP() << "no bundled sample";

    vorntest::TempDir config;
    const pid_t pid = StartVorn(config, sample);
    ASSERT_GT(pid, 0);
    Window window = 0;
    int status = 0;
    bool ended = false;
    int model = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!window && !ended && std::chrono::steady_clock::now() < deadline) {
        window = FindWindow(display, DefaultRootWindow(display), "Pelar Graphical User Interface");
        if (!window) {
            ended = waitpid(pid, &status, WNOHANG) == pid;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (window && !ended && model < 50 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        model = ModelPixels(display, window);
        ended = waitpid(pid, &status, WNOHANG) == pid;
    }
    if (!ended) {
        kill(pid, SIGTERM);
        if (!WaitForExit(pid, 10, &status)) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
    }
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
    Window window = 0;
    int status = 0;
    bool ended = false;
    int model = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!window && !ended && std::chrono::steady_clock::now() < deadline) {
        window = FindWindow(display, DefaultRootWindow(display), "Pelar Graphical User Interface");
        if (!window) {
            ended = waitpid(pid, &status, WNOHANG) == pid;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (window && !ended && (model < 50 || !vorntest::FileExists(attributes)) &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        model = ModelPixels(display, window);
        ended = waitpid(pid, &status, WNOHANG) == pid;
    }
    if (!ended) {
        kill(pid, SIGTERM);
        if (!WaitForExit(pid, 10, &status)) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
    }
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
        const auto dialogDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!dialog && std::chrono::steady_clock::now() < dialogDeadline) {
            dialog = FindWindow(display, DefaultRootWindow(display), "Labels");
            if (!dialog) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ASSERT_NE(dialog, 0u) << "no labels dialog appeared";
        XWindowAttributes attributes;
        ASSERT_TRUE(XGetWindowAttributes(display, dialog, &attributes));
        SendCtrlClick(display, dialog, attributes.width / 2, 45);
        SendCtrlClick(display, dialog, 40, attributes.height - 25);
        SendCtrlClick(display, dialog, attributes.width - 45, attributes.height - 25);
        long shown = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (shown < 100 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            shown = boxPixels(GrabView(display, window));
        }
        EXPECT_GE(shown, 100) << "the shown group's labels are drawn";
    });
}
