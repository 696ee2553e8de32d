// The camera of a view and its mouse navigation.
#include "VTONavigationHandler.h"

#include <cfloat>
#include <cmath>

#include "VTOAPIPropertyIDs.h"
#include "VTOBoundingBox.h"
#include "VTODrawContext.h"
#include "VTOFramebuffer.h"
#include "VTONavigationCube.h"
#include "VTONumeric.h"
#include "VTOProperties.h"
#include "VTOPropertyClasses.h"
#include "VTOView.h"

namespace {

// Source name passed to VTDebugError with each failure reported below.
const char* const kSourceFile = "VTONavigationHandler";

// The direction part of m applied to v.
VTVector Direction(const VTMatrix4& m, const VTVector& v) {
    // The copy leaves the caller's vector unchanged. Only the direction part acts, so this serves
    // for axes and offsets; Point below also applies the translation, as positions need.
    VTVector r(v);
    r.TransformDirection(m);
    return r;
}

// Applies the whole transform, translation included, as needed to take the camera origin (0,0,0)
// into the world.
VTVector Point(const VTMatrix4& m, const VTVector& v) {
    VTVector r(v);
    r.Transform(m);
    return r;
}

bool IsFinite(float v) { return std::isfinite(v); }

// The finite checks guard camera changes: a matrix or step with NaN or infinity is dropped rather
// than stored.
bool IsFinite(const VTMatrix4& m) {
    for (float v : m.m)
        if (!std::isfinite(v)) return false;
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Look-at records and matrices

VTVector VTLookAtSpec::GetDirection(bool normalize) const {
    // Points from the eye to the reference point; without normalizing, its length is their
    // distance.
    VTVector d = reference - eye;
    if (normalize) d.Normalize();
    return d;
}

// Valid only when eye and reference differ, up is not zero and up is not parallel to the viewing
// direction, the cases in which VTLookAt would fail.
bool VTLookAtSpec::IsValid() const {
    if (eye == reference) return false;
    if (up.IsZero(true)) return false;
    return !(reference - eye).Cross(up).IsZero(true);
}

bool VTLookAtDir(const VTVector& eye, const VTVector& forward, const VTVector& up, VTMatrix4& out) {
    if (forward.IsZero(true))
        return VTDebugError("VTLookAtDir()", kSourceFile, __LINE__, "Viewing forward direction vector is zero");
    VTVector f = forward;
    f.Normalize();
    // s is the camera's right axis; it is zero when forward and up are parallel, for example
    // forward (0,0,-1) with up (0,0,1).
    VTVector s = f.Cross(up);
    if (s.IsZero(true))
        return VTDebugError("VTLookAtDir()", kSourceFile, __LINE__,
                            "Cross product of forward direction and up vector is zero");
    s.Normalize();
    // u is the true up, rebuilt perpendicular to s and f, so up need not be perpendicular to
    // forward: forward (0,0,-1) with up (0,1,1) gives u = (0,1,0).
    const VTVector u = s.Cross(f);
    VTMatrix4 m;
    // The rows of the rotation are s, u and -f, so the camera looks along its local -Z with Y up.
    m.m[0] = s.x;
    m.m[4] = s.y;
    m.m[8] = s.z;
    m.m[1] = u.x;
    m.m[5] = u.y;
    m.m[9] = u.z;
    m.m[2] = -f.x;
    m.m[6] = -f.y;
    m.m[10] = -f.z;
    // The translation by -eye makes the eye the origin of camera space; out is written only here,
    // so a failing call leaves it unchanged.
    m.TranslateLocal(-eye.x, -eye.y, -eye.z);
    out = m;
    return true;
}

bool VTLookAt(const VTVector& eye, const VTVector& reference, const VTVector& up, VTMatrix4& out) {
    if (eye == reference)
        return VTDebugError("VTLookAt()", kSourceFile, __LINE__, "Eye point and view reference point are equal");
    VTVector forward = reference - eye;
    forward.Normalize();
    return VTLookAtDir(eye, forward, up, out);
}

// ---------------------------------------------------------------------------
// Trackball

float VTTrackballProjectToSphere(float r, float x, float y) {
    const float d = std::sqrt(x * x + y * y);
    // Within r/√2 of the centre the point lies on the sphere of radius r, beyond on the hyperbola
    // t²/d; both give r/√2 at the border. With r 0.8, d 0.5 gives √0.39 ≈ 0.62 and d 0.8 gives
    // 0.32/0.8 = 0.4.
    if (static_cast<double>(r) * 0.7071067811865476 > static_cast<double>(d)) return std::sqrt(r * r - d * d);
    const float t = r / 1.4142135f;
    return t * t / d;
}

VTQuaternion VTTrackballRotation(const float p1[2], const float p2[2], const VTMatrix4& m, float factor,
                                 float zoom, const VTVector* rotationPoint, const VTVector* eye,
                                 float modelRadius) {
    // Stays 1 when no rotation point and eye are given, so the angle then depends only on the
    // drag.
    float speed = 1.0f;
    VTMatrix4 inverse(0.0f);
    // The inverse finds the viewing axis and takes the turning axis from camera into world space;
    // when m cannot be inverted the axis stays in camera space.
    const bool invertible = m.Invert(inverse);
    if (rotationPoint && eye) {
        // Without a model radius (or a camera) the speed has no measure:
        // the drag turns nothing.
        if (!invertible || !(modelRadius > 0.0f) || !(zoom != 0.0f)) return VTQuaternion();
        VTVector zAxis = Direction(inverse, VTVector(0.0f, 0.0f, 1.0f));
        zAxis.Normalize();
        // u is the depth of the eye in front of the rotation point, divided by the zoom.
        const float u = (*eye - *rotationPoint).Dot(zAxis) / zoom;
        const float v = modelRadius > std::fabs(u) ? modelRadius : u;
        // With radius 10 and factor 1, u 5 gives speed 0.5 and u 40 gives 2, so a distant rotation
        // point turns faster per drag.
        speed = v / (2.0f * modelRadius) * factor;
        if (!IsFinite(speed)) return VTQuaternion();
    }

    // Points outside the trackball area are clamped to its edge.
    float a[2] = {p1[0], p1[1]};
    float b[2] = {p2[0], p2[1]};
    for (int i = 0; i < 2; ++i) {
        VTClamp(a[i], -1.0f, 1.0f);
        VTClamp(b[i], -1.0f, 1.0f);
    }
    // Equal points give no axis, so the default quaternion is returned, as in the cases above.
    if (a[0] == b[0] && a[1] == b[1]) return VTQuaternion();

    const VTVector P1(a[0], a[1], VTTrackballProjectToSphere(0.8f, a[0], a[1]));
    const VTVector P2(b[0], b[1], VTTrackballProjectToSphere(0.8f, b[0], b[1]));
    VTVector axis = P1.Cross(P2);
    // Half the chord over the radius 0.8 is the sine of half the angle between the lifted points;
    // the clamp keeps asin defined when the hyperbola makes the chord longer than the diameter.
    // For example, t 0.5 gives 2·asin(0.5) ≈ 1.047 before the speed.
    float t = (P1 - P2).GetLength() / 1.6f;
    VTClamp(t, -1.0f, 1.0f);
    if (invertible) axis = Direction(inverse, axis);
    const float angle = 2.0f * std::asin(t) * speed;
    VTQuaternion q;
    q.SetFromAxisAngle(axis, angle);
    return q;
}

// ---------------------------------------------------------------------------
// The handler

VTNavigationHandler::VTNavigationHandler(VTView* view)
    : m_pView(view),
      m_fRotateSensitivity(1.0f),
      m_fWalkSensitivity(1.0f),
      m_fZoomFactor(1.0f),
      m_bNavigating(false),
      m_iMode(NONE),
      m_iDrawCountAtStart(0),
      m_bAllowZoom(true),
      m_bAllowWalk(true),
      m_bAllowPan(true),
      m_bAllowRotation(true),
      m_rotationPoint(0.0f, 0.0f, 0.0f),
      m_bStartedOnCube(false) {
    SetClassTag("VTNavigationHandler");
    // -1 in both marks "no position recorded"; MouseMove then takes its first position as the
    // start.
    m_lastPosition[0] = m_lastPosition[1] = -1;
    NotifyView();
}

VTNavigationHandler::~VTNavigationHandler() {}

void VTNavigationHandler::NotifyView() {
    if (m_pView) m_pView->SetChanged();
}

float VTNavigationHandler::GetModelRadius() const {
    const VTDrawContext* dc = m_pView ? m_pView->GetDrawContext() : nullptr;
    return dc ? dc->GetModelRadius() : 1.0f;
}

void VTNavigationHandler::SetNavigationMatrix(const VTMatrix4& m) {
    m_matrix = m;
    NotifyView();
}

void VTNavigationHandler::SetZoomFactor(float zoom) {
    m_fZoomFactor = zoom;
    NotifyView();
}

// ---------------------------------------------------------------------------
// Mouse navigation

bool VTNavigationHandler::StartNavigation(int mode) {
    // When navigation restarts without EndNavigation, a view drawn during the previous one with
    // move-as mode set gets the redraw EndNavigation would have asked for.
    if (m_iMode != NONE && m_pView && m_pView->GetDrawCount() != m_iDrawCountAtStart &&
        m_pView->GetSettings()->GetMoveAsMode() != 0)
        m_pView->Redraw(false);
    m_iMode = mode;
    m_bNavigating = true;
    // Compared in EndNavigation to tell whether anything was drawn while navigating.
    m_iDrawCountAtStart = m_pView ? m_pView->GetDrawCount() : 0;
    m_bStartedOnCube = false;
    m_lastPosition[0] = m_lastPosition[1] = -1;
    if (m_pView && m_pView->GetDrawContext()) {
        VTFlipbookAnimation* flipbook = m_pView->GetDrawContext()->GetFlipbookAnimation();
        // With an enabled flipbook animation, the texture cache is invalidated at every start.
        if (flipbook && flipbook->IsEnabled()) m_pView->GetDrawContext()->InvalidateTextureCache();
    }
    return true;
}

bool VTNavigationHandler::StartNavigation(int mode, int x, int y) {
    StartNavigation(mode);
    int h = 0;
    if (m_pView) m_pView->GetViewportSize(nullptr, &h);
    m_lastPosition[0] = x;
    // Stored bottom-up like OpenGL window coordinates: height 600 and y 100 give 500.
    m_lastPosition[1] = h - y;
    VTNavigationCube* cube = m_pView ? m_pView->GetNavigationCube() : nullptr;
    // Only rotation can start on the cube; its hit test takes the widget y unflipped.
    if (cube && cube->IsEnabled() && mode == ROTATE) m_bStartedOnCube = cube->HitTest(x, y);
    return true;
}

bool VTNavigationHandler::MouseMove(int x, int y, bool redraw) {
    if (!m_bNavigating || m_iMode == NONE || !m_pView) return false;
    int w = 0, h = 0;
    m_pView->GetViewportSize(&w, &h);
    if (w <= 0 || h <= 0) return false;

    VTNavigationCube* cube = m_pView->GetNavigationCube();
    // When no start position was given, the first move decides whether the drag began on the cube.
    if (cube && cube->IsEnabled() && m_iMode == ROTATE && m_lastPosition[0] == -1 && m_lastPosition[1] == -1)
        m_bStartedOnCube = cube->HitTest(x, y);

    const int yf = h - y;
    // On the first move the previous position equals the current one, so the move only records it
    // and returns at the next check.
    const int px = m_lastPosition[0] == -1 ? x : m_lastPosition[0];
    const int py = m_lastPosition[1] == -1 ? yf : m_lastPosition[1];
    m_lastPosition[0] = x;
    m_lastPosition[1] = yf;
    if (px == x && py == yf) return false;

    VTVector eye(0.0f, 0.0f, 0.0f);
    if (const VTDrawContext* dc = m_pView->GetDrawContext()) eye = dc->GetEyePosition();

    switch (m_iMode) {
        case PAN:
            if (!m_bAllowPan) return false;
            if (!PanOrWalk(x - px, yf - py, w, h, eye)) return false;
            break;
        case WALK:
            if (!m_bAllowWalk) return false;
            if (!PanOrWalk(0, yf - py, w, h, eye)) return false;
            break;
        case ZOOM:
            if (m_bAllowZoom) {
                // s is the drag as a fraction of the height; up multiplies and down divides, so
                // equal drags cancel: with h 500, 50 up gives ×1.1 and 50 down ÷1.1.
                const float s = static_cast<float>(yf - py) / static_cast<float>(h);
                if (s >= 0.0f)
                    m_fZoomFactor *= (1.0f + s);
                else
                    m_fZoomFactor /= (1.0f - s);
                NotifyView();
            }
            break;
        case ROTATE:
            // A disallowed zoom or rotation still reaches the notification and redraw below and
            // returns true, unlike pan and walk.
            if (m_bAllowRotation) Rotate(px, py, x, yf, w, h, eye);
            break;
        default:
            return false;
    }

    m_pView->TickAnimation();
    NotifyView();
    if (redraw) m_pView->Redraw(true);
    return true;
}

bool VTNavigationHandler::PanOrWalk(int dx, int dy, int w, int h, const VTVector& eye) {
    VTMatrix4 inverse;
    if (!m_matrix.Invert(inverse)) return false;
    VTVector xAxis = Direction(inverse, VTVector(1.0f, 0.0f, 0.0f));
    VTVector yAxis = Direction(inverse, VTVector(0.0f, 1.0f, 0.0f));
    VTVector zAxis = Direction(inverse, VTVector(0.0f, 0.0f, 1.0f));
    xAxis.Normalize();
    yAxis.Normalize();
    zAxis.Normalize();

    // K is the depth of the rotation point before the eye, so a pan moves the scene at that depth
    // with the cursor.
    float K = std::fabs((eye - m_rotationPoint).Dot(zAxis));
    // Walking keeps at least a quarter of the model radius as its scale, so it does not stall when
    // the eye reaches the rotation point.
    if (m_iMode == WALK) K = std::max(K, 0.25f * GetModelRadius()) * m_fWalkSensitivity;
    // T is the visible height per unit of depth, 2·tan(0.349) ≈ 0.728, shrunk by the zoom.
    const float T = 2.0f * std::tan(0.34906584f) / m_fZoomFactor;
    const float fw = static_cast<float>(w);
    const float fh = static_cast<float>(h);

    VTVector t;
    if (m_iMode == PAN) {
        // sx reduces to dx·K·T/h, the same scale as sy, so both directions move equally per pixel:
        // K 10, zoom 1, h 500 and dy 50 give sy ≈ 0.728.
        const float sx = (static_cast<float>(dx) / fw) * K * ((fw / fh) * T);
        const float sy = static_cast<float>(dy) * K * T / fh;
        t = xAxis * sx + yAxis * sy;
    } else {
        // Walking uses only the vertical drag, moving along the viewing axis.
        t = zAxis * (static_cast<float>(dy) * K * T / fh);
    }
    // A step that cannot be measured (an undefined model radius, a zero zoom)
    // moves nothing.
    if (!IsFinite(t.x) || !IsFinite(t.y) || !IsFinite(t.z)) return false;
    m_matrix.TranslateLocal(t.x, t.y, t.z);
    return true;
}

void VTNavigationHandler::Rotate(int px, int py, int x, int yf, int w, int h, const VTVector& eye) {
    int cx = 0, cy = 0;
    int areaW = w, areaH = h;
    float zoom = m_fZoomFactor;
    const VTDrawContext* dc = m_pView->GetDrawContext();
    int window[2] = {0, 0};
    // The trackball is centred where the rotation point appears in the window.
    if (dc && dc->ProjectToWindow(m_rotationPoint, window)) {
        cx = window[0];
        cy = window[1];
    }
    if (cx < 0 || cx > w) cx = w / 2;
    if (cy < 0 || cy > h) cy = h / 2;

    VTNavigationCube* cube = m_pView->GetNavigationCube();
    int cubePosition[2], cubeSize[2];
    // A drag begun on the cube turns about its viewport's centre, scaled to its size and without
    // the zoom, so the cube follows the cursor.
    if (m_bStartedOnCube && cube && cube->GetViewportRect(cubePosition, cubeSize)) {
        cx = cubePosition[0] + cubeSize[0] / 2;
        cy = cubePosition[1] + cubeSize[1] / 2;
        areaW = cubeSize[0];
        areaH = cubeSize[1];
        zoom = 1.0f;
    }

    // Positions map to -1..1 around the centre by half the area: width 800, centre 400 and x 600
    // give 0.5.
    float p1[2] = {2.0f * (px - cx) / areaW, 2.0f * (py - cy) / areaH};
    float p2[2] = {2.0f * (x - cx) / areaW, 2.0f * (yf - cy) / areaH};
    for (int i = 0; i < 2; ++i) {
        VTClamp(p1[i], -1.0f, 1.0f);
        VTClamp(p2[i], -1.0f, 1.0f);
    }
    const VTQuaternion q = VTTrackballRotation(p1, p2, m_matrix, m_fRotateSensitivity, zoom, &m_rotationPoint, &eye,
                                               GetModelRadius());
    // The world turns about the rotation point by the rotation q describes.
    VTMatrix4 turn;
    turn.SetFromQuaternionTransposed(q);
    // The translations on both sides of the rotation keep the rotation point fixed.
    turn.TranslateLocal(-m_rotationPoint.x, -m_rotationPoint.y, -m_rotationPoint.z);
    turn.Translate(m_rotationPoint);
    VTMatrix4 result;
    result.SetProduct(m_matrix, turn);
    // A turn producing a non-finite matrix is dropped and the camera stays.
    if (IsFinite(result)) m_matrix = result;
}

bool VTNavigationHandler::EndNavigation(bool redrawIfNeeded) {
    m_bNavigating = false;
    m_iMode = NONE;
    m_lastPosition[0] = m_lastPosition[1] = -1;
    // Compares the current draw count with the one recorded by StartNavigation.
    const bool drawn = m_pView && m_pView->GetDrawCount() != m_iDrawCountAtStart;
    m_iDrawCountAtStart = 0;
    m_bStartedOnCube = false;
    if (redrawIfNeeded && drawn && m_pView->GetSettings()->GetMoveAsMode() != 0) m_pView->Redraw(false);
    // Reports whether a frame was drawn during navigation, whether or not a redraw was asked.
    return drawn;
}

// ---------------------------------------------------------------------------
// Camera operations

void VTNavigationHandler::SetRotationPoint(const VTVector& point, signed char adjust) {
    VTBoundingBox box;
    box.Reset();
    // adjust 1 always moves the camera, -1 only when zoom is allowed, any other value never;
    // without frame sets or a bounding box only the point is stored.
    if ((adjust == 1 || (adjust == -1 && m_bAllowZoom)) && m_pView && m_pView->GetNumFrameSets() > 0 &&
        m_pView->GetBoundingBox(&box, true, true, false)) {
        const VTMatrix4 inverse = m_matrix.GetInverse();
        VTVector d = Direction(inverse, VTVector(0.0f, 0.0f, -1.0f));
        d.Normalize();
        const VTVector eye = Point(inverse, VTVector(0.0f, 0.0f, 0.0f));
        // e is the depth of the old rotation point minus that of the new one along the viewing
        // direction; l is the new point's depth from the eye.
        const float e = -(point - m_rotationPoint).Dot(d);
        const float l = std::fabs((point - eye).Dot(d));
        // Scales the zoom by (l+e)/l: with l 10, e -5 halves it and e 5 multiplies it by 1.5.
        const float zoom = m_fZoomFactor / (l / (l + e));
        // A new point at the eye's depth has no apparent size to keep: the
        // camera stays.
        if (IsFinite(zoom) && zoom > 0.0f) {
            m_matrix.TranslateLocal(d.x * e, d.y * e, d.z * e);
            m_fZoomFactor = zoom;
            NotifyView();
            NotifyView();
        }
    }
    // Stored in every case, also when the camera was not adjusted.
    m_rotationPoint = point;
}

bool VTNavigationHandler::GetViewpoint(VTVector* eye, VTVector* reference, VTVector* up) const {
    VTMatrix4 inverse;
    if (!m_matrix.Invert(inverse)) return false;
    float radius = GetModelRadius();
    // Without a model size the reference point lies one unit ahead.
    if (!(radius > 0.0f) || radius > 2.99e38f) radius = 1.0f;
    // The eye is the camera origin, the reference half the radius ahead along the camera's -Z
    // (radius 4 gives 2 units), and up the camera's Y.
    if (eye) *eye = Point(inverse, VTVector(0.0f, 0.0f, 0.0f));
    if (reference) *reference = Point(inverse, VTVector(0.0f, 0.0f, -0.5f * radius));
    if (up) *up = Direction(inverse, VTVector(0.0f, 1.0f, 0.0f));
    return true;
}

bool VTNavigationHandler::GetLookAt(VTLookAtSpec& lookAt) const {
    if (GetViewpoint(&lookAt.eye, &lookAt.reference, &lookAt.up)) return true;
    // On failure the record is cleared, so no stale values are returned.
    lookAt.Clear();
    return false;
}

VTLookAtSpec VTNavigationHandler::GetLookAt() const {
    VTLookAtSpec lookAt;
    GetLookAt(lookAt);
    return lookAt;
}

bool VTNavigationHandler::ApplyLookAt(const VTVector& eye, const VTVector& reference, const VTVector& up) {
    // VTLookAt writes m_matrix only on success, so a failure keeps the camera, yet the view is
    // notified either way.
    const bool ok = VTLookAt(eye, reference, up, m_matrix);
    NotifyView();
    return ok;
}

bool VTNavigationHandler::SetLookAt(const VTLookAtSpec& lookAt) {
    if (!lookAt.IsValid()) return false;
    return ApplyLookAt(lookAt.eye, lookAt.reference, lookAt.up);
}

bool VTNavigationHandler::RotateView(float angle, int type) {
    VTMatrix4 inverse;
    // A camera that cannot be inverted has no eye to turn.
    if (!m_matrix.Invert(inverse)) return false;
    VTVector eye = Point(inverse, VTVector(0.0f, 0.0f, 0.0f));
    VTVector up = Direction(inverse, VTVector(0.0f, 1.0f, 0.0f));
    const VTVector r = m_rotationPoint;
    const float dist = (eye - r).GetLength();
    // dir is the unit vector from the rotation point to the eye; dist is that distance.
    VTVector dir = (eye - r) * (1.0f / dist);

    VTVector axis;
    // Type 0 swings the eye about the camera up; type 1 tilts eye and up about the axis across dir
    // and up; any other value rolls about dir, with the eye fixed and only up turning.
    if (type == 0)
        axis = up;
    else if (type == 1)
        axis = dir.Cross(up);
    else
        axis = dir;

    VTMatrix4 R;
    R.RotateTransposed(axis, angle);
    if (type == 0 || type == 1) dir.TransformDirection(R);
    if (type == 1 || type == 2) up.TransformDirection(R);
    if (type == 0 || type == 1) eye = r + dir * dist;

    // Built in a copy and kept only when finite; the result reports both checks.
    VTMatrix4 m = m_matrix;
    const bool ok = VTLookAt(eye, r, up, m);
    if (ok && IsFinite(m)) m_matrix = m;
    NotifyView();
    return ok && IsFinite(m);
}

void VTNavigationHandler::FitView(float factor) {
    VTBoundingBox box;
    box.Reset();
    if (!m_pView || !m_pView->GetBoundingBox(&box, true, true, true) || !box.IsValid()) return;
    VTVector eye, reference, up;
    // A camera that cannot be inverted cannot be fitted.
    if (!GetViewpoint(&eye, &reference, &up)) return;

    // Axes thinner than 1% of the diagonal are widened to that width about their middle, so a flat
    // model still fits: diagonal 100 with zero depth gives depth 1.
    const float m = 0.01f * box.GetDiagonalLength();
    float* mins[3] = {&box.min.x, &box.min.y, &box.min.z};
    float* maxs[3] = {&box.max.x, &box.max.y, &box.max.z};
    for (int i = 0; i < 3; ++i) {
        if (*maxs[i] - *mins[i] < m) {
            const float mid = 0.5f * (*mins[i] + *maxs[i]);
            *mins[i] = mid - 0.5f * m;
            *maxs[i] = mid + 0.5f * m;
        }
    }
    const VTVector c = box.GetCenter();
    VTVector corners[8];
    box.GetCorners(corners);

    VTVector dir = reference - eye;
    dir.Normalize();
    VTVector right = dir.Cross(up);
    right.Normalize();

    VTPlane plane;
    plane.SetFromNormalAndPoint(eye, -dir);
    VTVector t;
    // When the projection succeeds, the camera is shifted by t and the eye follows, so the extents
    // below are measured from the moved eye.
    if (plane.ProjectDirection(c - eye, t)) {
        VTMatrix4 moved = m_matrix;
        moved.TranslateLocal(-t.x, -t.y, -t.z);
        m_matrix = moved;
        eye += t;
    }

    float zoom;
    if (!m_pView->IsPerspectiveProjection()) {
        float minX = FLT_MAX, maxX = -FLT_MAX, minY = FLT_MAX, maxY = -FLT_MAX;
        for (const VTVector& corner : corners) {
            // The corner projected onto the plane through the eye
            // perpendicular to the viewing direction.
            const VTVector v = (corner - eye) - dir * (corner - eye).Dot(dir);
            const float len = v.GetLength();
            // With right and up as unit vectors, len·cos(angle) is the signed extent along each.
            const float sx = len * std::cos(v.GetAngle(right));
            const float sy = len * std::cos(v.GetAngle(up));
            minX = std::min(minX, sx);
            maxX = std::max(maxX, sx);
            minY = std::min(minY, sy);
            maxY = std::max(maxY, sy);
        }
        const float hx = 0.5f * (maxX - minX);
        const float hy = 0.5f * (maxY - minY);
        const VTFloatRect& frustum = m_pView->GetFrustum();
        if (VTIsZero(hx) || VTIsZero(hy))
            zoom = 1.0f;
        else
            zoom = std::min(frustum.x1 / hx, frustum.y1 / hy);
        zoom = zoom * 0.9f * factor;
    } else {
        const VTDoubleVector ddir(dir), dup(up), dright(right);
        double a = 0.0, b = 0.0;
        for (const VTVector& corner : corners) {
            const VTDoubleVector v(corner - eye);
            // Into the plane perpendicular to up: the horizontal part.
            VTDoubleVector hz = v - dup * (v.Dot(dup) / dup.Dot(dup));
            // a collects the largest horizontal angle from the viewing direction, b the largest
            // vertical one.
            if (hz.Normalize()) a = std::max(a, hz.GetAngle(ddir));
            VTDoubleVector vt = v - dright * (v.Dot(dright) / dright.Dot(dright));
            if (vt.Normalize()) b = std::max(b, vt.GetAngle(ddir));
        }
        const float aspect = m_pView->GetAspectRatio();
        // The horizontal angle divided by the aspect ratio is the vertical angle it needs; the
        // larger decides.
        if (aspect > 0.0f) b = std::max(b, a / aspect);
        if (b <= 0.0) b = 5e-5;
        // The floor on b above prevents a division by zero; b 0.2 gives 0.698/0.4 ≈ 1.745 before
        // the factor.
        zoom = static_cast<float>(0.6981317 / (2.0 * b)) * factor;
    }
    // A non-finite or non-positive result leaves the zoom unchanged.
    if (IsFinite(zoom) && zoom > 0.0f) m_fZoomFactor = zoom;
    NotifyView();
    NotifyView();
}

// ---------------------------------------------------------------------------
// The navigation property group

bool VTNavigationHandler::GetPropertyGroup(VTPropertyGroup* group) const {
    if (!group) return false;
    // API groups also get the view's ID as user ID 0 when they have a user ID slot, -1 without a
    // view.
    if (VTPropertyGroupAPI* api = dynamic_cast<VTPropertyGroupAPI*>(group)) {
        api->SetClassType(VT_CT_NAVIGATION_SETUP);
        if (api->GetNumUserIDs() > 0) api->SetUserID(0, m_pView ? m_pView->GetID() : -1);
    } else {
        group->SetClassType(VT_CT_NAVIGATION_SETUP);
    }
    group->SetMatrix(VT_PM_NS_NAVIGATION_MATRIX, m_matrix);
    group->SetFloat(VT_PF_NS_ROTATE_SENSITIVITY_FACTOR, m_fRotateSensitivity);
    group->SetFloat(VT_PF_NS_ZOOM_FACTOR, m_fZoomFactor);
    group->SetBool(VT_PB_NS_ALLOW_ZOOM, m_bAllowZoom);
    group->SetBool(VT_PB_NS_ALLOW_WALK, m_bAllowWalk);
    group->SetBool(VT_PB_NS_ALLOW_PAN, m_bAllowPan);
    group->SetBool(VT_PB_NS_ALLOW_ROTATION, m_bAllowRotation);
    group->SetVector(VT_PV_NS_ROTATION_POINT, m_rotationPoint);
    group->SetFloat(VT_PF_NS_WALK_SENSITIVITY_FACTOR, m_fWalkSensitivity);
    return true;
}

bool VTNavigationHandler::ApplyPropertyGroup(const VTPropertyGroup* group) {
    if (!group) return false;
    // Properties apply in their order, so a repeated ID keeps the last value.
    for (int i = 0; i < group->GetNumProperties(); ++i) {
        const VTPropertyValue* value = group->GetProperty(i);
        if (!value) continue;
        switch (value->GetID()) {
            case VT_PM_NS_NAVIGATION_MATRIX: {
                // A matrix with a non-finite entry would spoil every later
                // drawing and view file: it is ignored.
                const VTMatrix4 m = value->GetMatrix();
                // Goes through the setter so the view is notified.
                if (IsFinite(m)) SetNavigationMatrix(m);
                break;
            }
            case VT_PF_NS_ZOOM_FACTOR: {
                const float zoom = value->GetFloat();
                if (IsFinite(zoom) && zoom > 0.0f) SetZoomFactor(zoom);
                break;
            }
            case VT_PF_NS_ROTATE_SENSITIVITY_FACTOR:
                // Sensitivities, flags and the rotation point are taken as given, unchecked.
                m_fRotateSensitivity = value->GetFloat();
                break;
            case VT_PB_NS_ALLOW_ZOOM:
                m_bAllowZoom = value->GetBool();
                break;
            case VT_PB_NS_ALLOW_WALK:
                m_bAllowWalk = value->GetBool();
                break;
            case VT_PB_NS_ALLOW_PAN:
                m_bAllowPan = value->GetBool();
                break;
            case VT_PB_NS_ALLOW_ROTATION:
                m_bAllowRotation = value->GetBool();
                break;
            case VT_PV_NS_ROTATION_POINT:
                m_rotationPoint = value->GetVector();
                break;
            case VT_PF_NS_WALK_SENSITIVITY_FACTOR:
                m_fWalkSensitivity = value->GetFloat();
                break;
            default:
                break;
        }
    }
    // FLT_MAX in every component marks a look-at property as absent.
    const VTVector undefined(FLT_MAX, FLT_MAX, FLT_MAX);
    const VTVector eye = group->GetVector(VT_PV_NS_EYE_POINT, undefined);
    const VTVector reference = group->GetVector(VT_PV_NS_VIEW_REF_POINT, undefined);
    const VTVector up = group->GetVector(VT_PV_NS_UP_VECTOR, undefined);
    // Only all three together replace the camera, and they override a navigation matrix in the
    // same group because they are applied after the loop.
    if (eye.IsUndefined() || reference.IsUndefined() || up.IsUndefined()) return true;
    VTLookAt(eye, reference, up, m_matrix);
    NotifyView();
    return true;
}
