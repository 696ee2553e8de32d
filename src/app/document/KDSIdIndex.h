// Finds the position of an ID in an array of IDs (the document's node or
// element IDs) by binary search over the positions in ID order. The order is
// made on the first search in an array and kept for the next ones, until a
// search names another array or count, or the index is cleared.
#pragma once

#include <vector>

class KDSIdIndex {
public:
    // The first position of `id` in ids[0 .. count-1]; -1 when the ID is not
    // there or the array is null or empty. Without memory for the order the
    // array is searched from its start.
    int Find(const int* ids, int count, int id);
    // Forgets the order (the array is going away or changes).
    void Clear();

private:
    const int* m_ids = nullptr;
    int m_count = 0;
    std::vector<int> m_order;
};
