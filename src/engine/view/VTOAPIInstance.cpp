/*
 * Builds and tears down the engine instance and its display manager. The display manager makes its
 * view, plot and frame-set managers in its constructor and deletes them in the same order. The
 * instance starts empty. Init creates the data manager, then the display manager, then an
 * information handler if none was set, and on failure rolls back what that call made.
 * SetTimerWindow gives a new timer aimed at the window to the view manager, and the destructor
 * stops that timer before anything is deleted.
 */
#include "VTOAPIInstance.h"

#include "VTOAnimationTimer.h"
#include "VTOAPIInstanceOption.h"
#include "VTODataInterfaceVTF.h"

// ---------------------------------------------------------------------------
// The display manager

VTDisplayManager::VTDisplayManager(VTDArireAPIInstance* instance)
    : m_pViewManager(nullptr), m_pPlotManager(nullptr), m_pFrameSetManager(nullptr), m_pAPIInstance(instance) {
    SetClassTag("VTDisplayManager");
    m_pViewManager = VTNew<VTViewManager>(this);
    m_pPlotManager = VTNew<VTPlotManager>();
    m_pFrameSetManager = VTNew<VTFrameSetManager>(this);
}

VTDisplayManager::~VTDisplayManager() {
    delete m_pViewManager;
    m_pViewManager = nullptr;
    delete m_pPlotManager;
    m_pPlotManager = nullptr;
    delete m_pFrameSetManager;
    m_pFrameSetManager = nullptr;
}

// ---------------------------------------------------------------------------
// The instance

VTDArireAPIInstance::VTDArireAPIInstance(int instanceID)
    : m_bInitialized(false),
      m_iInstanceID(instanceID),
      m_pDataManager(nullptr),
      m_pDisplayManager(nullptr),
      m_pInfoHandler(nullptr),
      m_appName("DArireAPI") {
    SetClassTag("VTDArireAPIInstance");
}

VTDArireAPIInstance::~VTDArireAPIInstance() {
    // The timer is stopped while the view manager still exists, before any manager is deleted.
    if (m_pDisplayManager && m_pDisplayManager->GetViewManager())
        m_pDisplayManager->GetViewManager()->StopAnimationTimer();
    m_bInitialized = false;
    delete m_pDataManager;
    m_pDataManager = nullptr;
    delete m_pDisplayManager;
    m_pDisplayManager = nullptr;
    delete m_pInfoHandler;
    m_pInfoHandler = nullptr;
    // The timer window is not owned, so only the pointer is cleared.
    m_pTimerWindow = nullptr;
}

bool VTDArireAPIInstance::Init() {
    // A second call must not leak the managers of the first.
    if (m_pDataManager && m_pDisplayManager && m_pInfoHandler) return true;
    m_bInitialized = true;
    // The data manager registers the VTF reader when it is made; a reader
    // installed before (a test's stand-in) stays.
    if (!VTDataInterfaceDirectory::GetFactoryCreator(VT_DATA_INTERFACE_VTF))
        VTDataInterfaceDirectory::SetFactoryCreator(VT_DATA_INTERFACE_VTF, &VTDataVTFInterface::CreateFactory);
    m_pDataManager = VTNew<VTDataManager>(this);
    // The display manager is tried only once the data manager exists, so a failure leaves every
    // later pointer null.
    if (m_pDataManager) m_pDisplayManager = VTNew<VTDisplayManager>(this);
    // A handler installed before Init stays; only a missing one is made here.
    VTInfoHandler* madeHandler = nullptr;
    // madeHandler records whether this call created the handler. Rollback deletes only that one
    // and keeps a handler set earlier through SetInfoHandler.
    if (m_pDisplayManager && !m_pInfoHandler) m_pInfoHandler = madeHandler = VTNew<VTInfoHandler>();
    if (m_pDataManager && m_pDisplayManager && m_pInfoHandler) return true;
    // The flag, set before creation began, is cleared again on failure.
    m_bInitialized = false;
    delete m_pDataManager;
    delete m_pDisplayManager;
    delete madeHandler;
    m_pDataManager = nullptr;
    m_pDisplayManager = nullptr;
    if (madeHandler) m_pInfoHandler = nullptr;
    // The failure goes through VTAllocError, and its result is what Init returns.
    return VTAllocError("VTDArireAPIInstance::Init", "VTOAPIInstance", __LINE__);
}

void VTDArireAPIInstance::SetInfoHandler(VTInfoHandler* handler) {
    delete m_pInfoHandler;
    // A null argument is replaced by a new plain handler, which is null when VTNew fails.
    m_pInfoHandler = handler ? handler : VTNew<VTInfoHandler>();
}

bool VTDArireAPIInstance::SetTimerWindow(void* window) {
    // The window is stored before any check, so it stays set even when installing the timer fails.
    m_pTimerWindow = window;
    // A null window only clears the stored target and touches no timer.
    if (!window) return true;
    VTViewManager* manager = m_pDisplayManager ? m_pDisplayManager->GetViewManager() : nullptr;
    // Without a display manager or view manager there is nowhere to put the timer.
    if (!manager) return false;
    VTTimerControl* timer = VTNew<VTTimerControl>();
    if (!timer) return VTAllocError("VTDArireAPIInstance::SetTimerWindow()", "VTOAPIInstance", __LINE__);
    timer->SetWindow(window);
    manager->SetTimerControl(timer);
    return true;
}

int VTDArireAPIInstance::GetVersion(int* major, int* minor, VTString* text, int* build) {
    if (major) *major = 2;
    if (minor) *minor = 4;
    if (build) *build = 21;
    // The text is built from literals and gives "2.4Vorn", the same values VTGetAPIVersion
    // produces.
    if (text) text->Format("%s.%s%s", "2", "4", "Vorn");
    // The return value is the major number.
    return 2;
}

bool VTDArireAPIInstance::GetGlobalSwitch() { return VTDArireAPIInstanceIsGlobal(); }
