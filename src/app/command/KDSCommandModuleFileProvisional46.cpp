// Closing the document: the least body until the file module closes it with
// its view state and GUI refreshes.
#include "KDSCommandModuleFile.h"

#include "KDSApplication.h"
#include "KDSGUIServices.h"
#include "KDSProject.h"
#include "KDSView.h"
#include "VTOAPIInstance.h"
#include "VTODataManager.h"
#include "VTOFrameSet.h"
#include "VTOFrameSetManager.h"

// Each manager comes from a null-checked chain, so a missing application, API instance, display
// manager or view only skips the steps that need it, and the same done result comes back.
int KDSCommandModuleFile::CloseProject() {
    KDSApplication* application = KDSGetApplication();
    VTDArireAPIInstance* instance = application ? application->GetAPIInstance() : nullptr;
    VTDataManager* dataManager = instance ? instance->GetDataManager() : nullptr;
    VTDisplayManager* display = instance ? instance->GetDisplayManager() : nullptr;
    VTFrameSetManager* frameSets = display ? display->GetFrameSetManager() : nullptr;
    KDSView* view = KDSGetCurrentView();
    // The GUI is cleared while the frame set and database still exist.
    KDSGUIServices::ClearBeforeModelLoad(KDSGetGUIServices());
    if (view) view->RemoveFrameSets(0);
    // Only the document's frame set and database are removed, by their fixed IDs, leaving any
    // others in the managers.
    if (frameSets) frameSets->m_apFrameSets.RemoveByID(KDSProject::PROJECT_FRAME_SET_ID);
    if (dataManager) dataManager->m_apDatabases.RemoveByID(KDSProject::PROJECT_DATABASE_ID);
    KDSGUIServices::RefreshAfterFailedLoad(KDSGetGUIServices());
    if (view) view->Redraw(false);
    return VT_CMD_RESULT_DONE;
}
