// The view manager of the display: it keeps the views and the animation
// timer. Frame sets reach it through their frame-set manager and the display
// manager.
#pragma once

#include "VTOObject.h"

class VTDisplayManager;
class VTFrameSet;

class VTViewManager : public VTObject {
public:
    explicit VTViewManager(VTDisplayManager* owner) : m_pDisplayManager(owner) { SetClassTag("VTViewManager"); }
    ~VTViewManager() override {}
    VTViewManager(const VTViewManager&) = delete;
    VTViewManager& operator=(const VTViewManager&) = delete;

    VTDisplayManager* GetDisplayManager() const { return m_pDisplayManager; }

    // Tells every view that the frame set changed (its frames were
    // regenerated): each view clamps its current frame-set and frame
    // indices. The manager holds no views yet, so there is no one to tell.
    virtual void UpdateCurrentFrameSets(VTFrameSet* frameSet) { (void)frameSet; }

private:
    VTDisplayManager* m_pDisplayManager;
};
