// The display's registry of frame sets: a list of counted references that
// keeps every frame set alive independently of the views showing it, and the
// frame sets' way up to the display manager and the engine instance.
//
// The database of the data model walks this list when it purges what no
// frame set uses, so the manager is defined here in full; the data area does
// not link the frames area.
#pragma once

#include "VTOObject.h"
#include "VTOTemplateArray.h"

class VTDisplayManager;
class VTFrameSet;

class VTFrameSetManager : public VTObject, public VTErrorBase {
public:
    explicit VTFrameSetManager(VTDisplayManager* owner) : VTErrorBase(false), m_pDisplayManager(owner) {
        SetClassTag("VTFrameSetManager");
        m_apFrameSets.SetParent(this);
    }
    // Releases every frame set reference.
    ~VTFrameSetManager() override { m_apFrameSets.SetSize(0); }
    VTFrameSetManager(const VTFrameSetManager&) = delete;
    VTFrameSetManager& operator=(const VTFrameSetManager&) = delete;

    VTDisplayManager* GetDisplayManager() const { return m_pDisplayManager; }

    // Takes a reference and makes this manager the frame set's owner; the
    // index, or -1 when the list cannot grow.
    int AddFrameSet(VTFrameSet* frameSet) { return m_apFrameSets.Add(frameSet); }
    int GetNumFrameSets() const { return m_apFrameSets.GetNumItems(); }
    // The index is not checked.
    VTFrameSet* GetFrameSet(int index) const { return m_apFrameSets.GetAt(index); }

    VTFrameSetIPArray m_apFrameSets;

private:
    VTDisplayManager* m_pDisplayManager;
};

#include "VTOFrameSet.h"

inline VTFrameSetIPArray::~VTFrameSetIPArray() {}
