#include "VTOAlloc.h"

#include <cstdlib>

namespace {
// Injected failures: plain process-wide counters, as the engine runs on one thread.
int g_allocSkip = 0;
int g_allocFailures = 0;
}  // namespace

bool VTAllocShouldFail() {
    if (g_allocFailures <= 0) return false;
    if (g_allocSkip > 0) {
        --g_allocSkip;
        return false;
    }
    --g_allocFailures;
    return true;
}

void VTTestSetAllocFailures(int count, int skip) {
    g_allocFailures = count > 0 ? count : 0;
    g_allocSkip = skip > 0 ? skip : 0;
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
