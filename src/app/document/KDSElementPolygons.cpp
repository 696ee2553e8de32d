/*
 * Groups polygon indices by their element with a counting sort. Build counts the polygons of each
 * element, turns the counts into start offsets and places each polygon in its element's run, so
 * Begin and End give an element's polygons as one contiguous, ascending range.
 */
#include "KDSElementPolygons.h"

#include <cstddef>
#include <new>

bool KDSElementPolygons::Build(const int* polygonElements, int polygonCount, int elementCount) {
    Clear();
    // A negative element count, or polygons without an array, fails and leaves the map empty.
    if (elementCount < 0 || (polygonCount > 0 && !polygonElements)) return false;
    try {
        m_start.assign(static_cast<std::size_t>(elementCount) + 2, 0);
        for (int p = 0; p < polygonCount; ++p) {
            const int element = polygonElements[2 * static_cast<std::size_t>(p)];
            if (element >= 1 && element <= elementCount) ++m_start[static_cast<std::size_t>(element) + 1];
        }
        // After the prefix sum, element e owns [m_start[e], m_start[e+1]). Example: polygons 0, 1
        // and 2 with elements 2, 1 and 2 (elementCount 2) give [0,0,1,3], so element 1 gets
        // polygon 1 and element 2 gets polygons 0 and 2.
        for (std::size_t e = 1; e < m_start.size(); ++e) m_start[e] += m_start[e - 1];
        m_polygons.assign(static_cast<std::size_t>(m_start.back()), 0);
        // One write cursor per element, starting at its run's begin; scanning p upward keeps each
        // run ascending.
        std::vector<int> next(m_start.begin(), m_start.end() - 1);
        for (int p = 0; p < polygonCount; ++p) {
            const int element = polygonElements[2 * static_cast<std::size_t>(p)];
            if (element >= 1 && element <= elementCount) m_polygons[static_cast<std::size_t>(next[element]++)] = p;
        }
    } catch (const std::bad_alloc&) {
        Clear();
        return false;
    }
    return true;
}

void KDSElementPolygons::Clear() {
    std::vector<int>().swap(m_start);
    std::vector<int>().swap(m_polygons);
}

const int* KDSElementPolygons::Begin(int element) const {
    // An unbuilt map, or a number outside 1..elementCount, gives an empty range (Begin equals
    // End).
    if (element < 1 || static_cast<std::size_t>(element) + 1 >= m_start.size()) return m_polygons.data();
    return m_polygons.data() + m_start[static_cast<std::size_t>(element)];
}

const int* KDSElementPolygons::End(int element) const {
    if (element < 1 || static_cast<std::size_t>(element) + 1 >= m_start.size()) return m_polygons.data();
    return m_polygons.data() + m_start[static_cast<std::size_t>(element) + 1];
}
