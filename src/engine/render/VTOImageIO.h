// What the image file readers and writers share: a C stream that is closed
// with its object, and the little- and big-endian fields of the formats.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <cstdio>

#include "VTODefs.h"
#include "VTOString.h"

class VTImageStream {
public:
    // Opens the path with the C library's mode ("rb", "wb", "w").
    VTImageStream(const VTString& path, const char* mode) : m_file(std::fopen(path.GetStr(), mode)) {}
    ~VTImageStream() { Close(); }
    VTImageStream(const VTImageStream&) = delete;
    VTImageStream& operator=(const VTImageStream&) = delete;

    FILE* Get() const { return m_file; }
    explicit operator bool() const { return m_file != nullptr; }
    // Closes the stream; false when the close (and its last flush) failed.
    bool Close() {
        if (!m_file) return true;
        const bool ok = std::fclose(m_file) == 0;
        m_file = nullptr;
        return ok;
    }
    // Whole reads and writes only.
    bool Read(void* data, size_t bytes) { return bytes == 0 || std::fread(data, 1, bytes, m_file) == bytes; }
    bool Write(const void* data, size_t bytes) { return bytes == 0 || std::fwrite(data, 1, bytes, m_file) == bytes; }
    bool Seek(int64_t offset) { return fseeko(m_file, static_cast<off_t>(offset), SEEK_SET) == 0; }
    bool HasError() const { return std::ferror(m_file) != 0; }

private:
    FILE* m_file;
};

inline uint32_t VTGetLE16(const VTubyte* p) { return p[0] | (static_cast<uint32_t>(p[1]) << 8); }
inline uint32_t VTGetLE32(const VTubyte* p) { return VTGetLE16(p) | (VTGetLE16(p + 2) << 16); }
inline uint32_t VTGetBE16(const VTubyte* p) { return (static_cast<uint32_t>(p[0]) << 8) | p[1]; }
inline uint32_t VTGetBE32(const VTubyte* p) { return (VTGetBE16(p) << 16) | VTGetBE16(p + 2); }
inline void VTPutLE16(VTubyte* p, uint32_t v) {
    p[0] = static_cast<VTubyte>(v);
    p[1] = static_cast<VTubyte>(v >> 8);
}
inline void VTPutLE32(VTubyte* p, uint32_t v) {
    VTPutLE16(p, v);
    VTPutLE16(p + 2, v >> 16);
}
inline void VTPutBE16(VTubyte* p, uint32_t v) {
    p[0] = static_cast<VTubyte>(v >> 8);
    p[1] = static_cast<VTubyte>(v);
}
inline void VTPutBE32(VTubyte* p, uint32_t v) {
    VTPutBE16(p, v >> 16);
    VTPutBE16(p + 2, v);
}
