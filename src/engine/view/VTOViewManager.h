// The view manager of the display: it keeps the views and the animation
// timer. Frame sets reach it through their frame-set manager and the display
// manager.
#pragma once

#include "VTOObject.h"
#include "VTOString.h"
#include "VTOTemplateArray.h"

class VTDisplayManager;
class VTFrameSet;
class VTTimerControl;
class VTView;

// What a drawing pass hands to the abort question: the abort-enabled value
// and two reserved pointers.
struct VTDrawAbortInfo {
    int abortEnabled;
    void* reserved1;
    void* reserved2;
};

// The application's answer to "should the drawing stop now?".
typedef bool (*VTDrawAbortCallback)(const VTDrawAbortInfo* info, void* userData);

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

    // The printf format of value labels ("%g" by default). A format that is
    // not a single float conversion is refused (false, format unchanged).
    const VTString& GetNumberFormat() const { return m_numberFormat; }
    bool SetNumberFormat(const VTString& format);

    // The abort question of long drawing loops: the application's callback
    // when one is installed, else whether user input is pending (the hook of
    // the Qt layer); without either nothing aborts.
    void SetAbortCallback(VTDrawAbortCallback callback, void* userData) {
        m_pAbortCallback = callback;
        m_pAbortUserData = userData;
    }
    bool IsDrawAborted(const VTDrawAbortInfo* info) const;
    // Whether the window system has mouse or keyboard input waiting.
    bool IsInputPending() const;

private:
    bool IsAnyViewAnimating() const;

    VTString m_numberFormat;
    VTDrawAbortCallback m_pAbortCallback;
    void* m_pAbortUserData;

    VTDisplayManager* m_pDisplayManager;
    VTOArray<VTView*> m_views;
    VTTimerControl* m_pTimer;
    bool m_bTimerArmed;
};
