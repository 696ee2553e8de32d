// The engine trace and the error log, two outputs for developers.
//
// The trace writes lines to the console and to "APItrace.txt" in the current
// folder (started anew by the first trace output of the process). The error
// log writes framed "ERROR", "DEBUG ERROR" and "ALLOC ERROR" blocks to the
// console and, when its file switch is on, appends them to "DArireAPI.txt".
// The console is standard error, reached through a sink that can be replaced.
#pragma once

#include <cstddef>
#include <cstdio>

#include "VTODefs.h"
#include "VTOString.h"

class VTStopwatch;

// ---------------------------------------------------------------------------
// Console
// ---------------------------------------------------------------------------

// Receives every byte written to the console.
typedef void (*VTConsoleSink)(const char* text, size_t length, void* userData);

// Replaces the console sink; a null sink restores standard error.
void VTSetConsoleSink(VTConsoleSink sink, void* userData);
void VTGetConsoleSink(VTConsoleSink* sink, void** userData);

// Writes the text's bytes to the console.
void VTConsoleWrite(const char* text);
// Formats, appends an LF and writes to the console only.
void VTConsolePrint(const char* fmt, ...) VT_FORMAT_PRINTF(1, 2);
void VTConsolePrintF(const char* fmt, ...) VT_FORMAT_PRINTF(1, 2);

// ---------------------------------------------------------------------------
// Trace
// ---------------------------------------------------------------------------

// Formats and writes the text with a newline to the console and the trace file.
void VTTrace(const char* fmt, ...) VT_FORMAT_PRINTF(1, 2);
void VTTraceF(const char* fmt, ...) VT_FORMAT_PRINTF(1, 2);
void VTTraceString(const VTString& text);
// Formats and writes without a newline.
void VTTraceNoNewline(const char* fmt, ...) VT_FORMAT_PRINTF(1, 2);
// Writes the text as it stands (and an LF when asked) to the console and the
// trace file; the file is opened and closed around each output.
void VTTraceWrite(const char* text, bool newline);
// Opens a trace file: appending, or truncated with the trace header written.
// Null for a blank name and when the file cannot be opened; a symbolic link
// planted under the name is not followed.
FILE* VTOpenTraceFile(const VTString& name, bool truncate);

// ---------------------------------------------------------------------------
// Error log
// ---------------------------------------------------------------------------

// Writes an error block for the kind ("ERROR", "DEBUG ERROR", "ALLOC ERROR").
void VTLogError(const char* kind, const char* text);

// The fixed switches of the log and the trace: the master switch of the error
// log (on), error blocks to the console (on), error blocks to "DArireAPI.txt"
// (off) and trace timing (off). The program never changes them.
enum VTLogSwitch { VT_LOG_MASTER = 0, VT_LOG_CONSOLE = 1, VT_LOG_FILE = 2, VT_TRACE_TIMING = 3 };
bool VTGetLogSwitch(VTLogSwitch which);

// Developer and test support: flips one of the fixed switches.
void VTTestSetLogSwitch(VTLogSwitch which, bool on);
// Developer and test support: the next trace output starts the trace file anew.
void VTTestRestartTraceFile();

// ---------------------------------------------------------------------------
// Trace timing
// ---------------------------------------------------------------------------

// Numbered timing lines of one operation. Does nothing unless trace timing is on.
class VTTraceTimer {
public:
    explicit VTTraceTimer(const char* name = nullptr);
    ~VTTraceTimer();
    VTTraceTimer(const VTTraceTimer&) = delete;
    VTTraceTimer& operator=(const VTTraceTimer&) = delete;

    // The line counter, then ": " and the name, then ": " and the text.
    VTString FormatPrefix(const char* text) const;
    // Restarts the lap; with a text, writes the prefix as a trace line.
    void Mark(const char* text = nullptr);
    void PrintElapsedSeconds(const char* text);
    void PrintElapsedMs(const char* text);
    void PrintLapSeconds(const char* text, bool restart);
    void PrintLapMs(const char* text, bool restart);
    void PrintF(const char* fmt, ...) VT_FORMAT_PRINTF(2, 3);

    int GetLineCount() const { return m_iLineCounter; }

private:
    void WriteLine(const VTString& line);

    VTStopwatch* m_pStopwatch;
    VTString* m_pName;
    int m_iLineCounter;
};
