// Framebuffer objects and the flipbook on the off-screen OpenGL context:
// allocation, the proxy limit, stereo refusal, frame versions, recording and
// replay with its indicator.
#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <vector>

#include "GLTestSupport.h"
#include "VTOFramebuffer.h"
#include "VTOGLExtensions.h"
#include "VTORenderContextWin.h"

namespace {

// Side in pixels of the off-screen window and of every frame allocated below, so a replayed frame
// covers the window exactly and whole-window reads can be compared; the indicator position is
// derived from it as well.
const int kFramebufferSize = 64;

// A context that claims a stereo pixel format.
class StereoContext : public VTRenderContextWin {
public:
    // Only the stereo answer is overridden; the object is never created on a device or made
    // current.
    bool IsStereo() const override { return true; }
};

// Starts at -1 so that a query that writes nothing gives a value no check here expects; 0 is the
// window's own framebuffer.
GLint FramebufferBinding() {
    GLint binding = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &binding);
    return binding;
}

class FlipbookGL : public ::testing::Test {
protected:
    // If the off-screen context is invalid, cannot be made current or lacks framebuffer objects,
    // the ASSERT ends the test before its body runs.
    void SetUp() override {
        ASSERT_TRUE(m_gl.IsValid());
        ASSERT_TRUE(m_gl.MakeCurrent());
        ASSERT_TRUE(VTIsFBOSupported(RC()));
    }
    // Frees the frames while the fixture's context still exists; m_gl is declared before
    // m_flipbook, so it is constructed first and destroyed last.
    void TearDown() override { m_flipbook.Free(RC()); }

    // The context owned by m_gl, valid for the whole test.
    VTRenderContext* RC() { return &m_gl.Context(); }

    // Blue background with a red left half, in whatever framebuffer is bound.
    static void DrawScene() {
        // Lighting, depth and texturing are switched off and both matrices reset, so only the
        // clear colour and the flat quad decide the pixels and the quad's coordinates are clip
        // space.
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_TEXTURE_2D);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glColor3ub(255, 0, 0);
        // The quad spans x from -1 to 0, the left half: on a 64-pixel window columns 0 to 31 turn
        // red and 32 to 63 keep the blue clear colour.
        glBegin(GL_QUADS);
        glVertex2f(-1.0f, -1.0f);
        glVertex2f(0.0f, -1.0f);
        glVertex2f(0.0f, 1.0f);
        glVertex2f(-1.0f, 1.0f);
        glEnd();
    }

    // EndRecord gets false because true discards the recording, as a later test shows. A failing
    // ASSERT here returns only from this helper, so the calling test keeps running.
    void Record(int index, unsigned int version) {
        ASSERT_TRUE(m_flipbook.BeginRecord(RC(), index, version));
        EXPECT_TRUE(m_flipbook.IsRecording());
        DrawScene();
        ASSERT_TRUE(m_flipbook.EndRecord(RC(), false));
        EXPECT_FALSE(m_flipbook.IsRecording());
    }

    // Only the colour buffer is cleared to black, so a pixel that matches the scene afterwards can
    // only come from a replay.
    static void ClearWindowBlack() {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    vorntest::OffscreenGL m_gl{kFramebufferSize, kFramebufferSize};
    VTFlipbookAnimation m_flipbook;
};

TEST_F(FlipbookGL, AllocateWithThePresentCountAndSizeKeepsTheTexturesAndMarksAllOutOfDate) {
    ASSERT_TRUE(m_flipbook.Allocate(RC(), 3, kFramebufferSize, kFramebufferSize));
    EXPECT_TRUE(m_flipbook.IsEnabled());
    EXPECT_EQ(m_flipbook.GetFrameCount(), 3);
    // The texture names are kept so the second Allocate can be shown to reuse the same textures.
    std::vector<unsigned int> names;
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(m_flipbook.GetFrame(i), nullptr);
        EXPECT_TRUE(m_flipbook.GetFrame(i)->IsAllocated());
        names.push_back(m_flipbook.GetFrame(i)->GetName());
        // Version 1 is recorded into each frame, so every frame counts as stored before the
        // reallocation.
        Record(i, 1);
        EXPECT_TRUE(m_flipbook.IsFrameStored(i, 1));
    }
    // Same count and same size: the textures stay, but every frame loses its stored state.
    ASSERT_TRUE(m_flipbook.Allocate(RC(), 3, kFramebufferSize, kFramebufferSize));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(m_flipbook.GetFrame(i)->GetName(), names[i]);
        EXPECT_FALSE(m_flipbook.IsFrameStored(i, 1)) << i;
    }
    // Another size makes new textures.
    ASSERT_TRUE(m_flipbook.Resize(RC(), 32, 16));
    // Resize keeps the frame count and gives the frames the new size.
    EXPECT_EQ(m_flipbook.GetFrameCount(), 3);
    EXPECT_EQ(m_flipbook.GetWidth(), 32);
    EXPECT_EQ(m_flipbook.GetHeight(), 16);
    EXPECT_EQ(m_flipbook.GetFrame(0)->GetWidth(), 32);
}

TEST_F(FlipbookGL, ASizeBeyondTheProxyTestFreesEverythingAndFails) {
    ASSERT_TRUE(m_flipbook.Allocate(RC(), 2, kFramebufferSize, kFramebufferSize));
    // A 2^20 by 2^20 request fails the texture size check and takes the two frames already
    // allocated with it, clearing count, size and the enabled state.
    EXPECT_FALSE(m_flipbook.Allocate(RC(), 2, 1 << 20, 1 << 20));
    EXPECT_EQ(m_flipbook.GetFrameCount(), 0);
    EXPECT_EQ(m_flipbook.GetWidth(), 0);
    EXPECT_EQ(m_flipbook.GetHeight(), 0);
    EXPECT_FALSE(m_flipbook.IsEnabled());
    // Nonsense sizes fail the same way.
    EXPECT_FALSE(m_flipbook.Allocate(RC(), 2, -4, 8));
    EXPECT_FALSE(m_flipbook.Allocate(RC(), -1, 8, 8));
    EXPECT_EQ(m_flipbook.GetFrameCount(), 0);
}

TEST_F(FlipbookGL, OnlyAContextWithoutStereoCanHostTheFlipbook) {
    StereoContext stereo;
    // A stereo context is refused by both the support check and Enable, and a null context by
    // either support check.
    EXPECT_FALSE(VTFlipbookAnimation::IsSupported(&stereo));
    EXPECT_FALSE(m_flipbook.Enable(&stereo, true));
    EXPECT_FALSE(m_flipbook.IsEnabled());
    EXPECT_FALSE(VTFlipbookAnimation::IsSupported(nullptr));
    EXPECT_FALSE(VTIsFBOSupported(nullptr));

    // On the fixture's context Enable works with no frames allocated, and Enable with false
    // returns true while switching the flipbook off.
    EXPECT_TRUE(m_flipbook.Enable(RC(), true));
    EXPECT_TRUE(m_flipbook.IsEnabled());
    EXPECT_TRUE(m_flipbook.Enable(RC(), false));
    EXPECT_FALSE(m_flipbook.IsEnabled());
}

TEST_F(FlipbookGL, FramesAreStoredForTheirVersionAndIndicesOutsideAreRefused) {
    ASSERT_TRUE(m_flipbook.Allocate(RC(), 2, kFramebufferSize, kFramebufferSize));
    // Freshly allocated frames are out of date, so not even version 0 counts as stored.
    EXPECT_FALSE(m_flipbook.IsFrameStored(0, 0));  // allocated out of date
    Record(0, 5);
    // A frame recorded at version 5 counts as stored for any version up to 5 and not for 6.
    EXPECT_TRUE(m_flipbook.IsFrameStored(0, 4));
    EXPECT_TRUE(m_flipbook.IsFrameStored(0, 5));
    EXPECT_FALSE(m_flipbook.IsFrameStored(0, 6));
    EXPECT_FALSE(m_flipbook.IsFrameStored(1, 0));

    // -1, the frame count itself (2) and a far index are each refused by all four index-taking
    // calls.
    for (int index : {-1, 2, 1000}) {
        EXPECT_FALSE(m_flipbook.IsFrameStored(index, 0)) << index;
        EXPECT_FALSE(m_flipbook.SetFrameDirty(index, true)) << index;
        EXPECT_FALSE(m_flipbook.BeginRecord(RC(), index, 1)) << index;
        EXPECT_FALSE(m_flipbook.Replay(RC(), index, true)) << index;
    }
    // The dirty flag hides the stored version without erasing it: clearing the flag makes version
    // 5 stored again, while InvalidateAll drops it.
    EXPECT_TRUE(m_flipbook.SetFrameDirty(0, true));
    EXPECT_FALSE(m_flipbook.IsFrameStored(0, 5));
    EXPECT_TRUE(m_flipbook.SetFrameDirty(0, false));
    EXPECT_TRUE(m_flipbook.IsFrameStored(0, 5));
    m_flipbook.InvalidateAll();
    EXPECT_FALSE(m_flipbook.IsFrameStored(0, 5));
}

TEST_F(FlipbookGL, AFailedRecordingLeavesTheFrameOutOfDate) {
    ASSERT_TRUE(m_flipbook.Allocate(RC(), 1, kFramebufferSize, kFramebufferSize));
    ASSERT_TRUE(m_flipbook.BeginRecord(RC(), 0, 3));
    DrawScene();
    // EndRecord with true still returns true but discards what was drawn, so the frame is not
    // stored for version 3.
    EXPECT_TRUE(m_flipbook.EndRecord(RC(), true));
    EXPECT_FALSE(m_flipbook.IsFrameStored(0, 3));
    ASSERT_TRUE(m_flipbook.BeginRecord(RC(), 0, 3));
    // After a cancelled recording the frame is not stored for any version, and the window's
    // framebuffer is bound again.
    EXPECT_TRUE(m_flipbook.CancelRecord(RC()));
    EXPECT_FALSE(m_flipbook.IsFrameStored(0, 0));
    EXPECT_EQ(FramebufferBinding(), 0);
}

TEST_F(FlipbookGL, AFrameCountOfZeroFreesEverything) {
    ASSERT_TRUE(m_flipbook.Allocate(RC(), 2, kFramebufferSize, kFramebufferSize));
    // Growing from 2 to 4 frames keeps the frame size; a count of 0 then clears the size and the
    // enabled state like a failed Allocate.
    ASSERT_TRUE(m_flipbook.SetFrameCount(RC(), 4));
    EXPECT_EQ(m_flipbook.GetFrameCount(), 4);
    EXPECT_EQ(m_flipbook.GetWidth(), kFramebufferSize);
    EXPECT_TRUE(m_flipbook.SetFrameCount(RC(), 0));
    EXPECT_EQ(m_flipbook.GetFrameCount(), 0);
    EXPECT_EQ(m_flipbook.GetWidth(), 0);
    EXPECT_FALSE(m_flipbook.IsEnabled());
}

TEST_F(FlipbookGL, BindingABoundFramebufferKeepsTheEarlierSavedBinding) {
    VTFrameBufferObject a, b;
    ASSERT_TRUE(a.Create(RC()));
    ASSERT_TRUE(b.Create(RC()));
    // a is bound over the window's framebuffer, so it saves 0; b, bound over a, saves a's name.
    ASSERT_TRUE(a.Bind(RC()));
    EXPECT_EQ(a.GetSavedBinding(), 0u);
    ASSERT_TRUE(b.Bind(RC()));
    EXPECT_EQ(b.GetSavedBinding(), a.GetName());
    EXPECT_TRUE(b.IsBound());
    // Binding b again while it is already bound keeps a as the saved binding instead of saving b
    // itself, so the Unbind with true goes back to a.
    ASSERT_TRUE(b.Bind(RC()));
    EXPECT_EQ(b.GetSavedBinding(), a.GetName());
    ASSERT_TRUE(b.Unbind(RC(), true));
    EXPECT_EQ(FramebufferBinding(), static_cast<GLint>(a.GetName()));
    // Unbinding a with false leaves the window's framebuffer bound.
    ASSERT_TRUE(a.Unbind(RC(), false));
    EXPECT_EQ(FramebufferBinding(), 0);
    EXPECT_TRUE(a.Delete(RC()));
    EXPECT_TRUE(b.Delete(RC()));
    // Deleting an object already deleted still returns true and leaves its name 0.
    EXPECT_TRUE(a.Delete(RC()));  // nothing left to delete
    EXPECT_EQ(a.GetName(), 0u);

    // Without a context nothing is done.
    VTFrameBufferObject c;
    // With a null context neither object is created; on the real context the 8 by 8 render buffer
    // gets a non-zero name.
    EXPECT_FALSE(c.Create(nullptr));
    VTRenderBufferObject depth;
    EXPECT_FALSE(depth.Create(nullptr, 8, 8));
    EXPECT_TRUE(depth.Create(RC(), 8, 8));
    EXPECT_NE(depth.GetName(), 0u);
    EXPECT_TRUE(depth.Delete(RC()));
}

TEST_F(FlipbookGL, ARecordedFrameReplaysTheSamePixelsAndTheIndicatorBlinks) {
    ASSERT_TRUE(m_flipbook.Allocate(RC(), 2, kFramebufferSize, kFramebufferSize));
    Record(0, 1);
    Record(1, 1);
    // Recording puts the window's framebuffer back after each frame.
    EXPECT_EQ(FramebufferBinding(), 0);

    // What the scene looks like drawn directly.
    DrawScene();
    // glFinish before each read so the pixels read are those of completed drawing.
    glFinish();
    // Reference picture of the scene drawn straight into the window.
    const std::vector<unsigned char> direct = m_gl.ReadPixels();

    ClearWindowBlack();
    glColor3ub(0, 255, 0);  // the replay must not take the current colour
    // With false the frame is drawn without the indicator, so the whole window must equal the
    // direct drawing.
    ASSERT_TRUE(m_flipbook.Replay(RC(), 0, false));
    EXPECT_EQ(FramebufferBinding(), 0);
    glFinish();
    EXPECT_EQ(m_gl.ReadPixels(), direct);
    // (10, 10) lies in the red left half, (50, 10) in the blue right half.
    EXPECT_EQ(m_gl.Pixel(10, 10), (vorntest::RGB{255, 0, 0}));
    EXPECT_EQ(m_gl.Pixel(50, 10), (vorntest::RGB{0, 0, 255}));

    // The indicator sits in the upper right corner, 19 pixels in.
    const int ix = kFramebufferSize - 19 + 7, iy = kFramebufferSize - 19 + 7;
    // Frame 0 replayed with the indicator drawn over it.
    ASSERT_TRUE(m_flipbook.Replay(RC(), 0, true));
    glFinish();
    const vorntest::RGB even = m_gl.Pixel(ix, iy);
    const vorntest::RGB corner = m_gl.Pixel(kFramebufferSize - 19, kFramebufferSize - 19);
    // Frame 1 with the indicator: the icon pixel differs between the even and the odd frame index,
    // the even one with more red.
    ASSERT_TRUE(m_flipbook.Replay(RC(), 1, true));
    glFinish();
    const vorntest::RGB odd = m_gl.Pixel(ix, iy);
    EXPECT_NE(even, (vorntest::RGB{0, 0, 255}));
    EXPECT_NE(odd, (vorntest::RGB{0, 0, 255}));
    EXPECT_NE(even, odd);
    EXPECT_GT(even.r, odd.r);
    // The icon's corners are transparent.
    EXPECT_EQ(corner, (vorntest::RGB{0, 0, 255}));
    // Outside the icon the frame is unchanged.
    EXPECT_EQ(m_gl.Pixel(10, 10), (vorntest::RGB{255, 0, 0}));
}

TEST_F(FlipbookGL, TexturesKeepTheirBindingRules) {
    VTTextureParameters parameters;
    VTFlipbookAnimTexture texture;
    EXPECT_FALSE(texture.IsAllocated());
    EXPECT_TRUE(texture.IsOutOfDate());
    ASSERT_TRUE(texture.Create(16, 8, parameters));
    int w = 0, h = 0;
    texture.GetSize(&w, &h);
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 8);
    EXPECT_FALSE(texture.IsBound());  // creation restores the binding
    GLuint other = 0;
    glGenTextures(1, &other);
    glBindTexture(GL_TEXTURE_2D, other);
    EXPECT_TRUE(texture.Bind());
    EXPECT_TRUE(texture.IsBound());
    EXPECT_TRUE(texture.Unbind(true));
    GLint binding = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &binding);
    EXPECT_EQ(binding, static_cast<GLint>(other));
    EXPECT_TRUE(texture.Delete());
    EXPECT_FALSE(texture.IsAllocated());
    EXPECT_EQ(texture.GetWidth(), 0);
    EXPECT_FALSE(texture.Create(1 << 20, 1 << 20, parameters));
    glDeleteTextures(1, &other);
}

}  // namespace
