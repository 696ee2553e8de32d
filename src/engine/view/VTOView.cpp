// The view: camera and projection arithmetic, viewport, frame sets and the
// current position, repaint requests and the geometric queries of the host.
#include "VTOView.h"

#include "VTOFrame.h"

#include <X11/Xlib.h>

#include <GL/glu.h>

#include <cmath>

#include "VTODrawContext.h"
#include "VTOFramebuffer.h"
#include "VTOFrameSet.h"
#include "VTOLighting.h"
#include "VTONavigationCube.h"
#include "VTONavigationHandler.h"
#include "VTONumeric.h"
#include "VTOPartitionerPlanes.h"
#include "VTOPick.h"
#include "VTORenderContext.h"
#include "VTORenderContextWin.h"
#include "VTOViewTextManager.h"

namespace {

// tan(20 degrees): half the vertical field of view at zoom 1.
const float kTanHalfFieldOfView = static_cast<float>(std::tan(20.0 * 3.14159265358979323846 / 180.0));
// Single-precision pi, used to turn the arctangents in GetFieldOfView into degrees.
const float kPi = 3.1415927f;

}  // namespace

// The view's list of counted frame-set references.
VTFrameSetIPNoParentArray::~VTFrameSetIPNoParentArray() {}

// Creates the owned helpers and starts with a square frustum window on the near plane. With near
// 0.01 its half-extent is 0.01 x tan 20°, about 0.00364, which gives a 40-degree field until a
// viewport sets the aspect.
VTView::VTView(int viewID)
    : VTErrorBase(false),
      m_iDrawNesting(0),
      m_iViewID(viewID),
      m_pOwner(nullptr),
      m_pDrawContext(nullptr),
      m_pLighting(nullptr),
      m_pLightConfig(nullptr),
      m_iDrawCount(0),
      m_uChangeStamp(0),
      m_bPerspective(true),
      m_fNear(0.01f),
      m_fFar(8.0f),
      m_bAutoClip(false),
      m_pNavigationHandler(nullptr),
      m_pNavigationCube(nullptr),
      m_modelScale(1.0f, 1.0f, 1.0f),
      m_bActive(false),
      m_bBorderShown(false),
      m_borderColor(0, 255, 0),
      m_iBorderWidth(2),
      m_pTextManager(nullptr),
      m_pInvalidateDelegate(nullptr) {
    SetClassTag("VTView");
    m_settings.SetView(this);
    m_pDrawContext = VTNew<VTDrawContext>();
    m_pLighting = VTNew<VTOpenGLLighting>();
    // The headlight: referenced by the view, applied to its lighting.
    m_pLightConfig = VTNew<VTLightConfigBasicHeadlight>();
    if (m_pLightConfig) {
        // The view holds its own reference to the headlight, given back in the destructor or when
        // SetLightConfig replaces it.
        VTRefCountClass::AddRef(m_pLightConfig);
        if (m_pLighting) m_pLightConfig->SetLighting(m_pLighting);
    }
    m_animationControl.SetView(this);
    // A fresh stamp from the engine-wide unique ID source marks the view state as new, as
    // SetChanged does later.
    m_uChangeStamp = static_cast<unsigned int>(VTGetNextUniqueID());
    for (int& v : m_viewport) v = 0;
    const float t = kTanHalfFieldOfView * m_fNear;
    m_frustum.Set(-t, -t, t, t);
    m_pNavigationHandler = VTNew<VTNavigationHandler>(this);
    m_pNavigationCube = VTNew<VTNavigationCube>(this);
    m_pTextManager = VTNew<VTViewTextManager>(this);
}

// The light config is only released, since it is counted and others may hold it. Lighting,
// navigation objects, text manager and draw context are deleted outright.
VTView::~VTView() {
    m_plots.Clear();  // releases every plot
    VTRefCountClass::Release(m_pLightConfig);
    m_pLightConfig = nullptr;
    delete m_pLighting;
    m_pLighting = nullptr;
    delete m_pNavigationHandler;
    delete m_pNavigationCube;
    delete m_pTextManager;
    delete m_pDrawContext;
    m_frameSets.Clear();
}

// ---------------------------------------------------------------------------
// Identity and repaint

void VTView::SetChanged() { m_uChangeStamp = static_cast<unsigned int>(VTGetNextUniqueID()); }

// Does nothing until a render context is attached to the draw context.
void VTView::Redraw(bool immediate) {
    if (!m_pDrawContext || !m_pDrawContext->GetRenderContext()) return;
    RequestRepaint(immediate);
}

// When a host has set an invalidate delegate, it takes the request and X is not touched.
void VTView::RequestRepaint(bool immediate) {
    if (m_pInvalidateDelegate) {
        m_pInvalidateDelegate->Invalidate(immediate);
        return;
    }
    // Without a host widget: ask X for an expose of the whole window of a
    // window context. Off-screen contexts have nothing to expose.
    VTRenderContextWin* rc = dynamic_cast<VTRenderContextWin*>(m_pDrawContext->GetRenderContext());
    if (!rc || rc->IsOffscreen()) return;
    VTXDisplay* display = rc->GetDisplay();
    const VTWindowHandle window = rc->GetWindow();
    if (!display || !window) return;
    // Width and height 0 cover the whole window, and True makes the X server send an Expose event
    // for it.
    XClearArea(display, window, 0, 0, 0, 0, True);
    // XFlush sends the request at once rather than leaving it in Xlib's output buffer.
    if (immediate) XFlush(display);
}

// ---------------------------------------------------------------------------
// Camera and projection

void VTView::SetPerspectiveProjection(bool perspective, bool redraw) {
    // Asking for the current mode does nothing. A real switch rebuilds the frustum through
    // ResetView, since the two modes size it differently.
    if (perspective == m_bPerspective) return;
    m_bPerspective = perspective;
    if (m_pDrawContext) m_pDrawContext->SetProjectionInvalid(true);
    ResetView(redraw);
}

bool VTView::GetViewpoint(VTVector* eye, VTVector* reference, VTVector* up) const {
    return m_pNavigationHandler && m_pNavigationHandler->GetViewpoint(eye, reference, up);
}

bool VTView::SetViewpoint(const VTLookAtSpec& lookAt) {
    if (!m_pNavigationHandler || !lookAt.IsValid()) return false;
    return m_pNavigationHandler->ApplyLookAt(lookAt.eye, lookAt.reference, lookAt.up);
}

void VTView::GetClipPlanes(float* nearDistance, float* farDistance) const {
    if (nearDistance) *nearDistance = m_fNear;
    if (farDistance) *farDistance = m_fFar;
}

bool VTView::SetClipPlanes(float nearDistance, float farDistance) {
    // A value above about 3e38, close to FLT_MAX, keeps the current distance, so one plane can be
    // changed alone.
    if (nearDistance > 2.99e38f) nearDistance = m_fNear;
    if (farDistance > 2.99e38f) farDistance = m_fFar;
    // The negated test also rejects NaN, not only a non-positive near plane or one at or beyond
    // far.
    if (!(nearDistance > 0.0f && nearDistance < farDistance)) return false;

    VTFloatRect frustum = m_frustum;
    // In perspective the frustum window lies on the near plane, so it is scaled with near to keep
    // the field of view. Moving near from 0.01 to 0.02 doubles the window.
    if (m_bPerspective) {
        const float factor = m_fNear > 0.0f ? nearDistance / m_fNear : 1.0f;
        frustum.Set(frustum.x0 * factor, frustum.y0 * factor, frustum.x1 * factor, frustum.y1 * factor);
    }
    // The projection is marked stale only when something changed, which spares SetupProjection a
    // rebuild.
    const bool changed = nearDistance != m_fNear || farDistance != m_fFar || !(frustum == m_frustum);
    m_fNear = nearDistance;
    m_fFar = farDistance;
    m_frustum = frustum;
    if (changed && m_pDrawContext) m_pDrawContext->SetProjectionInvalid(true);
    return true;
}

// Angles come from the near-plane window without the zoom factor. A half-height of tan 20° x near
// gives 2 x atan(tan 20°) = 40 degrees. An extent that is not positive gives 0.
float VTView::GetFieldOfView(float* horizontal) const {
    const float toDegrees = 180.0f / kPi;
    if (horizontal)
        *horizontal = m_frustum.x0 < 0.0f ? 2.0f * std::atan(-m_frustum.x0 / m_fNear) * toDegrees : 0.0f;
    return m_frustum.y1 > 0.0f ? 2.0f * std::atan(m_frustum.y1 / m_fNear) * toDegrees : 0.0f;
}

float VTView::GetAspectRatio() const {
    // A view without height reports 1 rather than dividing by zero.
    if (m_viewport[3] == 0) return 1.0f;
    return static_cast<float>(m_viewport[2]) / static_cast<float>(m_viewport[3]);
}

// Sets the GL viewport when forced or marked stale. The projection is rebuilt only when forced,
// stale, or when the zoom differs from the one it was built with. The window is the frustum
// divided by zoom, so zoom 2 halves it and doubles the scene on screen.
void VTView::SetupProjection(VTDrawContext* dc, bool force) {
    if (!dc) return;
    if (force || dc->IsViewportInvalid()) {
        // Without a current render context the mark stays.
        if (dc->SetViewport(m_viewport[0], m_viewport[1], m_viewport[2], m_viewport[3], 1))
            dc->SetViewportInvalid(false);
    }
    const float zoom = m_pNavigationHandler ? m_pNavigationHandler->GetZoomFactor() : 1.0f;
    if (!force && !dc->IsProjectionInvalid() && dc->GetProjectionScale() == zoom) return;

    const VTFloatRect window(m_frustum.x0 / zoom, m_frustum.y0 / zoom, m_frustum.x1 / zoom, m_frustum.y1 / zoom);
    // If SetProjection fails, the stale mark and the old scale stay, so the next call tries again.
    if (!dc->SetProjection(m_fNear, m_fFar,
                           m_bPerspective ? VTDrawContext::PROJECTION_PERSPECTIVE
                                          : VTDrawContext::PROJECTION_ORTHOGRAPHIC,
                           window, 1))
        return;
    dc->SetProjectionScale(zoom);
    dc->SetProjectionInvalid(false);
}

void VTView::SetupModelView(VTDrawContext* dc) {
    if (!dc) return;
    // Multiplies the navigation matrix onto the current GL matrix, so the caller must have the
    // matrix mode and base matrix in place first.
    if (m_pNavigationHandler) glMultMatrixf(m_pNavigationHandler->GetNavigationMatrix().m);
    dc->UpdateModelViewMatrix();
}

// Fits near and far to the frame set's box along the line of sight. It measures the box's
// distances from a plane through the eye facing the reference point. Without a usable range in
// front of the eye, it falls back to 0.01 and 8 box diagonals.
bool VTView::UpdateAutoClip(VTFrameSet* frameSet) {
    VTVector eye(0.0f, 0.0f, 0.0f), reference(0.0f, 0.0f, -1.0f);
    if (m_pNavigationHandler) m_pNavigationHandler->GetViewpoint(&eye, &reference, nullptr);
    VTVector normal = reference - eye;
    normal.Normalize();
    VTPlane plane;
    plane.SetFromNormalAndPoint(eye, normal);

    VTBoundingBox box;
    box.Reset();
    if (frameSet) frameSet->GetBoundingBox(&box, 0, false, true, false);
    float d = box.IsValid() ? box.GetDiagonalLength() : 0.0f;
    if (d <= 0.0f) d = 1.0f;

    const VTFloatRange range = box.GetPlaneDistanceRange(plane);
    float nearDistance, farDistance;
    if (range.IsValid() && range.max > 0.0f) {
        // The margin is 1% of the depth on each side. A range of 10 to 20 gives near 9.9 and far
        // 20.1.
        float margin = 0.01f * (range.max - range.min);
        // A box with no depth along the view gets 10% of its diagonal as the margin instead.
        if (std::fabs(margin) < 1e-30f) margin = 0.1f * d;
        farDistance = range.max + margin;
        nearDistance = range.min - margin;
        if (nearDistance <= 0.0f) nearDistance = farDistance / 10000.0f;
        // The far/near ratio is capped at 10000 for depth precision. With far 20.1 and near 0.001,
        // near becomes 0.00201.
        if (farDistance / nearDistance > 10000.0f) nearDistance = farDistance / 10000.0f;
        if (nearDistance >= farDistance) nearDistance = farDistance / 10000.0f;
    } else {
        nearDistance = 0.01f * d;
        farDistance = 8.0f * d;
    }
    return SetClipPlanes(nearDistance, farDistance);
}

// Puts the eye two diagonals in front of the model centre along +z, looking at the centre with y
// up, and resets the zoom to 1. It then sizes the clip planes and frustum from the unmirrored box:
// near is 0.01 and far 8 diagonals.
void VTView::ResetView(bool redraw) {
    VTBoundingBox box;
    if (GetNumFrameSets() > 0 && GetBoundingBox(&box, true, true, true) && box.IsValid()) {
        const VTVector c = box.GetCenter();
        const float d = box.GetDiagonalLength();
        if (m_pNavigationHandler) {
            m_pNavigationHandler->ApplyLookAt(VTVector(c.x, c.y, c.z + 2.0f * d), c, VTVector(0.0f, 1.0f, 0.0f));
            m_pNavigationHandler->SetRotationPoint(c, 0);
            m_pNavigationHandler->SetZoomFactor(1.0f);
        }

        VTBoundingBox box2;
        box2.Reset();
        if (GetBoundingBox(&box2, true, true, false)) {
            float s = box2.IsValid() ? box2.GetDiagonalLength() : 0.0f;
            if (s <= 0.0f) s = 1.0f;
            m_fFar = 8.0f * s;
            m_fNear = 0.01f * s;
            const float aspect =
                (m_viewport[2] == 0 || m_viewport[3] == 0)
                    ? 1.0f
                    : static_cast<float>(m_viewport[2]) / static_cast<float>(m_viewport[3]);
            const float zoom = m_pNavigationHandler ? m_pNavigationHandler->GetZoomFactor() : 1.0f;
            // Perspective uses the 20-degree half angle at the near plane. Orthographic uses a
            // half-height of size/1.83 times zoom, and zoom is 1 here after the reset. A diagonal
            // of 10 gives about 5.46.
            const float t = m_bPerspective ? kTanHalfFieldOfView * m_fNear : zoom * s / 1.83f;
            m_frustum.Set(-t * aspect, -t, t * aspect, t);
            if (m_pDrawContext) {
                m_pDrawContext->SetModelRadius(box2.IsValid() ? box2.GetDiagonalLength() : FLT_MAX);
                m_pDrawContext->SetProjectionInvalid(true);
            }
        }
    }
    // The repaint is requested even when no frame set gave a box and nothing was reset.
    if (redraw && m_pDrawContext && m_pDrawContext->GetRenderContext()) RequestRepaint(false);
}

// Takes window pixels with y down and turns them into fractions of the viewport with y up. It then
// moves the view centre onto the rectangle and multiplies the zoom by the inverse of one of the
// rectangle's fractions.
bool VTView::ZoomToRectangle(int x0, int y0, int x1, int y1) {
    const int w = m_viewport[2];
    const int h = m_viewport[3];
    // A view without height has no rectangle to zoom to.
    if (w < 1 || h < 1 || !m_pNavigationHandler) return false;
    const float W = static_cast<float>(w);
    const float H = static_cast<float>(h);
    float fx0 = x0 / W, fx1 = x1 / W;
    // In a 200 x 100 view, y0 = 10 becomes (100 - 10) / 100 = 0.9.
    float fy0 = (H - y0) / H, fy1 = (H - y1) / H;
    if (fx0 > fx1) std::swap(fx0, fx1);
    if (fy0 > fy1) std::swap(fy0, fy1);
    const float rw = fx1 - fx0;
    const float rh = fy1 - fy0;
    // A rectangle of no width leaves the view as it was.
    if (rw <= 0.0f) return false;

    const float z = m_pNavigationHandler->GetZoomFactor();
    // The rectangle centre relative to the view centre, in fractions from -0.5 to 0.5.
    const float cx = 0.5f * rw + fx0 - 0.5f;
    const float cy = 0.5f * rh + fy0 - 0.5f;
    const float fw = m_frustum.GetWidth();
    const float fh = m_frustum.GetHeight();

    VTMatrix4 m = m_pNavigationHandler->GetNavigationMatrix();
    if (m_bPerspective) {
        // Turn the camera towards the rectangle's centre. Rotate turns by
        // the opposite of the angle given: the scene turns by +atan about y
        // and by -atan about x, which carries the centre onto the line of
        // sight.
        m.Rotate(0.0f, 1.0f, 0.0f, -std::atan((fw / z) * cx / m_fNear));
        m.Rotate(1.0f, 0.0f, 0.0f, std::atan((fh / z) * cy / m_fNear));
    } else {
        // Orthographic: shifts the scene by the centre offset, measured in frustum units at the
        // current zoom.
        m.Translate(-cx * fw / z, -cy * fh / z, 0.0f);
    }
    m_pNavigationHandler->SetNavigationMatrix(m);
    // rh may be 0 (a rectangle of no height): the width decides then.
    m_pNavigationHandler->SetZoomFactor((rh <= 0.0f || H / W > rh / rw) ? z / rw : z / rh);
    return true;
}

bool VTView::HasModelScaling() const {
    // A fuzzy compare, so factors that differ from 1 only by rounding count as no scaling.
    return !(VTFuzzyEqual(m_modelScale.x, 1.0f) && VTFuzzyEqual(m_modelScale.y, 1.0f) &&
             VTFuzzyEqual(m_modelScale.z, 1.0f));
}

void VTView::SetModelScaleFactors(const VTVector& factors) {
    m_modelScale = factors;
    SetChanged();
}

const VTMatrix4& VTView::GetModelScaleMatrix(VTMatrix4& out) const {
    out.SetIdentity();
    if (!HasModelScaling()) return out;
    VTBoundingBox box;
    box.Reset();
    VTVector c(0.0f, 0.0f, 0.0f);
    // The centre comes from the box without scaling; asking for it scaled would call this method
    // again. Without a box, scaling is about the origin.
    if (GetBoundingBox(&box, true, false, false)) c = box.GetCenter();
    out.Translate(-c.x, -c.y, -c.z);
    out.Scale(m_modelScale.x, m_modelScale.y, m_modelScale.z);
    out.Translate(c.x, c.y, c.z);
    return out;
}

// ---------------------------------------------------------------------------
// Viewport

void VTView::SetViewport(int x, int y, int width, int height) {
    // Unchanged values return early, so no stale marks, plot updates or flipbook reset follow.
    if (x == m_viewport[0] && y == m_viewport[1] && width == m_viewport[2] && height == m_viewport[3]) return;
    const bool resized = width != m_viewport[2] || height != m_viewport[3];
    m_viewport[0] = x;
    m_viewport[1] = y;
    m_viewport[2] = width;
    m_viewport[3] = height;
    if (m_pDrawContext) m_pDrawContext->SetViewportInvalid(true);
    // Each plot gets the new rectangle so its placement follows the view.
    for (int i = 0; i < m_plots.GetNumItems(); ++i)
        if (VTPlot* plot = m_plots.GetAt(i)) plot->SetViewRect(x, y, width, height);

    // The frustum's half-height is kept and its half-width becomes aspect times it, so the
    // vertical field stays put. A half-height of 0.01 in a 300 x 150 view gives x from -0.02 to
    // 0.02.
    if (resized && width != 0 && height != 0) {
        const float top = m_frustum.y1;
        const float half = (static_cast<float>(width) / static_cast<float>(height)) * top;
        m_frustum.Set(-half, -top, half, top);
        if (m_pDrawContext) m_pDrawContext->SetProjectionInvalid(true);
    }
    // Any size change, including to zero, resets the flipbook animation.
    if (resized) m_animationControl.ResetFlipbookAnimation();
}

void VTView::GetViewport(int* x, int* y, int* width, int* height) const {
    if (x) *x = m_viewport[0];
    if (y) *y = m_viewport[1];
    if (width) *width = m_viewport[2];
    if (height) *height = m_viewport[3];
}

void VTView::GetViewportSize(int* width, int* height) const {
    if (width) *width = m_viewport[2];
    if (height) *height = m_viewport[3];
}

// ---------------------------------------------------------------------------
// Frame sets and the current position

int VTView::AddFrameSet(VTFrameSet* frameSet) {
    const int index = m_frameSets.Add(frameSet);
    if (index < 0) return -1;
    // A successful add clamps the current position again, which moves to frame set 0 when the
    // index was negative.
    UpdateCurrentFrameSet();
    return index;
}

bool VTView::RemoveFrameSets(int first) {
    const int count = m_frameSets.GetNumItems();
    // Frame sets from index first to the end are dropped. First equal to the count removes nothing
    // and succeeds.
    if (first == count) return true;
    if (first < 0 || first > count) return false;
    if (!m_frameSets.SetSize(first)) return false;
    UpdateCurrentFrameSet();
    return true;
}

int VTView::FindFrameSet(int frameSetID) const {
    for (int i = 0; i < m_frameSets.GetNumItems(); ++i) {
        const VTFrameSet* fs = m_frameSets.GetAt(i);
        if (fs && fs->GetID() == frameSetID) return i;
    }
    return -1;
}

int VTView::GetNumFrames(int frameSetIndex) const {
    const VTFrameSet* fs = m_frameSets.GetAt(frameSetIndex);
    return fs ? fs->GetNumFrames() : 0;
}

VTFrame* VTView::GetFrameOfFrameSet(int frameSetIndex, int frameIndex) const {
    const VTFrameSet* fs = m_frameSets.GetAt(frameSetIndex);
    return fs ? fs->GetFrame(frameIndex) : nullptr;
}

VTFrameSet* VTView::GetCurrentFrameSet() const {
    const int index = m_currentPosition.iFrameSetIndex;
    if (index < 0 || index >= m_frameSets.GetNumItems()) return nullptr;
    return m_frameSets.GetAt(index);
}

VTFrame* VTView::GetCurrentFrame() const {
    if (m_currentPosition.iFrameSetIndex < 0 || m_currentPosition.iFrameIndex < 0) return nullptr;
    const VTFrameSet* fs = GetCurrentFrameSet();
    return fs ? fs->GetFrame(m_currentPosition.iFrameIndex) : nullptr;
}

bool VTView::ClipCurrentFrame(const VTPartitionerPlanes& planes, int mode) {
    VTFrame* frame = GetCurrentFrame();
    return frame && frame->ClipParts(planes, mode);
}

bool VTView::SetCurrentFramePosition(const VTFramePosition& position) {
    // The position is stored as given; IsValidFramePosition is the separate check.
    m_currentPosition = position;
    return true;
}

bool VTView::SetAnimationPosition(const VTFramePosition& position) {
    m_currentPosition = position;
    return true;
}

bool VTView::IsValidFramePosition(int frameSetIndex, int frameIndex) const {
    // -1 stands for no frame set or no frame. (-1, -1) is valid and (-1, 2) is not. (0, -1) is
    // valid whenever frame set 0 exists.
    if (frameSetIndex < -1 || frameIndex < -1) return false;
    if (frameSetIndex == -1) return frameIndex == -1;
    if (frameSetIndex >= m_frameSets.GetNumItems()) return false;
    if (frameIndex == -1) return true;
    const VTFrameSet* fs = m_frameSets.GetAt(frameSetIndex);
    return fs && frameIndex < fs->GetNumFrames();
}

// Clamps the position into range: with 3 frame sets, index 5 becomes 2. A frame set without frames
// gets frame -1. Animation frames that no longer exist are then dropped.
void VTView::UpdateCurrentFrameSet() {
    const int count = m_frameSets.GetNumItems();
    if (count == 0) {
        m_currentPosition.Reset();
    } else {
        int index = m_currentPosition.iFrameSetIndex;
        if (index < 0) index = 0;
        if (index > count - 1) index = count - 1;
        m_currentPosition.iFrameSetIndex = index;
        const VTFrameSet* fs = m_frameSets.GetAt(index);
        const int frames = fs ? fs->GetNumFrames() : 0;
        if (frames > 0) {
            int frame = m_currentPosition.iFrameIndex;
            if (frame < 0) frame = 0;
            if (frame > frames - 1) frame = frames - 1;
            m_currentPosition.iFrameIndex = frame;
        } else {
            m_currentPosition.iFrameIndex = -1;
        }
    }
    m_animationControl.RemoveInvalidAnimationFrames();
}

bool VTView::IsCurrentFrameSetBlocked() const {
    const VTFrameSet* fs = GetCurrentFrameSet();
    return fs ? fs->IsDrawingBlocked() : false;
}

// Unites the boxes of the frame sets that report one. The caller's box is reset and changed only
// when at least one does, and the model scale is applied to the union when asked.
bool VTView::GetBoundingBox(VTBoundingBox* box, bool geometry, bool applyScale, bool mirrored) const {
    if (!box || m_frameSets.GetNumItems() == 0) return false;
    bool any = false;
    for (int i = 0; i < m_frameSets.GetNumItems(); ++i) {
        VTFrameSet* fs = m_frameSets.GetAt(i);
        if (!fs) continue;
        VTBoundingBox frameSetBox;
        frameSetBox.Reset();
        if (!fs->GetBoundingBox(&frameSetBox, 0, false, geometry, mirrored)) continue;
        if (!any) box->Reset();
        box->Include(frameSetBox);
        any = true;
    }
    if (any && applyScale && HasModelScaling()) {
        VTMatrix4 scale;
        GetModelScaleMatrix(scale);
        box->Transform(scale);
    }
    return any;
}

// ---------------------------------------------------------------------------
// Plots

int VTView::AddPlot(VTPlot* plot) {
    // The plot gets the current viewport before it is referenced, and SetViewport keeps it up to
    // date afterwards.
    if (plot) plot->SetViewRect(m_viewport[0], m_viewport[1], m_viewport[2], m_viewport[3]);
    return m_plots.Add(plot);
}

int VTView::FindPlot(int plotID) const {
    for (int i = 0; i < m_plots.GetNumItems(); ++i) {
        const VTPlot* plot = m_plots.GetAt(i);
        if (plot && plot->GetID() == plotID) return i;
    }
    return -1;
}

// ---------------------------------------------------------------------------
// Rendering objects

VTRenderContext* VTView::SetRenderContext(VTRenderContext* rc) {
    if (!m_pDrawContext) return nullptr;
    VTRenderContext* previous = m_pDrawContext->SetRenderContext(rc);
    // A null context only detaches and returns the previous one. Otherwise the renderer is
    // detected, if auto-detection is on, only when the context can be made current, and the
    // flipbook animation is enabled on the new context.
    if (!rc) return previous;
    VTRenderSettings* renderSettings = m_settings.GetRenderSettings();
    if (renderSettings->GetAutoDetectRenderer() && rc->MakeCurrent()) renderSettings->DetectRenderer(rc);
    if (VTFlipbookAnimation* flipbook = m_pDrawContext->GetFlipbookAnimation()) flipbook->Enable(rc, false);
    return previous;
}

VTRenderContext* VTView::DetachRenderContext() {
    return m_pDrawContext ? m_pDrawContext->ReleaseRenderContext() : nullptr;
}

void VTView::SetLightConfig(VTLightConfigBase* config) {
    // Returning early on the same config keeps Release from dropping its last reference before
    // AddRef.
    if (config == m_pLightConfig) return;
    VTRefCountClass::Release(m_pLightConfig);
    m_pLightConfig = config;
    VTRefCountClass::AddRef(m_pLightConfig);
    if (m_pLightConfig && m_pLighting) m_pLightConfig->SetLighting(m_pLighting);
}

bool VTView::IsTwoSidedLighting() const { return m_pLighting && m_pLighting->IsTwoSided(); }

void VTView::TickAnimation() { m_animationControl.Tick(nullptr); }

void VTView::SwapBuffers(bool finish) {
    VTRenderContext* rc = m_pDrawContext ? m_pDrawContext->GetRenderContext() : nullptr;
    // Swaps only when the context can be made current.
    if (rc && rc->MakeCurrent()) rc->SwapBuffers(finish);
}

// ---------------------------------------------------------------------------
// Geometric queries

bool VTView::ComputePickRay(const int point[2], VTPickRay& ray) const {
    // A ray that cannot be made is the reset record at window position (0, 0).
    ray.Reset();
    ray.windowPosition[0] = ray.windowPosition[1] = 0;
    if (!m_pDrawContext || m_pDrawContext->IsViewportInvalid() || m_pDrawContext->IsProjectionInvalid()) return false;
    const int x = point[0];
    const int y = point[1];
    // Points outside the viewport give no ray; the right and top edges are outside.
    if (!(m_viewport[0] <= x && x < m_viewport[0] + m_viewport[2] && m_viewport[1] <= y &&
          y < m_viewport[1] + m_viewport[3]))
        return false;

    // Uses the pixel centre, with y flipped from window-down to GL's bottom-up. In a 100-high
    // view, y = 0 becomes 99.5.
    const double wx = x + 0.5;
    const double wy = (m_viewport[3] - y - 1) + 0.5;
    const GLint* vp = m_pDrawContext->GetViewport();
    GLint viewport[4] = {vp[0], vp[1], vp[2], vp[3]};
    double n[3], f[3];
    // Unprojecting at depth 0 and 1 gives the ray's points on the near and far planes.
    if (gluUnProject(wx, wy, 0.0, m_pDrawContext->GetModelViewMatrixD(), m_pDrawContext->GetProjectionMatrix(),
                     viewport, &n[0], &n[1], &n[2]) != GL_TRUE)
        return false;
    if (gluUnProject(wx, wy, 1.0, m_pDrawContext->GetModelViewMatrixD(), m_pDrawContext->GetProjectionMatrix(),
                     viewport, &f[0], &f[1], &f[2]) != GL_TRUE)
        return false;
    const VTVector nearPoint(static_cast<float>(n[0]), static_cast<float>(n[1]), static_cast<float>(n[2]));
    VTVector direction(static_cast<float>(f[0] - n[0]), static_cast<float>(f[1] - n[1]),
                       static_cast<float>(f[2] - n[2]));
    // A degenerate ray fails: coincident points, or NaN, since the test is negated.
    if (!(static_cast<double>(direction.GetSquaredLength()) > 1e-60)) return false;
    direction.Normalize();
    ray.origin = nearPoint;
    ray.direction = direction;
    const float zoom = m_pNavigationHandler ? m_pNavigationHandler->GetZoomFactor() : 1.0f;
    // The pick tolerance shrinks with zoom: 0.005 at zoom 1 and 0.0025 at zoom 2.
    ray.tolerance = 0.005f / zoom;
    ray.view = const_cast<VTView*>(this);
    ray.windowPosition[0] = x;
    ray.windowPosition[1] = y;
    return true;
}

// Turns two window points, given with y down, into partition planes. Kind 4 gives the four side
// planes of a screen box, kind 5 three planes around a line, and other kinds one plane through the
// line. The y values are flipped in place in the caller's arrays, even when false is returned.
bool VTView::ComputeScreenClipPlanes(int p[2], int q[2], int kind, VTPartitionerPlanes& planes,
                                     bool includeOnPlane) {
    const int height = m_viewport[3];
    p[1] = height - p[1] - 1;
    q[1] = height - q[1] - 1;
    if (!m_pDrawContext) return false;

    auto unproject = [this](int x, int y, double depth, VTVector& out) {
        const int xy[2] = {x, y};
        return m_pDrawContext->UnProjectFromWindow(xy, depth, out);
    };
    VTPlane result[4];
    int numPlanes = 0;
    if (kind == 4) {
        const int minX = std::min(p[0], q[0]), maxX = std::max(p[0], q[0]);
        const int minY = std::min(p[1], q[1]), maxY = std::max(p[1], q[1]);
        VTVector a0, b0, c0, d0, a1, c1;
        if (!unproject(minX, minY, 0.0, a0) || !unproject(maxX, minY, 0.0, b0) || !unproject(maxX, maxY, 0.0, c0) ||
            !unproject(minX, maxY, 0.0, d0) || !unproject(minX, minY, 1.0, a1) || !unproject(maxX, maxY, 1.0, c1))
            return false;
        // Each side plane passes through two near-plane corners and one far-plane corner of the
        // rectangle.
        result[0].SetFromPoints(a0, b0, a1);
        result[1].SetFromPoints(b0, c0, c1);
        result[2].SetFromPoints(c0, d0, c1);
        result[3].SetFromPoints(a0, a1, d0);
        numPlanes = 4;
    } else if (kind == 5) {
        VTVector p0, q0, p1, q1;
        if (!unproject(p[0], p[1], 0.0, p0) || !unproject(q[0], q[1], 0.0, q0) || !unproject(p[0], p[1], 1.0, p1) ||
            !unproject(q[0], q[1], 1.0, q1))
            return false;
        // n is the normal of the plane through the line and the view depth. The end planes through
        // each point contain n and the depth direction.
        VTVector n = (q0 - p0).Cross(p1 - p0);
        n.Normalize();
        result[0].SetFromPoints(p0, p1, q0);
        result[1].SetFromPoints(p0, p1, p0 + n);
        result[2].SetFromPoints(q0, q0 + n, q1);
        numPlanes = 3;
    } else {
        VTVector p0, q0, p1;
        if (!unproject(p[0], p[1], 0.0, p0) || !unproject(q[0], q[1], 0.0, q0) || !unproject(p[0], p[1], 1.0, p1))
            return false;
        result[0].SetFromPoints(p0, q0, p1);
        const int dx = q[0] - p[0];
        const int dy = q[1] - p[1];
        // Kinds 0 to 3 choose the kept side by drag direction. Kind 0 flips the plane when the
        // drag goes left, kind 1 when it goes right. Kinds 2 and 3 do the same for downward and
        // upward drags in the flipped y.
        if ((kind == 0 && dx < 0) || (kind == 1 && dx > 0) || (kind == 2 && dy < 0) || (kind == 3 && dy > 0))
            result[0].Flip();
        numPlanes = 1;
    }
    for (int i = 0; i < numPlanes; ++i) {
        VTPartitionPlane plane;
        plane.SetPlane(result[i]);
        // Points on the plane count as the positive side only when includeOnPlane is set.
        plane.SetSideFlags(includeOnPlane ? (VT_PARTITION_SIDE_POSITIVE | VT_PARTITION_SIDE_ON)
                                          : VT_PARTITION_SIDE_POSITIVE);
        // A failed add returns false, and the planes added before it stay in the list.
        if (planes.AddPlane(plane) < 0) return false;
    }
    return true;
}
