#include "CompanionThreads.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace vorncompanion {

namespace {

// Worker threads kept from one share-out to the next: starting threads (and
// the memory each new one first touches) costs more than a chunk of a
// middle-sized model takes to read. One share-out at a time uses them. A
// worker that finished, and the caller waiting for the last chunk, look for
// the next share-out (or this one's end) for a short while, giving up the
// processor between looks, before they sleep: a file's sections are read in
// share-outs with a little work on one thread between them, and waking a
// sleeping thread costs about as much as a small chunk takes.
class Pool {
public:
    bool Run(int chunks, const std::function<void(int)>& run) {
        std::unique_lock<std::mutex> one(m_busy, std::try_to_lock);
        if (!one.owns_lock()) return false;
        std::unique_lock<std::mutex> lock(m_mutex);
        while (static_cast<int>(m_threads) < chunks - 1 && Start()) {
        }
        m_job = &run;
        m_next = 1;
        m_end = chunks;
        m_pending = chunks - 1;
        m_open.store(true, std::memory_order_release);
        lock.unlock();
        m_wake.notify_all();
        run(0);
        lock.lock();
        // The chunks no worker has taken yet (fewer workers than chunks):
        // done here.
        while (m_next < m_end) {
            const int c = m_next++;
            lock.unlock();
            run(c);
            lock.lock();
            --m_pending;
        }
        m_open.store(false, std::memory_order_relaxed);
        m_left.store(m_pending, std::memory_order_relaxed);
        if (m_pending != 0) {
            lock.unlock();
            LookAWhile([this] { return m_left.load(std::memory_order_acquire) == 0; });
            lock.lock();
        }
        m_done.wait(lock, [this] { return m_pending == 0; });
        m_job = nullptr;
        return true;
    }

private:
    // A worker more, waiting for work; false when none can be started.
    bool Start() {
        try {
            std::thread([this] { Work(); }).detach();
        } catch (const std::system_error&) {
            return false;
        }
        ++m_threads;
        return true;
    }

    // Calls done() between yields of the processor for a short while.
    template <class Done>
    static void LookAWhile(const Done& done) {
        constexpr auto kLook = std::chrono::microseconds(100);
        const auto until = std::chrono::steady_clock::now() + kLook;
        for (int look = 1; !done(); ++look) {
            if (look % 16 == 0 && std::chrono::steady_clock::now() >= until) return;
            std::this_thread::yield();
        }
    }

    void Work() {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (true) {
            if (m_next >= m_end) {
                lock.unlock();
                LookAWhile([this] { return m_open.load(std::memory_order_acquire); });
                lock.lock();
            }
            m_wake.wait(lock, [this] { return m_next < m_end; });
            const int c = m_next++;
            if (m_next == m_end) m_open.store(false, std::memory_order_relaxed);
            const std::function<void(int)>* job = m_job;
            lock.unlock();
            (*job)(c);
            lock.lock();
            m_left.store(--m_pending, std::memory_order_release);
            if (m_pending == 0) m_done.notify_all();
        }
    }

    std::mutex m_busy;
    std::mutex m_mutex;
    std::condition_variable m_wake, m_done;
    const std::function<void(int)>* m_job = nullptr;
    int m_next = 0, m_end = 0, m_pending = 0;
    size_t m_threads = 0;
    // For the looks without the lock: chunks are left to take (m_next <
    // m_end), and m_pending.
    std::atomic<bool> m_open{false};
    std::atomic<int> m_left{0};
};

}  // namespace

bool CompanionPoolRun(int chunks, const std::function<void(int)>& run) {
    // Never destroyed: its threads wait for work until the process ends.
    static Pool* pool = new Pool;
    return pool->Run(chunks, run);
}

}  // namespace vorncompanion
