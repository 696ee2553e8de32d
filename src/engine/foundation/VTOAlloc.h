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
// straight from the system and given back to it when freed, so that a pass's
// megabytes do not stay in the heap. No block is asked for transparent huge
// pages: on virtual machines whose host backs memory lazily, a 2 MiB page
// took tens of milliseconds to fault in, against a few microseconds for each
// of its 512 small pages.
// Null on failure (and when a failure is injected); free with VTMemFreeLarge
// and the same size.
void* VTMemAllocLarge(size_t bytes);
void VTMemFreeLarge(void* block, size_t bytes);

// Faults in, with one call, the whole pages of a block of 64 KiB or more
// that is about to be written whole (a section read from a file straight
// into its array): on virtual machines every page fault also exits to the
// host, and one call for a run of pages costs about two thirds of a fault a
// page. Blocks whose first and last pages are resident already are left
// alone. Changes no byte; does nothing where the system cannot do it.
void VTFaultInPages(void* block, size_t bytes);

// Sets the C library's heap up for the program's large passes, once (later
// calls do nothing). Immediate-mode drawing makes the OpenGL library
// allocate and free large vertex blocks every frame, and the model passes
// (cuts, searches) take scratch arrays of megabytes on every run. With
// glibc's default top pad the heap is trimmed after each and grown again
// next time, so every block comes back as fresh pages (a page fault and a
// clearing pass per page): on the software renderer that costs most of a
// frame of a large part. A generous top pad keeps the pages; blocks up to
// 32 MB come from the kept heap instead of being mapped and unmapped each
// time above glibc's fixed 128 KB mapping threshold (fixed once the pad is
// set). The program calls it before its first rendering context; the
// benchmarks call it first thing, so that they time what the program runs.
void VTKeepHeapForVertexStreams();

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
