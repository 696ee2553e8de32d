// Provisional hosting of a view in the widget, the mouse-state record and the
// rubber band, until the full Qt hosting is in place. The rubber band tracks
// the drag but draws nothing yet.
#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <cstdlib>

#include "VTOAPIInstance.h"
#include "VTOView.h"
#include "VTOViewManager.h"
#include "VTQAPIViewWidget.h"
#include "VTQApplication.h"
#include "VTORenderContextWin.h"

// Binds a view to this widget's render context and sizes its viewport to the whole widget. A
// non-null view is refused with false while the widget has no render context, and null detaches
// the current view. For example, a 640x480 widget gives the viewport 0, 0, 640, 480.
bool VTQAPIViewWidget::AttachView(VTView* view) {
    if (view && !m_pRenderContext) return false;
    // A different previous view is detached first, so two views never share the context;
    // reattaching the same view skips the detach.
    if (m_pView && m_pView != view) m_pView->DetachRenderContext();
    m_pView = view;
    if (m_pView) {
        m_pView->SetRenderContext(m_pRenderContext);
        m_pView->SetViewport(0, 0, width(), height());
    }
    update();
    return true;
}

// The new view is registered with the view manager before it is attached. A negative AddView
// result means the manager refused the view, so it is deleted here and false is returned.
bool VTQAPIViewWidget::CreateView(int viewID) {
    VTViewManager* manager = GetViewManager();
    if (!manager) return false;
    VTView* view = new VTView(viewID);
    if (manager->AddView(view) < 0) {
        delete view;
        return false;
    }
    return AttachView(view);
}

// Tears down in the reverse order of CreateView: detach from the context, unregister by ID, then
// free the view. Nothing happens when there is no view.
void VTQAPIViewWidget::DeleteView() {
    VTView* view = m_pView;
    if (!view) return;
    // Detaching first also clears m_pView, so the widget never holds the pointer after the delete.
    AttachView(nullptr);
    VTViewManager* manager = GetViewManager();
    if (manager) manager->RemoveView(view->GetID());
    delete view;
}

void VTQAPIViewWidget::MakeViewActive() {
    VTViewManager* manager = GetViewManager();
    // Returns early when the view is already active, so the signal is emitted only on a real
    // change.
    if (!m_pView || !manager || m_pView->IsActive()) return;
    // Every view the manager knows is set active or inactive, so only this widget's view ends up
    // active.
    for (int i = 0; i < manager->GetNumViews(); ++i) {
        VTView* view = manager->GetView(i);
        if (view) view->SetActive(view == m_pView);
    }
    emit signalActiveViewChanged();
}

// The engine instance is found through the process-wide application object; the result is null
// when that object is not a VTQApplication.
VTDArireAPIInstance* VTQAPIViewWidget::GetAPIInstance() const {
    VTQApplication* application = qobject_cast<VTQApplication*>(QCoreApplication::instance());
    return application ? application->GetAPIInstance() : nullptr;
}

// Follows the chain from instance to display manager to view manager, and returns null as soon as
// a link is missing.
VTViewManager* VTQAPIViewWidget::GetViewManager() const {
    VTDArireAPIInstance* instance = GetAPIInstance();
    VTDisplayManager* display = instance ? instance->GetDisplayManager() : nullptr;
    return display ? display->GetViewManager() : nullptr;
}

// --- mouse state ----------------------------------------------------------------

void VTQInitMouseState(VTQMouseState& state) {
    state.buttons = 0;
    state.modifiers = 0;
    // A press and a release within 3 pixels of each other on each axis count as a click.
    state.clickTolerance = 3;
    state.pressedButton = 0;
    // 0x7fffffff marks that no press position is recorded; the release branch checks for it.
    state.pressPosition[0] = state.pressPosition[1] = 0x7fffffff;
    state.clickedButton = 0;
}

// Updates the record from one mouse event. A press stores the button and position, and the
// matching release turns them into a click when the pointer moved little. A null event is ignored.
void VTQFillMouseState(VTQMouseState& state, const QMouseEvent* event) {
    if (!event) return;
    state.buttons = static_cast<int>(event->buttons());
    state.modifiers = static_cast<int>(event->modifiers());
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        state.clickedButton = 0;
        state.pressedButton = 0;
        state.pressPosition[0] = state.pressPosition[1] = 0x7fffffff;
        // A press position is kept only when exactly one of the three main buttons is held, so
        // chorded presses never yield a click. For example, left alone gives LeftButton, while
        // left plus right gives a combined value that matches none of the three.
        const int held = state.buttons & (Qt::LeftButton | Qt::RightButton | Qt::MiddleButton);
        if (held == Qt::LeftButton || held == Qt::RightButton || held == Qt::MiddleButton) {
            state.pressedButton = static_cast<int>(event->button());
            state.pressPosition[0] = event->x();
            state.pressPosition[1] = event->y();
        }
    } else if (event->type() == QEvent::MouseButtonRelease) {
        state.clickedButton = 0;
        const int released = static_cast<int>(event->button());
        // A release of another button, or one with no stored press, leaves any pending press in
        // place.
        if (released != state.pressedButton || state.pressPosition[0] == 0x7fffffff) return;
        // The difference is taken in 64 bits so the subtraction cannot overflow.
        const long long dx = std::llabs(static_cast<long long>(state.pressPosition[0]) - event->x());
        const long long dy = std::llabs(static_cast<long long>(state.pressPosition[1]) - event->y());
        // Example: a press at (10,10) and a release at (12,13) give dx 2 and dy 3, both within 3,
        // so the released button becomes clickedButton. A release at (14,10) gives dx 4 and no
        // click.
        if (dx <= state.clickTolerance && dy <= state.clickTolerance) state.clickedButton = released;
        // Either way the press is used up, so a second release cannot produce another click.
        state.pressedButton = 0;
        state.pressPosition[0] = state.pressPosition[1] = 0x7fffffff;
    }
}

// --- rubber band -----------------------------------------------------------------

VTQRubberBand::VTQRubberBand()
    : m_pWidget(nullptr), m_bActive(false), m_bCancelled(false), m_bRectangleMode(true), m_iButton(Qt::LeftButton) {}

// Runs the drag modally: it spins the event loop until the filter ends the drag, and returns true
// unless the drag was cancelled.
bool VTQRubberBand::Run(VTQAPIViewWidget* widget, int x, int y, bool rectangleMode) {
    if (!widget) return false;
    m_bCancelled = false;
    m_pWidget = widget;
    m_bRectangleMode = rectangleMode;
    QCoreApplication::processEvents();
    Start(x, y);
    // Installed on the application object, the filter sees events for every object.
    QCoreApplication::instance()->installEventFilter(this);
    while (m_bActive) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::instance()->removeEventFilter(this);
    return !m_bCancelled;
}

// Limits a point to the widget's pixels; without a widget both limits are 0. For example, on a
// widget 100 pixels wide, x = 150 becomes 99 and x = -5 becomes 0.
void VTQRubberBand::Clamp(int& x, int& y) const {
    const int maxX = m_pWidget ? m_pWidget->width() - 1 : 0;
    const int maxY = m_pWidget ? m_pWidget->height() - 1 : 0;
    if (x > maxX) x = maxX;
    if (y > maxY) y = maxY;
    // The lower limits are applied last, so a zero-size widget, whose maxima are -1, still yields
    // 0.
    if (x < 0) x = 0;
    if (y < 0) y = 0;
}

void VTQRubberBand::Start(int x, int y) {
    m_bActive = true;
    Clamp(x, y);
    m_rect = VTIntRect(x, y, x, y);
}

void VTQRubberBand::Update(int x, int y) {
    Clamp(x, y);
    // The drag moves x1 and y0; x0 and y1 keep the start point.
    m_rect.x1 = x;
    m_rect.y0 = y;
}

void VTQRubberBand::Finish() {
    m_bActive = false;
    m_pWidget = nullptr;
}

// A second press, a release of another button, a move without the drag button, or Escape cancels
// the drag; releasing the drag button ends it successfully. Events the filter consumes never reach
// their targets.
bool VTQRubberBand::eventFilter(QObject* object, QEvent* event) {
    (void)object;
    if (!m_bActive) return false;
    switch (event->type()) {
        case QEvent::MouseButtonPress:
            m_bCancelled = true;
            Finish();
            return true;
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->button() != m_iButton) m_bCancelled = true;
            Finish();
            return true;
        case QEvent::MouseMove: {
            QMouseEvent* move = static_cast<QMouseEvent*>(event);
            if (!(move->buttons() & m_iButton)) {
                m_bCancelled = true;
                Finish();
                return true;
            }
            const QPoint local = m_pWidget->mapFromGlobal(move->globalPos());
            Update(local.x(), local.y());
            return true;
        }
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
                m_bCancelled = true;
                Finish();
                return true;
            }
            // Keys other than Escape pass through.
            return false;
        default:
            return false;
    }
}
