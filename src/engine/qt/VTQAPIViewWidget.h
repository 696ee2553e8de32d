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

#include <QWidget>

#include "VTOPixelFormat.h"

class VTRenderContextWin;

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

    // No view is hosted yet: false.
    virtual bool CreateView(int viewID);

    // Qt paints nothing here; the engine draws into the native window.
    QPaintEngine* paintEngine() const override { return nullptr; }

signals:
    void signalActiveViewChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    VTRenderContextWin* m_pRenderContext;
    // The widget's own connection to the X server, open while it has a
    // context.
    VTXDisplay* m_pDisplay;
};
