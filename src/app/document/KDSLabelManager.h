// The document's user labels: the groups of one label file, in file order.
// The manager owns the groups, which own their labels.
#pragma once

#include <memory>
#include <vector>

#include "KDSLabelGroup.h"

class KDSLabelManager {
public:
    KDSLabelManager() {}
    virtual ~KDSLabelManager() {}
    KDSLabelManager(const KDSLabelManager&) = delete;
    KDSLabelManager& operator=(const KDSLabelManager&) = delete;

    // Takes the group (null is refused).
    bool AddGroup(KDSLabelGroup* group);
    int GetNumGroups() const { return static_cast<int>(m_groups.size()); }
    KDSLabelGroup* GetGroup(int index) const;
    // Deletes all groups.
    void Clear() { m_groups.clear(); }
    void SetGroupVisible(bool visible, int groupIndex);

    int CountVisibleGroups() const;
    // The number of labels in visible groups.
    int CountVisibleLabels() const;
    // Empties the list, then appends the labels of the visible groups in order.
    bool GetVisibleLabels(std::vector<const KDSLabel*>& labels) const;
    // Appends the node labels of the node ID and the element labels of the
    // element ID (IDs below 0 match nothing), group by group; with
    // `visibleOnly`, hidden groups are skipped. True.
    bool FindLabels(std::vector<const KDSLabel*>& labels, int nodeId, int elementId, bool visibleOnly) const;
    // The same, with the list emptied first.
    bool CollectLabelIds(std::vector<const KDSLabel*>& labels, int nodeId, int elementId, bool visibleOnly) const;

private:
    std::vector<std::unique_ptr<KDSLabelGroup>> m_groups;
};
