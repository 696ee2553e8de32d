/*
 * Tracks mouse clicks for callers through a plain record, and hosts an engine view on a GLX
 * context bound to the widget's native X window. CreateRenderContext opens the widget's own X
 * connection and builds the context through MakeWindowContext. AttachView binds a view to that
 * context or, while the context is invalid, marks the view as waiting. event() releases the
 * context when Qt changes the window ID, and paintEvent first calls RestoreWindowContext, which
 * rebuilds the context on the current window and rehosts a waiting view before drawing. Mouse and
 * wheel events become navigation handler calls, with the navigation cube getting hover and clicks.
 */
#include "VTQAPIViewWidget.h"

#include "VTOView.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <QWindow>

#include "VTOAPIInstance.h"
#include "VTODrawContext.h"
#include "VTONavigationCube.h"
#include "VTONavigationHandler.h"
#include "VTORenderContextWin.h"
#include "VTOTypes.h"
#include "VTOView.h"
#include "VTQApplication.h"
// OpenGL and Xlib last: Xlib's macros (None, Bool) break Qt's headers.
#include <GL/gl.h>
#include <X11/Xlib.h>

namespace {
// Marks the press coordinates as absent; a release compares against it to tell whether a press was
// recorded.
const int kUnset = 0x7fffffff;
}

// ---------------------------------------------------------------------------
// Mouse state

void VTQInitMouseState(VTQMouseState* state) {
    // A null record is ignored.
    if (!state) return;
    state->buttons = 0;
    state->modifiers = 0;
    // A release counts as a click when it lands within this many pixels of the press on each axis.
    state->clickTolerance = 3;
    state->pressedButton = 0;
    state->pressPosition[0] = state->pressPosition[1] = kUnset;
    state->clickedButton = 0;
}

// Example: a left press at (10,10) followed by a left release at (12,13) gives dx = -2 and dy =
// -3, both within 3, so clickedButton becomes left. A release at (14,10) gives dx = -4, which is
// not a click. Other event types only refresh the buttons and modifiers.
void VTQFillMouseState(VTQMouseState* state, const QMouseEvent* event) {
    if (!state || !event) return;
    state->buttons = static_cast<int>(event->buttons());
    state->modifiers = static_cast<int>(event->modifiers());
    const int x = event->pos().x(), y = event->pos().y();
    if (event->type() == QEvent::MouseButtonPress) {
        // Cleared on each press, so a click is reported only until the next press or release.
        state->clickedButton = 0;
        state->pressedButton = 0;
        state->pressPosition[0] = state->pressPosition[1] = kUnset;
        // At a press, Qt's buttons() already includes the new button. A chord such as left plus
        // right matches none of the three, so no press is recorded and the release cannot make a
        // click.
        const Qt::MouseButtons held = event->buttons() & (Qt::LeftButton | Qt::RightButton | Qt::MiddleButton);
        if (held == Qt::LeftButton || held == Qt::RightButton || held == Qt::MiddleButton) {
            state->pressedButton = static_cast<int>(event->button());
            state->pressPosition[0] = x;
            state->pressPosition[1] = y;
        }
    } else if (event->type() == QEvent::MouseButtonRelease) {
        state->clickedButton = 0;
        // A release of another button, or one with no recorded press, leaves the pending press as
        // it is.
        if (static_cast<int>(event->button()) != state->pressedButton || state->pressPosition[0] == kUnset ||
            state->pressPosition[1] == kUnset)
            return;
        const int dx = state->pressPosition[0] - x, dy = state->pressPosition[1] - y;
        if ((dx < 0 ? -dx : dx) <= state->clickTolerance && (dy < 0 ? -dy : dy) <= state->clickTolerance)
            state->clickedButton = static_cast<int>(event->button());
        // The press is forgotten after a matching release, whether or not it made a click.
        state->pressedButton = 0;
        state->pressPosition[0] = state->pressPosition[1] = kUnset;
    }
}

// All three getters return 0 for a null record.
int VTQGetMouseButtons(const VTQMouseState* state) { return state ? state->buttons : 0; }
int VTQGetMouseModifiers(const VTQMouseState* state) { return state ? state->modifiers : 0; }
int VTQGetClickedButton(const VTQMouseState* state) { return state ? state->clickedButton : 0; }

// ---------------------------------------------------------------------------
// The widget

VTQAPIViewWidget::VTQAPIViewWidget(bool createRenderContext, QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags),
      m_pRenderContext(nullptr),
      m_pView(nullptr),
      m_placeholderText("No view"),
      m_bMouseNavigation(true),
      m_bPressHitCube(false),
      m_pDisplay(nullptr),
      m_bDoubleBuffer(true),
      m_bSoftware(false),
      m_bStereo(false),
      m_bViewWaitsForWindow(false) {
    if (createRenderContext) CreateRenderContext(true, false, false);
    // Mouse tracking delivers moves with no button held, which the navigation cube needs to hover.
    setAttribute(Qt::WA_MouseTracking);
}

// The view is detached before the context is destroyed, so it never holds a dead context. The
// display is closed last, because the context was made on it.
VTQAPIViewWidget::~VTQAPIViewWidget() {
    if (m_pView) m_pView->DetachRenderContext();
    m_pView = nullptr;
    if (m_pRenderContext) {
        m_pRenderContext->Destroy();
        delete m_pRenderContext;
        m_pRenderContext = nullptr;
    }
    if (m_pDisplay) XCloseDisplay(m_pDisplay);
    m_pDisplay = nullptr;
}

QPaintEngine* VTQAPIViewWidget::paintEngine() const {
    // Returning null while a context exists makes Qt leave the native window to the GL path in
    // paintEvent.
    return m_pRenderContext ? nullptr : QWidget::paintEngine();
}

bool VTQAPIViewWidget::CreateRenderContext(bool doubleBuffer, bool software, bool stereo) {
    if (m_pRenderContext) return false;
    // The window form needs an X window: only the xcb platform has one.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return false;
    // The connection is opened once and reused if an earlier attempt left it open.
    if (!m_pDisplay) m_pDisplay = XOpenDisplay(nullptr);
    if (!m_pDisplay) return false;
    // The engine paints the native window itself; without a context the
    // placeholder paints through Qt.
    setAttribute(Qt::WA_NativeWindow);
    setAttribute(Qt::WA_PaintOnScreen);
    setAttribute(Qt::WA_NoSystemBackground);
    m_bDoubleBuffer = doubleBuffer;
    m_bSoftware = software;
    m_bStereo = stereo;
    m_pRenderContext = new VTRenderContextWin();
    // The draw context must not delete a context the widget owns.
    m_pRenderContext->SetAutoDelete(false);
    // On failure, WA_PaintOnScreen is cleared and the display is closed, so QPainter can draw the
    // placeholder and a later call starts from a fresh connection.
    if (!MakeWindowContext()) {
        setAttribute(Qt::WA_PaintOnScreen, false);
        delete m_pRenderContext;
        m_pRenderContext = nullptr;
        XCloseDisplay(m_pDisplay);
        m_pDisplay = nullptr;
        return false;
    }
    return true;
}

VTWindowHandle VTQAPIViewWidget::NativeWindow() const {
    const QWindow* window = windowHandle();
    // It checks window->handle() before calling winId(), because QWindow::winId() would create a
    // platform window as a side effect.
    return window && window->handle() ? static_cast<VTWindowHandle>(window->winId()) : 0;
}

bool VTQAPIViewWidget::MakeWindowContext() {
    // winId() makes the native window when there is none yet; the window
    // handle knows the one in use.
    VTWindowHandle window = static_cast<VTWindowHandle>(winId());
    if (const VTWindowHandle current = NativeWindow()) window = current;
    // The native window must exist on the server before another connection
    // uses it.
    XSync(m_pDisplay, False);
    return m_pRenderContext->Create(m_pDisplay, window, 24, 32, m_bDoubleBuffer, m_bSoftware, m_bStereo);
}

// This does nothing when the context is missing or already invalid, so repeated WinIdChange events
// release it only once.
void VTQAPIViewWidget::ReleaseWindowContext() {
    if (!m_pRenderContext || !m_pRenderContext->IsValid()) return;
    if (m_pView) {
        VTDrawContext* dc = m_pView->GetDrawContext();
        // The view is detached only when its draw context uses this context; a view held by
        // another context is left as it is.
        if (dc && dc->GetRenderContext() == m_pRenderContext) m_pView->DetachRenderContext();
        // Hosted again on the new window, also when an exporter holds the
        // view now (it gives back this object, invalid by then).
        m_bViewWaitsForWindow = true;
    }
    // Destroy leaves the object allocated but invalid; RestoreWindowContext later calls Create on
    // it again through MakeWindowContext.
    m_pRenderContext->Destroy();
}

void VTQAPIViewWidget::RestoreWindowContext() {
    const VTWindowHandle window = NativeWindow();
    if (!m_pRenderContext || !m_pDisplay || !window) return;
    // A window Qt made anew without telling (new window flags of the
    // top-level window): the context lets go of the old one first.
    if (m_pRenderContext->IsValid() && (m_pRenderContext->GetWindow() != window || !m_pRenderContext->IsWindowValid()))
        ReleaseWindowContext();
    // If creation fails, the view stays waiting and the next paint tries again.
    if (!m_pRenderContext->IsValid() && !MakeWindowContext()) return;
    if (!m_pView || !m_bViewWaitsForWindow) return;
    VTDrawContext* dc = m_pView->GetDrawContext();
    const VTRenderContext* held = dc ? dc->GetRenderContext() : nullptr;
    // An exporter that holds the view still has it: later.
    if (!dc || (held && held != m_pRenderContext)) return;
    m_bViewWaitsForWindow = false;
    m_pView->SetRenderContext(m_pRenderContext);
    // The viewport is set again because the widget may have been resized while the window was
    // gone.
    m_pView->SetViewport(0, 0, width(), height());
}

VTDArireAPIInstance* VTQAPIViewWidget::GetAPIInstance() {
    VTQApplication* app = qobject_cast<VTQApplication*>(QCoreApplication::instance());
    // qobject_cast yields null when the application object is not a VTQApplication, so callers get
    // null too.
    return app ? app->GetAPIInstance() : nullptr;
}

VTViewManager* VTQAPIViewWidget::GetViewManager() {
    VTDArireAPIInstance* instance = GetAPIInstance();
    VTDisplayManager* display = instance ? instance->GetDisplayManager() : nullptr;
    return display ? display->GetViewManager() : nullptr;
}

bool VTQAPIViewWidget::AttachView(VTView* view) {
    // The previous view is always detached first, so attaching the same view again rehosts it.
    if (m_pView) m_pView->DetachRenderContext();
    m_bViewWaitsForWindow = false;
    if (!view) {
        m_pView = nullptr;
        return true;
    }
    // Cleared before the context check, so a refused view leaves the widget with no view.
    m_pView = nullptr;
    if (!m_pRenderContext) return false;
    m_pView = view;
    // Without a native window now (its top-level window is closed) the view
    // is hosted once the window is back.
    if (!m_pRenderContext->IsValid()) {
        m_bViewWaitsForWindow = true;
        return true;
    }
    view->SetRenderContext(m_pRenderContext);
    view->SetViewport(0, 0, width(), height());
    return true;
}

bool VTQAPIViewWidget::CreateView(int viewID) {
    VTViewManager* manager = GetViewManager();
    if (!manager) return false;
    const int id = viewID == -1 ? manager->GetFreeViewID() : viewID;
    // The nothrow form returns null on allocation failure instead of throwing.
    VTView* view = new (std::nothrow) VTView(id);
    if (!view) return false;
    // A negative result from AddView means the manager refused the view; it is deleted here and
    // false is returned.
    if (manager->AddView(view) < 0) {
        delete view;
        return false;
    }
    return AttachView(view);
}

void VTQAPIViewWidget::DeleteView() {
    if (!m_pView) return;
    VTView* view = m_pView;
    // Detaching first means the widget holds no pointer to the view once the manager deletes it.
    AttachView(nullptr);
    VTViewManager* manager = GetViewManager();
    if (manager) manager->DeleteView(view);
}

void VTQAPIViewWidget::MakeViewActive() {
    VTViewManager* manager = GetViewManager();
    // Nothing is emitted when there is no view, no manager or the view is already active.
    if (!m_pView || !manager || m_pView->GetID() == manager->GetActiveViewID()) return;
    manager->SetActiveViewByID(m_pView->GetID(), true);
    emit signalActiveViewChanged();
}

// Example: a height of 600 gives a step of 120, or -120 backwards. Integer division makes heights
// under 5 give 0.
int VTQAPIViewWidget::WheelStep(int viewportHeight, bool backwards) {
    const int step = viewportHeight / 5;
    return backwards ? -step : step;
}

// Example: left plus right with walking allowed and no Shift gives 3; with Shift it gives 2. Left
// plus middle matches no case and gives 4.
int VTQAPIViewWidget::NavigationModeForPress(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers,
                                             bool allowWalk) {
    // Exactly these buttons and no other: a side button held as well is another combination.
    int mode = 4;
    if (buttons == Qt::LeftButton)
        mode = 0;
    else if (buttons == Qt::RightButton)
        mode = 1;
    else if (buttons == Qt::MiddleButton || buttons == (Qt::LeftButton | Qt::RightButton))
        mode = 3;
    if (mode == 3 && ((modifiers & Qt::ShiftModifier) || !allowWalk)) mode = 2;
    return mode;
}

void VTQAPIViewWidget::mousePressEvent(QMouseEvent* event) {
    if (!m_pView) return;
    // The view is made active even when mouse navigation is off.
    MakeViewActive();
    if (!m_bMouseNavigation) return;
    // Reset at each press, so a release only clicks the cube if this press started on it.
    m_bPressHitCube = false;
    VTNavigationCube* cube = m_pView->GetNavigationCube();
    if (cube && cube->IsEnabled()) m_bPressHitCube = cube->HitTest(event->pos().x(), event->pos().y());
    VTNavigationHandler* nav = m_pView->GetNavigationHandler();
    if (nav)
        nav->StartNavigation(NavigationModeForPress(event->buttons(), event->modifiers(), nav->GetAllowWalk()),
                             event->pos().x(), event->pos().y());
}

// Moves are forwarded whether or not mouse navigation is on. The cube's highlight is cleared while
// a navigation drag runs.
void VTQAPIViewWidget::mouseMoveEvent(QMouseEvent* event) {
    if (!m_pView) return;
    VTNavigationHandler* nav = m_pView->GetNavigationHandler();
    VTNavigationCube* cube = m_pView->GetNavigationCube();
    if (cube && cube->IsEnabled()) {
        if (nav && nav->IsNavigating())
            cube->ClearHighlight();
        else
            cube->MouseHover(event->pos().x(), event->pos().y());
    }
    if (nav) nav->MouseMove(event->pos().x(), event->pos().y(), true);
}

void VTQAPIViewWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_pView || !m_bMouseNavigation) return;
    VTNavigationCube* cube = m_pView->GetNavigationCube();
    // A cube click needs a left release after a press that hit the cube; the cube receives the
    // release position.
    if (m_bPressHitCube && cube && cube->IsEnabled() && event->button() == Qt::LeftButton)
        cube->OnClick(event->pos().x(), event->pos().y());
    VTNavigationHandler* nav = m_pView->GetNavigationHandler();
    // Navigation ends at every release, even while other buttons are still held.
    if (nav) nav->EndNavigation(true);
}

void VTQAPIViewWidget::wheelEvent(QWheelEvent* event) {
    if (!m_pView) return;
    VTNavigationHandler* nav = m_pView->GetNavigationHandler();
    if (!nav) return;
    int viewportHeight = 0;
    m_pView->GetViewportSize(nullptr, &viewportHeight);
    // One wheel event is played as a short vertical drag. Example: with a height of 600 and the
    // wheel turned forward, the drag goes from y to y - 120 in zoom mode 2, or in mode 3 when
    // zooming is not allowed.
    const int step = WheelStep(viewportHeight, event->angleDelta().y() < 0);
    const int x = event->position().toPoint().x(), y = event->position().toPoint().y();
    nav->StartNavigation(nav->GetAllowZoom() ? 2 : 3, x, y);
    nav->MouseMove(x, y - step, true);
    nav->EndNavigation(true);
    event->accept();
}

void VTQAPIViewWidget::paintEvent(QPaintEvent* event) {
    (void)event;
    // The window may have been made anew (the widget shows again after its
    // top-level window was closed): the server has it now.
    RestoreWindowContext();
    if (m_pView) {
        m_pView->Draw(false);
        return;
    }
    if (m_pRenderContext) {
        // No Qt paint engine on a native GL window: clear it to the
        // placeholder's grey through the context.
        if (!m_pRenderContext->MakeCurrent()) return;
        // This path runs only with a context and no view, because Qt has no paint engine for the
        // native window.
        glViewport(0, 0, width(), height());
        glClearColor(128.0f / 255.0f, 128.0f / 255.0f, 128.0f / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        m_pRenderContext->SwapBuffers(true);
        return;
    }
    // Reached only without a context, when paintEngine returns Qt's own engine.
    QPainter painter(this);
    painter.fillRect(rect(), QColor(128, 128, 128));
    if (!m_placeholderText.IsBlank()) {
        painter.setPen(Qt::white);
        painter.drawText(rect(), Qt::AlignCenter, QString::fromLatin1(m_placeholderText.GetStr()));
    }
}

void VTQAPIViewWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_pView) m_pView->SetViewport(0, 0, width(), height());
}

bool VTQAPIViewWidget::event(QEvent* event) {
    // Sent while the old native window still exists, before Qt destroys it,
    // and again when a new one is made.
    if (event->type() == QEvent::WinIdChange && m_pRenderContext && m_pRenderContext->IsValid() &&
        m_pRenderContext->GetWindow() != static_cast<VTWindowHandle>(internalWinId()))
        ReleaseWindowContext();
    return QWidget::event(event);
}
