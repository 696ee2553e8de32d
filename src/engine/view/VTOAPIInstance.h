// The engine instance, the root of the engine at run time, with its display
// manager. The instance owns the data manager (databases, images and
// readers), the display manager (views, embedded plots and frame sets) and
// the information handler.
//
// Databases and frame sets walk up to these objects through their parents.
#pragma once

#include "VTOAlloc.h"
#include "VTODataManager.h"
#include "VTOFrameSetManager.h"
#include "VTOInfoHandler.h"
#include "VTOPlot.h"
#include "VTOObject.h"
#include "VTOString.h"
#include "VTOViewManager.h"

class VTDArireAPIInstance;

class VTDisplayManager : public VTObject {
public:
    // Creates the view manager, the plot manager and the frame-set manager;
    // without memory each stays null.
    explicit VTDisplayManager(VTDArireAPIInstance* instance);
    // The view manager (with its timer and views) goes first, then the plot
    // manager, then the frame-set manager.
    ~VTDisplayManager() override;
    VTDisplayManager(const VTDisplayManager&) = delete;
    VTDisplayManager& operator=(const VTDisplayManager&) = delete;

    VTViewManager* GetViewManager() const { return m_pViewManager; }
    VTPlotManager* GetPlotManager() const { return m_pPlotManager; }
    VTFrameSetManager* GetFrameSetManager() const { return m_pFrameSetManager; }
    VTDArireAPIInstance* GetAPIInstance() const { return m_pAPIInstance; }

private:
    VTViewManager* m_pViewManager;
    VTPlotManager* m_pPlotManager;
    VTFrameSetManager* m_pFrameSetManager;
    VTDArireAPIInstance* m_pAPIInstance;
};

class VTDArireAPIInstance : public VTObject {
public:
    explicit VTDArireAPIInstance(int instanceID);
    // The animation timer stops first; then the data manager goes (its
    // databases may still reach the display), then the display manager, then
    // the information handler.
    ~VTDArireAPIInstance() override;
    VTDArireAPIInstance(const VTDArireAPIInstance&) = delete;
    VTDArireAPIInstance& operator=(const VTDArireAPIInstance&) = delete;

    // Creates the data manager, then the display manager, then a plain
    // information handler; when one cannot be had, none is kept and the
    // allocation failure is reported. An instance that has its managers
    // keeps them and returns true.
    bool Init();
    bool IsInitialized() const { return m_bInitialized; }

    VTDataManager* GetDataManager() const { return m_pDataManager; }
    VTDisplayManager* GetDisplayManager() const { return m_pDisplayManager; }
    VTInfoHandler* GetInfoHandler() const { return m_pInfoHandler; }
    int GetInstanceID() const { return m_iInstanceID; }
    const VTString& GetAppName() const { return m_appName; }
    void SetAppName(const VTString& name) { m_appName = name; }

    // Deletes the current handler and owns the given one; null installs a new
    // plain handler (null when that cannot be had).
    void SetInfoHandler(VTInfoHandler* handler);

    // The target that receives the animation ticks (the main window's
    // registered object). Not null: a new animation timer aimed at it goes to
    // the view manager, which owns it. False when no timer could be installed.
    bool SetTimerWindow(void* window);
    void* GetTimerWindow() const { return m_pTimerWindow; }

    // The engine's version: major 2, minor 4, build 21 and the text "2.4Vorn";
    // each out-parameter may be null. The major number.
    static int GetVersion(int* major, int* minor, VTString* text, int* build);
    // The program-wide engine switch (on from the start).
    static bool GetGlobalSwitch();

private:
    bool m_bInitialized;
    int m_iInstanceID;
    VTDataManager* m_pDataManager;
    VTDisplayManager* m_pDisplayManager;
    VTInfoHandler* m_pInfoHandler;
    VTString m_appName;
    void* m_pTimerWindow = nullptr;
};
