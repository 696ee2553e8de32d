// Provisional drawing of a view until the full draw order is in place: the
// viewport cleared to the background's centre colour.
#include <GL/gl.h>

#include "VTODrawContext.h"
#include "VTORenderContext.h"
#include "VTOView.h"

bool VTView::Draw(bool noSwap) {
    VTDrawContext* dc = GetDrawContext();
    VTRenderContext* rc = dc ? dc->GetRenderContext() : nullptr;
    if (!rc || m_iDrawNesting > 0 || !rc->MakeCurrent()) return false;
    ++m_iDrawNesting;
    int x = 0, y = 0, width = 0, height = 0;
    GetViewport(&x, &y, &width, &height);
    glViewport(x, y, width, height);
    const VTColorUbyte& c = GetSettings()->GetBackground()->GetCenterColor();
    glClearColor(c.red / 255.0f, c.green / 255.0f, c.blue / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    CountDraw();
    if (!noSwap) rc->SwapBuffers(true);
    --m_iDrawNesting;
    return true;
}
