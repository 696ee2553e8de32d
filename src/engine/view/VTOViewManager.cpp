#include "VTOViewManager.h"

#include "VTOAnimationControl.h"
#include "VTOAnimationTimer.h"
#include "VTODrawContext.h"
#include "VTOView.h"

VTViewManager::VTViewManager(VTDisplayManager* owner)
    : m_pDisplayManager(owner),
      m_pTimer(nullptr),
      m_bTimerArmed(false),
      m_numberFormat("%g"),
      m_pAbortCallback(nullptr),
      m_pAbortUserData(nullptr) {
    SetClassTag("VTViewManager");
}

VTViewManager::~VTViewManager() {
    if (m_pTimer) m_pTimer->Stop();
    delete m_pTimer;
    m_pTimer = nullptr;
}

int VTViewManager::AddView(VTView* view) {
    if (!view) return -1;
    for (int i = 0; i < m_views.GetNumItems(); ++i)
        if (m_views[i] == view || m_views[i]->GetID() == view->GetID()) return -1;
    int index = m_views.Add(view);
    if (index < 0) return -1;
    UpdateAnimationTimer();
    return index;
}

bool VTViewManager::RemoveView(int viewID) {
    for (int i = 0; i < m_views.GetNumItems(); ++i) {
        if (m_views[i]->GetID() != viewID) continue;
        m_views.RemoveAt(i);
        UpdateAnimationTimer();
        return true;
    }
    return false;
}

void VTViewManager::UpdateCurrentFrameSets(VTFrameSet* frameSet) {
    for (int i = 0; i < m_views.GetNumItems(); ++i) {
        VTView* view = m_views[i];
        bool shows = frameSet == nullptr;
        for (int k = 0; !shows && k < view->GetNumFrameSets(); ++k) shows = view->GetFrameSet(k) == frameSet;
        if (shows) view->UpdateCurrentFrameSet();
    }
}

VTView* VTViewManager::GetView(int index) const {
    if (index < 0 || index >= m_views.GetNumItems()) return nullptr;
    return m_views[index];
}

void VTViewManager::SetTimerControl(VTTimerControl* timer) {
    if (timer == m_pTimer) return;
    if (m_pTimer) {
        m_pTimer->Stop();
        delete m_pTimer;
    }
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
    bool any = IsAnyViewAnimating();
    if (any == m_bTimerArmed) return;
    if (m_pTimer) {
        if (any)
            m_pTimer->StartOneShot();
        else
            m_pTimer->Stop();
    }
    m_bTimerArmed = any;
}

bool VTViewManager::AnimationTick() {
    bool anyDue = false;
    for (int i = 0; i < m_views.GetNumItems(); ++i) {
        VTView* view = m_views[i];
        VTAnimationControl* control = view->GetAnimationControl();
        if (!control || !control->IsAnimationRunning()) continue;
        if (control->Tick(nullptr)) {
            view->Redraw(true);
            anyDue = true;
        }
    }
    // Armed again only now, after the tick was handled: ticks never queue up.
    if (m_bTimerArmed && m_pTimer) m_pTimer->StartOneShot();
    return anyDue;
}

bool VTViewManager::SetNumberFormat(const VTString& format) {
    if (!VTDrawContext::IsValidNumberFormat(format.GetStr())) return false;
    m_numberFormat = format;
    return true;
}

bool VTViewManager::IsDrawAborted(const VTDrawAbortInfo* info) const {
    if (m_pAbortCallback) return m_pAbortCallback(info, m_pAbortUserData);
    return IsInputPending();
}

// --- provisional: the pending-input hook is installed by the Qt layer ----
// Until then no input is ever pending.
bool VTViewManager::IsInputPending() const { return false; }
