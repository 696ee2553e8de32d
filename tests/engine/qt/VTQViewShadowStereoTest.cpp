// On a display: a live view widget (GLX on the X server) showing a frame set
// of a white box, with the drop shadow switched on through the view's
// settings and side-by-side stereo through the draw context; the pictures
// are read from the window as the X server shows it. A stereo pixel format
// is tried where the X server offers one.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>

#include <cstdlib>
#include <memory>
#include <vector>

#include "BoxFrameSet.h"
#include "VTOAPIInstance.h"
#include "VTODrawContext.h"
#include "VTODropShadow.h"
#include "VTOFrameSet.h"
#include "VTONavigationHandler.h"
#include "VTORenderContextWin.h"
#include "VTOStereo.h"
#include "VTOView.h"
#include "VTOViewManager.h"
#include "VTOViewSettings.h"
#include "VTQAPIViewWidget.h"
// Xlib (in the support header) last: its macros would break the headers above.
#include "QtDisplayTestSupport.h"

namespace viewshadowstereotest {

// A view that counts its pictures.
class CountingView : public VTView {
public:
    CountingView() : VTView(91) {}
    bool DrawFrameSets(VTDrawContext* dc, const VTFramePosition& position, bool flag) override {
        ++draws;
        return VTView::DrawFrameSets(dc, position, flag);
    }
    int draws = 0;
};

using Picture = vornqttest::WindowPicture;

const VTColorUbyte kBackground(0, 0, 160);
const unsigned long kBackgroundPixel = 0x0000a0;
bool IsWhite(unsigned long p) { return p == 0xffffff; }
// The shadow colour, (64, 64, 64), where it covers the floor fully.
bool IsShadow(unsigned long p) {
    const int r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
    return std::abs(r - 64) <= 3 && std::abs(g - 64) <= 3 && std::abs(b - 64) <= 3;
}

class ViewShadowStereoOnDisplay : public vornqttest::ViewOnDisplayTest {
protected:
    void SetUp() override {
        ViewOnDisplayTest::SetUp();
        if (SetUpStopped()) return;
        m_view = new CountingView();
        m_frameSet = Hold(vorntest::MakeBoxFrameSet(VTVector(-1, -1, 0), VTVector(1, 1, 2)));
        ASSERT_TRUE(ShowFrameSet(m_view, m_frameSet, kBackground));
        m_view->GetNavigationHandler()->ApplyLookAt(VTVector(0, -8, 7), VTVector(0, 0, 0.5f), VTVector(0, 0, 1));
    }

    // Repaints until two pictures drawn one after the other agree and show
    // the view's background (a window nothing was drawn into reads black).
    Picture Grab() {
        return ViewOnDisplayTest::Grab(m_view->draws, [](const Picture& now) {
            return !now.pixels.empty() && now.At(2, 2) == kBackgroundPixel;
        });
    }

    // Count and centre of the pixels that pass a test, in a column range.
    struct Region {
        int count = 0;
        double x = 0.0, y = 0.0;
    };
    template <class Test>
    static Region Find(const Picture& picture, int x0, int x1, Test test) {
        Region r;
        for (int y = 0; y < picture.height; ++y)
            for (int x = x0; x < x1; ++x)
                if (test(picture.At(x, y))) {
                    ++r.count;
                    r.x += x;
                    r.y += y;
                }
        if (r.count > 0) {
            r.x /= r.count;
            r.y /= r.count;
        }
        return r;
    }

    CountingView* m_view = nullptr;
    VTFrameSet* m_frameSet = nullptr;
};

}  // namespace viewshadowstereotest

using namespace viewshadowstereotest;

TEST_F(ViewShadowStereoOnDisplay, TheShadowDarkensTheFloorUnderTheModel) {
    const Picture before = Grab();
    const Region model = Find(before, 0, before.width, IsWhite);
    ASSERT_GT(model.count, 1000);
    EXPECT_EQ(Find(before, 0, before.width, IsShadow).count, 0);

    ASSERT_TRUE(m_view->GetSettings()->GetDropShadow()->SetEnabled(true));
    const Picture with = Grab();
    const Region shadow = Find(with, 0, with.width, IsShadow);
    EXPECT_GT(shadow.count, 1000);
    // On the floor below the model (the window's y runs downwards).
    EXPECT_GT(shadow.y, model.y);
    EXPECT_NEAR(shadow.x, model.x, kWidth / 10);
    EXPECT_EQ(Find(with, 0, with.width, IsWhite).count, model.count);

    ASSERT_TRUE(m_view->GetSettings()->GetDropShadow()->SetEnabled(false));
    EXPECT_TRUE(Grab() == before);
}

TEST_F(ViewShadowStereoOnDisplay, SideBySideShowsTheModelOnceInEachHalf) {
    const Picture before = Grab();
    const Region model = Find(before, 0, before.width, IsWhite);
    ASSERT_GT(model.count, 1000);

    VTSideBySideStereo* sideBySide = m_view->GetDrawContext()->GetSideBySideStereo();
    ASSERT_TRUE(sideBySide->Enable(m_widget->GetRenderContext(), true));
    const Picture stereo = Grab();
    const Region left = Find(stereo, 0, stereo.width / 2, IsWhite);
    const Region right = Find(stereo, stereo.width / 2, stereo.width, IsWhite);
    // Each copy is the whole view at half the width.
    EXPECT_NEAR(left.count, model.count / 2, model.count / 5);
    EXPECT_NEAR(right.count, model.count / 2, model.count / 5);
    EXPECT_NEAR(left.x, model.x / 2, kWidth / 20);
    EXPECT_NEAR(right.x, kWidth / 2 + model.x / 2, kWidth / 20);
    EXPECT_NEAR(left.y, model.y, kHeight / 20);
    EXPECT_NEAR(right.y, model.y, kHeight / 20);

    ASSERT_TRUE(sideBySide->Enable(m_widget->GetRenderContext(), false));
    EXPECT_TRUE(Grab() == before);
}

// Display tests run side by side on one X server, their windows where they
// open: a window of another client laid over the view's leaves the view's
// picture as it was (read from the view's own window, not the screen).
TEST_F(ViewShadowStereoOnDisplay, AWindowOverTheViewLeavesItsPictureReadable) {
    const Picture before = Grab();
    ASSERT_GT(Find(before, 0, before.width, IsWhite).count, 1000);
    const Window root = DefaultRootWindow(m_display);
    int x = 0, y = 0;
    Window child = 0;
    ASSERT_TRUE(XTranslateCoordinates(m_display, static_cast<Window>(m_widget->winId()), root, 0, 0, &x, &y, &child));
    const Window cover = XCreateSimpleWindow(m_display, root, x, y, kWidth, kHeight, 0, 0, 0xff0000);
    XSetWindowAttributes attributes;
    attributes.override_redirect = True;
    XChangeWindowAttributes(m_display, cover, CWOverrideRedirect, &attributes);
    XMapRaised(m_display, cover);
    XSync(m_display, False);
    EXPECT_TRUE(Grab() == before);
    XDestroyWindow(m_display, cover);
    XSync(m_display, False);
}

TEST_F(ViewShadowStereoOnDisplay, AStereoWindowContextDrawsBothBackBuffers) {
    VTQAPIViewWidget widget(false);
    widget.resize(64, 48);
    if (!widget.CreateRenderContext(true, false, true)) GTEST_SKIP() << "no GLX context";
    if (!widget.GetRenderContext()->IsStereo()) GTEST_SKIP() << "the X server offers no stereo configuration";
    widget.show();
    VTView view(92);
    view.SetRenderContext(widget.GetRenderContext());
    view.SetViewport(0, 0, 64, 48);
    ASSERT_TRUE(view.Draw(true));
    GLint buffer = 0;
    glGetIntegerv(GL_DRAW_BUFFER, &buffer);
    EXPECT_EQ(buffer, GL_BACK);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    view.DetachRenderContext();
}
