/*
 * Holds the retained fringe, step and camera state, where -1 marks no fringe result or step, and
 * the camera is an owned, optional object that Assign copies in full.
 */
#include "KDSRetainedViewState.h"

KDSRetainedViewState::KDSRetainedViewState() : m_fringeResultId(-1), m_step(-1), m_bPerspective(false), m_zoom(0.0) {}

void KDSRetainedViewState::Assign(const KDSRetainedViewState& other) {
    if (&other == this) return;
    m_fringeResultId = other.m_fringeResultId;
    m_fringeRange = other.m_fringeRange;
    m_step = other.m_step;
    m_bPerspective = other.m_bPerspective;
    m_zoom = other.m_zoom;
    // A new VTLookAtSpec is allocated so that two states never share one camera; a source without
    // a camera leaves this one without a camera too.
    m_camera.reset(other.m_camera ? new VTLookAtSpec(*other.m_camera) : nullptr);
}

bool KDSRetainedViewState::HasCamera() const { return m_camera && m_camera->IsValid() && m_zoom > 0.0; }

bool KDSRetainedViewState::GetCamera(bool& perspective, double& zoom, VTLookAtSpec& camera) const {
    if (!m_camera) return false;
    perspective = m_bPerspective;
    zoom = m_zoom;
    camera = *m_camera;
    return true;
}

void KDSRetainedViewState::SetCamera(bool perspective, double zoom, const VTLookAtSpec& camera) {
    m_bPerspective = perspective;
    m_zoom = zoom;
    // The existing camera object is reused when present and is created only on the first set.
    if (!m_camera) m_camera.reset(new VTLookAtSpec());
    *m_camera = camera;
}
