// Fresh pages of the library's big arrays (a model's records, a step's
// displacements and values) faulted in on other threads. The system clears
// every page it hands out at its first write; a fresh array of tens of
// megabytes written on one thread spends much of its time there, and the
// clearing shares out to threads as the work does.
//
// The arrays are not asked for transparent huge pages: on virtual machines
// whose host backs memory lazily, a 2 MiB page took tens of milliseconds to
// fault in, against a few microseconds for each of its 512 small pages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <future>
#include <new>
#include <system_error>
#include <vector>

#include <sys/mman.h>

#include "CompanionThreads.h"

namespace vorncompanion {

constexpr std::size_t kPrefaultPageBytes = std::size_t(4) << 10;

// The whole pages inside the `bytes` bytes at `address`, as [first, last);
// empty (first == last) when the block holds none.
inline void PageInterior(std::uintptr_t address, std::size_t bytes, std::uintptr_t& first, std::uintptr_t& last) {
    first = last = 0;
    if (address == 0 || bytes < kPrefaultPageBytes || address > UINTPTR_MAX - bytes) return;
    const std::uintptr_t begin = (address + kPrefaultPageBytes - 1) & ~(kPrefaultPageBytes - 1);
    const std::uintptr_t end = (address + bytes) & ~(kPrefaultPageBytes - 1);
    if (end > begin) {
        first = begin;
        last = end;
    }
}

// Faults the whole pages of a block not yet written in on another thread,
// so that the system's clearing of fresh pages runs beside the work that
// fills them; the block's bytes stay what they are (zero). A block below
// 2 MiB is left alone: a thread costs more than its pages. The result is to
// be waited for (or destroyed, which waits) before the block is freed.
inline std::future<void> PrefaultPages(const void* data, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    constexpr std::size_t kLeastBytes = std::size_t(2) << 20;
    std::uintptr_t first = 0, last = 0;
    if (bytes >= kLeastBytes) PageInterior(reinterpret_cast<std::uintptr_t>(data), bytes, first, last);
    if (last > first) {
        try {
            return std::async(std::launch::async, [first, last] {
                (void)::madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
            });
        } catch (const std::system_error&) {
            // No thread: the pages fault in as they are written.
        }
    }
#else
    (void)data;
    (void)bytes;
#endif
    return std::future<void>();
}

// Whether the page at `address` (page-aligned) is resident.
inline bool PageResident(std::uintptr_t address) {
    unsigned char resident = 0;
    return ::mincore(reinterpret_cast<void*>(address), kPrefaultPageBytes, &resident) == 0 && (resident & 1) != 0;
}

// Faults in the whole pages inside the `bytes` bytes at `data`, which are
// about to be written whole: a big block's on the worker threads side by
// side, a smaller one's in one call on this thread.
// One call for a run of pages costs about half of what a fault per page does
// on virtual machines, where each fault also exits to the host. A block
// under 64 KiB is left to its faults, and so is one whose first and last
// pages are resident already (room the heap had used before, whose walk
// would cost more than the faults it saves).
inline void FaultInPages(const void* data, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    constexpr long long kSliceBytes = 4LL << 20;
    constexpr std::uintptr_t kLeastBytes = std::uintptr_t(64) << 10;
    std::uintptr_t first = 0, last = 0;
    PageInterior(reinterpret_cast<std::uintptr_t>(data), bytes, first, last);
    if (last <= first || last - first < kLeastBytes) return;
    if (PageResident(first) && PageResident(last - kPrefaultPageBytes)) return;
    const long long pages = static_cast<long long>((last - first) / kPrefaultPageBytes);
    const int chunks = CompanionChunks(static_cast<long long>(last - first), kSliceBytes);
    if (chunks > 1)
        CompanionShareOut(pages, chunks, [first](int, long long from, long long to) {
            (void)::madvise(reinterpret_cast<void*>(first + static_cast<std::uintptr_t>(from) * kPrefaultPageBytes),
                            static_cast<std::size_t>(to - from) * kPrefaultPageBytes, MADV_POPULATE_WRITE);
        });
    else
        (void)::madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
#else
    (void)data;
    (void)bytes;
#endif
}

// resize(n) of an array about to be written whole, its fresh pages faulted
// in first (FaultInPages), so that the resize's own clearing and the writes
// that follow meet pages already there.
template <class T>
void ResizePrefaulted(std::vector<T>& v, std::size_t n) {
    const std::size_t had = v.size();
    v.reserve(n);
    if (n > had) FaultInPages(v.data() + had, (n - had) * sizeof(T));
    v.resize(n);
}

// assign(n, value), its pages faulted in first as ResizePrefaulted's.
template <class T>
void AssignPrefaulted(std::vector<T>& v, std::size_t n, const T& value) {
    v.clear();
    v.reserve(n);
    FaultInPages(v.data(), n * sizeof(T));
    v.assign(n, value);
}

// Room of 256 KiB or more straight from the system's pages, given back
// to the system when freed: for the lists a worker thread fills and hands
// over, whose room would otherwise stay in that thread's own heap, resident
// and of no use to the arrays the calling thread makes afterwards.
template <class T>
struct SystemPagesAllocator {
    using value_type = T;
    static constexpr std::size_t kLeastBytes = std::size_t(256) << 10;
    SystemPagesAllocator() = default;
    template <class U>
    SystemPagesAllocator(const SystemPagesAllocator<U>&) {}
    T* allocate(std::size_t n) {
        if (n > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
        const std::size_t bytes = n * sizeof(T);
        if (bytes < kLeastBytes) return static_cast<T*>(::operator new(bytes));
        void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t n) {
        const std::size_t bytes = n * sizeof(T);
        if (bytes < kLeastBytes)
            ::operator delete(p);
        else
            (void)::munmap(p, bytes);
    }
    template <class U>
    bool operator==(const SystemPagesAllocator<U>&) const { return true; }
    template <class U>
    bool operator!=(const SystemPagesAllocator<U>&) const { return false; }
};

}  // namespace vorncompanion
