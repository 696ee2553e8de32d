// How the library's readers share work out to threads: as many as the
// environment's VORN_THREADS asks for (a number from 1; the program's own
// worker threads take it the same way), else one per processor up to eight.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace vorncompanion {

inline int CompanionWorkerThreads() {
    if (const char* env = std::getenv("VORN_THREADS")) {
        char* end = nullptr;
        const long n = std::strtol(env, &end, 10);
        if (end != env && *end == '\0' && n >= 1) return n > 256 ? 256 : static_cast<int>(n);
    }
    // The processors, asked once: the system answers from a file each time.
    static const unsigned hardware = std::thread::hardware_concurrency();
    return hardware < 1 ? 1 : hardware > 8 ? 8 : static_cast<int>(hardware);
}

// True on a thread while it does its share of work shared out: what it does
// is not shared out again (no threads of threads).
inline bool& CompanionInSharedWork() {
    thread_local bool inside = false;
    return inside;
}

// Marks this thread as doing its share of shared-out work while it lives.
class CompanionSharedWork {
public:
    CompanionSharedWork() : m_was(CompanionInSharedWork()) { CompanionInSharedWork() = true; }
    ~CompanionSharedWork() { CompanionInSharedWork() = m_was; }
    CompanionSharedWork(const CompanionSharedWork&) = delete;
    CompanionSharedWork& operator=(const CompanionSharedWork&) = delete;

private:
    bool m_was;
};

// The chunks `count` items are shared out in, at least `least` items each:
// one per worker thread at most, 1 when the items are too few to share or
// this thread does a share of work shared out already.
inline int CompanionChunks(long long count, long long least) {
    if (CompanionInSharedWork()) return 1;
    return static_cast<int>(std::max(1LL, std::min<long long>(CompanionWorkerThreads(), count / std::max(1LL, least))));
}

// Room of `slots` slots of `bytes` bytes each (the windows or buffers of a
// share-out's threads or chunks), made by the thread that shares the work
// out: a worker that took its own from the heap, or freed it there, would
// first set up a heap of its own, fresh pages and all, where this comes
// from the calling thread's heap, which one open hands the next. Without
// memory for it, Slot answers null and each user makes its own.
class CompanionSlotRoom {
public:
    CompanionSlotRoom(std::size_t slots, std::size_t bytes)
        : m_bytes(bytes), m_room(slots > 0 ? new (std::nothrow) char[slots * bytes] : nullptr) {}
    char* Slot(int i) const { return m_room ? m_room.get() + static_cast<std::size_t>(i) * m_bytes : nullptr; }
    bool Made() const { return m_room != nullptr; }

private:
    std::size_t m_bytes;
    std::unique_ptr<char[]> m_room;
};

// Calls run(c) for every c in [0, chunks), run(0) on this thread and the
// others on the library's kept worker threads (those no worker takes, on
// this thread once run(0) has returned: a run(c) may wait for what run(0)
// does); false, having called none, when those are busy with another
// share-out. `run` must not throw.
bool CompanionPoolRun(int chunks, const std::function<void(int)>& run);

// Calls work(c, first, last) for the `chunks` consecutive ranges [first,
// last) that share [0, count) out, the first on this thread and the others
// on worker threads (threads of their own when the kept ones are busy; here,
// when no thread can be started). True when no call threw; what a call that
// threw had done is the caller's to redo.
template <class Work>
bool CompanionShareOut(long long count, int chunks, Work work) {
    chunks = std::max(1, chunks);
    std::unique_ptr<char[]> done(new char[static_cast<size_t>(chunks)]());
    const std::function<void(int)> run = [&](int c) {
        CompanionSharedWork share;
        try {
            work(c, count * c / chunks, count * (c + 1) / chunks);
            done[static_cast<size_t>(c)] = 1;
        } catch (...) {
            // Left undone: the caller sees false.
        }
    };
    if (chunks == 1) {
        run(0);
    } else if (!CompanionPoolRun(chunks, run)) {
        std::vector<std::thread> threads;
        try {
            threads.reserve(static_cast<size_t>(chunks) - 1);
        } catch (const std::bad_alloc&) {
            // No room for the list: every chunk is done here, as when no
            // thread can be started.
        }
        for (int c = 1; c < chunks; ++c) {
            if (threads.size() == threads.capacity()) {
                run(c);
                continue;
            }
            try {
                threads.emplace_back(run, c);
            } catch (const std::system_error&) {
                run(c);
            }
        }
        run(0);
        for (std::thread& t : threads) t.join();
    }
    return std::all_of(done.get(), done.get() + chunks, [](char d) { return d != 0; });
}

}  // namespace vorncompanion
