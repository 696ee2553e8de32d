// The VTF parser's primitives: text lines, binary values, 80-byte texts, raw
// bytes, positions, and the data sections that hold a block's bulk data in
// memory (read with one file read and, when compressed, one bzip2 call).
#include <climits>
#include <cstdarg>
#include <cstring>
#include <string>

#include "VTOAlloc.h"
#include "VTOVTFBlock.h"
#include "VTOVTFParser.h"

namespace {

// Builds the error location from the fixed source name, the failing function's name and its source
// line, for every error this file records.
VTString Location(const char* function, int line) { return VTErrorLocation("VTOVTFParser", function, line); }

// A line whose first character is '#', '!' or ';' counts as a comment. Otherwise the line is
// skipped only when it is blank, so a record never starts with one of these characters.
bool IsCommentOrBlank(const VTString& line) {
    const char first = line.GetStr()[0];
    if (first == '#' || first == '!' || first == ';') return true;
    return line.IsBlank();
}

}  // namespace

// ---------------------------------------------------------------------------
// Failures
// ---------------------------------------------------------------------------

bool VTFParser::Fail(const char* function, int line, int code, const char* fmt, ...) {
    // The counter goes up before the error text is set, so a caller comparing GetFailureCount
    // before and after a read sees every failed primitive. This holds whatever SetErrorText
    // returns.
    ++m_iFailures;
    va_list args;
    va_start(args, fmt);
    const VTString message = VTStringFormatV(fmt, args);
    va_end(args);
    return SetErrorText(Location(function, line), code, message);
}

// ---------------------------------------------------------------------------
// Lines
// ---------------------------------------------------------------------------

bool VTFParser::ReadPhysicalLine(VTString& line) {
    // Reads bytes up to and including the next '\n', or to the end of the file, with the unlocked
    // stdio calls. The length counts every byte, the line end included. Without an open input it
    // reports the end of the input and records no error.
    FILE* file = m_input.GetFile();
    if (!file) return false;
    std::string& text = m_lineBuffer;  // its room kept from line to line
    text.clear();
    // Remembers where the first NUL byte fell. The rest of the physical line is still consumed, so
    // the next read starts after its '\n'. For example, "AB\0C\n" gives the line "AB".
    size_t kept = std::string::npos;  // a NUL byte ends the text of the line
    long long length = 0;
    int c = EOF;
    while ((c = getc_unlocked(file)) != EOF) {
        // The check comes before the byte is appended, so the buffer never grows past
        // VTF_MAX_LINE_LENGTH bytes, even for a file that has no line ends at all.
        if (++length > VTF_MAX_LINE_LENGTH)
            return Fail("VTFParser::ReadLine()", __LINE__, 1105, "Line %d is longer than %d characters",
                        m_iLineNumber + 1, VTF_MAX_LINE_LENGTH);
        if (c == 0 && kept == std::string::npos) kept = text.size();
        text += static_cast<char>(c);
        if (c == '\n') break;
    }
    if (ferror_unlocked(file))
        return Fail("VTFParser::ReadLine()", __LINE__, 1105, "Error reading from file %s", m_inputFileName.GetStr());
    // No byte was read, so this is the end of the input. A final line without '\n' still counts as
    // a line.
    if (length == 0) return false;
    if (kept != std::string::npos) text.resize(kept);
    line.Set(text.data(), static_cast<int>(text.size()));
    // Any capacity above 64 KiB left over from a long line is released. The buffer shrinks back
    // instead of holding that memory until the next long line.
    if (text.capacity() > (1u << 16)) std::string().swap(text);  // a long line's room is not kept
    return true;
}

VTString VTFParser::ReadLine() {
    ReadLineText();
    return m_currentLine;
}

const char* VTFParser::ReadLineText() {
    // A pushed-back line is handed out once more without reading or counting a line. The flag
    // clears, so only one line can be pushed back at a time.
    if (m_bPushBack) {
        m_bPushBack = false;
        return m_currentLine.GetStr();
    }
    for (;;) {
        // Straight into the current line: a record's line is copied once.
        if (!ReadPhysicalLine(m_currentLine)) {
            // At the end of the input, or after a failed read, the current line becomes empty.
            // Callers treat the empty text as the end.
            m_currentLine = "";
            return m_currentLine.GetStr();
        }
        // Every physical line read is counted, comments and blank lines included, so GetLineNumber
        // matches the line in the file.
        ++m_iLineNumber;
        if (!IsCommentOrBlank(m_currentLine)) return m_currentLine.GetStr();
    }
}

// ---------------------------------------------------------------------------
// Positions
// ---------------------------------------------------------------------------

bool VTFParser::GetFilePos(int64_t& position) { return VTGetFilePos(m_input.GetFile(), position); }

// Returns fseeko's result, where 0 means success, and -1 when no input is open.
int VTFParser::SetFilePos(int64_t position) {
    FILE* file = m_input.GetFile();
    if (!file) return -1;
    // In a text file, a pushed-back line belongs to the old position. Keeping the flag after the
    // seek would hand that stale line out again.
    if (!m_bBinary) m_bPushBack = false;
    return fseeko(file, static_cast<off_t>(position), SEEK_SET);
}

// Measured against the length recorded when the input was opened. It gives 0 when the position
// cannot be had or lies at or past that length.
int64_t VTFParser::GetInputBytesLeft() {
    int64_t position = 0;
    if (!GetFilePos(position)) return 0;
    return position < m_inputLength ? m_inputLength - position : 0;
}

// A section read in place counts down its bytes left in the file. A section held in memory counts
// down by its buffer size minus the read offset.
int64_t VTFParser::GetMemoryBytesLeft() const {
    if (!m_bMemoryMode) return 0;
    if (m_iSectionInFile >= 0) return m_iSectionInFile;
    return static_cast<int64_t>(m_memory.GetNumItems()) - m_iMemoryOffset;
}

// Inside a data section the skip must stay within the section's remaining bytes. Outside one it is
// a plain relative seek of the input.
bool VTFParser::Skip(int64_t n) {
    if (n <= 0) return true;
    if (m_bMemoryMode) {
        if (n > GetMemoryBytesLeft())
            return Fail("VTFParser::Skip()", __LINE__, 1105, "Skip of %lld bytes beyond the end of the data section",
                        static_cast<long long>(n));
        // A section read in place moves the file position itself and lowers its remaining count. A
        // section in memory only advances the offset.
        if (m_iSectionInFile >= 0) {
            if (!VTSeekRelative(m_input.GetFile(), n))
                return Fail("VTFParser::Skip()", __LINE__, 1105, "Cannot skip %lld bytes", static_cast<long long>(n));
            m_iSectionInFile -= static_cast<int>(n);
            return true;
        }
        m_iMemoryOffset += static_cast<int>(n);
        return true;
    }
    if (!VTSeekRelative(m_input.GetFile(), n))
        return Fail("VTFParser::Skip()", __LINE__, 1105, "Cannot skip %lld bytes", static_cast<long long>(n));
    return true;
}

// ---------------------------------------------------------------------------
// Read primitives
// ---------------------------------------------------------------------------

bool VTFParser::ReadRaw(void* destination, int n, bool* endOfFile) {
    // The flag is cleared first, so it reports only this read's end of file. Inside a data section
    // there is never an end of file, only a read error, because the size was checked just before.
    if (endOfFile) *endOfFile = false;
    if (n <= 0) return true;
    if (m_bMemoryMode) {
        if (n > GetMemoryBytesLeft())
            return Fail("VTFParser::ReadRaw()", __LINE__, 1105, "Read of %d bytes beyond the end of the data section",
                        n);
        // Reading in place takes the bytes straight from the file. The bounds check above already
        // confined the read to the section.
        if (m_iSectionInFile >= 0) {
            FILE* file = m_input.GetFile();
            if (!file || std::fread(destination, 1, static_cast<size_t>(n), file) != static_cast<size_t>(n))
                return Fail("VTFParser::ReadRaw()", __LINE__, 1105, "%s", "");
            m_iSectionInFile -= n;
            m_iBytesRead += n;
            return true;
        }
        std::memcpy(destination, m_memory.GetData() + m_iMemoryOffset, static_cast<size_t>(n));
        m_iMemoryOffset += n;
        m_iBytesRead += n;
        return true;
    }
    FILE* file = m_input.GetFile();
    if (file && std::fread(destination, 1, static_cast<size_t>(n), file) == static_cast<size_t>(n)) {
        m_iBytesRead += n;
        return true;
    }
    // A clean short read at the end of the file reports the end without recording an error, but
    // only when the caller asked for that flag. Any other short read is a read error.
    if (endOfFile && file && std::feof(file) && !std::ferror(file)) {
        *endOfFile = true;
        return false;
    }
    return Fail("VTFParser::ReadRaw()", __LINE__, 1105, "%s", "");
}

// On any failure the value is 0. Callers that must tell a stored 0 from a failure compare
// GetFailureCount, as ReadSectionStart does.
int VTFParser::ReadOneInt(bool* endOfFile) {
    int32_t value = 0;
    if (!ReadRaw(&value, 4, endOfFile)) return 0;
    if (m_bByteSwap) VTSwapBytes(&value, 4, 1);
    return value;
}

float VTFParser::ReadOneFloat(bool* endOfFile) {
    float value = 0.0f;
    if (!ReadRaw(&value, 4, endOfFile)) return 0.0f;
    if (m_bByteSwap) VTSwapBytes(&value, 4, 1);
    return value;
}

// The three floats are read in one 12-byte read. On failure the destination receives zeros, not
// partial data.
bool VTFParser::ReadOneVector(float* vector3) {
    float values[3] = {0.0f, 0.0f, 0.0f};
    const bool read = ReadRaw(values, 12, nullptr);
    if (read && m_bByteSwap) VTSwapBytes(values, 4, 3);
    if (vector3) std::memcpy(vector3, values, sizeof values);
    return read;
}

bool VTFParser::ReadC80(char* text80) {
    char text[80];
    const bool read = ReadRaw(text, 80, nullptr);
    if (read && text80) std::memcpy(text80, text, sizeof text);
    return read;
}

VTString VTFParser::ReadC80AsString(bool* endOfFile) {
    char text[81];
    if (!ReadRaw(text, 80, endOfFile)) return VTString("");
    // The 81st byte ends the text, so the string stops at the first NUL or after 80 characters.
    text[80] = '\0';
    return VTString(text);
}

bool VTFParser::ReadBytes(void* destination, int n) {
    if (!destination || n < 0) return false;
    return ReadRaw(destination, n, nullptr);
}

// Also refuses anything above INT_MAX. Callers can then cast the checked byte count to int for the
// buffer offsets and counters.
bool VTFParser::CheckBytesLeft(int64_t bytes) {
    const int64_t left = m_bMemoryMode ? GetMemoryBytesLeft() : GetInputBytesLeft();
    if (bytes <= left && bytes <= INT_MAX) return true;
    return Fail("VTFParser::CheckBytesLeft()", __LINE__, 1105,
                "The block's counts need %lld bytes, the data holds %lld", static_cast<long long>(bytes),
                static_cast<long long>(left));
}

bool VTFParser::RaiseReadError(const VTString& message) {
    return Fail("VTFParser::RaiseReadError()", __LINE__, 1105, "%s", message.GetStr());
}

// For example, k = 3 values with IDs gives 4 words and 16-byte records, so n = 1000 needs 16000
// bytes. These are checked in full before any copy. With no values or no records, it succeeds
// without reading anything.
bool VTFParser::ReadRecords(int* ids, void* values, int k, int n) {
    if (!values || k < 0 || n < 0) return false;
    const int words = k + (ids ? 1 : 0);
    const int64_t bytes = static_cast<int64_t>(words) * 4 * n;
    if (bytes == 0) return true;
    if (!CheckBytesLeft(bytes)) return false;

    // The source: the section in memory, or the records read from the file
    // in one read (straight into the values when they come without IDs).
    const VTubyte* source = nullptr;
    VTUbyteArray fromFile;
    char* out = static_cast<char*>(values);
    // The arrays are written whole: their fresh pages faulted in first.
    VTFaultInPages(values, static_cast<size_t>(k) * 4 * static_cast<size_t>(n));
    if (ids) VTFaultInPages(ids, 4 * static_cast<size_t>(n));
    // A section held in memory is read in place through a pointer, and the offset advances past
    // all records at once.
    if (m_bMemoryMode && m_iSectionInFile < 0) {
        source = m_memory.GetData() + m_iMemoryOffset;
        m_iMemoryOffset += static_cast<int>(bytes);
    } else {
        // A staging buffer is needed only when IDs sit between the values. Without IDs the file
        // bytes land straight in the values array, and source stays null, so the copy below is
        // skipped.
        if (ids && !fromFile.Alloc(static_cast<int>(bytes), -1, true))
            return Fail("VTFParser::ReadRecords()", __LINE__, 1002, "%s", "");
        void* target = ids ? static_cast<void*>(fromFile.GetData()) : values;
        FILE* file = m_input.GetFile();
        if (!file || std::fread(target, 1, static_cast<size_t>(bytes), file) != static_cast<size_t>(bytes))
            return Fail("VTFParser::ReadRecords()", __LINE__, 1105, "%s", "");
        // When the section is read in place, its remaining count drops by the bytes just read from
        // the file.
        if (m_bMemoryMode) m_iSectionInFile -= static_cast<int>(bytes);
        source = ids ? fromFile.GetData() : nullptr;
    }
    m_iBytesRead += static_cast<int>(bytes);

    if (!ids) {
        if (source) std::memcpy(out, source, static_cast<size_t>(bytes));
    } else {
        const size_t record = static_cast<size_t>(words) * 4;
        const size_t valueBytes = static_cast<size_t>(k) * 4;
        // Each record is split: its first 4 bytes go to ids[r] and the next k*4 bytes to row r of
        // the values.
        for (int r = 0; r < n; ++r, source += record) {
            std::memcpy(ids + r, source, 4);
            std::memcpy(out + r * valueBytes, source + 4, valueBytes);
        }
    }
    // The byte order is swapped once over both whole arrays after the copy, not record by record.
    if (m_bByteSwap) {
        VTSwapBytes(values, 4, k * n);
        if (ids) VTSwapBytes(ids, 4, n);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Write primitives
// ---------------------------------------------------------------------------

bool VTFParser::WriteRaw(const void* bytes, int n) {
    // While a data section is being written, the bytes go into its buffer and do not count as
    // output bytes. Otherwise they go to the output file and are added to m_outputBytes.
    if (n <= 0) return true;
    if (m_bMemoryMode) {
        // The section buffer was allocated to exactly the announced payload size, so a write past
        // it is refused, not grown.
        if (static_cast<int64_t>(n) > GetMemoryBytesLeft())
            return Fail("VTFParser::Write()", __LINE__, 1106, "Write beyond the announced size of the data section");
        std::memcpy(m_memory.GetData() + m_iMemoryOffset, bytes, static_cast<size_t>(n));
        m_iMemoryOffset += n;
        return true;
    }
    FILE* file = m_output.GetFile();
    if (!file || std::fwrite(bytes, 1, static_cast<size_t>(n), file) != static_cast<size_t>(n))
        return Fail("VTFParser::Write()", __LINE__, 1106, "%s", "");
    m_outputBytes += n;
    return true;
}

bool VTFParser::Write(const void* bytes, int n) {
    if (!bytes && n > 0) return Fail("VTFParser::Write()", __LINE__, 1106, "%s", "");
    return WriteRaw(bytes, n);
}

bool VTFParser::Write(int value) {
    const int32_t v = value;
    return WriteRaw(&v, 4);
}

bool VTFParser::Write(float value) { return WriteRaw(&value, 4); }

bool VTFParser::Write(const float* vector3) {
    if (!vector3) return Fail("VTFParser::Write()", __LINE__, 1106, "%s", "");
    for (int i = 0; i < 3; ++i)
        if (!Write(vector3[i])) return false;
    return true;
}

// The arguments are checked first: a negative size, values missing for a nonzero size, or an
// addend with values not made of whole int32s all fail as write errors.
bool VTFParser::WriteRecords(const int* ids, const void* values, int valueBytes, int n, int add) {
    const char* function = "VTFParser::WriteRecords()";
    if (n <= 0) return true;
    if (valueBytes < 0 || (valueBytes > 0 && !values) || (add != 0 && valueBytes % 4 != 0))
        return Fail(function, __LINE__, 1106, "%s", "");
    const int record = (ids ? 4 : 0) + valueBytes;
    // Records of no bytes (elements of no nodes without IDs) write nothing.
    if (record == 0) return true;
    const int64_t total = static_cast<int64_t>(valueBytes) * n;
    // Without IDs and without an addend the values are already laid out as the records, so one
    // write of valueBytes*n bytes does it, provided the total fits in an int.
    if (!ids && add == 0) {
        if (total > INT_MAX) return Fail(function, __LINE__, 1106, "%s", "");
        return Write(values, static_cast<int>(total));
    }
    unsigned char buffer[1 << 16];
    if (record > static_cast<int>(sizeof buffer)) return Fail(function, __LINE__, 1106, "%s", "");
    // For example, a 4-byte ID with 12 value bytes gives 16-byte records, so 65536 / 16 = 4096
    // records per piece. A record larger than the buffer fails above.
    const int perPiece = static_cast<int>(sizeof buffer) / record;
    const auto* source = static_cast<const unsigned char*>(values);
    for (int first = 0; first < n; first += perPiece) {
        const int count = n - first < perPiece ? n - first : perPiece;
        unsigned char* out = buffer;
        for (int i = first; i < first + count; ++i) {
            if (ids) {
                const int32_t id = ids[i];
                std::memcpy(out, &id, 4);
                out += 4;
            }
            const unsigned char* in = source + static_cast<int64_t>(i) * valueBytes;
            if (add == 0) {
                std::memcpy(out, in, static_cast<size_t>(valueBytes));
            } else {
                for (int v = 0; v < valueBytes; v += 4) {
                    int32_t value;
                    std::memcpy(&value, in + v, 4);
                    // The addition is done in unsigned arithmetic, so a sum past the int32 range
                    // wraps around instead of overflowing a signed int.
                    value = static_cast<int32_t>(static_cast<uint32_t>(value) + static_cast<uint32_t>(add));
                    std::memcpy(out + v, &value, 4);
                }
            }
            out += valueBytes;
        }
        if (!Write(buffer, count * record)) return false;
    }
    return true;
}

// The field is zero-filled and the text cut at 80 bytes. Shorter texts end in NULs, which
// ReadC80AsString stops at.
bool VTFParser::WriteC80(const VTString& text) {
    char field[80];
    std::memset(field, 0, sizeof field);
    const int n = text.GetLength();
    std::memcpy(field, text.GetStr(), static_cast<size_t>(n < 80 ? n : 80));
    return WriteRaw(field, 80);
}

// ---------------------------------------------------------------------------
// Data sections
// ---------------------------------------------------------------------------

void VTFParser::FreeMemory() {
    // Leaves the parser out of memory mode with no section open. m_iSectionInFile = -1 marks that
    // no in-place section is open.
    m_memory.Free();
    m_bMemoryMode = false;
    m_iMemoryOffset = 0;
    m_iSectionInFile = -1;
    m_bSectionExpanded = false;
}

// Any earlier prefetch is dropped first. The entries of m_prefetched then line up index for index
// with packed and streams, which the pruning after the expansion relies on.
void VTFParser::PrefetchSections(VTFBlock* const* blocks, int count) {
    DropPrefetchedSections();
    FILE* file = m_input.GetFile();
    int64_t start = 0;
    // Only compressed binary input gets this, outside an open section, with an input file and a
    // known position to return to.
    if (!m_bBinary || !m_compression || m_bMemoryMode || !file || count < 1 || !GetFilePos(start)) return;
    // Read with the file's own calls: nothing here records an error.
    auto readInt = [&](int& value) {
        if (std::fread(&value, 4, 1, file) != 1) return false;
        if (m_bByteSwap) VTSwapBytes(&value, 4, 1);
        return true;
    };
    std::vector<std::unique_ptr<VTFSectionBuffer>> packed;
    std::vector<VTFBZ2Stream> streams;
    // The expanded sections held at once stay within a bound (the first
    // is taken whatever its size).
    const int64_t kBudget = int64_t(256) << 20;
    int64_t held = 0;
    try {
        packed.reserve(static_cast<size_t>(count));
        streams.reserve(static_cast<size_t>(count));
        for (int b = 0; b < count; ++b) {
            VTFBlock* block = blocks[b];
            if (!block || !block->IsParsed() || block->IsLoaded() || block->GetDataSize() < 4) continue;
            const int64_t need = block->GetMaxSectionSize();
            // The header record's size is its first value; the section follows it.
            int headerSize = 0, stored = 0;
            int64_t position = 0;
            // The block's header record starts with its own size, from 8 up to
            // VTF_MAX_HEADER_SIZE. Seeking past the other headerSize - 4 bytes reaches the
            // section, whose position keys the kept bytes.
            if (SetFilePos(block->GetFilePos()) != 0 || !readInt(headerSize) || headerSize < 8 ||
                headerSize > VTF_MAX_HEADER_SIZE || !VTSeekRelative(file, headerSize - 4) || !GetFilePos(position))
                continue;
            bool listed = false;
            // A section already listed is not expanded twice, even when several blocks lead to the
            // same position.
            for (auto& section : m_prefetched) listed = listed || section->position == position;
            const int raw = block->GetDataSize() - 4;
            // A section is skipped when it is missing from the file, has no readable size field,
            // is stored raw (a negative size), or says it expands beyond its block's need. It is
            // also skipped when it would push the held total past 256 MiB once something is held.
            if (listed || block->GetDataSize() > GetInputBytesLeft() || !readInt(stored) || stored < 0 ||
                stored > VTF_MAX_SECTION_SIZE || stored > need || (held > 0 && held + stored > kBudget))
                continue;
            std::unique_ptr<PrefetchedSection> section(new PrefetchedSection{position, block->GetDataSize(), {}});
            std::unique_ptr<VTFSectionBuffer> input(new VTFSectionBuffer);
            // A block whose bytes cannot be read or whose buffer cannot be had is passed over, and
            // nothing for it is listed.
            if (ReadStoredBytes(*input, raw) != 0 || (stored > 0 && !section->bytes.Alloc(stored))) continue;
            m_prefetched.push_back(std::move(section));
            held += stored;
            packed.push_back(std::move(input));
            streams.push_back(
                {reinterpret_cast<char*>(m_prefetched.back()->bytes.GetData()), static_cast<unsigned int>(stored),
                 reinterpret_cast<const char*>(packed.back()->GetData()), static_cast<unsigned int>(raw), false});
        }
    } catch (const std::bad_alloc&) {
        DropPrefetchedSections();
        SetFilePos(start);
        return;
    }
    // All gathered streams expand together. Entries are then removed from the back so that the
    // indices of those not yet checked stay valid, and only sections whose expanded length equals
    // their stored size remain.
    VTFBZ2DecompressStreams(streams.data(), static_cast<int>(streams.size()));
    // Only sections that expanded to precisely their stored size are kept.
    for (size_t i = streams.size(); i-- > 0;)
        if (!streams[i].expanded ||
            streams[i].destinationLength != static_cast<unsigned int>(m_prefetched[i]->bytes.GetNumItems()))
            m_prefetched.erase(m_prefetched.begin() + static_cast<std::ptrdiff_t>(i));
    SetFilePos(start);
}

void VTFParser::DropPrefetchedSections() { m_prefetched.clear(); }

// In a compressed file the section starts with an int32 size field. A negative value there means
// the rest is stored raw, so declared becomes -1, while rawSize excludes the 4 field bytes. In a
// plain file the whole section is raw.
bool VTFParser::ReadSectionStart(int dataSize, int& declared, int& rawSize) {
    declared = -1;
    rawSize = dataSize;
    if (dataSize < 0 || dataSize > GetInputBytesLeft()) return false;
    if (!m_compression) return true;
    if (dataSize < 4) return false;
    // ReadOneInt gives 0 both for a stored 0 and for a failure. Only the failure counter tells
    // them apart.
    const int failures = m_iFailures;
    const int stored = ReadOneInt();
    if (m_iFailures != failures) return false;
    declared = stored < 0 ? -1 : stored;
    rawSize = dataSize - 4;
    return true;
}

// Allocates exactly size bytes and reads them with one fread. It returns a code and records no
// error, so each caller chooses its own message.
int VTFParser::ReadStoredBytes(VTFSectionBuffer& buffer, int size) {
    if (size < 1) return 0;
    if (!buffer.Alloc(size)) return 1002;
    FILE* file = m_input.GetFile();
    if (!file || std::fread(buffer.GetData(), 1, static_cast<size_t>(size), file) != static_cast<size_t>(size))
        return 1105;
    return 0;
}

// Text files have no data sections, so nothing happens there. In a binary file any section still
// open is released before the next one is opened.
bool VTFParser::StartReadDataBlock(int dataSize, int* payloadSize, bool inPlace, int64_t maxExpanded) {
    if (payloadSize) *payloadSize = 0;
    if (!m_bBinary) return true;
    FreeMemory();
    int64_t here = 0;
    // A prefetched section is used only when both its file position and its data size match this
    // read. A mismatch falls through to the normal read.
    if (!m_prefetched.empty() && dataSize >= 4 && GetFilePos(here)) {
        for (size_t i = 0; i < m_prefetched.size(); ++i) {
            PrefetchedSection& section = *m_prefetched[i];
            // One that expands beyond the bound is refused below as it stands.
            if (section.position != here || section.dataSize != dataSize || section.bytes.GetNumItems() > maxExpanded)
                continue;
            // Expanded ahead: the kept bytes, the section passed over.
            m_memory.Swap(section.bytes);
            m_prefetched.erase(m_prefetched.begin() + static_cast<std::ptrdiff_t>(i));
            // The section's stored bytes are skipped in the file, as a normal read would leave the
            // position. If that seek fails, the kept bytes are dropped and the section is read as
            // it stands.
            if (!VTSeekRelative(m_input.GetFile(), dataSize)) {
                FreeMemory();
                SetFilePos(here);
                break;  // read as it stands, which meets the fault
            }
            if (payloadSize) *payloadSize = m_memory.GetNumItems();
            m_bMemoryMode = true;
            m_iMemoryOffset = 0;
            m_bSectionExpanded = true;
            return true;
        }
    }
    // With a negative or zero size, memory mode is entered with an empty buffer and
    // m_iSectionInFile at -1, so GetMemoryBytesLeft is 0 and every read primitive fails.
    if (dataSize <= 0) {
        // An empty section: reads from it fail instead of reaching into the
        // bytes after it.
        m_bMemoryMode = true;
        return true;
    }
    const char* function = "VTFParser::StartReadDataBlock()";
    const char* message = "Error reading data section of a block into memory";
    int rawSize = 0;
    int expanded = -1;
    // A section missing from the file, a size field that cannot be read, or a claim above 1 GiB is
    // a read error before any buffer is allocated.
    if (!ReadSectionStart(dataSize, expanded, rawSize) || expanded > VTF_MAX_SECTION_SIZE)
        return Fail(function, __LINE__, 1105, "%s", message);
    if (expanded > maxExpanded)
        return Fail(function, __LINE__, 1105,
                    "The data section says it expands to %d bytes, more than the %lld its block's counts need",
                    expanded, static_cast<long long>(maxExpanded));
    // Only sections stored as they are can be read in place. A compressed one must be expanded in
    // full first.
    if (expanded < 0 && inPlace) {
        // Stored as is and read where it stands.
        if (payloadSize) *payloadSize = rawSize;
        m_bMemoryMode = true;
        m_iMemoryOffset = 0;
        m_iSectionInFile = rawSize;
        return true;
    }
    // One read: of the section into the buffer when stored as is, else of
    // the stream it expands from.
    VTFSectionBuffer compressed;
    // A raw section is read straight into m_memory. A compressed one is read into a temporary
    // buffer that is released when this function returns.
    const int read = ReadStoredBytes(expanded < 0 ? m_memory : compressed, rawSize);
    if (read == 1002) return SetAllocError(Location(function, __LINE__));
    if (read != 0) {
        FreeMemory();
        return Fail(function, __LINE__, 1105, "%s", message);
    }
    // A declared size of 0 allocates nothing. The stream must still expand to exactly 0 bytes.
    if (expanded >= 0) {
        if (expanded > 0 && !m_memory.Alloc(expanded)) return SetAllocError(Location(function, __LINE__));
        unsigned int length = static_cast<unsigned int>(expanded);
        // The stream must expand to precisely the stored size.
        if (!VTFBZ2Decompress(reinterpret_cast<char*>(m_memory.GetData()), &length,
                              reinterpret_cast<const char*>(compressed.GetData()),
                              static_cast<unsigned int>(rawSize)) ||
            length != static_cast<unsigned int>(expanded)) {
            FreeMemory();
            return Fail(function, __LINE__, 1105, "%s", message);
        }
        m_bSectionExpanded = true;
    }
    if (payloadSize) *payloadSize = m_memory.GetNumItems();
    m_bMemoryMode = true;
    m_iMemoryOffset = 0;
    return true;
}

// Unlike StartReadDataBlock, this works only in a binary file with no section open. It reports the
// failure of any precondition as a read error.
bool VTFParser::PeekDataBlock(int dataSize, int64_t wanted, int64_t& held, int& declared, VTFSectionBuffer* prefix) {
    const char* function = "VTFParser::PeekDataBlock()";
    const char* message = "Error reading data section of a block into memory";
    held = 0;
    declared = -1;
    if (prefix) prefix->Free();
    FILE* file = m_input.GetFile();
    int64_t start = 0;
    int rawSize = 0;
    if (!m_bBinary || m_bMemoryMode || !file || !GetFilePos(start) || !ReadSectionStart(dataSize, declared, rawSize))
        return Fail(function, __LINE__, 1105, "%s", message);
    // The bytes to take: of the section as it stands, or of what it expands to.
    int64_t take = wanted < 0 ? 0 : wanted;
    if (declared >= 0 && take > declared) take = declared;
    if (declared < 0 && take > rawSize) take = rawSize;
    bool ok = true;
    if (declared < 0) {
        held = take;
        // For a raw section the count is known without reading. Bytes are read only when the
        // caller wants the prefix.
        if (prefix) ok = ReadStoredBytes(*prefix, static_cast<int>(take)) == 0;
    } else if (take > 0) {
        VTFSectionBuffer compressed;
        unsigned int length = static_cast<unsigned int>(take);
        ok =
            ReadStoredBytes(compressed, rawSize) == 0 && (!prefix || prefix->Alloc(static_cast<int>(take))) &&
            VTFBZ2ExpandPrefix(prefix ? reinterpret_cast<char*>(prefix->GetData()) : nullptr, &length,
                               reinterpret_cast<const char*>(compressed.GetData()), static_cast<unsigned int>(rawSize));
        // The expansion may end early on a short stream, so held and the prefix size come from the
        // length actually expanded, not from take.
        held = ok ? length : 0;
        if (ok && prefix) prefix->Truncate(static_cast<int>(length));
    }
    // The position is restored in every case, even after a failed expansion. A failed restore is
    // also a read error.
    if (SetFilePos(start) != 0 || !ok) {
        if (prefix) prefix->Free();
        held = 0;
        return Fail(function, __LINE__, 1105, "%s", message);
    }
    return true;
}

// Nothing happens for text files. In a binary file the section is always released, even one read
// only in part.
void VTFParser::FinishReadDataBlock() {
    if (!m_bBinary) return;
    // A section read in place is left where it ends, as one read into memory is.
    if (m_bMemoryMode && m_iSectionInFile > 0) VTSeekRelative(m_input.GetFile(), m_iSectionInFile);
    FreeMemory();
}

// Allocates the announced payload size, and the write primitives then fill it. A payload of 0 or
// less allocates nothing, so any later write fails as beyond the announced size.
bool VTFParser::StartWriteDataBlock(int payloadSize) {
    if (!m_bBinary) return true;
    FreeMemory();
    if (payloadSize > 0 && !m_memory.Alloc(payloadSize))
        return SetAllocError(Location("VTFParser::StartWriteDataBlock()", __LINE__));
    m_bMemoryMode = true;
    m_iMemoryOffset = 0;
    return true;
}

// The header record needs the returned dataSize before WriteDataBlock writes the section. In a
// compressed file this size includes the 4-byte size field.
bool VTFParser::FinishWriteDataBlock(int& dataSize) {
    const char* function = "VTFParser::FinishWriteDataBlock()";
    dataSize = 0;
    if (!m_bBinary) return true;
    // The payload is what was written.
    const int n = m_iMemoryOffset;
    m_bMemoryMode = false;
    m_iMemoryOffset = 0;
    m_memory.Truncate(n);
    m_iUncompressedSize = -1;
    if (!m_compression) {
        dataSize = n;
        return true;
    }
    // Payloads under 4097 bytes skip compression and are stored raw behind the -1 size field.
    if (n >= VTF_MIN_COMPRESSED_SIZE) {
        // The first try in 1.1 times the payload, the second in four times
        // it; the sizes stay within what the int32 size fields can say.
        const int64_t limit = static_cast<int64_t>(INT_MAX) - 4;
        for (int attempt = 0; attempt < 2; ++attempt) {
            // For example, with a 10000-byte payload the first buffer holds 11000 bytes and the
            // second 40000, each capped so that length + 4 still fits in an int.
            int64_t capacity = attempt == 0 ? static_cast<int64_t>(n) * 11 / 10 : static_cast<int64_t>(n) * 4;
            if (capacity > limit) capacity = limit;
            VTFSectionBuffer packed;
            if (!packed.Alloc(static_cast<int>(capacity))) {
                // When the first buffer cannot be had, the allocation fails. When only the larger
                // second buffer cannot be had, the section is stored raw.
                if (attempt == 0) return SetAllocError(Location(function, __LINE__));
                break;  // no room for the second try: stored raw
            }
            unsigned int length = static_cast<unsigned int>(capacity);
            bool full = false;
            if (VTFBZ2Compress(reinterpret_cast<char*>(packed.GetData()), &length,
                               reinterpret_cast<const char*>(m_memory.GetData()), static_cast<unsigned int>(n),
                               &full)) {
                packed.Truncate(static_cast<int>(length));
                m_memory.Swap(packed);
                m_iUncompressedSize = n;
                dataSize = static_cast<int>(length) + 4;
                return true;
            }
            // A failure on the first attempt that is not a full output buffer is a write error. A
            // full first buffer leads to the larger second try, and a failed second try leads to
            // raw storage.
            if (!full && attempt == 0) return Fail(function, __LINE__, 1106, "Compression of a data section failed");
        }
    }
    // Stored raw behind the size field -1.
    if (n > INT_MAX - 4) return Fail(function, __LINE__, 1106, "Data section of %d bytes is too large", n);
    // The 4 bytes are the size field, which WriteDataBlock writes as m_iUncompressedSize, that is
    // -1 here.
    dataSize = n + 4;
    return true;
}

// Memory mode is left before writing, so WriteRaw sends the bytes to the output file, not back
// into the section buffer.
bool VTFParser::WriteDataBlock() {
    if (!m_bBinary) return true;
    m_bMemoryMode = false;
    bool written = true;
    // Only compressed files write the size field: the uncompressed size for a compressed section,
    // or -1 for one stored raw.
    if (m_compression) written = Write(m_iUncompressedSize);
    const int n = m_memory.GetNumItems();
    if (written && n > 0) written = WriteRaw(m_memory.GetData(), n);
    FreeMemory();
    return written;
}
