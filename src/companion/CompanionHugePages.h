// Transparent huge pages for the library's big arrays (a model's records,
// a step's displacements and values). A fresh array of tens of megabytes
// otherwise takes a page fault per 4 KiB when it is first written; asked
// for huge pages before that write, the 2 MiB pages inside it fault once
// each. Where the system gives no huge pages (or only on request, and the
// request fails) nothing changes but the time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <future>
#include <system_error>
#include <vector>

#include <sys/mman.h>

#include "CompanionThreads.h"

namespace vorncompanion {

constexpr std::size_t kHugePageBytes = std::size_t(2) << 20;

// The whole 2 MiB pages inside the `bytes` bytes at `address`, as
// [first, last); empty (first == last) when the block holds none.
inline void HugePageInterior(std::uintptr_t address, std::size_t bytes, std::uintptr_t& first, std::uintptr_t& last) {
    first = last = 0;
    if (address == 0 || bytes < kHugePageBytes || address > UINTPTR_MAX - bytes) return;
    const std::uintptr_t begin = (address + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
    const std::uintptr_t end = (address + bytes) & ~(kHugePageBytes - 1);
    if (end > begin) {
        first = begin;
        last = end;
    }
}

// Asks for huge pages over the whole 2 MiB pages of a block not yet written.
inline void AdviseHugePages(const void* data, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
    std::uintptr_t first = 0, last = 0;
    HugePageInterior(reinterpret_cast<std::uintptr_t>(data), bytes, first, last);
    if (last > first) (void)::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

// Faults the whole 2 MiB pages of a block not yet written in on another
// thread, so that the system's clearing of fresh pages runs beside the work
// that fills them; the block's bytes stay what they are (zero). The result
// is to be waited for (or destroyed, which waits) before the block is freed.
inline std::future<void> PrefaultHugePages(const void* data, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    std::uintptr_t first = 0, last = 0;
    HugePageInterior(reinterpret_cast<std::uintptr_t>(data), bytes, first, last);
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

// reserve(n) on an array about to be filled, with huge pages for the room
// made (only when the reserve allocates: room already there was written).
template <class T>
void ReserveWithHugePages(std::vector<T>& v, std::size_t n) {
    if (n <= v.capacity()) return;
    v.reserve(n);
    AdviseHugePages(v.data() + v.size(), (v.capacity() - v.size()) * sizeof(T));
}

// resize(n) of an array about to be written whole, with huge pages; a big
// one's fresh pages are faulted in by the worker threads side by side first
// (the system clears each page it gives), so that the resize's own clearing
// and the writes that follow meet pages already there.
template <class T>
void ResizeWithHugePages(std::vector<T>& v, std::size_t n) {
    const std::size_t had = v.size();
    ReserveWithHugePages(v, n);
#ifdef MADV_POPULATE_WRITE
    constexpr long long kSliceBytes = 4LL << 20;
    std::uintptr_t first = 0, last = 0;
    if (n > had) HugePageInterior(reinterpret_cast<std::uintptr_t>(v.data() + had), (n - had) * sizeof(T), first, last);
    const long long pages = static_cast<long long>((last - first) / kHugePageBytes);
    const int chunks = CompanionChunks(pages * static_cast<long long>(kHugePageBytes), kSliceBytes);
    if (chunks > 1)
        CompanionShareOut(pages, chunks, [first](int, long long from, long long to) {
            (void)::madvise(reinterpret_cast<void*>(first + static_cast<std::uintptr_t>(from) * kHugePageBytes),
                            static_cast<std::size_t>(to - from) * kHugePageBytes, MADV_POPULATE_WRITE);
        });
#endif
    v.resize(n);
}

}  // namespace vorncompanion
