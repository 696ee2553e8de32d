// The VTF parser: file forms, header checks, the first pass over the blocks
// and the writing of whole files. The value primitives, lines and data
// sections are in VTOVTFParserIO.cpp; the block table and the factory in
// VTOVTFBlockDB.cpp.
#include "VTOVTFParser.h"

#include <cmath>
#include <cstdarg>
#include <cstring>
#include <string>

#include "VTOAPIInstance.h"
#include "VTOInfoHandler.h"
#include "VTOProgress.h"
#include "VTOVTFBlock.h"
#include "VTOVTFBlockDB.h"

namespace {

// Builds the error location used by every SetError in this file, with the class name fixed and the
// caller's function and line filled in.
VTString Location(const char* function, int line) { return VTErrorLocation("VTOVTFParser", function, line); }

// Element type codes of the binary element block, by engine element type.
const int kElementCodes[21] = {1, 2, 3, 4, 5, 6, 19, 7, 8, 9, 22, 10, 11, 12, 13, 14, 15, 16, 18, 20, 21};

// Compares only as many characters as the prefix holds, so a text shorter than the prefix fails at
// its terminator, and an empty prefix matches any text.
bool StartsWith(const VTString& text, const char* prefix) {
    return std::strncmp(text.GetStr(), prefix, std::strlen(prefix)) == 0;
}

// The first kilobyte of a file decides between text and binary: a byte below
// 32 other than tab, LF and CR, or 255, makes it binary.
const int kFormBytes = 1024;

// Tab, LF and CR are the only control bytes allowed in text; for example 0x00 or 0x1B returns
// true, while 0x20 and 0x7F return false.
bool IsBinaryByte(unsigned char c) { return c == 255 || (c < 32 && c != 9 && c != 10 && c != 13); }

// An n of zero or less returns false, so a read that got no bytes counts as text.
bool LooksBinary(const unsigned char* bytes, int n) {
    for (int i = 0; i < n; ++i)
        if (IsBinaryByte(bytes[i])) return true;
    return false;
}

// Only the FF FE byte order mark counts, and only when more than four bytes were read, so a
// four-byte file starting with the mark is not taken as UTF-16.
bool HasUTF16Mark(const unsigned char* bytes, int n) { return n > 4 && bytes[0] == 0xFF && bytes[1] == 0xFE; }

}  // namespace

// ---------------------------------------------------------------------------
// Free functions
// ---------------------------------------------------------------------------

int VTFGetBlockCode(int type) { return type + VTF_FIRST_BLOCK_CODE; }

// Codes from the first block code up to 35 above it map to types 0 to 35 by subtraction; for
// example, the first code plus 3 gives type 3. Codes above that, up to the last block code, are in
// range but unknown. Anything else is illegal.
int VTFGetBlockTypeFromCode(int code) {
    if (code >= VTF_FIRST_BLOCK_CODE && code <= VTF_FIRST_BLOCK_CODE + 35) return code - VTF_FIRST_BLOCK_CODE;
    if (code > VTF_FIRST_BLOCK_CODE + 35 && code <= VTF_LAST_BLOCK_CODE) return VTF_BLOCK_UNKNOWN;
    return VTF_BLOCK_ILLEGAL;
}

// Searches the code table linearly, so the result is the table index of the code. Code 17 is taken
// as type 0, although the table holds 1 for type 0. A code that matches nothing gives 21, one past
// the last table index.
int VTFGetElementTypeFromCode(int code) {
    if (code == 17) return 0;  // an old code of the beam
    for (int type = 0; type < 21; ++type)
        if (kElementCodes[type] == code) return type;
    return 21;
}

// Reverses the table lookup; a type outside 0 to 20 gives 999, which no table entry holds.
int VTFGetElementCode(int elementType) {
    if (elementType >= 0 && elementType < 21) return kElementCodes[elementType];
    return 999;
}

// Codes 0 to 8 pass through unchanged; every other code becomes -999.
int VTFGetCrossSectionType(int code) { return (code >= 0 && code <= 8) ? code : -999; }

// Returns the entry of steps that covers the one-based position index + 1. With ascending steps
// {1, 5, 9}, index 6 gives wanted 7, which lies in [5, 9), so the result is 1; index 20 gives 2.
// Steps that are not ascending are searched for an exact match only.
int VTFFindValueIndex(int index, const int* steps, int count) {
    if (!steps || index < 0 || count <= 0) return -1;
    // Widened so that an index of INT_MAX plus one does not overflow.
    const long long wanted = static_cast<long long>(index) + 1;
    bool ascending = true;
    for (int i = 1; i < count && ascending; ++i)
        if (steps[i] < steps[i - 1]) ascending = false;
    if (!ascending) {
        for (int i = 0; i < count; ++i)
            if (steps[i] == wanted) return i;
        return -1;
    }
    // A position before the first step is covered by no entry.
    if (wanted < steps[0]) return -1;
    for (int i = 0; i + 1 < count; ++i)
        if (steps[i] <= wanted && wanted < steps[i + 1]) return i;
    // A position at or past the last step belongs to the last entry.
    return count - 1;
}

// ---------------------------------------------------------------------------
// Construction and state
// ---------------------------------------------------------------------------

VTFParser::VTFParser(VTDArireAPIInstance* owner, const VTString& fileName)
    : VTErrorBase(false),
      m_pOwner(nullptr),
      m_pBlockDB(VTNew<VTFBlockDB>()),
      m_bBinary(false),
      m_bUTF16(false),
      m_bByteSwap(false),
      m_iBytesRead(0),
      m_iLineNumber(0),
      m_bPushBack(false),
      m_bParsed(false),
      m_iVersion(0),
      m_bQuickScan(true),
      m_bMemoryMode(false),
      m_iMemoryOffset(0),
      m_iSectionInFile(-1),
      m_bSectionExpanded(false),
      m_iUncompressedSize(-1),
      m_compression(0),
      m_iFailures(0),
      m_outputBytes(0),
      m_inputLength(0) {
    // Reset clears the input file name, so the owner and the name are stored only after it has
    // run.
    SetClassTag("VTFParser");
    Reset();
    m_pOwner = owner;
    m_inputFileName = fileName;
}

// Reset empties the block table and closes both files, which must happen before the table itself
// is deleted.
VTFParser::~VTFParser() {
    Reset();
    delete m_pBlockDB;
}

// Restores the reading state of a new parser. The output file name, the version, the failure
// counter and memory mode are left as they are.
void VTFParser::Reset() {
    if (m_pBlockDB) m_pBlockDB->RemoveAll();
    m_input.Close();
    m_output.Close();
    m_inputFileName = "";
    m_bPushBack = false;
    m_bParsed = false;
    m_iLineNumber = 0;
    m_bBinary = false;
    m_bUTF16 = false;
    m_bByteSwap = false;
    m_iBytesRead = 0;
    FreeMemory();
    DropPrefetchedSections();
    m_bQuickScan = true;
    m_compression = 0;
    m_inputLength = 0;
}

// Each block accessor copes with a missing table by returning null, -1 or zero.
VTFBlock* VTFParser::FindBlock(int type, int id) const {
    return m_pBlockDB ? m_pBlockDB->FindBlock(type, id) : nullptr;
}

VTFBlock* VTFParser::GetBlock(int type, int index) const {
    return m_pBlockDB ? m_pBlockDB->GetBlock(type, index) : nullptr;
}

int VTFParser::FindBlockIndex(int type, int id) const { return m_pBlockDB ? m_pBlockDB->FindBlockIndex(type, id) : -1; }

int VTFParser::GetNumBlocks(int type) const { return m_pBlockDB ? m_pBlockDB->GetNumBlocks(type) : 0; }

// ---------------------------------------------------------------------------
// Messages
// ---------------------------------------------------------------------------

void VTFParser::Warning(const VTString& message, const VTString& title) {
    VTInfoHandler* handler = m_pOwner ? m_pOwner->GetInfoHandler() : nullptr;
    // An empty title falls back to "Warning!", and an owner without a handler passes null.
    VTInfoHandler::Warning(handler, "%s : %s", title.IsEmpty() ? "Warning!" : title.GetStr(), message.GetStr());
}

void VTFParser::Info(const VTString& message, const VTString& title) {
    VTInfoHandler* handler = m_pOwner ? m_pOwner->GetInfoHandler() : nullptr;
    VTInfoHandler::Info(handler, "%s : %s", title.IsEmpty() ? "Info" : title.GetStr(), message.GetStr());
}

// Binary files report a byte offset; text files report the current line number and that line's
// contents.
VTString VTFParser::GetPositionText() {
    if (m_bBinary) {
        int64_t position = 0;
        GetFilePos(position);
        return VTStringFormat("Filepos: %lld", static_cast<long long>(position));
    }
    return VTStringFormat("\nLine: %d\nContents: %s", m_iLineNumber, m_currentLine.GetStr());
}

// ---------------------------------------------------------------------------
// Recognising a file and checking its header
// ---------------------------------------------------------------------------

bool VTFParser::IsVTFFile(const VTString& path) {
    // Opened as a text reader too, so that a pipe or a terminal is refused
    // at once instead of being waited on.
    VTFile file;
    // A path that cannot be opened as a text reader, or that yields no bytes, is not a VTF file.
    if (!file.Open(path, VT_FILE_READ | VT_FILE_TEXT)) return false;
    unsigned char bytes[kFormBytes];
    const int n = file.Read(bytes, 1, static_cast<int>(sizeof bytes));
    if (n <= 0) return false;
    // In text and UTF-16 forms, "*VTF-" may appear anywhere in the first line, not only at its
    // start.
    if (HasUTF16Mark(bytes, n) || !LooksBinary(bytes, n)) {
        // The first line, at most 1022 characters of it.
        int end = 0;
        while (end < n && end < 1022 && bytes[end] != '\n') ++end;
        const std::string first(reinterpret_cast<const char*>(bytes), static_cast<size_t>(end));
        return first.find("*VTF-") != std::string::npos;
    }
    // The binary test needs six 32-bit values in full.
    if (n < 24) return false;
    int32_t values[6];
    std::memcpy(values, bytes, sizeof values);
    // If the first value does not match, the six values are byte-swapped and tested again, so
    // either byte order is recognised.
    if (values[0] != VTF_MAGIC_1) VTSwapBytes(values, 4, 6);
    if (values[0] != VTF_MAGIC_1) return false;
    // Only the three magic values are compared; the version and the values after it are not
    // checked here.
    return values[1] == VTF_MAGIC_2 && values[2] == VTF_MAGIC_3;
}

// Applies the same first-kilobyte rule as IsVTFFile to the input that is already open. It rewinds
// before and after, so reading restarts at byte 0. A file with the UTF-16 mark is never treated as
// binary.
void VTFParser::DetectFileType() {
    FILE* file = m_input.GetFile();
    unsigned char bytes[kFormBytes];
    std::rewind(file);
    const int n = static_cast<int>(std::fread(bytes, 1, sizeof bytes, file));
    std::rewind(file);
    m_bUTF16 = HasUTF16Mark(bytes, n);
    m_bBinary = !m_bUTF16 && LooksBinary(bytes, n);
}

// Sets the form, the byte swap, the version and the compression for every later read, so it must
// run right after the input is opened and before any block is read. Versions above 2 fail with
// 1202.
bool VTFParser::CheckFileHeader() {
    if (!m_input.IsOpen())
        return SetError(Location("VTFParser::CheckFileHeader()", __LINE__), 1808, "%s", m_inputFileName.GetStr());
    DetectFileType();
    m_iVersion = 0;
    m_compression = 0;
    m_iMemoryOffset = 0;
    m_bPushBack = false;
    // Failed reads are counted in m_iFailures rather than returned, so comparing against this
    // snapshot shows whether any read of the header failed.
    const int failures = m_iFailures;
    if (m_bBinary) {
        // The byte order is judged from the file's first value against the first magic value.
        m_bByteSwap = VTNeedsByteSwap(m_input.GetFile(), VTF_MAGIC_1, VTF_MAGIC_1);
        const int magic1 = ReadOneInt();
        const int magic2 = ReadOneInt();
        const int magic3 = ReadOneInt();
        if (m_iFailures != failures || magic1 != VTF_MAGIC_1 || magic2 != VTF_MAGIC_2 || magic3 != VTF_MAGIC_3)
            return false;
        m_iVersion = ReadOneInt();
        if (m_iFailures != failures) return false;
        // Version 2 and later carry a header extension that holds the compression flag.
        if (m_iVersion >= 2 && !ReadHeaderExtension()) return false;
    } else {
        m_bByteSwap = false;
        // Restarts at byte 0 with the line count at zero, so the header is read as the first line.
        std::rewind(m_input.GetFile());
        m_iLineNumber = 0;
        VTString line = ReadLine();
        const int dash = line.FindChar('-');
        if (dash < 0 || line.Left(dash).Compare("*VTF") != 0)
            return SetError(Location("VTFParser::CheckFileHeader()", __LINE__), 1203, "%s", GetPositionText().GetStr());
        // For "*VTF-2.00", the text after the first dash is "2.00". Anything from a second dash on
        // is dropped, and trailing CR and LF are trimmed, leaving a version of 2.
        VTString number = line.Mid(dash + 1);
        const int nextDash = number.FindChar('-');
        if (nextDash >= 0) number = number.Left(nextDash);
        while (!number.IsEmpty()) {
            const char last = number.GetStr()[number.GetLength() - 1];
            if (last != '\n' && last != '\r') break;
            number = number.Left(number.GetLength() - 1);
        }
        // Truncated to an integer; 0 when the text is no clean number.
        const float value = number.ToFloat(0.0f);
        // Clamping keeps the float-to-int cast in range. Values of 3.0 and above become 3, which
        // is rejected below, so "*VTF-7.5" reports version 3. Very negative values are pinned at a
        // fixed floor.
        if (std::isnan(value))
            m_iVersion = 0;
        else if (value >= 3.0f)
            m_iVersion = 3;
        else if (value <= -1e9f)
            m_iVersion = -1000000000;
        else
            m_iVersion = static_cast<int>(value);
    }
    // Only versions up to 2 are accepted, so zero and negative text versions pass.
    if (m_iVersion > 2)
        return SetError(Location("VTFParser::CheckFileHeader()", __LINE__), 1202, "Version of the file: %d",
                        m_iVersion);
    return true;
}

// The size counts the 4-byte flag word, so any value below 4 is refused, as is any value above the
// header maximum. A failed read returns false without adding a message.
bool VTFParser::ReadExtensionSize(int& size) {
    const int failures = m_iFailures;
    size = ReadOneInt();
    if (m_iFailures != failures) return false;
    if (size >= 4 && size <= VTF_MAX_HEADER_SIZE) return true;
    return Fail("VTFParser::ReadExtensionSize()", __LINE__, 1105,
                "Illegal size of the file header extension: %d (legal: 4 - %d)", size, VTF_MAX_HEADER_SIZE);
}

// The extension holds a size and a flag word; any non-zero flag sets compression to 1. The
// remaining size - 4 bytes are then skipped, so a size of 12 skips 8.
bool VTFParser::ReadHeaderExtension() {
    int size = 0;
    if (!ReadExtensionSize(size)) return false;
    const int failures = m_iFailures;
    const int flag = ReadOneInt();
    if (m_iFailures != failures) return false;
    m_compression = flag != 0 ? 1 : 0;
    return Skip(size - 4);
}

// Passes over a header already known to be valid without checking it; in text form this consumes
// one line.
bool VTFParser::SkipFileHeader() {
    if (!m_bBinary) {
        ReadLine();
        return true;
    }
    const int failures = m_iFailures;
    for (int i = 0; i < 3; ++i) ReadOneInt();
    const int version = ReadOneInt();
    int size = 0;
    if (m_iFailures != failures) return false;
    // Skips the whole size here, because the flag word is not read first as it is in
    // ReadHeaderExtension.
    return version < 2 || (ReadExtensionSize(size) && Skip(size));
}

// Expects the first magic value to be read already, so three ints remain: the other two magic
// values and the version.
bool VTFParser::SkipEmbeddedFileHeader(int code) {
    if (code != VTF_MAGIC_1) return false;
    const int failures = m_iFailures;
    for (int i = 0; i < 3; ++i) ReadOneInt();  // two magic values and the embedded version
    int size = 0;
    if (m_iFailures != failures) return false;
    // Whether an extension follows is the parser's own version's say.
    return m_iVersion < 2 || (ReadExtensionSize(size) && Skip(size));
}

// ---------------------------------------------------------------------------
// The first pass
// ---------------------------------------------------------------------------

bool VTFParser::OpenInput(const VTString& name) {
    // Clears every per-file reading state, so the same parser can open another file, as AppendFile
    // does.
    m_input.Close();
    FreeMemory();
    m_iLineNumber = 0;
    m_bPushBack = false;
    m_currentLine = "";
    m_iBytesRead = 0;
    // The text-reader form refuses folders, pipes, sockets and character
    // devices, which a binary open would wait on or read without end.
    if (!m_input.Open(name, VT_FILE_READ | VT_FILE_TEXT)) return false;
    // The length is kept for the progress percentage in ParseBlocks.
    m_inputLength = VTGetFileSize(m_input.GetFile());
    return true;
}

// Runs the steps in order: open, check the header, read the blocks, check their IDs and, unless in
// quick scan, resolve references between blocks.
bool VTFParser::ParseFile(VTProgress* progress) {
    m_bParsed = false;
    if (m_inputFileName.IsEmpty())
        return SetError(Location("VTFParser::ParseFile()", __LINE__), 1101, "VTF Parser: No file specified.");
    if (!OpenInput(m_inputFileName))
        return SetError(Location("VTFParser::ParseFile()", __LINE__), 1104, "Error opening VTF file : %s",
                        m_inputFileName.GetStr());
    // SetErrorKeepCode keeps the code set inside CheckFileHeader and adds the file name to it.
    if (!CheckFileHeader())
        return SetErrorKeepCode(Location("VTFParser::ParseFile()", __LINE__),
                                "VTF File : \"%s\"has an error in the header.", m_inputFileName.GetStr());
    m_bParsed = ParseBlocks(progress);
    if (m_bParsed && !CheckBlockIDs()) m_bParsed = false;
    if (m_bParsed && !m_bQuickScan) m_bParsed = ResolveReferences(progress);
    // A file that failed leaves no half-parsed table behind.
    if (!m_bParsed && m_pBlockDB) m_pBlockDB->RemoveAll();
    return m_bParsed;
}

// Parses first if needed. It then walks the blocks by table index until the first null and stops
// at the first block that fails. That block's own error is copied if it has one; otherwise code
// 1200 is set with its type and ID.
bool VTFParser::ResolveReferences(VTProgress* progress) {
    if (!m_bParsed && !ParseFile(progress)) return false;
    for (int n = 0;; ++n) {
        VTFBlock* block = m_pBlockDB->GetBlockByIndex(n);
        if (!block) break;
        if (!block->ResolveReferences()) {
            if (block->HasError())
                SetErrorFromCode(Location("VTFParser::ResolveReferences()", __LINE__), *block, "%s", "");
            else
                SetError(Location("VTFParser::ResolveReferences()", __LINE__), 1200, "%s - ID: %d",
                         block->GetTypeName().GetStr(), block->GetID());
            return false;
        }
    }
    return true;
}

// The first word is the keyword and the second is the ID, which reads as 0 when missing or not a
// number. "*UNKNOWN" is accepted as a block of unknown type; any other unrecognised keyword
// returns false with an id of -1.
bool VTFParser::ParseBlockLine(const VTString& line, int& type, int& id) {
    VTString words(line);
    const VTString keyword = words.GetFirstWord();
    type = VTFBlock::GetTypeFromKeyword(keyword);
    if (type == VTF_BLOCK_UNKNOWN && keyword.Compare("*UNKNOWN") != 0) {
        id = -1;
        return false;
    }
    id = words.GetNextWord().ToInt(0);
    return true;
}

// Reads up to the next known block and returns its type and ID, passing over unknown blocks,
// appended file headers and end markers. Reaching the end sets endOfFile and still returns true;
// false means an error was set.
bool VTFParser::FindNextBlock(int& type, int& id, bool& endOfFile) {
    type = VTF_BLOCK_UNKNOWN;
    id = -1;
    endOfFile = false;
    const int failures = m_iFailures;
    while (type == VTF_BLOCK_UNKNOWN) {
        if (m_bBinary) {
            bool end = false;
            int code = ReadOneInt(&end);
            // The end marker left by the previous block is consumed, so the next int is the block
            // code.
            if (!end && code == VTF_END_OF_BLOCK) code = ReadOneInt(&end);
            if (end) {
                endOfFile = true;
                return true;
            }
            if (m_iFailures != failures) return false;
            // Zeros where a block should start: no block, without a text of its own.
            if (code == 0) return SetError(Location("VTFParser::FindNextBlock()", __LINE__), 1205, "%s", "");
            if (code == VTF_MAGIC_1) {
                // The header of a file appended to this one.
                if (!SkipEmbeddedFileHeader(code)) return false;
                // After the appended header, the loop reads the next block code.
                continue;
            }
            type = VTFGetBlockTypeFromCode(code);
            if (type == VTF_BLOCK_ILLEGAL)
                return SetError(Location("VTFParser::FindNextBlock()", __LINE__), 1205,
                                "Illegal block type found: %d. Legal range: %d - %d", code, VTF_FIRST_BLOCK_CODE,
                                VTF_LAST_BLOCK_CODE);
            // The ID is read before the type is judged, so unknown blocks can be named by ID in
            // messages.
            id = ReadOneInt();
            if (m_iFailures != failures) return false;
            if (type != VTF_BLOCK_UNKNOWN) break;

            // A block of a newer writer: framed by its header and data sizes.
            bool cut = false;
            // An unknown block holds a header size and a data size, then its body, then an end
            // marker. The header size includes the 8 bytes of the two sizes, so a header size of 8
            // and a data size of 12 skip 12 bytes before the marker.
            const int headerSize = ReadOneInt(&cut);
            // A read cut short by the end of the file is reported below as a missing end marker,
            // not as a read failure.
            const int dataSize = cut ? 0 : ReadOneInt(&cut);
            if (m_iFailures != failures) return false;
            if (!cut && (headerSize < 8 || dataSize < 0))
                return SetError(Location("VTFParser::FindNextBlock()", __LINE__), 1206,
                                "Unknown block.\nType: %d, ID: %d. Illegal header size %d or data size %d. %s", code,
                                id, headerSize, dataSize, GetPositionText().GetStr());
            int marker = 0;
            if (!cut && Skip(static_cast<int64_t>(headerSize) + dataSize - 8)) marker = ReadOneInt(&cut);
            if (m_iFailures != failures && !cut) return false;
            if (cut || marker != VTF_END_OF_BLOCK)
                return SetError(Location("VTFParser::FindNextBlock()", __LINE__), 1206,
                                "Unknown block.\nType: %d, ID: %d. End marker found: %d. %s", code, id, marker,
                                GetPositionText().GetStr());
            // The unknown block is only warned about and never stored; the loop goes on to read
            // the next code.
            Warning(VTStringFormat("An unknown block was found in the file.\nBlock Type: %d, ID: %d.", code, id));
            type = VTF_BLOCK_UNKNOWN;
            continue;
        }

        // In text form, a block starts with a line that begins with '*'.
        VTString line = ReadLine();
        while (StartsWith(line, "*VTF-")) line = ReadLine();  // the header of an appended file
        // Only an empty read at the end of the file, with no new failure, ends the parse cleanly.
        // ClearError drops any pending error so that success is reported; any other empty read
        // returns false.
        if (line.IsEmpty()) {
            if (m_iFailures == failures && m_input.IsOpen() && std::feof(m_input.GetFile())) {
                ClearError();
                endOfFile = true;
                return true;
            }
            return false;
        }
        // A line not starting with '*' where a block should begin is an error, not a line to skip.
        if (line.GetStr()[0] != '*')
            return SetError(Location("VTFParser::FindNextBlock()", __LINE__), 1200, "Block Not Found. %s",
                            GetPositionText().GetStr());
        // For an unknown keyword, lines are skipped up to an empty read or a line starting with
        // '*'. That line is pushed back so the loop reads it as the next block line.
        if (!ParseBlockLine(line, type, id) && type == VTF_BLOCK_UNKNOWN) {
            Warning(
                VTStringFormat("An unknown block was found in the file.\nLine: %d: %s", m_iLineNumber, line.GetStr()));
            for (;;) {
                const VTString skipped = ReadLine();
                if (skipped.IsEmpty()) break;
                if (skipped.GetStr()[0] == '*') {
                    PushBackLine();
                    break;
                }
            }
            if (m_iFailures != failures) return false;
        }
    }
    return true;
}

// The first block must exist, so a file with only a header fails with 1204. The percentage is
// position * 100 / length, so 300 of 1200 bytes gives 25. The progress is told only when the whole
// percentage changes.
bool VTFParser::ParseBlocks(VTProgress* progress) {
    int type = VTF_BLOCK_UNKNOWN, id = -1;
    bool endOfFile = false;
    if (!FindNextBlock(type, id, endOfFile)) return false;
    if (endOfFile)
        return SetError(Location("VTFParser::ParseBlocks()", __LINE__), 1204, "%s", m_inputFileName.GetStr());
    int64_t length = 0;
    if (progress) {
        length = m_inputLength;
        VTProgressMessage(progress, "Parsing VTF file...");
    }
    int lastPercent = -1;
    for (;;) {
        if (progress) {
            int64_t position = 0;
            GetFilePos(position);
            int percent = length > 0 ? static_cast<int>(position * 100 / length) : 0;
            if (percent < 0) percent = 0;
            if (percent > 100) percent = 100;
            if (percent != lastPercent) {
                lastPercent = percent;
                // An abort empties the table so no partial result remains, then sets code 2001.
                if (VTProgressStepCheckAbort(progress, percent)) {
                    m_pBlockDB->RemoveAll();
                    return SetError(Location("VTFParser::ParseBlocks()", __LINE__), 2001, "%s", "");
                }
            }
        }

        // The block is made from the type and ID just found and reads its own body from the
        // current position.
        VTFBlock* block = CreateBlock(type, id);
        if (!block) return SetAllocError(Location("VTFParser::ParseBlocks()", __LINE__));
        const int failures = m_iFailures;
        // A block that passed over a failed read has not parsed either.
        if (!block->ParseBlock() || m_iFailures != failures) {
            // When a failed read already set an error, that error is kept rather than replaced by
            // a block-level one.
            if (m_iFailures != failures && HasError()) {
                block->Release();
                return false;
            }
            if (block->HasError())
                SetErrorFromCode(Location("VTFParser::ParseBlocks()", __LINE__), *block, "%s", "");
            else
                SetError(Location("VTFParser::ParseBlocks()", __LINE__), 1200, "%s - ID: %d. %s",
                         block->GetTypeName().GetStr(), block->GetID(), GetPositionText().GetStr());
            // The block is released on every failure path; once AddBlock succeeds, the table holds
            // it.
            block->Release();
            return false;
        }
        bool replaced = false;
        // A later block with the same type and ID replaces the earlier one; this is reported as
        // info, not as an error.
        if (!m_pBlockDB->AddBlock(block, &replaced)) {
            block->Release();
            return SetError(Location("VTFParser::ParseBlocks()", __LINE__), 1205, "Error adding block to database");
        }
        if (replaced)
            Info(VTStringFormat("Duplicate block replaced: Blocktype: %s, ID: %d", block->GetTypeName().GetStr(),
                                block->GetID()));
        if (!FindNextBlock(type, id, endOfFile)) return false;
        if (endOfFile) {
            if (progress) VTProgressSetPercent(progress, 100);
            return true;
        }
    }
}

// ---------------------------------------------------------------------------
// Writing files
// ---------------------------------------------------------------------------

bool VTFParser::CreateOutputFile(bool binary, int compression) {
    // Sets the form and the compression, normalised to 0 or 1, for every write that follows.
    m_bBinary = binary;
    m_compression = compression != 0 ? 1 : 0;
    if (m_outputFileName.IsEmpty())
        return SetError(Location("VTFParser::CreateOutputFile()", __LINE__), 1103, "%s", "");
    if (!m_output.Open(m_outputFileName, binary ? VT_FILE_WRITE : (VT_FILE_WRITE | VT_FILE_TEXT)))
        return SetError(Location("VTFParser::CreateOutputFile()", __LINE__), 1102,
                        "Error creating VTF file: %s (mode: %s)", m_outputFileName.GetStr(), binary ? "wb" : "w");
    const int failures = m_iFailures;
    // Header write failures are seen through the failure counter and the error state, not through
    // the return value.
    WriteFileHeader();
    return m_iFailures == failures && !HasError();
}

// The binary header is three magic values, then either version 2 with an extension of size 4
// holding the compression flag, or version 1 with no extension. This matches what CheckFileHeader
// and ReadHeaderExtension read. The text header is "*VTF-1.00" and an empty line, with no
// compression.
bool VTFParser::WriteFileHeader() {
    const int failures = m_iFailures;
    if (m_bBinary) {
        Write(static_cast<int>(VTF_MAGIC_1));
        Write(static_cast<int>(VTF_MAGIC_2));
        Write(static_cast<int>(VTF_MAGIC_3));
        if (m_compression) {
            Write(2);
            Write(4);
            Write(static_cast<int>(m_compression));
        } else {
            Write(1);
        }
    } else {
        WriteLineFormat("*VTF-%d.00", 1);
        WriteLine("");
    }
    return m_iFailures == failures && !HasError();
}

// Checks the existing file's header to learn its form, then reopens it in append mode in that same
// form, so new blocks follow its last one. The path also becomes the output file name.
bool VTFParser::AppendFile(const VTString& path) {
    if (path.IsEmpty())
        return SetError(Location("VTFParser::AppendFile()", __LINE__), 1101, "VTF Parser: No file specified.");
    if (!OpenInput(path))
        return SetError(Location("VTFParser::AppendFile()", __LINE__), 1104, "Append: File not found: %s",
                        path.GetStr());
    if (!CheckFileHeader()) {
        m_input.Close();
        return SetErrorKeepCode(Location("VTFParser::AppendFile()", __LINE__),
                                "VTF File : \"%s\"has an error in the header.", path.GetStr());
    }
    m_input.Close();
    m_outputFileName = path;
    if (!m_output.Open(path, m_bBinary ? VT_FILE_APPEND : (VT_FILE_APPEND | VT_FILE_TEXT)))
        return SetError(Location("VTFParser::AppendFile()", __LINE__), 1104, "%s", "");
    return true;
}

// Returns false when no output is open. A failed flush still closes the file and is reported
// through Fail with code 1106.
bool VTFParser::CloseOutputFile() {
    if (!m_output.IsOpen()) return false;
    const bool flushed = m_output.Flush();
    m_output.Close();
    if (!flushed) return Fail("VTFParser::CloseOutputFile()", __LINE__, 1106, "%s", m_outputFileName.GetStr());
    return true;
}

// Every line ends in one LF. In text form outside memory mode, the first kilobyte is padded first
// when needed.
void VTFParser::WriteLine(const VTString& text) {
    if (!m_output.IsOpen()) return;
    if (!m_bBinary && !m_bMemoryMode) PadPastFormBytes(text);
    if (!text.IsEmpty()) WriteRaw(text.GetStr(), text.GetLength());
    WriteRaw("\n", 1);
}

void VTFParser::PadPastFormBytes(const VTString& line) {
    // Names and texts are written as they are (the text form has no escape),
    // so a byte of one that would make the first kilobyte look binary (255,
    // most control characters) must land past it: a comment line, which
    // every reader of the text form passes over, fills the rest.
    int64_t position = 0;
    if (!VTGetFilePos(m_output.GetFile(), position) || position >= kFormBytes) return;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(line.GetStr());
    // At position 1000 the room is 24, so only the line's first 24 bytes are checked. That room is
    // shorter than the comment, which is then written whole, and the line still starts past the
    // kilobyte. With more room, dashes fill the comment so that, with its line end, it ends
    // exactly at byte 1024.
    const int inside = static_cast<int>(kFormBytes - position);
    bool binary = false;
    for (int i = 0; i < line.GetLength() && i < inside && !binary; ++i) binary = IsBinaryByte(bytes[i]);
    if (!binary) return;
    std::string comment = "# The first kilobyte of a text VTF file holds no byte that makes it look binary.";
    const size_t room = static_cast<size_t>(inside);  // up to the end of the kilobyte, the line end included
    if (comment.size() + 1 < room) comment.append(room - 1 - comment.size(), '-');
    comment += '\n';
    WriteRaw(comment.data(), static_cast<int>(comment.size()));
}

// Writes no line end and does no padding check, unlike WriteLine; empty text writes nothing.
void VTFParser::WriteText(const VTString& text) {
    if (!m_output.IsOpen() || text.IsEmpty()) return;
    WriteRaw(text.GetStr(), text.GetLength());
}

// Formats only when the output is open, then goes through WriteLine, so padding and the line end
// apply.
void VTFParser::WriteLineFormat(const char* fmt, ...) {
    if (!m_output.IsOpen()) return;
    va_list args;
    va_start(args, fmt);
    const VTString text = VTStringFormatV(fmt, args);
    va_end(args);
    WriteLine(text);
}

// Goes through WriteText, so no line end is added and no padding is done.
void VTFParser::WriteTextFormat(const char* fmt, ...) {
    if (!m_output.IsOpen()) return;
    va_list args;
    va_start(args, fmt);
    const VTString text = VTStringFormatV(fmt, args);
    va_end(args);
    WriteText(text);
}
