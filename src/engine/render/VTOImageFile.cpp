#include "VTOImageFile.h"

#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "VTOAlloc.h"
#include "VTOFile.h"
#include "VTOImageIO.h"
#include "VTOImage.h"

namespace {

const char kSourceFile[] = "VTOImageFile";

// The comment line of our PPM files and the name stored in our SGI files
// (exactly 24 characters).
const char kPPMComment[] = "# Vorn image\n";
const char kSGIImageName[] = "Vorn image (SGI RGB)    ";
static_assert(sizeof(kSGIImageName) == 25, "the SGI image name has 24 characters");

// Pictures beyond this many bytes are not written: the formats' sizes and
// offsets are 32-bit values (and the images refuse larger pictures anyway).
const uint64_t kMaxPictureBytes = 0x7fffffff;


// Block of memory freed with VTMemFree when the object dies.
template <class T>
class MemBlock {
public:
    explicit MemBlock(size_t count) : m_data(static_cast<T*>(VTMemAlloc(count ? count * sizeof(T) : 1))) {}
    ~MemBlock() { VTMemFree(m_data); }
    MemBlock(const MemBlock&) = delete;
    MemBlock& operator=(const MemBlock&) = delete;
    T* Get() const { return m_data; }
    T& operator[](size_t i) const { return m_data[i]; }
    explicit operator bool() const { return m_data != nullptr; }

private:
    T* m_data;
};

// The byte size of width x height pixels of 3 bytes, 0 when a side is not
// positive or the picture is beyond the largest one written.
uint64_t RGBBytes(const int size[2]) {
    if (!size || size[0] <= 0 || size[1] <= 0) return 0;
    const uint64_t bytes = static_cast<uint64_t>(size[0]) * static_cast<uint64_t>(size[1]) * 3u;
    return bytes > kMaxPictureBytes ? 0 : bytes;
}


}  // namespace

// ---------------------------------------------------------------------------
// Binary PPM

bool VTImageSaveRGBDataToPPM(const VTubyte* pixels, const int size[2], const VTString& path) {
    const uint64_t bytes = RGBBytes(size);
    if (!pixels || bytes == 0) return false;
    VTImageStream file(path, "wb");
    if (!file) return false;
    char sizeLine[32];
    const int sizeLength = std::snprintf(sizeLine, sizeof sizeLine, "%d %d\n", size[0], size[1]);
    bool ok = file.Write("P6\n", 3) && file.Write(kPPMComment, sizeof kPPMComment - 1) &&
              file.Write(sizeLine, static_cast<size_t>(sizeLength)) && file.Write("255\n", 4);
    // The file holds the top row first; the buffer the bottom row.
    const size_t rowBytes = static_cast<size_t>(size[0]) * 3u;
    for (int y = size[1] - 1; ok && y >= 0; --y) ok = file.Write(pixels + rowBytes * static_cast<size_t>(y), rowBytes);
    return file.Close() && ok;
}

// ---------------------------------------------------------------------------
// BMP

bool VTImageSaveRGBDataToBMP(const VTubyte* pixels, const int size[2], const VTString& path) {
    if (!pixels || RGBBytes(size) == 0) return false;
    const size_t width = static_cast<size_t>(size[0]);
    const size_t rowSize = (width * 3u + 3u) & ~static_cast<size_t>(3);
    const uint64_t fileSize = 54u + static_cast<uint64_t>(rowSize) * static_cast<uint64_t>(size[1]);
    if (fileSize > kMaxPictureBytes) return false;

    VTImageStream file(path, "wb");
    if (!file) return false;
    VTubyte header[54] = {};
    header[0] = 'B';
    header[1] = 'M';
    VTPutLE32(header + 2, static_cast<uint32_t>(fileSize));
    VTPutLE32(header + 10, 54);
    VTPutLE32(header + 14, 40);
    VTPutLE32(header + 18, static_cast<uint32_t>(size[0]));
    VTPutLE32(header + 22, static_cast<uint32_t>(size[1]));
    VTPutLE16(header + 26, 1);
    VTPutLE16(header + 28, 24);
    if (!file.Write(header, sizeof header)) return false;

    MemBlock<VTubyte> row(rowSize);
    if (!row) return VTAllocError("VTImageSaveRGBDataToBMP()", kSourceFile, __LINE__);
    std::memset(row.Get(), 0, rowSize);
    for (int y = 0; y < size[1]; ++y) {
        const VTubyte* from = pixels + width * 3u * static_cast<size_t>(y);
        VTubyte* to = row.Get();
        for (size_t x = 0; x < width; ++x, from += 3, to += 3) {
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
        }
        if (!file.Write(row.Get(), rowSize)) return false;
    }
    return file.Close();
}

bool VTImageIsBMPFile(const VTString& path) {
    VTImageStream file(path, "rb");
    if (!file) return false;
    VTubyte header[14];
    if (!file.Read(header, sizeof header)) return false;
    const int64_t length = VTGetFileSize(file.Get());
    return header[0] == 'B' && header[1] == 'M' && VTGetLE16(header + 6) == 0 && VTGetLE16(header + 8) == 0 &&
           static_cast<int64_t>(VTGetLE32(header + 2)) == length;
}

// ---------------------------------------------------------------------------
// SGI RGB

namespace {

// Run-length codes count values, stride bytes apart, into out (the SGI
// format's scheme: literal pieces and runs of at most 126 values, then a zero
// byte). The coded length, 0 when out is too small.
size_t VTSGICompressRow(const VTubyte* values, size_t count, size_t stride, VTubyte* out, size_t capacity) {
    size_t n = 0;
    // Writes one byte; false when the output is full.
    auto put = [&](VTubyte b) {
        if (n >= capacity) return false;
        out[n++] = b;
        return true;
    };
    auto at = [&](size_t i) { return values[i * stride]; };
    size_t i = 0;
    while (i < count) {
        // The literal stretch ends where three consecutive values are equal
        // (or two values before the end).
        const size_t start = i;
        size_t k = i + 2;
        while (k < count && (at(k - 2) != at(k - 1) || at(k - 1) != at(k))) ++k;
        i = k - 2;
        for (size_t left = i - start, p = start; left > 0;) {
            const size_t todo = left > 126 ? 126 : left;
            left -= todo;
            if (!put(static_cast<VTubyte>(0x80 | todo))) return 0;
            for (size_t j = 0; j < todo; ++j, ++p)
                if (!put(at(p))) return 0;
        }
        // The run from there.
        const VTubyte value = at(i);
        const size_t runStart = i;
        for (++i; i < count && at(i) == value;) ++i;
        for (size_t left = i - runStart; left > 0;) {
            const size_t todo = left > 126 ? 126 : left;
            left -= todo;
            if (!put(static_cast<VTubyte>(todo)) || !put(value)) return 0;
        }
    }
    if (!put(0)) return 0;
    return n;
}

}  // namespace

bool VTImageSaveRGBDataToSGIRGB(const VTubyte* pixels, const int size[2], const VTString& path) {
    // The sizes are 16-bit fields of the header.
    if (!pixels || RGBBytes(size) == 0 || size[0] > 65535 || size[1] > 65535) return false;
    const int width = size[0], height = size[1];
    VTImageStream file(path, "wb");
    if (!file) return false;

    VTubyte header[512] = {};
    VTPutBE16(header, 474);
    header[2] = 1;  // run-length coded
    header[3] = 1;  // one byte per channel
    VTPutBE16(header + 4, 3);
    VTPutBE16(header + 6, static_cast<uint32_t>(width));
    VTPutBE16(header + 8, static_cast<uint32_t>(height));
    VTPutBE16(header + 10, 3);
    VTPutBE32(header + 12, 0);
    VTPutBE32(header + 16, 255);
    std::memcpy(header + 24, kSGIImageName, 24);
    if (!file.Write(header, sizeof header)) return false;

    const size_t tableEntries = 3u * static_cast<size_t>(height);
    const size_t codedCapacity = 2u * static_cast<size_t>(width) + 10u;
    MemBlock<uint32_t> starts(tableEntries);
    MemBlock<uint32_t> lengths(tableEntries);
    MemBlock<VTubyte> coded(codedCapacity);
    if (!starts || !lengths || !coded) return VTAllocError("VTImageSaveRGBDataToSGIRGB()", kSourceFile, __LINE__);

    // The rows follow the two tables.
    int64_t offset = 512 + 24 * static_cast<int64_t>(height);
    if (!file.Seek(offset)) return false;
    const size_t rowBytes = static_cast<size_t>(width) * 3u;
    for (int y = 0; y < height; ++y) {
        for (int c = 0; c < 3; ++c) {
            const size_t length = VTSGICompressRow(pixels + rowBytes * static_cast<size_t>(y) + static_cast<size_t>(c),
                                                   static_cast<size_t>(width), 3, coded.Get(), codedCapacity);
            if (length == 0 || !file.Write(coded.Get(), length)) return false;
            const size_t index = static_cast<size_t>(y) + static_cast<size_t>(c) * static_cast<size_t>(height);
            if (offset > 0xffffffffLL) return false;
            starts[index] = static_cast<uint32_t>(offset);
            lengths[index] = static_cast<uint32_t>(length);
            offset += static_cast<int64_t>(length);
        }
    }

    MemBlock<VTubyte> tables(tableEntries * 8u);
    if (!tables) return VTAllocError("VTImageSaveRGBDataToSGIRGB()", kSourceFile, __LINE__);
    for (size_t i = 0; i < tableEntries; ++i) {
        VTPutBE32(tables.Get() + 4 * i, starts[i]);
        VTPutBE32(tables.Get() + 4 * (tableEntries + i), lengths[i]);
    }
    if (!file.Seek(512) || !file.Write(tables.Get(), tableEntries * 8u)) return false;
    return !file.HasError() && file.Close();
}

namespace {

// An SGI image open for reading: the header's values and, for run-length
// files, the row tables, all checked against the file.
struct SGIReader {
    VTImageStream* file = nullptr;
    int64_t length = 0;
    bool runLength = false;
    int xsize = 0, ysize = 0;
    uint32_t* starts = nullptr;   // ysize * 3 entries
    uint32_t* lengths = nullptr;  // ysize * 3 entries
    VTubyte* coded = nullptr;     // the largest coded row
    size_t codedCapacity = 0;

    ~SGIReader() {
        VTMemFree(starts);
        VTMemFree(lengths);
        VTMemFree(coded);
    }
};

// Reads the 12 bytes of the header; true when the file starts as an SGI image.
bool ReadSGIHeader(VTImageStream& file, VTubyte header[12]) {
    return file.Read(header, 12) && VTGetBE16(header) == 474;
}

// Checks the header and reads the tables. False for what the reader does not
// decode (anything but three channels of one byte) and for sizes that do not
// fit the file.
bool OpenSGI(VTImageStream& file, SGIReader& reader) {
    VTubyte header[12];
    if (!ReadSGIHeader(file, header)) return false;
    const int storage = header[2], bytesPerChannel = header[3];
    const uint32_t dimension = VTGetBE16(header + 4);
    reader.xsize = static_cast<int>(VTGetBE16(header + 6));
    reader.ysize = static_cast<int>(VTGetBE16(header + 8));
    const uint32_t zsize = VTGetBE16(header + 10);
    if (storage > 1 || bytesPerChannel != 1 || dimension != 3 || zsize != 3 || reader.xsize < 1 || reader.ysize < 1)
        return false;
    reader.file = &file;
    reader.length = VTGetFileSize(file.Get());
    reader.runLength = storage == 1;
    const uint64_t pictureBytes = static_cast<uint64_t>(reader.xsize) * static_cast<uint64_t>(reader.ysize) * 3u;
    if (!reader.runLength) return 512u + pictureBytes <= static_cast<uint64_t>(reader.length);

    // Run-length coding packs at most 126 values into two bytes: a picture
    // far larger than the file could code is damaged, not merely compressed.
    const uint64_t entries = static_cast<uint64_t>(reader.ysize) * 3u;
    const uint64_t tablesEnd = 512u + 8u * entries;
    if (tablesEnd > static_cast<uint64_t>(reader.length) || pictureBytes > 64u * static_cast<uint64_t>(reader.length))
        return false;
    MemBlock<VTubyte> tables(static_cast<size_t>(8u * entries));
    reader.starts = static_cast<uint32_t*>(VTMemAlloc(static_cast<size_t>(entries) * 4u));
    reader.lengths = static_cast<uint32_t*>(VTMemAlloc(static_cast<size_t>(entries) * 4u));
    if (!tables || !reader.starts || !reader.lengths) return VTAllocError("VTRawSGIImageOpen()", kSourceFile, __LINE__);
    if (!file.Seek(512) || !file.Read(tables.Get(), static_cast<size_t>(8u * entries))) return false;
    uint32_t longest = 1;
    for (size_t i = 0; i < entries; ++i) {
        reader.starts[i] = VTGetBE32(tables.Get() + 4 * i);
        reader.lengths[i] = VTGetBE32(tables.Get() + 4 * (entries + i));
        // Every coded row lies inside the file.
        if (static_cast<uint64_t>(reader.starts[i]) + reader.lengths[i] > static_cast<uint64_t>(reader.length))
            return false;
        if (reader.lengths[i] > longest) longest = reader.lengths[i];
    }
    reader.codedCapacity = longest;
    reader.coded = static_cast<VTubyte*>(VTMemAlloc(reader.codedCapacity));
    if (!reader.coded) return VTAllocError("VTRawSGIImageOpen()", kSourceFile, __LINE__);
    return true;
}

// Reads channel c of row y into row (xsize bytes). A run or literal piece
// that would pass the row's end, or coded data that ends before the row's
// end marker, fails.
bool ReadSGIRow(SGIReader& reader, int y, int c, VTubyte* row) {
    const size_t xsize = static_cast<size_t>(reader.xsize);
    const size_t index = static_cast<size_t>(y) + static_cast<size_t>(c) * static_cast<size_t>(reader.ysize);
    if (!reader.runLength) {
        const int64_t offset = 512 + static_cast<int64_t>(index) * static_cast<int64_t>(xsize);
        return reader.file->Seek(offset) && reader.file->Read(row, xsize);
    }
    const size_t length = reader.lengths[index];
    if (!reader.file->Seek(reader.starts[index]) || !reader.file->Read(reader.coded, length)) return false;
    const VTubyte* in = reader.coded;
    const VTubyte* end = reader.coded + length;
    size_t x = 0;
    while (in < end) {
        const VTubyte control = *in++;
        const size_t count = control & 0x7f;
        if (count == 0) return true;
        if (count > xsize - x) return false;
        if (control & 0x80) {
            if (count > static_cast<size_t>(end - in)) return false;
            std::memcpy(row + x, in, count);
            in += count;
        } else {
            if (in >= end) return false;
            std::memset(row + x, *in++, count);
        }
        x += count;
    }
    // No end marker inside the coded length.
    return false;
}

}  // namespace

bool VTImageIsSGIRGBFile(const VTString& path) {
    VTImageStream file(path, "rb");
    VTubyte header[12];
    return file && ReadSGIHeader(file, header);
}

bool VTImageLoadRGBDataFromSGIRGB(const VTString& path, VTRGBImage* image) {
    if (!image) return false;
    VTImageStream file(path, "rb");
    if (!file) return false;
    SGIReader reader;
    if (!OpenSGI(file, reader)) return false;

    const size_t xsize = static_cast<size_t>(reader.xsize);
    MemBlock<VTubyte> rows(xsize * 3u);
    if (!rows) return VTAllocError("VTRawSGIImageOpen()", kSourceFile, __LINE__);
    if (!image->Alloc(reader.xsize, reader.ysize, true))
        return VTAllocError("VTRawSGIImageGetData()", kSourceFile, __LINE__);
    // An RGBA image gets opaque pixels.
    const size_t bpp = static_cast<size_t>(image->GetBytesPerPixel());
    VTubyte* out = image->GetData();
    for (int y = 0; y < reader.ysize; ++y) {
        std::memset(rows.Get(), 0, xsize * 3u);
        for (int c = 0; c < 3; ++c)
            if (!ReadSGIRow(reader, y, c, rows.Get() + xsize * static_cast<size_t>(c))) {
                image->Free();
                return false;
            }
        // Image row 0 is the file's first row, the bottom row.
        VTubyte* pixel = out + xsize * bpp * static_cast<size_t>(y);
        for (size_t x = 0; x < xsize; ++x, pixel += bpp) {
            pixel[0] = rows[x];
            pixel[1] = rows[xsize + x];
            pixel[2] = rows[2 * xsize + x];
            if (bpp > 3) pixel[3] = 255;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// TIFF

bool VTImageSaveRGBDataToTIFF(const VTubyte* pixels, const int size[2], const VTString& path) {
    const uint64_t imageBytes = RGBBytes(size);
    if (!pixels || imageBytes == 0) return false;
    const uint32_t width = static_cast<uint32_t>(size[0]), height = static_cast<uint32_t>(size[1]);
    const uint64_t rowBytes = 3u * static_cast<uint64_t>(width);
    // At least one row per strip: wide pictures have rows above 8 KB.
    uint64_t rowsPerStrip = 8192u / rowBytes;
    if (rowsPerStrip < 1) rowsPerStrip = 1;
    const uint64_t stripBytes = rowsPerStrip * rowBytes;
    const uint64_t numStrips = imageBytes / stripBytes + (imageBytes % stripBytes ? 1 : 0);
    uint64_t directory = 8u + imageBytes;
    if (directory & 1u) ++directory;
    const uint64_t valueArea = directory + 150u;
    const uint64_t fileEnd = valueArea + 6u + (numStrips > 1 ? 8u * numStrips : 0u) + 16u;
    if (fileEnd > 0xffffffffu) return false;

    VTImageStream file(path, "wb");
    if (!file) return false;
    VTubyte head[8] = {'I', 'I', 0, 0, 0, 0, 0, 0};
    VTPutLE16(head + 2, 42);
    VTPutLE32(head + 4, static_cast<uint32_t>(directory));
    if (!file.Write(head, sizeof head)) return false;

    // The strips follow one another: the rows from the top row down.
    for (uint32_t y = height; y-- > 0;)
        if (!file.Write(pixels + rowBytes * y, static_cast<size_t>(rowBytes))) return false;
    if ((imageBytes & 1u) && !file.Write("", 1)) return false;

    // The directory, its next-directory field and the value area.
    const size_t valueBytes = static_cast<size_t>(fileEnd - valueArea);
    MemBlock<VTubyte> ifd(150u + valueBytes);
    if (!ifd) return VTAllocError("VTImageSaveRGBDataToTIFF()", kSourceFile, __LINE__);
    std::memset(ifd.Get(), 0, 150u + valueBytes);
    VTubyte* entry = ifd.Get() + 2;
    VTubyte* values = ifd.Get() + 150;
    uint32_t valueOffset = static_cast<uint32_t>(valueArea);
    VTPutLE16(ifd.Get(), 12);
    auto addEntry = [&](uint32_t tag, uint32_t type, uint32_t count, uint32_t value) {
        VTPutLE16(entry, tag);
        VTPutLE16(entry + 2, type);
        VTPutLE32(entry + 4, count);
        if (type == 3)
            VTPutLE16(entry + 8, value);
        else
            VTPutLE32(entry + 8, value);
        entry += 12;
    };
    // Values longer than four bytes go to the value area, in entry order.
    auto addValues = [&](uint32_t tag, uint32_t type, uint32_t count, const uint32_t* items, size_t n,
                         size_t itemSize) {
        addEntry(tag, type, count, valueOffset);
        for (size_t i = 0; i < n; ++i, values += itemSize) {
            if (itemSize == 2)
                VTPutLE16(values, items[i]);
            else
                VTPutLE32(values, items[i]);
        }
        valueOffset += static_cast<uint32_t>(n * itemSize);
    };
    const uint32_t bits[3] = {8, 8, 8};
    const uint32_t n = static_cast<uint32_t>(numStrips);
    addEntry(256, 4, 1, width);
    addEntry(257, 4, 1, height);
    addValues(258, 3, 3, bits, 3, 2);
    addEntry(259, 3, 1, 1);
    addEntry(262, 3, 1, 2);
    MemBlock<uint32_t> strips(2u * n);
    if (!strips) return VTAllocError("VTImageSaveRGBDataToTIFF()", kSourceFile, __LINE__);
    for (uint32_t k = 0; k < n; ++k) {
        strips[k] = static_cast<uint32_t>(8u + k * stripBytes);
        strips[n + k] = static_cast<uint32_t>(k + 1 < n ? stripBytes : imageBytes - k * stripBytes);
    }
    if (n == 1)
        addEntry(273, 4, 1, 8);
    else
        addValues(273, 4, n, strips.Get(), n, 4);
    addEntry(277, 3, 1, 3);
    addEntry(278, 4, 1, static_cast<uint32_t>(rowsPerStrip));
    if (n == 1)
        addEntry(279, 4, 1, static_cast<uint32_t>(imageBytes));
    else
        addValues(279, 4, n, strips.Get() + n, n, 4);
    const uint32_t xResolution[2] = {width, 1};
    const uint32_t yResolution[2] = {height, 1};
    addValues(282, 5, 1, xResolution, 2, 4);
    addValues(283, 5, 1, yResolution, 2, 4);
    addEntry(296, 3, 1, 1);
    // The next-directory offset 0 stands in the four bytes behind the entries.
    const size_t written = static_cast<size_t>(values - ifd.Get());
    return file.Write(ifd.Get(), written) && file.Close();
}

// ---------------------------------------------------------------------------
// EPS

bool VTImageSaveRGBDataToEPS(const VTubyte* pixels, const int size[2], const VTString& path, int bytesPerPixel) {
    // Only the colour bytes are written: a fourth byte (alpha) would make the
    // picture read as four colour components, CMYK.
    if (!pixels || RGBBytes(size) == 0 || bytesPerPixel < 3) return false;
    const int w = size[0], h = size[1];
    VTImageStream file(path, "w");
    if (!file) return false;
    FILE* f = file.Get();
    std::fprintf(f,
                 "%%!PS-Adobe-2.0 EPSF-2.0\n"
                 "%%%%Title: \n"
                 "%%%%Creator: \n"
                 "%%%%BoundingBox: 0 0 %d %d\n"
                 "%%%%Pages: 1\n"
                 "%%%%EndProlog\n"
                 "%%%%EndComments\n"
                 "\n"
                 "%%%%Page: 1 1\n"
                 "\n"
                 "gsave\n"
                 "\n"
                 "20 dict begin\n"
                 "\n",
                 w - 1, h - 1);
    std::fputs("/bwproc {\n"
               "    rgbproc\n"
               "    dup length 3 idiv string 0 3 0\n"
               "    5 -1 roll {\n"
               "    add 2 1 roll 1 sub dup 0 eq\n"
               "    { pop 3 idiv 3 -1 roll dup 4 -1 roll dup\n"
               "        3 1 roll 5 -1 roll put 1 add 3 0 }\n"
               "    { 2 1 roll } ifelse\n"
               "    } forall\n"
               "    pop pop pop\n"
               "} def\n"
               "systemdict /colorimage known not {\n"
               "    /colorimage {\n"
               "        pop\n"
               "        pop\n"
               "        /rgbproc exch def\n"
               "        { bwproc } image\n"
               "    } def\n"
               "} if\n"
               "\n",
               f);
    std::fprintf(f,
                 "/picstr %d string def\n"
                 "\n"
                 "%d %d scale\n"
                 "\n"
                 "%d %d %d\n"
                 "[%d 0 0 %d 0 0]\n"
                 "{currentfile picstr readhexstring pop}\n"
                 "false %d\n"
                 "colorimage\n",
                 3 * w, w, h, w, h, 8, w, h, 3);

    // The bytes in the buffer's order (bottom row first, which the image
    // matrix places at the bottom), 32 to a line.
    static const char kHex[] = "0123456789abcdef";
    const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
    char line[65];
    size_t used = 0;
    for (size_t i = 0; i < count; ++i) {
        const VTubyte* p = pixels + i * static_cast<size_t>(bytesPerPixel);
        for (int c = 0; c < 3; ++c) {
            line[used++] = kHex[p[c] >> 4];
            line[used++] = kHex[p[c] & 15];
            if (used == 64) {
                line[used++] = '\n';
                if (!file.Write(line, used)) return false;
                used = 0;
            }
        }
    }
    if (used > 0) {
        line[used++] = '\n';
        if (!file.Write(line, used)) return false;
    }
    std::fputs("\nshowpage\n\nend\n\ngrestore\n\n\n", f);
    return !file.HasError() && file.Close();
}
