// The engine's in-memory picture: a reference-counted block of 8-bit pixels
// (R, G, B and, in a VTRGBAImage, A) with an ID and a name. Row 0 is the
// bottom row of the picture, the order in which OpenGL reads and draws
// pixels; rows are tightly packed.
//
// It holds captured frames of a view, legend and part textures and the
// pictures that the exporters and the file readers exchange. BMP and SGI RGB
// files are read, six formats written, through the file readers and writers
// of VTOImageFile.h.
#pragma once

#include <cstddef>

#include "VTODefs.h"
#include "VTOObject.h"
#include "VTOString.h"
#include "VTOTypes.h"

class VTDIBSection;

class VTRGBImage : public VTRefCountClass, public VTErrorBase {
public:
    // File-format codes of GetFileFormat, Load and Save.
    enum {
        FORMAT_UNKNOWN = 0,  // Load: detect from the file's contents
        FORMAT_PPM = 1,      // binary PPM (P6)
        FORMAT_SGIRGB = 2,
        FORMAT_TIFF = 3,
        FORMAT_BMP = 4,
        FORMAT_GIF = 5,  // GIF87a
        FORMAT_EPS = 6
    };

    VTRGBImage();
    // Copies ID, name, marker, bytes per pixel and the pixels; the change
    // count starts at 0 and the manager index at -1.
    VTRGBImage(const VTRGBImage& other);
    ~VTRGBImage() override;
    VTRGBImage& operator=(const VTRGBImage&) = delete;

    int GetImageID() const { return m_imageID; }
    // The ID of an image that may be null: -1 for null.
    static int GetImageID(const VTRGBImage* image) { return image ? image->m_imageID : -1; }
    void SetImageID(int id) { m_imageID = id; }
    VTString GetName() const { return m_name; }
    void SetName(const VTString& name) { m_name = name; }
    int GetSourceMarker() const { return m_sourceMarker; }
    int GetManagerIndex() const { return m_managerIndex; }
    void SetManagerIndex(int index) { m_managerIndex = index; }

    void GetSize(int size[2]) const {
        size[0] = m_width;
        size[1] = m_height;
    }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    // width * height * bytes per pixel.
    size_t GetDataSize() const;
    VTubyte* GetData() { return m_pixels; }
    const VTubyte* GetData() const { return m_pixels; }
    int GetBytesPerPixel() const { return m_bytesPerPixel; }

    // Pixel access at column x of row y (row 0 at the bottom). Coordinates
    // outside the image are ignored: reads give 0 (255 for the alpha) and
    // writes do nothing.
    VTColorUbyte GetPixel(int x, int y) const;
    void SetPixel(int x, int y, const VTColorUbyte& color);
    // The fourth byte; 255 for images with three bytes per pixel.
    VTubyte GetAlpha(int x, int y) const;
    // Writes the fourth byte when there is one; never counts as a change.
    void SetAlpha(int x, int y, VTubyte alpha);
    // Every pixel gets the colour (alpha 255); an empty image is left alone.
    void Fill(const VTColorUbyte& color);

    // Makes the image width x height. A new size frees the old pixels and
    // allocates new ones (none when a side is 0); the same size keeps them.
    // With clear the buffer is zeroed. False (1002) when the size overflows
    // or cannot be allocated; the image is then empty, 0 x 0.
    bool Alloc(int width, int height, bool clear);
    void Free();

    // Copies all of the source, or the rectangle at origin (x, y) of size
    // (w, h); either pair may be null (origin: the corner; size: as far as
    // the source reaches). False without an error for the image itself or a
    // source of another pixel size; 1006 for an empty source, 1005 for a
    // rectangle outside it. The image's pixels are freed first.
    bool Set(const VTRGBImage* source, const int* origin = nullptr, const int* size = nullptr);
    // The same from a DIB section: 16, 24 and 32 bits, uncompressed or with
    // bit fields (others are converted to 24 bits first). Only the colour
    // bytes are written.
    bool Set(const VTDIBSection* dib, const int* origin = nullptr, const int* size = nullptr);
    // Makes the image 3 bytes per pixel and copies width * height packed RGB
    // pixels in the image's row order.
    bool SetFromRGBBuffer(const VTubyte* buffer, int width, int height);

    // Reads the rectangle at origin of the current OpenGL context into the
    // image: RGB for 3 bytes per pixel, RGBA for 4. From the front buffer
    // when asked, except on off-screen contexts, which only have a back
    // buffer. False without an error for an empty size.
    bool CaptureFramebuffer(const int origin[2], const int size[2], bool fromFront);
    // Reverses the order of the rows.
    bool FlipVertical();
    // Uploads the pixels as a mipmapped texture of the bound 2D texture.
    bool BuildMipmaps();

    int GetChangeCount() const { return m_changeCount; }
    void SetChangeCount(int count) { m_changeCount = count; }
    void IncrementChangeCount() { ++m_changeCount; }

    // 4 (BMP) or 2 (SGI RGB) by the file's contents; 0 for a blank path, a
    // file that cannot be read or any other contents.
    virtual int GetFileFormat(const VTString& path);
    // Reads a file; format 0 detects it. outFormat, when given, gets 0 and
    // then the format read (4 BMP, 2 SGI RGB).
    virtual bool Load(const VTString& path, int format, int* outFormat);
    // Writes the pixels in format 1 to 6. False without an error for an
    // image without pixels or an unknown format; 1103 for a blank path.
    virtual bool Save(int format, const VTString& path);

protected:
    VTRGBImage(int bytesPerPixel, const char* classTag);
    // Frees the pixels and sets the size to 0 x 0 (no change counted).
    void ReleasePixels();
    // The rectangle of a source of the size: origin and size checked (1005)
    // and cut to the source.
    bool ClipRectangle(int sourceWidth, int sourceHeight, const int* origin, const int* size, int rect[4]);

    int m_imageID;
    VTString m_name;
    int m_sourceMarker;
    int m_width;
    int m_height;
    VTubyte* m_pixels;
    int m_bytesPerPixel;
    int m_changeCount;
    int m_managerIndex;
};

// A picture with four bytes per pixel (R, G, B, A).
class VTRGBAImage : public VTRGBImage {
public:
    VTRGBAImage();
    VTRGBAImage(const VTRGBAImage& other);
    ~VTRGBAImage() override;
};
