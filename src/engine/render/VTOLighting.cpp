/*
 * Provides seven fixed-function OpenGL lights, a light model, and three light configurations that
 * program them. A configuration holds a lighting it does not own. Each of its Apply calls starts
 * from ApplyBase, which turns every light off and sets the model ambient to grey, then sets up and
 * enables lights 1 to 3 as that configuration needs. The light setters mark a light changed only
 * on a real difference, and Send copies a light into GL_LIGHT0 + index. Drawing calls
 * ApplyLightModel to switch GL lights on and off, then ApplyLights once per coordinate frame, so
 * each light reaches OpenGL under the matrix of its own frame.
 */
#include "VTOLighting.h"

#include <GL/gl.h>

#include <cmath>

#include "VTOAPIPropertyIDs.h"
#include "VTOAlloc.h"
#include "VTODrawContext.h"
#include "VTOProperties.h"
#include "VTOPropertyClasses.h"

// ---------------------------------------------------------------------------
// VTOpenGLLightSource

VTOpenGLLightSource::VTOpenGLLightSource()
    : m_iType(DIRECTIONAL),
      m_ambient{0.0f, 0.0f, 0.0f, 1.0f},
      m_diffuse{0.0f, 0.0f, 0.0f, 1.0f},
      m_specular{0.0f, 0.0f, 0.0f, 1.0f},
      m_position(0.0f, 0.0f, 0.0f),
      m_direction(0.0f, 0.0f, -1.0f),
      m_fSpotExponent(64.0f),
      m_fSpotCutoff(45.0f),
      m_fConstantAttenuation(1.0f),
      m_fLinearAttenuation(0.0f),
      m_fQuadraticAttenuation(0.0f),
      m_coordinateFrame(FRAME_VIEWER),
      m_bEnabled(false),
      m_bChanged(true) {
    // A new light is directional along -z in the viewer frame, disabled, with black colours of
    // alpha 1, and marked changed.
    SetClassTag("VTOpenGLLightSource");
}

// Returns whether the colour changed. An rgb already equal to v still counts as a change when
// alpha is not 1. For example, (0.5, 0.5, 0.5, 0.8) with v = 0.5 is rewritten to alpha 1 and
// returns true.
bool VTOpenGLLightSource::SetGrey(float colour[4], float v) {
    // The comparison is exact float equality, so a value that differs only by rounding still
    // counts as a change.
    if (colour[0] == v && colour[1] == v && colour[2] == v && colour[3] == 1.0f) return false;
    colour[0] = colour[1] = colour[2] = v;
    colour[3] = 1.0f;
    return true;
}

void VTOpenGLLightSource::SetType(int type) {
    // Setting the same type is a no-op, so the changed flag is not raised by values that are only
    // re-set.
    if (type == m_iType) return;
    m_iType = type;
    m_bChanged = true;
}

void VTOpenGLLightSource::SetCoordinateFrame(VTubyte frame) {
    if (frame == m_coordinateFrame) return;
    m_coordinateFrame = frame;
    m_bChanged = true;
}

void VTOpenGLLightSource::SetAmbient(float v) {
    if (SetGrey(m_ambient, v)) m_bChanged = true;
}

void VTOpenGLLightSource::SetDiffuse(float v) {
    if (SetGrey(m_diffuse, v)) m_bChanged = true;
}

void VTOpenGLLightSource::SetSpecular(float v) {
    if (SetGrey(m_specular, v)) m_bChanged = true;
}

void VTOpenGLLightSource::SetPosition(const VTVector& position) {
    // Each component is compared exactly; an equal vector leaves the changed flag as it was.
    if (position.x == m_position.x && position.y == m_position.y && position.z == m_position.z) return;
    m_position = position;
    m_bChanged = true;
}

void VTOpenGLLightSource::SetDirection(const VTVector& direction) {
    if (direction.x == m_direction.x && direction.y == m_direction.y && direction.z == m_direction.z) return;
    m_direction = direction;
    m_bChanged = true;
}

void VTOpenGLLightSource::Send(int index) {
    // Callers pass 0 to NUM_LIGHTS - 1; the GL light enum is the base value plus that index.
    const GLenum light = static_cast<GLenum>(GL_LIGHT0 + index);
    GLfloat position[4];
    // With w = 0, OpenGL takes the position as the direction towards the light, hence the
    // negation. For example, direction (0, 0, -1) becomes position (0, 0, 1, 0): a light at +z
    // shining towards -z.
    if (m_iType == DIRECTIONAL) {
        // A directional light shines along its direction.
        position[0] = -m_direction.x;
        position[1] = -m_direction.y;
        position[2] = -m_direction.z;
        position[3] = 0.0f;
    } else {
        position[0] = m_position.x;
        position[1] = m_position.y;
        position[2] = m_position.z;
        position[3] = 1.0f;
    }
    const GLfloat direction[3] = {m_direction.x, m_direction.y, m_direction.z};
    // OpenGL transforms the position and spot direction by the modelview matrix current at this
    // call, which is why lights are sent in separate passes per coordinate frame.
    glLightfv(light, GL_POSITION, position);
    glLightfv(light, GL_SPOT_DIRECTION, direction);
    glLightfv(light, GL_AMBIENT, m_ambient);
    glLightfv(light, GL_DIFFUSE, m_diffuse);
    glLightfv(light, GL_SPECULAR, m_specular);
    glLightf(light, GL_SPOT_EXPONENT, m_fSpotExponent);
    // A cutoff of 180 is OpenGL's value for no spot cone, so only SPOT lights get the stored
    // cutoff.
    glLightf(light, GL_SPOT_CUTOFF, m_iType == SPOT ? m_fSpotCutoff : 180.0f);
    glLightf(light, GL_CONSTANT_ATTENUATION, m_fConstantAttenuation);
    glLightf(light, GL_LINEAR_ATTENUATION, m_fLinearAttenuation);
    glLightf(light, GL_QUADRATIC_ATTENUATION, m_fQuadraticAttenuation);
    m_bChanged = false;
}

// ---------------------------------------------------------------------------
// VTOpenGLLighting

VTOpenGLLighting::VTOpenGLLighting()
    : m_iNumLights(NUM_LIGHTS), m_bTwoSided(true), m_bLocalViewer(false), m_ambient{0.3f, 0.3f, 0.3f, 1.0f},
      m_bChanged(true) {
    SetClassTag("VTOpenGLLighting");
    SetDefaultLights();
    m_bChanged = true;
}

void VTOpenGLLighting::SetDefaultLights() {
    struct Default {
        float diffuse, specular;
        VTVector position, direction;
        bool enabled;
    };
    // Only light 1 starts enabled. Lights 3 to 6 point along four diagonals, and light 2 has full
    // diffuse with no specular. Ambient colours are not set here, so they stay as the constructor
    // left them.
    static const Default defaults[NUM_LIGHTS] = {
        {0.6f, 1.0f, VTVector(0, 0, 1), VTVector(0, 0, -1), false},
        {0.6f, 1.0f, VTVector(0, 0, 1), VTVector(0, 0, -1), true},
        {1.0f, 0.0f, VTVector(0, 0, 0), VTVector(0, 0, 1), false},
        {0.5f, 1.0f, VTVector(0, 0, 0), VTVector(1, 1, -1), false},
        {0.5f, 1.0f, VTVector(0, 0, 0), VTVector(-1, 1, -1), false},
        {0.5f, 1.0f, VTVector(0, 0, 0), VTVector(1, -1, -1), false},
        {0.6f, 1.0f, VTVector(0, 0, 0), VTVector(-1, -1, -1), false},
    };
    // Type and coordinate frame are left untouched; only colours, geometry and the enabled flag
    // are set.
    for (int i = 0; i < NUM_LIGHTS; ++i) {
        VTOpenGLLightSource& light = m_lights[i];
        light.SetDiffuse(defaults[i].diffuse);
        light.SetSpecular(defaults[i].specular);
        light.SetPosition(defaults[i].position);
        light.SetDirection(defaults[i].direction);
        light.SetEnabled(defaults[i].enabled);
    }
}

VTOpenGLLightSource* VTOpenGLLighting::GetLight(int i) {
    if (i < 0 || i >= NUM_LIGHTS) return nullptr;
    return &m_lights[i];
}

// No comparison is made, so every call marks the lighting changed.
void VTOpenGLLighting::SetAmbient(const float rgba[4]) {
    for (int i = 0; i < 4; ++i) m_ambient[i] = rgba[i];
    m_bChanged = true;
}

// An index that is neither -1 nor in range returns before the changed flag is set.
void VTOpenGLLighting::SetLightsEnabled(int i, bool enabled) {
    if (i == -1) {
        for (int k = 0; k < NUM_LIGHTS; ++k) m_lights[k].SetEnabled(enabled);
    } else if (i >= 0 && i < NUM_LIGHTS) {
        m_lights[i].SetEnabled(enabled);
    } else {
        return;
    }
    m_bChanged = true;
}

void VTOpenGLLighting::ApplyLightModel(VTDrawContext* dc) {
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, m_ambient);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, m_bLocalViewer ? GL_TRUE : GL_FALSE);
    // With a draw context, two-sided lighting goes through the context; without one it goes
    // straight to OpenGL.
    if (dc)
        dc->SetTwoSidedLighting(m_bTwoSided);
    else
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, m_bTwoSided ? GL_TRUE : GL_FALSE);
    // Each GL light is switched to match its enabled flag, so lights turned off by a configuration
    // are disabled in OpenGL too.
    for (int i = 0; i < NUM_LIGHTS; ++i) {
        if (m_lights[i].IsEnabled())
            glEnable(static_cast<GLenum>(GL_LIGHT0 + i));
        else
            glDisable(static_cast<GLenum>(GL_LIGHT0 + i));
    }
    m_bChanged = false;
}

void VTOpenGLLighting::ApplyLights(VTDrawContext* dc, VTubyte frame) {
    (void)dc;
    // A light is sent only in the pass whose frame matches its own. For example, the sun of the
    // sun-and-headlight configuration is in FRAME_SCENE and is sent only when frame is 1.
    for (int i = 0; i < NUM_LIGHTS; ++i) {
        VTOpenGLLightSource& light = m_lights[i];
        if (light.IsEnabled() && light.GetCoordinateFrame() == frame) light.Send(i);
    }
}

// ---------------------------------------------------------------------------
// VTLightConfigBase

VTLightConfigBase::VTLightConfigBase() : m_iConfigType(BASIC_HEADLIGHT), m_pLighting(nullptr), m_fAmbientIntensity(0.3f) {
    SetClassTag("VTLightConfigBase");
}

void VTLightConfigBase::SetDefaults() { m_fAmbientIntensity = 0.3f; }

// The base version sets only the model ambient to (a, a, a, 1) and leaves the lights as they are.
bool VTLightConfigBase::Apply() {
    if (!m_pLighting) return false;
    const float a = m_fAmbientIntensity;
    const float ambient[4] = {a, a, a, 1.0f};
    m_pLighting->SetAmbient(ambient);
    return true;
}

// Type 0, 1 or 2 picks the subclass; any other type returns null.
VTLightConfigBase* VTLightConfigBase::Create(int type) {
    switch (type) {
        case BASIC_HEADLIGHT:
            return VTNew<VTLightConfigBasicHeadlight>();
        case SUN_AND_HEADLIGHT:
            return VTNew<VTLightConfigSunAndHeadlight>();
        case MULTI_HEADLIGHT:
            return VTNew<VTLightConfigMultiHeadlight>();
        default:
            return nullptr;
    }
}

// The pointer is stored before Apply runs, so a null lighting is kept and the call returns false.
// Apply is virtual here, so the subclass setup runs.
bool VTLightConfigBase::SetLighting(VTOpenGLLighting* lighting) {
    m_pLighting = lighting;
    return Apply();
}

bool VTLightConfigBase::ApplyBase() {
    if (!m_pLighting) return false;
    m_pLighting->SetLightsEnabled(-1, false);
    // The qualified call runs the base Apply, not the override. Subclass Apply methods call
    // ApplyBase, so a virtual call here would recurse without end.
    return VTLightConfigBase::Apply();
}

bool VTLightConfigBase::WriteBase(VTPropertyGroupAPI* group, int userId) const {
    if (!group) return false;
    group->SetClassType(VT_CT_LIGHTING);
    // The user ID is written only when the group has at least one user-ID slot.
    if (group->GetNumUserIDs() >= 1) group->SetUserID(0, userId);
    // The && chain stops at the first setter that fails and reports false.
    return group->SetInt(VT_PI_LT_LIGHT_CONFIG_TYPE, m_iConfigType) &&
           group->SetFloat(VT_PF_LT_AMBIENT_INT, m_fAmbientIntensity);
}

namespace {

// Makes light 1 the headlight of the configurations.
void SetHeadlight(VTOpenGLLighting* lighting, float diffuse, float specular) {
    // Index 1 is in range, so GetLight does not return null here. The position is set but unused,
    // because Send reads only the direction for a directional light.
    VTOpenGLLightSource* light = lighting->GetLight(1);
    light->SetType(VTOpenGLLightSource::DIRECTIONAL);
    light->SetCoordinateFrame(VTOpenGLLightSource::FRAME_VIEWER);
    light->SetDiffuse(diffuse);
    light->SetSpecular(specular);
    light->SetPosition(VTVector(0.0f, 0.0f, 1.0f));
    light->SetDirection(VTVector(0.0f, 0.0f, -1.0f));
    light->SetEnabled(true);
}

}  // namespace

// ---------------------------------------------------------------------------
// VTLightConfigBasicHeadlight

VTLightConfigBasicHeadlight::VTLightConfigBasicHeadlight() : m_fHeadlightDiffuse(0.6f), m_fHeadlightSpecular(1.0f) {
    SetClassTag("VTLightConfigBasicHeadlight");
    m_iConfigType = BASIC_HEADLIGHT;
    m_fAmbientIntensity = 0.3f;
}

// Only the fields are reset; the lighting keeps the old setup until the next Apply.
void VTLightConfigBasicHeadlight::SetDefaults() {
    VTLightConfigBase::SetDefaults();
    m_fAmbientIntensity = 0.3f;
    m_fHeadlightDiffuse = 0.6f;
    m_fHeadlightSpecular = 1.0f;
}

// Properties with other IDs are skipped without an Apply. Each recognised property triggers a full
// Apply at once. The result is true even when there is no lighting to apply to.
bool VTLightConfigBasicHeadlight::ApplyPropertyGroup(const VTPropertyGroup& group) {
    for (int i = 0; i < group.GetNumProperties(); ++i) {
        const VTPropertyValue* value = group.GetProperty(i);
        if (!value) continue;
        switch (value->GetID()) {
            case VT_PF_LT_AMBIENT_INT:
                m_fAmbientIntensity = value->GetFloat();
                break;
            case VT_PF_LT_BH_DIFFUSE_INT:
                m_fHeadlightDiffuse = value->GetFloat();
                break;
            case VT_PF_LT_BH_SPECULAR_INT:
                m_fHeadlightSpecular = value->GetFloat();
                break;
            default:
                continue;
        }
        Apply();
    }
    return true;
}

bool VTLightConfigBasicHeadlight::GetPropertyGroup(VTPropertyGroupAPI* group, int userId) const {
    // WriteBase runs first and fails on a null group; the short circuit then keeps the following
    // calls from using that null pointer.
    return WriteBase(group, userId) && group->SetFloat(VT_PF_LT_BH_DIFFUSE_INT, m_fHeadlightDiffuse) &&
           group->SetFloat(VT_PF_LT_BH_SPECULAR_INT, m_fHeadlightSpecular);
}

bool VTLightConfigBasicHeadlight::Apply() {
    // Every light is turned off first, so only the headlight is enabled after this.
    if (!ApplyBase()) return false;
    SetHeadlight(m_pLighting, m_fHeadlightDiffuse, m_fHeadlightSpecular);
    return true;
}

// ---------------------------------------------------------------------------
// VTLightConfigSunAndHeadlight

VTLightConfigSunAndHeadlight::VTLightConfigSunAndHeadlight()
    : m_sunDirection(0.0f, 0.0f, -1.0f),
      m_fSunSpecular(0.3f),
      m_fSunDiffuse(0.3f),
      m_fHeadlightSpecular(1.0f),
      m_fHeadlightDiffuse(0.5f) {
    SetClassTag("VTLightConfigSunAndHeadlight");
    m_iConfigType = SUN_AND_HEADLIGHT;
    m_fAmbientIntensity = 0.1f;
}

void VTLightConfigSunAndHeadlight::SetDefaults() {
    VTLightConfigBase::SetDefaults();
    m_fAmbientIntensity = 0.1f;
    m_sunDirection.Set(0.0f, 0.0f, -1.0f);
    m_fSunSpecular = 0.3f;
    m_fSunDiffuse = 0.3f;
    m_fHeadlightSpecular = 1.0f;
    m_fHeadlightDiffuse = 0.5f;
}

// Like the basic headlight, each recognised property is stored and applied at once. The sun
// direction is read as a vector, and the rest are floats.
bool VTLightConfigSunAndHeadlight::ApplyPropertyGroup(const VTPropertyGroup& group) {
    for (int i = 0; i < group.GetNumProperties(); ++i) {
        const VTPropertyValue* value = group.GetProperty(i);
        if (!value) continue;
        switch (value->GetID()) {
            case VT_PF_LT_AMBIENT_INT:
                m_fAmbientIntensity = value->GetFloat();
                break;
            case VT_PF_LT_SH_HEAD_DIFFUSE_INT:
                m_fHeadlightDiffuse = value->GetFloat();
                break;
            case VT_PF_LT_SH_HEAD_SPECULAR_INT:
                m_fHeadlightSpecular = value->GetFloat();
                break;
            case VT_PV_LT_SH_SUN_DIRECTION:
                m_sunDirection = value->GetVector();
                break;
            case VT_PF_LT_SH_SUN_DIFFUSE_INT:
                m_fSunDiffuse = value->GetFloat();
                break;
            case VT_PF_LT_SH_SUN_SPECULAR_INT:
                m_fSunSpecular = value->GetFloat();
                break;
            default:
                continue;
        }
        Apply();
    }
    return true;
}

bool VTLightConfigSunAndHeadlight::GetPropertyGroup(VTPropertyGroupAPI* group, int userId) const {
    return WriteBase(group, userId) && group->SetFloat(VT_PF_LT_SH_HEAD_DIFFUSE_INT, m_fHeadlightDiffuse) &&
           group->SetFloat(VT_PF_LT_SH_HEAD_SPECULAR_INT, m_fHeadlightSpecular) &&
           group->SetVector(VT_PV_LT_SH_SUN_DIRECTION, m_sunDirection) &&
           group->SetFloat(VT_PF_LT_SH_SUN_DIFFUSE_INT, m_fSunDiffuse) &&
           group->SetFloat(VT_PF_LT_SH_SUN_SPECULAR_INT, m_fSunSpecular);
}

bool VTLightConfigSunAndHeadlight::Apply() {
    if (!ApplyBase()) return false;
    SetHeadlight(m_pLighting, m_fHeadlightDiffuse, m_fHeadlightSpecular);
    // Light 2 is fixed in the scene, so it is sent after the camera transform and turns with the
    // scene. Its own ambient is zeroed, leaving the model ambient as the only ambient term. The
    // sun direction is stored as-is; Send negates it for the GL position.
    VTOpenGLLightSource* sun = m_pLighting->GetLight(2);
    sun->SetType(VTOpenGLLightSource::DIRECTIONAL);
    sun->SetCoordinateFrame(VTOpenGLLightSource::FRAME_SCENE);
    sun->SetDirection(m_sunDirection);
    sun->SetAmbient(0.0f);
    sun->SetDiffuse(m_fSunDiffuse);
    sun->SetSpecular(m_fSunSpecular);
    sun->SetEnabled(true);
    return true;
}

// ---------------------------------------------------------------------------
// VTLightConfigMultiHeadlight

VTLightConfigMultiHeadlight::VTLightConfigMultiHeadlight()
    : m_fKeyIntensity(0.75f),
      m_fFillFactor1(0.33f),
      m_fFillFactor2(0.33f),
      m_fKeyElevation(50.0f),
      m_fKeyAzimuth(10.0f),
      m_fFillElevation(-75.0f),
      m_fFillAzimuth(-10.0f) {
    SetClassTag("VTLightConfigMultiHeadlight");
    m_iConfigType = MULTI_HEADLIGHT;
    m_fAmbientIntensity = 0.1f;
}

void VTLightConfigMultiHeadlight::SetDefaults() {
    VTLightConfigBase::SetDefaults();
    m_fAmbientIntensity = 0.1f;
    m_fKeyIntensity = 0.75f;
    m_fFillFactor1 = 0.33f;
    m_fFillFactor2 = 0.33f;
    m_fKeyElevation = 50.0f;
    m_fKeyAzimuth = 10.0f;
    m_fFillElevation = -75.0f;
    m_fFillAzimuth = -10.0f;
}

// The switch picks which float receives the value. On the default branch, continue skips both the
// write and the Apply, so field is never used unset.
bool VTLightConfigMultiHeadlight::ApplyPropertyGroup(const VTPropertyGroup& group) {
    for (int i = 0; i < group.GetNumProperties(); ++i) {
        const VTPropertyValue* value = group.GetProperty(i);
        if (!value) continue;
        float* field;
        switch (value->GetID()) {
            case VT_PF_LT_AMBIENT_INT:
                field = &m_fAmbientIntensity;
                break;
            case VT_PF_LT_MH_PRIMARY_INT:
                field = &m_fKeyIntensity;
                break;
            case VT_PF_LT_MH_FILL_FACTOR:
                field = &m_fFillFactor1;
                break;
            case VT_PF_LT_MH_HEAD_FACTOR:
                field = &m_fFillFactor2;
                break;
            case VT_PF_LT_MH_PRIMARY_ELEVATION:
                field = &m_fKeyElevation;
                break;
            case VT_PF_LT_MH_PRIMARY_AZIMUTH:
                field = &m_fKeyAzimuth;
                break;
            case VT_PF_LT_MH_FILL_ELEVATION:
                field = &m_fFillElevation;
                break;
            case VT_PF_LT_MH_FILL_AZIMUTH:
                field = &m_fFillAzimuth;
                break;
            default:
                continue;
        }
        *field = value->GetFloat();
        Apply();
    }
    return true;
}

bool VTLightConfigMultiHeadlight::GetPropertyGroup(VTPropertyGroupAPI* group, int userId) const {
    return WriteBase(group, userId) && group->SetFloat(VT_PF_LT_MH_PRIMARY_INT, m_fKeyIntensity) &&
           group->SetFloat(VT_PF_LT_MH_FILL_FACTOR, m_fFillFactor1) &&
           group->SetFloat(VT_PF_LT_MH_HEAD_FACTOR, m_fFillFactor2) &&
           group->SetFloat(VT_PF_LT_MH_PRIMARY_ELEVATION, m_fKeyElevation) &&
           group->SetFloat(VT_PF_LT_MH_PRIMARY_AZIMUTH, m_fKeyAzimuth) &&
           group->SetFloat(VT_PF_LT_MH_FILL_ELEVATION, m_fFillElevation) &&
           group->SetFloat(VT_PF_LT_MH_FILL_AZIMUTH, m_fFillAzimuth);
}

// Angles are converted to radians, and the point (sin a cos e, sin e, cos a cos e) on the unit
// sphere is negated so the light shines from it towards the origin. For example, elevation 0 and
// azimuth 0 give (0, 0, 1), returned as (0, 0, -1); elevation 90 gives (0, -1, 0), shining
// downward. The key defaults of 50 and 10 give about (-0.112, -0.766, -0.633).
VTVector VTLightConfigMultiHeadlight::DirectionFromAngles(float elevation, float azimuth) {
    const float e = elevation * 3.1415927f / 180.0f;
    const float a = azimuth * 3.1415927f / 180.0f;
    VTVector d(std::sin(a) * std::cos(e), std::sin(e), std::cos(a) * std::cos(e));
    // Normalising absorbs the rounding of the float trigonometry.
    d.Normalize();
    return VTVector(-d.x, -d.y, -d.z);
}

bool VTLightConfigMultiHeadlight::Apply() {
    if (!ApplyBase()) return false;
    struct Setup {
        int index;
        float intensity;
        VTVector direction;
    };
    // The fill intensities scale the key intensity. With the defaults, each is 0.33 × 0.75 =
    // 0.2475. The second factor drives light 3, which shines along -z from the viewer.
    const Setup lights[3] = {
        {1, m_fKeyIntensity, DirectionFromAngles(m_fKeyElevation, m_fKeyAzimuth)},
        {2, m_fFillFactor1 * m_fKeyIntensity, DirectionFromAngles(m_fFillElevation, m_fFillAzimuth)},
        {3, m_fFillFactor2 * m_fKeyIntensity, VTVector(0.0f, 0.0f, -1.0f)},
    };
    // Each light gets the same value for diffuse and specular. Its position and ambient are not
    // set here, and the position is unused by a directional light.
    for (const Setup& s : lights) {
        VTOpenGLLightSource* light = m_pLighting->GetLight(s.index);
        light->SetType(VTOpenGLLightSource::DIRECTIONAL);
        light->SetCoordinateFrame(VTOpenGLLightSource::FRAME_VIEWER);
        light->SetDiffuse(s.intensity);
        light->SetSpecular(s.intensity);
        light->SetDirection(s.direction);
        light->SetEnabled(true);
    }
    return true;
}
