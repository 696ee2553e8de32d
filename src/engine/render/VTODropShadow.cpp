// The drop shadow: its settings, the shadow pass into the shadow texture, the
// shadow quad in the scene, its two clip planes and the generated mean filter
// that blurs the quad.
#include "VTODropShadow.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cmath>

#include "VTOAlloc.h"
#include "VTOClipPlane.h"
#include "VTOFrame.h"
#include "VTOFrameSet.h"
#include "VTOFramebuffer.h"
#include "VTOMirrorHandler.h"
#include "VTONavigationHandler.h"
#include "VTOPart.h"
#include "VTORenderContext.h"
#include "VTOShaderProgram.h"
#include "VTOSystem.h"
#include "VTOView.h"
#include "VTOViewSettings.h"

namespace {

// True unless VTValueRules counts the value as undefined. SetFixedDistance and ComputeQuad use it
// to tell a set fixed distance from an unset one.
bool IsDefined(float value) { return !VTValueRules::IsUndefined(value); }

// The clip-plane manager of the view's current frame set, or null.
VTClipPlaneManager* ClipPlaneManagerOf(VTView* view) {
    // A null view yields a null manager, so callers only have to check the result and not the
    // view.
    VTFrameSet* fs = view ? view->GetCurrentFrameSet() : nullptr;
    return fs ? fs->GetClipPlaneManager() : nullptr;
}

// Sets a cached boolean state of the draw context back to a remembered value;
// one that was unknown takes the value OpenGL has now, so that cache and
// OpenGL agree again.
template <class Setter>
void RestoreCachedState(VTubyte remembered, bool current, Setter set) {
    set(remembered == 255 ? current : remembered != 0);
}

// Only GL_TRUE counts as enabled; any other result of glIsEnabled reads as disabled.
bool IsGLEnabled(GLenum cap) { return glIsEnabled(cap) == GL_TRUE; }

}  // namespace

// ---------------------------------------------------------------------------
// VTDropShadowContext

VTDropShadowContext::VTDropShadowContext(int key)
    : VTContextObject(key, VTString("Drop Shadow Context Object")),
      m_pOwner(nullptr),
      m_pFramebuffer(nullptr),
      m_pDepthBuffer(nullptr),
      m_pTexture(nullptr),
      m_pTextureParameters(nullptr),
      m_pReadBack(nullptr),
      m_readBackSize(0),
      m_iKernelWidth(0),
      m_iBaseKernelWidth(BASE_KERNEL_WIDTH),
      m_iModelClipPlaneID(-1),
      m_iShadowModelClipPlaneID(-1) {}

VTDropShadowContext::~VTDropShadowContext() {
    // The draw context released the OpenGL objects while it had its render
    // context; only the wrappers are left.
    delete m_pFramebuffer;
    delete m_pDepthBuffer;
    delete m_pTexture;
    delete m_pTextureParameters;
    // The read-back buffer comes from VTMemRealloc, so it is released with VTMemFree and not with
    // delete.
    VTMemFree(m_pReadBack);
}

// The buffer only grows. A request no larger than the current capacity reuses the block, so a
// 256×256 read after a 512×512 read keeps the 1 MiB buffer. If the reallocation fails, m_pReadBack
// and m_readBackSize are left as they were and null is returned.
VTubyte* VTDropShadowContext::GetReadBackBuffer(size_t size) {
    if (size <= m_readBackSize && m_pReadBack) return m_pReadBack;
    VTubyte* buffer = static_cast<VTubyte*>(VTMemRealloc(m_pReadBack, size));
    if (!buffer) return nullptr;
    m_pReadBack = buffer;
    m_readBackSize = size;
    return m_pReadBack;
}

void VTDropShadowContext::ReleaseResources(VTRenderContext* rc) {
    // OpenGL objects are deleted only when rc can be made current. Otherwise only the wrappers are
    // freed and every pointer is still reset to null.
    const bool current = rc && rc->MakeCurrent();
    VTDeleteDepthFramebuffer(rc, current, &m_pFramebuffer, &m_pDepthBuffer);
    if (m_pTexture) {
        if (current) {
            // A bound texture is unbound before its OpenGL name is deleted.
            if (m_pTexture->IsBound()) m_pTexture->Unbind(false);
            m_pTexture->Delete();
        }
        delete m_pTexture;
        m_pTexture = nullptr;
    }
    delete m_pTextureParameters;
    m_pTextureParameters = nullptr;
    VTMemFree(m_pReadBack);
    m_pReadBack = nullptr;
    m_readBackSize = 0;
}

// Brings the shadow texture, and in framebuffer mode the depth framebuffer, to width × height.
// Resources of the wrong mode or size are released first and then rebuilt. Any failure releases
// everything and returns false, so a caller never works with a half-built target.
bool VTDropShadowContext::Prepare(VTRenderContext* rc, int width, int height, bool withFramebuffer) {
    if (!rc) return false;
    // Copy mode cannot keep a framebuffer. Leaving framebuffer mode therefore drops every
    // resource, the texture included.
    const bool otherMode = !withFramebuffer && (m_pFramebuffer || m_pDepthBuffer);
    const bool otherTexture =
        m_pTexture && (!m_pTexture->IsAllocated() || m_pTexture->GetWidth() != width || m_pTexture->GetHeight() != height);
    if (otherMode || otherTexture) ReleaseResources(rc);

    bool newTarget = false;
    // The framebuffer and its depth buffer are made and released together.
    if (withFramebuffer && !m_pFramebuffer) {
        if (!VTCreateDepthFramebuffer(rc, width, height, &m_pFramebuffer, &m_pDepthBuffer)) {
            ReleaseResources(rc);
            return false;
        }
        newTarget = true;
    }

    if (!m_pTextureParameters) {
        m_pTextureParameters = VTNew<VTTextureParameters>();
        if (!m_pTextureParameters) {
            ReleaseResources(rc);
            return false;
        }
        // GL_CLAMP_TO_EDGE needs OpenGL 1.2, so older contexts fall back to GL_CLAMP.
        const int wrap = rc->IsVersionAtLeast(1, 2) ? GL_CLAMP_TO_EDGE : GL_CLAMP;
        m_pTextureParameters->wrapS = wrap;
        m_pTextureParameters->wrapT = wrap;
        m_pTextureParameters->internalFormat = GL_RGBA8;
        m_pTextureParameters->format = GL_RGBA;
    }
    bool newTexture = false;
    if (!m_pTexture) {
        m_pTexture = VTNew<VTFlipbookAnimTexture>();
        if (!m_pTexture || !m_pTexture->Create(width, height, *m_pTextureParameters)) {
            ReleaseResources(rc);
            return false;
        }
        newTexture = true;
    }
    // The texture is attached again when either the framebuffer or the texture is new. A pair that
    // survived from an earlier pass keeps its attachment.
    if (withFramebuffer && (newTarget || newTexture) &&
        !m_pFramebuffer->AttachColorTexture(rc, m_pTexture->GetName())) {
        ReleaseResources(rc);
        return false;
    }
    return true;
}

void VTDropShadowContext::RemoveClipPlane(int which) {
    // The stored ID is cleared first, so the context forgets the plane even when no view or
    // manager is left to remove it from.
    const int id = GetClipPlaneID(which);
    if (id < 0) return;
    SetClipPlaneID(which, -1);
    VTView* view = m_pOwner ? m_pOwner->GetView() : nullptr;
    VTClipPlaneManager* manager = ClipPlaneManagerOf(view);
    if (!manager) return;
    if (which == VTDropShadow::SHADOW_MODEL_CLIP_PLANE) {
        // Enabled again, so that it gets its OpenGL plane number back.
        if (VTClipPlane* plane = manager->GetClipPlaneByID(id)) {
            plane->SetEnabled(true);
            manager->EnableClipPlane(view->GetDrawContext(), id, false);
        }
    }
    manager->RemoveClipPlane(id);
}

// ---------------------------------------------------------------------------
// VTDropShadow: settings

VTDropShadow::VTDropShadow()
    : m_enabled(false),
      m_type(BOTTOM),
      m_renderMode(RENDER_AUTOMATIC),
      m_blur(50),
      m_offsetFactor(0.5f),
      m_fixedDistance(FLT_MAX),
      m_color(64, 64, 64),
      m_pOwner(nullptr),
      m_maxTextureSize(512),
      m_scale(0.75f),
      m_clipModel(false),
      m_clipShadowModel(true),
      m_overlayModelOnShadow(false),
      m_alphaAvailable(false) {
    // The corners start undefined, so IsQuadValid fails and DrawShadow draws nothing until a
    // shadow pass has computed a quad.
    SetClassTag("VTDropShadow");
    for (VTVector& corner : m_quadCorners) corner.SetUndefined();
}

VTDropShadow::~VTDropShadow() {}

VTView* VTDropShadow::GetView() const { return m_pOwner ? m_pOwner->GetView() : nullptr; }

void VTDropShadow::SetViewChanged() {
    if (m_pOwner) m_pOwner->SetViewChanged();
}

VTDropShadowContext* VTDropShadow::FindContextObject(VTDrawContext* dc) const {
    if (!dc) return nullptr;
    // The static_cast relies on the KEY and TYPE_CODE lookup returning only objects made by
    // CreateContextObject.
    return static_cast<VTDropShadowContext*>(
        dc->GetContextObject(VTDropShadowContext::KEY, VTDropShadowContext::TYPE_CODE));
}

bool VTDropShadow::SetEnabled(bool on) {
    // No change returns false at once. Switching off first removes both clip planes from the
    // current frame set's manager, so neither plane outlives the shadow.
    if (on == m_enabled) return false;
    if (!on) {
        VTView* view = GetView();
        if (VTDropShadowContext* context = FindContextObject(view ? view->GetDrawContext() : nullptr)) {
            context->RemoveClipPlane(MODEL_CLIP_PLANE);
            context->RemoveClipPlane(SHADOW_MODEL_CLIP_PLANE);
        }
    }
    return Store(m_enabled, on);
}

bool VTDropShadow::SetType(int type) { return Store(m_type, type); }

bool VTDropShadow::SetColor(const VTColorUbyte& color) { return Store(m_color, color); }

bool VTDropShadow::SetFixedDistance(float distance) {
    // NaN is stored as FLT_MAX. A defined distance is stored as its magnitude, so -2 and 2 are the
    // same setting, and ComputeQuad applies the sign per shadow type.
    if (std::isnan(distance)) distance = FLT_MAX;
    const float stored = IsDefined(distance) ? std::fabs(distance) : distance;
    const bool bothUndefined = !IsDefined(stored) && !IsDefined(m_fixedDistance);
    // Two undefined values, or values that VTFuzzyEqual treats as equal, count as no change. For
    // example, setting -2 when 2 is stored returns false.
    if (bothUndefined || VTFuzzyEqual(stored, m_fixedDistance)) return false;
    return Store(m_fixedDistance, stored);
}

bool VTDropShadow::SetClipModel(bool on) {
    // Switching off removes only the model plane. The shadow-model plane exists only during a
    // shadow pass.
    if (on == m_clipModel) return false;
    if (!on) {
        VTView* view = GetView();
        if (VTDropShadowContext* context = FindContextObject(view ? view->GetDrawContext() : nullptr))
            context->RemoveClipPlane(MODEL_CLIP_PLANE);
    }
    return Store(m_clipModel, on);
}

bool VTDropShadow::SetClipShadowModel(bool on) { return Store(m_clipShadowModel, on); }

bool VTDropShadow::SetOverlayModelOnShadow(bool on) { return Store(m_overlayModelOnShadow, on); }

bool VTDropShadow::IsQuadValid() const {
    // Not-a-number and infinite coordinates count as undefined too.
    for (const VTVector& corner : m_quadCorners) {
        // The test is written as a negated <= so that a NaN, for which every comparison is false,
        // fails it.
        if (!(std::fabs(corner.x) <= VTValueRules::UNDEFINED_LIMIT) ||
            !(std::fabs(corner.y) <= VTValueRules::UNDEFINED_LIMIT) ||
            !(std::fabs(corner.z) <= VTValueRules::UNDEFINED_LIMIT))
            return false;
    }
    return true;
}

int VTDropShadow::ResolveRenderMode(VTRenderContext* rc) const {
    // An explicit mode is returned unchanged even without FBO support, which is why
    // RenderShadowTexture checks support again.
    if (m_renderMode != RENDER_AUTOMATIC) return m_renderMode;
    return VTIsFBOSupported(rc) ? RENDER_FRAMEBUFFER : RENDER_COPY;
}

VTDropShadowContext* VTDropShadow::CreateContextObject(VTDrawContext* dc, int key) {
    // The owner is set before the object is added, so RemoveClipPlane can reach the view. An
    // object the draw context refuses is deleted here.
    if (!dc) return nullptr;
    VTDropShadowContext* context = VTNew<VTDropShadowContext>(key);
    if (!context) return nullptr;
    context->SetOwner(m_pOwner);
    if (!dc->AddContextObject(context)) {
        delete context;
        return nullptr;
    }
    return context;
}

// ---------------------------------------------------------------------------
// The shadow pass

struct VTDropShadow::Pass {
    VTView* view = nullptr;
    VTDrawContext* dc = nullptr;
    VTRenderContext* rc = nullptr;
    VTDropShadowContext* context = nullptr;
    // The resolved mode, never RENDER_AUTOMATIC.
    int mode = RENDER_COPY;
    // The edge length in pixels of the square texture and of the pass viewport.
    int size = 0;
    VTBoundingBox box;
    VTVector center;
    float radius = 0.0f;
    VTLookAtSpec navigation;  // up normalised
    // The near and far depth distances from the eye that Begin2DAspect gets for the shadow camera.
    float nearDistance = 0.0f;
    float farDistance = 0.0f;
    // The shadow camera's view matrix, which is multiplied in after the m_scale scaling.
    VTMatrix4 lookAt;
    // 0 nothing to end, 1 camera set up, 2 target set up as well.
    int stage = 0;
};

bool VTDropShadow::RenderShadowTexture(VTView* view) {
    // The quad is cleared first, so a pass that fails leaves DrawShadow with nothing to draw
    // rather than with the previous frame's quad.
    for (VTVector& corner : m_quadCorners) corner.SetUndefined();
    VTDrawContext* dc = view ? view->GetDrawContext() : nullptr;
    VTRenderContext* rc = dc ? dc->GetRenderContext() : nullptr;
    if (!rc) return false;
    VTDropShadowContext* context = FindContextObject(dc);
    if (!context) context = CreateContextObject(dc, VTDropShadowContext::KEY);
    if (!context) return false;

    Pass pass;
    pass.view = view;
    pass.dc = dc;
    pass.rc = rc;
    pass.context = context;
    pass.mode = ResolveRenderMode(rc);
    const bool canRender =
        pass.mode == RENDER_COPY || (pass.mode == RENDER_FRAMEBUFFER && VTIsFBOSupported(rc));
    // A disabled shadow, or a mode the context cannot render, also frees the texture and
    // framebuffer.
    if (!m_enabled || !canRender) {
        context->ReleaseResources(rc);
        return false;
    }

    if (!BeginShadowPass(pass)) {
        // A failure after the camera push still has to pop the matrices and attributes; stage
        // tells EndShadowPass how far to unwind.
        if (pass.stage > 0) EndShadowPass(pass);
        return false;
    }
    // The shadow-model plane clips the casters only while they are drawn into the texture and is
    // removed right after.
    if (m_clipShadowModel) UpdateClipPlane(SHADOW_MODEL_CLIP_PLANE, dc, true);
    DrawCasters(pass);
    if (m_clipShadowModel) context->RemoveClipPlane(SHADOW_MODEL_CLIP_PLANE);
    EndShadowPass(pass);
    return true;
}

// For FOLLOW_MODEL the eye sits above the box along +z. For a box with z from 0 to 10 and its
// centre at z 5, the eye is at z 15, near is 5 and far is 30. Otherwise the eye sits 3r along up
// from the centre, with near r and far 5r; r = 2 gives 2 and 10.
bool VTDropShadow::ComputeCamera(Pass& pass) {
    if (!pass.view->GetBoundingBox(&pass.box, true, false, true) || !pass.box.IsValid()) return false;
    VTNavigationHandler* navigation = pass.view->GetNavigationHandler();
    if (!navigation || !navigation->GetLookAt(pass.navigation)) return false;
    VTVector& u = pass.navigation.up;
    // Normalize fails on a zero up vector, which leaves no usable camera.
    if (!u.Normalize()) return false;

    const VTBoundingBox& box = pass.box;
    const VTVector c = box.GetCenter();
    const float r = box.GetRadius();
    VTVector eye, up;
    if (m_type == FOLLOW_MODEL) {
        eye = c + VTVector(0.0f, 0.0f, box.max.z - box.min.z);
        up.Set(0.0f, 1.0f, 0.0f);
        pass.nearDistance = eye.z - box.max.z;
        pass.farDistance = 2.0f * (eye.z - box.min.z);
    } else {
        eye = c + u * (3.0f * r);
        up = pass.navigation.GetDirection(false);
        pass.nearDistance = (eye - (c + u * (2.0f * r))).GetLength();
        pass.farDistance = (eye - (c - u * (2.0f * r))).GetLength();
    }
    // A flat or point-like model gives no camera (eye on the centre, or an
    // empty depth range).
    if (!(pass.farDistance > pass.nearDistance)) return false;
    if (!VTLookAt(eye, c, up, pass.lookAt)) return false;
    pass.center = c;
    pass.radius = r;
    return true;
}

bool VTDropShadow::ComputeQuad(Pass& pass) {
    const int* viewport = pass.dc->GetViewport();
    if (viewport[3] < 1) return false;
    // The quad takes the viewport's aspect ratio. For example, 800×600 gives a = 1.333.
    const float a = static_cast<float>(viewport[2]) / static_cast<float>(viewport[3]);
    const float r = pass.radius;
    // With r = 3 and m_scale 0.75, e = 4, so in the 800×600 example the quad's half-extents are
    // 5.33 by 4.
    const float e = r / m_scale;
    const VTVector& c = pass.center;
    VTVector corners[4];
    if (m_type == FOLLOW_MODEL) {
        // A fixed distance puts the plane at z = -d. Otherwise it lies r·m_offsetFactor below the
        // box: min z 0, r 4 and offset 0.5 give z = -2.
        const float h = IsDefined(m_fixedDistance) ? -m_fixedDistance : pass.box.min.z - r * m_offsetFactor;
        corners[0].Set(c.x - e * a, c.y - e, h);
        corners[1].Set(c.x + e * a, c.y - e, h);
        corners[2].Set(c.x + e * a, c.y + e, h);
        corners[3].Set(c.x - e * a, c.y + e, h);
    } else {
        const VTVector& u = pass.navigation.up;
        // s runs across the view and w = u × s, so both lie perpendicular to up and the quad faces
        // along up.
        VTVector s = pass.navigation.GetDirection(false).Cross(u);
        if (!s.Normalize()) return false;
        s *= e * a;
        VTVector w = u.Cross(s);
        if (!w.Normalize()) return false;
        w *= e;
        const VTNavigationHandler* navigation = pass.view->GetNavigationHandler();
        const VTMatrix4& m = navigation->GetNavigationMatrix();
        VTVector mc = c;
        mc.Transform(m);
        VTVector p;
        if (m_type == BELOW_MODEL) {
            // BELOW_MODEL places the centre in navigation space d below the transformed rotation
            // point's y, at the centre's x and z, and maps it back to model space with the
            // inverse. The default d with r 4 and offset 0.5 is 4.
            VTVector mr = navigation->GetRotationPoint();
            mr.Transform(m);
            const float d = IsDefined(m_fixedDistance) ? m_fixedDistance : 2.0f * r * m_offsetFactor;
            VTMatrix4 inverse;
            if (!m.Invert(inverse)) return false;
            p.Set(mc.x, mr.y - d, mc.z);
            p.Transform(inverse);
        } else {
            // Otherwise the quad centre is moved 2r·m_offsetFactor against up, plus the centre's
            // navigation-space y.
            p = c - u * (2.0f * r * m_offsetFactor) - u * mc.y;
        }
        corners[0] = p - s - w;
        corners[1] = p + s - w;
        corners[2] = p + s + w;
        corners[3] = p - s + w;
        if (!pass.view->IsPerspectiveProjection()) {
            // Tilted towards the viewer, so that a parallel view sees it.
            const VTVector tilt = u * (0.15f * pass.box.GetDiagonalLength());
            corners[0] -= tilt;
            corners[1] -= tilt;
            corners[2] += tilt;
            corners[3] += tilt;
        }
    }
    // The corners are stored first and then validated. A non-finite or undefined result clears all
    // four.
    for (int i = 0; i < 4; ++i) m_quadCorners[i] = corners[i];
    if (IsQuadValid()) return true;
    for (VTVector& corner : m_quadCorners) corner.SetUndefined();
    return false;
}

bool VTDropShadow::BeginShadowPass(Pass& pass) {
    VTDrawContext* dc = pass.dc;
    VTRenderContext* rc = pass.rc;
    VTDropShadowContext* context = pass.context;

    // The texture: the largest power of two that fits the viewport when the
    // frame buffer is copied. A viewport below one pixel has none, and the
    // frame gets no shadow.
    if (pass.mode == RENDER_FRAMEBUFFER) {
        // Framebuffer mode always renders at m_maxTextureSize, whatever the viewport.
        pass.size = m_maxTextureSize;
    } else {
        const int* viewport = dc->GetViewport();
        int m = viewport[2] < viewport[3] ? viewport[2] : viewport[3];
        if (m_maxTextureSize < m) m = m_maxTextureSize;
        if (m < 1) return false;
        const unsigned int um = static_cast<unsigned int>(m);
        // The size is the smaller viewport side, capped at m_maxTextureSize, and rounded down to a
        // power of two. An 800×600 viewport with a cap of 512 gives 512; a 300×200 viewport gives
        // 200, and the next power 256 halved gives 128.
        pass.size = static_cast<int>(VTIsPowerOfTwo(um) ? um : VTNextPowerOfTwo(um) / 2u);
    }
    if (pass.size < 1) return false;

    if (!ComputeCamera(pass) || !ComputeQuad(pass)) return false;

    // stage becomes 1 only after every push below, so EndShadowPass pops exactly what was pushed.
    dc->Begin2DAspect(pass.nearDistance, pass.farDistance, pass.radius);
    // This push and the matrix push are undone by the stage-1 pops in EndShadowPass.
    glPushAttrib(GL_VIEWPORT_BIT | GL_COLOR_BUFFER_BIT);
    glViewport(0, 0, pass.size, pass.size);
    glPushMatrix();
    glLoadIdentity();
    glScalef(m_scale, m_scale, 1.0f);
    glMultMatrixf(pass.lookAt.m);
    dc->UpdateModelViewMatrix();
    pass.stage = 1;

    // The render context is made current before Prepare creates or deletes any OpenGL objects.
    rc->MakeCurrent();
    if (pass.mode == RENDER_COPY) {
        if (!context->Prepare(rc, pass.size, pass.size, false)) return false;
        // Attributes are pushed only after Prepare succeeds, and stage 2 records that this
        // happened.
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        pass.stage = 2;
        context->GetShadowTexture()->Bind();
    } else {
        const VTFlipbookAnimTexture* texture = context->GetShadowTexture();
        if (!texture || texture->GetWidth() != pass.size || texture->GetHeight() != pass.size)
            context->SetKernelWidth(0);
        if (!context->Prepare(rc, pass.size, pass.size, true)) return false;
        // The framebuffer is bound before the attribute push, and EndShadowPass undoes the two in
        // reverse order.
        context->GetFramebuffer()->Bind(rc);
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        pass.stage = 2;
        glDrawBuffer(GL_COLOR_ATTACHMENT0_EXT);
    }

    GLint alphaBits = 0;
    glGetIntegerv(GL_ALPHA_BITS, &alphaBits);
    // A framebuffer target has its RGBA8 texture; otherwise alpha exists only if the current
    // buffer reports alpha bits.
    m_alphaAvailable = context->GetFramebuffer() != nullptr || alphaBits > 0;
    VTColorUbyte clear = m_color;
    // Without alpha, the background is cleared to the inverted shadow colour so EndShadowPass can
    // key it out. With alpha, the clear alpha of 0 leaves it transparent.
    if (!m_alphaAvailable) clear.Invert();
    glClearColor(clear.red / 255.0f, clear.green / 255.0f, clear.blue / 255.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    dc->SetColor3ub(&m_color.red);
    return true;
}

void VTDropShadow::DrawCasters(Pass& pass) {
    VTView* view = pass.view;
    VTFrameSet* current = view->GetCurrentFrameSet();
    if (!current) return;
    // The current frame set's current frame is drawn first.
    DrawCasterFrame(pass.dc, view->GetCurrentFrame(), current->GetMirrorHandler());
    // The other frame sets at the same frame index; each frame set once.
    const int index = view->GetCurrentFramePosition().iFrameIndex;
    for (int i = 0; i < view->GetNumFrameSets(); ++i) {
        VTFrameSet* fs = view->GetFrameSet(i);
        if (!fs || fs == current || fs->IsDrawingBlocked()) continue;
        int frame = index;
        // The index is clamped to the frame set's last frame: index 7 in a five-frame set draws
        // frame 4. An empty set gives -1 and is skipped.
        if (frame > fs->GetNumFrames() - 1) frame = fs->GetNumFrames() - 1;
        if (frame < 0) continue;
        DrawCasterFrame(pass.dc, fs->GetFrame(frame), fs->GetMirrorHandler());
    }
}

void VTDropShadow::DrawCasterFrame(VTDrawContext* dc, VTFrame* frame, const VTMirrorHandler* mirror) {
    if (!frame) return;
    VTMatrix4 master;
    master.SetIdentity();
    bool hasMaster = false;
    int copies = 1;
    // GetMirrorRepetitions gives the number of passes and fills in the copy count and master
    // matrix. Pass 0, copy 0 is the untransformed model.
    const int passes = frame->GetMirrorRepetitions(&master, &hasMaster, &copies);
    for (int pass = 0; pass < passes; ++pass) {
        for (int copy = 0; copy < copies; ++copy) {
            const bool mirrored = copy > 0 && mirror && mirror->IsMirroredCopy(copy - 1);
            // Mirrored copies flip the winding, and pass 1 flips it once more, so culling and
            // depth still see front faces.
            dc->SetFrontFaceClockwise(pass == 1 ? !mirrored : mirrored);
            const bool moved = pass > 0 || copy > 0;
            if (moved) {
                VTMatrix4 m;
                frame->GetRepetitionMatrix(pass, copy, master, &m);
                glPushMatrix();
                glMultMatrixf(m.m);
                dc->UpdateModelViewMatrix();
            }
            for (int i = 0; i < frame->GetNumParts(); ++i) {
                if (VTPart* part = frame->GetPart(i)) part->DrawDepthOnly(dc);
            }
            if (moved) {
                glPopMatrix();
                dc->UpdateModelViewMatrix();
            }
        }
    }
    // The front face is reset to counter-clockwise for whatever is drawn next.
    dc->SetFrontFaceClockwise(false);
}

void VTDropShadow::EndShadowPass(Pass& pass) {
    VTDrawContext* dc = pass.dc;
    VTDropShadowContext* context = pass.context;
    // Unwinds in the reverse order of BeginShadowPass, according to stage. Resetting stage to 0
    // makes a second call do nothing.
    if (pass.stage >= 2) {
        if (pass.mode == RENDER_COPY) {
            VTFlipbookAnimTexture* texture = context->GetShadowTexture();
            texture->Bind();
            // Copies the lower-left size×size pixels of the frame buffer into the bound texture.
            glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 0, 0, pass.size, pass.size, 0);
            if (!m_alphaAvailable) {
                // The target has no alpha: the background is keyed out by its
                // colour, the inverted shadow colour.
                const size_t count = static_cast<size_t>(pass.size) * static_cast<size_t>(pass.size);
                if (VTubyte* pixels = context->GetReadBackBuffer(count * 4u)) {
                    glReadPixels(0, 0, pass.size, pass.size, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
                    VTColorUbyte key = m_color;
                    key.Invert();
                    for (size_t i = 0; i < count; ++i) {
                        VTubyte* p = pixels + 4u * i;
                        // Only an exact match with the key becomes transparent, so a caster pixel
                        // of exactly the inverted colour would vanish too.
                        if (p[0] == key.red && p[1] == key.green && p[2] == key.blue) p[3] = 0;
                    }
                    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, pass.size, pass.size, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                                 pixels);
                }
            }
            texture->Unbind(true);
            glPopAttrib();
        } else {
            dc->InvalidateTextureCache();
            // Attributes are popped before the framebuffer is unbound, the reverse of the
            // bind-then-push order in BeginShadowPass.
            glPopAttrib();
            context->GetFramebuffer()->Unbind(pass.rc, true);
        }
    }
    if (pass.stage >= 1) {
        // Pops the camera matrix and the viewport and colour attributes pushed at stage 1, then
        // ends the 2D projection.
        glPopMatrix();
        glPopAttrib();
        dc->End2D();
    }
    pass.stage = 0;
}

// ---------------------------------------------------------------------------
// The shadow quad and the clip planes

void VTDropShadow::DrawShadow(VTDrawContext* dc) {
    // Needs an enabled shadow, a valid quad and an allocated texture from a shadow pass.
    if (!m_enabled || !dc || !IsQuadValid()) return;
    VTDropShadowContext* context = FindContextObject(dc);
    VTFlipbookAnimTexture* texture = context ? context->GetShadowTexture() : nullptr;
    if (!texture || !texture->IsAllocated()) return;
    VTRenderContext* rc = dc->GetRenderContext();
    dc->MakeCurrent();

    GLint cullMode = GL_BACK;
    glGetIntegerv(GL_CULL_FACE_MODE, &cullMode);
    const bool culling = IsGLEnabled(GL_CULL_FACE);
    // The cached values are bytes where 255 means unknown, which RestoreCachedState resolves from
    // OpenGL afterwards.
    const VTubyte textured = dc->GetCachedTexture2D();
    const VTubyte lighting = dc->GetCachedLighting();
    const VTubyte smooth = dc->GetCachedSmoothShading();
    const VTubyte blending = dc->GetCachedBlending();
    const VTubyte colorMaterial = dc->GetCachedColorMaterial();
    const VTubyte depthMask = dc->GetCachedDepthMask();

    // With the overlay the model is always drawn over the shadow.
    dc->SetDepthMask(!m_overlayModelOnShadow);
    glPushMatrix();
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glNormal3f(0.0f, 0.0f, 1.0f);
    glCullFace(GL_BACK);
    glEnable(GL_CULL_FACE);
    dc->SetTexture2D(true);
    dc->SetLighting(false);
    dc->SetSmoothShading(false);
    dc->SetBlending(true);
    dc->SetColorMaterial(true);
    // Modulate with a white colour passes the texture's colour and alpha through unchanged.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    const VTubyte white[3] = {255, 255, 255};
    dc->SetColor3ub(white);
    texture->Bind();
    // Blur is used only when the blur setting is non-zero and the framebuffer mode is in use.
    const bool blur = m_blur != 0 && ResolveRenderMode(rc) == RENDER_FRAMEBUFFER;
    if (blur) BindBlurProgram(dc, context, BLUR_PROGRAM_ID);

    // Texture corners map in order onto quad corners 0 to 3, so corner 0 gets the texture origin.
    static const float kTexCoords[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    glBegin(GL_QUADS);
    for (int i = 0; i < 4; ++i) {
        glTexCoord2fv(kTexCoords[i]);
        glVertex3fv(&m_quadCorners[i].x);
    }
    glEnd();

    if (blur) UnbindBlurProgram(dc, context, BLUR_PROGRAM_ID);
    texture->Unbind(true);
    glPopAttrib();
    glPopMatrix();

    // After the pop, OpenGL is back to its old state but the draw context's cache still holds the
    // values set above; each one is restored through the context.
    GLboolean mask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    GLint shadeModel = GL_FLAT;
    glGetIntegerv(GL_SHADE_MODEL, &shadeModel);
    RestoreCachedState(textured, IsGLEnabled(GL_TEXTURE_2D), [dc](bool on) { dc->SetTexture2D(on); });
    RestoreCachedState(lighting, IsGLEnabled(GL_LIGHTING), [dc](bool on) { dc->SetLighting(on); });
    RestoreCachedState(smooth, shadeModel == GL_SMOOTH, [dc](bool on) { dc->SetSmoothShading(on); });
    RestoreCachedState(blending, IsGLEnabled(GL_BLEND), [dc](bool on) { dc->SetBlending(on); });
    RestoreCachedState(colorMaterial, IsGLEnabled(GL_COLOR_MATERIAL), [dc](bool on) { dc->SetColorMaterial(on); });
    RestoreCachedState(depthMask, mask == GL_TRUE, [dc](bool on) { dc->SetDepthMask(on); });
    // Cull face mode and enable are not cached by the draw context, so they are restored directly
    // from the values read at the start.
    glCullFace(static_cast<GLenum>(cullMode));
    if (culling)
        glEnable(GL_CULL_FACE);
    else
        glDisable(GL_CULL_FACE);
}

// Adding writes the quad's plane into a manager plane, creating one if needed. Removing applies
// only to the shadow-model plane.
bool VTDropShadow::UpdateClipPlane(int which, VTDrawContext* dc, bool add) {
    VTDropShadowContext* context = FindContextObject(dc);
    VTClipPlaneManager* manager = ClipPlaneManagerOf(GetView());
    if (!context || !manager) return false;
    if (!add) {
        // The model plane stays: the frame set clips the model with it in
        // later frames.
        if (which != SHADOW_MODEL_CLIP_PLANE || context->GetClipPlaneID(which) < 0) return false;
        context->RemoveClipPlane(which);
        return true;
    }
    if (!IsQuadValid()) return false;

    const int id = context->GetClipPlaneID(which);
    VTClipPlane* plane = id >= 0 ? manager->GetClipPlaneByID(id) : nullptr;
    if (!plane) {
        // None yet, or the manager lost it (its frame set was cleared).
        context->SetClipPlaneID(which, -1);
        // When the manager has no free plane, no clipping is done and false is returned.
        if (manager->GetNumFreeClipPlanes() < 1) return false;
        plane = manager->GetClipPlane(manager->AddClipPlane(-1));
        if (!plane) return false;
        context->SetClipPlaneID(which, plane->GetID());
    }
    // Through c0, c1 and c2; the normal points to the model's side.
    VTPlane equation;
    // The plane passes through corners 0, 1 and 2.
    equation.SetFromPoints(m_quadCorners[0], m_quadCorners[1], m_quadCorners[2]);
    plane->SetEquation(equation.a, equation.b, equation.c, equation.d);
    plane->SetEnabled(true);
    if (which == SHADOW_MODEL_CLIP_PLANE) {
        // On in OpenGL for the shadow pass only: disabled in the manager, the
        // frame set's own clipping never switches it on.
        manager->EnableClipPlane(dc, plane->GetID(), true);
        plane->SetEnabled(false);
    }
    return true;
}

// ---------------------------------------------------------------------------
// The blur filter

bool VTDropShadow::BindBlurProgram(VTDrawContext* dc, VTDropShadowContext* context, int programID) {
    // Only BLUR_PROGRAM_ID is handled.
    if (programID != BLUR_PROGRAM_ID || !dc || !context) return false;
    VTRenderContext* rc = dc->GetRenderContext();
    VTShaderProgramINPArray* programs = dc->GetShaderPrograms();
    // Without GLSL the quad is drawn unfiltered, with no attempt per frame.
    if (!rc || !programs || !VTIsGLSLSupported(dc)) return false;

    const int c = static_cast<int>(static_cast<float>(context->GetBaseKernelWidth()) * static_cast<float>(m_blur) /
                                   100.0f);
    // The kernel width is the base width scaled by the blur percentage, made odd and at least 3.
    // With a base width of 20, blur 50 gives 10 and then 11, and blur 10 gives 2 and then 3.
    const int k = c > 2 ? (c % 2 == 0 ? c + 1 : c) : 3;

    VTShaderProgram* program = programs->GetByID(programID);
    if (program) {
        if (program->IsInUse(rc)) program->EndUse(rc);
        // A different width disbands the program, so it is reassembled below with newly generated
        // source.
        if (k != context->GetKernelWidth()) program->Disband(rc);
    } else {
        program = VTNew<VTShaderProgram>(programID, VTString("DropShadowShaderMeanFilter"));
        if (!program) return false;
        if (!programs->Add(program)) {
            delete program;
            return false;
        }
    }
    VTShaderSource* source = program->GetFragmentShaderSource();
    if (!source) {
        source = VTNew<VTShaderSource>(static_cast<int>(VTShaderSource::FRAGMENT),
                                       VTString("DropShadowShaderMeanFilter_FragmentSource"));
        if (!source) return false;
        program->SetFragmentShaderSource(source);
    }
    // An assembled program is reused. Source is generated only the first time or after a disband.
    if (!program->IsAssembled()) {
        const VTFlipbookAnimTexture* texture = context->GetShadowTexture();
        const int width = texture ? texture->GetWidth() : 0;
        VTString text;
        // For example, a 512 texture gives a texel step of 1/512.
        if (width > 0) GenerateMeanFilterShader(text, 1.0f / static_cast<float>(width), k);
        source->SetSourceCode(text);
        // Without a texture the source is left empty. The kernel width is reset so a later call
        // tries again.
        if (width < 1 || !program->Assemble(rc)) {
            context->SetKernelWidth(0);
            return false;
        }
    }
    context->SetKernelWidth(k);
    if (!program->BeginUse(rc)) return false;
    // The sampler reads texture unit 0.
    program->SetUniformInt("u_textureUnit", 0);
    return true;
}

void VTDropShadow::UnbindBlurProgram(VTDrawContext* dc, VTDropShadowContext* context, int programID) {
    (void)context;
    // Ends the blur program only if it is in use. The context argument is not used.
    VTRenderContext* rc = dc ? dc->GetRenderContext() : nullptr;
    VTShaderProgramINPArray* programs = dc ? dc->GetShaderPrograms() : nullptr;
    VTShaderProgram* program = programs ? programs->GetByID(programID) : nullptr;
    if (program && program->IsInUse(rc)) program->EndUse(rc);
}

void VTDropShadow::GenerateMeanFilterShader(VTString& out, float texelStep, int kernelWidth) {
    // The date only goes into the generated header comments; the shader code does not depend on
    // it.
    VTDateTime today;
    VTGetDateTime(&today, true);
    VTStringArray lines;
    int n = 0;
    lines.Set(n++, VTStringFormat("// Fragment shader: Mean filter with %d wide 2D kernel", kernelWidth));
    lines.Set(n++, VTStringFormat("// Automatically generated by DArire API %04d-%02d-%02d", today.year, today.month,
                                  today.day));
    lines.Set(n++, VTStringFormat("// Vorn drop-shadow blur, %d", today.year));
    lines.Set(n++, VTString("// Part of the Vorn pre- and post-processor"));
    lines.Set(n++, VTString("//-----------------------------------------------------------------"));
    lines.Set(n++, VTString("uniform sampler2D u_textureUnit;"));
    lines.Set(n++, VTString("void main()"));
    lines.Set(n++, VTString("{"));
    lines.Set(n++, VTString("   vec4 color = vec4(0.0, 0.0, 0.0, 0.0);"));
    lines.Set(n++, VTString("   "));
    // The offsets run symmetrically around the texel: k = 3 gives o = -1 and offsets -1, 0 and 1
    // texel steps.
    const int o = -((kernelWidth - 1) / 2);
    for (int i = 0; i < kernelWidth; ++i) {
        for (int j = 0; j < kernelWidth; ++j) {
            // s is the column offset from j and t is the row offset from i. %f prints six
            // decimals, so 1/512 is written as 0.001953.
            const double s = static_cast<float>(o + j) * texelStep;
            const double t = static_cast<float>(o + i) * texelStep;
            lines.Set(n++, VTStringFormat("   color += texture2D(u_textureUnit, gl_TexCoord[0].st + vec2(%f, %f));", s,
                                          t));
        }
    }
    lines.Set(n++, VTString("   "));
    // Each of the k² fetches has equal weight: k = 3 gives 1/9, printed as 0.111111; k = 11 gives
    // 121 fetches.
    const float weight = 1.0f / static_cast<float>(kernelWidth * kernelWidth);
    lines.Set(n++, VTStringFormat("   color *= %f;", static_cast<double>(weight)));
    lines.Set(n++, VTString("   "));
    lines.Set(n++, VTString("   gl_FragColor = color;"));
    lines.Set(n++, VTString("}"));
    out = lines.Join(VTString("\n"));
}
