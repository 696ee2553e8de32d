/*
 * Keeps the list of views and the index of the active one, and runs their synchronised animation.
 * Views enter through AddView, which activates index 0 when no view is active and re-checks the
 * timer. RemoveView and DeleteView take views out and also re-check the timer. SetActiveView sets
 * each view's active flag, and its border flag when borders are on and there is more than one
 * view, and moves the view's ID to the front of the recently-active list. UpdateAnimationTimer
 * arms the one-shot timer while some animation runs. Each AnimationTick steps the master view,
 * makes the other animated views follow, draws them and re-arms the timer.
 */
#include "VTOViewManager.h"

#include <vector>

#include "VTOAnimationControl.h"
#include "VTOAnimationTimer.h"
#include "VTODrawContext.h"
#include "VTOFrameSet.h"
#include "VTONavigationHandler.h"
#include "VTOPlot.h"
#include "VTOView.h"

// Called for the views put into m_views, so each of them gets this manager as owner.
void VTArrayParentLink<VTView, VTViewManager>::Set(VTView* view, VTViewManager* manager) { view->SetOwner(manager); }

VTViewIPArray::~VTViewIPArray() {}

VTViewManager::VTViewManager(VTDisplayManager* owner)
    : m_pAbortCallback(nullptr),
      m_pAbortUserData(nullptr),
      m_iActiveView(-1),
      m_pDisplayManager(owner),
      m_pTimer(nullptr),
      m_bTimerArmed(false),
      m_iMasterViewID(-1),
      m_bMasterFollowsActive(true),
      m_numberFormat("%g"),
      m_bActiveViewBorder(false),
      m_pInputPendingCallback(nullptr) {
    SetClassTag("VTViewManager");
    // Gives the array the manager that the parent link passes to each added view.
    m_views.SetParent(this);
}

VTViewManager::~VTViewManager() {
    if (m_pTimer) m_pTimer->Stop();
    delete m_pTimer;
    m_pTimer = nullptr;
    // Shrinking the owning list to zero deletes the views still in it; views removed earlier are
    // not in it and are not touched.
    m_views.SetSize(0);
}

// ---------------------------------------------------------------------------
// Views

int VTViewManager::AddView(VTView* view) {
    if (!view) return -1;
    // Both the same pointer and a different view with a taken ID are refused, so FindByID can
    // match at most one view.
    for (int i = 0; i < m_views.GetNumItems(); ++i)
        if (m_views[i] == view || m_views[i]->GetID() == view->GetID()) return -1;
    const int index = m_views.Add(view);
    if (index < 0) return -1;
    // This activates index 0, not the new view. After a removal has reset the index to -1, index 0
    // may be an older view.
    if (m_iActiveView < 0) SetActiveView(0, false);
    // A view that arrives with a running animation arms the timer here.
    UpdateAnimationTimer();
    return index;
}

bool VTViewManager::RemoveView(VTView* view) {
    if (!view) return false;
    for (int i = 0; i < m_views.GetNumItems(); ++i) {
        if (m_views[i]->GetID() != view->GetID()) continue;
        // Another view that only shares the ID is not in the list.
        if (m_views[i] != view) return false;
        // Out of the owning list without deleting the view.
        m_views.SetAt(i, nullptr);
        m_views.RemoveAt(i);
        // The index is not shifted down. With A, B, C and C active (2), removing A gives count 2,
        // so the index becomes -1. With B active (1), removing A leaves index 1 naming C.
        if (m_iActiveView >= m_views.GetNumItems()) m_iActiveView = -1;
        UpdateAnimationTimer();
        return true;
    }
    return false;
}

bool VTViewManager::DeleteView(VTView* view) {
    // Only a view that RemoveView found in the list is deleted; any other pointer survives and
    // false is returned.
    if (!RemoveView(view)) return false;
    delete view;
    return true;
}

VTView* VTViewManager::GetView(int index) const {
    if (index < 0 || index >= m_views.GetNumItems()) return nullptr;
    return m_views[index];
}

VTView* VTViewManager::FindView(int viewID) const { return m_views.FindByID(viewID); }

int VTViewManager::GetFreeViewID() const {
    const int n = m_views.GetNumItems();
    // IDs {0, 2} give 1, {0, 1} give 2 (n), {5, 7} give 0.
    for (int id = 0; id < n; ++id)
        if (!m_views.FindByID(id)) return id;
    return n;
}

int VTViewManager::GetActiveViewID() const {
    VTView* view = GetActiveView();
    return view ? view->GetID() : -1;
}

bool VTViewManager::SetActiveView(int index, bool redraw) {
    // Re-selecting the current index reports true even when no flag changes. An index out of range
    // clears every view's flag and leaves the recent list alone.
    bool result = index == m_iActiveView;
    m_iActiveView = index;
    const int n = m_views.GetNumItems();
    for (int i = 0; i < n; ++i) {
        VTView* view = m_views[i];
        const bool active = i == index;
        if (view->IsActive() != active) {
            view->SetActive(active);
            result = true;
        }
        // With a single view its border flag is never touched here.
        if (n > 1 && m_bActiveViewBorder && view->IsBorderShown() != active) {
            view->SetBorderShown(active);
            result = true;
        }
    }
    if (VTView* active = GetActiveView()) {
        // Removing before inserting keeps IDs unique. For example, [2, 0, 1] becomes [0, 2, 1]
        // when 0 is activated.
        m_recentlyActive.RemoveValue(active->GetID());
        m_recentlyActive.Insert(0, active->GetID());
    }
    // Flag changes alone trigger no redraw; all views are redrawn only when the border state can
    // differ between views.
    if (redraw && result && n > 1 && m_bActiveViewBorder) RedrawAllViews(false);
    return result;
}

bool VTViewManager::SetActiveViewByID(int viewID, bool redraw) {
    for (int i = 0; i < m_views.GetNumItems(); ++i)
        if (m_views[i]->GetID() == viewID) return SetActiveView(i, redraw);
    return false;
}

// ---------------------------------------------------------------------------
// Redraws

void VTViewManager::UpdateCurrentFrameSets(VTFrameSet* frameSet) {
    for (int i = 0; i < m_views.GetNumItems(); ++i) {
        VTView* view = m_views[i];
        // A null frame set matches every view; otherwise the view's frame sets are scanned until
        // one is the same pointer.
        bool shows = frameSet == nullptr;
        for (int k = 0; !shows && k < view->GetNumFrameSets(); ++k) shows = view->GetFrameSet(k) == frameSet;
        if (shows) view->UpdateCurrentFrameSet();
    }
}

void VTViewManager::RedrawAllViews(bool immediate) {
    for (int i = 0; i < m_views.GetNumItems(); ++i) m_views[i]->Redraw(immediate);
}

// ---------------------------------------------------------------------------
// Animation

void VTViewManager::SetTimerControl(VTTimerControl* timer) {
    // Passing the current timer again must not delete it.
    if (timer == m_pTimer) return;
    if (m_pTimer) {
        m_pTimer->Stop();
        delete m_pTimer;
    }
    // The new timer is not started, and m_bTimerArmed keeps its old value.
    m_pTimer = timer;
}

void VTViewManager::StopAnimationTimer() {
    if (m_pTimer) m_pTimer->Stop();
}

bool VTViewManager::IsAnyViewAnimating() const {
    for (int i = 0; i < m_views.GetNumItems(); ++i) {
        VTAnimationControl* control = m_views[i]->GetAnimationControl();
        if (control && control->IsAnimationRunning()) return true;
    }
    return false;
}

void VTViewManager::UpdateAnimationTimer() {
    const bool any = IsAnyViewAnimating();
    // Only a change of running state touches the timer, so repeated calls never restart the
    // one-shot. The armed flag follows the state even without a timer.
    if (any == m_bTimerArmed) return;
    if (m_pTimer) {
        if (any)
            m_pTimer->StartOneShot();
        else
            m_pTimer->Stop();
    }
    m_bTimerArmed = any;
}

bool VTViewManager::IsAnimatedView(int viewID) const {
    // An empty list means every view takes part.
    return m_animatedViews.GetNumItems() == 0 || m_animatedViews.Find(viewID) >= 0;
}

VTView* VTViewManager::GetAnimationMasterView() const {
    VTView* active = GetActiveView();
    // The active view is master only if it takes part. Otherwise the fixed master ID is looked up,
    // which may find no view.
    if (m_bMasterFollowsActive && active && IsAnimatedView(active->GetID())) return active;
    return m_views.FindByID(m_iMasterViewID);
}

namespace {

// Whether an embedded plot of the view shows the marker lines that follow
// the animation.
bool ShowsPlotMarkers(VTView* view) {
    for (int i = 0; i < view->GetNumPlots(); ++i) {
        VTPlot* plot = view->GetPlot(i);
        if (plot && plot->GetShowMarkerLines()) return true;
    }
    return false;
}

}  // namespace

bool VTViewManager::AnimationTick() {
    const int n = m_views.GetNumItems();
    if (n == 0) return false;
    std::vector<int> due;

    VTView* master = GetAnimationMasterView();
    if (!master) {
        // With no master nothing steps, but the timer is re-armed so ticks continue.
        if (m_bTimerArmed && m_pTimer) m_pTimer->StartOneShot();
        return false;
    }
    VTAnimationControl* masterControl = master->GetAnimationControl();
    // A true Tick means the master advanced, so the master's own index joins the due list.
    if (masterControl->Tick(nullptr)) {
        for (int i = 0; i < n; ++i)
            if (m_views[i] == master) due.push_back(i);
    }
    // Read after Tick so the followers copy the new step.
    const int masterFrame = masterControl->GetCurrentFrameIndex();
    const int masterPosition = masterControl->GetCurrentAnimationStep();

    bool navigating = false;
    for (int i = 0; i < n; ++i) {
        VTView* view = m_views[i];
        if (!IsAnimatedView(view->GetID())) continue;
        VTNavigationHandler* nav = view->GetNavigationHandler();
        // Navigation in any animated view, master included, switches every due view to a repaint
        // request.
        if (nav && nav->IsNavigating()) navigating = true;
        if (view == master) continue;
        VTAnimationControl* control = view->GetAnimationControl();
        // A follower moves only when its step differs and the master's frame index fits its frame
        // count. For example, with master frame 7 and a follower of 5 frames, the follower stays
        // put.
        if (control->GetCurrentAnimationStep() != masterPosition &&
            masterFrame < control->GetNumAnimationFrames()) {
            control->SetCurrentAnimationStep(masterPosition);
            due.push_back(i);
        } else if (ShowsPlotMarkers(view)) {
            due.push_back(i);
        }
    }

    if (navigating) {
        for (int index : due) m_views[index]->Redraw(false);
    } else {
        // All due views are drawn first and shown together afterwards.
        std::vector<VTView*> drawn;
        for (int index : due) {
            VTView* view = m_views[index];
            // Views without a draw or render context are neither drawn nor swapped.
            if (!view->GetDrawContext() || !view->GetDrawContext()->GetRenderContext()) continue;
            view->Draw(true);
            drawn.push_back(view);
        }
        for (VTView* view : drawn)
            if (!view->IsCurrentFrameSetBlocked()) view->SwapBuffers(false);
    }

    // Armed again only now, after the tick was handled: ticks never queue up.
    if (m_bTimerArmed && m_pTimer) m_pTimer->StartOneShot();
    // A due view skipped for lack of a context still counts.
    return !due.empty();
}

// ---------------------------------------------------------------------------
// Input pending

bool VTViewManager::QueryInputState() const { return false; }

bool VTViewManager::IsInputPending(void* argument) const {
    // The installed callback replaces the platform query entirely.
    if (m_pInputPendingCallback) return m_pInputPendingCallback(argument);
    return QueryInputState();
}

bool VTViewManager::SetNumberFormat(const VTString& format) {
    // A refused format leaves the previous one in place.
    if (!VTDrawContext::IsValidNumberFormat(format.GetStr())) return false;
    m_numberFormat = format;
    return true;
}

bool VTViewManager::IsDrawAborted(const VTDrawAbortInfo* info) const {
    if (m_pAbortCallback) return m_pAbortCallback(info, m_pAbortUserData);
    // Without an abort callback, the pending-input question is asked with a null argument.
    return IsInputPending(nullptr);
}
