// Framebuffer objects, render buffers and the flipbook of a view's draw
// context; also the engine-wide unique-ID counter that views and frame sets
// stamp their changes with.
//
// The framebuffer and renderbuffer operations take the render context, which
// must be current, and fail when its extension table has no framebuffer
// objects. The texture operations work on whatever context is current.
#pragma once

#include <functional>

#include "VTODefs.h"
#include "VTOTemplateArray.h"

class VTRenderContext;

// A process-wide counter starting at 0; returns its incremented value, so the
// first ID is 1. Not guarded against concurrent use (GUI thread only).
int VTGetNextUniqueID();

// False for a null context, else whether its extension table has
// framebuffer objects.
bool VTIsFBOSupported(VTRenderContext* rc);

// A framebuffer object.
class VTFrameBufferObject {
public:
    VTFrameBufferObject() : m_uName(0), m_uSavedBinding(0) {}
    virtual ~VTFrameBufferObject() {}
    VTFrameBufferObject(const VTFrameBufferObject&) = delete;
    VTFrameBufferObject& operator=(const VTFrameBufferObject&) = delete;

    bool Create(VTRenderContext* rc);
    bool Delete(VTRenderContext* rc);
    bool IsBound() const;
    // Binds this framebuffer; the one bound before becomes the saved binding
    // (kept when this one is bound already).
    bool Bind(VTRenderContext* rc);
    // restore: binds the saved binding (when it is not this one); else 0.
    bool Unbind(VTRenderContext* rc, bool restore);
    bool AttachColorTexture(VTRenderContext* rc, unsigned int texture);
    bool AttachDepthRenderbuffer(VTRenderContext* rc, unsigned int renderbuffer);

    unsigned int GetName() const { return m_uName; }
    unsigned int GetSavedBinding() const { return m_uSavedBinding; }

private:
    unsigned int m_uName;
    unsigned int m_uSavedBinding;
};

// A 24-bit depth renderbuffer.
class VTRenderBufferObject {
public:
    VTRenderBufferObject() : m_uName(0) {}
    virtual ~VTRenderBufferObject() {}
    VTRenderBufferObject(const VTRenderBufferObject&) = delete;
    VTRenderBufferObject& operator=(const VTRenderBufferObject&) = delete;

    bool Create(VTRenderContext* rc, int width, int height);
    bool Delete(VTRenderContext* rc);
    unsigned int GetName() const { return m_uName; }

private:
    unsigned int m_uName;
};

// The description from which a texture is made.
struct VTTextureParameters {
    VTTextureParameters();

    int minFilter;
    int magFilter;
    int wrapS;
    int wrapT;
    int target;
    int level;
    int internalFormat;
    int border;
    int format;
    int type;
    const void* pixels;
};

// The framebuffer of an off-screen pass: a new framebuffer with a new 24-bit
// depth renderbuffer of width x height attached and its draw and read
// buffers set to GL_NONE (the colour target is attached per pass). The
// binding is restored. False, with nothing made, on failure.
bool VTCreateDepthFramebuffer(VTRenderContext* rc, int width, int height, VTFrameBufferObject** framebuffer,
                              VTRenderBufferObject** depthBuffer);

// Deletes a framebuffer and depth buffer of VTCreateDepthFramebuffer: the
// OpenGL objects when `current` (rc current, the framebuffer unbound first
// when it is bound), the wrappers always; both pointers become null.
void VTDeleteDepthFramebuffer(VTRenderContext* rc, bool current, VTFrameBufferObject** framebuffer,
                              VTRenderBufferObject** depthBuffer);

// Draws a texture over the window's columns from x0 to x1 (in -1 to 1, the
// whole height) as it is stored: unlit, white, without depth test or depth
// writes. `then` draws more in the same set-up (the window from -1 to 1 in
// both directions, the model-view current). The matrices and the texture
// binding are restored afterwards; lighting and 2D texturing are left off,
// depth test and depth writes on.
void VTDrawTextureOverWindow(unsigned int texture, float x0, float x1, const std::function<void()>& then = {});

// A 2D texture with its allocation state.
class VTFlipbookAnimTexture {
public:
    VTFlipbookAnimTexture();
    virtual ~VTFlipbookAnimTexture() {}
    VTFlipbookAnimTexture(const VTFlipbookAnimTexture&) = delete;
    VTFlipbookAnimTexture& operator=(const VTFlipbookAnimTexture&) = delete;

    // False when the proxy test refuses the size or no name is given.
    bool Create(int width, int height, const VTTextureParameters& parameters);
    bool Delete();
    bool IsBound() const;
    bool Bind();
    bool Unbind(bool restore);

    bool IsAllocated() const { return m_bAllocated; }
    void GetSize(int* width, int* height) const {
        if (width) *width = m_iWidth;
        if (height) *height = m_iHeight;
    }
    int GetWidth() const { return m_iWidth; }
    int GetHeight() const { return m_iHeight; }
    unsigned int GetName() const { return m_uName; }
    bool IsOutOfDate() const { return m_bOutOfDate; }
    void SetOutOfDate(bool outOfDate) { m_bOutOfDate = outOfDate; }
    unsigned int GetVersion() const { return m_uVersion; }
    void SetVersion(unsigned int version) { m_uVersion = version; }

private:
    unsigned int m_uName;
    unsigned int m_uSavedBinding;
    bool m_bAllocated;
    bool m_bOutOfDate;
    unsigned int m_uVersion;
    int m_iWidth;
    int m_iHeight;
};

// A new texture of width x height that a pass renders into (GL_NEAREST,
// GL_RGB8, clamped, no pixels); null when it cannot be made.
VTFlipbookAnimTexture* VTNewTargetTexture(int width, int height);

// The frames of an animation recorded once into textures of a framebuffer
// object and replayed from them. Owned by the draw context of a view.
class VTFlipbookAnimation {
public:
    VTFlipbookAnimation();
    virtual ~VTFlipbookAnimation();
    VTFlipbookAnimation(const VTFlipbookAnimation&) = delete;
    VTFlipbookAnimation& operator=(const VTFlipbookAnimation&) = delete;

    // Whether rc can host a flipbook: not null, not stereo, framebuffer objects.
    static bool IsSupported(VTRenderContext* rc);
    // On: false unless rc can host it; off: frees it (true).
    bool Enable(VTRenderContext* rc, bool on);
    bool IsEnabled() const { return m_enabled; }
    // Deletes the frames and the framebuffer made in rc and switches the
    // flipbook off.
    void Free(VTRenderContext* rc);

    // count frames of width x height, all out of date. The present count and
    // size keep the textures. On failure everything is freed and false.
    bool Allocate(VTRenderContext* rc, int count, int width, int height);
    bool Allocate(VTRenderContext* rc, int count, const int size[2]) { return Allocate(rc, count, size[0], size[1]); }
    bool Resize(VTRenderContext* rc, int width, int height);
    // A count of 0 or less frees everything (true).
    bool SetFrameCount(VTRenderContext* rc, int count);

    int GetFrameCount() const { return m_frames.GetNumItems(); }
    void GetSize(int* width, int* height) const {
        if (width) *width = m_iWidth;
        if (height) *height = m_iHeight;
    }
    int GetWidth() const { return m_iWidth; }
    int GetHeight() const { return m_iHeight; }
    // The texture of a frame; null outside the frames.
    VTFlipbookAnimTexture* GetFrame(int index) const;

    void InvalidateAll();
    // False without frames or with an index outside them.
    bool SetFrameDirty(int index, bool outOfDate);
    // Allocated, not out of date and stored with at least this version.
    bool IsFrameStored(int index, unsigned int version) const;

    // Directs drawing into the frame's texture (false for a frame outside
    // the flipbook); the scene is then drawn normally.
    bool BeginRecord(VTRenderContext* rc, int index, unsigned int version);
    // Back to the framebuffer bound before; the frame keeps the given state.
    bool EndRecord(VTRenderContext* rc, bool outOfDate);
    bool CancelRecord(VTRenderContext* rc) { return EndRecord(rc, true); }
    bool IsRecording() const { return m_iRecordingFrame >= 0; }
    // Draws the frame's texture over the whole viewport, with the recording
    // indicator when asked (false for a frame outside the flipbook).
    bool Replay(VTRenderContext* rc, int index, bool showIndicator);

protected:
    VTFlipbookAnimTexturePtrArray m_frames;
    VTFrameBufferObject* m_pFramebuffer;
    VTRenderBufferObject* m_pDepthBuffer;
    int m_iWidth;
    int m_iHeight;
    int m_iRecordingFrame;
    bool m_enabled;
};
