// The widget that hosts an engine view in a Qt window. It owns a GLX render
// context on its own native X window and paints without Qt's painter.
//
// So far it hosts no view: its paint makes its context current, clears the
// window to the empty view's grey (128, 128, 128) and swaps. Without a
// context (no X display, as under the offscreen platform, or no GLX) it
// paints nothing. Its window takes the visual of the default surface format,
// which the engine's application sets to a depth buffer and double
// buffering.
#pragma once

#include <QObject>
#include <QWidget>

#include "VTOPixelFormat.h"
#include "VTOTypes.h"

class QMouseEvent;
class VTDArireAPIInstance;
class VTRenderContextWin;
class VTView;
class VTViewManager;

// The mouse state the application's widget keeps to tell clicks from drags:
// Qt button and modifier flags of the last event, the single button of the
// last press with its position (0x7fffffff when unset) and the button a
// release completed a click with (0 none).
struct VTQMouseState {
    int buttons;
    int modifiers;
    int clickTolerance;
    int pressedButton;
    int pressPosition[2];
    int clickedButton;
};
void VTQInitMouseState(VTQMouseState& state);
// Updates the record from a mouse event: a release of the pressed button
// within the click tolerance in x and in y is a click.
void VTQFillMouseState(VTQMouseState& state, const QMouseEvent* event);

class VTQAPIViewWidget : public QWidget {
    Q_OBJECT

public:
    // With `createRenderContext`, the context is made at once (double
    // buffered, hardware, no stereo).
    explicit VTQAPIViewWidget(bool createRenderContext, QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~VTQAPIViewWidget() override;

    // A GLX context on the widget's native window, 32 colour and 24 depth
    // bits; false when there is no X display or the context cannot be made
    // (a context made before is kept).
    bool CreateRenderContext(bool doubleBuffer, bool software, bool stereo);
    VTRenderContextWin* GetRenderContext() const { return m_pRenderContext; }

    // Hosts the view (null detaches); a widget without a render context
    // accepts only null.
    virtual bool AttachView(VTView* view);
    // Creates a plain engine view with the ID (-1 = any) in the view manager
    // and hosts it; false when the manager refuses it.
    virtual bool CreateView(int viewID);
    // Detaches the hosted view and deletes it through the view manager.
    virtual void DeleteView();
    // Makes the hosted view the active view.
    virtual void MakeViewActive();
    // The running application's engine instance and its view manager.
    virtual VTDArireAPIInstance* GetAPIInstance() const;
    virtual VTViewManager* GetViewManager() const;
    VTView* GetView() const { return m_pView; }

    // Qt paints nothing here; the engine draws into the native window.
    QPaintEngine* paintEngine() const override { return nullptr; }

signals:
    void signalActiveViewChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    VTRenderContextWin* m_pRenderContext;
    VTView* m_pView = nullptr;
    // The widget's own connection to the X server, open while it has a
    // context.
    VTXDisplay* m_pDisplay;
};

// A rubber-band rectangle or measuring line dragged with the left button
// over a view widget, in a nested event loop. The rectangle holds start x,
// current y, current x, start y.
class VTQRubberBand : public QObject {
public:
    VTQRubberBand();
    // True unless the drag was cancelled (another button, a move without the
    // button, Escape).
    bool Run(VTQAPIViewWidget* widget, int x, int y, bool rectangleMode);
    void GetRect(VTIntRect& rect) const { rect = m_rect; }
    bool IsActive() const { return m_bActive; }

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    void Start(int x, int y);
    void Update(int x, int y);
    void Clamp(int& x, int& y) const;
    void Finish();

    VTQAPIViewWidget* m_pWidget;
    bool m_bActive;
    VTIntRect m_rect;
    bool m_bCancelled;
    bool m_bRectangleMode;
    int m_iButton;
};
