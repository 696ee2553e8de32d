// Allocation helpers of the engine. Engine containers allocate through these
// so that a failure is a null result (never an exception) and so that tests
// can make chosen allocations fail on purpose.
#pragma once

#include <cstddef>
#include <new>
#include <utility>

// Raw memory: malloc, realloc and free that return null on failure (and when
// a failure is injected). VTMemRealloc leaves the old block untouched on failure.
void* VTMemAlloc(size_t bytes);
void* VTMemRealloc(void* block, size_t bytes);
void VTMemFree(void* block);

// Large scratch blocks (tables of a search over a whole model): mapped
// straight from the system and, where it offers them, backed by huge pages,
// which saves most of the page faults of a first pass over fresh memory.
// Null on failure (and when a failure is injected); free with VTMemFreeLarge
// and the same size.
void* VTMemAllocLarge(size_t bytes);
void VTMemFreeLarge(void* block, size_t bytes);

// True when the next allocation is to fail (consumes one injected failure).
// Used by VTMemAlloc, VTMemRealloc and VTNew; code that allocates by other
// means may consult it too.
bool VTAllocShouldFail();

// Objects: new (std::nothrow) that returns null on failure or injection.
template <class T, class... Args>
T* VTNew(Args&&... args) {
    if (VTAllocShouldFail()) return nullptr;
    return new (std::nothrow) T(std::forward<Args>(args)...);
}

// Arrays of objects: new (std::nothrow) T[n].
template <class T>
T* VTNewArray(size_t count) {
    if (VTAllocShouldFail()) return nullptr;
    return new (std::nothrow) T[count];
}

// Test support: after `skip` further successful allocations, the next `count`
// allocations fail. VTTestSetAllocFailures(0) switches injection off.
void VTTestSetAllocFailures(int count, int skip = 0);
