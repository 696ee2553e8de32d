#include "VTOImageDIB.h"

#include <cstring>

#include "VTOAlloc.h"

#define VT_DIB_LOCATION(function) VTErrorLocation("VTOImageDIB", function, __LINE__)

namespace {

// Bitmaps larger than this many bytes are refused.
const uint64_t kMaxBitsBytes = 0x7fffffff;

}  // namespace

uint32_t VTBitmapInfo::GetMask(int i) const {
    uint32_t mask = 0;
    std::memcpy(&mask, &bmiColors[i], sizeof(mask));
    return mask;
}

void VTBitmapInfo::SetMask(int i, uint32_t mask) { std::memcpy(&bmiColors[i], &mask, sizeof(mask)); }

VTDIBSection::VTDIBSection() : m_bits(nullptr), m_bitsSize(0), m_usage(0), m_colorCount(0) {
    SetClassTag("VTDIBSection");
    std::memset(&m_info, 0, sizeof(m_info));
    Release();
}

VTDIBSection::~VTDIBSection() { Release(); }

void VTDIBSection::Release() {
    VTMemFree(m_bits);
    m_bits = nullptr;
    m_bitsSize = 0;
    std::memset(&m_info, 0, sizeof(m_info));
    m_usage = 0;
    m_colorCount = 0;
}

size_t VTDIBSection::GetStride(int width, int bitCount) {
    if (width <= 0 || bitCount <= 0) return 0;
    const uint64_t bits = static_cast<uint64_t>(width) * static_cast<uint64_t>(bitCount) + 31;
    return static_cast<size_t>((bits & ~static_cast<uint64_t>(31)) / 8);
}

int VTDIBSection::CreateFromBits(const VTBitmapInfo* info, const void* bits) {
    Release();
    if (!info || !bits) return 0;
    const VTBitmapInfoHeader& h = info->bmiHeader;
    const int bitCount = h.biBitCount;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32) return 0;
    if (h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT32_MIN) return 0;
    const uint64_t rows = static_cast<uint64_t>(h.biHeight < 0 ? -static_cast<int64_t>(h.biHeight) : h.biHeight);
    const uint64_t size = static_cast<uint64_t>(GetStride(h.biWidth, bitCount)) * rows;
    if (size == 0 || size > kMaxBitsBytes) return 0;

    int colors = static_cast<int>(h.biClrUsed > 256 ? 256 : h.biClrUsed);
    if (colors == 0) {
        if (bitCount <= 8)
            colors = 1 << bitCount;
        else if ((bitCount == 16 || bitCount == 32) && h.biCompression == VT_BI_BITFIELDS)
            colors = 3;
    }
    m_bits = static_cast<VTubyte*>(VTMemAlloc(static_cast<size_t>(size)));
    if (!m_bits) {
        SetAllocError(VT_DIB_LOCATION("VTDIBSection::CreateFromBits()"));
        return 0;
    }
    // A header that states a smaller image size brings only that many bytes.
    size_t given = static_cast<size_t>(size);
    if (h.biSizeImage != 0 && h.biSizeImage < given) given = h.biSizeImage;
    std::memcpy(m_bits, bits, given);
    if (given < size) std::memset(m_bits + given, 0, static_cast<size_t>(size) - given);
    m_bitsSize = static_cast<size_t>(size);
    m_info.bmiHeader = h;
    std::memcpy(m_info.bmiColors, info->bmiColors, sizeof(VTRGBQuad) * static_cast<size_t>(colors));
    m_colorCount = colors;
    return 1;
}

int VTDIBSection::Load(const VTString& path) {
    Release();
    SetError(VT_DIB_LOCATION("VTDIBSection::Load()"), 1109, "Reading BMP files is not available: %s", path.GetStr());
    return 0;
}

int VTDIBSection::Convert(const VTDIBSection* source, int bitCount, const VTRGBQuad* colors) {
    (void)source;
    (void)bitCount;
    (void)colors;
    Release();
    return 0;
}
