/*
 * Implements the engine's allocation helpers. Every allocating entry point first asks
 * VTAllocShouldFail, which consumes the test's injected failures from shared counters, and only
 * then calls malloc, realloc, mmap or new. Large blocks come from the heap below 4 MiB and from
 * anonymous mappings above it, so VTMemFreeLarge needs the allocation size to take the same route.
 * VTFaultInPages and VTKeepHeapForVertexStreams change only how the system backs memory, never its
 * contents.
 */
#include "VTOAlloc.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>

#include "VTOParallel.h"

#include <sys/mman.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {
// Injected failures: process-wide counters. Worker threads may allocate
// while a test injects failures, so the counters are read atomically and
// consumed under a lock.
std::atomic<bool> g_allocInjecting{false};
std::mutex g_allocMutex;
int g_allocSkip = 0;
int g_allocFailures = 0;
}  // namespace

// The unlocked atomic check keeps the usual no-injection case off the lock. Skips are spent only
// while failures remain. With count 2 and skip 1, the first call succeeds and the next two fail.
// The last failure clears the flag, so later calls take the fast path again.
bool VTAllocShouldFail() {
    if (!g_allocInjecting.load(std::memory_order_acquire)) return false;
    std::lock_guard<std::mutex> lock(g_allocMutex);
    if (g_allocFailures <= 0) return false;
    if (g_allocSkip > 0) {
        --g_allocSkip;
        return false;
    }
    if (--g_allocFailures <= 0) g_allocInjecting.store(false, std::memory_order_release);
    return true;
}

void VTTestSetAllocFailures(int count, int skip) {
    std::lock_guard<std::mutex> lock(g_allocMutex);
    g_allocFailures = count > 0 ? count : 0;
    g_allocSkip = skip > 0 ? skip : 0;
    g_allocInjecting.store(g_allocFailures > 0, std::memory_order_release);
}

void* VTMemAlloc(size_t bytes) {
    if (VTAllocShouldFail()) return nullptr;
    // Zero bytes is asked for as one byte, so a null result can only mean failure.
    return std::malloc(bytes ? bytes : 1);
}

void* VTMemRealloc(void* block, size_t bytes) {
    if (VTAllocShouldFail()) return nullptr;
    return std::realloc(block, bytes ? bytes : 1);
}

void VTMemFree(void* block) { std::free(block); }

void* VTMemAllocLarge(size_t bytes) {
    if (VTAllocShouldFail()) return nullptr;
    // The 4 MiB threshold must match the one in VTMemFreeLarge, which picks free or munmap by the
    // same test.
    if (bytes < ((size_t)4 << 20)) return std::malloc(bytes ? bytes : 1);
    void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return block == MAP_FAILED ? nullptr : block;
}

void VTMemFreeLarge(void* block, size_t bytes) {
    if (!block) return;
    if (bytes < ((size_t)4 << 20))
        std::free(block);
    else
        munmap(block, bytes);
}

void VTFaultInPages(void* block, size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    constexpr std::uintptr_t kPage = 4096, kLeast = std::uintptr_t(64) << 10;
    const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(block);
    if (!block || bytes < kLeast || address > UINTPTR_MAX - bytes) return;
    // Only whole pages inside the block are touched. The start rounds up and the end rounds down
    // to 4096. A block at 0x10100 of 0x20000 bytes covers 0x11000 up to 0x30000.
    const std::uintptr_t first = (address + kPage - 1) & ~(kPage - 1), last = (address + bytes) & ~(kPage - 1);
    if (last <= first || last - first < kLeast) return;
    auto resident = [](std::uintptr_t page) {
        unsigned char in = 0;
        return mincore(reinterpret_cast<void*>(page), kPage, &in) == 0 && (in & 1) != 0;
    };
    if (resident(first) && resident(last - kPage)) return;
    // A big block's pages on the workers side by side, slices of 4 MiB.
    constexpr long long kSlice = 4LL << 20;
    const long long pages = static_cast<long long>((last - first) / kPage);
    // One part per whole 4 MiB slice, capped at the worker count and at least one. A 10 MiB span
    // with eight workers gives two parts of 1280 pages each.
    const int parts = std::max(1, std::min(VTGetNumWorkerThreads(), static_cast<int>((last - first) / kSlice)));
    VTRunParallel(parts, [&](int part) {
        const long long from = pages * part / parts, to = pages * (part + 1) / parts;
        (void)madvise(reinterpret_cast<void*>(first + static_cast<std::uintptr_t>(from) * kPage),
                      static_cast<size_t>(to - from) * kPage, MADV_POPULATE_WRITE);
    });
#else
    (void)block;
    (void)bytes;
#endif
}

void VTKeepHeapForVertexStreams() {
#ifdef __GLIBC__
    static std::once_flag once;
    std::call_once(once, [] {
        mallopt(M_TOP_PAD, 64 * 1024 * 1024);
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    });
#endif
}
