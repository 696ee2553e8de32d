/*
 * Keeps device-independent bitmaps in memory and moves them between BMP files, bit counts and an
 * octree palette builder. A VTDIBSection gets its pixels through Create, CreateFromBits, Convert
 * or Load. Each calls Release before building anything, then hands a freshly allocated buffer to
 * Adopt. Adopt copies the header and the colour entries that TableEntries counts, then rebuilds
 * the palette with MakePalette. RowReader turns any uncompressed or bit-field section into rows of
 * B, G, R bytes: Convert maps those back to packed pixels through NearestEntry, and VTQuantizer
 * adds them to its tree, reducing it whenever it has more leaves than allowed.
 */
#include "VTOImageDIB.h"

#include <sys/types.h>

#include <cstdio>
#include <cstring>

#include "VTOAlloc.h"
#include "VTOFile.h"
#include "VTOImageIO.h"
#include "VTOPixelFormat.h"

// Builds the error location from this file's tag, the given function name and the line where the
// macro is used.
#define VT_DIB_LOCATION(function) VTErrorLocation("VTOImageDIB", function, __LINE__)

namespace {

// Bitmaps larger than this many bytes are refused.
const uint64_t kMaxBitsBytes = 0x7fffffff;

// The six bit counts every size check, reader and converter here accepts; anything else is refused
// before a stride is computed.
bool IsBitCount(int bitCount) {
    return bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 16 || bitCount == 24 || bitCount == 32;
}

// The byte size of the pixels of a header: stride times rows, 0 for sizes
// the format does not have or beyond the largest bitmap.
uint64_t BitsBytes(const VTBitmapInfoHeader& h) {
    // A height of INT32_MIN is refused outright. Other negative heights count by their magnitude:
    // width 10 at 24 bits gives a stride of 32 bytes, and a height of -5 gives 5 rows, so 160
    // bytes.
    if (!IsBitCount(h.biBitCount) || h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT32_MIN) return 0;
    const uint64_t rows = static_cast<uint64_t>(h.biHeight < 0 ? -static_cast<int64_t>(h.biHeight) : h.biHeight);
    const uint64_t size = static_cast<uint64_t>(VTDIBSection::GetStride(h.biWidth, h.biBitCount)) * rows;
    return size > kMaxBitsBytes ? 0 : size;
}

// The colour-table entries a header brings: its colours-used value (at most
// 256), else 2, 16 or 256 for 1, 4 and 8 bits and the three masks of 16- and
// 32-bit bit-field bitmaps.
int TableEntries(const VTBitmapInfoHeader& h) {
    // Clamping to 256 keeps the copy into the 256-entry bmiColors in bounds, whatever the header
    // claims.
    if (h.biClrUsed != 0) return static_cast<int>(h.biClrUsed > 256 ? 256 : h.biClrUsed);
    // 1 << 1, 1 << 4 and 1 << 8 give the 2, 16 and 256 entries that indices of those widths can
    // address.
    if (h.biBitCount == 1 || h.biBitCount == 4 || h.biBitCount == 8) return 1 << h.biBitCount;
    // With bit fields the first three table entries hold the red, green and blue masks (see
    // GetMask), so three entries are copied.
    if ((h.biBitCount == 16 || h.biBitCount == 32) && h.biCompression == VT_BI_BITFIELDS) return 3;
    return 0;
}

// The default palette: 16 fixed colours, a 6 x 6 x 6 cube (red fastest) and
// 24 greys. It also serves as the halftone table of 8-bit conversions.
struct DefaultPalette {
    VTRGBQuad entries[256];
    DefaultPalette() {
        static const VTubyte fixed[16][3] = {{0, 0, 0},       {255, 255, 255}, {0, 0, 255},     {0, 255, 0},
                                             {0, 255, 255},   {255, 0, 0},     {255, 0, 255},   {255, 255, 0},
                                             {0, 0, 128},     {0, 128, 0},     {0, 128, 128},   {128, 0, 0},
                                             {128, 0, 128},   {128, 128, 0},   {128, 128, 128}, {192, 192, 192}};
        // 16 fixed entries, 216 cube entries and 24 greys fill all 256 entries exactly, so n ends
        // at 256.
        int n = 0;
        for (const auto& c : fixed) Set(n++, c[0], c[1], c[2]);
        for (int b = 0; b < 6; ++b)
            for (int g = 0; g < 6; ++g)
                for (int r = 0; r < 6; ++r) Set(n++, r * 51, g * 51, b * 51);
        // 255 * k / 23 runs from 0 at k = 0 to 255 at k = 23 in integer steps.
        for (int k = 0; k < 24; ++k) Set(n++, 255 * k / 23, 255 * k / 23, 255 * k / 23);
    }
    void Set(int i, int r, int g, int b) {
        // Stored in VTRGBQuad order, blue first, so callers pass r, g, b but the bytes land as b,
        // g, r.
        entries[i] = VTRGBQuad{static_cast<uint8_t>(b), static_cast<uint8_t>(g), static_cast<uint8_t>(r), 0};
    }
    static const DefaultPalette& Get() {
        // A function-local static is built once on first use; every later call returns the same
        // table.
        static const DefaultPalette palette;
        return palette;
    }
};

// The 16 colours of 4-bit conversions without a 4-bit source.
const VTubyte kSixteenColors[16][3] = {{0, 0, 0},       {128, 0, 0},     {0, 128, 0},   {128, 128, 0},
                                       {0, 0, 128},     {128, 0, 128},   {0, 128, 128}, {192, 192, 192},
                                       {128, 128, 128}, {255, 0, 0},     {0, 255, 0},   {255, 255, 0},
                                       {0, 0, 255},     {255, 0, 255},   {0, 255, 255}, {255, 255, 255}};

// One channel of a packed pixel: its mask, the mask's lowest bit and width.
struct Channel {
    uint32_t mask = 0;
    int low = 0;
    int bits = 0;
    explicit Channel(uint32_t m = 0) : mask(m) {
        if (!m) return;
        // Counts the zero bits below the mask, so 0x3e0 gives low 5.
        while (!(m & 1u)) {
            m >>= 1;
            ++low;
        }
        // Then counts the run of ones, so 0x3e0 gives bits 5. Only the lowest run counts, and a
        // zero mask leaves both counts at 0.
        while (m & 1u) {
            m >>= 1;
            ++bits;
        }
    }
    // The channel's bits moved to the top of a byte (the quantiser's rule);
    // masks wider than 8 bits keep their 8 highest bits.
    VTubyte Shifted(uint32_t word) const {
        const uint32_t v = (word & mask) >> low;
        // For a 5-bit channel holding 31 the value moves up by 3, giving 248. A channel wider than
        // 8 bits drops its low bits instead.
        if (bits > 8) return static_cast<VTubyte>(v >> (bits - 8));
        return static_cast<VTubyte>(v << (8 - bits));
    }
    // The channel's value scaled to 0 ... 255 (conversions).
    VTubyte Scaled(uint32_t word) const {
        // A zero mask reads as 0 rather than dividing by a zero top value.
        if (bits == 0) return 0;
        const uint64_t top = (uint64_t(1) << bits) - 1;
        const uint64_t v = (word & mask) >> low;
        // Rounded scaling, so a 5-bit channel gives 31 -> 255 and 16 -> (4080 + 15) / 31 = 132.
        return static_cast<VTubyte>((v * 255u + top / 2) / top);
    }
};

// Reads the rows of a section as B, G, R bytes.
class RowReader {
public:
    // scaled: channels of packed pixels scaled to 0 ... 255 (conversions);
    // else moved to the top of the byte (the quantiser's rule).
    RowReader(const VTDIBSection& dib, bool scaled) : m_dib(dib), m_scaled(scaled) {
        const VTBitmapInfo& info = dib.GetBitmapInfo();
        const int bitCount = info.bmiHeader.biBitCount;
        const bool fields = info.bmiHeader.biCompression == VT_BI_BITFIELDS;
        // Defaults: 8-8-8 for 24 and 32 bits, and 5-5-5 for 16 bits without bit fields. For 8 bits
        // or fewer the masks are never used.
        uint32_t masks[3] = {0xff0000, 0xff00, 0xff};
        if (bitCount == 16) {
            masks[0] = 0x7c00;
            masks[1] = 0x3e0;
            masks[2] = 0x1f;
        }
        // Bit-field sections take their masks from the first three colour entries instead.
        if (fields && (bitCount == 16 || bitCount == 32))
            for (int i = 0; i < 3; ++i) masks[i] = info.GetMask(i);
        for (int i = 0; i < 3; ++i) m_channel[i] = Channel(masks[i]);
        m_width = info.bmiHeader.biWidth;
        // Row count as a magnitude; Read indexes rows in memory order whatever the sign of the
        // height.
        m_rows = info.bmiHeader.biHeight < 0 ? -info.bmiHeader.biHeight : info.bmiHeader.biHeight;
        m_bitCount = bitCount;
        m_stride = VTDIBSection::GetStride(m_width, bitCount);
    }

    // Uncompressed or bit-field pixels of a size the bits hold.
    bool IsReadable() const {
        const uint32_t compression = m_dib.GetBitmapInfo().bmiHeader.biCompression;
        // The final test guarantees that stride times rows fits inside the bits, so Read never
        // reaches past the buffer for any r below Rows().
        return m_dib.GetBits() && IsBitCount(m_bitCount) &&
               (compression == VT_BI_RGB || compression == VT_BI_BITFIELDS) && m_width > 0 && m_rows > 0 &&
               m_stride * static_cast<size_t>(m_rows) <= m_dib.GetBitsSize();
    }
    int Width() const { return m_width; }
    int Rows() const { return m_rows; }

    // Row r in memory order into bgr (3 x width bytes).
    void Read(int r, VTubyte* bgr) const {
        // Row r is the r-th row in memory, which is the bottom row first for a positive height.
        const VTubyte* line = m_dib.GetBits() + m_stride * static_cast<size_t>(r);
        const VTRGBQuad* table = m_dib.GetBitmapInfo().bmiColors;
        for (int x = 0; x < m_width; ++x, bgr += 3) {
            if (m_bitCount <= 8) {
                // Indices packed from the high bits of each byte.
                const int bitPos = x * m_bitCount;
                // For 4 bits at x = 3: bitPos 12, byte 1, shift 8 - 4 - 4 = 0, the low nibble. For
                // 1 bit at x = 0 the shift is 7, the high bit.
                const int shift = 8 - m_bitCount - (bitPos & 7);
                // An index of at most 255 stays inside the 256-entry bmiColors even when fewer
                // colours are in use.
                const int index = (line[bitPos >> 3] >> shift) & ((1 << m_bitCount) - 1);
                bgr[0] = table[index].rgbBlue;
                bgr[1] = table[index].rgbGreen;
                bgr[2] = table[index].rgbRed;
            } else if (m_bitCount == 24) {
                const VTubyte* p = line + 3 * static_cast<size_t>(x);
                // 24-bit pixels are already stored blue, green, red and are copied as they are.
                bgr[0] = p[0];
                bgr[1] = p[1];
                bgr[2] = p[2];
            } else {
                const int bytes = m_bitCount / 8;
                const VTubyte* p = line + static_cast<size_t>(bytes) * static_cast<size_t>(x);
                uint32_t word = 0;
                // 16- and 32-bit pixels are little-endian words assembled byte by byte, so the
                // code is independent of alignment and host order.
                for (int k = 0; k < bytes; ++k) word |= static_cast<uint32_t>(p[k]) << (8 * k);
                for (int i = 0; i < 3; ++i)
                    bgr[2 - i] = m_scaled ? m_channel[i].Scaled(word) : m_channel[i].Shifted(word);
            }
        }
    }

private:
    // A reference: the reader must not outlive the section it reads.
    const VTDIBSection& m_dib;
    bool m_scaled;
    Channel m_channel[3];
    int m_width = 0;
    int m_rows = 0;
    int m_bitCount = 0;
    size_t m_stride = 0;
};

// The nearest of a table's entries to a colour (squared distance, the first
// of equals), with a small cache of the colours asked last.
class NearestEntry {
public:
    NearestEntry(const VTRGBQuad* table, int count) : m_table(table), m_count(count) {
        // Keys use only 24 bits, so UINT32_MAX can never match and marks an empty slot.
        for (auto& slot : m_cache) slot.key = UINT32_MAX;
    }
    int Find(VTubyte b, VTubyte g, VTubyte r) {
        const uint32_t key = (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) | b;
        // A direct-mapped cache: kCacheSize is a power of two so the mask picks a slot, and a
        // colour that collides simply replaces the old one.
        Slot& slot = m_cache[(key ^ (key >> 11) ^ (key >> 19)) & (kCacheSize - 1)];
        if (slot.key == key) return slot.index;
        int best = 0;
        int bestDistance = INT32_MAX;
        for (int i = 0; i < m_count; ++i) {
            // The largest distance, 3 x 255 x 255 = 195075, fits easily in an int.
            const int db = m_table[i].rgbBlue - b, dg = m_table[i].rgbGreen - g, dr = m_table[i].rgbRed - r;
            const int distance = db * db + dg * dg + dr * dr;
            // Strict less-than keeps the first of equally near entries.
            if (distance < bestDistance) {
                bestDistance = distance;
                best = i;
            }
        }
        slot.key = key;
        slot.index = best;
        return best;
    }

private:
    static const int kCacheSize = 4096;
    struct Slot {
        uint32_t key;
        int index;
    };
    const VTRGBQuad* m_table;
    int m_count;
    Slot m_cache[kCacheSize];
};



}  // namespace

uint32_t VTBitmapInfo::GetMask(int i) const {
    uint32_t mask = 0;
    // The four bytes of entry i are read as a native uint32_t. memcpy avoids reinterpreting the
    // VTRGBQuad through a pointer.
    std::memcpy(&mask, &bmiColors[i], sizeof(mask));
    return mask;
}

void VTBitmapInfo::SetMask(int i, uint32_t mask) { std::memcpy(&bmiColors[i], &mask, sizeof(mask)); }

// ---------------------------------------------------------------------------
// VTDIBSection

VTDIBSection::VTDIBSection() : m_bits(nullptr), m_bitsSize(0), m_usage(0), m_colorCount(0), m_paletteCount(0) {
    SetClassTag("VTDIBSection");
    std::memset(&m_info, 0, sizeof(m_info));
    // Release leaves the counts, header and table in the same empty state that every creating call
    // starts from.
    Release();
}

VTDIBSection::~VTDIBSection() { Release(); }

// Every creating call begins here, so the previous bits are freed before a new buffer is adopted.
void VTDIBSection::Release() {
    VTMemFree(m_bits);
    m_bits = nullptr;
    m_bitsSize = 0;
    std::memset(&m_info, 0, sizeof(m_info));
    m_usage = 0;
    m_colorCount = 0;
    m_paletteCount = 0;
}

size_t VTDIBSection::GetStride(int width, int bitCount) {
    if (width <= 0 || bitCount <= 0) return 0;
    // 64-bit arithmetic keeps width x bit count from overflowing. Width 10 at 24 bits gives 240 +
    // 31 = 271, rounded down to 256 bits, so 32 bytes; width 1 at 1 bit gives 4 bytes.
    const uint64_t bits = static_cast<uint64_t>(width) * static_cast<uint64_t>(bitCount) + 31;
    return static_cast<size_t>((bits & ~static_cast<uint64_t>(31)) / 8);
}

const VTPaletteEntry* VTDIBSection::GetPalette(int* count) const {
    // The count is written even when it is 0, and the pointer is then null.
    if (count) *count = m_paletteCount;
    return m_paletteCount > 0 ? m_palette : nullptr;
}

void VTDIBSection::SelectInto(VTDeviceContext* dc) {
    // Hands over the raw pointer and the signed height. Replacing or releasing the bits afterwards
    // leaves the context pointing at the freed memory.
    if (dc) dc->SelectBitmap(m_bits, m_info.bmiHeader.biWidth, m_info.bmiHeader.biHeight, m_info.bmiHeader.biBitCount);
}

// Does not release first; callers have already called Release, so m_info beyond the copied entries
// is zero.
int VTDIBSection::Adopt(const VTBitmapInfo* info, VTubyte* bits, size_t size) {
    m_bits = bits;
    m_bitsSize = size;
    m_info.bmiHeader = info->bmiHeader;
    m_colorCount = TableEntries(info->bmiHeader);
    // TableEntries is at most 256, so the copy stays inside both tables.
    std::memcpy(m_info.bmiColors, info->bmiColors, sizeof(VTRGBQuad) * static_cast<size_t>(m_colorCount));
    // MakePalette fails only when bits is null. Release then clears the half-built section.
    if (!MakePalette()) {
        Release();
        return 0;
    }
    return 1;
}

int VTDIBSection::Create(const int size[2]) {
    Release();
    if (!size || size[0] < 1 || size[1] < 1) return 0;
    VTBitmapInfo info;
    std::memset(&info, 0, sizeof(info));
    VTBitmapInfoHeader& h = info.bmiHeader;
    h.biSize = 40;
    h.biWidth = size[0];
    h.biHeight = size[1];
    h.biPlanes = 1;
    // No colour table, so MakePalette gives the full 256-entry default palette. A 3 x 2 section
    // has a 12-byte stride and 24 bytes.
    h.biBitCount = 24;
    h.biCompression = VT_BI_RGB;
    const uint64_t bytes = BitsBytes(h);
    if (bytes == 0) return 0;
    h.biSizeImage = static_cast<uint32_t>(bytes);
    VTubyte* bits = static_cast<VTubyte*>(VTMemAlloc(static_cast<size_t>(bytes)));
    if (!bits) return 0;
    std::memset(bits, 0, static_cast<size_t>(bytes));
    return Adopt(&info, bits, static_cast<size_t>(bytes));
}

int VTDIBSection::CreateFromBits(const VTBitmapInfo* info, const void* bits) {
    Release();
    if (!info || !bits) return 0;
    const uint64_t size = BitsBytes(info->bmiHeader);
    if (size == 0) return 0;
    VTubyte* copy = static_cast<VTubyte*>(VTMemAlloc(static_cast<size_t>(size)));
    if (!copy) {
        SetAllocError(VT_DIB_LOCATION("VTDIBSection::CreateFromBits()"));
        return 0;
    }
    // A header that states a smaller image size brings only that many bytes.
    size_t given = static_cast<size_t>(size);
    // If the computed size is 160 and biSizeImage is 100, then 100 bytes are copied and the last
    // 60 are zeroed.
    if (info->bmiHeader.biSizeImage != 0 && info->bmiHeader.biSizeImage < given) given = info->bmiHeader.biSizeImage;
    std::memcpy(copy, bits, given);
    if (given < size) std::memset(copy + given, 0, static_cast<size_t>(size) - given);
    return Adopt(info, copy, static_cast<size_t>(size));
}

bool VTDIBSection::MakePalette() {
    m_paletteCount = 0;
    if (!m_bits) return false;
    const int bitCount = m_info.bmiHeader.biBitCount;
    // For 8 bits or fewer, m_colorCount is never 0 after Adopt, because TableEntries gives
    // biClrUsed or 1 << bitCount.
    if (m_colorCount > 0 && bitCount <= 8) {
        // The colour table; entries beyond what the bit count can address
        // are black.
        const int readable = 1 << bitCount;
        for (int i = 0; i < m_colorCount; ++i) {
            const VTRGBQuad& c = m_info.bmiColors[i];
            // A 1-bit bitmap whose header lists 4 colours gets entries 0 and 1 from the table and
            // entries 2 and 3 black.
            m_palette[i] = i < readable ? VTPaletteEntry{c.rgbRed, c.rgbGreen, c.rgbBlue, 0} : VTPaletteEntry{0, 0, 0, 0};
        }
        m_paletteCount = m_colorCount;
        return true;
    }
    // A bit-field section (3 masks) gets the first three default entries; 24-bit and other
    // sections without a table get all 256.
    const int count = m_colorCount >= 1 && m_colorCount <= 256 ? m_colorCount : 256;
    const VTRGBQuad* entries = DefaultPalette::Get().entries;
    for (int i = 0; i < count; ++i) m_palette[i] = VTPaletteEntry{entries[i].rgbRed, entries[i].rgbGreen, entries[i].rgbBlue, 0};
    m_paletteCount = count;
    return true;
}

int VTDIBSection::Convert(const VTDIBSection* source, int bitCount, const VTRGBQuad* colors) {
    // Checked before Release, which would otherwise free the very bits about to be read.
    if (source == this) return 0;
    Release();
    if (!source) return 0;
    // scaled = true, so 5-bit channels spread over 0 ... 255 rather than stopping at 248.
    const RowReader reader(*source, true);
    if (!reader.IsReadable()) return 0;
    const VTBitmapInfoHeader& from = source->m_info.bmiHeader;
    if (bitCount == 0) bitCount = from.biBitCount;
    if (!IsBitCount(bitCount)) return 0;

    VTBitmapInfo info;
    std::memset(&info, 0, sizeof(info));
    VTBitmapInfoHeader& h = info.bmiHeader;
    h.biSize = 40;
    h.biWidth = from.biWidth;
    // The signed height is copied, so rows keep their order and row r of the source becomes row r
    // of the target.
    h.biHeight = from.biHeight;
    h.biPlanes = 1;
    h.biBitCount = static_cast<uint16_t>(bitCount);
    // The target is always uncompressed: 16 bits means 5-5-5, and 32 bits leaves the fourth byte
    // zero.
    h.biCompression = VT_BI_RGB;
    const uint64_t bytes = BitsBytes(h);
    if (bytes == 0) return 0;
    h.biSizeImage = static_cast<uint32_t>(bytes);

    // The target's colour table.
    const int entries = bitCount <= 8 ? 1 << bitCount : 0;
    if (bitCount <= 8) {
        if (colors) {
            // The caller's table must hold 256 entries; all of them are copied.
            std::memcpy(info.bmiColors, colors, sizeof(info.bmiColors));
        } else if (bitCount == 1) {
            // Entry 0 stays black from the memset; only entry 1 needs setting.
            info.bmiColors[1] = VTRGBQuad{255, 255, 255, 0};
        } else if (bitCount == 4 && from.biBitCount == 4) {
            std::memcpy(info.bmiColors, source->m_info.bmiColors, 16 * sizeof(VTRGBQuad));
        } else if (bitCount == 4) {
            for (int i = 0; i < 16; ++i)
                info.bmiColors[i] = VTRGBQuad{kSixteenColors[i][2], kSixteenColors[i][1], kSixteenColors[i][0], 0};
        } else if (from.biBitCount > 8) {
            std::memcpy(info.bmiColors, DefaultPalette::Get().entries, sizeof(info.bmiColors));
        } else {
            // An 8-bit target from a source of 8 bits or fewer takes all 256 entries of the
            // source's table.
            std::memcpy(info.bmiColors, source->m_info.bmiColors, sizeof(info.bmiColors));
        }
    }

    VTubyte* bits = static_cast<VTubyte*>(VTMemAlloc(static_cast<size_t>(bytes)));
    VTubyte* bgr = static_cast<VTubyte*>(VTMemAlloc(static_cast<size_t>(reader.Width()) * 3u));
    NearestEntry* nearest = entries ? VTNew<NearestEntry>(info.bmiColors, entries) : nullptr;
    if (!bits || !bgr || (entries && !nearest)) {
        VTMemFree(bits);
        VTMemFree(bgr);
        delete nearest;
        return 0;
    }
    // Zeroing is needed because packed indices are OR-ed into their bytes below.
    std::memset(bits, 0, static_cast<size_t>(bytes));
    const size_t stride = GetStride(h.biWidth, bitCount);
    for (int r = 0; r < reader.Rows(); ++r) {
        reader.Read(r, bgr);
        VTubyte* line = bits + stride * static_cast<size_t>(r);
        const VTubyte* p = bgr;
        for (int x = 0; x < reader.Width(); ++x, p += 3) {
            if (bitCount <= 8) {
                // The index is below entries = 1 << bitCount, so it fits the bit width before
                // shifting.
                const int index = nearest->Find(p[0], p[1], p[2]);
                const int bitPos = x * bitCount;
                line[bitPos >> 3] |= static_cast<VTubyte>(index << (8 - bitCount - (bitPos & 7)));
            } else if (bitCount == 16) {
                // Example: (r, g, b) = (255, 128, 0) gives 31 << 10 | 16 << 5 | 0 = 0x7e00.
                const uint32_t word = (static_cast<uint32_t>(p[2] >> 3) << 10) | (static_cast<uint32_t>(p[1] >> 3) << 5) |
                                      static_cast<uint32_t>(p[0] >> 3);
                VTPutLE16(line + 2 * static_cast<size_t>(x), word);
            } else {
                VTubyte* q = line + static_cast<size_t>(bitCount / 8) * static_cast<size_t>(x);
                q[0] = p[0];
                q[1] = p[1];
                q[2] = p[2];
            }
        }
    }
    VTMemFree(bgr);
    delete nearest;
    // biClrUsed is 0, so Adopt copies 1 << bitCount entries for 8 bits or fewer and none above.
    return Adopt(&info, bits, static_cast<size_t>(bytes));
}

// ---------------------------------------------------------------------------
// BMP files

int VTDIBSection::Load(const VTString& path) {
    Release();
    VTImageStream file(path, "rb");
    if (!file.Get()) {
        SetError(VT_DIB_LOCATION("VTDIBSection::Load()"), 1104, "%s", path.GetStr());
        return 0;
    }
    const int64_t length = VTGetFileSize(file.Get());
    // Records the code, the reason and the path, and returns 0 so each check can return it
    // directly.
    auto fail = [&](int code, const char* what) {
        SetError(VT_DIB_LOCATION("VTDIBSection::Load()"), code, "%s: %s", what, path.GetStr());
        return 0;
    };

    VTubyte fileHeader[14];
    if (!file.Read(fileHeader, sizeof fileHeader)) return fail(1105, "no file header");
    // The stored file size must equal the real length and both reserved words must be 0.
    if (fileHeader[0] != 'B' || fileHeader[1] != 'M' || VTGetLE16(fileHeader + 6) != 0 || VTGetLE16(fileHeader + 8) != 0 ||
        static_cast<int64_t>(VTGetLE32(fileHeader + 2)) != length)
        return fail(1109, "not a bitmap file of this length");
    const uint32_t pixelOffset = VTGetLE32(fileHeader + 10);

    VTubyte raw[40];
    if (!file.Read(raw, sizeof raw)) return fail(1105, "no bitmap header");
    VTBitmapInfo info;
    std::memset(&info, 0, sizeof(info));
    VTBitmapInfoHeader& h = info.bmiHeader;
    h.biSize = VTGetLE32(raw);
    h.biWidth = static_cast<int32_t>(VTGetLE32(raw + 4));
    h.biHeight = static_cast<int32_t>(VTGetLE32(raw + 8));
    h.biPlanes = static_cast<uint16_t>(VTGetLE16(raw + 12));
    h.biBitCount = static_cast<uint16_t>(VTGetLE16(raw + 14));
    h.biCompression = VTGetLE32(raw + 16);
    h.biSizeImage = VTGetLE32(raw + 20);
    h.biXPelsPerMeter = static_cast<int32_t>(VTGetLE32(raw + 24));
    h.biYPelsPerMeter = static_cast<int32_t>(VTGetLE32(raw + 28));
    h.biClrUsed = VTGetLE32(raw + 32);
    h.biClrImportant = VTGetLE32(raw + 36);
    // Only 40-byte headers with one plane and uncompressed pixels pass; bit-field files are
    // refused here.
    if (h.biSize != 40 || h.biPlanes != 1 || h.biCompression != VT_BI_RGB)
        return fail(1109, "not an uncompressed bitmap with a 40-byte header");
    // A negative height (top row first) is refused, so only bottom-up files load.
    if (h.biWidth <= 0 || h.biHeight <= 0) return fail(1109, "not a bottom-up bitmap of positive size");
    // A limit of 256 colours keeps the table read inside the 1024-byte buffer and bmiColors.
    if (!IsBitCount(h.biBitCount) || h.biClrUsed > 256) return fail(1109, "unsupported bit count or colour count");

    int colors = static_cast<int>(h.biClrUsed);
    if (colors == 0 && h.biBitCount <= 8) colors = 1 << h.biBitCount;
    if (colors > 0) {
        VTubyte table[256 * 4];
        // The table is read straight after the 40-byte header. A 24-bit file that lists colours
        // has them read too.
        if (!file.Read(table, 4u * static_cast<size_t>(colors))) return fail(1105, "colour table cut short");
        for (int i = 0; i < colors; ++i)
            info.bmiColors[i] = VTRGBQuad{table[4 * i], table[4 * i + 1], table[4 * i + 2], table[4 * i + 3]};
        // Written back so TableEntries in Adopt copies exactly the entries that were read.
        h.biClrUsed = static_cast<uint32_t>(colors);
    }

    const uint64_t dataSize = BitsBytes(h);
    if (dataSize == 0) return fail(1109, "bitmap too large");
    // Once the offset is known not to exceed the length, length - pixelOffset cannot be negative.
    if (static_cast<int64_t>(pixelOffset) > length) return fail(1109, "pixel offset beyond the end of the file");
    if (static_cast<uint64_t>(length - pixelOffset) < dataSize) return fail(1105, "pixel data cut short");
    VTubyte* bits = static_cast<VTubyte*>(VTMemAlloc(static_cast<size_t>(dataSize)));
    if (!bits) return fail(1002, "no memory for the pixels");
    // An offset of 0 skips the seek, and the pixels are read right after the colour table.
    if (pixelOffset != 0 && fseeko(file.Get(), static_cast<off_t>(pixelOffset), SEEK_SET) != 0) {
        VTMemFree(bits);
        return fail(1108, "cannot reach the pixels");
    }
    if (!file.Read(bits, static_cast<size_t>(dataSize))) {
        VTMemFree(bits);
        return fail(1105, "pixel data cut short");
    }
    // The stored size is replaced with the computed one, whatever the file stated.
    h.biSizeImage = static_cast<uint32_t>(dataSize);
    return Adopt(&info, bits, static_cast<size_t>(dataSize));
}

int VTDIBSection::Save(const VTString& path) {
    if (!m_bits) {
        SetError(VT_DIB_LOCATION("VTDIBSection::Save()"), 1006, "%s", path.GetStr());
        return 0;
    }
    VTImageStream file(path, "wb");
    if (!file.Get()) {
        SetError(VT_DIB_LOCATION("VTDIBSection::Save()"), 1102, "%s", path.GetStr());
        return 0;
    }
    // The header's image size, or all the bits when it states none.
    size_t imageSize = m_info.bmiHeader.biSizeImage;
    // A stated size larger than the buffer is replaced by the buffer size, so the write never
    // reads past the bits.
    if (imageSize == 0 || imageSize > m_bitsSize) imageSize = m_bitsSize;
    const uint32_t tableBytes = 4u * static_cast<uint32_t>(m_colorCount);
    // Aggregate initialisation zeroes the other 12 bytes, so both reserved words are written as 0.
    VTubyte fileHeader[14] = {'B', 'M'};
    // A 3 x 2 24-bit section gives 54 + 0 + 24 = 78 bytes. An 8-bit one adds a 1024-byte table, so
    // its pixels start at 1078.
    VTPutLE32(fileHeader + 2, static_cast<uint32_t>(14u + 40u + tableBytes + imageSize));
    VTPutLE32(fileHeader + 10, 14u + 40u + tableBytes);
    VTubyte raw[40];
    const VTBitmapInfoHeader& h = m_info.bmiHeader;
    // The header fields are written as stored, including biSizeImage and biClrUsed.
    VTPutLE32(raw, h.biSize);
    VTPutLE32(raw + 4, static_cast<uint32_t>(h.biWidth));
    VTPutLE32(raw + 8, static_cast<uint32_t>(h.biHeight));
    VTPutLE16(raw + 12, h.biPlanes);
    VTPutLE16(raw + 14, h.biBitCount);
    VTPutLE32(raw + 16, h.biCompression);
    VTPutLE32(raw + 20, h.biSizeImage);
    VTPutLE32(raw + 24, static_cast<uint32_t>(h.biXPelsPerMeter));
    VTPutLE32(raw + 28, static_cast<uint32_t>(h.biYPelsPerMeter));
    VTPutLE32(raw + 32, h.biClrUsed);
    VTPutLE32(raw + 36, h.biClrImportant);
    if (!file.Write(fileHeader, sizeof fileHeader) || !file.Write(raw, sizeof raw) ||
        !file.Write(m_info.bmiColors, tableBytes) || !file.Write(m_bits, imageSize) || !file.Close()) {
        SetError(VT_DIB_LOCATION("VTDIBSection::Save()"), 1106, "%s", path.GetStr());
        return 0;
    }
    return 1;
}

// ---------------------------------------------------------------------------
// VTQuantizer

struct VTQuantizer::Node {
    bool leaf;
    // The sums are 64-bit: large pictures and many frames add up far beyond
    // 32 bits in one leaf.
    uint64_t pixelCount;
    uint64_t red, green, blue;
    // Child i covers the colours whose bits at this level form i (red 4, green 2, blue 1).
    Node* child[8];
    // Links inner nodes of the same level into m_reducible, newest first.
    Node* next;
};

VTQuantizer::VTQuantizer(int maxColors, int colorBits)
    : m_root(nullptr), m_leafCount(0), m_maxColors(maxColors), m_colorBits(colorBits < 1 ? 1 : colorBits > 8 ? 8 : colorBits) {
    SetClassTag("VTQuantizer");
    for (Node*& head : m_reducible) head = nullptr;
}

VTQuantizer::~VTQuantizer() { FreeNode(m_root); }

void VTQuantizer::FreeNode(Node* node) {
    if (!node) return;
    // Children first, then the node; a null node ends the recursion.
    for (Node* child : node->child) FreeNode(child);
    delete node;
}

bool VTQuantizer::AddColor(VTubyte red, VTubyte green, VTubyte blue) {
    auto childIndex = [&](int level) {
        // At level 0 the mask is 0x80. Red 200, green 100 and blue 255 give 4 | 0 | 1 = 5.
        const int mask = 0x80 >> level;
        return ((red & mask) ? 4 : 0) | ((green & mask) ? 2 : 0) | ((blue & mask) ? 1 : 0);
    };
    // Down through the nodes there are.
    Node** slot = &m_root;
    int level = 0;
    // Stops at a leaf above full depth left by Reduce, which then takes the colour as it is.
    while (*slot && !(*slot)->leaf) {
        slot = &(*slot)->child[childIndex(level)];
        ++level;
    }
    if (!*slot) {
        // Every missing node of the path is allocated before any is linked,
        // so a failure leaves the tree as it was.
        Node* path[9] = {};
        // Nodes from this level down to colorBits inclusive; from an empty root with 8 bits that
        // is 9, the size of path.
        const int missing = m_colorBits - level + 1;
        for (int i = 0; i < missing; ++i) {
            path[i] = VTNew<Node>();
            if (!path[i]) {
                for (int k = 0; k < i; ++k) delete path[k];
                return false;
            }
        }
        for (int i = 0; i < missing; ++i, ++level) {
            Node* node = path[i];
            *slot = node;
            // Only a node at depth colorBits becomes a leaf here; every node above it is pushed
            // onto its level's list.
            if (level == m_colorBits) {
                node->leaf = true;
                ++m_leafCount;
            } else {
                node->next = m_reducible[level];
                m_reducible[level] = node;
                slot = &node->child[childIndex(level)];
            }
        }
    }
    Node* leaf = *slot;
    leaf->pixelCount += 1;
    leaf->red += red;
    leaf->green += green;
    leaf->blue += blue;
    return true;
}

bool VTQuantizer::Reduce() {
    // Inner nodes live at levels 0 ... colorBits - 1. The loop stops at 0 even when that list is
    // empty, and then returns false.
    int level = m_colorBits - 1;
    while (level > 0 && !m_reducible[level]) --level;
    Node* node = m_reducible[level];
    if (!node) return false;
    // Deeper lists are empty and every inner node stays listed until it is reduced, so all
    // children of this node are leaves and FreeNode frees only them.
    m_reducible[level] = node->next;
    int children = 0;
    for (Node*& child : node->child) {
        if (!child) continue;
        node->pixelCount += child->pixelCount;
        node->red += child->red;
        node->green += child->green;
        node->blue += child->blue;
        FreeNode(child);
        child = nullptr;
        ++children;
    }
    node->leaf = true;
    // Three children removed and one leaf gained: the count drops by 2.
    m_leafCount -= children - 1;
    return true;
}

bool VTQuantizer::ProcessImage(const VTDIBSection* dib) {
    if (!dib || m_maxColors < 1) return false;
    // scaled = false: 16-bit channels move to the top of the byte as the tree expects.
    const RowReader reader(*dib, false);
    if (!reader.IsReadable()) return false;
    VTubyte* bgr = static_cast<VTubyte*>(VTMemAlloc(static_cast<size_t>(reader.Width()) * 3u));
    if (!bgr) return false;
    bool ok = true;
    for (int r = 0; ok && r < reader.Rows(); ++r) {
        reader.Read(r, bgr);
        const VTubyte* p = bgr;
        for (int x = 0; x < reader.Width(); ++x, p += 3) {
            // The reader gives blue first, so the bytes are reversed into red, green, blue.
            if (!AddColor(p[2], p[1], p[0])) {
                ok = false;
                break;
            }
            // Reduces right after each pixel, so the count never stays above the maximum while a
            // reducible node remains.
            while (m_leafCount > m_maxColors && Reduce()) {
            }
        }
    }
    VTMemFree(bgr);
    return ok;
}

void VTQuantizer::WriteLeaves(const Node* node, VTRGBQuad* table, int* index) {
    if (!node) return;
    if (node->leaf) {
        // A zero count is treated as 1 to avoid dividing by zero. A leaf of 4 pixels with a red
        // sum of 1000 gives 250.
        const uint64_t n = node->pixelCount ? node->pixelCount : 1;
        table[(*index)++] = VTRGBQuad{static_cast<uint8_t>(node->blue / n), static_cast<uint8_t>(node->green / n),
                                      static_cast<uint8_t>(node->red / n), 0};
        return;
    }
    // Child index order, so the entries follow the octree order depth first.
    for (const Node* child : node->child) WriteLeaves(child, table, index);
}

// The table must hold GetColorCount entries; a null table writes nothing.
void VTQuantizer::GetColorTable(VTRGBQuad* table) const {
    if (!table) return;
    int index = 0;
    WriteLeaves(m_root, table, &index);
}
