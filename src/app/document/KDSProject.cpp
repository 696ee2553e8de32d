#include "KDSProject.h"

KDSProject::KDSProject() {
    SetClassTag("KDSProject");
    SetID(PROJECT_DATABASE_ID);
}

KDSProject::~KDSProject() {}

VTString KDSProject::GetFileName() const {
    const VTStringArray& names = GetFileNames();
    return names.GetNumItems() > 0 ? VTString(names[0]) : VTString();
}

int KDSProject::DisplacementIdToMode(int displacementId) {
    return displacementId > 1000000 ? displacementId - 1000000 : -1;
}

// --- placeholders of the document's queries ---------------------------------------
// Until the document reads its model arrays and result descriptions, these
// answer from the placeholder members.

bool KDSProject::GetEigenPeriod(float& period, int mode) const {
    if (mode <= 0 || mode > m_eigenPeriods.GetNumItems()) return false;
    period = m_eigenPeriods[mode - 1];
    return true;
}

bool KDSProject::GetResultNames(int resultId, VTString& firstLine, VTString& secondLine) const {
    for (int i = 0; i < m_namedResultIds.GetNumItems(); ++i) {
        if (m_namedResultIds[i] != resultId || 2 * i + 1 >= m_resultNameLines.GetNumItems()) continue;
        firstLine = m_resultNameLines[2 * i];
        secondLine = m_resultNameLines[2 * i + 1];
        return true;
    }
    return false;
}

int KDSProject::GetElementIdAt(int elementIndex) const {
    return elementIndex >= 0 && elementIndex < m_elementIds.GetNumItems() ? m_elementIds[elementIndex] : -1;
}

int KDSProject::GetNodeIdAt(int nodeIndex) const {
    return nodeIndex >= 0 && nodeIndex < m_nodeIds.GetNumItems() ? m_nodeIds[nodeIndex] : -1;
}

// Placeholder mapping: surface vertex i is node i, surface polygon j element j.
bool KDSProject::GetSurfaceItemInfo(int surfaceVertex, int polygon, int* nodeIndex, int* nodeId, int* elementIndex,
                                    int* elementId) const {
    if (surfaceVertex < 0 || surfaceVertex >= m_nodeIds.GetNumItems()) return false;
    if (polygon < 0 || polygon >= m_elementIds.GetNumItems()) return false;
    if (nodeIndex) *nodeIndex = surfaceVertex;
    if (nodeId) *nodeId = m_nodeIds[surfaceVertex];
    if (elementIndex) *elementIndex = polygon;
    if (elementId) *elementId = m_elementIds[polygon];
    return true;
}
