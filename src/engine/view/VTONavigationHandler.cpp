// The camera of a view and its mouse navigation.
#include "VTONavigationHandler.h"

#include "VTOView.h"

VTNavigationHandler::VTNavigationHandler(VTView* view) : m_pView(view), m_fZoomFactor(1.0f) {
    SetClassTag("VTNavigationHandler");
}

VTNavigationHandler::~VTNavigationHandler() {}

void VTNavigationHandler::SetZoomFactor(float zoom) { m_fZoomFactor = zoom; }

void VTNavigationHandler::SetNavigationMatrix(const VTMatrix4& m) { m_matrix = m; }

bool VTNavigationHandler::ApplyLookAt(const VTLookAtSpec&) { return false; }

void VTNavigationHandler::SetRotationPoint(const VTVector&, int) {}

void VTNavigationHandler::GetViewpoint(VTVector& eye, VTVector& reference) const {
    eye.Set(0.0f, 0.0f, 0.0f);
    reference.Set(0.0f, 0.0f, -1.0f);
}
