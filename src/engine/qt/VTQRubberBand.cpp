/*
 * Draws an XOR rubber band on a view widget while a mouse drag runs modally. Run clamps the start
 * point, installs an application-wide event filter and spins the event loop until the filter calls
 * Finish. Each move draws the current figure again, which XOR removes, moves the end point and
 * draws the new figure straight into the front buffer. Finish draws the last figure once more,
 * which removes it. In rectangle mode the figure is a rectangle outline; otherwise it is a line
 * with a 10-pixel tick at each end.
 */
#include "VTQRubberBand.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>

#include <cmath>

#include "VTODrawContext.h"
#include "VTORenderContextWin.h"
#include "VTOView.h"
#include "VTQAPIViewWidget.h"
#include <GL/gl.h>

VTQRubberBand::VTQRubberBand()
    : m_pWidget(nullptr), m_bActive(false), m_bCancelled(false), m_bRectangleMode(true), m_iButton(Qt::LeftButton) {
    m_rect.Set(0, 0, 0, 0);
}

VTQRubberBand::~VTQRubberBand() {
    // If the object is destroyed mid-drag, its filter is taken off the application.
    if (m_bActive) QCoreApplication::instance()->removeEventFilter(this);
}

void VTQRubberBand::GetRect(VTIntRect* out) const {
    if (out) *out = m_rect;
}

void VTQRubberBand::Clamp(int* x, int* y) const {
    // Needs m_pWidget to be set. Limits run from 0 to width-1 and from 0 to height-1, and a limit
    // never drops below 0.
    const int maxX = m_pWidget->width() - 1 < 0 ? 0 : m_pWidget->width() - 1;
    const int maxY = m_pWidget->height() - 1 < 0 ? 0 : m_pWidget->height() - 1;
    if (*x < 0) *x = 0;
    if (*x > maxX) *x = maxX;
    if (*y < 0) *y = 0;
    if (*y > maxY) *y = maxY;
}

bool VTQRubberBand::Run(VTQAPIViewWidget* widget, int x, int y, bool rectangleMode) {
    // Refuses to nest: a second Run while a drag is active returns false.
    if (!widget || m_bActive) return false;
    m_bCancelled = false;
    m_pWidget = widget;
    m_bRectangleMode = rectangleMode;
    // Pending events are handled before the filter goes in, so they cannot end the drag at once.
    QCoreApplication::processEvents();
    Start(x, y);
    QCoreApplication::instance()->installEventFilter(this);
    while (m_bActive) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::instance()->removeEventFilter(this);
    return !m_bCancelled;
}

void VTQRubberBand::Start(int x, int y) {
    m_bActive = true;
    Clamp(&x, &y);
    m_rect.Set(x, y, x, y);
}

void VTQRubberBand::Update(int x, int y) {
    // The first Draw repeats the current figure, which XOR removes, before the end point moves.
    // glFlush pushes the front-buffer drawing out at once.
    Draw();
    Clamp(&x, &y);
    m_rect.x1 = x;
    m_rect.y0 = y;
    Draw();
    glFlush();
}

void VTQRubberBand::Finish(bool cancelled) {
    // Finish(false) keeps any cancellation recorded earlier.
    if (cancelled) m_bCancelled = true;
    m_bActive = false;
    Draw();
    glFlush();
    // The widget pointer is cleared only after the final Draw, because Draw needs it.
    m_pWidget = nullptr;
}

bool VTQRubberBand::eventFilter(QObject* object, QEvent* event) {
    (void)object;
    if (!m_bActive || !event) return false;
    switch (event->type()) {
        case QEvent::MouseButtonPress:
            Finish(true);
            return true;
        case QEvent::MouseButtonRelease:
            // Releasing the drag button ends the drag successfully; releasing any other button
            // cancels it.
            Finish(static_cast<int>(static_cast<QMouseEvent*>(event)->button()) != m_iButton);
            return true;
        case QEvent::MouseMove: {
            QMouseEvent* mouse = static_cast<QMouseEvent*>(event);
            // The drag continues only while the drag button is held; a move without it cancels.
            // The global position is mapped into widget coordinates because the event may be
            // addressed to another object.
            if (mouse->buttons() & m_iButton) {
                const QPoint p = m_pWidget->mapFromGlobal(mouse->globalPos());
                Update(p.x(), p.y());
                return true;
            }
            Finish(true);
            return true;
        }
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
                Finish(true);
                return true;
            }
            return false;
        default:
            return false;
    }
}

// Draws the current figure with XOR in widget pixel coordinates, so drawing the same figure twice
// restores the pixels. Nothing is drawn without a current render context and the view's draw
// context. The GL state it changes is restored afterwards.
void VTQRubberBand::Draw() {
    if (!m_pWidget) return;
    VTRenderContextWin* rc = m_pWidget->GetRenderContext();
    if (!rc || !rc->MakeCurrent()) return;
    VTView* view = m_pWidget->GetView();
    VTDrawContext* dc = view ? view->GetDrawContext() : nullptr;
    if (!dc) return;
    const int w = m_pWidget->width(), h = m_pWidget->height();
    // The draw context's viewport is saved so the view gets it back afterwards.
    int saved[4] = {dc->GetViewport()[0], dc->GetViewport()[1], dc->GetViewport()[2], dc->GetViewport()[3]};
    dc->SetDepthTest(false);

    glDrawBuffer(GL_FRONT);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // Sets one unit per pixel, with the origin at the bottom left.
    glOrtho(0.0, w, 0.0, h, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glViewport(0, 0, w, h);
    glEnable(GL_COLOR_LOGIC_OP);
    glLogicOp(GL_XOR);
    glColor3ub(255, 255, 255);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);

    // Pixel centres; widget y grows downwards.
    const float sx = m_rect.x0 + 0.5f, sy = static_cast<float>(h - m_rect.y1) - 0.5f;
    // Example: height 100 and y0 = 20 give cy = 80 - 0.5 = 79.5, and x1 = 30 gives cx = 30.5.
    const float cx = m_rect.x1 + 0.5f, cy = static_cast<float>(h - m_rect.y0) - 0.5f;
    if (m_bRectangleMode) {
        glBegin(GL_LINE_LOOP);
        glVertex2f(sx, sy);
        glVertex2f(cx, sy);
        glVertex2f(cx, cy);
        glVertex2f(sx, cy);
        glEnd();
    } else {
        // (tx, ty) is the line's direction turned a quarter turn and scaled to 10 pixels. For
        // example, sx - cx = 20 and sy - cy = 0 give length 20, tx = 0 and ty = 10. A zero-length
        // line gets no ticks.
        float dx = sx - cx, dy = sy - cy;
        const float length = std::sqrt(dx * dx + dy * dy);
        float tx = 0.0f, ty = 0.0f;
        if (length > 0.0f) {
            tx = -dy / length * 10.0f;
            ty = dx / length * 10.0f;
        }
        glBegin(GL_LINE_STRIP);
        glVertex2f(sx + tx, sy + ty);
        glVertex2f(sx, sy);
        glVertex2f(cx, cy);
        glVertex2f(cx + tx, cy + ty);
        glEnd();
    }

    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glDisable(GL_COLOR_LOGIC_OP);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    // Drawing goes back to the back buffer for the view's normal rendering.
    glDrawBuffer(GL_BACK);
    glViewport(saved[0], saved[1], saved[2], saved[3]);
    dc->SetDepthTest(true);
}
