// The camera of a view: the navigation matrix, the zoom factor and the
// rotation point, and the mouse navigation that changes them.
#pragma once

#include "VTOObject.h"
#include "VTOVector.h"

class VTView;

// A camera as eye point, view reference point and up vector.
struct VTLookAtSpec {
    VTVector eye;
    VTVector reference;
    VTVector up;

    VTLookAtSpec() : eye(0.0f, 0.0f, 0.0f), reference(0.0f, 0.0f, 0.0f), up(0.0f, 0.0f, 0.0f) {}
};

class VTNavigationHandler : public VTObject {
public:
    explicit VTNavigationHandler(VTView* view);
    ~VTNavigationHandler() override;
    VTNavigationHandler(const VTNavigationHandler&) = delete;
    VTNavigationHandler& operator=(const VTNavigationHandler&) = delete;

    VTView* GetView() const { return m_pView; }
    float GetZoomFactor() const { return m_fZoomFactor; }
    void SetZoomFactor(float zoom);
    const VTMatrix4& GetNavigationMatrix() const { return m_matrix; }
    void SetNavigationMatrix(const VTMatrix4& m);
    bool ApplyLookAt(const VTLookAtSpec& spec);
    void SetRotationPoint(const VTVector& point, int mode);
    void GetViewpoint(VTVector& eye, VTVector& reference) const;

private:
    VTView* m_pView;
    VTMatrix4 m_matrix;
    float m_fZoomFactor;
};
