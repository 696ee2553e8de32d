// VTZipArchive: the engine's one gateway to a ZIP archive (a VTFx file).
//
// Entries are named with '\' as folder separator; the archive file stores '/'
// and lookups fold case. Everything added since the archive was opened is
// kept by the archive until it is closed (libzip reads added data only then):
// a stored entry as it is, a deflated one already deflated, in chunks (see
// VTZipDeflateChunkSize) compressed on the worker threads and joined into
// one deflate stream (libzip writes it as it stands). Entries from 4 KiB on
// are kept in an unnamed spill file beside the archive (in memory where no
// such file can be made), so that memory does not grow with what is added.
// These pending entries are served from what is kept.
// Large entries are read in one go straight into the caller's buffer or array.
// A new archive file is written through large writes of its own (libzip's
// file writer writes 8 KiB at a time).
// Reading is bounded: an entry larger than VT_ZIP_MAX_ENTRY_SIZE is refused,
// no more than an entry's declared size is taken, and its CRC is checked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "VTOArray.h"
#include "VTOObject.h"
#include "VTOString.h"

struct zip;
struct zip_source;
class TiXmlDocument;
class TiXmlNode;

// Entries whose uncompressed size passes this limit (1 GiB) are not extracted.
constexpr std::uint64_t VT_ZIP_MAX_ENTRY_SIZE = std::uint64_t(1) << 30;
// Deflated entries are compressed in chunks of at most this many bytes (the
// last one shorter), each primed with the 32 KiB before it.
constexpr std::uint64_t VT_ZIP_DEFLATE_CHUNK = std::uint64_t(1) << 20;
// An entry too small for VT_ZIP_DEFLATE_PIECES whole chunks is cut into that
// many (whole 4 KiB pages, at least VT_ZIP_DEFLATE_MIN_CHUNK bytes each), so
// that the pieces of a part's entries also run side by side.
constexpr std::uint64_t VT_ZIP_DEFLATE_PIECES = 16;
constexpr std::uint64_t VT_ZIP_DEFLATE_MIN_CHUNK = std::uint64_t(64) << 10;
// The chunk size of a deflated entry of the size. It depends on the size
// only, so the archive is the same for every thread count.
constexpr std::uint64_t VTZipDeflateChunkSize(std::uint64_t size) {
    const std::uint64_t piece = ((size + VT_ZIP_DEFLATE_PIECES - 1) / VT_ZIP_DEFLATE_PIECES + 4095) / 4096 * 4096;
    return piece > VT_ZIP_DEFLATE_CHUNK ? VT_ZIP_DEFLATE_CHUNK
                                        : (piece < VT_ZIP_DEFLATE_MIN_CHUNK ? VT_ZIP_DEFLATE_MIN_CHUNK : piece);
}
// XML entries nested deeper than this many elements are not parsed (the
// parser recurses once per level).
constexpr int VT_ZIP_MAX_XML_DEPTH = 512;

class VTZipArchive : public VTObject, public VTErrorBase {
public:
    enum { MODE_UPDATE = 0, MODE_READ_ONLY = 1, MODE_CREATE = 2 };

    VTZipArchive();
    ~VTZipArchive() override;
    VTZipArchive(const VTZipArchive&) = delete;
    VTZipArchive& operator=(const VTZipArchive&) = delete;

    // Opens an archive held in a libzip source (not owned; the caller keeps
    // its reference and keeps it alive while the archive uses it).
    virtual bool Open(zip_source* memorySource, int mode);
    virtual bool Open(const VTString& path, int mode);
    // Closes the archive normally when it is open; false (error 1106
    // recorded) when the archive could not be written.
    virtual bool Close();
    bool Reopen();

    bool IsClosed() const { return m_pZip == nullptr; }
    bool IsReadOnly() const { return m_bReadOnly; }
    // The path of the last Open from a file (empty after an Open from memory).
    const VTString& GetFileName() const { return m_fileName; }
    static char GetPathSeparator() { return '\\'; }

    // The fourth value has no effect.
    void SetCompression(int level, int addFlags, int bufferSize, int unused);
    int GetCompressionLevel() const { return m_iCompressionLevel; }
    bool SetPassword(const VTString& password);
    // The password given since the archive was opened (empty when none).
    const VTString& GetPassword() const { return m_password; }

    int FindFile(const VTString& name);
    // The uncompressed size of an entry as the archive declares it; -1 (no
    // error recorded) when there is no such entry.
    std::int64_t GetFileSize(const VTString& name);
    // A malloc'ed buffer (free it) or null; size 0 when none.
    unsigned char* ReadDataRaw(const VTString& name, std::uint64_t* size);
    bool ReadIntData(const VTString& name, VTIntArray* destination);
    bool ReadFloatData(const VTString& name, VTFloatArray* destination);
    bool ReadVector(const VTString& name, VTVectorArray* destination);
    bool ReadXmlFile(const VTString& name, TiXmlDocument* document);

    bool WriteDataRaw(const VTString& name, const void* data, std::uint64_t size, bool replace);
    bool WriteDataInt(const VTString& name, const VTIntArray& values);
    bool WriteDataFloat(const VTString& name, const VTFloatArray& values);
    bool WriteDataVector(const VTString& name, const VTVectorArray& values);
    bool WriteDataString(const VTString& name, const VTString& text);
    bool WriteXmlFile(const VTString& name, const TiXmlNode* document, bool overwrite);

    bool FindFiles(const VTString& folder, bool recursive, VTStringArray* names);
    bool FindFolders(const VTString& folder, bool recursive, VTStringArray* folders);
    int GetSubFolders(const VTString& parent, const VTString& prefix);
    bool GetEntryFolder(int index, VTString& folder);

    // Number of entry slots (removed entries leave holes: their names are empty).
    int GetNumEntrySlots();
    // The entry's full name with '\' separators; false for a hole or a bad index.
    bool GetEntryName(int index, VTString& name);
    // The uncompressed bytes of an entry, bounded and CRC-checked. False (with
    // error 1105 recorded) when it cannot be read; the buffer is then empty.
    bool ExtractEntry(int index, std::vector<unsigned char>& bytes, const char* function);

    // True when the name can name an entry: not absolute, no empty, "." or ".." segment.
    static bool IsSafeEntryName(const VTString& name);
    // Deepest element nesting of an XML text (an upper bound of what the parser sees).
    static int XmlNestingDepth(const char* text, std::size_t length);

protected:
    // Streamed writing of one entry, collected in memory and added when closed.
    bool BeginStreamedEntry(const VTString& name);
    bool AppendStreamedEntry(const char* bytes, std::size_t length);
    bool EndStreamedEntry();

    // Closes the library archive after a failure (nothing written) and
    // records 1102 or 1105 with the library's description.
    bool LibraryFailure(const VTString& location, int code, const char* description);
    static VTString ToZipName(const VTString& name);
    static VTString FromZipName(const char* name);

private:
    // An entry added since opening, its bytes or their deflated chunks (in the .cpp).
    struct PendingEntry;
    // The file a new archive is written to when it is closed (in the .cpp).
    struct FileSink;
    // The unnamed file large pending entries wait in (in the .cpp).
    struct SpillFile;
    // The spill file, made on first use; null when none can be made.
    SpillFile* Spill();
    // Copies a pending entry's bytes (inflated when deflated) into the target
    // of its size; false (error 1105 recorded) when they do not come back whole.
    bool ReadPending(const PendingEntry& entry, const VTString& name, unsigned char* target, const char* function);
    // The bytes of the opened archive (file or memory); 0 when unknown.
    std::uint64_t ArchiveBytes();
    // The size, compressed size and method of an entry, bounded by
    // VT_ZIP_MAX_ENTRY_SIZE; false (error recorded) when they cannot be had.
    bool StatEntry(int index, const VTString& name, std::uint64_t* size, bool* direct, const char* function);
    // Reads the whole entry (of the declared size) into the buffer and checks
    // that nothing follows and the CRC holds. False with error 1105 recorded.
    bool ReadEntryInto(int index, const VTString& name, unsigned char* target, std::uint64_t size,
                       const char* function);
    template <class A>
    friend bool ReadTypedEntry(VTZipArchive& archive, const VTString& name, A* destination, std::size_t itemSize,
                               const char* function, bool* handled);
    // Adds the bytes (copied, or deflated at the stored level) as a new entry;
    // the empty form uses the fixed settings.
    bool AddEntry(const VTString& name, const void* data, std::uint64_t size, bool overwrite,
                  bool useStoredSettings, const char* function, int line);
    bool OpenLibraryArchive(int mode, bool fromMemory, const VTString& path, const char* function);
    // False when a normal close could not write the archive (1106 recorded).
    bool CloseLibraryArchive(bool normally);
    PendingEntry* FindPending(int index);
    void DropPending(int index);
    bool RemoveEntry(int index, const char* function);

    zip* m_pZip = nullptr;
    zip_source* m_pMemorySource = nullptr;
    std::unique_ptr<FileSink> m_pFileSink;
    std::unique_ptr<SpillFile> m_pSpill;
    bool m_bNoSpill = false;
    VTString m_fileName;
    bool m_bReadOnly = false;
    int m_iCompressionLevel = -1;
    int m_iAddFlags = 7;
    int m_iBufferSize = 65536;
    VTString m_password;
    std::vector<std::unique_ptr<PendingEntry>> m_pending;
    bool m_bStreaming = false;
    VTString m_streamName;
    std::vector<unsigned char> m_stream;
};
