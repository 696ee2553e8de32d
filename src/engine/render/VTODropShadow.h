// The drop shadow of a view: a soft shadow of the model on a floor. Every
// frame the model is drawn once more, flat in the shadow colour, from a camera
// above it into a square texture; the texture is then drawn as a quad below
// the model, blurred by a generated mean filter when framebuffer objects are
// available. The settings record of the view owns one shadow; its OpenGL
// resources live in a context object of the view's draw context.
#pragma once

#include <cfloat>
#include <cstddef>

#include "VTODrawContext.h"
#include "VTOObject.h"
#include "VTOTypes.h"
#include "VTOVector.h"

class VTFlipbookAnimTexture;
class VTFrame;
class VTFrameBufferObject;
class VTMirrorHandler;
class VTRenderBufferObject;
class VTRenderContext;
class VTView;
class VTViewSettings;
struct VTTextureParameters;

// The OpenGL resources of the shadow in one render context: the shadow
// texture with its framebuffer and depth buffer, the read-back buffer of the
// copy pass, the kernel width of the assembled blur program and the IDs of
// the two clip planes the shadow keeps in the frame set's manager.
class VTDropShadowContext : public VTContextObject {
public:
    enum { KEY = 1, TYPE_CODE = 103, BASE_KERNEL_WIDTH = 25 };

    explicit VTDropShadowContext(int key);
    ~VTDropShadowContext() override;

    void ReleaseContext(VTRenderContext* rc) override { ReleaseResources(rc); }
    int GetType() const override { return TYPE_CODE; }

    VTViewSettings* GetOwner() const { return m_pOwner; }
    void SetOwner(VTViewSettings* owner) { m_pOwner = owner; }

    // Makes the targets of a pass of width x height, with or without the
    // framebuffer; what is there in another size or mode is released first.
    // Any failure releases everything and gives false.
    bool Prepare(VTRenderContext* rc, int width, int height, bool withFramebuffer);
    // Deletes the framebuffer, depth buffer, texture, its parameters and the
    // read-back buffer (the OpenGL objects only while rc can be made current).
    void ReleaseResources(VTRenderContext* rc);
    // Removes the model plane (0) or the shadow-model plane (1) from the
    // clip-plane manager of the view's current frame set, switching the
    // shadow-model plane off in OpenGL first; the stored ID becomes -1.
    void RemoveClipPlane(int which);

    VTFrameBufferObject* GetFramebuffer() const { return m_pFramebuffer; }
    VTFlipbookAnimTexture* GetShadowTexture() const { return m_pTexture; }
    // The read-back buffer, grown to at least size bytes; null when it
    // cannot grow.
    VTubyte* GetReadBackBuffer(size_t size);

    int GetKernelWidth() const { return m_iKernelWidth; }
    void SetKernelWidth(int width) { m_iKernelWidth = width; }
    int GetBaseKernelWidth() const { return m_iBaseKernelWidth; }
    int GetClipPlaneID(int which) const { return which == 0 ? m_iModelClipPlaneID : m_iShadowModelClipPlaneID; }
    void SetClipPlaneID(int which, int id) { (which == 0 ? m_iModelClipPlaneID : m_iShadowModelClipPlaneID) = id; }

private:
    VTViewSettings* m_pOwner;                    // not owned
    VTFrameBufferObject* m_pFramebuffer;         // owned
    VTRenderBufferObject* m_pDepthBuffer;        // owned
    VTFlipbookAnimTexture* m_pTexture;           // owned
    VTTextureParameters* m_pTextureParameters;  // owned
    VTubyte* m_pReadBack;                        // owned
    size_t m_readBackSize;
    int m_iKernelWidth;  // of the assembled blur program, 0 none
    int m_iBaseKernelWidth;
    int m_iModelClipPlaneID;
    int m_iShadowModelClipPlaneID;
};

class VTDropShadow : public VTObject {
public:
    // Placements.
    enum { FOLLOW_MODEL = 0, BELOW_MODEL = 1, BOTTOM = 2 };
    // Render modes.
    enum { RENDER_COPY = 0, RENDER_FRAMEBUFFER = 1, RENDER_AUTOMATIC = 2 };
    // The clip planes.
    enum { MODEL_CLIP_PLANE = 0, SHADOW_MODEL_CLIP_PLANE = 1 };
    // The blur program in the draw context's shader list.
    enum { BLUR_PROGRAM_ID = 10002 };

    VTDropShadow();
    ~VTDropShadow() override;
    VTDropShadow(const VTDropShadow&) = delete;
    VTDropShadow& operator=(const VTDropShadow&) = delete;

    // Setters: false, changing nothing, when the value is the stored one;
    // otherwise the value is stored and the view marked changed. Switching
    // the shadow off removes both clip planes, switching the model clip off
    // the model plane. The fixed distance compares fuzzily and is stored as
    // its absolute value (undefined stays undefined).
    bool SetEnabled(bool on);
    bool SetType(int type);
    bool SetColor(const VTColorUbyte& color);
    bool SetFixedDistance(float distance);
    bool SetClipModel(bool on);
    bool SetClipShadowModel(bool on);
    bool SetOverlayModelOnShadow(bool on);

    bool IsEnabled() const { return m_enabled; }
    int GetType() const { return m_type; }
    const VTColorUbyte& GetColor() const { return m_color; }
    float GetFixedDistance() const { return m_fixedDistance; }
    bool GetClipModel() const { return m_clipModel; }
    bool GetClipShadowModel() const { return m_clipShadowModel; }
    bool GetOverlayModelOnShadow() const { return m_overlayModelOnShadow; }

    // The values without setter.
    int GetRenderMode() const { return m_renderMode; }
    int GetBlur() const { return m_blur; }
    float GetOffsetFactor() const { return m_offsetFactor; }
    int GetMaxTextureSize() const { return m_maxTextureSize; }
    float GetScale() const { return m_scale; }
    // The shadow quad of the last pass (c0 to c3), undefined when it gave none.
    const VTVector& GetQuadCorner(int i) const { return m_quadCorners[i & 3]; }
    bool IsQuadValid() const;
    bool IsAlphaAvailable() const { return m_alphaAvailable; }

    VTViewSettings* GetOwner() const { return m_pOwner; }
    void SetOwner(VTViewSettings* owner) { m_pOwner = owner; }

    // The shadow pass of a view (before its scene): the casters into the
    // shadow texture. False when no shadow is drawn this frame.
    bool RenderShadowTexture(VTView* view);
    // The shadow quad in the scene.
    void DrawShadow(VTDrawContext* dc);
    // Adds (add) or takes away the model plane (0) or the shadow-model plane
    // (1) through the current quad; false when no plane was set.
    bool UpdateClipPlane(int which, VTDrawContext* dc, bool add);
    // A new context object with the key for the draw context, which takes it.
    VTDropShadowContext* CreateContextObject(VTDrawContext* dc, int key);

    // Starts the mean filter of the current blur strength (assembling it when
    // its kernel width or the texture size changed); false when the program
    // is not in use afterwards. Nothing for another program ID.
    bool BindBlurProgram(VTDrawContext* dc, VTDropShadowContext* context, int programID);
    // Ends the use of the program when it is in use in the draw context's
    // render context.
    void UnbindBlurProgram(VTDrawContext* dc, VTDropShadowContext* context, int programID);
    // The fragment shader of a mean filter of kernelWidth x kernelWidth
    // texels of texelStep each.
    static void GenerateMeanFilterShader(VTString& out, float texelStep, int kernelWidth);

protected:
    // In the order of the record; render mode, blur, offset factor, maximum
    // texture size and scale keep their initial values.
    bool m_enabled;
    int m_type;
    int m_renderMode;
    int m_blur;
    float m_offsetFactor;
    float m_fixedDistance;
    VTColorUbyte m_color;
    VTViewSettings* m_pOwner;  // not owned
    int m_maxTextureSize;
    float m_scale;
    bool m_clipModel;
    bool m_clipShadowModel;
    bool m_overlayModelOnShadow;
    VTVector m_quadCorners[4];
    bool m_alphaAvailable;

private:
    struct Pass;

    VTView* GetView() const;
    void SetViewChanged();
    // Stores a new value and marks the view changed; false for the stored one.
    template <class T>
    bool Store(T& member, const T& value) {
        if (member == value) return false;
        member = value;
        SetViewChanged();
        return true;
    }
    VTDropShadowContext* FindContextObject(VTDrawContext* dc) const;
    // 2 becomes 1 with framebuffer objects in rc, else 0.
    int ResolveRenderMode(VTRenderContext* rc) const;
    bool ComputeCamera(Pass& pass);
    bool ComputeQuad(Pass& pass);
    bool BeginShadowPass(Pass& pass);
    void DrawCasters(Pass& pass);
    void DrawCasterFrame(VTDrawContext* dc, VTFrame* frame, const VTMirrorHandler* mirror);
    void EndShadowPass(Pass& pass);
};
