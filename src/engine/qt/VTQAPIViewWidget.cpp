#include "VTQAPIViewWidget.h"

#include "VTOView.h"

#include <QGuiApplication>

#include "VTORenderContextWin.h"
// Xlib last: its macros (None, Bool) break Qt's headers.
#include <GL/gl.h>
#include <X11/Xlib.h>

VTQAPIViewWidget::VTQAPIViewWidget(bool createRenderContext, QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), m_pRenderContext(nullptr), m_pDisplay(nullptr) {
    setAttribute(Qt::WA_NativeWindow);
    setAttribute(Qt::WA_PaintOnScreen);
    setAttribute(Qt::WA_NoSystemBackground);
    if (createRenderContext) CreateRenderContext(true, false, false);
    setAttribute(Qt::WA_MouseTracking);
}

VTQAPIViewWidget::~VTQAPIViewWidget() {
    // The view manager keeps the view; it lets go of this widget's context.
    if (m_pView) m_pView->DetachRenderContext();
    m_pView = nullptr;
    if (m_pRenderContext) {
        m_pRenderContext->Destroy();
        delete m_pRenderContext;
        m_pRenderContext = nullptr;
    }
    if (m_pDisplay) XCloseDisplay(m_pDisplay);
}

bool VTQAPIViewWidget::CreateRenderContext(bool doubleBuffer, bool software, bool stereo) {
    if (m_pRenderContext) return false;
    // The window form needs an X window: only the xcb platform has one.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return false;
    if (!m_pDisplay) m_pDisplay = XOpenDisplay(nullptr);
    if (!m_pDisplay) return false;
    const VTWindowHandle window = static_cast<VTWindowHandle>(winId());
    // The native window must exist on the server before another connection
    // uses it.
    XSync(m_pDisplay, False);
    VTRenderContextWin* context = new VTRenderContextWin();
    if (!context->Create(m_pDisplay, window, 24, 32, doubleBuffer, software, stereo)) {
        delete context;
        XCloseDisplay(m_pDisplay);
        m_pDisplay = nullptr;
        return false;
    }
    m_pRenderContext = context;
    return true;
}

void VTQAPIViewWidget::paintEvent(QPaintEvent* event) {
    (void)event;
    if (m_pView && m_pRenderContext) {
        m_pView->Draw(false);
        return;
    }
    if (!m_pRenderContext || !m_pRenderContext->MakeCurrent()) return;
    const qreal ratio = devicePixelRatioF();
    glViewport(0, 0, static_cast<int>(width() * ratio), static_cast<int>(height() * ratio));
    glClearColor(128.0f / 255.0f, 128.0f / 255.0f, 128.0f / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    m_pRenderContext->SwapBuffers(true);
    m_pRenderContext->DoneCurrent();
}

void VTQAPIViewWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_pView) m_pView->SetViewport(0, 0, width(), height());
    update();
}
