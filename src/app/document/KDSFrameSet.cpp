#include "KDSFrameSet.h"

#include "KDSProject.h"

KDSFrameSet::KDSFrameSet() { ClearPickedMasterElement(); }

KDSFrameSet::~KDSFrameSet() {}

bool KDSFrameSet::HasVisibleElements() const {
    for (int i = 0; i < m_elementVisible.GetNumItems(); ++i)
        if (m_elementVisible[i]) return true;
    return false;
}

void KDSFrameSet::ClearPickedMasterElement() {
    m_pickedVertex = m_pickedPolygon = -1;
    m_masterNodeIndex = m_masterNodeId = m_masterElementIndex = m_masterElementId = -1;
}

bool KDSFrameSet::PickMasterElement(const VTPickRay& ray, int frameIndex) {
    KDSPickResult result;
    KDSProject* project = dynamic_cast<KDSProject*>(GetDatabase());
    int nodeIndex = -1, nodeId = -1, elementIndex = -1, elementId = -1;
    if (!project || !PickAt(ray, frameIndex, result) || result.m_index > 2147483647 ||
        result.m_polygon > 2147483647 ||
        !project->GetSurfaceItemInfo(static_cast<int>(result.m_index), static_cast<int>(result.m_polygon),
                                     &nodeIndex, &nodeId, &elementIndex, &elementId)) {
        ClearPickedMasterElement();
        return false;
    }
    m_pickedVertex = static_cast<int>(result.m_index);
    m_pickedPolygon = static_cast<int>(result.m_polygon);
    m_masterNodeIndex = nodeIndex;
    m_masterNodeId = nodeId;
    m_masterElementIndex = elementIndex;
    m_masterElementId = elementId;
    return true;
}

// --- placeholder of the engine pick ------------------------------------------------

bool KDSFrameSet::PickAt(const VTPickRay& ray, int frameIndex, KDSPickResult& result) {
    result.m_index = result.m_polygon = -1;
    return m_pickScript ? m_pickScript(ray, frameIndex, result) : false;
}
