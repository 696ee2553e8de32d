/*
 * Builds the five tool managers, each with its class tag and default description; all but the
 * particle-trace manager also set a property class and kind name. The trace manager adds its own
 * behaviour: a method factory, an Add that makes deep copies, and result lists that include what
 * each trace's method needs.
 */
#include "VTOToolManagers.h"

#include "VTOPropertyClasses.h"

VTCutPlaneManager::VTCutPlaneManager(VTFrameSet* frameSet)
    : VTToolManager(frameSet, "VTCutPlaneManager::Add()") {
    SetClassTag("VTCutPlaneManager");
    SetKind(VT_CT_CUTPLANE, "Cutplane");
    m_defaultSettings.SetDescription("Cutting plane");
}

VTCutSurfaceManager::VTCutSurfaceManager(VTFrameSet* frameSet)
    : VTToolManager(frameSet, "VTCutSurfaceManager::Add()") {
    SetClassTag("VTCutSurfaceManager");
    SetKind(VT_CT_CUT_SURFACE, "Cut Surface");
    m_defaultSettings.SetDescription("Cut surface");
}

VTIsoSurfaceManager::VTIsoSurfaceManager(VTFrameSet* frameSet)
    : VTToolManager(frameSet, "VTIsoSurfaceManager::Add()") {
    SetClassTag("VTIsoSurfaceManager");
    SetKind(VT_CT_ISO_SURFACE, "Iso Surface");
    m_defaultSettings.SetDescription("Iso surface");
}

VTIsoVolumeManager::VTIsoVolumeManager(VTFrameSet* frameSet)
    : VTToolManager(frameSet, "VTIsoVolumeManager::Add()") {
    SetClassTag("VTIsoVolumeManager");
    SetKind(VT_CT_ISO_VOLUME, "Iso Volume");
    m_defaultSettings.SetDescription("Iso volume");
}

VTParticleTraceManager::VTParticleTraceManager(VTFrameSet* frameSet)
    : VTToolManager(frameSet, "VTParticleTraceManager::Add()") {
    SetClassTag("VTParticleTraceManager");
    // CreateMethod is virtual, but when called from this constructor it runs this class's version,
    // giving the default record a basic method. Setting the description afterwards counts one
    // change, so the default record and traces copied from it start with change count 1.
    m_defaultSettings.SetDefaults(this);
    m_defaultSettings.SetDescription("Particle trace");
}

// VTNew may return null, which the settings record treats as no method.
VTParticleTraceMethod* VTParticleTraceManager::CreateMethod(int type) {
    switch (type) {
        case VTParticleTraceSettings::BASIC: return VTNew<VTBasicParticle>();
        case VTParticleTraceSettings::ELEMENT_STEP: return VTNew<VTElementStepParticle>();
        case VTParticleTraceSettings::MASSED: return VTNew<VTMassParticle>();
        default: return nullptr;
    }
}

// A negative id takes the smallest free ID. A given ID already in use is refused unless
// allowDuplicate is set; in that case FindIndexByID later finds only the first item with that ID.
int VTParticleTraceManager::Add(int id, bool copyCurrent, bool allowDuplicate) {
    if (id < 0) {
        id = GetFreeTraceID();
    } else if (!allowDuplicate && FindIndexByID(id) >= 0) {
        return -1;
    }
    // Both records are allocated before any copy. CopyFrom with deep set clones the source's
    // method, so each trace owns its own method, and a failed clone fails the whole add.
    VTParticleTraceSettings* settings = VTNew<VTParticleTraceSettings>();
    VTParticleTraceAttributes* attributes = VTNew<VTParticleTraceAttributes>();
    const int current = GetCurrentIndex();
    const bool fromCurrent = copyCurrent && current >= 0;
    if (!settings || !attributes ||
        !settings->CopyFrom(fromCurrent ? *m_apSettings[current] : m_defaultSettings, true)) {
        delete settings;
        delete attributes;
        return VTAllocError(m_pszAddLocation, "VTOToolManagers", __LINE__), -1;
    }
    // The attributes are copied whole, and no palette colour is bound, unlike the parts of the
    // other managers.
    attributes->CopyFrom(fromCurrent ? *m_apAttributes[current] : m_defaultAttributes);
    // Append sets the ID through the counting SetID and makes the trace current.
    return Append(settings, attributes, id);
}

int VTParticleTraceManager::FindByMapScalar(const VTResultID& id) const {
    for (int i = 0; i < GetNumItems(); ++i)
        if (m_apSettings[i] && m_apSettings[i]->GetMapScalarResultID() == id) return i;
    return -1;
}

// The base call empties the list and adds each trace's defined map scalar. The loop condition
// includes withMethods, so without it no method is asked.
int VTParticleTraceManager::GetUsedScalarResultIDs(VTResultIDArray& ids, bool withMethods) const {
    VTToolManager::GetUsedScalarResultIDs(ids);
    VTResultIDArray methodIDs;
    for (int i = 0; withMethods && i < GetNumItems(); ++i) {
        const VTParticleTraceMethod* method = m_apSettings[i] ? m_apSettings[i]->GetMethod() : nullptr;
        if (method && method->GetUsedScalarResults(methodIDs) > 0) ids.Merge(methodIDs);
    }
    return ids.GetNumItems();
}

// The base call adds each trace's trace vector and map vector, and the methods' vectors are always
// merged in.
int VTParticleTraceManager::GetUsedVectorResultIDs(VTResultIDArray& ids) const {
    VTToolManager::GetUsedVectorResultIDs(ids);
    VTResultIDArray methodIDs;
    for (int i = 0; i < GetNumItems(); ++i) {
        const VTParticleTraceMethod* method = m_apSettings[i] ? m_apSettings[i]->GetMethod() : nullptr;
        if (method && method->GetUsedVectorResults(methodIDs) > 0) ids.Merge(methodIDs);
    }
    return ids.GetNumItems();
}
