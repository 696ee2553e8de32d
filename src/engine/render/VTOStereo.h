// Drawing a view for two eyes: the off-axis eye projections of a
// quad-buffered (stereo) pixel format, and side by side, each eye rendered at
// half the view's width into its own texture and composed in the window.
#pragma once

#include "VTODefs.h"
#include "VTOObject.h"
#include "VTOTypes.h"
#include "VTOVector.h"

class VTDrawContext;
class VTFlipbookAnimTexture;
class VTFrameBufferObject;
class VTRenderBufferObject;
class VTRenderContext;
class VTView;
class VTViewSettings;

// The eye's frustum window: the window with g added to left and right, where
// s = w x (focal / near) x 0.07 x separation x 0.5 (w the window's width,
// negative for the left eye) is the eye's offset and g = -(shift x s) x
// (near / focal); eyeOffset receives s (may be null).
VTFloatRect VTStereoShiftFrustum(bool rightEye, float nearDistance, const VTFloatRect& window, float focalDistance,
                                 float separationFactor, float shiftFactor, float* eyeOffset);

// The stereo settings of one view, owned by the view's settings record.
class VTStereo : public VTObject {
public:
    // How the focal distance is found.
    enum { FOCUS_FIXED_DISTANCE = 0, FOCUS_FIXED_POINT = 1, FOCUS_ROTATION_POINT = 2 };

    VTStereo()
        : m_enabled(false),
          m_focusMode(FOCUS_ROTATION_POINT),
          m_focalDistance(1.0f),
          m_focusPoint(0.0f, 0.0f, 0.0f),
          m_eyeSeparation(1.0f),
          m_frustumShift(1.0f),
          m_pOwner(nullptr) {
        SetClassTag("VTStereo");
    }
    ~VTStereo() override {}
    VTStereo(const VTStereo&) = delete;
    VTStereo& operator=(const VTStereo&) = delete;

    bool IsEnabled() const { return m_enabled; }
    int GetFocusMode() const { return m_focusMode; }
    float GetFocalDistance() const { return m_focalDistance; }
    const VTVector& GetFocusPoint() const { return m_focusPoint; }
    float GetEyeSeparationFactor() const { return m_eyeSeparation; }
    float GetFrustumShiftFactor() const { return m_frustumShift; }
    VTViewSettings* GetOwner() const { return m_pOwner; }
    void SetOwner(VTViewSettings* owner) { m_pOwner = owner; }

    // Selects the eye's buffer (unless side by side), saves the projection
    // and model-view matrices and, with apply, shifts the eye.
    void BeginEye(bool right, VTView* view, VTDrawContext* dc, bool apply);
    // Restores both matrices and the back (or front) buffer.
    void EndEye(VTView* view, VTDrawContext* dc);

    // The eye's frustum window, with the view's near distance, the eye's
    // offset and the focal distance (outputs may be null).
    VTFloatRect ComputeEyeFrustum(bool right, const VTView* view, float* nearDistance, float* eyeOffset,
                                  float* focalDistance) const;
    // Loads the eye's projection and shifts the model-view to the eye.
    void ApplyEyeProjection(bool right, const VTView* view, VTDrawContext* dc) const;

protected:
    bool m_enabled;
    int m_focusMode;
    float m_focalDistance;
    VTVector m_focusPoint;
    float m_eyeSeparation;
    float m_frustumShift;
    VTViewSettings* m_pOwner;

private:
    // The draw context's projection when the eye began, which popping the
    // matrices gives back to OpenGL.
    VTFloatRect m_savedWindow;
    float m_savedNear = 0.0f;
    float m_savedFar = 0.0f;
    VTubyte m_savedKind = 255;
};

// Side-by-side stereo of a view's draw context.
class VTSideBySideStereo {
public:
    VTSideBySideStereo();
    virtual ~VTSideBySideStereo();
    VTSideBySideStereo(const VTSideBySideStereo&) = delete;
    VTSideBySideStereo& operator=(const VTSideBySideStereo&) = delete;

    bool IsEnabled() const { return m_enabled; }
    // Whether rc can host side-by-side stereo: not null, not a stereo pixel
    // format, framebuffer objects.
    static bool IsSupported(VTRenderContext* rc);
    // On: false unless rc can host it; off: frees it (true).
    bool Enable(VTRenderContext* rc, bool on);
    // Deletes the eye textures and the framebuffer made in rc.
    void Free(VTRenderContext* rc);

    // The eye targets of width x height (Resize does the same); the present
    // size keeps them. On failure everything is freed and false.
    bool Allocate(VTRenderContext* rc, int width, int height);
    bool Resize(VTRenderContext* rc, int width, int height);
    void GetSize(int* width, int* height) const;
    // Drawing goes into the left or right eye's target between the two.
    bool BeginEye(VTRenderContext* rc, bool left);
    bool EndEye(VTRenderContext* rc);
    // Draws one eye's texture over its half of the window.
    bool DrawEye(VTRenderContext* rc, bool left);
    // Both eyes: the left, then (when that succeeded) the right.
    bool DrawBothEyes(VTRenderContext* rc);

    VTFlipbookAnimTexture* GetEyeTexture(bool left) const { return left ? m_pLeft : m_pRight; }

protected:
    VTFlipbookAnimTexture* m_pLeft;        // owned
    VTFlipbookAnimTexture* m_pRight;       // owned
    VTRenderBufferObject* m_pDepthBuffer;  // owned
    VTFrameBufferObject* m_pFramebuffer;   // owned
    int m_iWidth;
    int m_iHeight;
    bool m_enabled;
};
