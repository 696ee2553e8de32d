// The animation of a view: the animation frames it plays, its position, its
// timing and direction, and the sizing of the view's flipbook.
#pragma once

#include "VTOObject.h"
#include "VTOTemplateArray.h"

class VTView;
class VTPropertyGroup;
class VTPropertyGroupAPI;
class VTFrame;

// One frame of an animation: a frame of one of the view's frame sets, with
// an optional duration and a number of particle-trace steps.
class VTAnimationFrame : public VTObject, public VTErrorBase {
public:
    VTAnimationFrame();
    ~VTAnimationFrame() override;
    VTAnimationFrame(const VTAnimationFrame& other);
    VTAnimationFrame& operator=(const VTAnimationFrame& other);

    // Reads the frame's properties; the frame-set ID, when given and known
    // to the view, replaces the frame-set index.
    bool ApplyPropertyGroup(VTView* view, const VTPropertyGroup& group);
    // The number of particle steps that the frame counts (at least 1).
    int GetStepCount() const { return m_iNumParticleSteps < 1 ? 1 : m_iNumParticleSteps; }
    // Writes the frame's properties as the group of animation frame `index`.
    bool GetPropertyGroup(VTView* view, VTPropertyGroupAPI* group, int index) const;

    int m_iFrameSetIndex;
    int m_iFrameIndex;
    // Milliseconds; negative: the control's delays apply.
    float m_fDuration;
    // 0 counts as 1.
    int m_iNumParticleSteps;
};

// The control's animation frames; it owns them.
class VTAnimationFramePtrArray
    : public VTAEX<VTAnimationFrame*, VTANRC<VTAnimationFrame*>, VTADP*, VTANP<VTAnimationFrame*, VTADP*>> {
public:
    ~VTAnimationFramePtrArray() override;
};

class VTAnimationControl : public VTObject, public VTErrorBase {
public:
    // The most animation frames a property group may ask for: the count
    // comes from settings files and sizes the list.
    enum { MAX_NUM_ANIMATION_FRAMES = 1000000 };

    VTAnimationControl();
    ~VTAnimationControl() override;
    VTAnimationControl(const VTAnimationControl&) = delete;
    VTAnimationControl& operator=(const VTAnimationControl&) = delete;

    // The owning view (not owned); set by the view.
    void SetView(VTView* view) { m_pView = view; }
    VTView* GetView() const { return m_pView; }

    // False when unchanged. Else starts or stops the view manager's
    // animation timer, invalidates the texture cache of a flipbook view and
    // restarts the pass counter.
    bool SetAnimationRunning(bool running);
    bool IsAnimationRunning() const { return m_bRunning; }

    // 0 forward, 1 backward; also the current direction.
    void SetAnimationDirection(int direction);
    int GetAnimationDirection() const { return m_iDirection; }
    int GetCurrentAnimationDirection() const { return m_iCurrentDirection; }
    bool GetCycle() const { return m_bCycle; }
    bool IsParticleAnimation() const { return m_bParticleAnimation; }
    int GetFirstFrameDelay() const { return m_iFirstFrameDelay; }
    int GetLastFrameDelay() const { return m_iLastFrameDelay; }
    int GetFrameChangeDelay() const { return m_iFrameChangeDelay; }
    // Milliseconds; with alsoFirstAndLast the first- and last-frame delays too.
    void SetFrameChangeDelay(int ms, bool alsoFirstAndLast);
    // Seconds.
    float GetTotalDuration() const { return m_fTotalDuration; }
    int GetPassCounter() const { return m_iPassCounter; }

    int GetNumAnimationFrames() const { return m_frames.GetNumItems(); }
    VTAnimationFrame* GetAnimationFrame(int index) const;
    int GetCurrentFrameIndex() const { return m_iCurrentFrame; }
    // Null when the current index lies outside the frames.
    VTAnimationFrame* GetCurrentFrame() const;
    int GetCurrentParticleStep() const { return m_iCurrentParticleStep; }
    float GetCurrentParticleValue() const { return m_fCurrentParticleValue; }

    bool SetCurrentAnimationFrame(int index);
    bool SetCurrentAnimationStep(int step);
    int GetNumAnimationSteps() const;
    int GetCurrentAnimationStep() const;

    bool StepForward();
    bool StepBackward();
    // The timer's due test and step; `index` (may be null) gets the current
    // index before and after.
    bool Tick(int* index);
    bool Rewind();

    bool CreateDefaultAnimationFrames();
    // No animation frames, frame 0 current and the default delays of 40 ms.
    void Reset();
    bool RemoveInvalidAnimationFrames();
    bool UpdateFlipbookAnimation(bool invalidateAll, bool invalidateChanged);
    bool ResetFlipbookAnimation() { return UpdateFlipbookAnimation(true, true); }

    // Class 103 properties of the control.
    bool ApplyPropertyGroup(const VTPropertyGroup& group);
    bool GetPropertyGroup(VTPropertyGroupAPI* group) const;
    // The control's group and one group per animation frame, as sub-groups
    // of the parent; false when a group cannot be made or added.
    bool AddPropertyGroups(VTPropertyGroup* parent) const;
    // Applies the sub-groups of classes 103 and 104 of the group.
    bool ApplyAllPropertyGroups(const VTPropertyGroup& group);

    // One move of the position (see the timer's tick and the single steps);
    // false when the position stays. The animation exporter steps with it.
    bool Step(int direction, bool particle, bool wrap, bool bounceAllowed);

protected:
    // The next particle step and its particle-trace time within frame f.
    bool ComputeParticleStep(int direction, const VTAnimationFrame* f, bool starting, int* step, float* value) const;
    // The particle-trace time range of the frame that f names; false when
    // it has none.
    bool GetParticleRange(const VTAnimationFrame* f, float* minValue, float* maxValue) const;
    // The value shown for frame f without particle stepping.
    float GetFrameValue(const VTAnimationFrame* f) const;
    // Hands the current animation frame and particle value to the view.
    void ApplyPosition();
    // Makes (frame, particle step, value) the position and applies it; false
    // when it is the present one.
    bool MoveTo(int frame, int particleStep, float value);
    void ComputeTotalDuration();
    // Makes the list count frames (new ones with defaults).
    bool ResizeFrames(int count);

    VTView* m_pView;
    bool m_bRunning;
    int m_iDirection;
    int m_iCurrentDirection;
    bool m_bCycle;
    VTAnimationFramePtrArray m_frames;
    int m_iCurrentFrame;
    bool m_bParticleAnimation;
    int m_iCurrentParticleStep;
    float m_fCurrentParticleValue;
    int m_iCutPlaneIndex;
    float m_fCutPlaneDistance;
    int m_iCutPlaneNumFrames;
    int m_iFirstFrameDelay;
    int m_iLastFrameDelay;
    int m_iFrameChangeDelay;
    unsigned int m_uLastChangeTime;
    float m_fTotalDuration;
    int m_iPassCounter;
};
