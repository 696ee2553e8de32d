#include "VTOAlloc.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>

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
    return std::malloc(bytes ? bytes : 1);
}

void* VTMemRealloc(void* block, size_t bytes) {
    if (VTAllocShouldFail()) return nullptr;
    return std::realloc(block, bytes ? bytes : 1);
}

void VTMemFree(void* block) { std::free(block); }

void* VTMemAllocLarge(size_t bytes) {
    if (VTAllocShouldFail()) return nullptr;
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

void VTKeepHeapForVertexStreams() {
#ifdef __GLIBC__
    static std::once_flag once;
    std::call_once(once, [] {
        mallopt(M_TOP_PAD, 64 * 1024 * 1024);
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    });
#endif
}
