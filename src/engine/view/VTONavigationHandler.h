// The camera of a view: the navigation matrix (world to eye), the zoom factor
// by which the view divides its frustum and the rotation point. The handler
// turns mouse drags into pan, rotate, zoom and walk steps and offers the
// camera operations of commands, the navigation cube and the view: look-at,
// rotation about a screen axis, fit to view and the navigation property
// group (class 105).
#pragma once

#include "VTOObject.h"
#include "VTOVector.h"

class VTPropertyGroup;
class VTView;

// The kinds of mouse navigation.
enum VTNavigationMode { PAN = 0, ROTATE = 1, ZOOM = 2, WALK = 3, NONE = 4 };

// A camera as eye point, view reference point and up vector.
struct VTLookAtSpec {
    VTVector eye;
    VTVector reference;
    VTVector up;

    VTLookAtSpec() : eye(0.0f, 0.0f, 0.0f), reference(0.0f, 0.0f, 0.0f), up(0.0f, 0.0f, 0.0f) {}
    VTLookAtSpec(const VTVector& e, const VTVector& r, const VTVector& u) : eye(e), reference(r), up(u) {}

    void Set(const VTLookAtSpec& other) { *this = other; }
    void Clear() { *this = VTLookAtSpec(); }
    // Reference point minus eye, normalised when asked (a vector of squared
    // length at most 1e-60 becomes zero).
    VTVector GetDirection(bool normalize) const;
    // False when eye and reference point coincide, the up vector is zero or
    // the viewing direction is parallel to it (all compared exactly).
    bool IsValid() const;
};

// The look-at matrix of a camera; false, with the matrix unchanged and a
// debug error logged, when eye and reference point coincide or the viewing
// direction is parallel to the up vector.
bool VTLookAt(const VTVector& eye, const VTVector& reference, const VTVector& up, VTMatrix4& out);
bool VTLookAtDir(const VTVector& eye, const VTVector& forward, const VTVector& up, VTMatrix4& out);

// The trackball: the height over the point (x, y) of a sphere of radius r
// glued to a hyperbola outside r / sqrt(2).
float VTTrackballProjectToSphere(float r, float x, float y);
// The rotation that drags p1 to p2 (screen points in [-1, 1]) for the camera
// matrix m; the speed grows with the rotation point's depth beyond one model
// radius (eye and rotation point optional).
VTQuaternion VTTrackballRotation(const float p1[2], const float p2[2], const VTMatrix4& m, float factor,
                                 float zoom, const VTVector* rotationPoint, const VTVector* eye,
                                 float modelRadius);

class VTNavigationHandler : public VTObject {
public:
    explicit VTNavigationHandler(VTView* view);
    ~VTNavigationHandler() override;
    VTNavigationHandler(const VTNavigationHandler&) = delete;
    VTNavigationHandler& operator=(const VTNavigationHandler&) = delete;

    VTView* GetView() const { return m_pView; }

    // --- mouse navigation ---------------------------------------------------

    // Begins a drag without a press position; the first move only records
    // where the mouse is. Always true.
    bool StartNavigation(int mode);
    // Begins a drag at the press position (widget pixels, y downwards).
    bool StartNavigation(int mode, int x, int y);
    // One step of the drag; true when the step was processed.
    bool MouseMove(int x, int y, bool redraw);
    // Ends the drag; true when the view was drawn during it.
    bool EndNavigation(bool redrawIfNeeded);
    bool IsNavigating() const { return m_bNavigating; }
    int GetMode() const { return m_iMode; }

    bool GetAllowZoom() const { return m_bAllowZoom; }
    bool GetAllowWalk() const { return m_bAllowWalk; }
    bool GetAllowPan() const { return m_bAllowPan; }
    bool GetAllowRotation() const { return m_bAllowRotation; }
    void SetAllowZoom(bool allow) { m_bAllowZoom = allow; }
    void SetAllowWalk(bool allow) { m_bAllowWalk = allow; }
    void SetAllowPan(bool allow) { m_bAllowPan = allow; }
    void SetAllowRotation(bool allow) { m_bAllowRotation = allow; }
    float GetRotateSensitivity() const { return m_fRotateSensitivity; }
    void SetRotateSensitivity(float factor) { m_fRotateSensitivity = factor; }
    float GetWalkSensitivity() const { return m_fWalkSensitivity; }
    void SetWalkSensitivity(float factor) { m_fWalkSensitivity = factor; }

    // --- camera -----------------------------------------------------------------

    const VTMatrix4& GetNavigationMatrix() const { return m_matrix; }
    void SetNavigationMatrix(const VTMatrix4& m);
    float GetZoomFactor() const { return m_fZoomFactor; }
    void SetZoomFactor(float zoom);
    const VTVector& GetRotationPoint() const { return m_rotationPoint; }
    // adjust 1 (or -1 while zooming is allowed) first moves the camera so
    // that the new point keeps the old one's depth and apparent size.
    void SetRotationPoint(const VTVector& point, signed char adjust);

    // Eye, view reference point (half a model radius ahead) and up vector of
    // the camera; false, outputs untouched, for a singular matrix.
    bool GetViewpoint(VTVector* eye, VTVector* reference, VTVector* up) const;
    bool GetLookAt(VTLookAtSpec& lookAt) const;
    VTLookAtSpec GetLookAt() const;
    bool ApplyLookAt(const VTVector& eye, const VTVector& reference, const VTVector& up);
    bool SetLookAt(const VTLookAtSpec& lookAt);
    // Turns the camera about the rotation point: type 0 about the screen's
    // vertical axis, 1 about its horizontal axis, 2 about the viewing axis.
    bool RotateView(float angle, int type);
    // Centres the model and zooms so that it fills the view (times factor).
    void FitView(float factor);

    // The navigation property group (class 105).
    bool GetPropertyGroup(VTPropertyGroup* group) const;
    bool ApplyPropertyGroup(const VTPropertyGroup* group);

private:
    void NotifyView();
    bool PanOrWalk(int dx, int dy, int w, int h, const VTVector& eye);
    void Rotate(int px, int py, int x, int yf, int w, int h, const VTVector& eye);
    float GetModelRadius() const;

    VTView* m_pView;
    VTMatrix4 m_matrix;
    float m_fRotateSensitivity;
    float m_fWalkSensitivity;
    float m_fZoomFactor;
    bool m_bNavigating;
    int m_iMode;
    int m_iDrawCountAtStart;
    bool m_bAllowZoom;
    bool m_bAllowWalk;
    bool m_bAllowPan;
    bool m_bAllowRotation;
    int m_lastPosition[2];
    VTVector m_rotationPoint;
    bool m_bStartedOnCube;
};
