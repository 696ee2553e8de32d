/*
 * Finds an ID's position by binary search over a cached order of the array's positions sorted by
 * ID. The order is rebuilt when the array pointer, the count or the order's size changes. Example:
 * ids {30, 10, 20, 10} order as positions {1, 3, 2, 0} or {3, 1, 2, 0}; Find(10) lands in the run
 * of 10s and returns 1.
 */
#include "KDSIdIndex.h"

#include <cstddef>
#include <new>

#include "VTOSort.h"

int KDSIdIndex::Find(const int* ids, int count, int id) {
    if (!ids || count <= 0) return -1;
    // The array is recognised by pointer and count only, so contents changed in place still use
    // the old order until Clear() is called.
    if (ids != m_ids || count != m_count || m_order.size() != static_cast<std::size_t>(count)) {
        Clear();
        try {
            m_order.resize(static_cast<std::size_t>(count));
        } catch (const std::bad_alloc&) {
            Clear();
            for (int i = 0; i < count; ++i)
                if (ids[i] == id) return i;
            return -1;
        }
        VTSortIndexInts(ids, m_order.data(), count);
        m_ids = ids;
        m_count = count;
    }
    const int at = VTBinarySearchIndexed(ids, m_order.data(), id, 0, count - 1, nullptr);
    if (at < 0) return -1;
    // An ID given twice: the sort keeps no order among equals, the first
    // position of the run is the answer.
    int first = m_order[static_cast<std::size_t>(at)];
    for (int k = at - 1; k >= 0 && ids[m_order[static_cast<std::size_t>(k)]] == id; --k)
        if (m_order[static_cast<std::size_t>(k)] < first) first = m_order[static_cast<std::size_t>(k)];
    for (int k = at + 1; k < count && ids[m_order[static_cast<std::size_t>(k)]] == id; ++k)
        if (m_order[static_cast<std::size_t>(k)] < first) first = m_order[static_cast<std::size_t>(k)];
    return first;
}

void KDSIdIndex::Clear() {
    m_ids = nullptr;
    m_count = 0;
    std::vector<int>().swap(m_order);
}
