// The VTF block base: identity, counting, errors, keywords, block framing,
// and the unknown block. The record readers and ID lists are in
// VTOVTFBlockReaders.cpp.
#include "VTOVTFBlock.h"

#include <cstring>
#include <new>
#include <string>

namespace {

// Every error raised here carries the same module name, so only the function name and the source
// line differ from one location to the next.
VTString Location(const char* function, int line) { return VTErrorLocation("VTOVTFBlocks", function, line); }

// Indexed by block type: GetKeyword reads an entry by its type number and GetTypeFromKeyword
// searches for a word and returns its index, so the entries must stay in type order, with exactly
// VTF_NUM_BLOCK_TYPES of them.
const char* const kKeywords[VTF_NUM_BLOCK_TYPES] = {"*NODES",
                                                    "*DUMMY1",
                                                    "*COLORS",
                                                    "*MATERIALS",
                                                    "*DESCRIPTION",
                                                    "*INDEXEDFACESET",
                                                    "*ELEMENTS",
                                                    "*DARIREGEOMETRY",
                                                    "*RESULTS",
                                                    "*DARIRESCALAR",
                                                    "*DARIREVECTOR",
                                                    "*DARIREVISIBILITY",
                                                    "*TRANSFORMATIONS",
                                                    "*VIEWPOINTS",
                                                    "*DARIRECOMMANDS",
                                                    "*2DPLOTSERIES",
                                                    "*PARTATTRIBUTES",
                                                    "*SETTINGS",
                                                    "*ITEMS",
                                                    "*TEXTURES",
                                                    "*USER",
                                                    "*INTERNALSTRING",
                                                    "*POSITIONRESULTS",
                                                    "*DARIREPOSITIONRESULT",
                                                    "*DUMMY2",
                                                    "*TRANSFORMATIONRESULT",
                                                    "*DARIRETRANSFORMATION",
                                                    "*CROSSECTIONS",
                                                    "*DIRECTIONS",
                                                    "*PROPERTIES",
                                                    "*DARIRESTATEINFO",
                                                    "*DARIREDISPLACEMENT",
                                                    "*SET",
                                                    "*2DPLOTDATA",
                                                    "*ELEMENTPROPERTIES",
                                                    "*PROPERTIES_NEW",
                                                    "*UNKNOWN"};

}  // namespace

// ---------------------------------------------------------------------------
// VTFBlock
// ---------------------------------------------------------------------------

VTFBlock::VTFBlock(VTFParser* parser, int id)
    : VTErrorBase(false),
      m_iID(id),
      m_bParsed(false),
      m_bLoaded(false),
      m_iBlockType(VTF_BLOCK_UNKNOWN),
      m_pParser(parser),
      m_filePos(0),
      m_iDataSize(-1),
      m_iRefCount(0) {
    SetClassTag("VTFBlock");
}

VTFBlock::~VTFBlock() {}

// Release deletes the block once the count drops below 1 and returns 0; the caller must not touch
// the block after that. Otherwise it returns the remaining count. A block whose count is still 0
// is deleted by its first Release.
int VTFBlock::Release() {
    if (--m_iRefCount < 1) {
        delete this;
        return 0;
    }
    return m_iRefCount;
}

// Writes into the caller's string and returns it, so the call can be used inside an expression;
// for example, type name X and ID 7 give "X - ID: 7".
VTString& VTFBlock::GetInfoString(VTString& text) {
    text.Format("%s - ID: %d", GetTypeName().GetStr(), m_iID);
    return text;
}

// Chains an error with code 1200 and adds the block's type name and ID after the message. Callers
// return its result directly as the outcome of a failed step.
bool VTFBlock::Error(const VTString& message) {
    return SetErrorChained(Location("VTFBlock::Error()", __LINE__), 1200, "%s\nBlock Type: %s. ID: %d",
                           message.GetStr(), GetTypeName().GetStr(), m_iID);
}

// Adds the parser's own error text as a last line. When there is no parser, or its error has no
// text, it falls back to Error, so the message still names the block's type and ID.
bool VTFBlock::FileError(const VTString& message) {
    VTError parserError;
    VTString cause;
    if (m_pParser && m_pParser->GetError(parserError, true)) cause = parserError.GetText(false, 0);
    if (cause.IsEmpty()) return Error(message);
    return SetErrorChained(Location("VTFBlock::FileError()", __LINE__), 1200, "%s\nBlock Type: %s. ID: %d\n%s",
                           message.GetStr(), GetTypeName().GetStr(), m_iID, cause.GetStr());
}

// A type outside the table gets the entry at VTF_BLOCK_UNKNOWN instead of reading past the array.
VTString VTFBlock::GetKeyword(int type) {
    if (type < 0 || type >= VTF_NUM_BLOCK_TYPES) return VTString(kKeywords[VTF_BLOCK_UNKNOWN]);
    return VTString(kKeywords[type]);
}

// A linear, exact, case-sensitive search. A word that matches no entry gives VTF_BLOCK_UNKNOWN, so
// a keyword with different case is treated as unknown.
int VTFBlock::GetTypeFromKeyword(const VTString& word) {
    for (int type = 0; type < VTF_NUM_BLOCK_TYPES; ++type)
        if (std::strcmp(word.GetStr(), kKeywords[type]) == 0) return type;
    return VTF_BLOCK_UNKNOWN;
}

// Allocates the three floats only while the pointer is null, so an existing array is reused. If
// allocation fails, the pointer stays null and the error is reported.
bool VTFBlock::StoreColor(float*& color, float r, float g, float b) {
    if (!color) color = new (std::nothrow) float[3];
    if (!color) return Error("Error Allocation memory");
    color[0] = r;
    color[1] = g;
    color[2] = b;
    return true;
}

// Records where the block starts, so that ReadFrame can later return to that point in the file.
bool VTFBlock::StoreFilePos() { return m_pParser && m_pParser->GetFilePos(m_filePos); }

// The individual writes report nothing here. Success is judged by the parser's failure count
// staying the same across them.
bool VTFBlock::WriteBlockHeader() {
    if (!m_pParser) return false;
    const int failures = m_pParser->GetFailureCount();
    if (m_pParser->IsAscii()) {
        m_pParser->WriteLineFormat("%s %d", GetTypeName().GetStr(), m_iID);
    } else {
        m_pParser->Write(VTFGetBlockCode(m_iBlockType));
        m_pParser->Write(m_iID);
    }
    return m_pParser->GetFailureCount() == failures;
}

// In text form an empty line ends the block. In binary form the parser writes its end-of-block
// marker.
bool VTFBlock::WriteBlockEnd() {
    if (!m_pParser) return false;
    const int failures = m_pParser->GetFailureCount();
    if (m_pParser->IsAscii())
        m_pParser->WriteLine("");
    else
        m_pParser->WriteEndOfBlockMarker();
    return m_pParser->GetFailureCount() == failures;
}

// In text form, lines starting with '%' are header lines. The first other line is pushed back for
// the body reader, and an empty ReadLine result fails. In binary form the header size includes the
// two 4-byte ints just read, hence the minus 8: a header size of 12 skips 4 more bytes.
bool VTFBlock::SkipHeader() {
    if (!m_pParser) return false;
    if (m_pParser->IsAscii()) {
        for (;;) {
            const VTString line = m_pParser->ReadLine();
            if (line.IsEmpty()) return false;
            if (line.GetStr()[0] != '%') {
                m_pParser->PushBackLine();
                return true;
            }
        }
    }
    const int failures = m_pParser->GetFailureCount();
    const int headerSize = m_pParser->ReadOneInt();
    m_pParser->ReadOneInt();  // the data size
    if (m_pParser->GetFailureCount() != failures) return false;
    return m_pParser->Skip(static_cast<int64_t>(headerSize) - 8);
}

// Short-circuit: FileError is raised only when IsHeaderSize rejects the size.
bool VTFBlock::CheckHeaderSize(int size, int minimum) {
    return IsHeaderSize(size, minimum) || FileError("Illegal header size found.");
}

// A failed read is reported before the minimum is checked, so values that were never read are not
// validated.
bool VTFBlock::ReadHeaderSizes(int minimum, int& headerSize, int& dataSize) {
    if (!m_pParser) return false;
    const int failures = m_pParser->GetFailureCount();
    headerSize = m_pParser->ReadOneInt();
    dataSize = m_pParser->ReadOneInt();
    if (m_pParser->GetFailureCount() != failures) return FileError("Illegal header size found.");
    return CheckHeaderSize(headerSize, minimum);
}

// Fails without an error for text files or when there is no parser. The data size is stored only
// after the marker is found where expected, so ReadFrame later reuses a size that has been
// checked.
bool VTFBlock::CheckEndOfBlock(int dataSize) {
    if (!m_pParser || m_pParser->IsAscii()) return false;
    // The stream only moves forward.
    if (dataSize < 0) return FileError("Illegal data size found.");
    if (!m_pParser->Skip(dataSize)) return false;
    const int marker = m_pParser->ReadOneInt();
    if (!m_pParser->IsEndOfBlockMarker(marker)) return FileError("End of block marker not found at expected position.");
    m_iDataSize = dataSize;
    return true;
}

// Takes the text after the first '#', with otherwise as the fallback; for example, "Part #12"
// gives 12, and a line with no '#' gives otherwise.
int VTFBlock::GetIDAfterHash(const VTString& line, int otherwise) {
    const int hash = line.FindChar('#');
    return hash < 0 ? otherwise : line.Mid(hash + 1).ToInt(otherwise);
}

// For example, NAME "a "b" c" gives a "b" c. A line with a single quote runs to its end minus
// trailing line breaks, and a line with no quote gives an empty string.
VTString VTFBlock::GetQuotedText(const VTString& line) {
    const int first = line.FindChar('"');
    if (first < 0) return VTString("");
    // Up to the last quote of the line, so that a name holding quotes comes
    // back whole; names of other writers hold none and read as before.
    const int last = line.FindChar('"', -1, false);
    int end = last > first ? last : -1;
    if (end < 0) {
        end = line.GetLength();
        while (end > first + 1 && (line.GetStr()[end - 1] == '\n' || line.GetStr()[end - 1] == '\r')) --end;
    }
    return line.Mid(first + 1, end - first - 1);
}

// Line breaks become spaces so the text stays on one line for ReadLine. Inner quotes are written
// as they are, which GetQuotedText reads back by going to the last quote. For example, NAME with
// a, newline, b writes NAME "a b".
void VTFBlock::WriteQuotedLine(const char* directive, const VTString& text) {
    VTString body(text);
    body.ReplaceChar('\n', ' ');
    VTString line(directive);
    line += " \"";
    line += body;
    line += '"';
    m_pParser->WriteLine(line);
}

// Every ID is followed by ", ", the last one too: IDs 3 and 7 append "3, 7, ".
void VTFBlock::AppendIDs(VTString& text, const VTIntArray& ids) {
    std::string list;
    for (int i = 0; i < ids.GetNumItems(); ++i) list += std::to_string(ids[i]) + ", ";
    text += list.c_str();
}

// This is the second pass and needs ParseFrame to have run first. It returns to the stored
// position and checks the frame again against the data size found then. A nonzero SetFilePos
// result fails without adding an error, and m_bLoaded makes later calls return at once.
bool VTFBlock::ReadFrame() {
    if (m_bLoaded) return true;
    if (!m_bParsed) return Error("Block not parsed");
    if (m_pParser->SetFilePos(m_filePos) != 0) return false;
    if (!SkipHeader()) return FileError("Error skipping header");
    if (!CheckEndOfBlock(m_iDataSize)) return false;
    m_bLoaded = true;
    return true;
}

// This is the first pass. Text blocks skip body lines up to the next keyword line. Binary blocks
// read and skip the header, then check the end marker. Only the binary path sets *headerSize.
bool VTFBlock::ParseFrame(int* headerSize) {
    if (!StoreFilePos()) return false;
    if (m_pParser->IsAscii()) {
        SkipTextLines();
    } else {
        int size = 0, dataSize = 0;
        if (!ReadHeaderSizes(8, size, dataSize)) return false;
        if (!m_pParser->Skip(size - 8)) return FileError("Illegal header size found.");
        if (!CheckEndOfBlock(dataSize)) return false;
        if (headerSize) *headerSize = size;
    }
    m_bParsed = true;
    return true;
}

// The product is formed in long long so large counts cannot overflow int. For example, 1000000
// records of 12 bytes is 12000000, compared with dataSize when the file is not compressed.
bool VTFBlock::CheckHeaderCount(int count, int recordBytes, int dataSize, const char* what) {
    if (count < 0) return FileError(VTStringFormat("Illegal %s count found: %d.", what, count));
    // A compressed section starts with its 4-byte size field and may expand
    // up to the largest section the parser accepts.
    const long long room = m_pParser->GetCompression() ? VTF_MAX_SECTION_SIZE : dataSize;
    if (static_cast<long long>(count) * recordBytes > room)
        return FileError(VTStringFormat("The %s count %d is more than the data section holds.", what, count));
    return true;
}

// Accepts at once when the records fit the declared section and the section fits the input still
// left. Otherwise it first peeks with 0 bytes to learn the declared expanded size (negative when
// unknown), rejecting an excess without expanding. Then it peeks for the full byte count and
// compares it with what is held.
bool VTFBlock::CheckFirstPassSection(long long bytes, int count, int dataSize, const char* what) {
    if (bytes <= dataSize && dataSize <= m_pParser->GetInputBytesLeft()) return true;
    const VTString beyond = VTStringFormat("The %s count %d is more than the data section holds.", what, count);
    int64_t held = 0;
    int declared = -1;
    // What the section says it expands to first, then the bytes themselves.
    if (!m_pParser->PeekDataBlock(dataSize, 0, held, declared))
        return FileError("Error reading data section of a block into memory");
    if (declared >= 0 && bytes > declared) return FileError(beyond);
    if (!m_pParser->PeekDataBlock(dataSize, bytes, held, declared))
        return FileError("Error reading data section of a block into memory");
    if (bytes > held) return FileError(beyond);
    return true;
}

// Checks against the bytes of the section already held in memory.
bool VTFBlock::CheckSectionHolds(long long bytes, int count, const char* what) {
    if (bytes <= m_pParser->GetMemoryBytesLeft()) return true;
    return FileError(VTStringFormat("The %s count %d is more than the data section holds.", what, count));
}

// The header is at least 12 bytes: two sizes and the count, with any rest skipped. The count is
// stored before the end marker is checked, so it is set even when that last check fails.
bool VTFBlock::ParseCountHeader(int recordBytes, const char* what, int& count) {
    int headerSize = 0, dataSize = 0;
    if (!ReadHeaderSizes(12, headerSize, dataSize)) return false;
    const int failures = m_pParser->GetFailureCount();
    const int value = m_pParser->ReadOneInt();
    if (m_pParser->GetFailureCount() != failures || !m_pParser->Skip(headerSize - 12))
        return FileError("Illegal header size found.");
    if (!CheckHeaderCount(value, recordBytes, dataSize, what)) return false;
    count = value;
    return CheckEndOfBlock(dataSize);
}

// A line starting with '*' is the next block's keyword. It is pushed back and an empty string
// returned, so body loops stop in front of it.
VTString VTFBlock::ReadBodyLine() {
    VTString line = m_pParser->ReadLine();
    if (line.IsEmpty() || line.GetStr()[0] != '*') return line;
    m_pParser->PushBackLine();
    return VTString("");
}

// Stops on an empty line or on the next block's keyword, which stays unread.
void VTFBlock::SkipTextLines() {
    while (!ReadBodyLine().IsEmpty()) {
    }
}

// ---------------------------------------------------------------------------
// VTFUnknownBlock
// ---------------------------------------------------------------------------

VTFUnknownBlock::VTFUnknownBlock(VTFParser* parser, int id, int standsForType)
    : VTFBlock(parser, id), m_iHeaderSize(0), m_iStandsForType(standsForType) {}

// Only the frame is parsed; the data is skipped, and the header size is kept in m_iHeaderSize.
bool VTFUnknownBlock::ParseBlock() { return ParseFrame(&m_iHeaderSize); }

// Reading just rechecks the frame; no contents are kept.
bool VTFUnknownBlock::ReadBlock() { return ReadFrame(); }
