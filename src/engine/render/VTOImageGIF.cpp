// The GIF87a writer: every picture is mapped onto one fixed 3-3-2 palette
// (index r + 8 g + 64 b) by gamma correction and ordered dithering, and
// coded with the format's variable-width LZW compression.
//
// Each call keeps its state in its own writer object, so writes never share
// anything but the constant gamma and dither tables.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "VTOAlloc.h"
#include "VTOImageFile.h"
#include "VTOObject.h"

namespace {

// This name identifies the file in the error reports of VTImageSaveRGBDataToGIF.
const char kSourceFile[] = "VTOImageGIF";

// The exponent of the gamma correction applied before dithering.
const double kGIFGamma = 2.0 / 3.0;

// The 4 x 4 Bayer thresholds; column x of row y uses matrix[x % 4][y % 4].
const int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// For every threshold and value, the level's contribution to the index.
struct VTGIFDitherTable {
    // entry[t][v] is the palette-index share of channel value v (0..255) under Bayer threshold t
    // (0..15).
    VTubyte entry[16][256];
};

// Splits 0..255 into levels - 1 steps of 16 sub-steps each; the remainder f % 16, checked against
// the threshold, decides whether a pixel rounds up. Example: levels 8 and v 128 give top 113 and f
// = 128 * 113 / 255 = 56, so f / 16 = 3 and f % 16 = 8. Thresholds 0 to 7 then give level 4 and
// thresholds 8 to 15 give level 3.
VTGIFDitherTable VTGIFMakeDitherTable(int levels, int multiplier, int offset) {
    VTGIFDitherTable table;
    const int top = 16 * levels - 15;
    for (int v = 0; v < 256; ++v) {
        int f = v * top / 255;
        // Only v 255 reaches top. Left there, f = 113 would give level 8 at threshold 0 and spill
        // into the next channel's bits.
        if (f == top) f = top - 1;  // 16 levels - 16
        for (int t = 0; t < 16; ++t) {
            const int level = f / 16 + (f % 16 > t ? 1 : 0);
            table.entry[t][v] = static_cast<VTubyte>(level * multiplier + offset);
        }
    }
    return table;
}

// The constant tables, made once on first use.
struct VTGIFTables {
    VTubyte gamma[256];
    VTGIFDitherTable red, green, blue;

    // Red fills index bits 0-2, green bits 3-5 (times 8) and blue bits 6-7 (4 levels, times 64).
    // The entries therefore add without overlap, up to 7 + 56 + 192 = 255.
    VTGIFTables()
        : red(VTGIFMakeDitherTable(8, 1, 0)), green(VTGIFMakeDitherTable(8, 8, 0)), blue(VTGIFMakeDitherTable(4, 64, 0)) {
        // Dark and middle values are raised before quantizing: 0 and 255 stay, while 64 becomes
        // 101.
        for (int i = 0; i < 256; ++i)
            gamma[i] = static_cast<VTubyte>(static_cast<int>(std::pow(i / 255.0, kGIFGamma) * 255.0 + 0.5));
    }
    // The function-local static is built once, on the first call; C++11 makes that initialization
    // thread-safe.
    static const VTGIFTables& Get() {
        static const VTGIFTables tables;
        return tables;
    }
};

void VTGIFApplyGamma(VTubyte* row, const VTubyte gamma[256], int length) {
    for (int i = 0; i < length; ++i) row[i] = gamma[row[i]];
}

// The threshold depends on x and y modulo 4, so each 4 x 4 tile uses all 16 thresholds once.
void VTGIFDitherRow(const VTGIFTables& tables, const VTubyte* red, const VTubyte* green, const VTubyte* blue,
                    VTubyte* indices, int length, int y) {
    for (int x = 0; x < length; ++x) {
        const int t = kBayer[x & 3][y & 3];
        indices[x] = static_cast<VTubyte>(tables.red.entry[t][red[x]] + tables.green.entry[t][green[x]] +
                                          tables.blue.entry[t][blue[x]]);
    }
}

const int kHashSize = 5003;
// GIF codes are at most 12 bits, so the string table holds at most 4096 codes before it must be
// cleared.
const int kMaxBits = 12;
const int kMaxMaxCode = 1 << kMaxBits;

// One write of one GIF file.
class VTGIFWriter {
public:
    VTGIFWriter(const VTubyte* pixels, int width, int height)
        : m_file(nullptr),
          m_pixels(pixels),
          m_width(width),
          m_height(height),
          m_tables(VTGIFTables::Get()),
          m_heldRow(-1) {}

    // Allocates the row buffers; false when that fails.
    bool Init() {
        const size_t n = static_cast<size_t>(m_width) + 1u;
        m_red = static_cast<VTubyte*>(VTMemAlloc(n));
        m_green = static_cast<VTubyte*>(VTMemAlloc(n));
        m_blue = static_cast<VTubyte*>(VTMemAlloc(n));
        m_indices = static_cast<VTubyte*>(VTMemAlloc(n));
        return m_red && m_green && m_blue && m_indices;
    }
    ~VTGIFWriter() {
        VTMemFree(m_red);
        VTMemFree(m_green);
        VTMemFree(m_blue);
        VTMemFree(m_indices);
    }
    VTGIFWriter(const VTGIFWriter&) = delete;
    VTGIFWriter& operator=(const VTGIFWriter&) = delete;

    // Writes the whole file structure; false on a write error.
    bool Encode(FILE* file) {
        m_file = file;
        // 13 bytes of screen descriptor, 768 of palette, the 10-byte image descriptor and the
        // minimum code size, written in one call.
        VTubyte head[13 + 768 + 10 + 1];
        std::memcpy(head, "GIF87a", 6);
        PutShort(head + 6, m_width);
        PutShort(head + 8, m_height);
        head[10] = 0xF7;  // global table, 8-bit resolution, 256 entries
        head[11] = 0;     // background index
        head[12] = 0;     // aspect
        VTubyte* palette = head + 13;
        // Entry i is the colour that dither index i stands for: 0 is black and 255 (r 7, g 7, b 3)
        // is white.
        for (int i = 0; i < 256; ++i) {
            const int r = i % 8, g = (i / 8) % 8, b = i / 64;
            palette[3 * i] = static_cast<VTubyte>(r * 255 / 7);
            palette[3 * i + 1] = static_cast<VTubyte>(g * 255 / 7);
            palette[3 * i + 2] = static_cast<VTubyte>(b * 85);
        }
        VTubyte* descriptor = head + 13 + 768;
        descriptor[0] = ',';
        PutShort(descriptor + 1, 0);
        PutShort(descriptor + 3, 0);
        PutShort(descriptor + 5, m_width);
        PutShort(descriptor + 7, m_height);
        descriptor[9] = 0;  // not interlaced
        descriptor[10] = 8;  // minimum code size
        if (std::fwrite(head, 1, sizeof head, m_file) != sizeof head) return false;
        // Codes start one bit wider than the 8-bit pixels, because clear code 256, end code 257
        // and the first free code 258 need 9 bits.
        if (!Compress(8 + 1)) return false;
        // The zero byte ends the data sub-blocks and ';' ends the file.
        return std::fputc(0, m_file) != EOF && std::fputc(';', m_file) != EOF;
    }

private:
    static void PutShort(VTubyte* p, int v) {
        p[0] = static_cast<VTubyte>(v);
        p[1] = static_cast<VTubyte>(v >> 8);
    }

    // The palette index of column x of GIF row y (row 0 at the top).
    int GetPixel(int x, int y) {
        // Pixels are asked for in file order, so each row is converted once, at its first pixel.
        if (y != m_heldRow) {
            // The image keeps its bottom row first, so GIF row 0 is image row m_height - 1.
            const VTubyte* row = m_pixels + static_cast<size_t>(m_height - 1 - y) * static_cast<size_t>(m_width) * 3u;
            for (int i = 0; i < m_width; ++i) {
                m_red[i] = row[3 * i];
                m_green[i] = row[3 * i + 1];
                m_blue[i] = row[3 * i + 2];
            }
            VTGIFApplyGamma(m_red, m_tables.gamma, m_width);
            VTGIFApplyGamma(m_green, m_tables.gamma, m_width);
            VTGIFApplyGamma(m_blue, m_tables.gamma, m_width);
            VTGIFDitherRow(m_tables, m_red, m_green, m_blue, m_indices, m_width, y);
            m_heldRow = y;
        }
        return m_indices[x];
    }

    // The next pixel's index, or -1 after the last one.
    int NextPixel() {
        // m_countDown, set to width * height by Compress, ends the stream; m_x and m_y walk left
        // to right, top to bottom.
        if (m_countDown == 0) return -1;
        --m_countDown;
        const int index = GetPixel(m_x, m_y);
        if (++m_x == m_width) {
            m_x = 0;
            ++m_y;
        }
        return index;
    }

    void ClearHash() {
        for (int i = 0; i < kHashSize; ++i) m_hashKeys[i] = -1;
    }

    // LZW: prefix is the code of the longest string matched so far. Each pixel either extends it,
    // when prefix + pixel is in the table, or causes prefix to be output, prefix + pixel to become
    // a new code, and matching to restart from that pixel.
    bool Compress(int initBits) {
        m_countDown = static_cast<long>(m_width) * m_height;
        m_x = m_y = 0;
        m_initBits = m_bits = initBits;
        m_maxCode = (1 << m_bits) - 1;
        m_clearCode = 1 << (initBits - 1);
        m_endCode = m_clearCode + 1;
        m_freeCode = m_clearCode + 2;
        m_clearFlag = false;
        m_accum = 0;
        m_accumBits = 0;
        m_blockLength = 0;

        // The size check guarantees at least one pixel, and that first pixel is the first prefix.
        int prefix = NextPixel();
        ClearHash();
        Output(m_clearCode);
        for (int p = NextPixel(); p >= 0; p = NextPixel()) {
            // The key puts the pixel above the 12 prefix bits, so each prefix/pixel pair has its
            // own key.
            const long key = (static_cast<long>(p) << kMaxBits) + prefix;
            // p < 256 and prefix < 4096, so i stays below 4096, inside the 5003 slots.
            int i = (p << 4) ^ prefix;
            bool found = false;
            if (m_hashKeys[i] == key) {
                prefix = m_hashCodes[i];
                found = true;
            } else if (m_hashKeys[i] >= 0) {
                // Collisions probe backwards by a step fixed by the starting slot, wrapping around
                // the table.
                const int step = i == 0 ? 1 : kHashSize - i;
                for (;;) {
                    i -= step;
                    if (i < 0) i += kHashSize;
                    if (m_hashKeys[i] == key) {
                        prefix = m_hashCodes[i];
                        found = true;
                        break;
                    }
                    if (m_hashKeys[i] <= 0) break;
                }
            }
            if (found) continue;
            Output(prefix);
            // A full table is not extended: it is emptied, and a clear code restarts the codes at
            // 258.
            if (m_freeCode < kMaxMaxCode) {
                m_hashCodes[i] = m_freeCode++;
                m_hashKeys[i] = key;
            } else {
                ClearHash();
                m_freeCode = m_clearCode + 2;
                m_clearFlag = true;
                Output(m_clearCode);
            }
            prefix = p;
        }
        // The last pending string goes out before the end code.
        Output(prefix);
        Output(m_endCode);
        return !m_writeFailed && std::fflush(m_file) == 0 && !std::ferror(m_file);
    }

    void Output(int code) {
        // Codes are packed least significant bit first: each code goes just above the bits still
        // waiting, and whole bytes leave from the bottom.
        m_accum &= (1ul << m_accumBits) - 1;
        m_accum |= static_cast<unsigned long>(code) << m_accumBits;
        m_accumBits += m_bits;
        while (m_accumBits >= 8) {
            PutByte(static_cast<VTubyte>(m_accum & 0xff));
            m_accum >>= 8;
            m_accumBits -= 8;
        }
        // The clear code itself goes out at the current width; only the codes after it return to 9
        // bits.
        if (m_clearFlag) {
            m_bits = m_initBits;
            m_maxCode = (1 << m_bits) - 1;
            m_clearFlag = false;
        } else if (m_freeCode > m_maxCode) {
            ++m_bits;
            // At 12 bits m_maxCode is 4096, which m_freeCode never passes, so the width stops
            // growing.
            m_maxCode = m_bits == kMaxBits ? kMaxMaxCode : (1 << m_bits) - 1;
        }
        // The end code flushes the last partial byte, zero-padded, and the last sub-block.
        if (code == m_endCode) {
            while (m_accumBits > 0) {
                PutByte(static_cast<VTubyte>(m_accum & 0xff));
                m_accum >>= 8;
                m_accumBits -= 8;
            }
            FlushBlock();
        }
    }

    void PutByte(VTubyte b) {
        m_block[m_blockLength++] = b;
        // A sub-block's length byte allows up to 255 bytes; these blocks are cut at 254.
        if (m_blockLength >= 254) FlushBlock();
    }

    void FlushBlock() {
        if (m_blockLength == 0) return;
        // A failed write is only recorded here; Compress reports it at the end.
        if (std::fputc(m_blockLength, m_file) == EOF ||
            std::fwrite(m_block, 1, static_cast<size_t>(m_blockLength), m_file) != static_cast<size_t>(m_blockLength))
            m_writeFailed = true;
        m_blockLength = 0;
    }

    FILE* m_file;
    const VTubyte* m_pixels;
    int m_width;
    int m_height;
    const VTGIFTables& m_tables;

    VTubyte* m_red = nullptr;
    VTubyte* m_green = nullptr;
    VTubyte* m_blue = nullptr;
    VTubyte* m_indices = nullptr;
    // -1 means no row has been converted yet, so the first GetPixel fills the buffers.
    int m_heldRow;

    long m_countDown = 0;
    int m_x = 0, m_y = 0;

    int m_bits = 0, m_initBits = 0, m_maxCode = 0;
    int m_freeCode = 0, m_clearCode = 0, m_endCode = 0;
    bool m_clearFlag = false;
    unsigned long m_accum = 0;
    int m_accumBits = 0;
    VTubyte m_block[256] = {};
    int m_blockLength = 0;
    bool m_writeFailed = false;
    // The string table's keys and codes share one slot index; -1 keys mark unused slots.
    long m_hashKeys[kHashSize] = {};
    int m_hashCodes[kHashSize] = {};
};

}  // namespace

bool VTImageSaveRGBDataToGIF(const VTubyte* pixels, const int size[2], const VTString& path) {
    // The screen and image sizes are 16-bit fields.
    if (!pixels || !size || size[0] < 1 || size[1] < 1 || size[0] > 65535 || size[1] > 65535) return false;
    // The writer holds its hash tables: it lives on the heap.
    VTGIFWriter* writer = VTNew<VTGIFWriter>(pixels, size[0], size[1]);
    if (!writer || !writer->Init()) {
        delete writer;
        return VTAllocError("VTImageSaveRGBDataToGIF()", kSourceFile, __LINE__);
    }
    FILE* file = std::fopen(path.GetStr(), "wb");
    if (!file) {
        delete writer;
        return VTDebugError("VTImageSaveRGBDataToGIF()", kSourceFile, __LINE__, "Cannot create file: %s",
                            path.GetStr());
    }
    // The writer is deleted after its final flush, and the file is closed whatever Encode
    // returned.
    const bool encoded = writer->Encode(file);
    delete writer;
    // A close failure is reported even when encoding succeeded.
    if (std::fclose(file) != 0)
        return VTDebugError("VTImageSaveRGBDataToGIF()", kSourceFile, __LINE__, "Cannot close file: %s",
                            path.GetStr());
    return encoded;
}
