// Shared by the display tests of the Qt hosting: the process's application
// on the X platform, the picture of a window as the X server shows it, and
// the fixture of a test of a live view widget.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "VTOAPIInstance.h"
#include "VTOFrameSet.h"
#include "VTOObject.h"
#include "VTOView.h"
#include "VTOViewManager.h"
#include "VTOViewSettings.h"
#include "VTQAPIViewWidget.h"
#include "VTQApplication.h"
// Xlib last: its macros (None, Bool, Status) would break the headers above.
// clang-format off
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// clang-format on

namespace vornqttest {

// The longest wait for one thing (a window shown, a picture drawn), in
// milliseconds: generous, so that a sanitizer build on a busy two-core
// machine is slow but passes; only a failing test waits it out.
constexpr qint64 kDeadlineMs = 180000;

// The application of this process on xcb with its engine instance; the one
// the process already has when another test made it.
inline VTQApplication* DisplayApplication() {
    if (auto* app = dynamic_cast<VTQApplication*>(QCoreApplication::instance())) return app;
    static int argc = 1;
    static char arg0[] = "test_engine_qt";
    static char* argv[] = {arg0, nullptr};
    qputenv("QT_QPA_PLATFORM", "xcb");
    auto* app = new VTQApplication(argc, argv);
    app->CreateAPIInstance();
    return app;
}

// A live view widget of that size, shown (at (x, y) when x is not negative)
// and waited for until Qt reports it visible.
inline VTQAPIViewWidget* ShowViewWidget(int width, int height, int x = -1, int y = -1) {
    auto* widget = new VTQAPIViewWidget(true);
    widget->resize(width, height);
    if (x >= 0) widget->move(x, y);
    widget->show();
    QElapsedTimer clock;
    clock.start();
    while (!widget->isVisible() && clock.elapsed() < kDeadlineMs) QCoreApplication::processEvents();
    // The display tests of a run share one X server, where their windows may
    // lie over each other; reading a covered window would give the pixels of
    // the window above it. With backing store the server keeps the window's
    // own pixels, covered or not, and reading gives them.
    if (Display* display = XOpenDisplay(nullptr)) {
        XSetWindowAttributes attributes;
        attributes.backing_store = Always;
        XChangeWindowAttributes(display, static_cast<Window>(widget->winId()), CWBackingStore, &attributes);
        XSync(display, False);
        XCloseDisplay(display);
    }
    return widget;
}

// A picture of a window: 0xRRGGBB by row from the top.
struct WindowPicture {
    int width = 0;
    int height = 0;
    std::vector<unsigned long> pixels;
    bool operator==(const WindowPicture& o) const {
        return width == o.width && height == o.height && pixels == o.pixels;
    }
    unsigned long At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// The whole window as the X server shows it; empty when it cannot be read.
inline WindowPicture ReadWindowPicture(Display* display, unsigned long windowId) {
    WindowPicture picture;
    XSync(display, False);
    XWindowAttributes attributes;
    const Window window = static_cast<Window>(windowId);
    if (!XGetWindowAttributes(display, window, &attributes)) return picture;
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!image) return picture;
    picture.width = attributes.width;
    picture.height = attributes.height;
    for (int y = 0; y < attributes.height; ++y)
        for (int x = 0; x < attributes.width; ++x) picture.pixels.push_back(XGetPixel(image, x, y) & 0xffffff);
    XDestroyImage(image);
    return picture;
}

// The pixels of a picture in the rectangle [x0, x1) x [y0, y1) (rows from
// the top) that pass a test.
template <class Test>
int CountIn(const WindowPicture& picture, int x0, int y0, int x1, int y1, Test test) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (test(picture.At(x, y))) ++n;
    return n;
}

// The fixture of a test of a live view widget on the X server: it skips
// without a display or off the X platform; otherwise it holds the process's
// application, a connection to the display and a shown view widget of the
// size (at (x, y) when x is not negative). At the end the widget deletes its
// view, the frame sets held are released and the connection closes. A
// derived set-up calls this one first and stops when SetUpStopped().
class ViewOnDisplayTest : public ::testing::Test {
protected:
    // The widget's size unless a derived fixture asks for another.
    static constexpr int kWidth = 400;
    static constexpr int kHeight = 300;

    explicit ViewOnDisplayTest(int width = kWidth, int height = kHeight, int x = -1, int y = -1)
        : m_width(width), m_height(height), m_x(x), m_y(y) {}

    void SetUp() override {
        if (qgetenv("DISPLAY").isEmpty()) GTEST_SKIP() << "no X display";
        m_app = DisplayApplication();
        if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "not on xcb";
        m_display = XOpenDisplay(nullptr);
        ASSERT_NE(m_display, nullptr);
        m_widget.reset(ShowViewWidget(m_width, m_height, m_x, m_y));
        ASSERT_NE(m_widget->GetRenderContext(), nullptr);
    }
    void TearDown() override {
        if (m_widget) {
            m_widget->DeleteView();
            m_widget.reset();
        }
        for (VTFrameSet* frameSet : m_heldFrameSets) VTRefCountClass::Release(frameSet);
        m_heldFrameSets.clear();
        if (m_display) XCloseDisplay(m_display);
        m_display = nullptr;
    }
    static bool SetUpStopped() { return IsSkipped() || HasFatalFailure(); }

    // Holds a reference to the frame set until the end of the test; the
    // frame set.
    VTFrameSet* Hold(VTFrameSet* frameSet) {
        VTRefCountClass::AddRef(frameSet);
        m_heldFrameSets.push_back(frameSet);
        return frameSet;
    }
    // Registers the view with the application's view manager and attaches
    // it to the widget; false when either refuses it.
    bool AttachView(VTView* view) {
        VTViewManager* views = m_app->GetAPIInstance()->GetDisplayManager()->GetViewManager();
        return views->AddView(view) >= 0 && m_widget->AttachView(view);
    }
    // Shows frame 0 of the frame set in the view on a single-colour
    // background without the fixed axis cross, the view attached, its camera
    // reset; false when the view is refused.
    bool ShowFrameSet(VTView* view, VTFrameSet* frameSet, const VTColorUbyte& background) {
        view->AddFrameSet(frameSet);
        view->SetCurrentFramePosition(VTFramePosition(0, 0));
        VTViewSettings* settings = view->GetSettings();
        settings->GetBackground()->SetType(VTBackground::SINGLE);
        settings->GetBackground()->SetCenterColor(background);
        settings->GetAxisCross()->SetShowFixedAxis(false);
        if (!AttachView(view)) return false;
        view->ResetView(false);
        return true;
    }
    WindowPicture ReadWindow() const { return ReadWindowPicture(m_display, m_widget->winId()); }
    // Repaints the widget until two pictures drawn one after the other (the
    // draw counter moved) agree and pass `drawn` (a window nothing was drawn
    // into reads black); a failure when none settled before the deadline.
    template <class Drawn>
    WindowPicture Grab(const int& drawCounter, Drawn drawn) {
        QElapsedTimer clock;
        clock.start();
        WindowPicture last;
        while (clock.elapsed() < kDeadlineMs) {
            const int before = drawCounter;
            m_widget->update();
            while (drawCounter == before && clock.elapsed() < kDeadlineMs)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QCoreApplication::processEvents();
            const WindowPicture now = ReadWindow();
            if (drawn(now) && now == last) return now;
            last = now;
        }
        ADD_FAILURE() << "no settled picture";
        return last;
    }

    VTQApplication* m_app = nullptr;
    Display* m_display = nullptr;
    std::unique_ptr<VTQAPIViewWidget> m_widget;

private:
    int m_width, m_height, m_x, m_y;
    std::vector<VTFrameSet*> m_heldFrameSets;
};

}  // namespace vornqttest
