// The drop shadow: its setters, the shadow camera and quad, the texture of
// the copy and framebuffer passes, the pixels of the shadow in a view drawn
// off screen (lighting off), its clip planes and the generated blur filter.
#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "BoxFrameSet.h"
#include "GLTestSupport.h"
#include "VTOClipPlane.h"
#include "VTODrawContext.h"
#include "VTODropShadow.h"
#include "VTOFrameSet.h"
#include "VTOFramebuffer.h"
#include "VTOGLExtensions.h"
#include "VTONavigationHandler.h"
#include "VTOShaderProgram.h"
#include "VTOView.h"
#include "VTOViewSettings.h"

namespace dropshadowtest {

using vorntest::OffscreenGL;
using vorntest::RGB;

// The values without setter, reached as a subclass may reach them.
struct ShadowFields : VTDropShadow {
    // The member is declared in VTDropShadow, so &ShadowFields::m_blur has type int
    // VTDropShadow::*. A test can then write the value on any VTDropShadow with ->*, without a
    // setter, as TheKernelWidthFollowsTheBlurStrength does.
    static constexpr int VTDropShadow::*kBlur = &ShadowFields::m_blur;
    static constexpr int VTDropShadow::*kMaxTextureSize = &ShadowFields::m_maxTextureSize;
};

// The view's single background colour; kBackgroundRGB is the same colour as read back from the
// picture, so pixels away from the model and the shadow must equal it exactly.
const VTColorUbyte kBackground(0, 0, 160);
const RGB kBackgroundRGB{0, 0, 160};
// The colour the tests expect where the shadow is fully opaque, both in the picture and in the
// texture's RGB.
const RGB kShadowRGB{64, 64, 64};
const RGB kWhiteRGB{255, 255, 255};

// The current driver's entry points without the framebuffer-object group.
VTGLProc ResolveWithoutFramebuffers(const char* name) {
    // Any name containing either word resolves to null, so the table loaded with this resolver
    // lacks every framebuffer and renderbuffer entry point; Start then asserts that
    // VTIsFBOSupported reports false.
    if (std::strstr(name, "Framebuffer") || std::strstr(name, "Renderbuffer")) return nullptr;
    return VTGetGLProcAddress(name);
}

// The current driver's entry points with glCompileShader counted.
PFNGLCOMPILESHADERPROC g_realCompileShader = nullptr;
// Set to zero by the test before it draws, so the count covers only its own frames.
int g_compiles = 0;
// Counts the call and then forwards it, so the driver still compiles the shader;
// g_realCompileShader must already be set by ResolveCountingCompiles.
void APIENTRY CountingCompileShader(GLuint shader) {
    ++g_compiles;
    g_realCompileShader(shader);
}
VTGLProc ResolveCountingCompiles(const char* name) {
    // Only glCompileShader is wrapped; the driver's pointer is stored before the wrapper is handed
    // out, so the wrapper always has something to forward to.
    if (std::strcmp(name, "glCompileShader") == 0) {
        g_realCompileShader = reinterpret_cast<PFNGLCOMPILESHADERPROC>(VTGetGLProcAddress(name));
        return reinterpret_cast<VTGLProc>(CountingCompileShader);
    }
    return VTGetGLProcAddress(name);
}

// Inclusive per-channel tolerance: with tolerance 2, 62..66 in every channel is near 64.
bool Near(const RGB& a, const RGB& b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}
// Strictly between the background and the shadow in every channel that differs.
bool Between(const RGB& p) { return p.r > 8 && p.r < 56 && p.b > 8 && p.b < 152; }

// Used only as a failure message, as "r,g,b".
std::string Describe(const RGB& p) {
    return std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b);
}

// The search restarts one character after each hit, so overlapping hits count: "aa" occurs twice
// in "aaa".
int CountOf(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// A parallel view of white boxes in an off-screen context, looked at from
// the front and above (along (0, 1, -2) at the origin), on a blue
// background, with the shadow on.
class ShadowScene : public ::testing::Test {
protected:
    // Called by gtest after each test and also by tests that restart the scene; m_gl guards the
    // detach when Start never made a context, and m_frameSet guards the remove and the release
    // that balance Start's AddRef.
    void TearDown() override {
        if (m_gl) m_view.DetachRenderContext();
        if (m_frameSet) {
            m_view.RemoveFrameSets(0);
            VTRefCountClass::Release(m_frameSet);
        }
    }

    // framebuffers false: the context's table lacks framebuffer objects.
    void Start(int width, int height, const VTVector& lo, const VTVector& hi, bool framebuffers = true) {
        // Resetting the pointer destroys any context from an earlier Start in the same test.
        m_gl.reset(new OffscreenGL(width, height));
        ASSERT_TRUE(m_gl->IsValid());
        if (!framebuffers) {
            // Reloads the context's entry table through the filtering resolver, replacing the
            // entries the context loaded itself.
            m_gl->Context().GetExtensions()->Load(ResolveWithoutFramebuffers);
            ASSERT_FALSE(VTIsFBOSupported(&m_gl->Context()));
        } else {
            ASSERT_TRUE(VTIsFBOSupported(&m_gl->Context()));
        }
        // The viewport matches the off-screen buffer, so window coordinates from ProjectToWindow
        // index its pixels directly.
        m_view.SetRenderContext(&m_gl->Context());
        m_view.SetViewport(0, 0, width, height);
        VTViewSettings* settings = m_view.GetSettings();
        // No axis cross and a single background colour keep every pixel that is neither model nor
        // shadow at exactly kBackground.
        settings->GetAxisCross()->SetShowFixedAxis(false);
        settings->GetBackground()->SetType(VTBackground::SINGLE);
        settings->GetBackground()->SetCenterColor(kBackground);
        // The fixture keeps its own reference, released in TearDown after the frame set is removed
        // from the view.
        m_frameSet = vorntest::MakeBoxFrameSet(lo, hi);
        VTRefCountClass::AddRef(m_frameSet);
        ASSERT_GE(m_view.AddFrameSet(m_frameSet), 0);
        ASSERT_TRUE(m_view.SetCurrentFramePosition(VTFramePosition(0, 0)));
        // Every scene starts with parallel projection; tests needing perspective switch it and
        // then set the camera again.
        m_view.SetPerspectiveProjection(false, false);
        LookFromFrontAbove();
        // Enabled last, after the camera and the frame set are in place.
        Shadow()->SetEnabled(true);
    }
    void LookFromFrontAbove() {
        // Eye at (0, -5, 10), target at the origin, z up: the view direction (0, 5, -10) is the
        // (0, 1, -2) of the class comment.
        m_view.GetNavigationHandler()->ApplyLookAt(VTVector(0.0f, -5.0f, 10.0f), VTVector(0.0f, 0.0f, 0.0f),
                                                   VTVector(0.0f, 0.0f, 1.0f));
        m_view.GetNavigationHandler()->SetZoomFactor(1.0f);
    }

    VTDropShadow* Shadow() { return m_view.GetSettings()->GetDropShadow(); }
    VTDrawContext* DC() { return m_view.GetDrawContext(); }
    // The shadow's per-context object, looked up by key and type code; before the first draw it
    // may not exist, which is why TextureWidth checks for null.
    VTDropShadowContext* Context() {
        return static_cast<VTDropShadowContext*>(
            DC()->GetContextObject(VTDropShadowContext::KEY, VTDropShadowContext::TYPE_CODE));
    }
    // Returns 0 when there is no context object or no texture yet, as after a frame whose shadow
    // pass never began.
    int TextureWidth() {
        VTDropShadowContext* context = Context();
        VTFlipbookAnimTexture* texture = context ? context->GetShadowTexture() : nullptr;
        return texture ? texture->GetWidth() : 0;
    }
    // The shadow's clip planes live in the frame set's manager, not in the view.
    VTClipPlaneManager* Clips() { return m_frameSet->GetClipPlaneManager(); }

    // The pixel showing a model point in the last picture.
    RGB At(const VTVector& p) {
        // Rebuilds the projection and model-view of a draw so ProjectToWindow maps the point with
        // the same matrices the picture was drawn with.
        m_view.SetupProjection(DC(), true);
        glLoadIdentity();
        m_view.SetupModelView(DC());
        // Starts at -1 so a failed projection reads a pixel outside the buffer rather than a stale
        // one.
        int w[2] = {-1, -1};
        EXPECT_TRUE(DC()->ProjectToWindow(p, w));
        // The next drawing starts from the model-view it left.
        glLoadIdentity();
        return m_gl->Pixel(w[0], w[1]);
    }
    // The shadow texture's RGBA texel under a point of the type 0 floor.
    std::vector<unsigned char> Texel(float x, float y) {
        // Reads level 0 of the whole shadow texture back as RGBA bytes, then picks one texel.
        VTFlipbookAnimTexture* texture = Context()->GetShadowTexture();
        const int size = texture->GetWidth();
        std::vector<unsigned char> texels(static_cast<size_t>(size) * size * 4);
        glBindTexture(GL_TEXTURE_2D, texture->GetName());
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        // The point maps linearly from corner 0 to corner 2 in x and y; e.g. with corners at x =
        // -2 and 2 on a 512 texture, x = 0 gives i = 256. The point must lie on the quad so that i
        // and j stay within 0..size-1.
        const VTVector& c0 = Shadow()->GetQuadCorner(0);
        const VTVector& c2 = Shadow()->GetQuadCorner(2);
        const int i = static_cast<int>((x - c0.x) / (c2.x - c0.x) * size);
        const int j = static_cast<int>((y - c0.y) / (c2.y - c0.y) * size);
        // Rows of size texels, four bytes each, row j first.
        const size_t at = (static_cast<size_t>(j) * size + i) * 4;
        return std::vector<unsigned char>(texels.begin() + at, texels.begin() + at + 4);
    }

    std::unique_ptr<OffscreenGL> m_gl;
    VTView m_view{1};
    // Owned through the reference taken in Start; null until then.
    VTFrameSet* m_frameSet = nullptr;
};

}  // namespace dropshadowtest

using namespace dropshadowtest;

// ---------------------------------------------------------------------------
// Settings

TEST(DropShadowSettings, EverySetterChangesTheViewOnlyForANewValue) {
    // The defaults of a new view's shadow, checked before any setter runs.
    VTView view(1);
    VTDropShadow* shadow = view.GetSettings()->GetDropShadow();
    EXPECT_EQ(shadow->GetOwner(), view.GetSettings());
    EXPECT_EQ(shadow->GetRenderMode(), VTDropShadow::RENDER_AUTOMATIC);
    EXPECT_EQ(shadow->GetBlur(), 50);
    EXPECT_FLOAT_EQ(shadow->GetOffsetFactor(), 0.5f);
    EXPECT_EQ(shadow->GetMaxTextureSize(), 512);
    EXPECT_FLOAT_EQ(shadow->GetScale(), 0.75f);
    EXPECT_FALSE(shadow->IsQuadValid());

    // A captureless lambda converts to this plain function pointer; the flag picks the current
    // value (the setter must return false) or a different one (it must return true).
    struct Case {
        const char* name;
        bool (*set)(VTDropShadow*, bool);  // the current value (false) or a new one (true)
    };
    const Case cases[] = {
        {"enabled", [](VTDropShadow* s, bool n) { return s->SetEnabled(n ? !s->IsEnabled() : s->IsEnabled()); }},
        {"type", [](VTDropShadow* s, bool n) { return s->SetType(n ? (s->GetType() + 1) % 3 : s->GetType()); }},
        {"colour",
         [](VTDropShadow* s, bool n) {
             VTColorUbyte c = s->GetColor();
             // The red channel wraps from 255 to 0 through the cast, still a new value.
             if (n) c.red = static_cast<VTubyte>(c.red + 1);
             return s->SetColor(c);
         }},
        {"fixed distance",
         [](VTDropShadow* s, bool n) {
             // An undefined distance (above 2.99e38) starts from 3, so the new value is finite:
             // the first round sets 4, the second 5.
             const float d = s->GetFixedDistance() > 2.99e38f ? 3.0f : s->GetFixedDistance();
             return s->SetFixedDistance(n ? d + 1.0f : s->GetFixedDistance());
         }},
        {"fixed distance within 1e-5",
         [](VTDropShadow* s, bool n) {
             // Starting from the 5 left by the case before, 5 × 1.000004 = 5.00002 must count as
             // unchanged, while 5 × 2 = 10 is new; the second round repeats this from 10.
             return s->SetFixedDistance(s->GetFixedDistance() * (n ? 2.0f : 1.000004f));
         }},
        {"clip model", [](VTDropShadow* s, bool n) { return s->SetClipModel(n ? !s->GetClipModel() : s->GetClipModel()); }},
        {"clip shadow model",
         [](VTDropShadow* s, bool n) {
             return s->SetClipShadowModel(n ? !s->GetClipShadowModel() : s->GetClipShadowModel());
         }},
        {"overlay",
         [](VTDropShadow* s, bool n) {
             return s->SetOverlayModelOnShadow(n ? !s->GetOverlayModelOnShadow() : s->GetOverlayModelOnShadow());
         }},
    };
    // Two rounds per case, so that after the first change the setter is tried again from the new
    // value, and a toggle is checked from both states.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int round = 0; round < 2; ++round) {
            // The view's change stamp must move exactly when a setter reports a change.
            const unsigned int stamp = view.GetChangeStamp();
            EXPECT_FALSE(c.set(shadow, false));
            EXPECT_EQ(view.GetChangeStamp(), stamp);
            EXPECT_TRUE(c.set(shadow, true));
            EXPECT_NE(view.GetChangeStamp(), stamp);
        }
    }
}

TEST(DropShadowSettings, TheFixedDistanceIsStoredAsItsAbsoluteValueOrUndefined) {
    VTView view(1);
    VTDropShadow* shadow = view.GetSettings()->GetDropShadow();
    // The default is already undefined, and 3.1e38 is undefined too, so nothing changes.
    EXPECT_FALSE(shadow->SetFixedDistance(3.1e38f));  // undefined either way
    // Stored as 3, so setting 3 afterwards is no change.
    EXPECT_TRUE(shadow->SetFixedDistance(-3.0f));
    EXPECT_FLOAT_EQ(shadow->GetFixedDistance(), 3.0f);
    EXPECT_FALSE(shadow->SetFixedDistance(3.0f));
    // Its absolute value is within the setter's tolerance of the stored 3.
    EXPECT_FALSE(shadow->SetFixedDistance(-3.00001f));
    // FLT_MAX makes the distance undefined again, read back as above 2.99e38.
    EXPECT_TRUE(shadow->SetFixedDistance(FLT_MAX));
    EXPECT_GT(shadow->GetFixedDistance(), 2.99e38f);
}

// ---------------------------------------------------------------------------
// Camera, quad and texture

TEST_F(ShadowScene, TheCopyPassTakesThePowerOfTwoThatFitsTheViewport) {
    // Copy pass only (no framebuffer objects): 1000 × 700 gives 512, the largest power of two
    // within 700 and also the default maximum texture size; 400 × 300 gives 256, the largest
    // within 300.
    const struct {
        int width, height, size;
    } cases[] = {{1000, 700, 512}, {400, 300, 256}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        // Each case rebuilds the scene; m_frameSet is cleared so that if Start stops at an
        // assertion before making a new frame set, the final TearDown does not release the old one
        // twice.
        TearDown();
        m_frameSet = nullptr;
        Start(c.width, c.height, VTVector(-1, -1, 0), VTVector(1, 1, 2), false);
        ASSERT_TRUE(m_view.Draw(true));
        EXPECT_TRUE(Shadow()->IsQuadValid());
        EXPECT_EQ(TextureWidth(), c.size);
        // The copy pass uses no framebuffer object.
        EXPECT_EQ(Context()->GetFramebuffer(), nullptr);
    }
}

TEST_F(ShadowScene, RenderModeTwoWithoutFramebuffersCopiesAndDoesNotBlur) {
    Start(400, 300, VTVector(-1, -1, 0), VTVector(1, 1, 2), false);
    ASSERT_TRUE(m_view.Draw(true));
    EXPECT_EQ(TextureWidth(), 256);
    // Without framebuffer objects no blur program is registered.
    EXPECT_EQ(DC()->GetShaderPrograms()->GetByID(VTDropShadow::BLUR_PROGRAM_ID), nullptr);

    // The same view with framebuffer objects: the framebuffer pass at 512,
    // blurred.
    TearDown();
    m_frameSet = nullptr;
    Start(400, 300, VTVector(-1, -1, 0), VTVector(1, 1, 2), true);
    ASSERT_TRUE(m_view.Draw(true));
    // With framebuffer objects the texture is 512 although the viewport is only 300 high.
    EXPECT_EQ(TextureWidth(), 512);
    EXPECT_NE(Context()->GetFramebuffer(), nullptr);
    EXPECT_NE(DC()->GetShaderPrograms()->GetByID(VTDropShadow::BLUR_PROGRAM_ID), nullptr);
}

TEST_F(ShadowScene, AViewportBelowOnePixelGivesNoShadowForTheFrame) {
    Start(400, 300, VTVector(-1, -1, 0), VTVector(1, 1, 2), false);
    Shadow()->SetType(VTDropShadow::FOLLOW_MODEL);  // a floor even of no width
    // A width of zero, while the context is 400 wide.
    m_view.SetViewport(0, 0, 0, 300);
    m_view.SetupProjection(DC(), true);
    // Confirms the draw context took the zero width before the shadow pass is tried.
    ASSERT_EQ(DC()->GetViewport()[2], 0);
    GLint depth = 0;
    // The stack depth before the call, to show no attribute push is left behind by the refused
    // pass.
    glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &depth);
    EXPECT_FALSE(Shadow()->RenderShadowTexture(&m_view));
    // No pass was begun: no quad, no texture, the attribute stack as before.
    EXPECT_FALSE(Shadow()->IsQuadValid());
    EXPECT_EQ(TextureWidth(), 0);
    GLint after = -1;
    glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &after);
    EXPECT_EQ(after, depth);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Box from (-1, -1, 0) to (1, 1, 2) in a 400 × 300 view with framebuffers.
TEST_F(ShadowScene, TheFloorOfTheFirstTypeLiesAtTheFixedDistance) {
    Start(400, 300, VTVector(-1, -1, 0), VTVector(1, 1, 2));
    Shadow()->SetType(VTDropShadow::FOLLOW_MODEL);
    ASSERT_TRUE(m_view.Draw(true));
    // Without a fixed distance: half a radius below the box.
    const float r = std::sqrt(12.0f) / 2.0f;
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(Shadow()->GetQuadCorner(i).z, -r * 0.5f) << i;
    // With a fixed distance of 3 the floor lies at z = -3 exactly.
    Shadow()->SetFixedDistance(3.0f);
    ASSERT_TRUE(m_view.Draw(true));
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(Shadow()->GetQuadCorner(i).z, -3.0f) << i;
    // Centred under the box, as wide as the viewport's aspect.
    const float e = r / 0.75f;
    EXPECT_FLOAT_EQ(Shadow()->GetQuadCorner(0).x, -e * 400.0f / 300.0f);
    EXPECT_FLOAT_EQ(Shadow()->GetQuadCorner(2).y, e);
}

TEST_F(ShadowScene, TheBottomTypeIgnoresTheFixedDistance) {
    Start(400, 300, VTVector(-1, -1, 0), VTVector(1, 1, 2));
    // Perspective projection, with the camera set again after the switch.
    m_view.SetPerspectiveProjection(true, false);
    LookFromFrontAbove();
    ASSERT_EQ(Shadow()->GetType(), VTDropShadow::BOTTOM);
    ASSERT_TRUE(m_view.Draw(true));
    VTVector without[4];
    for (int i = 0; i < 4; ++i) without[i] = Shadow()->GetQuadCorner(i);
    Shadow()->SetFixedDistance(3.0f);
    ASSERT_TRUE(m_view.Draw(true));
    // Every corner is unchanged by the fixed distance.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Shadow()->GetQuadCorner(i), without[i]) << i;
    // The type below the model takes it.
    Shadow()->SetType(VTDropShadow::BELOW_MODEL);
    ASSERT_TRUE(m_view.Draw(true));
    // The corners move once the type is BELOW_MODEL.
    EXPECT_FALSE(Shadow()->GetQuadCorner(0) == without[0]);
}

TEST_F(ShadowScene, AParallelProjectionTiltsTheQuadTowardsTheViewer) {
    Start(400, 300, VTVector(-1, -1, 0), VTVector(1, 1, 2));
    const float diagonal = std::sqrt(12.0f);
    // For both types the quad is first computed in perspective, then in parallel, with the same
    // camera.
    for (int type : {VTDropShadow::BELOW_MODEL, VTDropShadow::BOTTOM}) {
        SCOPED_TRACE(type);
        Shadow()->SetType(type);
        m_view.SetPerspectiveProjection(true, false);
        LookFromFrontAbove();
        ASSERT_TRUE(m_view.Draw(true));
        VTVector perspective[4];
        for (int i = 0; i < 4; ++i) perspective[i] = Shadow()->GetQuadCorner(i);
        m_view.SetPerspectiveProjection(false, false);
        LookFromFrontAbove();
        ASSERT_TRUE(m_view.Draw(true));
        VTVector up;
        // Only the up vector is asked for; the other outputs are skipped with null.
        ASSERT_TRUE(m_view.GetViewpoint(nullptr, nullptr, &up));
        up.Normalize();
        for (int i = 0; i < 4; ++i) {
            const VTVector moved = Shadow()->GetQuadCorner(i) - perspective[i];
            // Corners 0 and 1 move down along up and corners 2 and 3 up, each by 0.15 × diagonal ≈
            // 0.15 × 3.464 ≈ 0.520.
            const float sign = i < 2 ? -1.0f : 1.0f;
            EXPECT_NEAR(moved.x, sign * up.x * 0.15f * diagonal, 1e-4f) << i;
            EXPECT_NEAR(moved.y, sign * up.y * 0.15f * diagonal, 1e-4f) << i;
            EXPECT_NEAR(moved.z, sign * up.z * 0.15f * diagonal, 1e-4f) << i;
        }
    }
}

TEST_F(ShadowScene, NoUpVectorOrNoValidBoxGivesNoShadow) {
    Start(400, 300, VTVector(-1, -1, 0), VTVector(1, 1, 2));
    ASSERT_TRUE(m_view.Draw(true));
    ASSERT_TRUE(Shadow()->IsQuadValid());

    // A camera matrix that gives no look-at: up vector (0, 0, 0).
    VTMatrix4 zero;
    // An all-zero navigation matrix, whose look-at has a zero up vector.
    zero.SetZero();
    m_view.GetNavigationHandler()->SetNavigationMatrix(zero);
    EXPECT_EQ(m_view.GetNavigationHandler()->GetLookAt().up, VTVector(0.0f, 0.0f, 0.0f));
    m_view.SetupProjection(DC(), true);
    // No up vector: the pass is refused and the quad of the earlier frame becomes invalid.
    EXPECT_FALSE(Shadow()->RenderShadowTexture(&m_view));
    EXPECT_FALSE(Shadow()->IsQuadValid());

    // A frame set with nothing in it: no valid box.
    LookFromFrontAbove();
    m_view.RemoveFrameSets(0);
    // One frame and no parts, hence no valid bounding box.
    VTFrameSet* empty = new VTFrameSet();
    empty->SetNumFrames(1);
    VTRefCountClass::AddRef(empty);
    ASSERT_GE(m_view.AddFrameSet(empty), 0);
    m_view.SetupProjection(DC(), true);
    EXPECT_FALSE(Shadow()->RenderShadowTexture(&m_view));
    EXPECT_FALSE(Shadow()->IsQuadValid());
    // Removes the empty set, drops the test's reference to it, and puts the fixture's frame set
    // back so TearDown's remove and release stay balanced.
    m_view.RemoveFrameSets(0);
    VTRefCountClass::Release(empty);
    ASSERT_GE(m_view.AddFrameSet(m_frameSet), 0);
}

// ---------------------------------------------------------------------------
// Pixels

TEST_F(ShadowScene, TheBoxDarkensTheFloorUnderItBlurredOnlyInTheFramebufferPass) {
    // Floor points of the box's front edge y = -1 seen from the front: the
    // blurred edge spans k = 13 texels of 2e / 512 each.
    for (bool framebuffers : {false, true}) {
        // Both passes on an 800 × 800 view, so the quad is square and a texel is as tall as it is
        // wide.
        SCOPED_TRACE(framebuffers ? "framebuffer pass" : "copy pass");
        TearDown();
        m_frameSet = nullptr;
        Start(800, 800, VTVector(-1, -1, 0), VTVector(1, 1, 2), framebuffers);
        Shadow()->SetType(VTDropShadow::FOLLOW_MODEL);
        ASSERT_TRUE(m_view.Draw(true));
        // Every corner of this floor has the same z, so corner 0 gives the floor height.
        const float h = Shadow()->GetQuadCorner(0).z;
        // Texel height in model units: with e ≈ 2.309 and 512 texels, about 4.619 / 512 ≈ 0.0090,
        // so a 13-texel edge is about 0.117.
        const float texel = (Shadow()->GetQuadCorner(2).y - Shadow()->GetQuadCorner(0).y) / TextureWidth();
        const float edge = 13.0f * texel;
        const auto floor = [&](float y) { return At(VTVector(0.0f, y, h)); };

        // At 0.9 of the edge width each way the points lie beyond the blurred band, so they show
        // plain shadow and plain background.
        const RGB inside = floor(-1.0f + 0.9f * edge);
        const RGB outside = floor(-1.0f - 0.9f * edge);
        EXPECT_TRUE(Near(inside, kShadowRGB, 2)) << Describe(inside);
        EXPECT_EQ(outside, kBackgroundRGB) << Describe(outside);
        // y = -1.6 is still on the quad (half-height about 2.3) but far from the box, so the quad
        // is transparent there.
        EXPECT_EQ(floor(-1.6f), kBackgroundRGB);  // far outside, still on the quad
        EXPECT_EQ(At(VTVector(0.0f, 0.0f, 2.0f)), kWhiteRGB);  // the box itself

        // At 0.2 of the edge width the points lie inside the blurred band.
        const RGB justInside = floor(-1.0f + 0.2f * edge);
        const RGB justOutside = floor(-1.0f - 0.2f * edge);
        if (framebuffers) {
            EXPECT_TRUE(Between(justInside)) << Describe(justInside);
            EXPECT_TRUE(Between(justOutside)) << Describe(justOutside);
            // Within the band the red channel falls from shadow (64) towards background (0) as y
            // moves out of the box.
            EXPECT_LT(justInside.r, kShadowRGB.r);
            EXPECT_GT(justInside.r, justOutside.r);
        } else {
            // The copy pass is not blurred, so the edge stays sharp.
            EXPECT_TRUE(Near(justInside, kShadowRGB, 2)) << Describe(justInside);
            EXPECT_EQ(justOutside, kBackgroundRGB) << Describe(justOutside);
        }
    }
}

TEST_F(ShadowScene, ACopyPassOnATargetWithoutAlphaKeysTheBackgroundOut) {
    Start(400, 400, VTVector(-1, -1, 0), VTVector(1, 1, 2), false);
    Shadow()->SetType(VTDropShadow::FOLLOW_MODEL);
    // Draw into a framebuffer of the test whose colour buffer has no alpha
    // (the engine's table knows nothing of framebuffer objects).
    auto genFramebuffers = reinterpret_cast<PFNGLGENFRAMEBUFFERSEXTPROC>(VTGetGLProcAddress("glGenFramebuffersEXT"));
    auto bindFramebuffer = reinterpret_cast<PFNGLBINDFRAMEBUFFEREXTPROC>(VTGetGLProcAddress("glBindFramebufferEXT"));
    auto genRenderbuffers = reinterpret_cast<PFNGLGENRENDERBUFFERSEXTPROC>(VTGetGLProcAddress("glGenRenderbuffersEXT"));
    auto bindRenderbuffer = reinterpret_cast<PFNGLBINDRENDERBUFFEREXTPROC>(VTGetGLProcAddress("glBindRenderbufferEXT"));
    auto storage = reinterpret_cast<PFNGLRENDERBUFFERSTORAGEEXTPROC>(VTGetGLProcAddress("glRenderbufferStorageEXT"));
    auto attach = reinterpret_cast<PFNGLFRAMEBUFFERRENDERBUFFEREXTPROC>(VTGetGLProcAddress("glFramebufferRenderbufferEXT"));
    auto deleteFramebuffers =
        reinterpret_cast<PFNGLDELETEFRAMEBUFFERSEXTPROC>(VTGetGLProcAddress("glDeleteFramebuffersEXT"));
    auto deleteRenderbuffers =
        reinterpret_cast<PFNGLDELETERENDERBUFFERSEXTPROC>(VTGetGLProcAddress("glDeleteRenderbuffersEXT"));
    ASSERT_TRUE(genFramebuffers && bindFramebuffer && genRenderbuffers && bindRenderbuffer && storage && attach);
    GLuint framebuffer = 0, buffers[2] = {0, 0};
    genFramebuffers(1, &framebuffer);
    genRenderbuffers(2, buffers);
    bindFramebuffer(GL_FRAMEBUFFER_EXT, framebuffer);
    bindRenderbuffer(GL_RENDERBUFFER_EXT, buffers[0]);
    // A colour buffer with no alpha channel, the point of this test.
    storage(GL_RENDERBUFFER_EXT, GL_RGB8, 400, 400);
    attach(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_RENDERBUFFER_EXT, buffers[0]);
    bindRenderbuffer(GL_RENDERBUFFER_EXT, buffers[1]);
    // A depth buffer of the same size, so depth testing still works while drawing into this
    // target.
    storage(GL_RENDERBUFFER_EXT, GL_DEPTH_COMPONENT24, 400, 400);
    attach(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, buffers[1]);
    // Drawing and reading both go to this target, so Pixel reads the picture the view draws.
    glDrawBuffer(GL_COLOR_ATTACHMENT0_EXT);
    glReadBuffer(GL_COLOR_ATTACHMENT0_EXT);
    GLint alphaBits = -1;
    glGetIntegerv(GL_ALPHA_BITS, &alphaBits);
    // The target really has no alpha bits.
    ASSERT_EQ(alphaBits, 0);

    ASSERT_TRUE(m_view.Draw(true));
    // The shadow detects that the target lacks alpha.
    EXPECT_FALSE(Shadow()->IsAlphaAvailable());
    // Under the box opaque shadow, beside it keyed out.
    EXPECT_EQ(Texel(0.0f, 0.0f), (std::vector<unsigned char>{64, 64, 64, 255}));
    EXPECT_EQ(Texel(-2.0f, 0.0f)[3], 0);
    const float h = Shadow()->GetQuadCorner(0).z;
    EXPECT_TRUE(Near(At(VTVector(0.0f, -0.8f, h)), kShadowRGB, 2));
    EXPECT_EQ(At(VTVector(0.0f, -1.5f, h)), kBackgroundRGB);

    // Rebinds the default framebuffer and deletes the test's objects before TearDown.
    bindFramebuffer(GL_FRAMEBUFFER_EXT, 0);
    deleteRenderbuffers(2, buffers);
    deleteFramebuffers(1, &framebuffer);
}

TEST_F(ShadowScene, WithTheOverlayTheQuadWritesNoDepthAndTheModelShowsThroughIt) {
    // A box through the floor at z = -1: its front below the floor lies
    // behind the quad (outside the shadow, where the quad is transparent).
    Start(800, 800, VTVector(-1, -1, -2), VTVector(1, 1, 2));
    Shadow()->SetType(VTDropShadow::FOLLOW_MODEL);
    Shadow()->SetFixedDistance(1.0f);
    const VTVector belowFloor(0.0f, -1.0f, -1.5f);
    ASSERT_TRUE(m_view.Draw(true));
    // Without the overlay the quad's depth hides the model behind it, and the quad is transparent
    // there, so the background shows.
    EXPECT_EQ(At(belowFloor), kBackgroundRGB);
    Shadow()->SetOverlayModelOnShadow(true);
    ASSERT_TRUE(m_view.Draw(true));
    // With the overlay the quad writes no depth, so the model shows through.
    EXPECT_EQ(At(belowFloor), kWhiteRGB);
}

// ---------------------------------------------------------------------------
// Clip planes

TEST_F(ShadowScene, TheModelPlaneIsAddedOnceAndClipsTheModelInLaterFrames) {
    Start(800, 800, VTVector(-1, -1, -2), VTVector(1, 1, 2));
    Shadow()->SetType(VTDropShadow::FOLLOW_MODEL);
    Shadow()->SetFixedDistance(1.0f);
    Shadow()->SetOverlayModelOnShadow(true);
    Shadow()->SetClipModel(true);
    const VTVector belowFloor(0.0f, -1.0f, -1.5f);
    // The first frame adds the model plane only after the model is drawn.
    ASSERT_TRUE(m_view.Draw(true));
    // The first frame drew the model before the plane was added.
    EXPECT_EQ(At(belowFloor), kWhiteRGB);
    ASSERT_EQ(Clips()->GetNumClipPlanes(), 1);
    const VTClipPlane* plane = Clips()->GetClipPlane(0);
    EXPECT_TRUE(plane->IsEnabled());
    EXPECT_EQ(plane->GetID(), Context()->GetClipPlaneID(VTDropShadow::MODEL_CLIP_PLANE));
    const float* e = plane->GetEquation();
    // The equation keeps a·x + b·y + c·z + d ≥ 0; with c > 0 and d / c = 1 this is z ≥ -1, the
    // side above the floor.
    EXPECT_GT(e[2], 0.0f);  // the model's side, z above the floor
    EXPECT_FLOAT_EQ(e[3] / e[2], 1.0f);

    ASSERT_TRUE(m_view.Draw(true));
    // A second frame reuses the plane instead of adding another.
    EXPECT_EQ(Clips()->GetNumClipPlanes(), 1);
    EXPECT_EQ(At(belowFloor), kBackgroundRGB);
    // Only the part below the floor is clipped.
    EXPECT_EQ(At(VTVector(0.0f, -1.0f, 0.5f)), kWhiteRGB);
    // No OpenGL clip plane is left enabled after the frame.
    for (int n = 0; n < 8; ++n) EXPECT_FALSE(glIsEnabled(GL_CLIP_PLANE0 + n)) << n;

    // Switching clipping off removes the plane from the manager and forgets its ID.
    EXPECT_TRUE(Shadow()->SetClipModel(false));
    EXPECT_EQ(Clips()->GetNumClipPlanes(), 0);
    EXPECT_EQ(Context()->GetClipPlaneID(VTDropShadow::MODEL_CLIP_PLANE), -1);
}

TEST_F(ShadowScene, SwitchingTheShadowOffRemovesBothPlanes) {
    Start(400, 300, VTVector(-1, -1, 0), VTVector(1, 1, 2));
    Shadow()->SetClipModel(true);
    ASSERT_TRUE(m_view.Draw(true));
    // The context is made current before direct OpenGL calls.
    ASSERT_TRUE(m_gl->MakeCurrent());
    // The shadow-model plane is added by hand, as only a shadow pass would add it, and then
    // disabled in OpenGL.
    ASSERT_TRUE(Shadow()->UpdateClipPlane(VTDropShadow::SHADOW_MODEL_CLIP_PLANE, DC(), true));
    Clips()->EnableClipPlanes(DC(), false);
    ASSERT_EQ(Clips()->GetNumClipPlanes(), 2);
    // Disabling the shadow removes both planes and both IDs.
    EXPECT_TRUE(Shadow()->SetEnabled(false));
    EXPECT_EQ(Clips()->GetNumClipPlanes(), 0);
    EXPECT_EQ(Context()->GetClipPlaneID(VTDropShadow::MODEL_CLIP_PLANE), -1);
    EXPECT_EQ(Context()->GetClipPlaneID(VTDropShadow::SHADOW_MODEL_CLIP_PLANE), -1);
}

TEST_F(ShadowScene, WithNoFreeOpenGLClipPlaneNoPlaneIsAdded) {
    Start(400, 300, VTVector(-1, -1, 0), VTVector(1, 1, 2));
    Shadow()->SetClipModel(true);
    GLint maxPlanes = 0;
    glGetIntegerv(GL_MAX_CLIP_PLANES, &maxPlanes);
    ASSERT_EQ(Clips()->GetNumFreeClipPlanes(), maxPlanes);
    // Each call with -1 takes one of the free planes until none is left.
    for (int i = 0; i < maxPlanes; ++i) ASSERT_GE(Clips()->AddClipPlane(-1), 0);
    EXPECT_EQ(Clips()->GetNumFreeClipPlanes(), 0);
    ASSERT_TRUE(m_view.Draw(true));
    // The shadow is still drawn; it simply adds no plane.
    EXPECT_TRUE(Shadow()->IsQuadValid());
    EXPECT_EQ(Clips()->GetNumClipPlanes(), maxPlanes);
    EXPECT_EQ(Context()->GetClipPlaneID(VTDropShadow::MODEL_CLIP_PLANE), -1);
    EXPECT_EQ(Context()->GetClipPlaneID(VTDropShadow::SHADOW_MODEL_CLIP_PLANE), -1);
}

TEST_F(ShadowScene, TheShadowModelPlaneClipsOnlyTheShadowPass) {
    // Box A stands on the floor at z = -1, box B lies wholly below it.
    Start(400, 300, VTVector(-3, -1, 0), VTVector(-1, 1, 2));
    ASSERT_NE(vorntest::AddBoxPart(m_frameSet, VTVector(1, -1, -4), VTVector(3, 1, -2)), nullptr);
    Shadow()->SetType(VTDropShadow::FOLLOW_MODEL);
    Shadow()->SetFixedDistance(1.0f);
    ASSERT_TRUE(Shadow()->GetClipShadowModel());
    // The shadow pass alone, after a projection setup, with no full frame.
    m_view.SetupProjection(DC(), true);
    ASSERT_TRUE(Shadow()->RenderShadowTexture(&m_view));
    // Under A the texel is opaque; under B, clipped from the shadow pass, it is transparent.
    EXPECT_EQ(Texel(-2.0f, 0.0f)[3], 255);
    EXPECT_EQ(Texel(2.0f, 0.0f)[3], 0);
    // Gone again after the pass, in the manager and in OpenGL.
    EXPECT_EQ(Clips()->GetNumClipPlanes(), 0);
    EXPECT_EQ(Context()->GetClipPlaneID(VTDropShadow::SHADOW_MODEL_CLIP_PLANE), -1);
    for (int n = 0; n < 8; ++n) EXPECT_FALSE(glIsEnabled(GL_CLIP_PLANE0 + n)) << n;

    // Without the shadow-model plane B casts a shadow as well.
    Shadow()->SetClipShadowModel(false);
    ASSERT_TRUE(Shadow()->RenderShadowTexture(&m_view));
    EXPECT_EQ(Texel(-2.0f, 0.0f)[3], 255);
    EXPECT_EQ(Texel(2.0f, 0.0f)[3], 255);
}

// ---------------------------------------------------------------------------
// The blur filter

TEST(DropShadowBlur, TheMeanFilterTextForAThirteenWideKernelOnA512Texture) {
    VTString text;
    // A step of one texel on a 512 texture with a 13-wide kernel.
    VTDropShadow::GenerateMeanFilterShader(text, 1.0f / 512.0f, 13);
    const std::string s = text.GetStr();
    EXPECT_EQ(s.substr(0, s.find('\n')), "// Fragment shader: Mean filter with 13 wide 2D kernel");
    EXPECT_EQ(s.find("// Automatically generated by DArire API 2"), s.find('\n') + 1);
    EXPECT_NE(s.find("\n//" + std::string(65, '-') + "\nuniform sampler2D u_textureUnit;\nvoid main()\n{\n"
                     "   vec4 color = vec4(0.0, 0.0, 0.0, 0.0);\n   \n"),
              std::string::npos);
    // One sample for each kernel cell, 13 × 13 = 169.
    EXPECT_EQ(CountOf(s, "texture2D("), 169);
    // The first sample is six texels left and down: -6 / 512 ≈ -0.011719.
    EXPECT_NE(s.find("\n   color += texture2D(u_textureUnit, gl_TexCoord[0].st + vec2(-0.011719, -0.011719));\n"),
              std::string::npos);
    // One texel right (1 / 512 ≈ 0.001953) in the bottom row.
    EXPECT_NE(s.find("vec2(0.001953, -0.011719)"), std::string::npos);
    // The last sample is six texels up and right, and the sum is scaled by 1 / 169 ≈ 0.005917.
    EXPECT_NE(s.find("vec2(0.011719, 0.011719));\n   \n   color *= 0.005917;\n   \n   gl_FragColor = color;\n}"),
              std::string::npos);
    EXPECT_EQ(s.back(), '}');
    // Seven texels (7 / 512 ≈ 0.013672) is beyond the kernel.
    EXPECT_EQ(CountOf(s, "-0.013672"), 0);  // nothing beyond six texels
}

TEST_F(ShadowScene, TheKernelWidthFollowsTheBlurStrength) {
    Start(400, 300, VTVector(-1, -1, 0), VTVector(1, 1, 2));
    // A first frame creates the draw context's shadow object before the program is bound by hand.
    ASSERT_TRUE(m_view.Draw(true));
    ASSERT_TRUE(m_gl->MakeCurrent());
    const struct {
        int blur, k;
    } cases[] = {{50, 13}, {8, 3}, {4, 3}, {100, 25}, {60, 15}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.blur);
        // Sets the blur without its setter, through the member pointer.
        Shadow()->*ShadowFields::kBlur = c.blur;
        // Binding builds the program for the current blur, records the kernel width in the context
        // object and puts the program in use.
        ASSERT_TRUE(Shadow()->BindBlurProgram(DC(), Context(), VTDropShadow::BLUR_PROGRAM_ID));
        EXPECT_EQ(Context()->GetKernelWidth(), c.k);
        VTShaderProgram* program = DC()->GetShaderPrograms()->GetByID(VTDropShadow::BLUR_PROGRAM_ID);
        ASSERT_NE(program, nullptr);
        EXPECT_TRUE(program->IsInUse(&m_gl->Context()));
        // Each kernel has k × k samples.
        EXPECT_EQ(CountOf(program->GetFragmentShaderSource()->GetSourceCode().GetStr(), "texture2D("), c.k * c.k);
        // Unbinding takes the program out of use.
        Shadow()->UnbindBlurProgram(DC(), Context(), VTDropShadow::BLUR_PROGRAM_ID);
        EXPECT_FALSE(program->IsInUse(&m_gl->Context()));
    }
    // Another program ID is not the shadow's.
    EXPECT_FALSE(Shadow()->BindBlurProgram(DC(), Context(), 10001));
    EXPECT_EQ(DC()->GetShaderPrograms()->GetByID(10001), nullptr);
}

TEST_F(ShadowScene, TheBlurProgramIsCompiledOnceForAKernelAndAgainOnlyForANewTextureSize) {
    Start(400, 300, VTVector(-1, -1, 0), VTVector(1, 1, 2));
    ASSERT_TRUE(m_gl->MakeCurrent());
    // The counting table is loaded after the context is current, so every compile of the following
    // frames is seen.
    m_gl->Context().GetExtensions()->Load(ResolveCountingCompiles);
    g_compiles = 0;
    // Ten frames compile once: the program is kept between frames.
    for (int frame = 0; frame < 10; ++frame) ASSERT_TRUE(m_view.Draw(true));
    EXPECT_EQ(g_compiles, 1);
    VTShaderProgram* program = DC()->GetShaderPrograms()->GetByID(VTDropShadow::BLUR_PROGRAM_ID);
    ASSERT_NE(program, nullptr);
    // The step matches the 512 texture: 1 / 512 ≈ 0.001953.
    EXPECT_NE(std::string(program->GetFragmentShaderSource()->GetSourceCode().GetStr()).find("vec2(0.001953, "),
              std::string::npos);

    // A maximum of 256 brings the texture down to 256, a new size.
    Shadow()->*ShadowFields::kMaxTextureSize = 256;
    for (int frame = 0; frame < 10; ++frame) ASSERT_TRUE(m_view.Draw(true));
    // One more compile for the new texture size, not one per frame.
    EXPECT_EQ(g_compiles, 2);
    EXPECT_EQ(TextureWidth(), 256);
    // The same program object now holds the 256 step: 1 / 256 ≈ 0.003906.
    EXPECT_NE(std::string(program->GetFragmentShaderSource()->GetSourceCode().GetStr()).find("vec2(0.003906, "),
              std::string::npos);
}
