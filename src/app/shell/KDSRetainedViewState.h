// What survives when another file replaces the current one: the fringe
// result with its range, the step, and the camera with its projection and
// zoom (a perspective angle or a parallel frustum height).
#pragma once

#include <memory>

#include "VTONavigationHandler.h"
#include "VTOTypes.h"

class KDSRetainedViewState {
public:
    KDSRetainedViewState();
    KDSRetainedViewState(const KDSRetainedViewState& other) { Assign(other); }
    KDSRetainedViewState& operator=(const KDSRetainedViewState& other) {
        Assign(other);
        return *this;
    }

    // Copies every field, the camera as an own copy.
    void Assign(const KDSRetainedViewState& other);

    int GetId() const { return m_fringeResultId; }
    void SetId(int id) { m_fringeResultId = id; }
    bool HasId() const { return m_fringeResultId >= 0; }
    bool HasPair() const { return m_fringeRange.min <= m_fringeRange.max; }
    const VTFloatRange& GetPair() const { return m_fringeRange; }
    void SetPair(const VTFloatRange& range) { m_fringeRange = range; }
    bool HasStep() const { return m_step >= 0; }
    int GetStep() const { return m_step; }
    void SetStep(int step) { m_step = step; }

    // A camera exists, its look-at is valid and the zoom is above 0.
    bool HasCamera() const;
    // False when there is no camera.
    bool GetCamera(bool& perspective, double& zoom, VTLookAtSpec& camera) const;
    void SetCamera(bool perspective, double zoom, const VTLookAtSpec& camera);
    void ClearCamera() { m_camera.reset(); }

private:
    int m_fringeResultId;
    VTFloatRange m_fringeRange;
    int m_step;
    bool m_bPerspective;
    double m_zoom;
    std::unique_ptr<VTLookAtSpec> m_camera;
};
