/*
 * Converts window pixels into viewport fractions for a detached label's box. A zero or negative
 * viewport size is ignored.
 */
#include "KDS2DLabel.h"

void KDS2DLabel::SetRectangle(int left, int bottom, int right, int top, int width, int height) {
    if (width <= 0 || height <= 0) return;
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    // Example: SetRectangle(100, 50, 300, 150, 400, 200) stores (0.25, 0.25, 0.75, 0.75).
    m_rect.Set(left / w, bottom / h, right / w, top / h);
}

void KDS2DLabel::UpdateRectangle(int x, int y, int width, int height) {
    if (width <= 0 || height <= 0) return;
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    int boxWidth = 0, boxHeight = 0;
    if (IsRectangleDefined()) {
        // The pixel size is recomputed in the current viewport, truncating each edge separately.
        boxWidth = static_cast<int>(w * m_rect.x1) - static_cast<int>(w * m_rect.x0);
        boxHeight = static_cast<int>(h * m_rect.y1) - static_cast<int>(h * m_rect.y0);
    }
    m_rect.Set(x / w, y / h, (x + boxWidth) / w, (y + boxHeight) / h);
}
