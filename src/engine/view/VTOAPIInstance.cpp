#include "VTOAPIInstance.h"

#include "VTOAnimationTimer.h"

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
    m_bInitialized = false;
    delete m_pDataManager;
    m_pDataManager = nullptr;
    delete m_pDisplayManager;
    m_pDisplayManager = nullptr;
    delete m_pInfoHandler;
    m_pInfoHandler = nullptr;
}

bool VTDArireAPIInstance::Init() {
    m_bInitialized = true;
    m_pDataManager = VTNew<VTDataManager>(this);
    if (m_pDataManager) m_pDisplayManager = VTNew<VTDisplayManager>(this);
    if (m_pDisplayManager) m_pInfoHandler = VTNew<VTInfoHandler>();
    if (m_pDataManager && m_pDisplayManager && m_pInfoHandler) return true;
    m_bInitialized = false;
    delete m_pDataManager;
    delete m_pDisplayManager;
    delete m_pInfoHandler;
    m_pDataManager = nullptr;
    m_pDisplayManager = nullptr;
    m_pInfoHandler = nullptr;
    return VTAllocError("VTDArireAPIInstance::Init", "VTOAPIInstance", __LINE__);
}

void VTDArireAPIInstance::SetInfoHandler(VTInfoHandler* handler) {
    delete m_pInfoHandler;
    m_pInfoHandler = handler ? handler : VTNew<VTInfoHandler>();
}

bool VTDArireAPIInstance::SetTimerWindow(void* window) {
    m_pTimerWindow = window;
    if (!window) return true;
    VTViewManager* manager = m_pDisplayManager ? m_pDisplayManager->GetViewManager() : nullptr;
    if (!manager) return false;
    VTTimerControl* timer = VTNew<VTTimerControl>();
    if (!timer) return VTAllocError("VTDArireAPIInstance::SetTimerWindow()", "VTOAPIInstance", __LINE__);
    timer->SetWindow(window);
    manager->SetTimerControl(timer);
    return true;
}
