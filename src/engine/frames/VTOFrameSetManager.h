// The display's registry of frame sets: a list of counted references that
// keeps every frame set alive independently of the views showing it, and the
// frame sets' way up to the display manager and the engine instance.
#pragma once

#include "VTOObject.h"
#include "VTOTemplateArray.h"

class VTDisplayManager;
class VTFrameSet;

class VTFrameSetManager : public VTObject, public VTErrorBase {
public:
    explicit VTFrameSetManager(VTDisplayManager* owner);
    // Releases every frame set reference.
    ~VTFrameSetManager() override;
    VTFrameSetManager(const VTFrameSetManager&) = delete;
    VTFrameSetManager& operator=(const VTFrameSetManager&) = delete;

    // The header lines, then the dump of every frame set in the list.
    void Dump() override;

    VTDisplayManager* GetDisplayManager() const { return m_pDisplayManager; }

    // Takes a reference and makes this manager the frame set's owner; the
    // index, or -1 when the list cannot grow.
    int AddFrameSet(VTFrameSet* frameSet);
    int GetNumFrameSets() const { return m_apFrameSets.GetNumItems(); }
    // Null for an index outside the list.
    VTFrameSet* GetFrameSet(int index) const {
        return index >= 0 && index < m_apFrameSets.GetNumItems() ? m_apFrameSets.GetAt(index) : nullptr;
    }

    VTFrameSetIPArray m_apFrameSets;

private:
    VTDisplayManager* m_pDisplayManager;
};
