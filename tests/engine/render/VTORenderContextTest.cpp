// Off-screen render contexts (p-buffer and bitmap forms) without any display,
// and the per-thread current context.
#include "VTORenderContextWin.h"

#include "GLTestSupport.h"
#include "VTOAlloc.h"
#include "VTOGLExtensions.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Every test here runs without an X display, as on a build machine.
class OffscreenContext : public ::testing::Test {
protected:
    // DISPLAY is saved and removed here, then restored in TearDown, so every context is made
    // without an X display.
    void SetUp() override {
        const char* display = getenv("DISPLAY");
        m_hadDisplay = display != nullptr;
        if (display) m_display = display;
        unsetenv("DISPLAY");
        // The failures provoked here are checked, not logged.
        m_logging = VTGetErrorLogging();
        VTSetErrorLogging(false);
    }
    void TearDown() override {
        // Releasing here means the next test starts with nothing current on this thread.
        VTReleaseCurrentRenderContext();
        if (m_hadDisplay) setenv("DISPLAY", m_display.c_str(), 1);
        VTSetErrorLogging(m_logging);
    }

    // Channels given as 0..255 are scaled to floats, so a read-back returns the same bytes. For
    // example, 128 becomes about 0.502 and reads back as 128. The depth buffer is cleared too.
    static void Clear(int r, int g, int b) {
        glClearColor(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

private:
    bool m_hadDisplay = false;
    bool m_logging = true;
    std::string m_display;
};

// The holder's error is copied out and its text returned. It serves as the failure message for
// creation asserts.
std::string ErrorMessage(VTErrorBase& holder) {
    VTError error;
    holder.GetError(error);
    return error.GetMessage().GetStr();
}

}  // namespace

TEST_F(OffscreenContext, SmallPBufferIsValidOffscreenAndClearsExactly) {
    ASSERT_EQ(nullptr, getenv("DISPLAY"));
    VTRenderContextWin rc;
    EXPECT_FALSE(rc.IsValid());
    EXPECT_STREQ("VTRenderContext", rc.GetClassTag());  // cut to 15 characters

    ASSERT_TRUE(rc.CreatePBuffer(64, 64)) << ErrorMessage(rc);
    EXPECT_TRUE(rc.IsValid());
    EXPECT_TRUE(rc.IsOffscreen());
    EXPECT_FALSE(rc.IsDoubleBuffered());
    EXPECT_FALSE(rc.IsStereo());
    EXPECT_GT(rc.GetPixelFormatIndex(), 0);
    EXPECT_TRUE(rc.IsWindowValid());
    ASSERT_NE(nullptr, rc.GetDeviceContext());
    // The device context behind a p-buffer reports the p-buffer kind.
    EXPECT_EQ(VTDeviceContext::VT_DC_PBUFFER, rc.GetDeviceContext()->GetKind());

    // Nothing is current right after creation.
    EXPECT_EQ(nullptr, VTGetCurrentRenderContext());
    EXPECT_FALSE(rc.IsCurrent());
    ASSERT_TRUE(rc.MakeCurrent());
    EXPECT_EQ(&rc, VTGetCurrentRenderContext());
    EXPECT_TRUE(rc.IsCurrent());
    EXPECT_TRUE(rc.MakeCurrent());  // already current: nothing to do

    // A second creation on a valid context is refused without an error.
    EXPECT_FALSE(rc.CreatePBuffer(64, 64));
    // 64 pixels × 3 bytes = 192 bytes per row, already a multiple of 4, so the buffer has no
    // padding.
    unsigned char bits[64 * 3 * 64];
    VTDeviceContext memoryDC;
    memoryDC.SelectBitmap(bits, 64, 64, 24);
    EXPECT_FALSE(rc.Create(&memoryDC, 32, 24));
    EXPECT_EQ(0, rc.GetErrorCode());
    EXPECT_TRUE(rc.IsValid());
    EXPECT_EQ(&rc, VTGetCurrentRenderContext());

    Clear(10, 128, 250);
    GLint viewport[4] = {0, 0, 0, 0};
    // The viewport after MakeCurrent matches the 64×64 p-buffer.
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(64, viewport[2]);
    EXPECT_EQ(64, viewport[3]);
    std::vector<unsigned char> pixels(64 * 64 * 4);
    // Every pixel's R, G and B must match the clear colour; alpha is not checked.
    glReadPixels(0, 0, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    for (size_t i = 0; i < pixels.size(); i += 4) {
        ASSERT_EQ(10, pixels[i]) << i;
        ASSERT_EQ(128, pixels[i + 1]) << i;
        ASSERT_EQ(250, pixels[i + 2]) << i;
    }
    EXPECT_FALSE(rc.GetRendererString().IsEmpty());
    EXPECT_FALSE(rc.GetVendorString().IsEmpty());
    rc.SwapBuffers(true);  // single-buffered: finishes
}

namespace {
// SetVersionFromString is exposed so that version parsing can be tested without a driver.
class VersionProbe : public VTRenderContextWin {
public:
    using VTRenderContext::SetVersionFromString;
};

// This resolver fails only for glUseProgram and forwards every other name.
VTGLProc ResolverWithoutUseProgram(const char* name) {
    return strcmp(name, "glUseProgram") == 0 ? nullptr : VTGetGLProcAddress(name);
}
}  // namespace

// Text without a minor number after a dot ("4", "", "3.") falls back to 1.0. A third component, as
// in "2.1.2", is ignored, and "10.2" shows a major of more than one digit.
TEST(VTRenderContext, VersionFromTheVersionText) {
    struct Case {
        const char* text;
        VTuint major, minor;
    } cases[] = {
        {"2.1.2", 2, 1}, {"4.6.0", 4, 6}, {"1.5", 1, 5}, {"10.2", 10, 2}, {"4", 1, 0}, {"", 1, 0}, {"3.", 1, 0},
    };
    VersionProbe rc;
    for (const Case& c : cases) {
        rc.SetVersionFromString(c.text);
        EXPECT_EQ(c.major, rc.GetMajorVersion()) << c.text;
        EXPECT_EQ(c.minor, rc.GetMinorVersion()) << c.text;
    }
    rc.SetVersionFromString("2.1");
    // The major number is compared first: 2.1 is at least 1.2. The minor number decides only at
    // equal majors, and the comparison is inclusive.
    EXPECT_TRUE(rc.IsVersionAtLeast(1, 2));
    EXPECT_TRUE(rc.IsVersionAtLeast(2, 0));
    EXPECT_TRUE(rc.IsVersionAtLeast(2, 1));
    EXPECT_FALSE(rc.IsVersionAtLeast(2, 2));
    EXPECT_FALSE(rc.IsVersionAtLeast(3, 0));
}

TEST_F(OffscreenContext, SoftwareRendererReportsItsCapabilities) {
    VTRenderContextWin rc;
    ASSERT_TRUE(rc.CreatePBuffer(16, 16)) << ErrorMessage(rc);
    VTOGLExtensions* ext = rc.GetExtensions();
    ASSERT_NE(nullptr, ext);
    EXPECT_TRUE(ext->IsLoaded());
    EXPECT_TRUE(ext->IsGL12());
    EXPECT_TRUE(ext->IsGL20());
    EXPECT_TRUE(ext->IsVBOSupported());
    EXPECT_TRUE(ext->IsFBOSupported());
    EXPECT_TRUE(ext->IsPBufferSupported());
    EXPECT_TRUE(rc.IsVersionAtLeast(1, 2));
    EXPECT_TRUE(rc.IsVersionAtLeast(2, 0));
    // Asking for exactly the reported version passes; one minor or one major higher fails.
    EXPECT_TRUE(rc.IsVersionAtLeast(rc.GetMajorVersion(), rc.GetMinorVersion()));
    EXPECT_FALSE(rc.IsVersionAtLeast(rc.GetMajorVersion(), rc.GetMinorVersion() + 1));
    EXPECT_FALSE(rc.IsVersionAtLeast(rc.GetMajorVersion() + 1, 0));

    // The version the context read agrees with its version string.
    ASSERT_TRUE(rc.MakeCurrent());
    VTuint major = 0, minor = 0;
    // The version string is parsed separately to check that the stored numbers came from it.
    ASSERT_TRUE(VTParseGLVersion(rc.GetVersionString().GetStr(), &major, &minor));
    EXPECT_EQ(major, rc.GetMajorVersion());
    EXPECT_EQ(minor, rc.GetMinorVersion());

    // The loaded entry points work in the context: a buffer object round trip.
    GLuint buffer = 0;
    // Generating, binding, checking and deleting a buffer must raise no GL error.
    ext->glGenBuffersARB(1, &buffer);
    EXPECT_NE(0u, buffer);
    ext->glBindBufferARB(GL_ARRAY_BUFFER_ARB, buffer);
    EXPECT_EQ(GL_TRUE, ext->glIsBufferARB(buffer));
    ext->glDeleteBuffersARB(1, &buffer);
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());

    // The same driver through a resolver that lacks one OpenGL 2.0 name: the
    // whole 2.0 group is null, the older groups stay.
    VTOGLExtensions partial;
    partial.Load(ResolverWithoutUseProgram);
    EXPECT_FALSE(partial.IsGL20());
    // A group's entry points occupy a contiguous range starting at GetGroupFirst. Every slot in
    // the 2.0 range must be null, not just glUseProgram's.
    const int first20 = VTOGLExtensions::GetGroupFirst(VT_GLX_GROUP_GL20);
    for (int i = first20; i < first20 + VTOGLExtensions::GetGroupSize(VT_GLX_GROUP_GL20); i++)
        EXPECT_EQ(nullptr, partial.GetEntryPoint(i)) << VTOGLExtensions::GetEntryPointName(i);
    EXPECT_TRUE(partial.IsGL12() && partial.IsGL13() && partial.IsGL14() && partial.IsGL15());
    EXPECT_NE(nullptr, partial.GetEntryPoint(VTOGLExtensions::FindEntryPoint("glBindBuffer")));
    // With its entry point null, glCreateProgram still returns 0 instead of failing.
    EXPECT_EQ(0u, partial.glCreateProgram());
    EXPECT_TRUE(partial.IsVBOSupported() && partial.IsFBOSupported());
}

TEST_F(OffscreenContext, MissingEntryPointTableLeavesTheContextWorking) {
    // Skipping 0: the table itself is not allocated; skipping 1: its entries.
    for (int skip : {0, 1}) {
        SCOPED_TRACE(skip);
        // Allocation failure is switched on only while the context is constructed, and switched
        // off before CreatePBuffer. Only the constructor's allocations can fail.
        VTTestSetAllocFailures(1, skip);
        VTRenderContextWin rc;
        VTTestSetAllocFailures(0);
        ASSERT_TRUE(rc.CreatePBuffer(8, 8)) << ErrorMessage(rc);
        ASSERT_NE(nullptr, rc.GetExtensions());
        EXPECT_FALSE(rc.GetExtensions()->IsLoaded());
        EXPECT_FALSE(rc.GetExtensions()->IsGL12());
        // An unloaded table answers -1 for a uniform location.
        EXPECT_EQ(-1, rc.GetExtensions()->glGetUniformLocation(1, "u"));
        // The version check still passes without the table, and drawing still works, as the blue
        // byte checks.
        EXPECT_TRUE(rc.IsVersionAtLeast(2, 0));
        ASSERT_TRUE(rc.MakeCurrent());
        Clear(7, 8, 9);
        unsigned char pixel[4] = {0, 0, 0, 0};
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        EXPECT_EQ(9, pixel[2]);
    }
}

TEST_F(OffscreenContext, PBufferHasExactlyTheSizeAskedAndCanBeMadeAgain) {
    VTRenderContextWin rc;
    for (int round = 0; round < 2; round++) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(rc.CreatePBuffer(300, 200)) << ErrorMessage(rc);
        // Creating a context never makes it current.
        EXPECT_EQ(nullptr, VTGetCurrentRenderContext());
        EXPECT_EQ(300, rc.GetDeviceContext()->GetWidth());
        EXPECT_EQ(200, rc.GetDeviceContext()->GetHeight());

        ASSERT_TRUE(rc.MakeCurrent());
        GLint viewport[4] = {0, 0, 0, 0};
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(300, viewport[2]);
        EXPECT_EQ(200, viewport[3]);
        Clear(0, 255, 0);
        unsigned char corner[4] = {0, 0, 0, 0};
        // The top-right pixel (299,199) is read to show that the clear covers the whole 300×200
        // surface.
        glReadPixels(299, 199, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, corner);
        EXPECT_EQ(255, corner[1]);

        // Destroying the current context leaves nothing current.
        rc.Destroy();
        EXPECT_FALSE(rc.IsValid());
        EXPECT_EQ(0, rc.GetPixelFormatIndex());
        EXPECT_EQ(nullptr, rc.GetDeviceContext());
        EXPECT_EQ(nullptr, VTGetCurrentRenderContext());
    }
}

TEST_F(OffscreenContext, FailedPBufferLeavesNothingBehind) {
    struct Case {
        int width, height;
        const char* message;
    } cases[] = {
        // Beyond the driver's largest pbuffer: a smaller one would be granted.
        {100000, 64, "Created p-buffer dimensions differ from requested."},
        {64, 100000, "Created p-buffer dimensions differ from requested."},
        {0, 64, "Creation of p-buffer failed."},
        {64, -5, "Creation of p-buffer failed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        VTRenderContextWin rc;
        EXPECT_FALSE(rc.CreatePBuffer(c.width, c.height));
        // Every failure here gives code 1904 and a message that starts with the case's text and
        // includes the error code.
        EXPECT_EQ(1904, rc.GetErrorCode());
        EXPECT_EQ(0u, ErrorMessage(rc).find(c.message)) << ErrorMessage(rc);
        EXPECT_NE(std::string::npos, ErrorMessage(rc).find("(error code: "));
        EXPECT_FALSE(rc.IsValid());
        EXPECT_EQ(nullptr, rc.GetDeviceContext());
        EXPECT_EQ(nullptr, VTGetCurrentRenderContext());

        // The same object is created afterwards.
        rc.ClearError();
        EXPECT_TRUE(rc.CreatePBuffer(32, 32)) << ErrorMessage(rc);
    }
}

TEST_F(OffscreenContext, CurrentContextIsTrackedPerThread) {
    vorntest::OffscreenGL a(8, 8, false), b(8, 8, false);
    ASSERT_TRUE(a.IsValid() && b.IsValid());

    ASSERT_TRUE(a.MakeCurrent());
    ASSERT_TRUE(b.MakeCurrent());  // releases a first
    EXPECT_FALSE(a.Context().IsCurrent());
    EXPECT_EQ(&b.Context(), VTGetCurrentRenderContext());

    a.Context().DoneCurrent();  // not current: nothing happens
    EXPECT_EQ(&b.Context(), VTGetCurrentRenderContext());

    // Another thread has its own slot.
    VTRenderContext* seenByThread = &a.Context();
    bool threadMadeCurrent = false;
    std::thread other([&] {
        seenByThread = VTGetCurrentRenderContext();
        threadMadeCurrent = a.MakeCurrent() && VTGetCurrentRenderContext() == &a.Context();
        VTReleaseCurrentRenderContext();
    });
    other.join();
    EXPECT_EQ(nullptr, seenByThread);
    EXPECT_TRUE(threadMadeCurrent);
    // The other thread's make-current and release leave this thread's current context, b,
    // untouched.
    EXPECT_EQ(&b.Context(), VTGetCurrentRenderContext());

    VTReleaseCurrentRenderContext();
    EXPECT_EQ(nullptr, VTGetCurrentRenderContext());
    EXPECT_FALSE(b.Context().IsCurrent());
    VTReleaseCurrentRenderContext();  // none current: nothing happens
}

TEST_F(OffscreenContext, FixtureReadsPixelsBottomRowFirst) {
    // Built with only its size, the fixture is current at once.
    vorntest::OffscreenGL gl(4, 3);
    ASSERT_TRUE(gl.IsValid());
    EXPECT_EQ(&gl.Context(), VTGetCurrentRenderContext());
    Clear(1, 2, 3);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 4, 1);
    Clear(200, 100, 50);
    glDisable(GL_SCISSOR_TEST);

    // Rows come back as packed RGB with 12 bytes each and the bottom row first. Byte 0 is the R of
    // (0,0), which is 200. Byte 11 is the B of (3,0), which is 50. Byte 12 starts row y=1, which
    // has R 1.
    std::vector<unsigned char> pixels = gl.ReadPixels();
    ASSERT_EQ(4u * 3u * 3u, pixels.size());
    EXPECT_EQ(200, pixels[0]);
    EXPECT_EQ(50, pixels[11]);
    EXPECT_EQ(1, pixels[12]);
    EXPECT_EQ((vorntest::RGB{200, 100, 50}), gl.Pixel(3, 0));
    EXPECT_EQ((vorntest::RGB{1, 2, 3}), gl.Pixel(0, 2));
    // A pixel outside the 4-pixel width reads as black.
    EXPECT_EQ((vorntest::RGB{0, 0, 0}), gl.Pixel(4, 0));
}

TEST_F(OffscreenContext, BitmapFormHandsThePictureToTheBitmap) {
    // 5 pixels of 3 bytes: rows of 15 bytes padded to 16.
    const int width = 5, height = 3;
    const size_t stride = 16;
    for (int direction : {1, -1}) {
        SCOPED_TRACE(direction > 0 ? "bottom-up" : "top-down");
        // Filling with 0xEE makes any byte the swap did not write stand out.
        std::vector<unsigned char> bits(stride * height, 0xEE);
        VTDeviceContext memoryDC;
        // A negative height selects a top-down bitmap; the row stride stays 16 either way.
        memoryDC.SelectBitmap(bits.data(), width, direction * height, 24);
        ASSERT_EQ(stride, memoryDC.GetRowStride());

        VTRenderContextWin rc;
        ASSERT_TRUE(rc.Create(&memoryDC, 32, 24)) << ErrorMessage(rc);
        EXPECT_TRUE(rc.IsValid());
        EXPECT_TRUE(rc.IsOffscreen());
        EXPECT_FALSE(rc.IsDoubleBuffered());
        EXPECT_EQ(&memoryDC, rc.GetDeviceContext());
        EXPECT_EQ(nullptr, VTGetCurrentRenderContext());
        // A second Create on the valid context fails but sets no error.
        EXPECT_FALSE(rc.Create(&memoryDC, 32, 24));
        EXPECT_EQ(0, rc.GetErrorCode());

        ASSERT_TRUE(rc.MakeCurrent());
        Clear(10, 20, 30);
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, width, 1);
        Clear(200, 100, 50);  // the bottom row
        glDisable(GL_SCISSOR_TEST);
        // The swap copies the picture into the bitmap and leaves the context current.
        rc.SwapBuffers(false);
        EXPECT_TRUE(rc.IsCurrent());

        // The bottom row comes first in a bottom-up bitmap; pixels are B, G, R.
        const unsigned char* bottom = &bits[direction > 0 ? 0 : stride * (height - 1)];
        const unsigned char* top = &bits[direction > 0 ? stride * (height - 1) : 0];
        for (int x = 0; x < width; x++) {
            EXPECT_EQ(50, bottom[3 * x]);
            EXPECT_EQ(100, bottom[3 * x + 1]);
            EXPECT_EQ(200, bottom[3 * x + 2]);
            EXPECT_EQ(30, top[3 * x]);
            EXPECT_EQ(20, top[3 * x + 1]);
            EXPECT_EQ(10, top[3 * x + 2]);
        }
        // Byte 15 of each row is the padding byte and must still hold 0xEE.
        for (int y = 0; y < height; y++) EXPECT_EQ(0xEE, bits[stride * y + 15]) << "padding of row " << y;

        // Swapping while not current still hands the picture over.
        Clear(1, 2, 3);
        rc.DoneCurrent();
        rc.SwapBuffers(false);
        EXPECT_EQ(3, bits[0]);
        EXPECT_EQ(nullptr, VTGetCurrentRenderContext());

        // Created again on the same bitmap after Destroy.
        rc.Destroy();
        EXPECT_FALSE(rc.IsValid());
        EXPECT_TRUE(rc.Create(&memoryDC, 32, 24)) << ErrorMessage(rc);

        // A target that has a pixel format keeps it, whatever format is given.
        const int kept = memoryDC.GetPixelFormat();
        ASSERT_GT(kept, 0);
        rc.Destroy();
        EXPECT_TRUE(rc.DoCreate(&memoryDC, kept == 1 ? 2 : 1)) << ErrorMessage(rc);
        EXPECT_EQ(kept, rc.GetPixelFormatIndex());
        EXPECT_EQ(kept, memoryDC.GetPixelFormat());
        rc.Destroy();
    }
}

TEST_F(OffscreenContext, DoCreateKeepsTheContextItAlreadyMade) {
    unsigned char bits[4 * 4 * 3];
    VTDeviceContext memoryDC;
    memoryDC.SelectBitmap(bits, 4, 4, 24);
    const int format = VTChooseOffscreenPixelFormat();
    ASSERT_GT(format, 0);

    // DoCreate alone makes a context no creation form has taken over yet; a
    // second DoCreate must not overwrite (and lose) it.
    VTRenderContextWin rc;
    ASSERT_TRUE(rc.DoCreate(&memoryDC, format)) << ErrorMessage(rc);
    EXPECT_FALSE(rc.DoCreate(&memoryDC, format));
    EXPECT_EQ(0, rc.GetErrorCode());
    EXPECT_FALSE(rc.Create(&memoryDC, 32, 24));

    // Destroy releases it, and the object is made again.
    rc.Destroy();
    // Destroy resets the pixel format index to 0.
    EXPECT_EQ(0, rc.GetPixelFormatIndex());
    EXPECT_TRUE(rc.Create(&memoryDC, 32, 24)) << ErrorMessage(rc);
    EXPECT_TRUE(rc.IsValid());
}

TEST_F(OffscreenContext, BitmapFormWritesNothingIntoABitmapSelectedSince) {
    unsigned char bits[4 * 4 * 3];
    VTDeviceContext memoryDC;
    memoryDC.SelectBitmap(bits, 4, 4, 24);
    VTRenderContextWin rc;
    ASSERT_TRUE(rc.Create(&memoryDC, 32, 24)) << ErrorMessage(rc);
    ASSERT_TRUE(rc.MakeCurrent());
    Clear(10, 20, 30);

    // The caller selects a 16-bit bitmap of the same size into its DC: rows of
    // 8 bytes that have no room for 3-byte pixels.
    for (int bitCount : {16, 8, 1}) {
        SCOPED_TRACE(bitCount);
        // Rows take (4·bitCount+31)/32·4 bytes: 8 bytes for 16 bits, and 4 bytes for both 8 bits
        // and 1 bit. Each row has 4 of them.
        std::vector<unsigned char> small(static_cast<size_t>(4) * ((4 * bitCount + 31) / 32 * 4), 0xEE);
        memoryDC.SelectBitmap(small.data(), 4, 4, bitCount);
        ASSERT_EQ(small.size(), memoryDC.GetRowStride() * 4);
        // The swap after the reselection must leave every byte at 0xEE and keep the context
        // current.
        rc.SwapBuffers(false);
        for (unsigned char b : small) EXPECT_EQ(0xEE, b);
    }
    EXPECT_TRUE(rc.IsCurrent());
}

TEST_F(OffscreenContext, BitmapSwapThatCannotReadLeavesTheCallersContextCurrent) {
    unsigned char bits[4 * 4 * 3];
    VTDeviceContext memoryDC;
    memoryDC.SelectBitmap(bits, 4, 4, 24);
    VTRenderContextWin rc;
    ASSERT_TRUE(rc.Create(&memoryDC, 32, 24)) << ErrorMessage(rc);
    vorntest::OffscreenGL caller(8, 8);
    ASSERT_TRUE(caller.Context().IsCurrent());

    // While another thread holds the bitmap context, this thread cannot make
    // it current to read its picture; its own context stays current.
    std::mutex mutex;
    std::condition_variable changed;
    int step = 0;
    bool heldByThread = false;
    // The holder makes rc current, announces step 1, and keeps rc until step 2 arrives.
    std::thread holder([&] {
        heldByThread = rc.MakeCurrent();
        std::unique_lock<std::mutex> lock(mutex);
        step = 1;
        changed.notify_all();
        changed.wait(lock, [&] { return step == 2; });
        rc.DoneCurrent();
    });
    {
        std::unique_lock<std::mutex> lock(mutex);
        // Waiting for step 1 ensures rc is held on the other thread before SwapBuffers runs.
        changed.wait(lock, [&] { return step == 1; });
    }
    ASSERT_TRUE(heldByThread);
    // The swap cannot make rc current on this thread, so the caller's context must remain the
    // current one.
    rc.SwapBuffers(false);
    EXPECT_EQ(&caller.Context(), VTGetCurrentRenderContext());
    EXPECT_TRUE(caller.Context().IsCurrent());
    {
        // Setting step 2 lets the holder release rc and finish.
        std::lock_guard<std::mutex> lock(mutex);
        step = 2;
    }
    changed.notify_all();
    holder.join();
}

TEST_F(OffscreenContext, BitmapFormRefusesWhatItCannotDrawInto) {
    unsigned char bits[64];
    VTDeviceContext noBits, shallow, empty, window;
    noBits.SelectBitmap(nullptr, 4, 4, 24);
    shallow.SelectBitmap(bits, 4, 4, 16);
    empty.SelectBitmap(bits, 0, 4, 24);
    window.SetWindow(nullptr, 1);
    // Five targets are refused: null bits, a 16-bit bitmap, zero width, a window, and a null
    // device context. Each gives code 1905 and the same message.
    for (VTDeviceContext* dc : {&noBits, &shallow, &empty, &window, static_cast<VTDeviceContext*>(nullptr)}) {
        VTRenderContextWin rc;
        EXPECT_FALSE(rc.Create(dc, 32, 24));
        EXPECT_EQ(1905, rc.GetErrorCode());
        EXPECT_EQ("Failed to choose a pixel format for offscreen rendering.", ErrorMessage(rc));
        EXPECT_FALSE(rc.IsValid());
    }

    // A format the target cannot take is refused when it is set.
    unsigned char more[4 * 4 * 3];
    VTDeviceContext memoryDC;
    memoryDC.SelectBitmap(more, 4, 4, 24);
    VTRenderContextWin rc;
    // An index the target cannot take fails with code 1903 and leaves the device context without a
    // format (0).
    EXPECT_FALSE(rc.DoCreate(&memoryDC, 1000000));
    EXPECT_EQ(1903, rc.GetErrorCode());
    EXPECT_EQ("Failed to set the specified pixel format", ErrorMessage(rc));
    EXPECT_EQ(0, memoryDC.GetPixelFormat());
    EXPECT_FALSE(rc.IsValid());
}

TEST_F(OffscreenContext, ContextWithoutCreationAnswersSafely) {
    VTRenderContextWin rc;
    // Auto-delete is on by default.
    EXPECT_TRUE(rc.GetAutoDelete());
    rc.SetAutoDelete(false);
    EXPECT_FALSE(rc.GetAutoDelete());
    EXPECT_FALSE(rc.IsValid());
    EXPECT_FALSE(rc.IsWindowValid());
    EXPECT_FALSE(rc.IsOffscreen());
    EXPECT_FALSE(rc.IsCurrent());
    // Before creation the version reads as 1.0 and the extension table is present but unloaded.
    EXPECT_EQ(1u, rc.GetMajorVersion());
    EXPECT_EQ(0u, rc.GetMinorVersion());
    EXPECT_FALSE(rc.GetExtensions()->IsLoaded());
    // MakeCurrent on an uncreated context fails with code 1906.
    EXPECT_FALSE(rc.MakeCurrent());
    EXPECT_EQ(1906, rc.GetErrorCode());
    EXPECT_EQ(nullptr, VTGetCurrentRenderContext());
    // SwapBuffers, DoneCurrent and Destroy on an uncreated context must simply return.
    rc.SwapBuffers(true);
    rc.DoneCurrent();
    rc.Destroy();
}
