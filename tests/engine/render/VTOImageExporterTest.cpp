// The image and animation exporters on a small scene drawn off screen: the
// image size and its limits, re-attaching at a new size, the bitmap form for a
// context without p-buffers, captures into RGB and RGBA images, what
// detaching gives back, the bitmap form's BMP read by Pillow, and image
// sequences (numbering, placeholders, folders with '%', aborts, files that
// are not ours).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "BoxFrameSet.h"
#include "GLTestSupport.h"
#include "ImageReaders.h"
#include "TestSupport.h"
#include "VTOAPIPropertyIDs.h"
#include "VTOAnimationControl.h"
#include "VTODrawContext.h"
#include "VTOFramebuffer.h"
#include "VTOImage.h"
#include "VTOImageExporter.h"
#include "VTOProgress.h"
#include "VTOProperties.h"
#include "VTOPropertyClasses.h"
#include "VTOView.h"
#include "VTOViewSettings.h"
#include "ExporterScene.h"

using exporterscene::ExporterScene;
using exporterscene::FilesIn;
using exporterscene::kBoxColors;
using vorntest::RGB;

namespace imageexportertest {

// Reads the error the holder has stored into a local VTError and returns only its numeric code,
// for checks after a call has failed.
int ErrorCode(VTErrorBase& holder) {
    VTError error;
    holder.GetError(error);
    return error.GetCode();
}

// Like ErrorCode, but returns the stored message copied into a std::string so it can be compared
// with a literal.
std::string ErrorMessage(VTErrorBase& holder) {
    VTError error;
    holder.GetError(error);
    return error.GetMessage().GetStr();
}

// Keeps only red, green and blue from GetPixel, so any alpha byte in an RGBA image is ignored when
// pixels are compared with RGB values.
RGB PixelOf(const VTRGBImage& image, int x, int y) {
    const VTColorUbyte c = image.GetPixel(x, y);
    return RGB{c.red, c.green, c.blue};
}

// An exporter that writes a given number of images per frame.
class RepeatingExporter : public VTAnimationExporter {
public:
    // Sets the inherited m_imagesPerFrame directly. With 2 and the scene's three frames,
    // GetNumImages reports 6, and the second image of each frame is treated as a repeat.
    explicit RepeatingExporter(int imagesPerFrame) { m_imagesPerFrame = imagesPerFrame; }
};

// A progress that reports an abort from its n-th question on.
class AbortingProgress : public VTProgress {
public:
    explicit AbortingProgress(int abortAt) : m_abortAt(abortAt) {}
    // Counts every call and answers true from the abortAt-th call on. With abortAt 5, calls 1 to 4
    // return false and call 5 and later return true.
    bool IsAborted() override { return ++m_asked >= m_abortAt; }
    // Keeps every shown message so a test can check what was reported last.
    void ShowMessage(const VTString& text) override { messages.push_back(text.GetStr()); }
    std::vector<std::string> messages;

private:
    // The 1-based call on which aborting starts.
    int m_abortAt;
    // Number of IsAborted calls so far, raised before each comparison.
    int m_asked = 0;
};

// A render context that offers no p-buffers (an empty extension table).
class NoPBufferContext : public VTRenderContext {
public:
    // The test keeps this context on its stack, so auto-deletion is turned off.
    NoPBufferContext() { SetAutoDelete(false); }
    // Reports itself as valid so the view accepts it, though it has no window or device context.
    bool IsValid() const override { return true; }
    void Destroy() override {}
    // Never becomes current. The exporter's bitmap form still renders the scene with this context
    // set on the view.
    bool MakeCurrent() override { return false; }
    void DoneCurrent() override {}
    bool IsCurrent() const override { return false; }
    void SwapBuffers(bool) override {}
    VTWindowHandle GetWindow() const override { return 0; }
    VTDeviceContext* GetDeviceContext() const override { return nullptr; }
    bool IsWindowValid() const override { return false; }
};

}  // namespace imageexportertest

using namespace imageexportertest;

// ---------------------------------------------------------------------------
// Image size

TEST(ImageExporterSize, SizesBelowOneAndBuffersBeyond32BitsAreRefused) {
    // A null message means only the error code is checked for that size.
    struct Case {
        int width, height;
        const char* message;
    };
    // Zero and negative sizes give the "negative" message. 65536 x 65536 is 2^32 pixels, and
    // 2000000000 x 3 is 6e9 pixels, both too large for the buffer.
    const Case cases[] = {
        {0, 10, "Image dimensions cannot be negative"},
        {10, 0, "Image dimensions cannot be negative"},
        {-5, 10, "Image dimensions cannot be negative"},
        {65536, 65536, nullptr},
        {2000000000, 3, nullptr},
    };
    // Each case uses a fresh exporter, so an earlier refusal cannot affect the next case.
    for (const Case& c : cases) {
        VTImageExporter exporter;
        EXPECT_FALSE(exporter.SetImageSize(c.width, c.height)) << c.width << " x " << c.height;
        EXPECT_EQ(ErrorCode(exporter), 1005) << c.width << " x " << c.height;
        if (c.message) {
            EXPECT_EQ(ErrorMessage(exporter), c.message);
        }
        // The -1 sentinels show that GetImageSize overwrote them, and that a refused size leaves
        // the default 0 x 0.
        int size[2] = {-1, -1};
        exporter.GetImageSize(size);
        EXPECT_EQ(size[0], 0);
        EXPECT_EQ(size[1], 0);
    }
    VTImageExporter exporter;
    // 32768 x 32767 is 1,073,709,056 pixels. At four bytes a pixel that is 4,294,836,224 bytes,
    // just under 2^32, so this size is accepted.
    EXPECT_TRUE(exporter.SetImageSize(32768, 32767));
}

TEST_F(ExporterScene, ANewSizeAttachesTheViewAgainAtThatSize) {
    VTImageExporter exporter;
    ASSERT_TRUE(exporter.SetImageSize(640, 480));
    ASSERT_TRUE(exporter.AttachView(&m_view));
    // Attaching replaces the view's render context with the exporter's off-screen one.
    VTRenderContext* first = m_view.GetDrawContext()->GetRenderContext();
    ASSERT_EQ(first, exporter.GetOffscreenRC());

    // Changing the size while a view is attached keeps that view attached and resizes its viewport
    // to the new size.
    ASSERT_TRUE(exporter.SetImageSize(640, 640));
    EXPECT_EQ(exporter.GetView(), &m_view);
    int width = 0, height = 0;
    m_view.GetViewportSize(&width, &height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 640);
    // NewImage(false) gives a 3-byte RGB image. RenderImage sizes it to the exporter's current
    // size.
    VTRGBImage* image = NewImage(false);
    ASSERT_TRUE(exporter.RenderImage(image));
    EXPECT_EQ(image->GetWidth(), 640);
    EXPECT_EQ(image->GetHeight(), 640);
    VTRefCountClass::Release(image);

    // Detached, the view has its own context and size again.
    EXPECT_TRUE(exporter.DetachView());
    // RC() is the fixture's own window context, which the view gets back on detach.
    EXPECT_EQ(m_view.GetDrawContext()->GetRenderContext(), RC());
    m_view.GetViewportSize(&width, &height);
    EXPECT_EQ(width, kWidth);
    EXPECT_EQ(height, kHeight);
}

// ---------------------------------------------------------------------------
// Rendering

TEST_F(ExporterScene, RenderImageGivesTheSceneAtTheSetSizeInRGBAndRGBAImages) {
    // Covers all four pairings of exporter form (p-buffer or bitmap) and image layout (RGB or
    // RGBA).
    for (bool pbuffer : {true, false}) {
        for (bool rgba : {false, true}) {
            VTImageExporter exporter;
            exporter.SetUsePBuffer(pbuffer);
            ASSERT_TRUE(exporter.SetImageSize(120, 90));
            ASSERT_TRUE(exporter.AttachView(&m_view)) << pbuffer;
            VTRGBImage* image = NewImage(rgba);
            ASSERT_TRUE(exporter.RenderImage(image)) << pbuffer << rgba;
            // The image keeps the layout it was created with: 4 bytes a pixel for RGBA, 3 for RGB.
            EXPECT_EQ(image->GetBytesPerPixel(), rgba ? 4 : 3);
            ASSERT_EQ(image->GetWidth(), 120);
            ASSERT_EQ(image->GetHeight(), 90);
            // (60,45) is the centre of the 120 x 90 image, inside the first box. (117,45) is near
            // the right edge, where only background shows.
            EXPECT_EQ(PixelOf(*image, 60, 45), kBoxColors[0]) << pbuffer << rgba;
            EXPECT_EQ(PixelOf(*image, 117, 45), Background()) << pbuffer << rgba;
            VTRefCountClass::Release(image);
        }
    }
    // The view's own context was not drawn into.
    EXPECT_EQ(m_gl.Pixel(kWidth / 2, kHeight / 2), (RGB{1, 2, 3}));
}

// Exercises the fallback when the view's context offers no p-buffers.
TEST_F(ExporterScene, AContextWithoutPBuffersRendersThroughTheBitmap) {
    NoPBufferContext plain;
    m_view.SetRenderContext(&plain);
    VTImageExporter exporter;
    exporter.SetUsePBuffer(true);
    ASSERT_TRUE(exporter.AttachView(&m_view));
    // The p-buffer request made before attaching is dropped during AttachView, and the exporter
    // reports the bitmap form.
    EXPECT_FALSE(exporter.GetUsePBuffer());
    VTRGBImage* image = NewImage(false);
    ASSERT_TRUE(exporter.RenderImage(image));
    EXPECT_EQ(PixelOf(*image, kWidth / 2, kHeight / 2), kBoxColors[0]);
    VTRefCountClass::Release(image);
    EXPECT_TRUE(exporter.DetachView());
    // Detaching gives the view back the plain context it had before.
    EXPECT_EQ(m_view.GetDrawContext()->GetRenderContext(), &plain);
    // The view lets go of the context before the stack object `plain` is destroyed.
    m_view.DetachRenderContext();
}

TEST_F(ExporterScene, DetachingGivesBackContextViewportAndFlipbook) {
    VTFlipbookAnimation* flipbook = m_view.GetDrawContext()->GetFlipbookAnimation();
    ASSERT_NE(flipbook, nullptr);
    // Not every GL context supports the flipbook, so the test skips rather than fails when it
    // cannot be enabled.
    if (!flipbook->Enable(RC(), true)) GTEST_SKIP() << "no flipbook on this context";
    ASSERT_TRUE(flipbook->IsEnabled());

    VTImageExporter exporter;
    ASSERT_TRUE(exporter.SetImageSize(50, 40));
    ASSERT_TRUE(exporter.AttachView(&m_view));
    // Attaching switches the flipbook off; detaching turns it back on.
    EXPECT_FALSE(flipbook->IsEnabled());
    VTRGBImage* image = NewImage(false);
    EXPECT_TRUE(exporter.RenderImage(image));
    VTRefCountClass::Release(image);

    EXPECT_TRUE(exporter.DetachView());
    EXPECT_EQ(m_view.GetDrawContext()->GetRenderContext(), RC());
    int x = -1, y = -1, width = 0, height = 0;
    m_view.GetViewport(&x, &y, &width, &height);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(width, kWidth);
    EXPECT_EQ(height, kHeight);
    EXPECT_TRUE(flipbook->IsEnabled());
    // Nothing is attached any more.
    EXPECT_FALSE(exporter.DetachView());
    EXPECT_FALSE(exporter.RenderImage(nullptr));
    // Leaves the flipbook off so later tests start without it.
    flipbook->Enable(RC(), false);
}

TEST_F(ExporterScene, TheBitmapFormSavesItsOwnBottomUpBMPThatPillowReads) {
    vorntest::TempDir dir;
    VTImageExporter exporter;
    exporter.SetUsePBuffer(false);
    ASSERT_TRUE(exporter.SetImageSize(81, 61));
    ASSERT_TRUE(exporter.AttachView(&m_view));
    const std::string path = dir.File("scene.bmp");
    ASSERT_TRUE(exporter.SaveImage(4, path.c_str(), true, nullptr));

    const std::string bytes = vorntest::ReadFile(path);
    ASSERT_GE(bytes.size(), 54u);
    // Reads a little-endian 32-bit value at a byte offset. Each byte is cast to unsigned char so a
    // signed char cannot sign-extend. The top byte goes through uint32_t so shifting it by 24
    // cannot overflow int.
    auto le32 = [&](size_t at) {
        return static_cast<int32_t>(static_cast<unsigned char>(bytes[at]) |
                                    static_cast<unsigned char>(bytes[at + 1]) << 8 |
                                    static_cast<unsigned char>(bytes[at + 2]) << 16 |
                                    static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24);
    };
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    // In the BMP header, offset 10 holds the pixel data start, 18 the width and 22 the height.
    EXPECT_EQ(le32(10), 54);  // pixel offset
    EXPECT_EQ(le32(18), 81);
    EXPECT_EQ(le32(22), 61);  // positive: bottom row first
    // 81 pixels of 3 bytes padded to 244 bytes a row.
    EXPECT_EQ(bytes.size(), 54u + 244u * 61u);

    vorntest::ReadPicture picture;
    std::string error;
    ASSERT_TRUE(vorntest::ReadWithPillow(path, &picture, &error)) << error;
    ASSERT_EQ(picture.width, 81);
    ASSERT_EQ(picture.height, 61);
    VTRGBImage* image = NewImage(false);
    ASSERT_TRUE(exporter.CaptureImage(image));
    // The captured image's raw bytes equal Pillow's top-down picture only after BottomUp flips it,
    // so the capture stores the bottom row first.
    const std::vector<unsigned char> ours(image->GetData(), image->GetData() + image->GetDataSize());
    EXPECT_EQ(vorntest::LargestDifference(vorntest::BottomUp(picture), ours), 0);
    // Pillow's picture is top-down, 81 pixels a row. Row 30, column 40 is the centre: (30 x 81 +
    // 40) x 3 = byte 7410.
    const unsigned char* centre = &picture.bytes[(30 * 81 + 40) * 3];
    EXPECT_EQ((RGB{centre[0], centre[1], centre[2]}), kBoxColors[0]);
    VTRefCountClass::Release(image);

    // Another format goes through an image.
    const std::string ppm = dir.File("scene.ppm");
    // Saved through the other path, the file must still give exactly the same bytes as the
    // capture.
    ASSERT_TRUE(exporter.SaveImage(1, ppm.c_str(), false, nullptr));
    ASSERT_TRUE(vorntest::ReadWithPillow(ppm, &picture, &error)) << error;
    EXPECT_EQ(vorntest::LargestDifference(vorntest::BottomUp(picture), ours), 0);
}

// ---------------------------------------------------------------------------
// Sequences

TEST_F(ExporterScene, ThreeCyclingStepsGiveFiveNumberedFramesForthAndBack) {
    // With cycling, the three steps run forward and then back without repeating the end frames: 2
    // x 3 - 1 = 5 images.
    SetCycle(true);
    vorntest::TempDir dir;
    VTAnimationExporter exporter;
    ASSERT_TRUE(exporter.SetImageSize(40, 30));
    ASSERT_TRUE(exporter.AttachView(&m_view));
    EXPECT_EQ(exporter.GetNumImages(), 5);
    // The start number 7 is put into the %03d placeholder, giving frame_007 through frame_011.
    ASSERT_TRUE(exporter.SaveSequence(1, (dir.Path() + "/frame_%03d.ppm").c_str(), 7, false, nullptr));
    EXPECT_EQ(FilesIn(dir.Path()), (std::vector<std::string>{"frame_007.ppm", "frame_008.ppm", "frame_009.ppm",
                                                             "frame_010.ppm", "frame_011.ppm"}));
    // Box colours of frames 0, 1, 2, 1, 0.
    const int expected[5] = {0, 1, 2, 1, 0};
    for (int i = 0; i < 5; ++i) {
        vorntest::ReadPicture picture;
        std::string error;
        char name[32];
        // Rebuilds each expected name with the same pattern. Centre (20,15) of the 40 x 30 frame
        // is the box.
        std::snprintf(name, sizeof name, "frame_%03d.ppm", 7 + i);
        ASSERT_TRUE(vorntest::ReadWithPillow(dir.File(name), &picture, &error)) << error;
        const unsigned char* centre = &picture.bytes[(15 * 40 + 20) * 3];
        EXPECT_EQ((RGB{centre[0], centre[1], centre[2]}), kBoxColors[expected[i]]) << i;
    }
}

TEST_F(ExporterScene, WithoutCycleTheFramesGoOnceForward) {
    vorntest::TempDir dir;
    VTAnimationExporter exporter;
    ASSERT_TRUE(exporter.SetImageSize(20, 20));
    ASSERT_TRUE(exporter.AttachView(&m_view));
    // Without cycling, one image per step, and the numbers start at 0.
    EXPECT_EQ(exporter.GetNumImages(), 3);
    ASSERT_TRUE(exporter.SaveSequence(4, (dir.Path() + "/f%d.bmp").c_str(), 0, false, nullptr));
    EXPECT_EQ(FilesIn(dir.Path()), (std::vector<std::string>{"f0.bmp", "f1.bmp", "f2.bmp"}));
}

TEST(AnimationExporterSequence, WithoutAViewNothingIsWritten) {
    vorntest::TempDir dir;
    VTAnimationExporter exporter;
    // With no view attached there are no images to count, and SaveSequence fails before creating
    // any file.
    EXPECT_EQ(exporter.GetNumImages(), 0);
    EXPECT_FALSE(exporter.SaveSequence(4, (dir.Path() + "/f%d.bmp").c_str(), 0, false, nullptr));
    // Same code as for a bad file name pattern, with its own message.
    EXPECT_EQ(ErrorCode(exporter), 1806);
    EXPECT_EQ(ErrorMessage(exporter), "No view is attached to animation exporter");
    EXPECT_TRUE(FilesIn(dir.Path()).empty());
}

TEST(AnimationExporterSequence, TheNumberGoesInPlaceOfTheFileNamesOnePlaceholder) {
    struct Case {
        const char* pattern;
        int number;
        const char* name;  // null: refused
    };
    // Percent signs in the folder part and a '%_' that is no conversion stay literal. Flags and
    // widths on d, i or u work. A placeholder only in the folder, none, two, or a %s are refused.
    // A negative number keeps its sign.
    const Case cases[] = {
        {"/a%s%n/img%d.bmp", 3, "/a%s%n/img3.bmp"},
        {"/d/%05d.bmp", 42, "/d/00042.bmp"},
        {"/d/x%-4d.bmp", 7, "/d/x7   .bmp"},
        {"/d/x%3i.bmp", 7, "/d/x  7.bmp"},
        {"/d/x%u.bmp", 12, "/d/x12.bmp"},
        {"/d/100%_%d.bmp", 1, "/d/100%_1.bmp"},
        {"/d%d/img.bmp", 1, nullptr},
        {"/d/img.bmp", 1, nullptr},
        {"/d/%d_%d.bmp", 1, nullptr},
        {"/d/%s.bmp", 1, nullptr},
        {"%d", -3, "-3"},
    };
    for (const Case& c : cases) {
        VTString name;
        const bool formatted = VTAnimationExporter::FormatSequenceName(c.pattern, c.number, &name);
        EXPECT_EQ(formatted, c.name != nullptr) << c.pattern;
        if (c.name) {
            EXPECT_STREQ(name.GetStr(), c.name) << c.pattern;
        }
    }
}

TEST_F(ExporterScene, AFolderWithPercentSignsGetsFilesNamedLiterally) {
    vorntest::TempDir dir;
    const std::string folder = dir.File("a%s%n");
    // A real folder whose name holds percent signs, to show they are not treated as placeholders
    // on disk.
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    VTAnimationExporter exporter;
    ASSERT_TRUE(exporter.SetImageSize(16, 16));
    ASSERT_TRUE(exporter.AttachView(&m_view));
    ASSERT_TRUE(exporter.SaveSequence(4, (folder + "/img%d.bmp").c_str(), 1, false, nullptr));
    EXPECT_EQ(FilesIn(folder), (std::vector<std::string>{"img1.bmp", "img2.bmp", "img3.bmp"}));

    // A file name without exactly one placeholder is refused before anything.
    EXPECT_FALSE(exporter.SaveSequence(4, (folder + "/img.bmp").c_str(), 1, false, nullptr));
    EXPECT_EQ(ErrorCode(exporter), 1806);
    EXPECT_FALSE(exporter.SaveSequence(4, (folder + "/%d-%d.bmp").c_str(), 1, false, nullptr));
    // Still only the three files from the first call, so neither refused call wrote anything.
    EXPECT_EQ(FilesIn(folder).size(), 3u);
}

TEST_F(ExporterScene, AnAbortEndsTheSequenceAndKeepsTheFilesWritten) {
    vorntest::TempDir dir;
    VTAnimationExporter exporter;
    ASSERT_TRUE(exporter.SetImageSize(16, 16));
    ASSERT_TRUE(exporter.AttachView(&m_view));
    // Two questions a frame: before rendering and before each image.
    AbortingProgress progress(5);
    EXPECT_FALSE(exporter.SaveSequence(4, (dir.Path() + "/f%d.bmp").c_str(), 0, false, &progress));
    // The abort is a failure with its own code, 2001, while files already written stay on disk.
    EXPECT_EQ(ErrorCode(exporter), 2001);
    EXPECT_EQ(FilesIn(dir.Path()), (std::vector<std::string>{"f0.bmp", "f1.bmp"}));
    ASSERT_FALSE(progress.messages.empty());
    EXPECT_EQ(progress.messages.back(), "Aborted by user");
}

TEST_F(ExporterScene, AUsersFileNamedLikeARepeatedImageSurvives) {
    vorntest::TempDir dir;
    // Two images a frame: the second of each is a repeat and not written.
    RepeatingExporter exporter(2);
    ASSERT_TRUE(exporter.SetImageSize(16, 16));
    ASSERT_TRUE(exporter.AttachView(&m_view));
    EXPECT_EQ(exporter.GetNumImages(), 6);
    // Puts a user's file where the repeat image numbered 1 would go.
    ASSERT_TRUE(vorntest::WriteFile(dir.File("f1.bmp"), "the user's own"));
    ASSERT_TRUE(exporter.SaveSequence(4, (dir.Path() + "/f%d.bmp").c_str(), 0, false, nullptr));
    EXPECT_EQ(vorntest::ReadFile(dir.File("f1.bmp")), "the user's own");
    // Images 1, 3 and 5 are repeats and are not written, so f1 keeps the user's content and f3 and
    // f5 never appear.
    EXPECT_EQ(FilesIn(dir.Path()), (std::vector<std::string>{"f0.bmp", "f1.bmp", "f2.bmp", "f4.bmp"}));

    // Written every time, every image is there.
    vorntest::TempDir every;
    // With the fourth argument true, repeats are written too, giving all six numbers in a fresh
    // folder.
    ASSERT_TRUE(exporter.SaveSequence(4, (every.Path() + "/f%d.bmp").c_str(), 0, true, nullptr));
    EXPECT_EQ(FilesIn(every.Path()).size(), 6u);
}

TEST_F(ExporterScene, TheBitmapFormStampsItsTextsAtTopAndBottom) {
    VTImageExporter exporter;
    exporter.SetUsePBuffer(false);
    // The 328-pixel width leaves room to test left and right parts separately in each 20-row stamp
    // band.
    ASSERT_TRUE(exporter.SetImageSize(328, 120));
    ASSERT_TRUE(exporter.AttachView(&m_view));
    m_view.GetSettings()->GetDrawSettings()->SetTextColor(VTColorUbyte(250, 250, 0));
    exporter.SetStampSize(20);
    // With these arguments the top text lands on the right and the bottom text on the left, as the
    // counts below check.
    exporter.SetTopText("Top line", 2);
    exporter.SetBottomText("Bottom", 1);
    VTRGBImage* image = NewImage(false);
    ASSERT_TRUE(exporter.RenderImage(image));
    // Text-coloured pixels in the right part of the top rows and the left
    // part of the bottom rows, none elsewhere.
    auto count = [&](int x0, int x1, int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (PixelOf(*image, x, y) == (RGB{250, 250, 0})) ++n;
        return n;
    };
    // Stored rows 100 to 119 are the picture's top band, because the image keeps its bottom row
    // first.
    EXPECT_GT(count(200, 328, 100, 120), 10);
    EXPECT_EQ(count(0, 100, 100, 120), 0);
    EXPECT_GT(count(0, 100, 0, 20), 10);
    EXPECT_EQ(count(228, 328, 0, 20), 0);
    // The band between the two stamps holds no text colour, so the scene itself draws none.
    EXPECT_EQ(count(0, 328, 30, 90), 0);
    VTRefCountClass::Release(image);
}
