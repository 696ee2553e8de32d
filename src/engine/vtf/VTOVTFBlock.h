// The base of every VTF block: identity, owning parser, recorded file
// position, parsed and loaded states, data size and its own reference count;
// the errors that name the block; the keyword table; block starts, headers
// and ends; ID lists; and the readers of record tables (an optional ID and k
// values per record) in both file forms. VTFUnknownBlock stands for the
// blocks that are read but not used: it keeps only their sizes.
#pragma once

#include <cfloat>
#include <cstdint>
#include <cstring>
#include <vector>

#include "VTOArray.h"
#include "VTOObject.h"
#include "VTOString.h"
#include "VTOVTFParser.h"

// At most this many IDs come out of one ID list, and a range "a-b" that
// stands for more is refused instead of expanded.
const int VTF_MAX_ID_LIST = 1 << 24;

class VTFBlock : public VTObject, public VTErrorBase {
public:
    VTFBlock(VTFParser* parser, int id);
    ~VTFBlock() override;
    VTFBlock(const VTFBlock&) = delete;
    VTFBlock& operator=(const VTFBlock&) = delete;

    // "%s - ID: %d" with the keyword and the ID, into `text`, which is returned.
    virtual VTString& GetInfoString(VTString& text);
    virtual bool ResolveReferences() { return true; }
    // First pass: records where the block lies, its header and counts.
    virtual bool ParseBlock() = 0;
    // Loads the data on demand; FreeBlock drops it again.
    virtual bool ReadBlock() = 0;
    virtual bool WriteBlock() = 0;
    virtual int GetNumItems() = 0;
    virtual void FreeBlock() = 0;
    // The most bytes the block's binary data section can need, from what
    // its first pass found: a compressed section that says it expands to
    // more is refused before it is expanded (VTFParser::StartReadDataBlock,
    // PrefetchSections). VTF_MAX_SECTION_SIZE where that does not fix it.
    virtual int64_t GetMaxSectionSize() { return VTF_MAX_SECTION_SIZE; }

    // The new count; Release deletes the block when the count falls below 1
    // (and answers 0).
    int AddRef() { return ++m_iRefCount; }
    int Release();
    int GetRefCount() const { return m_iRefCount; }

    int GetID() const { return m_iID; }
    int GetBlockType() const { return m_iBlockType; }
    bool IsParsed() const { return m_bParsed; }
    bool IsLoaded() const { return m_bLoaded; }
    int64_t GetFilePos() const { return m_filePos; }
    int GetDataSize() const { return m_iDataSize; }
    VTFParser* GetParser() const { return m_pParser; }

    // Code 1200 with "%s\nBlock Type: %s. ID: %d", chained after a held error.
    bool Error(const VTString& message);
    // The same with the parser's pending error text appended (and taken
    // from the parser).
    bool FileError(const VTString& message);

    static VTString GetKeyword(int type);
    // Case-sensitive; 36 when the word is no keyword.
    static int GetTypeFromKeyword(const VTString& word);
    VTString GetTypeName() const { return GetKeyword(m_iBlockType); }

    bool WriteBlockHeader();
    bool WriteBlockEnd();
    // Binary: header size, data size, the rest of the header skipped. Text:
    // the directive lines, the first other line pushed back.
    bool SkipHeader();
    // Whether a header's size, or the size a record of a data section gives
    // itself, lies within `minimum` and VTF_MAX_HEADER_SIZE; CheckHeaderSize
    // sets the FileError "Illegal header size found." when it does not.
    static bool IsHeaderSize(int size, int minimum) { return size >= minimum && size <= VTF_MAX_HEADER_SIZE; }
    bool CheckHeaderSize(int size, int minimum);
    // Binary first pass: reads the header size and the data size of the
    // header record and checks the header size (FileError "Illegal header
    // size found.").
    bool ReadHeaderSizes(int minimum, int& headerSize, int& dataSize);
    // Binary only: skips the data section and requires the end marker.
    bool CheckEndOfBlock(int dataSize);
    // The integer after the line's first '#', or `otherwise` without one.
    static int GetIDAfterHash(const VTString& line, int otherwise);
    // The text between the first and the last double quote of the line (to
    // the end of the line, without its line end, when it holds one only).
    static VTString GetQuotedText(const VTString& line);
    // Text form: the line `directive "text"`. The form has no escape, and a
    // line feed would end the line inside the text: it is written as a blank.
    // Quotes and carriage returns are written as they are.
    void WriteQuotedLine(const char* directive, const VTString& text);
    // Appends each ID followed by ", " to an information text, in one piece,
    // so that a long list takes time in step with its length.
    static void AppendIDs(VTString& text, const VTIntArray& ids);
    // The words of a line, separated by blanks, tabs or commas.
    static std::vector<VTString> SplitWords(const VTString& line);
    // The number of those words, without making them.
    static int CountWords(const VTString& line);
    // Whether a word is the keyword (case-sensitive).
    static bool IsWord(const VTString& word, const char* keyword) { return std::strcmp(word.GetStr(), keyword) == 0; }

    // ID lists of the text form. ReadIDList reads from the next line on up to
    // a line that begins with '*' or '%' (pushed back) or the end of the
    // input; it stops as soon as the list holds more than `maximum` IDs
    // (negative: VTF_MAX_ID_LIST) and refuses a range longer than
    // VTF_MAX_ID_LIST, or a list that grows past it, with a block error.
    bool ReadIDList(VTIntArray& ids, int maximum = -1);
    // The number of IDs the line stands for; -1 when a range on it is refused.
    static int CountIDList(const VTString& line);
    void WriteIDList(const VTIntArray& ids);

    // Readers of n records of an optional ID and k values. Binary records
    // come from the open data section (or the file), checked against the
    // bytes it holds before anything is sized; text records are one data
    // line each.
    bool ReadData(VTIntArray& values, int k, int n, VTIntArray* ids);
    bool ReadData(int* values, int k, int n, int* ids);
    bool ReadData(VTFloatArray& values, int k, int n, VTIntArray* ids);
    bool ReadData(float* values, int k, int n, int* ids);
    bool ReadData(VTVectorArray& vectors, int n, VTIntArray* ids);
    bool Read3DData(int* ids, float* first, float* second, int n);
    // A text ID list of exactly `count` IDs.
    bool ReadCommaSeparatedData(int* values, int count);

protected:
    // Stores the parser's current position as the block's position.
    bool StoreFilePos();
    // The text form of a block that is passed over: every line up to the next
    // block line (pushed back) or the end of the input.
    void SkipTextLines();
    // The next line of the block's text body; empty at the end of the input
    // and before the next block line (which is pushed back).
    VTString ReadBodyLine();
    // The frame of a block's load: true at once when loaded; positions the
    // parser at the block, runs `load`, closes a data section it left open.
    // A failed load frees the block, so that nothing half-read stays; a
    // good one marks it loaded.
    template <class Load>
    bool LoadBlock(Load load);
    // The first pass of a block whose header record holds only its two sizes
    // (or fields nobody reads): text lines passed over up to the next block;
    // binary header read and checked, the rest of it and the data section
    // passed over, the end marker required. Sets parsed.
    bool ParseFrame(int* headerSize = nullptr);
    // Loading a block whose data is only passed over: the binary frame (header
    // skipped, data section and end marker) is checked; sets loaded.
    bool ReadFrame();
    // A count from a binary header before it sizes anything: negative, or
    // more records of `recordBytes` than the data section of `dataSize`
    // bytes can hold (expanded, in a compressed file), is a FileError naming
    // `what`.
    bool CheckHeaderCount(int count, int recordBytes, int dataSize, const char* what);
    // A binary first pass that makes an object for each of `count` records
    // before their data is read: true when the data section, which starts
    // at the current position, holds the `bytes` of those records. The
    // section must lie in the file; a compressed one whose stored bytes are
    // fewer must say it expands to that many and is expanded so far, and no
    // further, to see that it does. The position is kept; a FileError
    // naming `what` otherwise. Follows CheckHeaderCount.
    bool CheckFirstPassSection(long long bytes, int count, int dataSize, const char* what);
    // Loading, with the data section in memory: true when what is left of
    // it holds the `bytes` of `count` records, checked before anything is
    // sized for them; a FileError naming `what` otherwise.
    bool CheckSectionHolds(long long bytes, int count, const char* what);
    // The binary first pass of a block whose header record is its two sizes
    // and one count of records of at least `recordBytes` each: the header
    // read and checked, the count checked against the data section, which is
    // passed over with the end marker.
    bool ParseCountHeader(int recordBytes, const char* what, int& count);
    // Binary writing, after the payload went into the open data section:
    // closes it, lets `writeHeader` write the header record with the size of
    // the section, then writes the section; FileError "Error writing data
    // block to file" on failure.
    template <class WriteHeader>
    bool WriteDataSection(WriteHeader writeHeader);
    // Binary writing of a section whose payload size is known first. In a
    // compressed file the payload is collected as by StartWriteDataBlock and
    // FinishDataSection ends it as WriteDataSection does; in a plain file
    // `writeHeader` writes the header record at once, with the payload size
    // as the section size, and the payload goes straight to the file, so
    // that the section is never copied. False with the block's error set.
    template <class WriteHeader>
    bool StartDataSection(int payloadSize, WriteHeader writeHeader);
    // After the payload: the file error of WriteDataSection when a plain
    // section did not get precisely its announced bytes.
    template <class WriteHeader>
    bool FinishDataSection(WriteHeader writeHeader);
    // The step directives of a text step reader over loaded steps (each with
    // a number, a name and a time): "%STEP n" moves on to the next step once
    // data has been seen, never past the last one, and gives the current step
    // the number n, an empty name and no time (FLT_MAX); "%STEPNAME" and
    // "%STEPTIME" fill the current step. False for any other directive.
    template <class Step>
    static bool ReadStepDirective(const VTString& line, const std::vector<VTString>& words, std::vector<Step>& steps,
                                  size_t& current, bool dataSeen);
    // Makes `color` hold r, g, b (allocated on first use); block error
    // "Error Allocation memory" when it cannot be had.
    bool StoreColor(float*& color, float r, float g, float b);
    void SetParsed(bool parsed) { m_bParsed = parsed; }
    void SetLoaded(bool loaded) { m_bLoaded = loaded; }
    void SetDataSize(int size) { m_iDataSize = size; }
    void SetBlockType(int type) { m_iBlockType = type; }

    int m_iID;
    bool m_bParsed;
    bool m_bLoaded;
    int m_iBlockType;
    VTFParser* m_pParser;
    int64_t m_filePos;
    int m_iDataSize;
    // Where a plain section written straight to the file began; -1 when none.
    int64_t m_directSectionStart = -1;

private:
    // The checks every reader makes first; false with the block error.
    bool CanRead(int k, int n, const char* emptyMessage);
    // Takes the parser's error over when reads failed since `failures`.
    bool FinishRead(int failures);
    // False (with the parser's read error taken over) when a binary data
    // section holds fewer bytes than n records of k values need.
    bool CheckRecordBytes(int k, int n, bool withIDs);
    // How the values of a text record are read: ints, floats with the first
    // value preset to FLT_MAX and the ID to -1, or plain floats.
    enum ValueKind { INT_VALUES, FLOAT_PRESET, FLOAT_VALUES };
    // n records into `ids` (optional) and `values` (k per record): binary
    // from the parser, text one line each, scanned when `scan` is set, else
    // word by word.
    bool ReadRecords(ValueKind kind, int* ids, void* values, int k, int n, bool scan);
    bool ReadTextRecords(ValueKind kind, int* ids, void* values, int k, int n, bool scan);

    int m_iRefCount;
};

template <class Load>
bool VTFBlock::LoadBlock(Load load) {
    if (m_bLoaded) return true;
    if (!m_pParser || !m_bParsed) return Error("Block not parsed");
    if (m_pParser->SetFilePos(m_filePos) != 0) return false;
    const bool loaded = load();
    if (m_pParser->IsMemoryMode()) m_pParser->FinishReadDataBlock();
    if (!loaded) {
        FreeBlock();
        return false;
    }
    m_bLoaded = true;
    return true;
}

template <class Step>
bool VTFBlock::ReadStepDirective(const VTString& line, const std::vector<VTString>& words, std::vector<Step>& steps,
                                 size_t& current, bool dataSeen) {
    const VTString& word = words.front();
    if (IsWord(word, "%STEP")) {
        if (dataSeen && current + 1 < steps.size()) ++current;
        if (current < steps.size()) {
            Step& step = steps[current];
            step.number = words.size() > 1 ? words[1].ToInt(0) : 0;
            step.name = "";
            step.time = FLT_MAX;
        }
    } else if (IsWord(word, "%STEPNAME")) {
        if (current < steps.size()) steps[current].name = GetQuotedText(line);
    } else if (IsWord(word, "%STEPTIME")) {
        if (current < steps.size()) steps[current].time = words.size() > 1 ? words[1].ToFloat(0.0f) : 0.0f;
    } else {
        return false;
    }
    return true;
}

template <class WriteHeader>
bool VTFBlock::WriteDataSection(WriteHeader writeHeader) {
    const int failures = m_pParser->GetFailureCount();
    int dataSize = 0;
    bool written = m_pParser->FinishWriteDataBlock(dataSize);
    if (written) {
        writeHeader(dataSize);
        written = m_pParser->GetFailureCount() == failures && m_pParser->WriteDataBlock();
    }
    if (!written) return FileError("Error writing data block to file");
    m_iDataSize = dataSize;
    return true;
}

template <class WriteHeader>
bool VTFBlock::StartDataSection(int payloadSize, WriteHeader writeHeader) {
    m_directSectionStart = -1;
    if (m_pParser->GetCompression()) {
        if (m_pParser->StartWriteDataBlock(payloadSize)) return true;
        return SetAllocError(VTErrorLocation("VTOVTFBlock", "VTFBlock::StartDataSection()", __LINE__));
    }
    const int failures = m_pParser->GetFailureCount();
    writeHeader(payloadSize);
    if (m_pParser->GetFailureCount() != failures) return FileError("Error writing data block to file");
    m_directSectionStart = m_pParser->GetOutputBytes();
    m_iDataSize = payloadSize;
    return true;
}

template <class WriteHeader>
bool VTFBlock::FinishDataSection(WriteHeader writeHeader) {
    if (m_directSectionStart < 0) return WriteDataSection(writeHeader);
    const bool whole = m_pParser->GetOutputBytes() - m_directSectionStart == m_iDataSize;
    m_directSectionStart = -1;
    if (!whole) return FileError("Error writing data block to file");
    return true;
}

// A block of a kind the engine reads but does not use ("*PARTATTRIBUTES",
// "*SETTINGS", "*ITEMS"): its type stays 36, the kind it stands for is kept
// beside it; it keeps only the sizes of its header and data.
class VTFUnknownBlock : public VTFBlock {
public:
    VTFUnknownBlock(VTFParser* parser, int id, int standsForType);

    bool ParseBlock() override;
    bool ReadBlock() override;
    // Writes nothing.
    bool WriteBlock() override { return false; }
    int GetNumItems() override { return m_iHeaderSize + m_iDataSize; }
    void FreeBlock() override {}

    int GetHeaderSize() const { return m_iHeaderSize; }
    int GetStandsForType() const { return m_iStandsForType; }

private:
    int m_iHeaderSize;
    int m_iStandsForType;
};
