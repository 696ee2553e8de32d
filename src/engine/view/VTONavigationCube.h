// The navigation cube of a view: a small cube in a corner of the view whose
// faces, edges and corners turn the camera when clicked. Until it is drawn
// it draws and hits nothing.
#pragma once

#include "VTOObject.h"

class VTDrawContext;
class VTRGBImage;
class VTView;

class VTNavigationCube : public VTObject {
public:
    // Anchors of the cube in the view.
    enum { ANCHOR_TOP_LEFT = 0, ANCHOR_TOP_RIGHT = 1, ANCHOR_BOTTOM_LEFT = 2, ANCHOR_BOTTOM_RIGHT = 3 };

    explicit VTNavigationCube(VTView* view)
        : m_pView(view), m_bEnabled(false), m_iAnchor(ANCHOR_TOP_RIGHT) {
        SetClassTag("VTNavigationCube");
        m_anchorOffset[0] = m_anchorOffset[1] = 0;
        m_viewportOrigin[0] = m_viewportOrigin[1] = 0;
        m_viewportSize[0] = m_viewportSize[1] = 0;
        m_bShowAxisLabels = false;
        for (VTRGBImage*& image : m_apFaceImages) image = nullptr;
    }
    ~VTNavigationCube() override;
    VTNavigationCube(const VTNavigationCube&) = delete;
    VTNavigationCube& operator=(const VTNavigationCube&) = delete;

    VTView* GetView() const { return m_pView; }
    bool IsEnabled() const { return m_bEnabled; }
    int GetAnchor() const { return m_iAnchor; }
    void GetAnchorOffset(int* x, int* y) const {
        if (x) *x = m_anchorOffset[0];
        if (y) *y = m_anchorOffset[1];
    }
    void SetEnabled(bool on) { m_bEnabled = on; }
    void SetAnchor(int anchor) { m_iAnchor = anchor; }
    void SetAnchorOffset(int x, int y) {
        m_anchorOffset[0] = x;
        m_anchorOffset[1] = y;
    }
    void SetViewportSize(int x, int y) {
        m_viewportSize[0] = x;
        m_viewportSize[1] = y;
    }
    // Where the cube's own viewport lies in the view's window, and its size.
    void GetViewportOrigin(int* x, int* y) const {
        if (x) *x = m_viewportOrigin[0];
        if (y) *y = m_viewportOrigin[1];
    }
    void GetViewportSize(int* x, int* y) const {
        if (x) *x = m_viewportSize[0];
        if (y) *y = m_viewportSize[1];
    }

    bool GetShowAxisLabels() const { return m_bShowAxisLabels; }
    void SetShowAxisLabels(bool show) { m_bShowAxisLabels = show; }
    // The picture of face 1 to 6 (+x, -x, +y, -y, +z, -z); a counted
    // reference is held. False for another face number.
    bool SetFaceImage(int face, VTRGBImage* image);
    VTRGBImage* GetFaceImage(int face) const { return face >= 1 && face <= 6 ? m_apFaceImages[face - 1] : nullptr; }

    // Draws nothing yet.
    bool Draw(VTDrawContext*) { return true; }
    // Whether the window position (y downwards) hits the cube; nothing is
    // hit yet.
    bool HitTest(int, int) const { return false; }
    // The part under the mouse is highlighted; nothing yet.
    void ClearHighlight() {}
    bool MouseHover(int, int) { return false; }
    // Acts on a click at the window position; nothing yet.
    bool OnClick(int, int) { return false; }

private:
    VTView* m_pView;
    bool m_bEnabled;
    int m_iAnchor;
    int m_anchorOffset[2];
    int m_viewportOrigin[2];
    int m_viewportSize[2];
    bool m_bShowAxisLabels;
    VTRGBImage* m_apFaceImages[6];
};
