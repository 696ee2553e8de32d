/*
 * Resolves pick references through the document: node IDs by index, and, for surface references,
 * the element ID or a node-element reference via GetSurfaceItemInfo.
 */
#include "KDSPickReference.h"

#include "KDSProject.h"

int KDSPickReference::GetNodeId() const { return IsValid() ? m_pProject->GetNodeIdAt(m_firstIndex) : -1; }

bool KDSPickReference::GetElementId(int& elementId) const {
    if (!m_pProject || m_firstIndex < 0 || m_secondIndex < 0) return false;
    int id = -1;
    if (!m_pProject->GetSurfaceItemInfo(m_firstIndex, m_secondIndex, nullptr, nullptr, nullptr, &id)) return false;
    elementId = id;
    return true;
}

// Both indices of the new reference come from the vertex's item: its node and its element.
KDSPickReference KDSPickReference::GetElementReference() const {
    int nodeIndex = -1, elementIndex = -1;
    if (!m_pProject || m_firstIndex < 0 || m_secondIndex < 0 ||
        !m_pProject->GetSurfaceItemInfo(m_firstIndex, m_secondIndex, &nodeIndex, nullptr, &elementIndex, nullptr))
        return KDSPickReference();
    return KDSPickReference(m_pProject, nodeIndex, elementIndex);
}
