// A user label detached into the view's 2D overlay: the label and its box as
// fractions of the viewport (origin lower left), undefined (FLT_MAX) until
// the label has been drawn once.
#pragma once

#include <cfloat>

#include "VTOTypes.h"

class KDSLabel;

class KDS2DLabel {
public:
    explicit KDS2DLabel(const KDSLabel* label) : m_pLabel(label) { m_rect.Set(FLT_MAX, FLT_MAX, FLT_MAX, FLT_MAX); }
    virtual ~KDS2DLabel() {}

    const KDSLabel* GetLabel() const { return m_pLabel; }
    const VTFloatRect& GetRectangle() const { return m_rect; }
    bool IsRectangleDefined() const {
        return !(m_rect.x0 > 2.99e38f || m_rect.y0 > 2.99e38f || m_rect.x1 > 2.99e38f || m_rect.y1 > 2.99e38f);
    }
    // The box's lower-left corner in window pixels of a viewport.
    void GetWindowPosition(int width, int height, int& x, int& y) const {
        x = static_cast<int>(width * m_rect.x0);
        y = static_cast<int>(height * m_rect.y0);
    }
    // From a pixel box (left, bottom, right, top) of a viewport.
    void SetRectangle(int left, int bottom, int right, int top, int width, int height);
    // Moves the box's lower-left corner to the window point (x, y), keeping
    // its pixel size. A box not drawn yet gets a zero size there.
    void UpdateRectangle(int x, int y, int width, int height);

private:
    const KDSLabel* m_pLabel;
    VTFloatRect m_rect;
};
