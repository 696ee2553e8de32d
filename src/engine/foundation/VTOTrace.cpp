/*
 * Sends diagnostic text to a console and two files in the current folder. Console bytes go to a
 * replaceable sink, or by default straight to standard error. Trace output goes to the console and
 * to the trace file, which is reopened for every call: it is truncated and given a header on the
 * first write of the process (or after a test restart), and appended to after that. Error blocks
 * are framed first, then written under a mutex to the console and, when the file switch is on, to
 * the error log. VTTraceTimer builds numbered lines and writes them through the trace path, and
 * only while the timing switch is on.
 */
#include "VTOTrace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <mutex>
#include <string>

#include "VTOAlloc.h"
#include "VTOSystem.h"

namespace {
// Process-wide state of the trace and the log; the engine runs on one thread.
const char* const kTraceFileName = "APItrace.txt";
const char* const kErrorLogFileName = "DArireAPI.txt";

// VTTraceWrite clears this, so only the first trace output after start, or after
// VTTestRestartTraceFile, truncates the file.
bool g_firstTraceWrite = true;
// Indexed by VTLogSwitch values.
bool g_switches[4] = {true, true, false, false};  // master, console, file, timing

// Reports of errors met on worker threads (allocation failures in a
// parallel run) go out one at a time.
std::recursive_mutex g_logMutex;

VTConsoleSink g_sink = nullptr;
void* g_sinkData = nullptr;

void WriteToStandardError(const char* text, size_t length) {
    // write may take fewer bytes than asked, so it loops. An interrupted call (EINTR) is retried;
    // any other error drops the rest of the text without a report.
    while (length > 0) {
        ssize_t n = ::write(STDERR_FILENO, text, length);
        if (n < 0) {
            if (errno == EINTR) continue;
            return;
        }
        text += n;
        length -= static_cast<size_t>(n);
    }
}

// All console output in this file passes through here, so one installed sink receives trace lines,
// console prints and error blocks.
void ConsoleWriteBytes(const char* text, size_t length) {
    if (g_sink)
        g_sink(text, length, g_sinkData);
    else
        WriteToStandardError(text, length);
}

// Opens a diagnostic file in the current folder for writing, appending or
// truncating. A symbolic link planted under the name is not followed, and
// anything but a regular file with one name (a FIFO, a device, a hard link to
// another file) is refused, without blocking and before anything is truncated.
FILE* OpenDiagnosticFile(const char* name, bool truncate) {
    // O_NONBLOCK keeps open from hanging on a FIFO that has no reader. O_TRUNC is left out on
    // purpose, so nothing is emptied before fstat has checked the file.
    int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | (truncate ? 0 : O_APPEND);
    int fd = ::open(name, flags, 0644);
    if (fd < 0) return nullptr;
    struct stat st;
    // A link count other than 1 means the file has another name. ftruncate runs only after every
    // check passes, so a refused file is never emptied.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 ||
        (truncate && ::ftruncate(fd, 0) != 0)) {
        ::close(fd);
        return nullptr;
    }
    int fdFlags = ::fcntl(fd, F_GETFL);
    // Blocking mode is restored for the stdio writes that follow. If F_GETFL fails, the descriptor
    // stays non-blocking.
    if (fdFlags != -1) ::fcntl(fd, F_SETFL, fdFlags & ~O_NONBLOCK);
    FILE* file = ::fdopen(fd, truncate ? "w" : "a");
    // When fdopen fails the descriptor is still owned here and must be closed. On success, fclose
    // closes it.
    if (!file) ::close(fd);
    return file;
}

VTString FormatArgs(const char* fmt, va_list args) {
    // A null format gives an empty string instead of being passed to the formatter.
    if (!fmt) return VTString("");
    return VTStringFormatV(fmt, args);
}
}  // namespace

// ---------------------------------------------------------------------------
// Console
// ---------------------------------------------------------------------------

void VTSetConsoleSink(VTConsoleSink sink, void* userData) {
    g_sink = sink;
    // userData is dropped along with a null sink, so VTGetConsoleSink then reports null for both.
    g_sinkData = sink ? userData : nullptr;
}

void VTGetConsoleSink(VTConsoleSink* sink, void** userData) {
    if (sink) *sink = g_sink;
    if (userData) *userData = g_sinkData;
}

void VTConsoleWrite(const char* text) {
    if (!text) return;
    ConsoleWriteBytes(text, std::strlen(text));
}

namespace {
void ConsolePrintV(const char* fmt, va_list args) {
    VTString text = FormatArgs(fmt, args);
    // The LF is added after formatting, so a format that already ends in a newline prints a blank
    // line.
    text += "\n";
    ConsoleWriteBytes(text.GetStr(), static_cast<size_t>(text.GetLength()));
}
}  // namespace

void VTConsolePrint(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    ConsolePrintV(fmt, args);
    va_end(args);
}

void VTConsolePrintF(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    ConsolePrintV(fmt, args);
    va_end(args);
}

// ---------------------------------------------------------------------------
// Trace
// ---------------------------------------------------------------------------

FILE* VTOpenTraceFile(const VTString& name, bool truncate) {
    if (name.IsBlank()) return nullptr;
    FILE* file = OpenDiagnosticFile(name.GetStr(), truncate);
    // Only a freshly truncated file gets the header. Apart from milliseconds (%03d), the time
    // fields are not zero-padded, for example 14:5:3.007.
    if (!file || !truncate) return file;
    VTDateTime now;
    VTGetDateTime(&now, true);
    std::fputs("Trace file from DArireAPI\n-----------------------\n\n", file);
    std::fprintf(file, "File generated : %d/%d/%d %d:%d:%d.%03d\n\n", now.year, now.month, now.day, now.hour,
                 now.minute, now.second, now.millisecond);
    std::fputs("Trace output:\n-------------\n\n", file);
    return file;
}

void VTTraceWrite(const char* text, bool newline) {
    if (!text) text = "";
    // The flag is cleared before the open is tried. If that first open fails, later writes only
    // append and never truncate.
    bool truncate = g_firstTraceWrite;
    g_firstTraceWrite = false;
    FILE* file = VTOpenTraceFile(VTString(kTraceFileName), truncate);
    size_t length = std::strlen(text);
    // The console gets the text even when the file could not be opened.
    ConsoleWriteBytes(text, length);
    if (newline) ConsoleWriteBytes("\n", 1);
    if (file) {
        std::fwrite(text, 1, length, file);
        if (newline) std::fputc('\n', file);
        // Closing after each call pushes the line out of stdio at once, at the cost of one open
        // per line.
        std::fclose(file);
    }
}

namespace {
void TraceV(const char* fmt, va_list args, bool newline) {
    VTString text = FormatArgs(fmt, args);
    VTTraceWrite(text.GetStr(), newline);
}
}  // namespace

void VTTrace(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    TraceV(fmt, args, true);
    va_end(args);
}

void VTTraceF(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    TraceV(fmt, args, true);
    va_end(args);
}

void VTTraceString(const VTString& text) { VTTraceWrite(text.GetStr(), true); }

void VTTraceNoNewline(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    TraceV(fmt, args, false);
    va_end(args);
}

// ---------------------------------------------------------------------------
// Error log
// ---------------------------------------------------------------------------

bool VTGetLogSwitch(VTLogSwitch which) {
    int index = static_cast<int>(which);
    // An index outside 0..3 reads as off instead of reading past the array.
    return index >= 0 && index < 4 && g_switches[index];
}

void VTTestSetLogSwitch(VTLogSwitch which, bool on) {
    int index = static_cast<int>(which);
    if (index >= 0 && index < 4) g_switches[index] = on;
}

void VTTestRestartTraceFile() { g_firstTraceWrite = true; }

void VTLogError(const char* kind, const char* text) {
    if (!g_switches[VT_LOG_MASTER]) return;
    // When both outputs are off, the block is never built.
    if (!g_switches[VT_LOG_CONSOLE] && !g_switches[VT_LOG_FILE]) return;
    // The block is a blank line, 79 dashes, "!!!" followed by the kind and "  message : ", the
    // text, then a blank line.
    std::string block = "\n";
    block.append(79, '-');
    block += "\n!!!";
    block += kind ? kind : "";
    block += "  message : \n";
    block += text ? text : "";
    block += "\n\n";
    // The lock covers only the writes. It is recursive, so a sink that logs an error on the same
    // thread can re-enter without deadlock.
    std::lock_guard<std::recursive_mutex> lock(g_logMutex);
    if (g_switches[VT_LOG_CONSOLE]) {
        ConsoleWriteBytes(block.data(), block.size());
        // This extra LF goes only to the console; the file copy ends with the block's own blank
        // line.
        ConsoleWriteBytes("\n", 1);
    }
    if (g_switches[VT_LOG_FILE]) {
        // The file is opened in append mode and closed after each block, so the log keeps growing
        // across runs.
        FILE* file = OpenDiagnosticFile(kErrorLogFileName, false);
        if (file) {
            std::fwrite(block.data(), 1, block.size(), file);
            std::fclose(file);
        }
    }
}

// ---------------------------------------------------------------------------
// Trace timing
// ---------------------------------------------------------------------------

VTTraceTimer::VTTraceTimer(const char* name) : m_pStopwatch(nullptr), m_pName(nullptr), m_iLineCounter(0) {
    // The switch is read here too. A timer built while timing was off has no stopwatch, so every
    // method stays silent even if the switch is turned on later.
    if (!g_switches[VT_TRACE_TIMING]) return;
    if (name) m_pName = VTNew<VTString>(name);
    m_pStopwatch = VTNew<VTStopwatch>(true, true);
}

VTTraceTimer::~VTTraceTimer() {
    delete m_pName;
    delete m_pStopwatch;
}

VTString VTTraceTimer::FormatPrefix(const char* text) const {
    // The counter starts the prefix. With name "load" and text "read" on the fourth line, the
    // prefix reads "3: load: read".
    VTString prefix(m_iLineCounter);
    if (m_pName) {
        prefix += ": ";
        prefix += *m_pName;
    }
    // The text is passed as a "%s" argument, so a '%' inside it is not read as a format directive.
    if (text) prefix += VTStringFormat(": %s", text);
    return prefix;
}

void VTTraceTimer::WriteLine(const VTString& line) {
    VTTraceWrite(line.GetStr(), true);
    // The counter counts lines already written, so it numbers the next line. Mark without text
    // writes nothing and leaves the counter unchanged.
    ++m_iLineCounter;
}

void VTTraceTimer::Mark(const char* text) {
    if (!g_switches[VT_TRACE_TIMING] || !m_pStopwatch) return;
    m_pStopwatch->StartLap();
    if (text) WriteLine(FormatPrefix(text));
}

void VTTraceTimer::PrintElapsedSeconds(const char* text) {
    if (!g_switches[VT_TRACE_TIMING] || !m_pStopwatch) return;
    // %f prints six decimals, for example "2: load: 0.125000s".
    WriteLine(VTStringFormat("%s: %fs", FormatPrefix(text).GetStr(), static_cast<double>(m_pStopwatch->GetElapsedSeconds())));
}

void VTTraceTimer::PrintElapsedMs(const char* text) {
    if (!g_switches[VT_TRACE_TIMING] || !m_pStopwatch) return;
    WriteLine(VTStringFormat("%s: %dms", FormatPrefix(text).GetStr(), m_pStopwatch->GetElapsedMs()));
}

void VTTraceTimer::PrintLapSeconds(const char* text, bool restart) {
    if (!g_switches[VT_TRACE_TIMING] || !m_pStopwatch) return;
    VTString prefix = FormatPrefix(text);
    WriteLine(VTStringFormat("%s: %fs", prefix.GetStr(), static_cast<double>(m_pStopwatch->GetLapSeconds(restart))));
}

void VTTraceTimer::PrintLapMs(const char* text, bool restart) {
    if (!g_switches[VT_TRACE_TIMING] || !m_pStopwatch) return;
    VTString prefix = FormatPrefix(text);
    WriteLine(VTStringFormat("%s: %dms", prefix.GetStr(), m_pStopwatch->GetLapMs(restart)));
}

void VTTraceTimer::PrintF(const char* fmt, ...) {
    if (!g_switches[VT_TRACE_TIMING] || !m_pStopwatch) return;
    va_list args;
    va_start(args, fmt);
    // The formatted text becomes the text part of the prefix, so PrintF lines carry the counter
    // and name like the other lines.
    VTString text = FormatArgs(fmt, args);
    va_end(args);
    WriteLine(FormatPrefix(text.GetStr()));
}
