/*
 * Implements the engine's base object, the table of error texts and the error records that engine
 * classes carry. A location string built by VTErrorLocation is parsed back into file, function and
 * line by VTError::ParseLocation. Each recording call of VTErrorBase fills or reuses one heap
 * VTError, may push the held error or another holder's error underneath it as an inner chain, logs
 * the new error's text and returns false. Two process-wide switches, error logging and the
 * allocation-failed flag, are shared by all holders and by the allocation reports at the end.
 */
#include "VTOObject.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "VTOAPIInstanceOption.h"
#include "VTOAlloc.h"
#include "VTOTrace.h"

namespace {
// Process-wide switches. The flag of a failed allocation is also set by the
// worker threads of a parallel run, so it is atomic.
bool g_errorLogging = true;
std::atomic<bool> g_allocFailed{false};

// Caps the walk of GetText for a negative depth: the first error plus at most 99 inner ones, so at
// most 100 errors appear in the text.
const int kMaxShownInnerErrors = 99;

// Appends a VTString to a std::string without a strlen when the length is cached.
inline void Append(std::string& out, const VTString& text) { out.append(text.GetStr(), text.GetLength()); }

// Takes an explicit length, so the text need not end in a NUL; this lets substrings of a location
// and the buffer of a std::string be copied directly.
VTString MakeString(const char* text, size_t length) {
    VTString s;
    s.Set(text, static_cast<int>(length));
    return s;
}

// The caller owns va_start and va_end around this call; a null format gives an empty message
// instead of being formatted.
VTString FormatMessage(const char* fmt, va_list args) {
    if (!fmt) return VTString("");
    return VTStringFormatV(fmt, args);
}
}  // namespace

// ---------------------------------------------------------------------------
// VTObject
// ---------------------------------------------------------------------------

VTObject::VTObject() : m_iMarker(LIVE_MARKER) { SetClassTag("*VTObject"); }

VTObject::~VTObject() {
    // Written through a volatile access so the store survives dead-store
    // elimination of a dying object: the marker is what a debugger looks at.
    *static_cast<volatile int*>(&m_iMarker) = DEAD_MARKER;
}

void VTObject::DebugHook() {}

void VTObject::Dump() {}

// A null name is stored as empty. strncpy writes no terminator when the name has 15 or more
// characters, so the last byte is forced to NUL. For example, "*VTRefCountClass" has 16 characters
// and is stored as "*VTRefCountClas".
void VTObject::SetClassTag(const char* name) {
    if (!name) name = "";
    std::strncpy(m_szClassTag, name, CLASS_TAG_SIZE - 1);
    m_szClassTag[CLASS_TAG_SIZE - 1] = '\0';
}

// ---------------------------------------------------------------------------
// VTRefCountClass
// ---------------------------------------------------------------------------

VTRefCountClass::VTRefCountClass() : m_iRefCount(0), m_bUserData(false) { SetClassTag("*VTRefCountClass"); }

// ---------------------------------------------------------------------------
// Error texts and locations
// ---------------------------------------------------------------------------

const char* VTErrorText(int code) {
    // Codes are grouped by hundreds, and gaps such as 1211 or 1803 fall through to the default
    // branch.
    switch (code) {
        case 0: return "No error.";
        case 1001: return "General error";
        case 1002: return "Allocation failed";
        case 1003: return "Missing parameters";
        case 1004: return "Illegal parameters";
        case 1005: return "Error in parameter range";
        case 1006: return "No data";
        case 1007: return "Inconsistent data";
        case 1100: return "File error";
        case 1101: return "File not found";
        case 1102: return "File creation error";
        case 1103: return "No filename specified";
        case 1104: return "File open error";
        case 1105: return "File read error";
        case 1106: return "File write error";
        case 1107: return "File I/O error";
        case 1108: return "File position error";
        case 1109: return "Unsupported file format";
        case 1110: return "Binary file specified";
        case 1111: return "No header found";
        case 1112: return "Unknown keyword found";
        case 1113: return "Keyword is missing";
        case 1114: return "Mandatory keyword is missing";
        case 1200: return "VTF error";
        case 1201: return "Bad magic number in VTF file";
        case 1202: return "The VTF file uses a newer version of the VTF format than this program supports";
        case 1203: return "Error in header. *VTF not found on first line";
        case 1204: return "No blocks found in VTF file";
        case 1205: return "Illegal VTF block type found";
        case 1206: return "Missing End Of Block marker";
        case 1207: return "Illegal block header found";
        case 1208: return "No geometry block found in VTF file";
        case 1209: return "Error exporting to VTF file";
        case 1210: return "Could not find the block in the VTF file";
        case 1212: return "Illegal element type specified";
        case 1213: return "ID mismatch. Number of IDs does not match number of items";
        case 1214: return "Illegal ID Specified.";
        case 1250: return "Invalid Table of Contents (TOC)";
        case 1251: return "Invalid XML in block description";
        case 1252: return "Invalid file structure";
        case 1253: return "Error extracting (reading) data files in archive";
        case 1254: return "The file is read only";
        case 1255: return "No valid archive";
        case 1256: return "Invalid XML";
        case 1257: return "Missing data";
        case 1300: return "Interface error";
        case 1301: return "Creation of interface failed";
        case 1302: return "Unable to auto-detect interface type";
        case 1303: return "Failed to detect image file format";
        case 1400: return "Error in FEM interface";
        case 1401: return "Error in IFS interface";
        case 1500: return "Error in display generator";
        case 1501: return "No geometry found or specified";
        case 1502: return "No scalar result found or specified";
        case 1503: return "No vector result found or specified";
        case 1504: return "No displacement result found or specified";
        case 1505: return "No state found or specified";
        case 1506: return "No element result found or specified";
        case 1801: return "Error in image module";
        case 1802: return "Error in image export";
        case 1804: return "Unknown image file format specified";
        case 1805: return "Unsupported image file format specified";
        case 1806: return "Error in animation export";
        case 1807: return "Error saving animation to file";
        case 1808: return "File not open";
        case 1901: return "Failed to get handle to device context";
        case 1902: return "Failed to choose a pixelformat";
        case 1903: return "Setting pixelformat failed";
        case 1904: return "Creation of render context failed";
        case 1905: return "Error creating offscreen render context";
        case 1906: return "Error making render context current";
        case 1907: return "X server does not support the GLX extension";
        case 2001: return "Operation aborted by user";
        case 2002: return "Method not implemented";
        default: break;
    }
    // Negative codes and unlisted codes below 90000 give "Unknown error".
    return code >= 90000 ? "User defined error" : "Unknown error";
}

VTString VTErrorLocation(const char* file, const char* function, int line) {
    return VTStringFormat("%%%s\n%s\n%d", file ? file : "", function ? function : "", line);
}

// ---------------------------------------------------------------------------
// VTError
// ---------------------------------------------------------------------------

VTError::VTError() : m_iCode(0), m_iLine(-1), m_pInner(nullptr) {}

// Deletes the inner chain in a loop; the record itself owns every error beneath it.
VTError::~VTError() { DeleteChain(m_pInner); }

// The members start out empty so that CopyFrom sees a null chain and has nothing of its own to
// free.
VTError::VTError(const VTError& other) : m_iCode(0), m_iLine(-1), m_pInner(nullptr) { CopyFrom(other); }

VTError& VTError::operator=(const VTError& other) {
    CopyFrom(other);
    return *this;
}

void VTError::DeleteChain(VTError* error) {
    // Unlinks each error before deleting it, so a long chain is freed in a
    // loop instead of a recursion as deep as the chain.
    while (error) {
        VTError* next = error->m_pInner;
        // The destructor of the deleted error calls DeleteChain on this field; with the link still
        // set, the rest of the chain would be freed there as well as by this loop.
        error->m_pInner = nullptr;
        delete error;
        error = next;
    }
}

void VTError::Reset() {
    m_iCode = 0;
    m_iLine = -1;
    m_message = "";
    m_file = "";
    m_function = "";
    DeleteChain(m_pInner);
    m_pInner = nullptr;
}

void VTError::ParseLocation(const VTString& location) {
    // A blank location marks both names as "UNKNOWN" with line -1.
    if (location.IsBlank()) {
        m_file = "UNKNOWN";
        m_function = "UNKNOWN";
        m_iLine = -1;
        return;
    }
    const char* text = location.GetStr();
    // Text without a leading '%' is not a built location, so all of it is taken as the file name.
    if (text[0] != '%') {
        m_file = location;
        m_function = "UNKNOWN";
        m_iLine = -1;
        return;
    }
    const char* file = text + 1;
    const char* fileEnd = std::strchr(file, '\n');
    if (!fileEnd) {
        m_file = file;
        m_function = "";
        m_iLine = 0;
        return;
    }
    m_file = MakeString(file, static_cast<size_t>(fileEnd - file));
    const char* function = fileEnd + 1;
    const char* functionEnd = std::strchr(function, '\n');
    if (!functionEnd) {
        m_function = function;
        m_iLine = 0;
        return;
    }
    m_function = MakeString(function, static_cast<size_t>(functionEnd - function));
    // The integer at the start of the rest (after blanks); 0 when there is none.
    char* end = nullptr;
    // errno is cleared first so that ERANGE reflects only this strtol call.
    errno = 0;
    long value = std::strtol(functionEnd + 1, &end, 10);
    if (end == functionEnd + 1 || errno == ERANGE || value > INT_MAX || value < INT_MIN) value = 0;
    m_iLine = static_cast<int>(value);
}

VTString VTError::GetText(bool withLocation, int depth) const {
    // The count is of inner errors still to show: depth 0 shows only this error, and depth 1 on a
    // chain of three shows the first two with one separator between them.
    int remaining = depth < 0 ? kMaxShownInnerErrors : depth;
    std::string text;
    const VTError* error = this;
    for (;;) {
        text += VTErrorText(error->m_iCode);
        if (!error->m_message.IsBlank()) {
            text += '\n';
            Append(text, error->m_message);
        }
        if (withLocation) {
            Append(text, VTStringFormat("\n  -Function name: %s\n  -File name: %s\n  -Line number: %d",
                                        error->m_function.GetStr(), error->m_file.GetStr(), error->m_iLine));
        }
        if (remaining <= 0 || !error->m_pInner) break;
        text += "\n------------\n";
        --remaining;
        error = error->m_pInner;
    }
    // Copies with an explicit size rather than relying on a terminator.
    return MakeString(text.data(), text.size());
}

// Leaves m_pInner untouched; callers decide what happens to the chain.
void VTError::CopyFieldsFrom(const VTError& other) {
    m_iCode = other.m_iCode;
    m_message = other.m_message;
    m_file = other.m_file;
    m_function = other.m_function;
    m_iLine = other.m_iLine;
}

VTError* VTError::CloneChain(const VTError& source) {
    VTError* head = VTNew<VTError>();
    if (!head) return nullptr;
    head->CopyFieldsFrom(source);
    VTError* last = head;
    for (const VTError* from = source.m_pInner; from; from = from->m_pInner) {
        VTError* copy = VTNew<VTError>();
        if (!copy) break;  // the copy ends here
        copy->CopyFieldsFrom(*from);
        last->m_pInner = copy;
        last = copy;
    }
    // May return a chain shorter than the source when an allocation inside the loop failed.
    return head;
}

void VTError::CopyFrom(const VTError& other) {
    if (&other == this) return;
    // The clone is made before the own chain is deleted, because `other` may itself lie inside
    // that chain. When the clone fails, the copy ends up with no inner errors.
    VTError* chain = other.m_pInner ? CloneChain(*other.m_pInner) : nullptr;
    CopyFieldsFrom(other);
    DeleteChain(m_pInner);
    m_pInner = chain;
}

void VTError::SetInnerError(const VTError& other) {
    // Copy first: `other` may lie inside the chain that is replaced.
    VTError* copy = CloneChain(other);
    // When CloneChain returns null, the old chain is still freed and the error is left without
    // inner errors.
    DeleteChain(m_pInner);
    m_pInner = copy;
}

// ---------------------------------------------------------------------------
// VTErrorBase
// ---------------------------------------------------------------------------

VTErrorBase::VTErrorBase(bool keepNewest) : m_pError(nullptr), m_bKeepNewest(keepNewest) {}

VTErrorBase::~VTErrorBase() { delete m_pError; }

// When the allocation fails, the copy holds no error.
VTErrorBase::VTErrorBase(const VTErrorBase& other) : m_pError(nullptr), m_bKeepNewest(other.m_bKeepNewest) {
    if (other.m_pError) {
        m_pError = VTNew<VTError>();
        if (m_pError) m_pError->CopyFrom(*other.m_pError);
    }
}

VTErrorBase& VTErrorBase::operator=(const VTErrorBase& other) {
    if (&other == this) return *this;
    // An empty source clears the record but keeps the allocated record for reuse.
    if (!other.m_pError) {
        ClearError();
        return *this;
    }
    if (!m_pError) m_pError = VTNew<VTError>();
    if (m_pError) m_pError->CopyFrom(*other.m_pError);
    return *this;
}

bool VTErrorBase::RecordError(const VTString& location, int code, const VTString& message) {
    if (!m_pError) {
        m_pError = VTNew<VTError>();
        if (!m_pError) return false;  // the error is lost; a later call tries again
    }
    // Location, code and message are overwritten in the held record, which is reused when one
    // already exists.
    m_pError->ParseLocation(location);
    m_pError->m_iCode = code;
    m_pError->m_message = message;
    // Depth 0 logs only the new error with its location, not the chain below it.
    if (g_errorLogging) VTLogError("ERROR", m_pError->GetText(true, 0).GetStr());
    return false;
}

bool VTErrorBase::SetError(const VTString& location, int code, const char* fmt, ...) {
    // In keep-first mode only a held error with a nonzero code blocks the new one; a cleared
    // record (code 0) is overwritten.
    if (!m_bKeepNewest && HasError()) return false;
    va_list args;
    va_start(args, fmt);
    VTString message = FormatMessage(fmt, args);
    va_end(args);
    return RecordError(location, code, message);
}

bool VTErrorBase::SetErrorText(const VTString& location, int code, const VTString& message) {
    if (!m_bKeepNewest && HasError()) return false;
    return RecordError(location, code, message);
}

// The message is empty, so the text is just "Allocation failed" plus the location.
bool VTErrorBase::SetAllocError(const VTString& location) { return SetErrorText(location, 1002, VTString("")); }

bool VTErrorBase::RecordErrorChained(const VTString& location, int code, const VTString& message) {
    VTError* inner = nullptr;
    if (!m_pError) {
        m_pError = VTNew<VTError>();
        if (!m_pError) return false;
    } else if (m_pError->m_iCode != 0) {
        // The held error moves down whole (with its chain) into a new node;
        // the record then takes the new error.
        inner = VTNew<VTError>();
        // When this allocation fails, the held error stays exactly as it was.
        if (!inner) return false;
        inner->CopyFieldsFrom(*m_pError);
        inner->m_pInner = m_pError->m_pInner;
        m_pError->m_pInner = nullptr;
    }
    // Example: with 1105 "read" held, chaining 1100 leaves 1100 on top, 1105 below it, and below
    // that whatever chain 1105 had.
    m_pError->ParseLocation(location);
    m_pError->m_iCode = code;
    m_pError->m_message = message;
    // When the held record had code 0, inner is null and any chain still under the record is
    // freed. When the error moved down, its chain was already detached, so only the null pointer
    // is replaced.
    if (inner != m_pError->m_pInner) {
        VTError::DeleteChain(m_pError->m_pInner);
        m_pError->m_pInner = inner;
    }
    if (g_errorLogging) VTLogError("ERROR", m_pError->GetText(true, 0).GetStr());
    return false;
}

bool VTErrorBase::SetErrorChained(const VTString& location, int code, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    VTString message = FormatMessage(fmt, args);
    va_end(args);
    return RecordErrorChained(location, code, message);
}

bool VTErrorBase::SetErrorKeepCode(const VTString& location, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    VTString message = FormatMessage(fmt, args);
    va_end(args);
    // Example: a holder with 1105 records the new message as 1105 again, with the old 1105
    // underneath; an empty holder uses 1001.
    int code = (m_pError && m_pError->m_iCode != 0) ? m_pError->m_iCode : 1001;
    return RecordErrorChained(location, code, message);
}

bool VTErrorBase::RecordErrorFrom(const VTString& location, VTErrorBase& other, int code, const VTString& message) {
    if (&other == this) {
        // Taking one's own error: chain the held error under the new one
        // instead of moving it away and then clearing it.
        return RecordErrorChained(location, code, message);
    }
    // Only a newly recorded error takes the other's error under it; a kept
    // older error is left as it is, since the two are unrelated.
    bool recorded = m_bKeepNewest || !HasError();
    // RecordError's result is not needed here, because every path of this function returns false.
    if (recorded) RecordError(location, code, message);
    // The other holder's error and its chain are deep-copied beneath the new error.
    if (recorded && m_pError && other.m_pError) m_pError->SetInnerError(*other.m_pError);
    // The other holder is cleared whether or not its error was taken, so it never keeps the error
    // that was passed on.
    VTError::Reset(other.m_pError);
    return false;
}

bool VTErrorBase::SetErrorFrom(const VTString& location, VTErrorBase& other, int code, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    VTString message = FormatMessage(fmt, args);
    va_end(args);
    return RecordErrorFrom(location, other, code, message);
}

bool VTErrorBase::SetErrorFromCode(const VTString& location, VTErrorBase& other, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    VTString message = FormatMessage(fmt, args);
    va_end(args);
    // A holder without error gives no code to pass on; "No error." must not
    // describe a failure, so the general interface error stands in.
    int code = other.m_pError ? other.m_pError->m_iCode : 0;
    if (code == 0) code = 1300;
    return RecordErrorFrom(location, other, code, message);
}

bool VTErrorBase::GetError(VTError& out, bool clear) {
    // Read before any clearing, so the return value describes the error that was copied out.
    bool isError = HasError();
    if (m_pError)
        out.CopyFrom(*m_pError);
    else
        out.Reset();
    if (clear) ClearError();
    return isError;
}

int VTErrorBase::GetErrorCode(bool clear) {
    // A record that was cleared earlier reports 0, the same as a missing record.
    int code = m_pError ? m_pError->m_iCode : 0;
    if (clear) ClearError();
    return code;
}

// ---------------------------------------------------------------------------
// Global switches and reports
// ---------------------------------------------------------------------------

void VTSetErrorLogging(bool on) { g_errorLogging = on; }

bool VTGetErrorLogging() { return g_errorLogging; }

// An atomic store, because the flag is also written by other threads.
void VTSetAllocFailed(bool failed) { g_allocFailed = failed; }

bool VTCheckOutOfMemory(bool clear) {
    // The flag counts only when the engine instance is global. With `clear` set, the flag is reset
    // even when the result is false.
    bool result = g_allocFailed && VTDArireAPIInstanceIsGlobal();
    if (clear) g_allocFailed.store(false);
    return result;
}

namespace {
// Null function or file names are printed as empty.
void AppendLocationLines(std::string& text, const char* function, const char* file, int line) {
    VTString lines = VTStringFormat("\n  Function:   %s\n  File:       %s\n  Line:       %d", function ? function : "",
                                    file ? file : "", line);
    Append(text, lines);
}
}  // namespace

bool VTAllocError(const char* function, const char* file, int line) {
    // The flag is set before the logging check, so a failure is remembered even when logging is
    // off.
    g_allocFailed = true;
    if (!g_errorLogging) return false;
    std::string text = "Memory allocation error.";
    AppendLocationLines(text, function, file, line);
    VTLogError("ALLOC ERROR", text.c_str());
    return false;
}

bool VTDebugError(const char* function, const char* file, int line, const char* fmt, ...) {
    // When the master log switch is off, the function returns before formatting anything.
    if (!VTGetLogSwitch(VT_LOG_MASTER)) return false;
    va_list args;
    va_start(args, fmt);
    VTString message = FormatMessage(fmt, args);
    va_end(args);
    std::string text;
    Append(text, message);
    AppendLocationLines(text, function, file, line);
    VTLogError("DEBUG ERROR", text.c_str());
    return false;
}

void* VTMalloc(unsigned size) {
    // Size 0 never reaches VTMemAlloc, so the null result here means "nothing allocated" rather
    // than a failure.
    if (size == 0) return nullptr;
    return VTMemAlloc(size);
}

// Hands the block to VTMemFree, the counterpart of the VTMemAlloc used by VTMalloc.
void VTFree(void* block) { VTMemFree(block); }
