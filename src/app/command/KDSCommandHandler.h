// The application's command handler: the one object through which every
// typed, pasted or scripted command line is executed. It builds its table
// from the built-in commands and offers each found command to its ten
// modules in a fixed order until one takes it. Output goes to the command
// window through the GUI services, errors also to a message box.
#pragma once

#include "KDSCommandModuleAnimation.h"
#include "KDSCommandModuleClip.h"
#include "KDSCommandModuleDisplay.h"
#include "KDSCommandModuleExport.h"
#include "KDSCommandModuleFile.h"
#include "KDSCommandModuleMisc.h"
#include "KDSCommandModuleNavigation.h"
#include "KDSCommandModulePlot.h"
#include "KDSCommandModuleResults.h"
#include "KDSCommandModuleSet.h"
#include "VTOCommandHandler.h"
#include "VTOTemplateArray.h"

class KDSCommandHandler : public VTCommandHandlerBase {
public:
    explicit KDSCommandHandler(VTDArireAPIInstance* instance);
    ~KDSCommandHandler() override;

    // Registers the modules and builds the command table; false when memory
    // runs out.
    bool Init();
    bool IsInitialized() const { return m_bInitialized; }

    int Execute(const VTString& line, VTCommandItem* item, const VTString& parameters) override;
    void PrintMessage(int kind, const VTString& text) override;
    void PrintError(const VTString& text, const VTString& details, const VTError* error) override;

    int GetNumModules() const { return m_apModules.GetNumItems(); }
    KDSCommandModuleFile* GetFileModule() { return &m_moduleFile; }
    KDSCommandModuleDisplay* GetDisplayModule() { return &m_moduleDisplay; }
    KDSCommandModuleResults* GetResultsModule() { return &m_moduleResults; }
    KDSCommandModuleAnimation* GetAnimationModule() { return &m_moduleAnimation; }
    KDSCommandModuleNavigation* GetNavigationModule() { return &m_moduleNavigation; }
    KDSCommandModuleClip* GetClipModule() { return &m_moduleClip; }
    KDSCommandModuleMisc* GetMiscModule() { return &m_moduleMisc; }
    KDSCommandModulePlot* GetPlotModule() { return &m_modulePlot; }
    KDSCommandModuleSet* GetSetModule() { return &m_moduleSet; }
    KDSCommandModuleExport* GetExportModule() { return &m_moduleExport; }
    KDSCommandModule* GetModule(int index) const { return m_apModules[index]; }

protected:
    // Initialises the module with the engine instance and this handler and
    // appends it to the module list.
    bool KDSRegisterCommandModule(KDSCommandModule* module);

    KDSCommandModuleFile m_moduleFile;
    KDSCommandModuleDisplay m_moduleDisplay;
    KDSCommandModuleResults m_moduleResults;
    KDSCommandModuleAnimation m_moduleAnimation;
    KDSCommandModulePlot m_modulePlot;
    KDSCommandModuleNavigation m_moduleNavigation;
    KDSCommandModuleSet m_moduleSet;
    KDSCommandModuleClip m_moduleClip;
    KDSCommandModuleExport m_moduleExport;
    KDSCommandModuleMisc m_moduleMisc;
    VTOArray<KDSCommandModule*> m_apModules;
    bool m_bInitialized;
};
