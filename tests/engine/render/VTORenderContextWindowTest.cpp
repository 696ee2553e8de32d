// Window render contexts on a plain X window. These need an X display (the
// test script gives them a virtual one); without a display they are skipped.
// GoogleTest comes before Xlib, whose macros (None, Bool) clash with it.
#include <gtest/gtest.h>

#include "VTOAlloc.h"
#include "VTOGLExtensions.h"
#include "VTORenderContextWin.h"

#include <EGL/egl.h>
#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string MessageOf(VTErrorBase& holder) {
    VTError error;
    holder.GetError(error);
    return error.GetMessage().GetStr();
}

std::string FullError(VTErrorBase& holder) {
    VTError error;
    holder.GetError(error);
    return error.GetText(false, -1).GetStr();
}

// One connection for the whole program: a server that resets when its last
// client leaves would refuse the next test for a moment.
Display* SharedDisplay() {
    static Display* display = getenv("DISPLAY") ? XOpenDisplay(nullptr) : nullptr;
    return display;
}

class WindowContextOnDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        m_logging = VTGetErrorLogging();
        VTSetErrorLogging(false);
        m_display = SharedDisplay();
        if (!m_display) GTEST_SKIP() << "no X display";
        const int screen = DefaultScreen(m_display);
        m_window = XCreateSimpleWindow(m_display, RootWindow(m_display, screen), 0, 0, 64, 48, 0,
                                       BlackPixel(m_display, screen), BlackPixel(m_display, screen));
        XMapWindow(m_display, m_window);
        XSync(m_display, False);
    }
    void TearDown() override {
        VTReleaseCurrentRenderContext();
        VTSetPixelFormatEnumerator(nullptr);
        if (m_display) {
            if (m_window) XDestroyWindow(m_display, m_window);
            XSync(m_display, False);
        }
        VTSetErrorLogging(m_logging);
    }

    Display* m_display = nullptr;
    Window m_window = 0;
    bool m_logging = true;
};

VTPixelFormatDescriptor* ShallowFormats(VTDeviceContext*, int* count) {
    // Formats a window could take, but none with 16 depth bits or more.
    VTPixelFormatDescriptor* formats = static_cast<VTPixelFormatDescriptor*>(VTMemAlloc(2 * sizeof(*formats)));
    for (int i = 0; i < 2; i++) {
        formats[i] = VTPixelFormatDescriptor{};
        formats[i].nSize = sizeof(VTPixelFormatDescriptor);
        formats[i].nVersion = 1;
        formats[i].dwFlags = VT_PFD_DRAW_TO_WINDOW | VT_PFD_SUPPORT_OPENGL | VT_PFD_DOUBLEBUFFER |
                             (i ? VT_PFD_GENERIC_FORMAT : 0);
        formats[i].cColorBits = 24;
        formats[i].cDepthBits = static_cast<VTubyte>(i ? 15 : 8);
    }
    *count = 2;
    return formats;
}

// A private X server without the GLX extension, for as long as the object
// lives. Not started when Xvfb cannot be run.
class ServerWithoutGLX {
public:
    ServerWithoutGLX() {
        int fds[2];
        if (pipe(fds) != 0) return;
        m_pid = fork();
        if (m_pid == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-extension", "GLX", "-nolisten", "tcp", "-noreset",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        // Xvfb writes its display number once it accepts clients.
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char c;
        while (m_pid > 0 && poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (!number.empty()) m_display = XOpenDisplay((":" + number).c_str());
    }
    ~ServerWithoutGLX() {
        if (m_display) XCloseDisplay(m_display);
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    Display* GetDisplay() const { return m_display; }

private:
    pid_t m_pid = -1;
    Display* m_display = nullptr;
};

}  // namespace

TEST_F(WindowContextOnDisplay, ServerWithoutGLXIsReported) {
    ServerWithoutGLX server;
    Display* display = server.GetDisplay();
    if (!display) GTEST_SKIP() << "Xvfb cannot be started";
    const int screen = DefaultScreen(display);
    Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, 16, 16, 0, 0, 0);
    VTRenderContextWin rc;
    EXPECT_FALSE(rc.Create(display, window, 32, 24, true, false, false));
    EXPECT_EQ(1907, rc.GetErrorCode());
    EXPECT_EQ("X server does not support the GLX extension", MessageOf(rc));
    EXPECT_FALSE(rc.IsValid());
    XDestroyWindow(display, window);
}

TEST_F(WindowContextOnDisplay, ClearsToRedInTheBackBufferBeforeTheSwap) {
    VTRenderContextWin rc;
    ASSERT_TRUE(rc.Create(m_display, m_window, 32, 24, true, false, false)) << FullError(rc);
    EXPECT_TRUE(rc.IsValid());
    EXPECT_TRUE(rc.IsWindowValid());
    EXPECT_FALSE(rc.IsOffscreen());
    EXPECT_TRUE(rc.IsDoubleBuffered());
    EXPECT_EQ(m_window, rc.GetWindow());
    EXPECT_GT(rc.GetPixelFormatIndex(), 0);
    EXPECT_TRUE(rc.GetExtensions()->IsLoaded());
    EXPECT_TRUE(rc.GetExtensions()->IsGL20());
    EXPECT_TRUE(rc.GetExtensions()->IsFBOSupported());
    EXPECT_TRUE(rc.IsVersionAtLeast(1, 2));

    // Not current after creation, and the window's device context exists
    // only while the context is current.
    EXPECT_EQ(nullptr, VTGetCurrentRenderContext());
    EXPECT_EQ(nullptr, rc.GetDeviceContext());
    ASSERT_TRUE(rc.MakeCurrent()) << MessageOf(rc);
    EXPECT_EQ(&rc, VTGetCurrentRenderContext());
    ASSERT_NE(nullptr, rc.GetDeviceContext());
    EXPECT_EQ(VTDeviceContext::VT_DC_WINDOW, rc.GetDeviceContext()->GetKind());

    // The chosen format describes what the context got.
    int depth = 0, colour = 0;
    bool doubleBuffer = false;
    ASSERT_TRUE(VTRenderContextWin::GetPixelFormatInfo(rc.GetDeviceContext(), rc.GetPixelFormatIndex(), &depth,
                                                       &colour, &doubleBuffer));
    EXPECT_GE(depth, 16);
    EXPECT_EQ(24, colour);
    EXPECT_TRUE(doubleBuffer);

    EXPECT_FALSE(rc.Create(m_display, m_window, 32, 24, true, false, false));
    EXPECT_EQ(0, rc.GetErrorCode());

    glViewport(0, 0, 64, 48);
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glReadBuffer(GL_BACK);
    unsigned char pixel[4] = {0, 0, 0, 0};
    glReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(255, pixel[0]);
    EXPECT_EQ(0, pixel[1]);
    EXPECT_EQ(0, pixel[2]);
    rc.SwapBuffers(false);
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());

    rc.DoneCurrent();
    EXPECT_EQ(nullptr, VTGetCurrentRenderContext());
    EXPECT_EQ(nullptr, rc.GetDeviceContext());

    // A context whose window is gone is no longer window-valid.
    XDestroyWindow(m_display, m_window);
    m_window = 0;
    EXPECT_TRUE(rc.IsValid());
    EXPECT_FALSE(rc.IsWindowValid());
    rc.Destroy();
    EXPECT_FALSE(rc.IsValid());
    EXPECT_EQ(0u, rc.GetWindow());
}

TEST_F(WindowContextOnDisplay, SoftwareFlagForcesTheSoftwareRenderer) {
    VTRenderContextWin rc;
    ASSERT_TRUE(rc.Create(m_display, m_window, 32, 24, true, true, false)) << MessageOf(rc);
    const char* software = getenv("LIBGL_ALWAYS_SOFTWARE");
    ASSERT_NE(nullptr, software);
    EXPECT_STREQ("1", software);
    EXPECT_EQ(0, rc.GetAcceleration());
    EXPECT_TRUE(rc.IsDoubleBuffered());
    ASSERT_TRUE(rc.MakeCurrent());
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    unsigned char pixel[4] = {0, 0, 0, 0};
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(255, pixel[2]);
}

TEST_F(WindowContextOnDisplay, ContextsOfDifferentKindsShareTheThreadSlot) {
    VTRenderContextWin window, offscreen;
    ASSERT_TRUE(window.Create(m_display, m_window, 32, 24, true, false, false)) << MessageOf(window);
    ASSERT_TRUE(offscreen.CreatePBuffer(16, 16)) << MessageOf(offscreen);
    ASSERT_TRUE(window.MakeCurrent());
    ASSERT_TRUE(offscreen.MakeCurrent());
    EXPECT_FALSE(window.IsCurrent());
    EXPECT_EQ(nullptr, window.GetDeviceContext());
    ASSERT_TRUE(window.MakeCurrent());
    EXPECT_FALSE(offscreen.IsCurrent());
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    unsigned char pixel[4] = {0, 0, 0, 0};
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(255, pixel[1]);
}

TEST_F(WindowContextOnDisplay, CreationFailures) {
    struct Case {
        const char* what;
        Display* display;
        Window window;
    } cases[] = {
        {"no display", nullptr, m_window},
        {"no window", m_display, 0},
        {"window that does not exist", m_display, 0x3fffff0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VTRenderContextWin rc;
        EXPECT_FALSE(rc.Create(c.display, c.window, 32, 24, true, false, false));
        EXPECT_EQ(1901, rc.GetErrorCode());
        EXPECT_EQ("Failed to get device context from window handle.", MessageOf(rc));
        EXPECT_FALSE(rc.IsValid());
    }

    // Only formats below 16 depth bits: no format, reported after the
    // software fall-back.
    VTSetPixelFormatEnumerator(ShallowFormats);
    VTRenderContextWin rc;
    EXPECT_FALSE(rc.Create(m_display, m_window, 32, 24, true, false, false));
    EXPECT_EQ(1902, rc.GetErrorCode());
    EXPECT_EQ("Failed to choose a pixel format", MessageOf(rc));
    EXPECT_FALSE(rc.IsValid());
    VTSetPixelFormatEnumerator(nullptr);

    // The object is usable afterwards.
    rc.ClearError();
    EXPECT_TRUE(rc.Create(m_display, m_window, 32, 24, true, false, false)) << MessageOf(rc);
}

TEST_F(WindowContextOnDisplay, DoCreateOnAWindowIsReleasedByDestroy) {
    // DoCreate alone makes a GLX context that no creation form has taken over;
    // Destroy must release it as the GLX context it is.
    VTDeviceContext dc;
    dc.SetWindow(m_display, m_window);
    const int format = VTFindHardwarePixelFormat(&dc, 32, 24, true, false) > 0
                           ? VTFindHardwarePixelFormat(&dc, 32, 24, true, false)
                           : VTFindSoftwarePixelFormat(&dc, 32, 24, true);
    ASSERT_GT(format, 0);
    VTRenderContextWin rc;
    ASSERT_TRUE(rc.DoCreate(&dc, format)) << MessageOf(rc);
    EXPECT_FALSE(rc.DoCreate(&dc, format));
    EXPECT_FALSE(rc.Create(m_display, m_window, 32, 24, true, false, false));
    // Nothing of it goes to EGL, which would refuse a context it never made.
    eglGetError();
    rc.Destroy();
    EXPECT_EQ(EGL_SUCCESS, eglGetError());
    EXPECT_EQ(nullptr, rc.GetDisplay());
    ASSERT_TRUE(rc.Create(m_display, m_window, 32, 24, true, false, false)) << MessageOf(rc);
    ASSERT_TRUE(rc.MakeCurrent());
    rc.Destroy();
}

TEST_F(WindowContextOnDisplay, WindowGoneUnderTheContextEndsNothing) {
    // The hosting widget may lose its native window while the engine still
    // holds the context: swapping, releasing and destroying then do nothing
    // harmful (an X error would otherwise end the program).
    VTRenderContextWin rc;
    ASSERT_TRUE(rc.Create(m_display, m_window, 32, 24, true, false, false)) << MessageOf(rc);
    ASSERT_TRUE(rc.MakeCurrent());
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    XDestroyWindow(m_display, m_window);
    XSync(m_display, False);
    m_window = 0;
    rc.SwapBuffers(true);
    rc.SwapBuffers(false);
    rc.DoneCurrent();
    EXPECT_EQ(nullptr, VTGetCurrentRenderContext());
    EXPECT_FALSE(rc.MakeCurrent());
    EXPECT_EQ(1901, rc.GetErrorCode());
    EXPECT_EQ("Failed to get device context from window handle.", MessageOf(rc));
    EXPECT_EQ(nullptr, VTGetCurrentRenderContext());
    EXPECT_EQ(nullptr, rc.GetDeviceContext());
    rc.Destroy();
    EXPECT_FALSE(rc.IsValid());
}

TEST_F(WindowContextOnDisplay, AWindowIsDrawnThroughAGlxWindowDestroyedAfterTheContext) {
    // The window form draws through a GLX window, not through the X window:
    // GLX then keeps the window's drawable while the context is destroyed
    // (drawn through the X window, the drawable went with the context's
    // release, and destroying the context used it again). Two contexts on
    // one window share its GLX window, in whichever order they go; the last
    // destroys it after its context.
    VTRenderContextWin first, second;
    ASSERT_TRUE(first.Create(m_display, m_window, 32, 24, true, false, false)) << MessageOf(first);
    ASSERT_TRUE(first.MakeCurrent());
    const GLXDrawable drawable = glXGetCurrentDrawable();
    EXPECT_NE(0u, drawable);
    EXPECT_NE(m_window, drawable);
    unsigned width = 0;
    glXQueryDrawable(m_display, drawable, GLX_WIDTH, &width);
    EXPECT_EQ(64u, width);

    ASSERT_TRUE(second.Create(m_display, m_window, 32, 24, true, false, false)) << MessageOf(second);
    ASSERT_TRUE(second.MakeCurrent());
    EXPECT_EQ(drawable, glXGetCurrentDrawable());
    first.Destroy();
    ASSERT_TRUE(second.MakeCurrent()) << MessageOf(second);
    EXPECT_EQ(drawable, glXGetCurrentDrawable());
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    unsigned char pixel[4] = {0, 0, 0, 0};
    glReadBuffer(GL_BACK);
    glReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(255, pixel[1]);
    second.SwapBuffers(true);
    second.Destroy();
    EXPECT_EQ(nullptr, VTGetCurrentRenderContext());
    VTXErrorTrap trap(m_display);
    glXQueryDrawable(m_display, drawable, GLX_WIDTH, &width);
    EXPECT_NE(0, trap.Finish());

    // A new context on the window gets a GLX window afresh.
    VTRenderContextWin third;
    ASSERT_TRUE(third.Create(m_display, m_window, 32, 24, true, false, false)) << MessageOf(third);
    ASSERT_TRUE(third.MakeCurrent());
    EXPECT_NE(m_window, glXGetCurrentDrawable());
    third.Destroy();
}
