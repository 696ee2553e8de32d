// Stereo: the eye offsets and frusta, side-by-side stereo through its eye
// textures in a view drawn off screen, and the draw buffers of a context
// that reports a stereo (quad-buffered) pixel format.
#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "BoxFrameSet.h"
#include "GLTestSupport.h"
#include "VTODrawContext.h"
#include "VTOFrameSet.h"
#include "VTOFramebuffer.h"
#include "VTOGLExtensions.h"
#include "VTONavigationHandler.h"
#include "VTORenderContextWin.h"
#include "VTOStereo.h"
#include "VTOView.h"
#include "VTOViewSettings.h"

namespace stereotest {

using vorntest::OffscreenGL;
using vorntest::RGB;

// An off-screen context that reports a stereo, double-buffered pixel format.
class StereoPBuffer : public VTRenderContextWin {
public:
    ~StereoPBuffer() override { Destroy(); }
    bool IsStereo() const override { return true; }
    bool IsDoubleBuffered() const override { return true; }
};

// A view whose scene is one clear: red for the first pass of a drawing,
// blue for the second; it notes the draw buffer each pass was asked for.
class EyeView : public VTView {
public:
    EyeView() : VTView(1) {}
    bool DrawScene(VTDrawContext* dc) override;
    int passes = 0;
    std::vector<std::string> buffers;
};

// The OpenGL errors of the current context, as the debug output words them.
std::vector<std::string> g_messages;
void APIENTRY CollectMessage(GLenum, GLenum, GLuint, GLenum, GLsizei, const GLchar* message, const void*) {
    g_messages.push_back(message);
}
bool CollectGLMessages() {
    auto callback = reinterpret_cast<PFNGLDEBUGMESSAGECALLBACKPROC>(VTGetGLProcAddress("glDebugMessageCallback"));
    if (!callback) return false;
    glEnable(GL_DEBUG_OUTPUT);
    glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
    callback(CollectMessage, nullptr);
    g_messages.clear();
    return true;
}

// The draw buffer last asked for: the one refused (named in the newest
// error) or else the one OpenGL has.
std::string AskedDrawBuffer() {
    static size_t seen = 0;
    if (g_messages.size() < seen) seen = 0;
    if (g_messages.size() > seen) {
        const std::string& m = g_messages.back();
        seen = g_messages.size();
        const size_t at = m.find("invalid buffer ");
        if (at != std::string::npos) return m.substr(at + 15, m.find(')', at) - at - 15);
        return m;
    }
    GLint buffer = 0;
    glGetIntegerv(GL_DRAW_BUFFER, &buffer);
    switch (buffer) {
        case GL_BACK_LEFT:
            return "GL_BACK_LEFT";
        case GL_BACK_RIGHT:
            return "GL_BACK_RIGHT";
        case GL_BACK:
            return "GL_BACK";
        case GL_FRONT_LEFT:
            return "GL_FRONT_LEFT";
        case GL_FRONT:
            return "GL_FRONT";
        case GL_COLOR_ATTACHMENT0_EXT:
            return "GL_COLOR_ATTACHMENT0";
        default:
            return std::to_string(buffer);
    }
}

bool EyeView::DrawScene(VTDrawContext* dc) {
    buffers.push_back(AskedDrawBuffer());
    const VTubyte red[3] = {255, 0, 0}, blue[3] = {0, 0, 255};
    dc->ClearBuffers(passes++ % 2 == 0 ? red : blue);
    return true;
}

// Rows of white pixels in a column of the picture.
int WhiteRows(OffscreenGL& gl, int x) {
    int n = 0;
    for (int y = 0; y < gl.Height(); ++y)
        if (gl.Pixel(x, y) == RGB{255, 255, 255}) ++n;
    return n;
}

// A view in a 1000 x 600 off-screen context, with side-by-side stereo.
class SideBySide : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_gl.IsValid());
        ASSERT_TRUE(VTIsFBOSupported(RC()));
    }
    void TearDown() override {
        m_view.DetachRenderContext();
        m_boxView.DetachRenderContext();
        if (m_frameSet) {
            m_boxView.RemoveFrameSets(0);
            VTRefCountClass::Release(m_frameSet);
        }
    }
    VTRenderContext* RC() { return &m_gl.Context(); }
    VTSideBySideStereo* SideBySideOf(VTView& view) { return view.GetDrawContext()->GetSideBySideStereo(); }

    // The white box of the shadow tests, seen from the front and above.
    void StartBoxView(bool perspective) {
        m_boxView.SetRenderContext(RC());
        m_boxView.SetViewport(0, 0, kWidth, kHeight);
        m_boxView.GetSettings()->GetAxisCross()->SetShowFixedAxis(false);
        m_frameSet = vorntest::MakeBoxFrameSet(VTVector(-1, -1, 0), VTVector(1, 1, 2));
        VTRefCountClass::AddRef(m_frameSet);
        ASSERT_GE(m_boxView.AddFrameSet(m_frameSet), 0);
        ASSERT_TRUE(m_boxView.SetCurrentFramePosition(VTFramePosition(0, 0)));
        m_boxView.SetPerspectiveProjection(perspective, false);
        m_boxView.GetNavigationHandler()->ApplyLookAt(VTVector(0, -5, 10), VTVector(0, 0, 1), VTVector(0, 0, 1));
        m_boxView.GetNavigationHandler()->SetRotationPoint(VTVector(0, 0, 1), 0);
    }

    static constexpr int kWidth = 1000;
    static constexpr int kHeight = 600;
    OffscreenGL m_gl{kWidth, kHeight};
    EyeView m_view;
    VTView m_boxView{2};
    VTFrameSet* m_frameSet = nullptr;
};

}  // namespace stereotest

using namespace stereotest;

// ---------------------------------------------------------------------------
// Eye offsets

TEST(StereoEyes, WithTheDefaultsAndTheFocusAtTheNearPlaneTheShiftUndoesTheOffset) {
    const VTFloatRect window(-2.0f, -1.0f, 2.0f, 1.0f);
    const struct {
        bool right;
        float focal, s, g;
    } cases[] = {
        {true, 0.5f, 0.035f * 4.0f, -0.035f * 4.0f},
        {false, 0.5f, -0.035f * 4.0f, 0.035f * 4.0f},
        // Four times as far: four times the offset, the same shift at the
        // near plane.
        {true, 2.0f, 0.56f, -0.14f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.focal);
        float s = 0.0f;
        const VTFloatRect eye = VTStereoShiftFrustum(c.right, 0.5f, window, c.focal, 1.0f, 1.0f, &s);
        EXPECT_FLOAT_EQ(s, c.s);
        EXPECT_FLOAT_EQ(eye.x0, window.x0 + c.g);
        EXPECT_FLOAT_EQ(eye.x1, window.x1 + c.g);
        EXPECT_FLOAT_EQ(eye.y0, window.y0);
        EXPECT_FLOAT_EQ(eye.y1, window.y1);
    }
}

TEST(StereoEyes, TheFocalDistanceOfARotationPointBehindTheEyeIsOne) {
    VTView view(1);
    VTStereo* stereo = view.GetSettings()->GetStereo();
    ASSERT_EQ(stereo->GetFocusMode(), VTStereo::FOCUS_ROTATION_POINT);
    VTNavigationHandler* navigation = view.GetNavigationHandler();
    navigation->ApplyLookAt(VTVector(0, 0, 10), VTVector(0, 0, 0), VTVector(0, 1, 0));
    navigation->SetZoomFactor(2.0f);
    float nearD = 0.0f, s = 0.0f, focal = 0.0f;

    navigation->SetRotationPoint(VTVector(1, 2, 0), 0);
    stereo->ComputeEyeFrustum(true, &view, &nearD, &s, &focal);
    EXPECT_FLOAT_EQ(focal, 10.0f);

    navigation->SetRotationPoint(VTVector(0, 0, 20), 0);
    const VTFloatRect eye = stereo->ComputeEyeFrustum(true, &view, &nearD, &s, &focal);
    EXPECT_FLOAT_EQ(focal, 1.0f);
    float viewNear = 0.0f;
    view.GetClipPlanes(&viewNear, nullptr);
    EXPECT_FLOAT_EQ(nearD, viewNear);
    // The view's window divided by the zoom factor.
    const float w = view.GetFrustum().GetWidth() / 2.0f;
    EXPECT_FLOAT_EQ(s, w * (1.0f / nearD) * 0.035f);
    EXPECT_FLOAT_EQ(eye.y1, view.GetFrustum().y1 / 2.0f);
}

// ---------------------------------------------------------------------------
// Side by side

TEST_F(SideBySide, EachEyeIsHalfTheViewportAndTheLeftHalfShowsTheLeftEye) {
    m_view.SetRenderContext(RC());
    m_view.SetViewport(0, 0, kWidth, kHeight);
    VTSideBySideStereo* sideBySide = SideBySideOf(m_view);
    ASSERT_TRUE(sideBySide->Enable(RC(), true));
    ASSERT_TRUE(m_view.Draw(true));
    EXPECT_EQ(m_view.passes, 2);
    int w = 0, h = 0;
    sideBySide->GetSize(&w, &h);
    EXPECT_EQ(w, 500);
    EXPECT_EQ(h, 600);
    EXPECT_EQ(m_gl.Pixel(10, 300), (RGB{255, 0, 0}));
    EXPECT_EQ(m_gl.Pixel(490, 300), (RGB{255, 0, 0}));
    EXPECT_EQ(m_gl.Pixel(510, 300), (RGB{0, 0, 255}));
    EXPECT_EQ(m_gl.Pixel(990, 300), (RGB{0, 0, 255}));
    // The passes drew into the eye textures, not into a buffer of the window.
    EXPECT_EQ(m_view.buffers, (std::vector<std::string>{"GL_COLOR_ATTACHMENT0", "GL_COLOR_ATTACHMENT0"}));

    // The same width keeps the textures; a new width makes new ones.
    const unsigned int left = sideBySide->GetEyeTexture(true)->GetName();
    ASSERT_TRUE(m_view.Draw(true));
    EXPECT_EQ(sideBySide->GetEyeTexture(true)->GetName(), left);
    m_view.SetViewport(0, 0, 800, kHeight);
    ASSERT_TRUE(m_view.Draw(true));
    sideBySide->GetSize(&w, &h);
    EXPECT_EQ(w, 400);
    EXPECT_EQ(h, 600);
    EXPECT_EQ(m_gl.Pixel(390, 300), (RGB{255, 0, 0}));
    EXPECT_EQ(m_gl.Pixel(410, 300), (RGB{0, 0, 255}));

    // Freed with the render context.
    m_view.DetachRenderContext();
    sideBySide->GetSize(&w, &h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(sideBySide->GetEyeTexture(true), nullptr);
    EXPECT_FALSE(sideBySide->IsEnabled());
}

TEST_F(SideBySide, AStereoContextCannotHostIt) {
    StereoPBuffer stereo;
    ASSERT_TRUE(stereo.CreatePBuffer(64, 64));
    VTSideBySideStereo sideBySide;
    EXPECT_FALSE(VTSideBySideStereo::IsSupported(&stereo));
    EXPECT_FALSE(sideBySide.Enable(&stereo, true));
    EXPECT_FALSE(sideBySide.IsEnabled());
    EXPECT_TRUE(VTSideBySideStereo::IsSupported(RC()));

    // A view's draw context switches it off when it is given a stereo context.
    m_view.SetRenderContext(RC());
    ASSERT_TRUE(SideBySideOf(m_view)->Enable(RC(), true));
    m_view.SetRenderContext(&stereo);
    EXPECT_FALSE(SideBySideOf(m_view)->IsEnabled());
    m_view.DetachRenderContext();
}

TEST_F(SideBySide, AfterTheEyesTheDrawContextHoldsTheViewsProjectionAgain) {
    StartBoxView(true);
    ASSERT_TRUE(SideBySideOf(m_boxView)->Enable(RC(), true));
    ASSERT_TRUE(m_boxView.Draw(true));
    VTDrawContext* dc = m_boxView.GetDrawContext();
    const float zoom = m_boxView.GetNavigationHandler()->GetZoomFactor();
    const VTFloatRect& frustum = m_boxView.GetFrustum();
    EXPECT_FLOAT_EQ(dc->GetFrustumRect().x0, frustum.x0 / zoom);
    EXPECT_FLOAT_EQ(dc->GetFrustumRect().x1, frustum.x1 / zoom);
    double projection[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    for (int i = 0; i < 16; ++i) EXPECT_DOUBLE_EQ(projection[i], dc->GetProjectionMatrix()[i]) << i;

    // Switched off, the next picture is the plain one.
    ASSERT_TRUE(SideBySideOf(m_boxView)->Enable(RC(), false));
    ASSERT_TRUE(m_boxView.Draw(true));
    const std::vector<unsigned char> after = m_gl.ReadPixels();
    m_boxView.GetDrawContext()->InvalidateStateCache(true);
    ASSERT_TRUE(m_boxView.Draw(true));
    EXPECT_TRUE(after == m_gl.ReadPixels());
}

TEST_F(SideBySide, AParallelViewShowsTheModelInEachHalfAsWithoutStereo) {
    StartBoxView(false);
    ASSERT_TRUE(m_boxView.Draw(true));
    const int plain = WhiteRows(m_gl, kWidth / 2);
    ASSERT_GT(plain, 100);
    ASSERT_TRUE(SideBySideOf(m_boxView)->Enable(RC(), true));
    ASSERT_TRUE(m_boxView.Draw(true));
    // Each half is the whole view squeezed to half its width.
    EXPECT_NEAR(WhiteRows(m_gl, kWidth / 4), plain, 2);
    EXPECT_NEAR(WhiteRows(m_gl, 3 * kWidth / 4), plain, 2);
}

TEST_F(SideBySide, ComposingTheEyesKeepsTheBoundTexture) {
    VTSideBySideStereo sideBySide;
    ASSERT_TRUE(sideBySide.Enable(RC(), true));
    ASSERT_TRUE(sideBySide.Allocate(RC(), 50, 60));
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    ASSERT_TRUE(sideBySide.DrawBothEyes(RC()));
    GLint bound = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), texture);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &texture);
    sideBySide.Free(RC());
}

// ---------------------------------------------------------------------------
// Quad-buffered stereo

TEST(QuadBufferStereo, TheEyesGoToTheLeftAndRightBackBuffersAndTheBackBufferFollows) {
    StereoPBuffer stereo;
    ASSERT_TRUE(stereo.CreatePBuffer(64, 48));
    ASSERT_TRUE(stereo.MakeCurrent());
    if (!CollectGLMessages()) GTEST_SKIP() << "no OpenGL debug output";
    EyeView view;
    view.SetRenderContext(&stereo);
    view.SetViewport(0, 0, 64, 48);
    ASSERT_FALSE(view.GetDrawContext()->GetSideBySideStereo()->IsEnabled());
    ASSERT_TRUE(view.Draw(true));
    // A context of the software renderer has no right buffer: OpenGL refuses
    // it, and its error names the buffer asked for.
    EXPECT_EQ(view.buffers, (std::vector<std::string>{"GL_BACK_LEFT", "GL_BACK_RIGHT"}));
    EXPECT_EQ(AskedDrawBuffer(), "GL_BACK");
    view.DetachRenderContext();
}
