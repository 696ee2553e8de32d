// Files and paths: a buffered C stream with a name, open-mode flags and an
// error holder (VTFile), its text form with line reading and writing
// (VTASCIIFile), and free functions for path parts, file tests, positions,
// byte order, wildcard search and deletion and the current folder.
//
// Files are opened in binary; a text-mode reader drops the CR of a CR LF line
// end, writers write LF. Path helpers accept both '/' and '\\' as separators
// and produce '/'.
#pragma once

#include <cstdint>
#include <cstdio>

#include "VTODefs.h"
#include "VTOObject.h"
#include "VTOString.h"

// Open-mode flags of VTFile.
enum VTFileMode {
    VT_FILE_READ = 1,
    VT_FILE_WRITE = 2,
    VT_FILE_APPEND = 4,
    VT_FILE_TEXT = 8,
    VT_FILE_CREATE = 16,       // read + write: create or truncate instead of update
    VT_FILE_UPDATE_OR_CREATE = 32,  // update, and create when the file is missing
    VT_FILE_CCS_UNICODE = 64,
    VT_FILE_CCS_UTF16LE = 128
};

class VTFile : public VTErrorBase {
public:
    VTFile(const VTString& name = VTString(), int mode = 0);
    virtual ~VTFile();
    // A stream has one owner.
    VTFile(const VTFile&) = delete;
    VTFile& operator=(const VTFile&) = delete;

    virtual bool SetMode(int mode);
    virtual void SetFileName(const VTString& name);
    virtual bool Open(const VTString& name, int mode);
    virtual bool Open();
    virtual void Close();
    // Items read; fewer at the end of the file is no error.
    virtual int Read(void* buffer, int itemSize, int itemCount);
    // itemCount when everything was written, else 0.
    virtual int Write(const void* data, int itemSize, int itemCount);
    // Whether the named file looks binary (a byte below 32 other than tab, LF
    // and CR, or 255, in its first 1024 bytes).
    virtual bool CheckBinary();
    virtual FILE* GetFile();
    // Hands the stream to the caller and resets the object.
    virtual FILE* Detach();
    // Forgets the stream without closing it.
    virtual void Reset();

    bool Flush();
    // True at the end of the file, and when no file is open.
    bool GetEof();
    bool Rewind();
    bool SeekToEnd();

    bool IsOpen() const { return m_pFile != nullptr; }
    const VTString& GetFileName() const { return m_fileName; }
    int GetMode() const { return m_iMode; }
    const VTString& GetFullPath() const { return m_fullPath; }

    // The C run-time mode string for the flags ("rb", "w+b", "at", ...);
    // `createFallback` tells whether a failed open is retried with every 'r'
    // turned into 'w'.
    static VTString GetModeString(int mode, bool* createFallback);

protected:
    bool IsTextMode() const { return (m_iMode & VT_FILE_TEXT) != 0; }
    bool OpenStream(const VTString& name, int mode, int emptyNameLine, int openFailedLine);

    FILE* m_pFile;
    VTString m_fileName;
    int m_iMode;
    VTString m_fullPath;
};

class VTASCIIFile : public VTFile {
public:
    // Adds the text flag to the mode.
    VTASCIIFile(const VTString& name = VTString(), int mode = 0);

    // Reads the next line, its line feed included when there is one; at most
    // `maximum` characters are kept (negative: no limit) and the rest of a
    // longer line is skipped. False at the end of the file and on errors.
    bool ReadLine(VTString& line, int maximum = -1);
    // One read of at most n characters into a buffer of n + 1 bytes.
    bool ReadPartialLine(char* buffer, int n, bool& endOfLine);
    bool SkipToNextLine();
    bool WriteString(const VTString& text);
    bool WriteLine(const VTString& text);

private:
    enum PieceResult { PIECE_OK, PIECE_END, PIECE_ERROR };
    PieceResult ReadPiece(char* buffer, int n, bool& endOfLine);
    PieceResult SkipLine();
    // Writes the text and, when asked, a line feed; records the errors at the
    // caller's locations.
    bool WriteText(const VTString& text, bool lineFeed, const char* function, int notOpenLine, int failedLine);
};

// ---------------------------------------------------------------------------
// Paths
// ---------------------------------------------------------------------------

// The folder part up to the last separator, with or without it, quotes removed.
VTString VTGetPath(const VTString& path, bool withTrailingSeparator);
// The part after the last separator, quotes removed; without extension the
// name is cut at its last dot unless that dot is its first character.
VTString VTGetFileName(const VTString& path, bool withExtension = true);
// The file name's part from its last dot, the dot included; "" without dot.
VTString VTGetExtension(const VTString& path);
// Cuts the path at the last dot of its file name; false when nothing was cut.
bool VTRemoveExtension(VTString& path);
// Replaces a present extension; nothing for a blank extension or a path without one.
void VTReplaceExtension(VTString& path, const VTString& extension);
// Appends the extension when the path has none (or, without `replace`, when
// the present one differs ignoring case); otherwise replaces the present one.
void VTSetExtension(VTString& path, const VTString& extension, bool replace);
VTString VTToBackslashes(const VTString& path);
bool VTGetFullPath(const VTString& path, VTString& result);
// A display form of the path shorter than `maximum` where possible.
VTString VTAbbreviatePath(const VTString& path, const VTString& referenceFolder, int maximum);

// ---------------------------------------------------------------------------
// Files
// ---------------------------------------------------------------------------

// kind 0 readable, 1 writable, 2 readable and writable, 3 exists.
bool VTFileAccess(const VTString& path, int kind);
bool VTCanAccess(const VTString& path, int kind);
int64_t VTGetFileSizeByName(const VTString& path);
int64_t VTGetFileSize(FILE* file);
bool VTGetFilePos(FILE* file, int64_t& position);
bool VTSeekRelative(FILE* file, int64_t offset);
// True when the byte-reversed first 32-bit integer of the file lies in low..high.
bool VTNeedsByteSwap(FILE* file, int low, int high);
void VTSwapBytes(void* buffer, int itemSize, int count);

// Wildcard search in one folder; '*' and '?' are the only wildcards. Names
// come without the folder; a null handle means no search is open.
typedef struct VTFindFileData* VTFindHandle;
VTString VTFindFirstFile(VTFindHandle* handle, const VTString& pattern);
VTString VTFindNextFile(VTFindHandle* handle);
void VTFindClose(VTFindHandle* handle);
// Deletes every file matching the wildcard pattern in the pattern's folder.
// Never hand it a user's file name: '*' and '?' are legal in names.
void VTDeleteFiles(const VTString& pattern);
// Deletes exactly the named file.
bool VTDeleteFile(const VTString& path);

bool VTGetCurrentFolder(VTString& folder);
// Changes the current folder; `current` (optional) receives the new one.
bool VTSetCurrentFolder(const VTString& folder, VTString* current = nullptr);
// Makes the path's folder the current folder when the path has one.
void VTSetCurrentFolderFromPath(const VTString& path);
