// The drop shadow of a view: a soft shadow of the model on a floor. The
// settings record of the view owns one; the view's drawing drives it.
#pragma once

#include <cfloat>

#include "VTOObject.h"
#include "VTOTypes.h"

class VTDrawContext;
class VTView;
class VTViewSettings;

class VTDropShadow : public VTObject {
public:
    // Placements.
    enum { FOLLOW_MODEL = 0, BELOW_MODEL = 1, BOTTOM = 2 };

    VTDropShadow()
        : m_enabled(false),
          m_type(BOTTOM),
          m_fixedDistance(FLT_MAX),
          m_color(64, 64, 64),
          m_pOwner(nullptr),
          m_clipModel(false),
          m_clipShadowModel(true),
          m_overlayModelOnShadow(false) {
        SetClassTag("VTDropShadow");
    }
    ~VTDropShadow() override {}
    VTDropShadow(const VTDropShadow&) = delete;
    VTDropShadow& operator=(const VTDropShadow&) = delete;

    bool IsEnabled() const { return m_enabled; }
    void SetEnabled(bool on) { m_enabled = on; }
    int GetType() const { return m_type; }
    void SetType(int type) { m_type = type; }
    float GetFixedDistance() const { return m_fixedDistance; }
    void SetFixedDistance(float distance) { m_fixedDistance = distance; }
    const VTColorUbyte& GetColor() const { return m_color; }
    void SetColor(const VTColorUbyte& color) { m_color = color; }
    bool GetClipModel() const { return m_clipModel; }
    void SetClipModel(bool on) { m_clipModel = on; }
    bool GetClipShadowModel() const { return m_clipShadowModel; }
    void SetClipShadowModel(bool on) { m_clipShadowModel = on; }
    bool GetOverlayModelOnShadow() const { return m_overlayModelOnShadow; }
    void SetOverlayModelOnShadow(bool on) { m_overlayModelOnShadow = on; }

    VTViewSettings* GetOwner() const { return m_pOwner; }
    void SetOwner(VTViewSettings* owner) { m_pOwner = owner; }

    // The shadow pass of a view (before its scene), the shadow quad in the
    // scene, and the model and shadow-model clip planes (which 0 model).
    bool RenderShadowTexture(VTView* view);
    void DrawShadow(VTDrawContext* dc);
    bool UpdateClipPlane(int which, VTDrawContext* dc, bool add);

private:
    bool m_enabled;
    int m_type;
    float m_fixedDistance;
    VTColorUbyte m_color;
    VTViewSettings* m_pOwner;
    bool m_clipModel;
    bool m_clipShadowModel;
    bool m_overlayModelOnShadow;
};
