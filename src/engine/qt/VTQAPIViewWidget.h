// The widget that hosts an engine view in a Qt window. It owns a GLX render
// context on its own native X window, paints the hosted view through the
// engine (which makes the context current and swaps itself) and turns mouse
// input into navigation.
//
// Without a context (no X display, as under the offscreen platform, or no
// GLX) it refuses views and paints the grey "No view" placeholder through
// QPainter. Its window takes the visual of the default surface format, which
// the engine's application sets to a depth buffer and double buffering.
//
// Qt destroys the native window while the widget lives on when its top-level
// window is closed by the window manager (and makes a new one when it shows
// again). The context lets go of the window before it goes, so that nothing
// draws into a window that no longer exists: the software rasteriser then
// sizes its buffers from a failed geometry query and writes past them.
// Once the widget has a native window again, its first paint makes a new
// context there and hosts the view on it. A window that went without notice
// is found at the next paint, and the context refuses to be made current on
// it meanwhile.
#pragma once

#include <QObject>
#include <QWidget>

#include "VTOPixelFormat.h"
#include "VTOString.h"

class QMouseEvent;
class VTDArireAPIInstance;
class VTRenderContextWin;
class VTView;
class VTViewManager;

// The mouse-state record the application's widget fills from Qt mouse
// events to learn the buttons, the modifiers and whether a press and a
// release made a click.
struct VTQMouseState {
    int buttons;
    int modifiers;
    int clickTolerance;
    int pressedButton;
    int pressPosition[2];
    int clickedButton;
};

// Buttons, modifiers, pressed and clicked button 0, tolerance 3, press
// position unset.
void VTQInitMouseState(VTQMouseState* state);
// Updates the record from a mouse event.
void VTQFillMouseState(VTQMouseState* state, const QMouseEvent* event);
int VTQGetMouseButtons(const VTQMouseState* state);
int VTQGetMouseModifiers(const VTQMouseState* state);
int VTQGetClickedButton(const VTQMouseState* state);

class VTQAPIViewWidget : public QWidget {
    Q_OBJECT

public:
    // With `createRenderContext`, the context is made at once (double
    // buffered, hardware, no stereo).
    explicit VTQAPIViewWidget(bool createRenderContext, QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    // The hosted view releases the context (the view manager keeps the
    // view); then the context goes, before the native window.
    ~VTQAPIViewWidget() override;

    // A GLX context on the widget's native window, 32 colour and 24 depth
    // bits; false when there is no X display or the context cannot be made
    // (a context made before is kept).
    bool CreateRenderContext(bool doubleBuffer, bool software, bool stereo);
    VTRenderContextWin* GetRenderContext() const { return m_pRenderContext; }

    // Hosts the view (null: releases the hosted one, true). A view is
    // refused (false) without a render context; while the native window is
    // gone it is kept and hosted once the window is back.
    virtual bool AttachView(VTView* view);
    // A new view with the ID (-1: the lowest free one) added to the view
    // manager and hosted.
    virtual bool CreateView(int viewID);
    // Releases the hosted view and deletes it through the view manager.
    virtual void DeleteView();
    // Makes the hosted view the active one (signalActiveViewChanged).
    virtual void MakeViewActive();
    virtual VTDArireAPIInstance* GetAPIInstance();
    virtual VTViewManager* GetViewManager();

    VTView* GetView() const { return m_pView; }
    const VTString& GetPlaceholderText() const { return m_placeholderText; }

    // The engine draws into the native window while a context exists; the
    // placeholder paints through QPainter otherwise.
    QPaintEngine* paintEngine() const override;

signals:
    void signalActiveViewChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

public:
    // The navigation mode a press with these buttons and modifiers starts:
    // left 0 (pan), right 1 (rotate), middle or left and right 3 (walk; zoom
    // 2 with Shift or when walking is not allowed), else 4 (none).
    static int NavigationModeForPress(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, bool allowWalk);
    // The pixels one wheel event moves the virtual mouse: a fifth of the
    // viewport height, negative when the wheel turned backwards.
    static int WheelStep(int viewportHeight, bool backwards);

private:
    // The X window the widget draws into now: its window handle's, which
    // Qt makes anew without updating the widget's own ID when the top-level
    // window's flags change; 0 without one.
    VTWindowHandle NativeWindow() const;
    // A context on the native window with the options kept; false when it
    // cannot be made.
    bool MakeWindowContext();
    // The native window went or changed: the hosted view's objects are
    // deleted in their context and the context lets go of the window, while
    // the window still exists.
    void ReleaseWindowContext();
    // At a paint: a context on a window made anew (the old one let go
    // first, when Qt replaced it without notice), and a view that waits for
    // the window hosted on it, unless another context (an exporter's) holds
    // the view still.
    void RestoreWindowContext();

    VTRenderContextWin* m_pRenderContext;
    VTView* m_pView;
    VTString m_placeholderText;
    bool m_bMouseNavigation;
    bool m_bPressHitCube;
    // The widget's own connection to the X server, open while it has a
    // context.
    VTXDisplay* m_pDisplay;
    // The options the context was made with, for a context on a new window.
    bool m_bDoubleBuffer;
    bool m_bSoftware;
    bool m_bStereo;
    // The view let go of its context with the window and is to be hosted
    // on the next one.
    bool m_bViewWaitsForWindow;
};
