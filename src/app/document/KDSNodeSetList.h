// The node sets of the model: ID, name and node indices of each set, and
// the sets chosen in the node-sets window.
#pragma once

#include <vector>

#include "VTOString.h"

class KDSNodeSetList {
public:
    struct NodeSet {
        int id = 0;
        VTString name;
        std::vector<int> nodes;  // 0-based node indices
    };

    int GetCount() const { return static_cast<int>(m_sets.size()); }
    // The caller passes a position below the count.
    NodeSet& At(int position) { return m_sets[static_cast<size_t>(position)]; }
    const NodeSet& At(int position) const { return m_sets[static_cast<size_t>(position)]; }
    // The first position with the ID, -1 when there is none.
    int FindById(int id) const;
    bool HasSelection() const { return !m_selection.empty(); }
    // A new record with the ID (no name, no nodes) at the end.
    NodeSet& Append(int id);

    // Positions of the highlighted sets (the sets chosen in the node-sets
    // window), whose nodes the frame set draws highlighted.
    std::vector<int>& GetHighlightedSets() { return m_selection; }
    const std::vector<int>& GetHighlightedSets() const { return m_selection; }
    // Replaces them; the caller redraws the view.
    void SetHighlightedSets(const std::vector<int>& positions) { m_selection = positions; }

private:
    std::vector<NodeSet> m_sets;
    std::vector<int> m_selection;
};
