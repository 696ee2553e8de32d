// The view manager of the display: it keeps the views and the animation
// timer. Frame sets reach it through their frame-set manager and the display
// manager.
#pragma once

#include "VTOObject.h"
#include "VTOTemplateArray.h"

class VTDisplayManager;
class VTFrameSet;
class VTTimerControl;
class VTView;

class VTViewManager : public VTObject {
public:
    explicit VTViewManager(VTDisplayManager* owner);
    // Stops and deletes the animation timer; the views are not owned.
    ~VTViewManager() override;
    VTViewManager(const VTViewManager&) = delete;
    VTViewManager& operator=(const VTViewManager&) = delete;

    VTDisplayManager* GetDisplayManager() const { return m_pDisplayManager; }

    // Tells the views that the frame set changed (its frames were
    // regenerated): every view that shows it (every view for null) clamps its
    // current frame-set and frame indices.
    virtual void UpdateCurrentFrameSets(VTFrameSet* frameSet);

    // The views, in order (not owned). AddView refuses null and a second view
    // with the same ID (-1); both re-check the animation timer.
    int AddView(VTView* view);
    bool RemoveView(int viewID);
    int GetNumViews() const { return m_views.GetNumItems(); }
    VTView* GetView(int index) const;

    // The animation timer (owned). A different timer replaces the current
    // one, which is stopped and deleted.
    void SetTimerControl(VTTimerControl* timer);
    VTTimerControl* GetTimerControl() const { return m_pTimer; }
    void StopAnimationTimer();
    // Arms the one-shot timer while some view's animation runs and stops it
    // when none does; called whenever a view's running state changes.
    void UpdateAnimationTimer();
    bool IsAnimationTimerArmed() const { return m_bTimerArmed; }
    // One tick of the animation timer: every animating view takes its step
    // when due and is redrawn; then the timer is armed again. True when a
    // view was redrawn.
    bool AnimationTick();

private:
    bool IsAnyViewAnimating() const;

    VTDisplayManager* m_pDisplayManager;
    VTOArray<VTView*> m_views;
    VTTimerControl* m_pTimer;
    bool m_bTimerArmed;
};
