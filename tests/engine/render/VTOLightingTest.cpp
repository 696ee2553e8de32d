// The lights of a view and their configurations: defaults, what is sent to
// OpenGL in each coordinate frame, the configurations' property groups and
// a lit quad on the off-screen context.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>

#include "GLTestSupport.h"
#include "VTOAPIPropertyIDs.h"
#include "VTODrawContext.h"
#include "VTOLighting.h"
#include "VTOProperties.h"
#include "VTOPropertyClasses.h"

namespace {

// The off-screen context is this many pixels square. The lit-quad test reads pixels at a quarter
// and three quarters of it.
const int kLightingSize = 32;

struct Vec4 {
    float v[4];
};

Vec4 LightParam(int light, GLenum pname) {
    // The -99 fill shows any component that glGetLightfv did not write.
    Vec4 r = {{-99.0f, -99.0f, -99.0f, -99.0f}};
    glGetLightfv(static_cast<GLenum>(GL_LIGHT0 + light), pname, r.v);
    return r;
}

void ExpectVec(const Vec4& got, float x, float y, float z, float w) {
    EXPECT_NEAR(got.v[0], x, 1e-5f);
    EXPECT_NEAR(got.v[1], y, 1e-5f);
    EXPECT_NEAR(got.v[2], z, 1e-5f);
    EXPECT_NEAR(got.v[3], w, 1e-5f);
}

// OpenGL transforms GL_POSITION by the current modelview matrix, so SetUp resets it to identity.
// That way the positions read back equal the positions sent.
class LightingGL : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_gl.IsValid());
        ASSERT_TRUE(m_gl.MakeCurrent());
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    // Puts a marker position into every GL light, so that a light that is
    // not sent keeps it.
    static void MarkAllLights() {
        const GLfloat marker[4] = {7.0f, 7.0f, 7.0f, 1.0f};
        // The marker has w = 1. Any light that is later sent directionally or to another position
        // no longer reads (7, 7, 7, 1).
        for (int i = 0; i < 7; ++i) glLightfv(static_cast<GLenum>(GL_LIGHT0 + i), GL_POSITION, marker);
    }

    vorntest::OffscreenGL m_gl{kLightingSize, kLightingSize};
};

TEST(Lighting, ANewLightingHasOnlyTheHeadlight) {
    VTOpenGLLighting lighting;
    // Seven lights: only light 1 starts enabled, all are type 0 in frame 0, and indices 7 and -1
    // give null.
    EXPECT_EQ(lighting.GetNumLights(), 7);
    EXPECT_TRUE(lighting.HasChanged());
    EXPECT_TRUE(lighting.IsTwoSided());
    EXPECT_FALSE(lighting.IsLocalViewer());
    EXPECT_FLOAT_EQ(lighting.GetAmbient()[0], 0.3f);
    for (int i = 0; i < 7; ++i) {
        ASSERT_NE(lighting.GetLight(i), nullptr);
        EXPECT_EQ(lighting.GetLight(i)->IsEnabled(), i == 1) << i;
        EXPECT_EQ(lighting.GetLight(i)->GetType(), 0);
        EXPECT_EQ(lighting.GetLight(i)->GetCoordinateFrame(), 0);
    }
    const VTOpenGLLightSource* head = lighting.GetLight(1);
    EXPECT_FLOAT_EQ(head->GetDiffuse()[0], 0.6f);
    EXPECT_FLOAT_EQ(head->GetDiffuse()[3], 1.0f);
    EXPECT_FLOAT_EQ(head->GetSpecular()[1], 1.0f);
    EXPECT_FLOAT_EQ(head->GetDirection().z, -1.0f);
    EXPECT_FLOAT_EQ(lighting.GetLight(2)->GetSpecular()[0], 0.0f);
    EXPECT_FLOAT_EQ(lighting.GetLight(6)->GetDirection().x, -1.0f);

    EXPECT_EQ(lighting.GetLight(7), nullptr);
    EXPECT_EQ(lighting.GetLight(-1), nullptr);
}

TEST(Lighting, ComparingSettersSetChangedOnlyOnADifference) {
    VTOpenGLLightSource light;
    EXPECT_TRUE(light.HasChanged());
    light.SetChanged(false);
    // The diffuse is already (0, 0, 0, 1), and the other calls repeat their defaults. The setters
    // compare values, so none of them marks a change.
    light.SetDiffuse(0.0f);  // (0, 0, 0, 1) already
    light.SetType(0);
    light.SetDirection(VTVector(0, 0, -1));
    light.SetEnabled(true);
    EXPECT_FALSE(light.HasChanged());
    light.SetDiffuse(0.5f);
    EXPECT_TRUE(light.HasChanged());
    light.SetChanged(false);
    light.SetDiffuse(0.5f);
    EXPECT_FALSE(light.HasChanged());
    light.SetPosition(VTVector(0, 0, 1));
    EXPECT_TRUE(light.HasChanged());
}

TEST_F(LightingGL, EnablingLightsOutsideTheSevenDoesNothing) {
    VTOpenGLLighting lighting;
    // Applying the model with a null context still clears the changed flag.
    lighting.ApplyLightModel(nullptr);
    EXPECT_FALSE(lighting.HasChanged());
    // Indices outside 0 to 6 are ignored. Only -1 means every light.
    for (int index : {7, -2, 100}) {
        lighting.SetLightsEnabled(index, true);
        EXPECT_FALSE(lighting.HasChanged()) << index;
    }
    lighting.SetLightsEnabled(-1, true);
    EXPECT_TRUE(lighting.HasChanged());
    for (int i = 0; i < 7; ++i) EXPECT_TRUE(lighting.GetLight(i)->IsEnabled());
    lighting.SetLightsEnabled(3, false);
    EXPECT_FALSE(lighting.GetLight(3)->IsEnabled());
}

TEST_F(LightingGL, EachCoordinateFrameSendsOnlyItsLights) {
    VTOpenGLLighting lighting;
    MarkAllLights();
    // Every default light is in frame 0, so frame 1 sends none of them. All markers stay, and
    // light 1 stays changed.
    lighting.ApplyLights(nullptr, 1);
    for (int i = 0; i < 7; ++i) ExpectVec(LightParam(i, GL_POSITION), 7, 7, 7, 1);
    EXPECT_TRUE(lighting.GetLight(1)->HasChanged());

    lighting.ApplyLights(nullptr, 0);
    // The headlight's direction (0, 0, -1) is sent as position (0, 0, 1, 0). A directional GL
    // light's position points towards the light, with w = 0.
    ExpectVec(LightParam(1, GL_POSITION), 0, 0, 1, 0);
    ExpectVec(LightParam(1, GL_DIFFUSE), 0.6f, 0.6f, 0.6f, 1);
    EXPECT_FALSE(lighting.GetLight(1)->HasChanged());
    // Light 0 is disabled, so it is not sent.
    ExpectVec(LightParam(0, GL_POSITION), 7, 7, 7, 1);  // not enabled
}

TEST_F(LightingGL, LightTypesAreSentWithTheirPositionAndCutoff) {
    VTOpenGLLighting lighting;
    lighting.SetLightsEnabled(-1, false);
    VTOpenGLLightSource* spot = lighting.GetLight(3);
    spot->SetType(2);
    spot->SetPosition(VTVector(1, 2, 3));
    spot->SetDirection(VTVector(0, -1, 0));
    spot->SetEnabled(true);
    VTOpenGLLightSource* point = lighting.GetLight(4);
    point->SetType(1);
    point->SetPosition(VTVector(4, 5, 6));
    point->SetEnabled(true);
    VTOpenGLLightSource* directional = lighting.GetLight(5);
    directional->SetDirection(VTVector(1, -2, 3));
    directional->SetEnabled(true);
    lighting.ApplyLights(nullptr, 0);

    float cutoff = 0.0f;
    glGetLightfv(GL_LIGHT3, GL_SPOT_CUTOFF, &cutoff);
    // Type 2 is sent with cutoff 45, exponent 64 and its position with w = 1. Type 1 gets cutoff
    // 180 and w = 1. Type 0 gets cutoff 180 and its negated direction, so (1, -2, 3) becomes (-1,
    // 2, -3, 0).
    EXPECT_FLOAT_EQ(cutoff, 45.0f);
    ExpectVec(LightParam(3, GL_POSITION), 1, 2, 3, 1);
    float exponent = 0.0f;
    glGetLightfv(GL_LIGHT3, GL_SPOT_EXPONENT, &exponent);
    EXPECT_FLOAT_EQ(exponent, 64.0f);

    glGetLightfv(GL_LIGHT4, GL_SPOT_CUTOFF, &cutoff);
    EXPECT_FLOAT_EQ(cutoff, 180.0f);
    ExpectVec(LightParam(4, GL_POSITION), 4, 5, 6, 1);

    glGetLightfv(GL_LIGHT5, GL_SPOT_CUTOFF, &cutoff);
    EXPECT_FLOAT_EQ(cutoff, 180.0f);
    ExpectVec(LightParam(5, GL_POSITION), -1, 2, -3, 0);
}

TEST_F(LightingGL, TheLightModelEnablesExactlyTheEnabledLights) {
    VTOpenGLLighting lighting;
    lighting.GetLight(4)->SetEnabled(true);
    // Every GL light is switched on first, so the check sees that the model switches off the
    // lights that are not enabled.
    for (int i = 0; i < 7; ++i) glEnable(static_cast<GLenum>(GL_LIGHT0 + i));
    VTDrawContext dc;
    dc.SetRenderContext(&m_gl.Context());
    ASSERT_TRUE(dc.MakeCurrent());
    // The cache is invalidated so the context cannot skip state it believes is already set.
    dc.InvalidateStateCache(true);
    lighting.ApplyLightModel(&dc);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(glIsEnabled(static_cast<GLenum>(GL_LIGHT0 + i)) == GL_TRUE, i == 1 || i == 4);
    GLint twoSided = 0;
    glGetIntegerv(GL_LIGHT_MODEL_TWO_SIDE, &twoSided);
    EXPECT_EQ(twoSided, 1);
    float ambient[4] = {0, 0, 0, 0};
    glGetFloatv(GL_LIGHT_MODEL_AMBIENT, ambient);
    EXPECT_FLOAT_EQ(ambient[0], 0.3f);
    EXPECT_FALSE(lighting.HasChanged());
    dc.ReleaseRenderContext();
}

TEST(LightConfig, CreateMakesTheThreeKindsAndNothingElse) {
    struct Case {
        int type;
        float ambient;
    };
    for (const Case& c : {Case{0, 0.3f}, Case{1, 0.1f}, Case{2, 0.1f}}) {
        VTLightConfigBase* config = VTLightConfigBase::Create(c.type);
        ASSERT_NE(config, nullptr) << c.type;
        // Create returns an object with no references. The AddRef and Release pair below is what
        // disposes of it.
        EXPECT_EQ(VTRefCountClass::GetRefCount(config), 0);
        EXPECT_EQ(config->GetConfigType(), c.type);
        EXPECT_FLOAT_EQ(config->GetAmbientIntensity(), c.ambient);
        // Apply fails while the configuration has no lighting.
        EXPECT_FALSE(config->Apply());  // no lighting yet
        VTRefCountClass::AddRef(config);
        VTRefCountClass::Release(config);
    }
    EXPECT_EQ(VTLightConfigBase::Create(3), nullptr);
    EXPECT_EQ(VTLightConfigBase::Create(-1), nullptr);
}

TEST(LightConfig, TheBasicHeadlightTurnsEverythingElseOff) {
    VTOpenGLLighting lighting;
    // Every light is switched on first, and the configuration must turn off all but the headlight.
    lighting.SetLightsEnabled(-1, true);
    VTLightConfigBasicHeadlight config;
    VTPropertyGroup group(0, VT_CT_LIGHTING);
    group.SetFloat(VT_PF_LT_BH_DIFFUSE_INT, 0.8f);
    group.SetFloat(VT_PF_LT_AMBIENT_INT, 0.2f);
    // The group is applied before SetLighting, and its values still reach the lights afterwards.
    EXPECT_TRUE(config.ApplyPropertyGroup(group));
    EXPECT_TRUE(config.SetLighting(&lighting));
    for (int i = 0; i < 7; ++i) EXPECT_EQ(lighting.GetLight(i)->IsEnabled(), i == 1) << i;
    EXPECT_FLOAT_EQ(lighting.GetLight(1)->GetDiffuse()[0], 0.8f);
    EXPECT_FLOAT_EQ(lighting.GetAmbient()[2], 0.2f);
    EXPECT_FLOAT_EQ(lighting.GetAmbient()[3], 1.0f);

    VTPropertyGroupAPI out;
    // The user ID passed in becomes user ID 0 of the output group.
    ASSERT_TRUE(config.GetPropertyGroup(&out, 42));
    EXPECT_EQ(out.GetClassType(), VT_CT_LIGHTING);
    EXPECT_EQ(out.GetUserID(0), 42);
    EXPECT_EQ(out.GetInt(VT_PI_LT_LIGHT_CONFIG_TYPE, -1), 0);
    EXPECT_FLOAT_EQ(out.GetFloat(VT_PF_LT_BH_DIFFUSE_INT, 0), 0.8f);
    EXPECT_FLOAT_EQ(out.GetFloat(VT_PF_LT_BH_SPECULAR_INT, 0), 1.0f);
}

TEST_F(LightingGL, TheSunIsFixedInTheScene) {
    VTOpenGLLighting lighting;
    VTLightConfigSunAndHeadlight config;
    ASSERT_TRUE(config.SetLighting(&lighting));
    VTPropertyGroup group(0, VT_CT_LIGHTING);
    group.SetVector(VT_PV_LT_SH_SUN_DIRECTION, VTVector(1, 0, 0));
    // The unknown ID 12345 does not make ApplyPropertyGroup fail.
    group.SetInt(12345, 3);  // unknown IDs are skipped
    EXPECT_TRUE(config.ApplyPropertyGroup(group));
    for (int i = 0; i < 7; ++i) EXPECT_EQ(lighting.GetLight(i)->IsEnabled(), i == 1 || i == 2) << i;
    EXPECT_EQ(lighting.GetLight(2)->GetCoordinateFrame(), 1);
    EXPECT_EQ(lighting.GetLight(1)->GetCoordinateFrame(), 0);
    EXPECT_FLOAT_EQ(lighting.GetLight(1)->GetDiffuse()[0], 0.5f);
    EXPECT_FLOAT_EQ(lighting.GetLight(2)->GetDiffuse()[0], 0.3f);

    MarkAllLights();
    // Only the sun, light 2, is in frame 1. It is sent as its negated direction (-1, 0, 0, 0),
    // while the headlight keeps the marker.
    lighting.ApplyLights(nullptr, 1);
    ExpectVec(LightParam(2, GL_POSITION), -1, 0, 0, 0);
    ExpectVec(LightParam(1, GL_POSITION), 7, 7, 7, 1);

    VTPropertyGroupAPI out;
    ASSERT_TRUE(config.GetPropertyGroup(&out, 1));
    EXPECT_EQ(out.GetInt(VT_PI_LT_LIGHT_CONFIG_TYPE, -1), 1);
    EXPECT_FLOAT_EQ(out.GetVector(VT_PV_LT_SH_SUN_DIRECTION, VTVector()).x, 1.0f);
}

TEST(LightConfig, TheKeyLightComesFromItsElevationAndAzimuth) {
    VTOpenGLLighting lighting;
    VTLightConfigMultiHeadlight config;
    ASSERT_TRUE(config.SetLighting(&lighting));
    // Lights 1 to 3 are enabled, and light 2's specular is 0.33 x 0.75.
    for (int i = 0; i < 7; ++i) EXPECT_EQ(lighting.GetLight(i)->IsEnabled(), i >= 1 && i <= 3) << i;
    EXPECT_FLOAT_EQ(lighting.GetLight(1)->GetDiffuse()[0], 0.75f);
    EXPECT_FLOAT_EQ(lighting.GetLight(2)->GetSpecular()[0], 0.33f * 0.75f);
    EXPECT_FLOAT_EQ(lighting.GetLight(3)->GetDirection().z, -1.0f);
    // Default key light: from above (light shining downwards) and towards the scene.
    EXPECT_LT(lighting.GetLight(1)->GetDirection().y, 0.0f);
    EXPECT_LT(lighting.GetLight(1)->GetDirection().z, 0.0f);

    VTPropertyGroup group(0, VT_CT_LIGHTING);
    // An elevation of 90 degrees makes the key light shine straight down, giving (0, -1, 0).
    group.SetFloat(VT_PF_LT_MH_PRIMARY_ELEVATION, 90.0f);
    EXPECT_TRUE(config.ApplyPropertyGroup(group));
    const VTVector& d = lighting.GetLight(1)->GetDirection();
    EXPECT_NEAR(d.x, 0.0f, 1e-6f);
    EXPECT_NEAR(d.y, -1.0f, 1e-6f);
    EXPECT_NEAR(d.z, 0.0f, 1e-6f);

    VTPropertyGroupAPI out;
    ASSERT_TRUE(config.GetPropertyGroup(&out, 1));
    EXPECT_FLOAT_EQ(out.GetFloat(VT_PF_LT_MH_PRIMARY_ELEVATION, 0), 90.0f);
    // The fill azimuth keeps its default of -10, because only the elevation was set.
    EXPECT_FLOAT_EQ(out.GetFloat(VT_PF_LT_MH_FILL_AZIMUTH, 0), -10.0f);
}

TEST_F(LightingGL, AQuadFacingTheHeadlightIsBrighterThanOneTurnedAway) {
    VTOpenGLLighting lighting;
    VTDrawContext dc;
    dc.SetRenderContext(&m_gl.Context());
    ASSERT_TRUE(dc.MakeCurrent());
    dc.InvalidateStateCache(true);

    // With identity matrices the quads are given directly in clip coordinates, so x from -1 to 0
    // is the left half of the picture.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    lighting.ApplyLightModel(&dc);
    // Frame 0 sends the enabled headlight, shining along -z.
    lighting.ApplyLights(&dc, 0);
    glEnable(GL_LIGHTING);

    auto quad = [](float x0, float x1, float nx, float nz) {
        glBegin(GL_QUADS);
        glNormal3f(nx, 0.0f, nz);
        glVertex2f(x0, -1.0f);
        glVertex2f(x1, -1.0f);
        glVertex2f(x1, 1.0f);
        glVertex2f(x0, 1.0f);
        glEnd();
    };
    const float angle = 60.0f * 3.1415927f / 180.0f;
    quad(-1.0f, 0.0f, 0.0f, 1.0f);
    // The normal (sin 60, 0, cos 60) meets the headlight at cos 60 = 0.5. Light = 0.3 x 0.2
    // ambient + 0.6 x 0.8 x cos, which is 0.06 + 0.48 = 0.54 facing and 0.06 + 0.24 = 0.30 turned.
    quad(0.0f, 1.0f, std::sin(angle), std::cos(angle));
    glFinish();
    glDisable(GL_LIGHTING);

    // Both pixels are sampled on the middle row, one at the centre of each quad.
    const vorntest::RGB facing = m_gl.Pixel(kLightingSize / 4, kLightingSize / 2);
    const vorntest::RGB turned = m_gl.Pixel(3 * kLightingSize / 4, kLightingSize / 2);
    // Default material (diffuse 0.8, ambient 0.2) under ambient 0.3 and the
    // 0.6 headlight: 0.54 facing, 0.30 at 60 degrees.
    EXPECT_NEAR(facing.r, 0.54 * 255, 3);
    EXPECT_NEAR(turned.r, 0.30 * 255, 3);
    EXPECT_GT(facing.r, turned.r);
    dc.ReleaseRenderContext();
}

}  // namespace
