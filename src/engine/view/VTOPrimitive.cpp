/*
 * Handles the primitive manager's two passes over its list. The drawing pass skips empty slots and
 * hidden primitives. When the draw context supplies frustum planes, it also skips primitives whose
 * own frustum test fails. The second pass hands the frame set to each primitive so it can follow
 * the current frame.
 */
#include "VTOPrimitive.h"

#include "VTODrawContext.h"
#include "VTOPartitionerPlanes.h"
#include "VTOVector.h"

VTPrimitiveINPArray::~VTPrimitiveINPArray() {}

VTPrimitiveManager::VTPrimitiveManager() { SetClassTag("VTPrimitiveManager"); }

VTPrimitiveManager::~VTPrimitiveManager() { m_apPrimitives.SetSize(0); }

void VTPrimitiveManager::Draw(VTDrawContext* dc, VTView* view, VTFrameSet* frameSet) {
    if (!dc || m_apPrimitives.GetNumItems() == 0) return;
    const VTVector eye = dc->GetEyePosition();
    VTVector direction(0.0f, 0.0f, -1.0f);
    dc->GetViewDirection(direction);
    VTPartitionerPlanes planes;
    // When the draw context cannot supply frustum planes, no culling is done and every visible
    // primitive is drawn.
    const bool culling = dc->GetFrustumPlanes(planes, false);
    for (int i = 0; i < m_apPrimitives.GetNumItems(); ++i) {
        VTPrimitive* primitive = m_apPrimitives[i];
        if (!primitive || !primitive->IsVisible()) continue;
        if (culling && !primitive->IsInFrustum(eye, direction, planes, view)) continue;
        primitive->Draw(dc, view, frameSet);
    }
}

void VTPrimitiveManager::SetCurrentFrame(VTFrameSet* frameSet) {
    for (int i = 0; i < m_apPrimitives.GetNumItems(); ++i)
        if (VTPrimitive* primitive = m_apPrimitives[i]) primitive->SetCurrentFrame(frameSet);
}
