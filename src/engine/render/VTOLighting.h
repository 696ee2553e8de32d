// The lighting of a view: seven fixed-function OpenGL lights with the light
// model, sent in two passes per frame (lights fixed to the viewer before the
// camera transform, lights fixed in the scene after it), and the light
// configurations that set them up: a headlight, a sun with a headlight, or a
// key light with two fill lights.
#pragma once

#include "VTOObject.h"
#include "VTOVector.h"

class VTDrawContext;
class VTPropertyGroup;
class VTPropertyGroupAPI;

class VTOpenGLLightSource : public VTObject {
public:
    enum { DIRECTIONAL = 0, POSITIONAL = 1, SPOT = 2 };
    enum { FRAME_VIEWER = 0, FRAME_SCENE = 1 };

    VTOpenGLLightSource();
    ~VTOpenGLLightSource() override {}

    // The setters that compare set the changed flag only when the value differs.
    void SetType(int type);
    void SetCoordinateFrame(VTubyte frame);
    // Stores without touching the changed flag.
    void SetEnabled(bool enabled) { m_bEnabled = enabled; }
    // The colour becomes (v, v, v, 1).
    void SetAmbient(float v);
    void SetDiffuse(float v);
    void SetSpecular(float v);
    void SetPosition(const VTVector& position);
    void SetDirection(const VTVector& direction);

    int GetType() const { return m_iType; }
    VTubyte GetCoordinateFrame() const { return m_coordinateFrame; }
    bool IsEnabled() const { return m_bEnabled; }
    const float* GetAmbient() const { return m_ambient; }
    const float* GetDiffuse() const { return m_diffuse; }
    const float* GetSpecular() const { return m_specular; }
    const VTVector& GetPosition() const { return m_position; }
    const VTVector& GetDirection() const { return m_direction; }
    float GetSpotExponent() const { return m_fSpotExponent; }
    float GetSpotCutoff() const { return m_fSpotCutoff; }
    bool HasChanged() const { return m_bChanged; }
    void SetChanged(bool changed) { m_bChanged = changed; }

    // Sends the light to GL_LIGHT0 + index and clears the changed flag.
    void Send(int index);

private:
    static bool SetGrey(float colour[4], float v);

    int m_iType;
    float m_ambient[4];
    float m_diffuse[4];
    float m_specular[4];
    VTVector m_position;
    VTVector m_direction;
    float m_fSpotExponent;
    float m_fSpotCutoff;
    float m_fConstantAttenuation;
    float m_fLinearAttenuation;
    float m_fQuadraticAttenuation;
    VTubyte m_coordinateFrame;
    bool m_bEnabled;
    bool m_bChanged;
};

class VTOpenGLLighting : public VTObject {
public:
    enum { NUM_LIGHTS = 7 };

    VTOpenGLLighting();
    ~VTOpenGLLighting() override {}
    VTOpenGLLighting(const VTOpenGLLighting&) = delete;
    VTOpenGLLighting& operator=(const VTOpenGLLighting&) = delete;

    void SetDefaultLights();
    int GetNumLights() const { return m_iNumLights; }
    // Light i of 0 to 6; null for any other index.
    VTOpenGLLightSource* GetLight(int i);
    void SetAmbient(const float rgba[4]);
    const float* GetAmbient() const { return m_ambient; }
    // i = -1: every light; another index outside 0 to 6 does nothing.
    void SetLightsEnabled(int i, bool enabled);
    bool HasChanged() const { return m_bChanged; }
    bool IsTwoSided() const { return m_bTwoSided; }
    void SetTwoSided(bool twoSided) { m_bTwoSided = twoSided; }
    bool IsLocalViewer() const { return m_bLocalViewer; }
    void SetLocalViewer(bool localViewer) { m_bLocalViewer = localViewer; }

    // The light model and which lights are on; clears the changed flag.
    void ApplyLightModel(VTDrawContext* dc);
    // Sends every enabled light of the coordinate frame (0 before the camera
    // transform, 1 after it).
    void ApplyLights(VTDrawContext* dc, VTubyte frame);

private:
    int m_iNumLights;
    VTOpenGLLightSource m_lights[NUM_LIGHTS];
    bool m_bTwoSided;
    bool m_bLocalViewer;
    float m_ambient[4];
    bool m_bChanged;
};

// A light configuration (reference counted), read from and written to
// property groups of class 128; it rewrites its lighting on every change.
class VTLightConfigBase : public VTRefCountClass {
public:
    enum { BASIC_HEADLIGHT = 0, SUN_AND_HEADLIGHT = 1, MULTI_HEADLIGHT = 2 };

    VTLightConfigBase();
    ~VTLightConfigBase() override {}
    VTLightConfigBase(const VTLightConfigBase&) = delete;
    VTLightConfigBase& operator=(const VTLightConfigBase&) = delete;

    virtual void SetDefaults();
    virtual bool ApplyPropertyGroup(const VTPropertyGroup& group) = 0;
    virtual bool GetPropertyGroup(VTPropertyGroupAPI* group, int userId) const = 0;
    // Rewrites the lighting; false without one.
    virtual bool Apply();

    // A new configuration of the type (reference count 0); null for an
    // unknown type or when it cannot be allocated.
    static VTLightConfigBase* Create(int type);
    // Stores the lighting (not owned) and applies the configuration to it.
    bool SetLighting(VTOpenGLLighting* lighting);
    VTOpenGLLighting* GetLighting() const { return m_pLighting; }
    int GetConfigType() const { return m_iConfigType; }
    float GetAmbientIntensity() const { return m_fAmbientIntensity; }

protected:
    // The start of every configuration: all lights off, the ambient grey.
    bool ApplyBase();
    // Writes the class, user ID, type and ambient intensity.
    bool WriteBase(VTPropertyGroupAPI* group, int userId) const;

    int m_iConfigType;
    VTOpenGLLighting* m_pLighting;
    float m_fAmbientIntensity;
};

class VTLightConfigBasicHeadlight : public VTLightConfigBase {
public:
    VTLightConfigBasicHeadlight();
    void SetDefaults() override;
    bool ApplyPropertyGroup(const VTPropertyGroup& group) override;
    bool GetPropertyGroup(VTPropertyGroupAPI* group, int userId) const override;
    bool Apply() override;

    float m_fHeadlightDiffuse;
    float m_fHeadlightSpecular;
};

class VTLightConfigSunAndHeadlight : public VTLightConfigBase {
public:
    VTLightConfigSunAndHeadlight();
    void SetDefaults() override;
    bool ApplyPropertyGroup(const VTPropertyGroup& group) override;
    bool GetPropertyGroup(VTPropertyGroupAPI* group, int userId) const override;
    bool Apply() override;

    VTVector m_sunDirection;
    float m_fSunSpecular;
    float m_fSunDiffuse;
    float m_fHeadlightSpecular;
    float m_fHeadlightDiffuse;
};

class VTLightConfigMultiHeadlight : public VTLightConfigBase {
public:
    VTLightConfigMultiHeadlight();
    void SetDefaults() override;
    bool ApplyPropertyGroup(const VTPropertyGroup& group) override;
    bool GetPropertyGroup(VTPropertyGroupAPI* group, int userId) const override;
    bool Apply() override;

    // The direction a light shines in when it comes from the given
    // elevation and azimuth (degrees; eye coordinates).
    static VTVector DirectionFromAngles(float elevation, float azimuth);

    float m_fKeyIntensity;
    float m_fFillFactor1;
    float m_fFillFactor2;
    float m_fKeyElevation;
    float m_fKeyAzimuth;
    float m_fFillElevation;
    float m_fFillAzimuth;
};
