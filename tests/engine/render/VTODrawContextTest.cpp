// The draw context on the off-screen OpenGL context: the state cache sends
// state only on change, viewport and projection caches, viewing geometry,
// the registries of context resources, buffer objects and the release of
// everything with the render context.
#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "GLTestSupport.h"
#include "VTOAlloc.h"
#include "VTODrawContext.h"
#include "VTOGLExtensions.h"
#include "VTOMaterial.h"
#include "VTONodes.h"
#include "VTOPartitionerPlanes.h"
#include "VTORenderContextWin.h"

namespace {

// Tests VTDrawContext against a real off-screen OpenGL context whose buffer is kSize pixels
// square, so pixel counts such as kSize * kSize / 4 follow from this constant. Most tests use the
// DrawContextGL fixture, which binds the draw context to its context and makes it current. A
// typical test changes OpenGL state directly behind the draw context's cache, calls a setter, and
// reads the state back with glGet to see whether anything was sent. Plain TEST cases build a
// VTDrawContext with no render context to check fonts, number formats, allocation failures and
// registries. The release tests build their own contexts to follow what happens when the bound
// context changes or goes away.
const int kSize = 64;

// A render context that tests can give another OpenGL version and that
// reports its destruction.
class TestContext : public VTRenderContextWin {
public:
    // A null flag pointer, the default, means the destruction is not reported.
    explicit TestContext(bool* destroyed = nullptr) : m_destroyed(destroyed) {}
    // Destroy runs before the flag is set, so the flag only turns true once the platform context
    // has been torn down. Tests read the flag because the object itself cannot be inspected after
    // a VTDrawContext has deleted it.
    ~TestContext() override {
        Destroy();
        if (m_destroyed) *m_destroyed = true;
    }
    // Makes the context report the version parsed from the given text, so one machine can run the
    // OpenGL 1.1 path in ClampToEdgeNeedsOpenGL12.
    void ForceVersion(const char* text) { SetVersionFromString(text); }

private:
    // Not owned: it points at a flag in the calling test, which must outlive this context.
    bool* m_destroyed;
};

// A context object that records how its render context was released.
class RecordingContextObject : public VTContextObject {
public:
    // The name is always "recording". The log is not owned and may be null, in which case nothing
    // is recorded.
    RecordingContextObject(int key, int type, std::vector<std::string>* log)
        : VTContextObject(key, VTString("recording")), m_type(type), m_log(log) {}
    // Records whether the context handed over is current at release time. The release test expects
    // "release current" even when another context or none was current beforehand, which shows that
    // the draw context makes its bound context current for the release.
    void ReleaseContext(VTRenderContext* rc) override {
        if (m_log) m_log->push_back(rc && rc->IsCurrent() ? "release current" : "release not current");
    }
    // A null context is logged as "attach null", so an unbind can be told apart from a bind.
    void AttachContext(VTRenderContext* rc) override {
        if (m_log) m_log->push_back(rc ? "attach" : "attach null");
    }
    // Returns the type given to the constructor, so FindContextObjectIndex can be checked with
    // several types under one key. The base class reports 0, as the
    // ContextObjectsAreFoundByKeyAndType test checks.
    int GetType() const override { return m_type; }

private:
    int m_type;
    std::vector<std::string>* m_log;
};

// An off-screen context bound to a draw context, current, with an
// orthographic pixel projection.
class DrawContextGL : public ::testing::Test {
protected:
    // The render context must be bound before MakeCurrent, because MakeCurrent works through the
    // bound context and fails when none is bound (see the end of
    // RebindingMovesResourcesToTheNewContext). An ASSERT here stops the test when the off-screen
    // context could not be created.
    void SetUp() override {
        ASSERT_TRUE(m_gl.IsValid());
        m_dc.SetRenderContext(&m_gl.Context());
        ASSERT_TRUE(m_dc.MakeCurrent());
    }
    // Frees the draw context's resources while the off-screen context still exists, then clears
    // the current context so no test leaves one current for the next.
    void TearDown() override {
        m_dc.ReleaseRenderContext();
        VTReleaseCurrentRenderContext();
    }

    // The fixture's render context, used for extension-table changes and buffer-object calls that
    // take a context.
    VTRenderContext* RC() { return &m_gl.Context(); }

    // Pixel coordinates on the whole viewport, model-view identity.
    void PixelProjection() {
        // With mode 0 the viewport is sent only if it differs from the cached one. The projection
        // is orthographic (kind 0) from -1 to 1 over a window of kSize by kSize, so one unit is
        // one pixel. Mode 1 also resets the model-view to identity, as
        // ProjectionModesAndTheModelView shows.
        ASSERT_TRUE(m_dc.SetViewport(0, 0, kSize, kSize, 0));
        ASSERT_TRUE(m_dc.SetProjection(-1.0f, 1.0f, 0, VTFloatRect(0, 0, kSize, kSize), 1));
        // Lets the draw context take in the model-view now held by OpenGL before any geometry or
        // drawing depends on it.
        m_dc.UpdateModelViewMatrix();
    }

    void ClearBlack() {
        const VTubyte black[3] = {0, 0, 0};
        // Clears through the draw context to black, so CountLitPixels afterwards counts only what
        // was drawn since.
        m_dc.ClearBuffers(black);
    }

    // Counts the pixels whose three colour bytes are not all zero, taking the read-back as tightly
    // packed RGB. The loop stops once fewer than three bytes remain. A fully lit 64 by 64 buffer
    // gives 4096.
    int CountLitPixels() {
        std::vector<unsigned char> pixels = m_gl.ReadPixels();
        int n = 0;
        for (size_t i = 0; i + 2 < pixels.size(); i += 3)
            if (pixels[i] || pixels[i + 1] || pixels[i + 2]) ++n;
        return n;
    }

    // Under PixelProjection the white quad covers every pixel, so the lit count equals the share
    // of pixels that the active stipple lets through. glFinish makes sure the read-back sees the
    // finished drawing.
    void FillQuad() {
        glColor3ub(255, 255, 255);
        glBegin(GL_QUADS);
        glVertex2f(0, 0);
        glVertex2f(kSize, 0);
        glVertex2f(kSize, kSize);
        glVertex2f(0, kSize);
        glEnd();
        glFinish();
    }

    // m[0], m[5] and m[10] are the diagonal in the 16-float column-major order that glLoadMatrixf
    // reads. The other entries come from the default constructor and must be those of the identity
    // for the result to be a pure scale.
    static VTMatrix4 ScaleMatrix(float sx, float sy, float sz) {
        VTMatrix4 m;
        m.m[0] = sx;
        m.m[5] = sy;
        m.m[10] = sz;
        return m;
    }

    // m_gl is declared before m_dc, so it is built first and destroyed last; the draw context is
    // gone before its OpenGL context is.
    vorntest::OffscreenGL m_gl{kSize, kSize};
    VTDrawContext m_dc;
};

// ---------------------------------------------------------------------------
// The state cache

struct BoolState {
    // Shown by SCOPED_TRACE, so a failure names the state involved.
    const char* name;
    // The draw-context setter under test, called through a member pointer.
    void (VTDrawContext::*setter)(bool);
    // The capability read back with glIsEnabled to see what actually reached OpenGL.
    GLenum cap;
};

// For each state and each value, checks that the first request after an invalidation is sent and
// that a repeat of it is not.
TEST_F(DrawContextGL, CachedEnableStatesAreSentOnceAfterInvalidation) {
    const BoolState states[] = {
        {"lighting", &VTDrawContext::SetLighting, GL_LIGHTING},
        {"normalize", &VTDrawContext::SetNormalize, GL_NORMALIZE},
        {"colour material", &VTDrawContext::SetColorMaterial, GL_COLOR_MATERIAL},
        {"dither", &VTDrawContext::SetDither, GL_DITHER},
        {"depth test", &VTDrawContext::SetDepthTest, GL_DEPTH_TEST},
        {"fog", &VTDrawContext::SetFog, GL_FOG},
        {"polygon offset", &VTDrawContext::SetPolygonOffset, GL_POLYGON_OFFSET_FILL},
        {"texture 2D", &VTDrawContext::SetTexture2D, GL_TEXTURE_2D},
    };
    for (const BoolState& s : states) {
        SCOPED_TRACE(s.name);
        for (bool value : {false, true}) {
            // Makes every cached state unknown, so the next setter has to send its value whatever
            // OpenGL holds.
            m_dc.InvalidateStateCache(true);
            // OpenGL holds the opposite behind the cache's back: the first
            // request after the reset must reach it.
            if (value)
                glDisable(s.cap);
            else
                glEnable(s.cap);
            (m_dc.*s.setter)(value);
            // Example for value false: OpenGL was enabled behind the cache and the setter disabled
            // it, so glIsEnabled reads false.
            EXPECT_EQ(glIsEnabled(s.cap) == GL_TRUE, value);
            // A repeat sends nothing: the state changed behind the cache stays.
            if (value)
                glDisable(s.cap);
            else
                glEnable(s.cap);
            (m_dc.*s.setter)(value);
            // The repeated setter matched the cached value and sent nothing, so the value forced
            // behind the cache's back is still what OpenGL reads.
            EXPECT_EQ(glIsEnabled(s.cap) == GL_TRUE, !value);
        }
    }
    // No error means every capability in the table was a valid one for glEnable and glIsEnabled.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// The first block shows that values are sent after an invalidation; the second shows that a repeat
// of the cached values sends nothing.
TEST_F(DrawContextGL, CachedValuesAreSentOnlyOnChange) {
    m_dc.InvalidateStateCache(true);
    m_dc.SetLineWidth(3);
    m_dc.SetPointSize(4);
    m_dc.SetDepthFunc(GL_LEQUAL);
    GLfloat width = 0, size = 0;
    GLint func = 0;
    glGetFloatv(GL_LINE_WIDTH, &width);
    glGetFloatv(GL_POINT_SIZE, &size);
    glGetIntegerv(GL_DEPTH_FUNC, &func);
    EXPECT_EQ(width, 3.0f);
    EXPECT_EQ(size, 4.0f);
    EXPECT_EQ(func, GL_LEQUAL);

    // Changes line width and depth function behind the cache; the same values requested again must
    // leave these changes in place.
    glLineWidth(1.0f);
    glDepthFunc(GL_ALWAYS);
    m_dc.SetLineWidth(3);
    m_dc.SetDepthFunc(GL_LEQUAL);
    glGetFloatv(GL_LINE_WIDTH, &width);
    glGetIntegerv(GL_DEPTH_FUNC, &func);
    EXPECT_EQ(width, 1.0f);
    EXPECT_EQ(func, GL_ALWAYS);
}

// GL_BLEND stays enabled while either blending or line smoothing asks for it, and goes off only
// when neither does.
TEST_F(DrawContextGL, BlendingAndLineSmoothingShareGLBlend) {
    m_dc.InvalidateStateCache(true);
    m_dc.SetBlending(true);
    m_dc.SetLineSmooth(true);
    // Line smoothing is off again, but GL_BLEND stays on because blending still wants it.
    m_dc.SetLineSmooth(false);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_LINE_SMOOTH));
    // Neither state wants blending now, so GL_BLEND is disabled.
    m_dc.SetBlending(false);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));

    // A partner state that is only unknown does not keep blending on.
    m_dc.InvalidateStateCache(true);
    // GL_BLEND is on behind the cache while line smoothing is unknown; the request to turn
    // blending off must still disable it.
    glEnable(GL_BLEND);
    m_dc.SetBlending(false);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));

    // The default state switches both off.
    m_dc.SetLineSmooth(true);
    m_dc.SetBlending(true);
    // Both partners were on just before, so the default state has to disable GL_BLEND and
    // GL_LINE_SMOOTH itself.
    m_dc.SetDefaultState();
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_LINE_SMOOTH));
}

// Index n lets n sixteenths of the pixels through: index 4 on the 64 by 64 quad gives 4096 / 4 =
// 1024 lit pixels. Index 99 turns the stipple off. Any other index outside 0 to 16 is cached as 99
// and so lights every pixel.
TEST_F(DrawContextGL, PolygonStippleCoversItsShareOfPixelsAndUnknownIndicesAreOff) {
    PixelProjection();
    m_dc.SetDefaultState();
    m_dc.SetDepthTest(false);
    const struct {
        int index;
        int expectedPixels;
        int cached;
    } cases[] = {
        {0, 0, 0},                               // the empty mask hides the quad
        {4, kSize * kSize / 4, 4},               // four sixteenths
        {1, kSize * kSize / 16, 1},
        {8, kSize * kSize / 2, 8},               // half
        {16, kSize * kSize, 16},                 // every pixel
        {99, kSize * kSize, 99},                 // off
        {42, kSize * kSize, 99},                 // outside the table: off
        {-3, kSize * kSize, 99},                 // negative: off
        {17, kSize * kSize, 99},                 // one past the table: off
    };
    // Mesa's state tracker starts from an all-zero pattern of its own and so
    // never passes an all-zero pattern that comes first to the driver: the
    // first mask drawn here is a full one.
    m_dc.SetPolygonStipple(16);
    ClearBlack();
    FillQuad();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        // A different known index first makes sure the cache cannot skip the request under test.
        // Index 8 is used when the case is 16, so the two always differ.
        m_dc.SetPolygonStipple(c.index == 16 ? 8 : 16);  // a known different state first
        m_dc.SetPolygonStipple(c.index);
        // The cached value shows how the index was taken: out-of-range indices such as 42, -3 and
        // 17 read back as 99.
        EXPECT_EQ(m_dc.GetCachedPolygonStipple(), c.cached);
        ClearBlack();
        FillQuad();
        EXPECT_EQ(CountLitPixels(), c.expectedPixels);
    }
    // Leaves the polygon stipple off at the end of the test.
    m_dc.SetPolygonStipple(99);
}

// Indices 1 to 8 enable line stippling with the pattern from the table. Index 0 and every index
// outside the table are cached as 0 and disable it, unlike the polygon stipple, which caches
// out-of-range indices as 99.
TEST_F(DrawContextGL, LineStippleIndicesOutsideTheTableAreOff) {
    const struct {
        int index;
        int cached;
        bool enabled;
        GLint pattern;
    } cases[] = {
        {0, 0, false, 0},
        {1, 1, true, 0x8888},
        {7, 7, true, 0x1C47},
        {8, 8, true, 0xAAAA},
        {9, 0, false, 0},
        {-1, 0, false, 0},
        {1000, 0, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        m_dc.InvalidateStateCache(true);
        // Stippling is enabled behind the cache, so a disabled result shows that the setter really
        // sent the disable.
        glEnable(GL_LINE_STIPPLE);
        m_dc.SetLineStipple(c.index);
        EXPECT_EQ(m_dc.GetCachedLineStipple(), c.cached);
        // The pattern is read back only when stippling is expected on, because off cases carry no
        // pattern.
        EXPECT_EQ(glIsEnabled(GL_LINE_STIPPLE) == GL_TRUE, c.enabled);
        if (c.enabled) {
            GLint pattern = 0;
            glGetIntegerv(GL_LINE_STIPPLE_PATTERN, &pattern);
            EXPECT_EQ(pattern, c.pattern);
        }
    }
}

// The extension table's Reset and Load switch the draw context between a context without OpenGL
// 1.2 and one with it.
TEST_F(DrawContextGL, SeparateSpecularNeedsOpenGL12) {
    // Without OpenGL 1.2 in the context's table nothing is sent and the cache keeps false.
    RC()->GetExtensions()->Reset();
    // Single colour is set directly, so a read-back of separate specular would show that the
    // request leaked through without OpenGL 1.2.
    glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SINGLE_COLOR);
    m_dc.InvalidateStateCache(true);
    m_dc.SetSeparateSpecular(true);
    GLint control = 0;
    glGetIntegerv(GL_LIGHT_MODEL_COLOR_CONTROL, &control);
    EXPECT_EQ(control, GL_SINGLE_COLOR);
    // The cache keeps 0 after the refused request, so the same request after Load is not taken as
    // a repeat and is sent.
    EXPECT_EQ(m_dc.GetCachedSeparateSpecular(), 0);

    // With it the request is sent.
    RC()->GetExtensions()->Load();
    ASSERT_TRUE(RC()->GetExtensions()->IsGL12());
    m_dc.SetSeparateSpecular(true);
    glGetIntegerv(GL_LIGHT_MODEL_COLOR_CONTROL, &control);
    EXPECT_EQ(control, GL_SEPARATE_SPECULAR_COLOR);
    EXPECT_EQ(m_dc.GetCachedSeparateSpecular(), 1);
}

// Checks that SetDefaultState reloads the OpenGL default material (diffuse 0.8, ambient 0.2,
// shininess 0) on both faces, selects font 0, turns lighting off and depth testing on, and selects
// flat shading.
TEST_F(DrawContextGL, DefaultStateLoadsTheDefaultMaterialAndFontZero) {
    const GLfloat red[4] = {1, 0, 0, 1};
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, red);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 50.0f);
    // A red diffuse, a shininess of 50 and font 5 are set first, so the checks below can only pass
    // if the default state replaces them.
    ASSERT_TRUE(m_dc.SetCurrentFont(5));
    m_dc.SetDefaultState();
    for (GLenum face : {GL_FRONT, GL_BACK}) {
        GLfloat diffuse[4], ambient[4], shininess = -1;
        glGetMaterialfv(face, GL_DIFFUSE, diffuse);
        glGetMaterialfv(face, GL_AMBIENT, ambient);
        glGetMaterialfv(face, GL_SHININESS, &shininess);
        EXPECT_FLOAT_EQ(diffuse[0], 0.8f);
        EXPECT_FLOAT_EQ(diffuse[1], 0.8f);
        EXPECT_FLOAT_EQ(ambient[2], 0.2f);
        EXPECT_EQ(shininess, 0.0f);
    }
    EXPECT_EQ(m_dc.GetCurrentFont(), 0);
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    GLint shade = 0;
    glGetIntegerv(GL_SHADE_MODEL, &shade);
    EXPECT_EQ(shade, GL_FLAT);
}

// The back face gets its own diffuse and shininess while the front keeps the default 0.8, so the
// read-backs show that the two faces were loaded separately. Apply needs a current context, which
// the fixture gives.
TEST_F(DrawContextGL, MaterialWithDifferentSidesLoadsFrontAndBackApart) {
    VTMaterial material;
    material.differentFrontAndBack = true;
    material.back.diffuse[0] = 0.25f;
    material.back.shininess = 30;
    material.Apply();
    GLfloat front[4], back[4], shininess = 0;
    glGetMaterialfv(GL_FRONT, GL_DIFFUSE, front);
    glGetMaterialfv(GL_BACK, GL_DIFFUSE, back);
    glGetMaterialfv(GL_BACK, GL_SHININESS, &shininess);
    EXPECT_FLOAT_EQ(front[0], 0.8f);
    EXPECT_FLOAT_EQ(back[0], 0.25f);
    EXPECT_EQ(shininess, 30.0f);
}

// ---------------------------------------------------------------------------
// Viewport and projection

void ExpectGLViewport(int x, int y, int w, int h) {
    // Reads the viewport that OpenGL holds, which the cache may not know about.
    GLint v[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, v);
    EXPECT_EQ(v[0], x);
    EXPECT_EQ(v[1], y);
    EXPECT_EQ(v[2], w);
    EXPECT_EQ(v[3], h);
}

// Reads the draw context's cached viewport, which can differ from OpenGL's after a change behind
// its back.
void ExpectViewport(const VTDrawContext& dc, int x, int y, int w, int h) {
    EXPECT_EQ(dc.GetViewport()[0], x);
    EXPECT_EQ(dc.GetViewport()[1], y);
    EXPECT_EQ(dc.GetViewport()[2], w);
    EXPECT_EQ(dc.GetViewport()[3], h);
}

// Mode 0 sends only values that differ from the cache, mode 255 ignores its arguments and copies
// OpenGL's viewport into the cache, and every other mode sends unconditionally.
TEST_F(DrawContextGL, ViewportModesSendOnlyWhatTheyMust) {
    ASSERT_TRUE(m_dc.SetViewport(0, 0, kSize, kSize, 0));
    ExpectViewport(m_dc, 0, 0, kSize, kSize);

    // Mode 0 with the cached values sends nothing.
    glViewport(1, 2, 3, 4);
    EXPECT_TRUE(m_dc.SetViewport(0, 0, kSize, kSize, 0));
    ExpectGLViewport(1, 2, 3, 4);
    // Mode 255 only reads back what OpenGL has.
    EXPECT_TRUE(m_dc.SetViewport(9, 9, 9, 9, 255));
    ExpectGLViewport(1, 2, 3, 4);
    ExpectViewport(m_dc, 1, 2, 3, 4);
    // Another mode always sends.
    EXPECT_TRUE(m_dc.SetViewport(1, 2, 3, 4, 1));
    glViewport(5, 5, 5, 5);
    // Mode 1 resends the unchanged values and overwrites the 5, 5, 5, 5 set behind the cache.
    EXPECT_TRUE(m_dc.SetViewport(1, 2, 3, 4, 1));
    ExpectGLViewport(1, 2, 3, 4);
    // Mode 0 with new values sends them.
    EXPECT_TRUE(m_dc.SetViewport(2, 3, 10, 11, 0));
    ExpectGLViewport(2, 3, 10, 11);
}

// Pushes are counted, but only the most recently saved viewport is kept. The second push saves (1,
// 1, 10, 10) over the first saved one, so each of the two pops restores (1, 1, 10, 10), and a
// third pop fails.
TEST_F(DrawContextGL, PushedViewportIsOneSlot) {
    ASSERT_TRUE(m_dc.SetViewport(0, 0, kSize, kSize, 0));
    m_dc.PushViewport(1, 1, 10, 10);
    m_dc.PushViewport(2, 2, 20, 20);
    ExpectGLViewport(2, 2, 20, 20);
    EXPECT_TRUE(m_dc.PopViewport());
    ExpectViewport(m_dc, 1, 1, 10, 10);
    m_dc.SetViewport(3, 3, 30, 30, 0);
    // The second pop still restores the saved slot, overwriting the viewport set just before it
    // both in the cache and in OpenGL.
    EXPECT_TRUE(m_dc.PopViewport());
    ExpectViewport(m_dc, 1, 1, 10, 10);
    ExpectGLViewport(1, 1, 10, 10);
    EXPECT_FALSE(m_dc.PopViewport());
}

// Without a current context the setters fail and mark their caches unknown: the viewport becomes
// the largest int in all four fields, the projection kind 255 and the near plane FLT_MAX.
TEST_F(DrawContextGL, WithoutACurrentContextViewportAndProjectionBecomeUnknown) {
    ASSERT_TRUE(m_dc.SetViewport(0, 0, kSize, kSize, 0));
    ASSERT_TRUE(m_dc.SetProjection(1, 10, 1, VTFloatRect(-1, -1, 1, 1), 0));
    // Everything is first marked known, so the changes caused by the missing context can be seen.
    m_dc.SetViewportInvalid(false);
    m_dc.SetProjectionInvalid(false);
    m_dc.InvalidateStateCache(false);
    EXPECT_FALSE(m_dc.IsStateUnknown());

    VTReleaseCurrentRenderContext();
    EXPECT_FALSE(m_dc.SetViewport(0, 0, kSize, kSize, 0));
    EXPECT_TRUE(m_dc.IsViewportInvalid());
    ExpectViewport(m_dc, 0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff);
    EXPECT_FALSE(m_dc.SetProjection(1, 10, 1, VTFloatRect(-1, -1, 1, 1), 0));
    EXPECT_TRUE(m_dc.IsProjectionInvalid());
    EXPECT_EQ(m_dc.GetProjectionKind(), 255);
    EXPECT_EQ(m_dc.GetNear(), FLT_MAX);
    EXPECT_FALSE(m_dc.ReapplyViewportAndProjection());
    EXPECT_TRUE(m_dc.IsStateUnknown());

    // Pushing still counts.
    m_dc.PushViewport(1, 1, 2, 2);
    EXPECT_TRUE(m_dc.PopViewport());
    EXPECT_FALSE(m_dc.PopViewport());
}

// Projection modes follow the viewport's rule: mode 0 sends only a change, mode 1 reloads the
// projection and resets the model-view, and mode 255 adopts OpenGL's matrix.
TEST_F(DrawContextGL, ProjectionModesAndTheModelView) {
    const VTFloatRect window(-1, -1, 1, 1);
    ASSERT_TRUE(m_dc.SetProjection(1, 100, 1, window, 0));
    EXPECT_TRUE(m_dc.IsPerspective());
    EXPECT_NE(m_dc.GetProjectionMatrix()[0], 0.0);

    GLfloat mv[16];
    // Mode 0 with the cached values sends nothing: the model-view stays.
    glTranslatef(1, 2, 3);
    EXPECT_TRUE(m_dc.SetProjection(1, 100, 1, window, 0));
    glGetFloatv(GL_MODELVIEW_MATRIX, mv);
    EXPECT_EQ(mv[12], 1.0f);
    // Mode 1 reloads the projection and resets the model-view.
    EXPECT_TRUE(m_dc.SetProjection(1, 100, 1, window, 1));
    glGetFloatv(GL_MODELVIEW_MATRIX, mv);
    EXPECT_EQ(mv[12], 0.0f);
    EXPECT_EQ(mv[0], 1.0f);

    // Mode 255 adopts what OpenGL has.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 2, 0, 2, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    // The arguments are ignored. glOrtho(0, 2, ...) gives an element 0 of 2 / (2 - 0) = 1, which
    // the cache takes over, and the adopted matrix is seen as not perspective.
    EXPECT_TRUE(m_dc.SetProjection(-1, 1, 0, VTFloatRect(0, 0, 2, 2), 255));
    EXPECT_DOUBLE_EQ(m_dc.GetProjectionMatrix()[0], 1.0);
    EXPECT_FALSE(m_dc.IsPerspective());

    // Reapplying sends the viewport and keeps the consistent projection.
    ASSERT_TRUE(m_dc.SetViewport(0, 0, 32, 32, 0));
    glViewport(0, 0, 5, 5);
    glTranslatef(4, 0, 0);
    // The cached 32 by 32 viewport replaces OpenGL's 5 by 5. The projection is consistent, so the
    // model-view is not reset and the translation of 4 survives.
    EXPECT_TRUE(m_dc.ReapplyViewportAndProjection());
    ExpectGLViewport(0, 0, 32, 32);
    glGetFloatv(GL_MODELVIEW_MATRIX, mv);
    EXPECT_EQ(mv[12], 4.0f);
}

// A second Begin2D raises the counter to 2, but End2D then fails, so 2D mode cannot be nested. The
// 2D projection is orthographic from -1 to 1 over the whole viewport in pixels.
TEST_F(DrawContextGL, Begin2DIsNotNestable) {
    ASSERT_TRUE(m_dc.SetViewport(0, 0, kSize, kSize, 0));
    ASSERT_TRUE(m_dc.SetProjection(1, 100, 1, VTFloatRect(-1, -1, 1, 1), 0));
    m_dc.Begin2D();
    m_dc.Begin2D();
    EXPECT_EQ(m_dc.Get2DCounter(), 2);
    EXPECT_FALSE(m_dc.End2D());
    EXPECT_EQ(m_dc.GetNear(), -1.0f);
    EXPECT_EQ(m_dc.GetFar(), 1.0f);
    EXPECT_TRUE(m_dc.GetFrustumRect() == VTFloatRect(0, 0, kSize, kSize));
    EXPECT_FALSE(m_dc.IsPerspective());
    // Only a full reset closes it.
    m_dc.InvalidateStateCache(true);
    EXPECT_EQ(m_dc.Get2DCounter(), 0);
    // The two Begin2D calls each pushed the model-view, and End2D did not undo either, so the test
    // pops both to leave the stack balanced.
    glPopMatrix();
    glPopMatrix();
}

// For each projection kind and each of the three Begin variants, End2D restores near, far, window,
// projection scale and model-view. A perspective projection comes back as kind 1, an orthographic
// one as 0, and an unknown one (255) as 0.
TEST_F(DrawContextGL, End2DRestoresTheProjectionOfEveryKind) {
    const struct {
        const char* name;
        VTubyte kind;
        VTubyte restored;
    } cases[] = {{"perspective", 1, 1}, {"orthographic", 0, 0}, {"unknown", 255, 0}};
    const VTFloatRect window(-2, -1, 2, 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_dc.InvalidateStateCache(true);
        // The viewport is twice as wide as it is high, which sets the aspect used by
        // Begin2DAspect.
        ASSERT_TRUE(m_dc.SetViewport(0, 0, kSize, kSize / 2, 0));
        ASSERT_TRUE(m_dc.SetProjection(2, 50, c.kind, window, 1));
        m_dc.SetProjectionScale(2.5f);
        // The translation of 7 is what End2D must bring back along with the model-view pushed by
        // the Begin.
        glTranslatef(7, 0, 0);

        for (int variant = 0; variant < 3; ++variant) {
            if (variant == 0) m_dc.Begin2D();
            if (variant == 1) m_dc.Begin2DNormalized();
            if (variant == 2) m_dc.Begin2DAspect(-5, 5, 3);
            EXPECT_EQ(m_dc.GetProjectionScale(), 1.0f);
            EXPECT_EQ(m_dc.GetProjectionKind(), 0);
            if (variant == 2) {
                // Aspect 2: the window is twice as wide as high.
                EXPECT_TRUE(m_dc.GetFrustumRect() == VTFloatRect(-6, -3, 6, 3));
                EXPECT_EQ(m_dc.GetNear(), -5.0f);
            }
            ASSERT_TRUE(m_dc.End2D());
            EXPECT_EQ(m_dc.GetNear(), 2.0f);
            EXPECT_EQ(m_dc.GetFar(), 50.0f);
            EXPECT_TRUE(m_dc.GetFrustumRect() == window);
            EXPECT_EQ(m_dc.GetProjectionScale(), 2.5f);
            EXPECT_EQ(m_dc.GetProjectionKind(), c.restored);
            EXPECT_EQ(m_dc.Get2DCounter(), 0);
            // The model-view pushed by the Begin is back.
            GLfloat mv[16];
            glGetFloatv(GL_MODELVIEW_MATRIX, mv);
            EXPECT_EQ(mv[12], 7.0f);
        }
    }
}

// ---------------------------------------------------------------------------
// Viewing geometry

TEST_F(DrawContextGL, ViewDirectionAndDepthOffsetFollowTheModelRadius) {
    // Orthographic from 1 to 101, so far minus near is 100. The rotation by 90 degrees about y
    // turns the eye's -z axis into model +x.
    ASSERT_TRUE(m_dc.SetProjection(1, 101, 0, VTFloatRect(-1, -1, 1, 1), 1));
    glRotatef(90, 0, 1, 0);
    m_dc.UpdateModelViewMatrix();

    VTVector d;
    m_dc.SetModelRadius(FLT_MAX);
    // A radius of FLT_MAX counts as undefined: GetViewDirection returns false and gives the
    // eye-space direction (0, 0, -1), ignoring the rotation.
    EXPECT_FALSE(m_dc.GetViewDirection(d));
    EXPECT_TRUE(d == VTVector(0, 0, -1));
    VTVector offset;
    m_dc.GetDepthOffsetVector(2.0f, offset);
    EXPECT_EQ(offset.x, 0.0f);
    EXPECT_EQ(offset.y, 0.0f);
    // Without a radius the offset stays on eye-space z. Its length, 100 x 0.0003 x 2 = 0.06, is
    // far minus near times 0.0003 times the factor.
    EXPECT_FLOAT_EQ(offset.z, 100.0f * 0.0003f * 2.0f);

    m_dc.SetModelRadius(0.0f);
    // A radius of zero is also taken as undefined.
    EXPECT_FALSE(m_dc.GetViewDirection(d));

    // A defined radius: the eye's -z axis in model coordinates (turned by 90
    // degrees about y it is +x), and the offset points back toward the eye.
    m_dc.SetModelRadius(10.0f);
    ASSERT_TRUE(m_dc.GetViewDirection(d));
    EXPECT_NEAR(d.x, 1.0f, 1e-6f);
    EXPECT_NEAR(d.z, 0.0f, 1e-6f);
    m_dc.GetDepthOffsetVector(1.0f, offset);
    // The length is the same 100 x 0.0003 x 1 = 0.03, now along model -x, because the view
    // direction is +x and the offset points back toward the eye.
    EXPECT_NEAR(offset.x, -0.03f, 1e-6f);
    // In part coordinates under a part scale of 2 the offset halves.
    VTMatrix4 part = ScaleMatrix(2, 2, 2);
    m_dc.SetPartMatrix(&part);
    m_dc.GetDepthOffsetVector(1.0f, offset);
    EXPECT_NEAR(offset.x, -0.015f, 1e-6f);
    // Passing null clears the part matrix, so later offsets are in model coordinates again.
    m_dc.SetPartMatrix(nullptr);
    EXPECT_EQ(m_dc.GetPartMatrix(), nullptr);
    VTVector up;
    ASSERT_TRUE(m_dc.GetUpVector(up));
    // Rotating about y leaves the up vector on +y.
    EXPECT_NEAR(up.y, 1.0f, 1e-6f);
}

// With a 64-pixel viewport and an orthographic window from -1 to 1, window coordinates are 32 + 32
// times the model coordinate. A result that does not fit in an int is refused, and the output is
// left as it was.
TEST_F(DrawContextGL, ProjectToWindowRefusesCoordinatesBeyondAnInt) {
    ASSERT_TRUE(m_dc.SetViewport(0, 0, kSize, kSize, 0));
    ASSERT_TRUE(m_dc.SetProjection(-1, 1, 0, VTFloatRect(-1, -1, 1, 1), 1));
    m_dc.UpdateModelViewMatrix();
    int out[2] = {-7, -7};
    // Window x = 32 + 32 x = 3e9.
    EXPECT_FALSE(m_dc.ProjectToWindow(VTVector((3e9f - 32.0f) / 32.0f, 0, 0), out));
    EXPECT_EQ(out[0], -7);
    EXPECT_EQ(out[1], -7);
    double depth = -1;
    // x = 32 + 32 x 0.5 = 48 and y = 32 - 32 x 0.5 = 16. With near -1 and far 1, z = 0 lands
    // halfway through the depth range, giving 0.5.
    ASSERT_TRUE(m_dc.ProjectToWindow(VTVector(0.5f, -0.5f, 0), out, &depth));
    EXPECT_EQ(out[0], 48);
    EXPECT_EQ(out[1], 16);
    EXPECT_DOUBLE_EQ(depth, 0.5);
}

// The window equals the viewport's size in pixels, so one model unit is one pixel measured from
// the viewport's corner at (8, 4). Valid x runs from 8 to 55 and valid y from 4 to 59. Each
// accepted pixel maps to its centre, so (55, 59) gives 47.5, 55.5.
TEST_F(DrawContextGL, UnProjectFromWindowTakesPixelCentresInsideTheViewport) {
    ASSERT_TRUE(m_dc.SetViewport(8, 4, 48, 56, 0));
    ASSERT_TRUE(m_dc.SetProjection(-1, 1, 0, VTFloatRect(0, 0, 48, 56), 1));
    m_dc.UpdateModelViewMatrix();
    const struct {
        int x, y;
        bool ok;
        float mx, my;
    } cases[] = {
        {8, 4, true, 0.5f, 0.5f},     // the first pixel: its centre
        {55, 59, true, 47.5f, 55.5f}, // the last pixel
        {56, 4, false, 0, 0},         // x = viewport x + width
        {7, 4, false, 0, 0},
        {8, 60, false, 0, 0},
        {8, 3, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        const int xy[2] = {c.x, c.y};
        VTVector out(-9, -9, -9);
        EXPECT_EQ(m_dc.UnProjectFromWindow(xy, 0.5, out), c.ok);
        if (c.ok) {
            EXPECT_NEAR(out.x, c.mx, 1e-4f);
            EXPECT_NEAR(out.y, c.my, 1e-4f);
        } else {
            // A refused pixel leaves the output vector untouched.
            EXPECT_EQ(out.x, -9.0f);
        }
    }
}

TEST_F(DrawContextGL, DistanceForPixelSizeAndNearFarPlanes) {
    ASSERT_TRUE(m_dc.SetViewport(0, 0, kSize, kSize, 0));
    // Perspective from 2 to 20 with a window from -1 to 1 at the near plane.
    ASSERT_TRUE(m_dc.SetProjection(2, 20, 1, VTFloatRect(-1, -1, 1, 1), 1));
    m_dc.UpdateModelViewMatrix();
    m_dc.SetModelRadius(5);
    // One pixel is 2/64 at the near plane: 1 unit covers 32 pixels at 2 x 1 / (1/32 x 32).
    EXPECT_FLOAT_EQ(m_dc.GetDistanceForPixelSize(1.0f, 32.0f), 2.0f);
    VTPlane nearPlane, farPlane;
    ASSERT_TRUE(m_dc.GetNearFarPlanes(&nearPlane, &farPlane));
    // The near plane passes through (0, 0, -2) and the far plane through any point at depth -20,
    // such as (3, 3, -20).
    EXPECT_NEAR(nearPlane.DistanceTo(VTVector(0, 0, -2)), 0.0f, 1e-5f);
    EXPECT_NEAR(farPlane.DistanceTo(VTVector(3, 3, -20)), 0.0f, 1e-5f);
    // A point beyond the far plane lies on that plane's positive side.
    EXPECT_GT(farPlane.DistanceTo(VTVector(0, 0, -25)), 0.0f);
}

TEST_F(DrawContextGL, OrthographicFrustumIsABox) {
    // An orthographic window (-1, -1, 1, 1) from 1 to 100: a point at the
    // window's edge stays inside at every depth, one just past it never.
    ASSERT_TRUE(m_dc.SetProjection(1, 100, 0, VTFloatRect(-1, -1, 1, 1), 1));
    glLoadIdentity();
    m_dc.UpdateModelViewMatrix();
    VTPartitionerPlanes planes;
    // false asks for model coordinates, which equal eye coordinates here because the model-view is
    // the identity.
    ASSERT_TRUE(m_dc.GetFrustumPlanes(planes, false));
    ASSERT_EQ(planes.GetNumPlanes(), 6);
    for (float z : {-1.5f, -50.0f, -99.0f}) {
        SCOPED_TRACE(z);
        EXPECT_TRUE(planes.TestPoint(VTVector(0.95f, -0.95f, z)));
        EXPECT_FALSE(planes.TestPoint(VTVector(1.05f, 0.0f, z)));
    }
    // Depth -101 lies past the far plane at -100.
    EXPECT_FALSE(planes.TestPoint(VTVector(0.0f, 0.0f, -101.0f)));
}

TEST_F(DrawContextGL, FrustumPlanesAreExactUnderNonUniformScales) {
    // Perspective frustum with the window (-1, -1, 1, 1) at near 1: the top
    // plane is y = -z in eye space. The view's model scale stretches y by 4.
    ASSERT_TRUE(m_dc.SetProjection(1, 100, 1, VTFloatRect(-1, -1, 1, 1), 1));
    // Model y is stretched by 4 into eye space, so a model point at y = eyeY / 4 lands at eyeY:
    // 4.95 / 4 = 1.2375 is just inside.
    VTMatrix4 scale = ScaleMatrix(1, 4, 1);
    glLoadMatrixf(scale.m);
    m_dc.UpdateModelViewMatrix();
    // Tells the draw context which model scale the model-view contains, so it can take it into
    // account when building the planes.
    m_dc.SetScaleMatrix(&scale);

    struct Case {
        const char* name;
        float eyeY;  // eye-space y at eye depth -5; the top plane is at 5
        bool inside;
    };
    const Case cases[] = {{"just inside", 4.95f, true}, {"just outside", 5.05f, false}, {"centre", 0.0f, true}};

    VTPartitionerPlanes model;
    ASSERT_TRUE(m_dc.GetFrustumPlanes(model, false));
    EXPECT_EQ(model.GetNumPlanes(), 6);
    // All six planes count as required.
    EXPECT_EQ(model.GetRequiredCount(), 6);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(model.TestPoint(VTVector(0, c.eyeY / 4.0f, -5)), c.inside);
    }

    // A part drawn with its own non-uniform scale: the planes in part
    // coordinates (model = part matrix x part point).
    VTMatrix4 part = ScaleMatrix(1, 0.5f, 1);
    m_dc.SetPartMatrix(&part);
    VTPartitionerPlanes inPart;
    ASSERT_TRUE(m_dc.GetFrustumPlanes(inPart, true));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(inPart.TestPoint(VTVector(0, c.eyeY / 4.0f / 0.5f, -5)), c.inside);
    }
    // Without asking for part coordinates the planes stay in model coordinates.
    VTPartitionerPlanes notPart;
    ASSERT_TRUE(m_dc.GetFrustumPlanes(notPart, false));
    EXPECT_TRUE(notPart.TestPoint(VTVector(0, 4.95f / 4.0f, -5)));
    EXPECT_FALSE(notPart.TestPoint(VTVector(0, 5.05f / 4.0f, -5)));

    // Scale matrix bookkeeping.
    EXPECT_TRUE(m_dc.IsScaleMatrixSet());
    // Clearing with null makes the scale matrix read back as the identity.
    m_dc.SetScaleMatrix(nullptr);
    EXPECT_FALSE(m_dc.IsScaleMatrixSet());
    EXPECT_TRUE(m_dc.GetScaleMatrix().IsIdentity());
}

// The box runs from (0, 0, 0) to (10, 20, 30). Coordinates are scaled per axis by (1, 2, 3), then
// s is multiplied by 0.5 and t by 2. In mode 4 the normal picks the plane, its sign and which end
// of the box is the origin. Example for -y: s = (2 - 0) x 1 x 1 x 0.5 = 1 and t = (4 - 0) x 3 x 2
// = 24.
TEST_F(DrawContextGL, EmitTexCoordChoosesThePlaneFromTheNormal) {
    m_dc.SetTexCoordBox(VTBoundingBox(0, 0, 0, 10, 20, 30));
    m_dc.SetTexCoordScale(VTVector(1, 2, 3));
    const float factors[2] = {0.5f, 2.0f};
    m_dc.SetTexCoordFactors(factors);
    const VTVector points[1] = {VTVector(2, 3, 4)};
    VTNormals nodeNormals;
    // Each array holds one normal stored as three signed bytes, where 127 is a full-length
    // component.
    ASSERT_TRUE(nodeNormals.SetNumNormals(1));
    VTNormals elementNormals;
    ASSERT_TRUE(elementNormals.SetNumNormals(1));

    const struct {
        const char* name;
        signed char node[3];
        bool useElement;
        signed char element[3];
        int mode;
        float s, t;
    } cases[] = {
        // Mode 4: -y normal: xz plane, sign 1, origin at the box minimum.
        {"-y", {0, -127, 0}, false, {0, 0, 0}, 4, (2 - 0) * 1 * 0.5f, (4 - 0) * 3 * 2.0f},
        // +y normal: sign -1 and the origin x at the box maximum.
        {"+y", {0, 127, 0}, false, {0, 0, 0}, 4, (2 - 10) * -1 * 0.5f, (4 - 0) * 3 * 2.0f},
        {"-z", {0, 0, -127}, false, {0, 0, 0}, 4, (2 - 10) * -1 * 0.5f, (3 - 0) * 2 * 2.0f},
        {"+x", {127, 0, 0}, false, {0, 0, 0}, 4, (3 - 0) * 1 * 2 * 0.5f, (4 - 0) * 3 * 2.0f},
        {"-x", {-127, 0, 0}, false, {0, 0, 0}, 4, (3 - 20) * -1 * 2 * 0.5f, (4 - 0) * 3 * 2.0f},
        // A defined element normal wins over the node normal.
        {"element", {0, -127, 0}, true, {0, 0, 127}, 4, (2 - 0) * 1 * 0.5f, (3 - 0) * 2 * 2.0f},
        // An undefined element normal falls back to the node normal.
        {"undefined element", {0, -127, 0}, true, {127, 127, 0}, 4, (2 - 0) * 1 * 0.5f, (4 - 0) * 3 * 2.0f},
        // The fixed planes and the oblique mode.
        {"xy", {0, 0, 0}, false, {0, 0, 0}, 0, 2 * 1 * 0.5f, 3 * 2 * 2.0f},
        {"oblique", {0, 0, 0}, false, {0, 0, 0}, 3, (1 * 2 + 3 * 4) * 0.5f, (2 * 3 + 3 * 4) * 2.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < 3; ++i) {
            // Writes the case's normal into slot 0 of both arrays.
            nodeNormals.GetData()[i] = c.node[i];
            elementNormals.GetData()[i] = c.element[i];
        }
        m_dc.SetTexCoordMode(c.mode);
        // A sentinel of -100 shows whether EmitTexCoord issued a coordinate at all.
        glTexCoord2f(-100, -100);
        // The arguments are the points and point index, the node normals and node index, and the
        // element normals, or null, with the element index.
        m_dc.EmitTexCoord(points, 0, &nodeNormals, 0, c.useElement ? &elementNormals : nullptr, 0);
        GLfloat tc[4];
        glGetFloatv(GL_CURRENT_TEXTURE_COORDS, tc);
        EXPECT_FLOAT_EQ(tc[0], c.s);
        EXPECT_FLOAT_EQ(tc[1], c.t);
    }
    // Mode 4 without a normal to go by issues nothing.
    m_dc.SetTexCoordMode(4);
    for (int nodeIndex : {-1, 1}) {
        glTexCoord2f(-100, -100);
        // Node index -1 or 1 and element index 5 all lie outside the one-normal arrays, so mode 4
        // has no normal to use and leaves the sentinel.
        m_dc.EmitTexCoord(points, 0, &nodeNormals, nodeIndex, &elementNormals, 5);
        GLfloat tc[4];
        glGetFloatv(GL_CURRENT_TEXTURE_COORDS, tc);
        EXPECT_EQ(tc[0], -100.0f);
    }
    // An unknown mode issues nothing.
    m_dc.SetTexCoordMode(9);
    glTexCoord2f(-100, -100);
    m_dc.EmitTexCoord(points, 0, &nodeNormals, 0, nullptr, 0);
    GLfloat tc[4];
    glGetFloatv(GL_CURRENT_TEXTURE_COORDS, tc);
    EXPECT_EQ(tc[0], -100.0f);
}

// ---------------------------------------------------------------------------
// Fonts and the number format

TEST(VTODrawContext, FontsAreSetUpAndIndicesOutsideTheTenDoNothing) {
    // No render context is bound here, so only the draw context's own objects and settings are
    // checked.
    VTDrawContext dc;
    const struct {
        int size;
        int flags;
    } fonts[10] = {{8, 0},
                   {8, VTBitmapFont::ITALIC},
                   {10, 0},
                   {10, VTBitmapFont::BOLD},
                   {10, VTBitmapFont::VERTICAL},
                   {12, VTBitmapFont::BOLD},
                   {12, VTBitmapFont::BOLD | VTBitmapFont::ITALIC},
                   {8, 0},
                   {8, 0},
                   {8, 0}};
    for (int i = 0; i < 10; ++i) {
        // Each of the ten fonts is created with the size and flags listed above.
        ASSERT_NE(dc.GetFont(i), nullptr);
        EXPECT_EQ(dc.GetFont(i)->GetSize(), fonts[i].size);
        EXPECT_EQ(dc.GetFont(i)->GetFlags(), fonts[i].flags);
    }
    // Selects font 9 first, so the failed calls can be seen to keep it.
    ASSERT_TRUE(dc.SetCurrentFont(9));
    for (int bad : {10, -1, 1000}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(dc.SetCurrentFont(bad));
        EXPECT_EQ(dc.GetCurrentFont(), 9);
        // Out-of-range indices are refused by SetCurrentFont and give null from GetFont.
        EXPECT_EQ(dc.GetFont(bad), nullptr);
    }
    EXPECT_NE(dc.GetShaderPrograms(), nullptr);
    EXPECT_NE(dc.GetFlipbookAnimation(), nullptr);
    EXPECT_NE(dc.GetSideBySideStereo(), nullptr);
    // The model radius starts at 1, and all cached state starts unknown until a context is bound.
    EXPECT_EQ(dc.GetModelRadius(), 1.0f);
    EXPECT_TRUE(dc.IsStateUnknown());
}

// A format is accepted when it holds exactly one floating conversion with optional flags, width,
// precision and l, or literal %% text around it. Widths and precisions of 1000 are refused, while
// 999 is accepted. A rejected format is stored as %g instead.
TEST(VTODrawContext, NumberFormatTakesOnlyOneFloatingConversion) {
    const struct {
        const char* format;
        bool accepted;
    } cases[] = {
        {"%g", true},
        {"%.3f", true},
        {"%-+ #08.3le", true},
        {"Value %5.2E m", true},
        {"100%% of %G", true},
        {"%lf", true},
        {"%999.999g", true},
        {"", false},
        {"plain text", false},
        {"%%", false},
        {"%d", false},
        {"%s", false},
        {"%n", false},
        {"%g%n", false},
        {"%g %g", false},
        {"%*g", false},
        {"%.*g", false},
        {"%Lg", false},
        {"%hg", false},
        {"%1000g", false},
        {"%.1000f", false},
        {"%", false},
        {"%5", false},
        {"abc%", false},
        {"%1$g", false},
    };
    VTDrawContext dc;
    VTString out;
    dc.GetNumberFormat(out);
    // Before any format is set, the stored format is the empty string.
    EXPECT_EQ(std::string(out.GetStr()), "");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(VTDrawContext::IsValidNumberFormat(c.format), c.accepted);
        dc.SetNumberFormat(VTString(c.format));
        dc.GetNumberFormat(out);
        EXPECT_EQ(std::string(out.GetStr()), c.accepted ? std::string(c.format) : std::string("%g"));
    }
}

TEST(VTODrawContext, AllocationFailuresLeaveOwnedObjectsNullAndNothingCrashes) {
    // Logging is off while allocations fail and is put back at the end.
    const bool logging = VTGetErrorLogging();
    VTSetErrorLogging(false);
    bool sawMissing = false;
    // Construction runs under VTTestSetAllocFailures with skip values from 0 to 39; at least one
    // of them must leave an owned helper null without any crash.
    for (int skip = 0; skip < 40; ++skip) {
        SCOPED_TRACE(skip);
        VTTestSetAllocFailures(1, skip);
        VTDrawContext* dc = new VTDrawContext();
        // Failures are switched off right after construction, so the checks and the delete run
        // normally.
        VTTestSetAllocFailures(0);
        if (!dc->GetLabelDrawer() || !dc->GetShaderPrograms() || !dc->GetFlipbookAnimation() ||
            !dc->GetSideBySideStereo())
            sawMissing = true;
        // Labels are queued only while there is a label drawer.
        EXPECT_EQ(dc->AddTextLabel(VTVector(0, 0, 0), VTString("x"), nullptr), dc->GetLabelDrawer() != nullptr);
        dc->SetRenderContext(nullptr);
        delete dc;
    }
    EXPECT_TRUE(sawMissing);

    VTDrawContext dc;
    VTTestSetAllocFailures(1);
    // A failed add leaves no entry behind, and the retry after failures are switched off succeeds.
    EXPECT_FALSE(dc.AddFrameSetDisplayLists(3));
    VTTestSetAllocFailures(0);
    EXPECT_EQ(dc.GetNumFrameSetDisplayLists(), 0);
    EXPECT_TRUE(dc.AddFrameSetDisplayLists(3));

    VTDisplayListArray lists;
    ASSERT_TRUE(lists.SetNumLists(2));
    VTTestSetAllocFailures(1);
    // A failed resize from 2 to 5 leaves no lists at all rather than the old two, and GetID(0)
    // then gives 0.
    EXPECT_FALSE(lists.SetNumLists(5));
    VTTestSetAllocFailures(0);
    EXPECT_EQ(lists.GetNumLists(), 0);
    EXPECT_EQ(lists.GetID(0), 0u);
    VTSetAllocFailed(false);
    // Restores the logging setting saved at the start.
    VTSetErrorLogging(logging);
}

// ---------------------------------------------------------------------------
// Registries

TEST(VTODrawContext, FrameSetDisplayListRegistry) {
    VTDrawContext dc;
    EXPECT_EQ(dc.GetCurrentFrameSetDisplayLists(), nullptr);
    ASSERT_TRUE(dc.AddFrameSetDisplayLists(7));
    EXPECT_FALSE(dc.AddFrameSetDisplayLists(7));
    EXPECT_EQ(dc.GetNumFrameSetDisplayLists(), 1);
    ASSERT_TRUE(dc.AddFrameSetDisplayLists(9));

    // Without a selection the first entry is current.
    VTFrameSetDisplayLists* first = dc.GetCurrentFrameSetDisplayLists();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetFrameSetID(), 7);
    // Material lists use display-list names, while the legend and part textures use texture names.
    EXPECT_TRUE(first->GetMaterialLists().IsDisplayListMode());
    EXPECT_FALSE(first->GetLegendTextures().IsDisplayListMode());
    EXPECT_FALSE(first->GetPartTextures().IsDisplayListMode());

    EXPECT_TRUE(dc.SelectFrameSetDisplayLists(9));
    EXPECT_EQ(dc.GetCurrentFrameSetDisplayLists()->GetFrameSetID(), 9);
    EXPECT_FALSE(dc.SelectFrameSetDisplayLists(42));
    EXPECT_EQ(dc.GetCurrentFrameSetDisplayLists()->GetFrameSetID(), 9);

    dc.DeleteAllFrameSetDisplayLists(false);
    EXPECT_EQ(dc.GetNumFrameSetDisplayLists(), 0);
    EXPECT_EQ(dc.GetCurrentFrameSetDisplayLists(), nullptr);
}

// Objects are searched in insertion order by key. A negative type matches any type, so key 5 with
// type -1 finds index 0 and key 6 with type -5 finds index 2. A type that the key does not carry
// gives -1 and null.
TEST(VTODrawContext, ContextObjectsAreFoundByKeyAndType) {
    VTDrawContext dc;
    EXPECT_FALSE(dc.AddContextObject(nullptr));
    ASSERT_TRUE(dc.AddContextObject(new RecordingContextObject(5, 1, nullptr)));
    ASSERT_TRUE(dc.AddContextObject(new RecordingContextObject(5, 2, nullptr)));
    ASSERT_TRUE(dc.AddContextObject(new RecordingContextObject(6, 2, nullptr)));
    const struct {
        int key, type, index;
    } cases[] = {{5, -1, 0}, {5, 1, 0}, {5, 2, 1}, {6, -1, 2}, {6, -5, 2}, {6, 1, -1}, {7, -1, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << "/" << c.type);
        EXPECT_EQ(dc.FindContextObjectIndex(c.key, c.type), c.index);
        VTContextObject* object = dc.GetContextObject(c.key, c.type);
        EXPECT_EQ(object != nullptr, c.index >= 0);
        if (object) {
            EXPECT_EQ(object->GetKey(), c.key);
        }
    }
    VTContextObject base(3, VTString("base"));
    EXPECT_EQ(base.GetType(), 0);

    // Frame-set objects are found by frame-set ID. A new one starts with frame index -1, model
    // stamp -1 and not active.
    EXPECT_FALSE(dc.AddFrameSetContextObject(nullptr));
    ASSERT_TRUE(dc.AddFrameSetContextObject(new VTFrameSetCtxObj(11)));
    ASSERT_TRUE(dc.AddFrameSetContextObject(new VTFrameSetCtxObj(12)));
    ASSERT_NE(dc.FindFrameSetContextObject(12), nullptr);
    EXPECT_EQ(dc.FindFrameSetContextObject(12)->GetFrameSetID(), 12);
    EXPECT_EQ(dc.FindFrameSetContextObject(13), nullptr);
    EXPECT_EQ(dc.FindFrameSetContextObject(11)->GetFrameIndex(), -1);
    EXPECT_EQ(dc.FindFrameSetContextObject(11)->GetModelStamp(), -1);
    EXPECT_FALSE(dc.FindFrameSetContextObject(11)->IsActive());
}

// Create gives consecutive names from one base, and every key starts at -1.
TEST_F(DrawContextGL, DisplayListArraysNumberCheckAndDeleteTheirNames) {
    VTDisplayListArray lists;
    ASSERT_TRUE(lists.SetNumLists(3));
    ASSERT_TRUE(lists.Create());
    const VTuint base = lists.GetID(0);
    ASSERT_NE(base, 0u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(lists.GetID(i), base + VTuint(i));
        EXPECT_EQ(lists.GetKey(i), -1);
        lists.SetKey(i, 10 + i);
    }
    // Keeping the count keeps names and keys.
    EXPECT_TRUE(lists.SetNumLists(3));
    EXPECT_EQ(lists.GetID(2), base + 2);
    EXPECT_EQ(lists.GetKey(2), 12);

    // Indices outside the entries do nothing.
    for (int bad : {-1, 3, 100}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(lists.GetID(bad), 0u);
        EXPECT_EQ(lists.GetKey(bad), -1);
        lists.SetKey(bad, 5);
        lists.Use(bad);
    }
    // A negative count is refused, and the old count of 3 stays.
    EXPECT_FALSE(lists.SetNumLists(-2));
    EXPECT_EQ(lists.GetNumLists(), 3);

    // A compiled list is called by Use and deleted by Delete.
    glNewList(lists.GetID(1), GL_COMPILE);
    glLineWidth(5.0f);
    glEndList();
    lists.Use(1);
    GLfloat width = 0;
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(width, 5.0f);
    // Delete removes the names from OpenGL and resets every ID to 0 and every key to -1.
    lists.Delete();
    EXPECT_FALSE(glIsList(base + 1));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(lists.GetID(i), 0u);
        EXPECT_EQ(lists.GetKey(i), -1);
    }

    // Texture mode gives texture names.
    VTDisplayListArray textures;
    // In texture mode Create makes distinct texture names instead of a display-list range.
    textures.SetDisplayListMode(false);
    ASSERT_TRUE(textures.SetNumLists(2));
    ASSERT_TRUE(textures.Create());
    EXPECT_NE(textures.GetID(0), 0u);
    EXPECT_NE(textures.GetID(1), textures.GetID(0));
    textures.Delete();
    EXPECT_EQ(textures.GetID(1), 0u);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Binding needs a current frame-set entry and an index inside its texture array; otherwise nothing
// is bound and GL_TEXTURE_2D stays as it was.
TEST_F(DrawContextGL, TextureBindingNeedsACurrentSetAndAnEntry) {
    // No frame-set lists: nothing is bound and 2D texturing is not touched.
    m_dc.InvalidateStateCache(true);
    glDisable(GL_TEXTURE_2D);
    m_dc.BindFrameSetTexture(true, 0);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(m_dc.ApplyPartTexture(true, false, false, false, GL_REPEAT, 0));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));

    ASSERT_TRUE(m_dc.AddFrameSetDisplayLists(1));
    VTFrameSetDisplayLists* lists = m_dc.GetCurrentFrameSetDisplayLists();
    ASSERT_TRUE(lists->GetLegendTextures().SetNumLists(2));
    ASSERT_TRUE(lists->GetLegendTextures().Create());
    ASSERT_TRUE(lists->GetPartTextures().SetNumLists(1));
    ASSERT_TRUE(lists->GetPartTextures().Create());

    // Past the entries: nothing.
    m_dc.BindFrameSetTexture(true, 2);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(m_dc.ApplyPartTexture(true, false, false, false, GL_REPEAT, 1));
    EXPECT_FALSE(m_dc.ApplyPartTexture(true, false, false, false, GL_REPEAT, -1));
    // With a false first argument ApplyPartTexture fails even for a valid index.
    EXPECT_FALSE(m_dc.ApplyPartTexture(false, false, false, false, GL_REPEAT, 0));

    // A legend texture is bound once; sphere mapping goes off.
    glEnable(GL_TEXTURE_GEN_S);
    m_dc.BindFrameSetTexture(true, 1);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GLuint(bound), lists->GetLegendTextures().GetID(1));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));
    glBindTexture(GL_TEXTURE_2D, 0);
    // The draw context still holds texture 1 as bound, so the bind is skipped even though OpenGL
    // now has 0 bound.
    m_dc.BindFrameSetTexture(true, 1);  // cached: not bound again
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0);
    // After the texture cache is invalidated, the next bind is sent again.
    m_dc.InvalidateTextureCache();
    m_dc.BindFrameSetTexture(true, 1);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GLuint(bound), lists->GetLegendTextures().GetID(1));
    // A false first argument turns 2D texturing off.
    m_dc.BindFrameSetTexture(false, 0);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));

    // A part texture with its parameters; without sphere mapping the caller
    // supplies coordinates (true).
    EXPECT_TRUE(m_dc.ApplyPartTexture(true, false, true, true, GL_REPEAT, 0));
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GLuint(bound), lists->GetPartTextures().GetID(0));
    GLint wrap = 0, filter = 0, env = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &filter);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &env);
    EXPECT_EQ(wrap, GL_REPEAT);
    EXPECT_EQ(filter, GL_NEAREST);
    EXPECT_EQ(env, GL_DECAL);
    // With sphere mapping the call returns false, sets the requested wrap and turns texture
    // generation on s back on.
    EXPECT_FALSE(m_dc.ApplyPartTexture(true, true, false, false, GL_CLAMP_TO_EDGE, 0));
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrap);
    EXPECT_EQ(wrap, GL_CLAMP_TO_EDGE);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_GEN_S));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// A separate context is forced to report OpenGL 1.1, so the draw context must downgrade
// GL_CLAMP_TO_EDGE to GL_CLAMP.
TEST(VTODrawContextOpenGL11, ClampToEdgeNeedsOpenGL12) {
    TestContext rc;
    ASSERT_TRUE(rc.CreatePBuffer(16, 16));
    // rc lives on the stack, and auto-delete would let the draw context delete it (see
    // ADestroyedDrawContextDeletesOnlyAnAutoDeleteRenderContext).
    rc.SetAutoDelete(false);
    ASSERT_TRUE(rc.MakeCurrent());
    rc.ForceVersion("1.1");
    {
        VTDrawContext dc;
        dc.SetRenderContext(&rc);
        ASSERT_TRUE(dc.AddFrameSetDisplayLists(1));
        VTDisplayListArray& textures = dc.GetCurrentFrameSetDisplayLists()->GetPartTextures();
        ASSERT_TRUE(textures.SetNumLists(1));
        ASSERT_TRUE(textures.Create());
        EXPECT_TRUE(dc.ApplyPartTexture(true, false, false, false, GL_CLAMP_TO_EDGE, 0));
        GLint wrap = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
        EXPECT_EQ(wrap, GL_CLAMP);
    }
    VTReleaseCurrentRenderContext();
}

// ---------------------------------------------------------------------------
// Buffer objects

TEST_F(DrawContextGL, BufferObjectEdgeCases) {
    ASSERT_TRUE(RC()->GetExtensions()->IsVBOSupported());
    VTVBO vbo(true);
    // A size of zero is refused, so the buffer gets no name; Map then returns null, and Unmap and
    // Bind fail.
    EXPECT_FALSE(vbo.SetData(RC(), 0, nullptr, GL_DYNAMIC_DRAW_ARB));
    EXPECT_EQ(vbo.GetSize(), 0u);
    EXPECT_EQ(vbo.Map(RC()), nullptr);  // no name, no size
    EXPECT_FALSE(vbo.Unmap(RC()));
    EXPECT_FALSE(vbo.Bind(RC()));

    VTVBO unnamed(false);
    // Releasing a buffer without a name succeeds even with no context, while creating one needs a
    // context.
    EXPECT_TRUE(unnamed.Release(nullptr));
    EXPECT_FALSE(unnamed.Create(nullptr));

    ASSERT_TRUE(vbo.SetData(RC(), 48, nullptr, GL_DYNAMIC_DRAW_ARB));
    EXPECT_EQ(vbo.GetSize(), 48u);
    EXPECT_TRUE(vbo.Bind(RC()));
    EXPECT_TRUE(VTVBO::UnbindAll(RC()));
    void* p = vbo.Map(RC());
    ASSERT_NE(p, nullptr);
    // A second Map while the buffer is mapped returns null, and SetData is refused until Unmap.
    EXPECT_EQ(vbo.Map(RC()), nullptr);  // mapped already
    EXPECT_FALSE(vbo.SetData(RC(), 48, nullptr, GL_DYNAMIC_DRAW_ARB));
    EXPECT_TRUE(vbo.Unmap(RC()));
    const GLuint name = vbo.GetName();
    EXPECT_TRUE(vbo.Release(RC()));
    EXPECT_EQ(vbo.GetName(), 0u);
    // After Release the name is gone both from the object and from OpenGL.
    EXPECT_FALSE(RC()->GetExtensions()->glIsBufferARB(name));

    VTVBOSet set;
    const struct {
        int vertices;
        int primitives;
        bool ok;
    } allocations[] = {
        {5, 10, false},          // more than four vertices per primitive
        {0, 10, false},
        {3, 0, false},           // nothing to hold
        {3, -4, false},
        {4, 0x7fffffff, false},  // beyond a 32-bit buffer size
        {3, 0x7fffffff / 4, false},
        {1, 10, true},
        {3, 10, true},
    };
    for (const auto& a : allocations) {
        SCOPED_TRACE(testing::Message() << a.vertices << " x " << a.primitives);
        EXPECT_EQ(set.Allocate(RC(), a.vertices, a.primitives, GL_DYNAMIC_DRAW_ARB), a.ok);
        if (a.ok) {
            EXPECT_EQ(set.GetCapacity(), a.primitives);
            EXPECT_EQ(set.GetPositions().GetSize(), VTuint(a.vertices * a.primitives * 12));
        }
    }
    // The draw count must lie between 0 and the capacity.
    EXPECT_FALSE(set.SetDrawCount(set.GetCapacity() + 1));
    EXPECT_FALSE(set.SetDrawCount(-1));
    EXPECT_TRUE(set.SetDrawCount(set.GetCapacity()));
    // Buffers that are not there cannot be mapped.
    float* normals = reinterpret_cast<float*>(1);
    EXPECT_FALSE(set.Map(RC(), nullptr, &normals, nullptr));
    EXPECT_EQ(normals, nullptr);
    set.ReleaseBuffers(RC());

    // Without buffer-object support every operation that needs it is false.
    RC()->GetExtensions()->Reset();
    VTVBO none(true);
    EXPECT_FALSE(none.Create(RC()));
    EXPECT_FALSE(none.SetData(RC(), 12, nullptr, GL_DYNAMIC_DRAW_ARB));
    RC()->GetExtensions()->Load();
}

// Triangles written through mapped buffers must give exactly the same pixels as the same triangles
// drawn in immediate mode.
TEST_F(DrawContextGL, TrianglesFilledThroughMappingDrawThePixelsOfImmediateMode) {
    PixelProjection();
    m_dc.SetDefaultState();
    m_dc.SetDepthTest(false);
    // Two triangles of a diamond-like shape and a thin one.
    const float triangles[3][3][3] = {
        {{4, 4, 0}, {40, 10, 0}, {20, 50, 0}},
        {{40, 10, 0}, {60, 60, 0}, {20, 50, 0}},
        {{50, 2, 0}, {62, 3, 0}, {63, 30, 0}},
    };
    const int count = 3;

    ClearBlack();
    glColor3ub(200, 100, 50);
    glBegin(GL_TRIANGLES);
    for (const auto& t : triangles)
        for (const auto& v : t) glVertex3fv(v);
    glEnd();
    glFinish();
    const std::vector<unsigned char> immediate = m_gl.ReadPixels();

    VTPartCtxObj part;
    VTVBOSet* set = new VTVBOSet();
    ASSERT_TRUE(set->SetLayout(RC(), true, false));
    // The capacity is count + 2 = 5 primitives, while the draw count later set to 3 limits drawing
    // to the filled ones.
    ASSERT_TRUE(set->Allocate(RC(), 3, count + 2, GL_DYNAMIC_DRAW_ARB));
    float* positions = nullptr;
    float* normals = nullptr;
    ASSERT_TRUE(set->Map(RC(), &positions, &normals, nullptr));
    for (int t = 0; t < count; ++t)
        for (int v = 0; v < 3; ++v)
            for (int k = 0; k < 3; ++k) {
                // Each triangle takes 9 floats: vertex v of triangle t starts at (t x 3 + v) x 3.
                // All normals point along +z.
                positions[(t * 3 + v) * 3 + k] = triangles[t][v][k];
                normals[(t * 3 + v) * 3 + k] = k == 2 ? 1.0f : 0.0f;
            }
    ASSERT_TRUE(set->Unmap(RC()));
    ASSERT_TRUE(set->SetDrawCount(count));
    ASSERT_TRUE(part.AddSet(set));
    EXPECT_FALSE(part.AddSet(nullptr));

    ClearBlack();
    // The same current colour as in the immediate drawing, so the two read-backs can be compared
    // byte for byte.
    glColor3ub(200, 100, 50);
    part.Draw(RC());
    glFinish();
    const std::vector<unsigned char> buffered = m_gl.ReadPixels();
    EXPECT_EQ(buffered, immediate);
    // More than 500 lit pixels rules out two equally empty images passing the comparison.
    EXPECT_GT(CountLitPixels(), 500);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // A set of single points is never drawn.
    VTVBOSet* points = new VTVBOSet();
    // A set of single-vertex primitives is accepted by Allocate but is never drawn.
    ASSERT_TRUE(points->Allocate(RC(), 1, 3, GL_DYNAMIC_DRAW_ARB));
    ASSERT_TRUE(part.AddSet(points));
    ClearBlack();
    VTPartCtxObj onlyPoints;
    // Releases the triangle set at index 0 and leaves only the points set.
    part.ReleaseSets(RC(), 0, 0);  // the triangles go
    ASSERT_EQ(part.GetNumSets(), 1);
    part.Draw(RC());
    glFinish();
    EXPECT_EQ(CountLitPixels(), 0);
    // ReleaseAll empties the part.
    part.ReleaseAll(RC());
    EXPECT_EQ(part.GetNumSets(), 0);
}

// A negative part count is refused. SetAllPartStates overwrites the state of every part. GetPart
// returns null past the last part.
TEST_F(DrawContextGL, FrameSetPartCountNeedsTheContextCurrentOnlyToChange) {
    VTFrameSetCtxObj fs(3);
    EXPECT_FALSE(fs.SetNumParts(RC(), -1));
    ASSERT_TRUE(fs.SetNumParts(RC(), 3));
    EXPECT_EQ(fs.GetNumParts(), 3);
    fs.GetPart(1)->SetState(1);
    fs.SetAllPartStates(2);
    EXPECT_EQ(fs.GetPart(1)->GetState(), 2);
    EXPECT_EQ(fs.GetPart(3), nullptr);

    VTReleaseCurrentRenderContext();
    // Without a current context, keeping the count succeeds, even with a null context, while
    // changing it fails and the count stays 3.
    EXPECT_TRUE(fs.SetNumParts(RC(), 3));
    EXPECT_TRUE(fs.SetNumParts(nullptr, 3));
    EXPECT_FALSE(fs.SetNumParts(RC(), 1));
    EXPECT_FALSE(fs.SetNumParts(nullptr, 4));
    EXPECT_EQ(fs.GetNumParts(), 3);

    ASSERT_TRUE(m_dc.MakeCurrent());
    // Once the context is current again, the count can shrink.
    EXPECT_TRUE(fs.SetNumParts(RC(), 1));
    EXPECT_EQ(fs.GetNumParts(), 1);
}

// ---------------------------------------------------------------------------
// Releasing the render context

TEST(VTODrawContextRelease, FreesWhatWasRegisteredInTheBoundContextAndRestoresTheCurrentOne) {
    // Runs once with another context current and once with none, to check that the previous
    // current context is restored after the release.
    for (bool otherCurrent : {true, false}) {
        SCOPED_TRACE(otherCurrent ? "another context current" : "no context current");
        vorntest::OffscreenGL bound(16, 16);
        vorntest::OffscreenGL other(16, 16, false);
        ASSERT_TRUE(bound.IsValid());
        ASSERT_TRUE(other.IsValid());
        std::vector<std::string> log;
        VTDrawContext dc;
        dc.AddContextObject(new RecordingContextObject(1, 1, &log));
        dc.SetRenderContext(&bound.Context());
        // An object registered before the bind receives the attach when the context is bound.
        EXPECT_EQ(log, std::vector<std::string>({"attach"}));
        ASSERT_TRUE(dc.MakeCurrent());

        // A compiled list, and a buffer object of one part.
        ASSERT_TRUE(dc.AddFrameSetDisplayLists(4));
        VTDisplayListArray& materials = dc.GetCurrentFrameSetDisplayLists()->GetMaterialLists();
        ASSERT_TRUE(materials.SetNumLists(1));
        ASSERT_TRUE(materials.Create());
        const GLuint list = materials.GetID(0);
        glNewList(list, GL_COMPILE);
        glLineWidth(2.0f);
        glEndList();
        ASSERT_TRUE(glIsList(list));
        VTFrameSetCtxObj* fs = new VTFrameSetCtxObj(4);
        ASSERT_TRUE(dc.AddFrameSetContextObject(fs));
        ASSERT_TRUE(fs->SetNumParts(&bound.Context(), 1));
        VTVBOSet* set = new VTVBOSet();
        ASSERT_TRUE(set->Allocate(&bound.Context(), 3, 4, GL_DYNAMIC_DRAW_ARB));
        const GLuint buffer = set->GetPositions().GetName();
        ASSERT_TRUE(fs->GetPart(0)->AddSet(set));

        if (otherCurrent)
            ASSERT_TRUE(other.MakeCurrent());
        else
            VTReleaseCurrentRenderContext();
        // ReleaseRenderContext returns the context it unbinds and restores whatever was current
        // before the call.
        EXPECT_EQ(dc.ReleaseRenderContext(), &bound.Context());
        EXPECT_EQ(VTGetCurrentRenderContext(), otherCurrent ? &other.Context() : nullptr);
        EXPECT_EQ(dc.GetRenderContext(), nullptr);
        // The context object was released while the bound context was current, even when another
        // one was current before the call.
        EXPECT_EQ(log, std::vector<std::string>({"attach", "release current"}));
        EXPECT_EQ(dc.GetNumFrameSetDisplayLists(), 0);
        EXPECT_EQ(dc.GetNumFrameSetContextObjects(), 0);
        EXPECT_EQ(dc.GetNumContextObjects(), 1);  // context objects survive
        EXPECT_TRUE(dc.IsStateUnknown());

        // The bound context is made current again only to check that the display list and the
        // buffer name are gone from it.
        ASSERT_TRUE(bound.MakeCurrent());
        EXPECT_FALSE(glIsList(list));
        EXPECT_FALSE(bound.Context().GetExtensions()->glIsBufferARB(buffer));
        VTReleaseCurrentRenderContext();
    }
}

// Deleting the draw context deletes its render context only when auto-delete is set; otherwise the
// test deletes the context itself, and the destruction flag comes on then.
TEST(VTODrawContextRelease, ADestroyedDrawContextDeletesOnlyAnAutoDeleteRenderContext) {
    for (bool autoDelete : {true, false}) {
        SCOPED_TRACE(autoDelete ? "auto-delete" : "kept");
        bool destroyed = false;
        TestContext* rc = new TestContext(&destroyed);
        ASSERT_TRUE(rc->CreatePBuffer(8, 8));
        rc->SetAutoDelete(autoDelete);
        VTDrawContext* dc = new VTDrawContext();
        dc->SetRenderContext(rc);
        delete dc;
        EXPECT_EQ(destroyed, autoDelete);
        if (!autoDelete) delete rc;
        EXPECT_TRUE(destroyed);
    }
    // Clears any current context left behind before the next test.
    VTReleaseCurrentRenderContext();
}

// SetRenderContext returns the previous context, null at first. Rebinding frees the frame-set
// lists, releases the context objects and attaches them again to the new context, and moves the
// fonts to it.
TEST(VTODrawContextRelease, RebindingMovesResourcesToTheNewContext) {
    vorntest::OffscreenGL first(16, 16);
    vorntest::OffscreenGL second(16, 16, false);
    std::vector<std::string> log;
    VTDrawContext dc;
    dc.AddContextObject(new RecordingContextObject(1, 1, &log));
    EXPECT_EQ(dc.SetRenderContext(&first.Context()), nullptr);
    ASSERT_TRUE(dc.AddFrameSetDisplayLists(1));
    EXPECT_EQ(dc.SetRenderContext(&second.Context()), &first.Context());
    EXPECT_EQ(dc.GetRenderContext(), &second.Context());
    EXPECT_EQ(dc.GetNumFrameSetDisplayLists(), 0);
    EXPECT_EQ(dc.GetFont(3)->GetRenderContext(), &second.Context());
    EXPECT_EQ(log, std::vector<std::string>({"attach", "release current", "attach"}));
    // Unbinding with null leaves the fonts without a context, and MakeCurrent fails because
    // nothing is bound.
    EXPECT_EQ(dc.SetRenderContext(nullptr), &second.Context());
    EXPECT_EQ(dc.GetFont(3)->GetRenderContext(), nullptr);
    EXPECT_FALSE(dc.MakeCurrent());
    VTReleaseCurrentRenderContext();
}

}  // namespace
