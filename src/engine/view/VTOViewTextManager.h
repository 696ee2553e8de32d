// The view text items of a view. The view creates and deletes the manager;
// the items themselves are kept and drawn elsewhere.
#pragma once

#include "VTOObject.h"

class VTDrawContext;
class VTView;

class VTViewTextManager : public VTObject {
public:
    explicit VTViewTextManager(VTView* view) : m_pView(view) { SetClassTag("VTViewTextManager"); }
    ~VTViewTextManager() override {}
    VTViewTextManager(const VTViewTextManager&) = delete;
    VTViewTextManager& operator=(const VTViewTextManager&) = delete;

    VTView* GetView() const { return m_pView; }
    // Draws the view's text items.
    void Draw(VTDrawContext* dc);

private:
    VTView* m_pView;
};
