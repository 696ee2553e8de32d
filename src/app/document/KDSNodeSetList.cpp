/*
 * Finds node sets by ID with a linear scan and appends blank ones; the reference Append returns
 * lasts only until the next Append.
 */
#include "KDSNodeSetList.h"

int KDSNodeSetList::FindById(int id) const {
    for (size_t i = 0; i < m_sets.size(); ++i)
        if (m_sets[i].id == id) return static_cast<int>(i);
    return -1;
}

KDSNodeSetList::NodeSet& KDSNodeSetList::Append(int id) {
    m_sets.emplace_back();
    m_sets.back().id = id;
    return m_sets.back();
}
