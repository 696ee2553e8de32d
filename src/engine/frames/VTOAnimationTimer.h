// The animation timer: a one-shot (or periodic) timer whose expiry posts the
// animation tick message to a registered target, from whatever thread the
// timer runs on, without waiting. The view manager owns one and re-arms it
// after every handled tick, so at most one tick is ever outstanding.
//
// The timer itself comes from a small backend that the engine's Qt layer
// installs (a single-shot QTimer on the GUI thread posting a custom event);
// without a backend no timer can start.
#pragma once

#include <cstdint>

#include "VTOObject.h"

// The message the timer posts to its target, with both parameters 0.
enum { VT_ANIMATION_TICK_MESSAGE = 5290 };

// Called when a timer expires, on the backend's timer thread.
typedef void (*VTTimerCallback)(unsigned int timerID, void* userData);

class VTTimerBackend {
public:
    virtual ~VTTimerBackend() {}
    // The shortest period the timer supports, in milliseconds (at least 1).
    virtual unsigned int GetMinPeriod() const = 0;
    // Arms a timer that calls callback (timer ID, userData) after delay ms,
    // once or every delay ms. The timer's ID, 0 when it cannot be armed.
    virtual unsigned int SetEvent(unsigned int delay, unsigned int resolution, VTTimerCallback callback,
                                  void* userData, bool periodic) = 0;
    // Cancels a timer (an expired one-shot timer too); false on failure.
    virtual bool KillEvent(unsigned int timerID) = 0;
    // Posts a message to a target without waiting for it to be handled.
    virtual void PostMessage(void* target, unsigned int message, uintptr_t wParam, intptr_t lParam) = 0;
};

// The process's timer backend; null: none (timers then cannot start).
void VTSetTimerBackend(VTTimerBackend* backend);
VTTimerBackend* VTGetTimerBackend();

class VTTimerControl : public VTObject {
public:
    VTTimerControl();
    // Kills a running timer.
    ~VTTimerControl() override;
    VTTimerControl(const VTTimerControl&) = delete;
    VTTimerControl& operator=(const VTTimerControl&) = delete;

    // The target that receives the ticks (the object the Qt layer registered).
    virtual void SetWindow(void* window);
    // Below the minimum period: the minimum is taken and the result is false.
    // Takes effect at the next start.
    virtual bool SetDelay(unsigned int ms);
    // False without a target; a running timer is stopped first.
    virtual bool StartOneShot();
    virtual bool StartPeriodic();
    // True when no timer runs or it was killed without error.
    virtual bool Stop();
    virtual bool SetResolution(unsigned int ms);

    void* GetWindow() const { return m_pWindow; }
    unsigned int GetDelay() const { return m_uDelay; }
    unsigned int GetResolution() const { return m_uResolution; }
    unsigned int GetTimerID() const { return m_uTimerID; }

    // The device's minimum period in milliseconds (1 without a backend).
    static unsigned int GetMinPeriod();

private:
    bool Start(bool periodic);
    // Runs on the timer's thread: posts the tick to the target and nothing else.
    static void TimerCallback(unsigned int timerID, void* userData);

    unsigned int m_uTimerID;
    void* m_pWindow;
    unsigned int m_uDelay;
    unsigned int m_uResolution;
};
