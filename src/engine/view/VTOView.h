// The view: one 3D view of the engine. It keeps a camera (through its
// navigation handler) with a perspective or parallel projection, a viewport
// in the hosting window, counted references to the frame sets it shows with
// the current frame position, its settings record, embedded plots, view text
// items and the objects that draw it (draw context, lighting, animation
// control).
#pragma once

#include <cfloat>

#include "VTOAnimationControl.h"
#include "VTOArray.h"
#include "VTOBoundingBox.h"
#include "VTOObject.h"
#include "VTOString.h"
#include "VTOTemplateArray.h"
#include "VTOTypes.h"
#include "VTOVector.h"
#include "VTOPlot.h"
#include "VTOViewSettings.h"

class VTDrawContext;
class VTFrame;
class VTFrameSet;
class VTLightConfigBase;
class VTNavigationCube;
class VTNavigationHandler;
class VTOpenGLLighting;
class VTPartitionerPlanes;
class VTPartitioner;
class VTPropertyGroup;
class VTDataSet;
class VTRenderContext;
struct VTLookAtSpec;
class VTViewManager;
class VTViewTextManager;
struct VTPickRay;

// A position in a view's frame sets: frame-set index, frame index (-1 none)
// and particle-trace time (FLT_MAX none).
struct VTFramePosition {
    int iFrameSetIndex;
    int iFrameIndex;
    float fParticleTime;

    VTFramePosition() : iFrameSetIndex(-1), iFrameIndex(-1), fParticleTime(FLT_MAX) {}
    VTFramePosition(int frameSetIndex, int frameIndex)
        : iFrameSetIndex(frameSetIndex), iFrameIndex(frameIndex), fParticleTime(FLT_MAX) {}
    void Reset() {
        iFrameSetIndex = -1;
        iFrameIndex = -1;
        fParticleTime = FLT_MAX;
    }
    bool operator==(const VTFramePosition& o) const {
        return iFrameSetIndex == o.iFrameSetIndex && iFrameIndex == o.iFrameIndex && fParticleTime == o.fParticleTime;
    }
    bool operator!=(const VTFramePosition& o) const { return !(*this == o); }
};

// What a view calls to have its host widget repaint it.
class VTViewInvalidateDelegate {
public:
    virtual ~VTViewInvalidateDelegate() {}
    virtual void Invalidate(bool immediate) = 0;
};

class VTView : public VTObject, public VTErrorBase {
public:
    explicit VTView(int viewID);
    ~VTView() override;
    VTView(const VTView&) = delete;
    VTView& operator=(const VTView&) = delete;

    // --- identity --------------------------------------------------------

    int GetID() const { return m_iViewID; }
    // The ID under which the view manager keeps the view; set before adding.
    void SetViewID(int viewID) { m_iViewID = viewID; }
    virtual VTString GetTitle() const { return m_title; }
    // The title is set through the view's property groups.
    void SetTitle(const VTString& title) { m_title = title; }
    virtual void SetDescription(const VTString& description) { m_description = description; }
    virtual VTString GetDescription() const { return m_description; }
    // A new change stamp (also makes stored flipbook frames stale).
    virtual void SetChanged();
    unsigned int GetChangeStamp() const { return m_uChangeStamp; }
    int GetDrawCount() const { return m_iDrawCount; }

    VTViewManager* GetOwner() const { return m_pOwner; }
    void SetOwner(VTViewManager* owner) { m_pOwner = owner; }
    VTViewManager* GetViewManager() const { return m_pOwner; }

    bool IsActive() const { return m_bActive; }
    void SetActive(bool active) { m_bActive = active; }
    bool IsBorderShown() const { return m_bBorderShown; }
    void SetBorderShown(bool shown) { m_bBorderShown = shown; }
    const VTColorUbyte& GetBorderColor() const { return m_borderColor; }
    int GetBorderWidth() const { return m_iBorderWidth; }
    void SetBorderWidth(int width) { m_iBorderWidth = width; }

    void SetInvalidateDelegate(VTViewInvalidateDelegate* delegate) { m_pInvalidateDelegate = delegate; }
    VTViewInvalidateDelegate* GetInvalidateDelegate() const { return m_pInvalidateDelegate; }
    // Asks the host for a repaint; nothing without a render context.
    void Redraw(bool immediate);

    // --- camera and projection --------------------------------------------

    VTNavigationHandler* GetNavigationHandler() const { return m_pNavigationHandler; }
    VTNavigationCube* GetNavigationCube() const { return m_pNavigationCube; }

    bool IsPerspectiveProjection() const { return m_bPerspective; }
    // The camera as eye point, a reference point on the viewing axis and up
    // vector (each optional); false without a navigation handler.
    bool GetViewpoint(VTVector* eye, VTVector* reference, VTVector* up) const;
    // Applies a valid look-at through the navigation handler; false, changing
    // nothing, for an invalid one.
    bool SetViewpoint(const VTLookAtSpec& lookAt);
    void SetPerspectiveProjection(bool perspective, bool redraw);
    void GetClipPlanes(float* nearDistance, float* farDistance) const;
    // False, changing nothing, unless 0 < near < far (FLT_MAX keeps one).
    bool SetClipPlanes(float nearDistance, float farDistance);
    const VTFloatRect& GetFrustum() const { return m_frustum; }
    // Vertical field of view in degrees; the horizontal one when asked.
    float GetFieldOfView(float* horizontal) const;
    float GetAspectRatio() const;
    bool IsAutoClip() const { return m_bAutoClip; }
    void SetAutoClip(bool on) { m_bAutoClip = on; }

    virtual void SetupProjection(VTDrawContext* dc, bool force);
    virtual void SetupModelView(VTDrawContext* dc);
    virtual bool UpdateAutoClip(VTFrameSet* frameSet);
    virtual void ResetView(bool redraw);
    bool ZoomToRectangle(int x0, int y0, int x1, int y1);

    bool HasModelScaling() const;
    const VTVector& GetModelScaleFactors() const { return m_modelScale; }
    void SetModelScaleFactors(const VTVector& factors);
    const VTMatrix4& GetModelScaleMatrix(VTMatrix4& out) const;

    // --- viewport -------------------------------------------------------------

    void SetViewport(int x, int y, int width, int height);
    void GetViewport(int* x, int* y, int* width, int* height) const;
    void GetViewportSize(int* width, int* height) const;

    // --- frame sets and the current position --------------------------------

    // Takes a counted reference; the new index, or -1 when the list cannot grow.
    int AddFrameSet(VTFrameSet* frameSet);
    // Releases every frame set from the index on.
    bool RemoveFrameSets(int first);
    int GetNumFrameSets() const { return m_frameSets.GetNumItems(); }
    VTFrameSet* GetFrameSet(int index) const { return m_frameSets.GetAt(index); }
    int FindFrameSet(int frameSetID) const;
    int GetNumFrames(int frameSetIndex) const;
    VTFrame* GetFrameOfFrameSet(int frameSetIndex, int frameIndex) const;
    VTFrameSet* GetCurrentFrameSet() const;
    VTFrame* GetCurrentFrame() const;
    // Hands the planes and mode to every part of the current frame; false
    // without a current frame or when a part fails.
    bool ClipCurrentFrame(const VTPartitionerPlanes& planes, int mode);
    // Stores all three fields unchanged; true.
    bool SetCurrentFramePosition(const VTFramePosition& position);
    // The same store, from the animation control's position record.
    bool SetAnimationPosition(const VTFramePosition& position);
    const VTFramePosition& GetCurrentFramePosition() const { return m_currentPosition; }
    bool IsValidFramePosition(int frameSetIndex, int frameIndex) const;
    virtual void UpdateCurrentFrameSet();
    bool IsCurrentFrameSetBlocked() const;
    virtual bool GetBoundingBox(VTBoundingBox* box, bool geometry, bool applyScale, bool mirrored) const;

    // --- plots ------------------------------------------------------------------

    int AddPlot(VTPlot* plot);
    int GetNumPlots() const { return m_plots.GetNumItems(); }
    VTPlot* GetPlot(int index) const { return m_plots.GetAt(index); }
    int FindPlot(int plotID) const;

    // --- property groups --------------------------------------------------------

    // Applies the properties present of a view-settings group (class 101) in
    // the group's order, then the clipping distances; false only for a
    // class of 500 or above.
    virtual bool ApplyViewSettings(const VTPropertyGroup& group);
    // Class 101 with user ID 0 the view ID and every property; true.
    virtual bool GetViewSettings(VTPropertyGroup& group) const;
    // Applies a list of groups (sub-groups) of the view's classes in order;
    // embedded plots and curves only when the current frame set's data
    // interface has 2D plots. The first failure ends it (the groups before
    // stay applied) with the error recorded.
    virtual bool ApplyAllPropertyGroups(const VTPropertyGroup& list);
    // Appends the view's groups in their fixed order; false when one cannot
    // be made (the groups before stay in the list).
    virtual bool GetAllPropertyGroups(VTPropertyGroup& list) const;

    // --- rendering objects ----------------------------------------------------

    VTDrawContext* GetDrawContext() const { return m_pDrawContext; }
    VTAnimationControl* GetAnimationControl() { return &m_animationControl; }
    // One tick of the animation control (a running animation goes on while
    // the user navigates).
    void TickAnimation();
    VTViewSettings* GetSettings() { return &m_settings; }
    const VTViewSettings* GetSettings() const { return &m_settings; }
    VTBackground* GetBackground() { return m_settings.GetBackground(); }
    VTViewTextManager* GetTextManager() const { return m_pTextManager; }
    VTOpenGLLighting* GetLighting() const { return m_pLighting; }
    VTRenderContext* SetRenderContext(VTRenderContext* rc);
    VTRenderContext* DetachRenderContext();
    void SwapBuffers(bool finish);
    void SetLightConfig(VTLightConfigBase* config);
    VTLightConfigBase* GetLightConfig() const { return m_pLightConfig; }
    bool IsTwoSidedLighting() const;


    // --- geometric queries ------------------------------------------------------

    bool ComputePickRay(const int point[2], VTPickRay& ray) const;
    bool ComputeScreenClipPlanes(int p[2], int q[2], int kind, VTPartitionerPlanes& planes, bool includeOnPlane);
    // Adds to the set every element of the current frame's parts that the
    // partitioner accepts (its nodes, face by face for solids), among the
    // elements of the sets the frame generator shows
    // (VTFrame::CollectItemsInRegion). False without a current frame or when
    // a part cannot collect.
    bool SelectByPartitioner(const VTPartitioner& partitioner, VTDataSet& set) const;

    // --- drawing ----------------------------------------------------------------

    // Draws the view into its render context and, unless noSwap, swaps the
    // buffers. False when a draw of this view is already running, when the
    // view has no render context (nothing is touched then) or a step failed.
    virtual bool Draw(bool noSwap);
    // The scene in its fixed order: background, logo, the lit model with its
    // decorations, texts, plots and the border. True.
    virtual bool DrawScene(VTDrawContext* dc);
    // Hook called after the current frame set has drawn itself; true.
    virtual bool DrawFrameSets(VTDrawContext* dc, const VTFramePosition& position, bool flag);
    // Hook called with the current position after the current frame set took it; true.
    virtual bool SetCurrentFrame(const VTFramePosition& position);
    // Replays the current animation step from the flipbook, or starts
    // recording it; replayed tells which.
    bool UpdateFlipbookFrame(bool* replayed, bool invalidateAll);
    // Title, description, state information and frame number.
    void DrawStateText(VTDrawContext* dc);
    void DrawViewBorder(VTDrawContext* dc);

protected:
    // Increments the draw count (for the drawing code).
    void CountDraw() { ++m_iDrawCount; }
    // Replaces the view's draw context (the view owns the new one); for a
    // host that records or redirects drawing. The render context of the old
    // one is detached first.
    void ReplaceDrawContext(VTDrawContext* dc);
    int m_iDrawNesting;

private:
    void RequestRepaint(bool immediate);
    // Whether the current frame set's data interface reports 2D plots.
    bool HasPlotData() const;
    // Classes 125 and 126 of ApplyAllPropertyGroups.
    bool ApplyPlotGroup(const VTPropertyGroup& group);
    bool ApplyPlotCurveGroup(const VTPropertyGroup& group);

    int m_iViewID;
    VTString m_title;
    VTString m_description;
    VTViewManager* m_pOwner;
    VTViewSettings m_settings;
    VTDrawContext* m_pDrawContext;
    VTOpenGLLighting* m_pLighting;
    VTLightConfigBase* m_pLightConfig;
    VTAnimationControl m_animationControl;
    VTFramePosition m_currentPosition;
    int m_iDrawCount;
    unsigned int m_uChangeStamp;
    int m_viewport[4];
    bool m_bPerspective;
    float m_fNear;
    float m_fFar;
    VTFloatRect m_frustum;
    bool m_bAutoClip;
    VTNavigationHandler* m_pNavigationHandler;
    VTNavigationCube* m_pNavigationCube;
    VTVector m_modelScale;
    VTFrameSetIPNoParentArray m_frameSets;
    VTPlotIPArray m_plots;
    bool m_bActive;
    bool m_bBorderShown;
    VTColorUbyte m_borderColor;
    int m_iBorderWidth;
    VTViewTextManager* m_pTextManager;
    VTViewInvalidateDelegate* m_pInvalidateDelegate;
};
