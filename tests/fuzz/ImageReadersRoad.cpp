/*
 * Writes the fuzz bytes to a scratch file, then checks the engine's image readers against what the
 * bytes themselves state. The BMP and SGI file tests are compared with a direct reading of their
 * headers; a loaded BMP must match its stated size, stride and colour count and survive copying,
 * conversion and quantising; a loaded SGI image must match its header's dimensions; and format
 * detection must agree with the two tests. The first disagreement is returned as text, or empty
 * when all agree.
 */
#include "ImageReadersRoad.h"

#include <cstdio>

#include "VTOImage.h"
#include "VTOImageDIB.h"
#include "VTOImageFile.h"

namespace vornfuzz {

namespace {

// Little-endian: the bytes 0x36 0x04 0x00 0x00 give 1078.
uint32_t LE32(const uint8_t* p) {
    return p[0] | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

std::string RunImageReadersRoad(const uint8_t* data, size_t size, const std::string& scratchPath) {
    FILE* file = std::fopen(scratchPath.c_str(), "wb");
    if (!file) return "cannot write the scratch file " + scratchPath;
    // An empty input writes nothing and still counts as written, so the readers also see an empty
    // file.
    const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    if (std::fclose(file) != 0 || !written) return "cannot write the scratch file " + scratchPath;
    const VTString path(scratchPath.c_str());

    // The file tests answer by the first bytes alone.
    const bool isBMP = VTImageIsBMPFile(path);
    const bool isSGI = VTImageIsSGIRGBFile(path);
    // The BMP test is expected to pass exactly when the file starts with "BM", bytes 6..9 are zero
    // and the size field equals the file length; a 14-byte file therefore needs 0x0E 0x00 0x00
    // 0x00 at offset 2.
    const bool looksBMP = size >= 14 && data[0] == 'B' && data[1] == 'M' && data[6] == 0 && data[7] == 0 &&
                          data[8] == 0 && data[9] == 0 && LE32(data + 2) == size;
    if (isBMP != looksBMP) return "the BMP test disagrees with the file header";
    if (isSGI != (size >= 12 && data[0] == 0x01 && data[1] == 0xda)) return "the SGI test disagrees with the magic";

    // A BMP that loads is a bottom-up bitmap of the size it states.
    VTDIBSection dib;
    if (dib.Load(path)) {
        if (!isBMP) return "a file the BMP test refuses was loaded as a BMP";
        const VTBitmapInfoHeader& h = dib.GetBitmapInfo().bmiHeader;
        if (h.biWidth <= 0 || h.biHeight <= 0 || !dib.GetBits()) return "a loaded BMP has no size or no bits";
        // Bytes must equal the row stride for the width and bit count, times the height.
        if (dib.GetBitsSize() != VTDIBSection::GetStride(h.biWidth, h.biBitCount) * static_cast<size_t>(h.biHeight))
            return "a loaded BMP holds the wrong number of bytes";
        if (dib.GetColorCount() > 256) return "a loaded BMP has more than 256 colours";
        VTRGBImage image;
        if (!image.Set(&dib)) return "the pixels of a loaded BMP cannot be copied";
        if (image.GetWidth() != h.biWidth || image.GetHeight() != h.biHeight) return "a BMP copy has another size";
        // Converting and quantising read every pixel again.
        VTDIBSection converted;
        if (!converted.Convert(&dib, 8, nullptr)) return "a loaded BMP cannot be converted";
        VTQuantizer quantizer(16, 6);
        if (!quantizer.ProcessImage(&dib) || quantizer.GetColorCount() > 16 || quantizer.GetColorCount() < 1)
            return "a loaded BMP quantises wrongly";
    } else if (dib.GetErrorCode() == 0) {
        return "a BMP refused without an error";
    }

    // An SGI file that loads has the size of its header.
    VTRGBImage sgi;
    if (VTImageLoadRGBDataFromSGIRGB(path, &sgi)) {
        if (!isSGI) return "a file without the SGI magic was loaded";
        // Width and height are big-endian 16-bit values at offsets 6 and 8: 0x01 0x00 gives 256.
        const int xsize = data[6] << 8 | data[7], ysize = data[8] << 8 | data[9];
        if (sgi.GetWidth() != xsize || sgi.GetHeight() != ysize || !sgi.GetData())
            return "a loaded SGI image has another size than its header";
    }

    // Loading with detection takes the first format that accepts the file.
    VTRGBImage detected;
    int format = -1;
    if (detected.Load(path, 0, &format)) {
        // A file that passes the BMP test must be reported as a BMP; any other file that loads
        // must be reported as SGI.
        if (format != (isBMP ? VTRGBImage::FORMAT_BMP : VTRGBImage::FORMAT_SGIRGB))
            return "loading reports another format than the file tests";
    } else if (!detected.HasError() && !isSGI) {
        return "a failed load recorded no error";
    }
    return std::string();
}

}  // namespace vornfuzz
