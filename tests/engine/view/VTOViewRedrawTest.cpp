// A view on a window context without a host widget asks X for an expose of
// its window; with a delegate the delegate is asked instead.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cstdlib>

#include "VTORenderContextWin.h"
#include "ViewTestSupport.h"

namespace {

class ViewRedrawOnDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        m_display = getenv("DISPLAY") ? XOpenDisplay(nullptr) : nullptr;
        if (!m_display) GTEST_SKIP() << "no X display";
        const int screen = DefaultScreen(m_display);
        // Away from the corner where other tests open their windows: only the
        // visible part of a window is exposed.
        m_window = XCreateSimpleWindow(m_display, RootWindow(m_display, screen), 900, 700, 64, 48, 0,
                                       BlackPixel(m_display, screen), BlackPixel(m_display, screen));
        XSelectInput(m_display, m_window, ExposureMask);
        XMapRaised(m_display, m_window);
        XSync(m_display, False);
        ASSERT_TRUE(m_context.Create(m_display, m_window, 32, 24, true, false, false));
        m_view.SetRenderContext(&m_context);
        Drain();
    }
    void TearDown() override {
        m_view.DetachRenderContext();
        m_context.Destroy();
        if (m_display) {
            if (m_window) XDestroyWindow(m_display, m_window);
            XCloseDisplay(m_display);
        }
    }
    // Forgets the exposes seen so far; true when there was one.
    bool Drain() {
        XSync(m_display, False);
        XEvent event;
        bool any = false;
        while (XCheckWindowEvent(m_display, m_window, ExposureMask, &event)) any = true;
        return any;
    }

    Display* m_display = nullptr;
    Window m_window = 0;
    VTRenderContextWin m_context;
    VTView m_view{1};
};

TEST_F(ViewRedrawOnDisplay, WindowIsExposedWithoutADelegate) {
    m_view.Redraw(true);
    EXPECT_TRUE(Drain());
    m_view.Redraw(false);
    EXPECT_TRUE(Drain());

    vorntest::RecordingDelegate delegate;
    m_view.SetInvalidateDelegate(&delegate);
    m_view.Redraw(true);
    EXPECT_FALSE(Drain());
    EXPECT_EQ(delegate.immediateCalls, 1);
}

}  // namespace
