// The view manager of the display: it keeps the views and the animation
// timer. Frame sets reach it through their frame-set manager and the display
// manager.
#pragma once

#include "VTOObject.h"

class VTDisplayManager;

class VTViewManager : public VTObject {
public:
    explicit VTViewManager(VTDisplayManager* owner) : m_pDisplayManager(owner) { SetClassTag("VTViewManager"); }
    ~VTViewManager() override {}
    VTViewManager(const VTViewManager&) = delete;
    VTViewManager& operator=(const VTViewManager&) = delete;

    VTDisplayManager* GetDisplayManager() const { return m_pDisplayManager; }

private:
    VTDisplayManager* m_pDisplayManager;
};
