// The view manager of the display: it owns the views, knows the active one,
// and drives the synchronised animation of the views with its one-shot
// animation timer. Frame sets reach it through their frame-set manager and
// the display manager.
#pragma once

#include "VTOArray.h"
#include "VTOObject.h"
#include "VTOString.h"
#include "VTOTemplateArray.h"

class VTDisplayManager;
class VTFrameSet;
class VTTimerControl;
class VTView;
class VTViewManager;

// A view put into the manager's list learns the manager as its owner.
template <>
struct VTArrayParentLink<VTView, VTViewManager> {
    static void Set(VTView* view, VTViewManager* manager);
};

// Asks the host whether user input waits (the argument is the caller's).
typedef bool (*VTInputPendingCallback)(void* argument);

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
    // Stops and deletes the animation timer and deletes the views still in
    // the list.
    ~VTViewManager() override;
    VTViewManager(const VTViewManager&) = delete;
    VTViewManager& operator=(const VTViewManager&) = delete;

    VTDisplayManager* GetDisplayManager() const { return m_pDisplayManager; }

    // --- views ---------------------------------------------------------------

    // Takes the view (it is deleted with the manager unless removed first).
    // -1 for null, for a second view with the same ID or when the list cannot
    // grow. The first view becomes the active one.
    int AddView(VTView* view);
    // Takes the view with that view's ID out of the list without deleting
    // it; false when there is none. An active index past the end becomes -1.
    bool RemoveView(VTView* view);
    // Removes the view, then deletes it.
    bool DeleteView(VTView* view);
    int GetNumViews() const { return m_views.GetNumItems(); }
    VTView* GetView(int index) const;
    VTView* FindView(int viewID) const;
    // The lowest ID in 0 .. n-1 that no view has; n when all are taken.
    int GetFreeViewID() const;

    // --- the active view --------------------------------------------------------

    VTView* GetActiveView() const { return GetView(m_iActiveView); }
    int GetActiveViewID() const;
    int GetActiveViewIndex() const { return m_iActiveView; }
    // Makes the view at the index the active one; true when the index was
    // already active or a view's active or border flag changed.
    virtual bool SetActiveView(int index, bool redraw);
    // False when no view has the ID.
    bool SetActiveViewByID(int viewID, bool redraw);
    // View IDs, the most recently activated first.
    const VTIntArray& GetRecentlyActiveViews() const { return m_recentlyActive; }
    bool IsActiveViewBorderShown() const { return m_bActiveViewBorder; }

    // --- redraws ------------------------------------------------------------------

    // Tells the views that the frame set changed (its frames were
    // regenerated): every view that shows it (every view for null) clamps its
    // current frame-set and frame indices.
    virtual void UpdateCurrentFrameSets(VTFrameSet* frameSet);
    void RedrawAllViews(bool immediate);

    // The printf format with which engine drawing prints numbers ("%g"). A
    // format that is not a single float conversion is refused (false, format
    // unchanged).
    const VTString& GetNumberFormat() const { return m_numberFormat; }
    bool SetNumberFormat(const VTString& format);

    // --- animation --------------------------------------------------------------

    // The animation timer (owned). A different timer replaces the current
    // one, which is stopped and deleted.
    void SetTimerControl(VTTimerControl* timer);
    VTTimerControl* GetTimerControl() const { return m_pTimer; }
    void StopAnimationTimer();
    // Arms the one-shot timer while some view's animation runs and stops it
    // when none does; called whenever a view's running state changes.
    void UpdateAnimationTimer();
    bool IsAnimationTimerArmed() const { return m_bTimerArmed; }

    // The view whose animation the others follow: the active view while the
    // master follows the active view (and the active view is animated), else
    // the view with the master view ID; null when none.
    VTView* GetAnimationMasterView() const;
    void SetAnimationMasterViewID(int viewID) { m_iMasterViewID = viewID; }
    void SetMasterFollowsActiveView(bool follows) { m_bMasterFollowsActive = follows; }
    // The IDs of the views taking part in synchronised animation; empty: all.
    void SetAnimatedViews(const VTIntArray& viewIDs) { m_animatedViews = viewIDs; }

    // One tick of the animation timer: the master view takes its step when
    // due, the other animated views follow it, and all due views are drawn
    // before any of them is swapped (while a view navigates they only get a
    // repaint request). The timer is armed again afterwards. True when a
    // view was drawn or queued for a redraw.
    bool AnimationTick();

    // The abort question of long drawing loops: the application's callback
    // when one is installed, else whether user input is pending; without
    // either nothing aborts.
    void SetAbortCallback(VTDrawAbortCallback callback, void* userData) {
        m_pAbortCallback = callback;
        m_pAbortUserData = userData;
    }
    bool IsDrawAborted(const VTDrawAbortInfo* info) const;
    // --- input pending -------------------------------------------------------------

    // Whether the platform reports mouse or key input waiting; the base
    // knows no platform queue: false.
    virtual bool QueryInputState() const;
    // The host's query (null: none), which IsInputPending prefers.
    void SetInputPendingCallback(VTInputPendingCallback callback) { m_pInputPendingCallback = callback; }
    VTInputPendingCallback GetInputPendingCallback() const { return m_pInputPendingCallback; }
    // Polled by long drawings, which give up when it returns true.
    bool IsInputPending(void* argument) const;

private:
    bool IsAnyViewAnimating() const;
    bool IsAnimatedView(int viewID) const;

    VTDrawAbortCallback m_pAbortCallback;
    void* m_pAbortUserData;

    int m_iActiveView;
    VTIntArray m_recentlyActive;
    VTViewIPArray m_views;
    VTDisplayManager* m_pDisplayManager;
    VTTimerControl* m_pTimer;
    bool m_bTimerArmed;
    int m_iMasterViewID;
    VTIntArray m_animatedViews;
    bool m_bMasterFollowsActive;
    VTString m_numberFormat;
    bool m_bActiveViewBorder;
    VTInputPendingCallback m_pInputPendingCallback;
};
