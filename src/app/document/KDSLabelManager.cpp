#include "KDSLabelManager.h"

bool KDSLabelManager::AddGroup(KDSLabelGroup* group) {
    if (!group) return false;
    m_groups.emplace_back(group);
    return true;
}

KDSLabelGroup* KDSLabelManager::GetGroup(int index) const {
    return index >= 0 && index < GetNumGroups() ? m_groups[index].get() : nullptr;
}

void KDSLabelManager::SetGroupVisible(bool visible, int groupIndex) {
    KDSLabelGroup* group = GetGroup(groupIndex);
    if (group) group->m_bVisible = visible;
}

int KDSLabelManager::CountVisibleGroups() const {
    int count = 0;
    for (const auto& group : m_groups)
        if (group->m_bVisible) ++count;
    return count;
}

int KDSLabelManager::CountVisibleLabels() const {
    int count = 0;
    for (const auto& group : m_groups)
        if (group->m_bVisible) count += group->GetNumLabels();
    return count;
}

bool KDSLabelManager::GetVisibleLabels(std::vector<const KDSLabel*>& labels) const {
    labels.clear();
    for (const auto& group : m_groups) {
        if (!group->m_bVisible) continue;
        for (int i = 0; i < group->GetNumLabels(); ++i) labels.push_back(group->GetLabel(i));
    }
    return true;
}

bool KDSLabelManager::FindLabels(std::vector<const KDSLabel*>& labels, int nodeId, int elementId,
                                 bool visibleOnly) const {
    for (const auto& group : m_groups) {
        if (visibleOnly && !group->m_bVisible) continue;
        for (int i = 0; i < group->GetNumLabels(); ++i) {
            const KDSLabel* label = group->GetLabel(i);
            if ((label->m_kind == KDSLabel::KIND_NODE && nodeId >= 0 && label->m_id == nodeId) ||
                (label->m_kind == KDSLabel::KIND_ELEMENT && elementId >= 0 && label->m_id == elementId))
                labels.push_back(label);
        }
    }
    return true;
}

bool KDSLabelManager::CollectLabelIds(std::vector<const KDSLabel*>& labels, int nodeId, int elementId,
                                      bool visibleOnly) const {
    labels.clear();
    return FindLabels(labels, nodeId, elementId, visibleOnly);
}
