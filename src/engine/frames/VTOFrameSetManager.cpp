/*
 * Builds and tears down the display's frame set registry, traces its contents, and appends frame
 * sets to its list of counted references.
 */
#include "VTOFrameSetManager.h"

#include "VTOFrameSet.h"
#include "VTOTrace.h"

VTFrameSetIPArray::~VTFrameSetIPArray() {}

VTFrameSetManager::VTFrameSetManager(VTDisplayManager* owner) : VTErrorBase(false), m_pDisplayManager(owner) {
    SetClassTag("VTFrameSetManager");
    m_apFrameSets.SetParent(this);
}

// Emptying the list here releases every frame set reference while the manager itself is still
// intact.
VTFrameSetManager::~VTFrameSetManager() { m_apFrameSets.SetSize(0); }

void VTFrameSetManager::Dump() {
    VTTraceF(">>>>VTFrameSetManager");
    VTTraceF(">>>>------------------------------------");
    VTTraceF("Dumping m_apFrameSets");
    for (int i = 0; i < m_apFrameSets.GetNumItems(); ++i) {
        VTFrameSet* frameSet = m_apFrameSets.GetAt(i);
        // Empty slots in the list are skipped.
        if (frameSet) frameSet->Dump();
    }
}

int VTFrameSetManager::AddFrameSet(VTFrameSet* frameSet) { return m_apFrameSets.Add(frameSet); }
