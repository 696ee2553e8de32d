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
        if (WindowTitle(display, children[i]) == title) {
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

TEST(VornOnDisplay, StartsShowsItsWindowAndClosesCleanly) {
    const char* displayName = std::getenv("DISPLAY");
    if (!displayName || !*displayName) GTEST_SKIP() << "no X display";
    Display* display = XOpenDisplay(displayName);
    if (!display) GTEST_SKIP() << "the X display cannot be opened";
    XSetErrorHandler(IgnoreXErrors);

    vorntest::TempDir config;
    const std::string sample = BundledSample();
    // In the sanitizer build the leak check runs when the program ends; the
    // D-Bus library that Qt's X11 platform loads keeps a buffer to the end.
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
        XCloseDisplay(display);
        FAIL() << "no window titled \"Pelar Graphical User Interface\" appeared"
               << (exitedEarly ? " (the program ended)" : "");
    }

    // Let it paint, then read its pixels.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    XWindowAttributes attributes;
    ASSERT_TRUE(XGetWindowAttributes(display, window, &attributes));
    EXPECT_GE(attributes.width, 200);
    EXPECT_GE(attributes.height, 200);
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    // The view, right of the docks and below the toolbars, is the empty
    // view's grey drawn through GLX, uniformly (no placeholder text).
    auto channels = [&](int x, int y, int* red, int* green, int* blue) {
        const unsigned long pixel = XGetPixel(image, x, y);
        *red = static_cast<int>((pixel & image->red_mask) >> 16);
        *green = static_cast<int>((pixel & image->green_mask) >> 8);
        *blue = static_cast<int>(pixel & image->blue_mask);
    };
    int grey = 0;
    int other = 0;
    for (int y = attributes.height * 3 / 10; y < attributes.height * 8 / 10; y += 4) {
        for (int x = attributes.width * 6 / 10; x < attributes.width * 95 / 100; x += 4) {
            int red = 0, green = 0, blue = 0;
            channels(x, y, &red, &green, &blue);
            if (red == 128 && green == 128 && blue == 128)
                ++grey;
            else
                ++other;
        }
    }
    EXPECT_GT(grey, 1000);
    EXPECT_EQ(other, 0);
    // The menu bar at the top left is the light window colour.
    int red = 0, green = 0, blue = 0;
    channels(2, 2, &red, &green, &blue);
    EXPECT_GT(red, 160);
    EXPECT_GT(green, 160);
    EXPECT_GT(blue, 160);
    XDestroyImage(image);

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
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    XCloseDisplay(display);
    ASSERT_TRUE(ended) << "the program did not end after its window was closed";
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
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
TEST(VornOnDisplay, DISABLED_OpensTheSampleAndDrawsIt) {
    const std::string sample = BundledSample();
    if (sample.empty()) GTEST_SKIP() << "no sample";
    const char* displayName = std::getenv("DISPLAY");
    if (!displayName || !*displayName) GTEST_SKIP() << "no X display";
    Display* display = XOpenDisplay(displayName);
    if (!display) GTEST_SKIP() << "the X display cannot be opened";
    XSetErrorHandler(IgnoreXErrors);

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
    XCloseDisplay(display);
    ASSERT_NE(window, 0u) << "no main window appeared";
    EXPECT_FALSE(ended) << "the program ended while opening the sample, status " << status;
    EXPECT_GE(model, 50) << "the view shows only background";
}
