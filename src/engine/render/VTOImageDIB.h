// Device-independent bitmaps: a bitmap header with its colour table and the
// pixel memory, in the layout of the BMP file format (rows padded to 4 bytes,
// bottom row first for a positive height). RGB images copy their pixels out
// of them and read BMP files through them.
//
// So far a DIB section is made from a header and bits in memory; reading and
// writing BMP files and converting between bit counts are not there yet
// (they answer 0 with an error).
#pragma once

#include <cstddef>
#include <cstdint>

#include "VTODefs.h"
#include "VTOObject.h"
#include "VTOString.h"

// BITMAPINFOHEADER (40 bytes).
struct VTBitmapInfoHeader {
    uint32_t biSize;
    int32_t biWidth;
    int32_t biHeight;  // negative: rows top row first
    uint16_t biPlanes;
    uint16_t biBitCount;
    uint32_t biCompression;  // 0 uncompressed RGB, 3 bit fields
    uint32_t biSizeImage;
    int32_t biXPelsPerMeter;
    int32_t biYPelsPerMeter;
    uint32_t biClrUsed;
    uint32_t biClrImportant;
};

// RGBQUAD.
struct VTRGBQuad {
    uint8_t rgbBlue;
    uint8_t rgbGreen;
    uint8_t rgbRed;
    uint8_t rgbReserved;
};

// The header and a colour table of 256 entries; with bit fields the first
// three entries hold the red, green and blue masks.
struct VTBitmapInfo {
    VTBitmapInfoHeader bmiHeader;
    VTRGBQuad bmiColors[256];

    // Mask i (0 red, 1 green, 2 blue) of a bit-field bitmap.
    uint32_t GetMask(int i) const;
    void SetMask(int i, uint32_t mask);
};

enum { VT_BI_RGB = 0, VT_BI_BITFIELDS = 3 };

class VTDIBSection : public VTObject, public VTErrorBase {
public:
    VTDIBSection();
    ~VTDIBSection() override;
    VTDIBSection(const VTDIBSection&) = delete;
    VTDIBSection& operator=(const VTDIBSection&) = delete;

    // Frees the bits and clears the header and the colour table.
    void Release();
    // A section with the header and colour table of info and a copy of the
    // pixels. 0 for a missing argument, a size or bit count the format does
    // not have, or a failed allocation.
    int CreateFromBits(const VTBitmapInfo* info, const void* bits);
    // Reads a BMP file (not available yet: 0 and error 1109).
    int Load(const VTString& path);
    // A copy of source with another bit count (not available yet: 0).
    int Convert(const VTDIBSection* source, int bitCount, const VTRGBQuad* colors);

    const VTBitmapInfo& GetBitmapInfo() const { return m_info; }
    const VTubyte* GetBits() const { return m_bits; }
    // The bytes the bits hold: the row stride times the number of rows.
    size_t GetBitsSize() const { return m_bitsSize; }
    // Bytes per row: width x bit count rounded up to 32 bits.
    static size_t GetStride(int width, int bitCount);

private:
    VTBitmapInfo m_info;
    VTubyte* m_bits;
    size_t m_bitsSize;
    int m_usage;
    int m_colorCount;
};
