/*
 * Keeps the process-wide timer backend in one pointer and wraps it in VTTimerControl. The control
 * clamps its delay and resolution to the backend's minimum period and arms one backend event at a
 * time, killing it on Stop or destruction. The armed event calls the static callback, which only
 * posts the tick message to the stored window through whichever backend is installed when it
 * fires. The window must be set before starting; without it, or without a backend, Start fails and
 * no timer ID is kept.
 */
#include "VTOAnimationTimer.h"

namespace {
VTTimerBackend* g_pTimerBackend = nullptr;
}

void VTSetTimerBackend(VTTimerBackend* backend) { g_pTimerBackend = backend; }

VTTimerBackend* VTGetTimerBackend() { return g_pTimerBackend; }

unsigned int VTTimerControl::GetMinPeriod() {
    // Without a backend the minimum is 1 ms, and a backend that reports 0 is raised to 1 as well.
    unsigned int period = g_pTimerBackend ? g_pTimerBackend->GetMinPeriod() : 1u;
    return period < 1u ? 1u : period;
}

// The defaults are a 20 ms delay and a 10 ms resolution, each raised to the minimum period; a 16
// ms minimum gives delay 20 and resolution 16.
VTTimerControl::VTTimerControl() : m_uTimerID(0), m_pWindow(nullptr), m_uDelay(20), m_uResolution(10) {
    SetClassTag("VTTimerControl");
    unsigned int minPeriod = GetMinPeriod();
    if (m_uDelay < minPeriod) m_uDelay = minPeriod;
    if (m_uResolution < minPeriod) m_uResolution = minPeriod;
}

VTTimerControl::~VTTimerControl() {
    if (m_uTimerID != 0 && g_pTimerBackend) g_pTimerBackend->KillEvent(m_uTimerID);
    m_uTimerID = 0;
}

void VTTimerControl::SetWindow(void* window) { m_pWindow = window; }

bool VTTimerControl::SetDelay(unsigned int ms) {
    unsigned int minPeriod = GetMinPeriod();
    // A too-short request still changes the delay, to the minimum, but reports false.
    if (ms < minPeriod) {
        m_uDelay = minPeriod;
        return false;
    }
    m_uDelay = ms;
    return true;
}

bool VTTimerControl::SetResolution(unsigned int ms) {
    unsigned int minPeriod = GetMinPeriod();
    if (ms < minPeriod) {
        m_uResolution = minPeriod;
        return false;
    }
    m_uResolution = ms;
    return true;
}

bool VTTimerControl::StartOneShot() { return Start(false); }

bool VTTimerControl::StartPeriodic() { return Start(true); }

bool VTTimerControl::Start(bool periodic) {
    if (!m_pWindow) return false;
    if (m_uTimerID != 0) Stop();
    if (!g_pTimerBackend) return false;
    m_uTimerID = g_pTimerBackend->SetEvent(m_uDelay, m_uResolution, &VTTimerControl::TimerCallback, m_pWindow,
                                           periodic);
    return m_uTimerID != 0;
}

bool VTTimerControl::Stop() {
    if (m_uTimerID == 0) return true;
    // The ID is cleared even when the kill fails, so a second Stop returns true.
    bool killed = g_pTimerBackend ? g_pTimerBackend->KillEvent(m_uTimerID) : false;
    m_uTimerID = 0;
    return killed;
}

void VTTimerControl::TimerCallback(unsigned int timerID, void* userData) {
    (void)timerID;
    // The global is read when the timer fires, so a backend installed after Start receives the
    // post.
    VTTimerBackend* backend = g_pTimerBackend;
    if (backend) backend->PostMessage(userData, VT_ANIMATION_TICK_MESSAGE, 0, 0);
}
