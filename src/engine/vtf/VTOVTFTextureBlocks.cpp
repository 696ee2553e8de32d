// The texture, user and internal-string blocks: first pass, loading and
// writing.
#include <climits>
#include <memory>
#include <new>

#include "VTOAlloc.h"
#include "VTOVTFBlocks.h"

namespace {

VTString Location(const char* function, int line) { return VTErrorLocation("VTOVTFTextureBlocks", function, line); }

// The full header is 100 bytes: the shortest header plus the four bytes of the category.
const int kTextureHeaderSize = 100;
// The shortest texture header: without the category.
const int kMinTextureHeaderSize = 96;
// The string header holds only the header size and the data size, written as two ints by
// WriteBlock.
const int kStringHeaderSize = 8;

}  // namespace

// ---------------------------------------------------------------------------
// VTFTextureBlock
// ---------------------------------------------------------------------------

VTFTextureBlock::VTFTextureBlock(VTFParser* parser, int id)
    : VTFBlock(parser, id), m_iWidth(0), m_iHeight(0), m_iCategory(CATEGORY_TEXTURE), m_pPixels(nullptr) {
    SetBlockType(19);
    SetClassTag("VTFTextureBlock");
}

// The buffer comes from VTMemAlloc in LoadPixels, so it is released with the matching VTMemFree.
VTFTextureBlock::~VTFTextureBlock() { VTMemFree(m_pPixels); }

// The pixel count is clamped to the int range: 50000 x 50000 = 2.5e9 gives INT_MAX.
int VTFTextureBlock::GetNumItems() {
    const long long n = static_cast<long long>(m_iWidth) * m_iHeight;
    return n > INT_MAX ? INT_MAX : (n < INT_MIN ? INT_MIN : static_cast<int>(n));
}

// Returns -1 for a negative side or an oversized image. Otherwise it gives three bytes per pixel:
// 640 x 480 gives 921600.
long long VTFTextureBlock::PixelBytes() const {
    if (m_iWidth < 0 || m_iHeight < 0) return -1;
    // Two 32-bit sides multiply exactly in 64 bits; three bytes a pixel are
    // added only once the pixels are known to fit, so that no product of
    // sides read from a file can overflow.
    const long long pixels = static_cast<long long>(m_iWidth) * m_iHeight;
    if (pixels > VTF_MAX_SECTION_SIZE / 3) return -1;
    return 3 * pixels;
}

int64_t VTFTextureBlock::GetMaxSectionSize() {
    // Sides the first pass refuses leave nothing to read.
    const long long bytes = PixelBytes();
    return bytes < 0 ? 0 : bytes;
}

// The block takes ownership of the buffer. Passing the current pointer again does nothing, so the
// buffer is not freed while still kept.
void VTFTextureBlock::SetPixels(VTubyte* pixels) {
    if (pixels == m_pPixels) return;
    VTMemFree(m_pPixels);
    m_pPixels = pixels;
}

// The pixels are dropped, but the name and sides stay, so ReadBlock can load again.
void VTFTextureBlock::FreeBlock() {
    SetPixels(nullptr);
    SetLoaded(false);
}

VTString& VTFTextureBlock::GetInfoString(VTString& text) {
    VTFBlock::GetInfoString(text);
    text += VTStringFormat("\nName: %s", m_name.GetStr());
    text += VTStringFormat("\nSize: %d x %d", m_iWidth, m_iHeight);
    // Any category other than the snapshot one is labelled Texture, with its number shown.
    text +=
        VTStringFormat("\nCategory: %s (%d)", m_iCategory == CATEGORY_SNAPSHOT ? "Snapshot" : "Texture", m_iCategory);
    return text;
}

bool VTFTextureBlock::ParseBlock() {
    if (!m_pParser || !StoreFilePos()) return false;
    if (m_pParser->IsAscii()) return Error("ASCII version of Textures Block is not implemented yet.");
    int headerSize = 0, dataSize = 0;
    if (!ReadHeaderSizes(kMinTextureHeaderSize, headerSize, dataSize)) return false;
    // The single reads do not report failure. The parser's failure count is compared after them to
    // catch any failed read.
    const int failures = m_pParser->GetFailureCount();
    const VTString name = m_pParser->ReadC80AsString();
    const int width = m_pParser->ReadOneInt();
    const int height = m_pParser->ReadOneInt();
    // The category only when the header holds all its four bytes; the rest
    // of the header is passed over from where the fields end, so that the
    // data section is met where it starts.
    const bool withCategory = headerSize >= kTextureHeaderSize;
    const int category = withCategory ? m_pParser->ReadOneInt() : CATEGORY_TEXTURE;
    const int fieldBytes = withCategory ? kTextureHeaderSize : kMinTextureHeaderSize;
    // Header size 100 skips 0 bytes, 104 skips 4, 96 skips 0 without a category, and 98 reads no
    // category and skips 2.
    if (m_pParser->GetFailureCount() != failures || !m_pParser->Skip(headerSize - fieldBytes))
        return FileError("Illegal header size found.");
    // The members change only after every header read has succeeded, so a failed parse leaves the
    // earlier values.
    m_name = name;
    m_iWidth = width;
    m_iHeight = height;
    m_iCategory = category;
    // The pixels must fit into the data section (expanded, in a compressed
    // file) before anything is sized for them.
    const long long bytes = PixelBytes();
    // In a compressed file, dataSize is the compressed size, so the section maximum bounds the
    // expanded pixels instead.
    const long long room = m_pParser->GetCompression() ? VTF_MAX_SECTION_SIZE : dataSize;
    if (bytes < 0 || bytes > room)
        return FileError(
            VTStringFormat("The texture of %d x %d pixels is more than the data section holds.", width, height));
    if (!CheckEndOfBlock(dataSize)) return false;
    SetParsed(true);
    return true;
}

bool VTFTextureBlock::ReadBlock() {
    return LoadBlock([this] { return LoadPixels(); });
}

bool VTFTextureBlock::LoadPixels() {
    if (!SkipHeader()) return FileError("Error skipping header");
    int held = 0;
    // held receives the number of bytes the data section holds once it is ready to read.
    if (!m_pParser->StartReadDataBlock(GetDataSize(), &held, false, GetMaxSectionSize()))
        return SetErrorFromCode(Location("VTFTextureBlock::ReadBlock()", __LINE__), *m_pParser, "%s", "");
    const long long bytes = PixelBytes();
    if (bytes < 0 || bytes > held) return FileError("Error reading texture values");
    // An image with a zero side gets no buffer.
    if (bytes == 0) return true;
    VTubyte* pixels = static_cast<VTubyte*>(VTMemAlloc(static_cast<size_t>(bytes)));
    if (!pixels) return Error("Error allocating memory texture");
    // The buffer is handed to the block before the read, so it is freed with the block even if the
    // read fails.
    SetPixels(pixels);
    // The cast keeps the value, since bytes is at most held, which is an int.
    if (!m_pParser->ReadBytes(pixels, static_cast<int>(bytes))) return FileError("Error reading texture values");
    return true;
}

bool VTFTextureBlock::WriteBlock() {
    if (!m_pParser) return false;
    if (m_pParser->IsAscii()) return Error("Cannot write ascii texture values");
    // Checked before the block starts, so that a refused block leaves
    // nothing behind.
    const long long bytes = PixelBytes();
    // bytes <= 0 covers a zero or negative side as well as an oversized image.
    if (!m_pPixels || bytes <= 0) return Error("No texture data available");
    if (!WriteBlockHeader()) return Error("Error writing the header");
    if (!m_pParser->StartWriteDataBlock(static_cast<int>(bytes)))
        return SetAllocError(Location("VTFTextureBlock::WriteBlock()", __LINE__));
    m_pParser->Write(m_pPixels, static_cast<int>(bytes));
    // The callback gets the data size, known only when the section is done. It writes the header
    // fields in the order ParseBlock reads them, with the category always included.
    const bool written = WriteDataSection([&](int dataSize) {
        m_pParser->Write(kTextureHeaderSize);
        m_pParser->Write(dataSize);
        // The name is cut to 79 characters for its 80-character field.
        m_pParser->WriteC80(m_name.Left(79));
        for (int field : {m_iWidth, m_iHeight, m_iCategory}) m_pParser->Write(field);
    });
    return written && WriteBlockEnd();
}

// ---------------------------------------------------------------------------
// VTFUserBlock
// ---------------------------------------------------------------------------

VTFUserBlock::VTFUserBlock(VTFParser* parser, int id) : VTFBlock(parser, id) { SetBlockType(20); }

bool VTFUserBlock::ParseBlock() { return m_pParser && ParseFrame(); }

// Loading keeps none of the content. In the text form the lines are passed over; in the binary
// form only the header is skipped.
bool VTFUserBlock::ReadBlock() {
    return LoadBlock([this] {
        if (m_pParser->IsAscii()) {
            SkipTextLines();
            return true;
        }
        // When skipping fails, the result is that of FileError.
        return SkipHeader() || FileError("Error skipping header");
    });
}

// ---------------------------------------------------------------------------
// VTFInternalStringBlock
// ---------------------------------------------------------------------------

VTFInternalStringBlock::VTFInternalStringBlock(VTFParser* parser, int id) : VTFBlock(parser, id) { SetBlockType(21); }

VTString& VTFInternalStringBlock::GetInfoString(VTString& text) {
    VTFBlock::GetInfoString(text);
    text += "\n";
    text += m_text;
    return text;
}

bool VTFInternalStringBlock::ParseBlock() { return m_pParser && ParseFrame(); }

bool VTFInternalStringBlock::ReadBlock() {
    return LoadBlock([this] { return LoadText(); });
}

bool VTFInternalStringBlock::LoadText() {
    // The text is taken only once it is read whole.
    VTString text;
    if (m_pParser->IsAscii()) {
        // The lines are joined as read, with nothing put between them.
        for (VTString line = ReadBodyLine(); !line.IsEmpty(); line = ReadBodyLine()) text += line;
        m_text = text;
        return true;
    }
    if (!SkipHeader()) return FileError("Error skipping header");
    int held = 0;
    if (!m_pParser->StartReadDataBlock(GetDataSize(), &held))
        return SetErrorFromCode(Location("VTFInternalStringBlock::ReadBlock()", __LINE__), *m_pParser, "%s", "");
    // One byte more than the section holds leaves room for the terminator. An empty section gives
    // a one-byte buffer and an empty text.
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[static_cast<size_t>(held) + 1]);
    if (!buffer) return SetAllocError(Location("VTFInternalStringBlock::ReadBlock()", __LINE__));
    if (held > 0 && !m_pParser->ReadBytes(buffer.get(), held)) return FileError("Error reading the text");
    buffer[static_cast<size_t>(held)] = '\0';
    m_text.Set(buffer.get(), held);
    return true;
}

bool VTFInternalStringBlock::WriteBlock() {
    if (!m_pParser) return false;
    if (!WriteBlockHeader()) return Error("Error writing the header");
    if (m_pParser->IsAscii()) {
        m_pParser->WriteLine(m_text);
        return WriteBlockEnd();
    }
    // In the binary form the text bytes form the data section, with no terminator written.
    const int n = m_text.GetLength();
    if (!m_pParser->StartWriteDataBlock(n))
        return SetAllocError(Location("VTFInternalStringBlock::WriteBlock()", __LINE__));
    if (n > 0) m_pParser->Write(m_text.GetStr(), n);
    const bool written = WriteDataSection([&](int dataSize) {
        m_pParser->Write(kStringHeaderSize);
        m_pParser->Write(dataSize);
    });
    return written && WriteBlockEnd();
}
