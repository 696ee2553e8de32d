#include "KDSPickReference.h"

#include "KDSPickResult.h"
#include "KDSProject.h"

int KDSPickReference::GetNodeId() const { return IsValid() ? m_pProject->GetNodeIdAt(m_nodeIndex) : -1; }

KDSPickReference KDSPickReference::GetElementReference(KDSProject* project, const KDSPickResult& pick) {
    int nodeIndex = -1, elementIndex = -1;
    if (!project || pick.m_index < 0 || pick.m_index > 2147483647 || pick.m_polygon > 2147483647 ||
        !project->GetSurfaceItemInfo(static_cast<int>(pick.m_index), static_cast<int>(pick.m_polygon), &nodeIndex,
                                     nullptr, &elementIndex, nullptr))
        return KDSPickReference();
    return KDSPickReference(project, nodeIndex, elementIndex);
}
