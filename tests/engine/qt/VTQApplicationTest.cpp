// The engine's Qt layer under the offscreen platform: idle passes, the
// animation timer's tick event, the view widget without a context, the
// mouse state and navigation modes, and images through Qt.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>

#include <memory>
#include <cstring>
#include <QTimer>
#include <QGuiApplication>

#include "VTOAPIInstance.h"
#include "VTODrawContext.h"
#include "VTOAnimationTimer.h"
#include "VTONavigationHandler.h"
#include "VTOProperties.h"
#include "VTOView.h"
#include "VTQAPIViewWidget.h"
#include "VTQApplication.h"
#include "VTQRGBImage.h"
#include "VTQRubberBand.h"
#include "VTORenderContextWin.h"
#include "VTOFrameSet.h"
#include "VTOViewSettings.h"
#include "VTOImage.h"
#include "VTOImageExporter.h"
#include "VTOPixelFormat.h"
#include <GL/gl.h>

// Marks an event as coming from the window system, as Qt's own test tools
// do (QEvent names this class its friend for that purpose).
class QSpontaneKeyEvent {
public:
    static void setSpontaneous(QEvent* event) { event->spont = 1; }
};

namespace {

// The longest wait for a tick, a window or a picture, in milliseconds:
// generous, so that a busy machine is slow but passes.
constexpr qint64 kDeadlineMs = 180000;

class IdleCountingApp : public VTQApplication {
public:
    IdleCountingApp(int& argc, char** argv) : VTQApplication(argc, argv) {}
    bool OnIdle(int pass) override {
        passes.push_back(pass);
        return false;
    }
    void OnEngineTimer() override {
        ++ticks;
        VTQApplication::OnEngineTimer();
    }
    std::vector<int> passes;
    int ticks = 0;
};

int g_argc = 1;
char g_arg0[] = "test_engine_qt";
char* g_argv[] = {g_arg0, nullptr};

// The application of this process; the first call picks its platform (the
// display tests ask for xcb and run in a process of their own).
IdleCountingApp* App(const char* platform = nullptr) {
    static IdleCountingApp* app = [platform] {
        if (platform) qputenv("QT_QPA_PLATFORM", platform);
        auto* a = new IdleCountingApp(g_argc, g_argv);
        a->EnableIdleProcessing();
        a->CreateAPIInstance();
        return a;
    }();
    return app;
}

VTViewManager* Views() { return App()->GetAPIInstance()->GetDisplayManager()->GetViewManager(); }

void Spontaneous(QEvent* event) { QSpontaneKeyEvent::setSpontaneous(event); }

// ---------------------------------------------------------------------------
// Idle passes

TEST(QtIdle, OneSpontaneousKeyPressSchedulesOnePass) {
    IdleCountingApp* app = App();
    QCoreApplication::processEvents();
    app->passes.clear();
    QWidget target;

    QMouseEvent move(QEvent::MouseMove, QPointF(1, 1), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QEvent paint(QEvent::Paint);
    QEvent timer(QEvent::Timer);
    for (QEvent* event : {static_cast<QEvent*>(&move), &paint, &timer}) {
        Spontaneous(event);
        EXPECT_FALSE(app->eventFilter(&target, event));
        EXPECT_FALSE(app->IsIdlePassPending()) << event->type();
    }
    QKeyEvent notSpontaneous(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    app->eventFilter(&target, &notSpontaneous);
    EXPECT_FALSE(app->IsIdlePassPending());

    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    Spontaneous(&key);
    EXPECT_FALSE(app->eventFilter(&target, &key));
    EXPECT_TRUE(app->IsIdlePassPending());
    QKeyEvent second(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier);
    Spontaneous(&second);
    app->eventFilter(&target, &second);
    QCoreApplication::processEvents();
    EXPECT_FALSE(app->IsIdlePassPending());
    // One pass; its first call returned false, so it was called once.
    EXPECT_EQ(app->passes, std::vector<int>{0});
}

// ---------------------------------------------------------------------------
// The animation timer

TEST(QtTimer, TheTickEventDrivesTheAnimationUntilItStops) {
    IdleCountingApp* app = App();
    QWidget mainWindow;
    app->RegisterWidget(&mainWindow);
    VTViewManager* views = Views();
    ASSERT_NE(views->GetTimerControl(), nullptr);

    VTView* view = new VTView(views->GetFreeViewID());
    ASSERT_GE(views->AddView(view), 0);
    VTPropertyGroup group(0, 103);
    group.SetInt(3001, 3);
    ASSERT_TRUE(view->GetAnimationControl()->ApplyPropertyGroup(group));
    view->GetAnimationControl()->SetFrameChangeDelay(0, true);
    ASSERT_TRUE(view->GetAnimationControl()->SetCurrentAnimationFrame(0));
    app->ticks = 0;
    ASSERT_TRUE(view->GetAnimationControl()->SetAnimationRunning(true));
    EXPECT_TRUE(views->IsAnimationTimerArmed());

    QElapsedTimer clock;
    clock.start();
    while (app->ticks < 3 && clock.elapsed() < kDeadlineMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_GE(app->ticks, 3);
    EXPECT_NE(view->GetAnimationControl()->GetCurrentFrameIndex(), -1);

    // Stopped: the timer is no longer re-armed and no tick follows.
    ASSERT_TRUE(view->GetAnimationControl()->SetAnimationRunning(false));
    EXPECT_FALSE(views->IsAnimationTimerArmed());
    QCoreApplication::processEvents();
    const int ticks = app->ticks;
    clock.restart();
    while (clock.elapsed() < 200) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(app->ticks, ticks);
    EXPECT_TRUE(views->DeleteView(view));
}

// ---------------------------------------------------------------------------
// The view widget without a render context

class ProbeWidget : public VTQAPIViewWidget {
public:
    ProbeWidget() : VTQAPIViewWidget(true) {}
};

TEST(QtViewWidget, WithoutAContextViewsAreRefusedAndNullIsAccepted) {
    App();
    ProbeWidget widget;
    EXPECT_EQ(widget.GetRenderContext(), nullptr);  // offscreen: no X window
    EXPECT_STREQ(widget.GetPlaceholderText().GetStr(), "No view");
    VTView view(77);
    EXPECT_FALSE(widget.AttachView(&view));
    EXPECT_EQ(widget.GetView(), nullptr);
    EXPECT_TRUE(widget.AttachView(nullptr));
    EXPECT_EQ(widget.GetViewManager(), Views());

    // The placeholder: grey with the text.
    widget.resize(120, 80);
    QImage picture = widget.grab().toImage();
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(QColor(picture.pixel(2, 2)), QColor(128, 128, 128));
}

TEST(QtViewWidget, PressButtonsChooseTheNavigationMode) {
    struct Case {
        Qt::MouseButtons buttons;
        Qt::KeyboardModifiers modifiers;
        bool allowWalk;
        int mode;
    };
    const Qt::MouseButtons both = Qt::LeftButton | Qt::RightButton;
    const Case cases[] = {
        {Qt::LeftButton, Qt::NoModifier, true, 0},         {Qt::RightButton, Qt::NoModifier, true, 1},
        {Qt::MiddleButton, Qt::NoModifier, true, 3},       {both, Qt::NoModifier, true, 3},
        {both, Qt::ShiftModifier, true, 2},                {both, Qt::NoModifier, false, 2},
        {Qt::LeftButton | Qt::MiddleButton, Qt::NoModifier, true, 4}, {Qt::NoButton, Qt::NoModifier, true, 4},
        // A side button held with the others is another combination too.
        {Qt::LeftButton | Qt::XButton1, Qt::NoModifier, true, 4},
        {Qt::RightButton | Qt::XButton2, Qt::NoModifier, true, 4},
        {Qt::MiddleButton | Qt::XButton1, Qt::NoModifier, true, 4},
        {both | Qt::XButton1, Qt::ShiftModifier, true, 4},
        {Qt::XButton1, Qt::NoModifier, true, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VTQAPIViewWidget::NavigationModeForPress(c.buttons, c.modifiers, c.allowWalk), c.mode)
            << int(c.buttons) << " " << int(c.modifiers) << " " << c.allowWalk;
}

TEST(QtViewWidget, AWheelStepIsAFifthOfTheViewportHeight) {
    EXPECT_EQ(VTQAPIViewWidget::WheelStep(301, false), 60);
    EXPECT_EQ(VTQAPIViewWidget::WheelStep(301, true), -60);
    EXPECT_EQ(VTQAPIViewWidget::WheelStep(4, false), 0);
}

struct MouseStep {
    QEvent::Type type;
    int x, y;
    Qt::MouseButton button;
    Qt::MouseButtons buttons;
    int clicked;
};

TEST(QtMouseState, ClicksNeedOneButtonAndATolerance) {
    struct Case {
        const char* name;
        std::vector<MouseStep> steps;
    };
    const Case cases[] = {
        {"release within 3 pixels",
         {{QEvent::MouseButtonPress, 10, 10, Qt::LeftButton, Qt::LeftButton, 0},
          {QEvent::MouseButtonRelease, 13, 7, Qt::LeftButton, Qt::NoButton, Qt::LeftButton}}},
        {"release 4 pixels away",
         {{QEvent::MouseButtonPress, 10, 10, Qt::LeftButton, Qt::LeftButton, 0},
          {QEvent::MouseButtonRelease, 14, 10, Qt::LeftButton, Qt::NoButton, 0}}},
        {"two buttons held",
         {{QEvent::MouseButtonPress, 10, 10, Qt::RightButton, Qt::LeftButton | Qt::RightButton, 0},
          {QEvent::MouseButtonRelease, 10, 10, Qt::RightButton, Qt::LeftButton, 0},
          {QEvent::MouseButtonRelease, 10, 10, Qt::LeftButton, Qt::NoButton, 0}}},
        {"another button released",
         {{QEvent::MouseButtonPress, 10, 10, Qt::LeftButton, Qt::LeftButton, 0},
          {QEvent::MouseButtonRelease, 10, 10, Qt::RightButton, Qt::LeftButton, 0}}},
    };
    for (const Case& c : cases) {
        VTQMouseState state;
        VTQInitMouseState(&state);
        EXPECT_EQ(state.clickTolerance, 3);
        for (const MouseStep& step : c.steps) {
            QMouseEvent event(step.type, QPointF(step.x, step.y), step.button, step.buttons, Qt::ShiftModifier);
            VTQFillMouseState(&state, &event);
            EXPECT_EQ(VTQGetClickedButton(&state), step.clicked) << c.name;
            EXPECT_EQ(VTQGetMouseButtons(&state), static_cast<int>(step.buttons)) << c.name;
            EXPECT_EQ(VTQGetMouseModifiers(&state), static_cast<int>(Qt::ShiftModifier)) << c.name;
        }
    }
}

// ---------------------------------------------------------------------------
// Images

TEST(QtImage, FormatCodesByName) {
    EXPECT_EQ(VTQRGBImage::FormatCodeFromName("PNG"), 906);
    EXPECT_EQ(VTQRGBImage::FormatCodeFromName("BMP"), 901);
    EXPECT_EQ(VTQRGBImage::FormatCodeFromName("GIF"), 910);
    EXPECT_EQ(VTQRGBImage::FormatCodeFromName("png"), 0);
    EXPECT_EQ(VTQRGBImage::FormatCodeFromName("JPG"), 0);
    EXPECT_EQ(VTQRGBImage::FormatCodeFromName(nullptr), 0);
    EXPECT_STREQ(VTQRGBImage::FormatNameFromCode(902), "JPEG");
    EXPECT_EQ(VTQRGBImage::FormatNameFromCode(911), nullptr);
    EXPECT_EQ(VTQRGBImage::SaveQuality(906), -1);
    EXPECT_EQ(VTQRGBImage::SaveQuality(902), 100);
}

VTString Path(const QTemporaryDir& dir, const char* name) {
    return VTString(QFile::encodeName(dir.filePath(name)).constData());
}

TEST(QtImage, LoadsBottomRowFirstAndReportsFailures) {
    App();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage fixture(2, 2, QImage::Format_RGB32);
    fixture.setPixel(0, 0, qRgb(255, 0, 0));  // top row
    fixture.setPixel(1, 0, qRgb(0, 255, 0));
    fixture.setPixel(0, 1, qRgb(0, 0, 255));  // bottom row
    fixture.setPixel(1, 1, qRgb(255, 255, 255));
    ASSERT_TRUE(fixture.save(dir.filePath("fixture.png"), "PNG"));

    VTQRGBImage image;
    ASSERT_TRUE(image.Load(Path(dir, "fixture.png"), 0, nullptr));
    int size[2] = {0, 0};
    image.GetSize(size);
    ASSERT_EQ(size[0], 2);
    ASSERT_EQ(size[1], 2);
    const VTubyte* p = image.GetData();
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[2], 255);  // blue first
    EXPECT_EQ(p[6], 255);  // top left red on the second row
    EXPECT_EQ(p[7], 0);

    // Saved and read back through both formats.
    ASSERT_TRUE(image.Save(906, Path(dir, "out.png")));
    ASSERT_TRUE(image.Save(902, Path(dir, "out.jpg")));
    QImage back(dir.filePath("out.png"));
    EXPECT_EQ(QColor(back.pixel(0, 1)), QColor(0, 0, 255));
    EXPECT_FALSE(QImage(dir.filePath("out.jpg")).isNull());
    EXPECT_EQ(image.GetFileFormat(Path(dir, "out.jpg")), 902);

    QFile text(dir.filePath("notes.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not an image\n");
    text.close();
    VTQRGBImage undetected;
    EXPECT_FALSE(undetected.Load(Path(dir, "notes.txt"), 0, nullptr));
    EXPECT_EQ(undetected.GetErrorCode(), 1303);
    VTQRGBImage unreadable;
    EXPECT_FALSE(unreadable.Load(Path(dir, "missing.png"), 906, nullptr));
    EXPECT_EQ(unreadable.GetErrorCode(), 1105);
    EXPECT_FALSE(image.Save(950, Path(dir, "x.img")));
}

TEST(QtImage, ColourConversions) {
    const VTubyte rgb[3] = {10, 20, 30};
    const QColor color = VTQColorFromRGB(rgb);
    EXPECT_EQ(color, QColor(10, 20, 30, 255));
    VTubyte back[3] = {0, 0, 0};
    VTQColorToRGB(QColor(1, 2, 3), back);
    EXPECT_EQ(back[0], 1);
    EXPECT_EQ(back[2], 3);
}

// ---------------------------------------------------------------------------
// On a display: a live view in the widget and the rubber band

// A view that draws a red square over the middle of the model space.
class SquareView : public VTView {
public:
    SquareView() : VTView(90) {}
    bool DrawFrameSets(VTDrawContext* dc, const VTFramePosition& position, bool flag) override {
        ++draws;
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
        glColor3ub(255, 0, 0);
        glRectf(-0.5f, -0.5f, 0.5f, 0.5f);
        glPopMatrix();
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        return VTView::DrawFrameSets(dc, position, flag);
    }
    int draws = 0;
};

// A square view over a frame set of one frame, on a green background; the
// frame set is held by the caller (`frameSet`, released by it).
SquareView* NewSquareView(VTFrameSet** frameSet) {
    SquareView* view = new SquareView();
    *frameSet = new VTFrameSet();
    (*frameSet)->SetNumFrames(1);
    VTRefCountClass::AddRef(*frameSet);
    view->AddFrameSet(*frameSet);
    view->SetCurrentFramePosition(VTFramePosition(0, 0));
    view->GetSettings()->GetBackground()->SetCenterColor(VTColorUbyte(0, 160, 0));
    return view;
}

// Repaints the widget until its paint event drew the view (the window may be
// exposed late); whether it did before the deadline.
bool RepaintUntilDrawn(VTQAPIViewWidget* widget, const SquareView* view) {
    QElapsedTimer clock;
    clock.start();
    const int before = view->draws;
    widget->update();
    while (view->draws == before && clock.elapsed() < kDeadlineMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return view->draws > before;
}

// The picture of a buffer of the widget's context; null when the context
// cannot be made current.
QImage ReadWidget(VTQAPIViewWidget* widget, GLenum buffer) {
    const int w = widget->width(), h = widget->height();
    QImage image(w, h, QImage::Format_RGB888);
    if (!widget->GetRenderContext()->MakeCurrent()) return QImage();
    glFinish();
    glReadBuffer(buffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    std::vector<unsigned char> pixels(static_cast<size_t>(w) * h * 3);
    glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    for (int y = 0; y < h; ++y)
        std::memcpy(image.scanLine(h - 1 - y), pixels.data() + static_cast<size_t>(y) * w * 3,
                    static_cast<size_t>(w) * 3);
    return image;
}

class ViewWidgetOnDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        if (qgetenv("DISPLAY").isEmpty()) GTEST_SKIP() << "no X display";
        IdleCountingApp* app = App("xcb");
        if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "not on xcb";
        (void)app;
        m_widget.reset(new VTQAPIViewWidget(true));
        m_widget->resize(160, 120);
        m_widget->show();
        ASSERT_NE(m_widget->GetRenderContext(), nullptr);
        QElapsedTimer clock;
        clock.start();
        while (!m_widget->isVisible() && clock.elapsed() < kDeadlineMs) QCoreApplication::processEvents();
        m_view = NewSquareView(&m_frameSet);
        ASSERT_GE(Views()->AddView(m_view), 0);
        ASSERT_TRUE(m_widget->AttachView(m_view));
    }
    void TearDown() override {
        if (!m_widget) return;
        m_widget->DeleteView();
        m_widget.reset();
        VTRefCountClass::Release(m_frameSet);
    }
    // Repaints until the paint event drew the view (the window may be
    // exposed late), then reads the front buffer.
    QImage Grab() {
        RepaintUntilDrawn(m_widget.get(), m_view);
        return ReadFront();
    }
    QImage ReadFront() { return Read(GL_FRONT); }
    QImage Read(GLenum buffer) { return ReadWidget(m_widget.get(), buffer); }

    std::unique_ptr<VTQAPIViewWidget> m_widget;
    SquareView* m_view = nullptr;
    VTFrameSet* m_frameSet = nullptr;
};

TEST_F(ViewWidgetOnDisplay, TheHostedViewIsDrawnIntoTheWindow) {
    Grab();
    EXPECT_GT(m_view->draws, 0);  // the paint event drew the view
    EXPECT_EQ(m_view->GetViewManager(), Views());
    // The picture of a draw, read from the back buffer before it is shown
    // (Xvfb's front buffer of a fresh window reads back black).
    ASSERT_TRUE(m_view->Draw(true));
    const QImage picture = Read(GL_BACK);
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(QColor(picture.pixel(80, 60)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(picture.pixel(3, 3)), QColor(0, 160, 0));
}

TEST_F(ViewWidgetOnDisplay, TheRubberBandRestoresThePictureAndCancelsOnEscape) {
    const QImage before = Grab();
    ASSERT_FALSE(before.isNull());
    VTQRubberBand band;
    // A drag to (20, 20), then Escape.
    QTimer::singleShot(50, [this]() {
        QCoreApplication::postEvent(m_widget.get(), new QMouseEvent(QEvent::MouseMove, QPointF(20, 20),
                                                                    m_widget->mapToGlobal(QPoint(20, 20)),
                                                                    Qt::NoButton, Qt::LeftButton, Qt::NoModifier));
    });
    QImage during;
    QTimer::singleShot(300, [this, &during]() {
        during = ReadFront();
        QCoreApplication::postEvent(m_widget.get(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    });
    EXPECT_FALSE(band.Run(m_widget.get(), 500, 500, true));
    VTIntRect rect;
    band.GetRect(&rect);
    // Started outside: clamped to the last pixel.
    EXPECT_EQ(rect.x0, 159);
    EXPECT_EQ(rect.y1, 119);
    EXPECT_EQ(rect.x1, 20);
    EXPECT_EQ(rect.y0, 20);
    ASSERT_FALSE(during.isNull());
    EXPECT_NE(during, before);  // the band was visible
    EXPECT_EQ(ReadFront(), before);
}

// A context object of the hosted view's draw context that notes, when the
// draw context lets it go, whether the context was current then: it can be
// only while its window exists.
struct ReleaseNotes {
    int released = 0;
    int releasedCurrent = 0;
};

class ReleaseProbe : public VTContextObject {
public:
    explicit ReleaseProbe(ReleaseNotes* notes) : VTContextObject(77, VTString("ReleaseProbe")), m_notes(notes) {}
    void ReleaseContext(VTRenderContext* rc) override {
        ++m_notes->released;
        if (rc && rc->IsCurrent()) ++m_notes->releasedCurrent;
    }

private:
    ReleaseNotes* m_notes;
};

// A view widget with its context and a hosted view, as a top-level window of
// its own or, as the program hosts it, a native child in a frame of a
// top-level window.
class HostedView {
public:
    explicit HostedView(bool inFrame) {
        if (inFrame) {
            top.reset(new QWidget());
            QWidget* frame = new QWidget(top.get());
            frame->setGeometry(10, 10, 180, 140);
            widget = new VTQAPIViewWidget(true, frame);
            widget->setGeometry(10, 10, 160, 120);
        } else {
            widget = new VTQAPIViewWidget(true);
            widget->resize(160, 120);
            top.reset(widget);
        }
        top->show();
        view = NewSquareView(&frameSet);
        Views()->AddView(view);
        widget->AttachView(view);
        view->GetDrawContext()->AddContextObject(new ReleaseProbe(&notes));
    }
    ~HostedView() {
        widget->DeleteView();
        top.reset();
        VTRefCountClass::Release(frameSet);
    }
    // Paints until the view was drawn; whether it was.
    bool Painted() { return RepaintUntilDrawn(widget, view); }
    // Closes the top-level window as the window manager closes it: Qt
    // destroys the native windows, the widgets live on.
    bool Close() { return top->windowHandle()->close(); }
    // A draw of the hosted view into the widget's window shows the red square.
    bool DrawsTheSquare() {
        if (!view->Draw(true)) return false;
        const QImage picture = ReadWidget(widget, GL_BACK);
        return !picture.isNull() && QColor(picture.pixel(80, 60)) == QColor(255, 0, 0);
    }
    bool HostedOnTheWidget() const {
        return view->GetDrawContext()->GetRenderContext() == widget->GetRenderContext() &&
               widget->GetRenderContext()->IsValid() &&
               widget->GetRenderContext()->GetWindow() == static_cast<VTWindowHandle>(widget->windowHandle()->winId());
    }

    std::unique_ptr<QWidget> top;
    VTQAPIViewWidget* widget = nullptr;
    SquareView* view = nullptr;
    VTFrameSet* frameSet = nullptr;
    ReleaseNotes notes;
};

class ViewWidgetWindowOnDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        if (qgetenv("DISPLAY").isEmpty()) GTEST_SKIP() << "no X display";
        App("xcb");
        if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "not on xcb";
    }
};

// Closed as the window manager closes it, the window loses its native
// window: the hosted view lets go of the context while the window still
// exists (its objects are deleted in their context) and draws nothing more,
// as drawing into a window that is gone makes the software rasteriser size
// its buffers from a failed geometry query and write past them. Shown
// again, the widget hosts the view on its new window.
TEST_F(ViewWidgetWindowOnDisplay, AClosedWindowIsLetGoBeforeItGoesAndTheViewComesBackWithIt) {
    for (bool inFrame : {false, true}) {
        SCOPED_TRACE(inFrame ? "a native child in a frame" : "a top-level window");
        HostedView hosted(inFrame);
        ASSERT_TRUE(hosted.Painted());
        ASSERT_TRUE(hosted.Close());
        EXPECT_EQ(hosted.widget->internalWinId(), 0u) << "Qt kept the native window";
        EXPECT_EQ(hosted.notes.released, 1);
        EXPECT_EQ(hosted.notes.releasedCurrent, 1) << "let go after the window was gone";
        EXPECT_FALSE(hosted.widget->GetRenderContext()->IsValid());
        EXPECT_EQ(hosted.view->GetDrawContext()->GetRenderContext(), nullptr);
        // What an animation tick does after the close.
        const int draws = hosted.view->draws;
        EXPECT_FALSE(hosted.view->Draw(false));
        EXPECT_EQ(hosted.view->draws, draws);

        hosted.top->show();
        EXPECT_TRUE(hosted.Painted());
        EXPECT_TRUE(hosted.HostedOnTheWidget());
        EXPECT_TRUE(hosted.DrawsTheSquare());
    }
}

// The other orders of events around a closed window: an exporter holds the
// view while the window closes and comes back (the view returns to the
// widget once the exporter lets go), and a view attached while the window
// is gone is hosted once it is back.
TEST_F(ViewWidgetWindowOnDisplay, AViewHeldOrAttachedWhileTheWindowIsClosedIsHostedOnceItIsBack) {
    for (bool inFrame : {false, true}) {
        SCOPED_TRACE(inFrame ? "a native child in a frame" : "a top-level window");
        {
            HostedView hosted(inFrame);
            ASSERT_TRUE(hosted.Painted());
            auto exporter = std::make_unique<VTImageExporter>();
            ASSERT_TRUE(exporter->SetImageSize(160, 120));
            ASSERT_TRUE(exporter->AttachView(hosted.view));
            ASSERT_TRUE(hosted.Close());
            hosted.top->show();
            hosted.Painted();
            // The exporter still draws the view off screen.
            VTRGBImage image;
            EXPECT_TRUE(exporter->RenderImage(&image));
            exporter.reset();
            EXPECT_TRUE(hosted.Painted()) << "the view did not come back to the widget";
            EXPECT_TRUE(hosted.HostedOnTheWidget());
            EXPECT_TRUE(hosted.DrawsTheSquare());
        }
        {
            HostedView hosted(inFrame);
            ASSERT_TRUE(hosted.Painted());
            ASSERT_TRUE(hosted.Close());
            EXPECT_TRUE(hosted.widget->AttachView(hosted.view));
            EXPECT_EQ(hosted.widget->GetView(), hosted.view);
            hosted.top->show();
            EXPECT_TRUE(hosted.Painted());
            EXPECT_TRUE(hosted.HostedOnTheWidget());
            EXPECT_TRUE(hosted.DrawsTheSquare());
        }
    }
}

// New window flags make Qt destroy the top-level window's native window and
// make another without telling the widget (its own ID stays the old one):
// the context refuses the window that is gone, and the next paint moves it to
// the new one.
TEST_F(ViewWidgetWindowOnDisplay, AWindowReplacedWithoutNoticeIsNotDrawnIntoAndIsFoundAtTheNextPaint) {
    HostedView hosted(false);
    ASSERT_TRUE(hosted.Painted());
    const VTWindowHandle before = hosted.widget->GetRenderContext()->GetWindow();
    hosted.top->setWindowFlags(hosted.top->windowFlags() | Qt::WindowStaysOnTopHint);
    QGuiApplication::sync();
    if (VTGetWindowScreen(hosted.widget->GetRenderContext()->GetDisplay(), before) >= 0)
        GTEST_SKIP() << "Qt kept the native window";
    const int draws = hosted.view->draws;
    EXPECT_FALSE(hosted.view->Draw(false)) << "drew into a window that is gone";
    EXPECT_EQ(hosted.view->draws, draws);
    hosted.top->show();
    EXPECT_TRUE(hosted.Painted());
    EXPECT_TRUE(hosted.HostedOnTheWidget());
    EXPECT_TRUE(hosted.DrawsTheSquare());
}

}  // namespace
