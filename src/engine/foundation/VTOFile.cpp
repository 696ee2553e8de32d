/*
 * Wraps C stdio streams and POSIX calls for the engine's file input and output, path strings, file
 * queries, wildcard search and the current folder. VTFile turns its mode flags into an fopen mode
 * string and opens through OpenStream. It keeps the stream, name, mode and full path that Read,
 * Write, Flush and the seeks then use, and failures of Open, Read, Write and Flush are reported
 * through SetError with a location. VTASCIIFile builds all its line reading on ReadPiece, which
 * reads characters up to a line end and folds CR LF into LF in text mode. A stream must be opened
 * before any read or write, and Close or Detach ends the object's ownership of it. The path
 * helpers count both '/' and '\\' as separators.
 */
#include "VTOFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "VTOAlloc.h"

namespace {

VTString Location(const char* function, int line) { return VTErrorLocation("VTOFile", function, line); }

inline bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Index of the last separator ('/' or '\\'), -1 when none.
int LastSeparator(const char* text, int length) {
    // Scans from the end so the last separator wins, whichever kind it is: "a\\b/c" (length 5)
    // gives 3.
    for (int i = length - 1; i >= 0; --i)
        if (IsSeparator(text[i])) return i;
    return -1;
}

int LastChar(const char* text, int length, char c) {
    for (int i = length - 1; i >= 0; --i)
        if (text[i] == c) return i;
    return -1;
}

VTString MakeString(const char* text, int length) {
    VTString s;
    // A negative length, such as a -1 from a failed search, gives an empty string instead of
    // reaching Set.
    s.Set(text, length < 0 ? 0 : length);
    return s;
}

VTString MakeString(const std::string& text) { return MakeString(text.data(), static_cast<int>(text.size())); }

// A piece of a path with every double quote removed and every separator made '/'.
std::string CleanPart(const char* text, int length) {
    // Used by the path getters so the parts they cut out never carry quotes: the six characters
    // "a\b" (quotes included) give a/b.
    std::string out;
    out.reserve(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i) {
        char c = text[i];
        if (c == '"') continue;
        out += (c == '\\') ? '/' : c;
    }
    return out;
}

std::string Normalized(const VTString& path) {
    std::string out(path.GetStr(), static_cast<size_t>(path.GetLength()));
    for (char& c : out)
        if (c == '\\') c = '/';
    return out;
}

// The C run-time mode string that the stream is really opened with: always
// binary, with close-on-exec; the character-set suffixes are not passed on,
// since the streams of this platform are byte streams.
std::string SystemModeString(const VTString& mode) {
    std::string out;
    // Reading stops at the first comma, so the ",ccs=..." suffix never reaches fopen, and 't' and
    // 'b' are dropped before "be" is appended: "r+t,ccs=UNICODE" becomes "r+be".
    for (const char* p = mode.GetStr(); *p && *p != ','; ++p) {
        if (*p == 't' || *p == 'b') continue;
        out += *p;
    }
    out += "be";
    return out;
}

}  // namespace

// ---------------------------------------------------------------------------
// VTFile
// ---------------------------------------------------------------------------

VTFile::VTFile(const VTString& name, int mode)
    : VTErrorBase(true), m_pFile(nullptr), m_fileName(name), m_iMode(mode), m_fullPath("") {}

VTFile::~VTFile() {
    // Only a stream still owned is closed; after Detach m_pFile is null, so the caller's stream
    // stays open.
    if (m_pFile) std::fclose(m_pFile);
}

bool VTFile::SetMode(int mode) {
    // Only stores the mode: an open stream keeps the mode it was opened with, and the new one
    // takes effect at the next Open().
    m_iMode = mode;
    return true;
}

void VTFile::SetFileName(const VTString& name) { m_fileName = name; }

VTString VTFile::GetModeString(int mode, bool* createFallback) {
    // Append wins over the other flags. Read and write truncate with "w+" only when CREATE comes
    // without UPDATE_OR_CREATE. With UPDATE_OR_CREATE the string asks for "r+" and sets the
    // fallback flag, so that OpenStream can retry with 'w' when the file cannot be opened for
    // update. READ|WRITE|CREATE|UPDATE_OR_CREATE gives "r+b" and true.
    bool fallback = false;
    std::string s;
    if (mode & VT_FILE_APPEND) {
        s = (mode & VT_FILE_READ) ? "a+" : "a";
    } else if ((mode & VT_FILE_READ) && (mode & VT_FILE_WRITE)) {
        if ((mode & VT_FILE_CREATE) && (mode & VT_FILE_UPDATE_OR_CREATE)) {
            s = "r+";
            fallback = true;
        } else if (mode & VT_FILE_CREATE) {
            s = "w+";
        } else {
            s = "r+";
        }
    } else if (mode & VT_FILE_READ) {
        s = "r";
    } else if (mode & VT_FILE_WRITE) {
        if (mode & VT_FILE_UPDATE_OR_CREATE) {
            s = "r+";
            fallback = true;
        } else {
            s = "w";
        }
    }
    s += (mode & VT_FILE_TEXT) ? "t" : "b";
    // The character-set suffixes are kept in the returned string but removed again by
    // SystemModeString before fopen.
    if (mode & VT_FILE_CCS_UNICODE) s += ",ccs=UNICODE";
    if (mode & VT_FILE_CCS_UTF16LE) s += ",ccs=UTF-16LE";
    if (createFallback) *createFallback = fallback;
    return MakeString(s);
}

bool VTFile::OpenStream(const VTString& name, int mode, int emptyNameLine, int openFailedLine) {
    // Close comes first so that a stream already held is released and an old error is cleared; the
    // two integers are only passed on to Location for the error reports.
    Close();
    if (name.IsEmpty()) return SetError(Location("VTFile::Open", emptyNameLine), 1100, "Empty file name specified");

    bool fallback = false;
    VTString modeString = GetModeString(mode, &fallback);
    std::string systemMode = SystemModeString(modeString);
    // A named pipe (or socket) would block the open until another process
    // comes along; it is no file to read a model from or write one to. A
    // character device is no text to read either: the zero device never ends
    // its first line, a terminal waits for a user.
    const bool textReader = (mode & VT_FILE_READ) && (mode & VT_FILE_TEXT);
    struct stat before;
    // A failed stat, as for a file still to be created, refuses nothing; only an existing pipe,
    // socket or (for text reading) character device is refused.
    const bool statted = ::stat(name.GetStr(), &before) == 0;
    const bool refused = statted && (S_ISFIFO(before.st_mode) || S_ISSOCK(before.st_mode) ||
                                     (textReader && S_ISCHR(before.st_mode)));
    FILE* file = refused ? nullptr : std::fopen(name.GetStr(), systemMode.c_str());
    // The retry turns every 'r' into 'w', so "r+be" becomes "w+be", which creates or truncates the
    // file; it is not tried after a refusal, so a pipe is never opened for writing either.
    if (!file && fallback && !refused) {
        for (char& c : systemMode)
            if (c == 'r') c = 'w';
        file = std::fopen(name.GetStr(), systemMode.c_str());
    }
    if (file) {
        // A folder opens as a stream here but is no file to read or write;
        // the test is repeated on the open stream for a name that changed
        // in between.
        struct stat st;
        // A failed fstat is treated like a folder: the stream is closed and the open fails.
        if (::fstat(fileno(file), &st) != 0 || S_ISDIR(st.st_mode) || (textReader && S_ISCHR(st.st_mode))) {
            std::fclose(file);
            file = nullptr;
        }
    }
    if (!file) {
        // A mode with neither READ nor WRITE adds no purpose to the message.
        const char* purpose = "";
        if ((mode & VT_FILE_READ) && (mode & VT_FILE_WRITE))
            purpose = " for reading and writing";
        else if (mode & VT_FILE_READ)
            purpose = " for reading";
        else if (mode & VT_FILE_WRITE)
            purpose = " for writing";
        return SetError(Location("VTFile::Open", openFailedLine), 1104, "Error opening file %s%s", name.GetStr(),
                        purpose);
    }
    m_pFile = file;
    // A path that cannot be made absolute leaves m_fullPath empty; the open still succeeds.
    if (!VTGetFullPath(name, m_fullPath)) m_fullPath = "";
    return true;
}

bool VTFile::Open(const VTString& name, int mode) {
    VTString newName(name);  // `name` may be this file's own name
    // The name and mode are stored only after a successful open, so a failed Open leaves the
    // previous ones in place.
    if (!OpenStream(newName, mode, 273, 286)) return false;
    m_fileName = newName;
    m_iMode = mode;
    return true;
}

bool VTFile::Open() {
    // Opens again with the stored name and mode; unlike Open(name, mode) it stores nothing.
    VTString name(m_fileName);
    return OpenStream(name, m_iMode, 225, 237);
}

void VTFile::Close() {
    if (m_pFile) std::fclose(m_pFile);
    m_pFile = nullptr;
    m_fullPath = "";
    // Clearing the error here means a closed file reports no failure from its earlier use.
    ClearError();
}

void VTFile::Reset() {
    // Unlike Close, the stream is forgotten without being closed; Detach relies on this to hand it
    // over.
    m_pFile = nullptr;
    m_fileName = "";
    m_fullPath = "";
    m_iMode = 0;
    ClearError();
}

FILE* VTFile::Detach() {
    // The caller owns the returned stream and must close it; the object is left with no name and
    // mode 0.
    FILE* file = m_pFile;
    Reset();
    return file;
}

FILE* VTFile::GetFile() { return m_pFile; }

int VTFile::Read(void* buffer, int itemSize, int itemCount) {
    // Returns the number of whole items read. A short count without ferror means the file ended
    // and is not reported; a null buffer or a non-positive size or count returns 0 with no error.
    if (!m_pFile) {
        SetError(Location("VTFile::Read()", 445), 1808, "%s", m_fileName.GetStr());
        return 0;
    }
    if (!buffer || itemSize <= 0 || itemCount <= 0) return 0;
    size_t n = std::fread(buffer, static_cast<size_t>(itemSize), static_cast<size_t>(itemCount), m_pFile);
    if (n < static_cast<size_t>(itemCount) && std::ferror(m_pFile))
        SetError(Location("VTFile::Read()", 453), 1105, "Error reading from file %s", m_fileName.GetStr());
    return static_cast<int>(n);
}

int VTFile::Write(const void* data, int itemSize, int itemCount) {
    if (!m_pFile) {
        SetError(Location("VTFile::Write()", 482), 1808, "%s", m_fileName.GetStr());
        return 0;
    }
    if (itemSize <= 0 || itemCount <= 0) return 0;
    // Null data with positive counts writes nothing and is reported as a write error.
    size_t n = data ? std::fwrite(data, static_cast<size_t>(itemSize), static_cast<size_t>(itemCount), m_pFile) : 0;
    // A partial write returns 0 although some items may already be in the stream.
    if (n != static_cast<size_t>(itemCount)) {
        SetError(Location("VTFile::Write()", 487), 1106, "Error writing to file %s", m_fileName.GetStr());
        return 0;
    }
    return itemCount;
}

bool VTFile::Flush() {
    if (!m_pFile) return SetError(Location("VTFile::Flush()", 504), 1808, "%s", m_fileName.GetStr());
    if (std::fflush(m_pFile) != 0)
        return SetError(Location("VTFile::Flush()", 508), 1107, "Error flushing file %s", m_fileName.GetStr());
    return true;
}

bool VTFile::GetEof() {
    // With no stream the file counts as ended, so a read loop that waits for the end stops; feof
    // turns true only after a read has run past the end.
    if (!m_pFile) {
        SetError(Location("VTFile::GetEof()", 634), 1108, "%s", m_fileName.GetStr());
        return true;
    }
    return std::feof(m_pFile) != 0;
}

bool VTFile::Rewind() {
    if (!m_pFile) return false;
    std::rewind(m_pFile);
    return true;
}

bool VTFile::SeekToEnd() {
    if (!m_pFile) return false;
    // fseeko takes an off_t offset rather than a long.
    return fseeko(m_pFile, 0, SEEK_END) == 0;
}

bool VTFile::CheckBinary() {
    // A second stream on the stored name, opened without VT_FILE_TEXT, so the position of this
    // object's own stream is untouched; the probe closes when it goes out of scope, and its read
    // errors are not copied here.
    VTFile probe(m_fileName, VT_FILE_READ);
    if (!probe.Open())
        return SetError(Location("VTFile::CheckBinary()", 676), 1105, "Error reading from file %s",
                        m_fileName.GetStr());
    unsigned char bytes[1024];
    int n = probe.Read(bytes, 1, static_cast<int>(sizeof bytes));
    // At most the first 1024 bytes are looked at: a byte 255 or a control byte other than tab, LF
    // and CR makes the file binary, so "abc\r\n" gives false, one zero byte gives true, and an
    // empty file gives false.
    for (int i = 0; i < n; ++i) {
        unsigned char c = bytes[i];
        if (c == 255) return true;
        if (c < 32 && c != 9 && c != 10 && c != 13) return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// VTASCIIFile
// ---------------------------------------------------------------------------

VTASCIIFile::VTASCIIFile(const VTString& name, int mode) : VTFile(name, mode | VT_FILE_TEXT) {}

VTASCIIFile::PieceResult VTASCIIFile::ReadPiece(char* buffer, int n, bool& endOfLine) {
    // Stores at most n characters plus a terminating NUL, so the buffer must hold n + 1 bytes.
    // With n = 4 and input "ab\r\ncd" it reads a, b and CR, finds LF next and stores '\n', giving
    // "ab\n" with count 3 < 4 and endOfLine true.
    endOfLine = false;
    FILE* file = m_pFile;
    const bool text = IsTextMode();
    int count = 0;
    while (count < n) {
        // The unlocked getc skips the stream lock on every character.
        int c = getc_unlocked(file);
        if (c == EOF) break;
        if (c == '\r' && text) {
            // A CR before an LF belongs to the line end; a lone CR is content.
            int next = getc_unlocked(file);
            if (next == '\n')
                c = '\n';
            else if (next != EOF)
                std::ungetc(next, file);
        }
        buffer[count++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    buffer[count] = '\0';
    if (std::ferror(file)) {
        SetError(Location("VTASCIIFile::ReadPartialLine()", 1432), 1105, "Error reading from file %s",
                 m_fileName.GetStr());
        return PIECE_ERROR;
    }
    if (count == 0) {
        endOfLine = std::feof(file) != 0;
        return PIECE_END;
    }
    // A piece that filled all n places without a '\n' leaves the line open; fewer than n
    // characters means the line or the file ended.
    endOfLine = count < n || buffer[n - 1] == '\n';
    return PIECE_OK;
}

bool VTASCIIFile::ReadPartialLine(char* buffer, int n, bool& endOfLine) {
    endOfLine = false;
    // A null buffer or n below 1 returns false without recording an error.
    if (!buffer || n < 1) return false;
    if (!m_pFile) return SetError(Location("VTASCIIFile::ReadPartialLine()", 1432), 1808, "%s", m_fileName.GetStr());
    return ReadPiece(buffer, n, endOfLine) == PIECE_OK;
}

VTASCIIFile::PieceResult VTASCIIFile::SkipLine() {
    // Discards pieces of up to 1023 characters until one ends the line; it returns PIECE_END when
    // the file ends before a piece reports the line end, as after a last line of exactly 1023
    // characters with no LF.
    char buffer[1024];
    for (;;) {
        bool endOfLine = false;
        PieceResult result = ReadPiece(buffer, 1023, endOfLine);
        if (result != PIECE_OK) return result;
        if (endOfLine) return PIECE_OK;
    }
}

bool VTASCIIFile::SkipToNextLine() {
    if (!m_pFile) return SetError(Location("VTASCIIFile::SkipToNextLine()", 1167), 1808, "%s", m_fileName.GetStr());
    return SkipLine() == PIECE_OK;
}

bool VTASCIIFile::ReadLine(VTString& line, int maximum) {
    // The line keeps its trailing '\n' as ReadPiece stored it. The result is true when anything
    // was read and false at the end of the file, with line left empty.
    line = "";
    if (!m_pFile) return SetError(Location("VTASCIIFile::ReadLine()", 1089), 1808, "%s", m_fileName.GetStr());
    // A negative maximum means no limit.
    if (maximum < 0) maximum = INT_MAX;

    char buffer[1024];
    int read = 0;
    bool any = false;
    bool cut = false;
    bool error = false;
    bool ended = false;  // a NUL byte ended the text of the line
    for (;;) {
        // With maximum 2500 the pieces ask for 1023, 1023 and 454 characters; if the line has not
        // ended by then, piece becomes 0, the line is cut and the rest of it is skipped so that
        // the next call starts on the next line.
        int piece = maximum - read;
        if (piece > 1023) piece = 1023;
        if (piece < 1) {
            cut = true;
            break;
        }
        bool endOfLine = false;
        PieceResult result = ReadPiece(buffer, piece, endOfLine);
        if (result == PIECE_ERROR) {
            error = true;
            break;
        }
        if (result == PIECE_END) break;
        // A text ends at a NUL byte: the line is kept up to it, and later
        // pieces of the same line are skipped rather than glued on behind
        // the lost bytes.
        if (!ended) {
            if (any)
                line += buffer;
            else
                line = buffer;
            // A text that cannot grow is gone: report it rather than hand
            // back an empty line as if it had been read.
            if (!line.GetPtr()) {
                line = "";
                return SetAllocError(Location("VTASCIIFile::ReadLine()", 1094));
            }
        }
        any = true;
        // A piece that did not end the line filled all its places, so a string shorter than piece
        // means a NUL byte was read inside it.
        if (!endOfLine && std::strlen(buffer) < static_cast<size_t>(piece)) ended = true;
        read += piece;
        // The feof test ends a last line that has no LF.
        if (endOfLine || std::feof(m_pFile)) break;
    }
    // Only a read error while skipping counts; running into the end of the file is not reported.
    if (cut && SkipLine() == PIECE_ERROR) error = true;
    if (error)
        return SetError(Location("VTASCIIFile::ReadLine()", 1094), 1105, "Error reading from file %s",
                        m_fileName.GetStr());
    return any;
}

bool VTASCIIFile::WriteText(const VTString& text, bool lineFeed, const char* function, int notOpenLine,
                            int failedLine) {
    // An empty text writes nothing, though WriteLine still writes its line feed.
    if (!m_pFile) return SetError(Location(function, notOpenLine), 1808, "%s", m_fileName.GetStr());
    size_t length = static_cast<size_t>(text.GetLength());
    if ((length && std::fwrite(text.GetStr(), 1, length, m_pFile) != length) ||
        (lineFeed && std::fputc('\n', m_pFile) == EOF))
        return SetError(Location(function, failedLine), 1106, "Error writing to file %s", m_fileName.GetStr());
    return true;
}

bool VTASCIIFile::WriteString(const VTString& text) {
    return WriteText(text, false, "VTASCIIFile::WriteString()", 1512, 1516);
}

bool VTASCIIFile::WriteLine(const VTString& text) {
    return WriteText(text, true, "VTASCIIFile::WriteLine()", 1539, 1543);
}

// ---------------------------------------------------------------------------
// Paths
// ---------------------------------------------------------------------------

VTString VTGetPath(const VTString& path, bool withTrailingSeparator) {
    // The folder part up to the last separator, with '/' separators and no quotes: "a/b/c.txt"
    // gives "a/b", or "a/b/" with the trailing separator; "c.txt" gives "", and "/c" gives "/"
    // either way.
    const char* s = path.GetStr();
    int length = path.GetLength();
    int last = LastSeparator(s, length);
    if (last < 0) return VTString("");
    if (last == 0) return VTString("/");
    // A path of two leading separators and a name with no later separator has no folder.
    if (last == 1 && IsSeparator(s[0])) return VTString("");
    return MakeString(CleanPart(s, withTrailingSeparator ? last + 1 : last));
}

VTString VTGetFileName(const VTString& path, bool withExtension) {
    const char* s = path.GetStr();
    int length = path.GetLength();
    int last = LastSeparator(s, length);
    VTString name;
    // With no separator the whole path is the name and is returned unchanged.
    if (last < 0)
        name = path;
    else if (last == 1 && IsSeparator(s[0]))
        return VTString("");
    else
        name = MakeString(CleanPart(s + last + 1, length - last - 1));
    if (!withExtension) {
        int dot = LastChar(name.GetStr(), name.GetLength(), '.');
        // Only a dot after the first character cuts: "a.b.c" gives "a.b", while ".profile" stays
        // whole.
        if (dot > 0) name = MakeString(name.GetStr(), dot);
    }
    return name;
}

namespace {
// Start of the extension inside the path (index of its dot), -1 when none.
int ExtensionStart(const VTString& path) {
    // A dot counts only after the last separator: "dir.x/file" has no extension, and the dot of
    // ".hidden" at index 0 does count here.
    const char* s = path.GetStr();
    int length = path.GetLength();
    if (length == 0) return -1;
    int last = LastSeparator(s, length);
    if (last == 1 && IsSeparator(s[0])) return -1;
    int dot = LastChar(s, length, '.');
    return dot > last ? dot : -1;
}

VTString WithDot(const VTString& extension) {
    // Callers pass a non-blank extension, so the first character exists.
    if (extension.GetStr()[0] == '.') return extension;
    return VTString(".") + extension;
}
}  // namespace

VTString VTGetExtension(const VTString& path) {
    // The result keeps its dot: "a/b.txt" gives ".txt".
    int dot = ExtensionStart(path);
    if (dot < 0) return VTString("");
    return MakeString(CleanPart(path.GetStr() + dot, path.GetLength() - dot));
}

bool VTRemoveExtension(VTString& path) {
    const char* s = path.GetStr();
    int length = path.GetLength();
    int dot = LastChar(s, length, '.');
    // Unlike ExtensionStart, a dot at index 0 is not an extension: ".hidden" stays, "x/y.z"
    // becomes "x/y", and "x.d/y" is left alone.
    if (dot <= 0 || dot < LastSeparator(s, length)) return false;
    path = MakeString(s, dot);
    return true;
}

void VTReplaceExtension(VTString& path, const VTString& extension) {
    // Changes only a path that already has an extension: "a.txt" with "obj" becomes "a.obj", while
    // "a" stays "a".
    if (extension.IsBlank()) return;
    int dot = ExtensionStart(path);
    if (dot < 0) return;
    path = MakeString(path.GetStr(), dot) + WithDot(extension);
}

void VTSetExtension(VTString& path, const VTString& extension, bool replace) {
    if (extension.IsBlank()) return;
    VTString wanted = WithDot(extension);
    int dot = ExtensionStart(path);
    // Without replace, a different extension is kept and the new one appended: "a.obj" with "txt"
    // gives "a.obj.txt", while "a.TXT" gives "a.txt" because the same extension, compared without
    // case, is rewritten in the given case.
    if (dot < 0 || (!replace && VTGetExtension(path).CompareNoCase(wanted) != 0)) {
        path += wanted;
        return;
    }
    path = MakeString(path.GetStr(), dot) + wanted;
}

VTString VTToBackslashes(const VTString& path) {
    std::string out(path.GetStr(), static_cast<size_t>(path.GetLength()));
    for (char& c : out)
        if (c == '/') c = '\\';
    return MakeString(out);
}

bool VTGetFullPath(const VTString& path, VTString& result) {
    // An empty path fails, so p[0] below always exists.
    if (path.IsEmpty()) return false;
    std::string p = Normalized(path);
    if (p[0] != '/') {
        VTString current;
        if (!VTGetCurrentFolder(current)) return false;
        std::string folder(current.GetStr(), static_cast<size_t>(current.GetLength()));
        if (folder.empty() || folder.back() != '/') folder += '/';
        p = folder + p;
    }
    // lexically_normal resolves "." and ".." on the text alone, without the file system, so the
    // file need not exist: current folder "/home/u" and "../x/./y" give "/home/x/y".
    std::string full = std::filesystem::path(p).lexically_normal().string();
    result = MakeString(full);
    return true;
}

VTString VTAbbreviatePath(const VTString& path, const VTString& referenceFolder, int maximum) {
    // A path in the reference folder comes back as its bare file name; a reference ending in '/'
    // is compared with the folder and its separator, one without it with the folder alone.
    if (path.IsBlank()) return VTString("");
    const std::string p = Normalized(path);
    const std::string fileName = Normalized(VTGetFileName(path, true));

    std::string reference = Normalized(referenceFolder);
    if (!reference.empty() && reference.back() == '/') {
        if (Normalized(VTGetPath(path, true)) == reference) return MakeString(fileName);
    } else if (Normalized(VTGetPath(path, false)) == reference) {
        return MakeString(fileName);
    }

    const int length = static_cast<int>(p.size());
    if (length < maximum) return MakeString(p);
    // When the name alone is no shorter than maximum, only the name is returned.
    if (static_cast<int>(fileName.size()) >= maximum) return MakeString(fileName);

    // The head: server and share of a network path, else the first two components.
    size_t headEnd;
    if (p.size() >= 2 && p[0] == '/' && p[1] == '/') {
        size_t server = p.find('/', 2);
        if (server == std::string::npos) return MakeString(fileName);
        headEnd = p.find('/', server + 1);
    } else {
        size_t first = p.find('/');
        if (first == std::string::npos) return MakeString(fileName);
        headEnd = p.find('/', first + 1);
    }
    if (headEnd == std::string::npos) return MakeString(fileName);  // no third component
    const std::string head = p.substr(0, headEnd);
    const std::string marker = "/.../";

    std::string candidate = head + marker + fileName;
    // This shortest form keeping head and name is returned even when it does not fit.
    if (static_cast<int>(candidate.size()) >= maximum) return MakeString(candidate);

    // The folders between head and file name, taken from the end while they fit.
    size_t middleStart = headEnd + 1;
    // Just past the separator before the name: the name was read without its
    // double quotes, so its length does not tell where it starts in the path.
    size_t middleEnd = p.rfind('/') + 1;
    std::string taken;
    size_t end = middleEnd;  // folders end before p[end - 1] == '/'
    // For "/usr/local/share/app/data/file.txt" (34 characters) and maximum 30 the head is "/usr";
    // "data/" (22 in all) and "app/" (26) fit, "share/" would make 32, giving
    // "/usr/.../app/data/file.txt".
    while (end > middleStart) {
        size_t sep = end - 1;  // the separator after the folder
        size_t start = p.rfind('/', sep - 1);
        // Stops at the first folder after the head so that no part of the head is taken twice.
        if (start == std::string::npos || start + 1 < middleStart) break;
        std::string folder = p.substr(start + 1, sep - start);  // folder with its separator
        if (head.size() + marker.size() + taken.size() + fileName.size() + folder.size() >=
            static_cast<size_t>(maximum))
            break;
        taken = folder + taken;
        end = start + 1;
    }
    return MakeString(head + marker + taken + fileName);
}

// ---------------------------------------------------------------------------
// Files
// ---------------------------------------------------------------------------

bool VTFileAccess(const VTString& path, int kind) {
    if (path.IsEmpty()) return false;
    int mode;
    // Kind 0 asks for reading, 1 for writing, 2 for both and 3 for existence; access checks them
    // for the real user.
    switch (kind) {
        case 0: mode = R_OK; break;
        case 1: mode = W_OK; break;
        case 2: mode = R_OK | W_OK; break;
        case 3: mode = F_OK; break;
        default: return false;
    }
    return ::access(path.GetStr(), mode) == 0;
}

bool VTCanAccess(const VTString& path, int kind) {
    // An existing path is checked for the asked permission; a missing one can pass only for
    // writing, judged by whether its folder can be written, so that a file could be created there.
    if (VTFileAccess(path, 3)) return kind == 3 ? true : VTFileAccess(path, kind);
    if (kind != 1 || path.IsEmpty()) return false;
    VTString folder = VTGetPath(path, false);
    if (folder.IsEmpty()) folder = ".";
    const char* f = folder.GetStr();
    // A folder that starts with two separators only has to exist.
    if (IsSeparator(f[0]) && IsSeparator(f[1])) return VTFileAccess(folder, 3);
    return VTFileAccess(folder, 1);
}

int64_t VTGetFileSizeByName(const VTString& path) {
    // 0 stands both for an empty file and for any failure.
    if (path.IsEmpty()) return 0;
    // Only a regular file has a size; opening a named pipe would block.
    struct stat st;
    if (::stat(path.GetStr(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    FILE* file = std::fopen(path.GetStr(), "rbe");
    if (!file) return 0;
    int64_t size = VTGetFileSize(file);
    std::fclose(file);
    return size;
}

int64_t VTGetFileSize(FILE* file) {
    if (!file) return 0;
    off_t position = ftello(file);
    // The size is read from the end position, and the earlier position is set again afterwards;
    // failure gives 0.
    if (position < 0 || fseeko(file, 0, SEEK_END) != 0) return 0;
    off_t size = ftello(file);
    fseeko(file, position, SEEK_SET);
    return size < 0 ? 0 : static_cast<int64_t>(size);
}

bool VTGetFilePos(FILE* file, int64_t& position) {
    if (!file) return false;
    off_t p = ftello(file);
    if (p < 0) return false;
    position = static_cast<int64_t>(p);
    return true;
}

bool VTSeekRelative(FILE* file, int64_t offset) {
    if (!file) return false;
    return fseeko(file, static_cast<off_t>(offset), SEEK_CUR) == 0;
}

bool VTNeedsByteSwap(FILE* file, int low, int high) {
    if (!file) return false;
    // Rewinds before and after, so the stream is left at its start. The first four bytes are
    // swapped and checked against [low, high]: with low 1, high 100 and bytes 00 00 00 05, the
    // machine reads 0x05000000, the swapped value is 5 and the answer is true; a file shorter than
    // four bytes gives false.
    std::rewind(file);
    int32_t value = 0;
    size_t n = std::fread(&value, sizeof value, 1, file);
    std::rewind(file);
    if (n != 1) return false;
    VTSwapBytes(&value, static_cast<int>(sizeof value), 1);
    return value >= low && value <= high;
}

void VTSwapBytes(void* buffer, int itemSize, int count) {
    // Reverses each item in place; item sizes below 2 or above 32 do nothing. A 2-byte item stored
    // as 34 12 becomes 12 34.
    if (!buffer || itemSize <= 1 || itemSize > 32 || count <= 0) return;
    unsigned char* item = static_cast<unsigned char*>(buffer);
    for (int i = 0; i < count; ++i, item += itemSize) {
        for (int a = 0, b = itemSize - 1; a < b; ++a, --b) {
            unsigned char t = item[a];
            item[a] = item[b];
            item[b] = t;
        }
    }
}

// ---------------------------------------------------------------------------
// Wildcard search and deletion
// ---------------------------------------------------------------------------

struct VTFindFileData {
    // Opened by VTFindFirstFile and closed by VTFindClose, or at once when nothing matches.
    DIR* dir = nullptr;
    std::string folder;   // with a trailing '/', "" for the current folder
    std::string pattern;  // the name pattern for fnmatch
};

namespace {
// Splits a wildcard path into its folder and a name pattern in which only
// '*' and '?' are wildcards (other characters special to fnmatch are escaped).
void SplitPattern(const VTString& wildcard, std::string& folder, std::string& pattern) {
    // "src\\*.cpp" gives the folder "src/" and the pattern "*.cpp"; "a[1].txt" gives "a\[1\].txt"
    // so that the brackets match themselves.
    std::string p = Normalized(wildcard);
    size_t last = p.rfind('/');
    std::string name = last == std::string::npos ? p : p.substr(last + 1);
    folder = last == std::string::npos ? std::string() : p.substr(0, last + 1);
    pattern.clear();
    for (char c : name) {
        if (c == '[' || c == ']' || c == '\\') pattern += '\\';
        pattern += c;
    }
}

bool IsFolderEntry(const VTFindFileData& data, const struct dirent* entry) {
    // Some file systems leave d_type unknown, so fstatat is asked relative to the open folder;
    // without following links, a link to a folder is returned as a file, and a failed fstatat
    // counts as a file too.
    if (entry->d_type == DT_DIR) return true;
    if (entry->d_type != DT_UNKNOWN) return false;
    struct stat st;
    if (::fstatat(dirfd(data.dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    return S_ISDIR(st.st_mode);
}

// The next file (not a folder) whose name matches; "" at the end.
VTString NextMatch(VTFindFileData& data) {
    while (struct dirent* entry = ::readdir(data.dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        // Flags 0 let '*' and '?' match a leading dot, so hidden files are found; the order is
        // that of readdir.
        if (::fnmatch(data.pattern.c_str(), name, 0) != 0) continue;
        if (IsFolderEntry(data, entry)) continue;
        return VTString(name);
    }
    return VTString("");
}
}  // namespace

VTString VTFindFirstFile(VTFindHandle* handle, const VTString& pattern) {
    // The handle is set only when there is a first match, and then the caller must end the search
    // with VTFindClose; names come back without their folder.
    if (!handle) return VTString("");
    *handle = nullptr;
    if (pattern.IsEmpty()) return VTString("");
    VTFindFileData* data = VTNew<VTFindFileData>();
    if (!data) return VTString("");
    SplitPattern(pattern, data->folder, data->pattern);
    data->dir = ::opendir(data->folder.empty() ? "." : data->folder.c_str());
    if (!data->dir) {
        delete data;
        return VTString("");
    }
    VTString name = NextMatch(*data);
    if (name.IsEmpty()) {
        ::closedir(data->dir);
        delete data;
        return name;
    }
    *handle = data;
    return name;
}

VTString VTFindNextFile(VTFindHandle* handle) {
    // Returns "" at the end; the folder stays open until VTFindClose.
    if (!handle || !*handle) return VTString("");
    return NextMatch(**handle);
}

void VTFindClose(VTFindHandle* handle) {
    if (!handle || !*handle) return;
    ::closedir((*handle)->dir);
    delete *handle;
    *handle = nullptr;
}

void VTDeleteFiles(const VTString& pattern) {
    VTFindHandle handle = nullptr;
    std::vector<std::string> names;
    // All names are gathered before anything is unlinked so that deleting does not disturb the
    // folder being read; the folder is taken from the handle before it is closed, and failed
    // unlinks are ignored.
    for (VTString name = VTFindFirstFile(&handle, pattern); !name.IsEmpty(); name = VTFindNextFile(&handle))
        names.emplace_back(name.GetStr());
    if (!handle) return;
    std::string folder = handle->folder;
    VTFindClose(&handle);
    for (const std::string& name : names) ::unlink((folder + name).c_str());
}

bool VTDeleteFile(const VTString& path) {
    if (path.IsEmpty()) return false;
    return ::unlink(path.GetStr()) == 0;
}

// ---------------------------------------------------------------------------
// Current folder
// ---------------------------------------------------------------------------

bool VTGetCurrentFolder(VTString& folder) {
    // With a null buffer and size 0, getcwd allocates a buffer of the needed size, which is freed
    // once copied.
    char* current = ::getcwd(nullptr, 0);
    if (!current) return false;
    folder = current;
    std::free(current);
    return true;
}

bool VTSetCurrentFolder(const VTString& folder, VTString* current) {
    if (folder.IsEmpty()) return false;
    if (::chdir(folder.GetStr()) != 0) return false;
    // The current folder is read back only after a successful change, and its result is ignored.
    if (current) VTGetCurrentFolder(*current);
    return true;
}

void VTSetCurrentFolderFromPath(const VTString& path) {
    const char* s = path.GetStr();
    int last = LastSeparator(s, path.GetLength());
    // A path with no separator leaves the current folder as it is; the index found on the raw path
    // also holds in the normalized copy, which keeps the length, and a failing chdir is silent.
    if (last < 0) return;
    // The whole folder is used; an over-long path fails in chdir, it is never cut.
    std::string folder = Normalized(path).substr(0, static_cast<size_t>(last) + 1);
    if (::chdir(folder.c_str()) != 0) return;
}
