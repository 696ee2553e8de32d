// Least bodies of the results operations the opening road restores through,
// until the results module's own arrive.
#include "KDSCommandModuleResults.h"

#include "KDSApplication.h"
#include "KDSFrameSet.h"
#include "KDSView.h"
#include "VTODatabase.h"
#include "VTODatabaseMetaData.h"
#include "VTOFrameGenerator.h"

// Reports command ID 57 before failing, so the handler still records the fringe command. The
// result ID argument is not used, and nothing in the display changes.
int KDSCommandModuleResults::SelectFringe(int resultID) {
    VTCommandHandlerCount scope(m_pHandler);
    ReportCommandID(57);
    (void)resultID;
    return PrintError("Fringe results are not available yet.");
}

// Reports command ID 58 and then fails with a message. Both range bounds are ignored.
int KDSCommandModuleResults::SetFringeRange(float from, float to) {
    VTCommandHandlerCount scope(m_pHandler);
    ReportCommandID(58);
    (void)from;
    (void)to;
    return PrintError("Fringe ranges are not available yet.");
}

// The step is matched against state IDs, not positions. With states whose IDs are 10 and 20,
// SetStep(20) succeeds and SetStep(2) fails. Group entries never match. A frame set without a
// database or metadata also ends in the "does not exist" error.
int KDSCommandModuleResults::SetStep(int step) {
    VTCommandHandlerCount scope(m_pHandler);
    ReportCommandID(54);
    KDSFrameSet* frameSet = KDSGetCurrentFrameSet();
    if (!frameSet) return PrintError("No current display data");
    VTDatabase* database = frameSet->GetDatabase();
    VTDatabaseMetaData* metaData = database ? database->GetMetaData() : nullptr;
    bool found = false;
    for (int i = 0; metaData && !found && i < metaData->m_apStateInfo.GetNumItems(); ++i) {
        const VTDataStateInfo* info = metaData->m_apStateInfo.GetAt(i);
        found = info && !info->m_bGroup && info->GetID() == step;
    }
    if (!found) return PrintError("Step %d does not exist", step);
    VTFrameGenerator* generator = frameSet->GetFrameGenerator();
    // The order is fixed: the mode-shape frame count goes to 0 and the displacement result ID to 1
    // before the new state ID is set. Then the display model is regenerated and the current view,
    // if there is one, is redrawn.
    generator->SetNumModeShapeFrames(0);
    generator->SetDisplacementResultID(1);
    generator->SetStateID(step);
    generator->GenerateDisplayModel(nullptr, -1, true, false);
    if (KDSView* view = KDSGetCurrentView()) view->Redraw(false);
    return PrintMessage("Current step is %d", step);
}
