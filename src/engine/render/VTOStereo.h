// Drawing a view for two eyes: the off-axis eye projections of a
// quad-buffered (stereo) pixel format, and side by side, each eye rendered at
// half the view's width into its own texture and composed in the window.
#pragma once

#include "VTODefs.h"
#include "VTOObject.h"
#include "VTOVector.h"

class VTDrawContext;
class VTRenderContext;
class VTView;
class VTViewSettings;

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

private:
    bool m_enabled;
    int m_focusMode;
    float m_focalDistance;
    VTVector m_focusPoint;
    float m_eyeSeparation;
    float m_frustumShift;
    VTViewSettings* m_pOwner;
};

// Side-by-side stereo of a view's draw context.
class VTSideBySideStereo {
public:
    VTSideBySideStereo();
    virtual ~VTSideBySideStereo();
    VTSideBySideStereo(const VTSideBySideStereo&) = delete;
    VTSideBySideStereo& operator=(const VTSideBySideStereo&) = delete;

    bool IsEnabled() const { return m_enabled; }
    // Whether rc can host side-by-side stereo.
    static bool IsSupported(VTRenderContext* rc);
    // On: false unless rc can host it; off: frees it (true).
    bool Enable(VTRenderContext* rc, bool on);
    // Deletes the eye textures and the framebuffer made in rc.
    void Free(VTRenderContext* rc);

    // The eye targets of width x height (Resize does the same).
    bool Allocate(VTRenderContext* rc, int width, int height);
    bool Resize(VTRenderContext* rc, int width, int height);
    void GetSize(int* width, int* height) const;
    // Drawing goes into the left or right eye's target between the two.
    void BeginEye(VTRenderContext* rc, bool left);
    void EndEye(VTRenderContext* rc);
    // Puts both eyes into the window.
    void DrawBothEyes(VTRenderContext* rc);

protected:
    bool m_enabled;
};
