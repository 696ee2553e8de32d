// A timer backend for tests: timers fire only when the test says so, and
// posted messages are recorded instead of delivered.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "VTOAnimationTimer.h"

namespace vorntest {

class FakeTimerBackend : public VTTimerBackend {
public:
    struct Timer {
        unsigned int delay;
        unsigned int resolution;
        VTTimerCallback callback;
        void* userData;
        bool periodic;
    };
    struct Message {
        void* target;
        unsigned int message;
        uintptr_t wParam;
        intptr_t lParam;
    };

    explicit FakeTimerBackend(unsigned int minPeriod = 1) : m_minPeriod(minPeriod) { VTSetTimerBackend(this); }
    ~FakeTimerBackend() override { VTSetTimerBackend(nullptr); }

    unsigned int GetMinPeriod() const override { return m_minPeriod; }
    unsigned int SetEvent(unsigned int delay, unsigned int resolution, VTTimerCallback callback, void* userData,
                          bool periodic) override {
        ++setCalls;
        if (failNext) {
            failNext = false;
            return 0;
        }
        const unsigned int id = m_nextID++;
        timers[id] = Timer{delay, resolution, callback, userData, periodic};
        return id;
    }
    bool KillEvent(unsigned int id) override {
        ++killCalls;
        timers.erase(id);
        return true;  // an expired one-shot timer is killed without error too
    }
    void PostMessage(void* target, unsigned int message, uintptr_t wParam, intptr_t lParam) override {
        posted.push_back(Message{target, message, wParam, lParam});
    }

    // Lets a timer expire: its callback runs; a one-shot timer is gone.
    bool Fire(unsigned int id) {
        auto it = timers.find(id);
        if (it == timers.end()) return false;
        Timer timer = it->second;
        if (!timer.periodic) timers.erase(it);
        timer.callback(id, timer.userData);
        return true;
    }

    std::map<unsigned int, Timer> timers;
    std::vector<Message> posted;
    int setCalls = 0;
    int killCalls = 0;
    bool failNext = false;

private:
    unsigned int m_minPeriod;
    unsigned int m_nextID = 1;
};

}  // namespace vorntest
