/*
 * Sets the frame set's displacement scale, the highlighted master node and element, and checks
 * vector settings, resolving IDs to document indices through the project reached as the database.
 * A highlight is kept as an index together with its ID. An index of -1 means none, and the overlay
 * draws a highlight only while its index is 0 or above.
 */
#include "KDSApplication.h"
#include "KDSFrameSet.h"
#include "KDSProject.h"
#include "VTODatabase.h"
#include "VTOFrameGenerator.h"
#include "VTOResultSettings.h"

// Without a database or a frame generator, only the displacement update and the stored factor
// change.
void KDSFrameSet::SetDisplacementScale(float factor) {
    VTDatabase* database = GetDatabase();
    if (database && GetFrameGenerator())
        database->SetDisplacementScaleFactor(factor, GetFrameGenerator()->GetDisplacementResultID(),
                                             VTUndefinedResultID);
    UpdateDisplacements(true);
    m_fDisplacementScale = factor;
}

// An ID the project cannot resolve, or a missing project, turns the node highlight off and returns
// false.
bool KDSFrameSet::SetHighlightNode(int nodeId) {
    KDSProject* project = dynamic_cast<KDSProject*>(GetDatabase());
    const int index = project ? project->GetNodeIndex(nodeId) : -1;
    if (index < 0) {
        m_highlightNodeIndex = -1;
        return false;
    }
    m_highlightNodeId = nodeId;
    m_highlightNodeIndex = index;
    return true;
}

void KDSFrameSet::ClearHighlightNode() {
    m_highlightNodeIndex = -1;
    m_highlightNodeId = 0;
}

bool KDSFrameSet::SetMasterElement(int elementId) {
    KDSProject* project = dynamic_cast<KDSProject*>(GetDatabase());
    const int index = project ? project->GetElementIndex(elementId) : -1;
    if (index < 0) return false;
    // The element's part is looked up with index + 1, and its 1-based part number becomes a
    // 0-based part index. Example: part number 3 gives m_highlightElementPartIndex 2; a part
    // number of 0 or less leaves the highlight unchanged.
    const int partNumber = project->GetElementPartId(index + 1);
    if (partNumber <= 0) return false;
    m_highlightElementPartIndex = partNumber - 1;
    m_highlightElementIndex = index;
    m_highlightElementId = elementId;
    return true;
}

void KDSFrameSet::ClearMasterElement() {
    m_highlightElementPartIndex = -1;
    m_highlightElementIndex = -1;
}

// Returns true only for result kinds 2 and 3 that have vector settings for VTResultID(resultId,
// -1).
bool KDSFrameSet::ApplyVectorSettings(int resultId) {
    KDSProject* project = dynamic_cast<KDSProject*>(GetDatabase());
    if (!project) return false;
    const int kind = project->GetResultKind(resultId);
    if (kind != 2 && kind != 3) return false;
    VTVectorSettings* settings = GetVectorSettings(VTResultID(resultId, -1));
    if (!settings) return false;
    return true;
}
