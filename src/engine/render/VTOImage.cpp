/*
 * Implements the picture classes: a tightly packed byte buffer with its width, height, bytes per
 * pixel and change counter. Every buffer size is computed through PixelBytes. Alloc sizes the
 * buffer that Set, SetFromRGBBuffer and CaptureFramebuffer then fill, and Free and ReleasePixels
 * empty it. A failure records a location and a code through SetErrorText and returns false. Size
 * and pixel edits bump m_changeCount, except through SetAlpha and ReleasePixels. Files go to the
 * readers and writers of VTOImageFile.h, and DIB sections are unpacked channel by channel.
 */
#include "VTOImage.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdint>
#include <cstring>

#include "VTOAlloc.h"
#include "VTOFile.h"
#include "VTOImageDIB.h"
#include "VTOImageFile.h"
#include "VTORenderContext.h"

// Builds the error location from the class tag, the function text and the line of the call.
#define VT_IMAGE_LOCATION(function) VTErrorLocation("VTOImage", function, __LINE__)

namespace {

// Pictures larger than this many bytes are refused (OpenGL and the file
// formats address pixels with 32-bit sizes).
const uint64_t kMaxPixelBytes = 0x7fffffff;

// The byte size of a picture, or 0 when a side is not positive or the size is
// beyond the largest picture.
size_t PixelBytes(int width, int height, int bytesPerPixel) {
    // A negative or zero side gives 0, which callers take as an empty image or an allocation
    // failure.
    if (width <= 0 || height <= 0 || bytesPerPixel <= 0) return 0;
    // The product is taken in 64 bits so it cannot wrap. For example, 40000 x 20000 x 3 =
    // 2,400,000,000 exceeds kMaxPixelBytes, so the result is 0.
    const uint64_t bytes =
        static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * static_cast<uint64_t>(bytesPerPixel);
    if (bytes > kMaxPixelBytes) return 0;
    return static_cast<size_t>(bytes);
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction

VTRGBImage::VTRGBImage() : VTRGBImage(3, "VTRGBImage") {}

// The bytes per pixel are fixed here, as 3 for VTRGBImage and 4 for VTRGBAImage. Only
// SetFromRGBBuffer changes them later.
VTRGBImage::VTRGBImage(int bytesPerPixel, const char* classTag)
    : m_imageID(-1),
      m_sourceMarker(99),
      m_width(0),
      m_height(0),
      m_pixels(nullptr),
      m_bytesPerPixel(bytesPerPixel),
      m_changeCount(0),
      m_managerIndex(-1) {
    SetClassTag(classTag);
}

// The error state starts fresh rather than being copied. The pixels are left null so that Set
// below allocates its own buffer.
VTRGBImage::VTRGBImage(const VTRGBImage& other)
    : VTRefCountClass(other),
      VTErrorBase(),
      m_imageID(other.m_imageID),
      m_name(other.m_name),
      m_sourceMarker(other.m_sourceMarker),
      m_width(0),
      m_height(0),
      m_pixels(nullptr),
      m_bytesPerPixel(other.m_bytesPerPixel),
      m_changeCount(0),
      m_managerIndex(-1) {
    // Set succeeds because the bytes per pixel were copied and the source is another object. Its
    // Free and Alloc calls bump the counter, which is why it is reset to 0 afterwards.
    if (other.m_pixels) Set(&other);
    m_changeCount = 0;
}

VTRGBImage::~VTRGBImage() { ReleasePixels(); }

VTRGBAImage::VTRGBAImage() : VTRGBImage(4, "VTRGBAImage") {}

VTRGBAImage::VTRGBAImage(const VTRGBAImage& other) : VTRGBImage(other) {}

VTRGBAImage::~VTRGBAImage() = default;

// Does not touch m_changeCount, so callers decide whether the release counts as an edit.
void VTRGBImage::ReleasePixels() {
    VTMemFree(m_pixels);
    m_pixels = nullptr;
    m_width = 0;
    m_height = 0;
}

size_t VTRGBImage::GetDataSize() const { return m_pixels ? PixelBytes(m_width, m_height, m_bytesPerPixel) : 0; }

// ---------------------------------------------------------------------------
// Pixels

VTColorUbyte VTRGBImage::GetPixel(int x, int y) const {
    VTColorUbyte color;
    if (!m_pixels || x < 0 || y < 0 || x >= m_width || y >= m_height) return color;
    // The offset is computed in size_t so that y * width cannot overflow int. For example, (x 2, y
    // 1) in a 10-wide RGB image starts at byte (1 * 10 + 2) * 3 = 36.
    const VTubyte* p = m_pixels + (static_cast<size_t>(y) * m_width + x) * m_bytesPerPixel;
    color.red = p[0];
    // Channels beyond the pixel size are neither read nor written, so images with fewer than three
    // bytes per pixel stay in bounds.
    if (m_bytesPerPixel > 1) color.green = p[1];
    if (m_bytesPerPixel > 2) color.blue = p[2];
    return color;
}

void VTRGBImage::SetPixel(int x, int y, const VTColorUbyte& color) {
    if (!m_pixels || x < 0 || y < 0 || x >= m_width || y >= m_height) return;
    VTubyte* p = m_pixels + (static_cast<size_t>(y) * m_width + x) * m_bytesPerPixel;
    p[0] = color.red;
    if (m_bytesPerPixel > 1) p[1] = color.green;
    if (m_bytesPerPixel > 2) p[2] = color.blue;
    ++m_changeCount;
}

VTubyte VTRGBImage::GetAlpha(int x, int y) const {
    // Three-byte images have no alpha byte, so 255 is returned for them.
    if (m_bytesPerPixel < 4 || !m_pixels || x < 0 || y < 0 || x >= m_width || y >= m_height) return 255;
    return m_pixels[(static_cast<size_t>(y) * m_width + x) * m_bytesPerPixel + 3];
}

void VTRGBImage::SetAlpha(int x, int y, VTubyte alpha) {
    if (m_bytesPerPixel < 4 || !m_pixels || x < 0 || y < 0 || x >= m_width || y >= m_height) return;
    m_pixels[(static_cast<size_t>(y) * m_width + x) * m_bytesPerPixel + 3] = alpha;
}

void VTRGBImage::Fill(const VTColorUbyte& color) {
    const size_t bytes = GetDataSize();
    if (bytes == 0) return;
    const VTubyte pixel[4] = {color.red, color.green, color.blue, 255};
    // At most four bytes of each pixel are written. The fourth byte of an RGBA image becomes 255.
    const int n = m_bytesPerPixel < 4 ? m_bytesPerPixel : 4;
    for (size_t i = 0; i < bytes; i += static_cast<size_t>(m_bytesPerPixel))
        for (int c = 0; c < n; ++c) m_pixels[i + c] = pixel[c];
    ++m_changeCount;
}

// ---------------------------------------------------------------------------
// Allocation

bool VTRGBImage::Alloc(int width, int height, bool clear) {
    // Every call counts as a change, even one that keeps the buffer. A reallocation counts twice.
    ++m_changeCount;
    // Reallocates on a size change, or when the size matches but no pixels are held.
    if (width != m_width || height != m_height || (!m_pixels && width > 0 && height > 0)) {
        ReleasePixels();
        ++m_changeCount;
        // With a zero side no buffer is made, yet the requested sizes are still stored. Alloc(0,
        // 5) leaves 0 x 5 with no pixels, and GetDataSize then reports 0.
        if (width != 0 && height != 0) {
            const size_t bytes = PixelBytes(width, height, m_bytesPerPixel);
            VTubyte* pixels = bytes ? static_cast<VTubyte*>(VTMemAlloc(bytes)) : nullptr;
            // Negative sides, sizes over the limit and failed allocations all end here.
            // ReleasePixels has already set the image to 0 x 0.
            if (!pixels) return SetErrorText(VT_IMAGE_LOCATION("VTRGBImage::Alloc()"), 1002, VTString(""));
            m_pixels = pixels;
        }
        m_width = width;
        m_height = height;
    }
    // Zeroing matters to the DIB Set, which writes only colour bytes. The alpha of an RGBA image
    // stays 0.
    if (clear && m_pixels) std::memset(m_pixels, 0, GetDataSize());
    return true;
}

void VTRGBImage::Free() {
    ReleasePixels();
    ++m_changeCount;
}

// ---------------------------------------------------------------------------
// Copies

bool VTRGBImage::Set(const VTRGBImage* source, const int* origin, const int* size) {
    // These rejections return false without recording an error and leave the current pixels in
    // place.
    if (!source || source == this || source->m_bytesPerPixel != m_bytesPerPixel) return false;
    Free();
    if (source->m_width < 1 || source->m_height < 1 || !source->m_pixels)
        return SetErrorText(VT_IMAGE_LOCATION("VTRGBImage::Set()"), 1006, VTString(""));

    int rect[4];
    // The rectangle is clipped before Alloc, so the destination holds exactly w x h pixels.
    if (!ClipRectangle(source->m_width, source->m_height, origin, size, rect)) return false;
    const int x = rect[0], y = rect[1], w = rect[2], h = rect[3];
    if (!Alloc(w, h, true)) return false;
    const size_t bpp = static_cast<size_t>(m_bytesPerPixel);
    for (int row = 0; row < h; ++row) {
        // Each source row starts at column x of row y + row. Destination rows are packed back to
        // back at w * bpp bytes.
        const VTubyte* from = source->m_pixels + ((static_cast<size_t>(y) + row) * source->m_width + x) * bpp;
        std::memcpy(m_pixels + static_cast<size_t>(row) * w * bpp, from, static_cast<size_t>(w) * bpp);
    }
    return true;
}

// For a 100 x 50 source with origin (90, 10), a null size gives 10 x 40. A size of (20, 100) is
// cut to the same 10 x 40. An origin of (100, 0) fails with 1005.
bool VTRGBImage::ClipRectangle(int sourceWidth, int sourceHeight, const int* origin, const int* size, int rect[4]) {
    int x = 0, y = 0, w, h;
    if (origin) {
        x = origin[0];
        y = origin[1];
    }
    if (size) {
        w = size[0];
        h = size[1];
    } else {
        w = sourceWidth - x;
        h = sourceHeight - y;
    }
    // The origin must lie inside the source and the size must be positive. Only the far edge is
    // clipped.
    if (x < 0 || x >= sourceWidth || y < 0 || y >= sourceHeight || w < 1 || h < 1)
        return SetErrorText(VT_IMAGE_LOCATION("VTRGBImage::Set()"), 1005, VTString(""));
    if (w > sourceWidth - x) w = sourceWidth - x;
    if (h > sourceHeight - y) h = sourceHeight - y;
    rect[0] = x;
    rect[1] = y;
    rect[2] = w;
    rect[3] = h;
    return true;
}

bool VTRGBImage::Set(const VTDIBSection* dib, const int* origin, const int* size) {
    Free();
    if (!dib) return false;
    const VTBitmapInfo* info = &dib->GetBitmapInfo();
    const VTDIBSection* source = dib;
    VTDIBSection converted;
    // Compressed or palette formats (below 16 bits) are converted to 24 bits. After that, only
    // direct-colour layouts reach the unpacking below.
    if ((info->bmiHeader.biCompression != VT_BI_RGB && info->bmiHeader.biCompression != VT_BI_BITFIELDS) ||
        info->bmiHeader.biBitCount < 16) {
        if (!converted.Convert(dib, 24, nullptr)) return false;
        source = &converted;
        info = &converted.GetBitmapInfo();
    }
    const VTBitmapInfoHeader& header = info->bmiHeader;
    const int width = header.biWidth, height = header.biHeight;
    const int bitCount = header.biBitCount;
    // A negative height, as used by top-down DIBs, is rejected here as an empty source.
    if (width < 1 || height < 1 || !source->GetBits())
        return SetErrorText(VT_IMAGE_LOCATION("VTRGBImage::Set()"), 1006, VTString(""));
    if (bitCount != 16 && bitCount != 24 && bitCount != 32) return false;
    const size_t stride = VTDIBSection::GetStride(width, bitCount);
    // Guarantees that every row read below lies inside the DIB's bits.
    if (stride * static_cast<size_t>(height) > source->GetBitsSize())
        return SetErrorText(VT_IMAGE_LOCATION("VTRGBImage::Set()"), 1006, VTString(""));

    int rect[4];
    if (!ClipRectangle(width, height, origin, size, rect)) return false;
    const int x = rect[0], y = rect[1], w = rect[2], h = rect[3];

    // Masks and right shifts of the three channels.
    uint32_t mask[3] = {0xff0000, 0xff00, 0xff};
    // The defaults fit 24-bit and 32-bit pixels assembled little-endian from the stored bytes. Red
    // comes from the third byte and blue from the first.
    int shift[3] = {16, 8, 0};
    bool sixBitGreen = false;
    const bool bitFields = header.biCompression == VT_BI_BITFIELDS;
    if (bitCount == 16) {
        if (bitFields) {
            mask[0] = info->GetMask(0);
            mask[1] = info->GetMask(1);
            mask[2] = info->GetMask(2);
            // Any 16-bit green mask other than the 5-bit one is treated as 6 bits wide. Red then
            // sits above 11 bits instead of 10.
            sixBitGreen = mask[1] != 0x3e0;
            shift[0] = sixBitGreen ? 11 : 10;
        } else {
            mask[0] = 0x7c00;
            mask[1] = 0x3e0;
            mask[2] = 0x1f;
            shift[0] = 10;
        }
        shift[1] = 5;
        shift[2] = 0;
    } else if (bitFields) {
        mask[0] = info->GetMask(0);
        mask[1] = info->GetMask(1);
        mask[2] = info->GetMask(2);
        if (bitCount == 32) {
            // With bit fields at 32 bits, a red mask that covers the lowest byte swaps the red and
            // blue shifts. Green keeps shift 8.
            const bool redLow = (mask[0] & 0xff) != 0;
            shift[0] = redLow ? 0 : 16;
            shift[2] = redLow ? 16 : 0;
        }
    }

    if (!Alloc(w, h, true)) return false;
    const int bytes = bitCount / 8;
    const VTubyte* bits = source->GetBits();
    const size_t bpp = static_cast<size_t>(m_bytesPerPixel);
    for (int row = 0; row < h; ++row) {
        // DIB row y + row is copied to image row row. A bottom-up DIB therefore keeps its bottom
        // row as row 0.
        const VTubyte* line = bits + stride * static_cast<size_t>(y + row);
        VTubyte* out = m_pixels + static_cast<size_t>(row) * w * bpp;
        for (int col = 0; col < w; ++col, out += bpp) {
            const VTubyte* p = line + static_cast<size_t>(x + col) * bytes;
            uint32_t v = 0;
            // Rebuilds the pixel value from its bytes, lowest byte first.
            for (int k = 0; k < bytes; ++k) v |= static_cast<uint32_t>(p[k]) << (8 * k);
            uint32_t c[3];
            for (int i = 0; i < 3; ++i) c[i] = (v & mask[i]) >> shift[i];
            if (bitCount == 16) {
                // Widens 5-bit channels to 8 bits by replicating the top bits: 31 becomes 248 + 7
                // = 255 and 0 stays 0. A 6-bit green of 63 becomes 252 + 3 = 255.
                c[0] = c[0] * 8 + c[0] / 4;
                c[1] = sixBitGreen ? c[1] * 4 + c[1] / 16 : c[1] * 8 + c[1] / 4;
                c[2] = c[2] * 8 + c[2] / 4;
            }
            for (int i = 0; i < 3 && i < m_bytesPerPixel; ++i) out[i] = static_cast<VTubyte>(c[i]);
        }
    }
    return true;
}

bool VTRGBImage::SetFromRGBBuffer(const VTubyte* buffer, int width, int height) {
    // Releasing first makes Alloc build a buffer sized for 3 bytes, even when the dimensions are
    // unchanged.
    if (m_bytesPerPixel != 3) {
        ReleasePixels();
        m_bytesPerPixel = 3;
    }
    if (!Alloc(width, height, true)) return false;
    // A null buffer leaves the freshly zeroed pixels.
    if (buffer && m_pixels) std::memcpy(m_pixels, buffer, GetDataSize());
    return true;
}

// ---------------------------------------------------------------------------
// OpenGL

bool VTRGBImage::CaptureFramebuffer(const int origin[2], const int size[2], bool fromFront) {
    if (!size || size[0] <= 0 || size[1] <= 0) return false;
    if (m_bytesPerPixel != 3 && m_bytesPerPixel != 4) return false;
    // A failed Alloc has normally set its own error already. One is recorded only when none is
    // present.
    if (!Alloc(size[0], size[1], false)) {
        if (!HasError()) SetErrorText(VT_IMAGE_LOCATION("VTRGBImage::CaptureFramebuffer()"), 1002, VTString(""));
        return false;
    }

    // An off-screen context (EGL pbuffer) has only a back buffer.
    GLenum buffer = fromFront ? GL_FRONT : GL_BACK;
    if (fromFront) {
        const VTRenderContext* rc = VTGetCurrentRenderContext();
        if (rc && rc->IsOffscreen()) buffer = GL_BACK;
    }
    // The pack alignment and read buffer are saved here and restored after the read, so the
    // caller's GL state is unchanged.
    GLint packAlignment = 4;
    GLint readBuffer = GL_BACK;
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    glGetIntegerv(GL_READ_BUFFER, &readBuffer);
    // Alignment 1 matches the packed rows. With the default of 4, a 5-pixel RGB row of 15 bytes
    // would be padded to 16 and overrun the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(buffer);
    glReadPixels(origin ? origin[0] : 0, origin ? origin[1] : 0, size[0], size[1],
                 m_bytesPerPixel == 4 ? GL_RGBA : GL_RGB, GL_UNSIGNED_BYTE, m_pixels);
    glReadBuffer(static_cast<GLenum>(readBuffer));
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    return true;
}

bool VTRGBImage::FlipVertical() {
    // An empty image counts as already flipped.
    if (m_width == 0 || m_height == 0 || !m_pixels) return true;
    const size_t bytes = GetDataSize();
    // Copies into a second buffer and then swaps, so a failed allocation leaves the picture as it
    // was.
    VTubyte* flipped = static_cast<VTubyte*>(VTMemAlloc(bytes));
    if (!flipped) return SetErrorText(VT_IMAGE_LOCATION("VTRGBImage::FlipVertical()"), 1002, VTString(""));
    const size_t rowBytes = static_cast<size_t>(m_width) * static_cast<size_t>(m_bytesPerPixel);
    for (int i = 0; i < m_height; ++i)
        std::memcpy(flipped + static_cast<size_t>(i) * rowBytes,
                    m_pixels + static_cast<size_t>(m_height - 1 - i) * rowBytes, rowBytes);
    VTMemFree(m_pixels);
    m_pixels = flipped;
    ++m_changeCount;
    return true;
}

bool VTRGBImage::BuildMipmaps() {
    if (!m_pixels || (m_bytesPerPixel != 3 && m_bytesPerPixel != 4)) return false;
    const GLenum format = m_bytesPerPixel == 4 ? GL_RGBA : GL_RGB;
    // gluBuild2DMipmaps returns 0 on success. The internal format is given as a component count of
    // 3 or 4.
    return gluBuild2DMipmaps(GL_TEXTURE_2D, m_bytesPerPixel, m_width, m_height, format, GL_UNSIGNED_BYTE, m_pixels) ==
           0;
}

// ---------------------------------------------------------------------------
// Files

int VTRGBImage::GetFileFormat(const VTString& path) {
    // Detection reads the file's contents, and BMP is tried before SGI RGB.
    if (path.IsBlank() || !VTFileAccess(path, 0)) return FORMAT_UNKNOWN;
    if (VTImageIsBMPFile(path)) return FORMAT_BMP;
    if (VTImageIsSGIRGBFile(path)) return FORMAT_SGIRGB;
    return FORMAT_UNKNOWN;
}

bool VTRGBImage::Load(const VTString& path, int format, int* outFormat) {
    // outFormat is set to 0 first, so every failure path leaves it at 0.
    if (outFormat) *outFormat = FORMAT_UNKNOWN;
    if (format == FORMAT_UNKNOWN) {
        format = GetFileFormat(path);
        if (format == FORMAT_UNKNOWN) return SetErrorText(VT_IMAGE_LOCATION("VTRGBImage::Load()"), 1303, VTString(""));
    }
    // Set on every load attempt with a known format, before reading.
    m_sourceMarker = 1;
    if (format == FORMAT_BMP) {
        VTDIBSection dib;
        if (!dib.Load(path)) return SetErrorFromCode(VT_IMAGE_LOCATION("VTRGBImage::Load()"), dib, "%s", path.GetStr());
        if (!Set(&dib)) return false;
        if (outFormat) *outFormat = FORMAT_BMP;
        return true;
    }
    if (format == FORMAT_SGIRGB) {
        // The SGI reader fills this image directly and records its own errors.
        if (!VTImageLoadRGBDataFromSGIRGB(path, this)) return false;
        if (outFormat) *outFormat = FORMAT_SGIRGB;
        return true;
    }
    return SetErrorText(VT_IMAGE_LOCATION("VTRGBImage::Load()"), 1805, VTString(""));
}

bool VTRGBImage::Save(int format, const VTString& path) {
    if (!m_pixels) return false;
    if (path.IsBlank()) return SetErrorText(VT_IMAGE_LOCATION("VTRGBImage::Save()"), 1103, VTString(""));
    // Any code outside 1 to 6 returns false without recording an error.
    if (format < FORMAT_PPM || format > FORMAT_EPS) return false;

    const int size[2] = {m_width, m_height};
    // The EPS writer is the only one given the real pixel size. It receives the pixels
    // unconverted.
    if (format == FORMAT_EPS) return VTImageSaveRGBDataToEPS(m_pixels, size, path, m_bytesPerPixel);

    // The writers of formats 1 to 5 read three bytes per pixel.
    const VTubyte* pixels = m_pixels;
    VTubyte* packed = nullptr;
    if (m_bytesPerPixel != 3) {
        const size_t count = static_cast<size_t>(m_width) * static_cast<size_t>(m_height);
        // Repacks each pixel to its first three bytes, dropping alpha. Missing channels become 0.
        packed = static_cast<VTubyte*>(VTMemAlloc(PixelBytes(m_width, m_height, 3)));
        if (!packed) return SetErrorText(VT_IMAGE_LOCATION("VTRGBImage::Save()"), 1002, VTString(""));
        const size_t bpp = static_cast<size_t>(m_bytesPerPixel);
        for (size_t i = 0; i < count; ++i) {
            for (size_t c = 0; c < 3; ++c) packed[i * 3 + c] = c < bpp ? m_pixels[i * bpp + c] : 0;
        }
        pixels = packed;
    }
    bool ok = false;
    switch (format) {
        case FORMAT_PPM:
            ok = VTImageSaveRGBDataToPPM(pixels, size, path);
            break;
        case FORMAT_SGIRGB:
            ok = VTImageSaveRGBDataToSGIRGB(pixels, size, path);
            break;
        case FORMAT_TIFF:
            ok = VTImageSaveRGBDataToTIFF(pixels, size, path);
            break;
        case FORMAT_BMP:
            ok = VTImageSaveRGBDataToBMP(pixels, size, path);
            break;
        case FORMAT_GIF:
            ok = VTImageSaveRGBDataToGIF(pixels, size, path);
            break;
        default:
            break;
    }
    // packed is still null when no repacking was needed.
    VTMemFree(packed);
    return ok;
}
