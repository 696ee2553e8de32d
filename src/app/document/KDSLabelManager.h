// The document's user labels: the groups of one label file, in file order.
// The manager owns the groups, which own their labels.
#pragma once

#include <memory>
#include <vector>

#include "KDSLabelGroup.h"
#include "VTOArray.h"

class KDSProject;

class KDSLabelManager {
public:
    KDSLabelManager() {}
    virtual ~KDSLabelManager() {}
    KDSLabelManager(const KDSLabelManager&) = delete;
    KDSLabelManager& operator=(const KDSLabelManager&) = delete;

    // Reads a label file into the manager (emptied first). On a format
    // error the manager is left empty, `error` (when given) gets the text and
    // the result is false.
    bool Read(const VTString& fileName, VTString* error);
    // Sets every label's index from its ID in the document; the IDs the
    // document lacks are listed (the lists are emptied first). True when
    // every ID was found.
    bool ResolveIds(const KDSProject* project, VTIntArray& missingNodeIds, VTIntArray& missingElementIds);

    // Takes the group (null is refused).
    bool AddGroup(KDSLabelGroup* group);
    int GetNumGroups() const { return static_cast<int>(m_groups.size()); }
    KDSLabelGroup* GetGroup(int index) const;
    // Deletes all groups.
    void Clear() { m_groups.clear(); }
    void SetGroupVisible(bool visible, int groupIndex);
    // Every group but the one at `exceptIndex` (-1: none).
    void SetOtherGroupsVisible(bool visible, int exceptIndex);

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
