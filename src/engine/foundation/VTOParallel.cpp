#include "VTOParallel.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace {

std::atomic<int> g_numThreads{0};
std::atomic<int> g_parallelMinimum{16384};

int DefaultThreads() {
    if (const char* env = std::getenv("VORN_THREADS")) {
        char* end = nullptr;
        const long n = std::strtol(env, &end, 10);
        if (end != env && *end == '\0' && n >= 1) return n > 256 ? 256 : (int)n;
    }
    // The processors, asked once: the system answers from a file each time.
    static const unsigned hw = std::thread::hardware_concurrency();
    return hw >= 1 ? (hw > 256 ? 256 : (int)hw) : 1;
}

}  // namespace

int VTGetNumWorkerThreads() {
    const int n = g_numThreads.load(std::memory_order_relaxed);
    return n >= 1 ? n : DefaultThreads();
}

void VTSetNumWorkerThreads(int numThreads) {
    g_numThreads.store(numThreads >= 1 ? (numThreads > 256 ? 256 : numThreads) : 0, std::memory_order_relaxed);
}

int VTGetParallelMinimum() { return g_parallelMinimum.load(std::memory_order_relaxed); }

void VTTestSetParallelMinimum(int numItems) {
    g_parallelMinimum.store(numItems >= 1 ? numItems : 16384, std::memory_order_relaxed);
}

int VTGetNumParallelParts(long long numItems) {
    const int threads = VTGetNumWorkerThreads();
    const long long minimum = VTGetParallelMinimum();
    long long parts = numItems / minimum;
    if (parts > threads) parts = threads;
    return parts >= 1 ? (int)parts : 1;
}

namespace {

// Whether the thread is running a part (a run from within a part runs alone).
thread_local bool t_inRun = false;

// Worker threads that wait for the parts of a run. One run at a time; the
// parts are handed out under the lock, and the caller takes parts too.
//
// A worker that finished its parts, and a caller waiting for the last part,
// first look for the next run (or the end of this one) for a short while,
// giving up the processor between looks, before they sleep: work done in a
// few runs with a little serial work between them (a cut's passes) then
// finds the workers awake, where waking sleeping threads costs about as
// much as a short run itself.
class WorkerPool {
public:
    ~WorkerPool() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
            m_stopping.store(true, std::memory_order_relaxed);
        }
        m_wake.notify_all();
        for (std::thread& t : m_threads) t.join();
    }

    void Run(int numParts, void (*invoke)(void*, int), void* context) {
        std::unique_lock<std::mutex> run(m_runMutex, std::defer_lock);
        if (t_inRun || !run.try_lock()) {
            // Another thread's run (or a run from within a part): alone.
            for (int part = 0; part < numParts; part++) invoke(context, part);
            return;
        }
        std::unique_lock<std::mutex> lock(m_mutex);
        Grow(numParts - 1);
        m_invoke = invoke;
        m_context = context;
        m_numParts = numParts;
        m_nextPart = 0;
        m_remaining = numParts;
        m_left.store(numParts, std::memory_order_relaxed);
        m_generation++;
        m_published.store(m_generation, std::memory_order_release);
        lock.unlock();
        m_wake.notify_all();
        lock.lock();
        Work(lock);
        if (m_remaining != 0) {
            lock.unlock();
            LookAWhile([this] { return m_left.load(std::memory_order_acquire) == 0; });
            lock.lock();
        }
        m_done.wait(lock, [this] { return m_remaining == 0; });
        m_invoke = nullptr;
        m_context = nullptr;
    }

private:
    // Starts workers up to `wanted` (fewer when the system refuses).
    void Grow(int wanted) {
        while ((int)m_threads.size() < wanted && !m_cannotGrow) {
            try {
                m_threads.emplace_back([this] { WorkerLoop(); });
            } catch (const std::exception&) {
                m_cannotGrow = true;
            }
        }
    }
    // Calls done() between yields of the processor for a short while; true
    // once it answers true.
    template <class Done>
    static bool LookAWhile(const Done& done) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(kLookMicroseconds);
        for (int look = 0;; look++) {
            if (done()) return true;
            if ((look & 15) == 15 && std::chrono::steady_clock::now() >= until) return false;
            std::this_thread::yield();
        }
    }
    // Takes and runs parts while there are any; called with the lock held.
    void Work(std::unique_lock<std::mutex>& lock) {
        while (m_nextPart < m_numParts) {
            const int part = m_nextPart++;
            void (*invoke)(void*, int) = m_invoke;
            void* context = m_context;
            lock.unlock();
            const bool wasInRun = t_inRun;
            t_inRun = true;
            invoke(context, part);
            t_inRun = wasInRun;
            lock.lock();
            m_left.store(--m_remaining, std::memory_order_release);
            if (m_remaining == 0) m_done.notify_all();
        }
    }
    void WorkerLoop() {
        std::unique_lock<std::mutex> lock(m_mutex);
        // A worker started for a run joins it (generations count from 1).
        unsigned long long seen = 0;
        while (true) {
            if (!m_stop && m_generation == seen) {
                lock.unlock();
                LookAWhile([&] {
                    return m_published.load(std::memory_order_acquire) != seen ||
                           m_stopping.load(std::memory_order_relaxed);
                });
                lock.lock();
            }
            m_wake.wait(lock, [&] { return m_stop || m_generation != seen; });
            if (m_stop) return;
            seen = m_generation;
            Work(lock);
        }
    }

    std::mutex m_runMutex;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::vector<std::thread> m_threads;
    bool m_cannotGrow = false;
    bool m_stop = false;
    unsigned long long m_generation = 0;
    void (*m_invoke)(void*, int) = nullptr;
    void* m_context = nullptr;
    int m_numParts = 0;
    int m_nextPart = 0;
    int m_remaining = 0;
    // Copies of m_generation, m_remaining and m_stop for the looks without
    // the lock.
    std::atomic<unsigned long long> m_published{0};
    std::atomic<int> m_left{0};
    std::atomic<bool> m_stopping{false};
    static constexpr int kLookMicroseconds = 100;
};

WorkerPool& Pool() {
    static WorkerPool pool;
    return pool;
}

}  // namespace

void VTRunParallelParts(int numParts, void (*invoke)(void*, int), void* context) {
    if (numParts <= 0) return;
    if (numParts == 1) {
        invoke(context, 0);
        return;
    }
    Pool().Run(numParts, invoke, context);
}
