/*
 * Wraps extension framebuffer objects, 24-bit depth renderbuffers and 2D textures in small objects
 * that remember the binding they replaced, and builds a flipbook on them: a set of same-sized
 * frame textures that share one framebuffer and one depth renderbuffer. Recording binds that
 * framebuffer, attaches one frame texture as colour attachment 0 and restores the previous binding
 * at the end; replaying draws a frame texture over the window, optionally with a blinking
 * indicator. The GL calls expect the render context to be current, and each BeginRecord that
 * succeeds must be followed by EndRecord because the two push and pop attributes. Frames carry a
 * version and an out-of-date flag, so callers can tell whether a stored frame can be shown instead
 * of drawing again.
 */
#include "VTOFramebuffer.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cmath>

#include "VTOAlloc.h"
#include "VTOGLExtensions.h"
#include "VTORenderContext.h"

namespace {
// Shared by every caller of VTGetNextUniqueID; it starts at 0, so the first ID handed out is 1.
int g_uniqueIDCounter = 0;

// Yields the extension table only for a non-null context that supports framebuffer objects, so
// every framebuffer and renderbuffer method below returns false the same way for a null or
// unsupported context.
VTOGLExtensions* FBOExtensions(VTRenderContext* rc) {
    if (!rc) return nullptr;
    VTOGLExtensions* ext = rc->GetExtensions();
    return VTOGLExtensions::IsFBOSupported(ext) ? ext : nullptr;
}

// Queries the live binding instead of caching it, so Bind and IsBound also notice bindings made by
// other code.
GLuint CurrentFramebuffer() {
    GLint binding = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &binding);
    return static_cast<GLuint>(binding);
}

GLuint CurrentTexture2D() {
    GLint binding = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &binding);
    return static_cast<GLuint>(binding);
}

// The recording indicator: a shaded red disc of 14 x 14 RGBA pixels with
// transparent corners, bright for even frames and darker for odd ones.
enum { ICON_SIZE = 14 };

struct IndicatorIcons {
    unsigned char bright[ICON_SIZE * ICON_SIZE * 4];
    unsigned char dark[ICON_SIZE * ICON_SIZE * 4];

    IndicatorIcons() {
        // For 14 pixels the centre is 6.5 and the radius 7, so r is the distance in radii: corner
        // (0,0) gives about 9.19 / 7 = 1.31 and is transparent, while edge pixel (0,6) gives about
        // 0.93 and is drawn.
        const float c = (ICON_SIZE - 1) * 0.5f;
        const float radius = ICON_SIZE * 0.5f;
        for (int y = 0; y < ICON_SIZE; ++y) {
            for (int x = 0; x < ICON_SIZE; ++x) {
                const float dx = x - c, dy = y - c;
                const float r = std::sqrt(dx * dx + dy * dy) / radius;
                unsigned char* b = bright + (y * ICON_SIZE + x) * 4;
                unsigned char* d = dark + (y * ICON_SIZE + x) * 4;
                if (r > 1.0f) {
                    b[0] = b[1] = b[2] = b[3] = 0;
                    d[0] = d[1] = d[2] = d[3] = 0;
                    continue;
                }
                // Lighter towards the upper left, like a lit sphere.
                float shade = 1.0f - 0.5f * r + 0.02f * (dy - dx);
                // Worked value: pixel (6,6) has dx = dy = -0.5 and r of about 0.10, so shade is
                // about 0.95 and the bright red channel is 242.
                if (shade > 1.0f) shade = 1.0f;
                if (shade < 0.3f) shade = 0.3f;
                b[0] = static_cast<unsigned char>(255.0f * shade);
                b[1] = static_cast<unsigned char>(60.0f * shade);
                b[2] = static_cast<unsigned char>(60.0f * shade);
                d[0] = static_cast<unsigned char>(130.0f * shade);
                d[1] = static_cast<unsigned char>(10.0f * shade);
                d[2] = static_cast<unsigned char>(10.0f * shade);
                // The alpha of 221 makes the disc slightly see-through when Replay blends it.
                b[3] = d[3] = 221;
            }
        }
    }
};

// The function-local static builds both tables once, on the first call, which C++ makes
// thread-safe.
const IndicatorIcons& Icons() {
    static const IndicatorIcons icons;
    return icons;
}

}  // namespace

int VTGetNextUniqueID() {
    // Wraps through unsigned arithmetic; stamps are compared for equality
    // and ordering of recent changes only.
    g_uniqueIDCounter = static_cast<int>(static_cast<unsigned int>(g_uniqueIDCounter) + 1u);
    return g_uniqueIDCounter;
}

bool VTIsFBOSupported(VTRenderContext* rc) { return FBOExtensions(rc) != nullptr; }

VTFlipbookAnimTexturePtrArray::~VTFlipbookAnimTexturePtrArray() { Clear(); }

// ---------------------------------------------------------------------------
// VTFrameBufferObject

bool VTFrameBufferObject::Create(VTRenderContext* rc) {
    // Idempotent: a wrapper that already has a name returns true without making another; false
    // when FBOs are unsupported or GL hands back name 0.
    VTOGLExtensions* ext = FBOExtensions(rc);
    if (!ext) return false;
    if (m_uName != 0) return true;
    GLuint name = 0;
    ext->glGenFramebuffersEXT(1, &name);
    m_uName = name;
    return m_uName != 0;
}

// Succeeds with nothing to do when no name is held.
bool VTFrameBufferObject::Delete(VTRenderContext* rc) {
    VTOGLExtensions* ext = FBOExtensions(rc);
    if (!ext) return false;
    if (m_uName == 0) return true;
    GLuint name = m_uName;
    ext->glDeleteFramebuffersEXT(1, &name);
    m_uName = 0;
    return true;
}

// Name 0 is never reported as bound, even while the window framebuffer is bound.
bool VTFrameBufferObject::IsBound() const { return m_uName != 0 && CurrentFramebuffer() == m_uName; }

bool VTFrameBufferObject::Bind(VTRenderContext* rc) {
    VTOGLExtensions* ext = FBOExtensions(rc);
    if (!ext) return false;
    // When the object is already bound nothing changes, and the binding saved by the outer Bind
    // survives for Unbind to restore.
    const GLuint current = CurrentFramebuffer();
    if (current == m_uName) return true;
    ext->glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, m_uName);
    // Saved only after a bind that changed something; for example, binding from the window
    // framebuffer saves 0, and Unbind(true) later binds 0 again.
    m_uSavedBinding = current;
    return true;
}

bool VTFrameBufferObject::Unbind(VTRenderContext* rc, bool restore) {
    VTOGLExtensions* ext = FBOExtensions(rc);
    if (!ext) return false;
    if (restore) {
        // The saved binding is cleared afterwards, so a second Unbind(true) binds framebuffer 0.
        if (m_uSavedBinding != m_uName) ext->glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, m_uSavedBinding);
    } else {
        ext->glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    }
    m_uSavedBinding = 0;
    return true;
}

bool VTFrameBufferObject::AttachColorTexture(VTRenderContext* rc, unsigned int texture) {
    VTOGLExtensions* ext = FBOExtensions(rc);
    if (!ext) return false;
    // Binds only for the attach: if it was not bound before, the old binding is restored; if it
    // was, as in BeginRecord, it stays bound and its saved binding stays untouched.
    const bool wasBound = IsBound();
    if (!Bind(rc)) return false;
    ext->glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, texture, 0);
    if (!wasBound) Unbind(rc, true);
    return true;
}

bool VTFrameBufferObject::AttachDepthRenderbuffer(VTRenderContext* rc, unsigned int renderbuffer) {
    VTOGLExtensions* ext = FBOExtensions(rc);
    if (!ext) return false;
    const bool wasBound = IsBound();
    if (!Bind(rc)) return false;
    ext->glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, renderbuffer);
    if (!wasBound) Unbind(rc, true);
    return true;
}

// ---------------------------------------------------------------------------
// VTRenderBufferObject

bool VTRenderBufferObject::Create(VTRenderContext* rc, int width, int height) {
    VTOGLExtensions* ext = FBOExtensions(rc);
    if (!ext) return false;
    // An existing name is reused and only its storage is specified again, so calling Create again
    // with a new size resizes it.
    if (m_uName == 0) {
        GLuint name = 0;
        ext->glGenRenderbuffersEXT(1, &name);
        m_uName = name;
        if (m_uName == 0) return false;
    }
    ext->glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, m_uName);
    ext->glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_DEPTH_COMPONENT24, width, height);
    // Leaves renderbuffer 0 bound rather than whatever was bound before.
    ext->glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
    return true;
}

bool VTRenderBufferObject::Delete(VTRenderContext* rc) {
    VTOGLExtensions* ext = FBOExtensions(rc);
    if (!ext) return false;
    if (m_uName == 0) return true;
    GLuint name = m_uName;
    ext->glDeleteRenderbuffersEXT(1, &name);
    m_uName = 0;
    return true;
}

bool VTCreateDepthFramebuffer(VTRenderContext* rc, int width, int height, VTFrameBufferObject** framebuffer,
                              VTRenderBufferObject** depthBuffer) {
    *framebuffer = nullptr;
    *depthBuffer = nullptr;
    // The outputs are nulled first, so the caller sees null pointers on any failure.
    VTFrameBufferObject* fb = VTNew<VTFrameBufferObject>();
    VTRenderBufferObject* depth = VTNew<VTRenderBufferObject>();
    // Binding right after creation makes the new name a real framebuffer object; the chain stops
    // at the first failing step.
    bool ok = fb && depth && fb->Create(rc) && fb->Bind(rc);
    if (ok) {
        ok = depth->Create(rc, width, height);
        fb->Unbind(rc, true);
    }
    // AttachDepthRenderbuffer binds and restores by itself, so it runs after the earlier Unbind.
    ok = ok && fb->AttachDepthRenderbuffer(rc, depth->GetName());
    // Any failure deletes the GL objects made so far along with both wrappers.
    if (!ok) {
        if (fb) fb->Delete(rc);
        if (depth) depth->Delete(rc);
        delete fb;
        delete depth;
        return false;
    }
    fb->Bind(rc);
    // Draw and read buffers are framebuffer state: setting them to none while bound keeps the
    // depth-only framebuffer complete with no colour attachment; BeginRecord switches drawing to
    // colour attachment 0.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    fb->Unbind(rc, true);
    *framebuffer = fb;
    *depthBuffer = depth;
    return true;
}

void VTDeleteDepthFramebuffer(VTRenderContext* rc, bool current, VTFrameBufferObject** framebuffer,
                              VTRenderBufferObject** depthBuffer) {
    // GL objects are deleted only when the caller says the context is current; the wrappers are
    // always deleted and the pointers nulled, so a second call does nothing.
    if (*framebuffer) {
        if (current && VTIsFBOSupported(rc)) {
            // A bound framebuffer is first switched to framebuffer 0 so that it is not deleted
            // while in use.
            if ((*framebuffer)->IsBound()) (*framebuffer)->Unbind(rc, false);
            (*framebuffer)->Delete(rc);
        }
        delete *framebuffer;
        *framebuffer = nullptr;
    }
    if (*depthBuffer) {
        if (current) (*depthBuffer)->Delete(rc);
        delete *depthBuffer;
        *depthBuffer = nullptr;
    }
}

void VTDrawTextureOverWindow(unsigned int texture, float x0, float x1, const std::function<void()>& then) {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // With identity matrices and this projection, -1 to 1 spans the viewport; x0 and x1 pick a
    // horizontal strip in those units, and Replay passes the full span.
    glOrtho(-1.0, 1.0, -1.0, 1.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();

    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_TEXTURE_2D);
    // The binding before comes back afterwards, so that a draw context's
    // texture cache stays true.
    const GLuint saved = CurrentTexture2D();
    glBindTexture(GL_TEXTURE_2D, texture);
    // The texture is modulated by the current colour: white shows it as stored.
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(x0, -1.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(x1, -1.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(x1, 1.0f);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(x0, 1.0f);
    glEnd();
    glBindTexture(GL_TEXTURE_2D, saved);
    glDisable(GL_TEXTURE_2D);
    // The callback runs with both matrices still pushed, modelview selected and texturing off, so
    // it can multiply in its own projection.
    if (then) then();

    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    // Depth test and depth writes end up on, and lighting off, whatever they were before the call.
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
}

// ---------------------------------------------------------------------------
// VTTextureParameters and VTFlipbookAnimTexture

VTTextureParameters::VTTextureParameters()
    : minFilter(GL_LINEAR),
      magFilter(GL_LINEAR),
      wrapS(GL_CLAMP),
      wrapT(GL_CLAMP),
      target(GL_TEXTURE_2D),
      level(0),
      internalFormat(GL_RGB),
      border(0),
      format(GL_RGB),
      type(GL_UNSIGNED_BYTE),
      pixels(nullptr) {}

// A new texture starts out of date, so it is never reported as a stored frame.
VTFlipbookAnimTexture::VTFlipbookAnimTexture()
    : m_uName(0), m_uSavedBinding(0), m_bAllocated(false), m_bOutOfDate(true), m_uVersion(0), m_iWidth(0),
      m_iHeight(0) {}

bool VTFlipbookAnimTexture::Create(int width, int height, const VTTextureParameters& p) {
    if (width <= 0 || height <= 0) return false;
    // The proxy query reports width 0 when the implementation cannot hold a texture of this size
    // and format, so the call fails before any name is made.
    glTexImage2D(GL_PROXY_TEXTURE_2D, p.level, p.internalFormat, width, height, p.border, p.format, p.type, nullptr);
    GLint proxyWidth = 0;
    glGetTexLevelParameteriv(GL_PROXY_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &proxyWidth);
    if (proxyWidth == 0) return false;

    GLuint name = 0;
    glGenTextures(1, &name);
    if (name == 0) return false;
    m_uName = name;

    const GLuint saved = CurrentTexture2D();
    glBindTexture(GL_TEXTURE_2D, m_uName);
    glTexParameteri(p.target, GL_TEXTURE_MIN_FILTER, p.minFilter);
    glTexParameteri(p.target, GL_TEXTURE_MAG_FILTER, p.magFilter);
    glTexParameteri(p.target, GL_TEXTURE_WRAP_S, p.wrapS);
    glTexParameteri(p.target, GL_TEXTURE_WRAP_T, p.wrapT);
    glTexImage2D(p.target, p.level, p.internalFormat, width, height, p.border, p.format, p.type, p.pixels);
    // The caller's 2D texture binding is put back, so a draw context's texture cache stays true.
    if (saved != m_uName) glBindTexture(GL_TEXTURE_2D, saved);

    m_bAllocated = true;
    // Out of date until a recording fills it.
    m_bOutOfDate = true;
    m_iWidth = width;
    m_iHeight = height;
    return true;
}

// Resets version and size as well, so IsFrameStored fails for a deleted frame; returns true even
// when there was no texture.
bool VTFlipbookAnimTexture::Delete() {
    if (m_uName != 0) {
        GLuint name = m_uName;
        glDeleteTextures(1, &name);
        m_uName = 0;
        m_bAllocated = false;
        m_bOutOfDate = true;
        m_uVersion = 0;
        m_iWidth = m_iHeight = 0;
    }
    return true;
}

bool VTFlipbookAnimTexture::IsBound() const { return m_uName != 0 && CurrentTexture2D() == m_uName; }

bool VTFlipbookAnimTexture::Bind() {
    const GLuint current = CurrentTexture2D();
    if (current != m_uName) {
        m_uSavedBinding = current;
        glBindTexture(GL_TEXTURE_2D, m_uName);
    }
    return true;
}

bool VTFlipbookAnimTexture::Unbind(bool restore) {
    if (restore) {
        if (m_uSavedBinding != m_uName) glBindTexture(GL_TEXTURE_2D, m_uSavedBinding);
    } else {
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    m_uSavedBinding = 0;
    return true;
}

VTFlipbookAnimTexture* VTNewTargetTexture(int width, int height) {
    VTFlipbookAnimTexture* texture = VTNew<VTFlipbookAnimTexture>();
    if (!texture) return nullptr;
    VTTextureParameters parameters;
    // Nearest filtering, with no pixel data, so the contents stay undefined until a frame is
    // recorded.
    parameters.minFilter = GL_NEAREST;
    parameters.magFilter = GL_NEAREST;
    parameters.internalFormat = GL_RGB8;
    if (texture->Create(width, height, parameters)) return texture;
    texture->Delete();
    delete texture;
    return nullptr;
}

// ---------------------------------------------------------------------------
// VTFlipbookAnimation

VTFlipbookAnimation::VTFlipbookAnimation()
    : m_pFramebuffer(nullptr), m_pDepthBuffer(nullptr), m_iWidth(0), m_iHeight(0), m_iRecordingFrame(-1),
      m_enabled(false) {}

VTFlipbookAnimation::~VTFlipbookAnimation() {
    // The GL objects belong to a render context that is gone by now (the
    // draw context frees the flipbook while it still has one); only the
    // wrappers are left to delete.
    delete m_pFramebuffer;
    delete m_pDepthBuffer;
}

bool VTFlipbookAnimation::IsSupported(VTRenderContext* rc) {
    // Stereo contexts are excluded.
    return rc && !rc->IsStereo() && VTIsFBOSupported(rc);
}

bool VTFlipbookAnimation::Enable(VTRenderContext* rc, bool on) {
    // Switching on only sets the flag after the support check; frames come from Allocate, Resize
    // or SetFrameCount. Switching off frees everything.
    if (on) {
        if (!IsSupported(rc)) return false;
        m_enabled = true;
        return true;
    }
    Free(rc);
    return true;
}

void VTFlipbookAnimation::Free(VTRenderContext* rc) {
    // If the context cannot be made current, GL objects are left alone and only the wrappers and
    // bookkeeping are dropped.
    const bool current = rc && rc->MakeCurrent();
    VTDeleteDepthFramebuffer(rc, current, &m_pFramebuffer, &m_pDepthBuffer);
    for (int i = 0; i < m_frames.GetNumItems(); ++i) {
        VTFlipbookAnimTexture* frame = m_frames.GetAt(i);
        if (frame && current) frame->Delete();
    }
    m_frames.Clear();
    m_iWidth = m_iHeight = 0;
    m_iRecordingFrame = -1;
    m_enabled = false;
}

bool VTFlipbookAnimation::Allocate(VTRenderContext* rc, int count, int width, int height) {
    if (!rc || !rc->MakeCurrent()) return false;
    // Unchanged count and size keep the textures and only mark every frame out of date, which
    // forces re-recording without reallocation.
    if (count == m_frames.GetNumItems() && width == m_iWidth && height == m_iHeight) {
        InvalidateAll();
        return true;
    }
    // Otherwise everything is freed first; for example, Resize to 800 x 600 with 10 frames of 640
    // x 480 makes one new 800 x 600 depth framebuffer and ten new textures. Any later failure
    // leaves the flipbook empty and disabled.
    Free(rc);
    if (count < 0 || width <= 0 || height <= 0) return false;
    if (!VTCreateDepthFramebuffer(rc, width, height, &m_pFramebuffer, &m_pDepthBuffer)) return false;

    for (int i = 0; i < count; ++i) {
        VTFlipbookAnimTexture* frame = VTNewTargetTexture(width, height);
        if (!frame || m_frames.Add(frame) < 0) {
            if (frame) frame->Delete();
            delete frame;
            Free(rc);
            return false;
        }
    }

    m_iWidth = width;
    m_iHeight = height;
    // Free cleared the flag, so a successful allocation switches the flipbook on again when
    // supported.
    if (IsSupported(rc)) m_enabled = true;
    return true;
}

bool VTFlipbookAnimation::Resize(VTRenderContext* rc, int width, int height) {
    return Allocate(rc, m_frames.GetNumItems(), width, height);
}

bool VTFlipbookAnimation::SetFrameCount(VTRenderContext* rc, int count) {
    // A count of 0 or less frees and disables. A positive count before any size was set fails,
    // because width 0 is rejected.
    if (count <= 0) {
        Free(rc);
        return true;
    }
    return Allocate(rc, count, m_iWidth, m_iHeight);
}

VTFlipbookAnimTexture* VTFlipbookAnimation::GetFrame(int index) const {
    // Index -1, the idle recording index, also yields null.
    if (index < 0 || index >= m_frames.GetNumItems()) return nullptr;
    return m_frames.GetAt(index);
}

void VTFlipbookAnimation::InvalidateAll() {
    for (int i = 0; i < m_frames.GetNumItems(); ++i) m_frames.GetAt(i)->SetOutOfDate(true);
}

bool VTFlipbookAnimation::SetFrameDirty(int index, bool outOfDate) {
    VTFlipbookAnimTexture* frame = GetFrame(index);
    if (!frame) return false;
    frame->SetOutOfDate(outOfDate);
    return true;
}

bool VTFlipbookAnimation::IsFrameStored(int index, unsigned int version) const {
    const VTFlipbookAnimTexture* frame = GetFrame(index);
    // A frame recorded with version 5 counts as stored for requests of 3 or 5 but not 6.
    return frame && frame->IsAllocated() && !frame->IsOutOfDate() && frame->GetVersion() >= version;
}

bool VTFlipbookAnimation::BeginRecord(VTRenderContext* rc, int index, unsigned int version) {
    VTFlipbookAnimTexture* frame = GetFrame(index);
    if (!frame || !m_pFramebuffer) return false;
    // Bound before the attach, so AttachColorTexture keeps it bound, and the binding saved here is
    // the one EndRecord restores.
    m_pFramebuffer->Bind(rc);
    // Saves viewport and draw buffer; EndRecord pops them. A false return pushes nothing, so
    // EndRecord must follow only a true BeginRecord.
    glPushAttrib(GL_VIEWPORT_BIT | GL_COLOR_BUFFER_BIT);
    glViewport(0, 0, m_iWidth, m_iHeight);
    m_pFramebuffer->AttachColorTexture(rc, frame->GetName());
    glDrawBuffer(GL_COLOR_ATTACHMENT0_EXT);
    m_iRecordingFrame = index;
    // The version is set at the start; the frame becomes usable only when EndRecord clears its
    // out-of-date flag.
    frame->SetVersion(version);
    return true;
}

bool VTFlipbookAnimation::EndRecord(VTRenderContext* rc, bool outOfDate) {
    // Popped before unbinding, which restores the viewport and draw buffer in effect before the
    // recording.
    glPopAttrib();
    if (m_pFramebuffer && VTIsFBOSupported(rc)) m_pFramebuffer->Unbind(rc, true);
    if (VTFlipbookAnimTexture* frame = GetFrame(m_iRecordingFrame)) frame->SetOutOfDate(outOfDate);
    m_iRecordingFrame = -1;
    return true;
}

bool VTFlipbookAnimation::Replay(VTRenderContext* rc, int index, bool showIndicator) {
    VTFlipbookAnimTexture* frame = GetFrame(index);
    if (!frame) return false;
    // Restores the binding saved at recording, or framebuffer 0 once EndRecord has cleared it, so
    // the frame is drawn outside the flipbook's framebuffer.
    if (m_pFramebuffer) m_pFramebuffer->Unbind(rc, true);
    const int width = m_iWidth, height = m_iHeight;
    VTDrawTextureOverWindow(frame->GetName(), -1.0f, 1.0f, [showIndicator, index, width, height] {
        if (!showIndicator) return;
        // Maps flipbook pixels 0 to width - 1 onto the viewport; the 14-pixel icon at width - 19
        // covers columns width - 19 to width - 6, leaving 5 pixels to the right and top edges
        // (columns 621 to 634 for width 640).
        glOrtho(0.0, width - 1.0, 0.0, height - 1.0, -1.0, 1.0);
        glRasterPos2i(width - 19, height - 19);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        const IndicatorIcons& icons = Icons();
        // Even frames show the bright icon and odd frames the dark one, so replaying a sequence
        // makes it blink.
        glDrawPixels(ICON_SIZE, ICON_SIZE, GL_RGBA, GL_UNSIGNED_BYTE, (index % 2 == 0) ? icons.bright : icons.dark);
        glDisable(GL_BLEND);
    });
    return true;
}
