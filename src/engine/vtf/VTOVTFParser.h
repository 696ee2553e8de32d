// The VTF container: recognising a VTF file in its three forms (ASCII,
// binary, binary with compressed data sections), checking its header, the
// lazy first pass that records every block's position, header and counts in
// the block table, and the line, value and data-section primitives through
// which every block reads and writes itself. Writing creates or appends to an
// output file and writes its file header.
//
// Everything read from a file is checked before it moves the stream or sizes
// a buffer: the header extension size, the sizes of skipped blocks, the size
// of a data section against the bytes left in the file and its expanded size
// against VTF_MAX_SECTION_SIZE, text lines against VTF_MAX_LINE_LENGTH.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "VTOAlloc.h"
#include "VTOArray.h"
#include "VTODefs.h"
#include "VTOFile.h"
#include "VTOObject.h"
#include "VTOString.h"

class VTDArireAPIInstance;
class VTFBlock;
class VTFBlockDB;
class VTProgress;

// Block types: the rows of the keyword table ("*NODES" 0 ... "*UNKNOWN" 36).
enum {
    VTF_NUM_BLOCK_TYPES = 37,
    VTF_BLOCK_UNKNOWN = 36,
    VTF_BLOCK_ILLEGAL = 500,
    VTF_FIRST_BLOCK_CODE = 1001,
    VTF_LAST_BLOCK_CODE = 1500
};

// Binary file header values.
enum {
    VTF_MAGIC_1 = 231272,
    VTF_MAGIC_2 = -160871,
    VTF_MAGIC_3 = 251271,
    VTF_END_OF_BLOCK = -999,
    VTF_MAX_HEADER_SIZE = 1024
};

// Limits of what a file may ask for.
// A data section never expands to more than 1 GiB.
const int VTF_MAX_SECTION_SIZE = 1 << 30;
// A text line is at most 16 MiB long; a longer one is a read error.
const int VTF_MAX_LINE_LENGTH = 1 << 24;
// Payloads below this size are stored raw even in compressed files.
const int VTF_MIN_COMPRESSED_SIZE = 4097;

// type + 1001.
int VTFGetBlockCode(int type);
// 1001..1036 -> 0..35, 1037..1500 -> 36 (unknown), anything else 500 (illegal).
int VTFGetBlockTypeFromCode(int code);
// Binary element-type codes and engine element types; other file codes read
// as Unknown (21), other engine types write as 999.
int VTFGetElementTypeFromCode(int code);
int VTFGetElementCode(int elementType);
// Cross-section type codes 0..8 map to themselves, anything else to -999.
int VTFGetCrossSectionType(int code);
// Which entry of a list of 1-based step numbers applies to the 0-based state
// index (see the step blocks); -1 when none does.
int VTFFindValueIndex(int index, const int* steps, int count);

// bzip2 buffer to buffer: block size 9, work factor 30. `outputFull` tells
// that the destination was too small. True only on success.
bool VTFBZ2Compress(char* destination, unsigned int* destinationLength, const char* source, unsigned int sourceLength,
                    bool* outputFull);
bool VTFBZ2Decompress(char* destination, unsigned int* destinationLength, const char* source,
                      unsigned int sourceLength);
// Expands no more than the first *destinationLength bytes of one bzip2
// stream, into the destination or, without one, only to count them: they
// become *destinationLength, fewer only when the stream ends first. False
// when the stream breaks before then.
bool VTFBZ2ExpandPrefix(char* destination, unsigned int* destinationLength, const char* source,
                        unsigned int sourceLength);
// One bzip2 stream to expand: into the destination of destinationLength
// bytes, which becomes the expanded length; `expanded` tells success.
struct VTFBZ2Stream {
    char* destination;
    unsigned int destinationLength;
    const char* source;
    unsigned int sourceLength;
    bool expanded;
};
// Expands the streams side by side: the blocks of each (a stream is a row
// of independent blocks) and the streams of one block are shared out to the
// worker threads, so streams too short to keep every thread busy on their
// own are expanded at once. Each stream succeeds or fails as VTFBZ2Decompress
// would on it alone.
void VTFBZ2DecompressStreams(VTFBZ2Stream* streams, int count);

// The buffer of one data section. Large blocks come straight from the system
// (VTMemAllocLarge): a section is filled once and dropped, so its page faults
// are most of what it costs beyond the read itself.
class VTFSectionBuffer {
public:
    VTFSectionBuffer() {}
    ~VTFSectionBuffer() { Free(); }
    VTFSectionBuffer(const VTFSectionBuffer&) = delete;
    VTFSectionBuffer& operator=(const VTFSectionBuffer&) = delete;

    // Precisely n bytes, the old ones dropped; false (and empty) when they
    // cannot be had or n < 1.
    bool Alloc(int n) {
        Free();
        if (n < 1) return false;
        m_pData = static_cast<VTubyte*>(VTMemAllocLarge(static_cast<size_t>(n)));
        if (!m_pData) return false;
        m_iSize = m_iCapacity = n;
        return true;
    }
    void Free() {
        VTMemFreeLarge(m_pData, static_cast<size_t>(m_iCapacity));
        m_pData = nullptr;
        m_iSize = m_iCapacity = 0;
    }
    // Keeps the first n bytes.
    void Truncate(int n) {
        if (n >= 0 && n < m_iSize) m_iSize = n;
    }
    void Swap(VTFSectionBuffer& other) {
        std::swap(m_pData, other.m_pData);
        std::swap(m_iSize, other.m_iSize);
        std::swap(m_iCapacity, other.m_iCapacity);
    }
    int GetNumItems() const { return m_iSize; }
    VTubyte* GetData() { return m_pData; }

private:
    VTubyte* m_pData = nullptr;
    int m_iSize = 0;
    int m_iCapacity = 0;
};

class VTFParser : public VTObject, public VTErrorBase {
public:
    // The owner's information handler receives warnings and information
    // messages; without an owner they are dropped.
    VTFParser(VTDArireAPIInstance* owner, const VTString& fileName);
    ~VTFParser() override;
    VTFParser(const VTFParser&) = delete;
    VTFParser& operator=(const VTFParser&) = delete;

    // Releases every block, closes the files and clears the reading state;
    // quick scan on, compression off.
    virtual void Reset();
    // Whether the file at the path is a VTF file (opens and closes it).
    virtual bool IsVTFFile(const VTString& path);
    virtual bool ReservedFlag() { return false; }
    virtual int ReservedNumber() { return -1; }
    virtual VTString ReservedText() { return VTString(""); }
    virtual bool IsEndOfBlockMarker(int value) { return value == VTF_END_OF_BLOCK; }
    virtual bool CreateOutputFile(bool binary, int compression);
    virtual bool AppendFile(const VTString& path);
    virtual bool CloseOutputFile();
    virtual bool WriteFileHeader();
    // The next line that is neither blank nor a comment, with its line end;
    // an empty text at the end of the input (and after a read error).
    virtual VTString ReadLine();
    // ReadLine without a copy of the line: its text, held until the next
    // line is read.
    const char* ReadLineText();
    // In a text file, a line holding a byte that would make the first
    // kilobyte look binary (see IsVTFFile) starts past it, after a comment
    // line: names and texts are written unchanged.
    virtual void WriteLine(const VTString& text);
    virtual void WriteLineFormat(const char* fmt, ...) VT_FORMAT_PRINTF(2, 3);
    virtual bool Write(const void* bytes, int n);
    virtual bool Write(const float* vector3);
    virtual bool Write(int value);
    virtual bool Write(float value);
    // Writes n records, each ids[i] (when ids is given) followed by
    // `valueBytes` bytes from values + i * valueBytes; with `add` nonzero the
    // values are int32s and each is written plus `add`. The same bytes as
    // record-by-record writes, put together in pieces of up to 64 KB (one
    // write when there is neither an ID nor an addend). Records of no bytes
    // write nothing.
    bool WriteRecords(const int* ids, const void* values, int valueBytes, int n, int add = 0);
    // Part of a line, written as it is: user texts go through WriteLine.
    virtual void WriteText(const VTString& text);
    virtual void WriteTextFormat(const char* fmt, ...) VT_FORMAT_PRINTF(2, 3);
    virtual void PushBackLine() { m_bPushBack = true; }
    virtual void ClearPushBack() { m_bPushBack = false; }
    virtual bool GetFilePos(int64_t& position);
    // 0 on success.
    virtual int SetFilePos(int64_t position);
    // The read primitives: from the data section in memory while one is
    // open, else from the input file; swapped for files of the other byte
    // order. With `endOfFile` given, the end of the file gives 0 and sets the
    // flag without an error.
    virtual float ReadOneFloat(bool* endOfFile = nullptr);
    virtual int ReadOneInt(bool* endOfFile = nullptr);
    virtual bool ReadOneVector(float* vector3);
    virtual bool ReadC80(char* text80);
    virtual VTString ReadC80AsString(bool* endOfFile = nullptr);
    virtual bool ReadBytes(void* destination, int n);
    // Moves n bytes forward; nothing for n <= 0.
    virtual bool Skip(int64_t n);
    virtual bool WriteC80(const VTString& text);
    virtual bool WriteEndOfBlockMarker() { return Write(static_cast<int>(VTF_END_OF_BLOCK)); }
    virtual bool CheckFileHeader();
    virtual bool SkipEmbeddedFileHeader(int code);
    virtual bool SkipFileHeader();

    // Bulk reads for the block readers: n records of an optional int32 ID
    // (when `ids` is given) followed by k 4-byte values (ints or floats),
    // checked against the bytes left before anything is copied, decoded in
    // one pass. False with 1105 when the section or file holds too few bytes.
    bool ReadRecords(int* ids, void* values, int k, int n);
    // True when the open data section (or else the input file) still holds
    // that many bytes; otherwise a read error (1105).
    bool CheckBytesLeft(int64_t bytes);
    // Records a read error (1105) with the message for a reader that found
    // its input wanting.
    bool RaiseReadError(const VTString& message);

    void SetFileName(const VTString& name) { m_inputFileName = name; }
    const VTString& GetFileName() const { return m_inputFileName; }
    void SetOutputFileName(const VTString& name) { m_outputFileName = name; }
    const VTString& GetOutputFileName() const { return m_outputFileName; }
    bool IsAscii() const { return !m_bBinary; }
    bool IsByteSwapped() const { return m_bByteSwap; }
    int GetCompression() const { return m_compression; }
    int GetVersion() const { return m_iVersion; }
    bool IsParsed() const { return m_bParsed; }
    bool IsQuickScan() const { return m_bQuickScan; }
    // Off: blocks check the value counts of text data lines, and ParseFile
    // resolves the blocks' references (Reset turns it on again).
    void SetQuickScan(bool on) { m_bQuickScan = on; }
    int GetLineNumber() const { return m_iLineNumber; }
    const VTString& GetCurrentLine() const { return m_currentLine; }
    VTDArireAPIInstance* GetOwner() const { return m_pOwner; }
    VTFBlockDB* GetBlockDB() const { return m_pBlockDB; }

    // The bytes-read counter: blocks reset it before reading a header record.
    int GetBytesRead() const { return m_iBytesRead; }
    void ResetBytesRead() { m_iBytesRead = 0; }
    // Grows with every failed read or write primitive; a reader compares it
    // before and after to learn whether its own reads failed.
    int GetFailureCount() const { return m_iFailures; }

    // Block lookup (the block table).
    VTFBlock* FindBlock(int type, int id) const;
    VTFBlock* GetBlock(int type, int index) const;
    int FindBlockIndex(int type, int id) const;
    int GetNumBlocks(int type) const;

    // Reading a whole file.
    bool ParseFile(VTProgress* progress);
    bool ParseBlocks(VTProgress* progress);
    bool FindNextBlock(int& type, int& id, bool& endOfFile);
    // True when the line's first word is a block keyword.
    bool ParseBlockLine(const VTString& line, int& type, int& id);
    bool ResolveReferences(VTProgress* progress);
    bool ReadHeaderExtension();

    // The block factory and the check after the first pass.
    VTFBlock* CreateBlock(int type, int id);
    bool CheckBlockIDs();

    // Messages to the owner's information handler.
    void Warning(const VTString& message, const VTString& title = VTString(""));
    void Info(const VTString& message, const VTString& title = VTString(""));
    // "Filepos: %lld" (binary) or the line number and line (ASCII).
    VTString GetPositionText();

    // Data sections. Reading: StartReadDataBlock loads the section of D bytes
    // that follows (expanded when compressed) and switches the read
    // primitives to it; FinishReadDataBlock frees it. Writing:
    // StartWriteDataBlock collects the payload of the announced size in
    // memory, FinishWriteDataBlock compresses it when the file asks for it
    // and gives the size D to put into the header record, WriteDataBlock
    // writes it after the header. With `inPlace` a section stored as is
    // stays in the file: the read primitives take its bytes from there as
    // they come, within the section (for blocks that read their data in
    // bulk, straight into their arrays). A compressed section that says it
    // expands to more than `maxExpanded` bytes (what the block's counts
    // need, VTFBlock::GetMaxSectionSize) is refused with a read error (1105)
    // before anything is made for it.
    bool StartReadDataBlock(int dataSize, int* payloadSize = nullptr, bool inPlace = false,
                            int64_t maxExpanded = VTF_MAX_SECTION_SIZE);
    // Looks into the data section of `dataSize` bytes that starts at the
    // current position without taking it in: `declared` is the size a
    // compressed section says it expands to (-1 for a section stored as
    // is), `held` how many of its first `wanted` bytes (no more than it
    // declares) it truly holds, expanded, and `prefix`, when given, holds
    // those bytes. Nothing beyond them is expanded. The position is kept.
    // False with a read error (1105) when the section does not lie in the
    // file or its stream breaks before then.
    bool PeekDataBlock(int dataSize, int64_t wanted, int64_t& held, int& declared, VTFSectionBuffer* prefix = nullptr);
    // Whether the open data section was expanded from a compressed stream.
    bool IsSectionExpanded() const { return m_bMemoryMode && m_bSectionExpanded; }
    // The bytes written to the output file so far (not those collected for
    // a data section).
    int64_t GetOutputBytes() const { return m_outputBytes; }
    void FinishReadDataBlock();
    bool StartWriteDataBlock(int payloadSize);
    bool FinishWriteDataBlock(int& dataSize);
    bool WriteDataBlock();
    bool IsMemoryMode() const { return m_bMemoryMode; }
    // Bytes of the open data section not read yet (0 outside memory mode).
    int64_t GetMemoryBytesLeft() const;
    // Bytes of the input file after the current position.
    int64_t GetInputBytesLeft();
    // The size of the input file when it was opened.
    int64_t GetInputLength() const { return m_inputLength; }
    // The uncompressed size stored before the section last finished for
    // writing (-1: stored raw).
    int GetUncompressedSize() const { return m_iUncompressedSize; }
    // Compressed binary input: the data sections of the blocks (parsed
    // ones, each at most once) expanded at once, side by side on the worker
    // threads, and kept until StartReadDataBlock comes to each (it then takes
    // the kept bytes instead of reading and expanding the section again).
    // A section that says it expands to more than its block's counts need
    // is not expanded.
    // A section that cannot be read or does not expand cleanly is left out,
    // so that its own read meets the fault as before. The file position is
    // kept. Nothing for other input.
    void PrefetchSections(VTFBlock* const* blocks, int count);
    // Drops the sections prefetched and not read (Reset drops them too).
    void DropPrefetchedSections();

private:
    // Records a read (1105) or write (1106) failure and counts it.
    bool Fail(const char* function, int line, int code, const char* fmt = "", ...) VT_FORMAT_PRINTF(5, 6);
    // Opens the input for reading and resets the reading state.
    bool OpenInput(const VTString& name);
    // The size of a header extension, 4..1024, else a read error.
    bool ReadExtensionSize(int& size);
    void DetectFileType();
    // n raw bytes from memory or the file; `endOfFile` as for ReadOneInt.
    bool ReadRaw(void* destination, int n, bool* endOfFile);
    bool WriteRaw(const void* bytes, int n);
    // Before a text line: a comment line up to the end of the first
    // kilobyte when the line would put a byte there that makes it look
    // binary.
    void PadPastFormBytes(const VTString& line);
    // Reads one physical line into m_lineBuffer; false at the end of the
    // input, with an error for an over-long line.
    bool ReadPhysicalLine(VTString& line);
    void FreeMemory();
    // The start of the data section of `dataSize` bytes at the current
    // position, as reading it and looking into it take it: false when it
    // does not lie in the input, or, in a compressed file, holds no size
    // field or that cannot be read. `declared` is the size a compressed
    // section says it expands to (-1 for one stored as is, and in a plain
    // file), `rawSize` the bytes after the size field.
    bool ReadSectionStart(int dataSize, int& declared, int& rawSize);
    // The `size` bytes at the current position as they stand into `buffer`
    // (nothing for size < 1): 0 when read, 1002 when the buffer cannot be
    // had, 1105 when the input ends first. Records no error.
    int ReadStoredBytes(VTFSectionBuffer& buffer, int size);

    VTDArireAPIInstance* m_pOwner;
    VTString m_inputFileName;
    VTString m_outputFileName;
    VTFBlockDB* m_pBlockDB;
    VTFile m_input;
    VTFile m_output;
    bool m_bBinary;
    bool m_bUTF16;
    bool m_bByteSwap;
    int m_iBytesRead;
    VTString m_currentLine;
    int m_iLineNumber;
    bool m_bPushBack;
    bool m_bParsed;
    int m_iVersion;
    bool m_bQuickScan;
    VTFSectionBuffer m_memory;
    bool m_bMemoryMode;
    int m_iMemoryOffset;
    int m_iSectionInFile;      // bytes of a section read in place not read yet; -1 otherwise
    bool m_bSectionExpanded;   // the open section came from a compressed stream
    std::string m_lineBuffer;  // the physical line being read
    int m_iUncompressedSize;
    VTubyte m_compression;
    int m_iFailures;
    int64_t m_outputBytes;  // bytes written to the output file
    int64_t m_inputLength;  // size of the input file when it was opened
    // A data section expanded ahead: where its stored size stands in the
    // file, the section's size there, its expanded bytes.
    struct PrefetchedSection {
        int64_t position;
        int dataSize;
        VTFSectionBuffer bytes;
    };
    std::vector<std::unique_ptr<PrefetchedSection>> m_prefetched;
};
