#include "VTOToolManagers.h"

VTCutPlaneManager::VTCutPlaneManager(VTFrameSet* frameSet)
    : VTToolManager(frameSet, "VTCutPlaneManager::Add()") {
    SetClassTag("VTCutPlaneManager");
    m_defaultSettings.SetDescription("Cutting plane");
}

VTCutSurfaceManager::VTCutSurfaceManager(VTFrameSet* frameSet)
    : VTToolManager(frameSet, "VTCutSurfaceManager::Add()") {
    SetClassTag("VTCutSurfaceManager");
    m_defaultSettings.SetDescription("Cut surface");
}

VTIsoSurfaceManager::VTIsoSurfaceManager(VTFrameSet* frameSet)
    : VTToolManager(frameSet, "VTIsoSurfaceManager::Add()") {
    SetClassTag("VTIsoSurfaceManager");
    m_defaultSettings.SetDescription("Iso surface");
}

VTIsoVolumeManager::VTIsoVolumeManager(VTFrameSet* frameSet)
    : VTToolManager(frameSet, "VTIsoVolumeManager::Add()") {
    SetClassTag("VTIsoVolumeManager");
    m_defaultSettings.SetDescription("Iso volume");
}

VTParticleTraceManager::VTParticleTraceManager(VTFrameSet* frameSet)
    : VTToolManager(frameSet, "VTParticleTraceManager::Add()") {
    SetClassTag("VTParticleTraceManager");
    m_defaultSettings.SetDescription("Particle trace");
}

int VTParticleTraceManager::FindByMapScalar(const VTResultID& id) const {
    for (int i = 0; i < GetNumItems(); ++i)
        if (m_apSettings[i] && m_apSettings[i]->GetMapScalarResultID() == id) return i;
    return -1;
}
