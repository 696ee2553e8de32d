// VTZipArchive on libzip: opening, entries in memory, typed and XML entries,
// listings and folder numbers.
#include "VTOZipArchive.h"

#include <zip.h>
#include <zlib.h>

#include <climits>
#include <cstdlib>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <tinyxml.h>

#include "VTOParallel.h"

namespace {

// Builds the error location text (module, function and line) that every error recorded in this
// file carries.
VTString Location(const char* function, int line) { return VTErrorLocation("VTOZipArchive", function, line); }

// Expands __LINE__ where the macro is used, so each recorded error names the line that raised it
// rather than the line of Location.
#define VT_LOC(function) Location(function, __LINE__)

// Put in front of the text that libzip or another library gives for a failure, so recorded
// messages show where the failure came from.
const char* kLibraryFailure = "Error returned from file access library : ";

// Add flags: entries under 5 bytes are stored, empty entries are not encrypted.
const int kAddFlagStoreSmall = 2;
// Both are bits of the add flags. AddEntry uses 7, all bits, for entries written without the
// stored settings, which are the empty entries of WriteDataRaw, so those are always stored and
// left unencrypted.
const int kAddFlagEmptyPlain = 4;

// Any successful stat counts, so a folder at the path also passes as existing.
bool FileExists(const char* path) {
    struct stat info;
    return ::stat(path, &info) == 0;
}

// Everything before the last backslash. For example "Case001\Geo\a.bin" gives "Case001\Geo", and a
// name without a backslash lies at the top level and gets an empty folder.
VTString FolderOf(const VTString& name) {
    const int last = name.FindChar('\\', -1, false);
    return last < 0 ? VTString() : name.Left(last);
}

// The folder lies in (or is) the given folder: the given text followed by
// the end or by a separator, so "Case001" does not take in "Case0010".
bool InFolder(const VTString& folderPath, const VTString& folder) {
    // With folder "Case001", the path "Case001\Geo" passes because the character at index 7 is a
    // backslash, while "Case0010" fails because it is a '0'.
    if (!folderPath.StartsWith(folder)) return false;
    const int n = folder.GetLength();
    return folderPath.GetLength() == n || folderPath.GetStr()[n] == '\\';
}

// A deflated entry expands at most about 1032 times: a declared size within
// that bound (or a stored entry's own size) is sized at once; any other size
// is grown while the data comes. The compressed size is only declared too, so
// it must fit in the archive's own bytes.
bool SizePlausible(const zip_stat_t& info, std::uint64_t archiveBytes) {
    // Without both the compressed size and the method, the declared size cannot be checked against
    // anything, so the entry is read the growing way.
    if (!(info.valid & ZIP_STAT_COMP_SIZE) || !(info.valid & ZIP_STAT_COMP_METHOD)) return false;
    // A compressed size larger than the whole archive cannot be real, so the declared sizes are
    // not trusted to size a buffer.
    if (info.comp_size > archiveBytes) return false;
    // A stored entry's data is its bytes, so its size can never exceed the compressed size.
    if (info.comp_method == ZIP_CM_STORE) return info.size <= info.comp_size;
    // Dividing instead of multiplying cannot overflow for a huge declared size. For example,
    // comp_size 1000 allows sizes up to just under 1065 × 1032, about 1.1 MB, and the 64 gives
    // tiny entries some room.
    if (info.comp_method == ZIP_CM_DEFLATE) return info.size / 1032 <= info.comp_size + 64;
    // Any other method has no known ratio here, so its entries are read the growing way.
    return false;
}

// The zlib level of a deflated entry: 1 to 9 as given, any other the
// library's own default (9 in libzip 1.7).
int DeflateLevel(int level) { return level >= 1 && level <= 9 ? level : 9; }

// A libzip source callback's failure: the error recorded, -1 returned.
zip_int64_t SourceFailure(zip_error_t* error, int code, int system) {
    // libzip fetches the recorded code and errno later through ZIP_SOURCE_ERROR, which each source
    // answers from its own zip_error_t.
    zip_error_set(error, code, system);
    return -1;
}

// Writes the whole span at the file offset, past interruptions; false with
// errno set (ENOSPC when the file takes nothing more) when it cannot.
bool WriteWholeAt(int fd, const unsigned char* bytes, std::size_t length, std::uint64_t at) {
    // pwrite may write less than asked, so the loop advances the pointer, the count and the offset
    // by what each call took.
    while (length > 0) {
        const ssize_t wrote = ::pwrite(fd, bytes, length, static_cast<off_t>(at));
        // An interrupted call has written nothing, so it is retried at the same offset.
        if (wrote < 0 && errno == EINTR) continue;
        // A zero-byte write with bytes still left would loop forever, so it is reported as a full
        // device.
        if (wrote == 0) errno = ENOSPC;
        // A negative result keeps the errno that pwrite set.
        if (wrote <= 0) return false;
        bytes += wrote;
        length -= static_cast<std::size_t>(wrote);
        at += static_cast<std::uint64_t>(wrote);
    }
    return true;
}

// zlib's largest back reference: each chunk is primed with this much of the
// bytes before it.
const std::size_t kDeflateWindow = 32768;

// One chunk of a deflated entry: its raw deflate bytes (malloc'ed), the CRC of
// the bytes it holds, or the failure.
struct DeflatedChunk {
    // Allocated with malloc; the owning PendingEntry frees it in its destructor or when MoveTo has
    // copied it to the spill file.
    unsigned char* bytes = nullptr;
    std::size_t length = 0;
    // CRC of this chunk's uncompressed slice alone; Deflate combines these in order into the
    // entry's CRC.
    uLong crc = 0;
    bool failed = false;
};

// Deflates bytes [begin, end) of the data as a part of one raw deflate
// stream: primed with the window before it, ended with a sync flush (byte
// aligned, so that the next chunk follows) or, for the last chunk, with the
// stream's end.
void DeflateChunk(const unsigned char* data, std::size_t begin, std::size_t end, bool last, int level,
                  DeflatedChunk* chunk) {
    // The CRC of the input is taken first, independent of whether deflating then succeeds.
    chunk->crc = crc32_z(crc32_z(0, nullptr, 0), data + begin, end - begin);
    z_stream stream;
    std::memset(&stream, 0, sizeof stream);
    // Window bits -15 make a raw deflate stream without zlib header or trailer, which is what a
    // ZIP entry holds; 8 is zlib's usual memory level.
    if (deflateInit2(&stream, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        chunk->failed = true;
        return;
    }
    // A chunk at offset 0 gets no dictionary; one starting at 1 MiB gets the 32768 bytes before
    // it. Back references can then reach across the boundary, so the joined stream inflates as one
    // and compresses nearly as well as one.
    const std::size_t primer = begin < kDeflateWindow ? begin : kDeflateWindow;
    bool ok = primer == 0 || deflateSetDictionary(&stream, data + begin - primer, static_cast<uInt>(primer)) == Z_OK;
    // The bound of a whole stream, plus the sync marker; grown should the data need more.
    std::size_t capacity = deflateBound(&stream, static_cast<uLong>(end - begin)) + 16;
    // The output buffer is only allocated once the dictionary is set; a failure there skips the
    // loop with ok false.
    unsigned char* out = ok ? static_cast<unsigned char*>(std::malloc(capacity)) : nullptr;
    ok = out != nullptr;
    stream.next_in = const_cast<unsigned char*>(data + begin);
    stream.avail_in = static_cast<uInt>(end - begin);
    std::size_t length = 0;
    int status = Z_OK;
    // Each pass offers deflate the space left after what it has written so far; the buffer doubles
    // when full, for example from 1000 to 2000 bytes.
    while (ok) {
        if (length == capacity) {
            unsigned char* grown = static_cast<unsigned char*>(std::realloc(out, 2 * capacity));
            if (!grown) {
                ok = false;
                break;
            }
            out = grown;
            capacity *= 2;
        }
        stream.next_out = out + length;
        stream.avail_out = static_cast<uInt>(capacity - length);
        // Z_FINISH ends the last chunk with the stream's final block. Z_SYNC_FLUSH ends the others
        // on a byte boundary without a final block, so the next chunk's bytes can follow them
        // directly.
        status = deflate(&stream, last ? Z_FINISH : Z_SYNC_FLUSH);
        // The bytes written so far follow from the space deflate left unused.
        length = capacity - stream.avail_out;
        // A middle chunk is done when all its input is taken and the flush ended with space to
        // spare; with no space left the flush may be unfinished, so another pass follows.
        if (status == Z_STREAM_END || (!last && status == Z_OK && stream.avail_out > 0 && stream.avail_in == 0)) break;
        // Z_BUF_ERROR only means no progress with the space given and is not taken as a failure;
        // any other status besides Z_OK marks the chunk as failed.
        if (status != Z_OK && status != Z_BUF_ERROR) ok = false;
    }
    // Called on every path once deflateInit2 has succeeded, so zlib's state is always released.
    deflateEnd(&stream);
    if (!ok) {
        std::free(out);
        chunk->failed = true;
        return;
    }
    // Give back the unused bound (the chunks stay until the archive closes);
    // a stream part is never empty.
    unsigned char* fitted = static_cast<unsigned char*>(std::realloc(out, length));
    chunk->bytes = fitted ? fitted : out;
    chunk->length = length;
}

}  // namespace

// ---------------------------------------------------------------------------
// The spill file

// Added entries of at least kSpillFrom bytes wait for the archive's close in
// an unnamed file (beside the archive, or in the temporary folder for an
// archive in memory) instead of in memory: what the archive holds until it
// closes then does not grow with what is added. The file goes when the
// archive closes. Where none can be made, entries stay in memory.
struct VTZipArchive::SpillFile {
    // AddEntry only asks for the spill file for entries of at least this many bytes; smaller ones
    // always stay in memory.
    static constexpr std::size_t kSpillFrom = 4096;
    // libzip reads in small pieces: they are served from this much of the file at a time.
    static constexpr std::size_t kWindow = std::size_t(1) << 20;

    // -1 while no file is open; the destructor closes only a real descriptor.
    int fd = -1;
    // Offset of the next append, equal to the bytes written so far; MoveTo rewinds it when a group
    // of chunks fails part way.
    std::uint64_t end = 0;
    // Caches file bytes [windowStart, windowStart + windowLength) so that libzip's small reads do
    // not each become a system call.
    std::vector<unsigned char> window;
    std::uint64_t windowStart = 0;
    std::size_t windowLength = 0;

    SpillFile() = default;
    SpillFile(const SpillFile&) = delete;
    SpillFile& operator=(const SpillFile&) = delete;
    // The file has no name, so closing its last descriptor also frees its space on disk.
    ~SpillFile() {
        if (fd >= 0) ::close(fd);
    }

    // An unnamed file in the folder; false when none can be made there.
    bool Open(const std::string& folder) {
#ifdef O_TMPFILE
        // O_TMPFILE makes a file with no name at all; when the kernel or file system refuses it,
        // the named fallback below is used instead.
        fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (fd >= 0) return true;
#endif
        // mkostemp replaces the trailing XXXXXX with a unique name and creates the file
        // exclusively.
        std::string name = folder + "/.vorn-spill-XXXXXX";
        fd = ::mkostemp(&name[0], O_CLOEXEC);
        if (fd < 0) return false;
        ::unlink(name.c_str());
        return true;
    }

    // Appends the bytes; their offset in the file, or false (nothing counted).
    bool Append(const void* data, std::size_t length, std::uint64_t* offset) {
        // On failure end is not moved, so any partly written bytes are overwritten by the next
        // append.
        if (!WriteWholeAt(fd, static_cast<const unsigned char*>(data), length, end)) return false;
        *offset = end;
        end += length;
        return true;
    }

    // Loops as WriteWholeAt does; a zero-byte read means the file ends before the span, which
    // counts as failure.
    bool ReadAt(std::uint64_t offset, void* target, std::size_t length) const {
        unsigned char* bytes = static_cast<unsigned char*>(target);
        while (length > 0) {
            const ssize_t got = ::pread(fd, bytes, length, static_cast<off_t>(offset));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return false;
            bytes += got;
            length -= static_cast<std::size_t>(got);
            offset += static_cast<std::uint64_t>(got);
        }
        return true;
    }

    // A read of libzip's: large ones straight from the file, small ones
    // through the window.
    bool Read(std::uint64_t offset, unsigned char* target, std::size_t length) {
        // A read of a whole window or more gains nothing from caching and goes straight to the
        // file.
        if (length >= kWindow) return ReadAt(offset, target, length);
        // A miss: the wanted span is not wholly inside the cached window, so the window is
        // refilled starting at offset.
        if (offset < windowStart || offset + length > windowStart + windowLength) {
            // No larger than the file: a small archive does not fault in a whole window.
            const std::size_t size = end < kWindow ? static_cast<std::size_t>(end) : kWindow;
            try {
                // The window only ever grows; an allocation failure is reported as a failed read
                // rather than thrown into libzip.
                if (window.size() < size) window.resize(size);
            } catch (...) {
                return false;
            }
            const std::uint64_t left = end > offset ? end - offset : 0;
            // Cleared before reading, so a failed refill leaves no window that claims stale bytes.
            windowLength = 0;
            const std::size_t fill = left < size ? static_cast<std::size_t>(left) : size;
            // Failing when fewer bytes remain than were asked keeps reads past the end out. With
            // end 10 MiB and a read of 200 bytes at 100 bytes before the end, fill is 100, which
            // is below 200, so it fails.
            if (fill < length || !ReadAt(offset, window.data(), fill)) return false;
            windowStart = offset;
            windowLength = fill;
        }
        // The span lies within the window here, either from before or just loaded.
        std::memcpy(target, window.data() + (offset - windowStart), length);
        return true;
    }
};

// ---------------------------------------------------------------------------
// Pending entries

// The bytes of an entry added since opening. Stored: one copy, given huge
// pages when large so that filling it faults a few times instead of per page.
// Deflated: the chunks of one raw deflate stream and the CRC of the bytes.
// Either may wait in the spill file instead (the stored bytes, or the chunks
// one after the other). libzip reads them through Source when the archive is
// closed.
struct VTZipArchive::PendingEntry {
    // -1 until zip_file_add assigns the entry's index; FindPending and DropPending match entries
    // by it.
    int index = -1;
    // Uncompressed size; it is what GetFileSize reports and what ReadPending must produce.
    std::uint64_t size = 0;
    bool deflated = false;
    unsigned char* data = nullptr;
    std::vector<DeflatedChunk> chunks;
    // Sum of the chunk lengths, the compressed size given to libzip and the span the entry takes
    // in the spill file.
    std::uint64_t deflatedSize = 0;
    SpillFile* spill = nullptr;
    std::uint64_t spillOffset = 0;
    // CRC of the whole uncompressed data, combined from the chunks' CRCs.
    std::uint32_t crc = 0;
    // The zlib level used, which picks the general-purpose deflate bits reported in the file
    // attributes.
    int level = 0;
    // Reported to libzip as the entry's modification time.
    std::time_t added = 0;
    // Where libzip's reading stands: a chunk (or 0 for the copy) and an offset in it.
    std::size_t readChunk = 0;
    std::size_t readOffset = 0;
    zip_error_t error;

    // The error must be initialised before any source callback can record into it; the destructor
    // finishes it.
    PendingEntry() {
        zip_error_init(&error);
        added = std::time(nullptr);
    }
    // Frees whatever is still kept in memory; bytes in the spill file go with that file.
    ~PendingEntry() {
        std::free(data);
        for (DeflatedChunk& chunk : chunks) std::free(chunk.bytes);
        zip_error_fini(&error);
    }
    bool Deflated() const { return deflated; }
    // The bytes libzip takes: the stored bytes or the deflate stream.
    std::uint64_t KeptBytes() const { return deflated ? deflatedSize : size; }

    // Moves what is kept into the spill file and frees it; false (still kept
    // in memory) when the file refuses it.
    bool MoveTo(SpillFile& file) {
        // Remembered so that a failure part way through the chunks rewinds the file's end over
        // what was already appended.
        const std::uint64_t start = file.end;
        std::uint64_t at = 0;
        if (deflated) {
            for (const DeflatedChunk& chunk : chunks) {
                if (!file.Append(chunk.bytes, chunk.length, &at)) {
                    file.end = start;
                    return false;
                }
            }
        } else if (size && !file.Append(data, static_cast<std::size_t>(size), &at)) {
            return false;
        }
        // Memory is released only once every byte is in the file, so a refused move leaves the
        // entry complete in memory.
        spill = &file;
        spillOffset = start;
        std::free(data);
        data = nullptr;
        for (DeflatedChunk& chunk : chunks) std::free(chunk.bytes);
        chunks.clear();
        return true;
    }

    // Deflates the data in chunks of VTZipDeflateChunkSize on the worker
    // threads; false when memory or zlib failed (nothing kept then).
    bool Deflate(const unsigned char* bytes, std::uint64_t length, int deflateLevel) {
        const std::size_t n = static_cast<std::size_t>(length);
        const std::size_t chunk = static_cast<std::size_t>(VTZipDeflateChunkSize(length));
        // Empty data still gets one chunk, so the stream has its closing block. For example 10 MiB
        // in 1 MiB chunks gives 10, and one byte more gives 11.
        const std::size_t numChunks = n == 0 ? 1 : (n + chunk - 1) / chunk;
        try {
            // resize may throw bad_alloc; that is turned into a plain failure before any work
            // starts.
            chunks.resize(numChunks);
        } catch (...) {
            return false;
        }
        // Set before deflating, so the destructor frees whatever chunks exist even if this returns
        // false.
        level = deflateLevel;
        size = length;
        deflated = true;
        // Each task writes only its own slot of chunks and reads the shared input, so the tasks
        // need no locking; only the last index finishes the stream.
        VTRunParallelTasks(static_cast<int>(numChunks), VTGetNumWorkerThreads(), [&](int i) {
            const std::size_t begin = static_cast<std::size_t>(i) * chunk;
            const std::size_t end = begin + chunk < n ? begin + chunk : n;
            DeflateChunk(bytes, begin, end, static_cast<std::size_t>(i) + 1 == numChunks, deflateLevel, &chunks[i]);
        });
        // crc32_combine64(a, b, lengthOfB) gives the CRC of the bytes of a followed by those of b,
        // so folding the chunks in order gives the CRC of the whole data.
        uLong combined = crc32_z(0, nullptr, 0);
        for (std::size_t i = 0; i < numChunks; ++i) {
            // One failed chunk fails the whole entry; chunks already made are freed by the
            // destructor.
            if (chunks[i].failed) return false;
            const std::size_t begin = i * chunk;
            // Every chunk holds chunk bytes except the last, which holds the rest, n - begin.
            const std::size_t count = begin + chunk < n ? chunk : n - begin;
            combined = crc32_combine64(combined, chunks[i].crc, static_cast<z_off64_t>(count));
            deflatedSize += chunks[i].length;
        }
        crc = static_cast<std::uint32_t>(combined);
        return true;
    }

    // libzip's reading of the entry: what is kept, with a stat that says so
    // (a deflated entry with its CRC is written as it stands).
    static zip_int64_t Source(void* userdata, void* data, zip_uint64_t length, zip_source_cmd_t command) {
        // userdata is the PendingEntry that AddEntry passed to zip_source_function.
        PendingEntry* entry = static_cast<PendingEntry*>(userdata);
        switch (command) {
        // Resetting the read position lets libzip open and read the entry more than once.
        case ZIP_SOURCE_OPEN:
            entry->readChunk = 0;
            entry->readOffset = 0;
            return 0;
        case ZIP_SOURCE_READ:
            return entry->Read(static_cast<unsigned char*>(data), length);
        case ZIP_SOURCE_CLOSE:
        case ZIP_SOURCE_FREE:  // the entry stays the archive's until it closes
            return 0;
        case ZIP_SOURCE_STAT: {
            // libzip passes the size of the buffer it offers; a smaller one cannot take the stat.
            if (length < sizeof(zip_stat_t)) return SourceFailure(&entry->error, ZIP_ER_INVAL, 0);
            zip_stat_t* info = static_cast<zip_stat_t*>(data);
            zip_stat_init(info);
            info->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_ENCRYPTION_METHOD |
                          ZIP_STAT_MTIME;
            info->size = entry->size;
            info->mtime = entry->added;
            info->encryption_method = ZIP_EM_NONE;
            if (entry->Deflated()) {
                info->valid |= ZIP_STAT_CRC;
                info->comp_size = entry->deflatedSize;
                info->comp_method = ZIP_CM_DEFLATE;
                info->crc = entry->crc;
            } else {
                // A stored entry's compressed size equals its size.
                info->comp_size = entry->size;
                info->comp_method = ZIP_CM_STORE;
            }
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_GET_FILE_ATTRIBUTES: {
            if (length < sizeof(zip_file_attributes_t)) return SourceFailure(&entry->error, ZIP_ER_INVAL, 0);
            zip_file_attributes_t* attributes = static_cast<zip_file_attributes_t*>(data);
            zip_file_attributes_init(attributes);
            if (entry->Deflated()) {
                // The deflate option bits libzip gives its own deflated entries.
                attributes->valid = ZIP_FILE_ATTRIBUTES_GENERAL_PURPOSE_BIT_FLAGS | ZIP_FILE_ATTRIBUTES_VERSION_NEEDED;
                // Of the general-purpose bits only 0x0006 is set here: level 1 or 2 sets 0x0004,
                // level 8 or 9 sets 0x0002, and levels 3 to 7 set neither.
                attributes->general_purpose_bit_mask = 0x0006;
                attributes->general_purpose_bit_flags = entry->level < 3 ? 0x0004 : (entry->level > 7 ? 0x0002 : 0);
                attributes->version_needed = 20;
            }
            return sizeof(zip_file_attributes_t);
        }
        case ZIP_SOURCE_ERROR:
            // Copies the error last recorded by this entry's callbacks into libzip's buffer.
            return zip_error_to_data(&entry->error, data, length);
        case ZIP_SOURCE_SUPPORTS:
            // The bitmap tells libzip which commands this source answers; any other command
            // reaches default and fails.
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_GET_FILE_ATTRIBUTES, -1);
        default:
            return SourceFailure(&entry->error, ZIP_ER_OPNOTSUPP, 0);
        }
    }

    // Serves libzip's ZIP_SOURCE_READ from wherever the entry's bytes are kept; returning 0 tells
    // libzip the data has ended.
    zip_int64_t Read(unsigned char* target, zip_uint64_t length) {
        // Caps the request so the count returned always fits in zip_int64_t.
        if (length > static_cast<zip_uint64_t>(INT64_MAX)) length = static_cast<zip_uint64_t>(INT64_MAX);
        zip_uint64_t done = 0;
        // In the spill file the kept bytes lie in one run from spillOffset, stored or deflated
        // alike, so readOffset alone tracks the position.
        if (spill) {
            const std::uint64_t left = KeptBytes() - readOffset;
            done = length < left ? length : left;
            if (done && !spill->Read(spillOffset + readOffset, target, static_cast<std::size_t>(done)))
                return SourceFailure(&error, ZIP_ER_READ, errno);
            readOffset += static_cast<std::size_t>(done);
            return static_cast<zip_int64_t>(done);
        }
        // A stored entry in memory is one block, copied from readOffset on.
        if (!Deflated()) {
            const std::uint64_t left = size - readOffset;
            done = length < left ? length : left;
            if (done) std::memcpy(target, data + readOffset, static_cast<std::size_t>(done));
            readOffset += static_cast<std::size_t>(done);
            return static_cast<zip_int64_t>(done);
        }
        // Copies across chunk boundaries within one call, moving to the next chunk when one is
        // used up; after the last chunk nothing more comes.
        while (done < length && readChunk < chunks.size()) {
            const DeflatedChunk& chunk = chunks[readChunk];
            const std::size_t left = chunk.length - readOffset;
            const std::size_t take = length - done < left ? static_cast<std::size_t>(length - done) : left;
            if (take) std::memcpy(target + done, chunk.bytes + readOffset, take);
            done += take;
            readOffset += take;
            if (readOffset == chunk.length) {
                ++readChunk;
                readOffset = 0;
            }
        }
        return static_cast<zip_int64_t>(done);
    }
};

// Gives back an added entry's uncompressed bytes before the archive is closed, since libzip cannot
// yet read an entry it has not written. The target must hold entry.size bytes.
bool VTZipArchive::ReadPending(const PendingEntry& entry, const VTString& name, unsigned char* target,
                               const char* function) {
    // An empty entry has nothing to copy (and the target may be null, which
    // zlib refuses even for no output).
    if (entry.size == 0) return true;
    // Built up front, since both spill read failures below use it.
    const VTString unreadable = VTStringFormat("Entry '%s' cannot be read back from the spill file", name.GetStr());
    if (!entry.Deflated()) {
        if (entry.spill) {
            if (entry.spill->ReadAt(entry.spillOffset, target, static_cast<std::size_t>(entry.size))) return true;
            return SetErrorText(VT_LOC(function), 1105, unreadable);
        }
        std::memcpy(target, entry.data, static_cast<std::size_t>(entry.size));
        return true;
    }
    // A deflated entry is inflated as one raw stream over its chunks in order, as libzip will
    // write it.
    z_stream stream;
    std::memset(&stream, 0, sizeof stream);
    if (inflateInit2(&stream, -15) != Z_OK) return SetAllocError(VT_LOC(function));
    std::uint64_t total = 0;
    int status = Z_OK;
    // The stream in pieces: the chunks kept, or pieces of the spill file.
    std::vector<unsigned char> piece;
    // A spilled stream is read back in window-sized pieces. For example 2.5 MiB gives 3 pieces,
    // the last of them 0.5 MiB.
    const std::size_t numPieces =
        entry.spill ? static_cast<std::size_t>((entry.deflatedSize + SpillFile::kWindow - 1) / SpillFile::kWindow)
                    : entry.chunks.size();
    // Stops early once the stream ends or inflate fails, leaving any further pieces unread.
    for (std::size_t i = 0; i < numPieces && status == Z_OK; ++i) {
        if (entry.spill) {
            const std::uint64_t at = i * SpillFile::kWindow;
            const std::size_t length = static_cast<std::size_t>(
                entry.deflatedSize - at < SpillFile::kWindow ? entry.deflatedSize - at : SpillFile::kWindow);
            try {
                piece.resize(length);
            } catch (...) {
                inflateEnd(&stream);
                return SetAllocError(VT_LOC(function));
            }
            if (!entry.spill->ReadAt(entry.spillOffset + at, piece.data(), length)) {
                inflateEnd(&stream);
                return SetErrorText(VT_LOC(function), 1105, unreadable);
            }
            stream.next_in = piece.data();
            stream.avail_in = static_cast<uInt>(length);
        } else {
            stream.next_in = entry.chunks[i].bytes;
            stream.avail_in = static_cast<uInt>(entry.chunks[i].length);
        }
        // avail_out is a uInt, so each call is given at most 1 GiB of output. Once the target is
        // full, room is 0, and any further input makes inflate stop, so data longer than the size
        // fails the check below.
        while (status == Z_OK && stream.avail_in > 0) {
            const std::uint64_t room = entry.size - total;
            const uInt give = static_cast<uInt>(room < (1u << 30) ? room : (1u << 30));
            stream.next_out = target + total;
            stream.avail_out = give;
            status = inflate(&stream, Z_NO_FLUSH);
            total += give - stream.avail_out;
        }
    }
    inflateEnd(&stream);
    // The stream must have ended, produced exactly the entry's size and matched the CRC taken when
    // it was added.
    const bool whole = status == Z_STREAM_END && total == entry.size &&
                       crc32_z(crc32_z(0, nullptr, 0), target, static_cast<std::size_t>(total)) == entry.crc;
    if (whole) return true;
    return SetError(VT_LOC(function), 1105, "Entry '%s' does not inflate to its bytes", name.GetStr());
}

// ---------------------------------------------------------------------------
// The file of a new archive

// libzip writes a new archive through this source when it is closed: into a
// temporary file beside the archive's path, renamed over it once complete
// (removed on failure), in writes of kSinkBuffer bytes. There is no archive
// to read yet, so reading finds none.
struct VTZipArchive::FileSink {
    // Writes below this size are gathered into one write; larger ones go straight to the file.
    static const std::size_t kSinkBuffer = std::size_t(1) << 20;

    std::string path;
    // Name of the temporary file while writing; empty when there is none to remove.
    std::string temporary;
    int fd = -1;
    std::vector<unsigned char> buffer;
    // libzip seeks back to patch headers, so the buffer is tied to this offset rather than to the
    // file's end.
    std::uint64_t bufferStart = 0;  // the file offset of buffer[0]
    std::uint64_t end = 0;          // the file's size as written so far
    zip_error_t error;

    explicit FileSink(const std::string& archivePath) : path(archivePath) { zip_error_init(&error); }
    ~FileSink() {
        Discard();
        zip_error_fini(&error);
    }

    zip_int64_t Fail(int code, int system) { return SourceFailure(&error, code, system); }

    // Closes and removes the temporary file without touching path. It runs on rollback, on a new
    // Begin and in the destructor, so a failed write leaves any earlier archive as it was.
    void Discard() {
        if (fd >= 0) ::close(fd);
        if (!temporary.empty()) ::unlink(temporary.c_str());
        fd = -1;
        temporary.clear();
        buffer = std::vector<unsigned char>();
    }

    zip_int64_t Begin() {
        Discard();
        struct stat existing;
        // The existing file's mode is read before writing starts, so the replacement can take it
        // over.
        const bool exists = ::stat(path.c_str(), &existing) == 0;
        // The process ID together with a counter shared by all sinks makes names that differ
        // between processes and threads. O_EXCL refuses a name that already exists, EEXIST tries
        // another up to 100 times, and any other error stops at once.
        static std::atomic<unsigned> counter{0};
        for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
            temporary = path + "." + std::to_string(::getpid()) + "." + std::to_string(counter++) + ".tmp";
            fd = ::open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0 && errno != EEXIST) break;
        }
        if (fd < 0) {
            // errno is taken before any further call can change it.
            const int system = errno;
            temporary.clear();
            return Fail(ZIP_ER_TMPOPEN, system);
        }
        // A replaced archive keeps its permissions; a new one has the umask's.
        if (exists) ::fchmod(fd, existing.st_mode & 07777);
        try {
            buffer.reserve(kSinkBuffer);
        } catch (...) {
            return Fail(ZIP_ER_MEMORY, 0);
        }
        bufferStart = 0;
        end = 0;
        return 0;
    }

    // Records the failure in the sink's error, where libzip will fetch it.
    bool WriteOut(const unsigned char* bytes, std::size_t length, std::uint64_t at) {
        if (WriteWholeAt(fd, bytes, length, at)) return true;
        Fail(ZIP_ER_WRITE, errno);
        return false;
    }

    // bufferStart advances even when the write fails; the failure is returned and recorded all the
    // same.
    bool Flush() {
        if (buffer.empty()) return true;
        const bool ok = WriteOut(buffer.data(), buffer.size(), bufferStart);
        bufferStart += buffer.size();
        buffer.clear();
        return ok;
    }

    zip_int64_t Write(const unsigned char* bytes, zip_uint64_t length) {
        if (fd < 0) return Fail(ZIP_ER_INTERNAL, 0);
        if (length > static_cast<zip_uint64_t>(INT64_MAX)) return Fail(ZIP_ER_INVAL, 0);
        const std::size_t n = static_cast<std::size_t>(length);
        // Appending must not overflow the buffer. With 900 KiB buffered and a 200 KiB write, the
        // buffer is flushed first and the 200 KiB then buffered.
        if (buffer.size() + n > kSinkBuffer && !Flush()) return -1;
        // After that flush the buffer is empty, so a large write lands at bufferStart directly, in
        // order after the flushed bytes.
        if (n >= kSinkBuffer) {
            if (!WriteOut(bytes, n, bufferStart)) return -1;
            bufferStart += n;
        } else {
            buffer.insert(buffer.end(), bytes, bytes + n);
        }
        // end keeps the furthest offset written, even after a seek back, since SEEK_WRITE from the
        // end must count from it.
        const std::uint64_t at = bufferStart + buffer.size();
        if (at > end) end = at;
        return static_cast<zip_int64_t>(n);
    }

    // Flushes, closes and renames in that order: close can report late write errors, and rename
    // replaces path only with a complete file.
    zip_int64_t Commit() {
        if (fd < 0) return Fail(ZIP_ER_INTERNAL, 0);
        if (!Flush()) return -1;
        const int closed = ::close(fd);
        fd = -1;
        if (closed != 0) return Fail(ZIP_ER_WRITE, errno);
        // On failure temporary stays set, so Discard in the destructor still removes the file.
        if (::rename(temporary.c_str(), path.c_str()) != 0) return Fail(ZIP_ER_RENAME, errno);
        temporary.clear();
        buffer = std::vector<unsigned char>();
        return 0;
    }

    static zip_int64_t Source(void* userdata, void* data, zip_uint64_t length, zip_source_cmd_t command) {
        FileSink* sink = static_cast<FileSink*>(userdata);
        switch (command) {
        case ZIP_SOURCE_STAT:
            // No archive yet: libzip starts a new one.
            return sink->Fail(ZIP_ER_READ, ENOENT);
        case ZIP_SOURCE_OPEN:
        case ZIP_SOURCE_CLOSE:
        case ZIP_SOURCE_FREE:  // the sink stays the archive's
        // No archive is read through the sink, so reads find no data.
        case ZIP_SOURCE_READ:
        case ZIP_SOURCE_TELL:
        case ZIP_SOURCE_ACCEPT_EMPTY:  // an archive without entries is removed
            return 0;
        case ZIP_SOURCE_SEEK: {
            // Computed against an empty archive only to check the seek's arguments; nothing is
            // kept.
            const zip_int64_t offset = zip_source_seek_compute_offset(0, 0, data, length, &sink->error);
            return offset < 0 ? -1 : 0;
        }
        case ZIP_SOURCE_BEGIN_WRITE:
            return sink->Begin();
        case ZIP_SOURCE_WRITE:
            return sink->Write(static_cast<const unsigned char*>(data), length);
        // Buffered bytes belong at bufferStart, so they must be flushed before the position moves;
        // the new offset then becomes where the next writes land.
        case ZIP_SOURCE_SEEK_WRITE: {
            if (sink->fd < 0 || !sink->Flush()) return -1;
            const zip_int64_t offset = zip_source_seek_compute_offset(
                sink->bufferStart, sink->end, data, length, &sink->error);
            if (offset < 0) return -1;
            sink->bufferStart = static_cast<std::uint64_t>(offset);
            return 0;
        }
        case ZIP_SOURCE_TELL_WRITE:
            // The write position is just after the buffered bytes, which is what libzip asks for
            // when it records header offsets.
            return static_cast<zip_int64_t>(sink->bufferStart + sink->buffer.size());
        case ZIP_SOURCE_COMMIT_WRITE:
            return sink->Commit();
        case ZIP_SOURCE_ROLLBACK_WRITE:
            sink->Discard();
            return 0;
        case ZIP_SOURCE_REMOVE:
            // libzip asks for this when the archive has no entries; a file already gone counts as
            // removed.
            if (::unlink(sink->path.c_str()) != 0 && errno != ENOENT) return sink->Fail(ZIP_ER_REMOVE, errno);
            return 0;
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&sink->error, data, length);
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(
                ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL, ZIP_SOURCE_STAT,
                ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_BEGIN_WRITE, ZIP_SOURCE_WRITE, ZIP_SOURCE_COMMIT_WRITE,
                ZIP_SOURCE_ROLLBACK_WRITE, ZIP_SOURCE_SEEK_WRITE, ZIP_SOURCE_TELL_WRITE, ZIP_SOURCE_REMOVE,
                ZIP_SOURCE_ACCEPT_EMPTY, ZIP_SOURCE_SUPPORTS, -1);
        default:
            return sink->Fail(ZIP_ER_OPNOTSUPP, 0);
        }
    }
};

// ---------------------------------------------------------------------------
// Construction, opening and closing

VTZipArchive::VTZipArchive() : VTErrorBase(true) { SetClassTag("VTZipArchive"); }

// Closing normally writes the pending entries; a failure is recorded on this object, which is
// being destroyed.
VTZipArchive::~VTZipArchive() {
    if (m_pZip) CloseLibraryArchive(true);
    if (m_pZip) CloseLibraryArchive(false);
}

// Engine names separate folders with backslashes and ZIP names with slashes; for example
// "Case001\a.xml" becomes "Case001/a.xml".
VTString VTZipArchive::ToZipName(const VTString& name) {
    VTString zipName(name);
    zipName.ReplaceChar('\\', '/');
    return zipName;
}

VTString VTZipArchive::FromZipName(const char* name) {
    VTString engineName(name);
    engineName.ReplaceChar('/', '\\');
    return engineName;
}

// Opens through one of three ways: a memory source, the FileSink for a new file, or zip_open for
// an existing file. It records the failure text and sets m_bReadOnly.
bool VTZipArchive::OpenLibraryArchive(int mode, bool fromMemory, const VTString& path, const char* function) {
    int flags = 0;
    // Create truncates; update passes no flags, so it needs an existing archive, which Open has
    // checked.
    if (mode == MODE_CREATE) flags = ZIP_CREATE | ZIP_TRUNCATE;
    else if (mode == MODE_READ_ONLY) flags = ZIP_RDONLY;
    else if (mode != MODE_UPDATE) return false;

    zip_error_t error;
    zip_error_init(&error);
    if (fromMemory) {
        // zip_open_from_source takes over one reference on success; the extra one keeps
        // m_pMemorySource alive for Reopen. On failure it is freed here, leaving the caller's
        // reference.
        zip_source_keep(m_pMemorySource);
        m_pZip = zip_open_from_source(m_pMemorySource, flags, &error);
        if (!m_pZip) zip_source_free(m_pMemorySource);
    } else if (mode == MODE_CREATE) {
        // A new archive: libzip writes it through the sink when closed.
        m_pFileSink.reset(new (std::nothrow) FileSink(path.GetStr()));
        // The sink's callback gets the FileSink itself, which must outlive the archive; it stays
        // in m_pFileSink until CloseLibraryArchive.
        zip_source_t* sink = m_pFileSink ? zip_source_function_create(&FileSink::Source, m_pFileSink.get(), &error)
                                         : nullptr;
        if (sink) {
            m_pZip = zip_open_from_source(sink, flags, &error);
            if (!m_pZip) zip_source_free(sink);
        } else if (!m_pFileSink) {
            zip_error_set(&error, ZIP_ER_MEMORY, 0);
        }
        if (!m_pZip) m_pFileSink.reset();
    } else {
        int code = 0;
        m_pZip = zip_open(path.GetStr(), flags, &code);
        // zip_open hands back only a code, so errno at that point is added as the system error.
        if (!m_pZip) zip_error_set(&error, code, errno);
    }
    if (!m_pZip) {
        SetErrorText(VT_LOC(function), mode == MODE_CREATE ? 1102 : 1105,
                     VTString(kLibraryFailure) + zip_error_strerror(&error));
    }
    zip_error_fini(&error);
    // Only an archive that actually opened as read-only refuses writes.
    m_bReadOnly = m_pZip && mode == MODE_READ_ONLY;
    return m_pZip != nullptr;
}

// Opens a file archive; MODE_UPDATE and MODE_READ_ONLY need the file, and MODE_CREATE replaces it
// on close.
bool VTZipArchive::Open(const VTString& path, int mode) {
    if (m_pZip) return SetError(VT_LOC("VTZipArchive::Open()"), 1104, "The archive is open, close it before opening.");
    if (path.IsBlank()) return SetErrorText(VT_LOC("VTZipArchive::Open()"), 1103, VTString());
    m_fileName = path;
    m_pMemorySource = nullptr;
    m_bReadOnly = false;
    // Checked before libzip, so a missing file is reported with its name.
    const bool exists = FileExists(path.GetStr());
    if ((mode == MODE_UPDATE || mode == MODE_READ_ONLY) && !exists) {
        return SetError(VT_LOC("VTZipArchive::Open()"), 1101, "File name '%s'", path.GetStr());
    }
    if (mode == MODE_CREATE || mode == MODE_UPDATE || mode == MODE_READ_ONLY) {
        if (!OpenLibraryArchive(mode, false, path, "VTZipArchive::Open()")) return false;
    }
    if (m_pZip) return true;
    return SetError(VT_LOC("VTZipArchive::Open()"), 1104, "File still closed after opening it.");
}

// Opens an archive held in a libzip source, kept in m_pMemorySource for Reopen and for finding a
// spill folder; a null source ends at the final error.
bool VTZipArchive::Open(zip_source* memorySource, int mode) {
    if (m_pZip) return SetError(VT_LOC("VTZipArchive::Open()"), 1104, "The archive is open, close it before opening.");
    m_fileName = VTString();
    m_pMemorySource = memorySource;
    m_bReadOnly = false;
    if (memorySource && (mode == MODE_CREATE || mode == MODE_UPDATE || mode == MODE_READ_ONLY)) {
        if (!OpenLibraryArchive(mode, true, VTString(), "VTZipArchive::Open()")) return false;
    }
    if (m_pZip) return true;
    return SetError(VT_LOC("VTZipArchive::Open()"), 1104, "File still closed after opening it.");
}

// Closing normally makes libzip read every pending entry through its Source and write through the
// sink, so the entries, spill file and sink are freed only after zip_close or zip_discard returns.
bool VTZipArchive::CloseLibraryArchive(bool normally) {
    if (!m_pZip) return true;
    bool written = true;
    if (normally) {
        // A failed zip_close leaves the archive open, so its message is read first and zip_discard
        // then frees it; what was added is lost.
        if (zip_close(m_pZip) != 0) {
            const VTString description(zip_strerror(m_pZip));
            zip_discard(m_pZip);
            SetErrorText(VT_LOC("VTZipArchive::Close()"), 1106, VTString(kLibraryFailure) + description);
            written = false;
        }
    } else {
        zip_discard(m_pZip);
    }
    m_pZip = nullptr;
    m_pending.clear();
    m_pSpill.reset();
    m_bNoSpill = false;
    m_pFileSink.reset();
    // The password and any streamed entry end with the archive, so the next opening starts
    // unencrypted and without a stream.
    m_password = VTString();
    m_bStreaming = false;
    m_stream.clear();
    return written;
}

bool VTZipArchive::Close() {
    // A failed write is reported, also while an earlier error is held: the
    // archive file lost what was added.
    return CloseLibraryArchive(true);
}

// Opens the same path or memory source again; m_bReadOnly survives closing, so a read-only archive
// reopens read-only.
bool VTZipArchive::Reopen() {
    const int mode = m_bReadOnly ? MODE_READ_ONLY : MODE_UPDATE;
    if (m_pMemorySource) return Open(m_pMemorySource, mode);
    return Open(m_fileName, mode);
}

// Discards every unwritten change and closes the archive before recording the error, so callers
// that see IsClosed know the message is already set.
bool VTZipArchive::LibraryFailure(const VTString& location, int code, const char* description) {
    CloseLibraryArchive(false);
    return SetErrorText(location, code, VTString(kLibraryFailure) + (description ? description : ""));
}

// Only kept: AddEntry reads the level and the add flags for entries written with the stored
// settings.
void VTZipArchive::SetCompression(int level, int addFlags, int bufferSize, int /*unused*/) {
    m_iCompressionLevel = level;
    m_iAddFlags = addFlags;
    m_iBufferSize = bufferSize;
}

// Needs an open archive and AES-256 encryption support in libzip. An empty password clears
// libzip's default password, and a non-empty m_password makes AddEntry encrypt the entries added
// after.
bool VTZipArchive::SetPassword(const VTString& password) {
    if (!m_pZip) return SetError(VT_LOC("VTZipArchive::SetPassword()"), 1001, "File is closed");
    if (!zip_encryption_method_supported(ZIP_EM_AES_256, 1)) {
        return SetError(VT_LOC("VTZipArchive::SetPassword()"), 1001, "Failed to set archive encryption method");
    }
    if (zip_set_default_password(m_pZip, password.IsEmpty() ? nullptr : password.GetStr()) != 0) {
        return SetError(VT_LOC("VTZipArchive::SetPassword()"), 1001, "Failed to set password on file");
    }
    m_password = password;
    return true;
}

// ---------------------------------------------------------------------------
// Entries

int VTZipArchive::GetNumEntrySlots() {
    // Counts index slots rather than live entries; callers skip indices whose name cannot be got.
    if (!m_pZip) return 0;
    const zip_int64_t n = zip_get_num_entries(m_pZip, 0);
    // A failure counts as none, and counts beyond INT_MAX are capped so that int indices stay
    // valid.
    return n < 0 ? 0 : (n > INT_MAX ? INT_MAX : static_cast<int>(n));
}

bool VTZipArchive::GetEntryName(int index, VTString& name) {
    if (!m_pZip || index < 0 || index >= GetNumEntrySlots()) return false;
    // ZIP_FL_ENC_RAW gives the name's stored bytes without any conversion of encoding.
    const char* zipName = zip_get_name(m_pZip, static_cast<zip_uint64_t>(index), ZIP_FL_ENC_RAW);
    if (!zipName) return false;
    name = FromZipName(zipName);
    return true;
}

// Refuses names that could leave the folder they are written into. "a\b" passes, while "\a",
// "C:x", "a\\b", "a\", "a\.\b" and "..\x" all fail.
bool VTZipArchive::IsSafeEntryName(const VTString& name) {
    VTString path(name);
    path.ReplaceChar('/', '\\');
    const char* text = path.GetStr();
    const int n = path.GetLength();
    if (n == 0 || text[0] == '\\') return false;
    if (n >= 2 && text[1] == ':') return false;  // a drive letter
    int start = 0;
    // Running to i == n handles the last part with the same checks as the parts before a
    // separator.
    for (int i = 0; i <= n; ++i) {
        if (i < n && text[i] != '\\') continue;
        const int length = i - start;
        if (length == 0) return false;
        if (length == 1 && text[start] == '.') return false;
        if (length == 2 && text[start] == '.' && text[start + 1] == '.') return false;
        start = i + 1;
    }
    return true;
}

// Looks a name up without regard to case and returns its index, or -1 both when absent and on
// error.
int VTZipArchive::FindFile(const VTString& name) {
    VTString path(name);
    path.ReplaceChar('/', '\\');
    if (!m_pZip) return (SetError(VT_LOC("VTZipArchive::FindFile()"), 1104, "Archive is not open."), -1);
    if (path.IsBlank()) {
        return (SetError(VT_LOC("VTZipArchive::FindFile()"), 1103, "No such file name: '%s'", path.GetStr()), -1);
    }
    // An empty archive finds nothing and records no error.
    if (zip_get_num_entries(m_pZip, 0) <= 0) return -1;
    // With ZIP_FL_NOCASE, "CASE001\A.XML" finds "Case001/a.xml".
    const zip_int64_t index = zip_name_locate(m_pZip, ToZipName(path).GetStr(), ZIP_FL_NOCASE | ZIP_FL_ENC_RAW);
    return index < 0 || index > INT_MAX ? -1 : static_cast<int>(index);
}

std::int64_t VTZipArchive::GetFileSize(const VTString& name) {
    if (!m_pZip || name.IsBlank()) return -1;
    const int index = FindFile(name);
    if (index < 0) return -1;
    // An added entry's size is taken from the entry itself.
    if (const PendingEntry* pending = FindPending(index)) return static_cast<std::int64_t>(pending->size);
    zip_stat_t info;
    zip_stat_init(&info);
    if (zip_stat_index(m_pZip, static_cast<zip_uint64_t>(index), 0, &info) != 0 || !(info.valid & ZIP_STAT_SIZE) ||
        info.size > static_cast<zip_uint64_t>(INT64_MAX)) {
        return -1;
    }
    return static_cast<std::int64_t>(info.size);
}

// Linear in the entries added since opening.
VTZipArchive::PendingEntry* VTZipArchive::FindPending(int index) {
    for (auto& entry : m_pending) {
        if (entry->index == index) return entry.get();
    }
    return nullptr;
}

// Erasing destroys the entry and its bytes, so this follows only zip_delete, after which libzip no
// longer reads it.
void VTZipArchive::DropPending(int index) {
    for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
        if ((*it)->index == index) {
            m_pending.erase(it);
            return;
        }
    }
}

// Made on first use. A failure is remembered in m_bNoSpill, so no further attempts follow until
// the archive closes and entries stay in memory.
VTZipArchive::SpillFile* VTZipArchive::Spill() {
    if (m_pSpill || m_bNoSpill) return m_pSpill.get();
    std::string folder;
    if (!m_pMemorySource) {
        const std::string path = m_fileName.GetStr();
        const std::size_t slash = path.rfind('/');
        // "a.vtfx" gives ".", "/a.vtfx" gives "/", and "/data/x.vtfx" gives "/data".
        folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    } else {
        const char* temporary = std::getenv("TMPDIR");
        folder = temporary && *temporary ? temporary : "/tmp";
    }
    std::unique_ptr<SpillFile> file(new (std::nothrow) SpillFile);
    if (file && file->Open(folder)) m_pSpill = std::move(file);
    m_bNoSpill = !m_pSpill;
    return m_pSpill.get();
}

// The archive's size as it stands, the bound SizePlausible holds compressed sizes to; 0 when
// unknown, which leaves every entry to the growing read.
std::uint64_t VTZipArchive::ArchiveBytes() {
    if (m_pMemorySource) {
        zip_stat_t info;
        zip_stat_init(&info);
        if (zip_source_stat(m_pMemorySource, &info) == 0 && (info.valid & ZIP_STAT_SIZE)) return info.size;
        return 0;
    }
    struct stat info;
    if (::stat(m_fileName.GetStr(), &info) != 0 || info.st_size < 0) return 0;
    return static_cast<std::uint64_t>(info.st_size);
}

// Gets an entry's declared size and whether it may be read in one go into a buffer of that size.
bool VTZipArchive::StatEntry(int index, const VTString& name, std::uint64_t* size, bool* direct,
                             const char* function) {
    zip_stat_t info;
    zip_stat_init(&info);
    if (zip_stat_index(m_pZip, static_cast<zip_uint64_t>(index), 0, &info) != 0 || !(info.valid & ZIP_STAT_SIZE)) {
        return SetErrorText(VT_LOC(function), 1105, VTString(kLibraryFailure) + zip_strerror(m_pZip));
    }
    // A declared size above the limit is refused before anything is allocated.
    if (info.size > VT_ZIP_MAX_ENTRY_SIZE) {
        return SetError(VT_LOC(function), 1105, "Entry '%s' declares %llu bytes, more than the limit of %llu",
                        name.GetStr(), static_cast<unsigned long long>(info.size),
                        static_cast<unsigned long long>(VT_ZIP_MAX_ENTRY_SIZE));
    }
    *size = info.size;
    *direct = SizePlausible(info, ArchiveBytes());
    return true;
}

namespace {

// Reads the open entry's bytes [*total, to) into the buffer; empty when all
// came, else what went wrong.
VTString ReadSpan(zip_file_t* file, const VTString& name, unsigned char* target, std::uint64_t* total,
                  std::uint64_t to) {
    // zip_fread may give back fewer bytes than asked, so it is called until the span is full.
    while (*total < to) {
        const zip_int64_t got = zip_fread(file, target + *total, to - *total);
        if (got < 0) return VTString(kLibraryFailure) + zip_file_strerror(file);
        // No bytes and no error means the entry ended early.
        if (got == 0) return VTStringFormat("Entry '%s' ends before its declared size", name.GetStr());
        *total += static_cast<std::uint64_t>(got);
    }
    return VTString();
}

// Reading past the end makes libzip compare the CRC; more data is a length mismatch.
VTString CheckEnd(zip_file_t* file, const VTString& name) {
    // One byte more is asked for: libzip then reaches the end and checks the CRC, and any byte
    // that arrives means the entry is longer than declared.
    unsigned char extra = 0;
    const zip_int64_t got = zip_fread(file, &extra, 1);
    if (got < 0) return VTString(kLibraryFailure) + zip_file_strerror(file);
    if (got > 0) return VTStringFormat("Entry '%s' holds more than its declared size", name.GetStr());
    return VTString();
}

}  // namespace

// Reads exactly size bytes into target from a pending entry or from the archive, checking the end
// as well.
bool VTZipArchive::ReadEntryInto(int index, const VTString& name, unsigned char* target, std::uint64_t size,
                                 const char* function) {
    if (const PendingEntry* pending = FindPending(index)) {
        if (pending->size != size) return SetError(VT_LOC(function), 1105, "Entry '%s' changed size", name.GetStr());
        return ReadPending(*pending, name, target, function);
    }
    // zip_fopen_index uses the default password, if one is set, for encrypted entries.
    zip_file_t* file = zip_fopen_index(m_pZip, static_cast<zip_uint64_t>(index), 0);
    if (!file) return SetErrorText(VT_LOC(function), 1105, VTString(kLibraryFailure) + zip_strerror(m_pZip));
    std::uint64_t total = 0;
    VTString failure = ReadSpan(file, name, target, &total, size);
    // The end is checked only once the whole span has arrived.
    if (failure.IsEmpty()) failure = CheckEnd(file, name);
    zip_fclose(file);
    if (failure.IsEmpty()) return true;
    return SetErrorText(VT_LOC(function), 1105, failure);
}

// Reads an entry of any size into bytes, leaving bytes empty on failure. Pending entries are
// copied back; others are read in one go or grown as data comes, as StatEntry decides.
bool VTZipArchive::ExtractEntry(int index, std::vector<unsigned char>& bytes, const char* function) {
    bytes.clear();
    VTString name;
    if (!GetEntryName(index, name)) return SetError(VT_LOC(function), 1105, "No entry at index %d", index);
    if (const PendingEntry* pending = FindPending(index)) {
        try {
            bytes.resize(static_cast<std::size_t>(pending->size));
        } catch (...) {
            return SetAllocError(VT_LOC(function));
        }
        if (ReadPending(*pending, name, bytes.data(), function)) return true;
        bytes.clear();
        return false;
    }
    std::uint64_t declared = 0;
    bool direct = false;
    if (!StatEntry(index, name, &declared, &direct, function)) return false;
    if (direct) {
        // One allocation and one read for an entry whose size its data can hold.
        bytes.resize(static_cast<std::size_t>(declared));
        if (ReadEntryInto(index, name, bytes.data(), declared, function)) return true;
        bytes.clear();
        bytes.shrink_to_fit();
        return false;
    }
    // The declared size is not trusted here, so the vector grows only as data actually arrives.
    zip_file_t* file = zip_fopen_index(m_pZip, static_cast<zip_uint64_t>(index), 0);
    if (!file) return SetErrorText(VT_LOC(function), 1105, VTString(kLibraryFailure) + zip_strerror(m_pZip));

    // Working size: 64 KiB below 256 KiB, else the entry's size up to 4 MiB.
    const std::uint64_t chunk = declared < 262144 ? 65536 : (declared > 4194304 ? 4194304 : declared);
    VTString failure;
    std::uint64_t total = 0;
    // For example, with 10 MiB declared the chunk is 4 MiB, and the vector grows 4, 8, 10 MiB,
    // stopping at the first span that fails.
    while (total < declared && failure.IsEmpty()) {
        const std::uint64_t want = declared - total < chunk ? declared - total : chunk;
        bytes.resize(static_cast<std::size_t>(total + want));
        failure = ReadSpan(file, name, bytes.data(), &total, total + want);
    }
    // Trimmed to what actually came before the end check.
    bytes.resize(static_cast<std::size_t>(total));
    if (failure.IsEmpty()) failure = CheckEnd(file, name);
    zip_fclose(file);
    if (failure.IsEmpty()) return true;
    bytes.clear();
    bytes.shrink_to_fit();
    return SetErrorText(VT_LOC(function), 1105, failure);
}

// Hands out a malloc'ed copy that the caller frees; null both on failure and for an empty entry,
// with *size 0.
unsigned char* VTZipArchive::ReadDataRaw(const VTString& name, std::uint64_t* size) {
    const char* function = "VTZipArchive::ReadDataRaw()";
    if (size) *size = 0;
    const int index = FindFile(name);
    if (index < 0) {
        SetErrorChained(VT_LOC(function), 1105, "Unable to read raw data from '%s', file not found.", name.GetStr());
        return nullptr;
    }
    VTString entryName;
    std::uint64_t declared = 0;
    bool direct = false;
    // Pending entries skip the stat, leaving direct false, so they go through ExtractEntry, which
    // copies them back.
    if (GetEntryName(index, entryName) && !FindPending(index)) {
        if (!StatEntry(index, entryName, &declared, &direct, function)) return nullptr;
    }
    if (direct && declared > 0) {
        // Read straight into the buffer handed out (an empty entry goes the
        // general way, which still finds bytes beyond its declared size).
        unsigned char* buffer = static_cast<unsigned char*>(std::malloc(static_cast<std::size_t>(declared)));
        if (!buffer) return (SetAllocError(VT_LOC(function)), nullptr);
        if (!ReadEntryInto(index, entryName, buffer, declared, function)) {
            std::free(buffer);
            return nullptr;
        }
        if (size) *size = declared;
        return buffer;
    }
    std::vector<unsigned char> bytes;
    // An empty entry gives null with no error recorded; callers tell the two cases apart with
    // HasError.
    if (!ExtractEntry(index, bytes, function) || bytes.empty()) return nullptr;
    unsigned char* buffer = static_cast<unsigned char*>(std::malloc(bytes.size()));
    if (!buffer) return (SetAllocError(VT_LOC(function)), nullptr);
    std::memcpy(buffer, bytes.data(), bytes.size());
    if (size) *size = bytes.size();
    return buffer;
}

namespace {

// Takes n items from the raw entry bytes in the array's own item layout.
bool SetTyped(VTIntArray* d, const unsigned char* b, int n) { return d->SetValues(reinterpret_cast<const int*>(b), n); }
bool SetTyped(VTFloatArray* d, const unsigned char* b, int n) {
    return d->SetValues(reinterpret_cast<const float*>(b), n);
}
bool SetTyped(VTVectorArray* d, const unsigned char* b, int n) {
    return d->SetValuesFromFloats(reinterpret_cast<const float*>(b), n);
}

}  // namespace

// Reading straight into the array's storage needs each VTVector to be exactly the 12 bytes of an
// entry item.
static_assert(sizeof(VTVector) == 12, "a vector entry holds three floats per item");

// A whole number of items read in one go straight into the array; *handled
// is false (nothing done) for an entry this cannot take, which then goes
// the general way.
template <class A>
bool ReadTypedEntry(VTZipArchive& archive, const VTString& name, A* destination, std::size_t itemSize,
                    const char* function, bool* handled) {
    *handled = false;
    // Returning with handled false lets ReadTyped take the general path, which records its own
    // errors.
    if (!archive.m_pZip || name.IsBlank()) return false;
    const int index = archive.FindFile(name);
    VTString entryName;
    if (index < 0 || !archive.GetEntryName(index, entryName)) return false;
    std::uint64_t size = 0;
    bool direct = false;
    // A pending entry's size is exact, so it can always be read in one go.
    if (const VTZipArchive::PendingEntry* pending = archive.FindPending(index)) {
        size = pending->size;
        direct = true;
    } else if (!archive.StatEntry(index, entryName, &size, &direct, function)) {
        *handled = true;
        return archive.SetErrorChained(Location(function, __LINE__), 1105, "%s", "");
    }
    // Items the entry holds; only a whole number of them is taken on this path.
    const std::uint64_t count = size / itemSize;
    // Falls back for entries that are not sized directly, empty, hold a part item, or hold more
    // items than an int counts. For example 10 bytes of 4-byte items fall back, and the general
    // path then takes 2 items.
    if (!direct || size == 0 || size % itemSize != 0 || count > static_cast<std::uint64_t>(INT_MAX)) return false;
    *handled = true;
    // The array is sized for count items before the read, so the bytes land in its own storage
    // without another copy.
    if (!destination->Alloc(static_cast<int>(count), -1, true)) {
        destination->Truncate(0);
        return archive.SetErrorText(Location(function, __LINE__), 1002, VTString());
    }
    // The entry's bytes go straight into the array's storage.
    if (!archive.ReadEntryInto(index, entryName, reinterpret_cast<unsigned char*>(destination->GetData()), size,
                               function)) {
        destination->Truncate(0);
        return archive.SetErrorChained(Location(function, __LINE__), 1105, "%s", "");
    }
    // The result also reflects an error already held by the archive.
    return !archive.HasError();
}

// The common steps of the typed readers; the item size gives the count.
template <class A>
static bool ReadTyped(VTZipArchive& archive, const VTString& name, A* destination, std::size_t itemSize,
                      const char* function, const char* nullMessage) {
    // Shared by the int, float and vector readers; the array is always emptied first, so a failure
    // leaves it empty.
    if (!destination) return archive.SetError(Location(function, __LINE__), 1004, "%s", nullMessage);
    destination->Truncate(0);
    bool handled = false;
    const bool read = ReadTypedEntry(archive, name, destination, itemSize, function, &handled);
    // The fast path has either read the entry or recorded its failure.
    if (handled) return read;
    std::uint64_t size = 0;
    unsigned char* buffer = archive.ReadDataRaw(name, &size);
    if (archive.HasError()) {
        std::free(buffer);
        return archive.SetErrorChained(Location(function, __LINE__), 1105, "%s", "");
    }
    // An empty entry gives an empty array and counts as success.
    if (size == 0) return true;
    if (!buffer) return archive.SetErrorChained(Location(function, __LINE__), 1253, "%s", "");
    // A partial trailing item is dropped: 10 bytes of 4-byte items give 2 items.
    const std::uint64_t count = size / itemSize;
    const bool set = count <= static_cast<std::uint64_t>(INT_MAX) &&
                     (count == 0 || SetTyped(destination, buffer, static_cast<int>(count)));
    std::free(buffer);
    if (!set) {
        destination->Truncate(0);
        return archive.SetErrorText(Location(function, __LINE__), 1002, VTString());
    }
    return !archive.HasError();
}

bool VTZipArchive::ReadIntData(const VTString& name, VTIntArray* destination) {
    return ReadTyped(*this, name, destination, 4, "VTZipArchive::ReadIntData()", "Pointer to destination array is NULL");
}

bool VTZipArchive::ReadFloatData(const VTString& name, VTFloatArray* destination) {
    return ReadTyped(*this, name, destination, 4, "VTZipArchive::ReadFloatData()",
                     "Pointer to destination float array is NULL");
}

bool VTZipArchive::ReadVector(const VTString& name, VTVectorArray* destination) {
    return ReadTyped(*this, name, destination, 12, "VTZipArchive::ReadVector()", "Pointer to destination array is NULL");
}

// Scans text for its deepest nesting of elements without building a tree, so ReadXmlFile can
// refuse deep input before TinyXML parses it. For example "<a><b/><c></c></a>" gives 2.
int VTZipArchive::XmlNestingDepth(const char* text, std::size_t length) {
    int depth = 0;
    int deepest = 0;
    // Returns the index just past the first terminator found from the given index, or the length
    // when none comes.
    auto skipTo = [&](std::size_t from, const char* end) {
        const std::size_t n = std::strlen(end);
        for (std::size_t i = from; i + n <= length; ++i) {
            if (std::memcmp(text + i, end, n) == 0) return i + n;
        }
        return length;
    };
    std::size_t i = 0;
    while (i < length) {
        if (text[i] != '<') {
            ++i;
            continue;
        }
        // Comments, CDATA, declarations and processing instructions, and closing tags are skipped
        // as whole runs, so a '<' inside them opens nothing.
        if (length - i >= 4 && std::memcmp(text + i, "<!--", 4) == 0) {
            i = skipTo(i + 4, "-->");
        } else if (length - i >= 9 && std::memcmp(text + i, "<![CDATA[", 9) == 0) {
            i = skipTo(i + 9, "]]>");
        } else if (length - i >= 2 && (text[i + 1] == '?' || text[i + 1] == '!')) {
            i = skipTo(i + 2, ">");
        } else if (length - i >= 2 && text[i + 1] == '/') {
            // A stray closing tag cannot make the depth negative.
            if (depth > 0) --depth;
            i = skipTo(i + 2, ">");
        } else {
            // An opening tag: find its end outside quoted attribute values.
            char quote = 0;
            std::size_t j = i + 1;
            for (; j < length; ++j) {
                if (quote) {
                    if (text[j] == quote) quote = 0;
                } else if (text[j] == '"' || text[j] == '\'') {
                    quote = text[j];
                } else if (text[j] == '>') {
                    break;
                }
            }
            // A tag whose last character before '>' is '/' opens and closes at once, so it adds no
            // depth.
            const bool selfClosing = j < length && j > i + 1 && text[j - 1] == '/';
            if (!selfClosing && ++depth > deepest) deepest = depth;
            // A tag without '>' ends the scan.
            i = j < length ? j + 1 : length;
        }
    }
    return deepest;
}

// Reads an entry and parses it into document, which is left empty on any failure.
bool VTZipArchive::ReadXmlFile(const VTString& name, TiXmlDocument* document) {
    if (!document) return SetError(VT_LOC("VTZipArchive::ReadXmlFile()"), 1004, "Destination Xml Document is NULL");
    document->Clear();
    document->ClearError();
    VTString path(name);
    path.ReplaceChar('/', '\\');
    std::uint64_t size = 0;
    unsigned char* buffer = ReadDataRaw(path, &size);
    // An empty entry also gives null here and so fails as unreadable.
    if (!buffer) return SetErrorChained(VT_LOC("VTZipArchive::ReadXmlFile()"), 1105, "Could not read Xml file");
    // A copy one byte longer holds the terminator; the entry's bytes stay whole.
    std::vector<char> text(static_cast<std::size_t>(size) + 1, '\0');
    std::memcpy(text.data(), buffer, static_cast<std::size_t>(size));
    std::free(buffer);
    // The nesting is checked on the copy before it is parsed, and too deep a document is refused
    // without parsing.
    if (XmlNestingDepth(text.data(), static_cast<std::size_t>(size)) > VT_ZIP_MAX_XML_DEPTH) {
        return SetError(VT_LOC("VTZipArchive::ReadXmlFile()"), 1105, "Xml file '%s' nests elements deeper than %d",
                        path.GetStr(), VT_ZIP_MAX_XML_DEPTH);
    }
    document->Parse(text.data(), nullptr, TIXML_DEFAULT_ENCODING);
    if (document->Error()) {
        const VTString description(document->ErrorDesc());
        const int code = document->ErrorId();
        // Cleared so that no partly parsed tree stays in document.
        document->Clear();
        return SetError(VT_LOC("VTZipArchive::ReadXmlFile()"), 1105, "TinyXML error code %d for file '%s': %s", code,
                        path.GetStr(), description.GetStr());
    }
    return true;
}

// ---------------------------------------------------------------------------
// Writing

bool VTZipArchive::RemoveEntry(int index, const char* function) {
    // A failed zip_delete discards every unwritten change through LibraryFailure; a success also
    // drops the entry's pending bytes.
    if (zip_delete(m_pZip, static_cast<zip_uint64_t>(index)) != 0) {
        return LibraryFailure(VT_LOC(function), 1105, zip_strerror(m_pZip));
    }
    DropPending(index);
    return true;
}

// Adds or replaces an entry. It removes an existing one, chooses stored or deflated, keeps the
// bytes in the spill file or memory, gives libzip a source over them, sets the method and
// encryption, and records the entry as pending. It returns false without recording an error, which
// callers add.
bool VTZipArchive::AddEntry(const VTString& name, const void* data, std::uint64_t size, bool overwrite,
                            bool useStoredSettings, const char* function, int /*line*/) {
    const int existing = FindFile(name);
    if (existing >= 0) {
        if (!overwrite) return false;
        if (!RemoveEntry(existing, function)) return false;
    }
    // Without the stored settings the level is -1, which DeflateLevel turns into 9, and the flags
    // are 7.
    const int level = useStoredSettings ? m_iCompressionLevel : -1;
    const int flags = useStoredSettings ? m_iAddFlags : 7;
    // With stored level 6 and flags 0, a 3-byte entry is deflated; with flags 2 it is stored.
    // Level 0 stores every entry.
    const bool stored = level == 0 || ((flags & kAddFlagStoreSmall) && size < 5);
    std::unique_ptr<PendingEntry> entry(new (std::nothrow) PendingEntry());
    if (!entry) return false;
    // Only entries of at least 4096 bytes ask for the spill file, so small ones never create it.
    SpillFile* spill = size >= SpillFile::kSpillFrom ? Spill() : nullptr;
    if (!stored) {
        if (!entry->Deflate(static_cast<const unsigned char*>(data), size, DeflateLevel(level))) return false;
        // A refused move leaves the chunks complete in memory, so the entry is still added.
        if (spill) entry->MoveTo(*spill);
    } else if (spill && spill->Append(data, static_cast<std::size_t>(size), &entry->spillOffset)) {
        // Straight from the caller's bytes: no copy is made.
        entry->spill = spill;
    } else if (size) {
        const std::size_t bytes = static_cast<std::size_t>(size);
        void* block = std::malloc(bytes);
        if (!block) return false;
        entry->data = static_cast<unsigned char*>(block);
        std::memcpy(block, data, bytes);
    }
    entry->size = size;
    // libzip reads the entry through PendingEntry::Source when the archive closes, so the entry
    // must live until then; m_pending holds it.
    zip_source_t* source = zip_source_function(m_pZip, &PendingEntry::Source, entry.get());
    if (!source) return false;
    // libzip takes the source only when zip_file_add succeeds, so on failure it is freed here.
    const zip_int64_t index = zip_file_add(m_pZip, ToZipName(name).GetStr(), source, ZIP_FL_ENC_RAW);
    if (index < 0 || index > INT_MAX) {
        zip_source_free(source);
        return false;
    }
    // The method matches the source's own, so libzip does not compress again.
    const zip_int32_t method = stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
    // The level is the one the chunks were actually deflated with.
    const zip_uint32_t methodLevel = stored ? 0 : static_cast<zip_uint32_t>(entry->level);
    bool configured = zip_set_file_compression(m_pZip, static_cast<zip_uint64_t>(index), method, methodLevel) == 0;
    const bool plain = size == 0 && (flags & kAddFlagEmptyPlain);
    // Entries are encrypted only while a password is set, and empty entries are exempt when the
    // flag allows.
    if (configured && !m_password.IsEmpty() && !plain) {
        configured = zip_file_set_encryption(m_pZip, static_cast<zip_uint64_t>(index), ZIP_EM_AES_256, nullptr) == 0;
    }
    if (!configured) {
        // The entry never reached m_pending, so its bytes are freed when this function returns.
        zip_delete(m_pZip, static_cast<zip_uint64_t>(index));
        return false;
    }
    entry->index = static_cast<int>(index);
    m_pending.push_back(std::move(entry));
    return true;
}

// Checks that the archive is open and writable and that the name is usable before adding; a name
// already present is replaced only when replace is set.
bool VTZipArchive::WriteDataRaw(const VTString& name, const void* data, std::uint64_t size, bool replace) {
    const char* function = "VTZipArchive::WriteDataRaw()";
    if (!m_pZip) return SetError(VT_LOC(function), 1104, "Archive is not open.");
    if (m_bReadOnly) return SetErrorText(VT_LOC(function), 1254, VTString());
    if (name.IsBlank()) return SetErrorText(VT_LOC(function), 1103, VTString());
    if (!IsSafeEntryName(name)) {
        return SetError(VT_LOC(function), 1103, "Entry name '%s' is absolute or holds an empty, '.' or '..' folder",
                        name.GetStr());
    }
    // Non-empty data uses the stored settings; null data or size 0 is written as an empty entry
    // with the fixed flags, so it is stored and left unencrypted.
    if (data && size) {
        if (!AddEntry(name, data, size, replace, true, function, __LINE__)) {
            // A library failure has already closed the archive and recorded its error, so no
            // second message is added.
            if (IsClosed()) return false;
            return SetError(VT_LOC(function), 1106, "Could not add file '%s' to archive", name.GetStr());
        }
    } else if (!AddEntry(name, nullptr, 0, replace, false, function, __LINE__)) {
        if (IsClosed()) return false;
        return SetError(VT_LOC(function), 1106, "Could not add empty file '%s' to archive", name.GetStr());
    }
    return true;
}

bool VTZipArchive::WriteDataInt(const VTString& name, const VTIntArray& values) {
    // The storage is little-endian already (big-endian builds are refused); the archive copies it.
    if (WriteDataRaw(name, values.GetData(), 4 * std::uint64_t(values.GetNumItems()), false)) return true;
    return SetErrorChained(VT_LOC("VTZipArchive::WriteDataInt()"), 1106, "Could not write integer data.");
}

bool VTZipArchive::WriteDataFloat(const VTString& name, const VTFloatArray& values) {
    // The storage is little-endian already (big-endian builds are refused); the archive copies it.
    if (WriteDataRaw(name, values.GetData(), 4 * std::uint64_t(values.GetNumItems()), false)) return true;
    return SetErrorChained(VT_LOC("VTZipArchive::WriteDataFloat()"), 1106, "Could not write float data.");
}

bool VTZipArchive::WriteDataVector(const VTString& name, const VTVectorArray& values) {
    // The storage is little-endian already (big-endian builds are refused); the archive copies it.
    if (WriteDataRaw(name, values.GetData(), 12 * std::uint64_t(values.GetNumItems()), false)) return true;
    return SetErrorChained(VT_LOC("VTZipArchive::WriteDataVector()"), 1106, "Could not write float vector data.");
}

// Writes the text as UTF-8 bytes without a terminator; when conversion gives nothing, a single
// zero byte is written instead. ToUTF8's buffer is freed with delete[].
bool VTZipArchive::WriteDataString(const VTString& name, const VTString& text) {
    int length = 0;
    char* utf8 = text.ToUTF8(&length);
    if (utf8 && length > 0) {
        const bool written = WriteDataRaw(name, utf8, static_cast<std::uint64_t>(length), false);
        delete[] utf8;
        if (written) return true;
        return SetErrorChained(VT_LOC("VTZipArchive::WriteDataString()"), 1106, "Could not write string.");
    }
    delete[] utf8;
    const char zero = 0;
    if (WriteDataRaw(name, &zero, 1, false)) {
        return SetErrorChained(VT_LOC("VTZipArchive::WriteDataString()"), 1001,
                               "Conversion of input string '%s' to UTF8 failed.", text.GetStr());
    }
    return SetErrorChained(VT_LOC("VTZipArchive::WriteDataString()"), 1106, "Could not write empty replacement string.");
}

// Prints the document with tab indents and newlines and adds it as one entry under the stored
// settings.
bool VTZipArchive::WriteXmlFile(const VTString& name, const TiXmlNode* document, bool overwrite) {
    const char* function = "VTZipArchive::WriteXmlFile()";
    if (!m_pZip) {
        return SetError(VT_LOC(function), 1104, "Cannot write Xml file '%s', archive is not open.", name.GetStr());
    }
    if (m_bReadOnly) return SetErrorText(VT_LOC(function), 1254, VTString());
    if (name.IsBlank()) return SetErrorText(VT_LOC(function), 1103, VTString());
    if (!IsSafeEntryName(name)) {
        return SetError(VT_LOC(function), 1103, "Entry name '%s' is absolute or holds an empty, '.' or '..' folder",
                        name.GetStr());
    }
    if (!document) return SetError(VT_LOC(function), 1004, "Xml document is NULL");
    // The overwrite rule is checked here, so AddEntry can always be told to replace.
    if (FindFile(name) >= 0 && !overwrite) {
        return SetError(VT_LOC(function), 1102, "Xml file '%s' exists in archive, and overwrite flag is not set",
                        name.GetStr());
    }
    TiXmlPrinter printer;
    printer.SetIndent("\t");
    printer.SetLineBreak("\n");
    document->Accept(&printer);
    if (!AddEntry(name, printer.CStr(), printer.Size(), true, true, function, __LINE__)) {
        if (IsClosed()) return false;
        return SetError(VT_LOC(function), 1106, "Could not write Xml file '%s' to archive", name.GetStr());
    }
    return true;
}

// A streamed entry gathers its bytes in memory between BeginStreamedEntry and EndStreamedEntry,
// and only one can be open at a time.
bool VTZipArchive::BeginStreamedEntry(const VTString& name) {
    if (!m_pZip) return SetError(VT_LOC("VTZipArchive::BeginStreamedEntry()"), 1104, "Archive is not open.");
    if (m_bStreaming) return false;
    m_bStreaming = true;
    m_streamName = name;
    m_stream.clear();
    return true;
}

// Fails when no stream was begun.
bool VTZipArchive::AppendStreamedEntry(const char* bytes, std::size_t length) {
    if (!m_bStreaming) return false;
    try {
        m_stream.insert(m_stream.end(), bytes, bytes + length);
    } catch (...) {
        return SetAllocError(VT_LOC("VTZipArchive::AppendStreamedEntry()"));
    }
    return true;
}

// The flag is cleared first and the buffer swapped out, so the stream ends and its memory is freed
// whether or not the write succeeds.
bool VTZipArchive::EndStreamedEntry() {
    if (!m_bStreaming) return false;
    m_bStreaming = false;
    std::vector<unsigned char> bytes;
    bytes.swap(m_stream);
    return WriteDataRaw(m_streamName, bytes.data(), bytes.size(), false);
}

// ---------------------------------------------------------------------------
// Listings

bool VTZipArchive::GetEntryFolder(int index, VTString& folder) {
    VTString name;
    if (!GetEntryName(index, name)) return false;
    folder = FolderOf(name);
    return true;
}

// Appends the entries in folder to names. With folder "Case001", "Case001\a.bin" is always taken
// and "Case001\Geo\b.bin" only when recursive; an empty folder means the top level.
bool VTZipArchive::FindFiles(const VTString& folder, bool recursive, VTStringArray* names) {
    if (!names) return SetError(VT_LOC("VTZipArchive::FindFiles()"), 1006, "Array with filenames is NULL");
    const int levels = folder.CountChar('\\');
    for (int i = 0, n = GetNumEntrySlots(); i < n; ++i) {
        VTString name;
        if (!GetEntryName(i, name)) continue;
        const VTString path = FolderOf(name);
        bool take;
        if (!folder.IsEmpty()) {
            take = InFolder(path, folder) && (recursive || path.CountChar('\\') == levels);
        } else {
            take = recursive || path.IsEmpty();
        }
        // Appended after what names holds already.
        if (take) names->Set(names->GetNumItems(), name);
    }
    return true;
}

// Appends the folders below folder that hold entries directly. Only folders of entries count, so
// entries in "A\B\C" alone list nothing below "A" when not recursive, since "A\B" holds no entry
// itself.
bool VTZipArchive::FindFolders(const VTString& folder, bool recursive, VTStringArray* folders) {
    if (!folders) return SetError(VT_LOC("VTZipArchive::FindFolders()"), 1006, "Array of sub folder names is NULL");
    const int levels = folder.CountChar('\\');
    VTStringArray found;
    for (int i = 0, n = GetNumEntrySlots(); i < n; ++i) {
        VTString name;
        if (!GetEntryName(i, name)) continue;
        const VTString path = FolderOf(name);
        if (path.IsEmpty()) continue;
        if (!folder.IsEmpty()) {
            if (!InFolder(path, folder)) continue;
            // Not recursive, the folder itself is left out and only paths exactly one level deeper
            // are kept.
            if (!recursive && (path.GetLength() == folder.GetLength() || path.CountChar('\\') != levels + 1)) continue;
        } else if (!recursive && path.CountChar('\\') > 0) {
            continue;
        }
        found.Set(found.GetNumItems(), path);
    }
    found.Sort(false);
    for (int i = 0; i < found.GetNumItems(); ++i) {
        // After sorting, equal paths sit next to each other, so each is appended once.
        if (i > 0 && found[i].Compare(found[i - 1]) == 0) continue;
        folders->Set(folders->GetNumItems(), found[i]);
    }
    return true;
}

// The number after the largest that the direct sub folders named prefix plus a number carry; 1
// when none matches, -1 on failure. For example Case001 and Case003 give 4.
int VTZipArchive::GetSubFolders(const VTString& parent, const VTString& prefix) {
    VTStringArray folders;
    if (!FindFolders(parent, false, &folders)) return -1;
    long long largest = 0;
    bool matched = false;
    for (int i = 0; i < folders.GetNumItems(); ++i) {
        const VTString& path = folders[i];
        const int last = path.FindChar('\\', -1, false);
        const VTString part = last < 0 ? path : path.Mid(last + 1);
        const char* text = part.GetStr();
        int digit = 0;
        while (text[digit] && (text[digit] < '0' || text[digit] > '9')) ++digit;
        int start = digit;
        long long number = 0;
        bool fits = true;
        if (text[digit]) {
            // A sign just before the digits belongs to the number and not to the prefix: "Case-3"
            // gives prefix "Case" and number -3, and "Case007" gives "Case" and 7.
            if (digit > 0 && (text[digit - 1] == '+' || text[digit - 1] == '-')) start = digit - 1;
            for (int j = digit; text[j] >= '0' && text[j] <= '9'; ++j) {
                number = number * 10 + (text[j] - '0');
                // Stops once the value passes 2147483648, so it cannot overflow; exactly
                // 2147483648 is kept for a negative sign to bring into range.
                if (number > 2147483648LL) {
                    fits = false;
                    break;
                }
            }
            if (text[start] == '-') number = -number;
            if (number > INT_MAX || number < INT_MIN) fits = false;
        }
        if (!fits) continue;  // a number that does not fit an int is passed over
        // The prefix must match exactly. A folder named just "Case" matches prefix "Case" with
        // number 0.
        if (part.Left(start).Compare(prefix) != 0) continue;
        if (!matched || number > largest) largest = number;
        matched = true;
    }
    if (!matched) return 1;
    // The next number would not fit an int.
    if (largest >= INT_MAX) {
        return (SetError(VT_LOC("VTZipArchive::GetSubFolders()"), 1007, "No folder number after %s%lld", prefix.GetStr(),
                         largest),
                -1);
    }
    return static_cast<int>(largest + 1);
}
