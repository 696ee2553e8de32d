// RGB images: allocation and size checks, copies of rectangles, pixel access,
// the file-format dispatch, framebuffer capture and mipmaps on the off-screen
// context.
#include "VTOImage.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "GLTestSupport.h"
#include "VTOImageDIB.h"

namespace {

// Error logging is switched off for each test and restored afterwards. TearDown also releases the
// current render context, because the capture and mipmap tests make an off-screen context current.
class ImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_logging = VTGetErrorLogging();
        VTSetErrorLogging(false);
    }
    void TearDown() override {
        VTReleaseCurrentRenderContext();
        VTSetErrorLogging(m_logging);
    }

private:
    // Holds the logging setting read in SetUp so that TearDown can restore it.
    bool m_logging = true;
};

// A w x h picture whose pixel (x, y) is (x, y, x + y) (and alpha 200 + x).
void FillPattern(VTRGBImage& image, int w, int h) {
    // An ASSERT inside a void helper returns only from the helper, so the calling test goes on
    // with an unallocated image.
    ASSERT_TRUE(image.Alloc(w, h, true));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The values are cast to bytes, so the pattern holds only while x + y stays below 256.
            // The alpha 200 + x stays exact only for widths up to 56.
            image.SetPixel(x, y,
                           VTColorUbyte(static_cast<VTubyte>(x), static_cast<VTubyte>(y), static_cast<VTubyte>(x + y)));
            image.SetAlpha(x, y, static_cast<VTubyte>(200 + x));
        }
}

// The file is written to the current working directory, where the cases load it by a relative
// name.
void WriteFile(const char* path, const std::vector<unsigned char>& bytes) {
    FILE* f = fopen(path, "wb");
    // The ASSERT leaves only this helper, so a failed open shows as a failure but the calling test
    // still runs.
    ASSERT_NE(nullptr, f);
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

}  // namespace

// Each case runs one operation and states the result and the error code the
// image then holds (0: none).
TEST_F(ImageTest, OperationsAnswerAndRecordAsSpecified) {
    // The bytes are the eight-byte PNG signature and the start of an IHDR chunk header. That is
    // enough to be detected as PNG, but there is no complete image behind it.
    WriteFile("picture.png", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'});

    struct Case {
        const char* name;
        std::function<bool(VTRGBImage&)> run;
        bool result;
        int code;
    };
    // Save with codes 1 and 2 records 1103 for a blank or empty path, while codes 7 and 0 fail
    // with no code. Detecting the fake PNG records the same code as a missing file. Forced TIFF
    // and format 901 both record 1805. Copies with bad rectangles record 1005, a copy from an
    // empty image records 1006, and every refused allocation records 1002.
    const Case cases[] = {
        {"save without pixels", [](VTRGBImage& im) { return im.Save(1, "out.ppm"); }, false, 0},
        {"save to a blank path", [](VTRGBImage& im) { return im.Alloc(4, 4, true) && im.Save(1, " \t"); }, false, 1103},
        {"save to an empty path", [](VTRGBImage& im) { return im.Alloc(4, 4, true) && im.Save(2, ""); }, false, 1103},
        {"save with an unknown code", [](VTRGBImage& im) { return im.Alloc(4, 4, true) && im.Save(7, "out.x"); }, false,
         0},
        {"save with code 0", [](VTRGBImage& im) { return im.Alloc(4, 4, true) && im.Save(0, "out.x"); }, false, 0},
        {"detect a PNG file", [](VTRGBImage& im) { return im.Load("picture.png", 0, nullptr); }, false, 1303},
        {"detect a missing file", [](VTRGBImage& im) { return im.Load("missing.bmp", 0, nullptr); }, false, 1303},
        {"load as TIFF", [](VTRGBImage& im) { return im.Load("missing.tif", 3, nullptr); }, false, 1805},
        {"load as Qt format", [](VTRGBImage& im) { return im.Load("missing.png", 901, nullptr); }, false, 1805},
        {"copy from itself", [](VTRGBImage& im) { return im.Alloc(2, 2, true) && im.Set(&im); }, false, 0},
        {"copy from an empty image",
         [](VTRGBImage& im) {
             VTRGBImage empty;
             return im.Set(&empty);
         },
         false, 1006},
        {"copy with origin at the width",
         [](VTRGBImage& im) {
             VTRGBImage src;
             src.Alloc(5, 4, true);
             // An x origin of 5 equals the source width of 5, so no column is left to copy.
             const int origin[2] = {5, 0};
             return im.Set(&src, origin);
         },
         false, 1005},
        {"copy with a negative origin",
         [](VTRGBImage& im) {
             VTRGBImage src;
             src.Alloc(5, 4, true);
             // A negative y origin is refused rather than clipped.
             const int origin[2] = {0, -1};
             return im.Set(&src, origin);
         },
         false, 1005},
        {"copy with an empty size",
         [](VTRGBImage& im) {
             VTRGBImage src;
             src.Alloc(5, 4, true);
             // A zero width is refused with a recorded code, unlike Alloc, which accepts one zero
             // side.
             const int size[2] = {0, 3};
             return im.Set(&src, nullptr, size);
         },
         false, 1005},
        {"allocate a size that overflows", [](VTRGBImage& im) { return im.Alloc(INT_MAX, INT_MAX, false); }, false,
         1002},
        {"allocate beyond the largest picture", [](VTRGBImage& im) { return im.Alloc(65536, 65536, false); }, false,
         1002},
        {"allocate a negative size", [](VTRGBImage& im) { return im.Alloc(-3, 5, false); }, false, 1002},
        {"capture an empty size",
         [](VTRGBImage& im) {
             // A null origin with a zero width fails without recording any code.
             const int size[2] = {0, 4};
             return im.CaptureFramebuffer(nullptr, size, false);
         },
         false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh image for each case keeps codes and pixels from carrying over between cases.
        VTRGBImage image;
        EXPECT_EQ(c.result, c.run(image));
        EXPECT_EQ(c.code, image.GetErrorCode());
    }
}

TEST_F(ImageTest, FailedAllocationLeavesAnEmptyImage) {
    VTRGBAImage image;
    ASSERT_TRUE(image.Alloc(3, 3, true));
    // (INT_MAX / 2) x 3 pixels is more pixels than an int can count, so the allocation fails.
    EXPECT_FALSE(image.Alloc(INT_MAX / 2, 3, false));
    EXPECT_EQ(1002, image.GetErrorCode());
    // The failure also drops the earlier 3 x 3 buffer and zeroes the size, instead of keeping the
    // old picture.
    EXPECT_EQ(nullptr, image.GetData());
    EXPECT_EQ(0, image.GetWidth());
    EXPECT_EQ(0, image.GetHeight());
    EXPECT_EQ(0u, image.GetDataSize());
}

TEST_F(ImageTest, AllocWithOneZeroSideKeepsTheSizeWithoutPixels) {
    VTRGBImage image;
    // One zero side is accepted: the size is stored, no buffer is made and no error is recorded.
    EXPECT_TRUE(image.Alloc(0, 5, true));
    EXPECT_EQ(nullptr, image.GetData());
    int size[2] = {-1, -1};
    image.GetSize(size);
    EXPECT_EQ(0, size[0]);
    EXPECT_EQ(5, size[1]);
    EXPECT_FALSE(image.HasError());

    // The same size keeps the buffer and its contents unless cleared.
    ASSERT_TRUE(image.Alloc(2, 2, false));
    VTubyte* pixels = image.GetData();
    image.SetPixel(1, 1, VTColorUbyte(9, 8, 7));
    // Asking again for the same size without clearing keeps the same buffer address and its
    // pixels.
    ASSERT_TRUE(image.Alloc(2, 2, false));
    EXPECT_EQ(pixels, image.GetData());
    EXPECT_EQ(9, image.GetPixel(1, 1).red);
    // With clearing, the kept buffer is zeroed.
    ASSERT_TRUE(image.Alloc(2, 2, true));
    EXPECT_EQ(0, image.GetPixel(1, 1).red);
}

TEST_F(ImageTest, CopiesRectanglesOfTheSource) {
    VTRGBAImage src;
    FillPattern(src, 6, 5);

    struct Case {
        const char* name;
        bool origin, size;
        int ox, oy, w, h;
        int wantW, wantH;
    };
    // The copied size is the requested size, cut at the source edges. For "both", origin (4, 1)
    // with 10 x 10 on the 6 x 5 source leaves 6 - 4 = 2 columns and 5 - 1 = 4 rows. For "origin
    // only", (2, 3) leaves 4 x 2.
    const Case cases[] = {
        {"whole", false, false, 0, 0, 0, 0, 6, 5},
        {"origin only: to the far edges", true, false, 2, 3, 0, 0, 4, 2},
        {"size only: from the corner", false, true, 0, 0, 3, 2, 3, 2},
        {"both, cut at the edges", true, true, 4, 1, 10, 10, 2, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VTRGBAImage image;
        const int origin[2] = {c.ox, c.oy};
        const int size[2] = {c.w, c.h};
        // Each field that a case leaves unset is passed as nullptr, which selects the source
        // corner or the rest of the source.
        ASSERT_TRUE(image.Set(&src, c.origin ? origin : nullptr, c.size ? size : nullptr));
        ASSERT_EQ(c.wantW, image.GetWidth());
        ASSERT_EQ(c.wantH, image.GetHeight());
        for (int y = 0; y < c.wantH; ++y)
            for (int x = 0; x < c.wantW; ++x) {
                const VTColorUbyte p = image.GetPixel(x, y);
                // In the pattern, red is the source x and green the source y. Matching ox + x and
                // oy + y proves that the right rectangle was copied. The alpha check shows that
                // alpha comes along for RGBA.
                ASSERT_EQ(c.ox + x, p.red);
                ASSERT_EQ(c.oy + y, p.green);
                ASSERT_EQ(200 + c.ox + x, image.GetAlpha(x, y));
            }
    }
}

TEST_F(ImageTest, CopyRefusesItselfAndOtherPixelSizes) {
    VTRGBImage image;
    FillPattern(image, 3, 3);
    const int changes = image.GetChangeCount();
    // A copy from itself is refused before anything is touched. The pixels stay, pattern pixel (2,
    // 1) keeps red 2, and the change count does not move.
    EXPECT_FALSE(image.Set(&image));
    EXPECT_NE(nullptr, image.GetData());
    EXPECT_EQ(2, image.GetPixel(2, 1).red);
    EXPECT_EQ(changes, image.GetChangeCount());

    VTRGBAImage rgba;
    FillPattern(rgba, 2, 2);
    // Copying between three- and four-byte images is refused without recording an error.
    EXPECT_FALSE(image.Set(&rgba));
    EXPECT_FALSE(image.HasError());

    // The copy constructor copies the pixels and starts counting anew.
    VTRGBImage copy(image);
    EXPECT_EQ(3, copy.GetWidth());
    // Pixel (1, 1) of the pattern has blue 1 + 1 = 2.
    EXPECT_EQ(2, copy.GetPixel(1, 1).blue);
    EXPECT_EQ(0, copy.GetChangeCount());
    EXPECT_STREQ("VTRGBImage", copy.GetClassTag());
}

TEST_F(ImageTest, PixelAccessorsIgnoreCoordinatesOutsideTheImage) {
    VTRGBImage rgb;
    FillPattern(rgb, 3, 2);
    // An RGB image reports alpha 255. The SetAlpha call that follows leaves pixel (1, 1) at its
    // pattern value (1, 1, 2).
    EXPECT_EQ(255, rgb.GetAlpha(1, 1));
    rgb.SetAlpha(1, 1, 7);
    EXPECT_EQ(1, rgb.GetPixel(1, 1).red);
    EXPECT_EQ(1, rgb.GetPixel(1, 1).green);
    EXPECT_EQ(2, rgb.GetPixel(1, 1).blue);

    const std::vector<VTubyte> before(rgb.GetData(), rgb.GetData() + rgb.GetDataSize());
    const int changes = rgb.GetChangeCount();
    // The extreme coordinates check that bounds tests happen before any index arithmetic could
    // overflow.
    const int outside[][2] = {{-1, 0}, {0, -1}, {3, 0}, {0, 2}, {INT_MAX, INT_MAX}, {INT_MIN, 0}};
    for (const auto& xy : outside) {
        rgb.SetPixel(xy[0], xy[1], VTColorUbyte(99, 99, 99));
        const VTColorUbyte p = rgb.GetPixel(xy[0], xy[1]);
        // Reads outside give black with alpha 255, and writes outside change no byte and no change
        // count.
        EXPECT_EQ(0, p.red + p.green + p.blue);
        EXPECT_EQ(255, rgb.GetAlpha(xy[0], xy[1]));
    }
    EXPECT_EQ(before, std::vector<VTubyte>(rgb.GetData(), rgb.GetData() + rgb.GetDataSize()));
    EXPECT_EQ(changes, rgb.GetChangeCount());

    VTRGBAImage rgba;
    ASSERT_TRUE(rgba.Alloc(2, 2, true));
    rgba.Fill(VTColorUbyte(1, 2, 3));
    // After Fill, the alpha of the RGBA image reads 255.
    EXPECT_EQ(255, rgba.GetAlpha(1, 1));
    // The out-of-range SetAlpha must leave every pixel alone, which the read at (0, 0) samples.
    rgba.SetAlpha(5, 5, 0);
    EXPECT_EQ(255, rgba.GetAlpha(0, 0));
}

TEST_F(ImageTest, FlipTwiceRestoresThePicture) {
    VTRGBImage image;
    FillPattern(image, 4, 3);
    const std::vector<VTubyte> before(image.GetData(), image.GetData() + image.GetDataSize());
    const int changes = image.GetChangeCount();
    ASSERT_TRUE(image.FlipVertical());
    // After one flip, row 0 holds the old row 2, and green is the pattern's y.
    EXPECT_EQ(2, image.GetPixel(0, 0).green);
    EXPECT_EQ(0, image.GetPixel(0, 2).green);
    ASSERT_TRUE(image.FlipVertical());
    EXPECT_EQ(before, std::vector<VTubyte>(image.GetData(), image.GetData() + image.GetDataSize()));
    // Each flip adds one to the change count.
    EXPECT_EQ(changes + 2, image.GetChangeCount());

    VTRGBImage empty;
    // Flipping an image without pixels succeeds and counts no change.
    EXPECT_TRUE(empty.FlipVertical());
    EXPECT_EQ(0, empty.GetChangeCount());
}

TEST_F(ImageTest, LoadResetsTheReportedFormat) {
    VTRGBImage image;
    int format = 77;
    // The format output is overwritten with 0 on failure, replacing the 77 put there.
    EXPECT_FALSE(image.Load("missing.tif", 3, &format));
    EXPECT_EQ(0, format);
    EXPECT_EQ(1, image.GetSourceMarker());
    // GetFileFormat answers 0 for an empty name and for a file that does not exist.
    EXPECT_EQ(0, image.GetFileFormat(""));
    EXPECT_EQ(0, image.GetFileFormat("missing.bmp"));
}

// A red quad in the lower left quarter of a cleared black context is read
// back in the first rows, whichever buffer the caller names.
TEST_F(ImageTest, CaptureFramebufferReadsTheOffscreenPicture) {
    vorntest::OffscreenGL gl(16, 12);
    ASSERT_TRUE(gl.IsValid());
    ASSERT_TRUE(gl.Context().IsOffscreen());
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One unit is one pixel and the origin is at the bottom left, so the rectangle fills columns 0
    // to 7 and rows 0 to 5. The assertions below expect those in image rows 0 to 5, so image row 0
    // is the bottom of the framebuffer.
    glOrtho(0, 16, 0, 12, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor3f(1, 0, 0);
    glRecti(0, 0, 8, 6);
    glFinish();

    struct Case {
        bool fromFront;
        bool rgba;
    };
    // Every pair of source buffer and pixel size is tried against the same drawing.
    for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
        SCOPED_TRACE(std::string(c.fromFront ? "front" : "back") + (c.rgba ? " RGBA" : " RGB"));
        VTRGBImage rgb;
        VTRGBAImage rgba;
        VTRGBImage& image = c.rgba ? rgba : rgb;
        const int origin[2] = {0, 0};
        const int size[2] = {16, 12};
        const int changes = image.GetChangeCount();
        ASSERT_TRUE(image.CaptureFramebuffer(origin, size, c.fromFront));
        EXPECT_EQ(GL_NO_ERROR, glGetError());
        // A successful capture must raise the change count.
        EXPECT_GT(image.GetChangeCount(), changes);
        ASSERT_EQ(16, image.GetWidth());
        ASSERT_EQ(12, image.GetHeight());
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 16; ++x) {
                const VTColorUbyte p = image.GetPixel(x, y);
                const bool inQuad = x < 8 && y < 6;
                ASSERT_EQ(inQuad ? 255 : 0, p.red) << x << "," << y;
                ASSERT_EQ(0, p.green);
                if (c.rgba) {
                    // The clear colour and the quad colour both have alpha 1, so every captured
                    // alpha reads 255.
                    ASSERT_EQ(255, image.GetAlpha(x, y));
                }
            }
    }

    // A rectangle away from the corner.
    VTRGBImage part;
    // The rectangle covers framebuffer columns 6 to 9 and rows 4 to 7. Image pixel (1, 1) is
    // framebuffer (7, 5), inside the quad. (2, 1) is (8, 5), just right of it, and (1, 2) is (7,
    // 6), just above it.
    const int origin[2] = {6, 4};
    const int size[2] = {4, 4};
    ASSERT_TRUE(part.CaptureFramebuffer(origin, size, true));
    EXPECT_EQ(255, part.GetPixel(1, 1).red);
    EXPECT_EQ(0, part.GetPixel(2, 1).red);
    EXPECT_EQ(0, part.GetPixel(1, 2).red);
}

TEST_F(ImageTest, BuildMipmapsForThreeAndFourBytesPerPixel) {
    vorntest::OffscreenGL gl(8, 8);
    ASSERT_TRUE(gl.IsValid());
    VTRGBImage rgb;
    VTRGBAImage rgba;
    for (VTRGBImage* image : {&rgb, static_cast<VTRGBImage*>(&rgba)}) {
        SCOPED_TRACE(image->GetBytesPerPixel());
        // Without pixels the call fails, before any texture is bound.
        EXPECT_FALSE(image->BuildMipmaps());  // no pixels
        FillPattern(*image, 8, 4);
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        EXPECT_TRUE(image->BuildMipmaps());
        GLint width = 0, height = 0, alpha = 0;
        // From 8 x 4, level 1 is 4 wide. The height goes 4, 2, 1, 1, so level 3 is 1 high.
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 3, GL_TEXTURE_HEIGHT, &height);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_ALPHA_SIZE, &alpha);
        EXPECT_EQ(4, width);
        EXPECT_EQ(1, height);
        // Only the four-byte image yields a texture with alpha bits.
        EXPECT_EQ(image->GetBytesPerPixel() == 4, alpha > 0);
        glDeleteTextures(1, &texture);
    }
}

// ---------------------------------------------------------------------------
// Copies out of DIB sections

namespace {

// A DIB of width x height with the given bit count, compression and masks,
// whose pixel values come from value(x, row).
struct DIBFixture {
    // Value-initialised, so every header field and mask the constructor does not set is zero.
    VTBitmapInfo info{};
    std::vector<unsigned char> bits;

    DIBFixture(int width, int height, int bitCount, uint32_t compression, const uint32_t* masks,
               const std::function<uint32_t(int, int)>& value) {
        // 40 is the byte size of the classic BMP info header.
        info.bmiHeader.biSize = 40;
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = static_cast<uint16_t>(bitCount);
        info.bmiHeader.biCompression = compression;
        // Masks are set only when the case passes them, as for the bitfield cases.
        if (masks)
            for (int i = 0; i < 3; ++i) info.SetMask(i, masks[i]);
        // A negative height means top-down rows, so the row count is its absolute value.
        const int rows = height < 0 ? -height : height;
        // Rows use VTDIBSection's stride, so any padding bytes at the end of each row stay zero.
        const size_t stride = VTDIBSection::GetStride(width, bitCount);
        bits.assign(stride * static_cast<size_t>(rows), 0);
        for (int r = 0; r < rows; ++r)
            for (int x = 0; x < width; ++x) {
                const uint32_t v = value(x, r);
                // Each value is stored low byte first in bitCount / 8 bytes. For 24 bits, 0x102030
                // is stored as 30 20 10.
                for (int k = 0; k < bitCount / 8; ++k)
                    bits[stride * r + static_cast<size_t>(x) * (bitCount / 8) + k] =
                        static_cast<unsigned char>(v >> (8 * k));
            }
    }
};

}  // namespace

TEST_F(ImageTest, CopiesOutOfDIBSections) {
    const uint32_t masks565[3] = {0xf800, 0x7e0, 0x1f};
    const uint32_t masks555[3] = {0x7c00, 0x3e0, 0x1f};
    // Red sits in the low byte and blue in the third, the reverse of masksBGRX.
    const uint32_t masksRGBX[3] = {0xff, 0xff00, 0xff0000};  // red in the low byte
    const uint32_t masksBGRX[3] = {0xff0000, 0xff00, 0xff};
    struct Case {
        const char* name;
        int bitCount;
        uint32_t compression;
        const uint32_t* masks;
        uint32_t value;
        VTColorUbyte want;
    };
    // The 5- and 6-bit expectations match copying the top bits into the low bits. Blue 16 gives 16
    // << 3 | 16 >> 2 = 128 + 4 = 132, red 31 gives 248 + 7 = 255, blue 1 gives 8, and 6-bit green
    // 63 gives 252 + 3 = 255. In the 32-bit case the top byte 0xff is ignored.
    const Case cases[] = {
        {"24 bits", 24, VT_BI_RGB, nullptr, 0x102030, VTColorUbyte(0x10, 0x20, 0x30)},
        {"32 bits", 32, VT_BI_RGB, nullptr, 0xff405060, VTColorUbyte(0x40, 0x50, 0x60)},
        {"16 bits 5-5-5, red 31", 16, VT_BI_RGB, nullptr, 31u << 10, VTColorUbyte(255, 0, 0)},
        {"16 bits 5-5-5, blue 16", 16, VT_BI_RGB, nullptr, 16u, VTColorUbyte(0, 0, 132)},
        {"16 bits fields 5-5-5", 16, VT_BI_BITFIELDS, masks555, (31u << 5) | 1u, VTColorUbyte(0, 255, 8)},
        {"16 bits fields 5-6-5, green 63", 16, VT_BI_BITFIELDS, masks565, 63u << 5, VTColorUbyte(0, 255, 0)},
        {"16 bits fields 5-6-5, red 31", 16, VT_BI_BITFIELDS, masks565, 31u << 11, VTColorUbyte(255, 0, 0)},
        {"32 bits fields, red low", 32, VT_BI_BITFIELDS, masksRGBX, 0x00302010, VTColorUbyte(0x10, 0x20, 0x30)},
        {"32 bits fields, red high", 32, VT_BI_BITFIELDS, masksBGRX, 0x00102030, VTColorUbyte(0x10, 0x20, 0x30)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Row r holds the value in column r, zero elsewhere.
        DIBFixture fixture(4, 3, c.bitCount, c.compression, c.masks,
                           [&](int x, int r) { return x == r ? c.value : 0u; });
        VTDIBSection dib;
        ASSERT_TRUE(dib.CreateFromBits(&fixture.info, fixture.bits.data()));
        for (bool rgba : {false, true}) {
            VTRGBImage rgb;
            VTRGBAImage rgbaImage;
            VTRGBImage& image = rgba ? rgbaImage : rgb;
            ASSERT_TRUE(image.Set(&dib));
            ASSERT_EQ(4, image.GetWidth());
            ASSERT_EQ(3, image.GetHeight());
            for (int r = 0; r < 3; ++r) {
                const VTColorUbyte p = image.GetPixel(r, r);
                EXPECT_EQ(c.want.red, p.red);
                EXPECT_EQ(c.want.green, p.green);
                EXPECT_EQ(c.want.blue, p.blue);
                // Column 3 never holds the value, because there are only three rows, so it must
                // read 0.
                EXPECT_EQ(0, image.GetPixel(3, r).red);
            }
            if (rgba) {
                // The copy leaves the RGBA image's alpha at 0.
                EXPECT_EQ(0, image.GetAlpha(0, 0));  // alpha is left alone
            }
        }
        // A rectangle.
        VTRGBImage part;
        const int origin[2] = {1, 1};
        // Origin (1, 1) on the 4 x 3 DIB leaves 3 x 2. Part pixel (1, 1) is DIB (2, 2), which is
        // on the diagonal.
        ASSERT_TRUE(part.Set(&dib, origin));
        EXPECT_EQ(3, part.GetWidth());
        EXPECT_EQ(2, part.GetHeight());
        EXPECT_EQ(c.want.green, part.GetPixel(1, 1).green);
    }
}

TEST_F(ImageTest, DIBSectionsThatCannotBeCopied) {
    struct Case {
        const char* name;
        int width, height, bitCount;
        uint32_t compression;
        int origin[2];
        bool useOrigin;
        int code;
    };
    // Top-down rows record 1006, an origin at the width records 1005, and compression 1 is refused
    // without a code.
    const Case cases[] = {
        {"top-down rows", 4, -3, 24, VT_BI_RGB, {0, 0}, false, 1006},
        {"origin at the width", 4, 3, 24, VT_BI_RGB, {4, 0}, true, 1005},
        {"run-length coded", 4, 3, 24, 1, {0, 0}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DIBFixture fixture(c.width, c.height, c.bitCount, c.compression, nullptr, [](int, int) { return 7u; });
        VTDIBSection dib;
        ASSERT_TRUE(dib.CreateFromBits(&fixture.info, fixture.bits.data()));
        VTRGBImage image;
        // The allocation gives the image pixels, so the test can see that a failed copy discards
        // them.
        ASSERT_TRUE(image.Alloc(2, 2, true));
        EXPECT_FALSE(image.Set(&dib, c.useOrigin ? c.origin : nullptr));
        EXPECT_EQ(c.code, image.GetErrorCode());
        EXPECT_EQ(nullptr, image.GetData());  // the old pixels are gone
    }
    // Headers the format does not have are refused.
    VTBitmapInfo info{};
    info.bmiHeader.biWidth = 4;
    info.bmiHeader.biHeight = 3;
    // 12 bits per pixel is not a bit count the format has.
    info.bmiHeader.biBitCount = 12;
    const unsigned char bits[64] = {};
    VTDIBSection dib;
    EXPECT_EQ(0, dib.CreateFromBits(&info, bits));
    info.bmiHeader.biBitCount = 24;
    // A width of 2^30 at 24 bits is refused.
    info.bmiHeader.biWidth = 1 << 30;
    EXPECT_EQ(0, dib.CreateFromBits(&info, bits));
    EXPECT_EQ(0, dib.CreateFromBits(nullptr, bits));

    // Reading a BMP passes the DIB section's own error on.
    VTRGBImage image;
    int format = -1;
    // No picture.bmp is written here. The load fails with 1104 and resets the format output from
    // -1 to 0.
    EXPECT_FALSE(image.Load("picture.bmp", 4, &format));
    EXPECT_EQ(1104, image.GetErrorCode());
    EXPECT_EQ(0, format);
}
