// The engine instance, the root of the engine at run time, with its display
// manager. The instance owns the data manager (databases and readers), the
// display manager (frame sets) and the information handler.
//
// Engine code of lower areas (databases, frame sets) walks up to these
// objects.
#pragma once

#include "VTOAlloc.h"
#include "VTODataManager.h"
#include "VTOFrameSetManager.h"
#include "VTOInfoHandler.h"
#include "VTOObject.h"
#include "VTOString.h"

class VTDArireAPIInstance;

class VTDisplayManager : public VTObject {
public:
    // Creates the frame-set manager; without memory it stays null.
    explicit VTDisplayManager(VTDArireAPIInstance* instance) : m_pFrameSetManager(nullptr), m_pAPIInstance(instance) {
        SetClassTag("VTDisplayManager");
        m_pFrameSetManager = VTNew<VTFrameSetManager>(this);
    }
    ~VTDisplayManager() override { delete m_pFrameSetManager; }
    VTDisplayManager(const VTDisplayManager&) = delete;
    VTDisplayManager& operator=(const VTDisplayManager&) = delete;

    VTFrameSetManager* GetFrameSetManager() const { return m_pFrameSetManager; }
    VTDArireAPIInstance* GetAPIInstance() const { return m_pAPIInstance; }

private:
    VTFrameSetManager* m_pFrameSetManager;
    VTDArireAPIInstance* m_pAPIInstance;
};

class VTDArireAPIInstance : public VTObject {
public:
    explicit VTDArireAPIInstance(int instanceID);
    // The data manager goes first (its databases may still reach the
    // display), then the display manager, then the information handler.
    ~VTDArireAPIInstance() override;
    VTDArireAPIInstance(const VTDArireAPIInstance&) = delete;
    VTDArireAPIInstance& operator=(const VTDArireAPIInstance&) = delete;

    // Creates the data manager, then the display manager, then a plain
    // information handler; when one cannot be had, none is kept and the
    // allocation failure is reported.
    bool Init();

    VTDataManager* GetDataManager() const { return m_pDataManager; }
    VTDisplayManager* GetDisplayManager() const { return m_pDisplayManager; }
    VTInfoHandler* GetInfoHandler() const { return m_pInfoHandler; }
    int GetInstanceID() const { return m_iInstanceID; }
    const VTString& GetAppName() const { return m_appName; }
    void SetAppName(const VTString& name) { m_appName = name; }

    // Deletes the current handler and owns the given one; null installs a new
    // plain handler (null when that cannot be had).
    void SetInfoHandler(VTInfoHandler* handler);

private:
    bool m_bInitialized;
    int m_iInstanceID;
    VTDataManager* m_pDataManager;
    VTDisplayManager* m_pDisplayManager;
    VTInfoHandler* m_pInfoHandler;
    VTString m_appName;
};

// ---------------------------------------------------------------------------
// Lookups of the frame sets that walk up to the instance.

inline VTDataManager* VTFrameSet::GetDataManager() const {
    VTDisplayManager* display = m_pParent ? m_pParent->GetDisplayManager() : nullptr;
    VTDArireAPIInstance* instance = display ? display->GetAPIInstance() : nullptr;
    return instance ? instance->GetDataManager() : nullptr;
}

inline VTDatabase* VTFrameGenerator::GetDatabase() const {
    VTDataManager* dataManager = m_pFrameSet ? m_pFrameSet->GetDataManager() : nullptr;
    return dataManager ? dataManager->m_apDatabases.FindByID(m_iDatabaseID) : nullptr;
}
