// The navigation cube of a view: a small cube in a corner of the view that
// turns with the camera. Its faces, edges and corners turn the camera, with
// an animation, so that the model is seen from that side; 2D buttons turn
// the view to the neighbouring face, roll it a quarter turn or go home.
//
// The cube lives in its own space: the centre at the origin, the axes those
// of the world, the box from -0.325 to 0.325 on every axis.
#pragma once

#include "VTOObject.h"
#include "VTOString.h"
#include "VTOTypes.h"
#include "VTOVector.h"

class VTDrawContext;
class VTPolygonFont;
class VTPropertyGroup;
class VTRGBImage;
class VTView;
struct VTLookAtSpec;
struct VTPickRay;

class VTNavigationCube : public VTObject {
public:
    // Anchors of the cube in the view.
    enum { ANCHOR_TOP_LEFT = 0, ANCHOR_TOP_RIGHT = 1, ANCHOR_BOTTOM_LEFT = 2, ANCHOR_BOTTOM_RIGHT = 3, ANCHOR_HIDDEN = 4 };
    // Part ids: 1-8 corners, 9-20 edges, 21-26 the faces 1-6 (+X, -X, +Y,
    // -Y, +Z, -Z), then the 2D buttons.
    enum {
        PART_NONE = 0,
        PART_FIRST_CORNER = 1,
        PART_FIRST_EDGE = 9,
        PART_FIRST_FACE = 21,
        PART_LAST_FACE = 26,
        PART_ARROW_LEFT = 27,
        PART_ARROW_RIGHT = 28,
        PART_ARROW_UP = 29,
        PART_ARROW_DOWN = 30,
        PART_HOME = 31,
        PART_ROLL_CLOCKWISE = 32,
        PART_ROLL_COUNTERCLOCKWISE = 33
    };
    // Half the edge of the cube in cube space.
    static constexpr float kHalfSize = 0.325f;

    explicit VTNavigationCube(VTView* view);
    // Releases the face images.
    ~VTNavigationCube() override;
    VTNavigationCube(const VTNavigationCube&) = delete;
    VTNavigationCube& operator=(const VTNavigationCube&) = delete;

    VTView* GetView() const { return m_pView; }
    bool IsEnabled() const { return m_bEnabled; }
    void SetEnabled(bool on) { m_bEnabled = on; }
    int GetAnchor() const { return m_iAnchor; }
    void SetAnchor(int anchor) { m_iAnchor = anchor; }
    void GetAnchorOffset(int* x, int* y) const {
        if (x) *x = m_anchorOffset[0];
        if (y) *y = m_anchorOffset[1];
    }
    void SetAnchorOffset(int x, int y) {
        m_anchorOffset[0] = x;
        m_anchorOffset[1] = y;
    }
    void GetViewportSize(int* x, int* y) const {
        if (x) *x = m_viewportSize[0];
        if (y) *y = m_viewportSize[1];
    }
    void SetViewportSize(int x, int y) {
        m_viewportSize[0] = x;
        m_viewportSize[1] = y;
    }
    bool GetShowAxisLabels() const { return m_bShowAxisLabels; }
    void SetShowAxisLabels(bool show) { m_bShowAxisLabels = show; }
    bool GetShowAxisCross() const { return m_bShowAxisCross; }

    // The picture of face 1 to 6; a counted reference is held (null drops
    // it). False, changing nothing, for another face number.
    bool SetFaceImage(int face, VTRGBImage* image);
    VTRGBImage* GetFaceImage(int face) const { return face >= 1 && face <= 6 ? m_apFaceImages[face - 1] : nullptr; }
    // "N/A" for a number outside 1 to 6.
    VTString GetFaceName(int face) const;

    // The cube's viewport in OpenGL window coordinates (origin bottom left):
    // placed by the anchor, counting the offset from the anchor's edges.
    // False when the size is not positive, for anchor 4 and when the
    // rectangle does not fit into the view.
    bool GetViewportRect(int position[2], int size[2]) const;
    // Whether the widget position (y downwards) lies in the cube's viewport.
    bool HitTest(int x, int y) const;

    // Draws the cube into its viewport (after the model); false, drawing
    // nothing, when it is disabled or its viewport does not fit.
    bool Draw(VTDrawContext* dc);

    // The part under the widget position: a 2D button, else the corner, edge
    // or face hit, else 0 (also when disabled).
    int GetPartUnderMouse(int x, int y) const;
    // The 2D button under the widget position; 0 for none.
    int GetButtonUnderMouse(int x, int y) const;
    // The ray through the widget position in cube space; false outside the
    // viewport.
    bool BuildPickRay(int x, int y, VTPickRay& ray) const;
    // The corner, edge or face of the nearest face hit by a ray in cube
    // space; 0 when the ray misses the cube.
    int PickFace(const VTPickRay& ray) const;
    int GetHighlightedPart() const { return m_iHighlightedPart; }
    // Highlights the part under the mouse; a change asks for a redraw.
    void MouseHover(int x, int y);
    // Takes the highlight off (a redraw is asked when there was one).
    void ClearHighlight();
    // Turns the camera to the clicked part or performs the clicked button;
    // false, changing nothing, when nothing is under the mouse and for a
    // face, edge, corner or arrow of a view that shows no model.
    bool OnClick(int x, int y);
    // Whether the camera looks precisely along an axis with an axis-aligned
    // up vector (within 0.999); then face is 1 to 6 by the viewing direction
    // (+X, -X, +Y, -Y, +Z, -Z), else 0.
    bool GetCurrentFace(int* face) const;
    // True while an animated turn is in its orbit phase.
    bool IsTurning() const { return m_bTurning; }

    // The animated turn to the target camera and, when not 0, the target
    // zoom factor; the view is redrawn at every step and the turn ends
    // before this returns. Timed by the clock, not by the frames drawn.
    bool AnimateTo(const VTLookAtSpec& target, float targetZoom);
    // The up vector of the camera that looks along -dir after a turn from
    // the current camera: the current up snapped to an axis, kept when it
    // still fits, else turned with the camera and snapped again.
    static VTVector ComputeTargetUp(const VTVector& dir, const VTLookAtSpec& current);
    // The unit axis nearest to v (with v's sign); prefer's axis wins when
    // the two largest magnitudes differ by less than 0.01.
    static VTVector SnapToAxis(const VTVector& v, const VTVector& prefer);
    // The direction of a corner, edge or face part in cube space; false for
    // another part.
    static bool GetPartDirection(int part, VTVector* direction);
    // The normal, the text-up and text-right directions of face 1 to 6.
    static void GetFaceFrame(int face, VTVector* normal, VTVector* up, VTVector* right);
    // The colours of the 2D buttons against the background near the cube.
    void GetOverlayColors(VTColorUbyte* normal, VTColorUbyte* highlight) const;

    // The cube's settings as a group of class 127 with user ID 0 the view's
    // ID, and back (only the properties present; no redraw).
    bool GetPropertyGroup(VTPropertyGroup* group, int viewID) const;
    bool ApplyPropertyGroup(const VTPropertyGroup* group);

private:
    void DrawCube(VTDrawContext* dc);
    void DrawFace(VTDrawContext* dc, int face);
    void DrawOverlay(VTDrawContext* dc);
    static void DrawArrowButton(float x0, float y0, float x1, float y1, const VTColorUbyte& colour);
    // The part of region (column, row) of a face, each 0 to 2 from the
    // face's bottom left.
    static int GetPartOfFaceRegion(int face, int column, int row);
    // The part of the region of the face that holds the point on it.
    int PickFaceRegion(int face, const VTVector& point) const;
    // The cube's model-view matrix: the camera's rotation, two units in
    // front of the eye.
    VTMatrix4 GetCubeModelView() const;
    bool GetCubeProjection(double out[16]) const;
    void SetHighlightedPart(int part);

    VTView* m_pView;
    bool m_bEnabled;
    int m_iAnchor;
    int m_anchorOffset[2];
    int m_viewportSize[2];
    VTString m_faceNames[6];
    VTColorUbyte m_faceColors[3];
    float m_fFontSize;
    bool m_bShowAxisCross;
    VTColorUbyte m_axisColors[3];
    bool m_bShowAxisLabels;
    VTString m_axisLabels[3];
    VTRGBImage* m_apFaceImages[6];
    int m_iHighlightedPart;
    bool m_bTurning;
    VTPolygonFont* m_pFont;  // owned; loaded on the first name drawn
};
