// Device-independent bitmaps: a bitmap header with its colour table, the
// pixel memory in the layout of the BMP file format (rows padded to 4 bytes,
// bottom row first for a positive height) and a palette made from the colour
// table. RGB images copy their pixels out of them and read BMP files through
// them; an off-screen render context draws into the bits of a 24-bit section
// selected into its device context; the AVI frames are loaded, converted and
// saved with them.
//
// There is no window system's bitmap behind a section: the section owns its
// bits, converts between bit counts by itself (nearest entry of the target's
// colour table) and keeps its palette as plain entries.
//
// VTQuantizer builds one palette of at most a given number of colours for the
// pixels of one or more sections with an octree.
#pragma once

#include <cstddef>
#include <cstdint>

#include "VTODefs.h"
#include "VTOObject.h"
#include "VTOString.h"

class VTDeviceContext;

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
static_assert(sizeof(VTBitmapInfoHeader) == 40, "the header keeps the 40-byte layout of the file");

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

// One entry of a logical palette (PALETTEENTRY).
struct VTPaletteEntry {
    uint8_t peRed;
    uint8_t peGreen;
    uint8_t peBlue;
    uint8_t peFlags;
};

class VTDIBSection : public VTObject, public VTErrorBase {
public:
    VTDIBSection();
    ~VTDIBSection() override;
    VTDIBSection(const VTDIBSection&) = delete;
    VTDIBSection& operator=(const VTDIBSection&) = delete;

    // Frees the bits and the palette and clears the header and the colour
    // table.
    void Release();
    // A cleared 24-bit section of size[0] x size[1] (bottom row first) with
    // the default palette. 0 for a size below 1 or beyond the largest bitmap.
    int Create(const int size[2]);
    // A section with the header and colour table of info and a copy of the
    // pixels. 0 for a missing argument, a size or bit count the format does
    // not have, or a failed allocation.
    int CreateFromBits(const VTBitmapInfo* info, const void* bits);
    // A section of source's size with another bit count (0: the source's)
    // and the pixels of source mapped to it: to the nearest entry of the
    // colour table for 1, 4 and 8 bits (colors, 256 entries, when given;
    // else black and white, the source's table or a fixed table of our own).
    // 0 when the source has no bits or is this section.
    int Convert(const VTDIBSection* source, int bitCount, const VTRGBQuad* colors);
    // (Re)builds the palette: the colour table's entries for 1, 4 and 8 bits,
    // otherwise the default palette (16 fixed colours, a 6 x 6 x 6 cube and
    // 24 greys) of the colour count's size. False without bits.
    bool MakePalette();

    // Reads an uncompressed BMP file. Every size in the file is checked
    // before it is used: 1104 the file cannot be opened, 1105 it is shorter
    // than its headers say, 1109 what it holds is not a bitmap this reads
    // (top-down, compressed or bit-field files among them), 1108 the pixel
    // offset cannot be reached, 1002 allocation.
    int Load(const VTString& path);
    // Writes the section as a BMP file: 1102 when it cannot be created, 1106
    // when a write fails, 1006 for a section without bits.
    int Save(const VTString& path);

    // Points the device context at the section's bits: an off-screen render
    // context created on it draws into them. The section must outlive that.
    void SelectInto(VTDeviceContext* dc);

    const VTBitmapInfo& GetBitmapInfo() const { return m_info; }
    const VTubyte* GetBits() const { return m_bits; }
    VTubyte* GetBits() { return m_bits; }
    // The bytes the bits hold: the row stride times the number of rows.
    size_t GetBitsSize() const { return m_bitsSize; }
    // The number of colour-table entries in use.
    int GetColorCount() const { return m_colorCount; }
    // The palette's entries and their number; null while there is none.
    const VTPaletteEntry* GetPalette(int* count) const;
    // Bytes per row: width x bit count rounded up to 32 bits.
    static size_t GetStride(int width, int bitCount);

private:
    // Takes the header, the colour table and the given buffer of size bytes
    // (VTMemAlloc'd) as the section's own; frees it on failure.
    int Adopt(const VTBitmapInfo* info, VTubyte* bits, size_t size);

    VTBitmapInfo m_info;
    VTubyte* m_bits;
    size_t m_bitsSize;
    int m_usage;
    int m_colorCount;
    int m_paletteCount;  // 0: no palette
    VTPaletteEntry m_palette[256];
};

// Octree colour quantiser. Every pixel of the sections handed to
// ProcessImage is added; whenever there are more leaves than the maximum of
// colours, the deepest, most recently made inner node is merged into a leaf.
class VTQuantizer : public VTObject {
public:
    // colorBits (1 to 8) is the depth at which nodes are leaves.
    VTQuantizer(int maxColors, int colorBits);
    ~VTQuantizer() override;
    VTQuantizer(const VTQuantizer&) = delete;
    VTQuantizer& operator=(const VTQuantizer&) = delete;

    // Adds every pixel of the section (1 to 32 bits). False, with the tree as
    // it was before the failing pixel, for a bit count it does not read, a
    // maximum below 1 colour or a node that cannot be allocated.
    bool ProcessImage(const VTDIBSection* dib);
    // Writes one entry per leaf (GetColorCount entries), depth first.
    void GetColorTable(VTRGBQuad* table) const;
    int GetColorCount() const { return m_leafCount; }

private:
    struct Node;
    bool AddColor(VTubyte red, VTubyte green, VTubyte blue);
    // Merges the deepest, most recent inner node into a leaf; false when
    // there is none.
    bool Reduce();
    static void FreeNode(Node* node);
    static void WriteLeaves(const Node* node, VTRGBQuad* table, int* index);

    Node* m_root;
    Node* m_reducible[9];
    int m_leafCount;
    int m_maxColors;
    int m_colorBits;
};
