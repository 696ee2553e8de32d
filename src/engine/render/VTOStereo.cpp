// Stereo: the eye projections and draw buffers of a quad-buffered pixel
// format, and side-by-side stereo through two eye textures.
#include "VTOStereo.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include "VTOAlloc.h"
#include "VTODrawContext.h"
#include "VTOFramebuffer.h"
#include "VTONavigationHandler.h"
#include "VTORenderContext.h"
#include "VTOView.h"

namespace {

// A draw context with no side-by-side object, or one switched off, counts as not side-by-side.
bool IsSideBySide(VTDrawContext* dc) {
    const VTSideBySideStereo* sideBySide = dc ? dc->GetSideBySideStereo() : nullptr;
    return sideBySide && sideBySide->IsEnabled();
}

// Without a draw context or render context this answers true, so the back buffers are chosen.
bool IsDoubleBuffered(VTDrawContext* dc) {
    const VTRenderContext* rc = dc ? dc->GetRenderContext() : nullptr;
    return !rc || rc->IsDoubleBuffered();
}

// The view's frustum window divided by the navigation's zoom factor.
VTFloatRect ViewWindow(const VTView* view) {
    // Dividing by the zoom narrows the window as the zoom grows: a frustum of -1 to 1 with zoom 2
    // becomes -0.5 to 0.5, a magnified view. Without a navigation handler the zoom is 1.
    const VTNavigationHandler* navigation = view->GetNavigationHandler();
    const float zoom = navigation ? navigation->GetZoomFactor() : 1.0f;
    const VTFloatRect& frustum = view->GetFrustum();
    return VTFloatRect(frustum.x0 / zoom, frustum.y0 / zoom, frustum.x1 / zoom, frustum.y1 / zoom);
}

}  // namespace

// s is the eye offset, negated for the left eye, and g moves the window horizontally against it.
// For a window from -1 to 1 (w = 2), focal distance 10, near distance 1, separation and shift
// factors 1: s = 2 * 10 * 0.07 * 0.5 = 0.7 for the right eye, g = -0.7 * 1/10 = -0.07, so the
// window becomes -1.07 to 0.93; the left eye gets -0.93 to 1.07.
VTFloatRect VTStereoShiftFrustum(bool rightEye, float nearDistance, const VTFloatRect& window, float focalDistance,
                                 float separationFactor, float shiftFactor, float* eyeOffset) {
    const float w = window.x1 - window.x0;
    float s = w * (focalDistance / nearDistance) * 0.07f * separationFactor * 0.5f;
    if (!rightEye) s = -s;
    const float g = -(shiftFactor * s) * (nearDistance / focalDistance);
    if (eyeOffset) *eyeOffset = s;
    return VTFloatRect(window.x0 + g, window.y0, window.x1 + g, window.y1);
}

// ---------------------------------------------------------------------------
// VTStereo

VTFloatRect VTStereo::ComputeEyeFrustum(bool right, const VTView* view, float* nearDistance, float* eyeOffset,
                                        float* focalDistance) const {
    // In the other focus modes the stored focal distance is used as it stands.
    const VTNavigationHandler* navigation = view->GetNavigationHandler();
    float focal = m_focalDistance;
    if (m_focusMode == FOCUS_FIXED_POINT || m_focusMode == FOCUS_ROTATION_POINT) {
        // Along the viewing direction from the eye to the point.
        focal = 0.0f;
        VTLookAtSpec lookAt;
        if (navigation && navigation->GetLookAt(lookAt)) {
            const VTVector& point =
                m_focusMode == FOCUS_FIXED_POINT ? m_focusPoint : navigation->GetRotationPoint();
            focal = (point - lookAt.eye).Dot(lookAt.GetDirection(true));
        }
        // A point at or behind the eye, or no look-at to measure from, gives 0 or less, which
        // would flip or void the shift; 1 is used instead.
        if (focal <= 0.0f) focal = 1.0f;
    }
    const VTFloatRect window = ViewWindow(view);
    float nearD = 0.0f;
    view->GetClipPlanes(&nearD, nullptr);
    if (nearDistance) *nearDistance = nearD;
    if (focalDistance) *focalDistance = focal;
    return VTStereoShiftFrustum(right, nearD, window, focal, m_eyeSeparation, m_frustumShift, eyeOffset);
}

void VTStereo::ApplyEyeProjection(bool right, const VTView* view, VTDrawContext* dc) const {
    float nearD = 0.0f, farD = 0.0f, s = 0.0f;
    VTFloatRect window = ComputeEyeFrustum(right, view, &nearD, &s, nullptr);
    view->GetClipPlanes(nullptr, &farD);
    VTubyte kind = VTDrawContext::PROJECTION_PERSPECTIVE;
    if (!view->IsPerspectiveProjection()) {
        // A parallel projection has no parallax. The offset and shift, made
        // for a window at the near plane, would carry the model out of view
        // (and as a frustum the window would be a wide-angle view): both
        // eyes take the view's own parallel projection.
        window = ViewWindow(view);
        s = 0.0f;
        kind = VTDrawContext::PROJECTION_ORTHOGRAPHIC;
    }
    // The eye window and offset from ComputeEyeFrustum feed the projection; in a parallel view
    // both eyes get the same window and no offset.
    dc->SetProjection(nearD, farD, kind, window, 1);
    // The scene is moved opposite to the eye offset: for a right-eye offset of 0.7 it moves by
    // -0.7 in x. UpdateModelViewMatrix comes after the translation so it sees it.
    glTranslatef(-s, 0.0f, 0.0f);
    dc->UpdateModelViewMatrix();
}

void VTStereo::BeginEye(bool right, VTView* view, VTDrawContext* dc, bool apply) {
    // Work already queued for the previous buffer is flushed before the draw buffer changes.
    glFlush();
    // In side-by-side mode the draw buffer is left alone, since VTSideBySideStereo::BeginEye
    // points drawing at its eye texture.
    if (!IsSideBySide(dc)) {
        if (IsDoubleBuffered(dc))
            glDrawBuffer(right ? GL_BACK_RIGHT : GL_BACK_LEFT);
        else
            glDrawBuffer(right ? GL_FRONT_RIGHT : GL_FRONT_LEFT);
    }
    if (dc) {
        // The draw context's projection is saved here so EndEye can restore it after the eye's own
        // projection replaces it.
        m_savedNear = dc->GetNear();
        m_savedFar = dc->GetFar();
        m_savedKind = dc->GetProjectionKind();
        m_savedWindow = dc->GetFrustumRect();
    }
    // Both matrices are pushed so EndEye's pops return them exactly; the model-view stack ends up
    // as the current matrix mode. With apply false only the buffers, saved state and pushes
    // happen.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    if (apply && view && dc) ApplyEyeProjection(right, view, dc);
}

void VTStereo::EndEye(VTView* view, VTDrawContext* dc) {
    (void)view;
    glFlush();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    // OpenGL has the projection of BeginEye again; the draw context's cache,
    // which still holds the eye's, takes it back. Otherwise a later overlay
    // would restore the eye's projection after stereo is switched off.
    if (dc && m_savedKind != VTDrawContext::PROJECTION_UNKNOWN)
        dc->SetProjection(m_savedNear, m_savedFar, m_savedKind, m_savedWindow, 255);
    // Drawing goes back to both eyes' buffers, back or front to match how ApplyEyeProjection's
    // caller chose them in BeginEye.
    if (!IsSideBySide(dc)) glDrawBuffer(IsDoubleBuffered(dc) ? GL_BACK : GL_FRONT);
}

// ---------------------------------------------------------------------------
// VTSideBySideStereo

VTSideBySideStereo::VTSideBySideStereo()
    : m_pLeft(nullptr),
      m_pRight(nullptr),
      m_pDepthBuffer(nullptr),
      m_pFramebuffer(nullptr),
      m_iWidth(0),
      m_iHeight(0),
      m_enabled(false) {}

VTSideBySideStereo::~VTSideBySideStereo() {
    // The draw context freed the OpenGL objects while it had its render
    // context; only the wrappers are left.
    delete m_pLeft;
    delete m_pRight;
    delete m_pDepthBuffer;
    delete m_pFramebuffer;
}

bool VTSideBySideStereo::IsSupported(VTRenderContext* rc) {
    // Needs a context without quad-buffered stereo of its own and with framebuffer objects.
    return rc && !rc->IsStereo() && VTIsFBOSupported(rc);
}

// Switching on allocates nothing, and Allocate must still run before an eye can be drawn;
// switching off frees the textures and framebuffer and resets the size.
bool VTSideBySideStereo::Enable(VTRenderContext* rc, bool on) {
    if (on) {
        if (!IsSupported(rc)) return false;
        m_enabled = true;
        return true;
    }
    Free(rc);
    return true;
}

void VTSideBySideStereo::Free(VTRenderContext* rc) {
    // When the context cannot be made current the OpenGL objects are not deleted, but the wrappers
    // are still freed and the pointers cleared.
    const bool current = rc && rc->MakeCurrent();
    VTDeleteDepthFramebuffer(rc, current, &m_pFramebuffer, &m_pDepthBuffer);
    for (VTFlipbookAnimTexture** eye : {&m_pLeft, &m_pRight}) {
        if (!*eye) continue;
        if (current) (*eye)->Delete();
        delete *eye;
        *eye = nullptr;
    }
    // Zeroing the size makes the next Allocate rebuild even for the size used before.
    m_iWidth = m_iHeight = 0;
    m_enabled = false;
}

bool VTSideBySideStereo::Allocate(VTRenderContext* rc, int width, int height) {
    if (!rc || !rc->MakeCurrent()) return false;
    // An unchanged size returns at once, including 0 by 0 before anything was created, in which
    // case nothing exists yet.
    if (width == m_iWidth && height == m_iHeight) return true;
    Free(rc);
    if (!VTCreateDepthFramebuffer(rc, width, height, &m_pFramebuffer, &m_pDepthBuffer)) return false;
    for (VTFlipbookAnimTexture** eye : {&m_pLeft, &m_pRight}) {
        *eye = VTNewTargetTexture(width, height);
        if (!*eye) {
            // Any partial allocation is undone, so on failure the object is empty, sized 0 by 0
            // and switched off.
            Free(rc);
            return false;
        }
    }
    m_iWidth = width;
    m_iHeight = height;
    // Allocation switches side-by-side on by itself whenever the context supports it.
    if (IsSupported(rc)) m_enabled = true;
    return true;
}

// Resizing is the same as allocating: an unchanged size keeps the textures, any other size
// rebuilds them.
bool VTSideBySideStereo::Resize(VTRenderContext* rc, int width, int height) { return Allocate(rc, width, height); }

void VTSideBySideStereo::GetSize(int* width, int* height) const {
    if (width) *width = m_iWidth;
    if (height) *height = m_iHeight;
}

bool VTSideBySideStereo::BeginEye(VTRenderContext* rc, bool left) {
    VTFlipbookAnimTexture* texture = left ? m_pLeft : m_pRight;
    if (!m_pFramebuffer || !texture) return false;
    m_pFramebuffer->Bind(rc);
    // The pushed viewport and color-buffer state includes the draw buffer, so EndEye's pop
    // restores both before the framebuffer is unbound.
    glPushAttrib(GL_VIEWPORT_BIT | GL_COLOR_BUFFER_BIT);
    // The eye is drawn at the texture size, not the window size.
    glViewport(0, 0, m_iWidth, m_iHeight);
    m_pFramebuffer->AttachColorTexture(rc, texture->GetName());
    glDrawBuffer(GL_COLOR_ATTACHMENT0_EXT);
    return true;
}

bool VTSideBySideStereo::EndEye(VTRenderContext* rc) {
    if (!m_pFramebuffer) return false;
    glPopAttrib();
    m_pFramebuffer->Unbind(rc, true);
    return true;
}

bool VTSideBySideStereo::DrawEye(VTRenderContext* rc, bool left) {
    VTFlipbookAnimTexture* texture = left ? m_pLeft : m_pRight;
    if (!texture) return false;
    // Drawing the texture must go to the window, so a framebuffer still bound from an eye pass is
    // unbound first.
    if (m_pFramebuffer && m_pFramebuffer->IsBound()) m_pFramebuffer->Unbind(rc, true);
    // The eyes get adjacent horizontal ranges, -1 to 0 for the left and 0 to 1 for the right.
    VTDrawTextureOverWindow(texture->GetName(), left ? -1.0f : 0.0f, left ? 0.0f : 1.0f);
    return true;
}

// If the left eye cannot be drawn, the right eye is not attempted.
bool VTSideBySideStereo::DrawBothEyes(VTRenderContext* rc) { return DrawEye(rc, true) && DrawEye(rc, false); }
